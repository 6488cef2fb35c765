// The alarm factory: what the callback accepts, the worker's passes, start
// and stop, and messages from the simulated devices.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "AlarmTestSupport.h"
#include "module/Alarm/Core/AlarmFactory.h"
#include "module/InfoMgr/DeviceMgr/test_device_fixture.h"
#include "module/LogCapture.h"
#include "platform/orbnet/OrbNetAlarm.h"
#include "platform/orbnet/OrbNetSimAlarm.h"

using namespace Corvane;
using namespace AlarmTest;

namespace {

// Follows device messages from the library callback to a listener. CreateAlarm checks type and
// length and queues the message, Run turns the queue into alarms for the centre, and the centre
// notifies m_rec. ProductAlarms registers the callback and starts the worker, and StopAlarms
// undoes both and drops what is still queued. Some tests call Run themselves to get a single pass
// on their own thread, others let the worker run.
ORBNET_ALARMER Header(const std::string& strSerial)
{
    ORBNET_ALARMER h;
    std::memset(&h, 0, sizeof(h));
    std::memcpy(h.sSerialNumber, strSerial.data(), strSerial.size() < 48 ? strSerial.size() : 48);
    return h;
}

// A factory whose pause after a pass is controlled by the test.
class CTestFactory : public CAlarmFactoryV30
{
public:
    // Stops the worker while the overridden PassSleep, the mutex and the condition variable still
    // exist. In the base destructor they would already be gone.
    ~CTestFactory() override { StopAlarms(); }
    // Not protected by the mutex, so it has to be set before the worker starts.
    bool bHoldInSleep = false;
    std::mutex m;
    std::condition_variable cv;
    int iSleeps = 0;

protected:
    void PassSleep() override
    {
        {
            // Counting under the lock keeps a waiting test from missing the change.
            std::lock_guard<std::mutex> lock(m);
            ++iSleeps;
        }
        cv.notify_all();
        // Holds the worker between two passes until a stop is requested, so StopAlarms can still
        // end it.
        while (bHoldInSleep && !IsStopRequested())
            Kivo_Sleep(1);
    }
};

class AlarmFactory : public DeviceTest::Fixture
{
protected:
    void SetUp() override
    {
        DeviceTest::Fixture::SetUp();
        m_hDevice = AddRecA();
        ASSERT_TRUE(m_hDevice->Login());
        CAlarmCenter::Instance()->RegisterListener(&m_rec);
    }
    void TearDown() override
    {
        // Detached first, so the recorder does not hear the clearing that follows.
        CAlarmCenter::Instance()->UnregisterListener(&m_rec);
        CAlarmCenter::Instance()->ClearAlarms();
        m_hDevice = CHandle<CDevice>();
        DeviceTest::Fixture::TearDown();
    }
public:
    static void QueueDisk(CAlarmFactoryV30& f, int iDisk, const std::string& strSerial = "REC-A")
    {
        // Header and payload are locals that are gone before the message is processed, so the
        // factory must keep its own copy.
        const ORBNET_ALARMER h = Header(strSerial);
        const std::vector<uint8_t> p = OrbNetSim::AlarmV30(1, 0, {}, {}, {iDisk});
        f.CreateAlarm(ORBNET_COMM_ALARM_V30, &h, reinterpret_cast<const char*>(p.data()),
                      static_cast<uint32_t>(p.size()));
    }

protected:
    CHandle<CDevice> m_hDevice;
    CRecorder m_rec;
};

TEST(AlarmFactoryAccept, TypesAndLengths)
{
    struct Case {
        int type;
        uint32_t length;
        bool queued;
    };
    // Each accepted type goes with its own length: 0x1151 takes 216 and refuses 220, while 0x1150
    // does the reverse. The types 0x1101 and 0x8000 are refused outright.
    const Case cases[] = {
        {0x1100, 216, true}, {0x4000, 268, true}, {0x1102, 340, true}, {0x1112, 284, true},
        {0x1130, 280, true}, {0x1150, 220, true}, {0x1151, 216, true}, {0x1151, 220, false},
        {0x1150, 216, false}, {0x4000, 216, false}, {0x4000, 0, false}, {0x1101, 216, false},
        {0x8000, 4, false},
    };
    CAlarmFactoryV30 factory;
    // The sender is not looked up when a message is queued, so any serial number will do here.
    const ORBNET_ALARMER h = Header("ANY");
    // Larger than the longest length in the table, 340, so the factory never reads past the
    // buffer.
    std::vector<char> payload(400, 0);
    size_t expected = 0;
    for (const Case& c : cases) {
        factory.CreateAlarm(c.type, &h, payload.data(), c.length);
        // A running total, because nothing empties the queue between the cases.
        expected += c.queued ? 1 : 0;
        EXPECT_EQ(expected, factory.QueuedCount()) << std::hex << c.type << " " << std::dec << c.length;
    }
}

TEST(AlarmFactoryAccept, QueueGrowsWithoutLimitAndIsReleased)
{
    CAlarmFactoryV30 factory;
    const ORBNET_ALARMER h = Header("ANY");
    std::vector<char> payload(268, 1);
    for (int i = 0; i < 5000; ++i)
        factory.CreateAlarm(0x4000, &h, payload.data(), 268);
    EXPECT_EQ(5000u, factory.QueuedCount());
    factory.StopAlarms(); // not running: drops what is queued
    EXPECT_EQ(0u, factory.QueuedCount());
}

TEST_F(AlarmFactory, StartTwiceRunsOneWorkerAndRegistersTheCallbackOnce)
{
    CTestFactory factory;
    // Forgets the calls made by the fixture's login, so the counts and the last entry belong to
    // this test.
    OrbNetSim::ClearJournal();
    factory.ProductAlarms();
    const int iThread = factory.GetThreadId();
    factory.ProductAlarms();
    EXPECT_EQ(iThread, factory.GetThreadId());
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_SetDVRMessageCallBack_V30"));
    factory.StopAlarms();
    EXPECT_FALSE(factory.IsRunning());
    const auto journal = OrbNetSim::Journal();
    // Stopping calls the same library function once more without a callback, which makes two calls
    // in all, and it must be the last one recorded.
    ASSERT_EQ(2, OrbNetSim::CountCalls("ORBNET_SetDVRMessageCallBack_V30"));
    EXPECT_EQ("callback=none", journal.back().args);
    // Started again after a stop.
    factory.ProductAlarms();
    EXPECT_TRUE(factory.IsRunning());
}

TEST_F(AlarmFactory, OnePassHandlesEveryMessageInArrivalOrderIncludingLateOnes)
{
    CTestFactory factory;
    QueueDisk(factory, 0);
    QueueDisk(factory, 1);
    QueueDisk(factory, 2);
    // A listener that makes the device library deliver one more message
    // while the pass runs.
    class CAppender : public CAlarmListener
    {
    public:
        CAppender(AlarmFactory* t, CAlarmFactoryV30& f) : CAlarmListener(kAny, kAny), m_t(t), m_f(f) {}
        void Receive(const CAlarmInfo* p) override
        {
            // Queues a further message from inside the notification, on the very thread that is in
            // Run, so the queue must accept messages while a pass is handling one.
            if (p->GetDetails() == "rec-a HDD1")
                m_t->QueueDisk(m_f, 3);
        }
        AlarmFactory* m_t;
        CAlarmFactoryV30& m_f;
    } appender(this, factory);
    CAlarmCenter::Instance()->RegisterListener(&appender);
    EXPECT_TRUE(factory.Run());
    CAlarmCenter::Instance()->UnregisterListener(&appender);
    // A single pause shows that the message added during the pass was handled in the same pass. It
    // was appended, so HDD4 comes last.
    EXPECT_EQ(1, factory.iSleeps);
    EXPECT_EQ(0u, factory.QueuedCount());
    EXPECT_EQ((std::vector<std::string>{"+1:" + std::to_string(m_hDevice->GetLSH()) + ":-1:rec-a HDD1",
                                        "+1:" + std::to_string(m_hDevice->GetLSH()) + ":-1:rec-a HDD2",
                                        "+1:" + std::to_string(m_hDevice->GetLSH()) + ":-1:rec-a HDD3",
                                        "+1:" + std::to_string(m_hDevice->GetLSH()) + ":-1:rec-a HDD4"}),
              m_rec.Events());
}

TEST_F(AlarmFactory, MessagesQueuedDuringTheSleepBeforeAStopAreNotProcessed)
{
    CTestFactory factory;
    factory.bHoldInSleep = true;
    factory.ProductAlarms();
    {
        std::unique_lock<std::mutex> lock(factory.m);
        // Waits until the first pass, over an empty queue, is done. The two messages queued next
        // could only be handled by another pass.
        factory.cv.wait(lock, [&] { return factory.iSleeps >= 1; });
    }
    QueueDisk(factory, 0);
    QueueDisk(factory, 1);
    // The stop request releases the held worker, which must leave without a further pass. The
    // leftover messages are discarded.
    factory.StopAlarms();
    EXPECT_TRUE(m_rec.Events().empty());
    EXPECT_EQ(0u, factory.QueuedCount());
}

TEST_F(AlarmFactory, UnknownSendersAndLoggedOutDevices)
{
    CLogCapture log;
    CTestFactory factory;
    QueueDisk(factory, 0, "NOBODY"); // neither a device nor an NVR: nothing, no line
    const ORBNET_ALARMER h = Header("NOBODY");
    const std::vector<uint8_t> p1 = OrbNetSim::AlarmV1(1, 0, {}, {}, {0});
    // The first layout looks up its device while building and throws for an unknown serial number.
    // Run catches that and writes the one line counted below, while the V30 and smart messages are
    // dropped silently.
    factory.CreateAlarm(ORBNET_COMM_ALARM, &h, reinterpret_cast<const char*>(p1.data()), 216);
    const std::vector<uint8_t> smart = OrbNetSim::SmartAlarm(ORBNET_COMM_DEFOCUS, 0, 1);
    factory.CreateAlarm(ORBNET_COMM_DEFOCUS, &h, reinterpret_cast<const char*>(smart.data()), 216);
    factory.Run();
    m_hDevice->Logout();
    // A V30 message from a logged-out device is dropped too, and adds no log line.
    QueueDisk(factory, 1); // known device, logged out
    factory.Run();
    EXPECT_TRUE(m_rec.Events().empty());
    const std::string strText = log.Text();
    EXPECT_EQ(1, CLogCapture::Count(strText, "[qz][CAlarmFactoryV30::Run]"));
    EXPECT_EQ(1, CLogCapture::Count(strText, "[empty Handle cannot be dereferenced]"));
}

TEST_F(AlarmFactory, SimulatedDeviceAlarmsArriveThroughTheOpenChannelOnly)
{
    CTestFactory factory;
    factory.ProductAlarms();
    const std::vector<uint8_t> motion = OrbNetSim::AlarmV30(3, 0, {}, {1}, {});
    const std::vector<uint8_t> disk = OrbNetSim::AlarmV30(1, 0, {}, {}, {0});
    OrbNetSim::RaiseAlarm("REC-A", ORBNET_COMM_ALARM_V30, disk.data(), 268); // channel not open yet
    // Lets the simulator finish with this message before the channel opens, so it cannot be
    // delivered late through the open channel.
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    const int lHandle = ORBNET_SetupAlarmChan_V30(m_hDevice->GetUserID());
    ASSERT_GE(lHandle, 0);
    OrbNetSim::RaiseAlarm("REC-A", ORBNET_COMM_ALARM_V30, disk.data(), 267); // malformed length
    OrbNetSim::RaiseAlarm("REC-A", 0x1101, disk.data(), 216);                // unknown type
    OrbNetSim::RaiseAlarm("REC-A", ORBNET_COMM_ALARM_V30, disk.data(), 268);
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    // The wait above covers only delivery by the simulator. The worker handles the message on its
    // own thread, so the recorder is polled as well.
    ASSERT_TRUE(DeviceTest::WaitFor([&] { return m_rec.Events().size() == 1; }));
    EXPECT_EQ("+1:" + std::to_string(m_hDevice->GetLSH()) + ":-1:rec-a HDD1", m_rec.Events()[0]);
    ORBNET_CloseAlarmChan_V30(lHandle);
    // A different kind is raised after the closing, because another disk alarm would be absorbed
    // as a repeat and prove nothing.
    OrbNetSim::RaiseAlarm("REC-A", ORBNET_COMM_ALARM_V30, motion.data(), 268);
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    // With the worker stopped, no further event can arrive during the final check.
    factory.StopAlarms();
    EXPECT_EQ(1u, m_rec.Events().size());
}

} // namespace
