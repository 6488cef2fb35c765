// Group cycle over the simulated site: pages for more streams than windows,
// fewer streams than windows, manual steps and parameter checks.
#include "module/PreviewEx/PreviewStreamCycle.h"

#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimVideo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

// Nine cameras, on purpose not a multiple of the four windows, so that the third page has to run
// over the end of the list.
const char* kSite = R"({
  "devices": [
    { "serial": "LOB-0001", "name": "Lobby", "typeCode": 2201, "address": "10.0.0.1", "port": 8000,
      "user": "admin", "password": "Passw0rd",
      "analog": ["C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"] }
  ]
})";

// Allows about 10 seconds by default, in steps of 10 ms, with one more try at the end.
bool Eventually(const std::function<bool()>& f, int ms = 10000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f();
}

// Sets up nine streams and four previews for one cycle. The cycle gets plain pointers to previews
// that the fixture owns, so the previews have to outlive it.
class CycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        OrbNetSim::VideoProfile p;
        p.width = 160;
        p.height = 120;
        OrbNetSim::SetStreamProfile(0, p);
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        m_uLobby = m_site.AddDevice("Lobby", 9);
        m_site.Start();
        CHandle<CDevice> device = ResourceSite::Device(m_uLobby);
        if (!device->IsLogin())
            device->Login();
        ASSERT_TRUE(device->IsLogin());
        m_hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        // Index i becomes channel number i + 1, so the pages expected in the tests are written
        // with numbers 1 to 9.
        for (unsigned long i = 0; i < 9; ++i)
            m_streams.push_back(m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, i), i));
        for (int i = 0; i < 4; ++i) {
            // Each preview is allocated on its own, so the plain pointers stay valid when the
            // owning vector grows.
            m_previews.emplace_back(new CPreviewStream);
            m_ptrs.push_back(m_previews.back().get());
        }
        m_wnds.assign(4, nullptr);
    }
    void TearDown() override
    {
        // The cycle goes first because it works with pointers to the previews. The previews
        // follow, before the streams they show and the site behind them.
        m_cycle.reset();
        m_previews.clear();
        m_streams.clear();
        m_hGroup = CHandle<CGroup>();
        m_site.Stop();
        ORBNET_Cleanup();
        OrbNetSim::ClearStreamProfiles();
    }
    // Channel numbers shown, 0 for a window that is not previewing.
    std::vector<int> Shown()
    {
        std::vector<int> v;
        for (auto& p : m_previews)
            v.push_back(p->IsPreviewing() ? p->GetChannelNo() : 0);
        return v;
    }
    bool Shows(const std::vector<int>& page)
    {
        // A step returns before its page is necessarily visible, so the page is polled. The whole
        // vector is compared, so a half-changed page does not pass.
        return Eventually([&] { return Shown() == page; });
    }
    std::vector<CHandle<CStream>> First(size_t n)
    {
        // n must not exceed the number of streams, or the end iterator would lie outside the
        // vector.
        return std::vector<CHandle<CStream>>(m_streams.begin(), m_streams.begin() + static_cast<long>(n));
    }

    TestSupport::TempDir m_cache{"stream_cycle_"};
    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    CHandle<CGroup> m_hGroup;
    std::vector<CHandle<CStream>> m_streams;
    std::vector<std::unique_ptr<CPreviewStream>> m_previews;
    std::vector<CPreviewStream*> m_ptrs;
    std::vector<void*> m_wnds;
    std::unique_ptr<CPreviewStreamCycle> m_cycle{new CPreviewStreamCycle};
};

} // namespace

TEST_F(CycleTest, ParametersAreChecked)
{
    EXPECT_FALSE(m_cycle->StartCycle());
    // 19 is refused and 20 accepted further down, which pins the lowest allowed interval.
    EXPECT_FALSE(m_cycle->SetParams(m_wnds, m_ptrs, m_streams, 19));
    EXPECT_FALSE(m_cycle->SetParams({}, {}, m_streams, 20));
    // Four windows with a single preview: each window needs its own.
    EXPECT_FALSE(m_cycle->SetParams(m_wnds, {m_ptrs[0]}, m_streams, 20));
    EXPECT_FALSE(m_cycle->SetParams(m_wnds, m_ptrs, {}, 20));
    // None of the refused sets left anything behind that could be started.
    EXPECT_FALSE(m_cycle->StartCycle());
    EXPECT_FALSE(m_cycle->NextCycle());
    ASSERT_TRUE(m_cycle->SetParams(m_wnds, m_ptrs, m_streams, 20));
    ASSERT_TRUE(m_cycle->StartCycle());
    // The interval would be long enough; it is refused because the cycle is running.
    EXPECT_FALSE(m_cycle->SetParams(m_wnds, m_ptrs, m_streams, 30));
    EXPECT_TRUE(m_cycle->IsStreamInCycle(m_streams[8]));
    int outside = 0;
    // A stream that already takes part in the cycle cannot be shown temporarily as well. The local
    // variable merely lends its address as a window outside the cycle.
    EXPECT_FALSE(m_cycle->TemporaryPreview(m_streams[8], &outside));
    m_cycle->StopCycle();
    // Read once without polling: StopCycle() has stopped the previews before it returns.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Shown());
}

TEST_F(CycleTest, NineStreamsInFourWindows)
{
    ASSERT_TRUE(m_cycle->SetParams(m_wnds, m_ptrs, m_streams, 20));
    ASSERT_TRUE(m_cycle->StartCycle());
    EXPECT_TRUE(Shows({1, 2, 3, 4}));
    ASSERT_TRUE(m_cycle->NextCycle());
    EXPECT_TRUE(Shows({5, 6, 7, 8}));
    ASSERT_TRUE(m_cycle->PrevCycle());
    EXPECT_TRUE(Shows({1, 2, 3, 4}));
    ASSERT_TRUE(m_cycle->NextCycle());
    EXPECT_TRUE(Shows({5, 6, 7, 8}));
    ASSERT_TRUE(m_cycle->NextCycle());
    // The page starts at index 8 and wraps: indexes 8, 0, 1, 2 of nine are channels 9, 1, 2, 3.
    // Nothing is left blank as long as there are more streams than windows.
    EXPECT_TRUE(Shows({9, 1, 2, 3}));
    // Two quick steps skip a page, whether or not a pass ran between them.
    ASSERT_TRUE(m_cycle->NextCycle());
    ASSERT_TRUE(m_cycle->NextCycle());
    // From start index 8 the first step leads to 12 mod 9 = 3, channels 4 to 7, and the second to
    // index 7, channels 8, 9, 1, 2.
    EXPECT_TRUE(Shows({8, 9, 1, 2}));
}

TEST_F(CycleTest, ThreeStreamsInFourWindowsShowAllAndStay)
{
    ASSERT_TRUE(m_cycle->SetParams(m_wnds, m_ptrs, First(3), 20));
    ASSERT_TRUE(m_cycle->StartCycle());
    // With fewer streams than windows the list does not wrap, so no camera appears twice and the
    // last window stays idle.
    EXPECT_TRUE(Shows({1, 2, 3, 0}));
    // A step shows the same three again: the page is the whole list.
    ASSERT_TRUE(m_cycle->NextCycle());
    EXPECT_TRUE(Shows({1, 2, 3, 0}));
}
