/*
 * Exercises logging in to simulated devices through the ORBNET calls, along with library start and
 * stop, log files, the IP server's address lookup and the simulator's own controls for faults,
 * delay and the call journal. The plain TEST cases call ORBNET_Init and ORBNET_Cleanup themselves,
 * while the OrbNetTest cases leave that to the fixture and its Login helper. A failed call answers
 * -1 or false and its reason is then read with ORBNET_GetLastError on the same thread, so the
 * error check has to follow the failing call directly.
 */
#include "SiteFixture.h"

#include "platform/orbnet/OrbUtil.h"

#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

TEST(OrbNetInit, CallsBeforeInitFailWithNotInitialised)
{
    ASSERT_TRUE(OrbNetSim::LoadSite(kTestSite));
    ORBNET_DEVICEINFO_V30 info{};
    // The same address, port, user and password succeed after ORBNET_Init below, so error 3 can
    // only come from the missing start.
    EXPECT_EQ(-1, ORBNET_Login_V30("192.0.2.10", 8000, "admin", "secret1", &info));
    EXPECT_EQ(3u, ORBNET_GetLastError());
    EXPECT_FALSE(ORBNET_Cleanup());
    ASSERT_TRUE(ORBNET_Init());
    int id = ORBNET_Login_V30("192.0.2.10", 8000, "admin", "secret1", &info);
    EXPECT_GE(id, 0);
    EXPECT_TRUE(ORBNET_Cleanup());
    // Logins end with the library.
    ASSERT_TRUE(ORBNET_Init());
    // The simulator is asked after a second ORBNET_Init, and the id from the first session is
    // refused with 47: ids do not carry over a cleanup.
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount());
    EXPECT_FALSE(ORBNET_Logout_V30(id));
    EXPECT_EQ(47u, ORBNET_GetLastError());
    EXPECT_TRUE(ORBNET_Cleanup());
}

TEST(OrbNetInit, LocalConfigurationRoundTripsAllBytes)
{
    ASSERT_TRUE(ORBNET_Init());
    ORBNET_SDKLOCAL_CFG cfg;
    // The 0xEE fill exposes fields the library skips: a byte that ORBNET_GetSDKLocalConfig leaves
    // alone stays 0xEE here but 0 in the zeroed copy, and the memcmp fails.
    std::memset(&cfg, 0xEE, sizeof cfg);
    ASSERT_TRUE(ORBNET_GetSDKLocalConfig(&cfg));
    cfg.byKeyEnabled = 1;
    cfg.byKeyMode = 3;
    // The cast keeps the low byte, so i = 37 gives 259 - 256 = 3. Since 7 is odd, all 128 values
    // differ, and a shifted or shortened copy of the key shows up.
    for (int i = 0; i < 128; ++i)
        cfg.byRunTimeKey[i] = static_cast<uint8_t>(i * 7);
    cfg.byRes2[10] = 0x5A;
    ASSERT_TRUE(ORBNET_SetSDKLocalConfig(&cfg));
    ORBNET_SDKLOCAL_CFG back{};
    ASSERT_TRUE(ORBNET_GetSDKLocalConfig(&back));
    EXPECT_EQ(0, std::memcmp(&cfg, &back, sizeof cfg));
    EXPECT_FALSE(ORBNET_SetSDKLocalConfig(nullptr));
    EXPECT_EQ(17u, ORBNET_GetLastError());
    ORBNET_Cleanup();
}

TEST(OrbNetInit, LogFilesFollowTheLevel)
{
    TempDir dir;
    const std::string netDir = dir.path() + "/log/orbnetsdk";
    const std::string utilDir = dir.path() + "/log/orbnetutils";
    // Logging is switched on before ORBNET_Init because the file is later searched for that call's
    // own line.
    ASSERT_TRUE(ORBNET_SetLogToFile(3, netDir.c_str(), 1));
    ASSERT_TRUE(ORBUTIL_SetLogToFile(3, utilDir.c_str(), 1));
    EXPECT_TRUE(ORBUTIL_Init());
    ASSERT_TRUE(ORBNET_Init());
    ORBNET_DEVICEINFO_V30 info{};
    ORBNET_Login_V30("192.0.2.99", 8000, "admin", "pw", &info);   // fails, logged at level 3
    ORBNET_Cleanup();
    EXPECT_TRUE(ORBUTIL_Fini());

    // The library names its file by day; find it in the folder.
    std::string file;
    // The loop keeps the last entry it sees, which is enough while the folder holds one file. With
    // an empty folder the name stays empty and the next assertion stops the test before anything
    // is read.
    for (const auto& e : std::filesystem::directory_iterator(netDir))
        file = e.path().string();
    ASSERT_NE(std::string::npos, file.find("orbnet_")) << file;
    EXPECT_TRUE(std::filesystem::is_directory(utilDir));
    const std::string text = TestSupport::ReadFile(file);
    EXPECT_NE(std::string::npos, text.find("ORBNET_Init"));
    EXPECT_NE(std::string::npos, text.find("ORBNET_Login_V30 failed: 7"));

    // Level 0 stops writing.
    ASSERT_TRUE(ORBNET_SetLogToFile(0, netDir.c_str(), 1));
    // Another start and stop would add lines if the level were still in force, so the file must
    // equal the text read before.
    ASSERT_TRUE(ORBNET_Init());
    ORBNET_Cleanup();
    EXPECT_EQ(text, TestSupport::ReadFile(file));
    EXPECT_FALSE(ORBNET_SetLogToFile(4, netDir.c_str(), 1));
}

// Full logging may be switched on from the client; no level may ever put
// a login's password into the file.
TEST_F(OrbNetTest, LogFileNeverHoldsPasswords)
{
    TempDir dir;
    const std::string netDir = dir.path() + "/log/orbnetsdk";
    ASSERT_TRUE(ORBNET_SetLogToFile(3, netDir.c_str(), 1));
    const int id = Login("192.0.2.10", 8000, "secret1");
    EXPECT_GE(id, 0);
    // One password is refused by a device and the next goes to an address where nobody answers, so
    // both failure paths get a chance to write it.
    EXPECT_EQ(-1, Login("192.0.2.10", 8000, "Wrong-Pa55"));
    EXPECT_EQ(-1, Login("192.0.2.99", 8000, "Unreach-Pa55"));
    EXPECT_TRUE(ORBNET_Logout_V30(id));
    ASSERT_TRUE(ORBNET_SetLogToFile(0, netDir.c_str(), 1));

    // Text from all files in the folder is joined, so a password counts as leaked whichever file
    // it lands in.
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(netDir))
        text += TestSupport::ReadFile(e.path().string());
    // Without this check an empty log would pass the password search below.
    EXPECT_NE(std::string::npos, text.find("login")) << "the successful login is logged";
    for (const char* password : {"secret1", "Wrong-Pa55", "Unreach-Pa55"})
        EXPECT_EQ(std::string::npos, text.find(password)) << password;
}

TEST_F(OrbNetTest, LoginFillsTheDeviceInformation)
{
    ORBNET_DEVICEINFO_V30 info;
    // Filled with 0xCC so that a field the login does not write keeps a visible wrong value; the
    // byRes5 check relies on it.
    std::memset(&info, 0xCC, sizeof info);
    int id = Login("192.0.2.10", 8000, "secret1", &info);
    ASSERT_GE(id, 0);
    // The length is capped at 48, so the comparison stays inside the field even if no terminator
    // is found there.
    EXPECT_EQ("REC4-0001", std::string(info.sSerialNumber, strnlen(info.sSerialNumber, 48)));
    EXPECT_EQ(4, info.byChanNum);
    EXPECT_EQ(1, info.byStartChan);
    EXPECT_EQ(2, info.byIPChanNum);
    EXPECT_EQ(1, info.byZeroChanNum);
    EXPECT_EQ(5, info.bySupport);
    EXPECT_EQ(2201, info.wDevType);
    EXPECT_EQ(0, info.byRes5[0]);   // the record is written whole

    // The same device behind its second address reports the same serial.
    ORBNET_DEVICEINFO_V30 second{};
    int id2 = Login("198.51.100.10", 8000, "secret1", &second);
    ASSERT_GE(id2, 0);
    EXPECT_NE(id, id2);
    // All 48 bytes are compared, including those after the text. The two records started as 0xCC
    // and as zero, so the tail matches only if the login wrote it.
    EXPECT_EQ(0, std::memcmp(info.sSerialNumber, second.sSerialNumber, 48));
    EXPECT_EQ(2, OrbNetSim::LiveLoginCount("REC4-0001"));

    EXPECT_TRUE(ORBNET_Logout_V30(id));
    // The repeated logout must fail without touching the other login: the count for this serial
    // falls from 2 to 1 and stays there.
    EXPECT_FALSE(ORBNET_Logout_V30(id));
    EXPECT_EQ(47u, ORBNET_GetLastError());
    EXPECT_EQ(1, OrbNetSim::LiveLoginCount("REC4-0001"));
}

TEST_F(OrbNetTest, LoginRefusals)
{
    // A wrong password and an unknown user share error 1, whereas a wrong port, an unused address
    // and an offline device share 7. An empty address is a bad argument, 17.
    struct Case {
        const char* address;
        uint16_t port;
        const char* user;
        const char* password;
        uint32_t error;
    } cases[] = {
        {"192.0.2.10", 8000, "admin", "wrong", 1},
        {"192.0.2.10", 8000, "guest", "secret1", 1},
        {"192.0.2.10", 8001, "admin", "secret1", 7},   // right address, wrong port
        {"192.0.2.99", 8000, "admin", "secret1", 7},   // nobody there
        {"192.0.2.40", 8000, "admin", "secret4", 7},   // offline
        {"", 8000, "admin", "secret1", 17},
    };
    for (const auto& c : cases) {
        ORBNET_DEVICEINFO_V30 info{};
        EXPECT_EQ(-1, ORBNET_Login_V30(c.address, c.port, c.user, c.password, &info)) << c.address;
        EXPECT_EQ(c.error, ORBNET_GetLastError()) << c.address << " " << c.password;
        // ORBNET_GetErrorMsg takes a pointer to int, so the const unsigned code is copied into a
        // local first.
        int err = static_cast<int>(c.error);
        EXPECT_STRNE("", ORBNET_GetErrorMsg(&err));
    }
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount());
}

TEST_F(OrbNetTest, DecoderAndNvrReportTheirTypes)
{
    ORBNET_DEVICEINFO_V30 info{};
    ASSERT_GE(Login("192.0.2.20", 8000, "secret2", &info), 0);
    EXPECT_EQ(130, info.wDevType);
    // The second login overwrites the same record, so the decoder's type has to be checked before
    // it.
    ASSERT_GE(Login("192.0.2.30", 8100, "secret3", &info), 0);
    EXPECT_EQ(202, info.wDevType);
    EXPECT_EQ(4, info.byIPChanNum);
}

TEST_F(OrbNetTest, LoginIdsStayUniqueUnderConcurrentLogins)
{
    const int threads = 8, perThread = 50;
    // The outer vector gets its full size before any thread starts and each thread appends only to
    // its own inner one, so no lock is needed.
    std::vector<std::vector<int>> ids(threads);
    std::vector<std::thread> workers;
    // The index is captured by value because the loop changes t while the threads are already
    // running.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                int id = Login();
                ids[t].push_back(id);
                // Ids 0, 3, ... 48 of each thread are given back, 17 out of 50, while other
                // threads are still logging in. A reused id would make the set smaller than 8 * 50
                // = 400.
                if (i % 3 == 0)
                    ORBNET_Logout_V30(id);
            }
        });
    for (auto& w : workers)
        w.join();
    std::set<int> all;
    for (const auto& v : ids)
        for (int id : v) {
            EXPECT_GE(id, 0);
            all.insert(id);
        }
    EXPECT_EQ(static_cast<size_t>(threads * perThread), all.size());
}

TEST_F(OrbNetTest, LastErrorIsPerThread)
{
    uint32_t errA = 0, errB = 0;
    std::thread a([&] {
        Login("192.0.2.10", 8000, "wrong");
        // Gives the other thread a chance to fail in between; an error slot shared by the threads
        // could then read 7 here instead of 1.
        std::this_thread::yield();
        errA = ORBNET_GetLastError();
    });
    std::thread b([&] {
        Login("192.0.2.99");
        errB = ORBNET_GetLastError();
    });
    a.join();
    b.join();
    EXPECT_EQ(1u, errA);
    EXPECT_EQ(7u, errB);
    // This thread made no failing call.
    EXPECT_EQ(0u, ORBNET_GetLastError());
    // The text follows the code passed in, not the last error, which is 0 on this thread.
    int err = 43;
    EXPECT_STREQ("Buffer too small.", ORBNET_GetErrorMsg(&err));
}

TEST_F(OrbNetTest, IpServerResolvesBySerialOrByName)
{
    struct Case {
        const char* name;
        const char* serial;
        bool ok;
        const char* address;
        uint32_t port;
    } cases[] = {
        {"", "REC4-0001", true, "192.0.2.10", 8000},
        {"hq", "", true, "192.0.2.10", 8000},
        {"store", "", true, "192.0.2.30", 8100},
        {"", "NVR-0001", false, "", 0},    // known by name only
        {"", "UNKNOWN", false, "", 0},
        {"nobody", "", false, "", 0},
    };
    for (const auto& c : cases) {
        char address[65];
        // The buffer starts without a terminator, so the string comparison holds only if the call
        // writes its own.
        std::memset(address, 'x', sizeof address);
        uint32_t port = 0;
        ORBNET_BOOL ok = ORBNET_GetDVRIPByResolveSvr_EX(
            "192.0.2.100", 7071, reinterpret_cast<const unsigned char*>(c.name),
            static_cast<uint16_t>(std::strlen(c.name)), reinterpret_cast<const unsigned char*>(c.serial),
            static_cast<uint16_t>(std::strlen(c.serial)), address, &port);
        EXPECT_EQ(c.ok, ok != 0) << c.name << c.serial;
        if (c.ok) {
            EXPECT_STREQ(c.address, address);
            EXPECT_EQ(c.port, port);
        } else {
            // Error 29 means that the server answered but has no such entry; an address with no
            // server gives 7, as the last check shows.
            EXPECT_EQ(29u, ORBNET_GetLastError());
        }
    }
    char address[65] = {};
    const unsigned char serial[] = "REC4-0001";
    // This form returns no port. The length 9 counts the characters of the serial without its
    // terminator.
    EXPECT_TRUE(ORBNET_GetDVRIPByResolveSvr("192.0.2.100", 7071, reinterpret_cast<const unsigned char*>(""), 0,
                                            serial, 9, address));
    EXPECT_STREQ("192.0.2.10", address);
    EXPECT_FALSE(ORBNET_GetDVRIPByResolveSvr("192.0.2.101", 7071, reinterpret_cast<const unsigned char*>(""), 0,
                                             serial, 9, address));
    EXPECT_EQ(7u, ORBNET_GetLastError());
}

TEST_F(OrbNetTest, InjectedFaultsAndTheJournal)
{
    OrbNetSim::ClearJournal();
    // The fault is good for two calls, so the first two logins fail with 10 and the third goes
    // through.
    OrbNetSim::FailCall("ORBNET_Login_V30", 2, 10);
    EXPECT_EQ(-1, Login());
    EXPECT_EQ(10u, ORBNET_GetLastError());
    EXPECT_EQ(-1, Login());
    int id = Login();
    ASSERT_GE(id, 0);

    // A count of -1 keeps the fault in force until ClearFaults. It is narrowed to command 1040 on
    // this serial, which is why command 1002 still works.
    OrbNetSim::FailCall("ORBNET_GetDVRConfig", -1, 23, "REC4-0001", 1040);
    ORBNET_COMPRESSIONCFG_V30 comp{};
    uint32_t returned = 0;
    EXPECT_FALSE(ORBNET_GetDVRConfig(id, 1040, 1, &comp, sizeof comp, &returned));
    EXPECT_FALSE(ORBNET_GetDVRConfig(id, 1040, 1, &comp, sizeof comp, &returned));
    ORBNET_PICCFG_V30 pic{};
    EXPECT_TRUE(ORBNET_GetDVRConfig(id, 1002, 1, &pic, sizeof pic, &returned));
    OrbNetSim::ClearFaults();
    EXPECT_TRUE(ORBNET_GetDVRConfig(id, 1040, 1, &comp, sizeof comp, &returned));

    auto journal = OrbNetSim::Journal();
    // Three logins and four configuration reads make seven entries. Index 2 is the login that
    // succeeded, which holds only because the journal was cleared first.
    ASSERT_GE(journal.size(), 7u);
    EXPECT_EQ("ORBNET_Login_V30", journal[0].call);
    EXPECT_FALSE(journal[0].ok);
    EXPECT_EQ(10u, journal[0].error);
    EXPECT_TRUE(journal[2].ok);
    EXPECT_EQ("REC4-0001", journal[2].serial);
    for (const auto& e : journal)
        EXPECT_EQ(std::string::npos, e.args.find("secret1")) << "password in the journal: " << e.args;
    // The two reads stopped by the fault are counted as well as the one that worked.
    EXPECT_EQ(3, OrbNetSim::CountCalls("ORBNET_GetDVRConfig", 1040));
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_GetDVRConfig", 1002));
}

// Faults narrowed to one device also reach the calls made before a login:
// the login itself and the IP-server request, whichever way it names it.
TEST_F(OrbNetTest, DeviceFaultsHitLoginsAndIpServerRequests)
{
    OrbNetSim::FailCall("ORBNET_Login_V30", -1, 10, "REC4-0001");
    EXPECT_EQ(-1, Login("198.51.100.10"));   // the device's second address
    EXPECT_EQ(10u, ORBNET_GetLastError());
    EXPECT_GE(Login("192.0.2.30", 8100, "secret3"), 0);   // another device

    OrbNetSim::FailCall("ORBNET_GetDVRIPByResolveSvr_EX", -1, 10, "REC4-0001");
    const unsigned char name[] = "hq";
    const unsigned char store[] = "store";
    const unsigned char none[] = "";
    char address[65] = {};
    uint32_t port = 0;
    // The request carries only the name "hq", so the fault matches only if the name is first
    // traced to the device's serial. "store" leads to another device and passes while the fault is
    // still set.
    EXPECT_FALSE(ORBNET_GetDVRIPByResolveSvr_EX("192.0.2.100", 7071, name, 2, none, 0, address, &port));
    EXPECT_EQ(10u, ORBNET_GetLastError());
    EXPECT_TRUE(ORBNET_GetDVRIPByResolveSvr_EX("192.0.2.100", 7071, store, 5, none, 0, address, &port));
    EXPECT_STREQ("192.0.2.30", address);
}

TEST_F(OrbNetTest, LatencyDelaysTheCall)
{
    OrbNetSim::SetLatency("ORBNET_Login_V30", 60);
    auto start = std::chrono::steady_clock::now();
    ASSERT_GE(Login(), 0);
    // Only a lower bound is checked, so a slow machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}
