// Ready-made listeners of the application.
//
// CAlarmAppLog writes one local alarm-log entry per new alarm (repeats and
// finishes leave none), only while a local user is logged in. The two
// camera-picture bases let through only the kinds that concern one camera
// picture: 0, 2, 3, 6, 9 and 10.
#pragma once

#include "module/Alarm/Core/AlarmCenter.h"

namespace Corvane {

class CAlarmAppLog : public CAlarmListener
{
public:
    CAlarmAppLog();
    ~CAlarmAppLog() override;
    // Runs with the centre lock held: reads the user manager and queues a
    // log command, nothing more.
    void Receive(const CAlarmInfo* pAlarm) override;
};

// True for the kinds a camera picture does not show.
bool IsNotCameraPictureKind(AlarmType::Type eType);

class CAlarmAppHotspot : public CAlarmListener
{
public:
    explicit CAlarmAppHotspot(unsigned int uiChannelLSH);
    bool FilterAlarmType(AlarmType::Type eType) override;
};

class CAlarmAppViewVideo : public CAlarmListener
{
public:
    CAlarmAppViewVideo();
    bool FilterAlarmType(AlarmType::Type eType) override;
};

} // namespace Corvane
