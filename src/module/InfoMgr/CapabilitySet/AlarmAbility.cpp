/*
 * Fills the alarm capability records from XML text, using tables that pair an XML name with the
 * member that receives its value. Each nested record's Parse hands its own table to ParseRecord,
 * while the root, AlarmAbility, goes through ParseDocument with the root name. The nesting follows
 * the tables: the root repeats channelEntry, which holds the three alarm records.
 */
#include "module/InfoMgr/CapabilitySet/AlarmAbility.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

// PIR and call-help alarms have the same two lists.
template <class R>
const Table<R>& SwitchAlarmTable()
{
    // R needs members named m_enabled and m_alarmHandleType. Each R gets its own table, built on
    // the first call and reused afterwards.
    static const Table<R> table = {
        OptAttr("enabled", &R::m_enabled),
        OptAttr("alarmHandleType", &R::m_alarmHandleType),
    };
    return table;
}

const Table<wirelessAlarm>& WirelessAlarmTable()
{
    using R = wirelessAlarm;
    // The ID range has no counterpart in the other two alarms, so this record cannot share their
    // table.
    static const Table<R> table = {
        OptAttr("enabled", &R::m_enabled),
        MinMaxAttr("wirelessAlarmID", &R::m_wirelessAlarmID, Mark::No),
        OptAttr("alarmHandleType", &R::m_alarmHandleType),
    };
    return table;
}

const Table<channelEntry>& ChannelEntryTable()
{
    using R = channelEntry;
    static const Table<R> table = {
        Count("channelID", &R::m_channelID, Mark::IfNonZero),
        Child("PIRAlarm", &R::m_PIRAlarm),
        Child("wirelessAlarm", &R::m_wirelessAlarm),
        Child("CallHelpAlarm", &R::m_CallHelpAlarm),
    };
    return table;
}

const Table<AlarmAbility>& AlarmAbilityTable()
{
    // An empty "channelEntry" adds nothing; any other is listed, present or not.
    static const Table<AlarmAbility> table = {
        Repeated("channelEntry", &AlarmAbility::m_channelEntryList, true, Keep::All),
    };
    return table;
}

} // namespace

// The header's default argument makes a default-constructed record run Parse on an empty string
// too.
PIRAlarm::PIRAlarm(const std::string& strXml)
{
    Parse(strXml);
}

void PIRAlarm::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SwitchAlarmTable<PIRAlarm>());
}

wirelessAlarm::wirelessAlarm(const std::string& strXml)
{
    Parse(strXml);
}

void wirelessAlarm::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, WirelessAlarmTable());
}

CallHelpAlarm::CallHelpAlarm(const std::string& strXml)
{
    Parse(strXml);
}

void CallHelpAlarm::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SwitchAlarmTable<CallHelpAlarm>());
}

channelEntry::channelEntry(const std::string& strXml)
{
    Parse(strXml);
}

void channelEntry::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, ChannelEntryTable());
}

AlarmAbility::AlarmAbility(const std::string& strXml)
{
    Parse(strXml);
}

void AlarmAbility::Parse(const std::string& strXml)
{
    ParseDocument(*this, strXml, "AlarmAbility", AlarmAbilityTable());
}

} // namespace Corvane
