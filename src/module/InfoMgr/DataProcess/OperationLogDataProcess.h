#pragma once

#include <vector>

namespace Corvane {

// One row of TLog_Operation. Type codes are category * 100 + n.
struct tagOperationLog
{
    enum LogCategories
    {
        AllCategories = -1,
        DeviceManage = 0,
        GroupManage = 1,
        NetworkPreview = 2,
        PTZ = 3,
        VoiceTalk = 4,
        Synchronization = 5,
        ChannelParametersSettings = 6,
        Playback = 8,
        PreviewSnapshotFile = 9,
        LocalPlayback = 10,
        LocalFileBackup = 11,
        DeviceParametersSettings = 12,
        LogSearch = 13,
        LogBackup = 14,
        EMapManage = 15,
        SendEmail = 16,
        Category17 = 17,
        LocalParametersSettings = 18,
        UserManage = 19,
        VoiceBroadcast = 20,
        DeviceSetalarm = 21
    };

    // The codes the client writes; every code of a category's range may be stored.
    // Fixed type: a stored code this build does not name is still a value.
    enum LogType : int
    {
        AddDevice = 0,
        ModifyDevice = 1,
        RemoveDevice = 2,
        OpenRemoteConfig = 3,
        BatchAddNVR = 4,
        AddSMS = 8,
        ModifySMS = 9,
        RemoveSMS = 10,
        AddGroup = 100,
        ModifyGroup = 101,
        DeleteGroup = 102,
        ImportCameras = 103,
        ModifyCamera = 104,
        RemoveCamera = 105,
        StartPreview = 200,
        StopPreview = 201,
        PreviewSnapshot = 204,
        StartPreviewRecord = 205,
        StopPreviewRecord = 206,
        PTZControl = 300,
        StartVoiceTalk = 400,
        StopVoiceTalk = 401,
        SynchronizeTime = 500,
        SaveCameraPicture = 600,
        SaveCameraRecordSchedule = 601,
        SaveCameraOSD = 602,
        SaveCameraOSD2 = 603,
        SaveCameraOSD3 = 604,
        SaveCameraMotion = 605,
        SaveCameraPrivacyMask = 606,
        SaveCameraVideoLoss = 607,
        SaveCameraPTZ = 608,
        SaveCameraConnection = 609,
        StartRemotePlayback = 800,
        StopRemotePlayback = 801,
        StartPlayback = 802,
        StopPlayback = 803,
        StartPlaybackDownload = 804,
        StopPlaybackDownload = 805,
        PlaybackSnapshot = 806,
        SnapshotFileDialog = 900,
        StartLocalPlayback = 1000,
        StopLocalPlayback = 1001,
        ExportConfigFile = 1102,
        ImportConfigFile = 1103,
        SaveDeviceParameters = 1200,
        SearchLog = 1300,
        BackupLog = 1400,
        AddMap = 1500,
        ModifyMap = 1501,
        RemoveMap = 1502,
        AddHotSpot = 1503,
        ModifyHotSpot = 1504,
        RemoveHotSpot = 1505,
        AddHotZone = 1506,
        ModifyHotZone = 1507,
        RemoveHotZone = 1508,
        EmailSendSuccess = 1600,
        EmailSendFailed = 1601,
        SaveLocalParameters = 1800,
        AddUser = 1900,
        RemoveUser = 1901,
        ModifyUser = 1902,
        BroadcastVoice = 2000,
        ArmDevice = 2100,
        DisarmDevice = 2101,
        LastLogType = 2107
    };

    unsigned int LSH;
    unsigned int DeviceLSH;
    unsigned int GroupLSH;
    unsigned int StreamLSH;
    int HappenTime;
    LogType eLogType;
    char Content[257];
    unsigned int CurrentUserLSH;
    bool IsSnapshot;
    unsigned int SnapShotFileLSH;
    bool IsClip;
    unsigned int ClipFileLSH;

    tagOperationLog();
};

class COperationLogDataProcess
{
public:
    static void InsertInto(const tagOperationLog& data);
    // Rows in [begin, end] of the category (-1 all), one of the users, the
    // group unless -1 and then the camera unless -1; at most uiLimit rows.
    // An unknown category (7, below -1, above 21) throws CError 2.
    static void Select(std::vector<tagOperationLog>& vecData, int iCategory, std::vector<unsigned int> vecUserLSH,
                       unsigned int uiGroupLSH, unsigned int uiStreamLSH, int iBeginTime, int iEndTime,
                       unsigned int uiLimit);
    // As Select, restricted to rows bound to no group.
    static void SelectWithoutGroup(std::vector<tagOperationLog>& vecData, int iCategory,
                                   std::vector<unsigned int> vecUserLSH, int iBeginTime, int iEndTime,
                                   unsigned int uiLimit);
    static void DeleteBefor(int iTime);
    static void DeleteAll();
};

} // namespace Corvane
