// The simulated alarm side of the device library: channels, scripts from
// the site file, and delivery only while a channel is open on a live login.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetAlarm.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimAlarm.h"

namespace {

// Exercises the simulated library through its own functions, with a callback that records sender,
// type and length of each message. Messages come from the site's scripts and from RaiseAlarm, both
// tied to an open channel, or from RaiseRawAlarm, which here needs neither login nor channel.
// Scripts deliver on another thread, so the tests wait with WaitForAlarms or by polling and read
// the record under its mutex. The fixture loads the site before it initialises the library, and
// removes the callback before the cleanup.
const char kSite[] = R"({"devices": [
  {"serial": "SCR-1", "typeCode": 2201, "address": "192.0.2.91", "port": 8000, "user": "admin",
   "password": "pw", "analog": 2,
   "alarmScript": [{"every": 20, "type": 16384, "alarmType": 0, "input": 1},
                   {"every": 30, "type": 4433, "channel": 2}]},
  {"serial": "QUIET", "typeCode": 2201, "address": "192.0.2.92", "port": 8000, "user": "admin",
   "password": "pw", "analog": 1}]})";

// Filled by the delivering thread and read by the test, hence the mutex. Entry i of lengths
// belongs to entry i of msgs, so both are appended under one lock.
struct Heard {
    std::mutex m;
    std::vector<std::pair<std::string, int>> msgs; // serial, type
    std::vector<uint32_t> lengths;
    static void Callback(int type, ORBNET_ALARMER* h, char*, uint32_t len, void* user)
    {
        Heard* self = static_cast<Heard*>(user);
        std::lock_guard<std::mutex> lock(self->m);
        // The search for the end stops at 48 characters, so a serial without a terminating zero is
        // not read past that length.
        self->msgs.emplace_back(std::string(h->sSerialNumber, strnlen(h->sSerialNumber, 48)), type);
        self->lengths.push_back(len);
    }
    size_t Count(const std::string& serial, int type)
    {
        std::lock_guard<std::mutex> lock(m);
        size_t n = 0;
        for (const auto& e : msgs)
            n += (e.first == serial && e.second == type) ? 1 : 0;
        return n;
    }
    size_t Size()
    {
        std::lock_guard<std::mutex> lock(m);
        return msgs.size();
    }
};

class SimAlarm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        ORBNET_SetDVRMessageCallBack_V30(&Heard::Callback, &m_heard);
    }
    void TearDown() override
    {
        // Removed first, because the callback writes into m_heard, which dies with the fixture.
        ORBNET_SetDVRMessageCallBack_V30(nullptr, nullptr);
        OrbNetSim::ClearFaults();
        ORBNET_Cleanup();
    }
    static int Login(const char* address)
    {
        ORBNET_DEVICEINFO_V30 info;
        return ORBNET_Login_V30(address, 8000, "admin", "pw", &info);
    }
    static bool WaitFor(const std::function<bool()>& f)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!f() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Asks once more after the deadline, so a condition that became true during the last sleep
        // still counts.
        return f();
    }
    Heard m_heard;
};

TEST_F(SimAlarm, ScriptsSendOnlyWhileTheChannelIsOpen)
{
    // Gives the scripts time to send, so the silence checked below shows that they wait for a
    // channel.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(0u, m_heard.Size()); // not armed
    const int lLogin = Login("192.0.2.91");
    ASSERT_GE(lLogin, 0);
    const int lHandle = ORBNET_SetupAlarmChan_V30(lLogin);
    ASSERT_GE(lHandle, 0);
    ASSERT_TRUE(WaitFor([&] {
        return m_heard.Count("SCR-1", ORBNET_COMM_ALARM_V30) >= 2 && m_heard.Count("SCR-1", ORBNET_COMM_DEFOCUS) >= 1;
    }));
    {
        // The scripts are still sending, so the record is read under its mutex. The inner scope
        // releases it before the channel is closed, so a waiting callback can go on.
        std::lock_guard<std::mutex> lock(m_heard.m);
        // The length follows from the type: 268 for ORBNET_COMM_ALARM_V30 and 216 for the defocus
        // message.
        for (size_t i = 0; i < m_heard.msgs.size(); ++i)
            EXPECT_EQ(m_heard.msgs[i].second == ORBNET_COMM_ALARM_V30 ? 268u : 216u, m_heard.lengths[i]);
    }
    EXPECT_TRUE(ORBNET_CloseAlarmChan_V30(lHandle));
    // The handle is used up by the first close, so a second close has to fail.
    EXPECT_FALSE(ORBNET_CloseAlarmChan_V30(lHandle));
    // Messages already under way at the close may still arrive. They are waited for before the
    // count is taken, or a late one would look like a script that is still running.
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    const size_t n = m_heard.Size();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    EXPECT_EQ(n, m_heard.Size());
}

TEST_F(SimAlarm, ALinkBreakOrLogoutStopsTheMessages)
{
    const std::vector<uint8_t> p = OrbNetSim::AlarmV30(3, 0, {}, {0}, {});
    const int lLogin = Login("192.0.2.92");
    ASSERT_GE(ORBNET_SetupAlarmChan_V30(lLogin), 0);
    EXPECT_EQ(1, OrbNetSim::OpenAlarmChannels("QUIET"));
    OrbNetSim::RaiseAlarm("QUIET", ORBNET_COMM_ALARM_V30, p.data(), 268);
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    EXPECT_EQ(1u, m_heard.Count("QUIET", ORBNET_COMM_ALARM_V30));

    ASSERT_TRUE(OrbNetSim::SetDeviceOnline("QUIET", false));
    // Raised while the device is offline: the message is dropped and not kept for later, so the
    // count stays at 1.
    OrbNetSim::RaiseAlarm("QUIET", ORBNET_COMM_ALARM_V30, p.data(), 268);
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    EXPECT_EQ(1u, m_heard.Count("QUIET", ORBNET_COMM_ALARM_V30));
    ASSERT_TRUE(OrbNetSim::SetDeviceOnline("QUIET", true));
    OrbNetSim::RaiseAlarm("QUIET", ORBNET_COMM_ALARM_V30, p.data(), 268);
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    // The count is 2 and not 3, as the offline message is lost. The channel works again without a
    // new login or setup call.
    EXPECT_EQ(2u, m_heard.Count("QUIET", ORBNET_COMM_ALARM_V30));

    ORBNET_Logout_V30(lLogin);
    OrbNetSim::RaiseAlarm("QUIET", ORBNET_COMM_ALARM_V30, p.data(), 268);
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    EXPECT_EQ(2u, m_heard.Count("QUIET", ORBNET_COMM_ALARM_V30));
    // Opening needs a live login.
    EXPECT_EQ(-1, ORBNET_SetupAlarmChan_V30(lLogin));
    EXPECT_EQ(static_cast<uint32_t>(ORBNET_USERNOTEXIST), ORBNET_GetLastError());
}

TEST_F(SimAlarm, UnknownSendersBurstsAndMalformedLengthsReachTheCallbackAsSent)
{
    const std::vector<uint8_t> p = OrbNetSim::AlarmV30(1, 0, {}, {}, {0});
    // This serial is not in the site, yet the raw message still reaches the callback.
    OrbNetSim::RaiseRawAlarm("STRANGER", ORBNET_COMM_ALARM_V30, p.data(), 268);
    // The same data with a length of 100 must arrive as 100; the library neither corrects nor
    // rejects it.
    OrbNetSim::RaiseRawAlarm("STRANGER", ORBNET_COMM_ALARM_V30, p.data(), 100);
    for (int i = 0; i < 500; ++i)
        OrbNetSim::RaiseRawAlarm("BURST", ORBNET_COMM_DEFOCUS, p.data(), 216);
    ASSERT_TRUE(OrbNetSim::WaitForAlarms());
    EXPECT_EQ(2u, m_heard.Count("STRANGER", ORBNET_COMM_ALARM_V30));
    EXPECT_EQ(500u, m_heard.Count("BURST", ORBNET_COMM_DEFOCUS));
    std::lock_guard<std::mutex> lock(m_heard.m);
    // Index 1 is the second STRANGER message, so this check also relies on messages arriving in
    // the order they were raised.
    EXPECT_EQ(100u, m_heard.lengths[1]);
}

TEST_F(SimAlarm, RemovingTheCallbackWaitsForADeliveryInProgress)
{
    // The first flag tells that the callback has begun and the second that it is about to return;
    // the 50 ms between them leave room for the removal to fall in the middle.
    struct Slow {
        std::atomic<bool> inside{false};
        std::atomic<bool> done{false};
        static void Callback(int, ORBNET_ALARMER*, char*, uint32_t, void* user)
        {
            Slow* s = static_cast<Slow*>(user);
            s->inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            s->done = true;
        }
    } slow;
    ORBNET_SetDVRMessageCallBack_V30(&Slow::Callback, &slow);
    const std::vector<uint8_t> p = OrbNetSim::AlarmV30(1, 0, {}, {}, {0});
    OrbNetSim::RaiseRawAlarm("X", ORBNET_COMM_ALARM_V30, p.data(), 268);
    // Without this wait the callback could be removed before the delivery has begun, and there
    // would be nothing to wait for.
    ASSERT_TRUE(WaitFor([&] { return slow.inside.load(); }));
    ORBNET_SetDVRMessageCallBack_V30(nullptr, nullptr);
    // Holds only if the removal blocked until the callback was through. Callers depend on that to
    // destroy the user object afterwards, as happens to slow here.
    EXPECT_TRUE(slow.done.load());
}

} // namespace
