#pragma once

namespace Corvane {

// One row of TCfg_SystemParam (the default row, ConfigType 0, or the
// customised row, ConfigType 1).
struct tagSystemParamData
{
    // Fixed type: a stored code this build does not name is still a value.
    enum PicQualityType : int
    {
        PicQualityHigh = 0,
        PicQualityMedium = 1,
        PicQualityLow = 2
    };
    // Fixed type: a stored code this build does not name is still a value.
    enum PlaybackPriority : int
    {
        PlaybackPriorityDevice = 0,
        PlaybackPriorityNVR = 1
    };
    // Fixed type: a stored code this build does not name is still a value.
    enum DisplayScale : int
    {
        DisplayFullScreen = 0,
        Display4To3 = 1,
        Display16To9 = 2
    };
    // Fixed type: a stored code this build does not name is still a value.
    enum COMJoystick : int
    {
        COMJoystickNone = 0
    };
    enum ConfigType
    {
        DefaultConfig = 0,
        CustomizeConfig = 1
    };

    unsigned int TVWallCycleTime;
    unsigned int LogRetentionTime;
    PicQualityType PictureQuality;
    PlaybackPriority ePlaybackPriority;
    bool IsEnableToolBar;
    bool IsAutoStart;
    bool IsAutoLogin;
    char VideoFile[257];
    char CaptureFile[257];
    char DeviceConfigFile[257];
    char MotionSoundFile[257];
    char VideoAbnormalSoundFile[257];
    char AlarmInputSoundFile[257];
    char DeviceAbnormalSoundFile[257];
    ConfigType eConfigType;
    int Reserved;   // column 15: read, never written, unused
    PicQualityType NetworkPerformance;
    PicQualityType PlayPerformance;
    DisplayScale eDisplayScale;
    bool IsAutoSyncTime;
    char SyncTime[9];
    bool IsResumePreview;
    unsigned int InstantPlaybackTime;
    COMJoystick eCOMJoystick;
    bool EnableHighlight;
    bool EnableRuleShow;
    bool EnableAutoChangeStreamType;

    tagSystemParamData();
    // All numbers 0, texts empty, bools false.
    void Zero();
};

class CSystemParamDataProcess
{
public:
    // The row of that ConfigType; false and a zeroed record when there is none.
    static bool Select(tagSystemParamData& data, tagSystemParamData::ConfigType eType);
    // Writes the record as the customised row, inserting it when missing.
    static void UpdateCustomize(const tagSystemParamData& data);
    static void DeleteCustomize();
};

} // namespace Corvane
