// The video of simulated PTZ cameras follows where they look: pan and tilt
// move the scene, zoom magnifies it, a live stream switches to the new view
// at a key frame, fixed cameras keep their loop, and few views stay cached.
#include "SiteFixture.h"

#include "platform/container/StreamFormat.h"
#include "platform/orbnet/OrbNetPTZ.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "platform/orbnet/SimVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QDir>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using OrbNetInternal::View;

OrbNetSim::VideoProfile Small()
{
    OrbNetSim::VideoProfile p;
    p.width = 160;
    p.height = 120;
    p.frameRate = 25;
    p.bitRateKbps = 400;
    p.keyInterval = 10;
    return p;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v;
    uint8_t Y(int x, int yy) const { return y[static_cast<size_t>(yy * width + x)]; }
};

// Decodes the access units in order; every one must give a picture. The
// pictures are returned in order.
std::vector<Picture> DecodeAll(const std::vector<std::vector<uint8_t>>& aus)
{
    std::vector<Picture> out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    EXPECT_EQ(0, avcodec_open2(c, codec, nullptr));
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    auto take = [&] {
        while (avcodec_receive_frame(c, f) == 0) {
            Picture p;
            p.width = f->width;
            p.height = f->height;
            for (int y = 0; y < f->height; ++y)
                p.y.insert(p.y.end(), f->data[0] + y * f->linesize[0], f->data[0] + y * f->linesize[0] + f->width);
            for (int y = 0; y < f->height / 2; ++y) {
                p.u.insert(p.u.end(), f->data[1] + y * f->linesize[1], f->data[1] + y * f->linesize[1] + f->width / 2);
                p.v.insert(p.v.end(), f->data[2] + y * f->linesize[2], f->data[2] + y * f->linesize[2] + f->width / 2);
            }
            out.push_back(std::move(p));
        }
    };
    for (const auto& au : aus) {
        std::vector<uint8_t> buf(au);
        buf.resize(au.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        pkt->data = buf.data();
        pkt->size = static_cast<int>(au.size());
        EXPECT_EQ(0, avcodec_send_packet(c, pkt));
        take();
    }
    avcodec_send_packet(c, nullptr);
    take();
    EXPECT_EQ(aus.size(), out.size());
    av_frame_free(&f);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    return out;
}

// Picture `index` of a loop, decoded from its first key frame.
Picture Frame(const OrbNetInternal::VideoLoop& loop, size_t index)
{
    std::vector<std::vector<uint8_t>> aus;
    for (size_t i = 0; i <= index; ++i)
        aus.push_back(loop.frames.at(i).au);
    auto pictures = DecodeAll(aus);
    return pictures.empty() ? Picture() : pictures.back();
}

// The bright square of the test picture: its centroid and area, below the
// OSD rows (whose text is as bright).
struct Blob {
    double x = 0, y = 0;
    int area = 0;
};
Blob Square(const Picture& p)
{
    Blob b;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.Y(x, y) > 200 && !(x < 66 && y < 34)) {
                b.x += x;
                b.y += y;
                ++b.area;
            }
    if (b.area) {
        b.x /= b.area;
        b.y /= b.area;
    }
    return b;
}

// Writes the picture as a PNG for a person to look at.
void Gallery(const Picture& p, const std::string& name)
{
    const QString dir = QStringLiteral(CORVANE_GALLERY_DIR);
    QDir().mkpath(dir);
    QImage img(p.width, p.height, QImage::Format_RGB32);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const size_t c = static_cast<size_t>((y / 2) * (p.width / 2) + x / 2);
            const double Y = 1.164 * (p.Y(x, y) - 16), U = p.u[c] - 128.0, V = p.v[c] - 128.0;
            auto clip = [](double v) { return std::max(0, std::min(255, static_cast<int>(v + 0.5))); };
            img.setPixel(x, y, qRgb(clip(Y + 1.596 * V), clip(Y - 0.392 * U - 0.813 * V), clip(Y + 2.017 * U)));
        }
    img.save(dir + "/" + QString::fromStdString(name) + ".png");
}

} // namespace

TEST(SimPTZVideo, ViewsAreQuantisedAndHomeIsTheProfileLoop)
{
    struct Case {
        View in, out;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 1}},      {{1, 1, 1}, {2, 2, 1}},     {{353, -3, 1}, {354, -2, 1}},
        {{359, 0, 1}, {0, 0, 1}},    {{5, -5, 3}, {5, -5, 3}},   {{-10, 95, 40}, {350, 90, 32}},
        {{720, -91, 0}, {0, -90, 1}},
    };
    for (const Case& c : cases) {
        const View q = OrbNetInternal::QuantiseView(c.in);
        EXPECT_TRUE(q == c.out) << c.in.pan << "," << c.in.tilt << "," << c.in.zoom << " -> " << q.pan << ","
                                << q.tilt << "," << q.zoom;
    }
    TempDir cache("simptzvideo_");
    OrbNetSim::SetVideoCacheDir(cache.path());
    const auto home = OrbNetInternal::LoopFor(Small());
    ASSERT_TRUE(home);
    EXPECT_EQ(home, OrbNetInternal::ViewLoopFor(Small(), View{359, 0, 1})) << "rounds to the home view";
}

// Pan and tilt move the scene the other way by the view's angle (60 x 40
// degrees a picture at zoom 1, wrapping over 360), zoom magnifies about the
// centre; the OSD does not move.
TEST(SimPTZVideo, ViewsShowTheSceneMovedAndMagnified)
{
    TempDir cache("simptzvideo_");
    OrbNetSim::SetVideoCacheDir(cache.path());
    const OrbNetSim::VideoProfile p = Small();
    auto home = OrbNetInternal::LoopFor(p);
    ASSERT_TRUE(home);
    const size_t mid = 24;   // the square is near the middle here
    const Picture before = Frame(*home, mid);
    const Blob b0 = Square(before);
    ASSERT_GT(b0.area, 500);
    Gallery(before, "ptzvideo_home");

    const struct Case {
        View view;
        const char* name;
    } cases[] = {
        {{12, 0, 1}, "ptzvideo_pan_right_12"}, {{348, 0, 1}, "ptzvideo_pan_left_12"},
        {{0, 8, 1}, "ptzvideo_tilt_up_8"},     {{0, 0, 2}, "ptzvideo_zoom_2"},
        {{6, 4, 2}, "ptzvideo_pan_6_tilt_up_4_zoom_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loop = OrbNetInternal::ViewLoopFor(p, c.view);
        ASSERT_TRUE(loop);
        ASSERT_NE(home, loop);
        ASSERT_EQ(static_cast<size_t>(p.frameRate), loop->frames.size()) << "a one-second loop";
        EXPECT_TRUE(loop->frames.front().key);
        EXPECT_EQ(0, std::memcmp(home->headerRaw, loop->headerRaw, sizeof home->headerRaw)) << "same stream";
        // Its key frame opens a decoder on its own: a sender may switch to it.
        EXPECT_EQ(1u, DecodeAll({loop->frames.front().au}).size());
        const Picture after = Frame(*loop, mid);
        ASSERT_EQ(p.width, after.width);
        Gallery(after, c.name);
        const Blob b = Square(after);
        // Where the scene point under the square now shows (picture centre
        // 79.5, 59.5; 160 / 60 pixels a degree across, 120 / 40 down).
        const int relPan = c.view.pan > 180 ? c.view.pan - 360 : c.view.pan;
        const double k = c.view.zoom;
        EXPECT_NEAR(79.5 + (b0.x - 79.5 - relPan * 160.0 / 60) * k, b.x, 2.0);
        EXPECT_NEAR(59.5 + (b0.y - 59.5 + c.view.tilt * 120.0 / 40) * k, b.y, 2.0);
        EXPECT_NEAR(b0.area * k * k, b.area, b0.area * k * k * 0.15);
        // The OSD stays: the size text's first glyph is where it was.
        int same = 0;
        for (int y = 8; y < 18; ++y)
            for (int x = 8; x < 14; ++x)
                same += std::abs(before.Y(x, y) - after.Y(x, y)) < 40;
        EXPECT_GT(same, 50);
    }
}

TEST(SimPTZVideo, CachedViewsAreBounded)
{
    OrbNetSim::ForgetLoops();
    OrbNetSim::VideoProfile p;
    p.width = 64;
    p.height = 48;
    p.frameRate = 5;
    p.bitRateKbps = 100;
    p.keyInterval = 5;
    const size_t n = OrbNetInternal::kViewLoopLimit + 3;
    std::vector<std::shared_ptr<const OrbNetInternal::VideoLoop>> loops;
    for (size_t i = 0; i < n; ++i) {
        loops.push_back(OrbNetInternal::ViewLoopFor(p, View{static_cast<int>(2 * i + 2), 0, 1}));
        ASSERT_TRUE(loops.back());
        EXPECT_LE(OrbNetInternal::ViewLoopsCached(), OrbNetInternal::kViewLoopLimit);
    }
    EXPECT_EQ(OrbNetInternal::kViewLoopLimit, OrbNetInternal::ViewLoopsCached());
    // Used again: the oldest view is moved to the front, the next oldest then
    // dropped by a new view, the most recent still served from memory.
    const View oldestKept{static_cast<int>(2 * (n - OrbNetInternal::kViewLoopLimit) + 2), 0, 1};
    EXPECT_EQ(loops[n - OrbNetInternal::kViewLoopLimit], OrbNetInternal::ViewLoopFor(p, oldestKept));
    ASSERT_TRUE(OrbNetInternal::ViewLoopFor(p, View{100, 0, 1}));
    EXPECT_EQ(loops[n - OrbNetInternal::kViewLoopLimit], OrbNetInternal::ViewLoopFor(p, oldestKept));
    EXPECT_NE(loops[n - OrbNetInternal::kViewLoopLimit + 1],
              OrbNetInternal::ViewLoopFor(p, View{static_cast<int>(2 * (n - OrbNetInternal::kViewLoopLimit + 1) + 2),
                                                  0, 1}));
    EXPECT_EQ(loops.back(), OrbNetInternal::ViewLoopFor(p, View{static_cast<int>(2 * n), 0, 1}));
    // A dropped loop lives on where it is still sent.
    EXPECT_EQ(5u, loops.front()->frames.size());
    EXPECT_EQ(OrbNetInternal::kViewLoopLimit, OrbNetInternal::ViewLoopsCached());
}

namespace {

const char* kDomeSite = R"({
  "devices": [
    { "serial": "DOME-0001", "name": "Domes", "typeCode": 2201, "address": "192.0.2.20", "port": 8000,
      "user": "admin", "password": "pw", "analog": ["Fixed", "Dome"], "ptzChannels": [2] }
  ]
})";

// The access units a live handle delivers.
struct Sink {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::vector<uint8_t>> aus;

    static void Cb(int, uint32_t type, uint8_t* data, uint32_t length, void* user)
    {
        if (type != ORBNET_STREAMDATA)
            return;
        Sink* s = static_cast<Sink*>(user);
        StreamFormat::Reader r(false);
        r.Input(data, length);
        StreamFormat::Packet p;
        std::lock_guard<std::mutex> lock(s->m);
        while (r.Next(&p) == StreamFormat::Reader::kPacket)
            s->aus.emplace_back(p.data, p.data + p.length);
        s->cv.notify_all();
    }
    // Waits for an access unit equal to `au` arriving at or after `from`;
    // its index, or -1.
    long WaitFor(const std::vector<uint8_t>& au, size_t from)
    {
        std::unique_lock<std::mutex> lock(m);
        long found = -1;
        cv.wait_for(lock, std::chrono::seconds(20), [&] {
            for (size_t i = from; i < aus.size(); ++i)
                if (aus[i] == au) {
                    found = static_cast<long>(i);
                    return true;
                }
            return false;
        });
        return found;
    }
    bool WaitCount(size_t n)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return aus.size() >= n; });
    }
    std::vector<std::vector<uint8_t>> Copy()
    {
        std::lock_guard<std::mutex> lock(m);
        return aus;
    }
};

class PTZLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kDomeSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        OrbNetSim::SetStreamProfile(0, Small());
    }
    void TearDown() override
    {
        ORBNET_Cleanup();
        OrbNetSim::ClearStreamProfiles();
        OrbNetSim::ClearFaults();
    }
    int Play(int login, int channel, Sink* sink)
    {
        ORBNET_CLIENTINFO info{};
        info.lChannel = channel;
        return ORBNET_RealPlay_V30(login, &info, Sink::Cb, sink, 1);
    }
    TempDir m_cache{"simptzvideo_"};
};

} // namespace

// After a pan the dome's stream continues, at a key frame, with the loop of
// its new view (the square moved right for a pan to the left) and returns to
// the home loop at a preset there; the fixed camera beside it keeps sending
// its loop frame by frame.
TEST_F(PTZLiveTest, StreamFollowsThePanAndFixedCamerasKeepTheirLoop)
{
    ORBNET_DEVICEINFO_V30 info{};
    const int login = ORBNET_Login_V30("192.0.2.20", 8000, "admin", "pw", &info);
    ASSERT_GE(login, 0);
    const auto home = OrbNetInternal::LoopFor(Small());
    ASSERT_TRUE(home);
    Sink fixed, dome;
    const int hFixed = Play(login, 1, &fixed);
    const int hDome = Play(login, 2, &dome);
    ASSERT_GE(hFixed, 0);
    ASSERT_GE(hDome, 0);
    ASSERT_GE(dome.WaitFor(home->frames[3].au, 0), 0) << "the dome starts at home";
    ASSERT_TRUE(ORBNET_PTZPreset_Other(login, 2, ORBNET_SET_PRESET, 1));

    ASSERT_TRUE(ORBNET_PTZControlWithSpeed_Other(login, 2, ORBNET_PAN_LEFT, 0, 6));
    ASSERT_TRUE(ORBNET_PTZControlWithSpeed_Other(login, 2, ORBNET_PAN_LEFT, 1, 6));
    EXPECT_FALSE(ORBNET_PTZControlWithSpeed_Other(login, 1, ORBNET_PAN_LEFT, 0, 6)) << "not a PTZ channel";
    const auto view = OrbNetInternal::ViewLoopFor(Small(), View{354, 0, 1});
    ASSERT_TRUE(view);
    const long switched = dome.WaitFor(view->frames[0].au, 0);
    ASSERT_GE(switched, 0) << "the new view's loop from its key frame";
    ASSERT_GE(dome.WaitFor(view->frames[2].au, static_cast<size_t>(switched)), switched + 2);

    ASSERT_TRUE(ORBNET_PTZPreset_Other(login, 2, ORBNET_GOTO_PRESET, 1));
    const long back = dome.WaitFor(home->frames[0].au, static_cast<size_t>(switched));
    ASSERT_GT(back, switched) << "home again";
    ASSERT_GE(dome.WaitFor(home->frames[1].au, static_cast<size_t>(back)), back + 1);
    ASSERT_TRUE(fixed.WaitCount(home->frames.size() + 5)) << "past its loop's end";
    ASSERT_TRUE(ORBNET_StopRealPlay(hDome));
    ASSERT_TRUE(ORBNET_StopRealPlay(hFixed));

    // The dome's stream decodes across both switches; at the switch the
    // square (at the loop's left edge in its first picture) moved right by
    // the 6 degrees turned left, a tenth of the picture.
    const auto aus = dome.Copy();
    const auto pictures = DecodeAll(aus);
    ASSERT_EQ(aus.size(), pictures.size());
    const Picture& last = pictures[static_cast<size_t>(switched) - 1];
    const Picture& first = pictures[static_cast<size_t>(switched)];
    Gallery(last, "ptzvideo_live_before_pan");
    Gallery(first, "ptzvideo_live_after_pan");
    const Blob b0 = Square(Frame(*home, 0));
    const Blob b = Square(first);
    EXPECT_NEAR(b0.x + 16, b.x, 2.0);
    EXPECT_NEAR(b0.y, b.y, 2.0);

    // The fixed camera: its own loop in order, untouched by the dome.
    const auto still = fixed.Copy();
    for (size_t i = 0; i < still.size(); ++i)
        ASSERT_EQ(home->frames[i % home->frames.size()].au, still[i]) << i;
}
