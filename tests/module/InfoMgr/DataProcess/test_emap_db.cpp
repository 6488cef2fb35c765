/*
 * Exercises the map, hot spot and hot zone tables through their data process classes, with a
 * TempDb opened at the start of each test. Records go in through InsertInto, which writes the new
 * key back into the caller's struct, and come out through selects that refill a vector; raw counts
 * check a whole table at once. The last test ties the three tables together: deleting a map has to
 * remove the hot spots and zones that refer to it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/EmapDataProcess.h"
#include "module/InfoMgr/DataProcess/HotSpotDataProcess.h"
#include "module/InfoMgr/DataProcess/HotZoneDataProcess.h"
#include "support/TempDb.h"
#include "DataProcessFixture.h"

using namespace Corvane;

namespace {

using DataProcessTest::Count;

// Converting -1 to unsigned gives the largest value, 4294967295 with a 32-bit int. Tests compare
// against it to see whether a key has been assigned.
const unsigned int kNoKey = static_cast<unsigned int>(-1);

// Returns the key InsertInto stored in the local record, so callers can attach hot spots and zones
// to the new map. The name is copied unchecked and must fit the Name field with its terminator.
unsigned int AddMap(const char* name, unsigned int group)
{
    tagEmapData m;
    std::strcpy(m.Name, name);
    m.GroupLSH = group;
    CEmapDataProcess::InsertInto(m);
    return m.LSH;
}

// Only fills a struct; no row exists until the caller passes it to InsertInto. The region is drawn
// on map "on" and leads to map "to".
tagHotZoneData Zone(const char* name, unsigned int on, unsigned int to)
{
    tagHotZoneData z;
    std::strcpy(z.Name, name);
    z.LocationEMapLSH = on;
    z.AssociatedEMapLSH = to;
    return z;
}

} // namespace

TEST(EmapTable, NewMapDefaultsAndRoundTrip)
{
    TempDb db;
    tagEmapData m;
    // The quotes here and in the path would end an SQL literal early if the text were pasted in
    // unescaped.
    std::strcpy(m.Name, "Floor 1 'west'");
    m.GroupLSH = 3;
    std::strcpy(m.MapFilePath, "/maps/o'neil.png");
    CEmapDataProcess::InsertInto(m);
    ASSERT_NE(m.LSH, kNoKey);

    // Starting with four elements shows that SelectAll replaces old contents: appending would give
    // a size of 5, not 1.
    std::vector<tagEmapData> maps(4);
    CEmapDataProcess::SelectAll(maps);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_STREQ(maps[0].Name, "Floor 1 'west'");
    EXPECT_STREQ(maps[0].MapFilePath, "/maps/o'neil.png");
    EXPECT_EQ(maps[0].GroupLSH, 3u);
    // The test did not set these four fields, so they show the defaults of a new record after a
    // trip through the table.
    EXPECT_EQ(maps[0].ViewXPos, 0);
    EXPECT_EQ(maps[0].ViewYPos, 0);
    EXPECT_FALSE(maps[0].IsLockScale);
    EXPECT_DOUBLE_EQ(maps[0].Scale, 1.0);

    tagEmapData u = maps[0];
    u.ViewXPos = -40;
    u.ViewYPos = 25;
    u.IsLockScale = true;
    u.Scale = 2.75;
    // 256 characters with the terminator at index 256, so the field needs at least 257 bytes.
    // Losing the last character would show in the string comparison.
    std::memset(u.MapFilePath, 'p', 256);
    u.MapFilePath[256] = '\0';
    CEmapDataProcess::Update(u);
    CEmapDataProcess::SelectAll(maps);
    EXPECT_EQ(maps[0].ViewXPos, -40);
    EXPECT_EQ(maps[0].ViewYPos, 25);
    EXPECT_TRUE(maps[0].IsLockScale);
    EXPECT_DOUBLE_EQ(maps[0].Scale, 2.75);
    EXPECT_EQ(std::string(maps[0].MapFilePath), std::string(256, 'p'));
}

TEST(HotSpotTable, RoundTripPerMap)
{
    TempDb db;
    tagHotSpotData fresh;
    EXPECT_EQ(fresh.Color, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.EmapLSH, kNoKey);

    std::vector<tagHotSpotData> spots(2);
    CHotSpotDataProcess::SelectByEMapLSH(spots, 1);
    EXPECT_TRUE(spots.empty());

    // Color is left at its default here, so the later check for 0xFFFFFFFF proves that a value
    // with the top bit set survives storage.
    tagHotSpotData s = fresh;
    std::strcpy(s.Name, "Door's cam");
    s.EmapLSH = 1;
    s.StreamLSH = 9;
    s.XPos = 100;
    s.YPos = -3;
    s.PicIndex = 2;
    CHotSpotDataProcess::InsertInto(s);
    // Lies on map 2, so it must stay out of the selects for map 1.
    tagHotSpotData t = fresh;
    t.EmapLSH = 2;
    t.Color = 0x80FF0000u;
    CHotSpotDataProcess::InsertInto(t);

    CHotSpotDataProcess::SelectByEMapLSH(spots, 1);
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].LSH, s.LSH);
    EXPECT_STREQ(spots[0].Name, "Door's cam");
    EXPECT_EQ(spots[0].StreamLSH, 9u);
    EXPECT_EQ(spots[0].XPos, 100);
    EXPECT_EQ(spots[0].YPos, -3);
    EXPECT_EQ(spots[0].Color, 0xFFFFFFFFu);
    EXPECT_EQ(spots[0].PicIndex, 2);

    tagHotSpotData moved = spots[0];
    moved.XPos = 7;
    moved.Color = 0x80FF0000u;
    CHotSpotDataProcess::Update(moved);
    CHotSpotDataProcess::SelectByEMapLSH(spots, 1);
    EXPECT_EQ(spots[0].XPos, 7);
    EXPECT_EQ(spots[0].Color, 0x80FF0000u);

    CHotSpotDataProcess::Delete(s.LSH);
    CHotSpotDataProcess::SelectByEMapLSH(spots, 1);
    EXPECT_TRUE(spots.empty());
    // The spot on map 2 is still stored at this point, so the zero count below depends on
    // DeleteAll.
    CHotSpotDataProcess::DeleteAll();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_HotSpot;"), 0);
}

// The two regions mirror each other: one lies on map 1 and leads to 2, the other lies on 2 and
// leads to 1. A select that also matched the destination would return both for map 1.
TEST(HotZoneTable, OnlyRegionsLyingOnTheMap)
{
    TempDb db;
    tagHotZoneData a = Zone("to 2", 1, 2);
    a.XPos = 5;
    a.YPos = 6;
    a.Color = 0x11223344u;
    a.PicIndex = 4;
    CHotZoneDataProcess::InsertInto(a);
    tagHotZoneData b = Zone("to 1", 2, 1);
    CHotZoneDataProcess::InsertInto(b);

    std::vector<tagHotZoneData> zones;
    CHotZoneDataProcess::SelectByLocationEMapLSH(zones, 1);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].LSH, a.LSH);
    EXPECT_STREQ(zones[0].Name, "to 2");
    EXPECT_EQ(zones[0].XPos, 5);
    EXPECT_EQ(zones[0].YPos, 6);
    EXPECT_EQ(zones[0].Color, 0x11223344u);
    EXPECT_EQ(zones[0].PicIndex, 4);
    EXPECT_EQ(zones[0].LocationEMapLSH, 1u);
    EXPECT_EQ(zones[0].AssociatedEMapLSH, 2u);

    // Only the destination changes, from 2 to 3. The location stays 1, so the same select still
    // finds the row.
    zones[0].AssociatedEMapLSH = 3;
    CHotZoneDataProcess::Update(zones[0]);
    CHotZoneDataProcess::SelectByLocationEMapLSH(zones, 1);
    EXPECT_EQ(zones[0].AssociatedEMapLSH, 3u);
    CHotZoneDataProcess::Delete(a.LSH);
    CHotZoneDataProcess::SelectByLocationEMapLSH(zones, 1);
    EXPECT_TRUE(zones.empty());
    CHotZoneDataProcess::DeleteAll();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_HotZone;"), 0);
}

// Of the three zones, "on" goes because it lies on the deleted map and "to" goes because it leads
// there. "other" lies on the kept map and leads to 99, so it stays.
TEST(EmapTable, DeletingAMapDeletesItsItemsAndTheWaysToIt)
{
    TempDb db;
    unsigned int gone = AddMap("gone", 1);
    unsigned int kept = AddMap("kept", 2);
    tagHotSpotData s;
    s.EmapLSH = gone;
    CHotSpotDataProcess::InsertInto(s);
    // The struct is reused with the first row's key still in it; InsertInto has to add a second
    // row regardless.
    s.EmapLSH = kept;
    CHotSpotDataProcess::InsertInto(s);
    tagHotZoneData onGone = Zone("on", gone, kept);
    tagHotZoneData toGone = Zone("to", kept, gone);
    tagHotZoneData other = Zone("other", kept, 99);
    CHotZoneDataProcess::InsertInto(onGone);
    CHotZoneDataProcess::InsertInto(toGone);
    CHotZoneDataProcess::InsertInto(other);

    CEmapDataProcess::Delete(gone);

    std::vector<tagEmapData> maps;
    CEmapDataProcess::SelectAll(maps);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].LSH, kept);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_HotSpot;"), 1);
    std::vector<tagHotZoneData> zones;
    CHotZoneDataProcess::SelectByLocationEMapLSH(zones, kept);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].LSH, other.LSH);

    // One map, one hot spot and one zone are left, so emptying the map table has to clear the
    // other two as well.
    CEmapDataProcess::DeleteAll();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Emap;"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_HotSpot;"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_HotZone;"), 0);
}
