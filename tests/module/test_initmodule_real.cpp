// The module start-up with the real managers on a fresh database: the whole
// module layer comes up on the shipped schema and goes down again.
#include "module/InitModule.h"

#include <gtest/gtest.h>

#include "module/ExceptionMgr/ExceptionMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Public/Singleton.h"
#include "support/TempDb.h"

using namespace Corvane;

TEST(InitModuleRealTest, FreshDatabaseStartsAndStops)
{
    TempDb db;
    ASSERT_NO_THROW(InitModule(0));
    ASSERT_NE(CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg(), nullptr);
    EXPECT_TRUE(CSingleton<CExceptionMgr>::Instance()->IsRunning());
    EXPECT_EQ(UninitModule(), 1);
    EXPECT_FALSE(CSingleton<CExceptionMgr>::Instance()->IsRunning());
}
