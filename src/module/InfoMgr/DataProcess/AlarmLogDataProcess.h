#pragma once

#include <string>
#include <vector>

namespace Corvane {

// One row of TLog_Alarm. Keys of other tables are -1 when there is none.
struct tagALarmLog
{
    // Alarm type codes of the alarm engine, stored unchanged.
    // Fixed type: a stored code this build does not name is still a value.
    enum LogType : int
    {
        AllAlarm = -1,              // search filter only
        SensorAlarm = 0,
        HDDFullAlarm = 1,
        VideoLostAlarm = 2,
        MotionDetectionAlarm = 3,
        HDDUnformattedAlarm = 4,
        HDDRWErrorAlarm = 5,
        VideoTamperingAlarm = 6,
        VideoStandardMismatchAlarm = 7,
        IllegalAccessAlarm = 8,
        VideoSignalErrorAlarm = 9,
        RecordErrorAlarm = 10,
        RAIDExceptionAlarm = 12,
        ResolutionMismatchAlarm = 13,
        VCATraversePlaneAlarm = 901,
        VCAIntrusionAlarm = 904,
        FaceDetectionAlarm = 1001,
        DefocusAlarm = 1101,
        SceneChangeAlarm = 1102,
        AudioExceptionAlarm = 1201,
        AudioMutationAlarm = 1202
    };

    unsigned int LSH;
    unsigned int DeviceLSH;
    unsigned int ChannelLSH;
    unsigned int NVRLSH;
    unsigned int DecoderLSH;
    int HappenTime;
    LogType eLogType;
    char Content[257];
    char Details[257];
    unsigned int CurrentUserLSH;
    char Comment[257];

    tagALarmLog();
};

class CAlarmLogDataProcess
{
public:
    // LSH of the record is not used; no key is read back.
    static void InsertInto(const tagALarmLog& data);
    // Rows in [begin, end] of the type (-1 any), one of the users, one of the
    // devices, and a channel that is -1 or listed; at most uiLimit rows.
    // Empty device or channel list: empty result, no statement runs.
    static void Select(std::vector<tagALarmLog>& vecData, int iType, std::vector<unsigned int> vecUserLSH,
                       const std::vector<unsigned int>& vecDeviceLSH, std::vector<unsigned int> vecChannelLSH,
                       int iBeginTime, int iEndTime, unsigned int uiLimit);
    // Appends the decoder rows in [begin, end] of the users; only for type 8 or -1.
    static void SelectDecoderLog(std::vector<tagALarmLog>& vecData, int iType, std::vector<unsigned int> vecUserLSH,
                                 int iBeginTime, int iEndTime);
    // Sets the comment of every row matching all eight other values.
    static void Update(const std::string& strComment, unsigned int uiDeviceLSH, unsigned int uiChannelLSH,
                       unsigned int uiNVRLSH, unsigned int uiDecoderLSH, int iHappenTime, int iType,
                       const std::string& strDetails, unsigned int uiUserLSH);
    // Deletes the rows strictly before the time.
    static void DeleteBefor(int iTime);
    static void DeleteAll();
};

} // namespace Corvane
