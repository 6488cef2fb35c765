// The NVR channel of a camera found in hand-built IP channel records: each
// source kind's fields, a link index outside the device table, the channel
// count and its cap.
#include "module/Playback/NVRLink.h"

#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Corvane;

namespace {

// A raw IP channel record, filled by byte offset. The channel count is at 12 and the first digital
// channel at 16. The device table starts at 84 with 296 bytes an entry; its 64 entries end at 84 +
// 64 * 296 = 19028, where the source entries of 496 bytes begin.
struct Record {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(NVRIpChannelRecordSize, 0);
    Record(uint32_t count, uint32_t firstChannel)
    {
        std::memcpy(&bytes[12], &count, 4);
        std::memcpy(&bytes[16], &firstChannel, 4);
    }
    uint8_t* Source(size_t i) { return &bytes[19028 + i * 496]; }
    // Links count from 1: link 7 is at 84 + 6 * 296 = 1860. Zero must not be passed, as it would
    // lie before the table.
    uint8_t* Device(size_t link) { return &bytes[84 + (link - 1) * 296]; }
    // Copies no terminator; the zeros of the fresh record end the text. Writing a shorter text
    // over a longer one would leave its tail.
    static void Text(uint8_t* at, const char* s) { std::memcpy(at, s, std::strlen(s)); }
    static void Port(uint8_t* at, uint16_t p) { std::memcpy(at, &p, 2); }
    int32_t Find(const NVRCameraRef& cam) const { return FindNVRChannel(bytes.data(), bytes.size(), cam); }
};

// The camera sought by the tests. It carries both an address and an identifier, so one reference
// serves every source kind.
NVRCameraRef Camera()
{
    NVRCameraRef cam;
    cam.uPort = 8000;
    cam.strAddress = "192.0.2.10";
    cam.strIdentifier = "PB-0001";
    cam.uChannel = 2;
    return cam;
}

} // namespace

TEST(NVRLink, EachSourceKindMatchesByItsOwnFields)
{
    // Channel 3 (index 3, first digital channel 33) holds the camera; the
    // entries before it hold other cameras of the same kind.
    struct Case {
        const char* kind;
        // A plain function pointer, so the lambdas below cannot capture anything.
        void (*fill)(Record&, uint8_t* entry, uint8_t channel);
    };
    const Case cases[] = {
        {"device table", [](Record& r, uint8_t* e, uint8_t ch) {
             // Kind 0 holds only a link and a channel; address and port are in the linked device
             // entry. Both fills of a record write the same entry 7, so the two sources differ in
             // the channel alone.
             e[0] = 0;
             e[5] = 7;
             e[6] = ch;
             uint8_t* d = r.Device(7);
             d[0] = 1;
             Record::Port(d + 260, 8000);
             Record::Text(d + 132, "192.0.2.10");
         }},
        {"address in the entry", [](Record&, uint8_t* e, uint8_t ch) {
             // Kind 1 carries address, port and channel itself and needs no device entry.
             e[0] = 1;
             Record::Port(e + 372, 8000);
             e[374] = ch;
             Record::Text(e + 244, "192.0.2.10");
         }},
        {"identifier", [](Record&, uint8_t* e, uint8_t ch) {
             // Kind 2 names the device by identifier, without address or port.
             e[0] = 2;
             Record::Text(e + 194, "PB-0001");
             e[290] = ch;
         }},
        {"identifier, other layout", [](Record&, uint8_t* e, uint8_t ch) {
             // Kind 5 holds the same two fields as kind 2 at other offsets.
             e[0] = 5;
             Record::Text(e + 112, "PB-0001");
             e[208] = ch;
         }},
    };
    for (const Case& c : cases) {
        Record r(8, 33);
        c.fill(r, r.Source(1), 1);   // the same device, another channel
        // Entries 0 and 2 stay zero, which reads as kind 0 with link 0 and matches nothing. The
        // result is the first digital channel plus the index, 33 + 3 = 36.
        c.fill(r, r.Source(3), 2);
        EXPECT_EQ(r.Find(Camera()), 36) << c.kind;
        NVRCameraRef other = Camera();
        other.strAddress = "192.0.2.1";
        // Address and identifier each lack the last character of the stored text, so a comparison
        // that stops at the shorter length would wrongly match.
        other.strIdentifier = "PB-000";
        other.uChannel = 2;
        EXPECT_EQ(r.Find(other), -1) << c.kind << ": a prefix is not the text";
    }
}

TEST(NVRLink, LinkIndexOutsideTheDeviceTableMatchesNothing)
{
    // The values on either side of the valid 1 to 64, and the largest a byte can hold. Link 65
    // would land on offset 19028, which is the first source entry itself.
    for (int link : {0, 65, 255}) {
        Record r(1, 33);
        uint8_t* e = r.Source(0);
        e[0] = 0;
        e[5] = static_cast<uint8_t>(link);
        e[6] = 2;
        // What an index of 0 would read as the entry before the table.
        std::memset(&r.bytes[0], 0, 84);
        EXPECT_EQ(r.Find(Camera()), -1) << link;
    }
}

TEST(NVRLink, CountIsCappedAndShortRecordsMatchNothing)
{
    Record none(0, 33);
    // The entry would match in full; only the count of 0 keeps it from being looked at.
    none.Source(0)[0] = 2;
    Record::Text(none.Source(0) + 194, "PB-0001");
    none.Source(0)[290] = 2;
    EXPECT_EQ(none.Find(Camera()), -1) << "no digital channels";

    // A count of 1000 is cut to the 64 entries of the record. The match sits in the last one,
    // index 63, and gives channel 1 + 63 = 64.
    Record capped(1000, 1);
    uint8_t* last = capped.Source(63);
    last[0] = 2;
    Record::Text(last + 194, "PB-0001");
    last[290] = 2;
    EXPECT_EQ(capped.Find(Camera()), 64);
    // The search must step over kinds it does not know, not stop at the first of them.
    for (size_t i = 0; i < 63; ++i)
        capped.Source(i)[0] = 9;   // unknown kinds never match
    EXPECT_EQ(capped.Find(Camera()), 64);

    // A record a single byte short is refused as a whole, even though this one holds a match.
    EXPECT_EQ(FindNVRChannel(capped.bytes.data(), capped.bytes.size() - 1, Camera()), -1);
    EXPECT_EQ(FindNVRChannel(nullptr, 0, Camera()), -1);
}

// Runs the search on a record read from a simulated NVR, which ties the offsets used above to what
// the device call delivers.
TEST(NVRLink, SimulatedNVRRecordsTheSiteCamera)
{
    const char* site = R"({
      "devices": [
        { "serial": "PB-0001", "typeCode": 2201, "address": "192.0.2.10", "port": 8000,
          "user": "admin", "password": "secret1", "analog": 3 },
        { "serial": "NVR-0001", "typeCode": 2201, "address": "192.0.2.20", "port": 8000,
          "user": "admin", "password": "secret2", "analog": 0,
          "ip": [{"name": "Other", "address": "192.0.2.99", "port": 8000, "user": "admin", "remoteChannel": 2},
                 {"name": "Hall", "address": "192.0.2.10", "port": 8000, "user": "admin", "remoteChannel": 2}] }
      ]
    })";
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(site, &error)) << error;
    ASSERT_TRUE(ORBNET_Init());
    ORBNET_DEVICEINFO_V30 info{};
    const int nvr = ORBNET_Login_V30("192.0.2.20", 8000, "admin", "secret2", &info);
    ASSERT_GE(nvr, 0);
    std::vector<uint8_t> record(NVRIpChannelRecordSize, 0);
    uint32_t returned = 0;
    ASSERT_TRUE(ORBNET_GetDVRConfig(nvr, NVRIpChannelCommand, 0, record.data(),
                                    static_cast<uint32_t>(record.size()), &returned));
    // The first digital channel is read from the record, so the test does not depend on how the
    // simulator numbers its channels.
    uint32_t first = 0;
    std::memcpy(&first, &record[16], 4);
    // The camera is the second IP entry, hence first + 1. The entry before it has the same remote
    // channel but another address.
    EXPECT_EQ(FindNVRChannel(record.data(), record.size(), Camera()), static_cast<int32_t>(first + 1));
    NVRCameraRef absent = Camera();
    // The recorder has a third channel, but no entry of the NVR refers to it.
    absent.uChannel = 3;
    EXPECT_EQ(FindNVRChannel(record.data(), record.size(), absent), -1);
    ORBNET_Cleanup();
}
