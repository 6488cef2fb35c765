/*
 * Builds alarm and RAID capability records from XML text and checks their values and presence
 * flags. Parsing happens in the constructors, and an outer record hands parts of its text to
 * nested records, whose presence can climb to the outer one. The cases pin down three rules: some
 * values are read without marking presence, elements are searched for in a fixed order, and
 * unreadable numbers become 0. Nested records are also built directly from inner text, so a rule
 * can be checked without a whole document.
 */
#include "module/InfoMgr/CapabilitySet/AlarmAbility.h"
#include "module/InfoMgr/CapabilitySet/RAIDAbility.h"

#include "CapabilityFixture.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{

TEST(AlarmAbilityTest, WholeDocument)
{
    const AlarmAbility alarm(LoadFixture("alarm_full.xml"));
    ASSERT_TRUE(alarm.m_bPresent);
    // The empty entry adds nothing; the one of other elements is listed, not
    // present; the same channel twice gives two entries.
    ASSERT_EQ(3u, alarm.m_channelEntryList.size());

    const channelEntry& first = alarm.m_channelEntryList[0];
    EXPECT_TRUE(first.m_bPresent);
    EXPECT_EQ(1u, first.m_channelID);
    EXPECT_TRUE(first.m_PIRAlarm.m_bPresent);
    EXPECT_EQ(std::vector<std::string>({"true", "false"}), first.m_PIRAlarm.m_enabled.m_Opt);
    EXPECT_EQ(5u, first.m_PIRAlarm.m_alarmHandleType.m_Opt.size());
    EXPECT_TRUE(first.m_wirelessAlarm.m_bPresent);
    EXPECT_EQ(1u, first.m_wirelessAlarm.m_wirelessAlarmID.m_Min);
    EXPECT_EQ(8u, first.m_wirelessAlarm.m_wirelessAlarmID.m_Max);
    EXPECT_EQ(std::vector<std::string>({"center"}), first.m_CallHelpAlarm.m_alarmHandleType.m_Opt);

    // "0xff" reads as 0 and does not mark the entry.
    EXPECT_EQ(0u, alarm.m_channelEntryList[1].m_channelID);
    EXPECT_FALSE(alarm.m_channelEntryList[1].m_bPresent);

    // An ID range alone marks neither the wireless alarm nor the entry; the
    // channel ID does.
    const channelEntry& idOnly = alarm.m_channelEntryList[2];
    EXPECT_TRUE(idOnly.m_wirelessAlarm.m_wirelessAlarmID.m_bPresent);
    EXPECT_FALSE(idOnly.m_wirelessAlarm.m_bPresent);
    EXPECT_TRUE(idOnly.m_bPresent);
    // The same rule on a record built directly: bounds of 1 to 8 are complete, yet with no channel
    // ID and no other alarm element the entry stays not present.
    EXPECT_FALSE(channelEntry("<wirelessAlarm><wirelessAlarmID min=\"1\" max=\"8\"/></wirelessAlarm>").m_bPresent);
}

TEST(AlarmAbilityTest, DocumentsThatStateNothing)
{
    for (const char* text : {"", "<AlarmAbility version=\"2.0\"></AlarmAbility>", "<AlarmAbility><channelEntry/></AlarmAbility>"})
    {
        const AlarmAbility alarm(text);
        EXPECT_FALSE(alarm.m_bPresent) << text;
        EXPECT_TRUE(alarm.m_channelEntryList.empty()) << text;
    }
    // Text that is not a number leaves the channel ID unread for presence, just as "0xff" does in
    // the whole document.
    EXPECT_FALSE(channelEntry("<channelID>abc</channelID>").m_bPresent);
    EXPECT_FALSE(PIRAlarm("<enabled opt=\"\"/>").m_bPresent);
}

TEST(AlarmAbilityTest, AttributeElementsOutOfOrder)
{
    // Missed when "enabled" is there, found when it is not.
    const PIRAlarm missed("<alarmHandleType opt=\"monitor\"/><enabled opt=\"true\"/>");
    // The search only moves forward. Finding "enabled" moves it past the earlier
    // "alarmHandleType"; without "enabled" it stays at the start and finds the other element.
    EXPECT_TRUE(missed.m_enabled.m_bPresent);
    EXPECT_FALSE(missed.m_alarmHandleType.m_bPresent);
    const CallHelpAlarm found("<alarmHandleType opt=\"monitor\"/>");
    EXPECT_TRUE(found.m_alarmHandleType.m_bPresent);
    EXPECT_TRUE(found.m_bPresent);

    // The cut leaves the document without its closing tags. The first entry must still come out
    // with its channel ID.
    const AlarmAbility cut(LoadFixture("alarm_full.xml").substr(0, 300));
    ASSERT_FALSE(cut.m_channelEntryList.empty());
    EXPECT_EQ(1u, cut.m_channelEntryList[0].m_channelID);
}

TEST(RAIDTest, WholeDocument)
{
    const RAID raid(LoadFixture("raid_full.xml"));
    ASSERT_TRUE(raid.m_bPresent);
    EXPECT_EQ(std::vector<int>({0, 1, 5, 10}), raid.m_RaidType.m_Range);
    EXPECT_EQ(5u, raid.m_RaidType.m_Default);
    EXPECT_EQ(8, raid.m_MaxPdCount);
    EXPECT_EQ(4, raid.m_MaxArrayCount);
    EXPECT_EQ(16, raid.m_MaxVdCount);
    EXPECT_EQ(2, raid.m_MaxCreateVdCount);
    EXPECT_TRUE(raid.m_SpareType.m_bPresent);
    EXPECT_TRUE(raid.m_MigrateArray.m_bPresent);
    ASSERT_TRUE(raid.m_MigrateArrayType.m_bPresent);
    EXPECT_EQ(std::vector<int>({1, 5}), raid.m_MigrateArrayType.m_RAID0.m_Range);
    EXPECT_EQ(std::vector<int>({60}), raid.m_MigrateArrayType.m_RAID50.m_Range);
    EXPECT_EQ(std::vector<int>({50}), raid.m_MigrateArrayType.m_RAID60.m_Range);
    EXPECT_EQ(std::vector<int>({0, 1, 2}), raid.m_ArrayInitType.m_Range);
    EXPECT_EQ(100, raid.m_MinVdSize);
}

TEST(RAIDTest, LimitsDoNotMarkPresent)
{
    // The limit is wrapped in "Value" and is read as 8, but a limit alone does not say that the
    // device has RAID.
    const RAID limits("<RAID><MaxPdCount><Value>8</Value></MaxPdCount></RAID>");
    EXPECT_EQ(8, limits.m_MaxPdCount);
    EXPECT_FALSE(limits.m_bPresent);

    // A limit needs its "Value" child: a bare 8 reads as 0, and so does a "Value" holding "x".
    const RAID bare("<MaxPdCount>8</MaxPdCount><MaxVdCount><Value>x</Value></MaxVdCount>");
    EXPECT_EQ(0, bare.m_MaxPdCount);
    EXPECT_EQ(0, bare.m_MaxVdCount);

    const RAID empty("");
    EXPECT_FALSE(empty.m_bPresent);
    EXPECT_FALSE(empty.m_MigrateArrayType.m_bPresent);
}

TEST(RAIDTest, TopLevelAndOutOfOrder)
{
    // Without a "RAID" root the children are looked for directly in the text. The type list is
    // what marks the record here.
    const RAID topLevel("<RaidType><Range>1</Range></RaidType><MinVdSize><Value>50</Value></MinVdSize>");
    EXPECT_TRUE(topLevel.m_bPresent);
    EXPECT_EQ(50, topLevel.m_MinVdSize);

    // "SpareType" is searched for before "RaidMode", so a "RaidMode" standing in front of it has
    // already been passed.
    const RAID swapped("<RaidMode><Range>1</Range></RaidMode><SpareType><Range>1</Range></SpareType>");
    EXPECT_TRUE(swapped.m_SpareType.m_bPresent);
    EXPECT_FALSE(swapped.m_RaidMode.m_bPresent);

    // Presence climbs two levels here, from the RAID5 list to the migration record and on to the
    // RAID record.
    const RAID migrate("<MigrateArrayType><RAID5><Range>6</Range></RAID5></MigrateArrayType>");
    EXPECT_TRUE(migrate.m_MigrateArrayType.m_RAID5.m_bPresent);
    EXPECT_TRUE(migrate.m_MigrateArrayType.m_bPresent);
    EXPECT_TRUE(migrate.m_bPresent);

    // "JBOD" is searched for after "RAID50", so it is missed when it stands first.
    const MigrateArrayType jbodFirst("<JBOD><Range>0</Range></JBOD><RAID50><Range>1</Range></RAID50>");
    EXPECT_TRUE(jbodFirst.m_RAID50.m_bPresent);
    EXPECT_FALSE(jbodFirst.m_JBOD.m_bPresent);
}

} // namespace
