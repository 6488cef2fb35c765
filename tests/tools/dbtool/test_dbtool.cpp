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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDb.h"
#include "support/TempDir.h"

// Runs the built database tool as a child process and judges it by its exit code and by what it
// leaves on disk. Each test works in a temporary folder of its own, prepares databases or archives
// there, starts the tool and then compares file contents, permissions and folder listings.
// Ordinary archives are made with libzip, while deliberately inconsistent ones are put together
// byte by byte. In these tests exit code 1 means success, 2 a bad command line and 3 a refused or
// failed job.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(CORVANE_BIN_DIR) + "/VovUzoApp";

// The tool's exit code; cwd, when given, is its working folder.
int RunTool(const std::vector<std::string>& args, const std::string& cwd = std::string())
{
    // The argument array holds bare pointers into arg0 and copy, so neither may change or go away
    // before the spawn. The copy is there because the array needs writable characters and args is
    // const.
    std::vector<char*> argv;
    std::string arg0 = kTool;
    argv.push_back(&arg0[0]);
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(&a[0]);
    // The spawned program finds the end of its arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The folder changes in the child alone, so relative paths in its arguments resolve there
    // while the test process stays where it is.
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, kTool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Real exit codes lie between 0 and 255, so -100 (not started) and -101 (did not exit
    // normally) cannot be mistaken for one.
    if (rc != 0)
        return -100;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -101;
}

using TestSupport::ReadFile;

// A name ending in "/" makes a folder entry, and its content is then not used.
struct Entry
{
    std::string name;
    std::string content;
    uint32_t mode; // unix mode bits, 0 for none
};

// Returns nothing because the ASSERT macros need a void function. A failed one leaves this helper
// but not the calling test.
void MakeZip(const fs::path& path, const std::vector<Entry>& entries)
{
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const Entry& e : entries)
    {
        // The buffer is not copied (last argument 0) and libzip reads it in zip_close, so the
        // entries must live until then.
        zip_source_t* src = zip_source_buffer(za, e.content.data(), e.content.size(), 0);
        zip_int64_t idx = e.name.back() == '/' ? zip_dir_add(za, e.name.c_str(), 0) : zip_file_add(za, e.name.c_str(), src, 0);
        // Adding a file hands the source over to the archive, but adding a folder does not use it,
        // so it must be freed here.
        if (e.name.back() == '/')
            zip_source_free(src);
        ASSERT_GE(idx, 0) << e.name;
        // The upper 16 bits of the external attributes hold the unix mode: 0100644 is 0x81A4 and
        // is stored as 0x81A40000.
        if (e.mode)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX, e.mode << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// An archive written byte by byte, for what libzip will not write: two
// entries of one name, data that does not match its checksum.
struct RawEntry
{
    std::string name;
    std::string data;
    bool badCrc = false;
};

// The CRC-32 that ZIP uses, computed bit by bit without a table. Empty data gives 0.
uint32_t Crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data)
    {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Local headers with their data grow in one string and the central directory in another. They are
// joined at the end, because the directory must follow the last entry.
void MakeRawZip(const fs::path& path, const std::vector<RawEntry>& entries)
{
    // ZIP numbers are little-endian: 0x04034b50 in four bytes comes out as 50 4b 03 04.
    auto put = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string file, central;
    for (const RawEntry& e : entries)
    {
        // The flipped bit goes into both headers, so they agree with each other and the mismatch
        // shows only against the data itself.
        const uint32_t crc = Crc32(e.data) ^ (e.badCrc ? 1u : 0u);
        // Taken before the header is appended, as the directory must point at its start. With a
        // first entry "a.db" holding "first", the second starts at 30 + 4 + 5 = 39.
        const uint32_t offset = static_cast<uint32_t>(file.size());
        // Local header: version 2.0, no flags, stored, no time.
        put(file, 0x04034b50, 4), put(file, 20, 2), put(file, 0, 2), put(file, 0, 2), put(file, 0, 4);
        // Checksum, then packed and unpacked size, which are equal because the data is stored as
        // it is.
        put(file, crc, 4), put(file, e.data.size(), 4), put(file, e.data.size(), 4);
        put(file, e.name.size(), 2), put(file, 0, 2);
        file += e.name + e.data;
        put(central, 0x02014b50, 4), put(central, 20, 2), put(central, 20, 2), put(central, 0, 2), put(central, 0, 2);
        put(central, 0, 4), put(central, crc, 4), put(central, e.data.size(), 4), put(central, e.data.size(), 4);
        put(central, e.name.size(), 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2);
        put(central, 0, 4), put(central, offset, 4);
        central += e.name;
    }
    // Must be read before the directory is appended, since the end record gives the place where
    // the directory begins.
    const uint32_t centralOffset = static_cast<uint32_t>(file.size());
    file += central;
    put(file, 0x06054b50, 4), put(file, 0, 2), put(file, 0, 2), put(file, entries.size(), 2);
    put(file, entries.size(), 2), put(file, central.size(), 4), put(file, centralOffset, 4), put(file, 0, 2);
    std::ofstream(path, std::ios::binary) << file;
}

// Names in the folder, sorted.
std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, and the tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
}

class DBToolTest : public ::testing::Test
{
protected:
    // Must stay declared before m_dir, which is initialised from its path.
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

    // Nested folders inside the target are fine; an empty folder is filled, and
    // missing parents are made; nothing else is left beside the target.
    MakeZip(m_dir / "nested.zip", {{"sub/", "", 0}, {"sub/a.db", "A", 0}, {"b.db", "B", 0100644}});
    fs::create_directories(m_dir / "here" / "empty");
    // The first target exists and is empty, while the second lacks its parents too.
    for (const fs::path& target : {m_dir / "here" / "empty", m_dir / "new" / "deeper" / "target"})
    {
        SCOPED_TRACE(target);
        ASSERT_EQ(RunTool({"-decompress", (m_dir / "nested.zip").string(), target.string()}), 1);
        EXPECT_EQ(ReadFile(target / "sub" / "a.db"), "A");
        EXPECT_EQ(ReadFile(target / "b.db"), "B");
        // The target must be alone in its parent folder, so a leftover working file or folder
        // would fail here.
        EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{target.filename().string()});
    }
}

TEST_F(DBToolTest, CompressRefusesAnArchivePathThatNamesTheFileItself)
{
    const fs::path db = m_dir / "VovUzo.db";
    Corvane::TempDb::BuildFromSchema(db.string());
    const std::string content = ReadFile(db);
    fs::create_directory(m_dir / "sub");
    fs::create_symlink(db, m_dir / "link.zip");
    fs::create_directory_symlink(m_dir, m_dir / "dirlink");
    // A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
    // cannot reveal it. The file's identity has to be compared.
    fs::create_hard_link(db, m_dir / "hard.zip");
    const struct
    {
        const char* what;
        std::string file;
        std::string archive;
        std::string cwd;
    } cases[] = {
        {"same path", db.string(), db.string(), ""},
        {"dot part", db.string(), (m_dir / "." / "VovUzo.db").string(), ""},
        {"parent part", db.string(), (m_dir / "sub" / ".." / "VovUzo.db").string(), ""},
        {"relative", "VovUzo.db", "./VovUzo.db", m_dir.string()},
        {"link to the file", db.string(), (m_dir / "link.zip").string(), ""},
        {"through a linked folder", db.string(), (m_dir / "dirlink" / "VovUzo.db").string(), ""},
        {"hard link", db.string(), (m_dir / "hard.zip").string(), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunTool({"-compress", c.file, c.archive}, c.cwd), 3);
        EXPECT_TRUE(ReadFile(db) == content) << "the database was replaced";
    }
    // The link must still be a link, not replaced by an archive, and the listing proves that no
    // extra file stayed behind.
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.zip"));
    EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"VovUzo.db", "dirlink", "hard.zip", "link.zip", "sub"}));
}

TEST_F(DBToolTest, FailedUnpackLeavesTheTargetAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> make;
    } archives[] = {
        {"two entries of one name",
         [](const fs::path& zip) { MakeRawZip(zip, {{"a.db", "first"}, {"b.db", "fine"}, {"a.db", "second"}}); }},
        {"damaged data in a later entry",
         [](const fs::path& zip) { MakeRawZip(zip, {{"a.db", "first"}, {"b.db", "damaged", true}}); }},
        {"a file where a folder must go",
         [](const fs::path& zip) { MakeZip(zip, {{"a.db", "first", 0}, {"a.db/inner.db", "x", 0}}); }},
    };
    const fs::path zip = m_dir / "bad.zip";
    // Every archive begins with a usable entry, so the trouble comes after something could already
    // have been unpacked.
    for (const Case& c : archives)
    {
        SCOPED_TRACE(c.what);
        c.make(zip);
        // Missing, with a missing parent: neither is made.
        EXPECT_EQ(RunTool({"-decompress", zip.string(), (m_dir / "parent" / "target").string()}), 3);
        EXPECT_FALSE(fs::exists(m_dir / "parent"));
        // Empty: stays empty, and nothing is left beside it.
        fs::create_directory(m_dir / "empty");
        EXPECT_EQ(RunTool({"-decompress", zip.string(), (m_dir / "empty").string()}), 3);
        EXPECT_TRUE(fs::is_empty(m_dir / "empty"));
        EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"bad.zip", "empty"}));
        // Clears the way for the next archive, whose listing expects just these two names again.
        fs::remove(m_dir / "empty");
    }

    // A folder that holds files already is not written into.
    MakeZip(zip, {{"a.db", "new", 0}, {"c.db", "new", 0}});
    fs::create_directory(m_dir / "full");
    std::ofstream(m_dir / "full" / "c.db") << "mine";
    EXPECT_EQ(RunTool({"-decompress", zip.string(), (m_dir / "full").string()}), 3);
    // Not even a.db, which clashes with nothing, may be added.
    EXPECT_EQ(Names(m_dir / "full"), std::vector<std::string>{"c.db"});
    EXPECT_EQ(ReadFile(m_dir / "full" / "c.db"), "mine");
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
        // The target lies two levels down so that an escape stays inside the test's folder: both
        // "../evil.db" and "a/../../evil.db" would land in "inner".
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
        // Makes the source the older file and gives it a row that can be recognised in the target.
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
        // The group row came across, but the target keeps its own version and does not take the
        // source's 100010000.
        EXPECT_EQ(sqlite3_column_int(pStmt, 1), 100020000);
        // The statement must be finalised first, because sqlite3_close refuses a connection that
        // still has one open.
        sqlite3_finalize(pStmt);
        sqlite3_close(pDB);
    }
    // The newer file cannot go into the older one.
    EXPECT_EQ(RunTool({"-update", "-level=1", target.string(), source.string()}), 3);
    EXPECT_EQ(RunTool({"-update", "-level=1", (m_dir / "missing.db").string(), target.string()}), 3);
    // This option gets a code of its own even with two existing files.
    EXPECT_EQ(RunTool({"-fromjr", source.string(), target.string()}), 4);
    EXPECT_EQ(RunTool({"-decompress", (m_dir / "missing.zip").string(), (m_dir / "f").string()}), 3);
    EXPECT_EQ(RunTool({"-compress", (m_dir / "missing.db").string(), (m_dir / "x.zip").string()}), 3);
    EXPECT_FALSE(fs::exists(m_dir / "x.zip"));
    // In order: no arguments, level missing, level not a number, one path too few, unknown option.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{}, {"-update", source.string(), target.string()},
          {"-update", "-level=x", source.string(), target.string()}, {"-compress", "a"}, {"-unknown"}})
        EXPECT_EQ(RunTool(bad), 2);
}

} // namespace
