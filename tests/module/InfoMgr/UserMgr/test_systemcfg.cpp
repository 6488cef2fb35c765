// Client settings and the SMTP account against a fresh database.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>

#include "module/InfoMgr/DataProcess/EmailDataProcess.h"
#include "module/InfoMgr/DataProcess/SystemParamDataProcess.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Public/Error.h"
#include "support/TempDb.h"

using namespace Corvane;

namespace {

// Select reports whether the row was found, so its result alone tells if customised settings are
// stored; the data read is dropped.
bool HasCustomRow() {
    tagSystemParamData data;
    return CSystemParamDataProcess::Select(data, tagSystemParamData::CustomizeConfig);
}

bool HasEmailRow() {
    tagEmailData data;
    return CEmailDataProcess::Select(data);
}

// The database is a member, so it exists before SetUp loads the settings and outlives TearDown.
// That order matters because stopping the manager writes pending changes. Each test starts with a
// fresh database.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Mgr()->InitSystemMgr(); }
    void TearDown() override { Mgr()->UninitSystemMgr(); }
    static CSystemCfgMgr* Mgr() { return CSingleton<CSystemCfgMgr>::Instance(); }
    // Fetched anew on each call, because stopping the manager drops the object and a pointer kept
    // over a restart would no longer be valid.
    CSystemCfg* Cfg() { return Mgr()->GetSystemCfg(); }
    CEmailCfg* Email() { return Mgr()->GetEmailCfg(); }

    Corvane::TempDb m_db;
};

TEST_F(SettingsTest, FirstStartUsesDefaultRowWithFoldersUnderProgramDirectory) {
    ASSERT_NE(Cfg(), nullptr);
    EXPECT_TRUE(Cfg()->IsFromDefault());
    EXPECT_FALSE(Cfg()->IsChanged());
    const std::string strDir = CSystemCfg::DefaultFileDir();
    ASSERT_FALSE(strDir.empty());
    // The last five characters are exactly "File/", which also checks the closing slash that the
    // folder names below are appended to.
    EXPECT_EQ(strDir.substr(strDir.size() - 5), "File/");
    EXPECT_EQ(Cfg()->GetVideoFile(), strDir + "video/");
    EXPECT_EQ(Cfg()->GetCaptureFile(), strDir + "capture/");
    EXPECT_EQ(Cfg()->GetDeviceConfigFile(), strDir + "config/");
    EXPECT_FALSE(HasCustomRow()) << "loading writes nothing";
}

TEST_F(SettingsTest, UnchangedValuesLeaveNothingToSave) {
    // Works on a copy of the loaded values, so every setter below receives what is already held.
    const tagSystemParamData data = Cfg()->GetSystemParam();
    Cfg()->SetLogRetentionTime(data.LogRetentionTime);
    Cfg()->SetNetworkPerformance(data.NetworkPerformance);
    Cfg()->SetIsAutoSyncTime(data.IsAutoSyncTime);
    EXPECT_TRUE(Cfg()->SetVideoFile(data.VideoFile));
    EXPECT_TRUE(Cfg()->SetSyncTime(data.SyncTime));
    EXPECT_FALSE(Cfg()->IsChanged());
    EXPECT_FALSE(Cfg()->IsVideoFileChanged());
    EXPECT_FALSE(Cfg()->IsNetworkPerformanceChanged());
    // Without a change, Save must not create a customised row; otherwise the settings would stop
    // coming from the default row.
    Cfg()->Save();
    EXPECT_FALSE(HasCustomRow());
}

TEST_F(SettingsTest, ChangeSetsItsFlagsAndSaveInsertsCustomisedRow) {
    EXPECT_TRUE(Cfg()->SetVideoFile("/data/video/"));
    Cfg()->SetPlayPerformance(tagSystemParamData::PicQualityLow);
    EXPECT_TRUE(Cfg()->IsChanged());
    EXPECT_TRUE(Cfg()->IsVideoFileChanged());
    EXPECT_TRUE(Cfg()->IsPlayPerformanceChanged());
    // A setting that was not touched keeps its own flag clear although the overall flag is set.
    EXPECT_FALSE(Cfg()->IsHighlightChanged());
    Cfg()->Save();
    EXPECT_FALSE(Cfg()->IsChanged());
    // Once saved, the settings count as customised without being loaded again.
    EXPECT_FALSE(Cfg()->IsFromDefault());
    EXPECT_FALSE(Cfg()->IsVideoFileChanged());
    tagSystemParamData stored;
    ASSERT_TRUE(CSystemParamDataProcess::Select(stored, tagSystemParamData::CustomizeConfig));
    EXPECT_STREQ(stored.VideoFile, "/data/video/");
    EXPECT_EQ(stored.PlayPerformance, tagSystemParamData::PicQualityLow);
}

TEST_F(SettingsTest, TextSettersRefuseEmptyAndCutLongTexts) {
    EXPECT_FALSE(Cfg()->SetVideoFile(""));
    EXPECT_FALSE(Cfg()->SetCaptureFile(""));
    EXPECT_FALSE(Cfg()->SetMotionSoundFile(""));
    EXPECT_FALSE(Cfg()->IsChanged());
    // An overlong text is accepted and cut: 300 characters go in, the first 256 are kept, and the
    // setter still returns true.
    EXPECT_TRUE(Cfg()->SetCaptureFile(std::string(300, 'c')));
    EXPECT_EQ(Cfg()->GetCaptureFile(), std::string(256, 'c'));
}

TEST_F(SettingsTest, SyncTimeIsValidatedAndStoredAsTwoDigits) {
    // The refused inputs cover an hour and a minute out of range, too few and too many parts, a
    // letter, and a part of three digits. Their stored text is null because it is read only for
    // accepted cases.
    struct Case {
        const char* input;
        bool accepted;
        const char* stored;
    } cases[] = {
        {"24:00:00", false, nullptr}, {"12:60:00", false, nullptr}, {"12:00", false, nullptr},
        {"1:2:3:4", false, nullptr},  {"a1:00:00", false, nullptr}, {"123:00:00", false, nullptr},
        {"03:04:05", true, "03:04:05"}, {"3:4:5", true, "03:04:05"}, {"23:59:59", true, "23:59:59"},
    };
    for (const auto& c : cases) {
        // Remembers the value left by the preceding case, since a refused input must not alter it.
        const std::string before = Cfg()->GetSyncTime();
        EXPECT_EQ(Cfg()->SetSyncTime(c.input), c.accepted) << c.input;
        EXPECT_EQ(Cfg()->GetSyncTime(), c.accepted ? std::string(c.stored) : before) << c.input;
    }
}

TEST_F(SettingsTest, ReadersOnOtherThreadsSeeWholeValues) {
    std::atomic<bool> bStop{false};
    std::atomic<int> iTorn{0};
    std::thread reader([&] {
        while (!bStop) {
            const std::string strTime = Cfg()->GetSyncTime();
            // The two written texts differ in every digit, so a mixture of them matches none of
            // the allowed values. Midnight is allowed because the reader may run before the first
            // write.
            if (strTime != "01:01:01" && strTime != "22:22:22" && strTime != "00:00:00") ++iTorn;
        }
    });
    for (int i = 0; i < 2000; ++i) Cfg()->SetSyncTime(i % 2 ? "01:01:01" : "22:22:22");
    bStop = true;
    // The reader must have ended before the test does, as it uses local variables and the settings
    // that TearDown drops.
    reader.join();
    EXPECT_EQ(iTorn.load(), 0);
}

TEST_F(SettingsTest, ResetDefaultRemovesCustomisedRowAndNextStartLoadsDefault) {
    Cfg()->SetLogRetentionTime(7);
    Cfg()->Save();
    ASSERT_TRUE(HasCustomRow());
    Cfg()->ResetDefault();
    // The reset removes the row at once; no Save is needed.
    EXPECT_FALSE(HasCustomRow());
    EXPECT_TRUE(Cfg()->IsFromDefault());
    EXPECT_EQ(Cfg()->GetLogRetentionTime(), 30u);
    EXPECT_EQ(Cfg()->GetVideoFile(), CSystemCfg::DefaultFileDir() + "video/");

    // Stopping writes pending changes, so this restart shows that the reset left none behind that
    // would bring the customised row back.
    Mgr()->UninitSystemMgr();
    Mgr()->InitSystemMgr();
    EXPECT_TRUE(Cfg()->IsFromDefault());
}

TEST_F(SettingsTest, PendingChangesAreWrittenAtModuleStop) {
    Cfg()->SetInstantPlaybackTime(600);
    EXPECT_TRUE(Email()->SetSMTPAddr("smtp.example.org"));
    // Nothing was saved explicitly; stopping the manager has to write both the settings and the
    // mail account.
    Mgr()->UninitSystemMgr();
    EXPECT_EQ(Mgr()->GetSystemCfg(), nullptr);
    tagSystemParamData stored;
    ASSERT_TRUE(CSystemParamDataProcess::Select(stored, tagSystemParamData::CustomizeConfig));
    EXPECT_EQ(stored.InstantPlaybackTime, 600u);
    tagEmailData email;
    ASSERT_TRUE(CEmailDataProcess::Select(email));
    EXPECT_STREQ(email.SMTPAddr, "smtp.example.org");
    Mgr()->InitSystemMgr();
    EXPECT_FALSE(Cfg()->IsFromDefault());
    EXPECT_EQ(Cfg()->GetSystemParam().InstantPlaybackTime, 600u);
}

TEST_F(SettingsTest, BothSettingsRowsMissingFailsTheLoad) {
    // Stopped first, so that the stop cannot write anything after the rows are gone and the next
    // start really reads an empty table.
    Mgr()->UninitSystemMgr();
    Corvane::TempDb::Exec("DELETE FROM TCfg_SystemParam;");
    try {
        Mgr()->InitSystemMgr();
        FAIL() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.m_nFirstLevelCode, 4);
    }
    // A failed start leaves no settings object. TearDown then stops the manager once more, so a
    // stop with nothing loaded has to work.
    EXPECT_EQ(Mgr()->GetSystemCfg(), nullptr);
}

TEST_F(SettingsTest, EmailClearKeepsPortAndNoRowUntilChangedAgain) {
    EXPECT_EQ(Email()->GetEmailData().SMTPPort, 25);
    Email()->SetSMTPPort(465);
    Email()->SetSSL(true);
    EXPECT_TRUE(Email()->SetSMTPPwd("secret"));
    Email()->Save();
    ASSERT_TRUE(HasEmailRow());

    Email()->Clear();
    EXPECT_FALSE(HasEmailRow());
    const tagEmailData cleared = Email()->GetEmailData();
    // Back to the default of 25, not the 465 saved above.
    EXPECT_EQ(cleared.SMTPPort, 25);
    EXPECT_FALSE(cleared.IsSSL);
    EXPECT_STREQ(cleared.SMTPPwd, "");
    Email()->Save();
    EXPECT_FALSE(HasEmailRow()) << "nothing changed since the clear";

    // One new change is enough for the next Save to write a row again.
    EXPECT_TRUE(Email()->SetEmailTo("ops@example.org"));
    Email()->Save();
    tagEmailData stored;
    ASSERT_TRUE(CEmailDataProcess::Select(stored));
    EXPECT_STREQ(stored.EmailTo, "ops@example.org");
}

}  // namespace
