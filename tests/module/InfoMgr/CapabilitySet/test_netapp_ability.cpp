/*
 * Checks how the network ability document turns into nested records, from the NetAppAbility root
 * down to ranges and option lists. One fixture covers the full tree, and short inline texts cover
 * the rules for counts, presence and element order. A part that counts as present makes the
 * records around it present as well, while an empty option list or a range from 0 to 0 does not.
 * The parts are searched for in a fixed order, so a part that stands too early in the text is
 * passed over.
 */
#include "module/InfoMgr/CapabilitySet/NetAppAbility.h"

#include "CapabilityFixture.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{

TEST(NetAppAbilityTest, EmptyTextGivesDefaults)
{
    const NetAppAbility app("");
    EXPECT_FALSE(app.m_bPresent);
    EXPECT_FALSE(app.m_Net.m_NetworkInterface.m_bPresent);
    EXPECT_EQ(0u, app.m_Net.m_NetworkInterface.m_networkInterfaceNum);
    EXPECT_TRUE(app.m_Net.m_NetworkInterface.m_NetworkInterfaceEntryList.empty());
    EXPECT_FALSE(app.m_HTTPS.m_Certificate.m_bPresent);
}

TEST(NetAppAbilityTest, WholeDocument)
{
    const NetAppAbility app(LoadFixture("netapp_full.xml"));
    ASSERT_TRUE(app.m_bPresent);
    EXPECT_EQ("minute", app.m_NTP.m_intervalUnit);

    const NetworkInterface& ni = app.m_Net.m_NetworkInterface;
    EXPECT_EQ(2u, ni.m_networkInterfaceNum);
    // Only as many entries as the count says.
    ASSERT_EQ(2u, ni.m_NetworkInterfaceEntryList.size());
    EXPECT_EQ(6u, ni.m_NetworkInterfaceEntryList[0].m_type.m_Opt.size());
    EXPECT_EQ(9676u, ni.m_NetworkInterfaceEntryList[0].m_MTU.m_Max);
    // MTU with only a minimum: 576 to 0, present.
    EXPECT_TRUE(ni.m_NetworkInterfaceEntryList[1].m_MTU.m_bPresent);
    EXPECT_EQ(576u, ni.m_NetworkInterfaceEntryList[1].m_MTU.m_Min);
    EXPECT_EQ(0u, ni.m_NetworkInterfaceEntryList[1].m_MTU.m_Max);
    EXPECT_EQ(std::vector<std::string>({"ipv4", "ipv6"}), app.m_Net.m_multicastIpAddr.m_Opt);

    EXPECT_EQ(3u, app.m_Email.m_receiverNum);
    EXPECT_TRUE(app.m_Email.m_emailTest);
    EXPECT_TRUE(app.m_Bonjour.m_bPresent);
    // Bonjour was read and is switched off; the two flags have to be asked separately.
    EXPECT_FALSE(app.m_Bonjour.m_enabled);
    EXPECT_EQ(65535u, app.m_SOCKS.m_proxyPort.m_Max);
    EXPECT_EQ(16u, app.m_SOCKS.m_passwordLength.m_Max);
    EXPECT_EQ(63u, app.m_QoS.m_audioDscp.m_Max);
    EXPECT_EQ(std::vector<std::string>({"DSCP", "TOS"}), app.m_QoS.m_flagType.m_Opt);
    EXPECT_TRUE(app.m_HTTPS.m_bPresent);
    EXPECT_EQ(std::vector<std::string>({"selfSigned", "CA"}), app.m_HTTPS.m_Certificate.m_certtype.m_Opt);
    EXPECT_EQ(std::vector<std::string>({"1024", "2048"}), app.m_HTTPS.m_Certificate.m_keyLen.m_Opt);
    EXPECT_EQ(std::vector<std::string>({"SHA256"}), app.m_HTTPS.m_Certificate.m_SignatureAlgorithm.m_Opt);
}

TEST(NetAppAbilityTest, CountedInterfaceEntries)
{
    // Each text is the inside of a NetworkInterface element, followed by the expected count and
    // number of entries. The count caps the entries: 0 keeps none of two, and 2 keeps two of
    // three. It does not create any: 3 with one entry gives 3 and 1. An entry standing before the
    // count has been passed already, which gives 1 and 0.
    const struct
    {
        const char* xml;
        unsigned int count;
        std::size_t entries;
    } cases[] = {
        {"<networkInterfaceNum>0</networkInterfaceNum><NetworkInterfaceEntry/><NetworkInterfaceEntry/>", 0, 0},
        {"<networkInterfaceNum>2</networkInterfaceNum><NetworkInterfaceEntry/><NetworkInterfaceEntry/><NetworkInterfaceEntry/>", 2, 2},
        {"<networkInterfaceNum>3</networkInterfaceNum><NetworkInterfaceEntry><id>1</id></NetworkInterfaceEntry>", 3, 1},
        {"<NetworkInterfaceEntry><id>1</id></NetworkInterfaceEntry><networkInterfaceNum>1</networkInterfaceNum>", 1, 0},
    };
    for (const auto& c : cases)
    {
        const NetworkInterface ni(c.xml);
        // The count element alone marks the record, even when its value is 0.
        EXPECT_TRUE(ni.m_bPresent) << c.xml;
        EXPECT_EQ(c.count, ni.m_networkInterfaceNum) << c.xml;
        EXPECT_EQ(c.entries, ni.m_NetworkInterfaceEntryList.size()) << c.xml;
    }
}

TEST(NetAppAbilityTest, PresenceRules)
{
    const Email upper("<emailTest>TRUE</emailTest>");
    // The value is compared with its case, so "TRUE" does not switch the flag on, but the element
    // still marks the record.
    EXPECT_FALSE(upper.m_emailTest);
    EXPECT_TRUE(upper.m_bPresent);
    // Presence climbs from emailTest through Email to the root, although the flag that was read is
    // false.
    EXPECT_TRUE(NetAppAbility("<NetAppAbility><Email><emailTest>TRUE</emailTest></Email></NetAppAbility>").m_bPresent);

    EXPECT_FALSE(HTTPS("<HTTPSPort min=\"0\" max=\"0\"/>").m_bPresent);
    // The port range is the same as above, so it is the certificate inside that makes this record
    // present.
    EXPECT_TRUE(HTTPS("<HTTPSPort min=\"0\" max=\"0\"/><Certificate><fileType opt=\"PEM\"/></Certificate>").m_bPresent);
    // The HTTPS certificate has small initials.
    EXPECT_FALSE(CertificateOfHTTPS("<Certtype opt=\"CA\"/><FileType opt=\"PEM\"/>").m_bPresent);
    EXPECT_FALSE(QoS("<flagType opt=\"\"/>").m_bPresent);

    // Parts out of order: "Net" before "NTP" is missed.
    const NetAppAbility swapped("<Net><multicastIpAddr opt=\"ipv4\"/></Net><NTP><intervalUnit>s</intervalUnit></NTP>");
    // The search for NTP skips over Net and finds it, and the search for Net then goes on from
    // there and meets nothing more.
    EXPECT_TRUE(swapped.m_NTP.m_bPresent);
    EXPECT_FALSE(swapped.m_Net.m_bPresent);

    // The cut falls 30 characters after the start of "<Email>", which is 23 characters past that
    // tag. Parts read before the end of the text keep their values, and a truncated document is
    // not refused as a whole.
    const NetAppAbility cut(LoadFixture("netapp_full.xml").substr(0, LoadFixture("netapp_full.xml").find("<Email>") + 30));
    EXPECT_TRUE(cut.m_Net.m_bPresent);
    EXPECT_EQ(3u, cut.m_Email.m_receiverNum);
    EXPECT_FALSE(cut.m_HTTPS.m_bPresent);
}

} // namespace
