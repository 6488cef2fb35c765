#pragma once

// The channel input capability document: the record plan of one channel,
// that is the longest recording duration the device accepts.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>

namespace Corvane
{

class RecordPlan
{
public:
    explicit RecordPlan(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    MinMaxElement m_recorderDuration; // 0 to "max", 0 to 60 when "max" is not given
};

// The whole document (ability type 17).
class ChannelInputAbility
{
public:
    explicit ChannelInputAbility(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_channelNO = 0;
    RecordPlan m_RecordPlan;
};

} // namespace Corvane
