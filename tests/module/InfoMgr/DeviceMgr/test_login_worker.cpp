#include "test_device_fixture.h"

#include "module/InfoMgr/DeviceMgr/LoginDevice.h"

using namespace Corvane;

namespace {

class LoginWorker : public DeviceTest::Fixture
{
protected:
    static CLoginDevice::Periods Short()
    {
        CLoginDevice::Periods periods;
        periods.uiFirstWaitMs = 20;
        periods.uiPollMs = 10;
        periods.uiPauseMs = 50;
        return periods;
    }
    CNVRMgr& NVRs() { return *CSingleton<CNVRMgr>::Instance(); }
};

TEST_F(LoginWorker, PassesLogInRefreshAndRetry)
{
    CHandle<CDevice> hA = AddRecA();
    CHandle<CDevice> hB = AddHybrid();
    CHandle<CDevice> hBad = Mgr().CreateDeviceByIP("bad", "192.0.2.40", 8000, "admin", "wrong", "");
    CHandle<CNVR> hNVR = NVRs().CreateNVRByIP("nvr", "192.0.2.30", 8000, "admin", "pw-n");

    CLoginAllDevice all(Short());
    all.LoginAll();
    ASSERT_EQ(3u, all.Workers().size());
    for (CLoginDevice* pWorker : all.Workers())
        EXPECT_TRUE(pWorker->IsRunning());
    EXPECT_EQ("DVR", all.Workers()[0]->ThreadType());
    EXPECT_EQ("Decoder", all.Workers()[2]->ThreadType());
    EXPECT_EQ(0, all.Workers()[2]->GetDeviceNum());

    ASSERT_TRUE(DeviceTest::WaitFor([&] { return hA->IsLogin() && hB->IsLogin() && hNVR->IsLogin(); }));
    EXPECT_FALSE(hBad->IsLogin());

    // A logged-in device is refreshed by the next passes.
    ASSERT_TRUE(OrbNetSim::SetIpChannelOnline("REC-A", 1, true));
    ASSERT_TRUE(DeviceTest::WaitFor([&] { return hA->GetChannel(5)->IsEnabled(); }));

    // A failed device is tried again, pass after pass.
    ASSERT_TRUE(hBad->ModifyInIPMode("bad", "192.0.2.40", 8000, "admin", "pw-c", ""));
    ASSERT_TRUE(DeviceTest::WaitFor([&] { return hBad->IsLogin(); }));
    // Passes go on whatever the machine's load: wait for them, do not race them.
    EXPECT_TRUE(DeviceTest::WaitFor([&] { return all.Workers()[0]->GetFinishedPasses() >= 2u; }));
    EXPECT_TRUE(DeviceTest::WaitFor([&] { return all.Workers()[2]->GetFinishedPasses() >= 1u; }));

    all.StopAll();
    EXPECT_TRUE(all.Workers().empty());
}

TEST_F(LoginWorker, StopWaitsForVisitsInProgressAndSkipsQueuedOnes)
{
    for (int i = 0; i < 6; ++i)
        Mgr().CreateDeviceByIP("dev" + std::to_string(i), "192.0.2.99", static_cast<unsigned short>(9000 + i),
                               "admin", "x", "");
    OrbNetSim::SetLatency("ORBNET_Login_V30", 200);
    CLoginDevice worker(Short());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(worker.LoginAll(CLoginDevice::DVR)); // the first pass queues all six at once
    worker.StopLoginAll();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(worker.IsRunning());
    // At most the three visits that had started ran; the queued ones were
    // skipped, so the stop did not wait for six slow logins.
    EXPECT_LE(OrbNetSim::CountCalls("ORBNET_Login_V30"), 3);
    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
    worker.StopLoginAll(); // not running: nothing to do
}

TEST_F(LoginWorker, DeviceDeletedBeforeItsVisitIsSkipped)
{
    CHandle<CDevice> hA = AddRecA();
    CLoginDevice worker(Short());
    EXPECT_FALSE(worker.IsEmpty(0));
    EXPECT_TRUE(worker.IsEmpty(1));
    Mgr().Delete(hA);
    worker.Login(0); // index past the end: nothing
    EXPECT_TRUE(worker.IsEmpty(0));
    CLoginDevice nvrWorker(Short());
    ASSERT_TRUE(nvrWorker.LoginAll(CLoginDevice::NVR));
    EXPECT_EQ(0, nvrWorker.GetDeviceNum());
    nvrWorker.StopLoginAll();
}

} // namespace
