// The stream decoder wrapper over a real player port: opening, input in
// both blocking modes, speed levels, snapshots, the play history and sound.
#include "module/Playback/PlayStream.h"

#include "module/Public/SoundControler.h"
#include "platform/container/StreamFormat.h"
#include "platform/orbnet/SimVideo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <thread>

using namespace Corvane;
namespace SF = StreamFormat;

namespace {

// Encoded on the first call and then shared by the tests, since a function-local static is
// initialised once. The lambda returns a value, so it has to use EXPECT; ASSERT would need a void
// function.
const OrbNetInternal::VideoLoop& Loop()
{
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
    return loop;
}

// Packets for frames from up to from + count - 1, stamped as 25 frames a second: 40 ms apart, with
// the local time moving on every 25 frames. Packets(0, 30) ends with i = 29, which gives 1160 ms
// and local second 1700000001.
std::vector<uint8_t> Packets(int from, int count)
{
    std::vector<uint8_t> out;
    for (int i = from; i < from + count; ++i) {
        // The modulo repeats the loop, so frame numbers may run past its length while the time
        // stamps keep rising.
        const auto& f = Loop().frames[static_cast<size_t>(i) % Loop().frames.size()];
        SF::AppendPacket(&out, f.key ? SF::kPacketKey : SF::kPacketFrame, static_cast<uint32_t>(i) * 40u,
                         SF::LocalTime::FromTime(1700000000 + i / 25), f.au.data(), static_cast<uint32_t>(f.au.size()));
    }
    return out;
}

uint32_t Error(const CBaseErrorCode& e) { return e.GetLastDetailCode(); }
uint32_t Sub(const CBaseErrorCode& e) { return e.GetLastModuleCode() & 0xFF; }

// Polls for at most 500 x 10 ms, about 5 s. The count starts at 0 in each round, so a query that
// writes nothing counts as no frame shown.
bool WaitShown(const CPlayStream& s, uint32_t n)
{
    for (int i = 0; i < 500; ++i) {
        uint32_t shown = 0;
        Lumora_GetFrameCounts(s.getPort(), nullptr, &shown, nullptr);
        if (shown >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Records the states in the order they are reported. The destructor uses the subject again, so a
// log must be declared after its stream and be destroyed before it.
struct StateLog : CObserver {
    explicit StateLog(CObservablePlayStream* s) : subject(s) { RegisterWith(s); }
    ~StateLog() override { UnregisterWith(subject); }
    // The call carries no state, so it is read from the subject at that moment.
    void Update() override { states.push_back(subject->GetState()); }
    CObservablePlayStream* subject;
    std::vector<int> states;
};

} // namespace

TEST(PlayStreamNames, FileNamePartsCannotLeaveTheirFolder)
{
    // Separators and control characters become one underscore each, and a pair of dots becomes
    // two. In "..." the first two dots form a pair and the third stays, giving "__.". Bytes
    // outside ASCII pass unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Gate", "Gate"}, {"../../etc/x", "______etc_x"}, {"a\\b", "a_b"}, {"line\nbreak", "line_break"},
        {"...", "__."}, {"大门", "大门"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, SafeFileNamePart(c.first)) << c.first;
    TestSupport::TempDir dir("playstream_names_");
    EXPECT_EQ(dir / "a.jpg", UniquePath(dir / "a.jpg"));
    // The temporary stream closes at the end of the statement, so the file exists before
    // UniquePath looks again. The number goes in front of the extension.
    std::ofstream(dir / "a.jpg") << "x";
    EXPECT_EQ(dir / "a(1).jpg", UniquePath(dir / "a.jpg"));
    std::ofstream(dir / "a(1).jpg") << "x";
    EXPECT_EQ(dir / "a(2).jpg", UniquePath(dir / "a.jpg"));
}

TEST(PlayStream, WithoutAPortNothingOpens)
{
    // Takes ports until none is left, so that the stream's own request must fail. The inner scope
    // ends the stream before the ports go back, and the checks inside are EXPECTs so that a
    // failure still reaches the freeing loop.
    std::vector<int> taken;
    int port = -1;
    while (Lumora_GetPort(&port))
        taken.push_back(port);
    {
        CPlayStream s;
        EXPECT_EQ(-1, s.getPort());
        EXPECT_FALSE(s.Play(Loop().headerRaw, 40, nullptr, false, true));
        EXPECT_EQ(25u, Error(s));
        EXPECT_FALSE(s.IsOpen());
    }
    for (int p : taken)
        Lumora_FreePort(p);
}

TEST(PlayStream, LiveDecodingOsdTimeAndSnapshot)
{
    TestSupport::TempDir dir("playstream_snap_");
    CPlayStream s;
    EXPECT_EQ(1, s.InputStreamData(Loop().headerRaw, 1)) << "not open";
    ASSERT_TRUE(s.Play(Loop().headerRaw, 40, nullptr, false, true));
    EXPECT_FALSE(s.IsEqualToStreamHead(Loop().headerRaw)) << "real-time mode keeps no header";
    const std::vector<uint8_t> data = Packets(0, 30);
    EXPECT_EQ(0, s.InputStreamData(data.data(), static_cast<uint32_t>(data.size())));
    ASSERT_TRUE(WaitShown(s, 30));
    // The 30th frame is number 29, and 29 / 25 = 1 second after the base time.
    EXPECT_EQ(1700000001, s.GetOSDTime());
    int32_t w = 0, h = 0;
    ASSERT_TRUE(s.GetPictureSize(w, h));
    EXPECT_EQ(176, w);

    // The snapshot needs a frame displayed after the request.
    SnapshotParam param;
    param.uiChannelLSH = 4;
    param.uiStreamLSH = 9;
    // Snapshot blocks while it waits for a new frame, so another thread has to deliver them: 50
    // frames, one about every 10 ms.
    std::thread feeder([&] {
        for (int i = 30; i < 80; ++i) {
            const std::vector<uint8_t> one = Packets(i, 1);
            s.InputStreamData(one.data(), static_cast<uint32_t>(one.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const std::string path = dir / "shot.jpg";
    // The result is checked after the join. An ASSERT that left the test with the thread still
    // joinable would end the whole program through std::terminate.
    const bool ok = s.Snapshot(param, path);
    feeder.join();
    ASSERT_TRUE(ok) << Error(s);
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(static_cast<unsigned>(st.st_size), s.m_struLastSnapshot.FileSize);
    EXPECT_EQ(4u, s.m_struLastSnapshot.ChannelLSH);
    EXPECT_STREQ("shot.jpg", s.m_struLastSnapshot.FileName);

    // Paused or stepping: refused at once.
    ASSERT_TRUE(s.Pause(true));
    // Pausing a paused stream succeeds and changes nothing for the checks below.
    EXPECT_TRUE(s.Pause(true));
    EXPECT_FALSE(s.Snapshot(param, dir / "no.jpg"));
    EXPECT_EQ(12u, Error(s));
    // stat must fail here: a refused snapshot leaves no file behind.
    EXPECT_NE(0, stat((dir / "no.jpg").c_str(), &st));
    // Without a displayed frame after the request: the 1000 ms wait ends it.
    // What the feeder left in the buffer goes first, or it could be shown.
    s.ClearBuf();
    // Playing again takes the request past the paused check, so that it is the wait that fails.
    // Both cases report detail code 12.
    ASSERT_TRUE(s.Pause(false));
    EXPECT_FALSE(s.Snapshot(param, dir / "late.jpg"));
    EXPECT_EQ(12u, Error(s));
    s.Stop();
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(-1, s.GetOSDTime());
}

TEST(PlayStream, NonBlockingInputDropsWhenTheBufferIsFull)
{
    CPlayStream s;
    // The fourth argument selects non-blocking input and the fifth real-time mode, so this is file
    // mode with input that returns instead of waiting.
    ASSERT_TRUE(s.Play(Loop().headerRaw, 40, nullptr, true, false));
    ASSERT_TRUE(s.Pause(true));   // nothing drains the buffer now
    const std::vector<uint8_t> block = Packets(0, 25);
    int result = 0;
    // Feeds the same second of video until a call is refused. The limit of 10000 rounds ends the
    // test if the buffer never reports that it is full.
    for (int i = 0; i < 10000 && result == 0; ++i)
        result = s.InputStreamData(block.data(), static_cast<uint32_t>(block.size()));
    // 2 means that the buffer is full, as distinct from 1 for a stream that is not open.
    EXPECT_EQ(2, result);
    EXPECT_GT(s.GetSourceBufferRemain(), 1024u * 1024u);
    s.ClearBuf();
    EXPECT_EQ(0u, s.GetSourceBufferRemain());
    EXPECT_TRUE(s.IsEqualToStreamHead(Loop().headerRaw)) << "file mode keeps the header";
}

TEST(PlayStream, SpeedLevelsAndTheirLimits)
{
    CPlayStream s;
    EXPECT_FALSE(s.Fast());
    EXPECT_EQ(0, s.SetSpeedTo(1)) << "not open";
    ASSERT_TRUE(s.Play(Loop().headerRaw, 40, nullptr, false, false));
    // SetSpeedTo returns the signed change of level, not the new level: 0 to 3 gives 3, and 3 to
    // -2 gives -5.
    EXPECT_EQ(3, s.SetSpeedTo(3));
    // Level 3 is the top. Going further fails but sets no error code.
    EXPECT_FALSE(s.Fast());
    EXPECT_EQ(0u, Error(s));
    // 4 is out of range, so the change is 0 and the level stays at 3; the -5 that follows depends
    // on that.
    EXPECT_EQ(0, s.SetSpeedTo(4));
    EXPECT_EQ(-5, s.SetSpeedTo(-2));
    EXPECT_EQ(-2, s.GetSpeedLevel());
    ASSERT_TRUE(s.Frame());
    EXPECT_TRUE(s.IsFrameStep());
    // Normal ends frame stepping and also brings the level back from -2 to 0.
    ASSERT_TRUE(s.Normal());
    EXPECT_EQ(0, s.GetSpeedLevel());
    EXPECT_FALSE(s.IsFrameStep());
    EXPECT_TRUE(s.SetDisplayRegion(0.5f, 0.5f, 0.25f, 1.0f)) << "an empty rectangle shows the whole picture";
    EXPECT_TRUE(s.SetDisplayRegion(0.0f, 0.0f, 0.5f, 0.5f));
    EXPECT_TRUE(s.ThrowBFrame(1));
    EXPECT_FALSE(s.ThrowBFrame(9));
    EXPECT_EQ(5u, Sub(s));
}

TEST(PlayStream, HistoryKeepsTheLastTwoMegabytesAlsoOfOneLargeBlock)
{
    CPlayStream s;
    ASSERT_TRUE(s.Play(Loop().headerRaw, 40, nullptr, false, false));
    EXPECT_TRUE(s.GetHistory().empty());
    // Non-media packets: the player skips them, the history keeps them.
    auto block = [](uint8_t fill, size_t payload) {
        std::vector<uint8_t> b;
        std::vector<uint8_t> body(payload, fill);
        SF::AppendPacket(&b, SF::kPacketPrivate, 0, SF::LocalTime(), body.data(), static_cast<uint32_t>(body.size()));
        return b;
    };
    const std::vector<uint8_t> a = block(0xAA, 1500 * 1024);
    const std::vector<uint8_t> b = block(0xBB, 1000 * 1024);
    ASSERT_EQ(0, s.InputStreamData(a.data(), static_cast<uint32_t>(a.size())));
    EXPECT_EQ(a, s.GetHistory());
    // Together the blocks hold about 2500 KB against a history of 2048 KB, so roughly the first
    // 450 KB of the older block must go.
    ASSERT_EQ(0, s.InputStreamData(b.data(), static_cast<uint32_t>(b.size())));
    std::vector<uint8_t> h = s.GetHistory();
    ASSERT_EQ(size_t(CPlayStream::HistorySize), h.size());
    EXPECT_TRUE(std::equal(b.begin(), b.end(), h.end() - static_cast<std::ptrdiff_t>(b.size()))) << "newest last";
    // The byte just before the newer block is the last one of the older block's payload, so the
    // two join without a gap.
    EXPECT_EQ(0xAA, h[h.size() - b.size() - 1]);
    // One block larger than the history: its last 2 MB.
    const std::vector<uint8_t> big = block(0xCC, 3 * 1024 * 1024);
    ASSERT_EQ(0, s.InputStreamData(big.data(), static_cast<uint32_t>(big.size())));
    h = s.GetHistory();
    EXPECT_TRUE(std::equal(h.begin(), h.end(), big.end() - CPlayStream::HistorySize));
    s.Stop();
    EXPECT_TRUE(s.GetHistory().empty());
}

TEST(PlayStream, SecondPlayerTakingTheSoundTellsTheFirst)
{
    CPlayStream first, second;
    // Declared after both streams, so the logs unregister while their subjects still exist.
    StateLog a(&first), b(&second);
    EXPECT_FALSE(first.OpenSound()) << "not open";
    ASSERT_TRUE(first.Play(Loop().headerRaw, 40, nullptr, false, true));
    ASSERT_TRUE(second.Play(Loop().headerRaw, 40, nullptr, false, true));
    ASSERT_TRUE(first.OpenSound());
    EXPECT_TRUE(first.OpenSound()) << "already held";
    EXPECT_TRUE(first.SetVolume(0x1000));
    EXPECT_FALSE(second.SetVolume(0x1000)) << "not holding the sound";
    ASSERT_TRUE(second.OpenSound());
    // Three entries for five calls on the first stream: the refused OpenSound and the repeated one
    // report nothing. The loss is reported from within the other stream's OpenSound.
    EXPECT_EQ((std::vector<int>{CObservablePlayStream::StateSoundOpened, CObservablePlayStream::StateVolumeSet,
                                CObservablePlayStream::StateSoundLost}),
              a.states);
    EXPECT_EQ(std::vector<int>{CObservablePlayStream::StateSoundOpened}, b.states);
    EXPECT_EQ(second.getPort(), Lumora_GetSoundPort());
    second.Stop();
    EXPECT_EQ(-1, Lumora_GetSoundPort()) << "a stop gives the sound back";
}
