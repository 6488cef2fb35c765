// Preview and playback start helpers over stand-ins of the engines (the
// live preview object and the remote playback session have the same calls).

#include <ctime>

#include "module/Public/Error.h"
#include "ui/BusinessRelated/BusinessFixture.h"
#include "ui/BusinessRelated/StartHelpers.h"

using namespace BusinessTest;
using PT = tagPermissionData::PermissionType;

namespace {

// Tests the helpers that start, seek, stop and photograph a preview or playback, using fake
// engines in place of real ones. The helpers are templates, so a fake only needs the calls they
// make. Each fake notes the calls it gets and can be told to fail, leaving an error code in its
// base class for the helper's notice. The tests then compare the calls made, the notices shown and
// the log rows written, which also proves when a helper gave up before reaching the engine.
class FakePreview : public CBaseErrorCode
{
public:
    void SetParem(const CHandle<CStream>& hStream) { m_hStream = hStream; }
    bool StartPreview(WId)
    {
        // Counted before the outcome is decided, so failed starts count too and the total shows
        // whether the helper reached the engine.
        ++m_nStarts;
        if (!m_bSucceed)
            SetLastErrorCode(CErrorMgr::MAIN_PREVIEW, CErrorMgr::SUB_SELF, 7);
        return m_bSucceed;
    }
    CHandle<CStream> m_hStream;
    bool m_bSucceed = true;
    int m_nStarts = 0;
};

// Has the fields of a picture's record under the names used by the engine; LSH is the key that
// links the picture to its log row.
struct SnapshotFile
{
    unsigned int LSH;
    unsigned int StreamLSH;
    int CreateTime;
};

// Start, seek and snapshot first record themselves and then take their outcome from Result, so a
// failing call is in the list as well. Stopping has no result and cannot fail.
class FakePlayback : public CBaseErrorCode
{
public:
    explicit FakePlayback(const CHandle<CStream>& hStream) : m_hStream(hStream) {}
    CHandle<CStream> GetStreamHandle() const { return m_hStream; }
    bool StartPlayback(WId, long lTime)
    {
        m_vCalls.push_back("start " + std::to_string(lTime));
        return Result();
    }
    bool SetPlaybackTime(long lTime)
    {
        m_vCalls.push_back("seek " + std::to_string(lTime));
        return Result();
    }
    void StopPlayback() { m_vCalls.push_back("stop"); }
    bool Snapshot()
    {
        m_vCalls.push_back("snapshot");
        return Result();
    }
    // Taken now: an older picture's log entry is past the retention, and the
    // first batch written a second or more after start-up clears it.
    SnapshotFile GetSnapshotFileData() const
    {
        return {41, m_hStream->GetLSH(), static_cast<int>(std::time(nullptr))};
    }
    std::string GetSnapshotFilePath() const { return "/pictures/shot.jpg"; }

    // One number controls the outcome: 0 lets calls succeed, and another value makes each call
    // fail with that value as its error number until the test changes it.
    bool Result()
    {
        if (m_uFailNumber)
            SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, m_uFailNumber);
        return m_uFailNumber == 0;
    }
    CHandle<CStream> m_hStream;
    uint32_t m_uFailNumber = 0;
    std::vector<std::string> m_vCalls;
};

class StartHelperTest : public BusinessSite
{
protected:
    void TearDown() override
    {
        // Without this, the fake free space would stay in force for tests that run later.
        qCorvane::SetDriveSpaceQueryForTest(nullptr);
        BusinessSite::TearDown();
    }
    void FreeBytes(uint64_t ullFree)
    {
        qCorvane::SetDriveSpaceQueryForTest([ullFree](const std::string&, uint64_t& ullTotal, uint64_t& ullOut) {
            // The query reports success with a total of 1 TiB, so only the free amount decides the
            // outcome.
            ullTotal = 1ull << 40;
            ullOut = ullFree;
            return 0;
        });
    }
};

TEST_F(StartHelperTest, PreviewLogsItsStartAndShowsAFailureWithTheCameraName)
{
    FakePreview preview;
    const CHandle<CStream>& hCamera = m_vStreams[0];
    EXPECT_TRUE(g_StartPreview(&preview, hCamera, 0, nullptr));
    EXPECT_EQ(preview.m_hStream, hCamera);
    // The same preview now fails, which gives one success and one failure to compare: a single log
    // row for the first, a single notice for the second.
    preview.m_bSucceed = false;
    EXPECT_FALSE(g_StartPreview(&preview, hCamera, 0, nullptr));
    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    const Notice& n = m_notices.m_vNotices[0];
    EXPECT_EQ(n.strKind, "error");
    EXPECT_EQ(n.strPrefix, hCamera->GetName());
    EXPECT_EQ(n.strSuffix, "starts preview failed.");
    EXPECT_EQ(n.uModuleCode, CErrorMgr::CreateModuleCode(CErrorMgr::MAIN_PREVIEW, 0));
    EXPECT_EQ(n.uNumber, 7u);
    const std::vector<LogRow> rows = Logs();
    ASSERT_EQ(rows.size(), 1u) << "only the successful start is logged";
    EXPECT_EQ(rows[0].nType, 200);

    // The type is written out because it cannot be deduced from nullptr. Neither this call nor the
    // one with an empty camera reaches the engine, so the count of starts stays at 2.
    EXPECT_FALSE(g_StartPreview<FakePreview>(nullptr, hCamera, 0, nullptr));
    EXPECT_FALSE(g_StartPreview(&preview, CHandle<CStream>(), 0, nullptr));
    EXPECT_EQ(preview.m_nStarts, 2);
}

TEST_F(StartHelperTest, RemotePlaybackChecksTheRightAndShowsFailuresWithoutAName)
{
    FakePlayback playback(m_vStreams[1]);
    EXPECT_TRUE(g_StartRemotePlayback(&playback, 0, 1000, nullptr));
    // The number set here has to arrive unchanged in the notice.
    playback.m_uFailNumber = 14;
    EXPECT_FALSE(g_StartRemotePlayback(&playback, 0, 1000, nullptr));
    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    EXPECT_EQ(m_notices.m_vNotices[0].strPrefix, "");
    EXPECT_EQ(m_notices.m_vNotices[0].strSuffix, "Start remote playback failed!");
    EXPECT_EQ(m_notices.m_vNotices[0].uNumber, 14u);

    OperatorWith({});
    // Emptied so that a list still empty after the refused call proves the right is checked before
    // the engine is used.
    playback.m_vCalls.clear();
    EXPECT_FALSE(g_StartRemotePlayback(&playback, 0, 1000, nullptr));
    EXPECT_TRUE(playback.m_vCalls.empty()) << "refused before the engine is asked";
    EXPECT_EQ(m_notices.m_vNotices.back().strText, m_vStreams[1]->GetName() + " No remote playback privilege.");
    EXPECT_FALSE(g_StartRemotePlayback<FakePlayback>(nullptr, 0, 0, nullptr));
}

TEST_F(StartHelperTest, SeekIntoAGapFailsSilently)
{
    FakePlayback playback(m_vStreams[0]);
    // This error number alone is kept from the user: the seek still returns false, but only the
    // failure with 15 afterwards raises a notice.
    playback.m_uFailNumber = qCorvane::kPlaybackNoFileNow;
    EXPECT_FALSE(g_RemotePlaybackByTime(&playback, 5000, nullptr));
    EXPECT_TRUE(m_notices.m_vNotices.empty());
    playback.m_uFailNumber = 15;
    EXPECT_FALSE(g_RemotePlaybackByTime(&playback, 5000, nullptr));
    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    EXPECT_EQ(m_notices.m_vNotices[0].uNumber, 15u);
    playback.m_uFailNumber = 0;
    EXPECT_TRUE(g_RemotePlaybackByTime(&playback, 6000, nullptr));
    EXPECT_EQ(playback.m_vCalls.back(), "seek 6000");

    EXPECT_FALSE(g_StopRemotePlayback<FakePlayback>(nullptr));
    EXPECT_TRUE(g_StopRemotePlayback(&playback));
    EXPECT_EQ(playback.m_vCalls.back(), "stop");
}

TEST_F(StartHelperTest, SnapshotNeedsFreeSpaceAndLinksThePictureInTheLog)
{
    FakePlayback playback(m_vStreams[2]);
    QString strPath = "untouched";
    // 400 << 20 is 400 MiB, below the snapshot minimum; 1 << 30 below is 1 GiB, which is enough.
    // Space is checked first, so the engine gets no call in the first case.
    FreeBytes(400ull << 20);
    EXPECT_FALSE(g_RemotePlayback_Snapshot(&playback, strPath, nullptr));
    EXPECT_TRUE(playback.m_vCalls.empty()) << "no picture taken";
    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    EXPECT_EQ(m_notices.m_vNotices[0].strKind, "event");
    EXPECT_EQ(m_notices.m_vNotices[0].strText, "The space of hard drive is not enough.");

    FreeBytes(1ull << 30);
    ASSERT_TRUE(g_RemotePlayback_Snapshot(&playback, strPath, nullptr));
    // On success the path argument is replaced by the engine's file path.
    EXPECT_EQ(strPath, "/pictures/shot.jpg");
    const std::vector<LogRow> rows = Logs();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].nType, 806);
    EXPECT_EQ(rows[0].strContent, "Remote Playback Snapshot");
    EXPECT_TRUE(rows[0].bSnapshot);
    // The 41 is the key in the fake's picture record; together with the snapshot flag it ties the
    // log row to the picture.
    EXPECT_EQ(rows[0].uSnapshot, 41u);
    EXPECT_EQ(rows[0].uStream, m_vStreams[2]->GetLSH());
    EXPECT_EQ(rows[0].uGroup, m_hGroup->GetLSH());

    // Space is still sufficient, so this failure comes from the engine. It is shown as an error
    // with the camera's name in front, not as the plain event text used for a full disk.
    playback.m_uFailNumber = 12;
    EXPECT_FALSE(g_RemotePlayback_Snapshot(&playback, strPath, nullptr));
    EXPECT_EQ(m_notices.m_vNotices.back().strSuffix, "Snapshot failed.");
    EXPECT_EQ(m_notices.m_vNotices.back().strPrefix, m_vStreams[2]->GetName());
}

TEST_F(StartHelperTest, ExceptionNoticesByType)
{
    const std::string strName = m_vStreams[0]->GetName();
    g_EventInfoException(m_vStreams[0], UI_DOWNLOAD_EXCEPTION, nullptr);
    g_EventInfoException(m_vStreams[0], UI_PLAYBACK_EXCEPTION, nullptr);
    // Four calls give two notices: a type that is neither download nor playback shows nothing, and
    // neither does an empty camera handle.
    g_EventInfoException(m_vStreams[0], static_cast<UI_Exception_Type>(5), nullptr);
    g_EventInfoException(CHandle<CStream>(), UI_PLAYBACK_EXCEPTION, nullptr);
    ASSERT_EQ(m_notices.m_vNotices.size(), 2u);
    EXPECT_EQ(m_notices.m_vNotices[0].strText, "Exception occurs while camera " + strName + " download, stop download!");
    EXPECT_EQ(m_notices.m_vNotices[1].strText, "Exception occurs while camera " + strName + " playback, stop playback!");
}

} // namespace
