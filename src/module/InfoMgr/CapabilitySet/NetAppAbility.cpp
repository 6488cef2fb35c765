/*
 * Fills the network application records from XML with one table of steps per record type. A Parse
 * call passes the record and its table to ParseRecord, while the root goes through ParseDocument
 * with its element name. Child steps carry the work down, for example from NetAppAbility to Net,
 * NetworkInterface and then the single entries. Interface entries are the one place where a step
 * depends on what an earlier one stored, so the order in that table matters.
 */
#include "module/InfoMgr/CapabilitySet/NetAppAbility.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

// Bounds in attributes mark the record present when either is non-zero.
template <class R>
Step<R> Bounds(const char* szName, MinMaxElement R::*pMember)
{
    // Bounds of 0 and 0 leave the record unmarked, so a part sent that way looks absent unless
    // another step marks it.
    return MinMaxAttr(szName, pMember, Mark::IfPresent);
}

const Table<NTP>& NTPTable()
{
    // From::Data takes the text of the element, where the JPEG capture tables take the inner
    // markup.
    static const Table<NTP> table = {
        Text("intervalUnit", &NTP::m_intervalUnit, Mark::Yes, From::Data),
    };
    return table;
}

const Table<NetworkInterfaceEntry>& InterfaceEntryTable()
{
    using R = NetworkInterfaceEntry;
    static const Table<R> table = {
        Count("id", &R::m_id),
        OptAttr("type", &R::m_type),
        Bounds("MTU", &R::m_MTU),
    };
    return table;
}

const Table<NetworkInterface>& InterfaceTable()
{
    using R = NetworkInterface;
    // The count must stay first: it stores the limit for the loop below, and with the starting
    // value of 0 that loop would read nothing.
    static const Table<R> table = {
        Count("networkInterfaceNum", &R::m_networkInterfaceNum),
        // At most as many entries as the count says, and only those after it.
        [](R& rec, CMarkup& xml) {
            // The limit is tested before FindElem, so the search does not move past the last
            // counted entry. A count of 3 with two entries gives a list of two and leaves the
            // count at 3; a count of 1 with two entries reads only the first.
            for (unsigned int i = 0; i < rec.m_networkInterfaceNum && xml.FindElem("NetworkInterfaceEntry"); ++i)
            {
                // An entry is added whether or not its own m_bPresent was set, so positions in the
                // list match the order sent.
                rec.m_NetworkInterfaceEntryList.push_back(NetworkInterfaceEntry(xml.x_GetElemContent()));
            }
            MarkIf(rec, !rec.m_NetworkInterfaceEntryList.empty());
        },
    };
    return table;
}

const Table<Net>& NetTable()
{
    static const Table<Net> table = {
        Child("NetworkInterface", &Net::m_NetworkInterface),
        OptAttr("multicastIpAddr", &Net::m_multicastIpAddr),
    };
    return table;
}

const Table<Email>& EmailTable()
{
    static const Table<Email> table = {
        Count("receiverNum", &Email::m_receiverNum),
        TrueText("emailTest", &Email::m_emailTest),
    };
    return table;
}

const Table<Bonjour>& BonjourTable()
{
    static const Table<Bonjour> table = {
        TrueText("enabled", &Bonjour::m_enabled),
    };
    return table;
}

const Table<SOCKS>& SOCKSTable()
{
    using R = SOCKS;
    static const Table<R> table = {
        OptAttr("SOCKSVersion", &R::m_SOCKSVersion),
        OptAttr("proxyIP", &R::m_proxyIP),
        Bounds("proxyPort", &R::m_proxyPort),
        Bounds("userNameLength", &R::m_userNameLength),
        Bounds("passwordLength", &R::m_passwordLength),
    };
    return table;
}

const Table<QoS>& QoSTable()
{
    using R = QoS;
    // DSCP is a six-bit value, so 0 to 63 is the widest range; with a lower bound of 0 it is the
    // upper one that marks the record.
    static const Table<R> table = {
        Bounds("manageDscp", &R::m_manageDscp),
        Bounds("alarmDscp", &R::m_alarmDscp),
        Bounds("videoDscp", &R::m_videoDscp),
        Bounds("audioDscp", &R::m_audioDscp),
        OptAttr("flagType", &R::m_flagType),
    };
    return table;
}

// Small initials here, unlike the wireless certificate.
const Table<CertificateOfHTTPS>& CertificateTable()
{
    using R = CertificateOfHTTPS;
    // XML names are case-sensitive, so keep each one as spelled; SignatureAlgorithm is the
    // exception that starts with a capital.
    static const Table<R> table = {
        OptAttr("certtype", &R::m_certtype),
        OptAttr("fileType", &R::m_fileType),
        OptAttr("keyAlgorithm", &R::m_keyAlgorithm),
        OptAttr("keyLen", &R::m_keyLen),
        OptAttr("SignatureAlgorithm", &R::m_SignatureAlgorithm),
    };
    return table;
}

const Table<HTTPS>& HTTPSTable()
{
    static const Table<HTTPS> table = {
        Bounds("HTTPSPort", &HTTPS::m_HTTPSPort),
        Child("Certificate", &HTTPS::m_Certificate),
    };
    return table;
}

const Table<NetAppAbility>& NetAppTable()
{
    using R = NetAppAbility;
    // The parts do not depend on each other, and each keeps its own flag, so a device may leave
    // out some of them.
    static const Table<R> table = {
        Child("NTP", &R::m_NTP),
        Child("Net", &R::m_Net),
        Child("Email", &R::m_Email),
        Child("Bonjour", &R::m_Bonjour),
        Child("SOCKS", &R::m_SOCKS),
        Child("QoS", &R::m_QoS),
        Child("HTTPS", &R::m_HTTPS),
    };
    return table;
}

} // namespace

// A default-constructed record also goes through Parse, with empty text; the fields already hold
// their defaults by then.
NTP::NTP(const std::string& strXml)
{
    Parse(strXml);
}

void NTP::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, NTPTable());
}

NetworkInterfaceEntry::NetworkInterfaceEntry(const std::string& strXml)
{
    Parse(strXml);
}

void NetworkInterfaceEntry::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, InterfaceEntryTable());
}

NetworkInterface::NetworkInterface(const std::string& strXml)
{
    Parse(strXml);
}

void NetworkInterface::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, InterfaceTable());
}

Net::Net(const std::string& strXml)
{
    Parse(strXml);
}

void Net::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, NetTable());
}

Email::Email(const std::string& strXml)
{
    Parse(strXml);
}

void Email::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, EmailTable());
}

Bonjour::Bonjour(const std::string& strXml)
{
    Parse(strXml);
}

void Bonjour::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, BonjourTable());
}

SOCKS::SOCKS(const std::string& strXml)
{
    Parse(strXml);
}

void SOCKS::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SOCKSTable());
}

QoS::QoS(const std::string& strXml)
{
    Parse(strXml);
}

void QoS::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, QoSTable());
}

CertificateOfHTTPS::CertificateOfHTTPS(const std::string& strXml)
{
    Parse(strXml);
}

void CertificateOfHTTPS::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, CertificateTable());
}

HTTPS::HTTPS(const std::string& strXml)
{
    Parse(strXml);
}

void HTTPS::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, HTTPSTable());
}

NetAppAbility::NetAppAbility(const std::string& strXml)
{
    Parse(strXml);
}

void NetAppAbility::Parse(const std::string& strXml)
{
    // The root name is given here because no parent step names this element.
    ParseDocument(*this, strXml, "NetAppAbility", NetAppTable());
}

} // namespace Corvane
