#pragma once

// The JPEG capture capability document: what manual and scheduled capture
// of one channel offer.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>
#include <vector>

namespace Corvane
{

// One resolution that can be captured: its name as shown and the device's
// code for it.
class ResolutionEntry
{
public:
    explicit ResolutionEntry(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    std::string m_resolutionName;
    int m_index = 0;
};

class ManualCapture
{
public:
    explicit ManualCapture(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    std::vector<ResolutionEntry> m_ResolutionEntryList;
};

// Capture types of a whole ordinary day.
class DayCapture
{
public:
    explicit DayCapture(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    OptElement m_captureType;
};

// Time slots of an ordinary day.
class TimeSlot
{
public:
    explicit TimeSlot(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_slotNum = 0;
    OptElement m_captureType;
};

// Capture types of a whole holiday.
class HolidayDay
{
public:
    explicit HolidayDay(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    OptElement m_captureType;
};

// Time slots of a holiday.
class HolidayTimeSlot
{
public:
    explicit HolidayTimeSlot(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_slotNum = 0;
    OptElement m_captureType;
};

// Capture at a fixed interval. Interval and duration never mark it present:
// readers test the flags of their parts.
class TimingCap
{
public:
    explicit TimingCap(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    std::vector<ResolutionEntry> m_ResolutionEntryList;
    std::string m_intervalUnit;
    MinMaxOrRangeElement m_interval;
    MinMaxElement m_RecorderDuration;
    DayCapture m_DayCapture;
    TimeSlot m_TimeSlot;
    HolidayDay m_HolidayDay;
    HolidayTimeSlot m_HolidayTimeSlot;
};

// Capture on events. Interval and picture count never mark it present.
class EventCap
{
public:
    explicit EventCap(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    OptElement m_eventType;
    std::vector<ResolutionEntry> m_ResolutionEntryList;
    std::string m_intervalUnit;
    MinMaxOrRangeElement m_interval;
    MinMaxElement m_capTimes;
    OptElement m_eventCapChan;
    OptElement m_alarmInCapChan;
};

class SchedCapture
{
public:
    explicit SchedCapture(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    TimingCap m_TimingCap;
    EventCap m_EventCap;
};

// The whole document (ability type 15).
class JpegCaptureAbility
{
public:
    explicit JpegCaptureAbility(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    int m_channelNO = -1;
    ManualCapture m_ManualCapture;
    SchedCapture m_SchedCapture;
};

} // namespace Corvane
