#pragma once

// The alarm capability document (version "2.0", attribute form): per
// channel, the PIR, wireless and call-help alarms a device offers.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>
#include <vector>

namespace Corvane
{

class PIRAlarm
{
public:
    explicit PIRAlarm(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    OptElement m_enabled;
    OptElement m_alarmHandleType;
};

class wirelessAlarm
{
public:
    explicit wirelessAlarm(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    OptElement m_enabled;
    MinMaxElement m_wirelessAlarmID; // never marks the alarm present
    OptElement m_alarmHandleType;
};

class CallHelpAlarm
{
public:
    explicit CallHelpAlarm(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    OptElement m_enabled;
    OptElement m_alarmHandleType;
};

// One channel.
class channelEntry
{
public:
    explicit channelEntry(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_channelID = 0;
    PIRAlarm m_PIRAlarm;
    wirelessAlarm m_wirelessAlarm;
    CallHelpAlarm m_CallHelpAlarm;
};

// The whole document (ability type 10).
class AlarmAbility
{
public:
    explicit AlarmAbility(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    std::vector<channelEntry> m_channelEntryList;
};

} // namespace Corvane
