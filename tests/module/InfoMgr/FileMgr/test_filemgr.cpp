// Records of local clips and snapshots, their searches and their deletion
// together with the files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "module/InfoMgr/FileMgr/FileMgr.h"

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

// Gives the local time of the hour and minute on one fixed day, 3 May 2026, so that the spans in
// the tests do not depend on when they run. The year field counts from 1900 (126 is 2026) and the
// month from 0 (4 is May).
long At(int iHour, int iMin) {
    struct tm t = {};
    t.tm_year = 126;
    t.tm_mon = 4;
    t.tm_mday = 3;
    t.tm_hour = iHour;
    t.tm_min = iMin;
    // A negative value lets mktime work out whether daylight saving time applies.
    t.tm_isdst = -1;
    return static_cast<long>(mktime(&t));
}

// Is true for a folder as well as for a file, since stat succeeds on both.
bool Exists(const std::string& strPath) {
    struct stat st;
    return stat(strPath.c_str(), &st) == 0;
}

// The temporary stream is closed at the end of the statement, so the file is on disk when the
// function returns.
void Touch(const std::string& strPath) { std::ofstream(strPath) << "x"; }

class FileMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_uLobby = m_site.AddDevice("Lobby", 2);
        m_site.Start();
        m_hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        m_hStream = m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, 0), 0);
        m_strDir = m_site.Db().Dir();
    }
    static CFileMgr* Mgr() { return CSingleton<CFileMgr>::Instance(); }

    // Adds a row and creates no file; a test that needs the recording or its cover calls Touch for
    // it. The cover's path is derived from the recording's, so a.mp4 goes with a.jpg. The size of
    // 1024 is just a value for the row.
    tagClipFileData AddClip(const std::string& strName, long lCreate, long lStart, long lStop) {
        const std::string strPath = m_strDir + strName;
        return Mgr()->AddClipFile(0u, m_hStream->GetLSH(), tagClipFileData::PreviewRecordFile, lCreate, strName,
                                  CFileMgr::PicturePathOf(strPath), strPath, lStart, lStop, 1024u);
    }

    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    CHandle<CGroup> m_hGroup;
    CHandle<CStream> m_hStream;
    std::string m_strDir;
};

TEST_F(FileMgrTest, ClipDeletionRemovesFileCoverAndRow) {
    const tagClipFileData clip = AddClip("a.mp4", At(10, 0), At(10, 0), At(10, 30));
    ASSERT_NE(clip.LSH, 0xFFFFFFFFu);
    Touch(m_strDir + "a.mp4");
    Touch(m_strDir + "a.jpg");
    EXPECT_TRUE(Mgr()->DelClipFile(clip.LSH, true));
    EXPECT_FALSE(Exists(m_strDir + "a.mp4"));
    EXPECT_FALSE(Exists(m_strDir + "a.jpg"));
    tagClipFileData found;
    EXPECT_FALSE(Mgr()->FindClipFileByLSH(found, clip.LSH));

    // A file removed by hand counts as deleted.
    const tagClipFileData gone = AddClip("b.mp4", At(10, 0), At(10, 0), At(10, 30));
    // No Touch came before this, so neither the recording nor the cover exists when the deletion
    // starts.
    EXPECT_TRUE(Mgr()->DelClipFile(gone.LSH, true));
    EXPECT_FALSE(Mgr()->FindClipFileByLSH(found, gone.LSH));
    EXPECT_TRUE(Mgr()->DelClipFile(gone.LSH, true)) << "a missing row is nothing to do";
}

TEST_F(FileMgrTest, FailedFileDeletionKeepsTheRowForARetry) {
    // A folder cannot be deleted as a file and stays readable.
    const std::string strClipDir = m_strDir + "stuck.mp4";
    // This is the snapshot's path and also the cover path derived from stuck.mp4, so both paths of
    // the clip lead to folders.
    const std::string strSnapDir = m_strDir + "stuck.jpg";
    ASSERT_EQ(mkdir(strClipDir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(strSnapDir.c_str(), 0700), 0);
    const tagClipFileData clip = AddClip("stuck.mp4", At(9, 0), At(9, 0), At(9, 5));
    const tagSnapshotFileData snap =
        Mgr()->AddSnapshotFile(0u, m_hStream->GetLSH(), At(9, 0), "stuck.jpg", strSnapDir, 10u);

    EXPECT_FALSE(Mgr()->DelClipFile(clip.LSH, true));
    // The codes describe the latest failure, so they are read before the next deletion: 0x90102
    // for a clip, 0x90101 for a snapshot further down.
    EXPECT_EQ(Mgr()->GetLastDetailCode(), 0x90102u);
    EXPECT_EQ(Mgr()->GetLastModuleCode(), 0x20000u);
    tagClipFileData clipRow;
    // The row has to stay. Without it a second DelClipFile would find nothing to do and return
    // true while the recording was still on disk.
    EXPECT_TRUE(Mgr()->FindClipFileByLSH(clipRow, clip.LSH));

    EXPECT_FALSE(Mgr()->DelSnapshotFile(snap.LSH, true));
    EXPECT_EQ(Mgr()->GetLastDetailCode(), 0x90101u);
    tagSnapshotFileData snapRow;
    EXPECT_TRUE(Mgr()->FindSnapshotFileByLSH(snapRow, snap.LSH)) << "kept for a retry";

    // A plain file takes the folder's place, which removes the obstacle and lets the same call
    // succeed on the second try.
    rmdir(strSnapDir.c_str());
    Touch(strSnapDir);
    EXPECT_TRUE(Mgr()->DelSnapshotFile(snap.LSH, true));
    EXPECT_FALSE(Exists(strSnapDir));
    EXPECT_FALSE(Mgr()->FindSnapshotFileByLSH(snapRow, snap.LSH));
}

TEST_F(FileMgrTest, DeletionByPathAndWithoutFiles) {
    EXPECT_FALSE(Mgr()->DelClipFileByPath("", true));
    AddClip("c.mp4", At(8, 0), At(8, 0), At(8, 1));
    // Two rows share one path; a deletion by path must take both, hence the row count of 0 below.
    AddClip("c.mp4", At(8, 2), At(8, 2), At(8, 3));
    Touch(m_strDir + "c.mp4");
    EXPECT_TRUE(Mgr()->DelClipFileByPath(m_strDir + "c.mp4", false));
    EXPECT_TRUE(Exists(m_strDir + "c.mp4")) << "the recording is kept";
    EXPECT_EQ(ResourceSite::CountRows("TInfo_ClipFile"), 0);

    // With file deletion: a recording that is already gone is a failure, the
    // rows and the cover go all the same.
    AddClip("d.mp4", At(8, 4), At(8, 4), At(8, 5));
    Touch(m_strDir + "d.jpg");
    // This differs from DelClipFile, where a missing file counts as deleted and a failure keeps
    // the row.
    EXPECT_FALSE(Mgr()->DelClipFileByPath(m_strDir + "d.mp4", true));
    EXPECT_EQ(Mgr()->GetLastDetailCode(), 0x90102u);
    EXPECT_FALSE(Exists(m_strDir + "d.jpg"));
    EXPECT_EQ(ResourceSite::CountRows("TInfo_ClipFile"), 0);
    // c.mp4 is still on disk from the first half of the test, so this time the recording can be
    // deleted. It has no cover, and that must not turn the result into a failure.
    AddClip("c.mp4", At(8, 6), At(8, 6), At(8, 7));
    EXPECT_TRUE(Mgr()->DelClipFileByPath(m_strDir + "c.mp4", true));
    EXPECT_FALSE(Exists(m_strDir + "c.mp4"));

    const tagSnapshotFileData snap =
        Mgr()->AddSnapshotFile(0u, m_hStream->GetLSH(), At(8, 0), "s.jpg", m_strDir + "s.jpg", 10u);
    Touch(m_strDir + "s.jpg");
    EXPECT_TRUE(Mgr()->DelSnapshotFile(snap.LSH, false));
    EXPECT_TRUE(Exists(m_strDir + "s.jpg"));
    EXPECT_EQ(ResourceSite::CountRows("TInfo_SnapshotFile"), 0);
}

TEST_F(FileMgrTest, StreamSearchByRecordedSpanGroupSearchByCreation) {
    AddClip("d.mp4", At(10, 0), At(10, 0), At(10, 30));
    Mgr()->AddSnapshotFile(0u, m_hStream->GetLSH(), At(10, 25), "e.jpg", m_strDir + "e.jpg", 10u);
    std::vector<tagClipFileData> vClips;
    // The clip runs from 10:00 to 10:30 and the search from 10:20 to 11:00. The overlap of ten
    // minutes is enough for the search by stream.
    Mgr()->FindClipFilesByStream(vClips, At(10, 20), At(11, 0), m_hStream->GetLSH());
    EXPECT_EQ(vClips.size(), 1u);
    // The same span finds nothing by group, because the creation time of 10:00 lies before 10:20.
    // The vector still holds the clip found above, so this also shows that a search replaces old
    // results.
    Mgr()->FindClipFilesByGroup(vClips, At(10, 20), At(11, 0), m_hGroup);
    EXPECT_TRUE(vClips.empty()) << "created at 10:00";
    Mgr()->FindClipFilesByGroup(vClips, At(9, 0), At(11, 0), m_hGroup);
    EXPECT_EQ(vClips.size(), 1u);

    std::vector<tagSnapshotFileData> vSnaps;
    Mgr()->FindSnapshotFilesByStream(vSnaps, At(10, 20), At(10, 30), m_hStream->GetLSH());
    EXPECT_EQ(vSnaps.size(), 1u);
    Mgr()->FindSnapshotFilesByGroup(vSnaps, At(10, 20), At(10, 30), m_hGroup);
    EXPECT_EQ(vSnaps.size(), 1u);

    CHandle<CGroup> hEmpty = ResourceSite::Groups()->CreateGroup("Empty");
    // A group without streams must match nothing; leaving out the stream condition would return
    // the snapshot of the other group.
    Mgr()->FindSnapshotFilesByGroup(vSnaps, 0, At(23, 0), hEmpty);
    EXPECT_TRUE(vSnaps.empty());
    ResourceSite::Groups()->Delete(m_hGroup);
    // The handle of a deleted group and one that was never set must both give an empty result.
    // Dereferencing an empty handle throws, so the search has to test it first.
    Mgr()->FindClipFilesByGroup(vClips, 0, At(23, 0), m_hGroup);
    EXPECT_TRUE(vClips.empty());
    Mgr()->FindClipFilesByGroup(vClips, 0, At(23, 0), CHandle<CGroup>());
    EXPECT_TRUE(vClips.empty());
}

}  // namespace
