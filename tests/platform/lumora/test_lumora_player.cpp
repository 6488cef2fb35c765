// The player decoding real H.264 from the shared container, without a
// window: stream and file modes, buffers, times, positions and snapshots.
#include "platform/container/StreamFormat.h"
#include "platform/lumora/Lumora.h"
#include "platform/orbnet/SimVideo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace SF = StreamFormat;

namespace {

// Plays synthetic recordings through the player and judges it by what reaches a display callback.
// One encoded loop of frames is wrapped into packets that are either fed to a port as a stream or
// written to a file. Display records the frames in a global slot for the port, where WaitFrames
// blocks until enough have arrived, so the slot is cleared before each test. Ports are opened
// before they play, and callbacks are set before playing starts so that no early frame or file end
// is missed.
const OrbNetInternal::VideoLoop& Loop()
{
    // Encoded on first use and then shared, since the tests only read it. The 176 by 144 size is
    // what the later size, region and snapshot checks rely on.
    static OrbNetInternal::VideoLoop loop = [] {
        OrbNetInternal::VideoLoop l;
        OrbNetSim::VideoProfile p;
        p.width = 176;
        p.height = 144;
        p.keyInterval = 25;
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this lambda returns the loop.
        EXPECT_TRUE(OrbNetInternal::EncodeLoop(p, &l, &error)) << error;
        return l;
    }();
    return loop;
}

// Local time of frame i: one second per 25 frames from a fixed start.
SF::LocalTime LocalOf(int i) { return SF::LocalTime::FromTime(1700000000 + i / 25); }

// Builds packets for count frames beginning at number from. Stamps and local times follow the
// running number and not the place in the loop, so they keep rising when the pictures repeat.
// Frame 30 gets stamp 30 * 40 = 1200 ms and a local time one second after the start.
std::vector<uint8_t> Packets(int from, int count)
{
    std::vector<uint8_t> out;
    const auto& loop = Loop();
    for (int i = from; i < from + count; ++i) {
        const auto& f = loop.frames[static_cast<size_t>(i) % loop.frames.size()];
        SF::AppendPacket(&out, f.key ? SF::kPacketKey : SF::kPacketFrame, static_cast<uint32_t>(i) * 40u, LocalOf(i),
                         f.au.data(), static_cast<uint32_t>(f.au.size()));
    }
    return out;
}

// A recording of `frames` frames, starting at a key frame.
std::string WriteRecording(const TestSupport::TempDir& dir, int frames)
{
    std::vector<uint8_t> bytes(Loop().headerRaw, Loop().headerRaw + SF::kHeaderSize);
    std::vector<uint8_t> body = Packets(0, frames);
    bytes.insert(bytes.end(), body.begin(), body.end());
    const std::string path = dir / "rec.cvs";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Frames seen by the display callback, per port.
struct Seen {
    // Held by Display while it updates the slot and by WaitFrames while it tests the count.
    std::mutex m;
    std::condition_variable cv;
    int frames = 0;
    int width = 0, height = 0, type = 0;
    std::vector<int> stamps;
    // A path set here asks Display for a snapshot; jpegOk ends the attempts after the first
    // success.
    std::string jpegPath;
    bool jpegOk = false;
};
Seen g_seen[LUMORA_MAX_PORT];

void Display(int port, char* buf, int size, int w, int h, int stamp, int type, int)
{
    Seen& s = g_seen[port];
    std::lock_guard<std::mutex> lock(s.m);
    ++s.frames;
    s.width = w;
    s.height = h;
    s.type = type;
    s.stamps.push_back(stamp);
    // Converted inside the callback, while the picture buffer is at hand. A failed conversion is
    // tried again with the next frame.
    if (!s.jpegPath.empty() && !s.jpegOk)
        s.jpegOk = Lumora_ConvertToJpegFile(buf, size, w, h, type, s.jpegPath.c_str());
    s.cv.notify_all();
}

// Waits until the port has shown n frames in total since SetUp, not n more. Frames that arrived
// before the call count too, and false means the time ran out first.
bool WaitFrames(int port, int n, int ms = 5000)
{
    Seen& s = g_seen[port];
    std::unique_lock<std::mutex> lock(s.m);
    return s.cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return s.frames >= n; });
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Lumora_GetPort(&m_port));
        // The slots outlive a test and port numbers are reused, so counts left from an earlier
        // test would satisfy WaitFrames at once.
        Seen& s = g_seen[m_port];
        std::lock_guard<std::mutex> lock(s.m);
        s.frames = 0;
        s.stamps.clear();
        s.jpegPath.clear();
        s.jpegOk = false;
    }
    void TearDown() override { Lumora_FreePort(m_port); }
    // Opens the port for live data but does not start it, so a test can fill the buffer or check
    // an idle port first.
    void OpenLive(uint32_t buffer = 2 * 1024 * 1024)
    {
        ASSERT_TRUE(Lumora_SetStreamOpenMode(m_port, LUMORA_STREAM_REALTIME));
        ASSERT_TRUE(Lumora_SetDisplayCallBack(m_port, Display));
        ASSERT_TRUE(Lumora_OpenStream(m_port, Loop().headerRaw, SF::kHeaderSize, buffer));
    }
    void Feed(const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(Lumora_InputData(m_port, bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    int m_port = -1;
};

} // namespace

TEST_F(PlayerTest, LiveStreamDecodesEveryFrameHeadless)
{
    OpenLive();
    ASSERT_TRUE(Lumora_Play(m_port, nullptr));
    // Blocks cut anywhere: the player reassembles packets.
    std::vector<uint8_t> bytes = Packets(0, 30);
    // The last block takes what remains: 2000 bytes would go in as 777, 777 and 446.
    for (size_t at = 0; at < bytes.size(); at += 777)
        ASSERT_TRUE(Lumora_InputData(m_port, bytes.data() + at,
                                     static_cast<uint32_t>(std::min<size_t>(777, bytes.size() - at))));
    ASSERT_TRUE(WaitFrames(m_port, 30));
    uint32_t decoded = 0, shown = 0, lost = 0;
    ASSERT_TRUE(Lumora_GetFrameCounts(m_port, &decoded, &shown, &lost));
    EXPECT_EQ(30u, decoded);
    EXPECT_EQ(30u, shown);
    EXPECT_EQ(0u, lost);
    {
        // The inner scope releases the lock before the player is called again, since Display needs
        // the same lock.
        Seen& s = g_seen[m_port];
        std::lock_guard<std::mutex> lock(s.m);
        EXPECT_EQ(176, s.width);
        EXPECT_EQ(144, s.height);
        EXPECT_EQ(LUMORA_T_YV12, s.type);
        EXPECT_EQ(29 * 40, s.stamps.back());
    }
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Lumora_GetPictureSize(m_port, &w, &h));
    EXPECT_EQ(176, w);
    // Frame 29 is the last one shown, and 29 / 25 gives 1, so its local time is one second after
    // the start.
    EXPECT_EQ(SF::PackTime(LocalOf(29)), Lumora_GetSpecialData(m_port));
    // The stamp of 1160 ms counts as one whole second.
    EXPECT_EQ(1u, Lumora_GetPlayedTime(m_port));
    EXPECT_EQ(0u, Lumora_GetSourceBufferRemain(m_port));
    ASSERT_TRUE(Lumora_Stop(m_port));
    ASSERT_TRUE(Lumora_CloseStream(m_port));
}

TEST_F(PlayerTest, FullSourceBufferRefusesAndResetEmptiesIt)
{
    OpenLive(64 * 1024);   // not playing: nothing drains the buffer
    const std::vector<uint8_t> block = Packets(0, 5);
    // A block larger than the buffer would be refused at once and the loop below would hold
    // nothing.
    ASSERT_LT(block.size(), 64u * 1024u);
    uint32_t held = 0;
    // Adds up accepted blocks and stops at the first refusal. With blocks of 10000 bytes, six fit
    // into 65536 and the seventh, reaching 70000, is refused.
    while (Lumora_InputData(m_port, block.data(), static_cast<uint32_t>(block.size())))
        held += static_cast<uint32_t>(block.size());
    EXPECT_EQ(static_cast<uint32_t>(LUMORA_BUF_OVER), Lumora_GetLastError(m_port));
    // The refused block must leave no part of itself behind.
    EXPECT_EQ(held, Lumora_GetSourceBufferRemain(m_port));
    // The refusal must come from a real lack of room, not from a limit below the requested size.
    EXPECT_GT(held + block.size(), 64u * 1024u);
    ASSERT_TRUE(Lumora_ResetSourceBuffer(m_port));
    EXPECT_EQ(0u, Lumora_GetSourceBufferRemain(m_port));
    EXPECT_TRUE(Lumora_InputData(m_port, block.data(), static_cast<uint32_t>(block.size())));
}

TEST_F(PlayerTest, CallsOutOfOrderOrOutOfRange)
{
    uint8_t bad[SF::kHeaderSize] = {};
    std::memcpy(bad, Loop().headerRaw, sizeof bad);
    // One wrong byte in an otherwise valid header, so the refusal rests on that byte alone.
    bad[0] = 0;
    // The calls run in this order on one port. Each must fail and leave the port closed, or the
    // later order errors and OpenLive would not come out as expected.
    struct Case {
        const char* what;
        std::function<LUMORA_BOOL(int)> call;
        uint32_t error;
    } cases[] = {
        {"play before open", [](int p) { return Lumora_Play(p, nullptr); }, LUMORA_ORDER_ERROR},
        {"input before open", [](int p) { uint8_t b = 0; return Lumora_InputData(p, &b, 1); }, LUMORA_ORDER_ERROR},
        {"pause while stopped", [](int p) { return Lumora_Pause(p, 1); }, LUMORA_ORDER_ERROR},
        {"bad header", [&](int p) { return Lumora_OpenStream(p, bad, sizeof bad, 1 << 20); }, LUMORA_FILE_FORMAT_ERROR},
        {"short header", [](int p) { return Lumora_OpenStream(p, Loop().headerRaw, 39, 1 << 20); },
         LUMORA_FILE_FORMAT_ERROR},
        {"display buffer 0", [](int p) { return Lumora_SetDisplayBuf(p, 0); }, LUMORA_PARA_OVER},
        {"mode 2", [](int p) { return Lumora_SetStreamOpenMode(p, 2); }, LUMORA_PARA_OVER},
        {"missing file", [](int p) { return Lumora_OpenFile(p, "/nonexistent/x.cvs"); }, LUMORA_OPEN_FILE_ERROR},
        {"port 0", [](int) { return Lumora_Play(0, nullptr); }, LUMORA_PORT_ERROR},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call(m_port)) << c.what;
        // The error is kept per port, so the failed call on port 0 is looked up there and not on
        // the test's own port.
        EXPECT_EQ(c.error, Lumora_GetLastError(c.error == LUMORA_PORT_ERROR ? 0 : m_port)) << c.what;
    }
    OpenLive();
    EXPECT_FALSE(Lumora_OpenStream(m_port, Loop().headerRaw, SF::kHeaderSize, 1 << 20));
    EXPECT_EQ(static_cast<uint32_t>(LUMORA_ORDER_ERROR), Lumora_GetLastError(m_port));
    // One pixel wider than the 176 of the stream. No packet has been fed yet, so the limit must be
    // known from the header.
    const LUMORA_RECT outside{0, 0, 177, 144};
    EXPECT_FALSE(Lumora_SetDisplayRegion(m_port, 0, &outside, nullptr, 1));
    const LUMORA_RECT inside{10, 10, 90, 70};
    EXPECT_TRUE(Lumora_SetDisplayRegion(m_port, 0, &inside, nullptr, 1));
    // A null source rectangle is valid too, unlike one that reaches outside the picture.
    EXPECT_TRUE(Lumora_SetDisplayRegion(m_port, 0, nullptr, nullptr, 1));
    EXPECT_EQ(0xFFFFFFFFu, Lumora_GetSpecialData(m_port)) << "nothing shown yet";
}

TEST_F(PlayerTest, SnapshotFromTheDecodedFrame)
{
    TestSupport::TempDir dir("lumora_snap_");
    {
        // The path is set before playing starts, so the first frame shown can already be saved.
        std::lock_guard<std::mutex> lock(g_seen[m_port].m);
        g_seen[m_port].jpegPath = dir / "snap.jpg";
    }
    OpenLive();
    ASSERT_TRUE(Lumora_Play(m_port, nullptr));
    Feed(Packets(0, 3));
    ASSERT_TRUE(WaitFrames(m_port, 3));
    Lumora_Stop(m_port);
    // Display tries the snapshot under the same lock as the frame count, so once three frames are
    // counted the attempts for them are over.
    ASSERT_TRUE(g_seen[m_port].jpegOk);
    QImage image(QString::fromStdString(dir / "snap.jpg"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(176, image.width());
    EXPECT_EQ(144, image.height());
    EXPECT_NE(image.pixel(2, 2), image.pixel(100, 72)) << "a picture, not a flat colour";
    // Short buffers and unknown layouts are refused.
    std::vector<char> small(100);
    EXPECT_FALSE(Lumora_ConvertToJpegFile(small.data(), 100, 176, 144, LUMORA_T_YV12, (dir / "x.jpg").c_str()));
    // The right size for this layout: 176 * 144 = 25344 brightness bytes plus half as many for
    // colour, 38016 in all. The two calls below can then fail only for the layout code and the
    // missing folder.
    std::vector<char> full(176 * 144 * 3 / 2);
    EXPECT_FALSE(Lumora_ConvertToJpegFile(full.data(), static_cast<int>(full.size()), 176, 144, 1,
                                          (dir / "x.jpg").c_str()));
    EXPECT_FALSE(Lumora_ConvertToJpegFile(full.data(), static_cast<int>(full.size()), 176, 144, LUMORA_T_YV12,
                                          (dir / "no/such/folder/x.jpg").c_str()));
}

namespace {
std::atomic<int> g_ends{0};
// Counts through the user pointer, which also shows that the player hands it back unchanged.
void FileEnd(int, void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }
} // namespace

TEST_F(PlayerTest, FileSpanSpeedEndAndPosition)
{
    TestSupport::TempDir dir("lumora_file_");
    const std::string path = WriteRecording(dir, 100);   // 4 s
    ASSERT_TRUE(Lumora_OpenFile(m_port, path.c_str()));
    uint32_t start = 0, end = 0, span = 0;
    ASSERT_TRUE(Lumora_GetFileTimeEx(m_port, &start, &end, &span));
    EXPECT_EQ(SF::PackTime(LocalOf(0)), start);
    EXPECT_EQ(SF::PackTime(LocalOf(99)), end);
    // Frame 99 lies in second 99 / 25 = 3. The span is the distance between the first and last
    // local times, so it is 3 although 100 frames fill 4 seconds.
    EXPECT_EQ(3u, span);
    g_ends = 0;
    ASSERT_TRUE(Lumora_SetFileEndCallback(m_port, FileEnd, &g_ends));
    ASSERT_TRUE(Lumora_SetDisplayCallBack(m_port, Display));
    ASSERT_TRUE(Lumora_Play(m_port, nullptr));
    // Each step doubles the speed: 2, 4, 8, 16. A fifth is refused.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Lumora_Fast(m_port));   // 16 times normal speed
    EXPECT_FALSE(Lumora_Fast(m_port));
    // Polls for up to 500 * 10 ms = 5 s and leaves as soon as the end is reported.
    for (int i = 0; i < 500 && g_ends.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(1, g_ends.load());
    EXPECT_FLOAT_EQ(1.0f, Lumora_GetPlayPos(m_port));
    // The last stamp is 99 * 40 = 3960 ms, which is 3 whole seconds.
    EXPECT_EQ(3u, Lumora_GetPlayedTime(m_port));
    EXPECT_EQ(SF::PackTime(LocalOf(99)), Lumora_GetSpecialData(m_port));

    // Seek to the middle while paused; one frame step shows it.
    ASSERT_TRUE(Lumora_Pause(m_port, 1));
    ASSERT_TRUE(Lumora_SetPlayPos(m_port, 0.5f));
    // Taken before the step, because WaitFrames compares against the total and not against new
    // frames.
    const int before = g_seen[m_port].frames;
    ASSERT_TRUE(Lumora_OneByOne(m_port));
    ASSERT_TRUE(WaitFrames(m_port, before + 1));
    // Time for at least two more frames at the 40 ms spacing, so a player that kept running would
    // be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(before + 1, g_seen[m_port].frames) << "held after one frame";
    const SF::LocalTime shown = SF::UnpackTime(Lumora_GetSpecialData(m_port));
    // Frame 50 is the first in the second that starts 2 s after the beginning; frame 49 still
    // belongs to the one before.
    EXPECT_EQ(LocalOf(50).second, shown.second) << "the first frame at or after the middle";
    // With 100 frames, 0.02 allows a difference of about two frames.
    EXPECT_NEAR(0.5, Lumora_GetPlayPos(m_port), 0.02);
    // Normal play again runs to the end and reports it once more.
    ASSERT_TRUE(Lumora_Play(m_port, nullptr));
    // Results are ignored here: the steps merely shorten the run, and the end must be reported at
    // whatever speed applies.
    for (int i = 0; i < 4; ++i)
        Lumora_Fast(m_port);
    // The counter was not reset, so the second end brings it to 2.
    for (int i = 0; i < 500 && g_ends.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(2, g_ends.load());
    ASSERT_TRUE(Lumora_Stop(m_port));
    ASSERT_TRUE(Lumora_CloseFile(m_port));
}

TEST_F(PlayerTest, TruncatedFilePlaysWhatItHoldsAndCorruptFileIsRefused)
{
    TestSupport::TempDir dir("lumora_trunc_");
    const std::string path = WriteRecording(dir, 50);
    std::vector<uint8_t> body = Packets(0, 50);
    // The expected file length less 10 bytes. This cuts into the packet of frame 49 and leaves
    // frames 0 to 48 whole.
    truncate(path.c_str(), static_cast<off_t>(SF::kHeaderSize + body.size() - 10));
    ASSERT_TRUE(Lumora_OpenFile(m_port, path.c_str()));
    uint32_t start = 0, end = 0;
    ASSERT_TRUE(Lumora_GetFileTimeEx(m_port, &start, &end, nullptr));
    EXPECT_EQ(SF::PackTime(LocalOf(48)), end) << "the cut last packet is not counted";
    ASSERT_TRUE(Lumora_CloseFile(m_port));

    // The temporary stream is closed here, so the text is on disk when the player opens it.
    std::ofstream(dir / "bad.cvs") << "this is not a recording";
    EXPECT_FALSE(Lumora_OpenFile(m_port, (dir / "bad.cvs").c_str()));
    EXPECT_EQ(static_cast<uint32_t>(LUMORA_FILE_FORMAT_ERROR), Lumora_GetLastError(m_port));
}

TEST_F(PlayerTest, PausedStreamDecodesNothingUntilResumed)
{
    ASSERT_TRUE(Lumora_SetStreamOpenMode(m_port, LUMORA_STREAM_FILE));
    ASSERT_TRUE(Lumora_SetDisplayCallBack(m_port, Display));
    ASSERT_TRUE(Lumora_OpenStream(m_port, Loop().headerRaw, SF::kHeaderSize, 2 * 1024 * 1024));
    ASSERT_TRUE(Lumora_Play(m_port, nullptr));
    // Paused before the data arrives, otherwise frames could be shown before the check for zero.
    ASSERT_TRUE(Lumora_Pause(m_port, 1));
    Feed(Packets(0, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, g_seen[m_port].frames);
    ASSERT_TRUE(Lumora_Pause(m_port, 0));
    ASSERT_TRUE(WaitFrames(m_port, 10));
    // Frames fed in file mode are paced by their time stamps (40 ms apart).
    uint32_t shown = 0;
    // Counts that are not wanted may be passed as null.
    Lumora_GetFrameCounts(m_port, nullptr, &shown, nullptr);
    EXPECT_EQ(10u, shown);
    ASSERT_TRUE(Lumora_SetDisplayCallBack(m_port, nullptr));
    // Freed while its stream is still open and playing, so this call alone must end both.
    Lumora_FreePort(m_port);
    // Getting the same number back also means that TearDown, which frees m_port, releases this
    // second use.
    int again = -1;
    ASSERT_TRUE(Lumora_GetPort(&again));
    EXPECT_EQ(m_port, again) << "a freed port is handed out again";
    EXPECT_FALSE(Lumora_Play(again, nullptr)) << "and starts closed";
}
