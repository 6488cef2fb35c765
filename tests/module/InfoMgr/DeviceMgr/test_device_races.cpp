// Logins running against everyday edits, stream creation and device removal
// on other threads. Each case runs a bounded number of rounds under a
// watchdog: a deadlock fails the test instead of hanging it. The cases are
// meant to be run under ThreadSanitizer and AddressSanitizer as well.
#include "test_device_fixture.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "module/InfoMgr/DeviceMgr/EmapMgr.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/GroupMgr.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/InfoMgr/NVRMgr/SMSMgr.h"

using namespace Corvane;

namespace {

const std::chrono::seconds kWatchdog(90);

// Runs each body on its own thread and waits for all of them. When they do
// not finish in time they are deadlocked: the test fails and the process
// ends, since it could not be torn down.
void RunWithWatchdog(const std::vector<std::function<void()>>& vecBodies)
{
    std::mutex mutex;
    std::condition_variable cv;
    size_t uiLeft = vecBodies.size();
    std::vector<std::thread> vecThreads;
    for (const std::function<void()>& body : vecBodies) {
        vecThreads.emplace_back([&, body] {
            try {
                body();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "unexpected exception: " << e.what();
            }
            std::lock_guard<std::mutex> lock(mutex);
            --uiLeft;
            cv.notify_all();
        });
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (!cv.wait_for(lock, kWatchdog, [&] { return uiLeft == 0; })) {
        ADD_FAILURE() << "deadlock: " << uiLeft << " of " << vecBodies.size() << " threads still running after "
                      << kWatchdog.count() << " s";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    lock.unlock();
    for (std::thread& t : vecThreads)
        t.join();
}

class DeviceRaces : public DeviceTest::Fixture
{
protected:
    void SetUp() override
    {
        DeviceTest::Fixture::SetUp();
        CSingleton<CSMSMgr>::Instance()->InitSMSMgr();
        Groups()->InitGroupMgr();
        Emaps()->InitEmapMgr();
    }
    void TearDown() override
    {
        Emaps()->UninitEmapMgr();
        Groups()->UninitGroupMgr();
        CSingleton<CSMSMgr>::Instance()->UninitSMSMgr();
        DeviceTest::Fixture::TearDown();
    }
    static CGroupMgr* Groups() { return CSingleton<CGroupMgr>::Instance(); }
    static CEmapMgr* Emaps() { return CSingleton<CEmapMgr>::Instance(); }

    // Logs the device out and in again, the given number of times.
    static std::function<void()> Relogins(const CHandle<CDevice>& hDevice, int iRounds)
    {
        return [hDevice, iRounds] {
            for (int i = 0; i < iRounds; ++i) {
                hDevice->Logout();
                EXPECT_TRUE(hDevice->Login());
            }
        };
    }
};

// The rename writes the row while the login sets the channel states.
TEST_F(DeviceRaces, LoginAgainstCameraRenames)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    CHandle<CChannel> hIP = hDevice->GetChannel(4);
    std::atomic<bool> bDone(false);
    RunWithWatchdog({[&] {
                         Relogins(hDevice, 150)();
                         bDone = true;
                     },
                     [&] {
                         for (int i = 0; !bDone; ++i) {
                             EXPECT_TRUE(hIP->SetChannelName("lobby-" + std::to_string(i % 2)));
                             hIP->SetPicturePath("/pictures/" + std::to_string(i % 3));
                         }
                     }});
    tagChannelData row;
    ASSERT_TRUE(CChannelDataProcess::SelectByLSH(row, hIP->GetLSH()));
    const tagChannelData live = hIP->GetChannelData();
    EXPECT_STREQ(live.Name, row.Name);
    EXPECT_STREQ(live.PicturePath, row.PicturePath);
    EXPECT_EQ(live.ChannelNo, row.ChannelNo);
}

// The enable notification of the login reaches the map through the camera's
// hot spot while the map writes its own row.
TEST_F(DeviceRaces, LoginAgainstMapEdits)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    CHandle<CGroup> hGroup = Groups()->CreateGroup("hall");
    ASSERT_FALSE(hGroup.IsEmpty());
    CHandle<CStream> hStream = hGroup->CreateStream(hDevice->GetChannel(4), 0);
    ASSERT_FALSE(hStream.IsEmpty());
    CHandle<CEmap> hMap = Emaps()->CreateEmap(hGroup, "/maps/hall.png");
    ASSERT_FALSE(hMap.IsEmpty());
    CHandle<CHotSpot> hSpot = hMap->CreateHotSpot(hStream);
    ASSERT_FALSE(hSpot.IsEmpty());
    std::atomic<bool> bDone(false);
    RunWithWatchdog({[&] {
                         Relogins(hDevice, 150)();
                         bDone = true;
                     },
                     [&] {
                         for (int i = 0; !bDone; ++i) {
                             hMap->SetViewPos(i, -i);
                             hMap->SetScale(1.0 + (i % 5));
                             hSpot->SetPosition(i, i);
                         }
                     }});
    EXPECT_EQ(1u, [&] {
        std::vector<CHandle<CHotSpot>> vecSpots;
        hMap->GetAllHotSpots(vecSpots);
        return vecSpots.size();
    }());
}

// Logins that drop and add back IP channels while cameras of those channels
// are created and deleted: no camera may outlive its channel, and no call may
// reach a destroyed channel (the sanitizer runs see that).
TEST_F(DeviceRaces, LoginRemovingChannelsAgainstCameraCreation)
{
    CHandle<CDevice> hDevice = AddHybrid();
    ASSERT_TRUE(OrbNetSim::SetChannelCounts("HYB-1", 2, 4, 0));
    ASSERT_TRUE(hDevice->Login());
    CHandle<CGroup> hGroup = Groups()->CreateGroup("yard");
    std::atomic<bool> bDone(false);
    RunWithWatchdog({[&] {
                         for (int i = 0; i < 60; ++i) {
                             hDevice->Logout();
                             ASSERT_TRUE(OrbNetSim::SetChannelCounts("HYB-1", 2, i % 2 == 0 ? 1 : 4, 0));
                             EXPECT_TRUE(hDevice->Login());
                         }
                         bDone = true;
                     },
                     [&] {
                         while (!bDone) {
                             CHandle<CChannel> hChannel = hDevice->GetChannel(5);
                             if (hChannel.IsEmpty())
                                 continue;
                             CHandle<CStream> hStream = hGroup->CreateStream(hChannel, 0);
                             if (!hStream.IsEmpty())
                                 hGroup->Delete(hStream);
                         }
                     },
                     [&] {
                         while (!bDone) {
                             CHandle<CChannel> hChannel = hDevice->GetChannel(4);
                             if (!hChannel.IsEmpty())
                                 hGroup->CreateStream(hChannel, 0);
                         }
                     }});
    std::vector<CHandle<CStream>> vecStreams;
    hGroup->GetAllStreams(vecStreams);
    for (const CHandle<CStream>& hStream : vecStreams)
        EXPECT_FALSE(hStream->GetChannel().IsEmpty());
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT COUNT(*) FROM TInfo_Stream;", rs);
    EXPECT_EQ(static_cast<int>(vecStreams.size()), rs.GetInt(0));
    rs.Detach();
}

// Notified while its device is removed, an observer reads the manager.
class CManagerReader : public CObserver
{
public:
    explicit CManagerReader(const CHandle<CDevice>& h) : m_h(h) { RegisterWith(m_h.GetLink()); }
    ~CManagerReader() override { UnregisterWith(m_h.GetLink()); }
    void Update() override { m_vecCounts.push_back(CSingleton<CDeviceMgr>::Instance()->GetDeviceNum()); }
    std::vector<int> m_vecCounts;

private:
    CHandle<CDevice> m_h;
};

TEST_F(DeviceRaces, ObserversOfARemovedDeviceMayReadTheManager)
{
    CHandle<CDevice> hDevice = AddRecA();
    AddHybrid();
    ASSERT_TRUE(hDevice->Login());
    CManagerReader reader(hDevice);
    RunWithWatchdog({[&] { Mgr().Delete(hDevice); }});
    EXPECT_TRUE(hDevice.IsEmpty());
    ASSERT_FALSE(reader.m_vecCounts.empty());
    for (int n : reader.m_vecCounts)
        EXPECT_EQ(1, n);
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("REC-A"));
}

} // namespace
