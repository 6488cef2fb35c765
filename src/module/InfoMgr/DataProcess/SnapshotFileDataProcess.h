#pragma once

#include <vector>

namespace Corvane {

// One row of TInfo_SnapshotFile.
struct tagSnapshotFileData
{
    unsigned int LSH;
    unsigned int ChannelLSH;
    unsigned int StreamLSH;
    int CreateTime;
    char FileName[257];
    char FilePath[257];
    unsigned int FileSize;

    tagSnapshotFileData();
};

class CSnapshotFileDataProcess
{
public:
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagSnapshotFileData& data);
    // False and a new record's values when there is no such row.
    static bool SelectByLSH(tagSnapshotFileData& data, unsigned int uiLSH);
    // The camera's snapshots created within [begin, end].
    static void SelectByStreamLSH(std::vector<tagSnapshotFileData>& vecData, int iBeginTime, int iEndTime,
                                  unsigned int uiStreamLSH);
    // The listed cameras' snapshots created within [begin, end].
    static void SelectByStreamLSHs(std::vector<tagSnapshotFileData>& vecData, int iBeginTime, int iEndTime,
                                   const std::vector<unsigned int>& vecStreamLSH);
    static void Update(const tagSnapshotFileData& data);
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
