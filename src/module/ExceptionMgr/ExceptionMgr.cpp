/*
 * Receives the device network library's link reports and turns a broken login link into a logout
 * on a worker thread. ExceptionCallBack runs on the library's thread: it stops a broken voice talk
 * itself, but only appends a broken device or NVR link to m_lstException. Run takes the entries
 * from the front and gives each to HandleLinkBroken, which logs out the device or, failing that,
 * the NVR with that user ID. The threads share the list under g_mutex, which Run releases before
 * the logout.
 */
#include "module/ExceptionMgr/ExceptionMgr.h"

#include <mutex>
#include <string>

#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/NVRMgr/NVR.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/Log/LogService.h"
#include "module/PreviewEx/VoiceIntercom.h"
#include "module/Public/Handle.h"
#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNet.h"

namespace Corvane {

namespace {

// Guards the queue and serialises the callback.
Kivo_Mutex g_mutex;

} // namespace

CExceptionMgr::CExceptionMgr() : m_bCallbackSet(false) {}

CExceptionMgr::~CExceptionMgr()
{
    // The worker has to end before this object goes, since Run is a virtual of this class and
    // walks m_lstException. This call is made even after UninitExceptionMgr has ended the thread.
    EndThread();
    if (m_bCallbackSet)
        ORBNET_SetExceptionCallBack_V30(0, nullptr, nullptr, this);
    std::lock_guard<Kivo_Mutex> lock(g_mutex);
    m_lstException.clear();
}

bool CExceptionMgr::InitExceptionMgr()
{
    // The pointer given here comes back as pUser in the static callback. Reports that arrive
    // before the worker runs wait in the list.
    ORBNET_SetExceptionCallBack_V30(0, nullptr, &CExceptionMgr::ExceptionCallBack, this);
    m_bCallbackSet = true;
    // If the thread does not start, the callback stays registered and the flag stays set, so the
    // destructor still removes it.
    return BeginThread();
}

bool CExceptionMgr::UninitExceptionMgr()
{
    EndThread();
    // Reports that arrive until the callback is gone are still queued; they
    // go with the manager.
    const bool bResult = ORBNET_SetExceptionCallBack_V30(0, nullptr, nullptr, this) != 0;
    // Cleared so that the destructor does not remove the callback a second time.
    m_bCallbackSet = false;
    return bResult;
}

void CExceptionMgr::ExceptionCallBack(uint32_t dwType, int lUserID, int /*lHandle*/, void* pUser)
{
    CExceptionMgr* pThis = static_cast<CExceptionMgr*>(pUser);
    std::lock_guard<Kivo_Mutex> lock(g_mutex);
    if (dwType == EXCEPTION_AUDIOEXCHANGE)
    {
        // Works from the login ID alone, without pThis. StopVoice runs with g_mutex held, so it
        // must not wait for another thread that needs this mutex.
        CVoiceIntercom* pVoice = CSingleton<CVoiceIntercom>::Instance();
        if (pVoice != nullptr)
            pVoice->StopVoice(lUserID, true);
    }
    else if (dwType == EXCEPTION_EXCHANGE && pThis != nullptr)
    {
        pThis->m_lstException.push_back(tagExceptionEntry{EXCEPTION_EXCHANGE, lUserID});
    }
}

size_t CExceptionMgr::GetPendingCount() const
{
    // An entry leaves the list only after its logout, so the one being handled still counts: with
    // two reports queued and the first in logout, the result is 2.
    std::lock_guard<Kivo_Mutex> lock(g_mutex);
    return m_lstException.size();
}

bool CExceptionMgr::InitInstance()
{
    // "Thread started", GBK.
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CExceptionMgr::InitInstance]\xbf\xaa\xca\xbc\xcf\xdf\xb3\xcc");
    return true;
}

void CExceptionMgr::ExitInstance()
{
    // "Thread ended", GBK.
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CExceptionMgr::ExitInstance]\xbd\xe1\xca\xf8\xcf\xdf\xb3\xcc");
}

// Call it without g_mutex held. On true the entry is already erased and the iterator is dead; on
// false the entry is still listed and the caller must erase it.
bool CExceptionMgr::HandleLinkBroken(std::list<tagExceptionEntry>::iterator it)
{
    const int lUserID = it->lUserID;
    try
    {
        CHandle<CDevice> hDevice = CSingleton<CDeviceMgr>::Instance()->FindDeviceByUserID(lUserID);
        if (!hDevice.IsEmpty())
        {
            hDevice->Logout();
            const std::string strName = hDevice->GetName();
            std::lock_guard<Kivo_Mutex> lock(g_mutex);
            m_lstException.erase(it);
            CORVANE_LOG(LOG_LEVEL_INF, "[qz][CExceptionMgr::Run]Receive EXCEPTION_EXCHANGE exception, device name [%s]",
                        strName.c_str());
            return true;
        }
    }
    catch (const CHandleException& e)
    {
        CORVANE_LOG(
            LOG_LEVEL_ERR,
            "[qz][CExceptionMgr::Run]CHandleException after receive EXCEPTION_EXCHANGE exception, Device is not "
            "existed, msg: [%s]",
            e.what());
    }

    // Reached when no device has this login ID or its handle failed; the same ID is then tried as
    // an NVR.
    try
    {
        CHandle<CNVR> hNVR = CSingleton<CNVRMgr>::Instance()->FindNVRByUserID(lUserID);
        if (!hNVR.IsEmpty())
        {
            hNVR->Logout();
            const std::string strName = hNVR->GetNVRData().Name;
            std::lock_guard<Kivo_Mutex> lock(g_mutex);
            m_lstException.erase(it);
            CORVANE_LOG(LOG_LEVEL_INF,
                        "[qz][CExceptionMgr::Run]Receive EXCEPTION_EXCHANGE exception, recvane name [%s]",
                        strName.c_str());
            return true;
        }
    }
    catch (const CHandleException& e)
    {
        CORVANE_LOG(
            LOG_LEVEL_ERR,
            "[qz][CExceptionMgr::Run]CHandleException after receive EXCEPTION_EXCHANGE exception, Recvane is not "
            "existed, msg: [%s]",
            e.what());
    }
    return false;
}

bool CExceptionMgr::Run()
{
    g_mutex.Lock();
    while (!m_lstException.empty())
    {
        // Entries queued meanwhile arrive behind this one and are handled in
        // the same pass; the iterator stays valid while the lock is released.
        auto it = m_lstException.begin();
        g_mutex.Unlock();
        // Failures of a logout other than handle errors leave Run here, with
        // the lock released, for the worker base to take.
        const bool bHandled = HandleLinkBroken(it);
        g_mutex.Lock();
        // Neither a device nor an NVR took the report, so it is dropped; left in place, it would
        // be the front entry again and the loop would not end.
        if (!bHandled)
            m_lstException.erase(it);
    }
    g_mutex.Unlock();
    // The pause comes after the unlock so that the callback can queue reports during it.
    Kivo_Sleep(40);
    return true;
}

} // namespace Corvane
