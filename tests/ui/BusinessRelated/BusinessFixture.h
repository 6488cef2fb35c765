// A small site for the business helpers: a fresh database with one device
// of three channels in the group "Hall", the system settings, the users
// "root" (super user) and "otto" (operator, no rights until given), a notice
// recorder in place of the notification facade, and the operation log read
// back from the database.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/UiTestApp.h"

namespace BusinessTest {

using namespace Corvane;
using namespace Corvane::TestSite;

// Sets up the site, the users and the notice sink before each test and takes the sink and the
// managers down after it. A test logs the operator in with chosen rights and runs a helper.
// Notices raised through the sink land in the recorder's list, and log entries are read back with
// Logs(). The managers are process-wide singletons, so teardown has to run before the next test
// sets them up again.
struct Notice
{
    std::string strKind; // "event" (notice and event), "notice" (notice only) or "error"
    std::string strText;
    uint32_t uModuleCode = 0;
    uint32_t uNumber = 0;
    std::string strPrefix;
    std::string strSuffix;
};

// Keeps the calls in the order they came and drops the parent widget. Text notices leave the
// numbers at 0, and errors leave the text empty. The list is not cleared here between steps of one
// test.
class NoticeRecorder : public CBusinessNoticeSink
{
public:
    void ShowInfoAtRightBottomANDAddEvent(const QString& strText, QWidget*) override
    {
        m_vNotices.push_back({"event", strText.toStdString(), 0, 0, "", ""});
    }
    void ShowInformationAtScreenRightBottom(const QString& strText, QWidget*, bool) override
    {
        m_vNotices.push_back({"notice", strText.toStdString(), 0, 0, "", ""});
    }
    void ShowLastErrorInfo(uint32_t uModuleCode, uint32_t uNumber, const QString& strPrefix, const QString& strSuffix,
                           QWidget*) override
    {
        m_vNotices.push_back({"error", "", uModuleCode, uNumber, strPrefix.toStdString(), strSuffix.toStdString()});
    }
    std::vector<Notice> m_vNotices;
};

// Filled by position, so the order of the fields must match the columns selected in Logs().
struct LogRow
{
    int nType;
    std::string strContent;
    unsigned int uUser, uGroup, uStream, uDevice;
    bool bSnapshot;
    unsigned int uSnapshot;
};

class BusinessSite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_uLobby = m_site.AddDevice("Lobby", 3);
        m_site.Start();
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        m_hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        // Streams are added in channel order, so an index into m_vStreams is also the channel
        // index, 0 to 2.
        for (unsigned long i = 0; i < 3; ++i)
            m_vStreams.push_back(m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, i), 9));
        Users()->InitUserMgr();
        ASSERT_NE(Users()->RegisterSuperAdmin("root", "rootpw"), nullptr);
        m_pOperator = Users()->RegisterUser("otto", "ottopw", tagUserData::Operator);
        ASSERT_NE(m_pOperator, nullptr);
        // Installed last, so the recorder holds nothing from the setup itself.
        qCorvane::SetBusinessNoticeSink(&m_notices);
    }
    void TearDown() override
    {
        // The sink is a global pointer to a member of this fixture and must be gone before the
        // fixture is.
        qCorvane::SetBusinessNoticeSink(nullptr);
        Users()->UninitUserMgr();
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
    }

    static CUserMgr* Users() { return CSingleton<CUserMgr>::Instance(); }
    // Logs the operator in with exactly these camera rights.
    void OperatorWith(const std::vector<std::pair<tagPermissionData::PermissionType, size_t>>& vRights)
    {
        m_pOperator->DelAllPermises();
        // The second value of each pair is an index into m_vStreams, and at() throws for one out
        // of range. The right is stored under that stream's LSH.
        for (const auto& r : vRights)
            ASSERT_TRUE(m_pOperator->SetPermis(r.first, m_vStreams.at(r.second)->GetLSH()));
        ASSERT_TRUE(Users()->Login("otto", "ottopw"));
    }
    void OperatorWithGlobal(const std::vector<tagPermissionData::PermissionType>& vRights)
    {
        m_pOperator->DelAllPermises();
        // These rights belong to no single camera, so 0xFFFFFFFF takes the place of a stream's
        // LSH.
        for (auto eType : vRights)
            ASSERT_TRUE(m_pOperator->SetPermis(eType, 0xFFFFFFFFu));
        ASSERT_TRUE(Users()->Login("otto", "ottopw"));
    }

    // Writes what is queued and reads every operation-log row in order.
    static std::vector<LogRow> Logs()
    {
        // Log entries are queued, so without this step the query would miss the newest ones.
        CSingleton<CLocalLogMgr>::Instance()->ExecuteCmd();
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT LogType, Content, CurrentUserLSH, GroupLSH, StreamLSH, DeviceLSH, IsSnapshot, "
                              "SnapShotFileLSH FROM TLog_Operation ORDER BY LSH;",
                              rs);
        std::vector<LogRow> v;
        // The LSH columns are read as 64 bits and then narrowed, so a value above 2147483647, such
        // as 4294967295, arrives unchanged.
        for (; !rs.m_bEOF; rs.Next())
            v.push_back({rs.GetInt(0), rs.GetString(1), static_cast<unsigned int>(rs.GetInt64(2)),
                         static_cast<unsigned int>(rs.GetInt64(3)), static_cast<unsigned int>(rs.GetInt64(4)),
                         static_cast<unsigned int>(rs.GetInt64(5)), rs.GetInt(6) != 0,
                         static_cast<unsigned int>(rs.GetInt64(7))});
        return v;
    }

    // Declared before the group and stream handles, so it is destroyed after them.
    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    CHandle<CGroup> m_hGroup;
    std::vector<CHandle<CStream>> m_vStreams;
    CUser* m_pOperator = nullptr;
    NoticeRecorder m_notices;
};

} // namespace BusinessTest
