/*
 * Keeps one alarm channel open per device or NVR while that subject is logged in. A state change
 * of the subject reaches Update, which arms through OnGuard or disarms through Close; owners may
 * also call OnGuard and OffGuard directly. Both paths meet in the alarm handle, where -1 means no
 * channel, and m_mutex guards it. The two classes run the same steps and differ in the login test,
 * the failure text and its buffer size.
 */
#include "module/Alarm/Core/AlarmGuard.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "module/Alarm/Core/AlarmMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/StringResource.h"
#include "platform/orbnet/OrbNetAlarm.h"

namespace Corvane {

namespace {

// The arming-failure text from the translated format, cut to the buffer.
std::string FailureText(const char* szFormat, const std::string& strName, unsigned int uiError, size_t uBuffer)
{
    std::string strBuffer(uBuffer, '\0');
    // The format must take a string and then an int, in that order, in each translation; nothing
    // here checks it.
    const int n = std::snprintf(&strBuffer[0], uBuffer, szFormat, strName.c_str(), static_cast<int>(uiError));
    if (n < 0)
        return std::string();
    // snprintf returns the full length the text needed, not what fitted. With a buffer of 500, a
    // text of 120 characters is resized to 120, and one of 620 to 499, which drops the terminator
    // written into the last place.
    strBuffer.resize(static_cast<size_t>(n) < uBuffer ? static_cast<size_t>(n) : uBuffer - 1);
    return strBuffer;
}

void Report(const std::string& strText)
{
    // Without a manager instance the report is dropped.
    if (CAlarmMgr* pMgr = CAlarmMgr::Instance())
        pMgr->SendErrorMsg(strText);
}

// Closes an open channel under the caller's lock and releases the lock, so
// the caller can notify outside it. False (lock kept) when none was open.
bool CloseChannel(std::unique_lock<Kivo_Mutex>& lock, int& lAlarmHandle)
{
    if (lAlarmHandle == -1)
        return false;
    ORBNET_CloseAlarmChan_V30(lAlarmHandle);
    // Reset before the lock goes, so no other thread can see the closed handle or close it a
    // second time.
    lAlarmHandle = -1;
    lock.unlock();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

CDeviceGuard::CDeviceGuard(const CHandle<CDevice>& hDevice, bool bObserve)
    : m_hDevice(hDevice), m_bObserve(bObserve), m_lAlarmHandle(-1)
{
    if (!m_hDevice.IsEmpty() && m_bObserve)
        RegisterWith(m_hDevice.GetLink());
}

CDeviceGuard::~CDeviceGuard()
{
    // Before anything else: no device notification may reach a guard that
    // is being destroyed.
    if (m_bObserve)
        UnregisterWith(m_hDevice.GetLink());
    // An exception leaving a destructor would end the process, so it is logged here instead.
    try {
        OffGuard();
    } catch (const std::exception& e) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CDeviceGuard::~CDeviceGuard]%s", e.what());
    }
}

bool CDeviceGuard::OnGuard()
{
    std::unique_lock<Kivo_Mutex> lock(m_mutex);
    // Emptiness is tested first because the login test goes through the handle.
    if (m_hDevice.IsEmpty() || !m_hDevice->IsLogin())
        return false;
    // Already armed counts as success, with no second notification.
    if (m_lAlarmHandle != -1)
        return true;
    m_lAlarmHandle = ORBNET_SetupAlarmChan_V30(m_hDevice->GetUserID());
    if (m_lAlarmHandle != -1) {
        // Observers may call back into the guard, for example GetAlarmHandle, which takes this
        // mutex itself.
        lock.unlock();
        NotifyObservers(StateAlarmChanOpened);
        return true;
    }
    // Read directly after the failed call, before other code can change it. The handle is still
    // -1, so a later OnGuard tries again.
    const unsigned int uiError = ORBNET_GetLastError();
    const std::string strText =
        FailureText(g_struStrResource.szSetupAlarmFailedDevice, m_hDevice->GetName(), uiError, 500);
    CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CDeviceGuard::OnGuard]%s", strText.c_str());
    lock.unlock();
    Report(strText);
    return false;
}

void CDeviceGuard::Close()
{
    // Unlike OffGuard, this does not ask whether the device is logged in, so the logging-out state
    // closes the channel whatever IsLogin reports by then.
    std::unique_lock<Kivo_Mutex> lock(m_mutex);
    if (CloseChannel(lock, m_lAlarmHandle))
        NotifyObservers(StateAlarmChanClosed);
}

void CDeviceGuard::OffGuard()
{
    std::unique_lock<Kivo_Mutex> lock(m_mutex);
    if (m_hDevice.IsEmpty() || !m_hDevice->IsLogin())
        return;
    if (CloseChannel(lock, m_lAlarmHandle))
        NotifyObservers(StateAlarmChanClosed);
}

void CDeviceGuard::Update()
{
    if (m_hDevice.IsEmpty())
        return;
    switch (m_hDevice->GetState()) {
    case CObservableDevice::StateLoggedIn:
        // The result is not needed: OnGuard reports a failure itself.
        OnGuard();
        break;
    case CObservableDevice::StateLoggingOut:
        // Sent before the login is released: the channel closes first.
        Close();
        break;
    default:
        break;
    }
}

int CDeviceGuard::GetAlarmHandle() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_lAlarmHandle;
}

// ---------------------------------------------------------------------------

CNVRGuard::CNVRGuard(const CHandle<CNVR>& hNVR, bool bObserve)
    : m_hNVR(hNVR), m_bObserve(bObserve), m_lAlarmHandle(-1)
{
    if (!m_hNVR.IsEmpty() && m_bObserve)
        RegisterWith(m_hNVR.GetLink());
}

CNVRGuard::~CNVRGuard()
{
    if (m_bObserve)
        UnregisterWith(m_hNVR.GetLink());
    try {
        std::unique_lock<Kivo_Mutex> lock(m_mutex);
        // IsEnable takes no lock, so it can run under this one. CloseChannel has released the lock
        // by the time the observers are told.
        if (IsEnable() && CloseChannel(lock, m_lAlarmHandle))
            NotifyObservers(StateAlarmChanClosed);
    } catch (const std::exception& e) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CNVRGuard::~CNVRGuard]%s", e.what());
    }
}

bool CNVRGuard::IsEnable() const
{
    if (m_hNVR.IsEmpty())
        return false;
    // User ID 0 is a valid login; only negative values count as logged out.
    return m_hNVR->GetUserID() >= 0;
}

bool CNVRGuard::OnGuard()
{
    std::unique_lock<Kivo_Mutex> lock(m_mutex);
    if (!IsEnable())
        return false;
    if (m_lAlarmHandle != -1)
        return true;
    m_lAlarmHandle = ORBNET_SetupAlarmChan_V30(m_hNVR->GetUserID());
    if (m_lAlarmHandle != -1) {
        lock.unlock();
        NotifyObservers(StateAlarmChanOpened);
        return true;
    }
    const unsigned int uiError = ORBNET_GetLastError();
    const std::string strText =
        FailureText(g_struStrResource.szSetupAlarmFailedNVR, m_hNVR->GetNVRData().Name, uiError, 200);
    CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CNVRGuard::OnGuard]%s", strText.c_str());
    lock.unlock();
    Report(strText);
    return false;
}

void CNVRGuard::Close()
{
    std::unique_lock<Kivo_Mutex> lock(m_mutex);
    if (CloseChannel(lock, m_lAlarmHandle))
        NotifyObservers(StateAlarmChanClosed);
}

void CNVRGuard::OffGuard()
{
    std::unique_lock<Kivo_Mutex> lock(m_mutex);
    // When the NVR is not logged in, the handle stays as it is and nobody is notified.
    if (!IsEnable())
        return;
    if (CloseChannel(lock, m_lAlarmHandle))
        NotifyObservers(StateAlarmChanClosed);
}

void CNVRGuard::Update()
{
    if (m_hNVR.IsEmpty())
        return;
    switch (m_hNVR->GetState()) {
    case CObservableNVR::StateLoggedIn:
        OnGuard();
        break;
    case CObservableNVR::StateLoggingOut:
        Close();
        break;
    default:
        break;
    }
}

int CNVRGuard::GetAlarmHandle() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_lAlarmHandle;
}

} // namespace Corvane
