/*
 * Exercises the group and stream tables, including their display order and what disappears when a
 * group or camera is deleted. Small helpers insert a record and hand back the key the insert wrote
 * into it; tests then set positions, select, and compare keys in order. Where a row must hold
 * values the record types would not produce, or belongs to a neighbouring table, it is written
 * with raw SQL. Raw counts then show what a delete left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/GroupDataProcess.h"
#include "module/InfoMgr/DataProcess/StreamDataProcess.h"
#include "support/TempDb.h"
#include "DataProcessFixture.h"

using namespace Corvane;

namespace {

using DataProcessTest::Count;

// All bits set; stored as -1 in the table and read back as this value.
const unsigned int kNoKey = static_cast<unsigned int>(-1);

// Leaves everything but the name at its default, so the group starts without a position.
unsigned int AddGroup(const char* name)
{
    tagGroupData g;
    std::strcpy(g.Name, name);
    CGroupDataProcess::InsertInto(g);
    return g.LSH;
}

// A sequence of -1 means no position yet. The name is built from the channel, so channel 1 gives
// "dev_Camera01", and snprintf keeps it within the field.
unsigned int AddStream(unsigned int group, unsigned int channel, int sequence = -1)
{
    tagStreamData s;
    std::snprintf(s.Name, sizeof(s.Name), "dev_Camera%02u", channel);
    s.GroupLSH = group;
    s.ChannelLSH = channel;
    s.Sequence = sequence;
    CStreamDataProcess::InsertInto(s);
    return s.LSH;
}

} // namespace

// C gets position 0 and A gets 1, while B and D stay at -1. The expected order is C, A, B, D; a
// plain ascending sort on Sequence would put the two -1 rows first.
TEST(GroupTable, PositionedFirstThenNewInKeyOrder)
{
    TempDb db;
    unsigned int a = AddGroup("A");
    unsigned int b = AddGroup("B");
    unsigned int c = AddGroup("C");
    unsigned int d = AddGroup("D");
    // The position comes first and the key second; both are integers, so swapping them would still
    // compile.
    CGroupDataProcess::UpdateSequence(1, a);
    CGroupDataProcess::UpdateSequence(0, c);

    std::vector<tagGroupData> groups(2);
    CGroupDataProcess::SelectAll(groups);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].LSH, c);
    EXPECT_EQ(groups[1].LSH, a);
    EXPECT_EQ(groups[2].LSH, b);
    EXPECT_EQ(groups[3].LSH, d);
    EXPECT_EQ(groups[2].Sequence, -1) << "a new group has no position";
}

TEST(GroupTable, UpdateKeepsThePositionAndIndexTests)
{
    TempDb db;
    // The answer changes from false to true once "Hall" is added, because its index is still the
    // default one.
    EXPECT_FALSE(CGroupDataProcess::IsGroupIndexExist(""));
    unsigned int a = AddGroup("Hall");
    EXPECT_TRUE(CGroupDataProcess::IsGroupIndexExist(""));
    CGroupDataProcess::UpdateSequence(5, a);

    tagGroupData g;
    ASSERT_TRUE(CGroupDataProcess::SelectByLSH(g, a));
    std::strcpy(g.Name, "Hall's east");
    std::strcpy(g.GroupIndex, "IDX-1");
    // Update must not write this value: positions change only through UpdateSequence, so 5 is
    // still there afterwards.
    g.Sequence = 99;
    CGroupDataProcess::Update(g);
    ASSERT_TRUE(CGroupDataProcess::SelectByLSH(g, a));
    EXPECT_STREQ(g.Name, "Hall's east");
    EXPECT_STREQ(g.GroupIndex, "IDX-1");
    EXPECT_EQ(g.Sequence, 5);
    EXPECT_TRUE(CGroupDataProcess::IsGroupIndexExist("IDX-1"));
    EXPECT_FALSE(CGroupDataProcess::IsGroupIndexExist("IDX-2"));

    // No row has this key. A failed select leaves zeros in the record, not the -1 position a new
    // group has.
    EXPECT_FALSE(CGroupDataProcess::SelectByLSH(g, a + 100));
    EXPECT_EQ(g.LSH, 0u);
    EXPECT_EQ(g.Sequence, 0);
    EXPECT_STREQ(g.Name, "");
}

TEST(StreamTable, RoundTripAndOrder)
{
    TempDb db;
    unsigned int g = AddGroup("G");
    tagStreamData fresh;
    EXPECT_EQ(fresh.LSH, kNoKey);
    EXPECT_EQ(fresh.SMSLSH, kNoKey);
    EXPECT_EQ(fresh.Sequence, -1);
    EXPECT_FALSE(fresh.IsInAlarm);

    tagStreamData s = fresh;
    // The longest name the field takes here: 128 characters plus the terminator at index 128.
    std::memset(s.Name, 'x', 128);
    s.Name[128] = '\0';
    s.GroupLSH = g;
    s.ChannelLSH = 11;
    s.StreamType = tagStreamData::SubStream;
    s.Protocol = tagStreamData::RTP;
    s.SMSLSH = 3;
    std::strcpy(s.StreamIndex, "S1");
    s.IsInAlarm = true;
    CStreamDataProcess::InsertInto(s);
    ASSERT_NE(s.LSH, kNoKey);

    tagStreamData r;
    ASSERT_TRUE(CStreamDataProcess::SelectByLSH(r, s.LSH));
    EXPECT_EQ(std::string(r.Name), std::string(128, 'x'));
    EXPECT_EQ(r.GroupLSH, g);
    EXPECT_EQ(r.ChannelLSH, 11u);
    EXPECT_EQ(r.StreamType, tagStreamData::SubStream);
    EXPECT_EQ(r.Protocol, tagStreamData::RTP);
    EXPECT_EQ(r.SMSLSH, 3u);
    EXPECT_STREQ(r.StreamIndex, "S1");
    EXPECT_TRUE(r.IsInAlarm);
    EXPECT_EQ(r.Sequence, -1);
    EXPECT_TRUE(CStreamDataProcess::IsStreamIndexExist("S1"));
    EXPECT_FALSE(CStreamDataProcess::IsStreamIndexExist("S2"));

    // Positioned cameras by position, then unpositioned ones by key.
    unsigned int p1 = AddStream(g, 12, 1);
    unsigned int n2 = AddStream(g, 13);
    unsigned int p0 = AddStream(g, 14, 0);
    // Belongs to another group and shares position 0 with p0, so it would show up at the front if
    // the group filter failed.
    AddStream(g + 1, 15, 0);
    std::vector<tagStreamData> list(7);
    CStreamDataProcess::SelectByGroupLSH(list, g);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].LSH, p0);
    EXPECT_EQ(list[1].LSH, p1);
    EXPECT_EQ(list[2].LSH, s.LSH);
    EXPECT_EQ(list[3].LSH, n2);

    // With position 2, n2 moves ahead of the first camera, which has a lower key but no position.
    CStreamDataProcess::UpdateSequence(2, n2);
    CStreamDataProcess::SelectByGroupLSH(list, g);
    EXPECT_EQ(list[2].LSH, n2);
    EXPECT_FALSE(CStreamDataProcess::SelectByLSH(r, 9999));
    EXPECT_EQ(r.LSH, 0u);
}

// Covers rows that other software may have written: a 140-character name and an alarm flag of 5.
// Reading has to cut the name to 128 characters and treat the flag as true.
TEST(StreamTable, LongNamesAndForeignFlags)
{
    TempDb db;
    TempDb::Exec("INSERT INTO TInfo_Stream (Name, GroupLSH, ChannelLSH, StreamType, Protocol, SMSLSH, StreamIndex, "
                 "IsInAlarm, Sequence) VALUES ('" +
                 std::string(140, 'y') + "', 1, 1, 0, 0, -1, '', 5, -1);");
    std::vector<tagStreamData> list;
    CStreamDataProcess::SelectByGroupLSH(list, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::string(list[0].Name), std::string(128, 'y'));
    EXPECT_TRUE(list[0].IsInAlarm);
    EXPECT_EQ(list[0].SMSLSH, kNoKey);

    // Writing the record back normalises the flag, since a bool is stored as 1. Count returns the
    // value the query selects, here the flag itself.
    CStreamDataProcess::Update(list[0]);
    EXPECT_EQ(Count("SELECT IsInAlarm FROM TInfo_Stream;"), 1);
}

TEST(StreamTable, CamerasOfAMediaServer)
{
    TempDb db;
    // Old contents must go even when no camera matches.
    std::vector<unsigned int> keys{1, 2};
    CStreamDataProcess::SelectBySMSLSH(keys, 4);
    EXPECT_TRUE(keys.empty());

    tagStreamData s;
    s.GroupLSH = 1;
    s.SMSLSH = 4;
    CStreamDataProcess::InsertInto(s);
    // Saved now because the next insert overwrites s.LSH with the second row's key.
    unsigned int first = s.LSH;
    CStreamDataProcess::InsertInto(s);
    s.SMSLSH = 5;
    CStreamDataProcess::InsertInto(s);
    CStreamDataProcess::SelectBySMSLSH(keys, 4);
    EXPECT_EQ(keys, (std::vector<unsigned int>{first, first + 1}));
}

// The delete runs down two paths: from the group to its cameras with their hot spots and rights,
// and from the group to its map with its hot spots and zones. Each table also gets a row tied to
// the kept group, so a delete that goes too far fails the counts of 1.
TEST(GroupTable, DeletingAGroupDeletesItsCamerasAndMap)
{
    TempDb db;
    unsigned int g = AddGroup("gone");
    unsigned int keep = AddGroup("kept");
    unsigned int s1 = AddStream(g, 1);
    unsigned int s2 = AddStream(keep, 2);
    // The group's map with a hot spot and a hot region; a region of the kept
    // group's map that leads to the removed map.
    TempDb::Exec("INSERT INTO TInfo_Emap (LSH, Name, GroupLSH) VALUES (50, 'm', " + std::to_string(g) +
                 "), (51, 'k', " + std::to_string(keep) + ");");
    TempDb::Exec("INSERT INTO TInfo_HotSpot (EmapLSH, StreamLSH) VALUES (50, " + std::to_string(s1) + "), (51, " +
                 std::to_string(s2) + ");");
    // 50 to 51 lies on the removed map and 51 to 50 leads to it, so both go. 51 to 51 stays.
    TempDb::Exec("INSERT INTO TInfo_HotZone (LocationEMapLSH, AssociatedEMapLSH) VALUES (50, 51), (51, 50), (51, 51);");
    TempDb::Exec("INSERT INTO TInfo_UserPermission (UserLSH, StreamLSH, PermissionType) VALUES (2, " +
                 std::to_string(s1) + ", 1), (2, " + std::to_string(s2) + ", 1);");

    CGroupDataProcess::DeleteByLSH(g);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Stream;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Emap;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_HotSpot;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_HotZone;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_UserPermission;"), 1);

    // Deleting a camera takes its hot spots and camera rights.
    CStreamDataProcess::DeleteByLSH(s2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_HotSpot;"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_UserPermission;"), 0);

    // The kept group and its map 51 are still stored, so this checks that the map goes with the
    // group here too.
    CGroupDataProcess::DeleteAll();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Group;"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Emap;"), 0);
}
