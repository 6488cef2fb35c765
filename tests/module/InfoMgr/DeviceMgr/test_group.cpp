// Camera groups and the group manager: stream creation and order, removals
// and their cascades, persistence of the order across a restart.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/PermissionDataProcess.h"
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

using Names = std::vector<std::string>;

class GroupTest : public ::testing::Test {
protected:
    // Both devices are added before Start, so their channels are available when the tests create
    // streams.
    void SetUp() override {
        m_uLobby = m_site.AddDevice("Lobby", 4);
        m_uGate = m_site.AddDevice("Gate", 2);
        m_site.Start();
    }

    // The default position of 1000 is past the end of these small groups, so a call without a
    // position appends.
    CHandle<CStream> Add(const CHandle<CGroup>& hGroup, unsigned int uDevice, unsigned long ulChannel,
                         unsigned long ulPos = 1000) {
        return hGroup->CreateStream(ResourceSite::Channel(uDevice, ulChannel), ulPos);
    }

    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    unsigned int m_uGate = 0;
};

TEST_F(GroupTest, CreateStreamNamesPlacesAndRefusesDuplicates) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    ASSERT_FALSE(hGroup.IsEmpty());
    // The group already exists here, so the recorder sees just what happens to its streams: one
    // code 1 for each of the three additions.
    CodeRecorder<CGroup> codes(hGroup.CurrentLink());

    CHandle<CStream> hFirst = Add(hGroup, m_uLobby, 0);
    ASSERT_FALSE(hFirst.IsEmpty());
    EXPECT_EQ(hFirst->GetName(), "Lobby_Camera01");
    Add(hGroup, m_uLobby, 1, 0);        // position 0: becomes the first
    Add(hGroup, m_uGate, 0, 99);        // past the end: appended
    // Camera01 comes first, Camera02 is put in front of it at position 0, and Gate_Camera01 goes
    // to the end because 99 is past it.
    EXPECT_EQ(ResourceSite::StreamNames(hGroup), (Names{"Lobby_Camera02", "Lobby_Camera01", "Gate_Camera01"}));
    EXPECT_EQ(codes.m_vCodes, (std::vector<int>{1, 1, 1}));

    // The three refused calls below, a repeated channel, an empty handle and an unknown LSH, must
    // add neither a row nor a notification.
    const int iRows = ResourceSite::CountRows("TInfo_Stream");
    EXPECT_TRUE(Add(hGroup, m_uLobby, 0).IsEmpty()) << "a channel stands once in a group";
    EXPECT_TRUE(hGroup->CreateStream(CHandle<CChannel>(), 0).IsEmpty());
    EXPECT_TRUE(hGroup->CreateStream(999999u, 0).IsEmpty());
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Stream"), iRows);
    EXPECT_EQ(codes.m_vCodes.size(), 3u);

    CHandle<CGroup> hOther = ResourceSite::Groups()->CreateGroup("Yard");
    EXPECT_FALSE(Add(hOther, m_uLobby, 0).IsEmpty()) << "another group may show the same channel";
}

TEST_F(GroupTest, LongStreamNameIsCutAt128Characters) {
    CHandle<CDevice> hDevice = ResourceSite::Device(m_uLobby);
    CHandle<CChannel> hChannel = ResourceSite::Channel(m_uLobby, 0);
    ASSERT_TRUE(hChannel->SetChannelName(std::string(64, 'c')));
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    CHandle<CStream> hStream = hGroup->CreateStream(hChannel, 0);
    const std::string strExpected = ("Lobby_" + std::string(64, 'c')).substr(0, 128);
    EXPECT_EQ(hStream->GetName(), strExpected);
    EXPECT_LE(hStream->GetName().size(), 128u);
}

TEST_F(GroupTest, ChangeOrderMovesStreamsAndIgnoresStrangers) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    CHandle<CStream> h1 = Add(hGroup, m_uLobby, 0);
    Add(hGroup, m_uLobby, 1);
    Add(hGroup, m_uLobby, 2);
    CodeRecorder<CGroup> codes(hGroup.CurrentLink());

    // The stream already stands at position 0, so the call succeeds without a notification.
    EXPECT_TRUE(hGroup->ChangeOrder(h1, 0));
    EXPECT_TRUE(codes.m_vCodes.empty());
    // The position is the one the stream has after the move: taking Camera01 out of 01, 02, 03 and
    // putting it at index 2 gives 02, 03, 01. The move sends a single code 4.
    EXPECT_TRUE(hGroup->ChangeOrder(h1, 2));
    EXPECT_EQ(ResourceSite::StreamNames(hGroup), (Names{"Lobby_Camera02", "Lobby_Camera03", "Lobby_Camera01"}));
    EXPECT_EQ(codes.m_vCodes, (std::vector<int>{4}));

    CHandle<CGroup> hOther = ResourceSite::Groups()->CreateGroup("Yard");
    CHandle<CStream> hStranger = Add(hOther, m_uGate, 0);
    // hStranger is a valid stream of another group, so the refusal rests on membership and not on
    // an empty handle.
    EXPECT_FALSE(hGroup->ChangeOrder(hStranger, 0));
    EXPECT_FALSE(hGroup->ChangeOrder(CHandle<CStream>(), 0));
}

TEST_F(GroupTest, DeletingTheLastStreamOfADeviceDropsTheDeviceEntry) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    Add(hGroup, m_uLobby, 0);
    CHandle<CStream> hGateStream = Add(hGroup, m_uGate, 1);
    CodeRecorder<CGroup> codes(hGroup.CurrentLink());

    // The group holds two streams, so index 5 names none of them.
    hGroup->Delete(5ul);
    CHandle<CGroup> hOther = ResourceSite::Groups()->CreateGroup("Yard");
    // A stream of another group is passed on purpose; hGroup must ignore it, even though it shows
    // a device that hGroup also uses.
    hGroup->Delete(Add(hOther, m_uGate, 0));
    EXPECT_TRUE(codes.m_vCodes.empty()) << "nothing designated, nothing sent";

    EXPECT_TRUE(hGroup->IsDeviceIn(m_uGate));
    // This was the group's one stream of the gate device, so the device entry has to go with it.
    // The lobby entry stays, with its single channel.
    hGroup->Delete(hGateStream);
    EXPECT_TRUE(hGateStream.IsEmpty());
    EXPECT_FALSE(hGroup->IsDeviceIn(m_uGate));
    std::map<unsigned int, std::vector<unsigned int>> mapDevices;
    hGroup->GetDevicesAndChannels(mapDevices);
    EXPECT_EQ(mapDevices.count(m_uGate), 0u);
    ASSERT_EQ(mapDevices.count(m_uLobby), 1u);
    EXPECT_EQ(mapDevices[m_uLobby], (std::vector<unsigned int>{ResourceSite::Channel(m_uLobby, 0)->GetLSH()}));
    EXPECT_EQ(codes.m_vCodes, (std::vector<int>{2}));
    // The count is limited to this group because "Yard" still has a stored stream.
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Stream WHERE GroupLSH = " + std::to_string(hGroup->GetLSH())), 1);
}

TEST_F(GroupTest, ChannelsRemovedFromADeviceLeaveTheOtherStreams) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    for (unsigned long i = 0; i < 4; ++i) Add(hGroup, m_uLobby, i);
    CodeRecorder<CGroup> codes(hGroup.CurrentLink());

    // The lobby device shrinks from 4 channels to 3. The channel at index 3 disappears and takes
    // its stream along, which the group reports with one code 2; the other three keep their order.
    ASSERT_TRUE(ResourceSite::Device(m_uLobby)->SetOfflineChannels(3, 0));
    EXPECT_EQ(ResourceSite::StreamNames(hGroup), (Names{"Lobby_Camera01", "Lobby_Camera02", "Lobby_Camera03"}));
    EXPECT_EQ(codes.m_vCodes, (std::vector<int>{2}));
    EXPECT_TRUE(hGroup->IsDeviceIn(m_uLobby));
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Stream"), 3);
    // Loading again shows that the removed stream's row is gone and that the remaining order was
    // stored.
    m_site.Restart();
    EXPECT_EQ(ResourceSite::StreamNames(ResourceSite::Groups()->FindGroup("Hall")),
              (Names{"Lobby_Camera01", "Lobby_Camera02", "Lobby_Camera03"}));
}

TEST_F(GroupTest, LosingTheLastChannelOfADeviceEmptiesItsEntryAndLaterOnesAreFollowed) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    // The group's one stream uses the channel at index 3, which the shrink to three channels
    // removes, so the device entry runs empty while the group is being notified.
    Add(hGroup, m_uLobby, 3);
    CodeRecorder<CGroup> codes(hGroup.CurrentLink());
    // The entry empties inside the device's own notification.
    ASSERT_TRUE(ResourceSite::Device(m_uLobby)->SetOfflineChannels(3, 0));
    EXPECT_FALSE(hGroup->IsDeviceIn(m_uLobby));
    EXPECT_EQ(hGroup->GetStreamCount(), 0u);
    EXPECT_EQ(codes.m_vCodes, (std::vector<int>{2}));

    // Index 2 is now the last of the remaining three channels. Adding it builds the device entry
    // anew, and the group must follow the device again.
    Add(hGroup, m_uLobby, 2);
    ASSERT_TRUE(ResourceSite::Device(m_uLobby)->SetOfflineChannels(2, 0));
    EXPECT_EQ(hGroup->GetStreamCount(), 0u);
    // The codes are the first removal, the addition and the second removal. A group registered
    // twice with the device could show up here as an extra 2.
    EXPECT_EQ(codes.m_vCodes, (std::vector<int>{2, 1, 2})) << "one notification per removal";
}

TEST_F(GroupTest, NameAndIndexRules) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    CHandle<CGroup> hOther = ResourceSite::Groups()->CreateGroup("Yard");
    CodeRecorder<CGroup> codes(hGroup.CurrentLink());
    // Setting the current name succeeds but sends nothing; an empty name is refused. The single
    // code 3 therefore belongs to "Main hall".
    EXPECT_TRUE(hGroup->SetGroupName("Hall"));
    EXPECT_FALSE(hGroup->SetGroupName(""));
    EXPECT_TRUE(codes.m_vCodes.empty());
    EXPECT_TRUE(hGroup->SetGroupName("Main hall"));
    EXPECT_EQ(codes.m_vCodes, (std::vector<int>{3}));

    EXPECT_FALSE(hGroup->SetGroupIndex(""));
    EXPECT_TRUE(hGroup->SetGroupIndex("G-1"));
    // A group may set its own index again. The same index on another group is refused, so the
    // check has to leave out the group itself.
    EXPECT_TRUE(hGroup->SetGroupIndex("G-1"));
    EXPECT_FALSE(hOther->SetGroupIndex("G-1"));
    EXPECT_EQ(codes.m_vCodes.size(), 1u) << "the index is stored without a notification";
}

TEST_F(GroupTest, ManagerRefusesDuplicateNamesOverSixtyFourCharacters) {
    const std::string strLong(64, 'n');
    // The 65 characters are cut to 64, so the 'A' is lost. The name ending in 'B' is cut to the
    // same text and refused, as is the bare 64-character name, and neither leaves a row.
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup(strLong + "A");
    ASSERT_FALSE(hGroup.IsEmpty());
    EXPECT_EQ(hGroup->GetName(), strLong);
    EXPECT_TRUE(hGroup->GetGroupData().GroupIndex[0] == '\0');
    const int iRows = ResourceSite::CountRows("TInfo_Group");
    EXPECT_TRUE(ResourceSite::Groups()->CreateGroup(strLong + "B").IsEmpty());
    EXPECT_TRUE(ResourceSite::Groups()->CreateGroup(strLong).IsEmpty());
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Group"), iRows);
    EXPECT_FALSE(ResourceSite::Groups()->CreateGroup("hall").IsEmpty());
    EXPECT_FALSE(ResourceSite::Groups()->CreateGroup("Hall").IsEmpty()) << "case counts";
}

TEST_F(GroupTest, ManagerOrderAndFindsAcrossGroups) {
    CGroupMgr* pMgr = ResourceSite::Groups();
    CHandle<CGroup> hA = pMgr->CreateGroup("A");
    CHandle<CGroup> hB = pMgr->CreateGroup("B");
    CHandle<CGroup> hC = pMgr->CreateGroup("C");
    // Created after the three groups, so the recorder starts with an empty list.
    CodeRecorder<CGroupMgr> codes(pMgr);

    // B already stands at index 1, so nothing moves and nothing is sent.
    EXPECT_TRUE(pMgr->ChangeOrder(hB, 1));
    EXPECT_TRUE(codes.m_vCodes.empty());
    // Position 10 is brought back to the last place: A, B, C becomes B, C, A, which puts A at
    // index 2.
    EXPECT_TRUE(pMgr->ChangeOrder(hA, 10));
    EXPECT_EQ(codes.m_vCodes, (std::vector<int>{1}));
    EXPECT_EQ(pMgr->FindGroupIndex(hA), 2);
    EXPECT_EQ(pMgr->GetGroup(0), hB);
    EXPECT_TRUE(pMgr->GetGroup(3).IsEmpty());
    EXPECT_FALSE(pMgr->ChangeOrder(CHandle<CGroup>(), 0));

    // Order is now B, C, A; the channel stands in C and A.
    const unsigned int uChannel = ResourceSite::Channel(m_uLobby, 2)->GetLSH();
    Add(hA, m_uLobby, 2);
    CHandle<CStream> hInC = Add(hC, m_uLobby, 2);
    CHandle<CGroup> hGroup;
    CHandle<CStream> hStream;
    // The groups are searched in their order, so the stream in C is found before the one in A,
    // although A received its stream first.
    EXPECT_TRUE(pMgr->FindGroupAndStreamByChannelLSH(hGroup, hStream, uChannel));
    EXPECT_EQ(hGroup, hC);
    EXPECT_EQ(hStream, hInC);
    EXPECT_TRUE(pMgr->FindGroupAndStream(hGroup, hStream, hInC->GetLSH()));
    EXPECT_EQ(pMgr->FindGroup(hInC), hC);
    // Both handles still hold the result of the search before. A failed search must empty them, so
    // that a caller cannot go on with an old match.
    EXPECT_FALSE(pMgr->FindGroupAndStream(hGroup, hStream, 987654u));
    EXPECT_TRUE(hGroup.IsEmpty());
    EXPECT_TRUE(hStream.IsEmpty());
    // An empty stream handle throws here, whereas ChangeOrder above answers an empty group handle
    // with false.
    EXPECT_THROW(pMgr->FindGroup(CHandle<CStream>()), CHandleException);

    // The result follows the order of the groups, C before A, not the order in which the streams
    // were created.
    EXPECT_EQ(pMgr->FindGroupsByDeviceLSH(m_uLobby), (std::vector<unsigned int>{hC->GetLSH(), hA->GetLSH()}));
    EXPECT_TRUE(pMgr->FindGroupsByDeviceLSH(m_uGate).empty());

    // Removes the device's streams from both groups that show it, in memory and in the table.
    pMgr->DelDevice(ResourceSite::Device(m_uLobby));
    EXPECT_TRUE(pMgr->FindGroupsByDeviceLSH(m_uLobby).empty());
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Stream"), 0);
}

TEST_F(GroupTest, OrderOfGroupsAndStreamsSurvivesAnOrderlyRestart) {
    CGroupMgr* pMgr = ResourceSite::Groups();
    CHandle<CGroup> hA = pMgr->CreateGroup("A");
    CHandle<CGroup> hB = pMgr->CreateGroup("B");
    CHandle<CStream> h1 = Add(hA, m_uLobby, 0);
    Add(hA, m_uLobby, 1);
    Add(hA, m_uGate, 0);
    pMgr->ChangeOrder(hB, 0);
    // Position 5 is past the end of three streams, so Camera01 goes last: 02, Gate, 01.
    hA->ChangeOrder(h1, 5);

    // The order of both levels has to be written on the way down and read back on the way up. pMgr
    // may be used across the restart, unlike the group handles, which empty.
    m_site.Restart();
    std::vector<CHandle<CGroup>> vGroups;
    pMgr->GetAllGroups(vGroups);
    ASSERT_EQ(vGroups.size(), 2u);
    EXPECT_EQ(vGroups[0]->GetName(), "B");
    EXPECT_EQ(ResourceSite::StreamNames(vGroups[1]), (Names{"Lobby_Camera02", "Gate_Camera01", "Lobby_Camera01"}));
    EXPECT_TRUE(hA.IsEmpty()) << "handles of the old objects read empty";
}

TEST_F(GroupTest, DeletingAGroupTakesItsRowsAlongAndTheNextStartLoads) {
    CGroupMgr* pMgr = ResourceSite::Groups();
    CHandle<CGroup> hHall = pMgr->CreateGroup("Hall");
    CHandle<CGroup> hYard = pMgr->CreateGroup("Yard");
    CHandle<CStream> hCam = Add(hHall, m_uLobby, 0);
    Add(hHall, m_uLobby, 1);
    CHandle<CStream> hYardCam = Add(hYard, m_uGate, 0);
    CHandle<CEmap> hHallMap = ResourceSite::Emaps()->CreateEmap(hHall, "/maps/hall.png");
    CHandle<CEmap> hYardMap = ResourceSite::Emaps()->CreateEmap(hYard, "/maps/yard.png");
    hHallMap->CreateHotSpot(hCam);
    // The two maps lead to each other, so deleting the hall map affects a zone it owns and also a
    // zone on the yard map that points to it.
    hHallMap->CreateHotZone("to yard", 1, 2, 0xFF00FF00u, 0, hYardMap->GetLSH());
    hYardMap->CreateHotSpot(hYardCam);
    hYardMap->CreateHotZone("to hall", 3, 4, 0xFF0000FFu, 0, hHallMap->GetLSH());
    // One right for each camera: the first must go with its stream, the second must remain.
    CPermissionDataProcess::InsertPermisWithStreamLSH(7u, tagPermissionData::Preview, hCam->GetLSH());
    CPermissionDataProcess::InsertPermisWithStreamLSH(7u, tagPermissionData::Preview, hYardCam->GetLSH());

    // One camera first: its hot spot and rights go with it.
    hHall->Delete(hCam);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_HotSpot"), 1);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_UserPermission"), 1);
    std::vector<CHandle<CHotSpot>> vSpots;
    hHallMap->GetAllHotSpots(vSpots);
    EXPECT_TRUE(vSpots.empty());

    // Takes the remaining hall stream, the hall map and both zones along. What stays is the yard
    // with one stream, one map and one hot spot.
    pMgr->Delete(hHall);
    EXPECT_TRUE(hHall.IsEmpty());
    EXPECT_TRUE(hHallMap.IsEmpty());
    // hHall is empty by now, and the search answers an empty group with an empty map handle
    // instead of throwing.
    EXPECT_TRUE(ResourceSite::Emaps()->FindEmap(hHall).IsEmpty());
    std::vector<CHandle<CHotZone>> vZones;
    hYardMap->GetAllHotZones(vZones);
    EXPECT_TRUE(vZones.empty()) << "the zone that led to the deleted map went with it";
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Group"), 1);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Stream"), 1);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_Emap"), 1);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_HotSpot"), 1);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_HotZone"), 0);

    // Rows left pointing at deleted objects could upset the next load, so the yard, its map and
    // its hot spot must come back from the database.
    m_site.Restart();
    std::vector<CHandle<CGroup>> vGroups;
    pMgr->GetAllGroups(vGroups);
    ASSERT_EQ(vGroups.size(), 1u);
    CHandle<CEmap> hMap = ResourceSite::Emaps()->FindEmap(vGroups[0]);
    ASSERT_FALSE(hMap.IsEmpty());
    hMap->GetAllHotSpots(vSpots);
    EXPECT_EQ(vSpots.size(), 1u);
}

TEST_F(GroupTest, StoredRowsWithoutTheirChannelAreSkippedAtLoad) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    Add(hGroup, m_uLobby, 0);
    Add(hGroup, m_uGate, 0);
    // Changed while stopped, so the running objects cannot overwrite the row and the next load is
    // the first to meet it.
    m_site.Stop();
    // A row of an older version that names a channel that no longer exists.
    TempDb::Exec("UPDATE TInfo_Stream SET ChannelLSH = 424242 WHERE Name = 'Gate_Camera01';");
    m_site.Start();
    CHandle<CGroup> hLoaded = ResourceSite::Groups()->FindGroup("Hall");
    ASSERT_FALSE(hLoaded.IsEmpty());
    // The gate stream is left out, but the group and its other stream still load.
    EXPECT_EQ(ResourceSite::StreamNames(hLoaded), (Names{"Lobby_Camera01"}));
}

}  // namespace

namespace {

TEST_F(GroupTest, StopLeavesNoGroupInMemoryWhenTheOrderCannotBeWritten) {
    CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
    CHandle<CStream> hStream = Add(hGroup, m_uLobby, 0);
    // The trigger aborts each update of Sequence, so writing the stream order on shutdown fails.
    // It fires per row, which is why the group needs a stored stream.
    TempDb::Exec(
        "CREATE TRIGGER refuse_order BEFORE UPDATE OF Sequence ON TInfo_Stream "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The error reaches the caller, yet the groups and streams must be gone from memory by then,
    // as the empty handles and the empty list show.
    EXPECT_THROW(ResourceSite::Groups()->UninitGroupMgr(), CError);
    EXPECT_TRUE(hGroup.IsEmpty());
    EXPECT_TRUE(hStream.IsEmpty());
    std::vector<CHandle<CGroup>> vGroups;
    ResourceSite::Groups()->GetAllGroups(vGroups);
    EXPECT_TRUE(vGroups.empty());
    // A transaction left open by the failed write would get in the way of later statements on the
    // same connection.
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());

    // Dropped before the restart so that the order can be written again.
    TempDb::Exec("DROP TRIGGER refuse_order;");
    m_site.Restart();
    ResourceSite::Groups()->GetAllGroups(vGroups);
    // Had the old group stayed in memory, the load would have put a second "Hall" beside it and
    // the count would be 2.
    EXPECT_EQ(vGroups.size(), 1u) << "loaded once, not beside the old group";
}

}  // namespace
