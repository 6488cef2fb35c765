// Local logs: queued batches, retention, shut-down and the search filters.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "module/InfoMgr/DataProcess/DataProcessFixture.h"
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/LogCapture.h"

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

// Marks a key field as not set when a log is added, and a group or stream as not asked for when
// logs are searched.
constexpr unsigned int kNone = 0xFFFFFFFFu;
// The searches ask for user 1; a log written for user 2 must stay out of their results.
const std::vector<unsigned int> kUsers = {1u};

// Takes the full year and a month counted from 1, and converts both to the offsets struct tm
// expects. The result is local wall-clock time, with mktime deciding on daylight saving, so that
// it can be compared with the manager's local midnights.
long LocalTime(int iYear, int iMonth, int iDay, int iHour, int iMin = 0, int iSec = 0) {
    struct tm t = {};
    t.tm_year = iYear - 1900;
    t.tm_mon = iMonth - 1;
    t.tm_mday = iDay;
    t.tm_hour = iHour;
    t.tm_min = iMin;
    t.tm_sec = iSec;
    t.tm_isdst = -1;
    return static_cast<long>(mktime(&t));
}

// Fails by exception without touching the database, so the transaction of the batch around it is
// still usable for the logs that follow.
class FailingCmd : public CLocalLogCmd {
public:
    void Execute() override { throw CError(3, "disk I/O error", 10); }
    std::string Describe() const override { return "failing test command"; }
};

// A command of a caller that implements only Execute and throws no CError.
class StrangeFailingCmd : public CLocalLogCmd {
public:
    // An int is caught neither by a handler for CError nor by one for std::exception; it takes a
    // catch-all.
    void Execute() override { throw 42; }
};

// A write whose database failure an error sink takes (no exception).
class SinkFailingCmd : public CLocalLogCmd {
public:
    // The table does not exist. With a sink in place the call returns normally, so no exception
    // tells the manager that the write failed.
    void Execute() override { CBaseProcess::Execute("INSERT INTO TLog_Missing VALUES (1);"); }
    std::string Describe() const override { return "write to a missing table"; }
};

// Most tests leave the manager's thread unstarted and call ExecuteCmd themselves. A batch then
// runs at a known point, and what is queued can be checked before and after it.
class LocalLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_uLobby = m_site.AddDevice("Lobby", 3);
        m_site.Start();
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
    }
    void TearDown() override {
        // The manager is a singleton and outlives the test. A clock set by a test refers to one of
        // its local variables, so it must be taken out before another test uses the manager.
        Mgr()->SetClock(nullptr);
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
    }
    static CLocalLogMgr* Mgr() { return CSingleton<CLocalLogMgr>::Instance(); }

    // Returns the texts of the written logs of user 1, of any type and time, in the order the
    // search gives them. Logs that are still queued do not appear.
    static std::vector<std::string> SystemContents() {
        std::vector<tagSystemLog> vLogs;
        Mgr()->FindSystemLogs(vLogs, -1, kUsers, 0, 0x7FFFFFFF);
        std::vector<std::string> v;
        for (const auto& log : vLogs) v.push_back(log.Content);
        return v;
    }

    ResourceSite m_site;
    unsigned int m_uLobby = 0;
};

TEST_F(LocalLogTest, QueuedLogsAreWrittenInOneBatchInOrder) {
    const long lNow = static_cast<long>(time(nullptr));
    std::vector<std::string> vExpected;
    for (int i = 0; i < 10; ++i) {
        vExpected.push_back("log " + std::to_string(i));
        // The ten logs carry the same second, so their time cannot bring them into the expected
        // order; the order of writing has to.
        Mgr()->AddSystemLog(lNow, tagSystemLog::UserLogin, vExpected.back(), 1u);
    }
    EXPECT_EQ(Mgr()->GetQueuedCount(), 10u);
    EXPECT_TRUE(SystemContents().empty()) << "adding only queues";
    Mgr()->ExecuteCmd();
    EXPECT_EQ(Mgr()->GetQueuedCount(), 0u);
    EXPECT_EQ(SystemContents(), vExpected);
}

TEST_F(LocalLogTest, AFailingWriteIsDroppedAndTheRestOfTheBatchKept) {
    const long lNow = static_cast<long>(time(nullptr));
    Mgr()->AddSystemLog(lNow, tagSystemLog::Lock, "before", 1u);
    // The failing command sits between two good ones: "before" must not be rolled back with it,
    // and "after" must still run. The test hands the command over and never deletes it.
    Mgr()->AddLogCmd(new FailingCmd());
    Mgr()->AddSystemLog(lNow, tagSystemLog::UnLock, "after", 1u);
    Mgr()->ExecuteCmd();
    EXPECT_EQ(SystemContents(), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(Mgr()->GetQueuedCount(), 0u);
    // A transaction left open would make the next batch fail, since SQLite refuses a BEGIN inside
    // another transaction.
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());

    // Any exception of a command is handled alike, and the next batch runs.
    Mgr()->AddLogCmd(new StrangeFailingCmd());
    Mgr()->AddSystemLog(lNow, tagSystemLog::Lock, "later", 1u);
    EXPECT_NO_THROW(Mgr()->ExecuteCmd());
    Mgr()->AddSystemLog(lNow, tagSystemLog::UnLock, "last", 1u);
    Mgr()->ExecuteCmd();
    EXPECT_EQ(SystemContents(), (std::vector<std::string>{"before", "after", "later", "last"}));
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());
}

TEST_F(LocalLogTest, AFailureTakenBySinkDropsOnlyThatWrite) {
    // The sink stays in place until the test ends, so the BEGIN that fails further down raises no
    // exception either.
    DataProcessTest::TakingSink sink;
    const long lNow = static_cast<long>(time(nullptr));
    Mgr()->AddSystemLog(lNow, tagSystemLog::Lock, "before", 1u);
    Mgr()->AddLogCmd(new SinkFailingCmd());
    Mgr()->AddSystemLog(lNow, tagSystemLog::UnLock, "after", 1u);
    Mgr()->ExecuteCmd();
    EXPECT_EQ(SystemContents(), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(Mgr()->GetQueuedCount(), 0u);
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());

    // A batch that cannot begin is kept whole and written once, later.
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open(m_site.Db().Path().c_str(), &pOther), SQLITE_OK);
    // A second connection takes the write lock of the database file, and SQLite allows one writer
    // at a time.
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    Mgr()->AddSystemLog(lNow, tagSystemLog::Lock, "held", 1u);
    Mgr()->ExecuteCmd();
    // The log has to be back in the queue, or still in it, although no exception reported the
    // failed BEGIN.
    EXPECT_EQ(Mgr()->GetQueuedCount(), 1u);
    sqlite3_exec(pOther, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(pOther);
    Mgr()->ExecuteCmd();
    // "held" appears once: the failed attempt wrote nothing, and the later batch did not repeat
    // it.
    EXPECT_EQ(SystemContents(), (std::vector<std::string>{"before", "after", "held"}));
}

TEST_F(LocalLogTest, ABatchThatCannotBeginIsKeptForTheNextOne) {
    // Another writer holds the database: the batch cannot begin.
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open(m_site.Db().Path().c_str(), &pOther), SQLITE_OK);
    // No sink is in place here, unlike in the test above, so the same lock is met with the normal
    // error handling.
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    const long lNow = static_cast<long>(time(nullptr));
    Mgr()->AddSystemLog(lNow, tagSystemLog::Lock, "first", 1u);
    Mgr()->AddSystemLog(lNow, tagSystemLog::UnLock, "second", 1u);
    Mgr()->ExecuteCmd();
    EXPECT_EQ(Mgr()->GetQueuedCount(), 2u);
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());
    // This log joins the queue after the failed batch. It must come out behind the two that were
    // kept, and one later batch writes the three together.
    Mgr()->AddSystemLog(lNow, tagSystemLog::UserLogout, "third", 1u);

    sqlite3_exec(pOther, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(pOther);
    Mgr()->ExecuteCmd();
    EXPECT_EQ(SystemContents(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(Mgr()->GetQueuedCount(), 0u);
}

TEST_F(LocalLogTest, RetentionCutsAtLocalMidnightAndRunsOnceADay) {
    CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetLogRetentionTime(7);
    long lNow = LocalTime(2026, 6, 15, 10, 30);
    // The clock reads lNow by reference, so a later assignment to lNow moves the manager's time.
    Mgr()->SetClock([&lNow] { return lNow; });
    // Seven days before 15 June is 8 June. The time of day, 10:30, is dropped, so the cut-off is
    // the midnight at which 8 June starts.
    const long lCutOff = LocalTime(2026, 6, 8, 0, 0);
    tagSystemLog log;
    log.CurrentUserLSH = 1u;
    // One second before the cut-off must go, while a log exactly on it, added next, must stay.
    log.HappenTime = static_cast<int>(lCutOff - 1);
    CopyToField(log.Content, "old");
    // The rows are inserted directly and not through the queue, because a batch could clear
    // expired logs before the call under test does.
    CSystemLogDataProcess::InsertInto(log);
    log.HappenTime = static_cast<int>(lCutOff);
    CopyToField(log.Content, "midnight");
    CSystemLogDataProcess::InsertInto(log);

    Mgr()->ClearExpiredLog();
    EXPECT_EQ(SystemContents(), (std::vector<std::string>{"midnight"}));
    // The next clearing is due at the first midnight after the current time, not 24 hours after
    // this one.
    EXPECT_EQ(Mgr()->GetNextClearTime(), LocalTime(2026, 6, 16, 0, 0));

    // The same day: a batch clears nothing.
    log.HappenTime = static_cast<int>(lCutOff - 10);
    CopyToField(log.Content, "old again");
    CSystemLogDataProcess::InsertInto(log);
    Mgr()->AddSystemLog(lNow, tagSystemLog::UserLogin, "today", 1u);
    Mgr()->ExecuteCmd();
    EXPECT_EQ(SystemContents().size(), 3u);

    // The first batch after the next midnight clears with the new cut-off.
    lNow = LocalTime(2026, 6, 16, 0, 0, 5);
    Mgr()->AddSystemLog(lNow, tagSystemLog::UserLogout, "tomorrow", 1u);
    Mgr()->ExecuteCmd();
    EXPECT_EQ(SystemContents(), (std::vector<std::string>{"today", "tomorrow"}));
    EXPECT_EQ(Mgr()->GetNextClearTime(), LocalTime(2026, 6, 17, 0, 0));
}

TEST_F(LocalLogTest, EveryLogQueuedBeforeTheStopIsWritten) {
    // The capture has to exist before the manager starts, or the thread's first line would be
    // missed.
    CLogCapture log;
    Mgr()->InitLocalLogMgr();
    const long lNow = static_cast<long>(time(nullptr));
    std::vector<std::thread> vThreads;
    // Four threads add 50 logs each at the same time, which gives the 200 rows expected below and
    // tests the queue's locking.
    for (int t = 0; t < 4; ++t) {
        vThreads.emplace_back([t, lNow] {
            for (int i = 0; i < 50; ++i)
                Mgr()->AddOperationLog(kNone, kNone, kNone, lNow, tagOperationLog::SaveLocalParameters,
                                       "t" + std::to_string(t), 1u, false, kNone, false, kNone);
        });
    }
    // The threads that add logs are joined first, so the 200 logs are certain to be queued before
    // the stop begins.
    for (auto& th : vThreads) th.join();
    // The stop must write what is left and wait for the thread to end, since the rows are counted
    // right after it.
    Mgr()->UninitLocalLogMgr();
    EXPECT_EQ(ResourceSite::CountRows("TLog_Operation"), 200);
    EXPECT_EQ(Mgr()->GetQueuedCount(), 0u);
    // The thread's start and end lines, with their words in GBK.
    const std::string strLog = log.Text();
    // The bytes are given as escapes, so the comparison does not depend on the encoding of this
    // source file. A count of exactly 1 also rules out a second thread.
    EXPECT_EQ(CLogCapture::Count(strLog, "[qz][CLocalLogMgr::InitInstance]\xbf\xaa\xca\xbc\xcf\xdf\xb3\xcc"), 1);
    EXPECT_EQ(CLogCapture::Count(strLog, "[qz][CLocalLogMgr::ExitInstance]\xbd\xe1\xca\xf8\xcf\xdf\xb3\xcc"), 1);
}

TEST_F(LocalLogTest, AlarmSearchByStreamFindsItsChannelAndTheDevice) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    // Channel 1 is the one channel in a group; channel 2 stays outside, which the searches below
    // rely on.
    CHandle<CStream> hStream = hGroup->CreateStream(ResourceSite::Channel(m_uLobby, 1), 0);
    const unsigned int uChannel = ResourceSite::Channel(m_uLobby, 1)->GetLSH();
    const unsigned int uOther = ResourceSite::Channel(m_uLobby, 2)->GetLSH();
    const long lNow = static_cast<long>(time(nullptr));
    // The four logs differ in what should decide the search: "device" names no channel, "mine" the
    // stream's channel, "other" a different channel, and "stranger" the right channel but user 2.
    Mgr()->AddAlarmLog(m_uLobby, kNone, kNone, kNone, lNow, tagALarmLog::HDDFullAlarm, "device", "", 1u);
    Mgr()->AddAlarmLog(m_uLobby, uChannel, kNone, kNone, lNow, tagALarmLog::MotionDetectionAlarm, "mine", "", 1u);
    Mgr()->AddAlarmLog(m_uLobby, uOther, kNone, kNone, lNow, tagALarmLog::MotionDetectionAlarm, "other", "", 1u);
    Mgr()->AddAlarmLog(m_uLobby, uChannel, kNone, kNone, lNow, tagALarmLog::MotionDetectionAlarm, "stranger", "",
                       2u);
    Mgr()->ExecuteCmd();

    std::vector<tagALarmLog> vLogs;
    Mgr()->FindAlarmLogs(vLogs, -1, kUsers, hGroup->GetLSH(), hStream->GetLSH(), 0, lNow + 10, 100);
    std::vector<std::string> vContents;
    for (const auto& l : vLogs) vContents.push_back(l.Content);
    // An alarm of the device itself has no channel but concerns its channels too, so the search by
    // stream returns it along with the channel's own.
    EXPECT_EQ(vContents, (std::vector<std::string>{"device", "mine"}));

    // Three motion alarms were written. Without a group or stream the search still drops "other",
    // whose channel is in no group, and "stranger" falls to the user filter, which leaves "mine".
    Mgr()->FindAlarmLogs(vLogs, tagALarmLog::MotionDetectionAlarm, kUsers, kNone, kNone, 0, lNow + 10, 100);
    EXPECT_EQ(vLogs.size(), 1u) << "only the grouped channel's motion alarm";
    // An empty user list means no user, not every user. The vector held a log before, so it must
    // also have been cleared.
    Mgr()->FindAlarmLogs(vLogs, -1, {}, kNone, kNone, 0, lNow + 10, 100);
    EXPECT_TRUE(vLogs.empty());
    // No group has this key; an unknown group must not widen the search to all logs.
    Mgr()->FindAlarmLogs(vLogs, -1, kUsers, 424242u, kNone, 0, lNow + 10, 100);
    EXPECT_TRUE(vLogs.empty());
}

TEST_F(LocalLogTest, CommentReachesOnlyRowsMatchingAllKeyFields) {
    const long lNow = static_cast<long>(time(nullptr));
    const unsigned int uChannel = ResourceSite::Channel(m_uLobby, 0)->GetLSH();
    Mgr()->AddAlarmLog(m_uLobby, uChannel, kNone, kNone, lNow, tagALarmLog::SensorAlarm, "a", "zone 1", 1u);
    // Differs from the first log in its text alone. The text is not among the fields handed to
    // SetAlarmLogComment, so both rows must get the comment; the third has another zone and must
    // not.
    Mgr()->AddAlarmLog(m_uLobby, uChannel, kNone, kNone, lNow, tagALarmLog::SensorAlarm, "b", "zone 1", 1u);
    Mgr()->AddAlarmLog(m_uLobby, uChannel, kNone, kNone, lNow, tagALarmLog::SensorAlarm, "c", "zone 2", 1u);
    // The comment is queued behind the three logs and written in the same batch. Updating the
    // table at once would find no rows yet.
    Mgr()->SetAlarmLogComment("checked", m_uLobby, uChannel, kNone, kNone, lNow, tagALarmLog::SensorAlarm, "zone 1", 1u);
    Mgr()->ExecuteCmd();
    // The argument ends up in the SQL as text after the table name, which is why a WHERE clause
    // can be added to it.
    EXPECT_EQ(ResourceSite::CountRows("TLog_Alarm WHERE Comment = 'checked'"), 2);
}

TEST_F(LocalLogTest, OperationSearchForAGroupAppendsTheLogsOfNoGroup) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    const long lNow = static_cast<long>(time(nullptr));
    Mgr()->AddOperationLog(kNone, kNone, kNone, lNow, tagOperationLog::AddDevice, "no group 1", 1u, false, kNone,
                           false, kNone);
    Mgr()->AddOperationLog(kNone, hGroup->GetLSH(), kNone, lNow, tagOperationLog::ModifyGroup, "group", 1u, false,
                           kNone, false, kNone);
    Mgr()->AddOperationLog(kNone, 999u, kNone, lNow, tagOperationLog::ModifyGroup, "other group", 1u, false, kNone,
                           false, kNone);
    Mgr()->AddOperationLog(kNone, kNone, kNone, lNow, tagOperationLog::SaveLocalParameters, "no group 2", 1u, false,
                           kNone, false, kNone);
    Mgr()->ExecuteCmd();

    std::vector<tagOperationLog> vLogs;
    Mgr()->FindOperationLogs(vLogs, tagOperationLog::AllCategories, kUsers, hGroup->GetLSH(), kNone, 0, lNow + 1, 10);
    std::vector<std::string> vContents;
    for (const auto& l : vLogs) vContents.push_back(l.Content);
    // "no group 1" was queued before "group" but comes after it: the group's own logs lead, and
    // those without a group follow in their own order. The log of group 999 is left out.
    EXPECT_EQ(vContents, (std::vector<std::string>{"group", "no group 1", "no group 2"}));

    // Without a group the search goes by category alone, so both ModifyGroup logs count, also the
    // one for group 999.
    Mgr()->FindOperationLogs(vLogs, tagOperationLog::GroupManage, kUsers, kNone, kNone, 0, lNow + 1, 10);
    EXPECT_EQ(vLogs.size(), 2u);
    // The cast makes a value that is no valid category; the search must throw and not return an
    // empty list that looks like a normal result.
    EXPECT_THROW(Mgr()->FindOperationLogs(vLogs, static_cast<tagOperationLog::LogCategories>(7), kUsers, kNone,
                                          kNone, 0, lNow + 1, 10),
                 CError);
}

TEST_F(LocalLogTest, DecoderSearchOnlyForIllegalAccess) {
    const long lNow = static_cast<long>(time(nullptr));
    // Device, channel and group are unset; the one key given is the 5 in the fourth place, so the
    // log can be found as a decoder's but belongs to no device.
    Mgr()->AddAlarmLog(kNone, kNone, kNone, 5u, lNow, tagALarmLog::IllegalAccessAlarm, "decoder", "", 1u);
    Mgr()->ExecuteCmd();
    std::vector<tagALarmLog> vLogs;
    Mgr()->FindDecoderAlarmLogs(vLogs, tagALarmLog::MotionDetectionAlarm, kUsers, 0, lNow + 1);
    EXPECT_TRUE(vLogs.empty());
    Mgr()->FindDecoderAlarmLogs(vLogs, tagALarmLog::IllegalAccessAlarm, kUsers, 0, lNow + 1);
    EXPECT_EQ(vLogs.size(), 1u);
    // No ExecuteCmd follows, so the search below expects the deletion to have happened within the
    // call.
    Mgr()->DeleteAll();
    Mgr()->FindDecoderAlarmLogs(vLogs, -1, kUsers, 0, lNow + 1);
    EXPECT_TRUE(vLogs.empty());
}

}  // namespace
