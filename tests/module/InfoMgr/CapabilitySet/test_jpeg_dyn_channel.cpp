/*
 * Builds the JPEG capture and dynamic channel records from XML text and checks the fields they end
 * up with. A text comes from a fixture for the whole-document cases, or inline for a single rule.
 * An inner record such as TimingCap can be built alone from what stands inside its element, so
 * small cases need no outer document. Parsing moves forward through the elements, so an element
 * placed ahead of one that is read earlier is missed. m_bPresent tells whether a record found
 * something that counts for it, and the tests check it apart from the values.
 */
#include "module/InfoMgr/CapabilitySet/DynChannelAbility.h"
#include "module/InfoMgr/CapabilitySet/JpegCaptureAbility.h"

#include "CapabilityFixture.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{

TEST(JpegCaptureAbilityTest, EmptyTextGivesDefaults)
{
    const JpegCaptureAbility jpeg("");
    EXPECT_FALSE(jpeg.m_bPresent);
    // The channel number starts at -1, so a record that read nothing differs from one that read
    // channel 0.
    EXPECT_EQ(-1, jpeg.m_channelNO);
    EXPECT_TRUE(jpeg.m_ManualCapture.m_ResolutionEntryList.empty());
    EXPECT_FALSE(jpeg.m_SchedCapture.m_bPresent);
    EXPECT_FALSE(jpeg.m_SchedCapture.m_TimingCap.m_interval.m_MinMax.m_bPresent);
}

TEST(JpegCaptureAbilityTest, WholeDocument)
{
    const JpegCaptureAbility jpeg(LoadFixture("jpeg_full.xml"));
    ASSERT_TRUE(jpeg.m_bPresent);
    EXPECT_EQ(1, jpeg.m_channelNO);
    // ASSERT is needed here because the next two lines index entry 1, which must exist.
    ASSERT_EQ(2u, jpeg.m_ManualCapture.m_ResolutionEntryList.size());
    EXPECT_EQ("704*576", jpeg.m_ManualCapture.m_ResolutionEntryList[1].m_resolutionName);
    EXPECT_EQ(2, jpeg.m_ManualCapture.m_ResolutionEntryList[1].m_index);

    const TimingCap& timing = jpeg.m_SchedCapture.m_TimingCap;
    EXPECT_TRUE(jpeg.m_SchedCapture.m_bPresent);
    EXPECT_TRUE(timing.m_bPresent);
    ASSERT_EQ(2u, timing.m_ResolutionEntryList.size());
    EXPECT_EQ("A&amp;B", timing.m_ResolutionEntryList[1].m_resolutionName); // taken as written
    EXPECT_EQ("ms", timing.m_intervalUnit);
    EXPECT_TRUE(timing.m_interval.m_MinMax.m_bPresent);
    // With the unit "ms" this upper bound is seven days: 7 * 24 * 3600 * 1000 = 604800000.
    EXPECT_EQ(604800000u, timing.m_interval.m_MinMax.m_Max);
    EXPECT_EQ(std::vector<int>({1000, 2000, 5000}), timing.m_interval.m_Range.m_Range);
    // The interval's own flag stays false although its MinMax and Range parts were both read, so a
    // caller has to ask the parts.
    EXPECT_FALSE(timing.m_interval.m_bPresent);
    EXPECT_FALSE(timing.m_RecorderDuration.m_bPresent);
    EXPECT_EQ(std::vector<std::string>({"timing", "event"}), timing.m_DayCapture.m_captureType.m_Opt);
    EXPECT_EQ(8u, timing.m_TimeSlot.m_slotNum);
    EXPECT_TRUE(timing.m_HolidayDay.m_bPresent);
    EXPECT_EQ(4u, timing.m_HolidayTimeSlot.m_slotNum);
    EXPECT_TRUE(timing.m_HolidayTimeSlot.m_bPresent);
    EXPECT_FALSE(timing.m_HolidayTimeSlot.m_captureType.m_bPresent);

    const EventCap& event = jpeg.m_SchedCapture.m_EventCap;
    EXPECT_TRUE(event.m_bPresent);
    EXPECT_EQ(3u, event.m_eventType.m_Opt.size());
    EXPECT_EQ(1u, event.m_ResolutionEntryList.size());
    EXPECT_EQ(65535u, event.m_interval.m_MinMax.m_Max);
    // Bounds and option list are separate halves of an interval: here the maximum 65535 was read
    // while the list is absent.
    EXPECT_FALSE(event.m_interval.m_Range.m_bPresent);
    // min 1 and an empty max: 1 to 0, present.
    EXPECT_TRUE(event.m_capTimes.m_bPresent);
    EXPECT_EQ(1u, event.m_capTimes.m_Min);
    EXPECT_EQ(0u, event.m_capTimes.m_Max);
    EXPECT_EQ(4u, event.m_eventCapChan.m_Opt.size());
    EXPECT_EQ(std::vector<std::string>({"1", "2"}), event.m_alarmInCapChan.m_Opt);
}

TEST(JpegCaptureAbilityTest, RepeatedEntriesAndOrder)
{
    // There is no root element around this text, yet channelNO and ManualCapture are found at the
    // top level.
    const JpegCaptureAbility topLevel("<channelNO>3</channelNO><ManualCapture><ResolutionEntry>"
                                      "<resolutionName>a</resolutionName></ResolutionEntry></ManualCapture>");
    EXPECT_EQ(3, topLevel.m_channelNO);
    EXPECT_EQ(1u, topLevel.m_ManualCapture.m_ResolutionEntryList.size());

    // Entries of nothing still count; "index" before the name is missed.
    const ManualCapture manual("<ResolutionEntry/><ResolutionEntry><index>5</index><resolutionName>b</resolutionName></ResolutionEntry>");
    ASSERT_EQ(2u, manual.m_ResolutionEntryList.size());
    EXPECT_TRUE(manual.m_bPresent);
    EXPECT_FALSE(manual.m_ResolutionEntryList[0].m_bPresent);
    EXPECT_EQ("b", manual.m_ResolutionEntryList[1].m_resolutionName);
    // Once resolutionName is found, the index 5 lies behind the parser's position, so m_index
    // keeps its 0.
    EXPECT_EQ(0, manual.m_ResolutionEntryList[1].m_index);

    // The unit before the entries is not seen.
    const TimingCap timing("<intervalUnit>s</intervalUnit><ResolutionEntry><index>1</index></ResolutionEntry>");
    EXPECT_EQ("", timing.m_intervalUnit);
    EXPECT_EQ(1u, timing.m_ResolutionEntryList.size());

    // Interval, duration and counts alone never mark the record.
    const TimingCap bounds("<interval min=\"1\" max=\"86400\" opt=\"1,2,5\"/><RecorderDuration min=\"0\" max=\"10\"/>");
    EXPECT_FALSE(bounds.m_bPresent);
    EXPECT_TRUE(bounds.m_interval.m_Range.m_bPresent);
    EXPECT_TRUE(bounds.m_RecorderDuration.m_bPresent);
    // The same holds for an event record: an empty opt gives no event type, and the 1 to 5 of
    // capTimes does not count.
    EXPECT_FALSE(EventCap("<eventType opt=\"\"/><capTimes min=\"1\" max=\"5\"/>").m_bPresent);

    // Names are matched with their case.
    EXPECT_FALSE(JpegCaptureAbility("<JpegCaptureAbility><ChannelNO>3</ChannelNO></JpegCaptureAbility>").m_bPresent);
}

TEST(DynChannelAbilityTest, Document)
{
    const DynChannelAbility dyn(LoadFixture("dyn_channel.xml"));
    EXPECT_TRUE(dyn.m_bPresent);
    EXPECT_EQ(5, dyn.m_channelNO);
    EXPECT_TRUE(dyn.m_chanNICConfig.m_bPresent);
    EXPECT_TRUE(dyn.m_chanNICConfig.m_NICSelect);
    EXPECT_EQ(std::vector<std::string>({"LAN1", "LAN2"}), dyn.m_chanNICConfig.m_NICType.m_Opt);

    const chanNICConfig off("<NICSelect>0</NICSelect>");
    EXPECT_FALSE(off.m_NICSelect);
    // Presence says that the element was read, not that the switch is on: a 0 gives m_NICSelect
    // false and the record present.
    EXPECT_TRUE(off.m_bPresent);

    const DynChannelAbility empty("");
    EXPECT_EQ(-1, empty.m_channelNO);
    EXPECT_FALSE(empty.m_bPresent);

    const DynChannelAbility notNumber("<DynChannelAbility><channelNO>x</channelNO></DynChannelAbility>");
    EXPECT_TRUE(notNumber.m_bPresent);
    // Text that is no number is read as 0 and replaces the default, so -1 stands for a missing
    // element and 0 may come from unreadable text.
    EXPECT_EQ(0, notNumber.m_channelNO);
}

} // namespace
