// Stream players against the simulated recorder: a file list played as one
// time line to its end, seeks into gaps, the mixed player's choice between
// device and NVR, offline sources, a source that sends nothing, and the
// states of pause and stop.
#include "module/Playback/StreamPlayer.h"

#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Playback/PlaybackSite.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "support/TempDb.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

using namespace Corvane;

namespace {

// Any value other than null will do, as a null window is refused by SetParams.
void* const kWindow = reinterpret_cast<void*>(uintptr_t{1});

// Must be declared after the player it watches, so that it unregisters before the player is
// destroyed. Apart from recording states, it checks on each notification that the call arrives on
// the thread the player names as its notifying one.
struct StateLog : CObserver {
    explicit StateLog(CStreamPlayer* p) : player(p) { RegisterWith(p); }
    ~StateLog() override { UnregisterWith(player); }
    void Update() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(player->GetState());
        EXPECT_EQ(player->GetNotifyThreadId(), Kivo_Thread_GetSelfId());
    }
    std::vector<int> Get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    // Get has already released the mutex when the search runs; locking here around that call would
    // deadlock.
    bool Has(int s)
    {
        auto v = Get();
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    CStreamPlayer* player;
    std::mutex mutex;
    std::vector<int> states;
};

// Gives up after ms / 10 rounds of about 10 ms, by default 20 seconds.
bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Reduces the code to its detail, the third number given to CreateErrorCode: 14 for
// CreateErrorCode(3, 0, 14).
uint32_t ErrorOf(const CBaseErrorCode& e) { return e.GetLastDetailCode(); }

// Channel of the last playback request the device library received.
int LastPlayChannel()
{
    // Later entries overwrite earlier ones and failed requests are passed over. The result is -1
    // if no request succeeded. In the mixed tests 1 means the device and 2 the NVR.
    int channel = -1;
    for (const auto& e : OrbNetSim::Journal())
        if (e.call == "ORBNET_PlayBackByTime" && e.ok)
            channel = e.channel;
    return channel;
}

class StreamPlayerTest : public PlaybackSiteTest {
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
        ASSERT_TRUE(CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetVideoFile(m_dir.dir()));
        // Inside a recorded file of channel 1 (the device side) and of
        // channel 2 (the NVR side in the mixed tests).
        const auto one = OrbNetSim::RecordHistory("PB-0001", 1);
        const auto two = OrbNetSim::RecordHistory("PB-0001", 2);
        // One single file must hold the whole range; two files that meet inside it don't count.
        // The end is exclusive, so a file ending exactly at `to` isn't enough.
        auto covers = [](const std::vector<OrbNetSim::RecordFile>& h, int64_t from, int64_t to) {
            for (const auto& f : h)
                if (f.begin <= from && to < f.end)
                    return true;
            return false;
        };
        // Both channels must have recorded the same 600 seconds, since the mixed tests ask either
        // one for the same times. The latest test file ends at m_t0 + 230, which is second 260 of
        // that range.
        for (const auto& f : one)
            if (f.begin > one.front().begin && covers(one, f.begin, f.begin + 600) &&
                covers(two, f.begin, f.begin + 600)) {
                m_t0 = static_cast<int32_t>(f.begin) + 30;
                break;
            }
        ASSERT_NE(m_t0, 0);
    }
    void TearDown() override
    {
        // The time-out is shared by all players, so the short one set for the silent source has to
        // be undone here.
        CStreamPlayer::SetStartTimeout(CStreamPlayer::StartTimeoutMs);
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
        OrbNetSim::ClearStreamProfiles();
        PlaybackSiteTest::TearDown();
    }
    void Priority(int nvrFirst)
    {
        CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetPlaybackPriority(
            static_cast<tagSystemParamData::PlaybackPriority>(nvrFirst));
    }
    // The default -2 stands for the fixture's login, because a member can't be a default argument.
    // It can't be -1, which tests pass to mean an offline device.
    CStreamPlayerParam* Param(int32_t userID = -2)
    {
        return new CStreamPlayerParam(kWindow, userID == -2 ? m_login : userID, 1, 7, 9, "Site", "Gate");
    }
    // Both sides use the same simulated recorder: channel 1 plays the device and channel 2 the
    // NVR, so the channel of a request tells which source was chosen.
    CMixStreamPlayerParam* MixParam(int32_t nvrUserID)
    {
        return new CMixStreamPlayerParam(kWindow, m_login, 1, 7, 9, "Site", "Gate", nvrUserID, 2, false);
    }
    // Offsets are seconds from m_t0, for this helper and for Nvr, so files from both can be
    // compared on one time line.
    std::unique_ptr<CPlaybackFile> Dev(int32_t from, int32_t to)
    {
        return std::make_unique<CDVRContinuousFile>("d", 1000, m_t0 + from, m_t0 + to, 0, false);
    }
    std::unique_ptr<CPlaybackFile> Nvr(int32_t from, int32_t to)
    {
        return std::make_unique<CNVRContinuousFile>("n", 1000, m_t0 + from, m_t0 + to, 0, false, false);
    }

    TempDb m_db;
    TestSupport::TempDir m_dir;
    int32_t m_t0 = 0;
};

} // namespace

TEST_F(StreamPlayerTest, ParametersAreCheckedAndKeptOnlyWhenIdle)
{
    CStreamPlayer player(true);
    EXPECT_FALSE(player.StartPlayback(m_t0));
    EXPECT_EQ(ErrorOf(player), 9u) << "no parameters";
    // Each of the three objects lacks one thing: the window, the channel number, or both keys.
    // They can live on the stack because SetParams refuses them; accepted ones are created with
    // new.
    CStreamPlayerParam noWindow(nullptr, m_login, 1, 7, 9, "Site", "Gate");
    CStreamPlayerParam noChannel(kWindow, m_login, 0xFFFFFFFFu, 7, 9, "Site", "Gate");
    CStreamPlayerParam noKey(kWindow, m_login, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, "Site", "Gate");
    for (CStreamPlayerParam* p : {&noWindow, &noChannel, &noKey}) {
        EXPECT_FALSE(player.SetParams(p));
        EXPECT_EQ(ErrorOf(player), 8u);
    }
    CStreamPlayer unregistered(false);
    // A player built with false takes the parameters that were refused above for having no keys.
    EXPECT_TRUE(unregistered.SetParams(new CStreamPlayerParam(noKey)));
    CStreamPlayer channelOnly(true);
    // One of the two keys is enough: the channel key 7 is there and the camera key is missing.
    EXPECT_TRUE(channelOnly.SetParams(new CStreamPlayerParam(kWindow, m_login, 1, 7, 0xFFFFFFFFu, "Site", "Gate")))
        << "a channel played without a camera files under the channel";

    auto file = Dev(0, 1);
    ASSERT_TRUE(player.SetParams(Param()));
    ASSERT_TRUE(player.SetPlaybackFiles({file.get()}));
    // The files and parameters are valid now, so the refusal is due to the negative time alone.
    EXPECT_FALSE(player.StartPlayback(-1));
    EXPECT_EQ(ErrorOf(player), 8u);
    ASSERT_TRUE(player.StartPlayback(m_t0));
    CStreamPlayerParam later(kWindow, m_login, 1, 7, 9, "Site", "Gate");
    EXPECT_FALSE(player.SetParams(&later));
    EXPECT_EQ(ErrorOf(player), 1u) << "busy";
    EXPECT_FALSE(player.SetPlaybackFiles({}));
    // Disabling ends the running playback and also blocks later starts, with the same detail code
    // as missing parameters.
    player.Disable();
    EXPECT_FALSE(player.IsPlayback());
    EXPECT_FALSE(player.StartPlayback(m_t0));
    EXPECT_EQ(ErrorOf(player), 9u) << "disabled";
}

TEST_F(StreamPlayerTest, ListPlaysThroughItsFilesAndEndsWithSix)
{
    auto a = Dev(0, 1);
    auto b = Dev(3, 4);
    CStreamPlayer player(true);
    StateLog log(&player);
    ASSERT_TRUE(player.SetParams(Param()));
    ASSERT_TRUE(player.SetPlaybackFiles({a.get(), b.get()}));
    // At real time the one-second file is still playing when looked at; at
    // the fast rate it may already be over.
    OrbNetSim::SetPlaybackRate(1);
    ASSERT_TRUE(player.StartPlayback(m_t0));
    EXPECT_EQ(player.GetCurPlayFile(), a.get());
    // Raised only after the current file was checked, so that the rest of the list runs through
    // quickly.
    OrbNetSim::SetPlaybackRate(100);
    player.SetSpeedTo(3);
    ASSERT_TRUE(WaitFor([&] { return log.Has(6); })) << "end of the list";
    EXPECT_FALSE(player.IsPlayback());
    EXPECT_EQ(player.GetCurPlayFile(), nullptr);
    auto states = log.Get();
    // States 10 and 11 come with speed changes and are removed, which leaves the order of start,
    // file change and end to compare.
    states.erase(std::remove_if(states.begin(), states.end(), [](int s) { return s == 10 || s == 11; }),
                 states.end());
    // 1 for the start, 2 for the move to the second file and 6 for the end. The two empty seconds
    // between the files bring no state of their own.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(OrbNetSim::PlaybackStreamCount(), 0);

    // Started again with the same lists.
    OrbNetSim::SetPlaybackRate(1);
    // Reaching the end keeps parameters and files, so no new SetParams is needed. Offset 3 lies in
    // the second file, which is then the first to play.
    ASSERT_TRUE(player.StartPlayback(m_t0 + 3));
    EXPECT_EQ(player.GetCurPlayFile(), b.get());
    player.StopPlayback(false);
    // Read without waiting: StopPlayback must have delivered its state before it returns.
    EXPECT_EQ(log.Get().back(), 5);
}

TEST_F(StreamPlayerTest, SeekIntoAGapPlaysTheNextFileAndPastTheEndStops)
{
    auto a = Dev(0, 30);
    auto b = Dev(100, 130);
    CStreamPlayer player(true);
    StateLog log(&player);
    ASSERT_TRUE(player.SetParams(Param()));
    ASSERT_TRUE(player.SetPlaybackFiles({a.get(), b.get()}));
    ASSERT_TRUE(player.StartPlayback(m_t0 + 10));
    // Offset 50 lies between the end of the first file at 30 and the begin of the second at 100,
    // so the seek moves on to the second.
    ASSERT_TRUE(player.SetPlaybackTime(m_t0 + 50));
    EXPECT_EQ(player.GetCurPlayFile(), b.get());
    EXPECT_EQ(log.Get().back(), 2);
    // The picture time follows only once frames of the new file arrive, so it has to be waited
    // for, unlike the current file and the state.
    ASSERT_TRUE(WaitFor([&] {
        const int32_t osd = player.GetOSDTime();
        return osd >= m_t0 + 100;
    }));
    EXPECT_LE(player.GetOSDTime(), m_t0 + 130) << "from the next file's begin, not the gap";

    // Offset 500 is past the last file's end at 130. The seek fails and also ends the playback
    // that was running.
    EXPECT_FALSE(player.SetPlaybackTime(m_t0 + 500));
    EXPECT_EQ(ErrorOf(player), 16u);
    EXPECT_EQ(log.Get().back(), 7) << "a file was playing";
    EXPECT_FALSE(player.IsPlayback());
}

TEST_F(StreamPlayerTest, PauseStatesAndIdleStop)
{
    auto a = Dev(0, 30);
    CStreamPlayer player(true);
    StateLog log(&player);
    player.StopPlayback(false);
    EXPECT_TRUE(log.Get().empty()) << "idle stop sends nothing";
    ASSERT_TRUE(player.SetParams(Param()));
    ASSERT_TRUE(player.SetPlaybackFiles({a.get()}));
    ASSERT_TRUE(player.StartPlayback(m_t0));
    EXPECT_TRUE(player.Pause(true));
    // Pausing twice succeeds, but the second call sends no state: the list below has a single 8.
    EXPECT_TRUE(player.Pause(true));
    EXPECT_TRUE(player.Pause(false));
    EXPECT_TRUE(player.Fast());
    EXPECT_EQ(player.GetSpeed(), 1);
    EXPECT_TRUE(player.Normal());
    EXPECT_EQ(player.GetSpeed(), 0);
    player.StopPlayback(true);
    // In order: start 1, pause 8, resume 9, faster 10, back to normal speed 13, and 7 for a stop
    // with true. A stop with false gives 5.
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 8, 9, 10, 13, 7}));
}

TEST_F(StreamPlayerTest, OfflineDeviceAndSilentSource)
{
    auto a = Dev(0, 30);
    CStreamPlayer player(true);
    StateLog log(&player);
    ASSERT_TRUE(player.SetParams(Param(-1)));
    ASSERT_TRUE(player.SetPlaybackFiles({a.get()}));
    EXPECT_FALSE(player.StartPlayback(m_t0));
    EXPECT_EQ(ErrorOf(player), 48u);

    // Parameters can be set again because the failed start left the player idle.
    player.SetParams(Param());
    CStreamPlayer::SetStartTimeout(300);
    OrbNetSim::SetPlaybackSilent(true);
    EXPECT_FALSE(player.StartPlayback(m_t0));
    EXPECT_EQ(player.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 14));
    // The single 18 is from the time-out. The offline start before it failed without any
    // notification.
    EXPECT_EQ(log.Get(), (std::vector<int>{18}));
    EXPECT_FALSE(player.IsPlayback());
    EXPECT_EQ(OrbNetSim::PlaybackStreamCount(), 0) << "the silent stream was stopped";

    // A seek that times out ends with 5.
    OrbNetSim::SetPlaybackSilent(false);
    ASSERT_TRUE(player.StartPlayback(m_t0));
    // Switched on after the stream runs, so that just the one opened by the seek gets no data.
    OrbNetSim::SetPlaybackSilent(true);
    EXPECT_FALSE(player.SetPlaybackTime(m_t0 + 10));
    EXPECT_EQ(ErrorOf(player), 14u);
    // The first 18 is from the failed start above, 1 from the good start, then the seek adds 18
    // for its time-out and 5 for the end of the playback.
    EXPECT_EQ(log.Get(), (std::vector<int>{18, 1, 18, 5}));
}

TEST_F(StreamPlayerTest, MixedPlayerPicksTheSourcePerTime)
{
    // Device: [0,30] [200,230]; NVR: [0,30] [100,130].
    auto d1 = Dev(0, 30), d2 = Dev(200, 230);
    auto n1 = Nvr(0, 30), n2 = Nvr(100, 130);
    struct Case {
        int nvrFirst;
        int32_t at;
        bool nvr;
        const char* why;
    };
    // The priority counts only where both sources hold the time. Otherwise the one holding it is
    // used, and in a gap the earlier next file wins: at 50 that is the NVR's 100 against the
    // device's 200, though the device has priority.
    const Case cases[] = {
        {1, 10, true, "both hold the time, NVR first"},
        {0, 10, false, "both hold the time, device first"},
        {0, 50, true, "gap: the NVR's next file begins earlier"},
        {1, 150, false, "gap: only the device has a next file"},
        {1, 210, false, "only the device holds the time"},
    };
    for (const Case& c : cases) {
        Priority(c.nvrFirst);
        // A new player for every case, so the source chosen in one can't influence the next.
        CMixStreamPlayerEx player(true);
        ASSERT_TRUE(player.SetParams(MixParam(m_login)));
        ASSERT_TRUE(player.SetPlaybackFiles({d1.get(), d2.get()}, {n1.get(), n2.get()}));
        ASSERT_TRUE(player.StartPlayback(m_t0 + c.at)) << c.why << " " << player.GetLastErrorCode();
        EXPECT_EQ(player.IsPlayingNVR(), c.nvr) << c.why;
        // Checks the request the recorder received as well as what the player says of itself.
        EXPECT_EQ(LastPlayChannel(), c.nvr ? 2 : 1) << c.why;
        player.StopPlayback(false);
    }

    // Seek within the time line and past both lists.
    Priority(0);
    CMixStreamPlayerEx player(true);
    StateLog log(&player);
    ASSERT_TRUE(player.SetParams(MixParam(m_login)));
    ASSERT_TRUE(player.SetPlaybackFiles({d1.get(), d2.get()}, {n1.get(), n2.get()}));
    ASSERT_TRUE(player.StartPlayback(m_t0));
    ASSERT_TRUE(player.SetPlaybackTime(m_t0 + 110));
    EXPECT_TRUE(player.IsPlayingNVR());
    ASSERT_NE(player.GetCurPlayFile(), nullptr);
    // The list holds this file from offset 100. The current one begins at 110, so it can't be
    // compared by pointer with the list, as the tests of the plain player do.
    EXPECT_EQ(player.GetCurPlayFile()->GetBegTime(), m_t0 + 110) << "a copy from the seek time";
    EXPECT_FALSE(player.SetPlaybackTime(m_t0 + 1000));
    EXPECT_EQ(ErrorOf(player), 16u);
    // The seek to 110 adds the 2 and the failed one the 5, where the plain player ends with 7 in
    // the same situation.
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 2, 5}));
}

TEST_F(StreamPlayerTest, MixedPlayerMovesAcrossSourcesToTheEnd)
{
    Priority(0);
    // The files don't overlap, so the end of the device file must lead to the NVR file whatever
    // the priority is.
    auto d1 = Dev(0, 1);
    auto n1 = Nvr(3, 4);
    CMixStreamPlayerEx player(true);
    StateLog log(&player);
    ASSERT_TRUE(player.SetParams(MixParam(m_login)));
    ASSERT_TRUE(player.SetPlaybackFiles({d1.get()}, {n1.get()}));
    OrbNetSim::SetPlaybackRate(1); // the device file still plays when looked at
    ASSERT_TRUE(player.StartPlayback(m_t0));
    EXPECT_FALSE(player.IsPlayingNVR());
    OrbNetSim::SetPlaybackRate(100);
    player.SetSpeedTo(3);
    ASSERT_TRUE(WaitFor([&] { return log.Has(6); }));
    auto states = log.Get();
    states.erase(std::remove_if(states.begin(), states.end(), [](int s) { return s == 10 || s == 11; }),
                 states.end());
    EXPECT_EQ(states, (std::vector<int>{1, 2, 6}));
    // Read after the end, so this is the last request of the list.
    EXPECT_EQ(LastPlayChannel(), 2) << "the second file came from the NVR";
}

TEST_F(StreamPlayerTest, MixedPlayerWithTheNVROfflineGives49)
{
    auto n1 = Nvr(0, 30);
    CMixStreamPlayerEx player(true);
    ASSERT_TRUE(player.SetParams(MixParam(-1)));
    // With no device files the NVR is the only choice, and its missing login gives 49 instead of
    // the device's 48.
    ASSERT_TRUE(player.SetPlaybackFiles({}, {n1.get()}));
    EXPECT_FALSE(player.StartPlayback(m_t0));
    EXPECT_EQ(ErrorOf(player), 49u);
    EXPECT_FALSE(player.IsPlayback());
}
