// Event playback on a simulated recorder whose alarm input records cameras
// 1 and 3: event searches per channel and per alarm input, slot assignment
// errors, windows kept in step, and the device logging out.
#include "module/Playback/PlaybackEvent.h"

#include "module/Playback/RemoteSite.h"

#include <algorithm>

using namespace Corvane;
using namespace RemoteTest;

namespace {

// "Door" is linked to channels 1 and 3 but not to 2. A search on it therefore lists two of the
// three cameras, and channel 2 serves the tests as a channel that exists on the device yet has no
// events.
const char* kEventSite = R"({
  "devices": [
    { "serial": "EVT-1", "name": "Recorder", "typeCode": 2201, "address": "10.0.0.1", "port": 8000,
      "user": "admin", "password": "Passw0rd",
      "analog": [{"name": "Camera01", "recording": true}, {"name": "Camera02", "recording": true},
                 {"name": "Camera03", "recording": true}],
      "alarmInputs": [{"name": "Door", "channels": [1, 3]}] }
  ]
})";

class PlaybackEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Standard time is UTC+1 and summer time starts on the last Sunday of March, which in 2026
        // is the 29th. The searched range begins on that day, which has 23 hours, so the tests run
        // across the change of clocks.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // setenv changes just the environment; tzset makes the C library take the new zone over,
        // which localtime_r is not required to do by itself.
        tzset();
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        OrbNetSim::VideoProfile p;
        p.width = 176;
        p.height = 144;
        p.keyInterval = 25;
        OrbNetSim::SetStreamProfile(0, p);
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kEventSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        // Recordings and stream profiles belong to the simulator, not to the fixture. They are
        // reset here against leftovers of an earlier test and once more in TearDown for the next
        // one.
        OrbNetSim::ResetRecordings();
        // The second argument is the same moment as m_end below; change the two together.
        OrbNetSim::SetRecordWindow(3, LocalTime(2026, 3, 31, 12));
        OrbNetSim::SetPlaybackRate(100);
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        ASSERT_TRUE(CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetVideoFile(m_video.path() + "/"));
        m_uDevice = m_site.AddDevice("Recorder", 3);
        m_site.Start();
        m_hDevice = ResourceSite::Device(m_uDevice);
        ASSERT_FALSE(m_hDevice.IsEmpty());
        // The start of the site may already have logged the device in, so Login is called only
        // when that has not happened. The assertion after it covers both ways.
        if (!m_hDevice->IsLogin())
            m_hDevice->Login();
        ASSERT_TRUE(m_hDevice->IsLogin());
        m_begin = LocalTime(2026, 3, 29, 0);
        m_end = LocalTime(2026, 3, 31, 12);
    }
    // Takes the layers down in the reverse order of SetUp: first the fixture's own device handle,
    // then the site, the system manager and the library beneath them.
    void TearDown() override
    {
        m_hDevice = CHandle<CDevice>();
        m_site.Stop();
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
        ORBNET_Cleanup();
        OrbNetSim::ResetRecordings();
        OrbNetSim::ClearStreamProfiles();
    }
    // The index counts from 0, while the results in m_mapChannelFiles are keyed by channel number
    // from 1: Channel(0) is looked up as m_mapChannelFiles[1].
    CHandle<CChannel> Channel(int index) { return ResourceSite::Channel(m_uDevice, static_cast<unsigned long>(index)); }
    // Gives an empty handle when the device reports no alarm input, instead of calling front() on
    // an empty vector.
    CHandle<CAlarmIn> Door()
    {
        std::vector<CHandle<CAlarmIn>> inputs;
        m_hDevice->GetAlarmIns(inputs);
        return inputs.empty() ? CHandle<CAlarmIn>() : inputs.front();
    }
    // Builds the expected list from the simulator's own history, independent of the session under
    // test. An event ending exactly at m_begin is left out, while one beginning exactly at m_end
    // is kept. The tests pass 1 for motion and 2 for alarm input events.
    std::vector<OrbNetSim::RecordFile> Files(int channel, int type)
    {
        std::vector<OrbNetSim::RecordFile> out;
        for (const auto& f : OrbNetSim::RecordHistory("EVT-1", channel))
            if (f.type == type && f.end > m_begin && f.begin <= m_end)
                out.push_back(f);
        return out;
    }

    TestSupport::TempDir m_cache{"event_cache_"};
    TestSupport::TempDir m_video{"event_video_"};
    ResourceSite m_site;
    unsigned int m_uDevice = 0;
    CHandle<CDevice> m_hDevice;
    int32_t m_begin = 0;
    int32_t m_end = 0;
};

} // namespace

TEST_F(PlaybackEventTest, ChannelSearchListsMotionEventsAndCutsAtTheRangeBegin)
{
    CPlaybackEvent session;
    const auto motion = Files(1, 1);
    ASSERT_FALSE(motion.empty());
    ASSERT_TRUE(session.FindEventFiles(Channel(0), m_begin, m_end));
    // The sizes must match before front() is read: motion is known not to be empty, so equal sizes
    // prove that the list has a first element.
    ASSERT_EQ(session.m_mapChannelFiles[1].size(), motion.size());
    EXPECT_EQ(session.m_mapChannelFiles[1].front()->GetBegTime(), motion.front().begin);

    // An event that began before the range starts at the range's begin.
    const int32_t from = static_cast<int32_t>(motion.front().begin) + 5;
    // The new search replaces the first one's results. An event from B to E, searched from B + 5,
    // comes back as B + 5 to E: the begin is cut and the end stays.
    ASSERT_TRUE(session.FindEventFiles(Channel(0), from, m_end));
    EXPECT_EQ(session.m_mapChannelFiles[1].front()->GetBegTime(), from);
    EXPECT_EQ(session.m_mapChannelFiles[1].front()->GetEndTime(), motion.front().end);

    // A zero channel is refused without an error; a disabled one with 19.
    session.ClearLastErrorCode();
    Channel(1)->SetChannelType(CChannel::CHANNEL_ZERO);
    EXPECT_FALSE(session.FindEventFiles(Channel(1), m_begin, m_end));
    // Zero can be told from a leftover code only because the error was cleared before the call.
    EXPECT_EQ(session.GetLastErrorCode(), 0u);
    Channel(2)->Disable();
    EXPECT_FALSE(session.FindEventFiles(Channel(2), m_begin, m_end));
    EXPECT_EQ(session.GetLastDetailCode(), 19u);
}

TEST_F(PlaybackEventTest, FailedSearchGivesTheLibraryError)
{
    CPlaybackEvent session;
    // Leaves results behind for the failing search to drop; on a fresh session the check for an
    // empty map would prove nothing.
    ASSERT_TRUE(session.FindEventFiles(Channel(0), m_begin, m_end));
    OrbNetSim::FailCall("ORBNET_FindFileByEvent", 1, 7);
    EXPECT_FALSE(session.FindEventFiles(Channel(0), m_begin, m_end));
    // The injected 7 comes back as the last part of the code. The middle part is 1 for an error of
    // the library, while the session's own refusals in SlotAssignmentErrors carry 0.
    EXPECT_EQ(session.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 1, 7));
    EXPECT_TRUE(session.m_mapChannelFiles.empty()) << "the previous results are gone";
    // The checks since FailCall are all EXPECTs, which do not leave the test, so the fault is
    // removed even when one of them fails.
    OrbNetSim::ClearFaults();
}

TEST_F(PlaybackEventTest, AlarmInputEventIsListedUnderEachLinkedChannel)
{
    CPlaybackEvent session;
    const auto alarms = Files(1, 2);
    ASSERT_FALSE(alarms.empty());
    ASSERT_FALSE(Door().IsEmpty());
    ASSERT_TRUE(session.FindEventFiles(Door(), m_begin, m_end));
    // Events are counted once, not once per channel: four alarms listed under two channels still
    // give 4, not 8.
    EXPECT_EQ(session.GetEventFileCount(), alarms.size());
    ASSERT_EQ(session.m_mapChannelFiles.size(), 2u);
    // The lists hold pointers, so equality means that both channels refer to the same file objects
    // and not to equal copies.
    EXPECT_EQ(session.m_mapChannelFiles[1], session.m_mapChannelFiles[3]) << "the same files under both";
    EXPECT_TRUE(session.CheckIndexes({1, 3}));
    EXPECT_FALSE(session.CheckIndexes({2}));
}

TEST_F(PlaybackEventTest, SlotAssignmentErrors)
{
    CPlaybackEvent session;
    void* w = kWindow;
    EXPECT_FALSE(session.SetPlayChannels({1}, {w}, {"a"}, "g")) << "nothing searched";
    EXPECT_EQ(session.GetLastDetailCode(), 0u);
    ASSERT_TRUE(session.FindEventFiles(Door(), m_begin, m_end));
    struct Case {
        std::vector<int> channels;
        std::vector<void*> windows;
        std::vector<std::string> names;
        const char* why;
    };
    // Each row breaks a single rule. The first has lists of equal length and channels with events,
    // so just the number of slots is wrong; the third names channel 2, which the Door search did
    // not list.
    const Case cases[] = {
        {{1, 3, 1, 3, 1}, {w, w, w, w, w}, {"a", "b", "c", "d", "e"}, "five slots"},
        {{1, 3}, {w}, {"a", "b"}, "lists of different lengths"},
        {{1, 2}, {w, w}, {"a", "b"}, "a channel without events"},
    };
    for (const Case& c : cases) {
        // A planted code shows that the expected one was set by this very call and is not left
        // over from the previous row.
        session.SetLastErrorCode(1);
        EXPECT_FALSE(session.SetPlayChannels(c.channels, c.windows, c.names, "g")) << c.why;
        EXPECT_EQ(session.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 0)) << c.why;
    }
    EXPECT_TRUE(session.SetPlayChannels({1, 3}, {w, w}, {"a", "b"}, "g"));
    // Slots count from 0, so two channels fill slots 0 and 1. Index 2 is out of range here and in
    // the StartClips and SwitchChannel calls below.
    EXPECT_NE(session.GetStreamDownloader(1), nullptr);
    EXPECT_EQ(session.GetStreamDownloader(2), nullptr);
    EXPECT_FALSE(session.StartClips(2));
    EXPECT_EQ(session.GetLastDetailCode(), 0u);
    EXPECT_FALSE(session.SwitchChannel(2, 1, "x"));
    EXPECT_FALSE(session.SwitchChannel(0, 9, "x")) << "no such channel on the device";
    EXPECT_FALSE(session.Pause(true)) << "not started";
    EXPECT_FALSE(session.Normal());
}

TEST_F(PlaybackEventTest, WindowsPlayInStepAndStopWhenTheDeviceLogsOut)
{
    CPlaybackEvent session;
    ASSERT_TRUE(session.FindEventFiles(Door(), m_begin, m_end));
    ASSERT_TRUE(session.SetPlayChannels({1, 3}, {kWindow, kWindow}, {"a", "b"}, "g"));
    // Both channels list the same alarm files, so this begin time is one at which both slots have
    // something to play.
    const int32_t t = session.m_mapChannelFiles[1].front()->GetBegTime();
    ASSERT_TRUE(session.StartPlayback(t)) << session.GetLastErrorCode();
    EXPECT_TRUE(session.IsStarted());
    EXPECT_EQ(session.GetCurFileBegTime(), t);
    // A search drops the previous results, and the slots are playing from them; Clear is refused
    // in the same state.
    EXPECT_FALSE(session.FindEventFiles(Door(), m_begin, m_end)) << "refused while started";
    EXPECT_EQ(session.GetLastDetailCode(), 0u);
    EXPECT_FALSE(session.Clear());

    // Slot 1 jumps ahead within the same event (an event's stream starts
    // 30 s before the time asked for): the next cycle pauses it.
    CStreamPlayer* ahead = session.GetStreamPlayer(1);
    // The displayed time is -1 until there is a picture. Without this wait the next line would ask
    // for -1 + 45 = 44, a time far outside the event.
    ASSERT_TRUE(WaitFor([&] { return session.GetStreamPlayer(0)->GetOSDTime() != -1; }));
    // With slot 0 at 1000 the request is 1045 and the stream starts at 1015, about 15 s ahead. An
    // offset of 30 or less would give slot 1 no lead.
    ASSERT_TRUE(ahead->SetPlaybackTime(session.GetStreamPlayer(0)->GetOSDTime() + 45));
    // The pause is made by a later cycle of the session and not by SetPlaybackTime itself, so it
    // has to be polled for.
    ASSERT_TRUE(WaitFor([&] { return ahead->Decoder().IsPaused(); }, 5000));
    EXPECT_FALSE(session.GetStreamPlayer(0)->Decoder().IsPaused());

    // No camera stands behind a slot: its snapshot is filed under the channel.
    ASSERT_TRUE(CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetCaptureFile(m_video.path() + "/capture/"));
    ASSERT_TRUE(session.GetStreamPlayer(0)->Snapshot()) << session.GetStreamPlayer(0)->GetLastErrorCode();
    const tagSnapshotFileData& snap = session.GetStreamPlayer(0)->GetLastSnapshot();
    // The channel's key is looked up by its number, so the check does not depend on the order in
    // which the device lists its channels.
    unsigned int uChannel1 = 0;
    for (int i = 0; i < 3; ++i)
        if (Channel(i)->GetChannelData().ChannelNo == 1)
            uChannel1 = Channel(i)->GetLSH();
    EXPECT_EQ(snap.ChannelLSH, uChannel1);
    EXPECT_EQ(snap.StreamLSH, 0xFFFFFFFFu);

    // A common pause and its release.
    EXPECT_TRUE(session.Pause(true));
    EXPECT_TRUE(session.IsCommonPause());
    EXPECT_TRUE(session.Normal());
    EXPECT_FALSE(session.IsCommonPause());

    // The checks follow without a wait, so the session has to stop its players before Logout
    // returns.
    m_hDevice->Logout();
    EXPECT_FALSE(session.IsStarted());
    EXPECT_FALSE(session.GetStreamPlayer(0)->IsPlayback());
    EXPECT_FALSE(session.GetStreamPlayer(1)->IsPlayback());
    EXPECT_FALSE(session.StartPlayback(t)) << "the players were disabled";
}

TEST_F(PlaybackEventTest, SwitchedSlotJoinsTheOthersOnTheirEvent)
{
    CPlaybackEvent session;
    ASSERT_TRUE(session.FindEventFiles(Door(), m_begin, m_end));
    ASSERT_TRUE(session.SetPlayChannels({1, 3}, {kWindow, kWindow}, {"a", "b"}, "g"));
    ASSERT_GE(session.m_mapChannelFiles[1].size(), 2u);
    // The second event is chosen on purpose: a switched slot that simply began with the first file
    // in its list would show another begin time and fail the check below.
    const int32_t t = session.m_mapChannelFiles[1][1]->GetBegTime();
    ASSERT_TRUE(session.StartPlayback(t));
    ASSERT_TRUE(WaitFor([&] { return session.GetOSDTime() != -1; }));

    // Moves slot 1 from channel 3 to channel 1. The call takes no time, so the slot has to get its
    // event from the one still playing.
    ASSERT_TRUE(session.SwitchChannel(1, 1, "again")) << session.GetLastErrorCode();
    // The pointer is read again after the next, failing switch, so a switch must keep the slot's
    // player object alive.
    CStreamPlayer* switched = session.GetStreamPlayer(1);
    EXPECT_TRUE(switched->IsPlayback());
    ASSERT_NE(switched->GetCurPlayFile(), nullptr);
    EXPECT_EQ(switched->GetCurPlayFile()->GetBegTime(), t) << "the others' event";

    // A channel without events has nothing to join.
    EXPECT_FALSE(session.SwitchChannel(1, 2, "none"));
    EXPECT_EQ(session.GetLastDetailCode(), 6u);
    EXPECT_FALSE(switched->IsPlayback());
    // Looking a channel up with operator[] would insert an empty list under 2, which is what this
    // check guards against.
    EXPECT_FALSE(session.CheckIndexes({2})) << "the channel map is left as found";
    session.StopPlayback();
    EXPECT_FALSE(session.IsStarted());
}
