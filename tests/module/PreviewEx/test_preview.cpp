// Channel previews on the simulated site: enabling, sharing a connection,
// decoding, freezing, sound and the states they report.
#include "module/PreviewEx/Preview.h"

#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimVideo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

using namespace Corvane;

namespace {

// One device with two analog channels. The tests preview channel 1, and the failure test relies on
// channel 9 being absent. Address, port, user and password have to agree with the login in
// SetUp().
const char* kSite = R"({
  "devices": [
    { "serial": "REC-0001", "name": "Rec", "typeCode": 2201, "address": "192.0.2.10", "port": 8000,
      "user": "admin", "password": "pw", "analog": ["Gate", "Hall"] }
  ]
})";

// Collects the states a preview reports. It registers itself in the constructor and unregisters in
// the destructor, so declare it after its preview: locals are destroyed in reverse order, and the
// preview must still exist then.
struct States : CObserver {
    explicit States(CBasePreview* p) : preview(p) { RegisterWith(p); }
    ~States() override { UnregisterWith(preview); }
    void Update() override
    {
        // States such as ConnectFailed are reported from the connection thread while the test
        // thread polls Has(), so both sides take the lock.
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(preview->GetState());
    }
    bool Has(int s)
    {
        std::lock_guard<std::mutex> lock(m);
        return std::find(seen.begin(), seen.end(), s) != seen.end();
    }
    bool WaitFor(int s, int ms = 5000)
    {
        // Tries every 10 ms, so the default 5000 ms gives up to 500 tries. The Has() after the
        // loop catches a state that arrived during the last sleep.
        for (int i = 0; i < ms / 10 && !Has(s); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Has(s);
    }
    CBasePreview* preview;
    std::mutex m;
    std::vector<int> seen;
};

uint32_t Shown(CBasePreview& p)
{
    // Zero remains the answer if the call writes no count.
    uint32_t shown = 0;
    Lumora_GetFrameCounts(p.getPort(), nullptr, &shown, nullptr);
    return shown;
}

bool WaitShown(CBasePreview& p, uint32_t n)
{
    // Waits about 5 seconds at most. The limit n is a total, not an increase: a caller wanting two
    // more pictures passes the old count plus 2.
    for (int i = 0; i < 500 && Shown(p) < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Shown(p) >= n;
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        OrbNetSim::VideoProfile p;
        p.width = 160;
        p.height = 120;
        p.keyInterval = 25;
        OrbNetSim::SetStreamProfile(0, p);
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        ORBNET_DEVICEINFO_V30 info{};
        m_login = ORBNET_Login_V30("192.0.2.10", 8000, "admin", "pw", &info);
        ASSERT_GE(m_login, 0);
    }
    void TearDown() override
    {
        ORBNET_Cleanup();
        OrbNetSim::ClearStreamProfiles();
    }
    int m_login = -1;
    TestSupport::TempDir m_cache{"preview_"};
};

} // namespace

TEST_F(PreviewTest, DisabledOrBadParametersRefused)
{
    CPreviewChannel p;
    EXPECT_FALSE(p.StartPreview(nullptr));
    EXPECT_EQ(1u, p.GetLastDetailCode());
    EXPECT_FALSE(p.SetParams(-1, 1, false));
    EXPECT_FALSE(p.IsEnabled());
    ASSERT_TRUE(p.SetParams(m_login, 1, false));
    // The same null window is accepted here, so the refusal at the top came from the missing
    // parameters and not from the window.
    ASSERT_TRUE(p.StartPreview(nullptr));
    EXPECT_FALSE(p.SetParams(m_login, 2, false)) << "refused while previewing";
    EXPECT_FALSE(p.Snapshot());
    EXPECT_EQ(1u, p.GetLastDetailCode());
    EXPECT_FALSE(p.StartRecord());
    EXPECT_EQ(1u, p.GetLastDetailCode());
    // Disabling stops the running preview and also withdraws the permission to start, hence the
    // refused start below.
    p.Disable();
    EXPECT_FALSE(p.IsPreviewing());
    EXPECT_FALSE(p.StartPreview(nullptr));
}

TEST_F(PreviewTest, TwoPreviewsShareOneConnectionAndDecode)
{
    CPreviewChannel a, b;
    States sa(&a), sb(&b);
    ASSERT_TRUE(a.SetParams(m_login, 1, false));
    ASSERT_TRUE(b.SetParams(m_login, 1, false));
    ASSERT_TRUE(a.StartPreview(nullptr));
    ASSERT_TRUE(sa.WaitFor(CBasePreview::Connected));
    EXPECT_EQ(CBasePreview::PreviewStarted, sa.seen.front());
    // Pictures must already be showing on the first preview, so that the second one really joins a
    // running connection.
    ASSERT_TRUE(WaitShown(a, 3));
    ASSERT_TRUE(b.StartPreview(nullptr));
    ASSERT_TRUE(WaitShown(b, 3)) << "the late joiner's player opens on the cached header";
    // Two started previews, but one connect call and one key frame request in total.
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_RealPlay_V30"));
    EXPECT_EQ(1, OrbNetSim::KeyFrameRequests("REC-0001", 1));
    EXPECT_GT(a.getOSDTime(), 0);

    // Frozen: no more pictures although data keeps coming; then live again.
    ASSERT_TRUE(b.Display(false));
    // Gives pictures already on their way time to appear before the reference count is taken;
    // otherwise they would look like a failed freeze.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const uint32_t frozen = Shown(b);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(frozen, Shown(b));
    ASSERT_TRUE(b.Display(true));
    ASSERT_TRUE(WaitShown(b, frozen + 2));

    // Sound moves from one preview to the other.
    ASSERT_TRUE(a.Player().OpenSound());
    // Opening sound on the second preview is what closes it on the first; the test never closes it
    // itself.
    ASSERT_TRUE(b.Player().OpenSound());
    EXPECT_TRUE(sa.Has(CBasePreview::SoundOpened));
    EXPECT_TRUE(sa.Has(CBasePreview::SoundClosed));
    EXPECT_TRUE(sb.Has(CBasePreview::SoundOpened));

    b.StopPreview();
    EXPECT_TRUE(sb.Has(CBasePreview::PreviewStopped));
    // The connection survives while one preview still uses it and ends with the last one, so the
    // live count goes 1, then 0.
    EXPECT_EQ(1, OrbNetSim::LiveStreamCount());
    a.StopPreview();
    EXPECT_EQ(0, OrbNetSim::LiveStreamCount());
    EXPECT_FALSE(a.Display(true));
}

TEST_F(PreviewTest, FailedConnectionIsReportedWithItsReason)
{
    CPreviewChannel p;
    States s(&p);
    ASSERT_TRUE(p.SetParams(m_login, 9, false));   // no such channel
    ASSERT_TRUE(p.StartPreview(nullptr)) << "joining succeeds; connecting fails on the connection thread";
    // The detail code is read after this wait because the start itself succeeded; the reason
    // exists once the connection attempt has failed.
    ASSERT_TRUE(s.WaitFor(CBasePreview::ConnectFailed));
    EXPECT_EQ(4u, p.GetLastDetailCode());
    p.StopPreview();
}
