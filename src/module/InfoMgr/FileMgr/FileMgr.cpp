/*
 * Keeps the database rows of local clips and snapshots in step with the files on disk. Adding
 * fills a record and inserts it; the files themselves are written elsewhere. Deletion by key reads
 * the row for its path, removes the file and only then the row, while deletion by path removes the
 * row first. Searches by group first turn the group into the keys of its streams and then select
 * by those keys. No rows are cached, so the tables are the only state behind these calls.
 */
#include "module/InfoMgr/FileMgr/FileMgr.h"

#include <cstring>

#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/Log/LogService.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

namespace {

// Cuts a text that does not fit and terminates it in every case. With N = 8, a text of 10 bytes
// keeps its first 7 and dst[7] becomes the terminator.
template <size_t N>
void CopyText(char (&dst)[N], const std::string& src) {
    const size_t n = src.size() < N - 1 ? src.size() : N - 1;
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

}  // namespace

CFileMgr::CFileMgr() = default;
CFileMgr::~CFileMgr() = default;

std::string CFileMgr::PicturePathOf(const std::string& strClipPath) {
    // The size is unsigned, so subtracting 3 from a shorter path would wrap around to a huge
    // length.
    if (strClipPath.size() < 3) return "jpg";
    // The dot stays in the part that is kept: "a.mp4" gives "a." plus "jpg", so "a.jpg".
    return strClipPath.substr(0, strClipPath.size() - 3) + "jpg";
}

bool CFileMgr::RemoveFile(const std::string& strPath) {
    if (Kivo_DeleteFile(strPath.c_str()) == 0) return true;
    // Only a file that is still there is a failure.
    return Kivo_AccessFile(strPath.c_str(), 0) != 0;
}

tagClipFileData CFileMgr::AddClipFile(unsigned int uChannelLSH, unsigned int uStreamLSH,
                                      tagClipFileData::FileType enumType, long lCreateTime,
                                      const std::string& strFileName, const std::string& strPicture,
                                      const std::string& strFilePath, long lStartTime, long lStopTime,
                                      unsigned long long ullSize) {
    tagClipFileData data;
    // The row has no key before the insert, so the field holds the largest unsigned value until
    // then.
    data.LSH = static_cast<unsigned int>(-1);
    data.ChannelLSH = uChannelLSH;
    data.StreamLSH = uStreamLSH;
    data.eFileType = enumType;
    data.CreateTime = static_cast<int>(lCreateTime);
    // Each text is cut to its own field, so a stored path can be shorter than the one passed in.
    CopyText(data.FileName, strFileName);
    CopyText(data.Picture, strPicture);
    CopyText(data.FilePath, strFilePath);
    data.FileStartTime = static_cast<int>(lStartTime);
    data.FileStopTime = static_cast<int>(lStopTime);
    data.FileSize = ullSize;
    CClipFileDataProcess::InsertInto(data);
    return data;
}

tagSnapshotFileData CFileMgr::AddSnapshotFile(unsigned int uChannelLSH, unsigned int uStreamLSH, long lCreateTime,
                                              const std::string& strFileName, const std::string& strFilePath,
                                              unsigned int uSize) {
    tagSnapshotFileData data;
    data.LSH = static_cast<unsigned int>(-1);
    data.ChannelLSH = uChannelLSH;
    data.StreamLSH = uStreamLSH;
    data.CreateTime = static_cast<int>(lCreateTime);
    CopyText(data.FileName, strFileName);
    CopyText(data.FilePath, strFilePath);
    data.FileSize = uSize;
    CSnapshotFileDataProcess::InsertInto(data);
    return data;
}

// Returns false only when the clip file is still on disk; its row is then kept. A key without a
// row counts as done.
bool CFileMgr::DelClipFile(unsigned int uLSH, bool bDeleteFile) {
    if (!bDeleteFile) {
        // The path is not needed here, so the row goes without being read.
        CClipFileDataProcess::DeleteByLSH(uLSH);
        return true;
    }
    tagClipFileData data;
    // The row is the only source of the path, so it must be read before anything is deleted.
    if (!CClipFileDataProcess::SelectByLSH(data, uLSH)) return true;
    if (!RemoveFile(data.FilePath)) {
        SetLastErrorCode(2, 0, DelClipFileFailed);
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CFileMgr::DelClipFile]Failed to delete clip file: %s.", data.FilePath);
        return false;
    }
    // The result is ignored: a missing or undeletable picture must not keep the row of a clip that
    // is already gone.
    Kivo_DeleteFile(PicturePathOf(data.FilePath).c_str());
    // The row goes last, so after a failed file deletion the same key can be tried again.
    CClipFileDataProcess::DeleteByLSH(uLSH);
    return true;
}

// The row goes before the file here, so a false after a failed file deletion does not mean that
// the row still exists.
bool CFileMgr::DelClipFileByPath(const std::string& strPath, bool bDeleteFile) {
    // An empty path is refused before the table or the disk is touched.
    if (strPath.empty()) return false;
    CClipFileDataProcess::DeleteByPath(strPath);
    if (!bDeleteFile) return true;
    bool bResult = true;
    // By path any failed deletion counts, also of a file that was already
    // gone (unlike the deletion by key, which treats that as done).
    if (Kivo_DeleteFile(strPath.c_str()) != 0) {
        SetLastErrorCode(2, 0, DelClipFileFailed);
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CFileMgr::DelClipFileByPath]Failed to delete clip file: %s.", strPath.c_str());
        bResult = false;
    }
    // The picture is tried even when the clip itself could not be deleted, and its result does not
    // change the return value.
    Kivo_DeleteFile(PicturePathOf(strPath).c_str());
    return bResult;
}

// Works like DelClipFile, but a snapshot has no cover picture to remove.
bool CFileMgr::DelSnapshotFile(unsigned int uLSH, bool bDeleteFile) {
    if (!bDeleteFile) {
        CSnapshotFileDataProcess::DeleteByLSH(uLSH);
        return true;
    }
    tagSnapshotFileData data;
    if (!CSnapshotFileDataProcess::SelectByLSH(data, uLSH)) return true;
    // The file goes first, so that a failed deletion keeps the row and can
    // be retried.
    if (!RemoveFile(data.FilePath)) {
        SetLastErrorCode(2, 0, DelSnapshotFileFailed);
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CFileMgr::DelSnapshotFile]Failed to delete snapshot file: %s.", data.FilePath);
        return false;
    }
    CSnapshotFileDataProcess::DeleteByLSH(uLSH);
    return true;
}

bool CFileMgr::FindClipFileByLSH(tagClipFileData& data, unsigned int uLSH) const {
    return CClipFileDataProcess::SelectByLSH(data, uLSH);
}

bool CFileMgr::FindSnapshotFileByLSH(tagSnapshotFileData& data, unsigned int uLSH) const {
    return CSnapshotFileDataProcess::SelectByLSH(data, uLSH);
}

void CFileMgr::FindClipFilesByStream(std::vector<tagClipFileData>& vData, long lBegin, long lEnd,
                                     unsigned int uStreamLSH) const {
    // Callers may reuse a vector, so earlier results are dropped before the select.
    vData.clear();
    CClipFileDataProcess::SelectByStreamLSH(vData, lBegin, lEnd, uStreamLSH);
}

void CFileMgr::FindSnapshotFilesByStream(std::vector<tagSnapshotFileData>& vData, long lBegin, long lEnd,
                                         unsigned int uStreamLSH) const {
    vData.clear();
    CSnapshotFileDataProcess::SelectByStreamLSH(vData, lBegin, lEnd, uStreamLSH);
}

// Collects the keys of the group's streams. False means there is nothing to search for: an empty
// handle, a group without streams, or a group or stream removed meanwhile.
bool CFileMgr::GroupStreamKeys(CHandle<CGroup>& hGroup, std::vector<unsigned int>& vKeys) {
    vKeys.clear();
    if (hGroup.IsEmpty()) return false;
    std::vector<CHandle<CStream>> vStreams;
    try {
        hGroup->GetAllStreams(vStreams);
        // GetStreamData returns a copy read under the stream lock, so that lock is not held while
        // the key is stored.
        for (auto& hStream : vStreams) vKeys.push_back(hStream->GetStreamData().LSH);
    } catch (const CHandleException&) {
        // The group or a stream went away meanwhile.
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CFileMgr::GroupStreamKeys]Group removed during the search");
        // Keys collected so far are dropped as well. If the third of five streams is gone, the
        // search gives nothing rather than the files of the first two.
        vKeys.clear();
    }
    return !vKeys.empty();
}

void CFileMgr::FindClipFilesByGroup(std::vector<tagClipFileData>& vData, long lBegin, long lEnd,
                                    CHandle<CGroup> hGroup) const {
    vData.clear();
    std::vector<unsigned int> vKeys;
    // Without keys the select is not run and vData stays empty.
    if (!GroupStreamKeys(hGroup, vKeys)) return;
    CClipFileDataProcess::SelectByStreamLSHs(vData, lBegin, lEnd, vKeys);
}

void CFileMgr::FindSnapshotFilesByGroup(std::vector<tagSnapshotFileData>& vData, long lBegin, long lEnd,
                                        CHandle<CGroup> hGroup) const {
    vData.clear();
    std::vector<unsigned int> vKeys;
    if (!GroupStreamKeys(hGroup, vKeys)) return;
    CSnapshotFileDataProcess::SelectByStreamLSHs(vData, lBegin, lEnd, vKeys);
}

}  // namespace Corvane
