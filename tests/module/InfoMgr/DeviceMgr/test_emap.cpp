// E-maps with hot spots and hot zones, kept in step with streams and groups.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "module/InfoMgr/DataProcess/EmapDataProcess.h"
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

using Codes = std::vector<int>;

// Writing to a volatile counts as a visible effect, so the compiler cannot drop the read of the
// hot spot data in the threaded test below.
volatile char g_cSink;
void Sink(char c) { g_cSink = c; }

class EmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_uLobby = m_site.AddDevice("Lobby", 3);
        m_site.Start();
        m_hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        // Position 10 lies past the end, so each stream is appended and m_vStreams[i] shows
        // channel i of the lobby device.
        for (unsigned long i = 0; i < 3; ++i)
            m_vStreams.push_back(m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, i), 10));
        m_hMap = ResourceSite::Emaps()->CreateEmap(m_hGroup, "/maps/hall.png");
        ASSERT_FALSE(m_hMap.IsEmpty());
    }

    // Reads the row from the database rather than from the map object, so a test can tell a stored
    // value from one held in memory. Without a matching row it returns a default-constructed one.
    static tagEmapData StoredMap(unsigned int uLSH) {
        std::vector<tagEmapData> vRows;
        CEmapDataProcess::SelectAll(vRows);
        for (const auto& row : vRows)
            if (row.LSH == uLSH) return row;
        return tagEmapData();
    }

    // Declared first and therefore destroyed last: the handles below are released while the site
    // still exists.
    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    CHandle<CGroup> m_hGroup;
    std::vector<CHandle<CStream>> m_vStreams;
    CHandle<CEmap> m_hMap;
};

TEST_F(EmapTest, OneMapPerGroupWithTheDefaultsOfANewMap) {
    // A second map for the same group is not created; the call returns the existing one and its
    // path stays "/maps/hall.png".
    EXPECT_EQ(ResourceSite::Emaps()->CreateEmap(m_hGroup, "/maps/other.png"), m_hMap);
    const tagEmapData data = m_hMap->GetEmapData();
    EXPECT_STREQ(data.Name, "Hall");
    EXPECT_STREQ(data.MapFilePath, "/maps/hall.png");
    EXPECT_EQ(data.ViewXPos, 0);
    EXPECT_EQ(data.ViewYPos, 0);
    EXPECT_FALSE(data.IsLockScale);
    EXPECT_DOUBLE_EQ(data.Scale, 1.0);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Emap"), 1);
    EXPECT_EQ(ResourceSite::Emaps()->FindEmap(m_hMap->GetLSH()), m_hMap);
}

TEST_F(EmapTest, ScaleIsWrittenOnlyForARealChange) {
    m_hMap->SetScale(2.0);
    ASSERT_DOUBLE_EQ(StoredMap(m_hMap->GetLSH()).Scale, 2.0);
    // The row now says 5.0 while the map object still holds 2.0. If SetScale skips the write, 5.0
    // remains; if it writes, the marker is overwritten.
    TempDb::Exec("UPDATE TInfo_Emap SET Scale = 5.0;");  // marks whether a write happens
    // A difference of 1e-11 counts as no change, so the marker survives. The 1e-9 below is a
    // change and replaces it.
    m_hMap->SetScale(2.0 + 1e-11);
    EXPECT_DOUBLE_EQ(StoredMap(m_hMap->GetLSH()).Scale, 5.0);
    m_hMap->SetScale(2.0 + 1e-9);
    EXPECT_NEAR(StoredMap(m_hMap->GetLSH()).Scale, 2.0 + 1e-9, 1e-12);

    // Attached after the scale changes. Of the four calls that follow, the two empty texts are
    // refused and "Hall" is already the name, which succeeds silently, so the single code 1
    // belongs to "Ground floor".
    CodeRecorder<CEmap> codes(m_hMap.CurrentLink());
    EXPECT_FALSE(m_hMap->SetName(""));
    EXPECT_TRUE(m_hMap->SetName("Hall"));
    EXPECT_FALSE(m_hMap->SetFilePath(""));
    EXPECT_TRUE(m_hMap->SetName("Ground floor"));
    EXPECT_EQ(codes.m_vCodes, (Codes{1}));
}

TEST_F(EmapTest, HotSpotOncePerStreamWithItsDefaults) {
    CodeRecorder<CEmap> codes(m_hMap.CurrentLink());
    CHandle<CHotSpot> hSpot = m_hMap->CreateHotSpot(m_vStreams[0]);
    // A repeated call for the same stream returns the existing spot and sends no second code 2.
    EXPECT_EQ(m_hMap->CreateHotSpot(m_vStreams[0]), hSpot);
    EXPECT_EQ(codes.m_vCodes, (Codes{2}));
    const tagHotSpotData data = hSpot->GetHotSpotData();
    EXPECT_STREQ(data.Name, "Lobby_Camera01");
    EXPECT_EQ(data.XPos, 0);
    EXPECT_EQ(data.PicIndex, 0);
    EXPECT_EQ(data.Color, 0xFFFFFFFFu);
    // The column holds the colour as a signed number: 0xFFFFFFFF read as 32 signed bits is -1. The
    // text passed to CountRows goes on into the WHERE clause.
    EXPECT_EQ(ResourceSite::CountRows("TInfo_HotSpot WHERE Color = -1"), 1);
    EXPECT_EQ(m_hMap->FindHotSpot(m_vStreams[0]), hSpot);
    EXPECT_EQ(m_hMap->FindHotSpot(hSpot->GetLSH()), hSpot);

    // The map has one spot, so index 7 is out of range: nothing is removed and nothing is sent.
    m_hMap->Delete(7ul);
    EXPECT_EQ(codes.m_vCodes, (Codes{2}));
    m_hMap->Delete(hSpot);
    EXPECT_EQ(codes.m_vCodes, (Codes{2, 3}));
    EXPECT_TRUE(hSpot.IsEmpty());
    EXPECT_EQ(ResourceSite::CountRows("TInfo_HotSpot"), 0);
}

TEST_F(EmapTest, RemovingACameraFromTheGroupDropsItsHotSpot) {
    CHandle<CHotSpot> hSpot = m_hMap->CreateHotSpot(m_vStreams[1]);
    m_hMap->CreateHotSpot(m_vStreams[2]);
    CodeRecorder<CEmap> codes(m_hMap.CurrentLink());
    // The camera is deleted through the group, not through the map. The map must still drop the
    // spot, send code 3 and lose the row.
    m_hGroup->Delete(m_vStreams[1]);
    EXPECT_EQ(codes.m_vCodes, (Codes{3}));
    EXPECT_TRUE(hSpot.IsEmpty());
    std::vector<CHandle<CHotSpot>> vSpots;
    m_hMap->GetAllHotSpots(vSpots);
    ASSERT_EQ(vSpots.size(), 1u);
    EXPECT_EQ(vSpots[0]->GetStream(), m_vStreams[2]);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_HotSpot"), 1) << "the row went with the stream";

    m_site.Restart();
    CHandle<CEmap> hMap = ResourceSite::Emaps()->FindEmap(ResourceSite::Groups()->FindGroup("Hall"));
    ASSERT_FALSE(hMap.IsEmpty());
    // vSpots still holds the entry read before the restart, so a size of 1 also shows that the
    // call replaces the contents instead of appending.
    hMap->GetAllHotSpots(vSpots);
    EXPECT_EQ(vSpots.size(), 1u);
}

TEST_F(EmapTest, HotZonesMayShareAndLeadToTheirOwnMap) {
    CHandle<CGroup> hYard = ResourceSite::Groups()->CreateGroup("Yard");
    CHandle<CEmap> hYardMap = ResourceSite::Emaps()->CreateEmap(hYard, "/maps/yard.png");
    CodeRecorder<CEmap> codes(m_hMap.CurrentLink());
    // The last argument is the map the zone leads to. LocationEMapLSH, checked below, is the map
    // the zone lies on.
    CHandle<CHotZone> hZone1 = m_hMap->CreateHotZone("to yard", 1, 2, 0x80FF0000u, 3, hYardMap->GetLSH());
    CHandle<CHotZone> hZone2 = m_hMap->CreateHotZone(std::string(80, 'z'), 5, 6, 0, 0, hYardMap->GetLSH());
    // A zone may lead to the map it lies on; this one has to survive the deletion of the yard map.
    CHandle<CHotZone> hSelf = m_hMap->CreateHotZone("here", 0, 0, 0, 0, m_hMap->GetLSH());
    EXPECT_EQ(codes.m_vCodes, (Codes{4, 4, 4}));
    EXPECT_EQ(hZone2->GetHotZoneData().Name, std::string(64, 'z'));
    EXPECT_EQ(hZone1->GetHotZoneData().LocationEMapLSH, m_hMap->GetLSH());

    // Index 9 is out of range and sends nothing, so the one code 5 comes from hZone2. Its removal
    // moves hSelf from index 2 to 1.
    m_hMap->DelHotZone(9ul);
    m_hMap->DelHotZone(hZone2);
    EXPECT_EQ(codes.m_vCodes, (Codes{4, 4, 4, 5}));
    EXPECT_EQ(m_hMap->FindHotZoneIndex(hSelf), 1);

    // Deleting the yard map takes the zone that leads there, row and object.
    ResourceSite::Emaps()->Delete(hYardMap);
    EXPECT_TRUE(hYardMap.IsEmpty());
    EXPECT_TRUE(hZone1.IsEmpty());
    std::vector<CHandle<CHotZone>> vZones;
    m_hMap->GetAllHotZones(vZones);
    ASSERT_EQ(vZones.size(), 1u);
    EXPECT_EQ(vZones[0], hSelf);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_HotZone"), 1);
}

TEST_F(EmapTest, ItemSettersStoreWithoutNotifications) {
    CHandle<CHotSpot> hSpot = m_hMap->CreateHotSpot(m_vStreams[0]);
    // Attached after the spot is created, so that its code 2 does not spoil the check for an empty
    // list.
    CodeRecorder<CEmap> codes(m_hMap.CurrentLink());
    EXPECT_FALSE(hSpot->SetName(""));
    EXPECT_TRUE(hSpot->SetName("Entrance"));
    hSpot->SetPosition(40, 50);
    EXPECT_TRUE(hSpot->SetColor(0x11223344u));
    EXPECT_TRUE(hSpot->SetPicIndex(2));
    m_hMap->SetViewPos(7, 8);
    m_hMap->SetIsLockScale(true);
    EXPECT_TRUE(codes.m_vCodes.empty());

    // The values below are read from objects loaded afresh, which shows that each setter wrote to
    // the database and not just to memory.
    m_site.Restart();
    CHandle<CEmap> hMap = ResourceSite::Emaps()->FindEmap(ResourceSite::Groups()->FindGroup("Hall"));
    ASSERT_FALSE(hMap.IsEmpty());
    std::vector<CHandle<CHotSpot>> vSpots;
    hMap->GetAllHotSpots(vSpots);
    ASSERT_EQ(vSpots.size(), 1u);
    const tagHotSpotData data = vSpots[0]->GetHotSpotData();
    EXPECT_STREQ(data.Name, "Entrance");
    EXPECT_EQ(data.XPos, 40);
    EXPECT_EQ(data.YPos, 50);
    EXPECT_EQ(data.Color, 0x11223344u);
    EXPECT_EQ(data.PicIndex, 2);
    EXPECT_TRUE(hMap->GetEmapData().IsLockScale);
    EXPECT_EQ(hMap->GetEmapData().ViewXPos, 7);
}

TEST_F(EmapTest, StreamsRemovedOnAnotherThreadWhileTheMapIsRead) {
    for (auto& hStream : m_vStreams) m_hMap->CreateHotSpot(hStream);
    std::atomic<bool> bDone{false};
    std::thread remover([&] {
        for (auto& hStream : m_vStreams) m_hGroup->Delete(hStream);
        bDone = true;
    });
    size_t uReads = 0;
    // The second condition forces at least one read even when the remover finishes before the loop
    // starts.
    while (!bDone || uReads == 0) {
        std::vector<CHandle<CHotSpot>> vSpots;
        m_hMap->GetAllHotSpots(vSpots);
        for (auto& hSpot : vSpots) {
            try {
                Sink(hSpot->GetHotSpotData().Name[0]);
            } catch (const CHandleException&) {
                // Removed between the copy and the read.
            }
        }
        ++uReads;
    }
    // Joined before the final checks, which need the removals to be complete.
    remover.join();
    std::vector<CHandle<CHotSpot>> vSpots;
    m_hMap->GetAllHotSpots(vSpots);
    EXPECT_TRUE(vSpots.empty());
    EXPECT_EQ(ResourceSite::CountRows("TInfo_HotSpot"), 0);
}

TEST_F(EmapTest, RowsNamingMissingGroupsOrStreamsAreSkippedAtLoad) {
    m_hMap->CreateHotSpot(m_vStreams[0]);
    // The rows are added while the site is stopped, so they are first met by the load in Start.
    m_site.Stop();
    TempDb::Exec("INSERT INTO TInfo_Emap (Name, GroupLSH, MapFilePath, ViewXPos, ViewYPos, IsLockScale, Scale) "
                 "VALUES ('orphan', 4242, '/maps/x.png', 0, 0, 0, 1.0);");
    // This spot lies on the real "Hall" map, whose LSH the SELECT supplies, but names stream 4343,
    // which does not exist. The map must load without it and keep its valid spot.
    TempDb::Exec("INSERT INTO TInfo_HotSpot (Name, EmapLSH, StreamLSH, XPos, YPos, Color, PicIndex) "
                 "SELECT 'stray', LSH, 4343, 0, 0, -1, 0 FROM TInfo_Emap WHERE Name = 'Hall';");
    m_site.Start();
    std::vector<CHandle<CEmap>> vMaps;
    ResourceSite::Emaps()->GetAllEmaps(vMaps);
    ASSERT_EQ(vMaps.size(), 1u);
    std::vector<CHandle<CHotSpot>> vSpots;
    vMaps[0]->GetAllHotSpots(vSpots);
    ASSERT_EQ(vSpots.size(), 1u);
    EXPECT_STREQ(vSpots[0]->GetHotSpotData().Name, "Lobby_Camera01");
}

TEST_F(EmapTest, DeletingTheGroupDropsItsMap) {
    ResourceSite::Groups()->Delete(m_hGroup);
    // The map goes with its group although the map manager was not called; the handle empties and
    // the row is deleted.
    EXPECT_TRUE(m_hMap.IsEmpty());
    std::vector<CHandle<CEmap>> vMaps;
    ResourceSite::Emaps()->GetAllEmaps(vMaps);
    EXPECT_TRUE(vMaps.empty());
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Emap"), 0);
}

}  // namespace
