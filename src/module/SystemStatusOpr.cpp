/*
 * Samples processor load, a memory figure and network adapter load on a worker thread and leaves
 * the results in atomics that other threads read without a lock. Each Run pass takes the three
 * measurements in turn and then pauses. CPU and network loads are differences between two
 * readings, so the previous samples and the last tick are kept between passes. Those are plain
 * members with no lock, so the Watch methods must not run on two threads at once. Raw readings
 * come through a CCounterSource, which lets a caller replace the platform counters.
 */
#include "module/SystemStatusOpr.h"

#include <cstring>

#include "module/Log/LogService.h"
#include "module/Public/Utility.h"

namespace {

class CKivoCounters : public SystemStatusOpr::CCounterSource
{
public:
    int GetCPUNumber() override { return Kivo_GetCPUNumber(); }
    int GetCPUPerformance(KIVO_CPU_PERFORMANCE* pBuffer, unsigned int* pLength) override
    {
        return Kivo_GetCPUPerformance(pBuffer, pLength);
    }
    int GetAdapterInfo(KIVO_ADAPTER_INFO** ppList) override { return Kivo_GetAdapterInfo(ppList); }
    void FreeAdapterInfo(KIVO_ADAPTER_INFO* pList) override { Kivo_FreeAdapterInfo(pList); }
    int GetNetWorkFlowData(KIVO_NETWORK_FLOW* pFlow) override { return Kivo_GetNetWorkFlowData(pFlow); }
    unsigned int GetTimeTick() override { return Kivo_GetTimeTick(); }
};

// idleTime is left out of this sum. ComputeCpuUsage subtracts it from the total, which gives busy
// time only when the four fields already contain the idle share.
uint64_t TotalTime(const KIVO_CPU_PERFORMANCE& s)
{
    return s.kernelTime + s.userTime + s.niceTime + s.interruptTime;
}

} // namespace

SystemStatusOpr::SystemStatusOpr(std::unique_ptr<CCounterSource> pSource)
    : m_nCpuUsage(0), m_ullMemUsage(0), m_pSource(std::move(pSource)), m_nCpuCount(0), m_uLastTick(0)
{
    // Comes before the first counter read below; the destructor makes the matching Kivo_Fini call.
    Kivo_Init();
    if (!m_pSource)
        m_pSource.reset(new CKivoCounters);
    for (auto& n : m_nNetUsage)
        n.store(0);
    m_nCpuCount = m_pSource->GetCPUNumber();
    // Two halves of one sample per processor. With no processor count the vector stays empty, and
    // WatchCpuUsage returns before touching it.
    if (m_nCpuCount > 0)
        m_vecCpuSamples.assign(2 * static_cast<size_t>(m_nCpuCount), KIVO_CPU_PERFORMANCE());
    std::memset(m_struPrevFlow.data(), 0, sizeof(KIVO_NETWORK_FLOW) * m_struPrevFlow.size());
}

SystemStatusOpr::~SystemStatusOpr()
{
    // The worker must end first: its passes use the counter source and the sample members, and
    // Kivo_Fini may only follow the last reading.
    EndThread();
    Kivo_Fini();
}

bool SystemStatusOpr::InitInstance()
{
    // "Thread started", GBK.
    CORVANE_LOG(LOG_LEVEL_INF, "[kof][SystemStatusOpr]\xbf\xaa\xca\xbc\xcf\xdf\xb3\xcc");
    return true;
}

void SystemStatusOpr::ExitInstance()
{
    // "Thread ended", GBK.
    CORVANE_LOG(LOG_LEVEL_INF, "[kof][SystemStatusOpr]\xbd\xe1\xca\xf8\xcf\xdf\xb3\xcc");
}

bool SystemStatusOpr::Run()
{
    WatchCpuUsage();
    m_ullMemUsage.store(Corvane::GetProcessPagefileUsage());
    WatchNetUsage();
    // The half-second pause, in steps, so that stopping does not wait for it.
    for (int nWaited = 0; nWaited < SAMPLE_PERIOD_MS && !IsStopRequested(); nWaited += 50)
        Kivo_Sleep(50);
    return true;
}

int SystemStatusOpr::ComputeCpuUsage(const KIVO_CPU_PERFORMANCE* pNew, const KIVO_CPU_PERFORMANCE* pOld, int nCount)
{
    if (nCount <= 0)
        return 0;
    double dSum = 0.0;
    for (int i = 0; i < nCount; ++i)
    {
        const uint64_t ullTotalNew = TotalTime(pNew[i]);
        const uint64_t ullTotalOld = TotalTime(pOld[i]);
        // Avoids a division by zero. The processor still counts in the divisor below, so it pulls
        // the average down.
        if (ullTotalNew == ullTotalOld)
            continue;
        // Going through int64_t turns a counter that stepped back into a small negative difference
        // instead of a huge positive one.
        const double dTotal = static_cast<double>(static_cast<int64_t>(ullTotalNew - ullTotalOld));
        const double dIdle = static_cast<double>(static_cast<int64_t>(pNew[i].idleTime - pOld[i].idleTime));
        // For example, a total that grew by 1000 with idle time up by 750 adds 25.
        dSum += (dTotal - dIdle) * 100.0 / dTotal;
    }
    // The sum loses its fraction before the integer division: 25.5 and 50.0 on two processors give
    // 75 / 2 = 37.
    return static_cast<int>(dSum) / nCount;
}

void SystemStatusOpr::WatchCpuUsage()
{
    if (m_nCpuCount <= 0)
    {
        m_nCpuUsage.store(0);
        return;
    }
    const size_t nCount = static_cast<size_t>(m_nCpuCount);
    unsigned int uLength = static_cast<unsigned int>(nCount * sizeof(KIVO_CPU_PERFORMANCE));
    // On failure the last figure and the previous sample stay, so the next good reading is
    // averaged over the longer interval.
    if (m_pSource->GetCPUPerformance(m_vecCpuSamples.data(), &uLength) != 0)
        return;
    // On the first pass the older half is still all zero, so the figure covers the counters' whole
    // run so far.
    m_nCpuUsage.store(ComputeCpuUsage(m_vecCpuSamples.data(), m_vecCpuSamples.data() + nCount, m_nCpuCount));
    const size_t nBytes = uLength < nCount * sizeof(KIVO_CPU_PERFORMANCE) ? uLength
                                                                          : nCount * sizeof(KIVO_CPU_PERFORMANCE);
    // Only the bytes reported in uLength move to the older half, capped at the size of that half
    // so the copy cannot run past the vector.
    std::memcpy(m_vecCpuSamples.data() + nCount, m_vecCpuSamples.data(), nBytes);
}

uint64_t SystemStatusOpr::WatchMemUsage()
{
    m_ullMemUsage.store(Corvane::GetProcessPagefileUsage());
    return m_ullMemUsage.load();
}

void SystemStatusOpr::WatchNetUsage()
{
    KIVO_NETWORK_FLOW struFlow;
    std::memset(&struFlow, 0, sizeof(struFlow));
    KIVO_ADAPTER_INFO* pList = nullptr;
    // A failed listing is treated as an empty one, so the loop below makes no pass.
    if (m_pSource->GetAdapterInfo(&pList) != 0)
        pList = nullptr;

    int nSlot = 0;
    for (KIVO_ADAPTER_INFO* p = pList; p != nullptr && nSlot < MAX_ADAPTERS; p = p->next, ++nSlot)
    {
        struFlow.index = p->index;
        if (m_pSource->GetNetWorkFlowData(&struFlow) != 0)
            continue; // the slot keeps its load and its previous reading
        const unsigned int uNow = m_pSource->GetTimeTick();
        // A speed of 100,000,000 gives 12,500,000 bytes per second. Speeds below 8 give 0, which
        // the next test catches before it becomes a divisor.
        const unsigned int uBytesPerSecond = struFlow.speed / 8;
        if (uBytesPerSecond == 0)
        {
            m_nNetUsage[nSlot].store(0);
        }
        else
        {
            // Unsigned subtraction stays right when the tick counter wraps round to 0 between two
            // passes.
            const unsigned int uElapsedMs = uNow - m_uLastTick;
            if (uElapsedMs == 0)
                continue; // no time has passed: this sample says nothing
            const KIVO_NETWORK_FLOW& struPrev = m_struPrevFlow[nSlot];
            // Taken modulo 2^32, so a wrapped 32-bit byte count still gives the right difference
            // while less than 4 GiB passes between readings.
            const uint32_t uDelta = (struFlow.recvBytes + struFlow.sentBytes) - (struPrev.recvBytes + struPrev.sentBytes);
            const double dSeconds = uElapsedMs / 1000.0;
            // 625,000 bytes in 500 ms on a link of 12,500,000 bytes per second: 0.05 / 0.5 * 100 =
            // 10 percent.
            const double dLoad = uDelta / static_cast<double>(uBytesPerSecond) / dSeconds * 100.0;
            // Converting a double beyond the int range is undefined, hence the cap.
            m_nNetUsage[nSlot].store(dLoad >= 2147483647.0 ? 2147483647 : static_cast<int>(dLoad));
        }
        // Also stored for an adapter without a speed, so that its first measured load starts from
        // a recent reading.
        m_struPrevFlow[nSlot] = struFlow;
    }
    m_pSource->FreeAdapterInfo(pList);
    m_uLastTick = m_pSource->GetTimeTick();
}

int SystemStatusOpr::GetNetUsage() const
{
    int nResult = 0;
    for (const auto& n : m_nNetUsage)
    {
        const int nValue = n.load();
        if (nValue > 0 && nValue >= nResult)
            nResult = nValue;
    }
    return nResult;
}

void SystemStatusOpr::NotifyObservers(SystemUpdateType eType)
{
    // Set before the observers run, so that GetUpdateType can tell them what changed; the guard
    // below resets it even when an observer throws.
    m_eUpdateType.Set(eType);
    Corvane::Detail::CScopeExit reset([this] { m_eUpdateType.Reset(); });
    CObservable::NotifyObservers();
}
