/*
 * Parses the basic capability document and checks its hardware and software parts down to the
 * nested output and reboot records. Construction does all the parsing, and a part that was read
 * marks the whole document present. The cases show that elements are found in one fixed order,
 * that a flag is true for the number 1 alone, and that reading a flag marks presence whatever its
 * value. Missing, empty or cut-off text raises no error: fields keep their empty values and the
 * presence flags tell the difference.
 */
#include "module/InfoMgr/CapabilitySet/BasicCapability.h"

#include "CapabilityFixture.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{

TEST(BasicCapabilityTest, EmptyTextGivesTheEmptyDocument)
{
    // The nested records exist even for empty text. Their flags are false, numbers are 0 and lists
    // are empty, so callers can read them without a check but must look at the presence flags to
    // tell 0 from not stated.
    const BasicCapability cap("");
    EXPECT_FALSE(cap.m_bPresent);
    EXPECT_FALSE(cap.m_HardwareCapability.m_bPresent);
    EXPECT_FALSE(cap.m_SoftwareCapability.m_bPresent);
    EXPECT_FALSE(cap.m_SoftwareCapability.m_LocalVout.m_bPresent);
    EXPECT_FALSE(cap.m_SoftwareCapability.m_NeedReboot.m_bPresent);
    EXPECT_EQ(0u, cap.m_HardwareCapability.m_AlarmInPortNum);
    EXPECT_TRUE(cap.m_SoftwareCapability.m_DDNSHostType.empty());
}

TEST(BasicCapabilityTest, WholeDocument)
{
    const BasicCapability cap(LoadFixture("basic_full.xml"));
    ASSERT_TRUE(cap.m_bPresent);

    const HardwareCapability& hw = cap.m_HardwareCapability;
    EXPECT_TRUE(hw.m_bPresent);
    EXPECT_EQ(4660u, hw.m_HardwareVersion);
    EXPECT_EQ(16u, hw.m_AlarmInPortNum);
    EXPECT_EQ(4u, hw.m_AlarmOutPortNum);
    EXPECT_EQ(1024u, hw.m_RamSize);
    // This field is signed: a negative number in the document comes through unchanged.
    EXPECT_EQ(-1, hw.m_USBVersion);
    EXPECT_EQ(8u, hw.m_SATANum);
    EXPECT_EQ(16u, hw.m_VideoInNum);
    EXPECT_TRUE(hw.m_SDSupport);
    EXPECT_FALSE(hw.m_WiFiSupport);
    EXPECT_TRUE(hw.m_ResetSupport);
    EXPECT_EQ(32u, hw.m_IPChannelNum);
    EXPECT_TRUE(hw.m_BondingSupport);
    EXPECT_EQ(2u, hw.m_HDMINumber);
    // The last elements in search order show that the forward search got through the whole
    // hardware part without losing its place.
    EXPECT_EQ(1u, hw.m_AuxoutNumber); // second to last
    EXPECT_EQ(3, hw.m_RAIDType);      // last

    const SoftwareCapability& sw = cap.m_SoftwareCapability;
    EXPECT_TRUE(sw.m_bPresent);
    EXPECT_TRUE(sw.m_NewHdNo);
    EXPECT_EQ(8u, sw.m_MaxNetworkHDNum);
    EXPECT_FALSE(sw.m_RtspoverHttpSupport);
    EXPECT_EQ(std::vector<int>({0, 1, 2, 4}), sw.m_DDNSHostType);
    EXPECT_EQ(std::vector<int>({1, 2, 3}), sw.m_SNMPVersion);
    EXPECT_EQ(std::vector<int>({2, 3}), sw.m_TIVRAVersion);
    EXPECT_EQ(1u, sw.m_ZeroChanNumber);
    EXPECT_EQ(128u, sw.m_MaxLoginNum);
    EXPECT_TRUE(sw.m_RedundancyRecord);
    EXPECT_TRUE(sw.m_UploadFTP);
    EXPECT_TRUE(sw.m_IPCPlug);
    EXPECT_FALSE(sw.m_NotSupportDiskQuota);
    ASSERT_TRUE(sw.m_LocalVout.m_bPresent);
    EXPECT_EQ(std::vector<std::string>({"VGA", "HDMI", "CVBS"}), sw.m_LocalVout.m_mainVoutType.m_Opt);
    EXPECT_TRUE(sw.m_DrawFrameRecord);
    EXPECT_TRUE(sw.m_DelInvalidDisk);

    const NeedReboot& reboot = sw.m_NeedReboot;
    // The reboot record mixes true and false flags. Its presence says that the device stated them,
    // not that a reboot is needed.
    EXPECT_TRUE(reboot.m_bPresent);
    EXPECT_TRUE(reboot.m_ImportConfigurationFileReboot);
    EXPECT_FALSE(reboot.m_AlarmInTypeChange);
    EXPECT_FALSE(reboot.m_DhcpEnableChange);
    EXPECT_TRUE(reboot.m_LineCodingEnableChange);
    EXPECT_TRUE(reboot.m_LocalOutputEnableChange);
    EXPECT_TRUE(reboot.m_LocalMainVoutTypeChange);
}

TEST(BasicCapabilityTest, PartsWithoutTheRootAreReadAtTheTopLevel)
{
    const BasicCapability cap("<HardwareCapability><AlarmInPortNum>4</AlarmInPortNum></HardwareCapability>"
                              "<SoftwareCapability><PtzSupport>1</PtzSupport></SoftwareCapability>");
    EXPECT_TRUE(cap.m_bPresent);
    EXPECT_EQ(4u, cap.m_HardwareCapability.m_AlarmInPortNum);
    EXPECT_TRUE(cap.m_SoftwareCapability.m_PtzSupport);
}

TEST(BasicCapabilityTest, ElementsOutOfOrderAreNotSeen)
{
    // The software part stands before the hardware part, and in the hardware
    // part "AlarmOutPortNum" before "AlarmInPortNum".
    const BasicCapability cap(LoadFixture("basic_out_of_order.xml"));
    EXPECT_TRUE(cap.m_bPresent);
    EXPECT_TRUE(cap.m_HardwareCapability.m_bPresent);
    EXPECT_EQ(16u, cap.m_HardwareCapability.m_AlarmInPortNum);
    // The search had already passed this element when it found "AlarmInPortNum", so it keeps its
    // 0. Likewise the software part is looked for only after the hardware part.
    EXPECT_EQ(0u, cap.m_HardwareCapability.m_AlarmOutPortNum);
    EXPECT_FALSE(cap.m_SoftwareCapability.m_bPresent);
    EXPECT_FALSE(cap.m_SoftwareCapability.m_UploadFTP);

    // "IPCPlug" is looked for after "UploadFTP" although it is declared later.
    const SoftwareCapability sw("<IPCPlug>1</IPCPlug><UploadFTP>1</UploadFTP><NotSupportDiskQuota>1</NotSupportDiskQuota>");
    // The search order is "UploadFTP", "IPCPlug", "NotSupportDiskQuota". The second is missed
    // because it stands in front of the first, but a miss does not move the position, so the third
    // is still found.
    EXPECT_TRUE(sw.m_UploadFTP);
    EXPECT_FALSE(sw.m_IPCPlug);
    EXPECT_TRUE(sw.m_NotSupportDiskQuota);
}

TEST(BasicCapabilityTest, FlagsCountOnlyOneButAlwaysMarkPresent)
{
    // The text is compared as a number with 1: 2 and -1 are false although they are not zero,
    // spaces around the 1 do no harm, and "yes" is no number.
    const struct
    {
        const char* text;
        bool value;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"-1", false}, {" 1 ", true}, {"yes", false}};
    for (const auto& c : cases)
    {
        const BasicCapability cap(std::string("<HardwareCapability><SDSupport>") + c.text + "</SDSupport></HardwareCapability>");
        EXPECT_EQ(c.value, cap.m_HardwareCapability.m_SDSupport) << c.text;
        // The element was there, so even a false or unreadable flag marks the hardware part, and
        // through it the document.
        EXPECT_TRUE(cap.m_HardwareCapability.m_bPresent) << c.text;
        EXPECT_TRUE(cap.m_bPresent) << c.text;
    }
}

TEST(BasicCapabilityTest, PresenceComesOnlyFromWhatIsRead)
{
    // A hardware part of unknown elements leaves the document to the software part.
    const BasicCapability unknown("<BasicCapability><HardwareCapability><Foo>1</Foo></HardwareCapability></BasicCapability>");
    // The presence of a part comes from the known elements inside it; its own tag is not enough.
    EXPECT_FALSE(unknown.m_HardwareCapability.m_bPresent);
    EXPECT_FALSE(unknown.m_bPresent);

    // An empty list and an empty option attribute state nothing.
    const SoftwareCapability sw("<DDNSHostType></DDNSHostType><LocalVout><mainVoutType opt=\"\"/></LocalVout>");
    EXPECT_FALSE(sw.m_bPresent);
    EXPECT_FALSE(sw.m_LocalVout.m_bPresent);

    // A 0 states that no reboot is needed, which is still an answer. It marks the reboot record
    // and, through it, the software part.
    const SoftwareCapability reboot("<NeedReboot><RestoreConfig>0</RestoreConfig></NeedReboot>");
    EXPECT_TRUE(reboot.m_NeedReboot.m_bPresent);
    EXPECT_FALSE(reboot.m_NeedReboot.m_RestoreConfig);
    EXPECT_TRUE(reboot.m_bPresent);
}

TEST(BasicCapabilityTest, MalformedTextKeepsWhatCouldBeRead)
{
    const BasicCapability cap(LoadFixture("basic_truncated.xml"));
    // Broken text is not rejected as a whole. Values from both parts survive, so presence alone
    // does not prove that a document was complete.
    EXPECT_TRUE(cap.m_bPresent);
    EXPECT_EQ(16u, cap.m_HardwareCapability.m_AlarmInPortNum);
    EXPECT_TRUE(cap.m_HardwareCapability.m_SDSupport);
    EXPECT_TRUE(cap.m_SoftwareCapability.m_NewHdNo);

    const BasicCapability junk("<<<>>> not a document");
    EXPECT_FALSE(junk.m_bPresent);
}

TEST(BasicCapabilityTest, CopiesAreIndependent)
{
    // The record is refilled from empty text after the copy was taken. The copy must keep its four
    // host types and three output options, so the lists may not be shared between records.
    BasicCapability cap(LoadFixture("basic_full.xml"));
    const BasicCapability copy = cap;
    cap = BasicCapability("");
    EXPECT_FALSE(cap.m_bPresent);
    EXPECT_TRUE(cap.m_SoftwareCapability.m_DDNSHostType.empty());
    EXPECT_TRUE(copy.m_bPresent);
    EXPECT_EQ(4u, copy.m_SoftwareCapability.m_DDNSHostType.size());
    EXPECT_EQ(3u, copy.m_SoftwareCapability.m_LocalVout.m_mainVoutType.m_Opt.size());
}

} // namespace
