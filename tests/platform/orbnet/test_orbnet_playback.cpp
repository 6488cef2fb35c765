// Recordings of the simulated devices through the library: search status
// codes and paging, and playback with pause, position and stop.
#include "platform/orbnet/OrbNetPlayback.h"
#include "platform/orbnet/OrbNetSimPlayback.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "platform/orbnet/SiteFixture.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

// SetUp replaces the base version with its own site and start, whereas TearDown still ends in the
// base one.
class OrbNetPlaybackTest : public OrbNetTest {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC0", 1);
        // The new TZ value takes effect through tzset; local time then agrees with T, which
        // converts in UTC.
        tzset();
        const std::string site = R"({"devices": [{"serial": "PB-1", "typeCode": 2201, "address": "192.0.2.10",
            "user": "admin", "password": "secret1", "analog": [{"name": "A", "recording": true}, "B"]}]})";
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(site, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        OrbNetSim::ResetRecordings();
        OrbNetSim::SetRecordWindow(2, m_end);
        OrbNetSim::VideoProfile p;
        p.width = 176;
        p.height = 144;
        OrbNetSim::SetStreamProfile(0, p);
        m_login = Login();
        ASSERT_GE(m_login, 0);
    }
    void TearDown() override
    {
        OrbNetSim::ClearStreamProfiles();
        OrbNetSim::ResetRecordings();
        OrbNetTest::TearDown();
    }
    static ORBNET_TIME T(int64_t s)
    {
        const time_t v = static_cast<time_t>(s);
        std::tm tm{};
        gmtime_r(&v, &tm);
        // tm_year counts from 1900 and tm_mon from 0, so March 2026 arrives as 126 and 2 and
        // becomes 2026 and 3.
        return ORBNET_TIME{static_cast<uint32_t>(tm.tm_year + 1900), static_cast<uint32_t>(tm.tm_mon + 1),
                           static_cast<uint32_t>(tm.tm_mday), static_cast<uint32_t>(tm.tm_hour),
                           static_cast<uint32_t>(tm.tm_min), static_cast<uint32_t>(tm.tm_sec)};
    }

    const int64_t m_end = 1774958400;   // 2026-03-31 12:00 UTC
    int m_login = -1;
};

// Atomic because the count rises while the test thread sleeps, so the callback runs on another
// thread.
std::atomic<int> g_blocks{0};
void Count(int, uint32_t type, uint8_t*, uint32_t, void*)
{
    if (type == ORBNET_STREAMDATA)
        ++g_blocks;
}

} // namespace

TEST_F(OrbNetPlaybackTest, SearchAnswersBusyThenResultsThenNoMore)
{
    // Pages of five files after two busy answers, which gives the sequence below: busy twice, five
    // files, then no more.
    OrbNetSim::SetSearchPaging(5, 2);
    ORBNET_FILECOND cond{};
    cond.lChannel = 1;
    cond.dwFileType = 255;
    cond.dwIsLocked = 255;
    cond.struStartTime = T(m_end - 86400);
    cond.struStopTime = T(m_end);
    const int h = ORBNET_FindFile_V30(m_login, &cond);
    ASSERT_GE(h, 0);
    ORBNET_FINDDATA_V30 data{};
    EXPECT_EQ(ORBNET_FindNextFile_V30(h, &data), ORBNET_ISFINDING);
    EXPECT_EQ(ORBNET_FindNextFile_V30(h, &data), ORBNET_ISFINDING);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(ORBNET_FindNextFile_V30(h, &data), ORBNET_FILE_SUCCESS);
        EXPECT_EQ(data.sFileName[0], 'c');
    }
    EXPECT_EQ(ORBNET_FindNextFile_V30(h, &data), ORBNET_NOMOREFILE) << "the page is cut at its size";
    EXPECT_TRUE(ORBNET_FindClose_V30(h));
    EXPECT_EQ(ORBNET_FindNextFile_V30(h, &data), ORBNET_FILE_EXCEPTION);

    cond.lChannel = 2;   // does not record
    const int none = ORBNET_FindFile_V30(m_login, &cond);
    ASSERT_GE(none, 0);
    // The new setting has no busy answers, but the search already open must still give its two. It
    // then ends in NOFIND, not NOMOREFILE, because it never had a result.
    OrbNetSim::SetSearchPaging(5, 0);
    EXPECT_EQ(ORBNET_FindNextFile_V30(none, &data), ORBNET_ISFINDING) << "set when it was opened";
    EXPECT_EQ(ORBNET_FindNextFile_V30(none, &data), ORBNET_ISFINDING);
    EXPECT_EQ(ORBNET_FindNextFile_V30(none, &data), ORBNET_FILE_NOFIND);
    ORBNET_FindClose_V30(none);
    // The site has two channels, so channel 9 is refused when the search is opened, not when it is
    // read.
    cond.lChannel = 9;
    EXPECT_EQ(ORBNET_FindFile_V30(m_login, &cond), -1);
    EXPECT_EQ(ORBNET_GetLastError(), static_cast<uint32_t>(ORBNET_CHANNEL_ERROR));
}

TEST_F(OrbNetPlaybackTest, PlaybackFlowsOnlyAfterStartAndNotWhilePaused)
{
    const auto history = OrbNetSim::RecordHistory("PB-1", 1);
    ASSERT_FALSE(history.empty());
    const ORBNET_TIME b = T(history.back().begin), e = T(history.back().end);
    const int h = ORBNET_PlayBackByTime(m_login, 1, &b, &e, nullptr);
    ASSERT_GE(h, 0);
    // The counter is global, so it is cleared before the callback can add to it.
    g_blocks = 0;
    ASSERT_TRUE(ORBNET_SetPlayDataCallBack(h, &Count, nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g_blocks.load(), 0) << "not started";
    ASSERT_TRUE(ORBNET_PlayBackControl(h, ORBNET_PLAYSTART, 0, nullptr));
    // Waits at most 500 * 10 ms = 5 s and stops as soon as three blocks have arrived.
    for (int i = 0; i < 500 && g_blocks.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(g_blocks.load(), 3);
    ASSERT_TRUE(ORBNET_PlayBackControl_V40(h, ORBNET_PLAYPAUSE, nullptr, 0, nullptr, nullptr));
    // Blocks already on their way may still land just after the pause, so the count is taken after
    // a short wait and must then hold for 200 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int paused = g_blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(g_blocks.load(), paused);
    // Starts outside the accepted range, so a call that leaves it unwritten fails the check below
    // 100.
    uint32_t pos = 999;
    ASSERT_TRUE(ORBNET_PlayBackControl_V40(h, ORBNET_PLAYGETPOS, nullptr, 0, &pos, nullptr));
    EXPECT_LT(pos, 100u);
    const uint32_t speed = 256;
    // The value goes in by pointer together with its size, 4 bytes for a uint32_t.
    ASSERT_TRUE(ORBNET_PlayBackControl_V40(h, ORBNET_PLAYSETSPEED, &speed, 4, nullptr, nullptr));
    EXPECT_EQ(OrbNetSim::PlaybackSpeedLimit(h), 256);
    EXPECT_TRUE(ORBNET_StopPlayBack(h));
    EXPECT_EQ(OrbNetSim::PlaybackStreamCount(), 0);
    EXPECT_FALSE(ORBNET_StopPlayBack(h));

    // Nothing recorded in the span.
    const ORBNET_TIME ob = T(m_end - 10 * 86400), oe = T(m_end - 9 * 86400);
    // The span lies ten to nine days before the end of the recordings, and opening it fails at
    // once with 33.
    EXPECT_EQ(ORBNET_PlayBackByTime(m_login, 1, &ob, &oe, nullptr), -1);
    EXPECT_EQ(ORBNET_GetLastError(), 33u);
    ORBNET_RECORD_LABEL label{};
    label.dwSize = sizeof label;
    char id[64];
    EXPECT_FALSE(ORBNET_InsertRecordLabel(h, &label, id)) << "the handle is gone";
}
