#pragma once

#include <vector>

namespace Corvane {

// One day schedule of a template (row of TCfg_RecordSchedule).
struct tagRecordScheduleData
{
    // Day index as the schedule editor shows it; 7 is the holiday row.
    // Fixed type: a stored code this build does not name is still a value.
    enum Week : int
    {
        Monday = 0,
        Tuesday = 1,
        Wednesday = 2,
        Thursday = 3,
        Friday = 4,
        Saturday = 5,
        Sunday = 6,
        Holiday = 7
    };

    unsigned int LSH;
    Week DayOfWeek;
    unsigned int TemplateNo;

    tagRecordScheduleData();
};

class CRecordScheduleDataProcess
{
public:
    // The template's day schedules in ascending day.
    static void SelectByTemplateNo(std::vector<tagRecordScheduleData>& vecData, unsigned int uiTemplateNo);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagRecordScheduleData& data);
    static void Update(const tagRecordScheduleData& data);
    static void DeleteByTemplateNo(unsigned int uiTemplateNo);
};

} // namespace Corvane
