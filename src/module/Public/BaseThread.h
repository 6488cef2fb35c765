// Base of the module layer's long-lived worker threads. BeginThread returns
// once InitInstance has run on the new thread; the thread then calls Run until
// it returns false or EndThread asks it to stop, and ExitInstance at the end.
// A CError or an out-of-memory exception that escapes a hook ends the thread
// and is offered to the error sinks.
#ifndef CORVANE_MODULE_PUBLIC_BASETHREAD_H
#define CORVANE_MODULE_PUBLIC_BASETHREAD_H

#include <atomic>
#include <mutex>

#include "platform/kivo/Kivo.h"

namespace Corvane
{

class CBaseThread
{
public:
    CBaseThread();
    // Does not stop the thread: a subclass ends it (EndThread) before it goes.
    virtual ~CBaseThread();

    CBaseThread(const CBaseThread&) = delete;
    CBaseThread& operator=(const CBaseThread&) = delete;

    // True when the thread runs and its InitInstance succeeded; false when
    // already running, when it cannot be started, or when InitInstance
    // returned false or threw.
    bool BeginThread();
    // Asks the loop to stop and waits for the thread: 0 when no thread was
    // running, otherwise the wait's result (-1: failed, the handle stays).
    int EndThread();

    // Hooks, run on the worker thread.
    virtual bool InitInstance() { return true; }
    virtual void ExitInstance() {}
    // One pass of work; false ends the loop.
    virtual bool Run() = 0;

    bool IsRunning() const;
    // Id of the running worker thread, 0 when none.
    int GetThreadId() const { return m_nThreadId.load(); }
    bool IsStopRequested() const { return m_bStopRequest.load(); }

protected:
    static void* WorkThread(void* self);

private:
    void ReapFinished();

    KIVO_HANDLE m_hThread;             // guarded by m_handleMutex
    std::atomic<int> m_nThreadId;
    KIVO_SEM_T m_startSem;
    std::atomic<bool> m_bStartSemValid;
    std::atomic<bool> m_bStopRequest;
    std::atomic<bool> m_bInitOk;

    // A thread that ended by itself is waited for at the next BeginThread,
    // EndThread or destruction, so its resources are released.
    KIVO_HANDLE m_hFinished;           // guarded by m_handleMutex
    mutable std::mutex m_handleMutex;
};

} // namespace Corvane

#endif
