#pragma once

#include <vector>

namespace Corvane {

// One recording period of a day schedule (row of TCfg_RecordingTime). Only
// the time of day is stored; reading gives that time on 1970-01-04, local.
struct tagRecordingTimeData
{
    // Fixed type: a stored code this build does not name is still a value.
    enum RecordType : int
    {
        RecordContinuous = 0,
        RecordEvent = 1,
        RecordCommand = 2,
        RecordMotion = 3,
        RecordTamper = 4,
        RecordVideoLoss = 5,
        RecordAlarm = 6,
        RecordEventCommand = 7,
        RecordOther = 8
    };

    unsigned int LSH;
    int BeginTime;
    int EndTime;
    RecordType eRecordType;
    unsigned int RecordScheduleLSH;

    tagRecordingTimeData();
};

class CRecordingTimeDataProcess
{
public:
    // The day's periods in ascending begin time.
    static void SelectByScheduleLSH(std::vector<tagRecordingTimeData>& vecData, unsigned int uiScheduleLSH);
    // Stores the new key in data.LSH and gives true; -1 and false when the
    // insert failed and a sink took the failure (otherwise it is thrown).
    static bool InsertInto(tagRecordingTimeData& data);
    static void Update(const tagRecordingTimeData& data);
    static void Delete(unsigned int uiLSH);
    static void DeleteByScheduleLSH(unsigned int uiScheduleLSH);
};

} // namespace Corvane
