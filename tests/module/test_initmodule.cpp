// Module start-up and shut-down against test doubles of every manager and of
// the stream client library (tests/module/fakes), with the simulated device
// library. The module layer starts at most once per process, so the whole
// life cycle is one sequence.
#include "module/InitModule.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FakeModule.h"
#include "module/LogCapture.h"
#include "module/Public/Utility.h"
#include "module/Public/EncpyLoader.h"
#include "platform/orbnet/OrbNet.h"

#include <sqlite3.h>

using namespace Corvane;

namespace {

std::vector<std::string> TakeJournal()
{
    std::vector<std::string> journal;
    journal.swap(FakeModule::Journal());
    return journal;
}

int EncpyLoaderModeOfSetZero()
{
    return EncpyLoader::Instance().GetKeyConfig().nMode;
}

bool IsDir(const std::string& strPath)
{
    struct stat st;
    return ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const std::vector<std::string> kManagerStarts = {
    "NVR.Init",       "Device.Init", "SMS.Init",       "Group.Init",     "Emap.Init",
    "SystemCfg.Init", "User.Init",   "LocalLog.Init",  "Alarm.Init",     "Exception.Init",
    "WorkState.Init", "SyncTime.Init",
};

} // namespace

TEST(InitModuleTest, SettingsMappings)
{
    struct Case
    {
        int nIn;
        unsigned int uConnectMs;
    };
    for (const Case& c : {Case{0, 3000}, Case{1, 15000}, Case{2, 30000}, Case{3, 0}, Case{-1, 0}})
        EXPECT_EQ(ConnectTimeForPerformance(c.nIn), c.uConnectMs) << c.nIn;
    EXPECT_EQ(RemoteConfigLanguageType(0), 0);
    EXPECT_EQ(RemoteConfigLanguageType(11), 11);
    EXPECT_EQ(RemoteConfigLanguageType(12), 0);
    EXPECT_EQ(RemoteConfigLanguageType(14), 2);
    EXPECT_EQ(RemoteConfigLanguageType(23), 11);
}

TEST(InitModuleTest, LifeCycleRunsInFixedOrderAndStopsInExactReverse)
{
    // Before any start the shut-down does nothing.
    EXPECT_EQ(UninitModule(), 0);
    EXPECT_TRUE(TakeJournal().empty());

    // The stream client library refuses: logic error, nothing after it ran,
    // and the start may be tried again.
    FakeModule::StreamInitResult() = -1;
    try
    {
        InitModule(1);
        FAIL() << "expected std::logic_error";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "Initial stream clinet failed!");
    }
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"DebugConfig", "PasswordStore", "StreamClient.Init"}));
    // The run-time key reached the library before: key set 0 has a mode.
    ORBNET_SDKLOCAL_CFG struCfg = {};
    ASSERT_TRUE(ORBNET_GetSDKLocalConfig(&struCfg));
    EXPECT_EQ(struCfg.byKeyEnabled, 1);
    EXPECT_EQ(struCfg.byKeyMode, EncpyLoaderModeOfSetZero());

    // A manager's CError passes through unchanged and stops the start.
    FakeModule::StreamInitResult() = 0;
    FakeModule::FailingStep() = "Group.Init";
    try
    {
        InitModule(1);
        FAIL() << "expected CError";
    }
    catch (const CError& e)
    {
        EXPECT_EQ(e.m_nFirstLevelCode, ERROR_LEVEL1_DATA);
        EXPECT_EQ(e.m_strMessage, "inconsistent data in Group.Init");
    }
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"StreamClient.Init", "NVR.Init", "Device.Init", "SMS.Init", "Group.Init"}));

    // A full start.
    FakeModule::FailingStep().clear();
    FakeModule::CurrentSettings().nNetworkPerformance = 1;
    FakeModule::CurrentSettings().strDeviceConfigFile = std::string(300, 'd');
    {
        CLogCapture log;
        InitModule(2, 14);
        const std::string strLog = log.Text();
        EXPECT_EQ(CLogCapture::Count(strLog, std::string("[qz] sqlite3 lib version = ") + sqlite3_libversion()), 1);
        EXPECT_EQ(CLogCapture::Count(strLog, "[qz] sqlite3 lib version number = "), 1);
        EXPECT_EQ(CLogCapture::Count(strLog, "SQLITE_THREADSAFE = 1, if the value is not equal to 1"), 1);
    }
    std::vector<std::string> expected = {"StreamClient.Init"};
    expected.insert(expected.end(), kManagerStarts.begin(), kManagerStarts.end());
    expected.push_back("RemoteConfig.Init(2,256)"); // language 14 -> 2, folder cut to 256
    const std::vector<std::string> started = TakeJournal();
    EXPECT_EQ(started, expected);
    EXPECT_TRUE(IsDir(GetCurExeDir() + "log/orbnetsdk"));
    EXPECT_TRUE(IsDir(GetCurExeDir() + "log/orbnetutils"));

    // Started once: a second start does nothing, whatever its level.
    InitModule(3);
    EXPECT_TRUE(TakeJournal().empty());

    // The shut-down is the exact reverse, then the stream client goes.
    EXPECT_EQ(UninitModule(), 1) << "the device library's clean-up result";
    std::vector<std::string> reverse = {"RemoteConfig.Uninit"};
    for (auto it = kManagerStarts.rbegin(); it != kManagerStarts.rend(); ++it)
        reverse.push_back(it->substr(0, it->size() - 5) + ".Uninit");
    reverse.push_back("StreamClient.Fini");
    EXPECT_EQ(TakeJournal(), reverse);

    // The module layer is not started again in this process.
    InitModule(1);
    EXPECT_TRUE(TakeJournal().empty());
}
