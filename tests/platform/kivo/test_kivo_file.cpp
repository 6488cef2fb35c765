// Files, folders, paths and addresses of the portable runtime.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/kivo/Kivo.h"
#include "support/TempDir.h"

namespace
{
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
} // namespace

TEST(KivoFile, WriteSeekStatReadRoundTrip)
{
    TempDir dir;
    std::string path = dir / "a.bin";
    KIVO_FILE f = Kivo_OpenFile(path.c_str(), KIVO_FILE_WRITE | KIVO_FILE_CREATE | KIVO_FILE_TRUNCATE,
                                KIVO_ATTR_NORMAL);
    ASSERT_NE(KIVO_INVALID_FILE, f);
    unsigned int written = 0;
    ASSERT_EQ(0, Kivo_WriteFile(f, "hello world", 11, &written));
    EXPECT_EQ(11u, written);
    int64_t end = -1;
    ASSERT_EQ(0, Kivo_FileSeek(f, 0, KIVO_SEEK_END, &end));
    EXPECT_EQ(11, end); // a seek to the end gives the size
    KIVO_FILE_INFO info;
    ASSERT_EQ(0, Kivo_FileStat(f, &info));
    EXPECT_EQ(11u, info.size);
    EXPECT_EQ(unsigned(KIVO_FILE_TYPE_REGULAR), info.type);
    EXPECT_EQ(0, Kivo_CloseFile(f));

    f = Kivo_OpenFile(path.c_str(), KIVO_FILE_READ, 0x1000);
    ASSERT_NE(KIVO_INVALID_FILE, f);
    ASSERT_EQ(0, Kivo_FileSeek(f, 6, KIVO_SEEK_SET, nullptr));
    // Zero-filled because the read delivers five bytes without a terminator; the zeros make
    // "world" a string for the comparison below.
    char buffer[32] = {0};
    unsigned int got = 0;
    ASSERT_EQ(0, Kivo_ReadFile(f, buffer, sizeof buffer, &got));
    EXPECT_EQ(5u, got);
    EXPECT_STREQ("world", buffer);
    // End of file is a success with zero bytes, not an error, so a read loop has to stop on the
    // count.
    ASSERT_EQ(0, Kivo_ReadFile(f, buffer, sizeof buffer, &got));
    EXPECT_EQ(0u, got); // end of file
    Kivo_CloseFile(f);

    // Without the create flag a missing file is not made.
    EXPECT_EQ(KIVO_INVALID_FILE, Kivo_OpenFile((dir / "missing").c_str(), KIVO_FILE_READ, 0));
}

TEST(KivoFile, OpenFlagsTruncateAppendAndExclusive)
{
    TempDir dir;
    std::string path = dir / "f.txt";
    WriteFile(path, "old");

    KIVO_FILE f = Kivo_OpenFile(path.c_str(), KIVO_FILE_WRITE | KIVO_FILE_APPEND, KIVO_ATTR_NORMAL);
    ASSERT_NE(KIVO_INVALID_FILE, f);
    // The written count is optional and may be null.
    Kivo_WriteFile(f, "+new", 4, nullptr);
    Kivo_CloseFile(f);
    EXPECT_EQ("old+new", ReadFile(path));

    // Mode 22 of the callers: create, write, truncate.
    f = Kivo_OpenFile(path.c_str(), 22, 8192);
    // The modes 22 and 15 are spelled as numbers because callers pass them that way; renumbering
    // the flags would break these checks.
    ASSERT_NE(KIVO_INVALID_FILE, f);
    Kivo_WriteFile(f, "x", 1, nullptr);
    Kivo_CloseFile(f);
    EXPECT_EQ("x", ReadFile(path));

    // Mode 15: read, write, create, keeping the content.
    f = Kivo_OpenFile(path.c_str(), 15, 8192);
    ASSERT_NE(KIVO_INVALID_FILE, f);
    KIVO_FILE_INFO info;
    ASSERT_EQ(0, Kivo_FileStat(f, &info));
    // One byte is the "x" written before, so the create flag alone did not empty the file.
    EXPECT_EQ(1u, info.size);
    Kivo_CloseFile(f);

    // With the exclusive flag an existing path makes the create fail.
    EXPECT_EQ(KIVO_INVALID_FILE,
              Kivo_OpenFile(path.c_str(), KIVO_FILE_WRITE | KIVO_FILE_CREATE | KIVO_FILE_EXCL, KIVO_ATTR_NORMAL));
}

TEST(KivoFile, PrivateAttributeCreatesOwnerOnlyFile)
{
    TempDir dir;
    std::string path = dir / "secret";
    KIVO_FILE f = Kivo_OpenFile(path.c_str(), KIVO_FILE_WRITE | KIVO_FILE_CREATE, KIVO_ATTR_PRIVATE);
    ASSERT_NE(KIVO_INVALID_FILE, f);
    Kivo_CloseFile(f);
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // The mask drops the file type bits. A common umask such as 022 would leave an ordinary 0666
    // file at 0644, so 0600 has to come from the private attribute.
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST(KivoFile, CopyReplacesOrKeepsAndLeavesNoTemporaries)
{
    TempDir dir;
    std::string src = dir / "src";
    std::string dst = dir / "dst";
    WriteFile(src, "payload");
    WriteFile(dst, "previous");

    EXPECT_EQ(-1, Kivo_CopyFile(src.c_str(), dst.c_str(), 1)); // keep existing
    EXPECT_EQ("previous", ReadFile(dst));
    EXPECT_EQ(0, Kivo_CopyFile(src.c_str(), dst.c_str(), 0)); // overwrite
    EXPECT_EQ("payload", ReadFile(dst));

    std::string fresh = dir / "fresh";
    // The keep-existing flag refuses just an existing target; a new one is written as usual.
    EXPECT_EQ(0, Kivo_CopyFile(src.c_str(), fresh.c_str(), 1));
    EXPECT_EQ("payload", ReadFile(fresh));

    // Both failing copies name "out" as the target, and the listing below proves that neither left
    // it behind.
    EXPECT_EQ(-1, Kivo_CopyFile((dir / "missing").c_str(), (dir / "out").c_str(), 0));
    EXPECT_EQ(-1, Kivo_CopyFile(dir.path().c_str(), (dir / "out").c_str(), 0)); // a folder is no file

    // Only the files made above remain: no temporary is left behind.
    KIVO_DIR d = Kivo_OpenDir(dir.path().c_str());
    ASSERT_NE(nullptr, d);
    std::set<std::string> names;
    KIVO_FIND_INFO e;
    // A non-zero result ends the listing.
    while (Kivo_FindFileInDir(d, &e) == 0)
        names.insert(e.name);
    Kivo_CloseDir(d);
    EXPECT_EQ((std::set<std::string>{".", "..", "src", "dst", "fresh"}), names);
}

TEST(KivoFile, RenameReplacesDeleteAndAccess)
{
    TempDir dir;
    std::string a = dir / "a";
    std::string b = dir / "b";
    WriteFile(a, "A");
    WriteFile(b, "B");
    EXPECT_EQ(0, Kivo_AccessFile(a.c_str(), KIVO_ACCESS_EXIST));
    EXPECT_EQ(0, Kivo_AccessFile(a.c_str(), KIVO_ACCESS_WRITE));
    EXPECT_EQ(0, Kivo_RenameFile(a.c_str(), b.c_str()));
    // The target's old content "B" is gone: a rename replaces an existing file.
    EXPECT_EQ("A", ReadFile(b));
    EXPECT_EQ(-1, Kivo_AccessFile(a.c_str(), KIVO_ACCESS_EXIST));
    EXPECT_EQ(0, Kivo_DeleteFile(b.c_str()));
    // Deleting a file that is no longer there is reported as a failure.
    EXPECT_EQ(-1, Kivo_DeleteFile(b.c_str()));
    EXPECT_EQ(-1, Kivo_DeleteFile(dir.path().c_str())); // never a folder
}

TEST(KivoDir, MakeOneLevelListEntriesWithTypesAndRemove)
{
    TempDir dir;
    std::string sub = dir / "sub";
    EXPECT_EQ(0, Kivo_MakeDir(sub.c_str()));
    EXPECT_EQ(-1, Kivo_MakeDir(sub.c_str()));                  // exists
    // The parent "x" does not exist and is not created on the way.
    EXPECT_EQ(-1, Kivo_MakeDir((dir / "x/y").c_str()));        // one level only
    WriteFile(dir / "file", "1");
    ASSERT_EQ(0, symlink(sub.c_str(), (dir / "link").c_str()));

    KIVO_DIR d = Kivo_OpenDir(dir.path().c_str());
    ASSERT_NE(nullptr, d);
    std::map<std::string, unsigned int> types;
    KIVO_FIND_INFO e;
    while (Kivo_FindFileInDir(d, &e) == 0)
        types[e.name] = e.type;
    EXPECT_EQ(0, Kivo_CloseDir(d));
    // The five entries are ".", "..", "sub", "file" and "link".
    EXPECT_EQ(5u, types.size());
    EXPECT_EQ(unsigned(KIVO_FILE_TYPE_DIR), types["sub"]);
    EXPECT_EQ(unsigned(KIVO_FILE_TYPE_REGULAR), types["file"]);
    // The listing gives the type of the link itself, although its target is a folder.
    EXPECT_EQ(unsigned(KIVO_FILE_TYPE_LINK), types["link"]);

    // A link to a folder opens as a folder, except with the no-follow open.
    KIVO_DIR viaLink = Kivo_OpenDir((dir / "link").c_str());
    EXPECT_NE(nullptr, viaLink);
    // EXPECT_NE lets the test go on after a failure, so the handle is checked before it is closed.
    if (viaLink)
        Kivo_CloseDir(viaLink);
    EXPECT_EQ(nullptr, Kivo_OpenDirNoFollow((dir / "link").c_str()));
    EXPECT_EQ(nullptr, Kivo_OpenDir((dir / "file").c_str()));

    KIVO_FILE_INFO info;
    // The path query does not follow the link either, so code that walks a tree can recognise a
    // link before descending into it.
    ASSERT_EQ(0, Kivo_PathStat((dir / "link").c_str(), &info));
    EXPECT_EQ(unsigned(KIVO_FILE_TYPE_LINK), info.type);

    EXPECT_EQ(0, Kivo_RemoveDir(sub.c_str()));
    // The file and the now dangling link are still inside, so the folder cannot be removed.
    EXPECT_EQ(-1, Kivo_RemoveDir(dir.path().c_str())); // not empty
}

TEST(KivoPath, ExecutablePathIsThisTestProgram)
{
    char buffer[4096];
    ASSERT_EQ(0, Kivo_GetCurExePath(buffer, sizeof buffer));
    std::string path = buffer;
    EXPECT_EQ('/', path.front());
    // The search starts at the last slash, so a folder of the same name higher up in the path does
    // not satisfy it.
    EXPECT_NE(std::string::npos, path.find("test_kivo_file", path.rfind('/')));
    char tiny[4];
    // A path that does not fit is a failure instead of a shortened result, which could name some
    // other file.
    EXPECT_EQ(-1, Kivo_GetCurExePath(tiny, sizeof tiny)); // too small: no cut path
}

TEST(KivoAddress, InetPtonAcceptsNumericAddressesOnly)
{
    unsigned char v4[4];
    EXPECT_EQ(0, Kivo_InetPton(AF_INET, "10.0.0.1", v4));
    // The bytes come in network order, so the first part of the dotted address is at index 0 and
    // the last at index 3.
    EXPECT_EQ(10, v4[0]);
    EXPECT_EQ(1, v4[3]);
    unsigned char v6[16];
    EXPECT_EQ(0, Kivo_InetPton(AF_INET6, "::1", v6));
    EXPECT_EQ(1, v6[15]);
    // A host name is refused, not looked up, and 256 does not fit one byte of an address. Both
    // calls fail, so no destination is supplied.
    EXPECT_EQ(-1, Kivo_InetPton(AF_INET, "camera.local", nullptr));
    EXPECT_EQ(-1, Kivo_InetPton(AF_INET, "256.1.1.1", nullptr));
}

TEST(KivoAddress, ResolvesALiteralAddress)
{
    struct addrinfo* list = nullptr;
    // A literal address needs no name server, so the test does not depend on the network. The two
    // null arguments leave out the service and the hints.
    ASSERT_EQ(0, Kivo_GetAddressInfo("127.0.0.1", nullptr, nullptr, &list));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(AF_INET, list->ai_family);
    // The list belongs to the caller and is released with the matching call.
    Kivo_FreeAddressInfo(list);
}
