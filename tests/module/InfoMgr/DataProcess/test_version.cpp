/*
 * Checks how a database version is parsed, compared and read from a file, and then what a newly
 * built database contains. A version comes from a packed integer or from dotted text, and anything
 * invalid becomes 0.0.0.0. GetVersion takes either an open connection or a path: a failing
 * statement throws from the first, while the second turns it into a zero version. The reason is
 * left in m_strLastErrorMsg, which each thread has for itself and which outlasts a single test, so
 * tests clear it before relying on it. The crash test also needs the sqlite3 shell and a POSIX
 * system.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "module/InfoMgr/DataProcess/DBVersion.h"
#include "module/InfoMgr/DataProcess/SQLite3.h"
#include "support/TempDb.h"

using namespace Corvane;

TEST(DBVersion, FromStoredInteger)
{
    struct Case
    {
        int32_t stored;
        const char* text;
    };
    // The decimal digits are split from the left: the last eight hold parts two to four, the rest
    // part one. If part two is 0, the lower six digits split as two and four, so 100019999 is
    // 1|00|01|9999. Otherwise they split as three and three, so 101002003 is 1|01|002|003. Zero
    // and negative values give the zero version.
    const Case cases[] = {
        {0, "0.0.0.0"},           {-1, "0.0.0.0"},          {100010000, "1.0.1.0"},
        {100019999, "1.0.1.9999"}, {100020000, "1.0.2.0"},   {101002003, "1.1.2.3"},
        {2099999999, "20.99.999.999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVovUzoVersion(c.stored).ToString(), c.text) << c.stored;
}

TEST(DBVersion, FromText)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"1.0.1", "0.0.0.0"},        {"20.0.0.0", "20.0.0.0"},    {"21.0.0.0", "0.0.0.0"},
        {"1.0.100.0", "0.0.0.0"},    {"1.1.100.0", "1.1.100.0"},  {"1.0.0.9999", "1.0.0.9999"},
        {"1.1.0.1000", "0.0.0.0"},   {"1..0.1.2", "1.0.1.2"},     {"1.100.0.0", "0.0.0.0"},
        {"", "0.0.0.0"},             {"1.0.2.0.7", "1.0.2.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVovUzoVersion(std::string(c.text)).ToString(), c.expected) << c.text;
}

TEST(DBVersion, ComparesPartByPart)
{
    // A large fourth part must not outweigh the third: 1.0.1.9999 still comes before 1.0.2.0.
    EXPECT_LT(CVovUzoVersion(100019999), CVovUzoVersion(100020000));
    // Crosses the two layouts, since part two is 0 on one side and 1 on the other.
    EXPECT_LT(CVovUzoVersion(std::string("1.0.9.0")), CVovUzoVersion(std::string("1.1.0.0")));
    EXPECT_GT(CVovUzoVersion(std::string("2.0.0.0")), CVovUzoVersion(std::string("1.99.999.999")));
    EXPECT_EQ(CVovUzoVersion(100020000), CVovUzoVersion(std::string("1.0.2.0")));
    EXPECT_TRUE(CVovUzoVersion(std::string("")).IsZero());
}

TEST(DBVersion, OfTheShippedSchema)
{
    TempDb db;
    EXPECT_EQ(CVovUzoParser::GetVersion(db.Path()).ToString(), "1.0.2.0");

    // The template built by the normal build carries the same version.
    const std::string benchmark = std::string(CORVANE_BIN_DIR) + "/maintain/VovUzo.db.benchmark";
    // The benchmark file exists only after the normal build has made it, so its absence skips this
    // check instead of failing the test.
    if (std::filesystem::exists(benchmark))
    {
        EXPECT_EQ(CVovUzoParser::GetVersion(benchmark).ToString(), "1.0.2.0");
    }
}

TEST(DBVersion, FailuresGiveZeroWithTheirMessage)
{
    TempDb db;
    {
        // Scoped so that this connection is gone before the same file is read by path below.
        CSQLite3Conn conn;
        conn.Open(db.Path());
        conn.Execute("DELETE FROM TCfg_SystemParam WHERE ConfigType = 0;");
        // Removes text left by earlier calls on this thread, which could otherwise satisfy the
        // comparison.
        CVovUzoParser::m_strLastErrorMsg.clear();
        EXPECT_TRUE(CVovUzoParser::GetVersion(conn).IsZero());
        EXPECT_EQ(CVovUzoParser::m_strLastErrorMsg, "no datas in TCfg_SystemParam table.");

        conn.Execute("DROP TABLE TCfg_SystemParam;");
        // A missing row is a normal result with a message, but a missing table makes the statement
        // itself fail, and this overload lets the exception through.
        EXPECT_THROW(CVovUzoParser::GetVersion(conn), CSQlite3Error);
    }
    // The same missing table read by path: the exception is caught inside and its text, which
    // names the table, becomes the message.
    EXPECT_TRUE(CVovUzoParser::GetVersion(db.Path()).IsZero());
    EXPECT_NE(CVovUzoParser::m_strLastErrorMsg.find("TCfg_SystemParam"), std::string::npos);

    // A file that is not a database.
    const std::string text = db.Dir() + "notes.db";
    // The temporary stream is destroyed at the end of this statement, so the text is written out
    // and the file closed before GetVersion opens it.
    std::ofstream(text) << "not a database, just some text that is long enough to have a header";
    EXPECT_TRUE(CVovUzoParser::GetVersion(text).IsZero());
    EXPECT_FALSE(CVovUzoParser::m_strLastErrorMsg.empty());

    // A closed connection runs nothing.
    CSQLite3Conn closed;
    // Without a result row this ends like an empty table; the next test relies on the message it
    // leaves.
    EXPECT_TRUE(CVovUzoParser::GetVersion(closed).IsZero());
}

TEST(DBVersion, EachThreadKeepsItsOwnFailureText)
{
    TempDb db(false);
    const std::string missing = db.Dir() + "VovUzo.db";
    CSQLite3Conn closed;
    // Puts a known message on the main thread, which the other thread must neither see nor
    // overwrite.
    CVovUzoParser::GetVersion(closed);
    ASSERT_EQ(CVovUzoParser::m_strLastErrorMsg, "no datas in TCfg_SystemParam table.");
    std::string strOther;
    std::thread other([&] {
        EXPECT_TRUE(CVovUzoParser::m_strLastErrorMsg.empty());
        CVovUzoParser::GetVersion(missing);
        strOther = CVovUzoParser::m_strLastErrorMsg;
    });
    // strOther is written by the other thread, so it may be read only after the join.
    other.join();
    EXPECT_FALSE(strOther.empty());
    EXPECT_NE(strOther, "no datas in TCfg_SystemParam table.");
    EXPECT_EQ(CVovUzoParser::m_strLastErrorMsg, "no datas in TCfg_SystemParam table.");
}

TEST(DBVersion, ReadingAMissingFileCreatesNothing)
{
    TempDb db(false);
    const std::string path = db.Dir() + "VovUzo.db";
    CVovUzoParser::m_strLastErrorMsg.clear();
    EXPECT_TRUE(CVovUzoParser::GetVersion(path).IsZero());
    // SQLite's default open creates a missing file, so a mere version check could leave an empty
    // database behind; the read has to open without that.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(CVovUzoParser::m_strLastErrorMsg.empty());
}

TEST(DBVersion, FileLeftByACrashInsideATransactionIsRecoveredAndRead)
{
    TempDb db;
    const std::string path = db.Dir() + "crashed.db";
    // A separate file, so that the killed shell never touches the database TempDb itself works on.
    TempDb::BuildFromSchema(path);
    // The sqlite3 shell changes the version inside a transaction, spills the
    // change into the file and is killed before the commit: a hot journal
    // stays beside the file.
    const std::string script = db.Dir() + "crash.sql";
    // A cache of one page cannot hold 2000 rows of 400 characters each, so SQLite has to write
    // changed pages to the file before the commit, after saving the originals in the journal. The
    // kill hits the parent of the command's shell, which is sqlite3 itself, so COMMIT is never
    // reached.
    std::ofstream(script) << "PRAGMA cache_size = 1;\n"
                             "BEGIN;\n"
                             "UPDATE TCfg_SystemParam SET DatabaseVersion = 5 WHERE ConfigType = 0;\n"
                             "INSERT INTO TLog_System (HappenTime, LogType, Content, CurrentUserLSH) "
                             "SELECT '2020-01-01 00:00:00', 0, hex(randomblob(200)), 1 FROM (WITH RECURSIVE "
                             "n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) SELECT x FROM n);\n"
                             ".system kill -9 $PPID\n"
                             "COMMIT;\n";
    const std::string cmd = std::string("'") + CORVANE_SQLITE3_SHELL + "' '" + path + "' < '" + script +
                            "' > /dev/null 2>&1";
    (void)std::system(cmd.c_str());
    ASSERT_TRUE(std::filesystem::exists(path + "-journal"));

    // The version read gives the committed version, not an unreadable file.
    EXPECT_EQ(CVovUzoParser::GetVersion(path).ToString(), "1.0.2.0");
    // A vanished journal shows that the read rolled the file back. That needs write access: SQLite
    // cannot recover a hot journal through a read-only connection.
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    CSQLite3Conn conn;
    // Read-only is enough now that the file has been recovered.
    conn.OpenReadOnly(path);
    CSQLite3Recordset rs;
    conn.Execute("SELECT COUNT(*) FROM TLog_System;", rs);
    // The log rows spilled before the kill must be gone too, not just the changed version.
    EXPECT_EQ(rs.GetInt(0), 0);
}

TEST(TemplateDatabase, HoldsEveryTableAndTheSeedRows)
{
    TempDb db;
    const char* tables[] = {
        "TCfg_SystemParam", "TCfg_Email", "TCfg_RecordScheduleTemplate", "TCfg_RecordSchedule",
        "TCfg_RecordingTime", "TInfo_Device", "TInfo_Channel", "TInfo_Preset", "TInfo_AlarmGuard", "TInfo_Group",
        "TInfo_Stream", "TInfo_NVR", "TInfo_SMS", "TInfo_Emap", "TInfo_HotSpot", "TInfo_HotZone", "TInfo_User",
        "TInfo_UserPermission", "TInfo_Decoder", "TInfo_DecoderOutput", "TInfo_DecoderOutputRegion",
        "TInfo_DecoderOutputWndDivide", "TInfo_StreamOnWall", "TInfo_TVWall", "TLog_Alarm", "TLog_Operation",
        "TLog_System", "TInfo_SnapshotFile", "TInfo_ClipFile", "TInfo_OpenApiToken", "TState_Module",
        "TState_Stream", "TState_Group",
    };
    for (const char* t : tables)
    {
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?;", rs, {t});
        EXPECT_EQ(rs.GetInt(0), 1) << t;
    }
    {
        // The client creates this one itself.
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TSpecial1';", rs);
        EXPECT_EQ(rs.GetInt(0), 0);
    }

    // One default settings row; 66 templates of 8 days, day d of template t
    // keyed 8t - 7 + d; every period belongs to a day.
    auto scalar = [](const char* sql) {
        CSQLite3Recordset rs;
        CBaseProcess::Execute(sql, rs);
        return rs.GetInt(0);
    };
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TCfg_SystemParam WHERE ConfigType = 0;"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TCfg_SystemParam;"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TCfg_RecordScheduleTemplate;"), 66);
    EXPECT_EQ(scalar("SELECT MIN(No) FROM TCfg_RecordScheduleTemplate;"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT TemplateNo FROM TCfg_RecordSchedule GROUP BY TemplateNo "
                     "HAVING COUNT(*) = 8 AND MIN(DayOfWeek) = 0 AND MAX(DayOfWeek) = 7);"),
              66);
    // Template 1 owns keys 1 to 8, template 2 starts at 9, and day 7 of template 66 has key 528. A
    // row off this pattern is counted, so zero means that all of them fit.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TCfg_RecordSchedule WHERE LSH != 8 * TemplateNo - 7 + DayOfWeek;"), 0);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM TCfg_RecordingTime;"), 0);
    // Counts periods whose schedule key matches no day; such a period could never be reached from
    // a template.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TCfg_RecordingTime WHERE RecordScheduleLSH NOT IN "
                     "(SELECT LSH FROM TCfg_RecordSchedule);"),
              0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TCfg_RecordingTime WHERE length(BeginTime) != 8 OR length(EndTime) != 8;"),
              0);
    // Every other table starts empty.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TInfo_User;"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TInfo_Device;"), 0);
}
