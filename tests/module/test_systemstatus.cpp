/*
 * Checks how SystemStatusOpr turns raw processor and adapter counters into load percentages.
 * CFakeCounters supplies scripted counters and a scripted clock; Sampler hands it to the object
 * under test but keeps a raw pointer, so a test changes the counters, calls a Watch method and
 * reads the figure back. Loads come from the difference between two samples, so the order of
 * counter changes, clock changes and Watch calls matters. The later tests run the worker thread,
 * the real counters and the observer notification; the fake's mutex is there because the worker
 * queries it from another thread.
 */
#include "module/SystemStatusOpr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Counters under the test's control.
class CFakeCounters : public SystemStatusOpr::CCounterSource
{
public:
    // Scripted state of one network adapter. The speed is in bit/s while the two counters are in
    // bytes; bFail makes the flow query for this adapter return -1.
    struct Adapter
    {
        unsigned int uIndex;
        unsigned int uSpeed;
        unsigned int uRecv;
        unsigned int uSent;
        bool bFail;
    };

    int GetCPUNumber() override { return m_nCpus; }
    int GetCPUPerformance(KIVO_CPU_PERFORMANCE* pBuffer, unsigned int* pLength) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the failure check, so failed queries count as well.
        ++m_nCpuQueries;
        if (m_bCpuFail)
            return -1;
        const unsigned int uBytes = static_cast<unsigned int>(m_nCpus * sizeof(KIVO_CPU_PERFORMANCE));
        // The length is in bytes and works both ways: the caller passes the room it has and gets
        // back the size filled in. A buffer that is too small is refused and left untouched.
        if (*pLength < uBytes)
            return -1;
        std::memcpy(pBuffer, m_cpu.data(), uBytes);
        *pLength = uBytes;
        return 0;
    }
    int GetAdapterInfo(KIVO_ADAPTER_INFO** ppList) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        KIVO_ADAPTER_INFO* pHead = nullptr;
        // Nodes are pushed at the head, so walking the vector backwards yields a list in the order
        // of m_adapters. The tests depend on it: adapter n of the vector is expected in slot n.
        for (auto it = m_adapters.rbegin(); it != m_adapters.rend(); ++it)
        {
            KIVO_ADAPTER_INFO* p = new KIVO_ADAPTER_INFO();
            p->index = it->uIndex;
            p->next = pHead;
            pHead = p;
        }
        *ppList = pHead;
        ++m_nLists;
        return 0;
    }
    void FreeAdapterInfo(KIVO_ADAPTER_INFO* pList) override
    {
        // Compared with m_nLists at the end of a test to prove that each list handed out was given
        // back.
        ++m_nFrees;
        while (pList)
        {
            KIVO_ADAPTER_INFO* pNext = pList->next;
            delete pList;
            pList = pNext;
        }
    }
    int GetNetWorkFlowData(KIVO_NETWORK_FLOW* pFlow) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Noted before the lookup, so failing and unknown indexes are recorded too, in the order
        // they were asked for.
        m_queried.push_back(pFlow->index);
        for (const Adapter& a : m_adapters)
        {
            if (a.uIndex != pFlow->index)
                continue;
            if (a.bFail)
                return -1;
            pFlow->speed = a.uSpeed;
            pFlow->recvBytes = a.uRecv;
            pFlow->sentBytes = a.uSent;
            return 0;
        }
        return -1;
    }
    unsigned int GetTimeTick() override { return m_uTick; }

    void SetCpu(int nCpu, uint64_t ullIdle, uint64_t ullBusy)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cpu[nCpu].idleTime = ullIdle;
        // kernel time includes idle time; user time carries the busy part
        m_cpu[nCpu].kernelTime = ullIdle;
        m_cpu[nCpu].userTime = ullBusy;
    }

    int m_nCpus = 1;
    // Eight zeroed records. m_nCpus must not exceed that, because GetCPUPerformance copies m_nCpus
    // records from here.
    std::vector<KIVO_CPU_PERFORMANCE> m_cpu = std::vector<KIVO_CPU_PERFORMANCE>(8);
    bool m_bCpuFail = false;
    int m_nCpuQueries = 0;
    std::vector<Adapter> m_adapters;
    std::vector<unsigned int> m_queried;
    int m_nLists = 0;
    int m_nFrees = 0;
    unsigned int m_uTick = 0;
    std::mutex m_mutex;
};

struct Sampler
{
    explicit Sampler(int nCpus = 1)
    {
        auto p = std::make_unique<CFakeCounters>();
        p->m_nCpus = nCpus;
        // Taken before the move, which empties p. The object behind pOpr owns the counters from
        // then on, so pCounters is valid as long as pOpr is.
        pCounters = p.get();
        pOpr = std::make_unique<SystemStatusOpr>(std::move(p));
    }
    CFakeCounters* pCounters;
    std::unique_ptr<SystemStatusOpr> pOpr;
};

} // namespace

TEST(SystemStatusCpuTest, AverageOfPerProcessorLoads)
{
    Sampler s(4);
    // Loads 100, 50, 0 and 1 percent over the interval.
    s.pOpr->WatchCpuUsage(); // previous = zeros
    const uint64_t kBase[4][2] = {{1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000}};
    for (int i = 0; i < 4; ++i)
        s.pCounters->SetCpu(i, kBase[i][0], kBase[i][1]);
    s.pOpr->WatchCpuUsage();
    // Against the zeroed first sample each processor has idle 1000 and a total of 2000 (kernel
    // 1000, which includes the idle time, plus user 1000), so each is 50 % busy.
    EXPECT_EQ(s.pOpr->GetCpuUsage(), 50) << "first pass: average since the counters began";
    s.pCounters->SetCpu(0, 1000, 1100); // 100 % busy
    s.pCounters->SetCpu(1, 1050, 1050); // 50 %
    s.pCounters->SetCpu(2, 1100, 1000); // 0 %
    s.pCounters->SetCpu(3, 1099, 1001); // 1 %
    s.pOpr->WatchCpuUsage();
    // The loads 100 + 50 + 0 + 1 make 151; a quarter of that is 37.75 and the fraction is dropped.
    EXPECT_EQ(s.pOpr->GetCpuUsage(), 37) << "151 / 4";

    // Nothing moves: 0, without a division by zero.
    s.pOpr->WatchCpuUsage();
    EXPECT_EQ(s.pOpr->GetCpuUsage(), 0);

    // A failed query keeps the figure.
    s.pCounters->SetCpu(0, 1000, 1200);
    s.pOpr->WatchCpuUsage();
    // Processor 0 gained 100 busy units and the others stood still, so the average is 100 / 4 =
    // 25. A non-zero figure is needed here, or keeping it could not be told from a reset to 0.
    const int nBefore = s.pOpr->GetCpuUsage();
    s.pCounters->m_bCpuFail = true;
    s.pOpr->WatchCpuUsage();
    EXPECT_EQ(s.pOpr->GetCpuUsage(), nBefore);
}

TEST(SystemStatusCpuTest, NoProcessorsGiveZero)
{
    Sampler s(0);
    // Planted so that the 0 below must have been written by the call.
    s.pOpr->m_nCpuUsage = 55;
    s.pOpr->WatchCpuUsage();
    EXPECT_EQ(s.pOpr->GetCpuUsage(), 0);
    EXPECT_EQ(s.pCounters->m_nCpuQueries, 0);
}

TEST(SystemStatusNetTest, LoadRelativeToLinkSpeed)
{
    Sampler s;
    CFakeCounters& c = *s.pCounters;
    // 8000 bit/s = 1000 byte/s.
    c.m_adapters = {{1, 8000, 0, 0, false}, {2, 7, 0, 0, false}, {3, 8000, 0, 0, false}};
    c.m_uTick = 1000;
    // The first sample stores the readings and the time that later loads are measured against.
    s.pOpr->WatchNetUsage();

    c.m_adapters[0].uRecv = 200;
    c.m_adapters[0].uSent = 50;  // 250 bytes in 0.5 s: 50 %
    c.m_adapters[1].uRecv = 999; // slower than 8 bit/s: 0
    c.m_adapters[2].uRecv = 1500; // 300 %
    c.m_uTick = 1500;
    s.pOpr->WatchNetUsage();
    EXPECT_EQ(s.pOpr->GetAdapterUsage(0), 50) << "computed in floating point over half a second";
    EXPECT_EQ(s.pOpr->GetAdapterUsage(1), 0);
    // 1500 bytes in 0.5 s are 3000 byte/s on a 1000 byte/s link. The load is not capped at 100.
    EXPECT_EQ(s.pOpr->GetAdapterUsage(2), 300);
    EXPECT_EQ(s.pOpr->GetNetUsage(), 300);

    // A failed query keeps the slot's load and previous reading.
    c.m_adapters[0].bFail = true;
    c.m_adapters[0].uRecv = 700;
    c.m_uTick = 2000;
    s.pOpr->WatchNetUsage();
    EXPECT_EQ(s.pOpr->GetAdapterUsage(0), 50);
    c.m_adapters[0].bFail = false;
    c.m_uTick = 2500;
    s.pOpr->WatchNetUsage();
    // The counters now add up to 750 against the kept 250. The time base did move on with the
    // failed pass, so the 500 bytes are divided by the 0.5 s from tick 2000 to 2500: 1000 byte/s,
    // or 100 %.
    EXPECT_EQ(s.pOpr->GetAdapterUsage(0), 100) << "500 bytes since the kept reading, over the last 0.5 s";

    // Counters wrap in 32 bits.
    c.m_adapters[2].uRecv = 0xFFFFFF00u;
    c.m_uTick = 3000;
    s.pOpr->WatchNetUsage();
    c.m_adapters[2].uRecv = 0x100; // 512 bytes later
    c.m_uTick = 4000;
    s.pOpr->WatchNetUsage();
    // In unsigned 32-bit arithmetic 0x100 - 0xFFFFFF00 is 0x200, or 512 bytes in one second; 51.2
    // % is cut to 51.
    EXPECT_EQ(s.pOpr->GetAdapterUsage(2), 51);
    EXPECT_EQ(c.m_nLists, c.m_nFrees) << "every adapter list is released";
}

TEST(SystemStatusNetTest, SampleWithoutElapsedTimeIsSkipped)
{
    Sampler s;
    CFakeCounters& c = *s.pCounters;
    c.m_adapters = {{1, 8000, 0, 0, false}};
    c.m_uTick = 1000;
    s.pOpr->WatchNetUsage();
    c.m_adapters[0].uRecv = 500;
    c.m_uTick = 1500;
    s.pOpr->WatchNetUsage();
    ASSERT_EQ(s.pOpr->GetAdapterUsage(0), 100);

    c.m_adapters[0].uRecv = 800; // same millisecond: no figure, reading kept
    s.pOpr->WatchNetUsage();
    EXPECT_EQ(s.pOpr->GetAdapterUsage(0), 100);
    c.m_uTick = 2000;
    s.pOpr->WatchNetUsage();
    // 800 - 500 = 300 bytes in 0.5 s are 600 byte/s, or 60 %. Had the skipped sample stored its
    // reading, the difference would be 0.
    EXPECT_EQ(s.pOpr->GetAdapterUsage(0), 60) << "300 bytes since the last used reading";
}

TEST(SystemStatusNetTest, OnlyTheFirstEightAdaptersAreSampled)
{
    Sampler s;
    CFakeCounters& c = *s.pCounters;
    // Indexes start at 100 so that an adapter's own index cannot be mistaken for its slot number 0
    // to 7.
    for (unsigned int i = 0; i < 10; ++i)
        c.m_adapters.push_back({100 + i, 8000, 0, 0, false});
    c.m_uTick = 10;
    s.pOpr->WatchNetUsage();
    EXPECT_EQ(c.m_queried, (std::vector<unsigned int>{100, 101, 102, 103, 104, 105, 106, 107}));
}

TEST(SystemStatusNetTest, LargestPositiveSlot)
{
    Sampler s;
    struct Case
    {
        std::vector<int> slots;
        int nExpected;
    };
    // Negative slots must not win over 0, and the 77 in the last slot catches a search that stops
    // one slot early.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{-5, -1, 0, 0, 0, 0, 0, 0}, 0},
        {{5, 40, 12, 0, 0, 0, 0, 0}, 40},
        {{0, 0, 0, 0, 0, 0, 0, 77}, 77},
    };
    for (const Case& c : cases)
    {
        for (int i = 0; i < 8; ++i)
            s.pOpr->m_nNetUsage[i] = c.slots[i];
        EXPECT_EQ(s.pOpr->GetNetUsage(), c.nExpected);
    }
}

TEST(SystemStatusWorkerTest, WorkerSamplesUntilStopped)
{
    Sampler s(2);
    s.pCounters->SetCpu(0, 100, 100);
    s.pCounters->SetCpu(1, 100, 100);
    EXPECT_EQ(s.pOpr->WatchMemUsage(), 0u) << "the memory figure is always 0";
    ASSERT_TRUE(s.pOpr->BeginWatch());
    EXPECT_FALSE(s.pOpr->BeginWatch()) << "already running";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The counters stand still, so the first pass gives 50 and a further pass would bring the
    // figure down to 0. The poll step therefore has to stay well below the worker's pause between
    // passes.
    while (s.pOpr->GetCpuUsage() != 50 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(s.pOpr->GetCpuUsage(), 50);

    const auto tStop = std::chrono::steady_clock::now();
    s.pOpr->EndWatch();
    EXPECT_LT(std::chrono::steady_clock::now() - tStop, std::chrono::milliseconds(400))
        << "stopping does not wait out the pause";
    EXPECT_EQ(s.pOpr->GetCpuUsage(), 50) << "figures keep their last values";
    EXPECT_EQ(s.pOpr->GetMemUsage(), 0u);
}

TEST(SystemStatusWorkerTest, RealCountersGiveSaneFigures)
{
    SystemStatusOpr opr;
    opr.WatchCpuUsage();
    // Gives the real processor counters time to advance between the two samples.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    opr.WatchCpuUsage();
    EXPECT_GE(opr.GetCpuUsage(), 0);
    EXPECT_LE(opr.GetCpuUsage(), 100);
    opr.WatchNetUsage();
    opr.WatchNetUsage();
    // No upper bound is checked, since a network load may exceed 100.
    EXPECT_GE(opr.GetNetUsage(), 0);
}

TEST(SystemStatusWorkerTest, UpdateTypeIsPublishedDuringNotification)
{
    Sampler s;
    struct CReader : Corvane::CObserver
    {
        SystemStatusOpr* p = nullptr;
        std::vector<int> seen;
        void Update() override
        {
            seen.push_back(p->GetUpdateType());
            // An int is thrown on purpose: the notification has to turn it into a CError and still
            // reset the update type.
            throw 1;
        }
    } reader;
    reader.p = s.pOpr.get();
    // The reader is declared after the sampler and so is destroyed first, while the subject it
    // registered with still exists.
    reader.RegisterWith(s.pOpr.get());
    EXPECT_THROW(s.pOpr->NotifyObservers(SystemStatusOpr::UPDATE_NETWORK), Corvane::CError);
    EXPECT_EQ(reader.seen, std::vector<int>{SystemStatusOpr::UPDATE_NETWORK});
    EXPECT_EQ(s.pOpr->GetUpdateType(), SystemStatusOpr::UPDATE_NONE);
}
