// Stream lookups, disk-space checks, drag payloads and pop-up placement.

#include <QByteArray>
#include <QDir>

#include "support/TempDir.h"
#include "ui/BusinessRelated/BusinessFixture.h"
#include "ui/BusinessRelated/DiskSpace.h"
#include "ui/BusinessRelated/DragPayload.h"
#include "ui/BusinessRelated/StreamLookup.h"
#include "module/PreviewEx/PreviewStream.h"
#include "module/PreviewEx/WorkState.h"
#include "module/PreviewEx/WorkStateMgr.h"
#include "ui/Public/Common/ErrorInfoMgr.h"

using namespace BusinessTest;

namespace {

// Checks the helpers that lead from a camera to its channel, device and group, those that judge
// free disk space, and those that pack integers for dragging and place a pop-up. The lookup cases
// work on the device, group and cameras set up by the shared fixture, and some delete, rename or
// mark them as working first. The disk cases mostly replace the file-system query with a fake that
// records the paths asked, which TearDown has to remove again. The payload and pop-up cases need
// no fixture, because those functions work on their arguments alone.
class LookupTest : public BusinessSite
{
};

TEST_F(LookupTest, KeysHandlesAndNamesAroundACamera)
{
    const CHandle<CStream>& hCamera = m_vStreams[1];
    const CHandle<CChannel> hChannel = ResourceSite::Channel(m_uLobby, 1);
    unsigned int uGroup = 0, uStream = 0, uChannel = 0, uDevice = 0;
    EXPECT_TRUE(GetLSHByStream(uGroup, uStream, uChannel, hCamera));
    EXPECT_EQ(uGroup, m_hGroup->GetLSH());
    EXPECT_EQ(uStream, hCamera->GetLSH());
    EXPECT_EQ(uChannel, hChannel->GetLSH());
    // Reset so that the next overload has to write the group itself; the value left by the first
    // call would otherwise pass the check.
    uGroup = 0;
    // This overload takes the camera's key instead of its handle and gives back group and device,
    // not the camera and channel.
    EXPECT_TRUE(GetLSHByStream(uGroup, uDevice, hCamera->GetLSH()));
    EXPECT_EQ(uGroup, m_hGroup->GetLSH());
    EXPECT_EQ(uDevice, m_uLobby);
    EXPECT_FALSE(GetLSHByStream(uGroup, uDevice, 987654u));
    EXPECT_TRUE(GetDeviceInfoByHStream(uDevice, uChannel, hCamera));
    EXPECT_EQ(uDevice, m_uLobby);
    EXPECT_EQ(GetHChannelByHStream(hCamera), hCamera->GetChannel());
    EXPECT_EQ(GetHDeviceByHStream(hCamera)->GetLSH(), m_uLobby);
    EXPECT_EQ(GetHGroupByHStream(hCamera)->GetLSH(), m_hGroup->GetLSH());
    EXPECT_EQ(GetGroupStreamName(hCamera, "_").toStdString(), "Hall_" + hCamera->GetName());
    EXPECT_FALSE(StreamIsZeroChannel(hCamera));
    EXPECT_FALSE(IsShowPlayWndToolsBar());
    EXPECT_TRUE(IsBestPictureQuality()) << "the default picture quality is the best";
}

TEST_F(LookupTest, DeletedCameraGivesNeutralAnswers)
{
    const CHandle<CStream> hCamera = m_vStreams[0];
    m_hGroup->Delete(hCamera);
    // The 7s show whether an output was written. The two lookups differ on failure: GetLSHByStream
    // leaves its outputs alone, while GetDeviceInfoByHStream sets both to all bits set.
    unsigned int uGroup = 7, uStream = 7, uChannel = 7, uDevice = 7;
    EXPECT_FALSE(GetLSHByStream(uGroup, uStream, uChannel, hCamera));
    EXPECT_EQ(uGroup, 7u) << "nothing written";
    EXPECT_FALSE(GetDeviceInfoByHStream(uDevice, uChannel, hCamera));
    EXPECT_EQ(uDevice, 0xFFFFFFFFu);
    EXPECT_EQ(uChannel, 0xFFFFFFFFu);
    EXPECT_TRUE(GetHChannelByHStream(hCamera).IsEmpty());
    EXPECT_TRUE(GetHDeviceByHStream(hCamera).IsEmpty());
    EXPECT_TRUE(GetHGroupByHStream(hCamera).IsEmpty());
    EXPECT_EQ(GetGroupStreamName(hCamera, "_"), "");
    EXPECT_FALSE(ZeroIsFullScreen(hCamera));
    EXPECT_FALSE(ZeroZoom(hCamera, 0.5f, 0.5f, true));
}

TEST_F(LookupTest, IsContainChannelRenamesTheCameraBackToDeviceAndChannel)
{
    const CHandle<CStream>& hCamera = m_vStreams[2];
    // The new name makes the side effect visible: a hit in IsContainChannel also renames the
    // camera to device name, underscore and channel name.
    ASSERT_TRUE(hCamera->SetName("renamed by the operator"));
    const CHandle<CChannel> hChannel = ResourceSite::Channel(m_uLobby, 2);
    EXPECT_TRUE(IsContainChannel(m_hGroup, hChannel));
    EXPECT_EQ(hCamera->GetName(), "Lobby_" + std::string(hChannel->GetChannelData().Name));
    // A new group holds no camera of this channel, and an empty channel handle matches nothing
    // even in a group that has cameras.
    EXPECT_FALSE(IsContainChannel(ResourceSite::Groups()->CreateGroup("Other"), hChannel));
    EXPECT_FALSE(IsContainChannel(m_hGroup, CHandle<CChannel>()));
}

TEST_F(LookupTest, UseByLiveViewCountsWorkingStreamsAndCyclingGroups)
{
    CWorkStateMgr* pWork = CSingleton<CWorkStateMgr>::Instance();
    CWorkState* pState = CWorkState::Instance();
    const CHandle<CStream>& hCamera = m_vStreams[0];
    EXPECT_FALSE(g_IsUsingStream(hCamera));
    EXPECT_FALSE(g_IsUsingGroup(m_hGroup));

    ASSERT_TRUE(pState->AddStreamWorkState(hCamera, CWorkState::Preview));
    EXPECT_TRUE(g_IsUsingStream(hCamera));
    EXPECT_FALSE(g_IsUsingStream(m_vStreams[1]));
    // One working camera is enough to put its whole group in use, but that does not make the group
    // a cycling one.
    EXPECT_TRUE(g_IsUsingGroup(m_hGroup)) << "a working stream filed under the group";
    EXPECT_FALSE(g_IsGroupCyclePreview(m_hGroup));
    pState->DelStreamWorkState(hCamera->GetLSH(), CWorkState::Preview);
    EXPECT_FALSE(g_IsUsingGroup(m_hGroup));

    // A camera no window shows is in use while its group cycles.
    pWork->PreviewState().AddGroupCycling(m_hGroup->GetLSH(), {20, 0, 1});
    EXPECT_TRUE(g_IsGroupCyclePreview(m_hGroup));
    EXPECT_TRUE(g_IsUsingGroup(m_hGroup));
    // This camera has no work state of its own, so the answer comes from its group's cycling alone
    // and turns false once the cycling is removed.
    EXPECT_TRUE(g_IsUsingStream(m_vStreams[2]));
    pWork->PreviewState().DelGroupCycling(m_hGroup->GetLSH());
    EXPECT_FALSE(g_IsUsingStream(m_vStreams[2]));

    EXPECT_FALSE(g_IsUsingStream(CHandle<CStream>()));
    EXPECT_FALSE(g_IsUsingGroup(CHandle<CGroup>()));
    EXPECT_FALSE(g_IsGroupCyclePreview(CHandle<CGroup>()));
}

TEST_F(LookupTest, PtzModesAreTheCamerasAndNeutralWithoutOne)
{
    CPreviewStream preview;
    EXPECT_FALSE(PTZ_IsAutoTurn(&preview)) << "not bound";
    EXPECT_FALSE(PTZ_IsAutoTurn(nullptr));
    EXPECT_FALSE(PTZ_Is3DPosition(nullptr));
    // Binding alone switches no mode on. Both modes are fields of the channel, so the test sets
    // them there and reads them through the preview.
    preview.SetParem(m_vStreams[1]);
    const CHandle<CChannel> hChannel = m_vStreams[1]->GetChannel();
    EXPECT_FALSE(PTZ_IsAutoTurn(&preview));
    hChannel->m_bAutoTurn = true;
    hChannel->m_b3DPosition = 1;
    EXPECT_TRUE(PTZ_IsAutoTurn(&preview));
    EXPECT_TRUE(PTZ_Is3DPosition(&preview));
    // Another camera of the same channel sees the same modes.
    CPreviewStream other;
    other.SetParem(ResourceSite::Groups()->CreateGroup("Second")->CreateStream(hChannel, 9));
    EXPECT_TRUE(PTZ_IsAutoTurn(&other));
    // Cleared on the channel, and the second preview sees the change without being bound again.
    hChannel->m_bAutoTurn = false;
    hChannel->m_b3DPosition = 0;
    EXPECT_FALSE(PTZ_Is3DPosition(&other));
}

class DiskSpaceTest : public BusinessSite
{
protected:
    void TearDown() override
    {
        // The fake holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed, and later tests need the real query back.
        qCorvane::SetDriveSpaceQueryForTest(nullptr);
        BusinessSite::TearDown();
    }
    // A fake file system with that many free bytes; records the folders asked.
    void FreeBytes(uint64_t ullFree, int nResult = 0)
    {
        // The path is recorded even when the query is to fail. A result other than 0 leaves both
        // outputs unwritten, so callers must go by the result and not by the numbers.
        qCorvane::SetDriveSpaceQueryForTest([this, ullFree, nResult](const std::string& strPath, uint64_t& ullTotal,
                                                                      uint64_t& ullOut) {
            m_vAsked.push_back(strPath);
            if (nResult == 0)
            {
                // A fixed total of 1 TiB, well above the free amounts the tests choose.
                ullTotal = 1ull << 40;
                ullOut = ullFree;
            }
            return nResult;
        });
    }
    static CSystemCfg* Cfg() { return CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg(); }

    TestSupport::TempDir m_dir{"uidisk_"};
    // Grows with each query and is not cleared by FreeBytes, so a count is valid only right after
    // the checks it belongs to.
    std::vector<std::string> m_vAsked;
};

TEST_F(DiskSpaceTest, ThresholdsOnTheConfiguredFoldersOwnFileSystem)
{
    // The capture folder is only configured, not created, which forces the space check to look for
    // an existing ancestor.
    ASSERT_TRUE(Cfg()->SetCaptureFile(m_dir / "capture"));
    ASSERT_TRUE(Cfg()->SetVideoFile(m_dir.path()));
    EXPECT_EQ(GetSnapshotPicPath().toStdString(), m_dir / "capture");
    EXPECT_EQ(GetRecordPath().toStdString(), m_dir.path());

    FreeBytes(qCorvane::kSnapshotMinFree - 1);
    // An empty path stands for the configured folder.
    EXPECT_EQ(CheckSnapshotSpace(QString()), qCorvane::DiskSpaceNotEnough);
    ASSERT_EQ(m_vAsked.size(), 1u);
    EXPECT_EQ(m_vAsked[0], m_dir.path()) << "the missing folder's nearest existing ancestor, not /";
    EXPECT_EQ(CErrorInfoMgr().GetUiErrorInfo(CheckSnapshotSpace(QString())), "The space of hard drive is not enough.");
    FreeBytes(qCorvane::kSnapshotMinFree);
    EXPECT_EQ(CheckSnapshotSpace(QString()), qCorvane::DiskSpaceEnough) << "exactly the minimum is enough";

    // Three quarters of the recording minimum: 2 GiB / 4 is 512 MiB, times 3 is 1.5 GiB. That is
    // too little for recording.
    FreeBytes(3 * (qCorvane::kRecordMinFree / 4));
    EXPECT_EQ(CheckVedioSpace(QString()), qCorvane::DiskSpaceNotEnough) << "1.5 GiB";
    EXPECT_EQ(CheckVedioSpace(QString::fromStdString(m_dir / "other")), qCorvane::DiskSpaceNotEnough);

    // The query itself fails here. The checks must answer unknown rather than not enough, and
    // GetHDSpace must leave its outputs at 11 and 12.
    FreeBytes(0, -1);
    EXPECT_EQ(CheckSnapshotSpace(QString()), qCorvane::DiskSpaceUnknown);
    EXPECT_EQ(CheckVedioSpace(QString()), qCorvane::DiskSpaceUnknown);
    uint64_t ullTotal = 11, ullFree = 12;
    EXPECT_FALSE(GetHDSpace(QString::fromStdString(m_dir.path()), ullTotal, ullFree));
    EXPECT_EQ(ullTotal, 11u);
    EXPECT_EQ(ullFree, 12u);
}

TEST_F(DiskSpaceTest, RealFileSystemOfATemporaryAndAMissingFolder)
{
    uint64_t ullTotal = 0, ullFree = 0;
    ASSERT_TRUE(GetHDSpace(QString::fromStdString(m_dir.path()), ullTotal, ullFree));
    EXPECT_GT(ullTotal, 0u);
    EXPECT_LE(ullFree, ullTotal);
    uint64_t ullTotal2 = 0, ullFree2 = 0;
    // None of the three levels exists, so the search climbs to the temporary folder. Only the
    // totals are compared, since free space may change between the two calls.
    ASSERT_TRUE(GetHDSpace(QString::fromStdString(m_dir / "not/made/yet"), ullTotal2, ullFree2));
    EXPECT_EQ(ullTotal2, ullTotal) << "measured where the folder will be made";
    // The limits 0 and UINT64_MAX fix the answers whatever the machine's real free space is.
    EXPECT_EQ(CheckHDSpace(QString::fromStdString(m_dir.path()), 0), qCorvane::DiskSpaceEnough);
    EXPECT_EQ(CheckHDSpace(QString::fromStdString(m_dir.path()), UINT64_MAX), qCorvane::DiskSpaceNotEnough);
    EXPECT_EQ(CheckHDSpace(QString(), 0), qCorvane::DiskSpaceUnknown) << "no folder configured";
}

// Built number by number because a QByteArray made from a plain string literal would end at the
// first zero byte.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray a;
    for (int v : values)
        a.append(static_cast<char>(v));
    return a;
}

TEST(DragPayload, PairsAndSingles)
{
    // Each number takes four bytes, lowest first, so 0x01020304 becomes 4, 3, 2, 1. A -1 is left
    // out, which makes the round trip uneven: (-1, 5) is stored as 5 alone and comes back as (5,
    // -1).
    const struct
    {
        int nFirst, nSecond;
        QByteArray encoded;
        int nDecodedFirst, nDecodedSecond;
    } cases[] = {{3, 5, Bytes({3, 0, 0, 0, 5, 0, 0, 0}), 3, 5},
                 {-1, 5, Bytes({5, 0, 0, 0}), 5, -1},
                 {-1, -1, QByteArray(), -1, -1},
                 {0x01020304, 0, Bytes({4, 3, 2, 1, 0, 0, 0, 0}), 0x01020304, 0}};
    for (const auto& c : cases)
    {
        // The old content must vanish, because the two-number form replaces the array.
        QByteArray a = "stale";
        ConvertIntToArray(c.nFirst, c.nSecond, a);
        EXPECT_EQ(a, c.encoded) << c.nFirst << "," << c.nSecond;
        int nFirst = 9, nSecond = 9;
        ConvertArrayToInt(a, nFirst, nSecond);
        EXPECT_EQ(nFirst, c.nDecodedFirst);
        EXPECT_EQ(nSecond, c.nDecodedSecond);
    }
    // The first four bytes give 7; the one left over is too short for a second number, which
    // therefore becomes -1.
    QByteArray five = Bytes({7, 0, 0, 0, 1});
    int nFirst = 0, nSecond = 0;
    ConvertArrayToInt(five, nFirst, nSecond);
    EXPECT_EQ(nFirst, 7);
    EXPECT_EQ(nSecond, -1);
    int nValue = 42;
    ConvertArrayToInt(five, nValue);
    EXPECT_EQ(nValue, 42) << "only exactly four bytes";
    QByteArray single;
    // The one-number form appends instead of replacing. 258 is 1 * 256 + 2, stored as 2, 1, 0, 0,
    // and the 1 follows as four more bytes.
    ConvertIntToArray(258, single);
    ConvertIntToArray(1, single);
    EXPECT_EQ(single, Bytes({2, 1, 0, 0, 1, 0, 0, 0}));
    QByteArray four = Bytes({2, 1, 0, 0});
    ConvertArrayToInt(four, nValue);
    EXPECT_EQ(nValue, 258);
}

TEST(DragPayload, PopupGoesLeftWhenTheRightLacksRoom)
{
    // Arguments are screen width, the anchor's left edge and width, and the pop-up's width, with a
    // gap of 2. On the right it would end at 1500 + 200 + 2 + 300 = 2002, beyond 1920, so it goes
    // to 1500 - 300 - 2 = 1198. From 1418 it ends at exactly 1920 and stays on the right.
    EXPECT_EQ(SuitedPopupX(1920, 1500, 200, 300), 1198);
    EXPECT_EQ(SuitedPopupX(1920, 100, 200, 300), 302);
    EXPECT_EQ(SuitedPopupX(1920, 1418, 200, 300), 1620) << "exactly the room needed";
}

} // namespace
