/*
 * Checks how a device logs in, refreshes, logs out and accepts changed settings against simulated
 * recorders. The tests create a device through the manager, attach a recorder for its state
 * notifications, act on it, and then compare the recorded states, the stored database row and the
 * simulator's journal or live login counts. A recorder sees only what happens after it is
 * attached, so it is created or cleared just before the step under test. The cloud locator is
 * shared state outside the devices: the cloud test installs and removes it, and the fixture clears
 * it afterwards.
 */
#include "test_device_fixture.h"

#include <thread>

#include "module/InfoMgr/DeviceMgr/CloudDeviceLocator.h"

using namespace Corvane;
using DeviceTest::CStateRecorder;

namespace {

class DeviceLogin : public DeviceTest::Fixture
{
protected:
    // Runs after the test body has returned, also when an ASSERT ended it early. A CFakeCloud
    // local to the test is destroyed by then, so the pointer is cleared before the base class
    // tears down the devices that could still use it.
    void TearDown() override
    {
        SetCloudDeviceLocator(nullptr);
        DeviceTest::Fixture::TearDown();
    }
};

// The cloud account as far as the login needs it.
class CFakeCloud : public ICloudDeviceLocator
{
public:
    bool IsTokenValid() override { return m_bToken; }
    void GetToken(std::string& strToken, std::string& strArea, long& lExpiry) override
    {
        strToken = "tok";
        strArea = "area";
        lExpiry = 0;
    }
    // The request is recorded before the answer is decided, so refused requests show up in
    // m_vecAsked too. With m_bByDomainOnly a request with an empty domain is refused even for a
    // known device. On refusal the output address is left as the caller passed it.
    bool GetDeviceInfo(tagDeviceAddress& out, const std::string&, const std::string&, const std::string& strSerial,
                       const std::string& strDomain) override
    {
        m_vecAsked.push_back(strSerial + "|" + strDomain);
        if (!m_bKnown || (m_bByDomainOnly && strDomain.empty()))
            return false;
        out.strAddress = "::1";
        out.iPort = 8000;
        return true;
    }
    // The flags are public so that a test can change the cloud's answers between two logins of the
    // same device.
    bool m_bToken = true;
    bool m_bKnown = true;
    bool m_bByDomainOnly = false;
    std::vector<std::string> m_vecAsked;
};

TEST_F(DeviceLogin, AddressModes)
{
    struct Case
    {
        const char* what;
        // A callable rather than a ready device, so that a case's device comes into being only on
        // its turn in the loop.
        std::function<CHandle<CDevice>()> create;
        bool bOk;
        uint64_t ullError; // 0: not checked
        // nullptr skips the check, while an empty string is a real expectation: the cloud case
        // must end with an empty login address.
        const char* pszLoginAddress;
    };
    const Case aCases[] = {
        {"address", [] { return Mgr().CreateDeviceByIP("d1", "127.0.0.1", 8000, "admin", "pw-a", ""); }, true, 0,
         "127.0.0.1"},
        {"host name", [] { return Mgr().CreateDeviceByCommonDomain("d2", "rec-a.site.test", 8000, "admin", "pw-a", ""); },
         true, 0, nullptr},
        {"unresolvable host",
         [] { return Mgr().CreateDeviceByCommonDomain("d3", "no-such-host.invalid", 8000, "admin", "pw-a", ""); },
         false, Own(0x10102), nullptr},
        {"wrong password", [] { return Mgr().CreateDeviceByIP("d4", "127.0.0.1", 8000, "admin", "bad", ""); }, false,
         Lib(ORBNET_PASSWORD_ERROR), nullptr},
        {"unreachable", [] { return Mgr().CreateDeviceByIP("d5", "192.0.2.99", 8000, "admin", "x", ""); }, false,
         Lib(ORBNET_NETWORK_FAIL_CONNECT), nullptr},
        {"not an encoder", [] { return Mgr().CreateDeviceByIP("d6", "192.0.2.30", 8000, "admin", "pw-n", ""); },
         false, Own(0x1010A), nullptr},
        {"IP server by serial",
         [] { return Mgr().CreateDeviceByPrivateDomain("d7", "admin", "pw-a", "192.0.2.100", 7071, "REC-A", 2, ""); },
         true, 0, nullptr},
        {"IP server by name only",
         [] { return Mgr().CreateDeviceByPrivateDomain("d8", "admin", "pw-h", "192.0.2.100", 7071, "hyb", 3, ""); },
         true, 0, "192.0.2.20"},
        {"IP server does not know it",
         [] { return Mgr().CreateDeviceByPrivateDomain("d9", "admin", "pw-h", "192.0.2.100", 7071, "who", 2, ""); },
         false, 0, nullptr},
        {"IP server unresolvable",
         [] {
             return Mgr().CreateDeviceByPrivateDomain("d10", "admin", "pw-h", "no-such-host.invalid", 7071, "hyb", 2,
                                                      "");
         },
         false, Own(0x10102), nullptr},
        // No cloud service means no token: the stored (still empty) address is tried.
        {"cloud without the cloud service",
         [] { return Mgr().CreateDeviceByVX("d11", "", 0, "admin", "pw-a", "REC-A"); }, false, 0, ""},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        CHandle<CDevice> hDevice = c.create();
        ASSERT_FALSE(hDevice.IsEmpty());
        // Attached after creation, so the recorded states belong to the login alone.
        CStateRecorder<CDevice> rec(hDevice);
        EXPECT_EQ(c.bOk, hDevice->Login());
        EXPECT_EQ(c.bOk, hDevice->IsLogin());
        if (c.ullError != 0) {
            EXPECT_EQ(c.ullError, hDevice->GetLastErrorCode());
        }
        if (c.pszLoginAddress != nullptr) {
            EXPECT_EQ(c.pszLoginAddress, hDevice->GetLoginAddress());
        }
        // A successful login may notify other states before StateLoggedIn, so only the last one is
        // compared. A failed login must notify exactly one state and leave the user ID at -1.
        if (c.bOk) {
            EXPECT_EQ(CObservableDevice::StateLoggedIn, rec.m_vecStates.back());
        } else {
            EXPECT_EQ(std::vector<int>({CObservableDevice::StateLoginFailed}), rec.m_vecStates);
            EXPECT_EQ(-1, hDevice->GetUserID());
        }
        Mgr().Delete(hDevice);
    }
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("NVR-X")); // the non-encoder was logged out again
}

TEST_F(DeviceLogin, IPServerLoginStoresTheAnsweredAddressButAddressModesKeepTheirOwn)
{
    CHandle<CDevice> hServer = Mgr().CreateDeviceByPrivateDomain("srv", "admin", "pw-h", "192.0.2.100", 7071, "hyb", 2, "");
    ASSERT_TRUE(hServer->Login());
    EXPECT_STREQ("192.0.2.20", StoredDevice(hServer->GetLSH()).Address);
    EXPECT_EQ(8000, StoredDevice(hServer->GetLSH()).Port);
    EXPECT_STREQ("HYB-1", StoredDevice(hServer->GetLSH()).Identifier);

    CHandle<CDevice> hHost = Mgr().CreateDeviceByCommonDomain("host", "rec-a.site.test", 8000, "admin", "pw-a", "");
    ASSERT_TRUE(hHost->Login());
    // The row still holds the host name: the numeric address it resolved to must not replace it.
    EXPECT_STREQ("rec-a.site.test", StoredDevice(hHost->GetLSH()).Address);
}

TEST_F(DeviceLogin, CloudDevicesUseTheCloudAddressWhenATokenIsHeld)
{
    CFakeCloud cloud;
    SetCloudDeviceLocator(&cloud);

    CHandle<CDevice> hDevice = Mgr().CreateDeviceByVX("cloud", "ignored", 1234, "admin", "pw-a", "REC-A");
    // A copy of the row before the login. The address and port handed to CreateDeviceByVX are
    // dropped: the address starts empty and the port is 8000 instead of 1234.
    const tagDeviceData created = StoredDevice(hDevice->GetLSH());
    EXPECT_STREQ("", created.Address);
    EXPECT_EQ(8000, created.Port);
    EXPECT_EQ(80, created.ServerPort);

    cloud.m_bByDomainOnly = true; // answered on the second request only
    ASSERT_TRUE(hDevice->Login());
    // The first request passes the serial with an empty domain and is refused. The second passes
    // the same text as the domain with an empty serial and is answered.
    EXPECT_EQ(std::vector<std::string>({"REC-A|", "|REC-A"}), cloud.m_vecAsked);
    EXPECT_STREQ("::1", StoredDevice(hDevice->GetLSH()).Address);
    // A login on a device that is still logged in returns true without logging in again, so the
    // next check needs this logout first.
    hDevice->Logout();

    // Without a token the stored (last cloud) address is used and kept.
    cloud.m_bToken = false;
    ASSERT_TRUE(hDevice->Login());
    EXPECT_EQ("::1", hDevice->GetLoginAddress());
    hDevice->Logout();

    // Without the cloud service the stored address serves as well.
    SetCloudDeviceLocator(nullptr);
    ASSERT_TRUE(hDevice->Login());
    EXPECT_EQ("::1", hDevice->GetLoginAddress());
    hDevice->Logout();
    SetCloudDeviceLocator(&cloud);
    cloud.m_vecAsked.clear();

    // The cloud does not know the device: failure, last error untouched.
    cloud.m_bToken = true;
    cloud.m_bKnown = false;
    // Set to zero so that the check below shows whether the failed login wrote an error code.
    hDevice->SetLastErrorCode(0);
    EXPECT_FALSE(hDevice->Login());
    EXPECT_EQ(0u, hDevice->GetLastErrorCode());
}

TEST_F(DeviceLogin, LoginTypeWithoutMethodFailsWithoutALibraryCall)
{
    tagDeviceData data;
    CopyToField(data.Name, "none");
    CopyToField(data.Address, "127.0.0.1");
    CopyToField(data.UserName, "admin");
    // The same address and credentials log in successfully in AddressModes, so the failure below
    // is due to the login type.
    CopyToField(data.UserPwd, "pw-a");
    data.LoginType = LoginType::NoLogin;
    // The row goes straight into the table, past the manager's Create methods, so InitDeviceMgr
    // has to run before the device is looked up.
    CDeviceDataProcess::InsertInto(data);
    Mgr().InitDeviceMgr();
    CHandle<CDevice> hDevice = Mgr().FindDevice(std::string("none"));
    ASSERT_FALSE(hDevice.IsEmpty());
    CStateRecorder<CDevice> rec(hDevice);
    OrbNetSim::ClearJournal();
    EXPECT_FALSE(hDevice->Login());
    EXPECT_EQ(0, OrbNetSim::CountCalls("ORBNET_Login_V30"));
    EXPECT_EQ(std::vector<int>({CObservableDevice::StateLoginFailed}), rec.m_vecStates);
}

TEST_F(DeviceLogin, RepeatedLoginAndLogoutNotifyOnlyWhatHappened)
{
    CHandle<CDevice> hDevice = AddRecA();
    CStateRecorder<CDevice> rec(hDevice);
    hDevice->Logout();
    // Without a session there is nothing to end: StateLoggingOut is notified, but StateLoggedOut
    // does not follow.
    EXPECT_EQ(std::vector<int>({CObservableDevice::StateLoggingOut}), rec.m_vecStates);
    ASSERT_TRUE(hDevice->Login());
    rec.m_vecStates.clear();
    EXPECT_TRUE(hDevice->Login());
    EXPECT_TRUE(rec.m_vecStates.empty());
    // The second Login returned true on the existing session; a second session on the recorder
    // would make this 2.
    EXPECT_EQ(1, OrbNetSim::LiveLoginCount("REC-A"));
    hDevice->Logout();
    EXPECT_EQ(std::vector<int>({CObservableDevice::StateLoggingOut, CObservableDevice::StateLoggedOut}),
              rec.m_vecStates);
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("REC-A"));

    // Same counts at the next login: no channel is created or removed, and
    // only the changed serial rewrites the row.
    std::vector<CHandle<CChannel>> vecBefore = Channels(hDevice);
    rec.m_vecStates.clear();
    ASSERT_TRUE(hDevice->Login());
    EXPECT_EQ(std::vector<int>({CObservableDevice::StateLoggedIn}), rec.m_vecStates);
    // Compares handles, so the same channels must be there in the same order, not merely the same
    // number of them.
    EXPECT_TRUE(Channels(hDevice) == vecBefore);
}

TEST_F(DeviceLogin, RefreshFollowsOnlineChangesAndAlarmInputs)
{
    CHandle<CDevice> hDevice = AddRecA();
    EXPECT_FALSE(hDevice->RefreshDevice()); // not logged in
    ASSERT_TRUE(hDevice->Login());
    CStateRecorder<CDevice> rec(hDevice);
    EXPECT_TRUE(hDevice->RefreshDevice());
    EXPECT_TRUE(rec.m_vecStates.empty()); // nothing changed

    // REC-A has four analog channels at index 0 to 3, then two IP channels, then the zero channel.
    // IP channel 1 is therefore at index 4 + 1 = 5.
    CHandle<CChannel> hDock = hDevice->GetChannel(5);
    CStateRecorder<CChannel> recDock(hDock);
    ASSERT_TRUE(OrbNetSim::SetIpChannelOnline("REC-A", 1, true));
    EXPECT_TRUE(hDevice->RefreshDevice());
    EXPECT_TRUE(hDock->IsEnabled());
    EXPECT_EQ(std::vector<int>({CObservableChannel::StateEnabled}), recDock.m_vecStates);
    EXPECT_EQ(std::vector<int>({CObservableDevice::StateRefreshed}), rec.m_vecStates);
    std::vector<CHandle<CAlarmIn>> vecAlarmIns;
    hDevice->GetAlarmIns(vecAlarmIns);
    EXPECT_EQ(4u, vecAlarmIns.size()); // IP inputs kept, their channels re-read

    ASSERT_TRUE(OrbNetSim::SetIpChannelOnline("REC-A", 0, false));
    EXPECT_TRUE(hDevice->RefreshDevice());
    EXPECT_FALSE(hDevice->GetChannel(4)->IsEnabled());

    EXPECT_TRUE(hDevice->SetAlarmInName("front door", 0));
    EXPECT_EQ("front door", vecAlarmIns[0]->GetName());
    EXPECT_FALSE(hDevice->SetAlarmInName("", 0));
    // There are four alarm inputs, so index 17 is out of range. Like the empty name above, it is
    // refused.
    EXPECT_FALSE(hDevice->SetAlarmInName("x", 17));
    EXPECT_EQ(CObservableDevice::StateAlarmInNameChanged, rec.m_vecStates.back());
    hDevice->Logout();
    EXPECT_FALSE(hDevice->SetAlarmInName("y", 0));
    // Logout removes the alarm inputs, and handles copied out earlier become empty with them.
    // Callers must check such handles again after a logout.
    EXPECT_TRUE(vecAlarmIns[0].IsEmpty());
}

TEST_F(DeviceLogin, RefreshWithChangedCountsKeepsTheListUntilTheNextLogin)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    // Channel 5 is switched on first, so that it is visible later that the refresh left its state
    // alone.
    ASSERT_TRUE(OrbNetSim::SetIpChannelOnline("REC-A", 1, true));
    ASSERT_TRUE(hDevice->RefreshDevice());
    ASSERT_TRUE(hDevice->GetChannel(5)->IsEnabled());

    // The device now reports one IP channel: a refresh only looks at that one.
    ASSERT_TRUE(OrbNetSim::SetChannelCounts("REC-A", 4, 1, 1));
    ASSERT_TRUE(OrbNetSim::SetIpChannelOnline("REC-A", 0, false));
    EXPECT_TRUE(hDevice->RefreshDevice());
    // Still 4 analog + 2 IP + 1 zero channel = 7, although the recorder now reports 4 + 1 + 1.
    // Channel 5 also keeps its last state, as the refresh no longer reaches it.
    EXPECT_EQ(7u, Channels(hDevice).size());
    EXPECT_FALSE(hDevice->GetChannel(4)->IsEnabled());
    EXPECT_TRUE(hDevice->GetChannel(5)->IsEnabled());

    hDevice->Logout();
    ASSERT_TRUE(hDevice->Login());
    // The new login rebuilds the list from the reported counts: 4 + 1 + 1 = 6.
    EXPECT_EQ(6u, Channels(hDevice).size());
    EXPECT_EQ(1u, hDevice->GetIPCount());
}

TEST_F(DeviceLogin, LogoutDuringASlowRefreshEndsTheRefresh)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    // Set only after the login, which would otherwise be slowed as well. The delay leaves time for
    // the logout to fall inside the refresh.
    OrbNetSim::SetLatency("ORBNET_GetDVRConfig", 150);
    // Starts as true, so a false after the join must have come from RefreshDevice.
    bool bRefreshed = true;
    std::thread refresher([&] { bRefreshed = hDevice->RefreshDevice(); });
    ASSERT_TRUE(DeviceTest::WaitFor([] { return OrbNetSim::CountCalls("ORBNET_GetDVRConfig", 1062) > 0; }));
    hDevice->Logout(); // runs while the refresh waits for the device
    refresher.join();
    EXPECT_FALSE(bRefreshed);
    EXPECT_FALSE(hDevice->IsLogin());
    // The refresh that was under way must not switch channels on again after the logout disabled
    // them.
    for (const CHandle<CChannel>& h : Channels(hDevice))
        EXPECT_FALSE(h->IsEnabled());

    // Deleting a device waits for a refresh that is still running.
    OrbNetSim::SetLatency("ORBNET_GetDVRConfig", 0);
    ASSERT_TRUE(hDevice->Login());
    OrbNetSim::SetLatency("ORBNET_GetDVRConfig", 150);
    // Drops the configuration calls made by the login, so that the wait below is met only by a
    // call of the new refresh.
    OrbNetSim::ClearJournal();
    std::thread refresher2([&] { hDevice->RefreshDevice(); });
    ASSERT_TRUE(DeviceTest::WaitFor([] { return OrbNetSim::CountCalls("ORBNET_GetDVRConfig", 1062) > 0; }));
    // Delete gets a copy, so an empty hDevice afterwards shows that the device itself is gone and
    // not just that the argument was reset.
    CHandle<CDevice> hCopy = hDevice;
    Mgr().Delete(hCopy);
    refresher2.join();
    EXPECT_TRUE(hDevice.IsEmpty());
    OrbNetSim::SetLatency("ORBNET_GetDVRConfig", 0);
}

TEST_F(DeviceLogin, ClockAndWorkState)
{
    CHandle<CDevice> hDevice = AddRecA();
    ORBNET_CHANNELSTATE_V30 struState;
    EXPECT_FALSE(hDevice->CheckTime());
    EXPECT_FALSE(hDevice->GetWorkState(struState, hDevice->GetChannel(0)));
    ASSERT_TRUE(hDevice->Login());
    ASSERT_TRUE(hDevice->CheckTime());
    int64_t llClock = 0;
    ASSERT_TRUE(OrbNetSim::GetDeviceClock("REC-A", &llClock));
    // The recorder's clock may differ from the local one by up to five seconds, which allows for
    // the time between setting and reading it.
    EXPECT_LE(std::llabs(llClock - static_cast<int64_t>(std::time(nullptr))), 5);
    EXPECT_TRUE(hDevice->GetWorkState(struState, hDevice->GetChannel(1)));
    EXPECT_FALSE(hDevice->GetWorkState(struState, hDevice->GetChannel(6))); // zero channel

    // CheckTime sets the clock through this call, so the injected failure must appear both as its
    // result and as the last error.
    OrbNetSim::FailCall("ORBNET_SetDVRConfig", 1, ORBNET_NOSUPPORT);
    EXPECT_FALSE(hDevice->CheckTime());
    EXPECT_EQ(Lib(ORBNET_NOSUPPORT), hDevice->GetLastErrorCode());
}

TEST_F(DeviceLogin, ModifyRulesPerAddressMode)
{
    CHandle<CDevice> hA = AddRecA();
    CHandle<CDevice> hB = AddHybrid();
    // The two refused calls differ from the accepted one in the name or the address, which the
    // hybrid device already uses.
    EXPECT_FALSE(hA->ModifyInIPMode("hybrid", "127.0.0.1", 8000, "admin", "", ""));
    EXPECT_FALSE(hA->ModifyInIPMode("a", "192.0.2.20", 8000, "admin", "", ""));
    EXPECT_TRUE(hA->ModifyInIPMode("a", "127.0.0.1", 8000, "admin", "", "239.0.0.1"));
    EXPECT_STREQ("239.0.0.1", StoredDevice(hA->GetLSH()).MulticastAddr);
    ASSERT_TRUE(hB->Login());
    EXPECT_FALSE(hB->ModifyInCommonDomainMode("b", "localhost", 8000, "admin", "pw-h", ""));
    // Differs from the accepted call below only in the mode number, 1 instead of 2.
    EXPECT_FALSE(hB->ModifyInPrivateDomainMode("b", "admin", "pw-h", "192.0.2.100", 7071, "hyb", 1, ""));
    EXPECT_TRUE(hB->ModifyInPrivateDomainMode("b", "admin", "pw-h", "192.0.2.100", 7071, "hyb", 2, ""));
    // Changing to the IP server mode empties the stored address; a later login fills it from the
    // server's answer.
    EXPECT_STREQ("", StoredDevice(hB->GetLSH()).Address);
    EXPECT_TRUE(hB->ModifyInVXMode("b2", "admin", "pw-h", "HYB-1"));
    EXPECT_EQ(LoginType::CloudAccount, StoredDevice(hB->GetLSH()).LoginType);
    // The name belongs to the first device, and the check for it holds in this mode too.
    EXPECT_FALSE(hB->ModifyInVXMode("a", "admin", "pw-h", "HYB-1"));
}

} // namespace
