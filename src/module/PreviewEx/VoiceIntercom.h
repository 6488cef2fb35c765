// Voice talk with a device.
//
// Placeholder: the live preview engine builds the voice talk here (opening a
// talk, its data and its errors). For now it holds only the stop that device
// logouts and the device-library exception dispatcher call; since nothing
// opens a talk yet, the stop finds none.
#pragma once

#include "module/Public/Error.h"
#include "module/Public/Observer.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

class CVoiceIntercom : public CSingleton<CVoiceIntercom>, public CObservableVoiceIntercom, public CBaseErrorCode
{
public:
    CVoiceIntercom();
    ~CVoiceIntercom() override;

    // Stops the open talk when it belongs to the login: observers hear
    // StateTalkBroken first when the stop is caused by a device exception,
    // then StateTalkStopped. Does nothing when no talk of that login is open.
    void StopVoice(int lUserID, bool bException);

    // True while a talk is open.
    bool IsTalking() const;
    // Login of the last opened talk, -1 before the first; kept after a stop.
    int GetTalkingUserID() const;

private:
    int m_lVoiceHandle;
    int m_lUserID;
    mutable Kivo_Mutex m_mutex;
};

} // namespace Corvane
