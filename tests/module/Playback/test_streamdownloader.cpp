// Downloads from the simulated recorder: notification sequences by files and
// by time, final names with covers and clip records, the first-data
// time-out, the progress figure, and stop then resume of the same file.
#include "module/Playback/StreamDownloader.h"

#include "module/InfoMgr/FileMgr/FileMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Playback/PlaybackLocal.h"
#include "module/Playback/PlaybackSite.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "support/TempDb.h"
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

using namespace Corvane;
namespace fs = std::filesystem;

namespace {

// Registers itself on construction and unregisters on destruction, so it must be declared after
// the downloader: locals are destroyed in reverse order, and the downloader has to outlive its
// observer. The mutex lets the test thread read the lists while a download is still notifying.
struct StateLog : CObserver {
    explicit StateLog(CStreamDownloader* d) : dl(d) { RegisterWith(d); }
    ~StateLog() override { UnregisterWith(dl); }
    void Update() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // State and value are stored under one lock, so the same index in both lists belongs to
        // one notification. The resume test relies on this to read the clip key that came with the
        // last state.
        states.push_back(dl->GetState());
        values.push_back(dl->GetValue());
    }
    std::vector<int> Get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    // Works on the copy from Get and takes no lock itself, since std::mutex can't be locked twice
    // by one thread.
    bool Has(int s)
    {
        auto v = Get();
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    CStreamDownloader* dl;
    std::mutex mutex;
    std::vector<int> states;
    std::vector<uint32_t> values;
};

// Polls about every 10 ms, so the default of 20000 allows 2000 checks. The result is false when
// time runs out, and the caller's ASSERT then ends the test.
bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Uses local time, so expected folder and file names depend on the time zone of the machine just
// as the downloader's names do.
std::string Date(int64_t t, const char* fmt)
{
    const time_t tt = static_cast<time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, fmt, &tm);
    return buf;
}

// The check for a missing folder is needed because the directory iterator throws on one. Tests
// that expect no output can then ask for an empty list whether or not the folder was created.
// Sorting gives a fixed order, which directory iteration doesn't promise.
std::vector<fs::path> FilesUnder(const fs::path& dir)
{
    std::vector<fs::path> out;
    if (!fs::exists(dir))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

class DownloaderTest : public PlaybackSiteTest {
protected:
    void SetUp() override
    {
        PlaybackSiteTest::SetUp();
        OrbNetSim::VideoProfile p;
        p.width = 176;
        p.height = 144;
        p.keyInterval = 25;
        OrbNetSim::SetStreamProfile(0, p);
        OrbNetSim::SetPlaybackRate(100);
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        m_video = m_dir / "video";
        ASSERT_TRUE(CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetVideoFile(m_video + "/"));
        const auto one = OrbNetSim::RecordHistory("PB-0001", 1);
        for (const auto& f : one)
            if (f.begin > one.front().begin && f.end - f.begin >= 1200) {
                m_t0 = static_cast<int32_t>(f.begin) + 30;
                break;
            }
        // Zero means that no recording was long enough. The assertion stops the test here, before
        // times near 0 are asked for.
        ASSERT_NE(m_t0, 0);
    }
    void TearDown() override
    {
        // The time-out is static and outlives the downloader, so the 300 ms of one test would
        // otherwise apply to the tests after it.
        CStreamDownloader::SetStartTimeout(CStreamDownloader::StartTimeoutMs);
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
        OrbNetSim::ClearStreamProfiles();
        PlaybackSiteTest::TearDown();
    }
    // Entry 1 of both maps serves device files. A test that also wants NVR files adds entry 5.
    // Tests pass the object to SetParams and don't delete it themselves.
    CStreamDownloaderParam* Param()
    {
        auto* p = new CStreamDownloaderParam;
        p->m_mapUserID[1] = m_login;
        p->m_mapChannelNo[1] = 1;
        p->m_uStreamLSH = 9;
        p->m_uChannelLSH = 7;
        p->m_strGroupName = "G";
        p->m_strCameraName = "C";
        return p;
    }
    // The times are offsets in seconds from m_t0: Dev(10, 11) is a one-second file beginning ten
    // seconds after it.
    std::unique_ptr<CPlaybackFile> Dev(int32_t from, int32_t to, uint32_t size = 1000)
    {
        return std::make_unique<CDVRContinuousFile>("d", size, m_t0 + from, m_t0 + to, 0, false);
    }

    TempDb m_db;
    TestSupport::TempDir m_dir;
    std::string m_video;
    int32_t m_t0 = 0;
};

} // namespace

TEST_F(DownloaderTest, RefusedArguments)
{
    auto a = Dev(0, 1);
    CStreamDownloader dl;
    // The value 99 is a marker. It is still there after the next three refusals, which shows that
    // they return false without setting an error.
    dl.SetLastErrorCode(3, 0, 99);
    EXPECT_FALSE(dl.Download({a.get()}, {}, {})) << "no parameters";
    ASSERT_TRUE(dl.SetParams(Param()));
    EXPECT_FALSE(dl.Download({}, {}, {}));
    // An index to resume without its clip key is refused; the two lists go in pairs.
    EXPECT_FALSE(dl.Download({a.get()}, {0}, {}));
    EXPECT_EQ(dl.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 99)) << "left as it was";
    // Unlike the refusals above, a bad time span does overwrite the marker, with detail code 0.
    EXPECT_FALSE(dl.DownloadByTime({a.get()}, -1, 5));
    EXPECT_EQ(dl.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 0));
    EXPECT_FALSE(dl.DownloadByTime({a.get()}, m_t0 + 5, m_t0));
    EXPECT_EQ(dl.GetTotalDownloadPos(), 0);

    auto* noLogin = Param();
    noLogin->m_mapUserID.clear();
    ASSERT_TRUE(dl.SetParams(noLogin));
    EXPECT_FALSE(dl.Download({a.get()}, {}, {}));
    EXPECT_EQ(dl.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 48));
    // The parameters have no entry 5, so an NVR file gives 49 where a device file without a login
    // gives 48.
    auto nvr = std::make_unique<CNVRContinuousFile>("n", 0, m_t0, m_t0 + 1, 0, false, false);
    EXPECT_FALSE(dl.Download({nvr.get()}, {}, {}));
    EXPECT_EQ(dl.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 49));
    EXPECT_TRUE(FilesUnder(m_video).empty());
}

TEST_F(DownloaderTest, ByFilesNotifiesEachFileAndNamesItByItsSeconds)
{
    auto a = Dev(0, 1), b = Dev(10, 11), c = Dev(20, 21);
    CStreamDownloader dl;
    StateLog log(&dl);
    ASSERT_TRUE(dl.SetParams(Param()));
    ASSERT_TRUE(dl.Download({a.get(), b.get(), c.get()}, {}, {}));
    // Waiting for 4 as well lets a download that ends in another way fail at the comparison below
    // instead of after 20 seconds.
    ASSERT_TRUE(WaitFor([&] { return log.Has(3) || log.Has(4); }));
    // Read it as 5 1 6, then 5 6, then 5 6, then 3: 5 opens each file, 6 closes it, 1 comes once
    // after the first opening and 3 ends the whole list.
    EXPECT_EQ(log.Get(), (std::vector<int>{5, 1, 6, 5, 6, 5, 6, 3}));
    EXPECT_EQ(dl.GetTotalDownloadPos(), 100);
    EXPECT_FALSE(dl.IsDownloading());

    // G_C_<first>_<last>_<clock>.mp4 in the folder of the begin date, the cover beside it.
    const std::string folder = m_video + "/" + Date(m_t0, "%Y%m%d");
    const std::regex name("G_C_(\\d{14})_(\\d{14})_\\d+\\.(mp4|jpg)");
    const auto files = FilesUnder(m_video);
    // Three videos and three covers.
    ASSERT_EQ(files.size(), 6u);
    for (const auto& f : files) {
        std::smatch m;
        const std::string n = f.filename().string();
        ASSERT_TRUE(std::regex_match(n, m, name)) << n;
        EXPECT_EQ(f.parent_path().string(), folder);
    }
    const std::string last = dl.GetFinalPath();
    EXPECT_NE(last.find("G_C_" + Date(m_t0 + 20, "%Y%m%d%H%M%S") + "_" + Date(m_t0 + 21, "%Y%m%d%H%M%S") + "_"),
              std::string::npos)
        << last;
    EXPECT_TRUE(fs::exists(CFileMgr::PicturePathOf(last)));
    const tagClipFileData& clip = dl.GetClip();
    // All bits set stands for no key, so this shows that the clip was given a record.
    EXPECT_NE(clip.LSH, static_cast<unsigned int>(-1));
    EXPECT_EQ(clip.ChannelLSH, 7u);
    EXPECT_EQ(clip.StreamLSH, 9u);
    EXPECT_EQ(clip.eFileType, tagClipFileData::DownloadFile);
    EXPECT_EQ(std::string(clip.FilePath), last);
    EXPECT_EQ(clip.FileSize, fs::file_size(last));

    // The local-file player plays it.
    CPlaybackLocal local;
    ASSERT_TRUE(local.StartPlay(last, nullptr));
    EXPECT_EQ(local.m_iStartTime, m_t0 + 20);
    local.StopPlay();
}

TEST_F(DownloaderTest, ByTimeCutsTheSpanAndNeverSendsFive)
{
    auto a = Dev(0, 9, 1000), b = Dev(20, 29, 1000);
    CStreamDownloader dl;
    StateLog log(&dl);
    ASSERT_TRUE(dl.SetParams(Param()));
    // From the middle of the first file to the middle of the second.
    ASSERT_TRUE(dl.DownloadByTime({a.get(), b.get()}, m_t0 + 5, m_t0 + 24));
    ASSERT_TRUE(WaitFor([&] { return log.Has(3) || log.Has(4); }));
    // One 1 for the start, a 6 for each of the two pieces and the closing 3.
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 6, 6, 3}));
    const tagClipFileData& clip = dl.GetClip();
    EXPECT_EQ(clip.FileStartTime, m_t0 + 20);
    EXPECT_EQ(clip.FileStopTime, m_t0 + 24) << "up to the span end";
    EXPECT_EQ(FilesUnder(m_video).size(), 4u);
}

TEST_F(DownloaderTest, NoDataInTimeLeavesNoFile)
{
    auto a = Dev(0, 1);
    CStreamDownloader dl;
    StateLog log(&dl);
    ASSERT_TRUE(dl.SetParams(Param()));
    CStreamDownloader::SetStartTimeout(300);
    OrbNetSim::SetPlaybackSilent(true);
    // Download waits for the first data itself, so the time-out is its return value and no
    // notification is sent.
    EXPECT_FALSE(dl.Download({a.get()}, {}, {}));
    EXPECT_EQ(dl.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 14));
    EXPECT_TRUE(log.Get().empty());
    EXPECT_TRUE(FilesUnder(m_video).empty());
    EXPECT_FALSE(dl.IsDownloading());
}

TEST_F(DownloaderTest, StopThenResumeContinuesTheSameFile)
{
    // A slow rate and a ten-minute file keep the transfer running after the 400 ms sleep, so the
    // stop falls in the middle of the file.
    OrbNetSim::SetPlaybackRate(5);
    auto a = Dev(0, 600, 100000000);
    CStreamDownloader dl;
    StateLog log(&dl);
    ASSERT_TRUE(dl.SetParams(Param()));
    ASSERT_TRUE(dl.Download({a.get()}, {}, {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_LT(dl.GetTotalDownloadPos(), 100);
    // Stopping with true ends in state 4, with false in state 2, as the second stop shows. The
    // clip key comes as the value of the 4.
    dl.StopDownload(true);
    ASSERT_EQ(log.Get().back(), 4);
    const uint32_t key = log.values.back();
    ASSERT_NE(key, 0xFFFFFFFFu) << "the part so far is a clip";
    const std::string first = dl.GetFinalPath();
    const auto size = fs::file_size(first);
    tagClipFileData before;
    ASSERT_TRUE(CFileMgr::Instance()->FindClipFileByLSH(before, key));

    // The second list names positions in the first and the third gives their clip keys: file 0
    // goes on in the clip stored under key.
    ASSERT_TRUE(dl.Download({a.get()}, {0}, {key}));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    dl.StopDownload(false);
    EXPECT_EQ(log.Get().back(), 2);
    EXPECT_EQ(dl.GetFinalPath(), first) << "the same file";
    EXPECT_GT(fs::file_size(first), size);
    // The same key and a size that follows the grown file show that the record was updated, not
    // added a second time.
    EXPECT_EQ(dl.GetClip().LSH, key);
    EXPECT_EQ(dl.GetClip().FileSize, fs::file_size(first));
    EXPECT_EQ(FilesUnder(m_video).size(), 2u) << "one clip and its cover";
}

TEST_F(DownloaderTest, ByTimeTakesTheNVRCopyWhenNVRComesFirst)
{
    auto dev = Dev(0, 9);
    // Both copies hold the same span, so the priority setting alone decides which is taken.
    auto nvr = std::make_unique<CNVRContinuousFile>("n", 1000, m_t0, m_t0 + 9, 0, false, false);
    for (int nvrFirst : {1, 0}) {
        CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetPlaybackPriority(
            static_cast<tagSystemParamData::PlaybackPriority>(nvrFirst));
        CStreamDownloader dl;
        StateLog log(&dl);
        auto* p = Param();
        p->m_mapUserID[5] = m_login;
        p->m_mapChannelNo[5] = 2;
        ASSERT_TRUE(dl.SetParams(p));
        // Without this the second round could find the request of the first one.
        OrbNetSim::ClearJournal();
        ASSERT_TRUE(dl.DownloadByTime({dev.get(), nvr.get()}, m_t0, m_t0 + 9));
        ASSERT_TRUE(WaitFor([&] { return log.Has(3) || log.Has(4); }));
        // A single 6 shows that the span was downloaded from one source, not from both.
        EXPECT_EQ(log.Get(), (std::vector<int>{1, 6, 3})) << nvrFirst;
        int channel = -1;
        for (const auto& e : OrbNetSim::Journal())
            if (e.call == "ORBNET_PlayBackByTime" && e.ok)
                channel = e.channel;
        // Channel 2 belongs to entry 5, the NVR, and channel 1 to entry 1, the device.
        EXPECT_EQ(channel, nvrFirst ? 2 : 1);
    }
}
