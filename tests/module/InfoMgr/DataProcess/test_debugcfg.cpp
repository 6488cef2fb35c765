// Module debug switches from "Module.xml" and the password store over TSpecial1.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DebugConfig.h"
#include "module/InfoMgr/DataProcess/PasswordStorageMgr.h"
#include "module/InfoMgr/DataProcess/SpencialTablePassword.h"
#include "module/Log/LogService.h"
#include "module/Public/Error.h"
#include "support/TempDb.h"
#include "support/TempDir.h"

using namespace Corvane;
using TempDb = Corvane::Test::TempDb;

namespace {

using TestSupport::TempDir;

// The client log of one test, in a folder of its own.
class LogCapture
{
public:
    // The folder member is built before this body runs, so it exists when the file target is
    // opened in it.
    LogCapture() { EnableTarget(LOG_SERVICE_FILE, m_dir.dir().c_str(), 0, 0); }
    // Runs before m_dir is destroyed, so the log stops using the folder before the folder goes.
    ~LogCapture() { DisableTarget(LOG_SERVICE_FILE); }
    // Everything written so far (ends the file target).
    std::string Text()
    {
        // Ends the target before reading, so the file is complete. Lines logged after the first
        // call are no longer captured.
        DisableTarget(LOG_SERVICE_FILE);
        return TestSupport::ReadFile(m_dir / "ClientLog_1_W.log");
    }

private:
    TempDir m_dir{"corvane-dbg-"};
};

struct Switches
{
    bool stream, decode, draw, alarm, temp[5];
};

Switches Read(const CDebugConfig& cfg)
{
    return {cfg.m_preview.m_bStream, cfg.m_preview.m_bDecode, cfg.m_preview.m_bDraw, cfg.m_alarm.m_bAlarm,
            {cfg.m_template.m_bTemp[0], cfg.m_template.m_bTemp[1], cfg.m_template.m_bTemp[2],
             cfg.m_template.m_bTemp[3], cfg.m_template.m_bTemp[4]}};
}

// One character per switch, '1' for on, in the order stream, decode, draw, alarm, temp 1 to 5.
// With only draw off the result is "110111111", so one comparison checks all nine.
std::string Bits(const Switches& s)
{
    std::string b;
    for (bool v : {s.stream, s.decode, s.draw, s.alarm, s.temp[0], s.temp[1], s.temp[2], s.temp[3], s.temp[4]})
        b += v ? '1' : '0';
    return b;
}

} // namespace

TEST(DebugConfig, MissingFileLeavesEverySwitchOnAndLogsThePath)
{
    TempDir dir("corvane-dbg-");
    std::string path = dir / "Module.xml";
    // Started before the config is built, so that the load in its constructor is logged here too.
    LogCapture log;
    CDebugConfig cfg;   // reads the program folder's file, which tests do not ship
    EXPECT_EQ(Bits(Read(cfg)), "111111111");
    cfg.Load(path);
    EXPECT_EQ(Bits(Read(cfg)), "111111111");
    EXPECT_NE(log.Text().find("][DBG] [qz]Failed to load [" + path + "]"), std::string::npos);
}

TEST(DebugConfig, SwitchesFromTheFile)
{
    // A number other than 0 switches on, and text without a number counts as 0: 5, "abc" and " 0"
    // give stream on, decode off and alarm off, "101011111". Switches that are absent stay on.
    // Groups are searched in a fixed order from the last one found, so a Template placed before
    // Preview is passed over and OnTemp1 keeps its default.
    struct Case
    {
        const char* name;
        const char* xml;
        const char* bits;     // stream decode draw alarm temp1..temp5
        const char* logLine;  // expected in the log
    } cases[] = {
        {"only OnDraw 0", "<Module><Debug><Preview><OnDraw>0</OnDraw></Preview></Debug></Module>", "110111111",
         "Load ["},
        {"5 on, abc off", "<Module><Debug><Preview><OnStream>5</OnStream><OnDecode>abc</OnDecode></Preview>"
                          "<Alarm><OnAlarm> 0</OnAlarm></Alarm></Debug></Module>",
         "101011111", "successful"},
        {"all off", "<?xml version=\"1.0\"?><Module><Debug><Preview><OnStream>0</OnStream><OnDecode>0</OnDecode>"
                    "<OnDraw>0</OnDraw></Preview><Alarm><OnAlarm>0</OnAlarm></Alarm><Template><OnTemp1>0</OnTemp1>"
                    "<OnTemp2>0</OnTemp2><OnTemp3>0</OnTemp3><OnTemp4>0</OnTemp4><OnTemp5>0</OnTemp5></Template>"
                    "</Debug></Module>",
         "000000000", "successful"},
        {"one template", "<Module><Debug><Template><OnTemp3>0</OnTemp3></Template></Debug></Module>", "111111011",
         "successful"},
        {"a group before an earlier-searched one is not found", "<Module><Debug><Template><OnTemp1>0</OnTemp1></Template>"
                                              "<Preview><OnStream>0</OnStream></Preview></Debug></Module>",
         "011111111", "successful"},
        {"other root", "<Config><Debug><Preview><OnDraw>0</OnDraw></Preview></Debug></Config>", "111111111",
         "Failed to load ["},
        {"no Debug", "<Module><Preview><OnDraw>0</OnDraw></Preview></Module>", "111111111",
         "no Debug configuration"},
        {"not XML", "Preview=0", "111111111", "Failed to load ["},
    };
    TempDir dir("corvane-dbg-");
    std::string path = dir / "Module.xml";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::WriteFile(path, c.xml);
        // A new log for each case, in its own folder, so a line from an earlier case cannot
        // satisfy this one's check.
        LogCapture log;
        CDebugConfig cfg;
        cfg.Load(path);
        EXPECT_EQ(Bits(Read(cfg)), c.bits);
        std::string text = log.Text();
        EXPECT_NE(text.find(c.logLine), std::string::npos) << text;
        EXPECT_NE(text.find(path), std::string::npos);
    }
}

TEST(PasswordStorageMgr, FreshDatabaseGetsTheTableWithOneEmptyRow)
{
    TempDb db;
    ASSERT_FALSE(CSpencialTablePassword::IsTableCreate());
    CPasswordStorageMgr store;
    EXPECT_TRUE(CSpencialTablePassword::IsTableCreate());
    CSQLite3Recordset rs;
    // With a single row each MAX is simply that row's value, so one query checks both the count
    // and the content.
    CBaseProcess::Execute("SELECT COUNT(*), MAX(Symbol1), MAX(Size1), MAX(Symbol2), MAX(Size2) FROM TSpecial1", rs);
    EXPECT_EQ(rs.GetInt(0), 1);
    EXPECT_EQ(rs.GetString(1), "");
    EXPECT_EQ(rs.GetInt(2), 0);
    EXPECT_EQ(rs.GetString(3), "");
    EXPECT_EQ(rs.GetInt(4), 0);
    rs.Detach();
    // Filled beforehand to show that the call overwrites both strings even when the stored values
    // are empty.
    std::string user = "x", pwd = "y";
    store.GetUserAndPassword(user, pwd);
    EXPECT_EQ(user, "");
    EXPECT_EQ(pwd, "");

    // A second start finds the row and adds none.
    CPasswordStorageMgr again;
    CBaseProcess::Execute("SELECT COUNT(*) FROM TSpecial1", rs);
    EXPECT_EQ(rs.GetInt(0), 1);
}

TEST(PasswordStorageMgr, LoadsTheStoredRowOrAddsOneToAnEmptyTable)
{
    TempDb db;
    // Creates the table without a row, a state in which the store must add the row but not the
    // table.
    CSpencialTablePassword::CreateTable();
    {
        CPasswordStorageMgr store;   // empty table: one row is added
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT COUNT(*) FROM TSpecial1", rs);
        EXPECT_EQ(rs.GetInt(0), 1);
    }
    // Writes to the table directly, so the values can reach the next store only by being loaded in
    // its constructor. The quote in the password would break a statement that pasted it in as
    // text.
    CSpencialTablePassword::Update("keeper", "t0p'secret");
    CPasswordStorageMgr store;
    std::string user, pwd;
    store.GetUserAndPassword(user, pwd);
    EXPECT_EQ(user, "keeper");
    EXPECT_EQ(pwd, "t0p'secret");
}

TEST(PasswordStorageMgr, SetWritesOnlyChangesAndNeverInTheClear)
{
    TempDb db;
    CPasswordStorageMgr store;
    LogCapture log;
    store.SetUserAndPassword("keeper", "t0p'secret");
    std::string user, pwd;
    // Reads the table itself and not the store's own values, so this proves that the change was
    // written.
    ASSERT_TRUE(CSpencialTablePassword::Select(user, pwd));
    EXPECT_EQ(user, "keeper");
    EXPECT_EQ(pwd, "t0p'secret");

    // Same values: no statement (an update would now fail).
    TempDb::Exec("CREATE TRIGGER NoUpdate BEFORE UPDATE ON TSpecial1 BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_NO_THROW(store.SetUserAndPassword("keeper", "t0p'secret"));
    EXPECT_THROW(store.SetUserAndPassword("keeper", "other"), CError);
    TempDb::Exec("DROP TRIGGER NoUpdate;");

    // The file holds neither value in plain form.
    CSQLite3Recordset rs;
    // Joins both columns so that one text can be searched for either value.
    CBaseProcess::Execute("SELECT Symbol1 || Symbol2 FROM TSpecial1", rs);
    std::string atRest = rs.GetString(0);
    rs.Detach();
    EXPECT_EQ(atRest.find("keeper"), std::string::npos);
    EXPECT_EQ(atRest.find("t0p"), std::string::npos);
    // Searches the raw bytes of the whole file, which covers more than the columns read above.
    EXPECT_EQ(TestSupport::ReadFile(db.Path()).find("t0p'secret"), std::string::npos);
    EXPECT_EQ(log.Text().find("t0p"), std::string::npos);
}

TEST(PasswordStorageMgr, UnusableTableIsThrownAsCError)
{
    TempDb db;
    // The table exists by name, so it is not created again, but it lacks the expected columns and
    // the store's first access to them fails. No sink is registered, so the error leaves the
    // constructor as CError.
    TempDb::Exec("CREATE TABLE TSpecial1(Other INTEGER);");
    try
    {
        CPasswordStorageMgr store;
        FAIL() << "no error";
    }
    catch (const CError& e)
    {
        EXPECT_EQ(e.m_nFirstLevelCode, 3);
    }
}
