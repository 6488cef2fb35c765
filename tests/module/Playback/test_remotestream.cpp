// Stream sources against the simulated recorder, PC-based NVR and NAS
// shares: what arrives is the recording asked for; mounts are shared and
// given back; a failed mount falls back to the device.
#include "module/Playback/RemoteStream.h"

#include "module/Playback/PlaybackSite.h"
#include "platform/commonutil/CommonUtilSim.h"
#include "platform/filvane/Filvane.h"
#include "platform/orbnet/OrbNetPlayback.h"
#include "platform/container/StreamFormat.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "platform/orbnet/SimVideo.h"
#include "support/TempDir.h"

#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

using namespace Corvane;
namespace SF = StreamFormat;

namespace {

// Collects what a stream delivers. Data may arrive while the test is reading, so the callback and
// Times share the mutex. Type 1 blocks are counted as headers, type 2 blocks are appended, and
// others are ignored.
struct Sink {
    std::mutex mutex;
    int headers = 0;
    std::vector<uint8_t> data;
    static void CallBack(int, uint32_t type, uint8_t* buffer, uint32_t length, void* user)
    {
        // The callback is a plain function, so the sink travels in the user pointer given to
        // SetCallBack.
        auto* s = static_cast<Sink*>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (type == 1)
            ++s->headers;
        else if (type == 2)
            s->data.insert(s->data.end(), buffer, buffer + length);
    }
    // Local times of the packets received so far.
    std::vector<int64_t> Times()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Each call parses from the start with a new reader, so Times can be called while data is
        // still coming in. The headers are not stored in data, and reading ends at the first
        // answer that is not a packet.
        SF::Reader r(false);
        r.Input(data.data(), data.size());
        std::vector<int64_t> out;
        SF::Packet p;
        while (r.Next(&p) == SF::Reader::kPacket)
            out.push_back(p.local.ToTime());
        return out;
    }
};

// Polls for at most 1000 x 10 ms, about 10 s, and returns false if the condition never holds.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A file of a kind that StartByTime does not handle, to reach its refusal.
class OtherKind : public CPlaybackFile {
public:
    OtherKind() : CPlaybackFile("x", 0, 0, 1) {}
    int GetFileType() const override { return 9; }
    CPlaybackFile* Duplicate(int32_t, int32_t) const override { return new OtherKind; }
};

const char kShare[] = "192.0.2.200/export/rec";

class RemoteStreamTest : public PlaybackSiteTest {
protected:
    void SetUp() override
    {
        PlaybackSiteTest::SetUp();
        OrbNetSim::VideoProfile p;
        p.width = 176;
        p.height = 144;
        p.keyInterval = 25;
        // Has to come before MakeShareFolder, which encodes its recording from the profile set
        // here.
        OrbNetSim::SetStreamProfile(0, p);
        OrbNetSim::SetPlaybackRate(100);
        m_stream.SetCallBack(&Sink::CallBack, &m_sink);
        DriveMapper().SetMountRoot(m_dir / "mnt");
        // The same account as the one the simulated share is added with below.
        DriveMapper().SetAccount("nasuser", "naspass");
        m_begin = LocalTime(2026, 3, 27, 23, 30);
        MakeShareFolder(m_dir / "nas1", m_begin);
        CommonUtilSim::AddShare(kShare, m_dir / "nas1", "nasuser", "naspass");
    }
    void TearDown() override
    {
        // The stream stops first, so it gives back its mount and delivers nothing more before the
        // mapper and the shares are cleared. The base class goes last, mirroring SetUp.
        m_stream.Stop();
        DriveMapper().Clear();
        CommonUtilSim::ClearShares();
        OrbNetSim::ClearStreamProfiles();
        PlaybackSiteTest::TearDown();
    }
    // A NAS folder with 4 s of channel 1 from t0.
    static void MakeShareFolder(const std::string& folder, int64_t t0)
    {
        ::mkdir(folder.c_str(), 0755);
        auto loop = OrbNetInternal::LoopFor(OrbNetSim::StreamProfile("PB-0001", 1, 0));
        // A failed ASSERT leaves only this helper; the test goes on without the file.
        ASSERT_TRUE(loop);
        // The 40-byte header comes first, then 100 packets at 40 ms. Their local seconds run from
        // t0 to t0 + 3, which is the span Nas gives its file.
        std::vector<uint8_t> file(loop->headerRaw, loop->headerRaw + 40);
        for (int i = 0; i < 100; ++i) {
            const auto& f = loop->frames[static_cast<size_t>(i) % loop->frames.size()];
            SF::AppendPacket(&file, f.key ? SF::kPacketKey : SF::kPacketFrame, static_cast<uint32_t>(i) * 40u,
                             SF::LocalTime::FromTime(t0 + i / 25), f.au.data(), static_cast<uint32_t>(f.au.size()));
        }
        // The base name is the one Nas asks for. The temporary stream closes the file at the end
        // of the statement.
        std::ofstream(folder + "/ch01_00_nas.cvs", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    std::shared_ptr<CPlaybackFile> Nas(const std::string& share = kShare)
    {
        return std::make_shared<CNASContinuousFile>("ch01_00_nas", 0, share, m_begin, m_begin + 3, 0, false);
    }

    TestSupport::TempDir m_dir;
    // Declared before the stream, so it is destroyed after it and the callback's user pointer
    // stays valid for the stream's lifetime.
    Sink m_sink;
    CRemoteStream m_stream;
    int32_t m_begin = 0;
};

} // namespace

TEST_F(RemoteStreamTest, DeviceRoutePlaysTheRecordedTimesToTheEnd)
{
    EXPECT_EQ(m_stream.GetStreamPos(), 0) << "no stream";
    auto file = std::make_shared<CDVRContinuousFile>("f", 0, m_begin, m_begin + 4, 0, false);
    ASSERT_TRUE(m_stream.StartByTime(file, m_login, 1));
    EXPECT_EQ(OrbNetSim::CountCalls("ORBNET_PlayBackByTime"), 1);
    // 100 marks the end of the recording, so all packets have arrived before they are compared.
    ASSERT_TRUE(WaitFor([&] { return m_stream.GetStreamPos() == 100; }));
    const auto times = m_sink.Times();
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(m_sink.headers, 1);
    EXPECT_EQ(times.front(), m_begin);
    // The second named as the end is still played: a request up to m_begin + 4 delivers packets
    // stamped m_begin + 4.
    EXPECT_EQ(times.back(), m_begin + 4);
    EXPECT_TRUE(m_stream.SetStreamSpeed(512));
    m_stream.Stop();
    EXPECT_FALSE(m_stream.IsRunning());
    EXPECT_EQ(OrbNetSim::CountCalls("ORBNET_StopPlayBack"), 1);
    // Speed can be set at the end position but no longer after Stop, which gives the playback up.
    EXPECT_FALSE(m_stream.SetStreamSpeed(512));
}

TEST_F(RemoteStreamTest, PositionFailureAndUnknownKinds)
{
    auto file = std::make_shared<CDVRContinuousFile>("f", 0, m_begin, m_begin + 60, 0, false);
    ASSERT_TRUE(m_stream.StartByTime(file, m_login, 1));
    // The failure is tied to the position command and set after the start, so neither starting nor
    // the pause below is hit by it.
    OrbNetSim::FailCall("ORBNET_PlayBackControl_V40", 1, 29, "", ORBNET_PLAYGETPOS);
    // 200 lies outside the 0 to 100 of real positions and reports that the query failed.
    EXPECT_EQ(m_stream.GetStreamPos(), 200);
    EXPECT_TRUE(m_stream.Pause(true));
    m_stream.Stop();

    // A planted code: an unknown kind is refused without setting an error, so this one must still
    // be there afterwards.
    m_stream.SetLastErrorCode(3, 0, 99);
    EXPECT_FALSE(m_stream.StartByTime(std::make_shared<OtherKind>(), m_login, 1));
    EXPECT_EQ(m_stream.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 99)) << "left as it was";

    // Nothing is recorded in this span, so the device refuses with detail code 33 under sub code
    // 1.
    auto gap = std::make_shared<CDVRContinuousFile>("f", 0, LocalTime(2026, 1, 1), LocalTime(2026, 1, 2), 0, false);
    EXPECT_FALSE(m_stream.StartByTime(gap, m_login, 1));
    EXPECT_EQ(m_stream.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 1, 33));
}

TEST_F(RemoteStreamTest, PcNvrRoutePlaysItsCopyOfTheCamera)
{
    ORBNET_DEVICEINFO_V30 info{};
    const int nvr = ORBNET_Login_V30("192.0.2.30", 8000, "admin", "secret3", &info);
    ASSERT_GE(nvr, 0);
    // Tells the NVR which camera's copy to play; the login alone names only the NVR.
    NVRParamEx param;
    param.uiPort = 8000;
    param.strAddress = "192.0.2.10";
    param.strIdentifier = "PB-0001";
    auto file = std::make_shared<CNVRContinuousFile>("f", 0, m_begin, m_begin + 2, 0, false, true);
    ASSERT_TRUE(m_stream.StartByTime(file, nvr, 1, param));
    ASSERT_TRUE(WaitFor([&] { return m_stream.GetStreamPos() == 100; }));
    EXPECT_EQ(m_sink.Times().front(), m_begin);
}

TEST_F(RemoteStreamTest, NasSharesAreMountedOnceAndCounted)
{
    CRemoteStream second;
    Sink other;
    second.SetCallBack(&Sink::CallBack, &other);
    ASSERT_TRUE(m_stream.StartByTime(Nas(), m_login, 1));
    EXPECT_TRUE(m_stream.IsFromNAS());
    ASSERT_TRUE(second.StartByTime(Nas(), m_login, 1));
    // The mapper counts uses, not mounts: two streams on one share make a count of 2 over a single
    // mount.
    EXPECT_EQ(DriveMapper().UseCount(kShare), 2);
    EXPECT_EQ(CommonUtilSim::MountCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return m_stream.GetStreamPos() == 100; }));
    const auto times = m_sink.Times();
    // One packet for each of the 100 frames written by MakeShareFolder, so the whole file came
    // through.
    ASSERT_EQ(times.size(), 100u);
    EXPECT_EQ(times.front(), m_begin);
    // The recording came from the share alone; no playback was opened on the device.
    EXPECT_EQ(OrbNetSim::CountCalls("ORBNET_PlayBackByTime"), 0);
    m_stream.Stop();
    second.Stop();
    // 0 means mounted but unused, while -1, as below, means not mounted.
    EXPECT_EQ(DriveMapper().UseCount(kShare), 0);
    EXPECT_EQ(CommonUtilSim::MountCount(), 1) << "an unused mount stays";
    ASSERT_TRUE(m_stream.StartByTime(Nas(), m_login, 1));
    EXPECT_EQ(DriveMapper().UseCount(kShare), 1) << "reused";
    m_stream.Stop();

    // A mount of another share releases the unused one.
    const std::string share2 = "192.0.2.201/rec";
    MakeShareFolder(m_dir / "nas2", m_begin);
    CommonUtilSim::AddShare(share2, m_dir / "nas2", "nasuser", "naspass");
    ASSERT_TRUE(m_stream.StartByTime(Nas(share2), m_login, 1));
    EXPECT_EQ(DriveMapper().UseCount(kShare), -1);
    // Still one mount: the unused share was released when the second one was mounted.
    EXPECT_EQ(CommonUtilSim::MountCount(), 1);
}

TEST_F(RemoteStreamTest, FailedMountsFallBackToTheDeviceAndUsesAreGivenBack)
{
    // Only the next mount fails. The device also recorded this span, so the stream can start there
    // instead.
    CommonUtilSim::FailMounts(1);
    ASSERT_TRUE(m_stream.StartByTime(Nas(), m_login, 1));
    EXPECT_FALSE(m_stream.IsFromNAS());
    EXPECT_EQ(OrbNetSim::CountCalls("ORBNET_PlayBackByTime"), 1);
    m_stream.Stop();
    EXPECT_EQ(DriveMapper().UseCount(kShare), -1);

    // Mounted, but the share holds nothing of the span: the use is given back.
    auto empty = std::make_shared<CNASContinuousFile>("ch01_00_nas", 0, kShare, m_begin + 3600, m_begin + 3700, 0,
                                                      false);
    EXPECT_FALSE(m_stream.StartByTime(empty, m_login, 1));
    // Once the mount has worked, a missing recording ends the start with the Filvane code under
    // sub code 2.
    EXPECT_EQ(m_stream.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 2, FILVANE_ERR_NO_FILE));
    // 0 and not -1: the mount is kept for later use although the start failed.
    EXPECT_EQ(DriveMapper().UseCount(kShare), 0);
    EXPECT_FALSE(m_stream.IsRunning());
}

TEST_F(RemoteStreamTest, ByFileNamePlaysTheWholeFile)
{
    const auto history = OrbNetSim::RecordHistory("PB-0001", 2);
    ASSERT_FALSE(history.empty());
    const auto& h = history[history.size() / 2];
    auto file = std::make_shared<CDVRContinuousFile>(h.name, h.size, static_cast<int32_t>(h.begin),
                                                     static_cast<int32_t>(h.end), h.type, false);
    // No channel is passed; the file name and the login are enough for this route.
    ASSERT_TRUE(m_stream.StartByFileName(file, m_login));
    // Waits for the first packet only, so the stream may still be sending when it is stopped.
    ASSERT_TRUE(WaitFor([&] { return !m_sink.Times().empty(); }));
    EXPECT_EQ(m_sink.Times().front(), h.begin);
    m_stream.Stop();
    // Counted after Stop has returned. If a late callback came in during the 50 ms, the second
    // count would be higher.
    const size_t received = m_sink.Times().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(m_sink.Times().size(), received) << "nothing after the stop";

    // An event file is built from two times and has no name to ask for, so it is refused with sub
    // code 0.
    EXPECT_FALSE(m_stream.StartByFileName(std::make_shared<CDVREventFile>(h.begin, h.end), m_login));
    EXPECT_EQ(m_stream.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 8));
    // A name the recorder does not know gives the same device error, 33, as a span without
    // recordings.
    auto unknown = std::make_shared<CDVRContinuousFile>("ch02_01_19990101000000", 0, 0, 1, 0, false);
    EXPECT_FALSE(m_stream.StartByFileName(unknown, m_login));
    EXPECT_EQ(m_stream.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 1, 33));
}
