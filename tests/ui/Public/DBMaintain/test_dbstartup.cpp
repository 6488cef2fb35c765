// The database files at start-up: which file becomes the main database, the
// upgrade through the database tool, the resource database and the repair.
#include <algorithm>
#include <atomic>
#include <functional>

#include "ProgramDirFixture.h"
#include "module/LogCapture.h"
#include "ui/Public/DBMaintain/DBImportThread.h"
#include "ui/Public/DBMaintain/DBProcess.h"
#include "ui/Public/DBMaintain/DBStartup.h"

namespace {

using DBMaintain::PrepareDatabaseFiles;
using DBMaintain::StartupResult;

// Lays out database files in the temporary program directory, runs PrepareDatabaseFiles or one of
// the import and repair calls, and reads back the files that remain, their modes and contents, and
// the returned errors and notices. A group name written by MakeDB shows which file a database came
// from. LeaveCrashedWriter adds the journal or log of an interrupted writer. The repair tests
// damage the main database and run RepairDBDiskImage; the rebuilt file takes effect only at a
// later PrepareDatabaseFiles call. Tests with a table of cases rebuild the directory for each row,
// so no row depends on another.
class DBStartupTest : public ProgramDirFixture
{
};

// What a crash inside a transaction leaves beside the database: a hot
// rollback journal (the writer's cache spilled into the file before the
// crash), or a write-ahead log with committed frames and its index. The
// writer works on a copy whose files are copied over the database while its
// connection is still open.
enum class CrashKind
{
    // The transaction was never committed, so the next writable open has to undo it and its rows
    // do not count as data.
    RollbackJournal,
    // The rows are committed but stand only in the log, so a file parted from its log loses them.
    WriteAheadLog
};

// Leaves db together with the side files of a writer that inserted the given number of groups. The
// database must exist already, and a failed assertion returns from this helper only, not from the
// calling test.
void LeaveCrashedWriter(const std::string& db, CrashKind kind, int rows)
{
    const std::string work = db + ".crash";
    fs::copy_file(db, work);
    sqlite3* pDB = nullptr;
    ASSERT_EQ(sqlite3_open(work.c_str(), &pDB), SQLITE_OK);
    // Without automatic checkpoints the inserted rows stay in the "-wal" file instead of moving
    // into the database. In the other mode a cache of two pages makes SQLite write changed pages
    // into the file before any commit, and BEGIN without COMMIT keeps the journal hot.
    std::string sql = kind == CrashKind::WriteAheadLog ? "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                                       : "PRAGMA cache_size = 2; BEGIN;";
    // The padding of 200 characters makes 500 rows take more than 100 KB, far more than two cached
    // pages, so the spill really happens. In WAL mode there is no BEGIN, so each insert is a
    // committed transaction of its own.
    for (int i = 0; i < rows; ++i)
        sql += "INSERT INTO TInfo_Group (Name) VALUES ('crashed " + std::to_string(i) + std::string(200, 'c') + "');";
    ASSERT_EQ(sqlite3_exec(pDB, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // The empty suffix stands for the database file itself, which has to be copied together with
    // its side files to form one consistent crash state.
    const std::vector<std::string> suffixes =
        kind == CrashKind::WriteAheadLog ? std::vector<std::string>{"", "-wal", "-shm"} : std::vector<std::string>{"", "-journal"};
    for (const std::string& suffix : suffixes)
    {
        ASSERT_TRUE(fs::exists(work + suffix)) << suffix;
        fs::copy_file(work + suffix, db + suffix, fs::copy_options::overwrite_existing);
    }
    // Closing comes after the copying because it cleans up: it rolls the open transaction back, or
    // checkpoints the log, and removes the side files. Copies made after it would show no crash.
    sqlite3_close(pDB);
    // Closing may already have removed the side files; fs::remove just returns false for a path
    // that is absent.
    for (const std::string& suffix : suffixes)
        fs::remove(work + suffix);
}

TEST_F(DBStartupTest, DecisionTable)
{
    struct Case
    {
        const char* what;
        // Runs on a fresh directory that holds only the template, the tool and "Setup.xml", before
        // the start under test.
        std::function<void(DBStartupTest&)> setup;
        bool ok;
        const char* error;
        const char* mainMarker; // group name in the main database afterwards
        // May be null when the result, the error text and the marker already say enough.
        std::function<void(DBStartupTest&, const StartupResult&)> check;
    };
    const std::vector<Case> cases = {
        {"fresh installation", [](DBStartupTest&) {}, true, "", "<none>",
         [](DBStartupTest& t, const StartupResult& r) {
             EXPECT_EQ(Mode(t.Main()), 0600u);
             EXPECT_EQ(t.Version(t.Main()), "100020000");
             EXPECT_TRUE(r.lstNotices.isEmpty());
         }},
        {"missing main, prepared waits", [](DBStartupTest& t) { MakeDB(t.Prepared(), kBenchVersion, "prepared"); },
         true, "", "prepared",
         [](DBStartupTest& t, const StartupResult&) {
             // The prepared file is used up by the installation, otherwise the following start
             // would install it again.
             EXPECT_FALSE(fs::exists(t.Prepared()));
             EXPECT_EQ(Mode(t.Main()), 0600u);
         }},
        {"missing main, unreadable prepared: the template instead",
         [](DBStartupTest& t) { WriteText(t.Prepared(), "partial"); }, true, "", "<none>",
         [](DBStartupTest& t, const StartupResult&) {
             EXPECT_EQ(t.Version(t.Main()), "100020000");
             EXPECT_FALSE(fs::exists(t.Prepared()));
         }},
        {"nothing at all", [](DBStartupTest& t) { fs::remove(t.Bench()); }, false,
         "Failed to copy benchmark database, benchmark database is not existed.", "<none>",
         [](DBStartupTest& t, const StartupResult&) { EXPECT_FALSE(fs::exists(t.Main())); }},
        {"unreadable main is set aside", [](DBStartupTest& t) { WriteText(t.Main(), "not a database"); }, true, "",
         "<none>",
         [](DBStartupTest& t, const StartupResult& r) {
             // The rest of the name after this prefix is not fixed here, so the file is looked up
             // by prefix and must be the only match.
             const std::vector<std::string> aside = t.Files("VovUzo.db.unreadable.");
             ASSERT_EQ(aside.size(), 1u);
             EXPECT_EQ(ReadText(t.P(aside[0])), "not a database");
             EXPECT_EQ(t.Version(t.Main()), "100020000");
             ASSERT_EQ(r.lstNotices.size(), 1);
             // The notice has to name the file that was set aside, so that the user can find the
             // old data.
             EXPECT_TRUE(r.lstNotices[0].contains(QString::fromStdString(aside[0])));
         }},
        {"equal version", [](DBStartupTest& t) { MakeDB(t.Main(), kBenchVersion, "mine"); }, true, "", "mine",
         nullptr},
        {"newer main", [](DBStartupTest& t) { MakeDB(t.Main(), 100030000, "mine"); }, true, "", "mine", nullptr},
        {"prepared replaces the main database",
         [](DBStartupTest& t) {
             // Both files have the same version, so only the marker can tell which one ended up as
             // the main database.
             MakeDB(t.Main(), kBenchVersion, "mine");
             MakeDB(t.Prepared(), kBenchVersion, "prepared");
         },
         true, "", "prepared",
         [](DBStartupTest& t, const StartupResult&) { EXPECT_FALSE(fs::exists(t.Prepared())); }},
        {"unreadable prepared is deleted",
         [](DBStartupTest& t) {
             MakeDB(t.Main(), kBenchVersion, "mine");
             WriteText(t.Prepared(), "partial");
         },
         true, "", "mine",
         [](DBStartupTest& t, const StartupResult&) { EXPECT_FALSE(fs::exists(t.Prepared())); }},
        {"prepared of another version stays",
         [](DBStartupTest& t) {
             // The prepared file is 100010000 while the main database and the template are
             // 100020000. It is neither installed nor deleted.
             MakeDB(t.Main(), kBenchVersion, "mine");
             MakeDB(t.Prepared(), 100010000, "prepared");
         },
         true, "", "mine",
         [](DBStartupTest& t, const StartupResult&) { EXPECT_EQ(Marker(t.Prepared()), "prepared"); }},
        {"unreadable template is kept",
         [](DBStartupTest& t) {
             // A readable main database is enough for a successful start; the damaged template
             // must not make it fail and is not deleted as an unreadable prepared file would be.
             MakeDB(t.Main(), kBenchVersion, "mine");
             WriteText(t.Bench(), "damaged template");
         },
         true, "", "mine",
         [](DBStartupTest& t, const StartupResult&) { EXPECT_EQ(ReadText(t.Bench()), "damaged template"); }},
        {"older main is upgraded", [](DBStartupTest& t) { MakeDB(t.Main(), 100010000, "mine"); }, true, "", "mine",
         [](DBStartupTest& t, const StartupResult&) {
             // The upgrade runs the real tool that SetUp linked into the program directory. The
             // marker "mine" shows that the data came along and not just the version number.
             EXPECT_EQ(t.Version(t.Main()), "100020000");
             // The file before the upgrade is kept under its old version: 100010000 appears in the
             // name as 1.0.1.0.
             EXPECT_EQ(t.Version(t.P("VovUzo.db.1.0.1.0.bak")), "100010000");
             EXPECT_FALSE(fs::exists(t.Prepared()));
         }},
        {"upgrade keeps an earlier backup of the same version",
         [](DBStartupTest& t) {
             MakeDB(t.Main(), 100010000, "mine");
             WriteText(t.P("VovUzo.db.1.0.1.0.bak"), "earlier");
         },
         true, "", "mine",
         [](DBStartupTest& t, const StartupResult&) {
             EXPECT_EQ(ReadText(t.P("VovUzo.db.1.0.1.0.bak")), "earlier");
             EXPECT_EQ(Marker(t.P("VovUzo.db.1.0.1.0-1.bak")), "mine");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp once for the whole test. Tearing down first
        // removes that directory, or the one of the previous row, and SetUp also restores the
        // tool, the shell and the time-out. The last directory is left to the framework's own
        // TearDown.
        TearDown();
        SetUp();
        c.setup(*this);
        const StartupResult r = PrepareDatabaseFiles();
        EXPECT_EQ(r.bOk, c.ok);
        EXPECT_EQ(r.strError.toStdString(), c.error);
        EXPECT_EQ(Marker(Main()), c.mainMarker);
        // An empty std::function converts to false; calling it would throw.
        if (c.check)
            c.check(*this, r);
    }
}

TEST_F(DBStartupTest, UpgradeOf101DatabaseRunsBehindTheCallersWait)
{
    MakeDB(Main(), 100010000, "lobby");
    // The rows are chosen for the conversions checked below. Streams 100 and 101 belong to
    // channels 10 and 11, both of device 1, so the two permissions of type 11 lead to the same
    // device. The clip size of 5000000000 does not fit into 32 bits.
    Exec(Main(), "INSERT INTO TInfo_Device (LSH, Name) VALUES (1, 'nvr');"
                 "INSERT INTO TInfo_Channel (LSH, DeviceLSH) VALUES (10, 1), (11, 1);"
                 "INSERT INTO TInfo_Stream (LSH, ChannelLSH) VALUES (100, 10), (101, 11);"
                 "INSERT INTO TInfo_UserPermission (UserLSH, StreamLSH, PermissionType) VALUES (1, 100, 11), "
                 "(1, 101, 11), (1, 100, 12);"
                 "INSERT INTO TLog_Operation (LogType) VALUES (20), (28), (45);"
                 "INSERT INTO TInfo_SnapshotFile (FileSize) VALUES (NULL);"
                 "INSERT INTO TInfo_ClipFile (FileSize) VALUES (5000000000);");
    int iRunnerCalls = 0;
    // Atomic because a functor connected without a receiver runs in the thread that emits the
    // signal, which may be the worker.
    std::atomic<int> iSignals(0);
    // The caller supplies the waiting: it gets the upgrade thread unstarted, and has to start it
    // and return only when it has finished, since the result is evaluated after that.
    const StartupResult r = PrepareDatabaseFiles([&](CUpdateZuzAduThread& thread) {
        ++iRunnerCalls;
        QObject::connect(&thread, &CBaseProcessThread::SignalStopThread, [&] { ++iSignals; });
        thread.start();
        thread.wait();
    });
    ASSERT_TRUE(r.bOk) << r.strError.toStdString();
    EXPECT_EQ(iRunnerCalls, 1);
    EXPECT_EQ(iSignals.load(), 1);
    EXPECT_EQ(Version(Main()), "100020000");
    EXPECT_EQ(Marker(Main()), "lobby");
    // Types 20 and 28 become 105 and 300, while 45 has no new number and stays. The inner ORDER BY
    // keeps the order of insertion.
    EXPECT_EQ(Query(Main(), "SELECT group_concat(LogType) FROM (SELECT LogType FROM TLog_Operation ORDER BY LSH)"),
              "105,300,45");
    // The two permissions of type 11 on streams 100 and 101 merge into one of type 101 on device
    // 1; type 12 stays without a device. IFNULL is needed because joining text with NULL gives
    // NULL, which group_concat would drop.
    EXPECT_EQ(Query(Main(), "SELECT group_concat(PermissionType || ':' || IFNULL(DeviceLSH, '-')) FROM "
                            "(SELECT * FROM TInfo_UserPermission ORDER BY PermissionType)"),
              "12:-,101:1");
    // A missing size becomes 0, and the large one below must come through without being cut to 32
    // bits.
    EXPECT_EQ(Query(Main(), "SELECT FileSize FROM TInfo_SnapshotFile"), "0");
    EXPECT_EQ(Query(Main(), "SELECT FileSize FROM TInfo_ClipFile"), "5000000000");
    EXPECT_EQ(Mode(Main()), 0600u);
    EXPECT_EQ(Marker(P("VovUzo.db.1.0.1.0.bak")), "lobby");

    // Upgraded once: the next start leaves it alone.
    iRunnerCalls = 0;
    // The main database now has the template's version, so the runner must not be called at all.
    EXPECT_TRUE(PrepareDatabaseFiles([&](CUpdateZuzAduThread& thread) {
                    ++iRunnerCalls;
                    thread.start();
                }).bOk);
    EXPECT_EQ(iRunnerCalls, 0);
}

TEST_F(DBStartupTest, FailedUpgradeStopsAndKeepsTheDatabase)
{
    MakeDB(Main(), 100010000, "mine");
    const std::string before = ReadText(Main());
    // The tool reports success with exit code 1, as the other scripts here show, so 2 is a failure
    // and has to appear in the error text.
    FakeTool("failing-tool", "exit 2");
    const StartupResult r = PrepareDatabaseFiles();
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.strError.toStdString(), "Failed to upgrade database, error code: 2");
    EXPECT_EQ(ReadText(Main()), before);
    EXPECT_FALSE(fs::exists(Prepared()));
    // The prefix covers names such as "VovUzo.db.1.0.1.0.bak": a failed upgrade leaves no backup
    // behind.
    EXPECT_TRUE(Files("VovUzo.db.1.").empty());
}

TEST_F(DBStartupTest, UpgradeWorksOnAnOwnerOnlyCopy)
{
    MakeDB(Main(), 100010000, "mine");
    // A copy that took over the template's mode would be readable by everyone, so 0644 here makes
    // such a slip visible.
    chmod(Bench().c_str(), 0644);
    // The tool records the mode of its target while it writes the data.
    FakeTool("mode-tool", "stat -c %a \"$4\" > \"$0.mode\"; exit 1");
    // The script ends with 1 and so counts as successful, although it writes no data into the
    // target.
    ASSERT_TRUE(PrepareDatabaseFiles().bOk);
    // The fourth argument of the tool is its target file. The mode is taken during the run because
    // setting it only afterwards would leave the data readable in between.
    EXPECT_EQ(ReadText(P("mode-tool.mode")), "600\n");
    EXPECT_EQ(Mode(Main()), 0600u);
    EXPECT_EQ(Mode(Bench()), 0644u);
}

TEST_F(DBStartupTest, PreparedResourceDatabase)
{
    struct Case
    {
        const char* what;
        // SQLite itself ignores case in table names, so "tmatrix" would answer the same queries;
        // the start-up check still demands the exact spelling.
        const char* table;
        bool inMaintainFolder;
        bool installed;
    } cases[] = {
        {"valid", "TMatrix", false, true},
        {"name differs in case", "tmatrix", false, false},
        {"inside the maintain folder", "TMatrix", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakeDB(Main(), kBenchVersion, "mine");
        Exec(P("ResourceSys.db"), "CREATE TABLE TMatrix (LSH INTEGER); INSERT INTO TMatrix VALUES (1);");
        // On Linux a backslash is an ordinary character in a file name. The second path is thus a
        // file in the program directory itself whose name begins with "maintain\", not a file in
        // the folder.
        const std::string prepared = c.inMaintainFolder ? P("maintain/ResourceSys_Back.db") : P("maintain\\ResourceSys_Back.db");
        Exec(prepared, std::string("CREATE TABLE ") + c.table + " (LSH INTEGER); INSERT INTO " + c.table + " VALUES (2);");
        ASSERT_TRUE(PrepareDatabaseFiles().bOk);
        // The old database holds 1 and the prepared one 2, so the value tells which file is in
        // place.
        EXPECT_EQ(Query(P("ResourceSys.db"), "SELECT LSH FROM TMatrix"), c.installed ? "2" : "1");
        // Installed or invalid, the prepared file is gone; one in the folder is not looked at.
        EXPECT_EQ(fs::exists(prepared), c.inMaintainFolder);
    }
}

TEST_F(DBStartupTest, ResourceImportWritesOnlyThePreparedFile)
{
    Exec(P("other.db"), "CREATE TABLE TMatrix (LSH INTEGER);");
    QString error;
    EXPECT_TRUE(TransportResource::ResourceProcess::IsDB(QString::fromStdString(P("other.db"))));
    ASSERT_TRUE(TransportResource::ResourceProcess::Import(error, QString::fromStdString(P("other.db"))));
    EXPECT_EQ(ReadText(P("maintain\\ResourceSys_Back.db")), ReadText(P("other.db")));
    // The import before this one succeeded and left a prepared file. The failed import must remove
    // it too, or the next start would install a database the user did not choose last.
    EXPECT_FALSE(TransportResource::ResourceProcess::Import(error, QString::fromStdString(P("missing.db"))));
    EXPECT_EQ(error.toStdString(), "Failed to import database, unable to copy database.");
    EXPECT_FALSE(fs::exists(P("maintain\\ResourceSys_Back.db")));
    {
        CLogCapture log;
        EXPECT_FALSE(TransportResource::ResourceProcess::IsDB(QString::fromStdString(P("missing.db"))));
        // The refusal says why.
        EXPECT_EQ(CLogCapture::Count(log.Text(), "[XUB][ResourceProcess::IsDB]Cannot read " + P("missing.db") + ": "), 1);
    }
    // Opening a missing path with SQLite's default flags creates an empty file; a mere check must
    // not do that.
    EXPECT_FALSE(fs::exists(P("missing.db")));
}

TEST_F(DBStartupTest, ImportIsNotMixedWithTheJournalOfAnEarlierPreparedFile)
{
    // A tool run stopped inside a transaction on the prepared file.
    MakeDB(Main(), kBenchVersion, "mine");
    MakeDB(Prepared(), kBenchVersion, "stopped");
    LeaveCrashedWriter(Prepared(), CrashKind::RollbackJournal, 500);
    MakeDB(P("theirs.db"), kBenchVersion, "theirs");

    QString error;
    // The new file takes the place of the stopped one. If the old journal stayed beside it, SQLite
    // would take it for a hot journal of the new file and write old pages over the imported data.
    ASSERT_TRUE(VovUzoProcess::Import(error, QString::fromStdString(P("theirs.db")))) << error.toStdString();
    EXPECT_FALSE(fs::exists(Prepared() + "-journal"));
    const StartupResult r = PrepareDatabaseFiles();
    ASSERT_TRUE(r.bOk) << r.strError.toStdString();
    EXPECT_EQ(Marker(Main()), "theirs");
    EXPECT_EQ(Query(Main(), "PRAGMA integrity_check"), "ok");
}

// A database whose index is damaged: queries through the index report a
// malformed disk image, the table rows are intact.
class DBRepairTest : public ProgramDirFixture
{
public:
    void MakeDamagedMain()
    {
        MakeDB(Main(), kBenchVersion, "mine");
        std::string sql = "BEGIN;";
        for (int i = 0; i < 300; ++i)
            sql += "INSERT INTO TLog_Operation (HappenTime, LogType, Content) VALUES ('2026-01-01 00:00:" +
                   std::to_string(i % 60) + "', 1, '" + std::string(40, 'a' + i % 26) + "');";
        Exec(Main(), sql + "COMMIT;");
        // The root page is found through the schema table because its number depends on the order
        // in which the schema creates its tables and indexes.
        const int page = std::stoi(Query(Main(), "SELECT rootpage FROM sqlite_master WHERE name = 'IX_LogOperation_Time'"));
        const int pageSize = std::stoi(Query(Main(), "PRAGMA page_size"));
        std::fstream f(Main(), std::ios::in | std::ios::out | std::ios::binary);
        // Pages count from 1, so page 5 with 4096 bytes per page would begin at offset 16384. The
        // first byte of a b-tree page is its type.
        f.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
        f.put('\x01'); // no valid b-tree page type
        // The change must be in the file before the connection below reads it.
        f.close();
        sqlite3* pDB = nullptr;
        sqlite3_open(Main().c_str(), &pDB);
        // Proves that the damage is met: the range on HappenTime is answered through the index.
        // Without this check the repair tests could pass on a healthy file.
        ASSERT_EQ(sqlite3_exec(pDB, "SELECT COUNT(*) FROM TLog_Operation WHERE HappenTime > '2025'", nullptr, nullptr,
                               nullptr),
                  SQLITE_CORRUPT);
        sqlite3_close(pDB);
    }
};

TEST_F(DBRepairTest, RebuiltDatabaseIsInstalledAtNextStart)
{
    MakeDamagedMain();
    const std::string damaged = ReadText(Main());
    QString error;
    ASSERT_TRUE(VovUzoProcess::RepairDBDiskImage(error)) << error.toStdString();
    const std::string rebuilt = P(VovUzoProcess::strRepairDBName);
    EXPECT_EQ(Query(rebuilt, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Mode(rebuilt), 0600u);
    // The dump script is only an intermediate step and would hold all the data as plain text.
    EXPECT_FALSE(fs::exists(P(VovUzoProcess::strRepairScript)));
    EXPECT_EQ(ReadText(Main()), damaged) << "the repair itself does not touch the main database";

    const StartupResult r = PrepareDatabaseFiles();
    ASSERT_TRUE(r.bOk) << r.strError.toStdString();
    // The same condition that failed on the damaged file now finds all 300 rows through the
    // rebuilt index.
    EXPECT_EQ(Query(Main(), "SELECT COUNT(*) FROM TLog_Operation WHERE HappenTime > '2025'"), "300");
    EXPECT_EQ(Marker(Main()), "mine");
    EXPECT_EQ(Mode(Main()), 0600u);
    EXPECT_FALSE(fs::exists(rebuilt));
    const std::vector<std::string> aside = Files("VovUzo.db.damaged.");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(P(aside[0])), damaged);
    EXPECT_EQ(r.lstNotices.size(), 1);
}

TEST_F(DBRepairTest, CrashedWriterOfTheDamagedFileStaysWithItWhenTheRebuiltOneIsInstalled)
{
    const struct
    {
        const char* what;
        CrashKind kind;
        // Listed in alphabetical order, because Files returns sorted names and the lists are
        // compared as a whole.
        std::vector<std::string> companions;
        // MakeDB adds one group. The 500 rows of the open transaction are rolled back, which
        // leaves 1; the 500 committed in the log count, which gives 501.
        int damagedGroups; // groups in the kept copy, read with its companions
    } cases[] = {
        {"hot rollback journal", CrashKind::RollbackJournal, {"-journal"}, 1},
        {"write-ahead log", CrashKind::WriteAheadLog, {"-shm", "-wal"}, 501},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakeDamagedMain();
        QString error;
        ASSERT_TRUE(VovUzoProcess::RepairDBDiskImage(error)) << error.toStdString();
        // The client goes on with the damaged file until it is ended inside a write.
        LeaveCrashedWriter(Main(), c.kind, 500);

        const StartupResult r = PrepareDatabaseFiles();
        ASSERT_TRUE(r.bOk) << r.strError.toStdString();
        EXPECT_EQ(Query(Main(), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Query(Main(), "SELECT COUNT(*) FROM TLog_Operation WHERE HappenTime > '2025'"), "300");
        // A journal or log left beside the main database would be applied to the rebuilt file and
        // change this count or damage the file.
        EXPECT_EQ(Query(Main(), "SELECT COUNT(*) FROM TInfo_Group"), "1");
        EXPECT_EQ(Marker(Main()), "mine");
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(fs::exists(Main() + suffix)) << suffix;

        // The kept copy moved with its journal or log, so it still reads as it was.
        const std::vector<std::string> aside = Files("VovUzo.db.damaged.");
        ASSERT_FALSE(aside.empty());
        // The plain name sorts before the same name with a suffix, so the first entry is the
        // database itself.
        std::vector<std::string> expected{aside[0]};
        for (const std::string& suffix : c.companions)
            expected.push_back(aside[0] + suffix);
        EXPECT_EQ(aside, expected);
        // Read for writing, as the client would: a hot journal is rolled back first.
        sqlite3* pDB = nullptr;
        ASSERT_EQ(sqlite3_open_v2(P(aside[0]).c_str(), &pDB, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt* pStmt = nullptr;
        // Reads the group table only, so the damaged index on the operation log does not get in
        // the way.
        if (sqlite3_prepare_v2(pDB, "SELECT COUNT(*) FROM TInfo_Group", -1, &pStmt, nullptr) == SQLITE_OK &&
            sqlite3_step(pStmt) == SQLITE_ROW)
            EXPECT_EQ(sqlite3_column_int(pStmt, 0), c.damagedGroups);
        else
            ADD_FAILURE() << sqlite3_errmsg(pDB);
        sqlite3_finalize(pStmt);
        sqlite3_close(pDB);
    }
}

TEST_F(DBRepairTest, FailuresAreReported)
{
    struct Case
    {
        const char* what;
        std::function<void(DBRepairTest&)> setup;
        const char* errorStart;
    } cases[] = {
        {"shell missing",
         [](DBRepairTest& t) {
             t.MakeDamagedMain();
             DBMaintain::SetSQLiteShell(QString::fromStdString(t.P("no-such-shell")));
         },
         "Requires the application to repair a database."},
        {"not a database at all", [](DBRepairTest& t) { WriteText(t.Main(), std::string(8192, 'x')); },
         "Failed to repair the database, "},
        {"shell hangs",
         [](DBRepairTest& t) {
             t.MakeDamagedMain();
             // With exec the sleep replaces the script's shell, so ending the started process ends
             // the sleep too.
             std::ofstream(t.P("slow-shell")) << "#!/bin/sh\nexec sleep 30\n";
             chmod(t.P("slow-shell").c_str(), 0755);
             DBMaintain::SetSQLiteShell(QString::fromStdString(t.P("slow-shell")));
             DBMaintain::SetProcessTimeoutMs(300);
         },
         "Failed to repair the database, the database could not be dumped"},
        {"dump that rebuilds nothing usable",
         [](DBRepairTest& t) {
             t.MakeDamagedMain();
             // The table pages themselves are damaged: the dump ends in a rollback.
             const int page = std::stoi(t.Query(t.Main(), "SELECT rootpage FROM sqlite_master WHERE name = 'TCfg_SystemParam'"));
             std::fstream f(t.Main(), std::ios::in | std::ios::out | std::ios::binary);
             // The offset holds for pages of 4096 bytes; MakeDamagedMain asks the database for the
             // size instead.
             f.seekp(static_cast<std::streamoff>(page - 1) * 4096);
             f.put('\x01');
         },
         "Failed to repair the database, the rebuilt database is not valid."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.setup(*this);
        QString error;
        EXPECT_FALSE(VovUzoProcess::RepairDBDiskImage(error));
        // Searching backwards from position 0 can match only at the start, so this compares the
        // beginning of the text and allows further details after it.
        EXPECT_EQ(error.toStdString().rfind(c.errorStart, 0), 0u) << error.toStdString();
        // A leftover rebuilt file would be taken up by the next start.
        EXPECT_FALSE(fs::exists(P(VovUzoProcess::strRepairDBName)));
    }
}

} // namespace
