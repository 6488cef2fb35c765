// The database tool as the client runs it: command lines, exit codes and the
// archives it writes and unpacks.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDb.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(CORVANE_BIN_DIR) + "/VovUzoApp";

int RunTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string arg0 = kTool;
    argv.push_back(&arg0[0]);
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, kTool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -100;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -101;
}

using TestSupport::ReadFile;

struct Entry
{
    std::string name;
    std::string content;
    uint32_t mode; // unix mode bits, 0 for none
};

void MakeZip(const fs::path& path, const std::vector<Entry>& entries)
{
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const Entry& e : entries)
    {
        zip_source_t* src = zip_source_buffer(za, e.content.data(), e.content.size(), 0);
        zip_int64_t idx = e.name.back() == '/' ? zip_dir_add(za, e.name.c_str(), 0) : zip_file_add(za, e.name.c_str(), src, 0);
        if (e.name.back() == '/')
            zip_source_free(src);
        ASSERT_GE(idx, 0) << e.name;
        if (e.mode)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX, e.mode << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

class DBToolTest : public ::testing::Test
{
protected:
    TestSupport::TempDir m_tmp{"corvane-dbtool-"};
    const fs::path m_dir{m_tmp.path()};
};

TEST_F(DBToolTest, CompressThenDecompressGivesTheFileBack)
{
    const fs::path db = m_dir / "VovUzo.db";
    Corvane::TempDb::BuildFromSchema(db.string());
    const fs::path zip = m_dir / "out.zip";
    ASSERT_EQ(RunTool({"-compress", db.string(), zip.string()}), 1);
    EXPECT_EQ(fs::status(zip).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path folder = m_dir / "unpacked";
    ASSERT_EQ(RunTool({"-decompress", zip.string(), folder.string()}), 1);
    EXPECT_EQ(ReadFile(folder / "VovUzo.db"), ReadFile(db));
    EXPECT_EQ(fs::status(folder / "VovUzo.db").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Nested folders inside the target are fine; existing files are never overwritten.
    MakeZip(m_dir / "nested.zip", {{"sub/", "", 0}, {"sub/a.db", "A", 0}, {"b.db", "B", 0100644}});
    ASSERT_EQ(RunTool({"-decompress", (m_dir / "nested.zip").string(), folder.string()}), 1);
    EXPECT_EQ(ReadFile(folder / "sub" / "a.db"), "A");
    EXPECT_EQ(RunTool({"-decompress", (m_dir / "nested.zip").string(), folder.string()}), 3);
    EXPECT_EQ(ReadFile(folder / "b.db"), "B");
}

TEST_F(DBToolTest, UnsafeArchivesAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* what;
        Entry entry;
    } cases[] = {
        {"parent folder", {"../evil.db", "x", 0}},
        {"parent inside", {"a/../../evil.db", "x", 0}},
        {"absolute", {"/tmp/corvane-evil.db", "x", 0}},
        {"backslash", {"..\\evil.db", "x", 0}},
        {"symbolic link", {"link.db", "/etc/passwd", 0120777}},
        {"device", {"dev.db", "", 0020644}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path zip = m_dir / "bad.zip";
        // A good entry first: the check must come before any file is written.
        MakeZip(zip, {{"good.db", "fine", 0}, c.entry});
        const fs::path folder = m_dir / "inner" / "target";
        fs::create_directories(folder);
        EXPECT_EQ(RunTool({"-decompress", zip.string(), folder.string()}), 3);
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_FALSE(fs::exists(m_dir / "inner" / "evil.db"));
        EXPECT_FALSE(fs::exists(m_dir / "evil.db"));
        fs::remove_all(m_dir / "inner");
    }
    EXPECT_FALSE(fs::exists("/tmp/corvane-evil.db"));
}

TEST_F(DBToolTest, CommandLinesAndExitCodes)
{
    const fs::path source = m_dir / "source.db";
    const fs::path target = m_dir / "target.db";
    Corvane::TempDb::BuildFromSchema(source.string());
    Corvane::TempDb::BuildFromSchema(target.string());
    {
        sqlite3* pDB = nullptr;
        sqlite3_open(source.c_str(), &pDB);
        sqlite3_exec(pDB, "UPDATE TCfg_SystemParam SET DatabaseVersion = 100010000 WHERE ConfigType = 0;"
                          "INSERT INTO TInfo_Group (Name) VALUES ('lobby');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(pDB);
    }
    EXPECT_EQ(RunTool({"-update", "-level=1", source.string(), target.string()}), 1);
    {
        sqlite3* pDB = nullptr;
        sqlite3_open(target.c_str(), &pDB);
        sqlite3_stmt* pStmt = nullptr;
        sqlite3_prepare_v2(pDB, "SELECT (SELECT Name FROM TInfo_Group), (SELECT DatabaseVersion FROM TCfg_SystemParam "
                                "WHERE ConfigType = 0)", -1, &pStmt, nullptr);
        ASSERT_EQ(sqlite3_step(pStmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0)), "lobby");
        EXPECT_EQ(sqlite3_column_int(pStmt, 1), 100020000);
        sqlite3_finalize(pStmt);
        sqlite3_close(pDB);
    }
    // The newer file cannot go into the older one.
    EXPECT_EQ(RunTool({"-update", "-level=1", target.string(), source.string()}), 3);
    EXPECT_EQ(RunTool({"-update", "-level=1", (m_dir / "missing.db").string(), target.string()}), 3);
    EXPECT_EQ(RunTool({"-fromjr", source.string(), target.string()}), 4);
    EXPECT_EQ(RunTool({"-decompress", (m_dir / "missing.zip").string(), (m_dir / "f").string()}), 3);
    EXPECT_EQ(RunTool({"-compress", (m_dir / "missing.db").string(), (m_dir / "x.zip").string()}), 3);
    EXPECT_FALSE(fs::exists(m_dir / "x.zip"));
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{}, {"-update", source.string(), target.string()},
          {"-update", "-level=x", source.string(), target.string()}, {"-compress", "a"}, {"-unknown"}})
        EXPECT_EQ(RunTool(bad), 2);
}

} // namespace
