// The dispatcher with the real device and NVR managers: a link break
// reported by the simulated device library logs the device out, and its
// observers see it go offline.
#include "module/ExceptionMgr/ExceptionMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "support/TempDb.h"

using namespace Corvane;

namespace {

// Holds one recorder and one NVR. The addresses, ports and logins here must match the arguments of
// the two create calls in the test, and the serials are the names that BreakLinks takes.
const char kSite[] = R"({"devices": [
  {"serial": "EXR-1", "typeCode": 2201, "address": "192.0.2.81", "port": 8000,
   "user": "admin", "password": "pw-r", "analog": 2},
  {"serial": "EXR-N", "kind": "nvr", "typeCode": 202, "address": "192.0.2.82", "port": 8000,
   "user": "admin", "password": "pw-n", "ip": 2}]})";

// Records the device state at each notification, with -1 for an empty handle. It registers on
// construction and unregisters on destruction through its own copy of the handle, so the handle
// stays a member for the observer's whole life.
class CDeviceStates : public CObserver
{
public:
    explicit CDeviceStates(const CHandle<CDevice>& h) : m_h(h) { RegisterWith(m_h.GetLink()); }
    ~CDeviceStates() override { UnregisterWith(m_h.GetLink()); }
    void Update() override { m_vecStates.push_back(m_h.IsEmpty() ? -1 : static_cast<int>(m_h->GetState())); }
    std::vector<int> m_vecStates;

private:
    CHandle<CDevice> m_h;
};

// Polls every 5 ms for up to five seconds. The condition is evaluated once more at the end, so one
// that turns true right at the deadline still counts as success.
bool WaitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

} // namespace

TEST(ExceptionMgrRealTest, BrokenLinksLogDevicesAndNVRsOut)
{
    TempDb db;
    ASSERT_TRUE(ORBNET_Init());
    std::string strError;
    ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &strError)) << strError;
    CNVRMgr& nvrs = *CSingleton<CNVRMgr>::Instance();
    CDeviceMgr& devices = *CSingleton<CDeviceMgr>::Instance();
    nvrs.InitNVRMgr();
    devices.InitDeviceMgr();

    CHandle<CDevice> hDevice = devices.CreateDeviceByIP("Gate recorder", "192.0.2.81", 8000, "admin", "pw-r", "");
    CHandle<CNVR> hNVR = nvrs.CreateNVRByIP("Store", "192.0.2.82", 8000, "admin", "pw-n");
    ASSERT_FALSE(hDevice.IsEmpty());
    ASSERT_FALSE(hNVR.IsEmpty());
    ASSERT_TRUE(hDevice->Login());
    ASSERT_TRUE(hNVR->Login());

    CExceptionMgr& mgr = *CSingleton<CExceptionMgr>::Instance();
    ASSERT_TRUE(mgr.InitExceptionMgr());
    {
        // The inner block ends the observer's life before the second link break and the manager
        // shutdown.
        CDeviceStates states(hDevice);
        ASSERT_TRUE(OrbNetSim::BreakLinks("EXR-1"));
        // The break is handled asynchronously, so the test waits for both the dropped login and an
        // empty pending count before it compares the recorded states.
        ASSERT_TRUE(WaitFor([&] { return !hDevice->IsLogin() && mgr.GetPendingCount() == 0; }));
        EXPECT_EQ(states.m_vecStates, (std::vector<int>{CObservableDevice::StateLoggingOut,
                                                         CObservableDevice::StateLoggedOut}));
    }
    EXPECT_EQ(hDevice->GetUserID(), -1);

    ASSERT_TRUE(OrbNetSim::BreakLinks("EXR-N"));
    ASSERT_TRUE(WaitFor([&] { return !hNVR->IsLogin() && mgr.GetPendingCount() == 0; }));
    EXPECT_TRUE(mgr.UninitExceptionMgr());

    // Shutdown runs backwards: the dispatcher has already stopped, then the devices go, then the
    // NVRs, and the device library is cleaned up last.
    devices.UninitDeviceMgr();
    nvrs.UninitNVRMgr();
    ORBNET_Cleanup();
}
