#pragma once

// The network-setting capability document: the Wi-Fi interface, its
// security modes with their parameter limits, and WPS.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>
#include <vector>

namespace Corvane
{

// Certificate options of an EAP method (capital initials in this document).
class Certificate
{
public:
    explicit Certificate(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_Certtype;
    RangeElement m_FileType;
};

class EAP_TTLS
{
public:
    explicit EAP_TTLS(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_EapolVersion;
    RangeElement m_InterAuthType;
    MinMaxElement m_AnonyIdentityLength;
    MinMaxElement m_UserNameLength;
    MinMaxElement m_PasswordLength;
    Certificate m_Certificate;
};

class EAP_PEAP
{
public:
    explicit EAP_PEAP(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_EapolVersion;
    RangeElement m_InterAuthType;
    RangeElement m_PeapVersion;
    RangeElement m_PeapLabel;
    MinMaxElement m_AnonyIdentityLength;
    MinMaxElement m_UserNameLength;
    Certificate m_Certificate;
};

class EAP_TLS
{
public:
    explicit EAP_TLS(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_EapolVersion;
    MinMaxElement m_IdentityLength;
    MinMaxElement m_PrivateKeyPswdLength;
    Certificate m_Certificate;
};

class WEP
{
public:
    explicit WEP(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_AuthenticationType;
    RangeElement m_WEPKeyLength;
    RangeElement m_WEPKeyType;
};

// WPA and WPA2 personal.
class WPA_PSK
{
public:
    explicit WPA_PSK(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    MinMaxElement m_WPAKeyLength;
    RangeElement m_WPAEncryptType;
};

// WPA and WPA2 enterprise.
class WPA_enterprise
{
public:
    explicit WPA_enterprise(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_WPAEncryptType;
    RangeElement m_AuthType;
    EAP_TTLS m_EAP_TTLS;
    EAP_PEAP m_EAP_PEAP;
    EAP_TLS m_EAP_TLS;
};

// Security mode codes: 0 none, 1 WEP, 2 WPA personal, 3 WPA enterprise,
// 4 WPA2 personal, 5 WPA2 enterprise. The WPA and WPA2 records of a family
// are read from the same element.
class SecurityMode
{
public:
    explicit SecurityMode(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    std::vector<int> m_SecurityModeList; // ascending
    WEP m_WEP;
    WPA_PSK m_WPA_PSK;
    WPA_PSK m_WPA2_PSK;
    WPA_enterprise m_WPA_enterprise;
    WPA_enterprise m_WPA2_enterprise;
};

class WirelessSetting
{
public:
    explicit WirelessSetting(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_InterfaceMode;
    RangeElement m_NetworkMode; // 0 managed, 1 ad hoc
    SecurityMode m_SecurityMode;
};

class WPS
{
public:
    explicit WPS(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_Enabled;
    RangeElement m_WPSConnect;
};

// The whole document (ability type 2).
class NetworkSetting
{
public:
    explicit NetworkSetting(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    WirelessSetting m_WirelessSetting;
    WPS m_WPS;
};

} // namespace Corvane
