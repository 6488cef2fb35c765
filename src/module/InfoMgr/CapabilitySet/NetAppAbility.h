/*
 * Declares the value records for one parsed network application document, with NetAppAbility at
 * the root. Each record takes XML text in its constructor or in Parse, and m_bPresent reports
 * whether something in it counted as sent. Children are plain members, so they always exist, and
 * the flag rather than a pointer says if a part was found. OptElement fields hold offered options
 * and MinMaxElement fields hold limits.
 */
#pragma once

// The network application capability document: NTP, network interfaces,
// e-mail, Bonjour, SOCKS, QoS and HTTPS.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>
#include <vector>

namespace Corvane
{

class NTP
{
public:
    // Also the default constructor, which lets NetAppAbility hold this record as a plain member;
    // explicit stops a string from becoming one by accident.
    explicit NTP(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    std::string m_intervalUnit;
};

// One network interface.
class NetworkInterfaceEntry
{
public:
    explicit NetworkInterfaceEntry(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Starts at 0, so an entry sent without an id cannot be told from one with id 0 by this field.
    unsigned int m_id = 0;
    OptElement m_type;
    MinMaxElement m_MTU;
};

class NetworkInterface
{
public:
    explicit NetworkInterface(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_networkInterfaceNum = 0; // as sent, even when fewer entries follow
    // Reading stops at the count above, so the list can be shorter than it; loop over the size of
    // this list, not over the count.
    std::vector<NetworkInterfaceEntry> m_NetworkInterfaceEntryList;
};

class Net
{
public:
    explicit Net(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    NetworkInterface m_NetworkInterface;
    OptElement m_multicastIpAddr;
};

class Email
{
public:
    explicit Email(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_receiverNum = 0;
    // False is also the starting value, so it does not tell a refusal from an element that was not
    // sent.
    bool m_emailTest = false;
};

class Bonjour
{
public:
    explicit Bonjour(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    bool m_enabled = false;
};

class SOCKS
{
public:
    explicit SOCKS(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    OptElement m_SOCKSVersion;
    OptElement m_proxyIP;
    MinMaxElement m_proxyPort;
    MinMaxElement m_userNameLength;
    MinMaxElement m_passwordLength;
};

class QoS
{
public:
    explicit QoS(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    MinMaxElement m_manageDscp;
    MinMaxElement m_alarmDscp;
    MinMaxElement m_videoDscp;
    MinMaxElement m_audioDscp;
    OptElement m_flagType;
};

// Kept apart from the wireless Certificate class because its element names differ and it also
// covers key and signature options.
class CertificateOfHTTPS
{
public:
    explicit CertificateOfHTTPS(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    OptElement m_certtype;
    OptElement m_fileType;
    OptElement m_keyAlgorithm;
    OptElement m_keyLen;
    OptElement m_SignatureAlgorithm;
};

class HTTPS
{
public:
    explicit HTTPS(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    MinMaxElement m_HTTPSPort;
    CertificateOfHTTPS m_Certificate;
};

// The whole document (ability type 13).
class NetAppAbility
{
public:
    explicit NetAppAbility(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    NTP m_NTP;
    Net m_Net;
    Email m_Email;
    Bonjour m_Bonjour;
    SOCKS m_SOCKS;
    QoS m_QoS;
    HTTPS m_HTTPS;
};

} // namespace Corvane
