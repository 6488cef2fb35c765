/*
 * Tests the SQLite wrapper on real files in temporary directories. CSQLite3Conn opens a file and
 * runs statements; a query leaves CSQLite3Recordset on its first row, or with m_bEOF set if there
 * is none, and Next moves it on. A recordset keeps its statement open until it is detached or
 * destroyed, and the connection refuses to close before that. Further tests cover the reuse of
 * compiled statements, and the last ones compare the conversion of local times with mktime.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "module/InfoMgr/DataProcess/SQLite3.h"
#include "support/TempDir.h"

using namespace Corvane;

namespace {

// Gives a test its own directory, an open connection and an empty table T. Val has no declared
// type, so SQLite keeps a bound number or text in the form it was given. AUTOINCREMENT makes sure
// a deleted key is not handed out again.
class SQLiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_conn.Open(m_dir + "/t.db");
        m_conn.Execute("CREATE TABLE T (LSH INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Val);");
    }
    void TearDown() override
    {
        // Runs after the test body, when its local recordsets are already destroyed and no longer
        // hold the connection open.
        m_conn.Close();
    }

    int CountRows()
    {
        CSQLite3Recordset rs;
        m_conn.Execute("SELECT COUNT(*) FROM T;", rs);
        return rs.GetInt(0);
    }

    // The order of these members matters. They are set up from top to bottom, so m_dir can read
    // the path of m_tmp, and destroyed from bottom to top, so the connection goes before the
    // directory.
    TestSupport::TempDir m_tmp{"corvane-sqlite-"};
    const std::string m_dir = m_tmp.path();
    CSQLite3Conn m_conn;
};

// struct tm counts years from 1900 and months from 0, hence the two subtractions. A tm_isdst of -1
// leaves it to mktime to decide whether summer time applies, and mktime also carries over fields
// that are out of range.
long LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return static_cast<long>(mktime(&t));
}

} // namespace

TEST_F(SQLiteTest, ClosedConnectionRunsNothing)
{
    CSQLite3Conn closed;
    EXPECT_TRUE(closed.Close());
    EXPECT_FALSE(closed.Execute("CREATE TABLE X (a);"));
    EXPECT_FALSE(closed.Execute("INSERT INTO X VALUES (?);", {1}));

    CSQLite3Recordset rs;
    // Puts the recordset on a row of the open connection first. The refused query on the closed
    // one must leave it alone, so it still has one field with the value 7 and not the two fields
    // asked for.
    m_conn.Execute("SELECT 7;", rs);
    EXPECT_FALSE(closed.Execute("SELECT 1, 2;", rs));
    EXPECT_FALSE(rs.m_bEOF);
    EXPECT_EQ(rs.m_iFieldCount, 1);
    EXPECT_EQ(rs.GetInt(0), 7);
}

TEST_F(SQLiteTest, QueryWithoutRowsAndTextWithoutStatement)
{
    CSQLite3Recordset rs;
    EXPECT_TRUE(m_conn.Execute("SELECT LSH, Name, Val FROM T;", rs));
    EXPECT_TRUE(rs.m_bEOF);
    // Columns are known even when there are no rows, so the count is 3 although m_bEOF is set.
    EXPECT_EQ(rs.m_iFieldCount, 3);

    m_conn.Execute("SELECT 5;", rs);
    // Blank text contains no statement to run. That counts as success, and the recordset keeps the
    // row it had.
    EXPECT_TRUE(m_conn.Execute("   ", rs));
    EXPECT_FALSE(rs.m_bEOF);
    EXPECT_EQ(rs.GetInt(0), 5);
}

TEST_F(SQLiteTest, BoundValuesAreStoredAsGiven)
{
    const std::string tricky = "O'Brien\"; DROP TABLE T; --";
    unsigned int noKey = static_cast<unsigned int>(-1);
    unsigned short port = 65535;
    ASSERT_TRUE(m_conn.Execute("INSERT INTO T (Name, Val) VALUES (?, ?);", {tricky, noKey}));
    ASSERT_TRUE(m_conn.Execute("INSERT INTO T (Name, Val) VALUES (?, ?);", {"", port}));
    ASSERT_TRUE(m_conn.Execute("INSERT INTO T (Name, Val) VALUES (?, ?);", {nullptr, 0.5}));
    ASSERT_TRUE(m_conn.Execute("INSERT INTO T (Name, Val) VALUES (?, ?);",
                               {"big", CSQLite3Param::Int64(5000000000LL)}));

    CSQLite3Recordset rs;
    m_conn.Execute("SELECT Name, Val FROM T ORDER BY LSH;", rs);
    EXPECT_EQ(rs.GetString(0), tricky);
    // The key 4294967295 does not fit an int and reads as -1. Casting back to unsigned restores
    // it, and this is how callers get a "no key" value back.
    EXPECT_EQ(rs.GetInt(1), -1);
    EXPECT_EQ(static_cast<unsigned int>(rs.GetInt(1)), noKey);
    rs.Next();
    EXPECT_EQ(rs.GetInt(1), 65535);
    rs.Next();
    // NULL and the empty text both read as "", so only the field type tells them apart.
    EXPECT_EQ(rs.GetFieldType(0), SQLITE_NULL);
    EXPECT_EQ(rs.GetString(0), "");
    EXPECT_DOUBLE_EQ(rs.GetDouble(1), 0.5);
    rs.Next();
    EXPECT_EQ(rs.GetInt64(1), 5000000000LL);
    // The fourth row was the last, so Next returns false and sets m_bEOF without throwing.
    EXPECT_FALSE(rs.Next());
    EXPECT_TRUE(rs.m_bEOF);
    EXPECT_EQ(CountRows(), 4);

    // First restarts the query.
    EXPECT_TRUE(rs.First());
    EXPECT_EQ(rs.GetString(0), tricky);
}

TEST_F(SQLiteTest, WrongNumberOfParametersIsAnError)
{
    // One value too few and one too many are both errors. Neither statement may run, so the table
    // stays empty.
    EXPECT_THROW(m_conn.Execute("INSERT INTO T (Name) VALUES (?);", CSQLite3Params{}), CSQlite3Error);
    EXPECT_THROW(m_conn.Execute("INSERT INTO T (Name) VALUES (?);", {"a", "b"}), CSQlite3Error);
    EXPECT_EQ(CountRows(), 0);
}

TEST_F(SQLiteTest, FailuresCarryExtendedCodeAndMessage)
{
    m_conn.Execute("INSERT INTO T (LSH, Name) VALUES (?, ?);", {1, "a"});
    try
    {
        m_conn.Execute("INSERT INTO T (LSH, Name) VALUES (?, ?);", {1, "b"});
        FAIL() << "duplicate key accepted";
    }
    catch (const CSQlite3Error& e)
    {
        // The extended code says which constraint failed. The plain SQLITE_CONSTRAINT is 19, and
        // the primary key form is 19 + 6 * 256 = 1555.
        EXPECT_EQ(e.m_iErrorCode, SQLITE_CONSTRAINT_PRIMARYKEY);
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos);
    }
    CSQLite3Recordset rs;
    // Both an unknown table and a misspelt keyword are found when the statement is compiled,
    // before any row is read.
    EXPECT_THROW(m_conn.Execute("SELECT * FROM Missing;", rs), CSQlite3Error);
    EXPECT_THROW(m_conn.Execute("SELEC 1;"), CSQlite3Error);
}

TEST_F(SQLiteTest, StepErrorIsAnErrorNotTheEndOfData)
{
    // Rows 1 and 2, then an integer overflow while computing the third row.
    const char* sql = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3) "
                      "SELECT CASE WHEN x = 3 THEN abs(-9223372036854775807 - 1) ELSE x END FROM c;";
    CSQLite3Recordset rs;
    ASSERT_TRUE(m_conn.Execute(sql, rs));
    EXPECT_EQ(rs.GetInt(0), 1);
    ASSERT_TRUE(rs.Next());
    EXPECT_EQ(rs.GetInt(0), 2);
    // The smallest 64-bit integer has no positive counterpart, so abs fails on row 3. Next must
    // throw here, since returning false would look like a complete result of two rows. The
    // recordset also drops the query, which leaves it with no fields.
    EXPECT_THROW(rs.Next(), CSQlite3Error);
    EXPECT_TRUE(rs.m_bEOF);
    EXPECT_EQ(rs.m_iFieldCount, 0);

    // A failure on the first step comes out of Execute.
    CSQLite3Recordset rs2;
    EXPECT_THROW(m_conn.Execute("SELECT abs(-9223372036854775807 - 1);", rs2), CSQlite3Error);
    EXPECT_TRUE(rs2.m_bEOF);
}

TEST_F(SQLiteTest, KeyReadBackAndAggregates)
{
    CSQLite3Recordset rs;
    // MAX over an empty table still gives one row, holding NULL. GetInt turns that into 0, so
    // m_bEOF does not reveal that the table was empty.
    m_conn.Execute("SELECT MAX(LSH) FROM T; ", rs);
    EXPECT_FALSE(rs.m_bEOF);
    EXPECT_EQ(rs.GetFieldType(0), SQLITE_NULL);
    EXPECT_EQ(rs.GetInt(0), 0);

    for (int expected = 1; expected <= 2; ++expected)
    {
        // RETURNING hands the new key back as a row, so the insert is read like a query. Detach
        // then ends the statement before the next round uses it.
        m_conn.Execute("INSERT INTO T (Name) VALUES (?) RETURNING LSH;", rs, {"x"});
        EXPECT_EQ(rs.GetInt(0), expected);
        rs.Detach();
    }
    // Keys are never given twice, even after the last row is deleted.
    m_conn.Execute("DELETE FROM T WHERE LSH = ?;", {2});
    m_conn.Execute("INSERT INTO T (Name) VALUES (?) RETURNING LSH;", rs, {"y"});
    // Keys 1 and 2 were given and 2 was deleted. Without AUTOINCREMENT SQLite would give 2 again.
    EXPECT_EQ(rs.GetInt(0), 3);
}

TEST_F(SQLiteTest, GettersConvertAndCheckTheirIndex)
{
    CSQLite3Recordset rs;
    m_conn.Execute("SELECT '12abc' AS a, NULL AS b;", rs);
    // SQLite converts the leading digits and ignores the rest, so '12abc' reads as 12.
    EXPECT_EQ(rs.GetInt(0), 12);
    EXPECT_EQ(rs.GetInt("a"), 12);
    EXPECT_EQ(rs.GetString(1), "");
    EXPECT_EQ(rs.GetFieldIndex("b"), 1);
    // Names are compared with case, so "A" does not find column "a". An unknown or empty name
    // gives -1.
    EXPECT_EQ(rs.GetFieldIndex("A"), -1);
    EXPECT_EQ(rs.GetFieldIndex(""), -1);
    EXPECT_EQ(rs.GetFieldName(1), "b");
    std::vector<std::string> names;
    EXPECT_TRUE(rs.GetFieldNames(names));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

    try
    {
        rs.GetString("");
        FAIL();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "Invalid filed name");
    }
    try
    {
        rs.GetInt(-1);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "CSQLite3Recordset, iIndex out of range");
    }
    // Valid indexes run from 0 to m_iFieldCount - 1, so the count itself is the first one refused.
    EXPECT_THROW(rs.GetInt(rs.m_iFieldCount), std::out_of_range);

    // A recordset that never ran a query has no columns. Reading a value throws, while Next and
    // GetFieldNames just return false.
    CSQLite3Recordset detached;
    EXPECT_THROW(detached.GetInt(0), std::out_of_range);
    EXPECT_FALSE(detached.GetFieldNames(names));
    EXPECT_FALSE(detached.Next());
}

TEST_F(SQLiteTest, DateAndTimeTexts)
{
    // Two results mark a bad text. A text of the wrong length gives 0, and one of the right length
    // that cannot be read or does not fit gives -1. Dates need 19 bytes and times 8, so "8:30:00"
    // with its 7 bytes gives 0.
    struct Case
    {
        const char* text;
        long expected;
    };
    const Case dateCases[] = {
        {"2014-05-06 07:08:09", LocalTime(2014, 5, 6, 7, 8, 9)},
        {"2014-5-6 7:8:9", 0},            // not 19 bytes
        {"abcd-05-06 07:08:09", -1},      // reads nothing
        {"0000-00-00 00:00:00", -1},      // placeholder of a negative time
        {"2100-01-01 00:00:00", -1},      // beyond 32 bits
    };
    for (const Case& c : dateCases)
    {
        CSQLite3Recordset rs;
        m_conn.Execute("SELECT ?;", rs, {c.text});
        EXPECT_EQ(rs.GetDateTime(0), c.expected) << c.text;
    }
    const Case timeCases[] = {
        {"08:30:00", LocalTime(1970, 1, 4, 8, 30, 0)},
        {"8:30:00", 0},
        {"xx:30:00", -1},
    };
    for (const Case& c : timeCases)
    {
        CSQLite3Recordset rs;
        m_conn.Execute("SELECT ?;", rs, {c.text});
        EXPECT_EQ(rs.GetTime(0), c.expected) << c.text;
    }
    // Midnight on the date used for plain times is above 0, so a valid time cannot be confused
    // with the error results 0 and -1.
    EXPECT_GT(LocalTime(1970, 1, 4, 0, 0, 0), 0);
}

TEST_F(SQLiteTest, OpenFailuresAndReadOnlyOpen)
{
    CSQLite3Conn conn;
    EXPECT_THROW(conn.Open(m_dir + "/missing/dir/x.db"), CSQlite3Error);
    // A failed open must leave no handle, so the same object can be used for the next attempt.
    EXPECT_EQ(conn.m_pDB, nullptr);

    const std::string absent = m_dir + "/absent.db";
    EXPECT_THROW(conn.OpenReadOnly(absent), CSQlite3Error);
    // Opening for reading does not create the file, unlike a normal SQLite open.
    EXPECT_FALSE(std::filesystem::exists(absent));

    conn.OpenReadOnly(m_dir + "/t.db");
    EXPECT_THROW(conn.Execute("INSERT INTO T (Name) VALUES ('x');"), CSQlite3Error);
}

TEST_F(SQLiteTest, CloseInsideATransactionRollsBack)
{
    // IMMEDIATE takes the write lock at once instead of waiting for the first write.
    m_conn.Execute("BEGIN IMMEDIATE;");
    EXPECT_TRUE(m_conn.InTransaction());
    m_conn.Execute("INSERT INTO T (Name) VALUES (?);", {"lost"});
    // An open transaction does not prevent closing. The insert was not committed, so the row is
    // gone after the file is opened again.
    EXPECT_TRUE(m_conn.Close());
    m_conn.Open(m_dir + "/t.db");
    EXPECT_EQ(CountRows(), 0);
    EXPECT_FALSE(m_conn.InTransaction());
}

TEST_F(SQLiteTest, CloseIsRefusedWhileACursorIsOpen)
{
    CSQLite3Recordset rs;
    m_conn.Execute("SELECT 1;", rs);
    // The row of SELECT 1 is still current, so its statement is unfinished. Close returns false
    // and the connection stays usable until the cursor is detached.
    EXPECT_FALSE(m_conn.Close());
    EXPECT_TRUE(m_conn.IsOpen());
    rs.Detach();
    EXPECT_TRUE(m_conn.Close());
    m_conn.Open(m_dir + "/t.db");
}

namespace {

// Walks the connection's list of prepared statements; passing nullptr asks SQLite for the first
// one.
int StatementCount(sqlite3* pDB)
{
    int n = 0;
    for (sqlite3_stmt* p = sqlite3_next_stmt(pDB, nullptr); p; p = sqlite3_next_stmt(pDB, p))
        ++n;
    return n;
}

} // namespace

TEST_F(SQLiteTest, StatementsAreCompiledOncePerTextAndBoundAnew)
{
    const int before = StatementCount(m_conn.m_pDB);
    for (int i = 0; i < 50; ++i)
        m_conn.Execute("INSERT INTO T (Name, Val) VALUES (?, ?);", {"n" + std::to_string(i), i});
    for (int i = 0; i < 50; ++i)
    {
        CSQLite3Recordset rs;
        m_conn.Execute("SELECT Name FROM T WHERE Val = ?;", rs, {i});
        ASSERT_FALSE(rs.m_bEOF);
        EXPECT_EQ(rs.GetString(0), "n" + std::to_string(i)) << "values of an earlier run were kept";
    }
    // A hundred runs used two different texts, so only two statements may have been added. The
    // count taken at the start removes those left from the setup.
    EXPECT_EQ(StatementCount(m_conn.m_pDB), before + 2);

}

TEST_F(SQLiteTest, CursorsOnTheSameTextAreIndependent)
{
    for (int i = 0; i < 3; ++i)
        m_conn.Execute("INSERT INTO T (Name, Val) VALUES (?, ?);", {"x", i});
    // Both loops use this same text. If they shared one statement, the inner query would bind a
    // new value and reset the outer one. The outer values 0, 1 and 2 match 3, 2 and 1 rows, which
    // gives the six pairs expected below.
    const char* sql = "SELECT Val FROM T WHERE Val >= ? ORDER BY Val;";
    std::vector<std::pair<int, int>> pairs;
    CSQLite3Recordset outer;
    m_conn.Execute(sql, outer, {0});
    while (!outer.m_bEOF)
    {
        CSQLite3Recordset inner;
        m_conn.Execute(sql, inner, {outer.GetInt(0)});
        while (!inner.m_bEOF)
        {
            pairs.emplace_back(outer.GetInt(0), inner.GetInt(0));
            inner.Next();
        }
        outer.Next();
    }
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}}));
}

TEST_F(SQLiteTest, KeptStatementsHoldNoLockAndCloseWithTheConnection)
{
    m_conn.Execute("INSERT INTO T (Name, Val) VALUES ('a', 1), ('b', 2);");
    {
        // Read only the first of two rows, as a scalar read does.
        CSQLite3Recordset rs;
        m_conn.Execute("SELECT Name FROM T ORDER BY LSH;", rs);
        ASSERT_FALSE(rs.m_bEOF);
    }
    // The recordset above left its scope with one row unread. Its statement has to be reset by
    // then, or its read lock would stay on the file.
    m_conn.Execute("UPDATE T SET Val = ? WHERE LSH = ?;", {5, 1});
    // Another connection may now take the file for writing.
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open((m_dir + "/t.db").c_str(), &pOther), SQLITE_OK);
    // EXCLUSIVE succeeds only if no other connection holds a lock, so SQLITE_OK shows that the
    // kept statements hold none.
    EXPECT_EQ(sqlite3_exec(pOther, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(pOther);

    // A statement whose step failed is reset and serves again.
    const char* sql = "SELECT CASE WHEN ? THEN abs(-9223372036854775807 - 1) ELSE 1 END;";
    CSQLite3Recordset rs;
    // The value 1 selects the branch that overflows. The next run uses the same text with 0 and
    // must not be affected by the failure.
    EXPECT_THROW(m_conn.Execute(sql, rs, {1}), CSQlite3Error);
    m_conn.Execute(sql, rs, {0});
    EXPECT_EQ(rs.GetInt(0), 1);
    rs.Detach();

    // Statements are still kept at this point, so the successful Close below shows that the
    // connection disposes of them itself.
    EXPECT_GT(StatementCount(m_conn.m_pDB), 0);
    EXPECT_TRUE(m_conn.Close()) << "kept statements must not keep the file open";
}

namespace {

// Sets TZ for the test's life and restores the one before.
class ZoneScope
{
public:
    explicit ZoneScope(const char* pszZone)
    {
        // The text is copied into m_strOld because a later setenv may invalidate the pointer from
        // getenv. m_bHad separates a variable that was not set from one that was set to empty.
        const char* old = getenv("TZ");
        m_bHad = old != nullptr;
        if (m_bHad)
            m_strOld = old;
        Set(pszZone);
    }
    ~ZoneScope()
    {
        if (m_bHad)
            setenv("TZ", m_strOld.c_str(), 1);
        else
            unsetenv("TZ");
        // setenv changes only the environment, so the conversion is told after the change that the
        // zone is a different one.
        LocalZoneChanged();
    }
    void Set(const char* pszZone)
    {
        setenv("TZ", pszZone, 1);
        LocalZoneChanged();
    }

private:
    bool m_bHad = false;
    std::string m_strOld;
};

// mktime with the flag left open. For a local time that occurs twice its
// answer depends on its previous call; coming from earlier the same day it
// gives the first, which is the answer the conversion promises.
long ByMktime(int y, int mo, int d, int h, int mi, int s)
{
    // The result is not needed. The call puts mktime at midnight of the same day, so an hour that
    // occurs twice is resolved to its first occurrence.
    LocalTime(y, mo, d, 0, 0, 0);
    const long v = LocalTime(y, mo, d, h, mi, s);
    // Times outside 32 bits become -1, to match the conversion this is compared with.
    return (v < INT32_MIN || v > INT32_MAX) ? -1 : v;
}

} // namespace

TEST(LocalTimeConversion, SameAsMktimeOverYearsAndOffsetChanges)
{
    ZoneScope zone("Europe/Berlin");
    const char* zones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata", "UTC"};
    const int years[] = {1970, 1980, 1996, 2016, 2024, 2037};
    // Changes of offset fall at 00:00, 01:00, 02:00 or 03:00 local in these
    // zones, and Lord Howe shifts by half an hour.
    const int times[][3] = {{0, 0, 0},   {0, 30, 0},  {0, 59, 59}, {1, 0, 0},  {1, 30, 0}, {1, 59, 59},
                            {2, 0, 0},   {2, 15, 0},  {2, 30, 0},  {2, 59, 59}, {3, 0, 0}, {3, 30, 0},
                            {12, 0, 0},  {23, 59, 59}};
    for (const char* pszZone : zones)
    {
        zone.Set(pszZone);
        int differences = 0;
        // Days go up to 31 in every month, so dates such as 31 April are included and both sides
        // must carry them over alike. This makes 6 * 12 * 31 * 14 = 31248 comparisons for a zone.
        for (int y : years)
            for (int mo = 1; mo <= 12; ++mo)
                for (int d = 1; d <= 31; ++d)
                    for (const auto& t : times)
                    {
                        const long expected = ByMktime(y, mo, d, t[0], t[1], t[2]);
                        const long actual = LocalTimeToEpoch(y, mo, d, t[0], t[1], t[2]);
                        // Every mismatch is counted, but only the first five of a zone are
                        // printed.
                        if (actual != expected && ++differences <= 5)
                            ADD_FAILURE() << pszZone << " " << y << "-" << mo << "-" << d << " " << t[0] << ":"
                                          << t[1] << ":" << t[2] << ": " << actual << ", mktime " << expected;
                    }
        EXPECT_EQ(differences, 0) << pszZone;
    }
}

TEST(LocalTimeConversion, TextsOfTheCursorAndTheLimits)
{
    ZoneScope zone("Europe/Berlin");
    TestSupport::TempDir tmp("corvane-localtime-");
    CSQLite3Conn conn;
    conn.Open(tmp.path() + "/t.db");
    struct Case
    {
        const char* text;
        long expected;
    };
    // Berlin is one hour ahead of UTC in winter, so 04:14:07 on 19 January 2038 is exactly
    // 2147483647 and the next second gives -1. In the case that is carried over, 30 February
    // becomes 1 March and 25:61:61 runs on to 02:02:01 on 2 March. The text without a date is 19
    // bytes long, so it passes the length check and gives -1 instead of 0.
    const Case cases[] = {
        {"2024-03-31 01:59:59", ByMktime(2024, 3, 31, 1, 59, 59)},
        {"2024-03-31 02:30:00", ByMktime(2024, 3, 31, 2, 30, 0)},   // skipped by the change
        {"2024-03-31 03:00:00", ByMktime(2024, 3, 31, 3, 0, 0)},
        {"2024-10-27 02:30:00", ByMktime(2024, 10, 27, 2, 30, 0)},  // occurs twice
        {"2024-10-27 03:00:00", ByMktime(2024, 10, 27, 3, 0, 0)},
        {"2024-02-30 25:61:61", ByMktime(2024, 2, 30, 25, 61, 61)}, // carried over
        {"2038-01-19 04:14:07", 2147483647L},
        {"2038-01-19 04:14:08", -1},
        {"1901-12-13 21:45:52", ByMktime(1901, 12, 13, 21, 45, 52)},
        {"0000-00-00 00:00:00", -1},
        {"2024-05-01 12", 0},
        {"not a date at all..", -1},
    };
    for (const Case& c : cases)
    {
        CSQLite3Recordset rs;
        conn.Execute("SELECT ?;", rs, {c.text});
        EXPECT_EQ(rs.GetDateTime(0), c.expected) << c.text;
    }
    CSQLite3Recordset rs;
    conn.Execute("SELECT ?;", rs, {"02:30:00"});
    EXPECT_EQ(rs.GetTime(0), ByMktime(1970, 1, 4, 2, 30, 0));
    // Close would be refused while this recordset still holds its row.
    rs.Detach();
    conn.Close();
}
