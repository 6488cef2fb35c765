// Streams: their settings, the relay through a stream media server, and the
// channel notifications they pass on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/GroupDataProcess.h"
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

using Codes = std::vector<int>;

// The device has two channels so that a test can put a second stream on channel 1, next to the
// ready-made one on channel 0.
class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_uLobby = m_site.AddDevice("Lobby", 2);
        m_site.Start();
        m_hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        m_hStream = m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, 0), 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_hStream
        // without checking it again.
        ASSERT_FALSE(m_hStream.IsEmpty());
    }

    // Reads the row back from the table, not the stream object, so that an expectation on the
    // result shows that a setter has reached the database.
    static tagStreamData Stored(unsigned int uLSH) {
        tagStreamData data;
        CStreamDataProcess::SelectByLSH(data, uLSH);
        return data;
    }

    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    CHandle<CGroup> m_hGroup;
    CHandle<CStream> m_hStream;
};

TEST_F(StreamTest, NewStreamRecordAndSetters) {
    const tagStreamData data = m_hStream->GetStreamData();
    EXPECT_EQ(data.GroupLSH, m_hGroup->GetLSH());
    EXPECT_EQ(data.ChannelLSH, ResourceSite::Channel(m_uLobby, 0)->GetLSH());
    EXPECT_EQ(data.StreamType, tagStreamData::MainStream);
    // This key stands for "no media server"; SetSMS with an empty handle puts it back.
    EXPECT_EQ(data.SMSLSH, 0xFFFFFFFFu);
    EXPECT_FALSE(data.IsInAlarm);
    // The addresses are compared, not the contents: the stream must hand out the group's own
    // record and not a copy.
    EXPECT_EQ(&m_hStream->GetHostGroupData(), &m_hGroup->GetGroupData());

    CodeRecorder<CStream> codes(m_hStream.CurrentLink());
    EXPECT_FALSE(m_hStream->SetName(""));
    EXPECT_TRUE(m_hStream->SetName(data.Name));
    m_hStream->SetStreamType(tagStreamData::MainStream);
    m_hStream->SetProtocolType(tagStreamData::TCP);
    EXPECT_TRUE(codes.m_vCodes.empty()) << "unchanged values send nothing";

    EXPECT_TRUE(m_hStream->SetName("Front door"));
    m_hStream->SetStreamType(tagStreamData::SubStream);
    m_hStream->SetProtocolType(tagStreamData::UDP);
    EXPECT_FALSE(m_hStream->SetStreamIndex(""));
    EXPECT_TRUE(m_hStream->SetStreamIndex("S-7"));
    // Four setters succeed above but three codes arrive, in this order. Comparing the whole list
    // also catches an extra or repeated code.
    EXPECT_EQ(codes.m_vCodes, (Codes{4, 10, 11}));
    const tagStreamData stored = Stored(m_hStream->GetLSH());
    EXPECT_STREQ(stored.Name, "Front door");
    EXPECT_EQ(stored.StreamType, tagStreamData::SubStream);
    EXPECT_EQ(stored.Protocol, tagStreamData::UDP);
    EXPECT_STREQ(stored.StreamIndex, "S-7");
}

TEST_F(StreamTest, MediaServerLinkCodesAndStoredKey) {
    CSMSMgr* pSMS = CSingleton<CSMSMgr>::Instance();
    CHandle<CSMS> hA = pSMS->CreateSMS("relay-a", "10.1.0.1", 554);
    CHandle<CSMS> hB = pSMS->CreateSMS("relay-b", "10.1.0.2", 554);
    ASSERT_FALSE(hA.IsEmpty());
    ASSERT_FALSE(hB.IsEmpty());
    CodeRecorder<CStream> codes(m_hStream.CurrentLink());

    m_hStream->SetSMS(hA);
    // Setting the same server again must be silent, so the list still holds the one 8 from the
    // first call.
    m_hStream->SetSMS(hA);
    EXPECT_EQ(codes.m_vCodes, (Codes{8}));
    // A switch from one server to another is announced as a loss and a new link: {8} grows by 9,
    // then 8.
    m_hStream->SetSMS(hB);
    EXPECT_EQ(codes.m_vCodes, (Codes{8, 9, 8}));
    EXPECT_EQ(Stored(m_hStream->GetLSH()).SMSLSH, hB->GetLSH());
    // An empty handle detaches the stream, which sends the 9 without a following 8.
    m_hStream->SetSMS(CHandle<CSMS>());
    EXPECT_EQ(codes.m_vCodes, (Codes{8, 9, 8, 9}));
    EXPECT_EQ(Stored(m_hStream->GetLSH()).SMSLSH, 0xFFFFFFFFu);

    // Removing the server makes the stream play from the device again.
    m_hStream->SetSMS(hA);
    // Forget the 8 sent by linking the server again, so that the list shows what the deletion
    // alone sends.
    codes.m_vCodes.clear();
    pSMS->Delete(hA);
    EXPECT_EQ(codes.m_vCodes, (Codes{9}));
    EXPECT_EQ(m_hStream->GetStreamData().SMSLSH, 0xFFFFFFFFu);
    EXPECT_EQ(Stored(m_hStream->GetLSH()).SMSLSH, 0xFFFFFFFFu);
}

TEST_F(StreamTest, StoredRelayOfAMissingServerIsDroppedAtLoad) {
    CHandle<CSMS> hA = CSingleton<CSMSMgr>::Instance()->CreateSMS("relay-a", "10.1.0.1", 554);
    m_hStream->SetSMS(hA);
    const unsigned int uLSH = m_hStream->GetLSH();
    m_site.Stop();
    // The row goes by plain SQL while the site is stopped. Deleting through the manager would
    // reset the stream's key, as the test above shows, and leave nothing for the load to repair.
    TempDb::Exec("DELETE FROM TInfo_SMS;");
    m_site.Start();
    // The group and stream are looked up again by name and key, because the fixture's handles date
    // from before the stop.
    CHandle<CGroup> hGroup = ResourceSite::Groups()->FindGroup("Hall");
    CHandle<CStream> hStream = hGroup->FindStream(uLSH);
    ASSERT_FALSE(hStream.IsEmpty());
    EXPECT_TRUE(hStream->GetSMS().IsEmpty());
    // The load must correct the row as well as the object, or the dead key would come back at each
    // start.
    EXPECT_EQ(Stored(uLSH).SMSLSH, 0xFFFFFFFFu);
}

TEST_F(StreamTest, ChannelStateIsPassedOnAndRemovalIsAnnounced) {
    CHandle<CChannel> hChannel = ResourceSite::Channel(m_uLobby, 0);
    CodeRecorder<CStream> codes(m_hStream.CurrentLink());
    hChannel->Enable();
    hChannel->Disable();
    EXPECT_EQ(codes.m_vCodes, (Codes{1, 2}));

    // Destroying a stream of a disabled channel sends only "about to be removed".
    m_hGroup->Delete(m_hStream);
    EXPECT_EQ(codes.m_vCodes, (Codes{1, 2, 3}));
    EXPECT_TRUE(m_hStream.IsEmpty());
    // The channel has to drop the stream too, not just the group that owned it.
    EXPECT_TRUE(hChannel->GetStreams().empty());

    CHandle<CStream> hSecond = m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, 1), 0);
    CodeRecorder<CStream> second(hSecond.CurrentLink());
    ResourceSite::Channel(m_uLobby, 1)->Enable();
    m_hGroup->Delete(hSecond);
    // The offline code 2 comes after the removal code 3, so an observer must be ready for one more
    // code once removal was announced.
    EXPECT_EQ(second.m_vCodes, (Codes{1, 3, 2})) << "an enabled channel's stream goes offline when destroyed";
}

}  // namespace
