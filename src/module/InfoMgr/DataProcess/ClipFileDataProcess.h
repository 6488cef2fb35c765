#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane {

// One row of TInfo_ClipFile.
struct tagClipFileData
{
    // Kind of clip, stored unchanged; playback clips carry the kind the
    // playback engine gives them.
    // Fixed type: a stored code this build does not name is still a value.
    enum FileType : int
    {
        PreviewRecordFile = 0,
        DownloadFile = 1
    };

    unsigned int LSH;
    unsigned int ChannelLSH;
    unsigned int StreamLSH;
    FileType eFileType;
    int CreateTime;
    char FileName[257];
    char Picture[257];
    char FilePath[257];
    int FileStartTime;
    int FileStopTime;
    std::uint64_t FileSize;

    tagClipFileData();
};

class CClipFileDataProcess
{
public:
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagClipFileData& data);
    // False and a new record's values when there is no such row.
    static bool SelectByLSH(tagClipFileData& data, unsigned int uiLSH);
    // The camera's clips whose recorded span overlaps [begin, end].
    static void SelectByStreamLSH(std::vector<tagClipFileData>& vecData, int iBeginTime, int iEndTime,
                                  unsigned int uiStreamLSH);
    // The listed cameras' clips created within [begin, end].
    static void SelectByStreamLSHs(std::vector<tagClipFileData>& vecData, int iBeginTime, int iEndTime,
                                   const std::vector<unsigned int>& vecStreamLSH);
    static void Update(const tagClipFileData& data);
    static void UpdateFileSize(std::uint64_t ullSize, unsigned int uiLSH);
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteByPath(const std::string& strPath);
    static void DeleteAll();
};

} // namespace Corvane
