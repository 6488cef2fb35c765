// Voice talk with one device (at most one talk in the whole client), the
// talk seen from the camera stream it was started from, and the audio
// broadcast to several devices.
//
// Threads: start and stop from the GUI thread; the exception stop from the
// device library's callback thread. Observers run with the talk's mutex held.
#pragma once

#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"
#include "module/Public/Handle.h"
#include "module/Public/Observer.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

#include <atomic>

namespace Corvane {

class CVoiceIntercom : public CSingleton<CVoiceIntercom>, public CObservableVoiceIntercom, public CBaseErrorCode
{
public:
    CVoiceIntercom();
    ~CVoiceIntercom() override;

    // Opens two-way audio with the device of the login, closing a talk with
    // another device first; true at once when that login already talks.
    bool StartVoice(int lUserID);
    // Stops the open talk when it belongs to the login: observers hear
    // StateTalkBroken first when asked, then StateTalkStopped.
    void StopVoice(int lUserID, bool bException);

    // True while a talk is open.
    bool IsTalking() const;
    int GetVoiceHandle() const { return m_lVoiceHandle.load(); }
    // Login of the last opened talk, -1 before the first; kept after a stop.
    int GetTalkingUserID() const;

private:
    // Closes the open talk; m_mutex held.
    void CloseLocked(bool bException);

    std::atomic<int> m_lVoiceHandle;
    std::atomic<int> m_lUserID;
    mutable Kivo_Mutex m_mutex;
};

// The talk bound to the stream (play window) it was started from; relays
// the stops of that talk to the stream's observers.
class CStreamVoiceIntercom : public CSingleton<CStreamVoiceIntercom>,
                             public CObservableStreamVoiceIntercom,
                             public CBaseErrorCode,
                             public CObserver
{
public:
    CStreamVoiceIntercom();
    ~CStreamVoiceIntercom() override;

    bool StartVoice(const CHandle<CStream>& hStream);
    void StopVoice(const CHandle<CStream>& hStream, bool bException);
    bool IsVoice(const CHandle<CStream>& hStream);
    // A talk is open on the bound stream, whichever it is.
    bool IsAnyVoice();
    void Update() override;

private:
    static int UserIDOf(const CHandle<CStream>& hStream);

    std::atomic<int> m_lVoiceHandle;
    CHandle<CStream> m_hStream;
    Kivo_Mutex m_mutex;        // held while stopping
    Kivo_Mutex m_bindMutex;    // guards m_hStream
};

class CBroadcastCtrl : public CSingleton<CBroadcastCtrl>, public CBaseErrorCode
{
public:
    CBroadcastCtrl() = default;
    ~CBroadcastCtrl();

    // One library start however often it is called while running.
    bool StartBroadcast();
    void StopBroadcast();
    // The library's member index, or -1; a logged-out device is logged in first.
    int BroadcastAddDevice(const CHandle<CDevice>& hDevice, uint32_t dwVoiceChannel);
    bool BroadcastDelDevice(int iIndex);
    bool IsBroadcasting() const { return m_bRunning.load(); }

private:
    void LibraryError();

    std::atomic<bool> m_bRunning{false};
};

} // namespace Corvane
