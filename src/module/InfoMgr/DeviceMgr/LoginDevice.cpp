/*
 * Visits the entries of one kind of equipment again and again from a background thread. Each pass
 * queues one pool task per existing entry, gives it a mark, and polls until all marks are set
 * before it pauses. The tasks look the entry up anew, log it in or refresh it, and set their mark
 * whatever the outcome. A stop request works through a flag, which makes queued tasks skip their
 * visit, and a semaphore, which cuts the worker's waits short. CLoginAllDevice owns one such
 * worker per kind.
 */
#include "module/InfoMgr/DeviceMgr/LoginDevice.h"

#include <exception>
#include <mutex>

#include "module/Alarm/Core/AlarmMgr.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"

using namespace Corvane;

namespace {

// Renews the arming of a logged-in device or NVR through its guard: a
// failed opening is retried at every pass.
template <class H>
void RenewGuard(CAlarmMgr* pAlarmMgr, const H& hTarget)
{
    if (pAlarmMgr == nullptr)
        return;
    auto hGuard = pAlarmMgr->FindGuard(hTarget);
    if (!hGuard.IsEmpty())
        hGuard->OnGuard();
}

// 0x40000 is 262144, half of the pool value: the worker thread only hands out tasks and waits,
// while the logins run on the pool threads.
const unsigned int kWorkerStack = 0x40000;
const unsigned int kPoolStack = 524288;

} // namespace

CLoginDevice::CLoginDevice() : CLoginDevice(Periods()) {}

CLoginDevice::CLoginDevice(const Periods& periods)
    : m_eType(DVR),
      m_hThread(KIVO_INVALID_HANDLE),
      m_bRunning(false),
      m_bStopping(false),
      m_periods(periods),
      m_uiFinishedPasses(0)
{
    // Starts at 0, so each wait runs its full time until StopLoginAll posts.
    Kivo_SemCreate(&m_semStop, 0);
}

CLoginDevice::~CLoginDevice()
{
    // Comes before the semaphore is destroyed, because the thread waits on it and the tasks point
    // to this object.
    StopLoginAll();
    Kivo_SemDestroy(&m_semStop);
}

std::string CLoginDevice::ThreadType() const
{
    switch (m_eType) {
    case DVR:
        return "DVR";
    case NVR:
        return "NVR";
    case DECODER:
        return "Decoder";
    }
    return std::string();
}

bool CLoginDevice::LoginAll(CDeviceType eType)
{
    // Set before the thread is created, since the thread reads the type at once to choose its
    // pool.
    m_eType = eType;
    m_bStopping = false;
    m_hThread = Kivo_Thread_Create(DevicesLoginProc, this, kWorkerStack, 0, 0, 0);
    if (m_hThread == KIVO_INVALID_HANDLE) {
        CORVANE_LOG(2, "[wej][CLoginDevice::LoginAll]Start login(%s) thread fail!", ThreadType().c_str());
        return false;
    }
    // Set only after the thread exists, so StopLoginAll does not wait on an invalid handle after a
    // failed start.
    m_bRunning = true;
    CORVANE_LOG(2, "[wej][CLoginDevice::LoginAll]Start login(%s) thread success!", ThreadType().c_str());
    return true;
}

void CLoginDevice::StopLoginAll()
{
    if (!m_bRunning)
        return;
    // The flag goes first, so that tasks still queued skip their visit by the time the worker
    // wakes. One post is enough: whichever wait takes it, RunPasses leaves its loop. The pool is
    // destroyed before the thread ends, so after the join no task can touch the marks.
    m_bStopping = true;
    Kivo_SemPost(&m_semStop);
    Kivo_Thread_Wait(m_hThread);
    m_hThread = KIVO_INVALID_HANDLE;
    CORVANE_LOG(2, "[wej][CLoginDevice::LoginAll]Stop login(%s) thread success!", ThreadType().c_str());
    {
        std::lock_guard<Kivo_Mutex> lock(m_marksMutex);
        m_vecMarks.clear();
    }
    m_bRunning = false;
}

int CLoginDevice::GetDeviceNum() const
{
    switch (m_eType) {
    case DVR:
        return CSingleton<CDeviceMgr>::Instance()->GetDeviceNum();
    case NVR:
        return CSingleton<CNVRMgr>::Instance()->GetNVRNum();
    // Decoders count as 0, so their pass creates no marks and ends at the first poll.
    default:
        return 0;
    }
}

bool CLoginDevice::IsEmpty(int iDeviceIndex) const
{
    if (iDeviceIndex < 0)
        return true;
    switch (m_eType) {
    case DVR:
        return CSingleton<CDeviceMgr>::Instance()->GetDevice(static_cast<unsigned int>(iDeviceIndex)).IsEmpty();
    case NVR:
        return CSingleton<CNVRMgr>::Instance()->GetNVR(static_cast<unsigned int>(iDeviceIndex)).IsEmpty();
    default:
        return true;
    }
}

// Runs on a pool thread. The entry is looked up again by index, as the list may have changed since
// the task was queued. An entry logged in by this visit has its arming renewed at a later one. The
// handlers below keep a failed visit from skipping the SetMark that follows in the task, without
// which the pass would go on polling.
void CLoginDevice::Login(int iDeviceIndex)
{
    if (iDeviceIndex < 0)
        return;
    try {
        if (m_eType == DVR) {
            CHandle<CDevice> hDevice =
                CSingleton<CDeviceMgr>::Instance()->GetDevice(static_cast<unsigned int>(iDeviceIndex));
            if (hDevice.IsEmpty())
                return;
            if (hDevice->IsLogin()) {
                hDevice->RefreshDevice();
                RenewGuard(CSingleton<CAlarmMgr>::Instance(), hDevice);
            } else {
                hDevice->Login();
            }
        } else if (m_eType == NVR) {
            CHandle<CNVR> hNVR = CSingleton<CNVRMgr>::Instance()->GetNVR(static_cast<unsigned int>(iDeviceIndex));
            if (hNVR.IsEmpty())
                return;
            // A negative user ID means the NVR is not logged in.
            if (hNVR->GetUserID() < 0) {
                hNVR->Login();
            } else {
                RenewGuard(CSingleton<CAlarmMgr>::Instance(), hNVR);
            }
        }
    } catch (const CHandleException& e) {
        // The device went away during the visit.
        CORVANE_LOG(2, "[wej][CLoginDevice::Login]entry %d of %s went during its visit: %s", iDeviceIndex,
                    ThreadType().c_str(), e.what());
    } catch (const CError& err) {
        CORVANE_LOG(1, "[wej][CLoginDevice::Login]login(%s) of entry %d failed: %s (%d/%d)", ThreadType().c_str(),
                    iDeviceIndex, err.m_strMessage.c_str(), err.m_nFirstLevelCode, err.m_nSecondLevelCode);
    } catch (const std::exception& err) {
        CORVANE_LOG(1, "[wej][CLoginDevice::Login]login(%s) of entry %d failed: %s", ThreadType().c_str(), iDeviceIndex,
                    err.what());
    }
}

void CLoginDevice::SetMark(int iMarkIndex)
{
    // Needed even though tasks set different marks: std::vector<bool> packs its elements into
    // shared words, so unlocked writes to neighbours could lose one.
    std::lock_guard<Kivo_Mutex> lock(m_marksMutex);
    if (iMarkIndex >= 0 && static_cast<size_t>(iMarkIndex) < m_vecMarks.size())
        m_vecMarks[static_cast<size_t>(iMarkIndex)] = true;
}

bool CLoginDevice::AllMarksSet()
{
    std::lock_guard<Kivo_Mutex> lock(m_marksMutex);
    for (bool bSet : m_vecMarks) {
        if (!bSet)
            return false;
    }
    // Also reached with no marks at all, so a pass without entries does not hang.
    return true;
}

unsigned int CLoginDevice::GetFinishedPasses() const
{
    std::lock_guard<Kivo_Mutex> lock(m_marksMutex);
    return m_uiFinishedPasses;
}

int CLoginDevice::WaitStop(unsigned int uiMs)
{
    return Kivo_SemTimedWait(&m_semStop, uiMs);
}

void CLoginDevice::RunPasses()
{
    KIVO_HANDLE hPool = nullptr;
    if (m_eType == DVR)
        hPool = Kivo_ThreadPool_CreateEx(1, 3, kPoolStack);
    else if (m_eType == NVR || m_eType == DECODER)
        hPool = Kivo_ThreadPool_CreateEx(1, 1, kPoolStack);
    // Without a pool the thread simply ends; StopLoginAll still joins it.
    if (hPool == nullptr)
        return;

    for (;;) {
        if (m_eType == DECODER) {
            Task* pTask = new Task{-1, -1, this};
            if (Kivo_ThreadPool_WorkEx(hPool, DeviceLoginPoolProc, pTask, 1) != 0)
                delete pTask;
        }
        {
            std::lock_guard<Kivo_Mutex> lock(m_marksMutex);
            // No task of the previous pass can still use an old index: a new pass starts only
            // after all marks were set.
            m_vecMarks.clear();
        }
        // Read once per pass; entries added later are picked up by the next one.
        const int iCount = GetDeviceNum();
        for (int i = 0; i < iCount; ++i) {
            if (IsEmpty(i))
                continue;
            int iMark;
            {
                std::lock_guard<Kivo_Mutex> lock(m_marksMutex);
                // The mark must exist before the task is queued, because the task may finish
                // before the queueing call returns. Marks count only the entries found: with
                // entries 0 and 2 present and 1 empty, entry 2 gets mark 1.
                m_vecMarks.push_back(false);
                iMark = static_cast<int>(m_vecMarks.size()) - 1;
            }
            Task* pTask = new Task{iMark, i, this};
            if (Kivo_ThreadPool_WorkEx(hPool, DeviceLoginPoolProc, pTask, 1) != 0) {
                // Not queued: nothing will set its mark, so the pass must
                // not wait for it.
                delete pTask;
                SetMark(iMark);
                CORVANE_LOG(1, "[wej][CLoginDevice::RunPasses]login(%s) of entry %d could not be queued",
                            ThreadType().c_str(), i);
            }
        }

        // With the default periods the marks are first checked after 500 + 300 = 800 ms, then
        // every 300 ms. If the slowest visit takes 1000 ms, the check at 800 fails and the one at
        // 1100 ends the pass; the 60000 ms pause follows.
        if (WaitStop(m_periods.uiFirstWaitMs) == 0)
            break;
        bool bStop = false;
        for (;;) {
            if (WaitStop(m_periods.uiPollMs) == 0) {
                bStop = true;
                break;
            }
            if (AllMarksSet())
                break;
        }
        if (bStop)
            break;
        {
            std::lock_guard<Kivo_Mutex> lock(m_marksMutex);
            // Under the mutex because GetFinishedPasses reads it from other threads. A pass cut
            // short by a stop is not counted.
            ++m_uiFinishedPasses;
        }
        if (WaitStop(m_periods.uiPauseMs) == 0)
            break;
    }
    // Tasks refer to this worker: the pool runs what is still queued (those
    // tasks skip their visit once the stop is requested) and waits for its
    // threads before it goes.
    Kivo_ThreadPool_Destroy(hPool);
}

void* DevicesLoginProc(void* pArg)
{
    static_cast<CLoginDevice*>(pArg)->RunPasses();
    return nullptr;
}

// Owns the task once it was queued and frees it. A task with mark -1 makes no visit. For the
// others the mark is set even when the stop flag suppresses the visit.
void* DeviceLoginPoolProc(void* pArg)
{
    CLoginDevice::Task* pTask = static_cast<CLoginDevice::Task*>(pArg);
    if (pTask->iMarkIndex >= 0) {
        if (!pTask->pWorker->m_bStopping)
            pTask->pWorker->Login(pTask->iDeviceIndex);
        pTask->pWorker->SetMark(pTask->iMarkIndex);
    }
    delete pTask;
    return nullptr;
}

// ---------------------------------------------------------------------------

CLoginAllDevice::CLoginAllDevice() {}

CLoginAllDevice::CLoginAllDevice(const CLoginDevice::Periods& periods) : m_periods(periods) {}

CLoginAllDevice::~CLoginAllDevice()
{
    if (!m_lstWorkers.empty())
        StopAll();
}

void CLoginAllDevice::LoginAll()
{
    const CLoginDevice::CDeviceType aTypes[] = {CLoginDevice::DVR, CLoginDevice::NVR, CLoginDevice::DECODER};
    for (CLoginDevice::CDeviceType eType : aTypes) {
        CLoginDevice* pWorker = new CLoginDevice(m_periods);
        pWorker->LoginAll(eType);
        // Kept also when its thread could not start; StopLoginAll then returns at once and StopAll
        // still deletes it.
        m_lstWorkers.push_back(pWorker);
    }
}

void CLoginAllDevice::StopAll()
{
    for (CLoginDevice* pWorker : m_lstWorkers) {
        // Waits for this worker's thread and pool, so the delete after it leaves no task with a
        // dangling pointer. The workers are stopped one after another.
        pWorker->StopLoginAll();
        delete pWorker;
    }
    m_lstWorkers.clear();
}
