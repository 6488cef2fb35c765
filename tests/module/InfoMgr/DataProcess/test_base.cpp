/*
 * Exercises the shared SQLite layer on a temporary database: opening the connections, reporting
 * errors, reading back new keys and guarding transactions, then the conversions between values,
 * texts and fixed fields. Statements go through static CBaseProcess calls to one process-wide
 * connection, so the database tests share its state and each starts with its own TempDb. A failure
 * is thrown as CError while no sink is registered, and becomes a false return once a TakingSink
 * lives, so the place where a test declares its sink decides what it can expect. Guards on one
 * thread join the open transaction, while other threads wait for its end.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"
#include "module/Public/StringResource.h"
#include "support/TempDb.h"
#include "DataProcessFixture.h"

using namespace Corvane;

namespace {

using DataProcessTest::Count;

// Takes every error while registered.
class TakingSink : public CErrorImpl
{
public:
    // Registers the object's own address, so a sink must stay where it was built. Failures before
    // this point are thrown, later ones are collected.
    TakingSink() { CSingleton<CErrorImplMgr>::Instance()->AddErrorImpl(this); }
    // Must run before the object is gone, or a later failure would be reported to a dead local.
    ~TakingSink() { CSingleton<CErrorImplMgr>::Instance()->DelErrorImpl(this); }
    bool Receive(const CError* error) override
    {
        // Keeps a copy, so the tests can look at the error after the report has ended. Returning
        // true marks it as taken, which makes the failing call return false instead of throwing.
        m_errors.push_back(*error);
        return true;
    }
    std::vector<CError> m_errors;
};

} // namespace

TEST(SharedConnection, OpensVovUzoInTheDatabaseFolder)
{
    // With false the file does not exist yet, so the checks below show that the first use of the
    // connection creates it.
    TempDb db(false);
    EXPECT_FALSE(std::filesystem::exists(db.Path()));
    EXPECT_TRUE(CBaseProcess::IsConnectDB());
    EXPECT_TRUE(std::filesystem::exists(db.Path()));
    // It will hold credentials: owner-only.
    EXPECT_EQ(std::filesystem::status(db.Path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(CBaseProcess::GetSQLite3Conn(), CBaseProcess::GetSQLite3Conn());
    EXPECT_NE(CBaseProcess::GetSQLite3ConnEx(), CBaseProcess::GetSQLite3Conn());
    EXPECT_TRUE(std::filesystem::exists(db.Dir() + "ResourceSys.db"));
}

TEST(SharedConnection, ConcurrentFirstCallsOpenOnce)
{
    TempDb db;
    // Each caller must get the connection already open, also one that comes
    // while another thread is still opening it (checked the moment it
    // returns). Several rounds on a fresh process state widen the chance of
    // meeting the open in progress.
    for (int round = 0; round < 40; ++round)
    {
        // Drops the open connections, so that the eight callers of this round race for a first
        // open again.
        CBaseProcess::ResetSharedConnections();
        std::promise<void> go;
        // A shared_future can be copied into each task, so one set_value releases all eight at
        // nearly the same moment.
        std::shared_future<void> start = go.get_future().share();
        std::vector<std::future<std::pair<CSQLite3Conn*, bool>>> results;
        // The async policy forces real threads. With the default policy the tasks could be
        // deferred and run one after another in get(), and nothing would race.
        for (int i = 0; i < 8; ++i)
            results.push_back(std::async(std::launch::async, [start] {
                start.wait();
                CSQLite3Conn* pConn = CBaseProcess::GetSQLite3Conn();
                return std::make_pair(pConn, pConn->m_pDB != nullptr);
            }));
        go.set_value();
        // get() may be called only once on a future, so the first result is kept for comparison
        // and the loop below starts at 1.
        const std::pair<CSQLite3Conn*, bool> first = results[0].get();
        EXPECT_TRUE(first.second) << "round " << round;
        for (size_t i = 1; i < results.size(); ++i)
        {
            const std::pair<CSQLite3Conn*, bool> r = results[i].get();
            EXPECT_EQ(r.first, first.first);
            EXPECT_TRUE(r.second) << "round " << round << ": a caller got the connection before it was open";
        }
    }
}

TEST(SharedConnection, FailedOpenThrowsOnceThenStaysClosed)
{
    TempDb db;
    // SQLite creates a missing file but not a missing folder, so this path cannot be opened. The
    // reset below is needed because a connection that is already open would not look at the new
    // path.
    g_struStrResource.strDBDir = db.Dir() + "missing/";
    CBaseProcess::ResetSharedConnections();
    try
    {
        CBaseProcess::GetSQLite3Conn();
        FAIL() << "open of a missing folder succeeded";
    }
    catch (const CError& e)
    {
        EXPECT_EQ(e.m_nFirstLevelCode, 3);
        EXPECT_EQ(e.m_nSecondLevelCode, SQLITE_CANTOPEN);
        EXPECT_FALSE(e.m_strMessage.empty());
    }
    // The failed open is remembered: later calls neither throw nor try their luck with a null
    // database, and statements simply return false.
    EXPECT_NO_THROW(CBaseProcess::GetSQLite3Conn());
    EXPECT_FALSE(CBaseProcess::IsConnectDB());
    EXPECT_FALSE(CBaseProcess::Execute("SELECT 1;"));
    CSQLite3Recordset rs;
    EXPECT_FALSE(CBaseProcess::Execute("SELECT 1;", rs));
    EXPECT_TRUE(rs.m_bEOF);
    // The start value 5 shows that the key is really overwritten with -1, so a caller cannot take
    // a stale number for a new key.
    unsigned int key = 5;
    EXPECT_FALSE(CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Group (Name) VALUES (?) RETURNING LSH;", {"g"}, key));
    EXPECT_EQ(key, static_cast<unsigned int>(-1));
}

TEST(ErrorRule, ThrownWithoutSinkAndTakenBySink)
{
    TempDb db;
    // Without a sink: CError(3, message, extended code).
    try
    {
        // The unknown table makes the statement fail while it is prepared. SQLite names the table
        // in its message, which the check on m_strMessage relies on.
        CBaseProcess::Execute("INSERT INTO TInfo_Missing VALUES (?);", {1});
        FAIL();
    }
    catch (const CError& e)
    {
        EXPECT_EQ(e.m_nFirstLevelCode, 3);
        EXPECT_EQ(e.m_nSecondLevelCode, SQLITE_ERROR);
        EXPECT_NE(e.m_strMessage.find("TInfo_Missing"), std::string::npos);
    }
    CSQLite3Recordset rs;
    EXPECT_THROW(CBaseProcess::Execute("SELECT * FROM TInfo_Missing;", rs), CError);
    EXPECT_THROW(CBaseProcess::Execute("DROP TABLE TInfo_Missing;"), CError);

    // With a sink: false, the sink has it, nothing ran.
    TakingSink sink;
    EXPECT_FALSE(CBaseProcess::Execute("INSERT INTO TInfo_Missing VALUES (?);", {1}));
    EXPECT_FALSE(CBaseProcess::Execute("SELECT * FROM TInfo_Missing;", rs));
    EXPECT_TRUE(rs.m_bEOF);
    // Only the two failures after the sink was built are counted; the three before it were thrown
    // and never reached it.
    ASSERT_EQ(sink.m_errors.size(), 2u);
    EXPECT_EQ(sink.m_errors[0].m_nFirstLevelCode, 3);
    EXPECT_TRUE(CBaseProcess::Execute("SELECT 1;"));
}

TEST(ErrorRule, StepFailuresFollowTheRule)
{
    TempDb db;
    // Yields 1, 2 and then an error: abs() of the smallest 64-bit integer has no positive
    // counterpart and SQLite reports an overflow. The statement prepares without fault, so the
    // failure comes from a step and not from Execute.
    const char* sql = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3) "
                      "SELECT CASE WHEN x = 3 THEN abs(-9223372036854775807 - 1) ELSE x END FROM c;";
    {
        CSQLite3Recordset rs;
        ASSERT_TRUE(CBaseProcess::Execute(sql, rs));
        // Execute already stands on the first row, so this call moves to 2 and the next one meets
        // the overflow.
        rs.Next();
        EXPECT_THROW(rs.Next(), CError);
        EXPECT_TRUE(rs.m_bEOF);
    }
    TakingSink sink;
    CSQLite3Recordset rs;
    ASSERT_TRUE(CBaseProcess::Execute(sql, rs));
    int rows = 0;
    // The failed step must set m_bEOF, otherwise this loop would never end once a sink swallows
    // the error. Rows 1 and 2 are counted, the third step is not.
    while (!rs.m_bEOF)
    {
        ++rows;
        rs.Next();
    }
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(sink.m_errors.size(), 1u);
    EXPECT_EQ(sink.m_errors[0].m_nFirstLevelCode, 3);
}

TEST(KeyReadBack, NewKeyOrMinusOne)
{
    TempDb db;
    const std::string insert = "INSERT INTO TInfo_Group (Name, GroupIndex) VALUES (?, ?) RETURNING LSH;";
    unsigned int k1 = 0, k2 = 0, k3 = 0;
    EXPECT_TRUE(CBaseProcess::ExecuteInsert(insert, {"a", ""}, k1));
    EXPECT_TRUE(CBaseProcess::ExecuteInsert(insert, {"b", ""}, k2));
    EXPECT_EQ(k2, k1 + 1);
    // Removes the highest key on purpose. A plain SQLite rowid would hand out the highest key plus
    // one and so repeat it; with keys 1 and 2 and 2 deleted, the next must be 3.
    CBaseProcess::Execute("DELETE FROM TInfo_Group WHERE LSH = ?;", {k2});
    EXPECT_TRUE(CBaseProcess::ExecuteInsert(insert, {"c", ""}, k3));
    EXPECT_EQ(k3, k2 + 1) << "a deleted key was given again";

    // A failing insert: thrown without a sink (key untouched), -1 with one;
    // never the key of another row.
    const std::string bad = "INSERT INTO TInfo_Group (LSH, Name) VALUES (?, ?) RETURNING LSH;";
    unsigned int key = 77;
    // k1 still belongs to row "a", so inserting it again breaks the uniqueness of the key. The
    // exception leaves before the key is assigned, hence 77 stays.
    EXPECT_THROW(CBaseProcess::ExecuteInsert(bad, {k1, "dup"}, key), CError);
    EXPECT_EQ(key, 77u);
    TakingSink sink;
    EXPECT_FALSE(CBaseProcess::ExecuteInsert(bad, {k1, "dup"}, key));
    EXPECT_EQ(key, static_cast<unsigned int>(-1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 2);
}

TEST(KeyReadBack, ConcurrentInsertsEachGetTheirOwnKey)
{
    TempDb db;
    const int threads = 4, perThread = 50;
    std::vector<std::future<std::vector<std::pair<std::string, unsigned int>>>> results;
    for (int t = 0; t < threads; ++t)
        results.push_back(std::async(std::launch::async, [t] {
            std::vector<std::pair<std::string, unsigned int>> mine;
            for (int i = 0; i < perThread; ++i)
            {
                // The name tells thread and turn, such as "2-17", and is unique. Looking a row up
                // by its returned key therefore shows whether the key came from that very insert
                // or from another thread's.
                std::string name = std::to_string(t) + "-" + std::to_string(i);
                unsigned int key = 0;
                CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Group (Name) VALUES (?) RETURNING LSH;", {name}, key);
                mine.emplace_back(name, key);
            }
            return mine;
        }));
    for (auto& f : results)
        for (const auto& [name, key] : f.get())
        {
            CSQLite3Recordset rs;
            CBaseProcess::Execute("SELECT Name FROM TInfo_Group WHERE LSH = ?;", rs, {key});
            ASSERT_FALSE(rs.m_bEOF);
            EXPECT_EQ(rs.GetString(0), name);
        }
}

TEST(TransactionGuard, CommitKeepsAndEveryOtherEndRollsBack)
{
    TempDb db;
    {
        // Commit ends the transaction, so IsActive turns false and the destructor has nothing left
        // to undo.
        CTransactionGuard trans;
        EXPECT_TRUE(trans.IsActive());
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"kept"});
        EXPECT_TRUE(trans.Commit());
        EXPECT_FALSE(trans.IsActive());
    }
    {
        // Ends without Commit, so the destructor rolls "left" back.
        CTransactionGuard trans;
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"left"});
    }
    try
    {
        CTransactionGuard trans;
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"thrown"});
        // No sink is registered, so this throws past the Commit. Unwinding destroys the guard, and
        // with it "thrown", before the handler is entered.
        CBaseProcess::Execute("INSERT INTO TInfo_Missing VALUES (1);");
        trans.Commit();
    }
    catch (const CError&)
    {
    }
    {
        CTransactionGuard trans;
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"rolled"});
        trans.Rollback();
        EXPECT_FALSE(trans.Commit());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 1);
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());
}

TEST(TransactionGuard, JoinedGuardWithoutCommitUndoesTheWhole)
{
    TempDb db;
    {
        CTransactionGuard outer;
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"outer"});
        {
            // A second guard on the same thread joins the open transaction. Its Commit only agrees
            // to the work; the outer guard stays active and makes the real commit.
            CTransactionGuard inner;
            CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"inner"});
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(outer.IsActive());
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 2);
    {
        CTransactionGuard outer;
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"outer2"});
        {
            // Leaving without Commit condemns the shared transaction, so the outer Commit below
            // returns false and "outer2" is lost too. The count stays at 2.
            CTransactionGuard inner;
        }
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 2);
}

TEST(TransactionGuard, FailureTakenBySinkRefusesTheCommit)
{
    TempDb db;
    TakingSink sink;
    // A failure before the guard is not part of its work.
    EXPECT_FALSE(CBaseProcess::Execute("INSERT INTO TInfo_Missing VALUES (1);"));
    {
        CTransactionGuard trans;
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"whole"});
        EXPECT_TRUE(trans.Commit());
    }
    // Fails on its very first row. Execute with a recordset already steps to that row, so the case
    // below needs no call to Next.
    const char* stepFails = "SELECT CASE WHEN x = 1 THEN abs(-9223372036854775807 - 1) END FROM (SELECT 1 AS x);";
    struct Case
    {
        const char* name;
        bool nested;
        std::function<void()> failure;
    };
    const Case cases[] = {
        {"statement", false, [] { CBaseProcess::Execute("INSERT INTO TInfo_Missing VALUES (1);"); }},
        {"key read-back", false,
         [] {
             unsigned int key = 0;
             // Key 1 is taken by "whole", the first row of the fresh table, so this insert fails
             // as a duplicate.
             CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Group (LSH, Name) VALUES (1, 'dup') RETURNING LSH;", {},
                                         key);
         }},
        {"cursor step", false,
         [stepFails] {
             CSQLite3Recordset rs;
             CBaseProcess::Execute(stepFails, rs);
         }},
        {"inside a joined guard", true, [] { CBaseProcess::Execute("INSERT INTO TInfo_Missing VALUES (1);"); }},
    };
    for (const Case& c : cases)
    {
        // The sink keeps the errors of all cases, so each case compares with the count at its own
        // start.
        const size_t errorsBefore = sink.m_errors.size();
        CTransactionGuard trans;
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"part"});
        if (c.nested)
        {
            CTransactionGuard inner;
            c.failure();
            EXPECT_FALSE(inner.Commit()) << c.name;
        }
        else
            c.failure();
        // A statement after the failure must not clear the mark: the commit below is still
        // refused, and "part" and "after" both go. Only "whole" remains after each case.
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"after"});
        EXPECT_GT(sink.m_errors.size(), errorsBefore) << c.name;
        EXPECT_FALSE(trans.Commit()) << c.name;
        EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction()) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 1) << c.name;
    }
    // The refusal belongs to that transaction only.
    CTransactionGuard next;
    CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"next"});
    EXPECT_TRUE(next.Commit());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 2);
}

TEST(TransactionGuard, WorkOfAGuardThatCouldNotBeginIsRefused)
{
    TempDb db;
    TakingSink sink;
    // Opens the shared connection before the lock is taken, so that the guard's BEGIN is what
    // meets the lock and not the opening.
    CBaseProcess::GetSQLite3Conn();
    // Another process holds the write lock, so BEGIN IMMEDIATE fails at once.
    sqlite3* pOther = nullptr;
    // A separate raw handle on the same file competes for SQLite's write lock just as another
    // process would.
    ASSERT_EQ(sqlite3_open(db.Path().c_str(), &pOther), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        CTransactionGuard trans;
        EXPECT_FALSE(trans.IsActive());
        const size_t errorsAfterBegin = sink.m_errors.size();
        EXPECT_GT(errorsAfterBegin, 0u);
        // Each statement is refused instead of committing on its own once the
        // other writer lets go.
        sqlite3_exec(pOther, "COMMIT;", nullptr, nullptr, nullptr);
        // The lock is free by now, so these inserts could succeed by themselves. They must be
        // reported as errors instead, or half of a unit of work could be stored without its
        // transaction.
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"first"});
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"second"});
        EXPECT_GT(sink.m_errors.size(), errorsAfterBegin);
        EXPECT_FALSE(trans.Commit());
    }
    sqlite3_close(pOther);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 0);
    // The next guard works as usual.
    CTransactionGuard next;
    CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"next"});
    EXPECT_TRUE(next.Commit());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 1);
}

TEST(TransactionGuard, OtherThreadsWaitInsteadOfJoining)
{
    TempDb db;
    std::atomic<bool> otherDone{false};
    // Declared outside the block because the future of std::async waits for its task when
    // destroyed. Declared after the guard inside the block, it would wait for a thread that itself
    // waits for the guard.
    std::future<void> other;
    {
        CTransactionGuard trans;
        CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"mine"});
        other = std::async(std::launch::async, [&] {
            CBaseProcess::Execute("INSERT INTO TInfo_Group (Name) VALUES (?);", {"other"});
            otherDone = true;
        });
        // The other thread cannot finish while the transaction is open.
        EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        EXPECT_FALSE(otherDone);
        // Removes "mine" and lets the other thread go on. Had its insert joined this transaction,
        // "other" would have vanished as well.
        trans.Rollback();
    }
    other.get();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT Name FROM TInfo_Group;", rs);
    ASSERT_FALSE(rs.m_bEOF);
    EXPECT_EQ(rs.GetString(0), "other");
    rs.Next();
    EXPECT_TRUE(rs.m_bEOF);
}

TEST(StringConversion, CastAndParse)
{
    EXPECT_EQ(StringCast(0.5), "0.5");
    EXPECT_EQ(StringCast(-7), "-7");
    // Numbers are written with six significant digits, as streams do by default, so large doubles
    // change to exponent form.
    EXPECT_EQ(StringCast(15000000.0), "1.5e+07");
    EXPECT_EQ(StringCast(4294967295u), "4294967295");
    enum Kind { A = 3 };
    EXPECT_EQ(StringCast(A), "3");

    EXPECT_EQ(ConvertFromString<unsigned short>(" 42abc"), 42);
    EXPECT_EQ(ConvertFromString<unsigned short>("abc"), 0);
    // A value out of range gives 0 and does not wrap: 70000 would otherwise become 4464, and -1
    // below would become 65535.
    EXPECT_EQ(ConvertFromString<unsigned short>("70000"), 0);
    EXPECT_EQ(ConvertFromString<unsigned short>("-1"), 0);
    EXPECT_EQ(ConvertFromString<int>(" -12x"), -12);
    EXPECT_EQ(ConvertFromString<std::string>(" a b"), "a");
    EXPECT_EQ(ConvertFromString<std::string>(""), "");

    std::vector<std::string> parts{"old"};
    // Old content is cleared first, and the empty parts between and after separators are dropped,
    // so four separators here leave three parts.
    StringToArray(parts, "1..2.3.", '.');
    EXPECT_EQ(parts, (std::vector<std::string>{"1", "2", "3"}));
    StringToArray(parts, "", '.');
    EXPECT_TRUE(parts.empty());
    std::vector<int> numbers;
    // Empty parts are skipped, but "x1" is a part that holds no leading number and so is kept as
    // 0.
    StringToArray(numbers, ",20,1000,x1,", ',');
    EXPECT_EQ(numbers, (std::vector<int>{20, 1000, 0}));
}

TEST(TimeTexts, PlaceholderAndRoundTrip)
{
    TempDb db;
    EXPECT_EQ(FormatDateTime(-1), "0000-00-00 00:00:00");
    EXPECT_EQ(FormatTimeOfDay(-5), "00:00:00");
    EXPECT_EQ(FormatDateTime(1400000000).size(), 19u);
    // -1 travels through the all-zero placeholder and must come back as -1, while 0 is a real time
    // and must stay distinct from it.
    const long times[] = {-1, 0, 1400000000};
    for (long t : times)
    {
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT ?;", rs, {FormatDateTime(t)});
        EXPECT_EQ(rs.GetDateTime(0), t);
    }
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT ?;", rs, {FormatTimeOfDay(1400000000)});
    // A time of day has no date, so the two values are compared as formatted text and not as
    // seconds since the epoch.
    EXPECT_EQ(FormatTimeOfDay(rs.GetTime(0)), FormatTimeOfDay(1400000000));
}

TEST(Fields, CopyCutsAndTerminates)
{
    // Five bytes hold four characters and the terminator, so "abcdefgh" is cut to "abcd".
    char field[5];
    CopyToField(field, "abcdefgh");
    EXPECT_STREQ(field, "abcd");
    CopyToField(field, "");
    EXPECT_STREQ(field, "");
}
