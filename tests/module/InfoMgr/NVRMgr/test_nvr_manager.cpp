/*
 * Runs the NVR manager against the simulated network of the shared fixture: NVRs are created,
 * logged in, changed and deleted through handles. The results are checked in three places, namely
 * the object, its stored row and the simulator's count of live logins. The simulated devices fix
 * what a login can learn, such as the serial and the number of channels, and which address leads
 * to which device. State changes are followed by recorders attached to a handle's link. The last
 * test uses threads and a slowed library call to check the locking between the manager and its
 * NVRs.
 */
#include "NVRSite.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "module/InfoMgr/DataProcess/NVRDataProcess.h"

using namespace Corvane;
using NVRTest::CStateRecorder;

namespace {

class NVRTestCase : public NVRTest::Fixture
{
protected:
    // Finds the row by its key among all rows of the table. A missing row marks the test as failed
    // but does not stop it, and the caller goes on with a default record.
    tagNVRData Stored(unsigned int uiLSH)
    {
        std::vector<tagNVRData> vecRows;
        CNVRDataProcess::SelectAll(vecRows);
        for (const tagNVRData& row : vecRows) {
            if (row.LSH == uiLSH)
                return row;
        }
        ADD_FAILURE() << "no row " << uiLSH;
        return tagNVRData();
    }
};

TEST_F(NVRTestCase, LoginByAddressLearnsLayoutStoresSerialAndNotifies)
{
    CHandle<CNVR> hNVR = Mgr().CreateNVRByIP("store", "127.0.0.1", 8100, "admin", "pw-a");
    ASSERT_FALSE(hNVR.IsEmpty());
    CStateRecorder<CNVR> rec(hNVR);

    ASSERT_TRUE(hNVR->Login());
    // 0 is a valid user ID; -1 means not logged in.
    EXPECT_GE(hNVR->GetUserID(), 0);
    EXPECT_EQ(4, hNVR->GetIPChanNum());
    EXPECT_EQ(33, hNVR->GetFirstIPChan());
    EXPECT_TRUE(hNVR->GetDeviceParamFlag());
    // The creation was given no serial, so this one was learned at login and written back to the
    // row.
    EXPECT_STREQ("NVR-A", Stored(hNVR->GetLSH()).Identifier);
    EXPECT_TRUE(hNVR->Login()); // already logged in: no second login
    EXPECT_EQ(1, OrbNetSim::LiveLoginCount("NVR-A"));
    EXPECT_EQ(std::vector<int>({CObservableNVR::StateLoggedIn}), rec.m_vecStates);

    rec.m_vecStates.clear();
    hNVR->Logout();
    EXPECT_EQ(-1, hNVR->GetUserID());
    EXPECT_EQ(0, hNVR->GetIPChanNum());
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("NVR-A"));
    // A logout without a login still announces that it is logging out, but no "logged out"
    // follows. That explains the third entry below.
    hNVR->Logout();
    EXPECT_EQ(std::vector<int>({CObservableNVR::StateLoggingOut, CObservableNVR::StateLoggedOut,
                                CObservableNVR::StateLoggingOut}),
              rec.m_vecStates);
}

TEST_F(NVRTestCase, LoginRulesPerAddressMode)
{
    // bPrivate is looked at before bIP, and with both false the NVR is created by common domain.
    // The address goes unused in the private mode and the identifier in the other two. An ullError
    // of 0 means that no particular code is checked, even where the login must fail.
    struct Case
    {
        const char* what;
        bool bPrivate;
        bool bIP;
        const char* address;
        unsigned short port;
        const char* password;
        const char* identifier;
        bool bOk;
        uint64_t ullError;
    };
    // NVR-B is listed at the IP server with "bySerial" false, so its case asks for the name nvr-b,
    // while NVR-A is found by its serial.
    const Case aCases[] = {
        {"host name", false, false, "nvr-a.site.test", 8100, "pw-a", "", true, 0},
        {"unresolvable host", false, false, "no-such-host.invalid", 8100, "pw-a", "", false, Own(0x50102)},
        {"wrong password", false, true, "127.0.0.1", 8100, "bad", "", false, Lib(ORBNET_PASSWORD_ERROR)},
        {"not an NVR", false, true, "192.0.2.40", 8000, "pw-r", "", false, Own(0x50109)},
        {"IP server by serial", true, false, "", 8100, "pw-a", "NVR-A", true, 0},
        {"IP server by name only", true, false, "", 8000, "pw-b", "nvr-b", true, 0},
        {"IP server does not know it", true, false, "", 8000, "pw-b", "nobody", false, 0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        CHandle<CNVR> hNVR =
            c.bPrivate ? Mgr().CreateNVRByPrivateDomain(c.what, c.port, "admin", c.password, "192.0.2.100", c.identifier)
            : c.bIP    ? Mgr().CreateNVRByIP(c.what, c.address, c.port, "admin", c.password)
                       : Mgr().CreateNVRByCommonDomain(c.what, c.address, c.port, "admin", c.password);
        ASSERT_FALSE(hNVR.IsEmpty());
        EXPECT_EQ(c.bOk, hNVR->Login());
        if (c.ullError != 0) {
            EXPECT_EQ(c.ullError, hNVR->GetLastErrorCode());
        }
        if (!c.bOk) {
            EXPECT_EQ(-1, hNVR->GetUserID());
        }
        if (c.bPrivate && c.bOk) { // the address the IP server gave is kept
            EXPECT_STRNE("", Stored(hNVR->GetLSH()).Address);
        }
        // The host name case and the case by serial both end at NVR-A. If the first stayed logged
        // in, the second would be refused as the same device.
        Mgr().Delete(hNVR); // the next case may reach the same NVR

    }
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("REC-1")); // the non-NVR peer was logged out again
}

TEST_F(NVRTestCase, SecondRowOfTheSamePhysicalNVRIsRefused)
{
    CHandle<CNVR> hFirst = Mgr().CreateNVRByIP("first", "127.0.0.1", 8100, "admin", "pw-a");
    // The two addresses differ, so the creation has no reason to refuse the second row. Both
    // belong to NVR-A in the simulated site, which shows only when the login reads the serial.
    CHandle<CNVR> hSecond = Mgr().CreateNVRByIP("second", "::1", 8100, "admin", "pw-a");
    ASSERT_TRUE(hFirst->Login());
    EXPECT_FALSE(hSecond->Login());
    EXPECT_EQ(Own(0x5010A), hSecond->GetLastErrorCode());
    // The refused login must not leave a session behind at the device.
    EXPECT_EQ(1, OrbNetSim::LiveLoginCount("NVR-A"));
}

TEST_F(NVRTestCase, UnknownLoginTypeThrows)
{
    tagNVRData data = tagNVRData();
    CopyToField(data.Name, "odd");
    CopyToField(data.Address, "127.0.0.1");
    data.Port = 8100;
    // The row is written straight to the table and then loaded, since the creation calls used here
    // cover the other login types.
    data.LoginType = LoginType::DDNS;
    CNVRDataProcess::InsertInto(data);
    Mgr().InitNVRMgr();
    CHandle<CNVR> hNVR = Mgr().FindNVR("odd");
    // Loading accepts the odd type; the error comes at login.
    ASSERT_FALSE(hNVR.IsEmpty());
    try {
        hNVR->Login();
        FAIL() << "no error";
    } catch (const CError& err) {
        EXPECT_EQ(2, err.m_nFirstLevelCode);
    }
}

TEST_F(NVRTestCase, CreationAndModificationRefuseDuplicates)
{
    CHandle<CNVR> hA = Mgr().CreateNVRByIP("a", "127.0.0.1", 8100, "admin", "");
    ASSERT_FALSE(hA.IsEmpty());
    // An empty handle is the sign of a refusal. The five cases are an empty name, an empty
    // address, a name in use, an address and port in use, and a name in use by an NVR of another
    // mode.
    EXPECT_TRUE(Mgr().CreateNVRByIP("", "10.0.0.1", 8000, "admin", "").IsEmpty());
    EXPECT_TRUE(Mgr().CreateNVRByIP("b", "", 8000, "admin", "").IsEmpty());
    EXPECT_TRUE(Mgr().CreateNVRByIP("a", "10.0.0.1", 8000, "admin", "").IsEmpty());
    EXPECT_TRUE(Mgr().CreateNVRByIP("b", "127.0.0.1", 8100, "admin", "").IsEmpty());
    EXPECT_TRUE(Mgr().CreateNVRByPrivateDomain("a", 8000, "admin", "", "192.0.2.100", "x").IsEmpty());
    // The same address with another port is a different NVR, because the pair is compared.
    CHandle<CNVR> hB = Mgr().CreateNVRByIP("b", "127.0.0.1", 8101, "admin", "");
    ASSERT_FALSE(hB.IsEmpty());

    // The duplicate check has to leave out the NVR being changed, or saving it with its own name
    // would fail.
    EXPECT_TRUE(hA->ModifyInIPMode("a", "127.0.0.1", 8100, "admin", "pw-a")); // its own name and address
    EXPECT_FALSE(hA->ModifyInIPMode("b", "127.0.0.2", 8100, "admin", "pw-a"));
    // The name is free, but address and port belong to "b"; the check reaches across the address
    // modes.
    EXPECT_FALSE(hA->ModifyInCommonDomainMode("c", "127.0.0.1", 8101, "admin", "pw-a"));
    ASSERT_TRUE(hA->Login());
    // Nothing here clashes with another NVR, so the login alone is the reason for the refusal. The
    // change to the private mode below is accepted in the same state.
    EXPECT_FALSE(hA->ModifyInIPMode("a2", "127.0.0.1", 8100, "admin", "pw-a")); // logged in
    EXPECT_TRUE(hA->ModifyInPrivateDomainMode("a3", 8100, "admin", "pw-a", "192.0.2.100", "NVR-A"));
    EXPECT_FALSE(hA->ModifyInPrivateDomainMode("b", 8100, "admin", "pw-a", "192.0.2.100", "NVR-A"));
    // The row shows the last accepted change, so the refused one after it wrote nothing.
    EXPECT_STREQ("a3", Stored(hA->GetLSH()).Name);
    EXPECT_EQ(LoginType::IPServer, Stored(hA->GetLSH()).LoginType);
    EXPECT_STREQ("pw-a", Stored(hA->GetLSH()).UserPwd);
}

TEST_F(NVRTestCase, DeleteEmptiesHandlesAndRemovesTheRow)
{
    CHandle<CNVR> hA = Mgr().CreateNVRByIP("a", "127.0.0.1", 8100, "admin", "pw-a");
    CHandle<CNVR> hB = Mgr().CreateNVRByIP("b", "192.0.2.31", 8000, "admin", "pw-b");
    ASSERT_TRUE(hA->Login());
    CStateRecorder<CNVR> rec(hA);
    Mgr().Delete(hA);
    EXPECT_TRUE(hA.IsEmpty());
    EXPECT_THROW(hA->Login(), CHandleException);
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("NVR-A")); // destroyed NVRs log out
    // One notification arrives, and by then the handle is empty. The logout during the destruction
    // is therefore not seen as a state of its own.
    EXPECT_EQ(std::vector<int>({-1}), rec.m_vecStates);
    // The NVR behind the deleted one moves up from index 1 to 0, so an index must not be kept
    // across a deletion.
    EXPECT_EQ(0, Mgr().FindNVRIndex(hB));
    Mgr().Delete(5u); // out of range: nothing
    std::vector<tagNVRData> vecRows;
    CNVRDataProcess::SelectAll(vecRows);
    ASSERT_EQ(1u, vecRows.size());
    EXPECT_STREQ("b", vecRows[0].Name);

    // Shutting the manager down drops the objects but not their rows, unlike DeleteAll below.
    Mgr().UninitNVRMgr();
    Mgr().InitNVRMgr(); // reload from the table
    EXPECT_FALSE(Mgr().FindNVR(std::string("b")).IsEmpty());
    Mgr().DeleteAll();
    CNVRDataProcess::SelectAll(vecRows);
    EXPECT_TRUE(vecRows.empty());
    EXPECT_EQ(0, Mgr().GetNVRNum());
}

TEST_F(NVRTestCase, BulkOperationsReportAnyFailure)
{
    EXPECT_TRUE(Mgr().LoginAll()); // empty list
    CHandle<CNVR> hGood = Mgr().CreateNVRByIP("good", "127.0.0.1", 8100, "admin", "pw-a");
    // "::1" is another address of the first NVR. The creation accepts it, and the login then fails
    // on the password.
    CHandle<CNVR> hBad = Mgr().CreateNVRByIP("bad", "::1", 8100, "admin", "wrong");
    CHandle<CNVR> hLast = Mgr().CreateNVRByIP("last", "192.0.2.31", 8000, "admin", "pw-b");
    EXPECT_FALSE(Mgr().LoginAll()); // a failure before the last NVR is reported
    EXPECT_EQ(Lib(ORBNET_PASSWORD_ERROR), hBad->GetLastErrorCode());
    EXPECT_TRUE(hGood->IsLogin());
    // A failure in the middle must not end the loop: the NVR after it is logged in as well.
    EXPECT_TRUE(hLast->IsLogin());
    EXPECT_FALSE(Mgr().CheckTimeAll()); // "bad" is logged out
    Mgr().Delete(hBad);
    EXPECT_TRUE(Mgr().CheckTimeAll());

    int lUserID = hLast->GetUserID();
    EXPECT_TRUE(Mgr().FindNVRByUserID(lUserID) == hLast);
    EXPECT_TRUE(Mgr().FindNVRBySN("NVR-B") == hLast);
    EXPECT_TRUE(Mgr().FindNVR("127.0.0.1", 8100) == hGood);
    // An empty address must match no NVR, although one with this port exists.
    EXPECT_TRUE(Mgr().FindNVR("", 8100).IsEmpty());
    Mgr().LogoutAll();
    EXPECT_FALSE(hGood->IsLogin());
    EXPECT_TRUE(Mgr().FindNVRByUserID(lUserID).IsEmpty());
}

// A modification used to hold its NVR's mutex while it waited for the
// manager's, and the manager's readers hold the manager's mutex while they
// wait for an NVR's: a lookup from another thread then locked both forever.
TEST_F(NVRTestCase, ModificationDoesNotDeadlockWithALookupOnAnotherThread)
{
    CHandle<CNVR> hSlow = Mgr().CreateNVRByIP("slow", "192.0.2.31", 8000, "admin", "pw-b");
    CHandle<CNVR> hEdited = Mgr().CreateNVRByIP("edited", "127.0.0.1", 8100, "admin", "pw-a");
    // The parameter reads after the library login are slow; the login holds
    // "slow"'s mutex through them.
    OrbNetSim::SetLatency("ORBNET_GetDVRConfig", 300);
    // Starts the call count at zero, so that the loop below sees the login of this test.
    OrbNetSim::ClearJournal();

    std::thread login([&] { hSlow->Login(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits until the login has entered the library, when it already holds the mutex of "slow".
    // The limit of five seconds keeps a login that never gets there from hanging the test.
    while (OrbNetSim::CountCalls("ORBNET_Login_V30") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(1, OrbNetSim::CountCalls("ORBNET_Login_V30"));

    // The lookup takes the manager's mutex and waits at "slow"; the
    // modification of "edited" starts behind it.
    std::promise<void> lookupDone, modifyDone;
    std::thread lookup([&] {
        // The result does not matter. Searching by user ID means asking the NVRs for theirs, which
        // brings the lookup to the mutex of "slow".
        Mgr().FindNVRByUserID(12345);
        lookupDone.set_value();
    });
    // Gives the lookup time to take the manager's mutex. The pause of 50 ms is well below the
    // delay of 300 ms, so the login is still holding "slow".
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    bool bModified = false;
    std::thread modify([&] {
        // Set before the promise and read after the join, so the plain bool needs no lock.
        bModified = hEdited->ModifyInIPMode("renamed", "127.0.0.1", 8100, "admin", "pw-a");
        modifyDone.set_value();
    });

    // Five seconds is far more than the delayed reads should need, so running out of time is taken
    // as a deadlock. If the lookup does not finish, the modification is not waited for.
    const bool bFinished =
        lookupDone.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready &&
        modifyDone.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!bFinished) {
        std::fprintf(stderr, "deadlock between an NVR modification and a manager lookup\n");
        // Ends the process without running destructors; destroying a std::thread that is still
        // joinable would call std::terminate instead.
        std::_Exit(1); // the stuck threads cannot be joined
    }
    login.join();
    lookup.join();
    modify.join();
    OrbNetSim::SetLatency("ORBNET_GetDVRConfig", 0);
    EXPECT_TRUE(bModified);
    EXPECT_TRUE(hSlow->IsLogin());
    EXPECT_STREQ("renamed", Stored(hEdited->GetLSH()).Name);
}

} // namespace
