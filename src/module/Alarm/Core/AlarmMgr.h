// Alarm engine manager.
//
// Placeholder: the alarm engine builds the arming guards, the alarm centre
// and the alarm factory here. For now the module start-up and shut-down
// steps arm nothing and start no thread.
#pragma once

#include "module/Public/Singleton.h"

namespace Corvane {

class CAlarmMgr : public CSingleton<CAlarmMgr>
{
public:
    void InitAlarmMgr();
    void UninitAlarmMgr();
};

} // namespace Corvane
