// The stream client: RTSP URLs of the media-server route, relayed by the
// site's stream media server from the device's live stream.
#include "platform/stravo/StravoClient.h"

#include "../orbnet/SiteFixture.h"
#include "platform/orbnet/OrbNetSimVideo.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Plays a relayed stream through the STRAVO player calls while a simulated site stands in for the
// media server and the device. The calls go in a fixed order: create a player with its callbacks,
// open a URL together with a user pointer, play, then stop or destroy. Packets reach the test
// through the data callback, which files them in the object behind that user pointer and wakes the
// waiting test. Results are judged by return codes and by the simulator's own journal and its
// counts of logins and streams.
struct Got {
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> types;
    int handle = -1;
};

// The user pointer is the one given to STRAVO_OpenURL and must point to a live Got once packets
// flow. The tests that pass null there expect Play to fail.
int Data(int handle, void* user, uint32_t type, uint8_t*, uint32_t)
{
    Got* g = static_cast<Got*>(user);
    std::lock_guard<std::mutex> lock(g->m);
    g->handle = handle;
    g->types.push_back(type);
    g->cv.notify_all();
    return 0;
}
int Msg(int, void*, uint32_t, void*) { return 0; }

class StravoTest : public OrbNetTest {
protected:
    void SetUp() override
    {
        OrbNetTest::SetUp();
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        OrbNetSim::VideoProfile p;
        p.width = 160;
        p.height = 120;
        p.keyInterval = 10;
        OrbNetSim::SetStreamProfile(0, p);
        OrbNetSim::SetStreamProfile(1, p);
    }
    // Undoes SetUp in reverse. The cache folder is a member, so it is deleted after this has run.
    void TearDown() override
    {
        OrbNetSim::ClearStreamProfiles();
        OrbNetTest::TearDown();
    }
    TempDir m_cache{"stravo_"};
};

// After the media server's address come the device's address, port, model, channel index, stream,
// user and password. Index 0 here shows up in the journal as channel 1, and stream 1 as
// streamType=1.
const char* kUrl = "rtsp://192.0.2.150:554/192.0.2.10:8000:VELMORA-RV5120KT:0:1:admin:secret1/av_stream";

} // namespace

TEST_F(StravoTest, RelayedStreamStartsWithTheHeaderAndStopReleasesThePlayer)
{
    Got got;
    const int player = STRAVO_CreatePlayer(0, 0, Data, Msg, 0);
    ASSERT_GE(player, 0);
    ASSERT_EQ(0, STRAVO_OpenURL(player, kUrl, &got));
    ASSERT_EQ(0, STRAVO_Play(player));
    {
        std::unique_lock<std::mutex> lock(got.m);
        // Waiting gives up the mutex so that Data can append. The enclosing block ends before Stop
        // is called, so a callback still running is not held up by this test.
        ASSERT_TRUE(got.cv.wait_for(lock, std::chrono::seconds(5), [&] { return got.types.size() >= 3; }));
        EXPECT_EQ(uint32_t(STRAVO_DATA_HEADER), got.types[0]);
        EXPECT_EQ(uint32_t(STRAVO_DATA_STREAM), got.types[1]);
        EXPECT_EQ(player, got.handle);
    }
    // The server logged in to the device and plays its sub stream of channel 1.
    bool sawPlay = false;
    for (const auto& e : OrbNetSim::Journal())
        if (e.call == "ORBNET_RealPlay_V30" && e.ok && e.channel == 1 &&
            e.args.find("streamType=1") != std::string::npos)
            sawPlay = true;
    EXPECT_TRUE(sawPlay);
    EXPECT_EQ(1, OrbNetSim::LiveLoginCount("REC4-0001"));
    EXPECT_EQ(1, STRAVO_PlayerCount());
    ASSERT_EQ(0, STRAVO_Stop(player));
    EXPECT_EQ(0, STRAVO_PlayerCount());
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("REC4-0001"));
    EXPECT_EQ(0, OrbNetSim::LiveStreamCount());
    // Stop has already given up the handle, so both later calls on it must fail.
    EXPECT_EQ(-1, STRAVO_Destroy(player)) << "already released by the stop";
    EXPECT_EQ(-1, STRAVO_Play(player));
}

TEST_F(StravoTest, RefusedUrlsAndConnections)
{
    // One broken part per entry, in order: scheme, server port missing, ending missing, device
    // port not a number, stream 2, channel 1001 (one past the zero channel's 1000), bracket not
    // closed, port above 65535.
    const char* malformed[] = {
        "http://192.0.2.150:554/192.0.2.10:8000:M:0:0:admin:secret1/av_stream",
        "rtsp://192.0.2.150/192.0.2.10:8000:M:0:0:admin:secret1/av_stream",
        "rtsp://192.0.2.150:554/192.0.2.10:8000:M:0:0:admin:secret1",
        "rtsp://192.0.2.150:554/192.0.2.10:x:M:0:0:admin:secret1/av_stream",
        "rtsp://192.0.2.150:554/192.0.2.10:8000:M:0:2:admin:secret1/av_stream",
        "rtsp://192.0.2.150:554/192.0.2.10:8000:M:1001:0:admin:secret1/av_stream",
        "rtsp://192.0.2.150:554/[::1:8000:M:0:0:admin:secret1/av_stream",
        "rtsp://192.0.2.150:99999/192.0.2.10:8000:M:0:0:admin:secret1/av_stream",
    };
    const int player = STRAVO_CreatePlayer(0, 0, Data, Msg, 0);
    for (const char* url : malformed)
        EXPECT_EQ(-1, STRAVO_OpenURL(player, url, nullptr)) << url;
    EXPECT_EQ(-1, STRAVO_OpenURL(player, std::string(1001, 'r').c_str(), nullptr));
    EXPECT_EQ(-1, STRAVO_Play(player)) << "no URL opened";
    // Well formed but refused when connecting.
    const char* refused[] = {
        "rtsp://192.0.2.150:555/192.0.2.10:8000:M:0:0:admin:secret1/av_stream",        // no server there
        "rtsp://192.0.2.150:554/192.0.2.10:8000:M:0:0:admin:wrong/av_stream",          // password
        "rtsp://192.0.2.150:554/[2001:db8::1]:8000:M:0:0:admin:secret1/av_stream",     // unknown device
        "rtsp://192.0.2.150:554/192.0.2.10:8000:M:20:0:admin:secret1/av_stream",       // channel
    };
    // Opening accepts any well-formed URL, so the refusal shows up in Play. The same player takes
    // the next URL after a failed one.
    for (const char* url : refused) {
        EXPECT_EQ(0, STRAVO_OpenURL(player, url, nullptr)) << url;
        EXPECT_EQ(-1, STRAVO_Play(player)) << url;
    }
    OrbNetSim::SetMediaServerOnline("192.0.2.150", false);
    ASSERT_EQ(0, STRAVO_OpenURL(player, kUrl, nullptr));
    EXPECT_EQ(-1, STRAVO_Play(player));
    OrbNetSim::SetMediaServerOnline("192.0.2.150", true);
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("REC4-0001"));
    // A failed Play, unlike Stop, leaves the player in existence, so Destroy still succeeds.
    EXPECT_EQ(0, STRAVO_Destroy(player));
    // The zero channel is channel index 1000.
    Got got;
    const int zero = STRAVO_CreatePlayer(0, 0, Data, Msg, 0);
    ASSERT_EQ(0, STRAVO_OpenURL(zero, "rtsp://192.0.2.150:554/192.0.2.10:8000:M:1000:0:admin:secret1/av_stream", &got));
    ASSERT_EQ(0, STRAVO_Play(zero));
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_ZeroStartPlay"));
    EXPECT_EQ(0, STRAVO_Stop(zero));
}
