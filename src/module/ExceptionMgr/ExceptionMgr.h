// Dispatcher of the device network library's link exceptions. The library
// reports on its own threads; a broken voice talk is stopped there at once,
// a broken link of a logged-in device or NVR is queued and handled on the
// dispatcher's worker thread, which logs that device or NVR out (the
// background login passes log it in again).
//
// Lock order: the dispatcher's mutex before the voice talk's lock. The
// dispatcher never holds its mutex while it logs a device or NVR out.
#pragma once

#include <cstdint>
#include <list>

#include "module/Public/BaseThread.h"
#include "module/Public/Singleton.h"

namespace Corvane {

class CExceptionMgr : public CSingleton<CExceptionMgr>, public CBaseThread
{
public:
    // Exception types of the device library.
    enum : uint32_t
    {
        EXCEPTION_EXCHANGE = 0x8000, // the link to a logged-in device or NVR broke
        EXCEPTION_AUDIOEXCHANGE = 0x8001 // the voice talk with a device broke
    };

    CExceptionMgr();
    // Frees every queued report.
    ~CExceptionMgr() override;

    // Registers the library callback, then starts the worker; the worker's
    // start result.
    bool InitExceptionMgr();
    // Stops the worker, then removes the callback; the library's result.
    bool UninitExceptionMgr();

    // The library's exception callback (runs on a library thread).
    static void ExceptionCallBack(uint32_t dwType, int lUserID, int lHandle, void* pUser);

    // Reports waiting for the worker.
    size_t GetPendingCount() const;

protected:
    bool InitInstance() override;
    void ExitInstance() override;
    bool Run() override;

private:
    struct tagExceptionEntry
    {
        uint32_t dwType;
        int lUserID;
    };

    // Logs out the device or NVR of the login; false when neither exists.
    bool HandleLinkBroken(std::list<tagExceptionEntry>::iterator it);

    std::list<tagExceptionEntry> m_lstException;
    bool m_bCallbackSet;
};

} // namespace Corvane
