/*
 * Reads the wireless and WPS capabilities of a device into nested records. All types but
 * SecurityMode list their child elements in a table and let ParseRecord fill them, with
 * ParseDocument for the NetworkSetting root; even single values are read through Child steps.
 * SecurityMode is parsed by hand, because one element there can fill two records and the list of
 * mode codes can come from two places. Its search runs forward through the XML, so the order of
 * its steps has to follow the order of the elements.
 */
#include "module/InfoMgr/CapabilitySet/NetworkSetting.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

#include <algorithm>

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

// The unnamed namespace keeps this apart from the function of the same name that serves the HTTPS
// certificate.
const Table<Certificate>& CertificateTable()
{
    static const Table<Certificate> table = {
        Child("Certtype", &Certificate::m_Certtype),
        Child("FileType", &Certificate::m_FileType),
    };
    return table;
}

const Table<EAP_TTLS>& TTLSTable()
{
    using R = EAP_TTLS;
    static const Table<R> table = {
        Child("EapolVersion", &R::m_EapolVersion),
        Child("InterAuthType", &R::m_InterAuthType),
        Child("AnonyIdentityLength", &R::m_AnonyIdentityLength),
        Child("UserNameLength", &R::m_UserNameLength),
        Child("PasswordLength", &R::m_PasswordLength),
        Child("Certificate", &R::m_Certificate),
    };
    return table;
}

const Table<EAP_PEAP>& PEAPTable()
{
    using R = EAP_PEAP;
    // PEAP adds a version and a label to what TTLS reads and has no password length; no step here
    // looks for an element that the table does not name.
    static const Table<R> table = {
        Child("EapolVersion", &R::m_EapolVersion),
        Child("InterAuthType", &R::m_InterAuthType),
        Child("PeapVersion", &R::m_PeapVersion),
        Child("PeapLabel", &R::m_PeapLabel),
        Child("AnonyIdentityLength", &R::m_AnonyIdentityLength),
        Child("UserNameLength", &R::m_UserNameLength),
        Child("Certificate", &R::m_Certificate),
    };
    return table;
}

const Table<EAP_TLS>& TLSTable()
{
    using R = EAP_TLS;
    static const Table<R> table = {
        Child("EapolVersion", &R::m_EapolVersion),
        Child("IdentityLength", &R::m_IdentityLength),
        Child("PrivateKeyPswdLength", &R::m_PrivateKeyPswdLength),
        Child("Certificate", &R::m_Certificate),
    };
    return table;
}

const Table<WEP>& WEPTable()
{
    using R = WEP;
    static const Table<R> table = {
        Child("AuthenticationType", &R::m_AuthenticationType),
        Child("WEPKeyLength", &R::m_WEPKeyLength),
        Child("WEPKeyType", &R::m_WEPKeyType),
    };
    return table;
}

const Table<WPA_PSK>& PSKTable()
{
    using R = WPA_PSK;
    static const Table<R> table = {
        Child("WPAKeyLength", &R::m_WPAKeyLength),
        Child("WPAEncryptType", &R::m_WPAEncryptType),
    };
    return table;
}

const Table<WPA_enterprise>& EnterpriseTable()
{
    using R = WPA_enterprise;
    static const Table<R> table = {
        Child("WPAEncryptType", &R::m_WPAEncryptType),
        Child("AuthType", &R::m_AuthType),
        Child("EAP_TTLS", &R::m_EAP_TTLS),
        Child("EAP_PEAP", &R::m_EAP_PEAP),
        Child("EAP_TLS", &R::m_EAP_TLS),
    };
    return table;
}

const Table<WirelessSetting>& WirelessTable()
{
    using R = WirelessSetting;
    // SecurityMode fits in beside the table-driven records because it offers the same constructor
    // and Parse and its own present flag.
    static const Table<R> table = {
        Child("InterfaceMode", &R::m_InterfaceMode),
        Child("NetworkMode", &R::m_NetworkMode),
        Child("SecurityMode", &R::m_SecurityMode),
    };
    return table;
}

const Table<WPS>& WPSTable()
{
    static const Table<WPS> table = {
        Child("Enabled", &WPS::m_Enabled),
        Child("WPSConnect", &WPS::m_WPSConnect),
    };
    return table;
}

const Table<NetworkSetting>& NetworkSettingTable()
{
    using R = NetworkSetting;
    static const Table<R> table = {
        Child("WirelessSetting", &R::m_WirelessSetting),
        Child("WPS", &R::m_WPS),
    };
    return table;
}

} // namespace

Certificate::Certificate(const std::string& strXml)
{
    Parse(strXml);
}

void Certificate::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, CertificateTable());
}

EAP_TTLS::EAP_TTLS(const std::string& strXml)
{
    Parse(strXml);
}

void EAP_TTLS::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, TTLSTable());
}

EAP_PEAP::EAP_PEAP(const std::string& strXml)
{
    Parse(strXml);
}

void EAP_PEAP::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, PEAPTable());
}

EAP_TLS::EAP_TLS(const std::string& strXml)
{
    Parse(strXml);
}

void EAP_TLS::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, TLSTable());
}

WEP::WEP(const std::string& strXml)
{
    Parse(strXml);
}

void WEP::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, WEPTable());
}

WPA_PSK::WPA_PSK(const std::string& strXml)
{
    Parse(strXml);
}

void WPA_PSK::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, PSKTable());
}

WPA_enterprise::WPA_enterprise(const std::string& strXml)
{
    Parse(strXml);
}

void WPA_enterprise::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, EnterpriseTable());
}

SecurityMode::SecurityMode(const std::string& strXml)
{
    Parse(strXml);
}

// The codes come from "Range", or from "NONE" and the family elements that
// follow it; without "NONE" the families only fill their limits.
void SecurityMode::Parse(const std::string& strXml)
{
    // With nothing to read, the fields keep what they had, which for a new object means the
    // defaults.
    if (strXml.empty())
    {
        return;
    }
    CMarkup xml(strXml);
    // CMarkup searches forward from the current element, and a miss leaves the position alone, so
    // a missing Range does not hide what follows.
    if (xml.FindElem("Range"))
    {
        // Text such as 0,2,4 becomes three codes; a Range that yields no codes does not mark the
        // record.
        StringToArray<int>(m_SecurityModeList, xml.x_GetData(), ',');
        MarkIf(*this, !m_SecurityModeList.empty());
    }
    // Set once NONE is found. The families below add their codes only then, because a list taken
    // from Range alone already names them and would get duplicates.
    bool bByElements = false;
    if (xml.FindElem("NONE"))
    {
        // 0 is the code for no security; the steps below add 1 for WEP, 2 and 4 for the WPA_PSK
        // element, and 3 and 5 for WPA_enterprise.
        m_SecurityModeList.push_back(0);
        m_bPresent = true;
        bByElements = true;
    }
    if (xml.FindElem("WEP"))
    {
        m_WEP.Parse(xml.x_GetElemContent());
        MarkIf(*this, m_WEP.m_bPresent);
        // The code depends on the element being there, not on its limits: an empty WEP after NONE
        // still adds 1.
        if (bByElements)
        {
            m_SecurityModeList.push_back(1);
        }
    }
    if (xml.FindElem("WPA_PSK"))
    {
        // One element serves both the WPA and the WPA2 record, so its content is fetched once and
        // parsed into each.
        const std::string strFamily = xml.x_GetElemContent();
        m_WPA_PSK.Parse(strFamily);
        m_WPA2_PSK.Parse(strFamily);
        MarkIf(*this, m_WPA_PSK.m_bPresent || m_WPA2_PSK.m_bPresent);
        if (bByElements)
        {
            m_SecurityModeList.push_back(2);
            m_SecurityModeList.push_back(4);
        }
    }
    if (xml.FindElem("WPA_enterprise"))
    {
        const std::string strFamily = xml.x_GetElemContent();
        m_WPA_enterprise.Parse(strFamily);
        m_WPA2_enterprise.Parse(strFamily);
        // This runs with or without NONE, so limits alone can mark the record while the code list
        // stays empty.
        MarkIf(*this, m_WPA_enterprise.m_bPresent || m_WPA2_enterprise.m_bPresent);
        if (bByElements)
        {
            m_SecurityModeList.push_back(3);
            m_SecurityModeList.push_back(5);
        }
    }
    // NONE followed by all three families appends 0, 1, 2, 4, 3, 5, so the sort is what puts the
    // codes in ascending order. Codes given by Range are sorted as well, and equal ones are kept.
    std::sort(m_SecurityModeList.begin(), m_SecurityModeList.end());
}

WirelessSetting::WirelessSetting(const std::string& strXml)
{
    Parse(strXml);
}

void WirelessSetting::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, WirelessTable());
}

WPS::WPS(const std::string& strXml)
{
    Parse(strXml);
}

void WPS::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, WPSTable());
}

NetworkSetting::NetworkSetting(const std::string& strXml)
{
    Parse(strXml);
}

void NetworkSetting::Parse(const std::string& strXml)
{
    // Only this root passes an element name; the records below are named by the Child steps of
    // their parents.
    ParseDocument(*this, strXml, "NetworkSetting", NetworkSettingTable());
}

} // namespace Corvane
