/*
 * Opens and closes voice talk and audio broadcast through the device network library. The talk is
 * held in two layers: the lower one owns the library handle and the login it belongs to, the upper
 * one ties that talk to a stream and finds the login through the stream's channel. Starts and
 * stops go down from stream to login to library; a stop comes back up as a notification, which the
 * upper layer relays only if the login is that of its bound stream. In both layers a negative
 * handle means that no talk is held. The broadcast is independent of the talk and is guarded by a
 * single running flag.
 */
#include "module/PreviewEx/VoiceIntercom.h"

#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "platform/orbnet/OrbNetVoice.h"

#include <mutex>

namespace Corvane {

namespace {

// The library plays the device's audio and sends the microphone itself.
void VoiceData(int, char*, uint32_t, uint8_t, void*) {}

} // namespace

// ---- CVoiceIntercom ----------------------------------------------------------

CVoiceIntercom::CVoiceIntercom() : m_lVoiceHandle(-1), m_lUserID(-1) {}

CVoiceIntercom::~CVoiceIntercom() = default;

void CVoiceIntercom::CloseLocked(bool bException)
{
    ORBNET_StopVoiceCom(m_lVoiceHandle.load());
    // Cleared before the observers run, so IsTalking is already false for them. The login is kept,
    // because CStreamVoiceIntercom::Update compares it with the bound stream's.
    m_lVoiceHandle = -1;
    if (bException)
        NotifyObservers(StateTalkBroken);
    NotifyObservers(StateTalkStopped);
}

bool CVoiceIntercom::StartVoice(int lUserID)
{
    if (lUserID < 0)
        return false;
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Handle and login are read under the mutex: the exception thread may
    // have closed the talk since the caller looked.
    if (m_lVoiceHandle.load() != -1) {
        // With login 3 talking, a start for 3 returns true and notifies nobody; a start for 5
        // closes the talk of 3, with StateTalkStopped, before it opens its own.
        if (m_lUserID.load() == lUserID)
            return true;
        CloseLocked(false);
    }
    const int lHandle = ORBNET_StartVoiceCom_V30(lUserID, 1, 1, VoiceData, this);
    m_lVoiceHandle = lHandle;
    // The failure value is also the mark for no talk, so nothing has to be undone; m_lUserID still
    // names the earlier login.
    if (lHandle == -1) {
        SetLastErrorCode(CErrorMgr::MAIN_VOICE_TALK, CErrorMgr::SUB_ORBNET, ORBNET_GetLastError());
        return false;
    }
    // Stored before the notification, so observers read the new login.
    m_lUserID = lUserID;
    NotifyObservers(StateTalkStarted);
    return true;
}

void CVoiceIntercom::StopVoice(int lUserID, bool bException)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // A late exception stop for login 3 must not end a talk opened since for login 5.
    if (m_lVoiceHandle.load() == -1 || m_lUserID.load() != lUserID)
        return;
    CloseLocked(bException);
}

bool CVoiceIntercom::IsTalking() const
{
    return m_lVoiceHandle.load() != -1;
}

int CVoiceIntercom::GetTalkingUserID() const
{
    return m_lUserID.load();
}

// ---- CStreamVoiceIntercom ----------------------------------------------------

CStreamVoiceIntercom::CStreamVoiceIntercom() : m_lVoiceHandle(-1)
{
    // This registration is what brings the stops of the talk to Update.
    RegisterWith(CVoiceIntercom::Instance());
}

CStreamVoiceIntercom::~CStreamVoiceIntercom()
{
    if (CVoiceIntercom* pVoice = CVoiceIntercom::Instance())
        UnregisterWith(pVoice);
}

// Callers wrap this in a try block, since following a handle to a deleted object throws
// CHandleException.
int CStreamVoiceIntercom::UserIDOf(const CHandle<CStream>& hStream)
{
    return hStream->GetChannel()->GetHostDeviceUserID();
}

bool CStreamVoiceIntercom::StartVoice(const CHandle<CStream>& hStream)
{
    int lUserID = -1;
    try {
        lUserID = UserIDOf(hStream);
    } catch (const CHandleException&) {
        return false;
    }
    CVoiceIntercom* pVoice = CVoiceIntercom::Instance();
    // For the same login the library talk stays open and only changes streams, so the old stream
    // is merely told that it stopped. For another login the talk is really closed, and Update
    // relays that stop; the handle is cleared afterwards because Update relays nothing once it is
    // negative.
    if (pVoice->IsTalking()) {
        if (pVoice->GetTalkingUserID() == lUserID)
            NotifyObservers(StateTalkStopped);   // the bound stream loses the talk
        else
            pVoice->StopVoice(pVoice->GetTalkingUserID(), false);
        m_lVoiceHandle = -1;
    }
    pVoice->StartVoice(lUserID);
    bool bRebound = false;
    {
        std::lock_guard<Kivo_Mutex> lock(m_bindMutex);
        // The binding changes only while a talk is open. After a failed start m_hStream still
        // names the earlier stream, but the negative handle keeps IsVoice false.
        if ((m_lVoiceHandle.load() < 0 || !(m_hStream == hStream)) && pVoice->IsTalking()) {
            m_hStream = hStream;
            bRebound = true;
        }
    }
    if (bRebound)
        NotifyObservers(StateTalkStarted);
    m_lVoiceHandle = pVoice->GetVoiceHandle();
    if (m_lVoiceHandle.load() < 0) {
        SetLastErrorCode(pVoice->GetLastErrorCode());
        return false;
    }
    return true;
}

void CStreamVoiceIntercom::StopVoice(const CHandle<CStream>& hStream, bool bException)
{
    int lUserID = -1;
    try {
        lUserID = UserIDOf(hStream);
    } catch (const CHandleException&) {
        return;
    }
    CVoiceIntercom* pVoice = CVoiceIntercom::Instance();
    {
        // Released before the talk is stopped: the notification runs Update inside that call, and
        // Update takes m_bindMutex itself.
        std::lock_guard<Kivo_Mutex> lock(m_bindMutex);
        if (!pVoice->IsTalking() || !(m_hStream == hStream))
            return;
    }
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    pVoice->StopVoice(lUserID, bException);
    // Cleared after the stop, since Update needs a non-negative handle to relay it.
    m_lVoiceHandle = -1;
}

bool CStreamVoiceIntercom::IsVoice(const CHandle<CStream>& hStream)
{
    std::lock_guard<Kivo_Mutex> lock(m_bindMutex);
    return m_lVoiceHandle.load() >= 0 && m_hStream == hStream;
}

bool CStreamVoiceIntercom::IsAnyVoice()
{
    std::lock_guard<Kivo_Mutex> lock(m_bindMutex);
    return m_lVoiceHandle.load() >= 0;
}

void CStreamVoiceIntercom::Update()
{
    CVoiceIntercom* pVoice = CVoiceIntercom::Instance();
    CHandle<CStream> hStream;
    {
        // Works on a copy, so that the login lookup and the notifications run without m_bindMutex.
        std::lock_guard<Kivo_Mutex> lock(m_bindMutex);
        hStream = m_hStream;
    }
    // A talk the bound stream no longer holds was already reported: the
    // stop that follows a break-off is not relayed a second time.
    if (m_lVoiceHandle.load() < 0)
        return;
    try {
        if (hStream.IsEmpty() || pVoice->GetTalkingUserID() != UserIDOf(hStream))
            return;
    } catch (const CHandleException&) {
        return;
    }
    // StateTalkStarted falls to the default, because StartVoice announces the start itself once
    // the stream is bound.
    switch (pVoice->GetState()) {
    case CObservableVoiceIntercom::StateTalkBroken:
        NotifyObservers(StateTalkBroken);
        NotifyObservers(StateTalkStopped);
        m_lVoiceHandle = -1;
        break;
    case CObservableVoiceIntercom::StateTalkStopped:
        NotifyObservers(StateTalkStopped);
        m_lVoiceHandle = -1;
        break;
    default: break;
    }
}

// ---- CBroadcastCtrl ----------------------------------------------------------

CBroadcastCtrl::~CBroadcastCtrl()
{
    StopBroadcast();
}

void CBroadcastCtrl::LibraryError()
{
    SetLastErrorCode(CErrorMgr::MAIN_BROADCAST, CErrorMgr::SUB_ORBNET, ORBNET_GetLastError());
}

bool CBroadcastCtrl::StartBroadcast()
{
    if (m_bRunning.load())
        return true;
    if (!ORBNET_ClientAudioStart_V30(nullptr, nullptr)) {
        LibraryError();
        return false;
    }
    m_bRunning = true;
    return true;
}

void CBroadcastCtrl::StopBroadcast()
{
    // The exchange lets just one of several callers stop the library; a stop without a start does
    // nothing.
    if (!m_bRunning.exchange(false))
        return;
    ORBNET_ClientAudioStop();
}

int CBroadcastCtrl::BroadcastAddDevice(const CHandle<CDevice>& hDevice, uint32_t dwVoiceChannel)
{
    int lUserID = -1;
    try {
        if (hDevice.IsEmpty())
            return -1;
        lUserID = hDevice->GetUserID();
        // A negative ID means logged out. The ID is read again after the login, as the first value
        // is of no use.
        if (lUserID < 0) {
            if (!hDevice->Login()) {
                SetLastErrorCode(hDevice->GetLastErrorCode());
                return -1;
            }
            lUserID = hDevice->GetUserID();
        }
    } catch (const CHandleException&) {
        return -1;
    }
    const int iIndex = ORBNET_AddDVR_V30(lUserID, dwVoiceChannel);
    // Index 0 is a valid member, so only negative values are failures.
    if (iIndex >= 0)
        return iIndex;
    LibraryError();
    return -1;
}

bool CBroadcastCtrl::BroadcastDelDevice(int iIndex)
{
    if (ORBNET_DelDVR_V30(iIndex) >= 0)
        return true;
    LibraryError();
    return false;
}

} // namespace Corvane
