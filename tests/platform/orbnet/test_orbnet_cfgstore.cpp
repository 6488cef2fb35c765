// The configuration store behind the configuration calls: first answers
// from the site, exact record sizes, the write journal, calls of their own.
#include "SiteFixture.h"

#include <cstring>
#include <vector>

TEST_F(OrbNetTest, FirstAnswersComeFromTheSite)
{
    // This site takes the place of the fixture's own, so the login below must use its address,
    // port, user and password.
    const char* kSite = R"({ "devices": [
      { "serial": "ST-1", "typeCode": 2201, "address": "192.0.2.12", "port": 8001, "user": "op", "password": "pw",
        "disks": [{"capacityMB": 1000, "freeMB": 400, "state": 0}, {"capacityMB": 2000, "freeMB": 0, "state": 2}] } ] })";
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
    ORBNET_DEVICEINFO_V30 info{};
    const int id = ORBNET_Login_V30("192.0.2.12", 8001, "op", "pw", &info);
    ASSERT_GE(id, 0);
    uint32_t returned = 0;

    ORBNET_NETCFG_V30 net{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1000, -1, &net, sizeof net, &returned));
    EXPECT_STREQ("192.0.2.12", net.struDVRIP.sIpV4);
    EXPECT_EQ(8001, net.wDVRPort);
    // The site names no gateway. The expected address is one the simulator fills in by itself.
    EXPECT_STREQ("192.0.2.1", net.struGatewayIpAddr.sIpV4);

    // Records that open with settings carry no size word there.
    ORBNET_NTPPARA ntp{};
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 224, -1, &ntp, sizeof ntp, &returned));
    EXPECT_EQ(0, ntp.sNTPServer[0]);
    EXPECT_EQ(123, ntp.wNtpPort);
    // Filled with 0xFF beforehand, so a zero in the first byte must have been written by the call.
    std::vector<uint8_t> bytes(1900, 0xFF);
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1010, -1, bytes.data(), 1900, &returned));
    EXPECT_EQ(0, bytes[0]) << "DDNS off";

    std::vector<uint8_t> disks(4760);
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1054, -1, disks.data(), 4760, &returned));
    // The table has 8 leading bytes with the count at offset 4, then entries of 144 bytes: 8 + 33
    // x 144 = 4760. Capacity lies at offset 4 of an entry and free space at offset 8, so the
    // second disk's free space is at 8 + 144 + 8 = 160.
    uint32_t count = 0, capacity = 0, free2 = 0;
    std::memcpy(&count, disks.data() + 4, 4);
    std::memcpy(&capacity, disks.data() + 8 + 4, 4);
    std::memcpy(&free2, disks.data() + 8 + 144 + 8, 4);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(1000u, capacity);
    EXPECT_EQ(0u, free2);

    // A 4-byte size word is followed by entries of 792 bytes: 4 + 32 x 792 = 25348. The name opens
    // an entry and the 16 password bytes start 32 bytes into it, at 36 for the first user.
    std::vector<uint8_t> users(25348);
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1006, -1, users.data(), 25348, &returned));
    EXPECT_STREQ("op", reinterpret_cast<const char*>(users.data() + 4));
    EXPECT_EQ(std::vector<uint8_t>(16, 0), std::vector<uint8_t>(users.begin() + 36, users.begin() + 52))
        << "no password in the user table";
    // Byte 774 of an entry is 2 for the site's one user and 255 in the following entry, which has
    // no user.
    EXPECT_EQ(2, users[4 + 774]);
    EXPECT_EQ(255, users[4 + 792 + 774]);
}

TEST_F(OrbNetTest, RecordSizesAreExact)
{
    const int id = Login();
    ASSERT_GE(id, 0);
    std::vector<uint8_t> buf(4096, 0);
    uint32_t returned = 0;
    // Sizes 79 and 81 lie one byte to either side of the 80-byte record. A read buffer that is too
    // short gives 43; the other wrong sizes give 17.
    struct Case {
        bool set;
        uint32_t command;
        uint32_t size;
        uint32_t error;
    } cases[] = {
        {false, 224, 79, 43}, {false, 224, 81, 17}, {true, 225, 79, 17}, {true, 225, 81, 17}, {true, 6117, 800, 17},
    };
    for (const Case& c : cases) {
        const ORBNET_BOOL ok = c.set ? ORBNET_SetDVRConfig(id, c.command, 1, buf.data(), c.size)
                                     : ORBNET_GetDVRConfig(id, c.command, -1, buf.data(), c.size, &returned);
        EXPECT_FALSE(ok) << c.command << "/" << c.size;
        EXPECT_EQ(c.error, ORBNET_GetLastError()) << c.command << "/" << c.size;
    }
    // Both calls pass the same 24 bytes. Command 3205 is known and refuses them with 17, while
    // 4444 is refused as a command with 23.
    EXPECT_FALSE(ORBNET_RemoteControl(id, 3205, buf.data(), 24));
    EXPECT_EQ(17u, ORBNET_GetLastError());
    EXPECT_FALSE(ORBNET_RemoteControl(id, 4444, buf.data(), 24));
    EXPECT_EQ(23u, ORBNET_GetLastError());
    EXPECT_TRUE(OrbNetSim::Writes().empty()) << "refused writes are not journalled";

    // The default-effect query writes one answer, bounded by the output size.
    ORBNET_DEFAULT_VIDEO_COND cond{};
    cond.dwSize = sizeof cond;
    cond.dwChannel = 1;
    // The fill values 9 and 0xEE show what the call leaves alone. Although the count passed is 2
    // and the buffer could hold two 36-byte answers, just status[0] and the first 36 bytes may
    // change.
    uint32_t status[4] = {9, 9, 9, 9};
    std::vector<uint8_t> out(72, 0xEE);
    // One byte less than an answer needs is refused as too small a buffer.
    EXPECT_FALSE(ORBNET_GetDeviceConfig(id, 6105, 2, &cond, sizeof cond, status, out.data(), 35));
    EXPECT_EQ(43u, ORBNET_GetLastError());
    ASSERT_TRUE(ORBNET_GetDeviceConfig(id, 6105, 2, &cond, sizeof cond, status, out.data(), 36));
    EXPECT_EQ(0u, status[0]);
    EXPECT_EQ(9u, status[1]);
    EXPECT_EQ(std::vector<uint8_t>(36, 0xEE), std::vector<uint8_t>(out.begin() + 36, out.end()));
}

TEST_F(OrbNetTest, WritesReadBackUntilAFactoryReset)
{
    const int id = Login();
    ASSERT_GE(id, 0);
    uint32_t returned = 0;
    std::vector<uint8_t> rec(108);
    ASSERT_TRUE(ORBNET_GetDVRConfig(id, 134, -1, rec.data(), 108, &returned));
    // Starting at 4 keeps the size word that the read delivered.
    for (size_t i = 4; i < rec.size(); ++i)
        rec[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(ORBNET_SetDVRConfig(id, 135, 0, rec.data(), 108));
    std::vector<uint8_t> stored;
    ASSERT_TRUE(OrbNetSim::StoredRecord("REC4-0001", 134, -1, &stored));
    EXPECT_EQ(rec, stored) << "0 and -1 address the same device-wide record";
    // The journal holds the write with its own command number, 135, while the stored record is
    // looked up by the read number, 134. Reads leave no entry.
    const auto writes = OrbNetSim::Writes();
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(135u, writes[0].command);
    EXPECT_EQ(rec, writes[0].bytes);

    // A second setting, written through its own call rather than the general one, shows that the
    // reset covers both ways of storing.
    ORBNET_RTSPCFG rtsp{};
    ASSERT_TRUE(ORBNET_GetRtspConfig(id, 0, &rtsp, sizeof rtsp));
    rtsp.wPort = 10554;
    ASSERT_TRUE(ORBNET_SetRtspConfig(id, 0, &rtsp, sizeof rtsp));
    ASSERT_TRUE(ORBNET_RestoreConfig(id));
    ASSERT_TRUE(OrbNetSim::StoredRecord("REC4-0001", 134, -1, &stored));
    // The reset must drop the written bytes; the RTSP port likewise goes from 10554 back to 554.
    EXPECT_NE(rec, stored);
    ASSERT_TRUE(ORBNET_GetRtspConfig(id, 0, &rtsp, sizeof rtsp));
    EXPECT_EQ(554, rtsp.wPort);
    EXPECT_EQ(1, OrbNetSim::RestoreCount("REC4-0001"));

    // These calls have no record of their own to check, but report an unknown login with 47 and a
    // missing channel with 4 just as the record calls do.
    EXPECT_FALSE(ORBNET_RebootDVR(12345));
    EXPECT_EQ(47u, ORBNET_GetLastError());
    uint32_t b = 0, c = 0, s = 0, h = 0;
    EXPECT_FALSE(ORBNET_GetVideoEffect(id, 9, &b, &c, &s, &h));
    EXPECT_EQ(4u, ORBNET_GetLastError());
}
