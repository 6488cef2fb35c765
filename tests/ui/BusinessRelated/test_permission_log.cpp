// Rights checks with their refusal notices, and the operation-log writers.

#include "ui/BusinessRelated/BusinessFixture.h"
#include "ui/BusinessRelated/OperationLog.h"
#include "ui/BusinessRelated/Permission.h"

using namespace BusinessTest;
using PT = tagPermissionData::PermissionType;
using LT = tagOperationLog::LogType;

namespace {

// Checks what the rights functions answer and show on a refusal, and what the log writers store
// for each kind of operation. A test may first switch to an operator with a chosen set of rights;
// it then calls the function and reads the recorded notices or the log rows. The two outputs are
// kept apart: a refusal may raise a notice but adds no log row. An empty or deleted handle makes
// both the rights checks and the writers return false.
class PermissionTest : public BusinessSite
{
};

TEST_F(PermissionTest, RefusalIsShownOnlyForDisplayWayTwoWithTheCameraName)
{
    // Each pair is a right and the index of the camera it holds for: only camera 0 may be
    // previewed, so a snapshot of it and a preview of camera 1 are both refused.
    OperatorWith({{PT::Preview, 0}});
    const CHandle<CStream>& hCamera = m_vStreams[0];
    const std::string strName = hCamera->GetName();
    EXPECT_TRUE(g_VerifyPrivilege(PT::Preview, hCamera, nullptr, qCorvane::NoPrivilegeNoticeAndEvent));
    // The last argument decides only whether the refusal is shown; the answer is false either way.
    EXPECT_FALSE(g_VerifyPrivilege(PT::Snapshot, hCamera, nullptr, qCorvane::NoPrivilegeSilent));
    EXPECT_TRUE(m_notices.m_vNotices.empty());
    EXPECT_FALSE(g_VerifyPrivilege(PT::Snapshot, hCamera, nullptr, qCorvane::NoPrivilegeNoticeAndEvent));
    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    EXPECT_EQ(m_notices.m_vNotices[0].strKind, "event");
    EXPECT_EQ(m_notices.m_vNotices[0].strText, strName + " No snapshot privilege.");

    EXPECT_FALSE(g_VerifyPrivilege_NoInfo(PT::Snapshot, hCamera));
    EXPECT_TRUE(g_VerifyPrivilege_NoInfo(PT::Preview, hCamera));
    EXPECT_FALSE(g_VerifyPrivilege_StreamPreview(m_vStreams[1], nullptr));
    EXPECT_EQ(m_notices.m_vNotices.back().strText, "Camera don't have preview privilege.");
    // One notice from the shown snapshot refusal and one from the preview of camera 1. The two
    // NoInfo calls in between added none.
    EXPECT_EQ(m_notices.m_vNotices.size(), 2u);
}

TEST_F(PermissionTest, DeletedCameraIsRefusedSilently)
{
    // A copy of the handle, yet it reads as empty once the camera is deleted from its group.
    const CHandle<CStream> hCamera = m_vStreams[2];
    m_hGroup->Delete(hCamera);
    ASSERT_TRUE(hCamera.IsEmpty());
    EXPECT_FALSE(g_VerifyPrivilege(PT::Preview, hCamera, nullptr, qCorvane::NoPrivilegeNoticeAndEvent));
    EXPECT_FALSE(g_VerifyPrivilege_StreamPreview(hCamera, nullptr));
    EXPECT_TRUE(m_notices.m_vNotices.empty()) << "even for the super user: nothing to check";
}

TEST_F(PermissionTest, GroupPreviewStopsAtTheFirstRefusedCamera)
{
    EXPECT_TRUE(g_VerifyPrivilege_GroupPreview(m_hGroup, nullptr)) << "super user";
    // The third camera has no preview right, so the group is refused as a whole, with one general
    // notice that names no camera.
    OperatorWith({{PT::Preview, 0}, {PT::Preview, 1}});
    EXPECT_FALSE(g_VerifyPrivilege_GroupPreview(m_hGroup, nullptr));
    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    EXPECT_EQ(m_notices.m_vNotices[0].strText, "Some camera don't have preview privilege.");
    // A group without cameras passes because nothing in it can be refused, whereas an empty group
    // handle is refused.
    EXPECT_TRUE(g_VerifyPrivilege_GroupPreview(ResourceSite::Groups()->CreateGroup("Empty"), nullptr));
    EXPECT_FALSE(g_VerifyPrivilege_GroupPreview(CHandle<CGroup>(), nullptr));
}

TEST_F(PermissionTest, ChecksWithoutCameraShowOnlyTheEmapRefusal)
{
    OperatorWithGlobal({});
    // Refused without a notice, unlike the Emap right below, although both calls have the same
    // form.
    EXPECT_FALSE(g_VerifyPrivilege(PT::LocalParametersSettings, nullptr));
    EXPECT_TRUE(m_notices.m_vNotices.empty());
    EXPECT_FALSE(g_VerifyPrivilege(PT::EmapParameterConfiguration, nullptr));
    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    EXPECT_EQ(m_notices.m_vNotices[0].strText, "No Emap config privilege.");
    EXPECT_FALSE(g_VerifyPrivilege_NoInfo(PT::EmapParameterConfiguration));
    EXPECT_EQ(m_notices.m_vNotices.size(), 1u);
}

TEST_F(PermissionTest, RefusalsWriteNoLog)
{
    OperatorWith({});
    // The answers are ignored on purpose: only the log matters here, after one refusal for a
    // camera and one for a group.
    g_VerifyPrivilege(PT::Snapshot, m_vStreams[0], nullptr, qCorvane::NoPrivilegeNoticeAndEvent);
    g_VerifyPrivilege_GroupPreview(m_hGroup, nullptr);
    EXPECT_TRUE(Logs().empty());
}

class OperationLogTest : public BusinessSite
{
};

TEST_F(OperationLogTest, EntriesCarryTheCameraGroupAndUserKeys)
{
    const CHandle<CStream>& hCamera = m_vStreams[1];
    // The camera's own record supplies the keys that the row must repeat, its own and its group's.
    const tagStreamData data = hCamera->GetStreamData();
    tagUserData root = {};
    ASSERT_TRUE(Users()->GetCurrentUserData(root));
    EXPECT_TRUE(g_WriteUserLog(LT::StartPreview, hCamera));
    EXPECT_TRUE(g_WriteUserLog(static_cast<LT>(202), hCamera)) << "an unnamed type is written with no text";
    const std::vector<LogRow> rows = Logs();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nType, 200);
    EXPECT_EQ(rows[0].strContent, "Start Preview");
    EXPECT_EQ(rows[0].uStream, data.LSH);
    EXPECT_EQ(rows[0].uGroup, data.GroupLSH);
    // A camera entry leaves the device key at all bits set; the camera and group keys identify the
    // place.
    EXPECT_EQ(rows[0].uDevice, 0xFFFFFFFFu);
    EXPECT_EQ(rows[0].uUser, root.LSH);
    EXPECT_FALSE(rows[0].bSnapshot);
    EXPECT_EQ(rows[1].nType, 202);
    EXPECT_EQ(rows[1].strContent, "");
}

TEST_F(OperationLogTest, PtzWritersChooseTheirTexts)
{
    const CHandle<CStream>& hCamera = m_vStreams[0];
    // Command 29 is the one whose stop is logged, and it has its own texts for start and stop.
    // Other commands are logged on start only, with the general text.
    EXPECT_FALSE(g_WriteUserLog_PTZControl(hCamera, 21, false)) << "a stop of another command is not logged";
    EXPECT_TRUE(g_WriteUserLog_PTZControl(hCamera, 21, true));
    EXPECT_TRUE(g_WriteUserLog_PTZControl(hCamera, 29, false));
    EXPECT_TRUE(g_WriteUserLog_PTZControl(hCamera, 29, true));
    // Two different presets give the same text, so the preset number does not appear in it.
    EXPECT_TRUE(g_WriteUserLog_PTZPreset(hCamera, 7));
    EXPECT_TRUE(g_WriteUserLog_PTZPreset(hCamera, 12));
    EXPECT_TRUE(g_WriteUserLog_PTZTrack(hCamera, 1));
    EXPECT_TRUE(g_WriteUserLog_PTZCruise(hCamera, 1));
    const std::vector<LogRow> rows = Logs();
    std::vector<std::string> vTexts;
    for (const LogRow& r : rows)
    {
        EXPECT_EQ(r.nType, 300);
        vTexts.push_back(r.strContent);
    }
    // Eight calls give seven rows, in call order, because the first call wrote nothing.
    EXPECT_EQ(vTexts, (std::vector<std::string>{"PTZ Control", "Stop auto turn", "Start auto turn",
                                                 "PTZ Preset Operation", "PTZ Preset Operation",
                                                 "PTZ Track Operation", "PTZ Cruise Operation"}));
}

TEST_F(OperationLogTest, EmapEntriesAndNobodyLoggedIn)
{
    // With the user manager shut down there is no current user. Entries are still written, with
    // all bits set as the user key, and the manager is started again at the end.
    Users()->UninitUserMgr();
    EXPECT_TRUE(g_WriteUserLog_Emap(LT::AddMap, m_hGroup));
    EXPECT_TRUE(g_WriteUserLog_Emap(LT::AddHotSpot, m_vStreams[0]));
    const std::vector<LogRow> rows = Logs();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].strContent, "Add Map");
    EXPECT_EQ(rows[0].uGroup, m_hGroup->GetLSH());
    // The group form fills in the group key only; the camera form below carries the camera's key.
    EXPECT_EQ(rows[0].uStream, 0xFFFFFFFFu);
    EXPECT_EQ(rows[0].uUser, 0xFFFFFFFFu) << "nobody logged in";
    EXPECT_EQ(rows[1].strContent, "Add hotspot");
    EXPECT_EQ(rows[1].uStream, m_vStreams[0]->GetLSH());
    Users()->InitUserMgr();
}

TEST_F(OperationLogTest, DeletedCameraWritesNothing)
{
    const CHandle<CStream> hCamera = m_vStreams[2];
    m_hGroup->Delete(hCamera);
    // The writers return false instead of storing a row without a camera, so the log stays empty.
    EXPECT_FALSE(g_WriteUserLog(LT::StartPreview, hCamera));
    EXPECT_FALSE(g_WriteUserLog_PTZControl(hCamera, 29, true));
    EXPECT_FALSE(g_WriteUserLog_Emap(LT::AddMap, CHandle<CGroup>()));
    EXPECT_TRUE(Logs().empty());
}

} // namespace
