#include "module/Alarm/Core/AlarmMgr.h"

namespace Corvane {

void CAlarmMgr::InitAlarmMgr() {}

void CAlarmMgr::UninitAlarmMgr() {}

} // namespace Corvane
