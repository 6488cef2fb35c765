// Shared real-stream connections on the simulated site: sharing by
// parameters, the 65-consumer limit, late joiners, the 20 s reconnect on a
// test clock, the media-server route and the last leave.
#include "module/PreviewEx/RealStream.h"

#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "platform/stravo/StravoClient.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace Corvane;

namespace {

// SetUp logs in with this device's address, port, user and password, and Direct() repeats the
// address and port, so a change here has to be made there too. The media-server address and port
// are repeated in the media-server tests.
const char* kSite = R"({
  "devices": [
    { "serial": "REC-0001", "name": "Rec", "typeCode": 2201, "address": "192.0.2.10", "port": 8000,
      "user": "admin", "password": "pw", "analog": ["Gate", "Hall"], "zeroChannels": 1 }
  ],
  "mediaServers": [ { "name": "SMS", "address": "192.0.2.150", "listenPort": 554 } ]
})";

// Counts seconds. It is atomic because the test thread moves it while the stream's own thread
// reads it. It is not reset between tests, so tests may only advance it by relative steps and must
// not expect an absolute value.
std::atomic<int64_t> g_now{1000};
int64_t TestClock() { return g_now.load(); }

// Records what reaches it; "header first" is checked per consumer.
struct Consumer : CRealStreamImpl {
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> types;
    // Only the type of each block is kept, which is enough to check order and flow. The lock is
    // needed because blocks arrive on another thread than the one that waits and asserts.
    void InputData(const uint8_t*, uint32_t, uint32_t type) override
    {
        std::lock_guard<std::mutex> lock(m);
        types.push_back(type);
        cv.notify_all();
    }
    // Waits for a total of n blocks since construction, not for n new ones. To wait for fresh
    // data, take Count() first and add to it. The predicate also covers blocks that came before
    // the call, and a timeout returns false.
    bool WaitBlocks(size_t n, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return types.size() >= n; });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m);
        return types.size();
    }
    // Gives 0 when nothing has arrived, so a check against header type 1 fails cleanly instead of
    // reading an empty vector.
    uint32_t First()
    {
        std::lock_guard<std::mutex> lock(m);
        return types.empty() ? 0 : types.front();
    }
};

// Keeps the history of states, one entry per notification. It unregisters from the subject in its
// destructor, so it must be declared after the wrapper it watches and thus be destroyed first.
struct States : CObserver {
    explicit States(CObservableCRealStream* s) : subject(s) { RegisterWith(subject); }
    ~States() override { UnregisterWith(subject); }
    void Update() override
    {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(subject->GetState());
        cv.notify_all();
    }
    // Like Consumer::WaitBlocks, n is the total number of states seen so far: Wait(2) after one
    // connect returns at the next notification.
    bool Wait(size_t n, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return seen.size() >= n; });
    }
    CObservableCRealStream* subject;
    std::mutex m;
    std::condition_variable cv;
    std::vector<int32_t> seen;
};

class RealStreamTest : public ::testing::Test {
protected:
    // The site has to be loaded before the library login, which is checked against it. The test
    // clock goes in last, before any test opens a stream.
    void SetUp() override
    {
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        OrbNetSim::VideoProfile p;
        p.width = 160;
        p.height = 120;
        p.keyInterval = 50;
        OrbNetSim::SetStreamProfile(0, p);
        OrbNetSim::SetStreamProfile(1, p);
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        ORBNET_DEVICEINFO_V30 info{};
        m_login = ORBNET_Login_V30("192.0.2.10", 8000, "admin", "pw", &info);
        ASSERT_GE(m_login, 0);
        CRealStream::SetClock(TestClock);
    }
    // Undoes the process-wide settings, which would otherwise leak into the next test. GoogleTest
    // also runs this when an assertion in SetUp failed.
    void TearDown() override
    {
        CRealStream::SetClock(nullptr);
        ORBNET_Cleanup();
        OrbNetSim::ClearStreamProfiles();
    }
    // Builds parameters for the default route, straight to the device. Two calls with the same
    // arguments give equal parameters, and this is what lets separate wrappers end up on one
    // connection.
    RealStreamParam Direct(int channel = 1, uint32_t streamType = 0)
    {
        RealStreamParam p;
        p.iUserID = m_login;
        p.strDeviceAddr = "192.0.2.10";
        p.wDevicePort = 8000;
        p.iChannel = channel;
        p.dwStreamType = streamType;
        return p;
    }
    int m_login = -1;
    // As a member, the folder exists before SetUp hands out its path and is removed only after
    // TearDown has run.
    TestSupport::TempDir m_cache{"realstream_"};
};

} // namespace

TEST(RealStreamParam, EqualityDecidesSharing)
{
    RealStreamParam a;
    a.iUserID = 3;
    a.strDeviceAddr = "10.0.0.1";
    a.wDevicePort = 8000;
    a.iChannel = 2;
    RealStreamParam b = a;
    EXPECT_TRUE(a == b);
    b.dwStreamType = 1;
    EXPECT_FALSE(a == b);
    // Resets the stream type, so that the next check fails on the zero-channel flag alone.
    b = a;
    b.bZeroChannel = true;
    EXPECT_FALSE(a == b);

    RealStreamParam m = a;
    m.iMode = RealStreamParam::ModeMediaServer;
    m.strUserName = "admin";
    m.strPassword = "one";
    RealStreamParam n = m;
    n.strPassword = "two";
    EXPECT_TRUE(m == n) << "the password takes no part";
    n.strUserName = "other";
    EXPECT_FALSE(m == n);
    EXPECT_FALSE(m == a) << "different modes";

    RealStreamParam p = a;
    p.iMode = RealStreamParam::ModePush;
    RealStreamParam q = p;
    q.strDeviceAddr = "elsewhere";
    EXPECT_TRUE(p == q) << "a pushed stream is known by login and channel";
    RealStreamParam x = a;
    x.iMode = 3;
    // An unknown mode is not even equal to itself, so such parameters can never match an existing
    // stream. Code that compares them must not count on x == x.
    EXPECT_FALSE(x == x);
}

TEST(RealStreamParam, MediaServerUrl)
{
    RealStreamParam p;
    p.iMode = RealStreamParam::ModeMediaServer;
    std::strcpy(p.struSMS.Address, "192.0.2.150");
    p.struSMS.Port = 554;
    p.strDeviceAddr = "192.0.2.10";
    p.wDevicePort = 8000;
    p.iChannel = 3;
    p.dwStreamType = 1;
    p.strUserName = "admin";
    p.strPassword = "pw";
    // Channel 3 appears in the URL as 2, because the channel field counts from zero. The 1 after
    // it is the stream type.
    EXPECT_EQ("rtsp://192.0.2.150:554/192.0.2.10:8000:VELMORA-RV5120KT:2:1:admin:pw/av_stream",
              BuildMediaServerUrl(p));
    p.strDeviceAddr = "2001:db8::5";
    p.bZeroChannel = true;
    // An IPv6 address is put in brackets to keep its colons apart from the field separators. With
    // the zero-channel flag the channel field becomes 1000, although iChannel is still 3.
    EXPECT_EQ("rtsp://192.0.2.150:554/[2001:db8::5]:8000:VELMORA-RV5120KT:1000:1:admin:pw/av_stream",
              BuildMediaServerUrl(p));
}

TEST_F(RealStreamTest, LateJoinerGetsTheHeaderAndOneKeyFrameRequest)
{
    Consumer first, late;
    CRealStreamWrapper w1, w2;
    // Registered before the start, so the first connect notification can't be missed.
    States states(&w1);
    bool joined = false;
    ASSERT_TRUE(w1.StartTakeStream(joined, &first, Direct()));
    EXPECT_TRUE(joined);
    ASSERT_TRUE(states.Wait(1));
    EXPECT_EQ(CObservableCRealStream::StateConnected, states.seen[0]);
    ASSERT_TRUE(first.WaitBlocks(3));
    EXPECT_EQ(1u, first.First());
    EXPECT_EQ(0, OrbNetSim::KeyFrameRequests("REC-0001"));

    ASSERT_TRUE(w2.StartTakeStream(joined, &late, Direct()));
    EXPECT_TRUE(joined);
    ASSERT_TRUE(late.WaitBlocks(2));
    EXPECT_EQ(1u, late.First()) << "the cached header comes before any data";
    EXPECT_EQ(1, OrbNetSim::KeyFrameRequests("REC-0001", 1));
    EXPECT_EQ(1, CSingleton<CRealStreamMgr>::Instance()->StreamCount());
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_RealPlay_V30"));
    EXPECT_EQ(w1.GetStreamHandle(), w2.GetStreamHandle());
    // Zeroed first, so a non-zero byte afterwards proves that GetHeader filled the buffer.
    uint8_t header[40] = {};
    w2.GetHeader(header);
    EXPECT_NE(0, header[0]);

    // Joining again with the same consumer changes nothing.
    bool again = true;
    // Equal parameters give back the running stream, as the consumer count of 2 shows. The call
    // takes a use of it that DestroyRealStream below has to give back, or the last leave would not
    // bring the stream count to 0.
    CRealStream* s = CSingleton<CRealStreamMgr>::Instance()->CreateRealStream(Direct());
    EXPECT_TRUE(s->StartTakeStream(again, &late));
    EXPECT_FALSE(again);
    EXPECT_EQ(2, s->GetConsumerCount());
    CSingleton<CRealStreamMgr>::Instance()->DestroyRealStream(s);

    w2.StopTakeStream(&late);
    EXPECT_EQ(1, OrbNetSim::LiveStreamCount());
    w1.StopTakeStream(&first);
    EXPECT_EQ(0, OrbNetSim::LiveStreamCount()) << "the last leave closes the connection";
    EXPECT_EQ(0, CSingleton<CRealStreamMgr>::Instance()->StreamCount());
    // A new first consumer connects again.
    Consumer next;
    ASSERT_TRUE(w1.StartTakeStream(joined, &next, Direct()));
    ASSERT_TRUE(next.WaitBlocks(1));
    w1.StopTakeStream(&next);
}

TEST_F(RealStreamTest, SixtyFiveConsumersShareOneConnectionTheSixtySixthIsRefused)
{
    // Held by pointer because a Consumer contains a mutex and can't be moved when the vector
    // grows. The wrappers are declared second and so are destroyed before the consumers they feed.
    std::vector<std::unique_ptr<Consumer>> consumers;
    std::vector<std::unique_ptr<CRealStreamWrapper>> wrappers;
    bool joined = false;
    for (int i = 0; i < 65; ++i) {
        consumers.push_back(std::make_unique<Consumer>());
        wrappers.push_back(std::make_unique<CRealStreamWrapper>());
        ASSERT_TRUE(wrappers.back()->StartTakeStream(joined, consumers.back().get(), Direct(2))) << i;
        ASSERT_TRUE(joined);
    }
    Consumer extra;
    CRealStreamWrapper refused;
    EXPECT_FALSE(refused.StartTakeStream(joined, &extra, Direct(2)));
    EXPECT_FALSE(joined);
    EXPECT_EQ(0u, refused.GetSubModule());
    EXPECT_EQ(1u, refused.GetLastErrorCode());
    EXPECT_EQ(-1, refused.GetStreamHandle());
    EXPECT_FALSE(refused.MakeKeyFrame());
    // The 65th consumer still receives data after the refusal, so the failed join did not disturb
    // the shared connection.
    ASSERT_TRUE(consumers.back()->WaitBlocks(2));
    EXPECT_EQ(1, OrbNetSim::LiveStreamCount());
    for (int i = 0; i < 65; ++i)
        wrappers[static_cast<size_t>(i)]->StopTakeStream(consumers[static_cast<size_t>(i)].get());
    EXPECT_EQ(0, CSingleton<CRealStreamMgr>::Instance()->StreamCount());
}

// Timeline on the test clock: data stops at t, nothing happens at t+19, an attempt fails at t+20
// and the next one succeeds at t+40.
TEST_F(RealStreamTest, SilentConnectionIsReopenedAfterTwentySeconds)
{
    Consumer c;
    CRealStreamWrapper w;
    States states(&w);
    bool joined = false;
    ASSERT_TRUE(w.StartTakeStream(joined, &c, Direct()));
    ASSERT_TRUE(c.WaitBlocks(2));
    // The device goes quiet: its channel is offline.
    ASSERT_TRUE(OrbNetSim::SetChannelCounts("REC-0001", 0, 0, 1));
    // Real time for blocks already under way to arrive. One that came after the clock moved would
    // count as data at the later time and postpone the reconnect.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    g_now += 19;
    // Gives the stream's thread real time to act on the new clock value; without it the check
    // below would pass before any pass had run.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_RealPlay_V30")) << "19 s without data: no reconnect";
    // 20 s: reconnect; the channel is gone, so the attempt fails and is reported.
    g_now += 1;
    ASSERT_TRUE(states.Wait(2));
    EXPECT_EQ(CObservableCRealStream::StateConnectFailed, states.seen[1]);
    EXPECT_EQ(1u, w.GetSubModule());
    EXPECT_EQ(4u, w.GetLastErrorCode());
    EXPECT_EQ(2, OrbNetSim::CountCalls("ORBNET_RealPlay_V30"));
    // Back: the next attempt 20 s later succeeds and data flows again.
    ASSERT_TRUE(OrbNetSim::SetChannelCounts("REC-0001", 2, 0, 1));
    // Taken before the clock moves, so that the wait below can only be met by blocks from the
    // reopened connection.
    const size_t before = c.Count();
    // The failed attempt also restarted the 20 s, so a full interval is needed again.
    g_now += 20;
    ASSERT_TRUE(states.Wait(3));
    EXPECT_EQ(CObservableCRealStream::StateConnected, states.seen[2]);
    ASSERT_TRUE(c.WaitBlocks(before + 2));
    w.StopTakeStream(&c);
    EXPECT_EQ(0, OrbNetSim::LiveStreamCount());
}

TEST_F(RealStreamTest, MediaServerRouteAndZeroChannel)
{
    RealStreamParam p = Direct();
    p.iMode = RealStreamParam::ModeMediaServer;
    // The number under which IsSMSWork finds this stream; 8 below is one that no stream uses.
    p.struSMS.LSH = 7;
    std::strcpy(p.struSMS.Address, "192.0.2.150");
    p.struSMS.Port = 554;
    p.strUserName = "admin";
    p.strPassword = "pw";
    Consumer c;
    CRealStreamWrapper w;
    bool joined = false;
    ASSERT_TRUE(w.StartTakeStream(joined, &c, p));
    ASSERT_TRUE(c.WaitBlocks(2));
    EXPECT_EQ(1u, c.First()) << "the stream client's header type becomes 1";
    EXPECT_TRUE(CSingleton<CRealStreamMgr>::Instance()->IsSMSWork(7));
    EXPECT_FALSE(CSingleton<CRealStreamMgr>::Instance()->IsSMSWork(8));
    EXPECT_EQ(1, STRAVO_PlayerCount());
    w.StopTakeStream(&c);
    EXPECT_EQ(0, STRAVO_PlayerCount()) << "the stop released the player";
    EXPECT_FALSE(CSingleton<CRealStreamMgr>::Instance()->IsSMSWork(7));

    RealStreamParam z = Direct(1);
    z.bZeroChannel = true;
    // A fresh consumer starts with no blocks, so the wait can't be met by data from the
    // media-server stream.
    Consumer zc;
    ASSERT_TRUE(w.StartTakeStream(joined, &zc, z));
    ASSERT_TRUE(zc.WaitBlocks(2));
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_ZeroStartPlay"));
    w.StopTakeStream(&zc);
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_ZeroStopPlay"));
}

TEST_F(RealStreamTest, NoLoginRetriesWithoutStampingAndUnknownModesAreRefused)
{
    RealStreamParam p = Direct();
    p.iUserID = -1;
    Consumer c;
    CRealStreamWrapper w;
    States states(&w);
    bool joined = false;
    // Joining succeeds even without a login. The failed connection is reported later through the
    // state, not by the return value.
    ASSERT_TRUE(w.StartTakeStream(joined, &c, p));
    // The test clock stands still here, so a second failure can only arrive if the first attempt
    // did not start the 20 s wait.
    ASSERT_TRUE(states.Wait(2)) << "retried at the next pass, not 20 s later";
    EXPECT_EQ(CObservableCRealStream::StateConnectFailed, states.seen[0]);
    EXPECT_EQ(0, OrbNetSim::CountCalls("ORBNET_RealPlay_V30"));
    w.StopTakeStream(&c);

    RealStreamParam bad = Direct();
    bad.iMode = 5;
    // Unlike a missing login, an unknown mode is refused at once and leaves no stream behind in
    // the manager.
    EXPECT_FALSE(w.StartTakeStream(joined, &c, bad));
    EXPECT_FALSE(joined);
    EXPECT_EQ(0, CSingleton<CRealStreamMgr>::Instance()->StreamCount());
}
