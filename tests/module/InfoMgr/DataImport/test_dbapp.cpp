// Import of one client database into another and its migration steps, on
// databases made from the shipped schema in a temporary folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "module/InfoMgr/DataImport/DBApp.h"
#include "module/InfoMgr/DataProcess/SQLite3.h"
#include "support/TempDb.h"
#include "support/TempDir.h"

using Corvane::CDBApp;
using Corvane::CSQLite3Conn;
using Corvane::CSQLite3Recordset;

namespace {

// Gives each test a source and a target database, both built from the shipped schema in a
// temporary folder. The helpers take a file path and open their own connection, so a test prepares
// the files, runs the import and reads the result from the file rather than from state held by the
// import.
class DBAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is created here and not in a constructor, because one test calls TearDown and
        // SetUp itself to start over with new files.
        m_dir.emplace("corvane-dbapp-");
        m_strDir = m_dir->dir();
        m_strSource = m_strDir + "source.db";
        m_strTarget = m_strDir + "target.db";
        Corvane::TempDb::BuildFromSchema(m_strSource);
        Corvane::TempDb::BuildFromSchema(m_strTarget);
    }
    void TearDown() override { m_dir.reset(); }

    static void Exec(const std::string& strPath, const std::string& strSql)
    {
        CSQLite3Conn conn;
        conn.Open(strPath);
        conn.Execute(strSql);
    }
    // The version of a database sits in the row with ConfigType 0. The UPDATE changes nothing if
    // that row is gone, so the version has to be set before a test deletes it. The number
    // 100010000 stands for 1.0.1 and 100020000 for 1.0.2.
    static void SetVersion(const std::string& strPath, int iVersion)
    {
        Exec(strPath, "UPDATE TCfg_SystemParam SET DatabaseVersion = " + std::to_string(iVersion) +
                          " WHERE ConfigType = 0;");
    }
    // The rows of a query as "a|b|c" texts; NULL shows as "NULL".
    static std::vector<std::string> Rows(const std::string& strPath, const std::string& strSql)
    {
        std::vector<std::string> rows;
        sqlite3* pDB = nullptr;
        // Opening read-only keeps a check from changing the database, and a wrong path fails
        // instead of creating an empty file.
        sqlite3_open_v2(strPath.c_str(), &pDB, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(pDB, strSql.c_str(), -1, &pStmt, nullptr) != SQLITE_OK)
        {
            // A bad query is reported with its text and gives no rows, so the test goes on to its
            // other checks. The connection must be closed on this way out as well.
            ADD_FAILURE() << sqlite3_errmsg(pDB) << " in " << strSql;
            sqlite3_close(pDB);
            return rows;
        }
        while (sqlite3_step(pStmt) == SQLITE_ROW)
        {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(pStmt); ++i)
            {
                if (i)
                    row += "|";
                const unsigned char* p = sqlite3_column_text(pStmt, i);
                // For a NULL column p is a null pointer, which must not be appended to a string,
                // so the word stands in for it. Other values are taken up to their first zero
                // byte, which is why the tests read blobs through hex().
                row += sqlite3_column_type(pStmt, i) == SQLITE_NULL ? "NULL" : reinterpret_cast<const char*>(p);
            }
            rows.push_back(row);
        }
        // The statement must be finalized first, since sqlite3_close refuses a connection that
        // still has one open.
        sqlite3_finalize(pStmt);
        sqlite3_close(pDB);
        return rows;
    }
    static std::string One(const std::string& strPath, const std::string& strSql)
    {
        std::vector<std::string> rows = Rows(strPath, strSql);
        return rows.empty() ? "<none>" : rows[0];
    }

    std::optional<TestSupport::TempDir> m_dir;
    std::string m_strDir, m_strSource, m_strTarget;
};

// An import into an older database must be refused before data moves. Source 100020000 against
// target 100010000 is the smallest real case, one release apart.
TEST_F(DBAppTest, NewerSourceIsRefusedWithVersionsInMessage)
{
    SetVersion(m_strSource, 100020000);
    SetVersion(m_strTarget, 100010000);
    Exec(m_strSource, "INSERT INTO TInfo_Group (Name) VALUES ('from source');");
    CDBApp app;
    EXPECT_FALSE(app.ImportData(m_strSource, m_strTarget, 1));
    EXPECT_EQ(app.GetLastDetailCode(), 65538u);
    // The error code is wider than 32 bits; the shift leaves its upper half, which must be 65536
    // here.
    EXPECT_EQ(app.GetLastErrorCode() >> 32, (1u << 16) + 0u);
    // The whole message is compared letter by letter, so changing its wording in the application
    // means changing it here too.
    EXPECT_EQ(app.m_strErrorInfo, "The version of source DB  is higher than tagert DB.Source DB version: 100020000, "
                                  "target DB version: 100010000");
    // The group put into the source did not arrive, so the refusal left this table alone.
    EXPECT_EQ(One(m_strTarget, "SELECT COUNT(*) FROM TInfo_Group"), "0");
}

TEST_F(DBAppTest, VersionReadCompareAndDefaultFolders)
{
    CDBApp app;
    EXPECT_EQ(app.GetDBVersion(m_strSource), 100020000);
    EXPECT_EQ(app.GetLastErrorCode(), 0u);

    const std::string strMissing = m_strDir + "missing.db";
    // A file that is missing gives -1 as its version. Reading a version and changing the folders
    // report different detail codes, 65540 and 65539.
    EXPECT_EQ(app.GetDBVersion(strMissing), -1);
    EXPECT_EQ(app.GetLastDetailCode(), 65540u);
    EXPECT_FALSE(app.ChangeDefaultSysPath(strMissing, "/Share/"));
    EXPECT_EQ(app.GetLastDetailCode(), 65539u);
    // This stands after both calls on the missing path, so it covers the version read and the
    // folder change alike.
    EXPECT_NE(access(strMissing.c_str(), F_OK), 0) << "a read must not create the file";

    // Both files come from the same schema and have the same version, until the next line lowers
    // the target.
    EXPECT_TRUE(app.Compare(m_strSource, m_strTarget));
    SetVersion(m_strTarget, 100010000);
    EXPECT_FALSE(app.Compare(m_strSource, m_strTarget));
    // Two files without the default row compare equal.
    Exec(m_strSource, "DELETE FROM TCfg_SystemParam;");
    Exec(m_strTarget, "DELETE FROM TCfg_SystemParam;");
    EXPECT_TRUE(app.Compare(m_strSource, m_strTarget));

    // Without the default row nothing changes, and that is no failure.
    CDBApp app2;
    // The new object has no error from the failing calls above, so the 0 checked next belongs to
    // this call.
    EXPECT_TRUE(app2.ChangeDefaultSysPath(m_strSource, "/Share/"));
    EXPECT_EQ(app2.GetLastErrorCode(), 0u);
    EXPECT_TRUE(app2.ChangeDefaultSysPath(m_strTarget, "/Share/"));
    // With the default row back, the same call now has something to update.
    Exec(m_strSource, "INSERT INTO TCfg_SystemParam (ConfigType, DatabaseVersion) VALUES (0, 100020000);");
    EXPECT_TRUE(app2.ChangeDefaultSysPath(m_strSource, "/Share/"));
    // Each folder is the given root plus a fixed name: "/Share/" and "video/" give
    // "/Share/video/".
    EXPECT_EQ(One(m_strSource, "SELECT VideoFile, CaptureFile, DeviceConfigFile FROM TCfg_SystemParam"),
              "/Share/video/|/Share/capture/|/Share/config/");
}

// The import copies tables by the columns both sides have, and SQLite lets each value in a column
// have its own type. The source therefore mixes NULL, blob, text, integer and real values, and has
// a column and a table that the target lacks.
TEST_F(DBAppTest, GenericCopyKeepsEachValueTypeAndOnlyTargetColumns)
{
    // First row NULL, later rows integers: each value keeps its own class.
    Exec(m_strSource,
         "ALTER TABLE TInfo_Device ADD COLUMN SourceOnly TEXT;"
         "INSERT INTO TInfo_Device (LSH, Name, Port) VALUES (1, NULL, NULL);"
         "INSERT INTO TInfo_Device (LSH, Name, Port, SourceOnly) VALUES (2, x'00ff10', 8000, 'x');"
         "INSERT INTO TInfo_Device (LSH, Name, Port) VALUES (3, 'cam', 1099511627776);"
         "INSERT INTO TInfo_Emap (LSH, Name, Scale) VALUES (7, 'map', 2.5);"
         "CREATE TABLE TSourceOnly (a);"
         "INSERT INTO TSourceOnly VALUES (1);"
         "CREATE TABLE TSpecial1 (v);"
         "INSERT INTO TSpecial1 VALUES ('source');");
    // The old device row shows whether the target is cleared before the copy. TSpecial1 exists on
    // both sides with different content, to show which one stays.
    Exec(m_strTarget,
         "INSERT INTO TInfo_Device (LSH, Name) VALUES (9, 'old target row');"
         "CREATE TABLE TSpecial1 (v);"
         "INSERT INTO TSpecial1 VALUES ('target');");

    CDBApp app;
    ASSERT_TRUE(app.ImportData(m_strSource, m_strTarget, 1)) << app.m_strErrorInfo;
    // typeof and hex show the stored class and bytes, which plain text would hide. Row 9 of the
    // target is gone, the value in SourceOnly did not stop the copy, and 1099511627776, which is 2
    // to the power of 40, shows that integers are not cut to 32 bits.
    EXPECT_EQ(Rows(m_strTarget, "SELECT LSH, typeof(Name), hex(Name), typeof(Port), Port FROM TInfo_Device ORDER BY LSH"),
              (std::vector<std::string>{"1|null||null|NULL", "2|blob|00FF10|integer|8000",
                                        "3|text|63616D|integer|1099511627776"}));
    EXPECT_EQ(One(m_strTarget, "SELECT typeof(Scale), Scale FROM TInfo_Emap"), "real|2.5");
    // A table found in the source alone is skipped and not created in the target.
    EXPECT_EQ(One(m_strTarget, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'TSourceOnly'"), "0");
    // Not every table that both sides have is copied: this one keeps the target's row.
    EXPECT_EQ(One(m_strTarget, "SELECT v FROM TSpecial1"), "target");
    EXPECT_EQ(One(m_strTarget, "SELECT DatabaseVersion FROM TCfg_SystemParam WHERE ConfigType = 0"), "100020000");
}

TEST_F(DBAppTest, InsertAfterImportGetsAFreshKey)
{
    // The source gave keys up to 40 (devices) and 5000 (operation log) and
    // later deleted the newest rows; the target's own counter is higher for
    // groups.
    Exec(m_strSource, "INSERT INTO TInfo_Device (LSH, Name) VALUES (1, 'a'), (2, 'b'), (3, 'c');"
                      "INSERT INTO TLog_Operation (LSH, LogType) VALUES (5, 1), (6, 1);"
                      "INSERT INTO TInfo_Group (LSH, Name) VALUES (2, 'g');"
                      "UPDATE sqlite_sequence SET seq = 40 WHERE name = 'TInfo_Device';"
                      "UPDATE sqlite_sequence SET seq = 5000 WHERE name = 'TLog_Operation';");
    // SQLite raises its counters to 7 and 100 with these rows. The import clears the rows, but the
    // counters must not fall below keys already given out.
    Exec(m_strTarget, "INSERT INTO TInfo_Device (LSH, Name) VALUES (7, 'cleared');"
                      "INSERT INTO TInfo_Group (LSH, Name) VALUES (100, 'cleared');");
    CDBApp app;
    ASSERT_TRUE(app.ImportData(m_strSource, m_strTarget, 1)) << app.m_strErrorInfo;
    // No LSH is given, so SQLite picks the key from the counter in sqlite_sequence.
    Exec(m_strTarget, "INSERT INTO TInfo_Device (Name) VALUES ('new');"
                      "INSERT INTO TLog_Operation (LogType) VALUES (2);"
                      "INSERT INTO TInfo_Group (Name) VALUES ('new');");
    // The higher counter of the two sides wins, and the new key is one more: devices have 40 and 7
    // and give 41, the operation log has 5000 from the source and gives 5001, groups have 2 and
    // 100 and give 101.
    EXPECT_EQ(One(m_strTarget, "SELECT LSH FROM TInfo_Device WHERE Name = 'new'"), "41");
    EXPECT_EQ(One(m_strTarget, "SELECT LSH FROM TLog_Operation WHERE LogType = 2"), "5001");
    EXPECT_EQ(One(m_strTarget, "SELECT LSH FROM TInfo_Group WHERE Name = 'new'"), "101");
    // sqlite_sequence has no unique rule on its names, so a counter added beside an existing one
    // would go unnoticed. No table may have two.
    EXPECT_EQ(One(m_strTarget, "SELECT COUNT(*) FROM (SELECT name FROM sqlite_sequence GROUP BY name "
                               "HAVING COUNT(*) > 1)"),
              "0");
}

TEST_F(DBAppTest, LevelDecidesWhetherTargetLogsStay)
{
    // At level 1 the target keeps its own alarm and system logs; at levels 0 and 2 the source's
    // logs replace them.
    struct Case
    {
        uint32_t level;
        const char* alarm; // TLog_Alarm content after the import
    } cases[] = {{0, "source"}, {1, "target"}, {2, "source"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        // The loop runs inside one test, so the databases are rebuilt by hand for each level.
        // Otherwise rows from the level before would still be there.
        TearDown();
        SetUp();
        Exec(m_strSource, "INSERT INTO TLog_Alarm (Content) VALUES ('source');"
                          "INSERT INTO TLog_System (Content) VALUES ('source');"
                          "INSERT INTO TLog_Operation (Content, LogType) VALUES ('source', 1);");
        Exec(m_strTarget, "INSERT INTO TLog_Alarm (Content) VALUES ('target');"
                          "INSERT INTO TLog_System (Content) VALUES ('target');"
                          "INSERT INTO TLog_Operation (Content, LogType) VALUES ('target', 1);");
        CDBApp app;
        ASSERT_TRUE(app.ImportData(m_strSource, m_strTarget, c.level)) << app.m_strErrorInfo;
        EXPECT_EQ(Rows(m_strTarget, "SELECT Content FROM TLog_Alarm"), std::vector<std::string>{c.alarm});
        EXPECT_EQ(Rows(m_strTarget, "SELECT Content FROM TLog_System"), std::vector<std::string>{c.alarm});
        // The operation log has its own step at every level.
        EXPECT_EQ(Rows(m_strTarget, "SELECT Content FROM TLog_Operation"), std::vector<std::string>{"source"});
    }
}

// A 1.0.1 database carried into 1.0.2.
class DBAppMigrationTest : public DBAppTest
{
protected:
    // The base SetUp must run first, as it creates the files filled here. The source is marked
    // 1.0.1 while the target keeps the schema's version. Streams lead to devices through their
    // channels: 100 and 101 by channels 10 and 11 to device 1, and 200 by channel 20 to device 2.
    void SetUp() override
    {
        DBAppTest::SetUp();
        SetVersion(m_strSource, 100010000);
        Exec(m_strSource,
             "INSERT INTO TCfg_SystemParam (ConfigType, NetworkPerformance, PlayPerformance, SyncTime, LogRetentionTime)"
             " VALUES (1, 2, 2, '12:00:00', 90);"
             "INSERT INTO TInfo_Device (LSH, Name) VALUES (1, 'd1'), (2, 'd2');"
             "INSERT INTO TInfo_Channel (LSH, DeviceLSH) VALUES (10, 1), (11, 1), (20, 2);"
             "INSERT INTO TInfo_Stream (LSH, ChannelLSH) VALUES (100, 10), (101, 11), (200, 20);"
             // user 1: camera rights on both cameras of d1 and one of d2, and two other rights
             "INSERT INTO TInfo_UserPermission (UserLSH, DeviceLSH, StreamLSH, PermissionType) VALUES"
             " (1, NULL, 100, 11), (1, NULL, 101, 11), (1, NULL, 200, 11), (1, NULL, 100, 12), (1, NULL, NULL, 5),"
             " (2, NULL, 101, 11);"
             "INSERT INTO TLog_Operation (LSH, LogType) VALUES (1, 14), (2, 15), (3, 20), (4, 28), (5, 45), (6, 57),"
             " (7, 96), (8, 97);"
             "INSERT INTO TInfo_SnapshotFile (LSH, FileSize) VALUES (1, NULL), (2, 6000000000);"
             "INSERT INTO TInfo_ClipFile (LSH, FileSize) VALUES (1, NULL);");
    }
};

TEST_F(DBAppMigrationTest, From101To102)
{
    CDBApp app;
    ASSERT_TRUE(app.ImportData(m_strSource, m_strTarget, 1)) << app.m_strErrorInfo;

    // Some operation types get new numbers, such as 15 to 100, 20 to 105, 28 to 300 and 96 to
    // 1902, while 14, 45 and 97 stay as they were. LSH shows that each row keeps its key.
    EXPECT_EQ(Rows(m_strTarget, "SELECT LSH, LogType FROM TLog_Operation ORDER BY LSH"),
              (std::vector<std::string>{"1|14", "2|100", "3|105", "4|300", "5|45", "6|1200", "7|1902", "8|97"}));
    // Right 11 on a stream becomes right 101 on the device that owns it. User 1 had it on streams
    // 100 and 101, both of device 1, and those two rows merge into one; stream 200 gives the row
    // for device 2. Rights 12 and 5 are carried over unchanged, so six source rows end as five.
    EXPECT_EQ(Rows(m_strTarget, "SELECT UserLSH, DeviceLSH, StreamLSH, PermissionType FROM TInfo_UserPermission "
                                "ORDER BY UserLSH, PermissionType, DeviceLSH"),
              (std::vector<std::string>{"1|NULL|NULL|5", "1|NULL|100|12", "1|1|NULL|101", "1|2|NULL|101",
                                        "2|1|NULL|101"}));
    // A missing size becomes 0, and a size above the 32-bit range is carried over whole.
    EXPECT_EQ(Rows(m_strTarget, "SELECT LSH, FileSize FROM TInfo_SnapshotFile ORDER BY LSH"),
              (std::vector<std::string>{"1|0", "2|6000000000"}));
    EXPECT_EQ(One(m_strTarget, "SELECT FileSize FROM TInfo_ClipFile"), "0");
    // In the user's row both performance values go from 2 to 0 and the sync time goes back to
    // 00:00:00, while the retention of 90 is kept. The default row shows the target's version and
    // not the 100010000 of the source; the user's row has no version.
    EXPECT_EQ(Rows(m_strTarget, "SELECT ConfigType, NetworkPerformance, PlayPerformance, SyncTime, LogRetentionTime, "
                                "DatabaseVersion FROM TCfg_SystemParam ORDER BY ConfigType"),
              (std::vector<std::string>{"0|1|1|00:00:00|30|100020000", "1|0|0|00:00:00|90|NULL"}));
}

TEST_F(DBAppMigrationTest, LaterSourceKeepsOperationLogTypes)
{
    // This is one above 1.0.1, the version whose log types were converted in the test before.
    SetVersion(m_strSource, 100010001);
    CDBApp app;
    ASSERT_TRUE(app.ImportData(m_strSource, m_strTarget, 1)) << app.m_strErrorInfo;
    // The inner query sorts first, so the types are joined in key order and can be compared with
    // the numbers SetUp inserted.
    EXPECT_EQ(One(m_strTarget, "SELECT group_concat(LogType) FROM (SELECT LogType FROM TLog_Operation ORDER BY LSH)"),
              "14,15,20,28,45,57,96,97");
}

TEST_F(DBAppMigrationTest, FailingStepLeavesTargetUnchanged)
{
    // The trigger makes the first insert of a permission fail. The source has permissions to copy,
    // so the import is sure to reach it.
    Exec(m_strTarget, "INSERT INTO TInfo_Device (LSH, Name) VALUES (9, 'kept');"
                      "CREATE TRIGGER TFail BEFORE INSERT ON TInfo_UserPermission BEGIN SELECT RAISE(ABORT, 'boom'); END;");
    CDBApp app;
    EXPECT_FALSE(app.ImportData(m_strSource, m_strTarget, 1));
    EXPECT_EQ(app.GetLastDetailCode(), 65538u);
    // The text raised by the trigger comes back unchanged as the error of the import.
    EXPECT_EQ(app.m_strErrorInfo, "boom");
    // The old device is still there and the operation log is still empty, so the target is the
    // same in both places whichever steps ran before the failure.
    EXPECT_EQ(Rows(m_strTarget, "SELECT Name FROM TInfo_Device"), std::vector<std::string>{"kept"});
    EXPECT_EQ(One(m_strTarget, "SELECT COUNT(*) FROM TLog_Operation"), "0");
}

// 1.0.0 kept 55 templates; their periods move into the target's layout.
class DBAppScheduleTest : public DBAppTest
{
protected:
    // Fills the source with the given number of templates in the 1.0.0 layout, so one test can use
    // the expected number and another a wrong one.
    void MakeSource(int iTemplates)
    {
        SetVersion(m_strSource, 100000000);
        SetVersion(m_strTarget, 100010000);
        // A holiday period of the target's own, which the conversion keeps.
        Exec(m_strTarget, "INSERT INTO TCfg_RecordingTime (BeginTime, EndTime, RecordType, RecordScheduleLSH) "
                          "VALUES ('08:00:00', '09:00:00', 0, " + std::to_string(8 * 5 - 7 + 7) + ");");
        // The default schedule is removed so that the source holds nothing but the rows made here.
        // One transaction saves a commit for each of them: 55 templates of 7 days are 385 schedule
        // rows with two periods each.
        std::string sql = "BEGIN; DELETE FROM TCfg_RecordingTime; DELETE FROM TCfg_RecordSchedule;";
        for (int t = 1; t <= iTemplates; ++t)
        {
            // The source has seven days, 0 to 6; the target has an eighth day, number 7, for
            // holidays.
            for (int d = 0; d <= 6; ++d)
            {
                // The key is unique because d stays below 10. It also differs from the target's
                // key for the same day: template 14, day 3 is 1143 here and 108 there, so copying
                // periods with their old keys would not pass.
                const int lsh = 1000 + t * 10 + d;
                sql += "INSERT INTO TCfg_RecordSchedule (LSH, DayOfWeek, TemplateNo) VALUES (" + std::to_string(lsh) +
                       ", " + std::to_string(d) + ", " + std::to_string(t) + ");";
                // Two periods, inserted out of order, record type 2.
                sql += "INSERT INTO TCfg_RecordingTime (BeginTime, EndTime, RecordType, RecordScheduleLSH) VALUES "
                       "('12:00:00', '13:00:00', 2, " + std::to_string(lsh) + "), ('01:00:00', '02:00:00', 2, " +
                       std::to_string(lsh) + ");";
            }
        }
        Exec(m_strSource, sql + "COMMIT;");
    }
    // The target numbers its schedule rows without gaps, eight days to a template, so the key is 8
    // * t - 7 + d. Template 1, day 0 is 1; template 5, day 7 is 40; template 66, day 7 is 528.
    // Sorting by LSH gives the periods in the order they were inserted, not by time.
    std::vector<std::string> Periods(int t, int d)
    {
        return Rows(m_strTarget, "SELECT BeginTime, RecordType FROM TCfg_RecordingTime WHERE RecordScheduleLSH = " +
                                     std::to_string(8 * t - 7 + d) + " ORDER BY LSH");
    }
};

TEST_F(DBAppScheduleTest, TemplatesOfVersion100AreConverted)
{
    MakeSource(55);
    // These two are read before the import, so they hold what the target had of its own.
    const std::vector<std::string> vecDefault12 = Periods(12, 0);
    const std::vector<std::string> vecHoliday5 = Periods(5, 7);
    CDBApp app;
    ASSERT_TRUE(app.ImportData(m_strSource, m_strTarget, 1)) << app.m_strErrorInfo;
    // Each source day had 12:00 first and 01:00 second; the conversion must insert them by begin
    // time. The record type depends on the template: the 2 in the source becomes 3 in template 14,
    // stays 2 in template 5 and becomes 6 in template 50.
    EXPECT_EQ(Periods(14, 3), (std::vector<std::string>{"01:00:00|3", "12:00:00|3"}));
    EXPECT_EQ(Periods(5, 0), (std::vector<std::string>{"01:00:00|2", "12:00:00|2"}));
    EXPECT_EQ(Periods(50, 6), (std::vector<std::string>{"01:00:00|6", "12:00:00|6"}));
    EXPECT_EQ(Periods(12, 0), vecDefault12);
    // Without this the line before would also pass if template 12 had no periods at all.
    EXPECT_FALSE(vecDefault12.empty());
    EXPECT_EQ(Periods(5, 7), vecHoliday5);
    EXPECT_EQ(vecHoliday5, std::vector<std::string>{"08:00:00|0"});
    // The target keeps its own 66 templates of 8 days.
    EXPECT_EQ(One(m_strTarget, "SELECT COUNT(*) FROM TCfg_RecordSchedule"), "528");
}

TEST_F(DBAppScheduleTest, UnconvertibleTemplatesFailTheImport)
{
    // Five templates fewer than a 1.0.0 database has, so the conversion cannot match them to the
    // target's layout.
    MakeSource(50);
    // All columns are saved, keys included, so the comparison at the end also notices rows that
    // were deleted and inserted again under new keys.
    const std::vector<std::string> vecBefore = Rows(m_strTarget, "SELECT * FROM TCfg_RecordingTime ORDER BY LSH");
    CDBApp app;
    EXPECT_FALSE(app.ImportData(m_strSource, m_strTarget, 1));
    EXPECT_EQ(app.GetLastDetailCode(), 65538u);
    // The message has to name the number of templates that was found.
    EXPECT_NE(app.m_strErrorInfo.find("50 templates"), std::string::npos) << app.m_strErrorInfo;
    EXPECT_EQ(Rows(m_strTarget, "SELECT * FROM TCfg_RecordingTime ORDER BY LSH"), vecBefore);
}

} // namespace
