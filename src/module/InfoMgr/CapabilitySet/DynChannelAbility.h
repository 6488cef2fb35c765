#pragma once

// The dynamic channel capability document: whether the network card that
// carries a channel can be chosen.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>

namespace Corvane
{

class chanNICConfig
{
public:
    explicit chanNICConfig(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    bool m_NICSelect = false;
    OptElement m_NICType;
};

// The whole document (ability type 11).
class DynChannelAbility
{
public:
    explicit DynChannelAbility(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    int m_channelNO = -1;
    chanNICConfig m_chanNICConfig;
};

} // namespace Corvane
