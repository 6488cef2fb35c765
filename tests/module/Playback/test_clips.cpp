// Clips cut from a file-mode play stream: the start at the first start
// packet of the play history, the split beyond the split size, the cover
// and record of each finished file, and files that cannot be finished.
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Playback/PlayStream.h"
#include "platform/container/StreamFormat.h"
#include "platform/orbnet/SimVideo.h"
#include "support/TempDb.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

using namespace Corvane;
namespace SF = StreamFormat;

namespace {

// Encodes the test video on first use and shares it between all tests of the program. EXPECT is
// used because ASSERT cannot leave a function that returns a value.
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

// Read as a plain calendar time this is 14 November 2023, 22:13:20, hence the folder 20231114 in
// the tests below.
constexpr int64_t kBase = 1700000000;   // local time of frame 0

// Builds the packets of frames from to from + count - 1, repeating the encoded loop as needed. The
// bytes depend only on the frame number, so a test can build the same range again and compare it
// with a file byte for byte.
std::vector<uint8_t> Packets(int from, int count)
{
    std::vector<uint8_t> out;
    for (int i = from; i < from + count; ++i) {
        const auto& f = Loop().frames[static_cast<size_t>(i) % Loop().frames.size()];
        // 25 frames make a second: frame 25 gets the stamp 1000 and the time kBase + 1, frame 80
        // gets 3200 and kBase + 3.
        SF::AppendPacket(&out, f.key ? SF::kPacketKey : SF::kPacketFrame, static_cast<uint32_t>(i) * 40u,
                         SF::LocalTime::FromTime(kBase + i / 25), f.au.data(), static_cast<uint32_t>(f.au.size()));
    }
    return out;
}

// A file that cannot be opened gives an empty result, which never equals a Join, as that has at
// least the 40 header bytes.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The expected content of a clip file: the 40-byte stream header once, then the packet blocks in
// order.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out(Loop().headerRaw, Loop().headerRaw + 40);
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Records each state the stream reports and, for a finished clip, a copy of its record. In the
// tests a finished file shows up as state 1 and a failed one as state 2, which adds no record. The
// log must be destroyed before its stream, since the destructor unregisters from it.
struct ClipLog : CObserver {
    explicit ClipLog(CPlayStream* s) : stream(s) { RegisterWith(s); }
    ~ClipLog() override { UnregisterWith(stream); }
    void Update() override
    {
        states.push_back(stream->GetState());
        if (stream->GetState() == CObservablePlayStream::StateClipFinished)
            clips.push_back(stream->m_struLastClip);
    }
    CPlayStream* stream;
    std::vector<int> states;
    std::vector<tagClipFileData> clips;
};

class ClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        ASSERT_TRUE(CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetVideoFile(m_dir.dir()));
        // The last argument false selects file mode; with true the stream is in real time and
        // refuses clips.
        ASSERT_TRUE(m_stream.Play(Loop().headerRaw, 40, nullptr, false, false));
        m_param.strName1 = "Gate";
        m_param.strName2 = "main";
        m_param.uiChannelLSH = 7;
        m_param.uiStreamLSH = 9;
    }
    void TearDown() override
    {
        m_stream.Stop();
        // The split size is static and so shared by all streams; a small value left by one test
        // would split the files of the next.
        CPlayStream::SetClipSplitSize(1073741824u);
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
    }
    // Passes one block, which may hold many packets. A failed ASSERT leaves only this helper, not
    // the calling test.
    void Feed(const std::vector<uint8_t>& block)
    {
        ASSERT_EQ(m_stream.InputStreamData(block.data(), static_cast<uint32_t>(block.size())), 0);
    }

    TempDb m_db;
    TestSupport::TempDir m_dir;
    CPlayStream m_stream;
    ClipParam m_param;
};

} // namespace

TEST_F(ClipTest, StartsAtTheFirstStartPacketOfTheHistory)
{
    ClipLog log(&m_stream);
    // Frames 1 to 24 depend on a start packet the stream never got, so the clip has to begin at
    // frame 25.
    Feed(Packets(1, 30));   // the start packet is frame 25
    ASSERT_TRUE(m_stream.StartClips(m_param, -1));
    // The second call succeeds without opening another file: the log below holds a single finished
    // clip.
    EXPECT_TRUE(m_stream.StartClips(m_param, -1)) << "already clipping";
    Feed(Packets(31, 50));
    m_stream.StopClips();
    EXPECT_FALSE(m_stream.IsClipping());
    ASSERT_EQ(log.states, std::vector<int>{1});
    const tagClipFileData& rec = log.clips[0];
    const std::string path = rec.FilePath;
    // Six packets, frames 25 to 30, come from the history and frames 31 to 80 from the later feed,
    // with no gap or repeat between them.
    EXPECT_EQ(ReadAll(path), Join({Packets(25, 6), Packets(31, 50)}));
    // The date comes from the start packet; the name carries the first and last time.
    const std::string folder = m_dir.dir() + "20231114/";
    EXPECT_EQ(path.substr(0, folder.size()), folder);
    EXPECT_EQ(std::string(rec.FileName).rfind("Gate_main_20231114", 0), 0u) << rec.FileName;
    EXPECT_EQ(rec.FileStartTime, kBase + 1);
    // The last packet is frame 80, and 80 / 25 gives 3 whole seconds.
    EXPECT_EQ(rec.FileStopTime, kBase + 3);
    // The record holds the cover's name without a folder; it lies beside the clip.
    EXPECT_TRUE(Exists(folder + rec.Picture));
    EXPECT_EQ(rec.ChannelLSH, 7u);
    EXPECT_EQ(rec.StreamLSH, 9u);
    EXPECT_EQ(rec.FileSize, ReadAll(path).size());
    EXPECT_EQ(rec.eFileType, tagClipFileData::DownloadFile);
}

TEST_F(ClipTest, AHistoryWithoutAStartPacketGivesTheHeaderFirst)
{
    ClipLog log(&m_stream);
    Feed(Packets(1, 10));
    // The begin time is a day later than the packets' own times, so the folder checked below shows
    // which of the two was used.
    ASSERT_TRUE(m_stream.StartClips(m_param, static_cast<int32_t>(kBase + 86400)));
    Feed(Packets(25, 50));
    m_stream.StopClips();
    ASSERT_EQ(log.states, std::vector<int>{1});
    // Frames 1 to 10 are left out, since no start packet precedes them; the file is the header and
    // what was fed after the start.
    EXPECT_EQ(ReadAll(log.clips[0].FilePath), Join({Packets(25, 50)}));
    EXPECT_NE(std::string(log.clips[0].FilePath).find("/20231115/"), std::string::npos) << "date from the begin time";
}

TEST_F(ClipTest, SplitsOnlyBeyondTheSplitSize)
{
    const auto a = Packets(0, 25), b = Packets(25, 25), c = Packets(50, 25);
    // The size of a file with the header and the first two blocks. Each block begins with a start
    // packet, the only place where a file is split.
    const uint32_t exact = static_cast<uint32_t>(40 + a.size() + b.size());
    struct Case {
        uint32_t split;
        std::vector<std::vector<uint8_t>> files;
    } cases[] = {
        {exact, {Join({a, b}), Join({c})}},                // reaching the size exactly stays in the file
        {exact - 1, {Join({a}), Join({b}), Join({c})}},    // one byte more splits at the start packet
    };
    for (const Case& k : cases) {
        ClipLog log(&m_stream);
        CPlayStream::SetClipSplitSize(k.split);
        // The history is empty here, so the begin time has to be given.
        ASSERT_TRUE(m_stream.StartClips(m_param, static_cast<int32_t>(kBase)));
        Feed(a);
        Feed(b);
        Feed(c);
        m_stream.StopClips();
        // Also guards the indexing below: both cases yield at least two finished files.
        ASSERT_EQ(log.states, std::vector<int>(k.files.size(), 1)) << k.split;
        for (size_t i = 0; i < k.files.size(); ++i)
            EXPECT_EQ(ReadAll(log.clips[i].FilePath), k.files[i]) << k.split << " file " << i;
        EXPECT_NE(std::string(log.clips[0].FilePath), log.clips[1].FilePath);
        m_stream.Stop();   // an empty history for the next case
        ASSERT_TRUE(m_stream.Play(Loop().headerRaw, 40, nullptr, false, false));
    }
}

TEST_F(ClipTest, AFileThatCannotBeFinishedIsKeptAndReported)
{
    ClipLog log(&m_stream);
    ASSERT_TRUE(m_stream.StartClips(m_param, static_cast<int32_t>(kBase)));
    m_stream.StopClips();   // only the header: the local player cannot open it
    EXPECT_EQ(log.states, std::vector<int>{2});
    const std::string folder = m_dir.dir() + "20231114/";
    int kept = 0;
    // A failed clip leaves no record with its path, so the file is looked for by the start of its
    // name.
    if (KIVO_DIR d = Kivo_OpenDir(folder.c_str())) {
        KIVO_FIND_INFO info;
        while (Kivo_FindFileInDir(d, &info) == 0)
            if (std::string(info.name).rfind("Gate_main_", 0) == 0)
                ++kept;
        Kivo_CloseDir(d);
    }
    EXPECT_EQ(kept, 1) << "the data is never deleted";
    // A new clip can be started afterwards.
    Feed(Packets(0, 50));
    ASSERT_TRUE(m_stream.StartClips(m_param, static_cast<int32_t>(kBase)));
    m_stream.StopClips();
    // The earlier failure does not stick: the second clip, taken from the history alone, finishes
    // normally.
    EXPECT_EQ(log.states, (std::vector<int>{2, 1}));
}

// Two refusals: a stream that was never opened, which also sets an error code, and one playing in
// real time.
TEST_F(ClipTest, RefusedInRealTimeOrWhenClosed)
{
    CPlayStream live;
    EXPECT_FALSE(live.StartClips(m_param, -1));
    EXPECT_EQ(live.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 0));
    ASSERT_TRUE(live.Play(Loop().headerRaw, 40, nullptr, false, true));
    EXPECT_FALSE(live.StartClips(m_param, -1));
}
