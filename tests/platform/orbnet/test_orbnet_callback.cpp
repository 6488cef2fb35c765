/*
 * Follows exception reports from the simulator through the library's own thread to a registered
 * function. The user pointer given at registration leads that function back to an object on the
 * test's stack, which the test thread reads under the same mutex. Delivery is asynchronous, so the
 * tests wait for a number of entries or for WaitForCallbacks before they judge the result. They
 * also cover removing the callback and releasing the library while reports are under way.
 */
#include "SiteFixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Collects reports for the test thread. The library holds only a plain pointer to it, so it must
// outlive every delivery, and entries may be touched only with mutex held.
struct Reports {
    std::mutex mutex;
    std::condition_variable cv;
    struct Entry {
        uint32_t type;
        int login;
        std::thread::id thread;
        void* user;
    };
    std::vector<Entry> entries;

    // Static, because the library takes a plain function pointer; the object comes back through
    // user. The thread id is stored so that a test can tell who made the call.
    static void Callback(uint32_t type, int login, int /*handle*/, void* user)
    {
        auto* self = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->entries.push_back(Entry{type, login, std::this_thread::get_id(), user});
        self->cv.notify_all();
    }

    bool WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Counts all entries since construction, not new ones, and accepts more than n. The
        // condition is checked before sleeping, so reports that came earlier are not missed. After
        // five seconds without enough of them the result is false.
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return entries.size() >= n; });
    }
};

} // namespace

TEST_F(OrbNetTest, OfflineDeviceReportsALinkBreakFromALibraryThread)
{
    Reports reports;
    ASSERT_TRUE(ORBNET_SetExceptionCallBack_V30(0, nullptr, &Reports::Callback, &reports));
    int a = Login();
    // The second login uses the recorder's other address and must break together with the first.
    // The third, on the decoder, must not be reported.
    int b = Login("198.51.100.10");
    int other = Login("192.0.2.20", 8000, "secret2");
    ASSERT_GE(other, 0);

    ASSERT_TRUE(OrbNetSim::SetDeviceOnline("REC4-0001", false));
    ASSERT_TRUE(reports.WaitFor(2));
    std::set<int> logins;
    {
        std::lock_guard<std::mutex> lock(reports.mutex);
        for (const auto& e : reports.entries) {
            EXPECT_EQ(0x8000u, e.type);
            EXPECT_NE(std::this_thread::get_id(), e.thread);
            EXPECT_EQ(&reports, e.user);
            logins.insert(e.login);
        }
    }
    // Comparing whole sets shows that both recorder logins were reported and the decoder's was
    // not.
    EXPECT_EQ((std::set<int>{a, b}), logins);

    // Calls on the broken login fail; logging out still works; new logins fail.
    ORBNET_ZEROCHANCFG zero{};
    uint32_t returned = 0;
    EXPECT_FALSE(ORBNET_GetDVRConfig(a, 1102, 1, &zero, sizeof zero, &returned));
    EXPECT_EQ(7u, ORBNET_GetLastError());
    EXPECT_TRUE(ORBNET_Logout_V30(a));
    EXPECT_EQ(-1, Login());
    EXPECT_EQ(7u, ORBNET_GetLastError());

    ASSERT_TRUE(OrbNetSim::SetDeviceOnline("REC4-0001", true));
    EXPECT_GE(Login(), 0);
}

TEST_F(OrbNetTest, NoReportAfterTheCallbackIsRemoved)
{
    Reports reports;
    ASSERT_TRUE(ORBNET_SetExceptionCallBack_V30(0, nullptr, &Reports::Callback, &reports));
    int id = Login();
    OrbNetSim::RaiseException(id, 0x8001, 7);
    // Delivery must be finished before the callback is removed, or the first report might be lost
    // and the count below would be 0.
    ASSERT_TRUE(OrbNetSim::WaitForCallbacks());
    ASSERT_TRUE(ORBNET_SetExceptionCallBack_V30(0, nullptr, nullptr, &reports));
    ASSERT_TRUE(OrbNetSim::BreakLinks("REC4-0001"));
    // Gives a wrongly delivered report the time to arrive. Without this wait the count could be
    // checked too early and pass.
    ASSERT_TRUE(OrbNetSim::WaitForCallbacks());
    std::lock_guard<std::mutex> lock(reports.mutex);
    ASSERT_EQ(1u, reports.entries.size());
    EXPECT_EQ(0x8001u, reports.entries[0].type);
    EXPECT_EQ(id, reports.entries[0].login);
}

TEST_F(OrbNetTest, RemovingTheCallbackWaitsForACallInProgress)
{
    // Marks its start and its end with a pause of 100 ms between them, so that the removal can be
    // timed to fall inside the call.
    struct Slow {
        std::mutex mutex;
        std::condition_variable cv;
        bool entered = false;
        bool finished = false;
        static void Callback(uint32_t, int, int, void* user)
        {
            auto* self = static_cast<Slow*>(user);
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                self->entered = true;
            }
            self->cv.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::lock_guard<std::mutex> lock(self->mutex);
            self->finished = true;
        }
    } slow;
    ASSERT_TRUE(ORBNET_SetExceptionCallBack_V30(0, nullptr, &Slow::Callback, &slow));
    Login();
    OrbNetSim::BreakLinks("REC4-0001");
    {
        std::unique_lock<std::mutex> lock(slow.mutex);
        // Goes on only once the callback is running. The lock is given up at the end of this
        // block: if it were held during the removal, the callback could not set finished and both
        // sides would wait for each other.
        ASSERT_TRUE(slow.cv.wait_for(lock, std::chrono::seconds(5), [&] { return slow.entered; }));
    }
    ASSERT_TRUE(ORBNET_SetExceptionCallBack_V30(0, nullptr, nullptr, nullptr));
    std::lock_guard<std::mutex> lock(slow.mutex);
    EXPECT_TRUE(slow.finished);
}

// Reports raised while the library is being released and started again are
// dropped with it, and delivery works afterwards; a cleanup from inside the
// callback does not wait for itself.
TEST_F(OrbNetTest, ReportsDuringCleanupAndCleanupFromTheCallback)
{
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop)
            OrbNetSim::RaiseException(1, 0x8001);
    });
    // Every cleanup is paired with a new start, so the library is running after the loop and
    // TearDown's own cleanup still matches.
    for (int i = 0; i < 30; ++i) {
        ORBNET_Cleanup();
        ASSERT_TRUE(ORBNET_Init());
    }
    stop = true;
    poster.join();

    struct Cleaner {
        static void Callback(uint32_t type, int login, int handle, void* user)
        {
            // Cleans up from the delivery thread itself and records the report only afterwards, so
            // the entry's arrival also shows that ORBNET_Cleanup returned.
            if (type == 0x8000)
                ORBNET_Cleanup();
            Reports::Callback(type, login, handle, user);
        }
    };
    Reports reports;
    // Lets the poster's leftover reports drain before the new callback is set; otherwise they
    // could be counted among its entries.
    ASSERT_TRUE(OrbNetSim::WaitForCallbacks());
    ASSERT_TRUE(ORBNET_SetExceptionCallBack_V30(0, nullptr, &Cleaner::Callback, &reports));
    OrbNetSim::RaiseException(5, 0x8000);
    ASSERT_TRUE(reports.WaitFor(1));
    ASSERT_TRUE(ORBNET_Init());   // the fixture's cleanup releases it again
    // The callback is not registered again, so this report arrives only if the registration
    // outlasts the cleanup and the new start.
    OrbNetSim::RaiseException(6, 0x8001);
    ASSERT_TRUE(reports.WaitFor(2));
    std::lock_guard<std::mutex> lock(reports.mutex);
    EXPECT_EQ(6, reports.entries.back().login);
}
