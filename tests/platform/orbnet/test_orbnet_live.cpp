// Live play of the simulated cameras: real H.264 loops in the shared
// container, per-handle threads, key-frame requests and the test controls
// that pause or end a stream.
#include "SiteFixture.h"

#include "platform/container/StreamFormat.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "platform/orbnet/SimVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// A small picture keeps encoding and decoding quick. At 25 frames a second packets are 40 ms
// apart, a step several tests below count on; keyInterval is given in frames.
OrbNetSim::VideoProfile Tiny(int keyInterval = 10)
{
    OrbNetSim::VideoProfile p;
    p.width = 160;
    p.height = 120;
    p.frameRate = 25;
    p.bitRateKbps = 200;
    p.keyInterval = keyInterval;
    return p;
}

// Collects what a live handle delivers.
struct Sink {
    // Guards the collected data, because the callback runs on a stream's thread while the test
    // waits on its own.
    std::mutex m;
    std::condition_variable cv;
    int headers = 0;
    std::vector<uint8_t> header;
    std::vector<StreamFormat::OwnedPacket> packets;
    int badBlocks = 0;
    int handle = -1;
    // Must be set before play starts, since the callback reads it without the lock.
    bool stopInside = false;

    // Receives the stream for one handle; user is the Sink, which must outlive the stream. The
    // header is stored as it comes, other blocks are taken apart into packets, and waiting tests
    // are woken in either case.
    static void Cb(int handle, uint32_t type, uint8_t* data, uint32_t length, void* user)
    {
        Sink* s = static_cast<Sink*>(user);
        if (s->stopInside) {
            // Stops its own stream from within the callback, before taking the lock. In this mode
            // headers counts calls of any type, so a value above 1 means that a callback came
            // after the stop.
            ORBNET_StopRealPlay(handle);
            std::lock_guard<std::mutex> lock(s->m);
            s->handle = handle;
            ++s->headers;
            s->cv.notify_all();
            return;
        }
        std::lock_guard<std::mutex> lock(s->m);
        if (type == ORBNET_SYSHEAD) {
            ++s->headers;
            s->header.assign(data, data + length);
        } else {
            // A fresh reader for this block alone: a packet split over two blocks cannot be
            // completed from the next one and shows up as a bad block.
            StreamFormat::Reader r(false);
            r.Input(data, length);
            StreamFormat::Packet p;
            int n = 0;
            while (r.Next(&p) == StreamFormat::Reader::kPacket) {
                // The bytes are copied into the stored packet, because the block and the reader
                // are gone once the callback returns.
                s->packets.push_back({p.type, p.timestampMs, p.local, {p.data, p.data + p.length}});
                ++n;
            }
            // A good block holds exactly one packet with nothing left over.
            if (n != 1 || r.Pending() != 0)
                ++s->badBlocks;
        }
        s->cv.notify_all();
    }
    // Waits for a total since the Sink was made, not for n further packets; callers that want new
    // ones add the current count. Returns false when the time runs out.
    bool WaitPackets(size_t n, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return packets.size() >= n; });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m);
        return packets.size();
    }
    // Returns a copy, as the vector may grow and move its elements once the lock is released. An
    // index past the end throws.
    StreamFormat::OwnedPacket At(size_t i)
    {
        std::lock_guard<std::mutex> lock(m);
        return packets.at(i);
    }
};

// Adds small stream profiles and a private loop folder to the device fixture. The base SetUp runs
// first and the settings are applied on top of it, before any test starts a stream.
class LiveTest : public OrbNetTest {
protected:
    void SetUp() override
    {
        OrbNetTest::SetUp();
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        // Stream type 0 gets a key frame every 10 frames and type 1 every 5.
        OrbNetSim::SetStreamProfile(0, Tiny());
        OrbNetSim::SetStreamProfile(1, Tiny(5));
    }
    void TearDown() override
    {
        OrbNetTest::TearDown();
        // The profile overrides are not tied to this fixture object, so they are removed here to
        // keep them from the next test.
        OrbNetSim::ClearStreamProfiles();
    }
    int Play(int login, int channel, Sink* sink, int streamType = 0, bool zero = false)
    {
        ORBNET_CLIENTINFO info{};
        info.lChannel = channel;
        // The stream type travels in the top bit of the link mode: type 1 gives 0x80000000, type 0
        // gives 0. The shift is done unsigned because the bit lands in the sign position of an
        // int.
        info.lLinkMode = static_cast<int32_t>(static_cast<uint32_t>(streamType) << 31);
        return zero ? ORBNET_ZeroStartPlay(login, &info, Sink::Cb, sink, 1)
                    : ORBNET_RealPlay_V30(login, &info, Sink::Cb, sink, 1);
    }
    // Waits until no packet arrived for a while (at most one in flight).
    void ExpectSilent(Sink& s)
    {
        // The first pause lets a packet already under way arrive. The second lasts more than seven
        // frame times of 40 ms, so a stream still running would raise the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        size_t n = s.Count();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(n, s.Count());
    }
    // As a member it exists before SetUp and is destroyed after TearDown, so the folder is there
    // for as long as the fixture runs.
    TempDir m_cache{"simvideo_"};
};

// Decodes every access unit; counts pictures and distinct luma checksums.
void Decode(const std::vector<std::vector<uint8_t>>& aus, int* pictures, int* distinct, int* width)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    ASSERT_EQ(0, avcodec_open2(c, codec, nullptr));
    AVPacket* pkt = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    std::set<uint64_t> sums;
    *pictures = 0;
    // Takes out the pictures that are ready. One packet need not yield exactly one picture, so the
    // loop runs until the decoder has no more to give.
    auto take = [&] {
        while (avcodec_receive_frame(c, f) == 0) {
            ++*pictures;
            *width = f->width;
            uint64_t sum = 0;
            // Rows are addressed through linesize, which may be larger than the width because of
            // padding; padding bytes would make equal pictures look different. The sum simply
            // wraps at 64 bits.
            for (int y = 0; y < f->height; ++y)
                for (int x = 0; x < f->width; ++x)
                    sum = sum * 131 + f->data[0][y * f->linesize[0] + x];
            sums.insert(sum);
        }
    };
    for (const auto& au : aus) {
        // FFmpeg may read past the end of the data, so the copy is extended with zeroed padding.
        // The packet size stays that of the real data.
        std::vector<uint8_t> buf(au);
        buf.resize(au.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        pkt->data = buf.data();
        pkt->size = static_cast<int>(au.size());
        ASSERT_EQ(0, avcodec_send_packet(c, pkt));
        take();
    }
    // A null packet tells the decoder that the input has ended, and the final take collects the
    // pictures it was still holding back.
    avcodec_send_packet(c, nullptr);
    take();
    *distinct = static_cast<int>(sums.size());
    av_frame_free(&f);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
}

} // namespace

TEST(SimVideoLoop, EncodedLoopDecodesAndMoves)
{
    OrbNetInternal::VideoLoop loop;
    std::string error;
    ASSERT_TRUE(OrbNetInternal::EncodeLoop(Tiny(20), &loop, &error)) << error;
    // Two seconds at 25 frames a second are 50 frames; rounded up to whole intervals of 20 that
    // makes 60, so the loop can start over with a key frame. Keys lie at 0, 20 and 40.
    ASSERT_EQ(60u, loop.frames.size()) << "two seconds in whole key intervals";
    std::vector<std::vector<uint8_t>> aus;
    for (size_t i = 0; i < loop.frames.size(); ++i) {
        EXPECT_EQ(i % 20 == 0, loop.frames[i].key) << i;
        aus.push_back(loop.frames[i].au);
    }
    int pictures = 0, distinct = 0, width = 0;
    Decode(aus, &pictures, &distinct, &width);
    EXPECT_EQ(60, pictures);
    EXPECT_EQ(160, width);
    EXPECT_EQ(60, distinct) << "every picture differs from the others";
    // Any key frame opens a decoder on its own (a late joiner starts there).
    Decode({loop.frames[40].au, loop.frames[41].au}, &pictures, &distinct, &width);
    // Frame 40 is a key frame and 41 builds on it, so a new decoder gets both pictures without the
    // 40 frames before.
    EXPECT_EQ(2, pictures);
    StreamFormat::StreamHeader h;
    ASSERT_TRUE(StreamFormat::ReadHeader(loop.headerRaw, sizeof loop.headerRaw, &h));
    EXPECT_EQ(120, h.height);
    EXPECT_EQ(20, h.keyInterval);
}

TEST(SimVideoLoop, LoopsAreCachedOnDiskAndBadCacheFilesReplaced)
{
    TempDir dir("simvideo_cache_");
    // The nested folder does not exist yet; preparing the loop has to create it.
    OrbNetSim::SetVideoCacheDir(dir / "a/b");
    OrbNetSim::VideoProfile p = Tiny(25);
    p.bitRateKbps = 123;   // a profile no other test uses
    ASSERT_TRUE(OrbNetSim::PrepareLoop(p));
    // The file name carries size, frame rate, bit rate and key interval, so loops of different
    // profiles do not share a file.
    const std::string file = dir / "a/b/loop_160x120_25fps_123k_g25_v1.cvs";
    StreamFormat::StreamHeader h;
    std::vector<StreamFormat::OwnedPacket> packets;
    ASSERT_TRUE(StreamFormat::ReadFile(file, &h, &packets));
    // Here 50 frames already fill two intervals of 25, so nothing is rounded up.
    EXPECT_EQ(50u, packets.size());
    auto first = OrbNetInternal::LoopFor(p);
    EXPECT_EQ(first, OrbNetInternal::LoopFor(p)) << "memory cache";
    // From disk: the same bytes without encoding again.
    OrbNetSim::ForgetLoops();
    auto again = OrbNetInternal::LoopFor(p);
    ASSERT_TRUE(again);
    // A different object shows that the loop was not served from memory. The equal bytes checked
    // next fit a loop read back from the file.
    EXPECT_NE(first, again);
    EXPECT_EQ(first->frames.back().au, again->frames.back().au);
    // A truncated cache file is encoded anew and replaced.
    truncate(file.c_str(), 1000);
    // Without this the loop in memory would answer and the damaged file would not be looked at.
    OrbNetSim::ForgetLoops();
    ASSERT_TRUE(OrbNetInternal::LoopFor(p));
    EXPECT_TRUE(StreamFormat::ReadFile(file, nullptr, nullptr));
    // Invalid profiles are refused.
    OrbNetSim::VideoProfile odd = Tiny();
    // An odd width is enough for a refusal, which must come with a message.
    odd.width = 161;
    std::string error;
    EXPECT_FALSE(OrbNetSim::PrepareLoop(odd, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(LiveTest, HeaderThenOnePacketPerBlockWithOwnTimes)
{
    int login = Login();
    ASSERT_GE(login, 0);
    Sink a, b;
    int ha = Play(login, 1, &a);
    int hb = Play(login, 2, &b);
    ASSERT_GE(ha, 0);
    ASSERT_GE(hb, 0);
    EXPECT_NE(ha, hb);
    // Twelve packets reach past the second key frame, which comes at index 10 with an interval of
    // 10.
    ASSERT_TRUE(a.WaitPackets(12));
    ASSERT_TRUE(b.WaitPackets(2));
    // Both streams are stopped before the header fields are read below without the lock.
    EXPECT_TRUE(ORBNET_StopRealPlay(ha));
    EXPECT_TRUE(ORBNET_StopRealPlay(hb));
    EXPECT_EQ(1, a.headers);
    StreamFormat::StreamHeader h;
    ASSERT_TRUE(StreamFormat::ReadHeader(a.header.data(), a.header.size(), &h));
    EXPECT_EQ(160, h.width);
    EXPECT_EQ(0, a.badBlocks);
    EXPECT_EQ(StreamFormat::kPacketKey, a.At(0).type);
    EXPECT_EQ(StreamFormat::kPacketFrame, a.At(1).type);
    EXPECT_EQ(StreamFormat::kPacketKey, a.At(10).type);
    // 1000 ms divided by 25 frames gives the step of 40 ms.
    for (size_t i = 1; i < 12; ++i)
        EXPECT_EQ(40u, a.At(i).timestampMs - a.At(i - 1).timestampMs);
    EXPECT_NE(a.At(0).timestampMs, b.At(0).timestampMs) << "each channel has its own times";
    // Packets also carry a wall-clock time, which must lie within five seconds of the present.
    const int64_t local = a.At(0).local.ToTime();
    EXPECT_LE(std::llabs(local - static_cast<int64_t>(std::time(nullptr))), 5);
    EXPECT_EQ(0, OrbNetSim::LiveStreamCount());
    EXPECT_GE(OrbNetSim::CountCalls("ORBNET_RealPlay_V30"), 2);
}

TEST_F(LiveTest, RefusedPlays)
{
    int login = Login();
    ASSERT_GE(login, 0);
    // One Sink serves all the refused calls, as none of them starts a stream.
    Sink s;
    struct Case {
        const char* what;
        int login;
        int channel;
        bool zero;
        uint32_t error;
    } cases[] = {
        {"bad login", login + 100, 1, false, ORBNET_USERNOTEXIST},
        {"no such channel", login, 9, false, ORBNET_CHANNEL_ERROR},
        {"IP channel offline", login, 34, false, ORBNET_CHAN_ERRSTATUS},
        {"no such zero channel", login, 2, true, ORBNET_CHANNEL_ERROR},
    };
    for (const Case& c : cases) {
        // A refused play returns -1; 0 is a valid handle, as the checks for at least 0 show.
        EXPECT_EQ(-1, Play(c.login, c.channel, &s, 0, c.zero)) << c.what;
        EXPECT_EQ(c.error, ORBNET_GetLastError()) << c.what;
    }
    EXPECT_EQ(-1, ORBNET_RealPlay_V30(login, nullptr, Sink::Cb, &s, 1));
    EXPECT_EQ(static_cast<uint32_t>(ORBNET_PARAMETER_ERROR), ORBNET_GetLastError());
    // Makes a play that would otherwise succeed fail with the given error, to show that the code
    // reaches the caller unchanged.
    OrbNetSim::FailCall("ORBNET_RealPlay_V30", 1, ORBNET_NETWORK_RECV_TIMEOUT);
    EXPECT_EQ(-1, Play(login, 1, &s));
    EXPECT_EQ(static_cast<uint32_t>(ORBNET_NETWORK_RECV_TIMEOUT), ORBNET_GetLastError());
    EXPECT_FALSE(ORBNET_StopRealPlay(12345));
    // The zero channel streams; its stop is its own call.
    int zh = Play(login, 1, &s, 0, true);
    ASSERT_GE(zh, 0);
    // The ordinary stop refuses a zero-channel handle and leaves it running, so the matching call
    // on the next line still succeeds.
    EXPECT_FALSE(ORBNET_StopRealPlay(zh));
    EXPECT_TRUE(ORBNET_ZeroStopPlay(zh));
}

TEST_F(LiveTest, StopMeansNoFurtherCallbackAlsoFromInside)
{
    int login = Login();
    Sink s;
    int h = Play(login, 1, &s);
    ASSERT_TRUE(s.WaitPackets(1));
    ASSERT_TRUE(ORBNET_StopRealPlay(h));
    // Counted after the stop has returned. The 120 ms that follow span three frame times, enough
    // for a running stream to add packets.
    const size_t n = s.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(n, s.Count());
    // The first stop gave up the handle, so a second one is an error.
    EXPECT_FALSE(ORBNET_StopRealPlay(h));

    Sink inside;
    inside.stopInside = true;
    int h2 = Play(login, 2, &inside);
    ASSERT_GE(h2, 0);
    {
        std::unique_lock<std::mutex> lock(inside.m);
        ASSERT_TRUE(inside.cv.wait_for(lock, std::chrono::seconds(5), [&] { return inside.headers > 0; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // The single call is the one that stopped the stream.
    EXPECT_EQ(1, inside.headers);
}

TEST_F(LiveTest, KeyFrameRequestsReachTheirStreamType)
{
    // With an interval of 50 a regular key frame comes after two seconds. A key within the few
    // packets looked at below must therefore come from the request.
    OrbNetSim::SetStreamProfile(0, Tiny(50));
    OrbNetSim::SetStreamProfile(1, Tiny(50));
    int login = Login();
    Sink main, sub;
    int hm = Play(login, 1, &main, 0);
    int hs = Play(login, 1, &sub, 1);
    ASSERT_TRUE(main.WaitPackets(3));
    ASSERT_TRUE(sub.WaitPackets(3));
    ASSERT_TRUE(ORBNET_MakeKeyFrameSub(login, 1));
    // Packets before this index were delivered earlier and must not count as an answer to the
    // request.
    const size_t from = sub.Count();
    ASSERT_TRUE(sub.WaitPackets(from + 3));
    bool key = false;
    for (size_t i = from; i < from + 3; ++i)
        key = key || sub.At(i).type == StreamFormat::kPacketKey;
    EXPECT_TRUE(key);
    ORBNET_StopRealPlay(hs);
    ORBNET_StopRealPlay(hm);
    // The main stream kept its group of pictures: a key only at its start.
    for (size_t i = 1; i < main.Count() && i < 50; ++i)
        EXPECT_EQ(StreamFormat::kPacketFrame, main.At(i).type) << i;
    // The sub stream's request is counted for the channel, although the main stream saw no key
    // frame from it.
    EXPECT_EQ(1, OrbNetSim::KeyFrameRequests("REC4-0001", 1));
    EXPECT_FALSE(ORBNET_MakeKeyFrame(login + 100, 1));
    EXPECT_TRUE(ORBNET_ZeroMakeKeyFrame(login, 1));
}

TEST_F(LiveTest, OfflineDeviceOrChannelPausesAndResumesWithAKeyFrame)
{
    int login = Login();
    Sink dev, ipc;
    int hd = Play(login, 1, &dev);
    int hi = Play(login, 33, &ipc);
    ASSERT_GE(hi, 0);
    ASSERT_TRUE(dev.WaitPackets(3));
    ASSERT_TRUE(ipc.WaitPackets(3));

    // Index 0 is the first IP channel, number 33. Just that stream has to fall silent; the device
    // itself stays online.
    ASSERT_TRUE(OrbNetSim::SetIpChannelOnline("REC4-0001", 0, false));
    ExpectSilent(ipc);
    // The count while silent is also the index of the first packet after the pause, which must be
    // a key frame because the pictures before it were skipped.
    const size_t paused = ipc.Count();
    ASSERT_TRUE(OrbNetSim::SetIpChannelOnline("REC4-0001", 0, true));
    ASSERT_TRUE(ipc.WaitPackets(paused + 1));
    EXPECT_EQ(StreamFormat::kPacketKey, ipc.At(paused).type);

    ASSERT_TRUE(OrbNetSim::SetDeviceOnline("REC4-0001", false));
    ExpectSilent(dev);
    const size_t off = dev.Count();
    ASSERT_TRUE(OrbNetSim::SetDeviceOnline("REC4-0001", true));
    ASSERT_TRUE(dev.WaitPackets(off + 1));
    EXPECT_EQ(StreamFormat::kPacketKey, dev.At(off).type);
    // Resuming goes on with the same stream and does not send the header again.
    EXPECT_EQ(1, dev.headers);
    // Paused streams still count as live and keep their handles, unlike the ended ones in the next
    // test.
    EXPECT_EQ(2, OrbNetSim::LiveStreamCount("REC4-0001"));
    ORBNET_StopRealPlay(hd);
    ORBNET_StopRealPlay(hi);
}

TEST_F(LiveTest, BrokenLinkRemovedChannelOrLogoutEndTheStream)
{
    struct Case {
        const char* what;
        std::function<void(int login)> act;
    } cases[] = {
        {"link broken", [](int) { OrbNetSim::BreakLinks("REC4-0001"); }},
        {"channel removed", [](int) { OrbNetSim::SetChannelCounts("REC4-0001", 2, 2, 1); }},
        {"logout", [](int login) { ORBNET_Logout_V30(login); }},
    };
    for (const Case& c : cases) {
        std::string error;
        // Loaded anew in each round, because a case may leave the device changed, for instance
        // with fewer channels.
        ASSERT_TRUE(OrbNetSim::LoadSite(kTestSite, &error)) << error;
        int login = Login();
        Sink s;
        // Channel 4 is the last analog channel, so it disappears when the second case cuts the
        // number to 2.
        int h = Play(login, 4, &s);
        ASSERT_TRUE(s.WaitPackets(2)) << c.what;
        c.act(login);
        ExpectSilent(s);
        EXPECT_EQ(0, OrbNetSim::LiveStreamCount("REC4-0001")) << c.what;
        // A stream that ended by itself no longer counts as live, but its handle is released by
        // the stop call.
        EXPECT_TRUE(ORBNET_StopRealPlay(h)) << c.what << ": the handle stays until stopped";
        // The Sink and the lambda's data belong to this round, so outstanding callbacks must
        // finish before they go out of scope.
        OrbNetSim::WaitForCallbacks();
    }
}

namespace {
// Starts at -2 so that a callback that was not called differs from one that was handed -1.
int g_pushLogin = -2, g_pushHandle = -2;
// Keeps the login and the new handle for the test. The handle arrives this way and not as a result
// of the request call.
int PushResponse(int login, int handle, int, void*)
{
    g_pushLogin = login;
    g_pushHandle = handle;
    return 0;
}
} // namespace

TEST_F(LiveTest, PushedStreamFlowsOnceItsCallbackIsSet)
{
    int login = Login();
    ASSERT_TRUE(ORBNET_SetPreviewResponseCallBack(PushResponse, nullptr));
    uint8_t request[160] = {};
    request[0] = 1;
    ASSERT_TRUE(ORBNET_PreviewRequest(login, 2, request, 0));
    // Read directly after the request without waiting, so the response callback must have run
    // before that call returned.
    EXPECT_EQ(login, g_pushLogin);
    ASSERT_GE(g_pushHandle, 0);
    Sink s;
    // The pushed stream starts without a receiver; data reaches the Sink from here on, and the
    // handle is then used like that of an ordinary play.
    ASSERT_TRUE(ORBNET_SetRealDataCallBack(g_pushHandle, Sink::Cb, &s));
    ASSERT_TRUE(s.WaitPackets(1));
    uint32_t b = 0, c = 0, sat = 0, hue = 0;
    EXPECT_TRUE(ORBNET_ClientSetVideoEffect(g_pushHandle, 7, 5, 4, 3));
    EXPECT_TRUE(ORBNET_ClientGetVideoEffect(g_pushHandle, &b, &c, &sat, &hue));
    EXPECT_EQ(7u, b);
    EXPECT_EQ(3u, hue);
    // 0 is below the accepted range for the first value; the other three are the ones accepted
    // before.
    EXPECT_FALSE(ORBNET_ClientSetVideoEffect(g_pushHandle, 0, 5, 4, 3));
    EXPECT_TRUE(ORBNET_StopRealPlay(g_pushHandle));
    // The callback is not tied to the login, so it is taken back before the next test.
    ORBNET_SetPreviewResponseCallBack(nullptr, nullptr);
}

TEST(SimVideoProfiles, SiteFileProfilesUnderTestOverrides)
{
    // Overrides win over the site's values, so a leftover one would hide what this test reads.
    OrbNetSim::ClearStreamProfiles();
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(kTestSite, &error)) << error;
    EXPECT_EQ(1920, OrbNetSim::StreamProfile("REC4-0001", 1, 0).width) << "derived from the channel";
    EXPECT_EQ(352, OrbNetSim::StreamProfile("REC4-0001", 1, 1).width);
    // The main profile leaves out the frame rate and the bit rate, to show that values are merged
    // one by one and a partial profile does not replace the derived one.
    const std::string site = R"({"streamProfiles": {"main": {"width": 1280, "height": 720, "keyInterval": 30},
        "sub": {"width": 640, "height": 360, "frameRate": 15, "bitRateKbps": 384}},
      "devices": [{"serial": "S1", "typeCode": 31, "address": "192.0.2.1", "password": "p", "analog": 1}]})";
    ASSERT_TRUE(OrbNetSim::LoadSite(site, &error)) << error;
    const OrbNetSim::VideoProfile main = OrbNetSim::StreamProfile("S1", 1, 0);
    EXPECT_EQ(1280, main.width);
    EXPECT_EQ(30, main.keyInterval);
    EXPECT_EQ(25, main.frameRate) << "left out: the derived value";
    const OrbNetSim::VideoProfile sub = OrbNetSim::StreamProfile("S1", 1, 1);
    EXPECT_EQ(15, sub.frameRate);
    EXPECT_EQ(384, sub.bitRateKbps);
    // Set after loading and without naming a device: the override applies by stream type and beats
    // the 640 from the site.
    OrbNetSim::SetStreamProfile(1, Tiny());
    EXPECT_EQ(160, OrbNetSim::StreamProfile("S1", 1, 1).width) << "a test override wins";
    OrbNetSim::ClearStreamProfiles();
    // An odd width, text in place of a number and a list in place of an object must be refused,
    // with a message that names the section.
    for (const char* bad : {R"({"streamProfiles": {"main": {"width": 1281}}, "devices": []})",
                            R"({"streamProfiles": {"sub": {"frameRate": "fast"}}, "devices": []})",
                            R"({"streamProfiles": [1], "devices": []})"}) {
        EXPECT_FALSE(OrbNetSim::LoadSite(bad, &error)) << bad;
        EXPECT_NE(std::string::npos, error.find("streamProfiles")) << error;
    }
    // With the overrides cleared, 1280 can only come from the site loaded before the three bad
    // ones.
    EXPECT_EQ(1280, OrbNetSim::StreamProfile("S1", 1, 0).width) << "a refused site changes nothing";
}
