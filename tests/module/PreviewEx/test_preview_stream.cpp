// Camera previews of the resource model on the simulated site: parameters
// from the camera, and following the channel offline, online and away.
#include "module/PreviewEx/PreviewStream.h"

#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimVideo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <thread>

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

// Two cameras on one device. The fixture's stream uses index 0, which the previews report as
// channel number 1.
const char* kSite = R"({
  "devices": [
    { "serial": "LOB-0001", "name": "Lobby", "typeCode": 2201, "address": "10.0.0.1", "port": 8000,
      "user": "admin", "password": "Passw0rd", "analog": ["Camera01", "Camera02"] }
  ]
})";

uint32_t Shown(CBasePreview& p)
{
    uint32_t shown = 0;
    Lumora_GetFrameCounts(p.getPort(), nullptr, &shown, nullptr);
    return shown;
}

// The condition is tried at once, then every 10 ms, with a last try after the time is up; the
// default allows about 5 seconds.
bool Eventually(const std::function<bool()>& f, int ms = 5000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f();
}

// Gives each test a logged-in device and a group "Hall" holding one camera stream. The tests drive
// the preview through that stream, either by starting it or by sending notices to the stream's
// observers.
class PreviewStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        OrbNetSim::VideoProfile p;
        p.width = 160;
        p.height = 120;
        p.keyInterval = 25;
        OrbNetSim::SetStreamProfile(0, p);
        // Both profiles are the same, so the tests do not depend on which of the two a preview
        // opens.
        OrbNetSim::SetStreamProfile(1, p);
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        m_uLobby = m_site.AddDevice("Lobby", 2);
        m_site.Start();
        CHandle<CDevice> device = ResourceSite::Device(m_uLobby);
        ASSERT_FALSE(device.IsEmpty());
        if (!device->IsLogin())
            device->Login();
        ASSERT_TRUE(device->IsLogin());
        m_hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        m_hStream = m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, 0), 0);
        ASSERT_FALSE(m_hStream.IsEmpty());
    }
    void TearDown() override
    {
        // The handles are emptied before the site stops, so the fixture holds no stream or group
        // of a site that is gone.
        m_hStream = CHandle<CStream>();
        m_hGroup = CHandle<CGroup>();
        m_site.Stop();
        ORBNET_Cleanup();
        OrbNetSim::ClearStreamProfiles();
    }
    TestSupport::TempDir m_cache{"preview_stream_"};
    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    CHandle<CGroup> m_hGroup;
    CHandle<CStream> m_hStream;
};

} // namespace

// An empty stream is not refused when set: the preview counts as enabled, and the missing camera
// shows up at the start as detail code 24 and as user ID -1.
TEST_F(PreviewStreamTest, EmptyHandleEnablesButCannotStart)
{
    CPreviewStream p;
    p.SetParem(CHandle<CStream>());
    EXPECT_TRUE(p.IsEnabled());
    EXPECT_FALSE(p.StartPreview(nullptr));
    EXPECT_EQ(24u, p.GetLastDetailCode());
    EXPECT_EQ(-1, p.GetUserID());
}

TEST_F(PreviewStreamTest, CameraPlaysAndFollowsItsChannel)
{
    CPreviewStream p;
    p.SetParem(m_hStream);
    EXPECT_EQ(1, p.GetChannelNo());
    EXPECT_EQ(ResourceSite::Device(m_uLobby)->GetUserID(), p.GetUserID());
    ASSERT_TRUE(p.StartPreview(nullptr));
    ASSERT_TRUE(Eventually([&] { return Shown(p) >= 3; }));
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_RealPlay_V30"));

    // Offline: the preview leaves the connection but stays previewing with
    // its player open.
    m_hStream->NotifyObservers(CObservableStream::StateDisabled);
    // Checked without waiting: the preview has dealt with the notice by the time NotifyObservers()
    // returns.
    EXPECT_TRUE(p.IsPreviewing());
    EXPECT_TRUE(p.Player().IsOpen());
    EXPECT_EQ(0, OrbNetSim::LiveStreamCount());
    // Online: joins anew.
    const uint32_t before = Shown(p);
    m_hStream->NotifyObservers(CObservableStream::StateEnabled);
    // The player stayed open, so its count goes on from the old value. If 30 pictures were shown
    // before, 33 are needed here.
    ASSERT_TRUE(Eventually([&] { return Shown(p) > before + 2; }));
    // The second connect call shows that coming back opens a new connection; the first one was
    // closed while offline.
    EXPECT_EQ(2, OrbNetSim::CountCalls("ORBNET_RealPlay_V30"));
    // Removed: disabled and stopped.
    m_hStream->NotifyObservers(CObservableStream::StatePreDelete);
    // Unlike going offline, removal ends the preview itself, so a later online notice has nothing
    // to resume.
    EXPECT_FALSE(p.IsEnabled());
    EXPECT_FALSE(p.IsPreviewing());
    EXPECT_EQ(0, OrbNetSim::LiveStreamCount());
}

TEST_F(PreviewStreamTest, SnapshotFromTheDeviceIsNamedGroupThenCamera)
{
    // Without a settings object the snapshot folder is relative: keep it in a
    // temporary folder.
    TestSupport::TempDir shots("preview_shots_");
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The working folder belongs to the whole process, so it must be put back however the test
    // ends.
    ASSERT_EQ(0, chdir(shots.path().c_str()));
    // Restores the folder in its destructor, which also runs when a failed ASSERT returns early.
    // Being declared after the temporary folder, it is destroyed before it, so the process has
    // left that folder when it is cleaned up.
    struct Back {
        const char* dir;
        ~Back() { (void)chdir(dir); }
    } back{cwd};
    CPreviewStream p;
    p.SetParem(m_hStream);
    ASSERT_TRUE(p.StartPreview(nullptr));
    ASSERT_TRUE(Eventually([&] { return Shown(p) >= 1; }));
    ASSERT_TRUE(p.Snapshot());
    const std::string name = p.m_struLastSnapshot.FileName;
    // Only the beginning is compared: group name, camera name and an underscore after each. What
    // follows is left open.
    EXPECT_EQ(0u, name.rfind("Hall_" + m_hStream->GetName() + "_", 0)) << name;
    EXPECT_GT(p.m_struLastSnapshot.FileSize, 0u);
    EXPECT_GE(OrbNetSim::CountCalls("ORBNET_CaptureJPEGPicture"), 1) << "the device is asked first";
    p.StopPreview();
}
