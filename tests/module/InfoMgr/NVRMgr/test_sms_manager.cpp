/*
 * Exercises the streaming-server records end to end: creating, finding, renaming and readdressing
 * them, and changing their ports on the remote side. Each test creates records through the
 * manager, works on the returned handles, then compares three places that must agree: the record
 * in memory, the stored rows and the simulated server. Names must be unique, and so must each pair
 * of address and port; a refused change leaves the record as it was and sets an error code.
 * Recorders attached to a handle collect state notifications, so they must be attached before the
 * change under test.
 */
#include "NVRSite.h"

#include "module/InfoMgr/DataProcess/SMSDataProcess.h"

using namespace Corvane;
using NVRTest::CStateRecorder;

namespace {

class SMSTestCase : public NVRTest::Fixture
{
protected:
    // Fixes the first two parts of the code at 3, so a test names only the detail: Server(60) is
    // CreateErrorCode(3, 3, 60).
    static uint64_t Server(unsigned int detail) { return CErrorMgr::CreateErrorCode(3, 3, detail); }
};

TEST_F(SMSTestCase, CreationChecksInputAndDuplicates)
{
    CHandle<CSMS> hRelay = SMSMgr().CreateSMS("relay", "192.0.2.150", 554);
    ASSERT_FALSE(hRelay.IsEmpty());
    EXPECT_TRUE(SMSMgr().CreateSMS("", "192.0.2.9", 554).IsEmpty());
    EXPECT_EQ(Own(0x60101), SMSMgr().GetLastErrorCode());
    EXPECT_TRUE(SMSMgr().CreateSMS("x", "", 554).IsEmpty());
    // The address is still free here because the creation with the empty name failed, so only the
    // name can cause the refusal.
    EXPECT_TRUE(SMSMgr().CreateSMS("relay", "192.0.2.9", 554).IsEmpty());
    EXPECT_EQ(Own(0x60102), SMSMgr().GetLastErrorCode());
    // Here the name is new and the pair of address and port is the duplicate.
    EXPECT_TRUE(SMSMgr().CreateSMS("other", "192.0.2.150", 554).IsEmpty());
    // Same address with another port is another server.
    CHandle<CSMS> hSecond = SMSMgr().CreateSMS("second", "192.0.2.150", 8554);
    ASSERT_FALSE(hSecond.IsEmpty());
    // Two records now share this address; the lookup by address alone must give the one created
    // first.
    EXPECT_TRUE(SMSMgr().FindSMSByIp("192.0.2.150") == hRelay);
    EXPECT_TRUE(SMSMgr().FindSMSByName("second") == hSecond);
    EXPECT_TRUE(SMSMgr().FindSMS(hSecond->GetLSH()) == hSecond);
    EXPECT_EQ(0, hRelay->GetSMSData().Protocol);

    // Stopping the manager empties handles held outside it. The two records counted after the
    // restart come from storage, and none of the refused creations may have left a row.
    SMSMgr().UninitSMSMgr();
    EXPECT_TRUE(hRelay.IsEmpty());
    SMSMgr().InitSMSMgr();
    std::vector<CHandle<CSMS>> vecAll;
    SMSMgr().GetAllSMSs(vecAll);
    ASSERT_EQ(2u, vecAll.size());
    EXPECT_EQ(8554, vecAll[1]->GetSMSData().Port);
}

TEST_F(SMSTestCase, RenameAndReaddressNotifyOnlyOnChange)
{
    CHandle<CSMS> hA = SMSMgr().CreateSMS("a", "192.0.2.150", 554);
    CHandle<CSMS> hB = SMSMgr().CreateSMS("b", "192.0.2.151", 554);
    CStateRecorder<CSMS> rec(hA);

    // Setting the name a record already has succeeds quietly, so the duplicate check must not
    // count the record itself.
    EXPECT_TRUE(hA->SetName("a"));
    EXPECT_TRUE(rec.m_vecStates.empty());
    EXPECT_FALSE(hA->SetName("b"));
    EXPECT_EQ(Own(0x60102), hA->GetLastErrorCode());
    EXPECT_FALSE(hA->SetName(""));
    EXPECT_EQ(Own(0x60101), hA->GetLastErrorCode());
    EXPECT_TRUE(hA->SetName("renamed"));

    EXPECT_FALSE(hA->SetAddrAndPort("192.0.2.151", 554));
    EXPECT_EQ(554, hA->GetSMSData().Port);
    EXPECT_STREQ("192.0.2.150", hA->GetSMSData().Address);
    EXPECT_TRUE(hA->SetAddrAndPort("192.0.2.150", 554));
    // Port 555 makes the pair unique again, although the address is shared.
    EXPECT_TRUE(hA->SetAddrAndPort("192.0.2.151", 555));
    hA->SetProtocolType(tagSMSData::DefaultProtocol);
    EXPECT_EQ(std::vector<int>({CObservableSMS::StateAddressChanged, CObservableSMS::StateAddressChanged}),
              rec.m_vecStates);

    std::vector<tagSMSData> vecRows;
    CSMSDataProcess::SelectAll(vecRows);
    ASSERT_EQ(2u, vecRows.size());
    EXPECT_STREQ("renamed", vecRows[0].Name);
    EXPECT_EQ(555, vecRows[0].Port);

    SMSMgr().Delete(hA);
    EXPECT_TRUE(hA.IsEmpty());
    EXPECT_EQ(std::vector<int>({CObservableSMS::StateAddressChanged, CObservableSMS::StateAddressChanged, -1}),
              rec.m_vecStates);
    SMSMgr().DeleteAll();
    // vecRows still holds two rows from the earlier query, so an empty result also requires
    // SelectAll to clear its output first.
    CSMSDataProcess::SelectAll(vecRows);
    EXPECT_TRUE(vecRows.empty());
}

TEST_F(SMSTestCase, RemotePortsAreReadAndWrittenOverTheManagementPort)
{
    CHandle<CSMS> hRelay = SMSMgr().CreateSMS("relay", "192.0.2.150", 554);
    CHandle<CSMS> hDown = SMSMgr().CreateSMS("down", "192.0.2.151", 554);

    unsigned short usLow = 0, usHigh = 0, usListen = 0;
    ASSERT_TRUE(hRelay->GetRemoteConfig(usLow, usHigh, usListen));
    EXPECT_EQ(10000, usLow);
    EXPECT_EQ(10400, usHigh);
    EXPECT_EQ(554, usListen);

    // The three variables still hold the values from the first server, so only the return value
    // tells that this read failed.
    EXPECT_FALSE(hDown->GetRemoteConfig(usLow, usHigh, usListen));
    EXPECT_EQ(Server(60), hDown->GetLastErrorCode());
    EXPECT_FALSE(hDown->SetRemoteConfig(600, 20000, 20400, CSMS::s_usManagePort));
    EXPECT_EQ(Server(60), hDown->GetLastErrorCode());
    // The port is still 554, not 600: the local record follows only after the server has accepted
    // the change.
    EXPECT_EQ(554, hDown->GetSMSData().Port);

    CStateRecorder<CSMS> rec(hRelay);
    ASSERT_TRUE(hRelay->SetRemoteConfig(600, 20000, 20400, CSMS::s_usManagePort));
    EXPECT_EQ(600, hRelay->GetSMSData().Port);
    EXPECT_EQ(std::vector<int>({CObservableSMS::StateAddressChanged}), rec.m_vecStates);
    // Asks the simulator itself, which proves the new ports reached the server and not just the
    // local record.
    uint16_t usSimListen = 0, usSimLow = 0, usSimHigh = 0;
    ASSERT_TRUE(OrbNetSim::GetMediaServerPorts("192.0.2.150", &usSimListen, &usSimLow, &usSimHigh));
    EXPECT_EQ(600, usSimListen);
    EXPECT_EQ(20000, usSimLow);
    EXPECT_EQ(20400, usSimHigh);
}

TEST_F(SMSTestCase, SwitchedPortThatCannotBeStoredIsAFailure)
{
    CHandle<CSMS> hRelay = SMSMgr().CreateSMS("relay", "192.0.2.150", 554);
    CHandle<CSMS> hTwin = SMSMgr().CreateSMS("twin", "192.0.2.150", 700);
    // The server takes 700, but another server record already holds that
    // address and port: the client must not report success.
    EXPECT_FALSE(hRelay->SetRemoteConfig(700, 20000, 20400, CSMS::s_usManagePort));
    EXPECT_EQ(Own(0x60102), hRelay->GetLastErrorCode());
    EXPECT_EQ(554, hRelay->GetSMSData().Port);
}

} // namespace
