// The dispatcher against test doubles of the device and NVR managers and of
// the voice talk (tests/module/ExceptionMgr/fakes), with the simulated
// device library delivering the reports.
#include "module/ExceptionMgr/ExceptionMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/LogCapture.h"
#include "module/PreviewEx/VoiceIntercom.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"

using namespace Corvane;

namespace {

// Checks how reports of a broken link turn into logouts. A report enters through the static
// ExceptionCallBack, sent by the simulated library or by a test, waits in a queue and is taken up
// by the worker, which searches the devices first and then the NVRs. Voice reports bypass the
// queue. InitExceptionMgr starts the worker and UninitExceptionMgr ends it. The fake managers are
// singletons that refer to objects on the test's stack, so a test that adds objects clears them
// before it returns.
const char kSite[] = R"({"devices": [
  {"serial": "EXC-CAM-1", "name": "Cam", "typeCode": 30, "addresses": ["10.77.0.1"], "port": 8000,
   "user": "admin", "password": "pw12345", "analog": 1}]})";

bool WaitFor(const std::function<bool()>& done, int nMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
    // The condition is tried before the clock, so one that already holds returns without a sleep.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class ExceptionMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ORBNET_Init());
        std::string strError;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &strError)) << strError;
        m_pDevices = CSingleton<CDeviceMgr>::Instance();
        m_pNVRs = CSingleton<CNVRMgr>::Instance();
        m_pVoice = CSingleton<CVoiceIntercom>::Instance();
        // The singletons outlive a test, so entries, counters and recorded stops from an earlier
        // one would otherwise be seen here.
        m_pDevices->Clear();
        m_pNVRs->Clear();
        m_pVoice->Clear();
        m_pMgr.reset(new CExceptionMgr);
    }
    void TearDown() override
    {
        // The manager goes before the lists that its worker searches are emptied.
        m_pMgr.reset();
        m_pDevices->Clear();
        m_pNVRs->Clear();
        ORBNET_Cleanup();
    }
    void Report(uint32_t dwType, int lUserID)
    {
        // Enters the same way as a report from the library, with the manager passed as the user
        // pointer.
        CExceptionMgr::ExceptionCallBack(dwType, lUserID, 0, m_pMgr.get());
    }

    CDeviceMgr* m_pDevices = nullptr;
    CNVRMgr* m_pNVRs = nullptr;
    CVoiceIntercom* m_pVoice = nullptr;
    std::unique_ptr<CExceptionMgr> m_pMgr;
};

} // namespace

TEST_F(ExceptionMgrTest, BrokenLinkFromLibraryLogsTheDeviceOutOnce)
{
    ORBNET_DEVICEINFO_V30 struInfo = {};
    const int lUserID = ORBNET_Login_V30("10.77.0.1", 8000, "admin", "pw12345", &struInfo);
    ASSERT_GE(lUserID, 0);
    // Takes the id of the real login, so the report sent by the library leads to this device.
    CDevice device("Front gate", lUserID);
    m_pDevices->Add(&device);

    CLogCapture log;
    ASSERT_TRUE(m_pMgr->InitExceptionMgr());
    ASSERT_TRUE(OrbNetSim::BreakLinks("EXC-CAM-1"));
    // Both conditions are needed: the pending count is also zero before the report has arrived.
    ASSERT_TRUE(WaitFor([&] { return device.m_nLogouts == 1 && m_pMgr->GetPendingCount() == 0; }));
    EXPECT_TRUE(m_pMgr->UninitExceptionMgr());

    // The callback is gone: a later break reaches nobody.
    ORBNET_Login_V30("10.77.0.1", 8000, "admin", "pw12345", &struInfo);
    OrbNetSim::BreakLinks("EXC-CAM-1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_pMgr->GetPendingCount(), 0u);

    const std::string strLog = log.Text();
    EXPECT_EQ(device.m_nLogouts, 1);
    EXPECT_EQ(CLogCapture::Count(strLog, "Receive EXCEPTION_EXCHANGE exception, device name [Front gate]"), 1);
    EXPECT_EQ(CLogCapture::Count(strLog, "[qz][CExceptionMgr::InitInstance]\xbf\xaa\xca\xbc\xcf\xdf\xb3\xcc"), 1);
    EXPECT_EQ(CLogCapture::Count(strLog, "[qz][CExceptionMgr::ExitInstance]\xbd\xe1\xca\xf8\xcf\xdf\xb3\xcc"), 1);
    m_pDevices->Clear();
}

TEST_F(ExceptionMgrTest, LoginOfNoDeviceFallsBackToNVRs)
{
    CDevice device("Other", 11);
    CNVR nvr("Storage A", 12);
    m_pDevices->Add(&device);
    m_pNVRs->Add(&nvr);
    CLogCapture log;
    ASSERT_TRUE(m_pMgr->InitExceptionMgr());
    // The device has id 11, so the search for 12 fails there and goes on to the NVRs.
    Report(CExceptionMgr::EXCEPTION_EXCHANGE, 12);
    ASSERT_TRUE(WaitFor([&] { return nvr.m_nLogouts == 1 && m_pMgr->GetPendingCount() == 0; }));
    m_pMgr->UninitExceptionMgr();
    EXPECT_EQ(device.m_nLogouts, 0);
    // The log line for an NVR says recvane name where the one for a device says device name, which
    // tells the two branches apart.
    EXPECT_EQ(CLogCapture::Count(log.Text(), "Receive EXCEPTION_EXCHANGE exception, recvane name [Storage A]"), 1);
    m_pDevices->Clear();
    m_pNVRs->Clear();
}

TEST_F(ExceptionMgrTest, DeviceWinsOverNVRWithTheSameLogin)
{
    CDevice device("Cam", 5);
    CNVR nvr("Storage", 5);
    m_pDevices->Add(&device);
    m_pNVRs->Add(&nvr);
    ASSERT_TRUE(m_pMgr->InitExceptionMgr());
    Report(CExceptionMgr::EXCEPTION_EXCHANGE, 5);
    ASSERT_TRUE(WaitFor([&] { return m_pMgr->GetPendingCount() == 0 && device.m_nLogouts == 1; }));
    m_pMgr->UninitExceptionMgr();
    EXPECT_EQ(nvr.m_nLogouts, 0);
    // The count of zero shows that the NVRs are not even searched once a device matches.
    EXPECT_EQ(m_pNVRs->m_nSearches, 0);
    m_pDevices->Clear();
    m_pNVRs->Clear();
}

TEST_F(ExceptionMgrTest, UnknownLoginIsDroppedSilently)
{
    CDevice device("Cam", 1);
    m_pDevices->Add(&device);
    CLogCapture log;
    ASSERT_TRUE(m_pMgr->InitExceptionMgr());
    Report(CExceptionMgr::EXCEPTION_EXCHANGE, 99);
    // There is no logout to wait for, so the NVR search serves as the sign that the worker took
    // the report and did not just leave the queue empty.
    ASSERT_TRUE(WaitFor([&] { return m_pMgr->GetPendingCount() == 0 && m_pNVRs->m_nSearches == 1; }));
    m_pMgr->UninitExceptionMgr();
    EXPECT_EQ(device.m_nLogouts, 0);
    const std::string strLog = log.Text();
    EXPECT_EQ(CLogCapture::Count(strLog, "EXCEPTION_EXCHANGE"), 0);
    m_pDevices->Clear();
}

TEST_F(ExceptionMgrTest, HandleErrorIsLoggedAndTheNVRsAreSearched)
{
    CNVR nvr("Storage B", 21);
    m_pNVRs->Add(&nvr);
    // Makes the device search throw; Clear resets the flag, so it does not reach the next test.
    m_pDevices->m_bBrokenHandle = true;
    CLogCapture log;
    ASSERT_TRUE(m_pMgr->InitExceptionMgr());
    Report(CExceptionMgr::EXCEPTION_EXCHANGE, 21);
    ASSERT_TRUE(WaitFor([&] { return nvr.m_nLogouts == 1 && m_pMgr->GetPendingCount() == 0; }));
    m_pMgr->UninitExceptionMgr();
    const std::string strLog = log.Text();
    EXPECT_EQ(CLogCapture::Count(strLog, "[ERR] [qz][CExceptionMgr::Run]CHandleException after receive "
                                         "EXCEPTION_EXCHANGE exception, Device is not existed, msg: [empty Handle "
                                         "cannot be dereferenced]"),
              1);
    // The exception ends just the device search: the same report still reaches the NVR with id 21.
    EXPECT_EQ(CLogCapture::Count(strLog, "recvane name [Storage B]"), 1);
    m_pNVRs->Clear();
}

TEST_F(ExceptionMgrTest, RepeatedReportsLogOutOnce)
{
    CDevice device("Cam", 7);
    m_pDevices->Add(&device);
    // Queued before the worker runs, so one pass sees all three.
    Report(CExceptionMgr::EXCEPTION_EXCHANGE, 7);
    Report(CExceptionMgr::EXCEPTION_EXCHANGE, 7);
    Report(CExceptionMgr::EXCEPTION_EXCHANGE, 7);
    // Reports are accepted before the worker is started and wait in the queue.
    EXPECT_EQ(m_pMgr->GetPendingCount(), 3u);
    ASSERT_TRUE(m_pMgr->InitExceptionMgr());
    ASSERT_TRUE(WaitFor([&] { return m_pMgr->GetPendingCount() == 0; }));
    m_pMgr->UninitExceptionMgr();
    // The first report logs the device out and sets its id to -1, so the other two search for 7
    // and find nothing.
    EXPECT_EQ(device.m_nLogouts, 1) << "the logout reset the login id";
    m_pDevices->Clear();
}

TEST_F(ExceptionMgrTest, VoiceBreakStopsTheTalkAtOnceOtherTypesAreIgnored)
{
    // No worker is started in this test, so the stop checked below must have been made inside the
    // callback itself.
    Report(CExceptionMgr::EXCEPTION_AUDIOEXCHANGE, 4);
    Report(0x8002, 4);
    Report(0, 4);
    EXPECT_EQ(m_pVoice->Stops(), (std::vector<std::pair<int, bool>>{{4, true}}));
    EXPECT_EQ(m_pMgr->GetPendingCount(), 0u);
}

TEST_F(ExceptionMgrTest, FailedLogoutEndsTheWorkerButNotTheProcess)
{
    CDevice device("Cam", 8);
    // The fake counts the call and then throws CError, so the login id stays at 8 and no observer
    // is notified.
    device.m_bFailLogout = true;
    m_pDevices->Add(&device);
    ASSERT_TRUE(m_pMgr->InitExceptionMgr());
    Report(CExceptionMgr::EXCEPTION_EXCHANGE, 8);
    // Waits for the worker to end by itself: the exception leaves its loop, and nobody has asked
    // it to stop.
    ASSERT_TRUE(WaitFor([&] { return !m_pMgr->IsRunning(); }));
    EXPECT_EQ(device.m_nLogouts, 1);
    m_pMgr->UninitExceptionMgr();
    m_pDevices->Clear();
}

TEST_F(ExceptionMgrTest, ReportsDuringShutDownNeitherCrashNorLeak)
{
    CDevice device("Cam", 3);
    m_pDevices->Add(&device);
    ASSERT_TRUE(m_pMgr->InitExceptionMgr());
    std::atomic<bool> bStop{false};
    // The reporter calls in through this plain pointer, so the manager has to live until the
    // thread is joined; the reset comes after the join for that reason.
    CExceptionMgr* pMgr = m_pMgr.get();
    std::thread reporter([&] {
        // The upper bound ends the thread even if the stop flag is never set.
        for (int i = 0; i < 200000 && !bStop; ++i)
        {
            CExceptionMgr::ExceptionCallBack(CExceptionMgr::EXCEPTION_EXCHANGE, 3, 0, pMgr);
            if (i % 64 == 0)
                std::this_thread::yield();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The stop flag is set only afterwards, so unless all 200000 reports are already out, they
    // keep coming in during the shutdown and just after it.
    m_pMgr->UninitExceptionMgr();
    bStop = true;
    reporter.join();
    m_pMgr.reset(); // frees what is still queued
    m_pDevices->Clear();
}
