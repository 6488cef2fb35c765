/*
 * Exercises the configuration records of simulated devices: what they hold at first, how writes
 * come back, which calls are refused and how site files shape them. Most tests log in through the
 * fixture and read or write records by command number and channel, with the OrbNetSim controls
 * changing or inspecting the device from outside. The last two load a site of their own and
 * therefore call Init and Cleanup themselves. Settings belong to the device and not to the login,
 * which is why a second login is used to read them back.
 */
#include "SiteFixture.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Name fields are 32 bytes and may be full without a closing zero, so the length is bounded
// instead of relying on a C string.
std::string Name32(const char* p)
{
    return std::string(p, strnlen(p, 32));
}

} // namespace

TEST_F(OrbNetTest, DefaultsComeFromTheSite)
{
    int id = Login();
    ASSERT_GE(id, 0);
    uint32_t returned = 0;

    ORBNET_PICCFG_V30 pic{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1002, 2, &pic, sizeof pic, &returned));
    // The call reports the size of the whole record, not just of the fields the simulator fills.
    EXPECT_EQ(sizeof pic, returned);
    EXPECT_EQ("Hall", Name32(pic.sChanName));
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1002, 33, &pic, sizeof pic, &returned));
    EXPECT_EQ("Lobby", Name32(pic.sChanName));

    // This record is about 50 KB (the round-trip test below uses 50792 bytes), so it is kept on
    // the heap.
    auto ip = std::make_unique<ORBNET_IPPARACFG_V40>();
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1062, 0, ip.get(), sizeof *ip, &returned));
    EXPECT_EQ(4u, ip->dwAChanNum);
    EXPECT_EQ(2u, ip->dwDChanNum);
    EXPECT_EQ(33u, ip->dwStartDChan);
    // Channel flags count from 0: index 3 is analog channel 4 and index 4 would be a fifth, which
    // this recorder lacks. In the same way struStreamMode[0] is channel 33, the first IP channel.
    EXPECT_EQ(1, ip->byAnalogChanEnable[3]);
    EXPECT_EQ(0, ip->byAnalogChanEnable[4]);
    EXPECT_EQ(1, ip->struStreamMode[0].byEnable);
    EXPECT_EQ(0, ip->struStreamMode[1].byEnable);   // "Dock" is offline
    EXPECT_STREQ("192.0.2.50", ip->struIPDevInfo[0].struIP.sIpV4);
    auto v31 = std::make_unique<ORBNET_IPPARACFG_V31>();
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1060, -1, v31.get(), sizeof *v31, &returned));
    // IP device ids count from 1, so 0 marks a slot without a device, as in the third slot, beyond
    // the two IP channels.
    EXPECT_EQ(1, v31->struIPChanInfo[0].byIPID);
    EXPECT_EQ(0, v31->struIPChanInfo[1].byEnable);
    EXPECT_EQ(0, v31->struIPChanInfo[2].byIPID);

    ORBNET_ALARMINCFG_V30 in{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1024, 0, &in, sizeof in, &returned));
    EXPECT_EQ("Door", Name32(in.sAlarmInName));
    // Flags 0 and 1 stand for channels 1 and 2, to which the alarm input is linked.
    EXPECT_EQ(1, in.byRelRecordChan[0]);
    EXPECT_EQ(1, in.byRelRecordChan[1]);
    EXPECT_EQ(0, in.byRelRecordChan[2]);
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1024, 1, &in, sizeof in, &returned));
    // The struct still held "Door" from the read before, so an empty name proves that the call
    // overwrote it.
    EXPECT_EQ("", Name32(in.sAlarmInName));
    EXPECT_FALSE(ORBNET_GetDVRConfig(id, 1024, 2, &in, sizeof in, &returned));   // no third local input
    // The IP input is read at 32 + its count among used entries.
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1024, 32, &in, sizeof in, &returned));
    // Index 32 is channel 33. The input sits in slot 3 of the table read below, yet is configured
    // at 32 because it is the first slot in use.
    EXPECT_EQ(1, in.byRelRecordChan[32]);
    EXPECT_FALSE(ORBNET_GetDVRConfig(id, 1024, 33, &in, sizeof in, &returned));

    ORBNET_IPALARMINCFG table{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1050, 0, &table, sizeof table, &returned));
    EXPECT_EQ(0, table.struIPAlarmInInfo[0].byIPID);
    // A slot with an IP device id is in use; the input keeps its own place in the table and the
    // slots before it are not closed up.
    EXPECT_EQ(1, table.struIPAlarmInInfo[3].byIPID);

    ORBNET_NET_DISKCFG disks{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1038, 0, &disks, sizeof disks, &returned));
    EXPECT_STREQ("/export/rec", disks.struNetDiskParam[0].sDirectory);
    EXPECT_EQ(0, disks.struNetDiskParam[1].sDirectory[0]);

    ORBNET_ZEROCHANCFG zero{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1102, 1, &zero, sizeof zero, &returned));
    EXPECT_EQ(1, zero.byEnable);
    // Zero channels count from 1 and this recorder has one, so 2 is out of range.
    EXPECT_FALSE(ORBNET_GetDVRConfig(id, 1102, 2, &zero, sizeof zero, &returned));

    ORBNET_DEVICECFG dev{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 100, 0, &dev, sizeof dev, &returned));
    EXPECT_EQ(132u, dev.dwSize);
    EXPECT_EQ(2, dev.byAlarmInPortNum);
    EXPECT_EQ(2, dev.byIPChanNum);
}

TEST_F(OrbNetTest, EveryGetReturnsAllBytesLastSet)
{
    int id = Login();
    ASSERT_GE(id, 0);
    uint32_t returned = 0;
    // The read and write numbers are listed separately because no rule links them: often the write
    // is one higher, but 1107 is written with 1106, 307 with 306, and 6111 serves both ways.
    struct Case {
        uint32_t get, set;
        int channel;
        uint32_t size;
    } cases[] = {
        {1002, 1003, 3, 7752}, {1040, 1041, 34, 116}, {1024, 1025, 0, 1020},
        {1062, 1063, 0, 50792}, {1102, 1103, 1, 48}, {1107, 1106, 1, 76},
        {307, 306, -1, 296}, {6111, 6111, -1, 360}, {1000, 1001, 0, 1956},
    };
    for (const auto& c : cases) {
        // The record is read first so that its size word stays valid; the loop then replaces the
        // bytes after it. The pattern depends on the command, so a record stored under the wrong
        // number would not match.
        std::vector<uint8_t> rec(c.size), back(c.size);
        ASSERT_TRUE(ORBNET_GetDVRConfig(id, c.get, c.channel, rec.data(), c.size, &returned)) << c.get;
        for (size_t i = 4; i < rec.size(); ++i)
            rec[i] = static_cast<uint8_t>(i * 31 + c.get);
        ASSERT_TRUE(ORBNET_SetDVRConfig(id, c.set, c.channel, rec.data(), c.size)) << c.set;
        ASSERT_TRUE(ORBNET_GetDVRConfig(id, c.get, c.channel, back.data(), c.size, &returned));
        EXPECT_EQ(rec, back) << c.get;
    }
    // Another login of the same device sees the same settings; device-wide
    // records answer on channel 0 and 0xFFFFFFFF alike.
    int other = Login("198.51.100.10");
    std::vector<uint8_t> a(1956), b(1956);
    ASSERT_TRUE(ORBNET_GetDVRConfig(other, 1000, 0, a.data(), 1956, &returned));
    ASSERT_TRUE(ORBNET_GetDVRConfig(other, 1000, static_cast<int>(ORBNET_CHANNEL_DEVICE), b.data(), 1956, &returned));
    EXPECT_EQ(a, b);
    // The last case wrote command 1000, so byte 4 holds 4 x 31 + 1000 = 1124, cut to a byte: 100.
    EXPECT_EQ(static_cast<uint8_t>(4 * 31 + 1000), a[4]);
    // A channel setting stays with its channel.
    ORBNET_PICCFG_V30 pic{};
    // The loop overwrote command 1002 on channel 3, so channel 2 must still have the name from the
    // site.
    ASSERT_TRUE(ORBNET_GetDVRConfig(other, 1002, 2, &pic, sizeof pic, &returned));
    EXPECT_EQ("Hall", Name32(pic.sChanName));
}

TEST_F(OrbNetTest, ConfigurationErrors)
{
    int id = Login();
    ASSERT_GE(id, 0);
    // Larger than any size in the table, so the refusals come from the size passed and not from
    // the memory behind it. Its zeros also serve as the invalid time in the last case.
    std::vector<uint8_t> buf(60000);
    uint32_t returned = 0;
    // The expected codes follow the kind of mistake: 4 for a channel, 43 for a short read buffer,
    // 23 for a command number and 17 for the content or length of a write.
    struct Case {
        bool set;
        uint32_t command;
        int channel;
        uint32_t size;
        uint32_t error;
    } cases[] = {
        {false, 1002, 9, 7752, 4},       // no channel 9 (analog 1-4, IP 33-34)
        {false, 1002, 35, 7752, 4},
        {false, 1002, 1, 7000, 43},      // buffer too small
        {false, 4242, 0, 100, 23},       // unknown command
        {false, 1003, 1, 7752, 23},      // a write number is no read
        {true, 1002, 1, 7752, 23},       // a read number is no write
        {true, 1003, 1, 100, 17},        // record too short
        {false, 1026, 1, 280, 4},        // only output 0
        {true, 119, 0, 24, 17},          // zeroed time is not a time
    };
    for (const auto& c : cases) {
        ORBNET_BOOL ok = c.set ? ORBNET_SetDVRConfig(id, c.command, c.channel, buf.data(), c.size)
                               : ORBNET_GetDVRConfig(id, c.command, c.channel, buf.data(), c.size, &returned);
        EXPECT_FALSE(ok) << c.command << "/" << c.channel;
        EXPECT_EQ(c.error, ORBNET_GetLastError()) << c.command << "/" << c.channel;
    }
    EXPECT_FALSE(ORBNET_GetDVRConfig(12345, 1002, 1, buf.data(), 7752, &returned));
    EXPECT_EQ(47u, ORBNET_GetLastError());
    // A device without zero channels does not offer their records.
    int nvr = Login("192.0.2.30", 8100, "secret3");
    // The answer is 23, as for an unknown command, and not 4 as for a channel out of range: this
    // device lacks the record as a whole.
    EXPECT_FALSE(ORBNET_GetDVRConfig(nvr, 1102, 1, buf.data(), 48, &returned));
    EXPECT_EQ(23u, ORBNET_GetLastError());
}

TEST_F(OrbNetTest, SettingTheTimeSetsTheDeviceClock)
{
    int id = Login();
    // Three hours away from the present, so a clock that ignored the write cannot fall within the
    // two seconds allowed below.
    std::time_t target = std::time(nullptr) - 3 * 3600;
    std::tm tmTarget{};
    localtime_r(&target, &tmTarget);
    // The device takes local calendar fields. tm_year counts from 1900 and tm_mon from 0, hence
    // the two additions.
    ORBNET_TIME t{static_cast<uint32_t>(tmTarget.tm_year + 1900), static_cast<uint32_t>(tmTarget.tm_mon + 1),
                  static_cast<uint32_t>(tmTarget.tm_mday), static_cast<uint32_t>(tmTarget.tm_hour),
                  static_cast<uint32_t>(tmTarget.tm_min), static_cast<uint32_t>(tmTarget.tm_sec)};
    ASSERT_TRUE(ORBNET_SetDVRConfig(id, 119, 0, &t, sizeof t));
    int64_t clock = 0;
    ASSERT_TRUE(OrbNetSim::GetDeviceClock("REC4-0001", &clock));
    EXPECT_NEAR(static_cast<double>(target), static_cast<double>(clock), 2.0);
    // The other fields are still those just accepted, so the month alone causes the refusal.
    t.dwMonth = 13;
    EXPECT_FALSE(ORBNET_SetDVRConfig(id, 119, 0, &t, sizeof t));
}

TEST_F(OrbNetTest, ChannelCountsChangeBetweenLogins)
{
    ORBNET_DEVICEINFO_V30 info{};
    int id = Login("192.0.2.10", 8000, "secret1", &info);
    // The three numbers are the analog, IP and zero channels, as the checks below show.
    ASSERT_TRUE(OrbNetSim::SetChannelCounts("REC4-0001", 2, 6, 0));
    // IP channels are addressed by index from 0 here, so 5 is the sixth and last one,
    // struStreamMode[5].
    ASSERT_TRUE(OrbNetSim::SetIpChannelOnline("REC4-0001", 5, false));
    auto ip = std::make_unique<ORBNET_IPPARACFG_V40>();
    uint32_t returned = 0;
    // The login made before the change already reads the new counts in this record. The counts in
    // the login answer are fetched by logging in again, which fills info anew.
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1062, 0, ip.get(), sizeof *ip, &returned));
    EXPECT_EQ(2u, ip->dwAChanNum);
    EXPECT_EQ(6u, ip->dwDChanNum);
    EXPECT_EQ(1, ip->struStreamMode[4].byEnable);
    EXPECT_EQ(0, ip->struStreamMode[5].byEnable);
    ORBNET_Logout_V30(id);
    ASSERT_GE(Login("192.0.2.10", 8000, "secret1", &info), 0);
    EXPECT_EQ(2, info.byChanNum);
    EXPECT_EQ(6, info.byIPChanNum);
    EXPECT_EQ(0, info.byZeroChanNum);
}

TEST_F(OrbNetTest, WorkStateCoversEveryChannel)
{
    int id = Login();
    auto ws = std::make_unique<ORBNET_WORKSTATE_V30>();
    ASSERT_TRUE(ORBNET_GetDVRWorkState_V30(id, ws.get()));
    EXPECT_EQ(0, ws->struChanStatic[0].bySignalStatic);
    // Analog channels start at slot 0 and IP channels at slot 32, whatever the number of analog
    // channels.
    EXPECT_NE(0u, ws->struChanStatic[32].dwBitRate);   // channel 33 "Lobby"
    // A signal state of 1 means no picture; the connected channel 1 above reports 0.
    EXPECT_EQ(1, ws->struChanStatic[33].bySignalStatic);   // channel 34 offline
    EXPECT_FALSE(ORBNET_GetDVRWorkState_V30(id, nullptr));
}

TEST_F(OrbNetTest, ConcurrentCallsOnOneDevice)
{
    int id = Login();
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The whole record, size word included, is filled with the thread number, and the
                // write is still expected to succeed.
                std::vector<uint8_t> rec(116, static_cast<uint8_t>(t));
                uint32_t returned = 0;
                // Six threads share four channels: threads 0 and 4 both use channel 1, threads 1
                // and 5 channel 2. Another thread may write between this set and get, so the test
                // counts failed calls and does not compare bytes.
                int channel = 1 + (t % 4);
                if (!ORBNET_SetDVRConfig(id, 1041, channel, rec.data(), 116) ||
                    !ORBNET_GetDVRConfig(id, 1040, channel, rec.data(), 116, &returned))
                    ++failures;
                ORBNET_DEVICEINFO_V30 info{};
                int other = ORBNET_Login_V30("192.0.2.10", 8000, "admin", "secret1", &info);
                // A failed login counts once and is not logged out, since there is no valid id to
                // pass.
                if (other < 0 || !ORBNET_Logout_V30(other))
                    ++failures;
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(0, failures.load());
    // After 6 x 200 extra logins and logouts just the one from the start may remain, so a lost
    // logout would show here.
    EXPECT_EQ(1, OrbNetSim::LiveLoginCount("REC4-0001"));
}

TEST(OrbNetSiteRecords, SiteRecordsOverrideTheDerivedBytes)
{
    // Two hex digits stand for a byte, so digit position 2n is byte n of the 48-byte record.
    std::string hex(48 * 2, '0');
    // The size word is little-endian: 30 00 00 00 is 0x30, or 48.
    hex.replace(0, 8, "30000000");    // size word 48
    hex.replace(8, 2, "00");          // zero channel disabled
    // Position 20 is byte 10. The reserved bytes begin at offset 5, after the size word and the
    // enable byte, so it comes back as byRes[5].
    hex.replace(20, 2, "7f");         // an opaque byte the device keeps
    const std::string site = R"({"devices":[{"serial":"R1","typeCode":2201,"address":"192.0.2.1","password":"p",
        "analog":2,"zeroChannels":1,
        "records":[{"command":1040,"channel":2,"bytes":{"5":3}},{"command":1102,"channel":1,"hex":")" +
                             hex + R"("}]}]})";
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(site, &error)) << error;
    ASSERT_TRUE(ORBNET_Init());
    ORBNET_DEVICEINFO_V30 info{};
    int id = ORBNET_Login_V30("192.0.2.1", 8000, "admin", "p", &info);
    ASSERT_GE(id, 0);
    // A record can be given in full as hex or as single patched bytes. Here byte 5 of the
    // compression record for channel 2 is set to 3, which is its resolution.
    ORBNET_COMPRESSIONCFG_V30 comp{};
    uint32_t returned = 0;
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1040, 2, &comp, sizeof comp, &returned));
    EXPECT_EQ(3, comp.struNormHighRecordPara.byResolution);
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1040, 1, &comp, sizeof comp, &returned));
    // Channel 1 is not named in the site's records and keeps the derived value.
    EXPECT_EQ(27, comp.struNormHighRecordPara.byResolution);
    ORBNET_ZEROCHANCFG zero{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1102, 1, &zero, sizeof zero, &returned));
    EXPECT_EQ(0, zero.byEnable);
    EXPECT_EQ(0x7f, zero.byRes[5]);
    ORBNET_Cleanup();

    // 1041 is the write number that goes with 1040; a site file must use read numbers.
    EXPECT_FALSE(OrbNetSim::LoadSite(R"({"devices":[{"serial":"R1","typeCode":1,"address":"a",
        "records":[{"command":1041,"bytes":{"5":3}}]}]})", &error));
    EXPECT_NE(std::string::npos, error.find("not a read command")) << error;
    // The record for 1040 has 116 bytes, so 115 is the last valid offset and 116 is just past the
    // end.
    EXPECT_FALSE(OrbNetSim::LoadSite(R"({"devices":[{"serial":"R1","typeCode":1,"address":"a",
        "records":[{"command":1040,"bytes":{"116":3}}]}]})", &error));
    EXPECT_NE(std::string::npos, error.find("out of range")) << error;
}

// The k-th IP alarm input in table order is configured at 32 + k, also when
// the site file lists the inputs in another order.
TEST(OrbNetSiteRecords, IpAlarmInputsAreConfiguredInTableOrder)
{
    // Number 5 is deliberately listed before number 2, so that file order and table order give
    // different answers.
    const std::string site = R"({"devices":[{"serial":"R2","typeCode":2204,"address":"192.0.2.2","password":"p",
        "analog":1,"ip":3,
        "ipAlarmInputs":[{"number":5,"ipDevice":3,"name":"Late","channels":[35]},
                         {"number":2,"ipDevice":1,"name":"Early","channels":[33]}]}]})";
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(site, &error)) << error;
    ASSERT_TRUE(ORBNET_Init());
    ORBNET_DEVICEINFO_V30 info{};
    int id = ORBNET_Login_V30("192.0.2.2", 8000, "admin", "p", &info);
    ASSERT_GE(id, 0);
    uint32_t returned = 0;
    ORBNET_IPALARMINCFG table{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1050, 0, &table, sizeof table, &returned));
    // The input's number is its table index: number 2 belongs to IP device 1 and number 5 to
    // device 3.
    EXPECT_EQ(1, table.struIPAlarmInInfo[2].byIPID);
    EXPECT_EQ(3, table.struIPAlarmInInfo[5].byIPID);
    // In table order number 2 comes first and is read at 32, number 5 second at 33. Their linked
    // channels 33 and 35 set flags 32 and 34, one less than the channel number.
    const struct {
        int channel;
        const char* name;
        int linked;   // index of the record-channel flag that is set
    } cases[] = {{32, "Early", 32}, {33, "Late", 34}};
    for (const auto& c : cases) {
        ORBNET_ALARMINCFG_V30 in{};
        ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1024, c.channel, &in, sizeof in, &returned)) << c.channel;
        EXPECT_EQ(c.name, Name32(in.sAlarmInName));
        EXPECT_EQ(1, in.byRelRecordChan[c.linked]) << c.channel;
    }
    ORBNET_Cleanup();
}
