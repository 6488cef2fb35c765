// Arming: guards, the armed-source table, channels following logins, the
// error callback, restart, and re-arming by the background login pass.
#include <gtest/gtest.h>

#include "AlarmTestSupport.h"
#include "module/Alarm/Core/AlarmMgr.h"
#include "module/ExceptionMgr/ExceptionMgr.h"
#include "module/InfoMgr/DataProcess/AlarmGuardDataProcess.h"
#include "module/InfoMgr/DeviceMgr/LoginDevice.h"
#include "module/InfoMgr/DeviceMgr/test_device_fixture.h"
#include "module/LogCapture.h"
#include "platform/orbnet/OrbNetAlarm.h"
#include "platform/orbnet/OrbNetSimAlarm.h"

using namespace Corvane;
using namespace AlarmTest;

namespace {

// Drives CAlarmMgr against the simulated device library and compares three views of an armed
// source: the guard handle, the rows of the guard table and the open alarm channels. Tests arm a
// device or NVR with OnGuard, change its login or link, and read the library calls back from the
// journal in order. CGuardStates records the guard states it is notified of, and Errors collects
// the texts of the error callback. The managers are singletons, so the fixture resets them after
// each test.
template <class G>
class CGuardStates : public CObserver
{
public:
    // Registers with the link behind the handle and not with the guard, so the observer can also
    // be told when the guard is taken out of the link.
    explicit CGuardStates(const CHandle<G>& h) : m_h(h) { RegisterWith(m_h.GetLink()); }
    ~CGuardStates() override { UnregisterWith(m_h.GetLink()); }
    // Records -1 for an emptied handle, because there is no guard left whose state could be read.
    void Update() override { m_vec.push_back(m_h.IsEmpty() ? -1 : static_cast<int>(m_h->GetState())); }
    std::vector<int> m_vec;

private:
    CHandle<G> m_h;
};

struct Errors {
    std::vector<std::string> texts;
    // The Errors object given at registration comes back through p, which lets the function stay
    // static and fit a plain function pointer.
    static void Take(const std::string& s, void* p) { static_cast<Errors*>(p)->texts.push_back(s); }
};

// (call, ok) of the alarm-channel and logout calls, in order.
std::vector<std::string> ChannelCalls(const std::string& strSerial)
{
    std::vector<std::string> out;
    for (const auto& e : OrbNetSim::Journal()) {
        // Logout stays in the list so that a test can check that the channel closes before the
        // login ends.
        if (e.call != "ORBNET_SetupAlarmChan_V30" && e.call != "ORBNET_CloseAlarmChan_V30" &&
            e.call != "ORBNET_Logout_V30")
            continue;
        if (e.serial != strSerial)
            continue;
        // Cuts the seven characters of ORBNET_ and marks a failure: a failed
        // ORBNET_SetupAlarmChan_V30 becomes SetupAlarmChan_V30! and a successful one has no mark.
        out.push_back(e.call.substr(7) + (e.ok ? "" : "!"));
    }
    return out;
}

class AlarmMgrTest : public DeviceTest::Fixture
{
protected:
    void TearDown() override
    {
        // The callback goes first: it points at an Errors object local to the test body, which no
        // longer exists when TearDown runs.
        Alarms().SetGuardErrorMsgCallBack(nullptr, nullptr);
        Alarms().UninitAlarmMgr();
        CAlarmCenter::Instance()->ClearAlarms();
        DeviceTest::Fixture::TearDown();
    }
    static CAlarmMgr& Alarms() { return *CAlarmMgr::Instance(); }
    // Reads the table itself, not the manager's memory. A pair holds the device id and the NVR id,
    // with -1 for the one that does not apply, so an armed device gives {id, -1}.
    static std::vector<std::pair<int, int>> Rows()
    {
        std::vector<tagAlarmGuardData> vec;
        CAlarmGuardDataProcess::Select(vec);
        std::vector<std::pair<int, int>> out;
        for (const auto& r : vec) {
            EXPECT_EQ(-1, r.DecoderLSH);
            out.emplace_back(r.DeviceLSH, r.NVRLSH);
        }
        return out;
    }
    static int Lsh(const CHandle<CDevice>& h) { return static_cast<int>(h->GetLSH()); }
};

TEST_F(AlarmMgrTest, ArmingTwiceGivesOneRowAndOneChannel)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    // Forgets the calls made so far, so the single SetupAlarmChan_V30 expected below can only come
    // from the arming.
    OrbNetSim::ClearJournal();
    CHandle<CDeviceGuard> hGuard = Alarms().OnGuard(hDevice);
    ASSERT_FALSE(hGuard.IsEmpty());
    EXPECT_EQ(1, OrbNetSim::OpenAlarmChannels("REC-A"));
    EXPECT_GE(hGuard->GetAlarmHandle(), 0);
    // Registered after the first arming, so it records just what the second OnGuard causes.
    CGuardStates<CDeviceGuard> states(hGuard);
    CHandle<CDeviceGuard> hAgain = Alarms().OnGuard(hDevice);
    EXPECT_TRUE(hAgain == hGuard);
    EXPECT_TRUE(Alarms().FindGuard(hDevice) == hGuard);
    EXPECT_TRUE(Alarms().IsOnGuard(hDevice));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{Lsh(hDevice), -1}}), Rows());
    EXPECT_EQ(std::vector<std::string>{"SetupAlarmChan_V30"}, ChannelCalls("REC-A"));
    EXPECT_EQ(1, OrbNetSim::OpenAlarmChannels("REC-A"));
    EXPECT_TRUE(states.m_vec.empty()); // nothing new opened
    // An empty device handle gives an empty guard and adds no row, so the count below stays at
    // one.
    EXPECT_TRUE(Alarms().OnGuard(CHandle<CDevice>()).IsEmpty());
    EXPECT_EQ(1u, Rows().size());
}

TEST_F(AlarmMgrTest, ArmingOfflineOpensAtLoginAndLogoutClosesFirst)
{
    Errors errors;
    Alarms().SetGuardErrorMsgCallBack(&Errors::Take, &errors);
    CHandle<CDevice> hDevice = AddRecA();
    CHandle<CDeviceGuard> hGuard = Alarms().OnGuard(hDevice);
    ASSERT_FALSE(hGuard.IsEmpty());
    EXPECT_EQ(1u, Rows().size());
    // Arming a logged-out device is no failure: the guard and its row exist, the alarm handle is
    // -1 and the error callback stays silent.
    EXPECT_EQ(-1, hGuard->GetAlarmHandle());
    EXPECT_TRUE(errors.texts.empty());
    CGuardStates<CDeviceGuard> states(hGuard);
    OrbNetSim::ClearJournal();

    ASSERT_TRUE(hDevice->Login());
    EXPECT_EQ(1, OrbNetSim::OpenAlarmChannels("REC-A"));
    hDevice->Logout();
    EXPECT_EQ(0, OrbNetSim::OpenAlarmChannels("REC-A"));
    // The channel is closed before the login goes.
    EXPECT_EQ((std::vector<std::string>{"SetupAlarmChan_V30", "CloseAlarmChan_V30", "Logout_V30"}),
              ChannelCalls("REC-A"));
    // State 1 comes from the login that opened the channel and 2 from the logout that closed it;
    // the list is checked before the second login.
    EXPECT_EQ((std::vector<int>{1, 2}), states.m_vec);
    ASSERT_TRUE(hDevice->Login());
    EXPECT_EQ(1, OrbNetSim::OpenAlarmChannels("REC-A"));
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(AlarmMgrTest, FailureIsReportedOnceAndRetriedAtTheNextLogin)
{
    Errors errors;
    Alarms().SetGuardErrorMsgCallBack(&Errors::Take, &errors);
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    // Just one call is made to fail, so the opening at the next login goes through.
    OrbNetSim::FailCall("ORBNET_SetupAlarmChan_V30", 1, ORBNET_OPERATION_FAILED);
    CHandle<CDeviceGuard> hGuard = Alarms().OnGuard(hDevice);
    ASSERT_FALSE(hGuard.IsEmpty());
    // The text carries the device name and the library's error number, which is 29 for
    // ORBNET_OPERATION_FAILED.
    EXPECT_EQ(std::vector<std::string>{"Failed to setup alarm, device name: rec-a, error code: 29."}, errors.texts);
    EXPECT_EQ(1u, Rows().size()); // the guard and its row stay
    EXPECT_TRUE(Alarms().IsOnGuard(hDevice));
    hDevice->Logout();
    ASSERT_TRUE(hDevice->Login());
    EXPECT_EQ(1, OrbNetSim::OpenAlarmChannels("REC-A"));
    // Still one text, as the successful opening reports nothing.
    EXPECT_EQ(1u, errors.texts.size());

    // Without a callback the failure is only logged.
    Alarms().SetGuardErrorMsgCallBack(nullptr, nullptr);
    CLogCapture log;
    // The channel is open at this point, so the device has to log out before a login can try to
    // open it again.
    hDevice->Logout();
    OrbNetSim::FailCall("ORBNET_SetupAlarmChan_V30", 1, ORBNET_OPERATION_FAILED);
    ASSERT_TRUE(hDevice->Login());
    EXPECT_EQ(1, CLogCapture::Count(log.Text(), "[qz][CDeviceGuard::OnGuard]Failed to setup alarm, device name: rec-a"));
    EXPECT_EQ(1u, errors.texts.size());
}

TEST_F(AlarmMgrTest, DisarmDeletesTheRowClosesTheChannelAndEmptiesEveryCopy)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    CHandle<CDeviceGuard> hGuard = Alarms().OnGuard(hDevice);
    // A copy taken before the disarming shows that copies share one link: DelGuard empties it for
    // both.
    CHandle<CDeviceGuard> hCopy = hGuard;
    std::vector<int> closed;
    {
        // The inner scope unregisters the observer before the handles are checked, so its states
        // are copied out first.
        CGuardStates<CDeviceGuard> states(hGuard);
        Alarms().DelGuard(hDevice);
        closed = states.m_vec;
    }
    EXPECT_TRUE(hCopy.IsEmpty());
    EXPECT_TRUE(hGuard.IsEmpty());
    EXPECT_FALSE(Alarms().IsOnGuard(hDevice));
    EXPECT_TRUE(Alarms().FindGuard(hDevice).IsEmpty());
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(0, OrbNetSim::OpenAlarmChannels("REC-A"));
    EXPECT_FALSE(closed.empty());
    Alarms().DelGuard(hDevice); // not armed: nothing
    // A later login opens nothing.
    hDevice->Logout();
    ASSERT_TRUE(hDevice->Login());
    EXPECT_EQ(0, OrbNetSim::OpenAlarmChannels("REC-A"));
}

TEST_F(AlarmMgrTest, RestartReArmsEveryStoredSource)
{
    CHandle<CDevice> hDevice = AddRecA();
    CHandle<CNVR> hNVR = CSingleton<CNVRMgr>::Instance()->CreateNVRByIP("nvr", "192.0.2.30", 8000, "admin", "pw-n");
    ASSERT_TRUE(hDevice->Login());
    ASSERT_TRUE(hNVR->Login());
    Alarms().OnGuard(hDevice);
    Alarms().OnGuard(hNVR);
    tagAlarmGuardData stale;
    stale.DeviceLSH = 4242; // a removed device
    // Written straight into the table, this row names a device that does not exist. The next start
    // must arm nothing for it, yet leave it in place.
    CAlarmGuardDataProcess::InsertInto(stale);
    EXPECT_EQ(1, OrbNetSim::OpenAlarmChannels("NVR-X"));

    // Shutting down drops the guards and closes the channels but keeps the rows, which is what
    // lets InitAlarmMgr arm the same sources again.
    Alarms().UninitAlarmMgr();
    EXPECT_FALSE(Alarms().IsOnGuard(hDevice));
    EXPECT_FALSE(Alarms().IsOnGuard(hNVR));
    EXPECT_EQ(0, OrbNetSim::OpenAlarmChannels());
    EXPECT_EQ(3u, Rows().size());

    Alarms().InitAlarmMgr();
    EXPECT_TRUE(Alarms().IsOnGuard(hDevice));
    EXPECT_TRUE(Alarms().IsOnGuard(hNVR));
    EXPECT_EQ(1, OrbNetSim::OpenAlarmChannels("REC-A"));
    EXPECT_EQ(1, OrbNetSim::OpenAlarmChannels("NVR-X"));
    // Three rows but two channels: the stale row opened nothing.
    EXPECT_EQ(2, OrbNetSim::OpenAlarmChannels());
    EXPECT_EQ(3u, Rows().size()); // no row written at start

    // The NVR's channel follows its login too, and its row is its own kind.
    hNVR->Logout();
    EXPECT_EQ(0, OrbNetSim::OpenAlarmChannels("NVR-X"));
    Alarms().DelGuard(hNVR);
    // Of the three rows the NVR's own is gone, leaving the device's row and the stale one.
    EXPECT_EQ(2u, Rows().size());
}

TEST_F(AlarmMgrTest, LinkBreakThenTheLoginPassReArmsThroughTheGuard)
{
    CHandle<CDevice> hDevice = AddRecA();
    // Armed while logged out, so the first channel can open only after the worker has logged the
    // device in.
    Alarms().OnGuard(hDevice);
    CExceptionMgr& exceptions = *CSingleton<CExceptionMgr>::Instance();
    ASSERT_TRUE(exceptions.InitExceptionMgr());
    CLoginDevice::Periods periods;
    // Short waits let several login passes run within the test; a further pass is needed after the
    // failed opening below.
    periods.uiFirstWaitMs = 10;
    periods.uiPollMs = 10;
    periods.uiPauseMs = 30;
    CLoginDevice worker(periods);
    ASSERT_TRUE(worker.LoginAll(CLoginDevice::DVR));
    ASSERT_TRUE(DeviceTest::WaitFor([&] { return OrbNetSim::OpenAlarmChannels("REC-A") == 1; }));

    // The device goes away: the link-break report logs it out and the
    // guard closes its channel first.
    const int logouts = OrbNetSim::CountCalls("ORBNET_Logout_V30");
    ASSERT_TRUE(OrbNetSim::SetDeviceOnline("REC-A", false));
    // The device reads as logged out before its logout call has gone out:
    // wait for the call too, or it lands in the journal cleared below.
    ASSERT_TRUE(DeviceTest::WaitFor(
        [&] { return !hDevice->IsLogin() && OrbNetSim::CountCalls("ORBNET_Logout_V30") > logouts; }));
    // Back again, the pass logs in; the first opening fails and the guard
    // is renewed by a later pass over the logged-in device.
    OrbNetSim::ClearJournal();
    // Set up before the device is back online, otherwise the worker could open the channel before
    // the failure is in place.
    OrbNetSim::FailCall("ORBNET_SetupAlarmChan_V30", 1, ORBNET_NETWORK_FAIL_CONNECT);
    ASSERT_TRUE(OrbNetSim::SetDeviceOnline("REC-A", true));
    ASSERT_TRUE(DeviceTest::WaitFor([&] { return OrbNetSim::OpenAlarmChannels("REC-A") == 1; }));
    worker.StopLoginAll();
    const std::vector<std::string> calls = ChannelCalls("REC-A");
    // Stops the test if there are fewer than two entries, because the next checks index the first
    // two.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ("SetupAlarmChan_V30!", calls[0]);
    EXPECT_EQ("SetupAlarmChan_V30", calls[1]);
    EXPECT_TRUE(hDevice->IsLogin());
    // The exception manager is a singleton started by this test alone, so it is stopped here and
    // not in the fixture's teardown.
    EXPECT_TRUE(exceptions.UninitExceptionMgr());
}

TEST_F(AlarmMgrTest, ArmedDeviceAlarmsReachTheListenersEndToEnd)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    Alarms().OnGuard(hDevice);
    Alarms().InitAlarmMgr();
    CRecorder rec;
    Alarms().RegisterListener(&rec);
    const std::vector<uint8_t> disk = OrbNetSim::AlarmV30(1, 0, {}, {}, {1});
    OrbNetSim::RaiseAlarm("REC-A", ORBNET_COMM_ALARM_V30, disk.data(), 268);
    ASSERT_TRUE(DeviceTest::WaitFor([&] { return rec.Events().size() == 1; }));
    // The line reads kind 1, the device id, -1 for no channel, then the details. Disk index 1 in
    // the message comes out as HDD2, since the text counts from one.
    EXPECT_EQ("+1:" + std::to_string(hDevice->GetLSH()) + ":-1:rec-a HDD2", rec.Events()[0]);
    Alarms().ClearAlarms();
    // Read without waiting, so ClearAlarms has to notify the listeners before it returns.
    EXPECT_EQ(2u, rec.Events().size());
    // The recorder is a local object and must leave the listener list before it goes out of scope.
    Alarms().UnregisterListener(&rec);
}

} // namespace
