// Saved live-view work state.
//
// Placeholder: the live preview engine builds the store of the preview work
// state here (loading it from the database at module start, saving it at
// shut-down). For now both steps of the module start-up do nothing.
#pragma once

#include "module/Public/Singleton.h"

namespace Corvane {

class CWorkStateMgr : public CSingleton<CWorkStateMgr>
{
public:
    void InitWorkStateMgr();
    void UninitWorkStateMgr();
};

} // namespace Corvane
