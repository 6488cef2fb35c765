// The alarm centre: repeats, finishing on the centre clock, listener filters,
// replay and order, and finishing against concurrent unregistration.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "AlarmTestSupport.h"
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"

using namespace Corvane;
using namespace AlarmTest;

namespace {

// Exercises the singleton alarm centre: a pushed alarm is announced once, repeats only renew its
// last-seen time, and FinishExpired or ClearAlarms ends it. Time comes from m_clock, so expiry is
// tested by setting seconds instead of waiting. Recorders local to a test unregister when its body
// ends, before TearDown clears what is still active, so that clearing does not reach them.
class AlarmCenterTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Center()->ClearAlarms();
        EXPECT_EQ(0u, Center()->ActiveCount());
    }
    static CAlarmCenter* Center() { return CAlarmCenter::Instance(); }
    static void Push(const std::shared_ptr<CAlarmInfo>& p) { Center()->ProcessAlarm({p}); }
    // As a fixture member the clock outlives TearDown, so the default clock returns only after the
    // last alarms are cleared.
    CManualClock m_clock;
};

TEST_F(AlarmCenterTest, RepeatIsAbsorbedAndFinishCountsFromTheLastRepeat)
{
    CRecorder rec;
    Center()->RegisterListener(&rec);
    m_clock.Set(100);
    Push(DiskFull(7, "Gate DVR HDD1"));
    m_clock.Set(103);
    // This is a second object with equal contents: the centre recognises a repeat by its values,
    // not by its address.
    Push(DiskFull(7, "Gate DVR HDD1")); // the same alarm 3 s later
    EXPECT_EQ(std::vector<std::string>{"+1:7:-1:Gate DVR HDD1"}, rec.Events());
    EXPECT_EQ(1u, Center()->ActiveCount());

    m_clock.Set(112); // 10 s after the first, 9 after the repeat
    Center()->FinishExpired();
    EXPECT_EQ(1u, rec.Events().size());
    // 113 - 103 = 10, so an age of exactly ten seconds since the last repeat is enough to finish
    // the alarm.
    m_clock.Set(113);
    Center()->FinishExpired();
    EXPECT_EQ((std::vector<std::string>{"+1:7:-1:Gate DVR HDD1", "-1:7:-1:Gate DVR HDD1"}), rec.Events());
    EXPECT_EQ(0u, Center()->ActiveCount());

    // After finishing, the same alarm is new again.
    Push(DiskFull(7, "Gate DVR HDD1"));
    EXPECT_EQ(3u, rec.Events().size());
}

TEST_F(AlarmCenterTest, SourceOrDetailsMakeADifferentAlarm)
{
    CRecorder rec;
    Center()->RegisterListener(&rec);
    // The four alarms differ from the first in one respect each: the source, a trailing space in
    // the details, and the kind. Details are therefore compared exactly, without trimming.
    Push(DiskFull(7, "a", CAlarmInfo::SourceDevice));
    Push(DiskFull(7, "a", CAlarmInfo::SourceNVR));
    Push(DiskFull(7, "a "));
    Push(Share(CHDDNotFormattedAlarmInfo::Construct(CAlarmInfo::SourceDevice, 7, "a")));
    EXPECT_EQ(4u, rec.Events().size());
    EXPECT_EQ(4u, Center()->ActiveCount());
}

TEST_F(AlarmCenterTest, FinishesOnlyAfterTenWholeSecondsInLastSeenOrder)
{
    CRecorder rec;
    Center()->RegisterListener(&rec);
    m_clock.Set(50);
    Push(DiskFull(1));
    m_clock.Set(52);
    Push(DiskFull(2));
    m_clock.Set(55);
    Push(DiskFull(1)); // refreshes 1: now 2 is the oldest
    // Alarm 2 was last seen at 52 and alarm 1 at 55, so their ages are 9 and 6 and neither
    // finishes.
    m_clock.Set(61);
    Center()->FinishExpired();
    EXPECT_EQ(2u, Center()->ActiveCount());
    // Now the ages are 10 and 7: alarm 2 finishes although alarm 1 was raised first. Alarm 1
    // follows at 65.
    m_clock.Set(62);
    Center()->FinishExpired();
    ASSERT_EQ(3u, rec.Events().size());
    EXPECT_EQ("-1:2:-1:d", rec.Events()[2]);
    m_clock.Set(65);
    Center()->FinishExpired();
    EXPECT_EQ("-1:1:-1:d", rec.Events().back());
}

TEST_F(AlarmCenterTest, ListenerFilterMatrix)
{
    // The three results stand for an alarm on channel 5 of device 9, one on channel 6 of device 7,
    // and a device alarm of 7 that has no channel.
    struct Case {
        unsigned int device, channel;
        bool hearsCh5Dev9, hearsCh6Dev7, hearsDeviceAlarmOf7;
    };
    // A listener limited to a channel never hears device-level alarms: {7, 5} misses the one from
    // its own device 7, yet hears channel 5 on device 9.
    const Case cases[] = {
        {kAny, kAny, true, true, true},
        {7, 5, true, false, false}, // the channel decides, the device is not consulted
        {kAny, 5, true, false, false},
        {7, kAny, false, true, true},
        {8, kAny, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + "/" + std::to_string(c.channel));
        CRecorder rec("", c.device, c.channel);
        Center()->RegisterListener(&rec);
        // Device-level kinds need no resource model; channel keys are
        // checked against it, so channel alarms are fed to the test directly.
        CAlarmInfo* pCh5 = CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, 9, 5, "");
        CAlarmInfo* pCh6 = CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, 7, 6, "");
        CAlarmInfo* pDev = CIllegalAccessAlarmInfo::Construct(CAlarmInfo::SourceDevice, 7, "");
        EXPECT_EQ(c.hearsCh5Dev9, rec.Matches(pCh5));
        EXPECT_EQ(c.hearsCh6Dev7, rec.Matches(pCh6));
        EXPECT_EQ(c.hearsDeviceAlarmOf7, rec.Matches(pDev));
        CAlarmInfo::Destruct(pCh5);
        CAlarmInfo::Destruct(pCh6);
        CAlarmInfo::Destruct(pDev);
        Center()->UnregisterListener(&rec);
    }
}

TEST_F(AlarmCenterTest, NewListenerHearsActiveAlarmsOldestFirstAndLaterListenersComeFirst)
{
    // Both recorders write into this vector, which shows the order of calls between them.
    std::vector<std::string> shared;
    CRecorder first("A", kAny, kAny, &shared);
    Center()->RegisterListener(&first);
    Push(DiskFull(1));
    Push(DiskFull(2));
    Push(DiskFull(3));
    CRecorder late("B", kAny, kAny, &shared);
    // Registering replays the three active alarms to the newcomer alone.
    Center()->RegisterListener(&late);
    EXPECT_EQ((std::vector<std::string>{"+1:1:-1:d", "+1:2:-1:d", "+1:3:-1:d"}), late.Events());
    Center()->RegisterListener(&late); // again: nothing
    EXPECT_EQ(3u, late.Events().size());
    EXPECT_TRUE(late.IsRegistered());

    // Drops the replayed entries, so index 0 below is the first text of alarm 4.
    shared.clear();
    Push(DiskFull(4));
    Center()->ClearAlarms();
    // Two listeners hear alarm 4 begin and four alarms end: 2 + 4 * 2 = 10. B registered later and
    // is called first for each alarm, which leaves A's finish of alarm 4 at index 9.
    ASSERT_EQ(10u, shared.size());
    EXPECT_EQ("B+1:4:-1:d", shared[0]);
    EXPECT_EQ("A+1:4:-1:d", shared[1]);
    EXPECT_EQ("B-1:1:-1:d", shared[2]);
    EXPECT_EQ("A-1:1:-1:d", shared[3]);
    EXPECT_EQ("A-1:4:-1:d", shared[9]);
}

TEST_F(AlarmCenterTest, ClearAlarmsOnNothingDoesNothingAndClearedAlarmsComeBackAsNew)
{
    CRecorder rec;
    Center()->RegisterListener(&rec);
    Center()->ClearAlarms();
    EXPECT_TRUE(rec.Events().empty());
    Push(DiskFull(1));
    Center()->ClearAlarms();
    // The clock has not moved, so this would count as a repeat if clearing had not also forgotten
    // the alarm.
    Push(DiskFull(1));
    EXPECT_EQ((std::vector<std::string>{"+1:1:-1:d", "-1:1:-1:d", "+1:1:-1:d"}), rec.Events());
}

// Blocks in its finish notification until released.
class CBlockingListener : public CAlarmListener
{
public:
    CBlockingListener() : CAlarmListener(kAny, kAny) {}
    void Receive(const CAlarmInfo*) override {}
    void ReceiveFinishAlarm(const CAlarmInfo*) override
    {
        std::unique_lock<std::mutex> lock(m);
        // Set under the lock and before the wait, so a test that sees it knows the notification is
        // still in progress.
        entered = true;
        cv.notify_all();
        // Waiting gives up the mutex, which the test needs to set the flag. The predicate covers
        // early wake-ups.
        cv.wait(lock, [this] { return released; });
        // Counted only after the release, so the number stands for completed notifications.
        ++finished;
    }
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
    std::atomic<int> finished{0};
};

TEST_F(AlarmCenterTest, UnregisterWaitsForAFinishNotificationInProgress)
{
    CBlockingListener blocking;
    CRecorder other;
    Center()->RegisterListener(&blocking);
    Center()->RegisterListener(&other);
    Push(DiskFull(1));
    // Clearing blocks inside the listener until the release below, so it needs a thread of its
    // own.
    std::thread clearer([] { Center()->ClearAlarms(); });
    {
        std::unique_lock<std::mutex> lock(blocking.m);
        blocking.cv.wait(lock, [&] { return blocking.entered; });
    }
    // The finish walk is running without the centre lock: new alarms and
    // registrations go on meanwhile.
    CRecorder newcomer;
    // If the finish walk held the centre lock, this call would hang, as the release only comes
    // later.
    Center()->RegisterListener(&newcomer);
    std::atomic<bool> unregistered{false};
    std::thread leaver([&] {
        Center()->UnregisterListener(&blocking);
        unregistered = true;
    });
    // Gives the other thread time to return too early. A slow machine cannot make the next check
    // fail, only make it less strict.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The owner may destroy a listener as soon as UnregisterListener returns, so it has to wait
    // for a call still running inside it.
    EXPECT_FALSE(unregistered.load()); // may not return while the call runs
    {
        std::lock_guard<std::mutex> lock(blocking.m);
        blocking.released = true;
    }
    blocking.cv.notify_all();
    leaver.join();
    clearer.join();
    EXPECT_TRUE(unregistered.load());
    EXPECT_EQ(1, blocking.finished.load());
    EXPECT_FALSE(blocking.IsRegistered());
    EXPECT_EQ((std::vector<std::string>{"+1:1:-1:d", "-1:1:-1:d"}), other.Events());
    Center()->UnregisterListener(&newcomer);
}

TEST_F(AlarmCenterTest, ChannelAlarmsNeedAKnownChannelPlacedInAGroup)
{
    TestSite::ResourceSite site;
    const unsigned int uiLobby = site.AddDevice("Lobby", 2);
    site.Start();
    CHandle<CChannel> hGrouped = TestSite::ResourceSite::Channel(uiLobby, 0);
    CHandle<CChannel> hLoose = TestSite::ResourceSite::Channel(uiLobby, 1);
    CHandle<CGroup> hGroup = TestSite::ResourceSite::Groups()->CreateGroup("Hall");
    // Creating a stream is what places the channel in the group. hLoose gets none and stays
    // outside.
    ASSERT_FALSE(hGroup->CreateStream(hGrouped, 0).IsEmpty());

    CRecorder rec;
    Center()->RegisterListener(&rec);
    // Only the first of the four channel alarms passes. The others fail on a channel without a
    // group, an unknown channel, and a known channel under an unknown device.
    Push(Share(CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, uiLobby, hGrouped->GetLSH(), "in")));
    Push(Share(CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, uiLobby, hLoose->GetLSH(), "loose")));
    Push(Share(CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, uiLobby, 99999, "no channel")));
    Push(Share(CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, 4242, hGrouped->GetLSH(), "no dev")));
    Push(DiskFull(4242, "unknown device")); // device-level: no lookup
    ASSERT_EQ(2u, rec.Events().size());
    EXPECT_EQ("+3:" + std::to_string(uiLobby) + ":" + std::to_string(hGrouped->GetLSH()) + ":in", rec.Events()[0]);
    EXPECT_EQ("+1:4242:-1:unknown device", rec.Events()[1]);
    // Done here and not left to TearDown, because the local site is already gone by then.
    Center()->ClearAlarms();
    Center()->UnregisterListener(&rec);
}

TEST_F(AlarmCenterTest, CentreThreadFinishesOnItsOwnAndCloseKeepsActiveAlarms)
{
    CRecorder rec;
    Center()->RegisterListener(&rec);
    m_clock.Set(10);
    Push(DiskFull(1));
    ASSERT_TRUE(Center()->StartCenter());
    EXPECT_FALSE(Center()->StartCenter());
    // The alarm is now 20 - 10 = 10 seconds old by the manual clock. The centre thread still
    // checks in real time, so the loop below polls for up to about four seconds.
    m_clock.Set(20);
    for (int i = 0; i < 400 && rec.Events().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(2u, rec.Events().size());
    // Stamped at 20 with the clock standing still, so the thread cannot expire it. After Close it
    // must still be active, and the three events are new, finished, new.
    Push(DiskFull(2));
    Center()->Close();
    EXPECT_EQ(1u, Center()->ActiveCount());
    EXPECT_EQ(3u, rec.Events().size());
}

} // namespace
