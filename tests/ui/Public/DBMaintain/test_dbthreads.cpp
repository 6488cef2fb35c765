// Import and export of the client configuration on worker threads, and the
// runs of the database tool behind them.
#include <zip.h>

#include <QElapsedTimer>
#include <atomic>
#include <thread>

#include "ProgramDirFixture.h"
#include "module/InfoMgr/DataProcess/SQLite3.h"
#include "ui/Public/DBMaintain/DBImportThread.h"
#include "ui/Public/DBMaintain/DBProcess.h"

namespace {

// Runs the import and export threads and the direct import call against real files, and checks the
// error text, the prepared database and the folders afterwards. Run starts a thread, waits for it
// and checks that it signals its end exactly once. Sources and archives lie in a "user" folder
// apart from the program files, so UserFolderExtras can spot temporary folders left there. Imports
// write the prepared files and leave the running main database alone; scripts take the place of
// the database tool where a test needs it to fail, hang or leave a trace.
class DBThreadTest : public ProgramDirFixture
{
public:
    // The base class must run first, since it creates the directory and the template.
    void SetUp() override
    {
        ProgramDirFixture::SetUp();
        fs::create_directory(m_dir / "user");
        MakeDB(Main(), kBenchVersion, "running");
    }
    std::string U(const std::string& name) const { return (m_dir / "user" / name).string(); }
    static QString Q(const std::string& s) { return QString::fromStdString(s); }

    // Runs the thread as the shell does and returns its error text ("" on success).
    static std::string Run(CBaseProcessThread& thread)
    {
        // The functor has no receiver object, so it can run in the worker thread; hence the atomic
        // counter.
        std::atomic<int> iSignals(0);
        QObject::connect(&thread, &CBaseProcessThread::SignalStopThread, [&] { ++iSignals; });
        thread.start();
        thread.wait();
        EXPECT_EQ(iSignals.load(), 1);
        // Success and error text must agree: a successful thread has no text, a failed one always
        // gives a reason.
        if (thread.IsSuccess())
            EXPECT_TRUE(thread.GetError().isEmpty());
        else
            EXPECT_FALSE(thread.GetError().isEmpty());
        return thread.IsSuccess() ? std::string() : thread.GetError().toStdString();
    }
    // Each pair is the entry name in the archive and the path of the file to store under it, so an
    // entry can have a name that its source does not have.
    static void Zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
    {
        int err = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        for (const auto& f : files)
            ASSERT_GE(zip_file_add(za, f.first.c_str(), zip_source_file(za, f.second.c_str(), 0, 0), 0), 0);
        // libzip reads the source files only when the archive is closed, so they must exist until
        // here.
        ASSERT_EQ(zip_close(za), 0);
    }
    // Entries of the user folder besides the given names (leftover temporary folders).
    std::vector<std::string> UserFolderExtras(const std::vector<std::string>& known) const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(m_dir / "user"))
        {
            const std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                out.push_back(name);
        }
        return out;
    }
};

TEST_F(DBThreadTest, ImportOfDatabaseFiles)
{
    MakeDB(U("same.db"), kBenchVersion, "same");
    MakeDB(U("second.db"), kBenchVersion, "second");
    MakeDB(U("newer.db"), 100030000, "newer");
    WriteText(U("notes.db"), "plain text");
    const std::string running = ReadText(Main());
    // A database of the template's version is copied without the tool.
    FakeTool("must-not-run", "echo ran >> \"$0.ran\"; exit 2");

    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        // Compared as a whole. A text does not mean that nothing was imported: the row with
        // "notes.db" reports the unknown file and still prepares the valid one.
        std::string error;
        const char* prepared; // marker of the prepared database
    } cases[] = {
        {"same version", {"same.db"}, "", "same"},
        {"second main database is passed over", {"same.db", "second.db"}, "", "same"},
        {"unknown file and a valid one", {"notes.db", "same.db"}, "Unrecognized database: " + U("notes.db") + ". ", "same"},
        {"newer than the template",
         {"newer.db"},
         "Failed to import database, the database version is higher than the benchmark database.",
         "<none>"},
        {"older kind cannot be read by the tool", {"old.mdb"}, "Failed to import database, error code: 2", "<none>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The directory is shared by all rows, so the result of the previous row has to go first.
        fs::remove(Prepared());
        std::vector<QString> files;
        for (const std::string& f : c.files)
            files.push_back(Q(U(f)));
        CDBImportThread thread(files);
        EXPECT_EQ(Run(thread), c.error);
        EXPECT_EQ(Marker(Prepared()), c.prepared);
        EXPECT_EQ(ReadText(Main()), running) << "the running database is never written";
    }
    // The script appends one line for each run. A single line after all rows means that copying
    // the same version and refusing the newer one did without the tool.
    EXPECT_EQ(ReadText(P("must-not-run.ran")), "ran\n") << "only the older kind ran the tool";

    CDBImportThread none{std::vector<QString>()};
    EXPECT_EQ(Run(none), "No imported database. ");
    QString error;
    EXPECT_FALSE(VovUzoProcess::Import(error, Q(U("notes.db"))));
    EXPECT_EQ(error.toStdString(),
              "Failed to import database, the database version is NOT valid. The database pathe: " + U("notes.db") + ".");
}

TEST_F(DBThreadTest, ImportOfArchive)
{
    // The older version sends this database through the real tool, and the log entry of type 28
    // shows the conversion: it arrives as 300.
    MakeDB(U("old.db"), 100010000, "old site");
    Exec(U("old.db"), "INSERT INTO TLog_Operation (LogType) VALUES (28);");
    Exec(U("res.db"), "CREATE TABLE TMatrix (LSH INTEGER); INSERT INTO TMatrix VALUES (7);");
    WriteText(U("readme.txt"), "x");
    // The entries are mixed on purpose: an upper-case extension, a resource database and a text
    // file that has to be ignored. Both databases must reach their own prepared file.
    Zip(U("config.zip"), {{"b-old.DB", U("old.db")}, {"a-res.db", U("res.db")}, {"readme.txt", U("readme.txt")}});
    const std::vector<std::string> known = {"old.db", "res.db", "readme.txt", "config.zip"};

    CDBImportThread thread(Q(U("config.zip")));
    ASSERT_EQ(Run(thread), "");
    EXPECT_EQ(Marker(Prepared()), "old site");
    EXPECT_EQ(Version(Prepared()), "100020000");
    EXPECT_EQ(Query(Prepared(), "SELECT LogType FROM TLog_Operation"), "300");
    // The backslash is part of the file name here, so this file lies in the program directory and
    // not in the "maintain" folder.
    EXPECT_EQ(Query(P("maintain\\ResourceSys_Back.db"), "SELECT LSH FROM TMatrix"), "7");
    EXPECT_TRUE(UserFolderExtras(known).empty());

    Zip(U("empty.zip"), {{"readme.txt", U("readme.txt")}});
    CDBImportThread empty(Q(U("empty.zip")));
    EXPECT_EQ(Run(empty), "No files can be imported.");
    Zip(U("evil.zip"), {{"../evil.db", U("old.db")}});
    CDBImportThread evil(Q(U("evil.zip")));
    EXPECT_EQ(Run(evil), "Failed to import the database, failed to decompress database files. Error Code: 3");
    // Unpacked straight into the user folder, the entry would land here. From a temporary folder
    // inside it, it would land in the user folder, which the last check of this test covers.
    EXPECT_FALSE(fs::exists(m_dir / "evil.db"));
    CDBImportThread upper(Q(U("config.ZIP")));
    EXPECT_EQ(Run(upper), "Invalid parameters: " + U("config.ZIP"));
    EXPECT_TRUE(UserFolderExtras({"old.db", "res.db", "readme.txt", "config.zip", "empty.zip", "evil.zip"}).empty());
}

TEST_F(DBThreadTest, ToolThatFailsHangsOrIsMissing)
{
    MakeDB(U("old.db"), 100010000, "old");
    struct Case
    {
        const char* what;
        std::function<void(DBThreadTest&)> setup;
        // Only a normal exit passes its code on. A crash, a time-out and a tool that cannot be
        // started all give 0, and an exit code of 0 is a failure as well, since success is 1.
        int code;
        // Far above the time-out of 400 ms but far below the 30 seconds of the sleeping script, so
        // waiting for the script would be noticed.
        int maxMs;
    } cases[] = {
        {"exit code 2", [](DBThreadTest& t) { t.FakeTool("tool.sh", "exit 2"); }, 2, 5000},
        {"exit code 0", [](DBThreadTest& t) { t.FakeTool("tool.sh", "exit 0"); }, 0, 5000},
        {"crash", [](DBThreadTest& t) { t.FakeTool("tool.sh", "kill -SEGV $$"); }, 0, 5000},
        {"hangs past the time-out", [](DBThreadTest& t) { t.FakeTool("tool.sh", "exec sleep 30"); }, 0, 5000},
        {"missing", [](DBThreadTest& t) { t.UseTool("NoSuchTool"); }, 0, 5000},
        {"empty name", [](DBThreadTest& t) { t.UseTool(""); }, 0, 5000},
        {"not a plain file name",
         [](DBThreadTest& t) {
             // The script would leave a trace and report success if it were run, so both the error
             // and the absent trace show that a name with a folder in it is refused.
             t.FakeTool("sub/tool.sh", "touch \"$0.ran\"; exit 1");
             EXPECT_FALSE(fs::exists(t.P("sub/tool.sh.ran")));
         },
         0, 5000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Shortens the 30 seconds set by the fixture, so the hanging tool costs less than half a
        // second.
        DBMaintain::SetProcessTimeoutMs(400);
        c.setup(*this);
        QElapsedTimer timer;
        timer.start();
        QString error;
        EXPECT_FALSE(VovUzoProcess::Import(error, Q(U("old.db"))));
        EXPECT_LT(timer.elapsed(), c.maxMs);
        EXPECT_EQ(error.toStdString(), "Failed to import database, error code: " + std::to_string(c.code));
        EXPECT_FALSE(fs::exists(Prepared()));
    }
    // Looked up after the import; the check inside the row runs before it and only shows that no
    // trace existed yet.
    EXPECT_FALSE(fs::exists(P("sub/tool.sh.ran")));
}

TEST_F(DBThreadTest, ToolNameFromSetupXml)
{
    struct Case
    {
        const char* what;
        const char* xml;
        // A missing entry gives the default name, but an entry without a value gives an empty
        // name, which is not replaced by the default.
        const char* name;
    } cases[] = {
        {"no entry", "<Setup><LogLevel><Value>1</Value></LogLevel></Setup>", "VovUzoApp"},
        {"entry without value", "<Setup><DBToolName/></Setup>", ""},
        {"nested value", "<Setup><DBToolName><x><Value>Tool2</Value></x></DBToolName></Setup>", "Tool2"},
        {"first entry wins",
         "<Setup><DBToolName><Value>A</Value></DBToolName><DBToolName><Value>B</Value></DBToolName></Setup>", "A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteText(P("case.xml"), c.xml);
        // A fresh object for each row, because loading appends and the first entry would win over
        // the later files.
        ClientConfigMgr config;
        EXPECT_TRUE(config.LoadConfigXml(Q(P("case.xml"))));
        EXPECT_EQ(config.GetDBToolName().toStdString(), c.name);
    }
    ClientConfigMgr broken;
    WriteText(P("broken.xml"), "<Setup><DBToolName>");
    EXPECT_FALSE(broken.LoadConfigXml(Q(P("broken.xml"))));
    // The file breaks off after the element was opened, yet the default name is still in force.
    EXPECT_EQ(broken.GetDBToolName().toStdString(), "VovUzoApp");
}

TEST_F(DBThreadTest, ExportWhileTheLogWriterWrites)
{
    std::atomic<bool> stop(false);
    std::atomic<int> written(0);
    std::thread writer([&] {
        Corvane::CSQLite3Conn conn;
        conn.Open(Main());
        // Lets the writer wait up to five seconds for a lock held by the export instead of failing
        // at once.
        sqlite3_busy_timeout(conn.m_pDB, 5000);
        while (!stop)
        {
            // Takes the write lock at the beginning, so any waiting happens here and not in the
            // middle of the 50 inserts.
            conn.Execute("BEGIN IMMEDIATE;");
            for (int i = 0; i < 50; ++i)
                conn.Execute("INSERT INTO TLog_Operation (LogType, Content) VALUES (1, ?)", {std::string(200, 'x')});
            conn.Execute("COMMIT;");
            // Counted only after the commit, so the number never runs ahead of what other
            // connections can see.
            written += 50;
        }
    });
    // At least ten transactions are committed before the export begins, which gives the lower
    // bound of 500 rows below.
    while (written < 500)
        std::this_thread::yield();

    CDBExportThread thread(Q(U("export.zip")));
    const std::string error = Run(thread);
    // The writer is stopped and joined before the first fatal assertion: leaving the test with a
    // joinable std::thread would end the whole process.
    stop = true;
    writer.join();
    ASSERT_EQ(error, "");

    // Importing the archive is the way to look inside it; the exported copy becomes the prepared
    // database.
    CDBImportThread import(Q(U("export.zip")));
    ASSERT_EQ(Run(import), "");
    EXPECT_EQ(Query(Prepared(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Marker(Prepared()), "running");
    const int rows = std::stoi(Query(Prepared(), "SELECT COUNT(*) FROM TLog_Operation"));
    EXPECT_GE(rows, 500);
    // A copy taken in the middle of a transaction could hold, say, 520 rows; whole transactions
    // give multiples of 50.
    EXPECT_EQ(rows % 50, 0) << "a copy holds whole transactions only";
    EXPECT_LE(rows, written.load());
    EXPECT_TRUE(UserFolderExtras({"export.zip"}).empty());
}

TEST_F(DBThreadTest, FailedExportKeepsTheOldFile)
{
    WriteText(U("export.zip"), "previous export");
    struct Case
    {
        const char* what;
        // The rows build on one another, as the directory is not set up again. Removing the main
        // database therefore has to come last.
        std::function<void(DBThreadTest&)> setup;
        std::string error;
    } cases[] = {
        {"packing fails", [](DBThreadTest& t) { t.FakeTool("tool.sh", "exit 2"); },
         "Failed to export the database, failed to compress database files. Error code: 2"},
        {"tool writes nothing", [](DBThreadTest& t) { t.FakeTool("tool.sh", "exit 1"); },
         "Failed to export the database, can not operate file. " + U("export.zip")},
        {"no database", [](DBThreadTest& t) { fs::remove(t.Main()); },
         "Failed to export the database, database file does not exist. " + P("VovUzo.db")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.setup(*this);
        CDBExportThread thread(Q(U("export.zip")));
        EXPECT_EQ(Run(thread), c.error);
        // The old archive must survive every kind of failure, so its text is compared after each
        // row.
        EXPECT_EQ(ReadText(U("export.zip")), "previous export");
        EXPECT_TRUE(UserFolderExtras({"export.zip"}).empty());
    }
    // The main database is already gone here, so this text also shows that an unusable target is
    // reported before a missing database.
    fs::create_directory(U("folder.zip"));
    CDBExportThread intoFolder(Q(U("folder.zip")));
    EXPECT_EQ(Run(intoFolder), "Failed to export the database, can not operate file. " + U("folder.zip"));
}

} // namespace
