#pragma once

// Weekly record-schedule templates shipped with the database and matching of
// a week of spans against them.

#include <atomic>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/RecordScheduleDataProcess.h"
#include "module/InfoMgr/DataProcess/RecordScheduleTemplateDataProcess.h"
#include "module/InfoMgr/DataProcess/RecordingTimeDataProcess.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

// One span of a day; only the time of day of begin and end counts.
class CRecordingTime {
public:
    CRecordingTime(long lBegin, long lEnd, tagRecordingTimeData::RecordType enumType);

    bool operator==(const CRecordingTime& other) const;
    bool operator!=(const CRecordingTime& other) const { return !(*this == other); }

    long GetBeginTime() const { return m_lBegin; }
    long GetEndTime() const { return m_lEnd; }
    tagRecordingTimeData::RecordType GetRecordType() const { return m_enumType; }

    // Local time of day "%H:%M:%S"; a negative time counts as midnight.
    static std::string TimeOfDay(long lTime);

private:
    long m_lBegin;
    long m_lEnd;
    tagRecordingTimeData::RecordType m_enumType;
};

using RecordingWeek = std::vector<std::vector<CRecordingTime>>;

class CRecordSchedule {
public:
    enum { DaysOfWeek = 8 };

    CRecordSchedule(unsigned int uTemplateNo, const std::string& strName);

    unsigned int GetTemplateNo() const { return m_uTemplateNo; }
    std::string GetTemplateName() const { return m_strName; }

    void GetRecordingTimes(std::vector<CRecordingTime>& vTimes, unsigned int uDay) const;
    void SetRecordingTimes(const std::vector<CRecordingTime>& vTimes, unsigned int uDay);
    void DelRecordingTimes(unsigned int uDay);
    bool SetTemplateName(const std::string& strName);

    // True when every day of the week equals this template over the first
    // uSpanCount spans (devices that keep only that many spans per day).
    bool Compare(const RecordingWeek& week, unsigned int uSpanCount) const;
    bool operator==(const RecordingWeek& week) const;

private:
    static CRecordingTime ToTime(const tagRecordingTimeData& data);
    bool DayEquals(const RecordingWeek& week, size_t day, unsigned int uSpanCount) const;

    unsigned int m_uTemplateNo;
    std::string m_strName;
    std::vector<tagRecordScheduleData> m_vsSchduleDays;
    std::vector<std::vector<tagRecordingTimeData>> m_vvTimes;
};

class CRecordScheduleMgr : public CSingleton<CRecordScheduleMgr> {
public:
    enum { TemplateCount = 66 };
    static constexpr unsigned int s_uNoMatch = 0xFFFFFFFFu;

    CRecordScheduleMgr();
    virtual ~CRecordScheduleMgr();

    void InitSchedules();
    void GetRecordSchedule(std::vector<CRecordSchedule*>& vSchedules);
    CRecordSchedule* GetRecordSchedule(unsigned int uIndex);
    unsigned int MathRecordSchedule(const RecordingWeek& week, unsigned int uFirst, unsigned int uCount,
                                    int iSpanCount);

private:
    std::atomic<bool> m_bLoaded{false};
    Kivo_Mutex m_mutex;
    std::vector<CRecordSchedule*> m_vSchedules;
};

}  // namespace Corvane
