// Module utilities: program directory, folders, text checks, alarm names,
// name resolution, device-type texts.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "module/Public/Utility.h"
#include "platform/orbnet/OrbNet.h"
#include "support/TempDir.h"

using namespace Corvane;

namespace
{
using TestSupport::TempDir;

// Exercises the module's free helper functions against the real file system, the name resolver and
// hand-filled device records. The folder tests work inside a TempDir, build their trees with
// MakeFullPathDir and Touch, and look at the outcome with IsDir and Exists. The alarm-name tests
// place a few IP device numbers in zeroed records and expect the matching channel position in the
// text. The one check that needs reduced permissions runs in a child process, so the drop does not
// affect the other tests.
bool IsDir(const std::string& path)
{
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link to a folder does not count as a folder.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st;
    // A link counts as existing even when its target is gone, which lets the delete tests tell a
    // removed link from a dangling one.
    return lstat(path.c_str(), &st) == 0;
}

void Touch(const std::string& path)
{
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // Touch returns.
    std::ofstream(path) << "x";
}
} // namespace

TEST(GetCurExeDir, IsTheFolderOfThisProgramOnEveryThread)
{
    char exe[4096] = {0};
    // readlink adds no terminator; the zeroed buffer and the byte held back keep exe a valid
    // string.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string expected(exe);
    // The + 1 keeps the separator: /opt/app/test gives /opt/app/.
    expected = expected.substr(0, expected.rfind('/') + 1);

    const std::string& dir = GetCurExeDir();
    EXPECT_EQ(expected, dir);
    EXPECT_EQ('/', dir.back());
    std::vector<std::string> seen(6);
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each one writes its own element,
    // so no lock is needed.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = GetCurExeDir(); });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& s : seen)
        EXPECT_EQ(expected, s);
    // The same address both times: callers get a reference to one lasting string, not to a fresh
    // copy.
    EXPECT_EQ(&dir, &GetCurExeDir());
}

TEST(MakeFullPathDir, CreatesEveryFolderBeforeASeparator)
{
    TempDir tmp;
    MakeFullPathDir((tmp / "a/b/c").c_str());
    EXPECT_TRUE(IsDir(tmp / "a"));
    EXPECT_TRUE(IsDir(tmp / "a/b"));
    EXPECT_FALSE(Exists(tmp / "a/b/c")); // after the last separator: not created

    MakeFullPathDir((tmp / "d/e/f/").c_str());
    EXPECT_TRUE(IsDir(tmp / "d/e/f"));
    MakeFullPathDir((tmp / "d/e/f/").c_str()); // existing folders are no failure
    EXPECT_TRUE(IsDir(tmp / "d/e/f"));

    // A backslash ends a folder name too; the folders are the path's own
    // prefixes, so the same path can then be opened.
    std::string mixed = tmp / "g\\h/i/file.txt";
    MakeFullPathDir(mixed.c_str());
    // On Linux a backslash is an ordinary name character, so g is created as a sibling of the
    // folder named g\h and the file does not lie below it.
    EXPECT_TRUE(IsDir(tmp / "g"));
    EXPECT_TRUE(IsDir(tmp / "g\\h/i"));
    EXPECT_TRUE(std::ofstream(mixed).good());

    std::string deep = tmp.path();
    // Ten names of 7 characters and thirty of 8, separators included, add 310 characters, so the
    // limit is passed however short the temporary path is.
    for (int i = 0; i < 40; ++i)
        deep += "/level" + std::to_string(i);
    MakeFullPathDir((deep + "/").c_str()); // longer than 259 characters
    EXPECT_TRUE(IsDir(deep));
    // A null path must simply be ignored; there is nothing to check but the return.
    MakeFullPathDir(nullptr);
}

TEST(DeleteDir, DeletesAFileOrAWholeTree)
{
    TempDir tmp;
    Touch(tmp / "plain");
    EXPECT_TRUE(DeleteDir((tmp / "plain").c_str()));
    EXPECT_FALSE(Exists(tmp / "plain"));

    MakeFullPathDir((tmp / "tree/x/y/z/").c_str());
    Touch(tmp / "tree/f1");
    Touch(tmp / "tree/x/f2");
    Touch(tmp / "tree/x/y/z/f3");
    EXPECT_TRUE(DeleteDir((tmp / "tree").c_str()));
    EXPECT_FALSE(Exists(tmp / "tree"));

    EXPECT_FALSE(DeleteDir((tmp / "missing").c_str()));
    EXPECT_FALSE(DeleteDir(""));
}

TEST(DeleteDir, RemovesSymbolicLinksWithoutFollowingThem)
{
    TempDir tmp;
    MakeFullPathDir((tmp / "outside/keep/").c_str());
    Touch(tmp / "outside/keep/precious");
    MakeFullPathDir((tmp / "tree/sub/").c_str());
    // Links are placed both in a subfolder and at the top of the tree, to a folder and to a file,
    // so following either kind during the walk would lose the file outside.
    ASSERT_EQ(0, symlink((tmp / "outside").c_str(), (tmp / "tree/sub/link").c_str()));
    ASSERT_EQ(0, symlink((tmp / "outside/keep/precious").c_str(), (tmp / "tree/filelink").c_str()));
    ASSERT_EQ(0, symlink((tmp / "outside").c_str(), (tmp / "toplink").c_str()));

    EXPECT_TRUE(DeleteDir((tmp / "tree").c_str()));
    EXPECT_FALSE(Exists(tmp / "tree"));
    EXPECT_TRUE(Exists(tmp / "outside/keep/precious"));

    // A link given as the path itself, with or without a final separator:
    // the link goes, its target stays.
    ASSERT_EQ(0, symlink((tmp / "outside").c_str(), (tmp / "toplink2").c_str()));
    EXPECT_TRUE(DeleteDir((tmp / "toplink").c_str()));
    // With a final separator the system resolves the link to its target folder, so the separator
    // must not reach the calls that examine or remove the entry.
    EXPECT_TRUE(DeleteDir((tmp / "toplink2/").c_str()));
    EXPECT_FALSE(Exists(tmp / "toplink"));
    EXPECT_FALSE(Exists(tmp / "toplink2"));
    EXPECT_TRUE(Exists(tmp / "outside/keep/precious"));

    // A real folder given with a final separator is deleted as usual.
    MakeFullPathDir((tmp / "plain/sub/").c_str());
    EXPECT_TRUE(DeleteDir((tmp / "plain/").c_str()));
    EXPECT_FALSE(Exists(tmp / "plain"));
}

namespace
{
// Runs in a child process: permissions do not stop the superuser, so it
// first drops to an ordinary user. Exit code 0 when the check held.
int CheckUndeletableEntryStopsTheDelete()
{
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        return 2;
    // Created after the change of user, so the folder belongs to the user that has to fill it.
    TempDir tmp;
    if (tmp.path().empty())
        return 3;
    MakeFullPathDir((tmp / "tree/locked/").c_str());
    Touch(tmp / "tree/locked/inner");
    // Removing a file needs write permission on its folder, not on the file; 0555 still lets the
    // walk list inner but not unlink it.
    chmod((tmp / "tree/locked").c_str(), 0555);
    bool deleted = DeleteDir((tmp / "tree").c_str());
    bool kept = IsDir(tmp / "tree/locked") && Exists(tmp / "tree/locked/inner");
    // Permission is restored only after both results are taken, so that the tree can be removed
    // again.
    chmod((tmp / "tree/locked").c_str(), 0755);
    if (deleted || !kept)
    {
        fprintf(stderr, "deleted=%d kept=%d\n", deleted, kept);
        return 1;
    }
    return 0;
}
} // namespace

TEST(DeleteDirDeathTest, StopsAtAnEntryThatCannotBeDeleted)
{
    EXPECT_EXIT(exit(CheckUndeletableEntryStopsTheDelete()), testing::ExitedWithCode(0), "");
}

TEST(IsStrTimeValid, AcceptsOnlyHoursMinutesSeconds)
{
    // A valid text has exactly three parts of one or two digits, with hours up to 23 and minutes
    // and seconds up to 59. Thus 7:05:9 passes, while 007:00:00 fails on its digit count although
    // its value is in range.
    struct Case
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"7:05:9", true},   {"23:59:59", true},  {"00:00:00", true},   {"0:0:0", true},
        {"24:00:00", false}, {"12:60:00", false}, {"12:00:60", false}, {"12:00", false},
        {"12:00:00:00", false}, {"1:2:345", false}, {"", false},       {"A:00:00", false},
        {"12:0A:00", false}, {"123:00:00", false}, {":00:00", false},  {"12::00", false},
        {"12:00:", false},   {" 1:00:00", false},  {"007:00:00", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsStrTimeValid(c.text)) << '"' << c.text << '"';
    EXPECT_FALSE(IsStrTimeValid(nullptr));
}

TEST(checkIPStr, ParsesDottedQuadsIntoHostOrder)
{
    struct Case
    {
        const char* text;
        bool valid;
        uint32_t address;
    } cases[] = {
        {"", true, 0},
        {"10.0.0.1", true, 0x0A000001u},
        {"192.168.1.254", true, 0xC0A801FEu},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {" 1. 2. 3. 4", true, 0x01020304u},
        {"256.1.1.1", false, 0},
        {"1.2.3", false, 0},
        {"1..2.3", false, 0},
        {"1.2.3.4a", false, 0},
        {"1.2.3.4.5", false, 0},
        {"-1.2.3.4", false, 0},
        {"1.2.3.", false, 0},
    };
    for (const Case& c : cases)
    {
        // Starts from a non-zero pattern, so the 0 expected for rejected and empty texts shows
        // that the function itself cleared the result.
        uint32_t address = 0xDEADBEEFu;
        EXPECT_EQ(c.valid, checkIPStr(c.text, address)) << c.text;
        EXPECT_EQ(c.address, address) << c.text;
    }
}

TEST(IPAlarmNames, NameThePositionOfTheOwningIPChannel)
{
    ORBNET_IPPARACFG_V40 param;
    memset(&param, 0, sizeof param);
    // Names count from 1, so index 2 becomes D3 and the last entry, 63, becomes D64.
    param.struStreamMode[2].byIPID = 5;
    param.struStreamMode[2].byGetStreamType = 9; // not looked at
    param.struStreamMode[7].byIPID = 5;          // later match ignored
    param.struStreamMode[63].byIPID = 9;

    ORBNET_IPALARMININFO alarm;
    memset(&alarm, 0, sizeof alarm);
    alarm.byIPID = 5;
    alarm.byAlarmIn = 3;
    EXPECT_EQ("D3<-3", GetIPAlarmInName(&param, alarm));
    EXPECT_EQ("D3->3", GetIPAlarmOutName(&param, alarm));
    alarm.byIPID = 9;
    alarm.byAlarmIn = 255;
    EXPECT_EQ("D64<-255", GetIPAlarmInName(&param, alarm));
    alarm.byIPID = 6; // no channel of that IP device
    EXPECT_EQ("", GetIPAlarmInName(&param, alarm));
    // Unused entries hold 0 as well, so a bare comparison would match the first channel; 0 must be
    // refused before the search.
    alarm.byIPID = 0;
    EXPECT_EQ("", GetIPAlarmInName(&param, alarm));
    EXPECT_EQ("", GetIPAlarmOutName(&param, alarm));
}

TEST(IPAlarmNames, ThirtyTwoChannelRecordIsSearchedByItsLayout)
{
    // 10660 bytes; 32 IP-channel entries of 36 bytes from byte 9508, the IP
    // device number in each entry's second byte.
    alignas(8) static unsigned char record[10660];
    // The buffer is static and would keep old bytes if the test were repeated in one process.
    memset(record, 0, sizeof record);
    // Entry 4 starts at 9508 + 144 = 9652 and its device number is at 9653, which gives D5. Entry
    // 31 is the last, as 9508 + 36 * 32 is exactly the record size.
    record[9508 + 36 * 4 + 1] = 5;
    record[9508 + 36 * 31 + 1] = 8;
    record[9508 + 36 * 2 + 0] = 7; // an enable byte, not a device number
    const tagORBNET_IPPARACFG_V31& param = *reinterpret_cast<const tagORBNET_IPPARACFG_V31*>(record);

    ORBNET_IPALARMININFO alarm;
    memset(&alarm, 0, sizeof alarm);
    alarm.byIPID = 5;
    alarm.byAlarmIn = 2;
    EXPECT_EQ("D5<-2", GetIPAlarmInName(param, alarm));
    EXPECT_EQ("D5->2", GetIPAlarmOutName(param, alarm));
    alarm.byIPID = 8;
    EXPECT_EQ("D32<-2", GetIPAlarmInName(param, alarm));
    alarm.byIPID = 7;
    EXPECT_EQ("", GetIPAlarmInName(param, alarm));
    alarm.byIPID = 0;
    EXPECT_EQ("", GetIPAlarmOutName(param, alarm));
}

TEST(IPAlarmNames, RecorderVariantsUseTheDeviceNumberAsChannel)
{
    ORBNET_IPALARMININFO alarm;
    memset(&alarm, 0, sizeof alarm);
    struct Case
    {
        uint8_t ipId;
        uint8_t number;
        const char* in;
        const char* out;
    } cases[] = {{63, 1, "D63<-1", "D63->1"}, {1, 0, "D1<-0", "D1->0"}, {64, 1, "", ""}, {0, 1, "", ""}};
    // The record pointer can be null because the name comes from the alarm alone. Device numbers 1
    // and 63 are accepted, while 0 and 64 give an empty name.
    for (const Case& c : cases)
    {
        alarm.byIPID = c.ipId;
        alarm.byAlarmIn = c.number;
        EXPECT_EQ(c.in, GetRecvaneIPAlarmInName(nullptr, alarm)) << int(c.ipId);
        EXPECT_EQ(c.out, GetRecvaneIPAlarmOutName(nullptr, alarm)) << int(c.ipId);
    }
}

TEST(GetAddressByName, LiteralAddressesComeBackInTheirTextForms)
{
    std::vector<std::string> v4 = GetAddressByName("127.0.0.1");
    ASSERT_FALSE(v4.empty());
    EXPECT_EQ("127.0.0.1", v4.front());
    std::vector<std::string> v6 = GetAddressByName("::1");
    if (!v6.empty()) // hosts without IPv6 resolve nothing here
    {
        // IPv6 addresses come back written out in full, eight groups of four digits, rather than
        // in the short form passed in.
        EXPECT_EQ("0000:0000:0000:0000:0000:0000:0000:0001", v6.front());
    }
    EXPECT_TRUE(GetAddressByName("").empty());
}

TEST(GetAddressByName, ListsEachAddressOnce)
{
    std::vector<std::string> v4 = GetAddressByName("127.0.0.1");
    EXPECT_EQ(1u, std::set<std::string>(v4.begin(), v4.end()).size());
    // Resolvers such as getaddrinfo can report one address once per socket type, so the list has
    // to be free of repeats.
    EXPECT_EQ(1u, v4.size());
}

TEST(DVRTypeToString, KnownCodesHaveATextOthersAreUnknown)
{
    std::vector<int> known;
    auto range = [&](int a, int b) {
        for (int i = a; i <= b; ++i)
            known.push_back(i);
    };
    range(1, 32), range(40, 42), range(50, 50), range(60, 68), range(71, 74), range(76, 77), range(81, 88);
    range(90, 92), range(95, 98), range(100, 102), range(105, 115), range(120, 120), range(181, 183);
    range(185, 191), range(194, 202), range(204, 205), range(2001, 2001), range(2201, 2201);
    // Both ends of a range are included; the total guards against a mistyped range quietly
    // shrinking the check.
    ASSERT_EQ(104u, known.size());
    for (int code : known)
        EXPECT_NE("Unknown", DVRTypeToString(code)) << code;
    // Most of these lie right beside a known range, such as 33 after 1 to 32 and 203 between 202
    // and 204, where a wrong bound would show.
    for (int code : {0, -1, 33, 39, 43, 75, 203, 206, 2000, 2202, 99999})
        EXPECT_EQ("Unknown", DVRTypeToString(code)) << code;
    EXPECT_EQ(0u, GetProcessPagefileUsage());
}
