#include "module/Public/BaseThread.h"

#include <cxxabi.h>

#include <exception>
#include <new>

#include "module/Log/LogService.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"

namespace Corvane
{

CBaseThread::CBaseThread()
    : m_hThread(nullptr),
      m_nThreadId(0),
      m_bStartSemValid(false),
      m_bStopRequest(false),
      m_bInitOk(false),
      m_hFinished(nullptr)
{
}

CBaseThread::~CBaseThread()
{
    if (m_bStartSemValid.exchange(false))
        Kivo_SemDestroy(&m_startSem);
    ReapFinished();
}

bool CBaseThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_handleMutex);
    return m_hThread != nullptr;
}

void CBaseThread::ReapFinished()
{
    KIVO_HANDLE finished;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        finished = m_hFinished;
        m_hFinished = nullptr;
    }
    if (finished != nullptr)
        Kivo_Thread_Wait(finished);
}

bool CBaseThread::BeginThread()
{
    ReapFinished();
    std::unique_lock<std::mutex> lock(m_handleMutex);
    if (m_hThread != nullptr)
        return false;
    if (Kivo_SemCreate(&m_startSem, 0) != 0)
        return false;
    m_bStartSemValid = true;
    m_bInitOk = false;
    // The handle is stored before the new thread can reach its end, which
    // takes the same lock.
    KIVO_HANDLE thread = Kivo_Thread_Create(&CBaseThread::WorkThread, this, 0);
    if (thread == KIVO_INVALID_HANDLE)
    {
        m_bStartSemValid = false;
        Kivo_SemDestroy(&m_startSem);
        return false;
    }
    m_hThread = thread;
    lock.unlock();

    Kivo_SemWait(&m_startSem);
    m_bStartSemValid = false;
    Kivo_SemDestroy(&m_startSem);

    if (m_bInitOk.load())
        return true;
    // The thread is ending: wait for it so the object is idle again.
    EndThread();
    return false;
}

int CBaseThread::EndThread()
{
    m_bStopRequest = true;
    KIVO_HANDLE thread;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        thread = m_hThread;
        m_hThread = nullptr;
    }
    if (thread == nullptr)
    {
        ReapFinished();
        return 0;
    }
    int rc = Kivo_Thread_Wait(thread);
    if (rc != 0)
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        m_hThread = thread;
    }
    return rc;
}

// The thread-exit handler below catches abi::__forced_unwind by reference,
// the runtime's documented way to see a thread exit; the runtime hands that
// handler no object, so the null check of the undefined-behaviour sanitizer
// would report the catch itself.
__attribute__((no_sanitize("null"))) void* CBaseThread::WorkThread(void* arg)
{
    CBaseThread* self = static_cast<CBaseThread*>(arg);
    self->m_nThreadId = Kivo_Thread_GetSelfId();
    // Runs however the thread ends, also when Kivo_Thread_Exit unwinds it
    // from inside a hook: the last touch of the object hands the handle over
    // for reaping unless the controller has already taken it to wait.
    struct EndOfThread
    {
        CBaseThread* self;
        ~EndOfThread()
        {
            self->m_nThreadId = 0;
            std::lock_guard<std::mutex> lock(self->m_handleMutex);
            if (self->m_hThread != nullptr)
            {
                self->m_hFinished = self->m_hThread;
                self->m_hThread = nullptr;
            }
        }
    } endOfThread{self};
    bool posted = false;
    auto postStart = [&]() {
        if (!posted)
        {
            posted = true;
            Kivo_SemPost(&self->m_startSem);
        }
    };
    try
    {
        if (self->InitInstance())
        {
            self->m_bStopRequest = false;
            self->m_bInitOk = true;
            postStart();
            while (!self->m_bStopRequest.load())
            {
                if (!self->Run())
                    break;
            }
            self->ExitInstance();
        }
        else
        {
            self->ExitInstance();
            postStart();
        }
    }
    catch (const CError& error)
    {
        Kivo_OutputDebug("[qz][CBaseThread::WorkThread]The thread quit with a CError exception. Thread id: [%d],  "
                         "error code level1: [%d], error code level2: [%d], error message :[%s]",
                         self->m_nThreadId.load(), error.m_nFirstLevelCode, error.m_nSecondLevelCode,
                         error.m_strMessage.c_str());
        postStart();
        if (CErrorImplMgr* sinks = CSingleton<CErrorImplMgr>::Instance())
            sinks->Send(&error);
    }
    catch (const std::bad_alloc& exception)
    {
        Kivo_OutputDebug("[CBaseThread::WorkThread]The thread quit with a bad_alloc exception. Thread id: [%d], "
                         "error message [%s]",
                         self->m_nThreadId.load(), exception.what());
        postStart();
        CError error(ERROR_LEVEL1_MEMORY, exception.what(), 1);
        if (CErrorImplMgr* sinks = CSingleton<CErrorImplMgr>::Instance())
            sinks->Send(&error);
    }
    catch (const std::exception& exception)
    {
        // Not a module error: end this thread with a trace rather than the
        // whole process.
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CBaseThread::WorkThread]The thread quit with an exception. Thread id: [%d], message: [%s]",
                    self->m_nThreadId.load(), exception.what());
        postStart();
    }
    catch (abi::__forced_unwind&)
    {
        // Kivo_Thread_Exit or cancellation: release the starter, then let
        // the unwinding finish.
        postStart();
        throw;
    }
    catch (...)
    {
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CBaseThread::WorkThread]The thread quit with an unknown exception. Thread id: [%d]",
                    self->m_nThreadId.load());
        postStart();
    }

    return nullptr;
}

} // namespace Corvane
