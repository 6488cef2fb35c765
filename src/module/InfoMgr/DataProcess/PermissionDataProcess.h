#pragma once

#include <vector>

namespace Corvane {

struct tagPermissionData
{
    // Right codes stored in TInfo_UserPermission.PermissionType. Camera-level
    // codes bind a stream key, device-level codes a device key, all others are
    // global. 500 and 501 are held by the super user only, without rows.
    // Fixed type: a stored code this build does not name is still a value.
    enum PermissionType : int
    {
        NoPermission = 0,
        Preview = 1,
        PTZControl = 2,
        Snapshot = 3,
        Record = 4,
        CameraConfiguration = 5,
        PlaybackRemoteFile = 7,
        DownloadRemoteFile = 8,
        RemoteRecord = 9,
        VoiceTalk = 10,
        SynchronizeTime = 12,
        BackupLocalSnapshotFile = 13,
        BackupLocalRecordFile = 14,

        DeviceParameterConfiguration = 100,
        AudioBroadcast = 101,

        SendEmail = 200,
        Operator201 = 201,
        Operator202 = 202,
        SetRecordSchedule = 203,

        DeviceManagement = 300,
        GroupManagement = 301,
        StreamMediaServerManagement = 302,
        NVRManagement = 303,
        Admin304 = 304,
        CloseSoftware = 400,
        LocalParametersSettings = 401,
        EmapParameterConfiguration = 402,
        Admin403 = 403,
        ImportExportConfigurationFile = 404,

        OperatorAllLogs = 500,
        OperatorAllUsers = 501
    };

    // Codes 1-5, 7-10, 12-14 (bit set 0x77BE over codes 0 to 14).
    static bool IsCameraLevel(int iType);
    // Codes 100 and 101.
    static bool IsDeviceLevel(int iType);
};

// A user's rights of one type: the camera keys of a camera-level type, the
// device keys of a device-level type, empty for a global type.
struct tagPermissionWrap
{
    tagPermissionData::PermissionType Type;
    std::vector<unsigned int> vecLSH;

    tagPermissionWrap() : Type(tagPermissionData::NoPermission) {}
};

class CPermissionDataProcess
{
public:
    // One record per distinct type, ascending type, keys ascending.
    static void SelectByUserLSH(std::vector<tagPermissionWrap>& vecData, unsigned int uiUserLSH);

    static bool HasPermis(unsigned int uiUserLSH, int iType);
    static bool HasPermisWithStreamLSH(unsigned int uiUserLSH, int iType, unsigned int uiStreamLSH);
    static bool HasPermisWithDeviceLSH(unsigned int uiUserLSH, int iType, unsigned int uiDeviceLSH);

    // The checks give false, and the inserts false with nothing written, when
    // a database failure was taken by a sink.
    //
    // False (nothing written) when the user already holds the type.
    static bool InsertPermis(unsigned int uiUserLSH, int iType);
    // Always inserts; a camera may be listed twice.
    static bool InsertPermisWithStreamLSH(unsigned int uiUserLSH, int iType, unsigned int uiStreamLSH);
    // False (nothing written) when the user already holds the type on the device.
    static bool InsertPermisWithDeviceLSH(unsigned int uiUserLSH, int iType, unsigned int uiDeviceLSH);

    static void DeletePermis(unsigned int uiUserLSH, int iType);
    static void DeletePermisWithStreamLSH(unsigned int uiUserLSH, int iType, unsigned int uiStreamLSH);
    static void DeletePermisWithDeviceLSH(unsigned int uiUserLSH, int iType, unsigned int uiDeviceLSH);
    // Every right of the user.
    static void Delete(unsigned int uiUserLSH);
    static void DeleteAll();
};

} // namespace Corvane
