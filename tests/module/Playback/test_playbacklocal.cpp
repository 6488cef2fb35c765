// Local-file playback of container recordings: span, cover cut without a
// window, states, seeking while paused and the end of the file.
#include "module/Playback/PlaybackLocal.h"

#include "platform/container/StreamFormat.h"
#include "platform/orbnet/SimVideo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <chrono>
#include <fstream>
#include <thread>

using namespace Corvane;
namespace SF = StreamFormat;

namespace {

// The recordings' first second. Frame i is stamped kStart + i / 25, so the expected times below
// follow from the number of frames.
const int64_t kStart = 1700000000;

// Writes the header and then one packet per frame, 40 ms apart, so 25 frames fill one second of
// the wall-clock stamps. When the encoded loop runs out it starts again from its first frame while
// both times go on.
std::string WriteRecording(const TestSupport::TempDir& dir, int frames)
{
    // Encoded on the first call and shared by the later ones; only the packets are built anew.
    static OrbNetInternal::VideoLoop loop = [] {
        OrbNetInternal::VideoLoop l;
        OrbNetSim::VideoProfile p;
        p.width = 176;
        p.height = 144;
        p.keyInterval = 25;
        std::string error;
        EXPECT_TRUE(OrbNetInternal::EncodeLoop(p, &l, &error)) << error;
        return l;
    }();
    std::vector<uint8_t> bytes(loop.headerRaw, loop.headerRaw + SF::kHeaderSize);
    for (int i = 0; i < frames; ++i) {
        const auto& f = loop.frames[static_cast<size_t>(i) % loop.frames.size()];
        SF::AppendPacket(&bytes, f.key ? SF::kPacketKey : SF::kPacketFrame, static_cast<uint32_t>(i) * 40u,
                         SF::LocalTime::FromTime(kStart + i / 25), f.au.data(), static_cast<uint32_t>(f.au.size()));
    }
    const std::string path = dir / "clip.cvs";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Records the player's states in the order of arrival. A Log must be declared after its player: it
// is then destroyed first and can still unregister from a living subject. The mutex is needed
// because states may arrive while the test polls Has.
struct Log : CObserver {
    explicit Log(CObservablePlaybackLocal* s) : subject(s) { RegisterWith(s); }
    ~Log() override { UnregisterWith(subject); }
    void Update() override
    {
        std::lock_guard<std::mutex> lock(m);
        states.push_back(subject->GetState());
    }
    bool Has(int state)
    {
        std::lock_guard<std::mutex> lock(m);
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    CObservablePlaybackLocal* subject;
    std::mutex m;
    std::vector<int> states;
};

} // namespace

TEST(PlaybackLocal, CoverCutWithoutAWindow)
{
    TestSupport::TempDir dir("playback_cover_");
    const std::string file = WriteRecording(dir, 75);
    CPlaybackLocal p;
    Log log(&p);
    ASSERT_TRUE(p.StartPlay(file, nullptr));
    EXPECT_EQ(kStart, p.m_iStartTime);
    // The last of the 75 frames has index 74, and 74 / 25 = 2 in whole seconds.
    EXPECT_EQ(kStart + 2, p.m_iEndTime);
    const std::string cover = dir / "cover.jpg";
    ASSERT_TRUE(p.Snapshot(cover));
    QImage image(QString::fromStdString(cover));
    EXPECT_EQ(176, image.width());
    EXPECT_EQ(cover, p.m_strSnapshotPath);
    p.StopPlay();
    EXPECT_FALSE(p.m_bPlaying);
    // The list is compared as a whole, so the snapshot must not send a state of its own.
    EXPECT_EQ((std::vector<int>{CObservablePlaybackLocal::StatePlayStarted, CObservablePlaybackLocal::StatePlayStopped}),
              log.states);
}

TEST(PlaybackLocal, RefusalsPauseSeekAndEnd)
{
    TestSupport::TempDir dir("playback_local_");
    CPlaybackLocal p;
    EXPECT_FALSE(p.StartPlay("", nullptr));
    EXPECT_FALSE(p.StartPlay(dir / "missing.cvs", nullptr));
    // The low byte of the module code carries the reason.
    EXPECT_EQ(5u, (p.GetLastModuleCode() & 0xFF)) << "the player's refusal";
    EXPECT_FALSE(p.Pause(true));

    const std::string file = WriteRecording(dir, 100);
    Log log(&p);
    ASSERT_TRUE(p.StartPlay(file, nullptr));
    ASSERT_TRUE(p.Pause(true));
    EXPECT_FALSE(p.Snapshot(dir / "paused.jpg"));
    EXPECT_EQ(12u, p.GetLastDetailCode());
    struct stat st;
    // stat has to fail: the refused snapshot leaves no file behind.
    EXPECT_NE(0, stat((dir / "paused.jpg").c_str(), &st));
    // The position is a percentage. Half of 100 frames is frame 50, stamped kStart + 50 / 25 =
    // kStart + 2. The picture is shown some time after the call returns, so the loop below waits
    // up to 2 s for it.
    ASSERT_TRUE(p.SetPlayPos(50));
    for (int i = 0; i < 200 && p.GetOSDTime() != kStart + 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(kStart + 2, p.GetOSDTime()) << "one frame of the middle is shown";
    EXPECT_NEAR(50, p.GetPlayPos(), 2);

    ASSERT_TRUE(p.Slow());
    ASSERT_TRUE(p.Slow());
    ASSERT_TRUE(p.Normal()) << "from -2: two steps up";
    EXPECT_TRUE(log.Has(CObservablePlaybackLocal::StateNormal));
    // Three steps above normal speed are accepted and a fourth is refused.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(p.Fast());
    EXPECT_FALSE(p.Fast());
    // Pause(false) is not called in this test. Reaching the end shows that the speed calls have
    // taken the player out of its pause.
    for (int i = 0; i < 500 && !log.Has(CObservablePlaybackLocal::StateFileEnd); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(log.Has(CObservablePlaybackLocal::StateFileEnd));
    EXPECT_TRUE(p.m_bPlaying) << "the end does not stop the object";
    EXPECT_TRUE(p.OpenSound());
    // Opening the sound twice is no error.
    EXPECT_TRUE(p.OpenSound());
    p.StopPlay();
}
