/*
 * Covers the wireless and WPS settings document, whose values are mostly lists of integer codes
 * inside Range elements. The main subject is SecurityMode, which collects its codes from a Range
 * list and from the elements named after the modes, and also keeps the limits of each mode. Inline
 * cases pass the inside of one element to the matching constructor, and the fixture is used whole
 * and cut short. As the elements are read in order, a misplaced one is lost without failing the
 * rest.
 */
#include "module/InfoMgr/CapabilitySet/NetworkSetting.h"

#include "CapabilityFixture.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{

TEST(NetworkSettingTest, EmptyTextGivesDefaults)
{
    const NetworkSetting setting("");
    EXPECT_FALSE(setting.m_bPresent);
    EXPECT_FALSE(setting.m_WirelessSetting.m_bPresent);
    EXPECT_TRUE(setting.m_WirelessSetting.m_SecurityMode.m_SecurityModeList.empty());
    EXPECT_FALSE(setting.m_WPS.m_bPresent);
}

TEST(NetworkSettingTest, WholeDocument)
{
    const NetworkSetting setting(LoadFixture("network_setting.xml"));
    ASSERT_TRUE(setting.m_bPresent);
    const WirelessSetting& wifi = setting.m_WirelessSetting;
    EXPECT_TRUE(wifi.m_bPresent);
    EXPECT_EQ(std::vector<int>({0, 1}), wifi.m_NetworkMode.m_Range);
    const SecurityMode& sec = wifi.m_SecurityMode;
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5}), sec.m_SecurityModeList);
    EXPECT_EQ(std::vector<int>({64, 128}), sec.m_WEP.m_WEPKeyLength.m_Range);
    EXPECT_EQ(63u, sec.m_WPA2_PSK.m_WPAKeyLength.m_Max);
    const WPA_enterprise& ent = sec.m_WPA2_enterprise;
    EXPECT_EQ(std::vector<int>({0, 1, 2}), ent.m_AuthType.m_Range);
    EXPECT_EQ(32u, ent.m_EAP_TTLS.m_PasswordLength.m_Max);
    EXPECT_EQ(std::vector<int>({0, 1}), ent.m_EAP_TTLS.m_Certificate.m_FileType.m_Range);
    EXPECT_EQ(std::vector<int>({0, 1}), ent.m_EAP_PEAP.m_PeapLabel.m_Range);
    EXPECT_TRUE(ent.m_EAP_PEAP.m_Certificate.m_bPresent);
    EXPECT_EQ(32u, ent.m_EAP_TLS.m_PrivateKeyPswdLength.m_Max);
    EXPECT_TRUE(ent.m_EAP_TLS.m_Certificate.m_FileType.m_bPresent);
    EXPECT_EQ(std::vector<int>({0, 1}), setting.m_WPS.m_WPSConnect.m_Range);
}

TEST(NetworkSettingTest, SecurityModeCodes)
{
    // One WPA_PSK element with key lengths 8 to 63, shared by several cases below.
    const char* kPsk = "<WPA_PSK><WPAKeyLength><Min>8</Min><Max>63</Max></WPAKeyLength></WPA_PSK>";
    // The codes follow from the elements: NONE adds 0, WEP 1, WPA_PSK both 2 and 4, WPA_enterprise
    // both 3 and 5. The mode elements give codes when NONE comes first; without it WPA_PSK still
    // sets its limits but adds no code. The final list is sorted and keeps duplicates: the range
    // 1,5 followed by NONE and WEP gives 1, 5, 0, 1 and ends as 0, 1, 1, 5.
    const struct
    {
        std::string xml;
        std::vector<int> codes;
        bool present;
    } cases[] = {
        {"<Range>4,0,2</Range>", {0, 2, 4}, true},
        {std::string("<NONE/><WEP/>") + kPsk, {0, 1, 2, 4}, true},
        {"<NONE/><WPA_enterprise/>", {0, 3, 5}, true},
        {kPsk, {}, true}, // limits without codes
        {"<Range>1,5</Range><NONE/><WEP/>", {0, 1, 1, 5}, true},
        {"<WEP/><NONE/>", {0}, true}, // the WEP before NONE is not seen
        {"<Range></Range>", {}, false},
    };
    for (const auto& c : cases)
    {
        const SecurityMode sec(c.xml);
        EXPECT_EQ(c.codes, sec.m_SecurityModeList) << c.xml;
        EXPECT_EQ(c.present, sec.m_bPresent) << c.xml;
    }

    const SecurityMode psk(kPsk);
    EXPECT_TRUE(psk.m_WPA_PSK.m_bPresent);
    // A single WPA_PSK element fills the WPA2 record too, although the text has no element of that
    // name.
    EXPECT_TRUE(psk.m_WPA2_PSK.m_bPresent);
    EXPECT_EQ(psk.m_WPA_PSK.m_WPAKeyLength.m_Min, psk.m_WPA2_PSK.m_WPAKeyLength.m_Min);
    // An empty WEP after NONE adds its code but is not present itself.
    EXPECT_FALSE(SecurityMode("<NONE/><WEP/>").m_WEP.m_bPresent);
}

TEST(NetworkSettingTest, PresenceAndNames)
{
    const WirelessSetting modeOnly("<NetworkMode><Range>0,1</Range></NetworkMode>");
    EXPECT_TRUE(modeOnly.m_bPresent);
    EXPECT_TRUE(modeOnly.m_SecurityMode.m_SecurityModeList.empty());
    // A Default without a Range does not count as a stated mode.
    EXPECT_FALSE(WirelessSetting("<NetworkMode><Default>0</Default></NetworkMode>").m_bPresent);
    // Capital initials here.
    EXPECT_FALSE(Certificate("<certtype><Range>0</Range></certtype>").m_bPresent);

    // "WPS" before "WirelessSetting" is not seen; a document without its root
    // is read at the top level.
    const NetworkSetting swapped("<WPS><Enabled><Range>1</Range></Enabled></WPS>"
                                 "<WirelessSetting><InterfaceMode><Range>0</Range></InterfaceMode></WirelessSetting>");
    // WirelessSetting is searched for first and found behind WPS, which is then out of reach. One
    // part present is enough for the whole record.
    EXPECT_TRUE(swapped.m_WirelessSetting.m_bPresent);
    EXPECT_FALSE(swapped.m_WPS.m_bPresent);
    EXPECT_TRUE(swapped.m_bPresent);

    std::string text = LoadFixture("network_setting.xml");
    // The text must contain this tag: otherwise find gives npos and resize throws. What remains
    // ends in the middle of the enterprise settings, just after EAP_TTLS.
    text.resize(text.find("<EAP_PEAP>"));
    const NetworkSetting cut(text);
    EXPECT_TRUE(cut.m_bPresent);
    // The record read before the cut survives, although none of the elements around it is closed
    // any more.
    EXPECT_TRUE(cut.m_WirelessSetting.m_SecurityMode.m_WPA_enterprise.m_EAP_TTLS.m_bPresent);
    EXPECT_FALSE(cut.m_WPS.m_bPresent);
}

} // namespace
