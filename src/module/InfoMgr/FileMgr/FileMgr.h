/*
 * Offers one shared object, reached through CSingleton, for recording, finding and deleting local
 * clips and snapshots. Rows come back as copies, by return value or in a vector of the caller. A
 * deletion that fails on disk returns false and leaves its detail code with the error functions
 * inherited from CBaseErrorCode.
 */
#pragma once

// Rows of the local clips and snapshots the client wrote to disk, and their
// deletion together with the files.

#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/ClipFileDataProcess.h"
#include "module/InfoMgr/DataProcess/SnapshotFileDataProcess.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/Public/Error.h"
#include "module/Public/Handle.h"
#include "module/Public/Singleton.h"

namespace Corvane {

// Has no data members of its own: each call goes to the tables again.
class CFileMgr : public CSingleton<CFileMgr>, public CBaseErrorCode {
public:
    // Detail codes set when a file could not be deleted. Both clip deletions use the same one.
    enum ErrorDetail : unsigned int {
        DelSnapshotFileFailed = 0x90101,
        DelClipFileFailed = 0x90102,
    };

    CFileMgr();
    virtual ~CFileMgr();

    // Returns the record that was passed to the insert, with texts cut to the size of their
    // fields.
    tagClipFileData AddClipFile(unsigned int uChannelLSH, unsigned int uStreamLSH, tagClipFileData::FileType enumType,
                                long lCreateTime, const std::string& strFileName, const std::string& strPicture,
                                const std::string& strFilePath, long lStartTime, long lStopTime,
                                unsigned long long ullSize);
    tagSnapshotFileData AddSnapshotFile(unsigned int uChannelLSH, unsigned int uStreamLSH, long lCreateTime,
                                        const std::string& strFileName, const std::string& strFilePath,
                                        unsigned int uSize);

    // With bDeleteFile false only the row is removed, and the result is true.
    bool DelClipFile(unsigned int uLSH, bool bDeleteFile);
    // Refuses an empty path. Unlike the deletion by key, it reports a file that was already gone
    // as a failure.
    bool DelClipFileByPath(const std::string& strPath, bool bDeleteFile);
    bool DelSnapshotFile(unsigned int uLSH, bool bDeleteFile);

    // Returns false when there is no row with this key.
    bool FindClipFileByLSH(tagClipFileData& data, unsigned int uLSH) const;
    bool FindSnapshotFileByLSH(tagSnapshotFileData& data, unsigned int uLSH) const;

    void FindClipFilesByStream(std::vector<tagClipFileData>& vData, long lBegin, long lEnd,
                               unsigned int uStreamLSH) const;
    void FindSnapshotFilesByStream(std::vector<tagSnapshotFileData>& vData, long lBegin, long lEnd,
                                   unsigned int uStreamLSH) const;
    // An empty handle, a group without streams or a group removed during the search gives an empty
    // vector, not an error.
    void FindClipFilesByGroup(std::vector<tagClipFileData>& vData, long lBegin, long lEnd,
                              CHandle<CGroup> hGroup) const;
    void FindSnapshotFilesByGroup(std::vector<tagSnapshotFileData>& vData, long lBegin, long lEnd,
                                  CHandle<CGroup> hGroup) const;

    // The cover picture of a clip: its path with the last three characters
    // replaced by "jpg".
    static std::string PicturePathOf(const std::string& strClipPath);

private:
    // Deletes a file; a file that is already gone counts as deleted.
    static bool RemoveFile(const std::string& strPath);
    // True only when vKeys holds at least one key; the group searches rely on this to skip the
    // select.
    static bool GroupStreamKeys(CHandle<CGroup>& hGroup, std::vector<unsigned int>& vKeys);
};

}  // namespace Corvane
