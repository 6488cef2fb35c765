// Address syntax: IPv4, IPv6, masks, multicast, MAC and the sort form.

#include <gtest/gtest.h>

#include "ui/Public/Common/AddressParse.h"

using namespace qCorvane;

namespace {

struct Case
{
    const char* pszText;
    bool bExpected;
};

// The array reference lets the compiler deduce N, so the table needs no separate length. A failure
// names the parser and the text that gave the wrong answer.
template <size_t N>
void Check(bool (*fn)(const QString&), const Case (&cases)[N], const char* pszName)
{
    for (const Case& c : cases)
        EXPECT_EQ(fn(QString::fromUtf8(c.pszText)), c.bExpected) << pszName << "(\"" << c.pszText << "\")";
}

TEST(Address, Ipv4AndUsableHosts)
{
    // The last part may be 255 but not 0, and leading zeros are accepted. Empty parts, letters and
    // values over 255 are refused.
    const Case ip4[] = {{"1.2.3.4", true},   {"1.2.3.0", false},  {"1.2.3", false},    {"1.2.3.4.5", false},
                        {"1..3.4", false},   {"1.2.3.256", false}, {"01.02.03.04", true}, {"a.b.c.d", false},
                        {"", false},         {"255.255.255.255", true}};
    Check(ParseIp4, ip4, "ParseIp4");
    // The first part must lie above 0 and below 224; loopback 127 passes.
    const Case hosts[] = {{"0.1.2.3", false}, {"127.0.0.1", true}, {"223.1.1.1", true}, {"224.1.1.1", false}};
    Check(IsAvailableIpv4, hosts, "IsAvailableIpv4");
}

TEST(Address, LeadingZerosAreDecimalWhenNormalised)
{
    EXPECT_EQ(NormaliseIp4("010.001.000.010"), "10.1.0.10") << "010 is ten, not eight";
    // Text that ParseIp4 refuses, here because it ends in 0, normalises to an empty string.
    EXPECT_EQ(NormaliseIp4("10.0.0.0"), "");
    EXPECT_EQ(IPToFullString("192.168.1.10"), "192.168.001.010");
    EXPECT_EQ(IPToFullString("10.0.0.1"), "010.000.000.001");
    EXPECT_EQ(FullStringToIP("010.000.000.001"), "10.0.0.1");
    // A part made only of zeros keeps one digit, so 000 becomes 0.
    EXPECT_EQ(FullStringToIP("192.168.000.010"), "192.168.0.10");
    EXPECT_EQ(IPToFullString("10.0.0.0"), "");
    EXPECT_EQ(FullStringToIP("1.2.3"), "1.2.3") << "other part counts unchanged";
}

TEST(Address, Ipv6)
{
    const Case cases[] = {
        {"::", true},
        {"::1", true},
        {"1::", true},
        {"fe80::1%en0", true},
        {"1:2:3:4:5:6:7:8", true},
        {"1:2:3:4:5:6:1.2.3.4", true},
        {"1:2:3:4:5:6:7:1.2.3.4", true},
        {"::ffff:1.2.3.4", true},
        {"::ffff:1.2.3.0", false},
        {"1:2:3:4:5:6:7", false},
        {"1::2::3", false},
        {"1::2::3:4:1.2.3.4", false},
        {":1:2:3:4:5:6:7", false},
        {"1:2:3:4:5:6:7:8:9", false},
        {"10000::1", false},
        {"::1:2:3:4:5:6:7", false},
        {"1:2:", false},
        {":::", false},
        {"g::1", false},
    };
    Check(ParseIpv6, cases, "ParseIpv6");
}

TEST(Address, MasksMulticastMacAndUrl)
{
    const Case masks[] = {{"255.255.255.0", true},   {"255.255.0.255", false}, {"255.255.255.254", false},
                          {"255.255.255.255", false}, {"0.0.0.0", true},        {"255.255.255.252", true},
                          {"255.255.255.00", false},  {" 255.0.0.0", false},    {"128.0.0.0", true}};
    Check(IsNetMask, masks, "IsNetMask");
    // IPv4 passes with a first part from 224 to 239, and a port may follow.
    const Case multicast[] = {{"239.255.255.255", true}, {"240.0.0.1", false},  {"224.1.1.300", false},
                              {"2001:db8::1", true},     {"224.0.0.1:8000", true}, {"223.0.0.1", false},
                              {"x224.0.0.1", false}};
    Check(IsMulticast, multicast, "IsMulticast");
    const Case macs[] = {{"00:1A:2b:3C:4d:5E", true}, {"00-1A-2b-3C-4d-5E", false}, {"0:1A:2b:3C:4d:5E", false},
                         {" 00:1A:2b:3C:4d:5E", false}};
    Check(ParseMacAddress, macs, "ParseMacAddress");
    // The entity is decoded first and the result is then wrapped in double quotes.
    EXPECT_EQ(ParseUrl("a&quot;b"), "\"a\"b\"");
}

} // namespace
