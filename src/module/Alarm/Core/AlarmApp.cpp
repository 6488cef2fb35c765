/*
 * Turns alarms into local log entries and decides which kinds the camera-picture listeners hold
 * back. The log listener needs a logged-in user and files the device key under the column of its
 * source; both picture listeners share one test of the kind.
 */
#include "module/Alarm/Core/AlarmApp.h"

#include "module/InfoMgr/DataProcess/AlarmLogDataProcess.h"
#include "module/InfoMgr/DataProcess/UserDataProcess.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"

namespace Corvane {

namespace {
// All bits set, standing for "no key" both in the listener constructors and in the log entry.
const unsigned int kNone = static_cast<unsigned int>(-1);
}

CAlarmAppLog::CAlarmAppLog() : CAlarmListener(kNone, kNone) {}

CAlarmAppLog::~CAlarmAppLog()
{
    // Here, not in the base: a call may still be on its way to Receive.
    if (IsRegistered())
        if (CAlarmCenter* pCenter = CAlarmCenter::Instance())
            pCenter->UnregisterListener(this);
}

void CAlarmAppLog::Receive(const CAlarmInfo* pAlarm)
{
    tagUserData user;
    CUserMgr* pUsers = CUserMgr::Instance();
    // Without a current user there is no key to enter as the owner of the log line, so the alarm
    // is not logged.
    if (pUsers == nullptr || !pUsers->GetCurrentUserData(user))
        return;
    unsigned int uiDevice = kNone;
    unsigned int uiNVR = kNone;
    unsigned int uiDecoder = kNone;
    // At most one of the three keys is filled; for any other source all stay at kNone.
    switch (pAlarm->GetSource()) {
    case CAlarmInfo::SourceDevice: uiDevice = pAlarm->GetDeviceLSH(); break;
    case CAlarmInfo::SourceNVR: uiNVR = pAlarm->GetDeviceLSH(); break;
    case CAlarmInfo::SourceDecoder: uiDecoder = pAlarm->GetDeviceLSH(); break;
    default: break;
    }
    // Checked for null below, because a std::string must not be built from a null pointer.
    const char* szContent = pAlarm->GetContent();
    if (CLocalLogMgr* pLog = CLocalLogMgr::Instance())
        pLog->AddAlarmLog(uiDevice, pAlarm->GetChannelLSH(), uiNVR, uiDecoder, pAlarm->GetAlarmTime(),
                          static_cast<tagALarmLog::LogType>(pAlarm->GetAlarmType()),
                          szContent != nullptr ? std::string(szContent) : std::string(), pAlarm->GetDetails(),
                          user.LSH);
}

bool IsNotCameraPictureKind(AlarmType::Type eType)
{
    // True holds the alarm back: 11 and 4 do, while 2 and 10 pass.
    const int iType = static_cast<int>(eType);
    return iType > 10 || iType == 1 || iType == 4 || iType == 5 || iType == 7 || iType == 8;
}

CAlarmAppHotspot::CAlarmAppHotspot(unsigned int uiChannelLSH) : CAlarmListener(kNone, uiChannelLSH) {}

bool CAlarmAppHotspot::FilterAlarmType(AlarmType::Type eType)
{
    return IsNotCameraPictureKind(eType);
}

CAlarmAppViewVideo::CAlarmAppViewVideo() : CAlarmListener(kNone, kNone) {}

bool CAlarmAppViewVideo::FilterAlarmType(AlarmType::Type eType)
{
    return IsNotCameraPictureKind(eType);
}

} // namespace Corvane
