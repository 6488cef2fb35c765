// Local recording and snapshots of a camera preview with the client's
// settings: the finished file is registered as a clip with its times and
// cover; a snapshot comes from the device, else from the player. Its own
// binary: the local storage takes the video folder once per process.
#include "module/PreviewEx/PreviewStream.h"

#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "platform/container/StreamFormat.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimVideo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

// The test records the first camera, which is index 0 in the resource model and channel 1 in the
// simulator's counters. The serial is the key for those counters.
const char* kSite = R"({
  "devices": [
    { "serial": "LOB-0001", "name": "Lobby", "typeCode": 2201, "address": "10.0.0.1", "port": 8000,
      "user": "admin", "password": "Passw0rd", "analog": ["Camera01", "Camera02"] }
  ]
})";

// Tests the condition before the first sleep and once more after the last one. With the default
// 8000 ms that is 800 tries, 10 ms apart.
bool Eventually(const std::function<bool()>& f, int ms = 8000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f();
}

// Has to be declared after its preview, so that it unregisters while the preview still exists.
// Waiting is left to Eventually().
struct States : CObserver {
    explicit States(CBasePreview* p) : preview(p) { RegisterWith(p); }
    ~States() override { UnregisterWith(preview); }
    void Update() override
    {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(preview->GetState());
    }
    bool Has(int s)
    {
        std::lock_guard<std::mutex> lock(m);
        return std::find(seen.begin(), seen.end(), s) != seen.end();
    }
    CBasePreview* preview;
    std::mutex m;
    std::vector<int> seen;
};

bool Exists(const std::string& path)
{
    // The structure is read only if stat() succeeded. An empty file counts as missing, so a clip
    // or cover that was created but never written fails the check.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

} // namespace

// One recording is followed from start to registration, then two snapshots are taken over the same
// preview. The nested scopes fix the teardown order: observer and preview go first, then the
// settings and the site, and the library is cleaned up last.
TEST(PreviewRecord, RecordingIsRegisteredAsAClipWithTimesAndCoverAndSnapshotsFallBackToThePlayer)
{
    TestSupport::TempDir cache("preview_record_cache_");
    TestSupport::TempDir media("preview_record_media_");
    OrbNetSim::SetVideoCacheDir(cache.path());
    OrbNetSim::VideoProfile profile;
    profile.width = 160;
    profile.height = 120;
    profile.keyInterval = 25;
    OrbNetSim::SetStreamProfile(0, profile);
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
    ASSERT_TRUE(ORBNET_Init());
    {
        ResourceSite site;
        const unsigned int lobby = site.AddDevice("Lobby", 2);
        site.Start();
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg();
        ASSERT_NE(nullptr, cfg);
        // Both folders are set before the preview exists, so the first recording and snapshot
        // already use them. The trailing slash matters because the cover path below is built by
        // plain concatenation.
        ASSERT_TRUE(cfg->SetVideoFile(media / "video/"));
        ASSERT_TRUE(cfg->SetCaptureFile(media / "shots/"));
        CHandle<CDevice> device = ResourceSite::Device(lobby);
        // Starting the site may already have logged the device in; a second login is avoided.
        if (!device->IsLogin())
            device->Login();
        ASSERT_TRUE(device->IsLogin());
        CHandle<CGroup> group = ResourceSite::Groups()->CreateGroup("Hall");
        CHandle<CStream> stream = group->CreateStream(ResourceSite::Channel(lobby, 0), 0);
        {
            CPreviewStream p;
            States states(&p);
            p.SetParem(stream);
            ASSERT_TRUE(p.StartPreview(nullptr));
            // StartRecord() is asserted on its first try, so the stream has to have reached the
            // player by now.
            ASSERT_TRUE(Eventually([&] { return p.Player().IsOpen(); }));

            // Recording: started, a key frame asked for, stopped after a while.
            const int keys = OrbNetSim::KeyFrameRequests("LOB-0001", 1);
            ASSERT_TRUE(p.StartRecord()) << p.GetLastDetailCode();
            EXPECT_TRUE(states.Has(CBasePreview::RecordStarted));
            // Compared with a count taken just before, since starting the preview may have asked
            // for key frames too. A count of 1 before must become exactly 2.
            EXPECT_EQ(keys + 1, OrbNetSim::KeyFrameRequests("LOB-0001", 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            // Stops the recorder alone. The preview keeps running, and the snapshots below need
            // it.
            p.Recorder().StopRecord();
            EXPECT_TRUE(states.Has(CBasePreview::RecordStopped));
            // Registration is reported separately from RecordStopped, so it is waited for. The
            // clip data is copied only afterwards, when it describes the finished file.
            ASSERT_TRUE(Eventually([&] { return states.Has(CBasePreview::RecordFileRegistered); }));
            const tagClipFileData clip = p.m_struLastClip;
            EXPECT_NE(static_cast<unsigned>(-1), clip.LSH);
            EXPECT_EQ(stream->GetLSH(), clip.StreamLSH);
            EXPECT_TRUE(Exists(clip.FilePath)) << clip.FilePath;
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means the path begins with the video folder.
            EXPECT_EQ(0u, std::string(clip.FilePath).rfind(media / "video/", 0)) << clip.FilePath;
            std::vector<StreamFormat::OwnedPacket> packets;
            ASSERT_TRUE(StreamFormat::ReadFile(clip.FilePath, nullptr, &packets));
            // A lower bound for 1.5 seconds of video; the exact number depends on timing.
            EXPECT_GE(packets.size(), 20u);
            EXPECT_EQ(StreamFormat::kPacketKey, packets.front().type) << "the recording starts at a key frame";
            EXPECT_GT(clip.FileStartTime, 0);
            EXPECT_GE(clip.FileStopTime, clip.FileStartTime);
            EXPECT_GT(clip.FileSize, 0u);
            // The clip stores its file as a full path but its picture relative to the video
            // folder, so the folder is put in front here.
            const std::string cover = std::string(media / "video/") + clip.Picture;
            // The name is checked first: with an empty one the joined path would be the video
            // folder itself, which exists and could pass for a cover.
            EXPECT_TRUE(clip.Picture[0] != 0 && Exists(cover)) << clip.Picture;

            // Snapshot: from the device; when the device refuses, from the player.
            const int captures = OrbNetSim::CountCalls("ORBNET_CaptureJPEGPicture");
            ASSERT_TRUE(p.Snapshot());
            EXPECT_GT(OrbNetSim::CountCalls("ORBNET_CaptureJPEGPicture"), captures);
            EXPECT_TRUE(Exists(p.m_struLastSnapshot.FilePath));
            EXPECT_EQ(0u, std::string(p.m_struLastSnapshot.FilePath).rfind(media / "shots/", 0));
            // Makes the device call fail with error 23, so the success below has to come through
            // the fallback. ClearFaults() lifts this before the preview is stopped.
            OrbNetSim::FailCall("ORBNET_CaptureJPEGPicture", -1, 23);
            ASSERT_TRUE(p.Snapshot()) << p.GetLastDetailCode();
            const std::string fromPlayer = p.m_struLastSnapshot.FilePath;
            EXPECT_TRUE(Exists(fromPlayer));
            OrbNetSim::ClearFaults();
            p.StopPreview();
        }
        // Undone in reverse order of setup: settings first, then the site they were started on.
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
        site.Stop();
    }
    ORBNET_Cleanup();
    OrbNetSim::ClearStreamProfiles();
}
