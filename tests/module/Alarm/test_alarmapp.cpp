// The application's listeners: one alarm-log row per new alarm, columns by
// source, nothing without a logged-in user; the camera-picture kind filter.
#include <gtest/gtest.h>

#include "AlarmTestSupport.h"
#include "module/Alarm/Core/AlarmApp.h"
#include "module/InfoMgr/DataProcess/SQLite3.h"
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "module/Public/StringResource.h"

using namespace Corvane;
using namespace Corvane::TestSite;
using namespace AlarmTest;

namespace {

// Checks which rows the alarm-log listener writes, and which alarms the two camera-picture
// listeners let through. Alarms reach m_log through the centre or by a direct Receive call,
// ExecuteCmd then writes the queued rows, and Rows() reads the table back as text. The fixture
// starts with no user logged in, so a test that expects rows has to register one first.
class AlarmAppLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_site.AddDevice("Lobby", 1);
        m_site.Start();
        Users()->InitUserMgr();
    }
    void TearDown() override
    {
        // The listener leaves first, so it is not told about the alarms cleared next. Clearing
        // keeps the singleton centre from carrying alarms into the next test.
        CAlarmCenter::Instance()->UnregisterListener(&m_log);
        CAlarmCenter::Instance()->ClearAlarms();
        Users()->UninitUserMgr();
    }
    static CUserMgr* Users() { return CSingleton<CUserMgr>::Instance(); }
    static CLocalLogMgr* Logs() { return CSingleton<CLocalLogMgr>::Instance(); }

    // device/channel/NVR/decoder/type/content/details/user per row.
    static std::vector<std::string> Rows()
    {
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT DeviceLSH, ChannelLSH, NVRLSH, DecoderLSH, LogType, Content, Details, "
                              "CurrentUserLSH, HappenTime FROM TLog_Alarm ORDER BY LSH;",
                              rs);
        std::vector<std::string> out;
        while (!rs.m_bEOF) {
            std::string s;
            for (int i = 0; i < 5; ++i)
                s += std::to_string(rs.GetInt(i)) + "/";
            // HappenTime is selected but left out of the text, since it would differ from run to
            // run.
            s += rs.GetString(5) + "/" + rs.GetString(6) + "/" + std::to_string(rs.GetInt(7));
            out.push_back(s);
            rs.Next();
        }
        return out;
    }

    ResourceSite m_site;
    CAlarmAppLog m_log;
};

TEST_F(AlarmAppLogTest, ColumnsFollowTheSourceAndOnlyNewAlarmsAreLogged)
{
    // Registering the super administrator also makes it the current user, whose key is expected in
    // the last column of each row.
    ASSERT_NE(Users()->RegisterSuperAdmin("root", "rootpw"), nullptr);
    tagUserData user;
    ASSERT_TRUE(Users()->GetCurrentUserData(user));
    const std::string strUser = std::to_string(user.LSH);
    CAlarmCenter::Instance()->RegisterListener(&m_log);

    // With an NVR as source the key 5 belongs in the NVRLSH column, and the device, channel and
    // decoder columns stay -1: "-1/-1/5/-1/1/...".
    auto pNVRDisk = DiskFull(5, "nvr HDD1", CAlarmInfo::SourceNVR);
    CAlarmCenter::Instance()->ProcessAlarm({pNVRDisk});
    CAlarmCenter::Instance()->ProcessAlarm({DiskFull(5, "nvr HDD1", CAlarmInfo::SourceNVR)}); // a repeat
    CAlarmCenter::Instance()->ClearAlarms(); // finishing writes nothing
    // Channel kinds straight to the listener: the centre would look the
    // channel up in the resource model.
    CAlarmInfo* pMotion = CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, 4, 17, "Lobby Camera01");
    // The listener does not take over an alarm passed in directly, so the test destroys both
    // objects at the end.
    m_log.Receive(pMotion);
    CAlarmInfo* pDecoder = CIllegalAccessAlarmInfo::Construct(CAlarmInfo::SourceDecoder, 9, "dec");
    m_log.Receive(pDecoder);
    // Receive only queues a row. Without this call Rows() would find the table empty.
    Logs()->ExecuteCmd();

    EXPECT_EQ((std::vector<std::string>{
                  "-1/-1/5/-1/1/" + std::string(g_struStrResource.szHDDFullAlarm) + "/nvr HDD1/" + strUser,
                  "4/17/-1/-1/3/" + std::string(g_struStrResource.szMotionDetectionAlarm) + "/Lobby Camera01/" +
                      strUser,
                  "-1/-1/-1/9/8/" + std::string(g_struStrResource.szIllegalAccessAlarm) + "/dec/" + strUser}),
              Rows());
    CAlarmInfo::Destruct(pMotion);
    CAlarmInfo::Destruct(pDecoder);
}

TEST_F(AlarmAppLogTest, NothingIsWrittenWhileNoUserIsLoggedIn)
{
    CAlarmCenter::Instance()->RegisterListener(&m_log);
    CAlarmCenter::Instance()->ProcessAlarm({DiskFull(5)});
    Logs()->ExecuteCmd();
    EXPECT_TRUE(Rows().empty());
    // An empty table alone could mean that a row is still waiting, so the queue is checked too.
    EXPECT_EQ(0u, Logs()->GetQueuedCount());
}

TEST(AlarmAppFilters, CameraPictureKindsOnly)
{
    // The two local classes only supply an empty Receive. The filters under test are inherited.
    class CSpot : public CAlarmAppHotspot
    {
    public:
        CSpot() : CAlarmAppHotspot(5) {}
        void Receive(const CAlarmInfo*) override {}
    } hotspot;
    class CView : public CAlarmAppViewVideo
    {
    public:
        void Receive(const CAlarmInfo*) override {}
    } view;
    // FilterAlarmType returns true for a kind that is to be dropped. Motion detection is kind 3,
    // gets false here, and so can match further down.
    for (int code : {0, 2, 3, 6, 9, 10}) {
        EXPECT_FALSE(hotspot.FilterAlarmType(static_cast<AlarmType::Type>(code))) << code;
        EXPECT_FALSE(view.FilterAlarmType(static_cast<AlarmType::Type>(code))) << code;
    }
    // The dropped kinds include disk full (1), illegal access (8) and analysis kinds such as 901.
    // Kind 13 is dropped as well, although it concerns a channel.
    for (int code : {1, 4, 5, 7, 8, 11, 12, 13, 901, 1202}) {
        EXPECT_TRUE(hotspot.FilterAlarmType(static_cast<AlarmType::Type>(code))) << code;
        EXPECT_TRUE(view.FilterAlarmType(static_cast<AlarmType::Type>(code))) << code;
    }
    // The hot spot is limited to its channel.
    CAlarmInfo* pOn5 = CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, 1, 5, "");
    CAlarmInfo* pOn6 = CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, 1, 6, "");
    // The hot spot was built for channel 5 and refuses the same kind on channel 6, while the view,
    // built without a channel, accepts it.
    EXPECT_TRUE(hotspot.Matches(pOn5));
    EXPECT_FALSE(hotspot.Matches(pOn6));
    EXPECT_TRUE(view.Matches(pOn6));
    CAlarmInfo::Destruct(pOn5);
    CAlarmInfo::Destruct(pOn6);
}

} // namespace
