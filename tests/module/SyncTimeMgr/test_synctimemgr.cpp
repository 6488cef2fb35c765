// The daily device time synchronisation with a replaceable clock.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/LogCapture.h"
#include "module/SyncTimeMgr/SyncTimeMgr.h"

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

// Checks the daily synchronisation by giving the manager a clock that stands at a chosen local
// time. Two tests call PollOnce themselves and one lets the manager's own thread do the work; a
// last one covers the parsing of the time text. The fixture starts a site with one device and sets
// the daily time to 10:00:00, while RunWatcher records the state at each notification. The
// managers are process-wide singletons, so the fixture undoes its settings after each test.
long LocalTime(int iDay, int iHour, int iMin, int iSec) {
    struct tm t = {};
    // Years count from 1900 and months from 0, so day 3 means 3 January 2027.
    t.tm_year = 127;
    t.tm_mon = 0;
    t.tm_mday = iDay;
    t.tm_hour = iHour;
    t.tm_min = iMin;
    t.tm_sec = iSec;
    // A negative value leaves it to mktime to decide whether summer time applies.
    t.tm_isdst = -1;
    return static_cast<long>(mktime(&t));
}

class RunWatcher : public CObserver {
public:
    explicit RunWatcher(CSyncTimeMgr* pMgr) : m_pMgr(pMgr) { RegisterWith(pMgr); }
    // Unregistering comes before the members are destroyed, so no Update can be sent to a dead
    // mutex.
    ~RunWatcher() override { UnregisterWith(m_pMgr); }
    void Update() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vCodes.push_back(m_pMgr->GetState());
        m_uFailed = m_pMgr->GetLastFailDeviceDatas().size();
        m_cv.notify_all();
    }
    bool WaitForRun() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a run that finished before the wait began as well as spurious
        // wake-ups; after 10 seconds without a run the result is false.
        return m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return !m_vCodes.empty(); });
    }
    std::vector<int> Codes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vCodes;
    }

    // Read without the mutex, so look at it only when no run can be in progress.
    size_t m_uFailed = 0;

private:
    CSyncTimeMgr* m_pMgr;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int> m_vCodes;
};

class SyncTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_site.AddDevice("Lobby", 1);
        m_site.Start();
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        ASSERT_TRUE(Cfg()->SetSyncTime("10:00:00"));
    }
    void TearDown() override {
        // The manager is shut down before its clock is taken away, and both happen while the
        // fixture lives, because the clock function reads m_lNow through it.
        Mgr()->UninitSyncTimeMgr();
        Mgr()->SetClock(nullptr);
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
    }
    static CSyncTimeMgr* Mgr() { return CSingleton<CSyncTimeMgr>::Instance(); }
    static CSystemCfg* Cfg() { return CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg(); }

    void SetNow(long lNow) {
        m_lNow = lNow;
        // The clock reads m_lNow at each call and nothing locks it, so set the time before the
        // thread starts.
        Mgr()->SetClock([this] { return m_lNow; });
    }

    ResourceSite m_site;
    long m_lNow = 0;
};

TEST_F(SyncTimeTest, RunsOnceADayAtOrAfterTheConfiguredTime) {
    RunWatcher watcher(Mgr());
    SetNow(LocalTime(3, 9, 59, 59));
    EXPECT_FALSE(Mgr()->PollOnce());
    SetNow(LocalTime(3, 10, 0, 0));
    EXPECT_TRUE(Mgr()->PollOnce());
    SetNow(LocalTime(3, 10, 0, 1));
    EXPECT_FALSE(Mgr()->PollOnce());
    SetNow(LocalTime(3, 23, 0, 0));
    EXPECT_FALSE(Mgr()->PollOnce());
    EXPECT_EQ(watcher.Codes(), (std::vector<int>{1}));

    // The next day's pass comes two seconds late: the day is not lost.
    SetNow(LocalTime(4, 10, 0, 2));
    EXPECT_TRUE(Mgr()->PollOnce());
    EXPECT_EQ(watcher.Codes().size(), 2u);

    // A later time set after today's run waits for tomorrow.
    ASSERT_TRUE(Cfg()->SetSyncTime("18:00:00"));
    SetNow(LocalTime(4, 18, 0, 0));
    // The run at 10:00:02 already used up day 4, so the new time first counts on day 5.
    EXPECT_FALSE(Mgr()->PollOnce());
    SetNow(LocalTime(5, 18, 0, 0));
    EXPECT_TRUE(Mgr()->PollOnce());
}

TEST_F(SyncTimeTest, DeviceThatCannotBeSetLandsInTheFailedList) {
    RunWatcher watcher(Mgr());
    // A day no other test uses, since the manager is shared; 10:30 is past the configured 10:00,
    // so a run is due.
    SetNow(LocalTime(10, 10, 30, 0));
    ASSERT_TRUE(Mgr()->PollOnce());
    const std::vector<tagDeviceData> vFail = Mgr()->GetLastFailDeviceDatas();
    ASSERT_EQ(vFail.size(), 1u) << "the device is not logged in";
    EXPECT_STREQ(vFail[0].Name, "Lobby");
    EXPECT_TRUE(Mgr()->GetLastSuccDeviceDatas().empty());
    EXPECT_EQ(watcher.m_uFailed, 1u) << "observers may read the lists";
}

TEST_F(SyncTimeTest, ThreadRunsOnlyWhenSwitchedOn) {
    CLogCapture log;
    ASSERT_FALSE(Cfg()->IsAutoSyncTime());
    Mgr()->InitSyncTimeMgr();
    EXPECT_FALSE(Mgr()->IsRunning());

    RunWatcher watcher(Mgr());
    // 11:00 is already past the configured time, so the thread has a run due as soon as it starts.
    SetNow(LocalTime(20, 11, 0, 0));
    Cfg()->SetIsAutoSyncTime(true);
    Mgr()->InitSyncTimeMgr();
    EXPECT_TRUE(Mgr()->IsRunning());
    EXPECT_TRUE(watcher.WaitForRun());
    Mgr()->StopSyncTime();
    EXPECT_FALSE(Mgr()->IsRunning());
    EXPECT_EQ(watcher.Codes(), (std::vector<int>{1}));
    // The clock has not moved, so this start is there for its log lines.
    EXPECT_TRUE(Mgr()->StartSyncTime());
    Mgr()->StopSyncTime();
    // Two runs of the thread, each with its start and end line (words in GBK).
    const std::string strLog = log.Text();
    // Two and not three: the first InitSyncTimeMgr came with the switch off and started no thread.
    EXPECT_EQ(CLogCapture::Count(strLog, "[qz][CCheckTimeMgr::InitInstance]\xbf\xaa\xca\xbc\xcf\xdf\xb3\xcc"), 2);
    EXPECT_EQ(CLogCapture::Count(strLog, "[qz][CCheckTimeMgr::ExitInstance]\xbd\xe1\xca\xf8\xcf\xdf\xb3\xcc"), 2);
}

TEST(SyncTimeText, SecondsOfDay) {
    EXPECT_EQ(CSyncTimeMgr::SecondsOfDay("00:00:00"), 0);
    EXPECT_EQ(CSyncTimeMgr::SecondsOfDay("23:59:59"), 86399);
    // 1 * 3600 + 2 * 60 + 3 = 3723. Bad text gives -1, because 0 is a real result, midnight.
    EXPECT_EQ(CSyncTimeMgr::SecondsOfDay("1:2:3"), 3723);
    EXPECT_EQ(CSyncTimeMgr::SecondsOfDay("24:00:00"), -1);
    EXPECT_EQ(CSyncTimeMgr::SecondsOfDay(""), -1);
}

}  // namespace
