#include "module/PreviewEx/VoiceIntercom.h"

#include <mutex>

namespace Corvane {

CVoiceIntercom::CVoiceIntercom() : m_lVoiceHandle(-1), m_lUserID(-1) {}

CVoiceIntercom::~CVoiceIntercom() = default;

void CVoiceIntercom::StopVoice(int lUserID, bool bException)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_lVoiceHandle < 0 || m_lUserID != lUserID)
        return;
    // The talk is closed with the device library once talks can be opened.
    m_lVoiceHandle = -1;
    if (bException)
        NotifyObservers(StateTalkBroken);
    NotifyObservers(StateTalkStopped);
}

bool CVoiceIntercom::IsTalking() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_lVoiceHandle >= 0;
}

int CVoiceIntercom::GetTalkingUserID() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_lUserID;
}

} // namespace Corvane
