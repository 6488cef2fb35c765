#include "module/PreviewEx/WorkStateMgr.h"

namespace Corvane {

void CWorkStateMgr::InitWorkStateMgr() {}

void CWorkStateMgr::UninitWorkStateMgr() {}

} // namespace Corvane
