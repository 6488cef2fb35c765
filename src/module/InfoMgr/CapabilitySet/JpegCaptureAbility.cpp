/*
 * Turns the JPEG capture document into nested records. Each record type has a table of steps, and
 * a step handles one element name and stores the result through a pointer to member. Parse passes
 * the table to ParseRecord, and the root passes its own to ParseDocument along with the element
 * name. The small templates at the top give the tables one way to read numbers, texts and
 * resolution lists.
 */
#include "module/InfoMgr/CapabilitySet/JpegCaptureAbility.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

// Numbers and texts of this document are taken from the inner markup, as
// written; a found number marks present even when it is not a number.
template <class R>
Step<R> MarkupNumber(const char* szName, int R::*pMember)
{
    // Copies the name pointer, not its text, so the name must outlive the table; the string
    // literals used here do. The member pointer is bound at the same time, and the record only
    // arrives when the step runs.
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            // An element holding 3 gives 3; with no element the field keeps what it had, -1 for a
            // new JpegCaptureAbility.
            rec.*pMember = static_cast<int>(ToUInt(xml.x_GetElemContent()));
            rec.m_bPresent = true;
        }
    };
}

template <class R>
Step<R> MarkupText(const char* szName, std::string R::*pMember)
{
    return Text(szName, pMember, Mark::Yes, From::Content);
}

// Every "ResolutionEntry", empty ones included.
template <class R>
Step<R> Resolutions(std::vector<ResolutionEntry> R::*pMember)
{
    return Repeated("ResolutionEntry", pMember, false, Keep::All);
}

const Table<ResolutionEntry>& ResolutionEntryTable()
{
    using R = ResolutionEntry;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and records created during static initialisation still find their table.
    static const Table<R> table = {
        MarkupText("resolutionName", &R::m_resolutionName),
        Signed("index", &R::m_index, Mark::Yes, From::Content),
    };
    return table;
}

const Table<ManualCapture>& ManualCaptureTable()
{
    static const Table<ManualCapture> table = {
        Resolutions(&ManualCapture::m_ResolutionEntryList),
    };
    return table;
}

// Whole-day records: capture types only.
template <class R>
const Table<R>& DayTable()
{
    // Each record type gets its own table, since the member pointer belongs to that type;
    // DayCapture and HolidayDay fit because both name the field m_captureType.
    static const Table<R> table = {
        OptAttr("captureType", &R::m_captureType),
    };
    return table;
}

// Time-slot records: the number of slots, then the capture types.
template <class R>
const Table<R>& SlotTable()
{
    // TimeSlot and HolidayTimeSlot can share this only while both keep m_slotNum and
    // m_captureType; renaming a field in one of them stops the build.
    static const Table<R> table = {
        Count("slotNum", &R::m_slotNum, Mark::Yes, From::Content),
        OptAttr("captureType", &R::m_captureType),
    };
    return table;
}

const Table<TimingCap>& TimingCapTable()
{
    using R = TimingCap;
    // A record sent with nothing but an interval ends up filled yet not marked present.
    static const Table<R> table = {
        Resolutions(&R::m_ResolutionEntryList),
        MarkupText("intervalUnit", &R::m_intervalUnit),
        IntervalAttr("interval", &R::m_interval),
        MinMaxAttr("RecorderDuration", &R::m_RecorderDuration, Mark::No),
        Child("DayCapture", &R::m_DayCapture),
        Child("TimeSlot", &R::m_TimeSlot),
        Child("HolidayDay", &R::m_HolidayDay),
        Child("HolidayTimeSlot", &R::m_HolidayTimeSlot),
    };
    return table;
}

const Table<EventCap>& EventCapTable()
{
    using R = EventCap;
    static const Table<R> table = {
        OptAttr("eventType", &R::m_eventType),
        Resolutions(&R::m_ResolutionEntryList),
        MarkupText("intervalUnit", &R::m_intervalUnit),
        IntervalAttr("interval", &R::m_interval),
        MinMaxAttr("capTimes", &R::m_capTimes, Mark::No),
        OptAttr("eventCapChan", &R::m_eventCapChan),
        OptAttr("alarmInCapChan", &R::m_alarmInCapChan),
    };
    return table;
}

const Table<SchedCapture>& SchedCaptureTable()
{
    using R = SchedCapture;
    static const Table<R> table = {
        Child("TimingCap", &R::m_TimingCap),
        Child("EventCap", &R::m_EventCap),
    };
    return table;
}

const Table<JpegCaptureAbility>& JpegCaptureTable()
{
    using R = JpegCaptureAbility;
    // channelNO goes through MarkupNumber, so finding it is enough to mark the document present,
    // even if neither capture part follows.
    static const Table<R> table = {
        MarkupNumber("channelNO", &R::m_channelNO),
        Child("ManualCapture", &R::m_ManualCapture),
        Child("SchedCapture", &R::m_SchedCapture),
    };
    return table;
}

} // namespace

// The fields have their defaults before this body runs, so Parse only has to write what it finds;
// the other constructors here work the same way.
ResolutionEntry::ResolutionEntry(const std::string& strXml)
{
    Parse(strXml);
}

void ResolutionEntry::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, ResolutionEntryTable());
}

ManualCapture::ManualCapture(const std::string& strXml)
{
    Parse(strXml);
}

void ManualCapture::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, ManualCaptureTable());
}

DayCapture::DayCapture(const std::string& strXml)
{
    Parse(strXml);
}

void DayCapture::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, DayTable<DayCapture>());
}

TimeSlot::TimeSlot(const std::string& strXml)
{
    Parse(strXml);
}

void TimeSlot::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SlotTable<TimeSlot>());
}

HolidayDay::HolidayDay(const std::string& strXml)
{
    Parse(strXml);
}

void HolidayDay::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, DayTable<HolidayDay>());
}

HolidayTimeSlot::HolidayTimeSlot(const std::string& strXml)
{
    Parse(strXml);
}

void HolidayTimeSlot::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SlotTable<HolidayTimeSlot>());
}

TimingCap::TimingCap(const std::string& strXml)
{
    Parse(strXml);
}

void TimingCap::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, TimingCapTable());
}

EventCap::EventCap(const std::string& strXml)
{
    Parse(strXml);
}

void EventCap::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, EventCapTable());
}

SchedCapture::SchedCapture(const std::string& strXml)
{
    Parse(strXml);
}

void SchedCapture::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SchedCaptureTable());
}

JpegCaptureAbility::JpegCaptureAbility(const std::string& strXml)
{
    Parse(strXml);
}

void JpegCaptureAbility::Parse(const std::string& strXml)
{
    // Only the root names its own element; the records below it are named by a step in the table
    // of their parent.
    ParseDocument(*this, strXml, "JpegCaptureAbility", JpegCaptureTable());
}

} // namespace Corvane
