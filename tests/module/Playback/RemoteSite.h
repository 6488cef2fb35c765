// A recorder with two recording cameras and an NVR whose first IP channel
// records the recorder's first camera, in the simulated site and in the
// resource model: one group holds both cameras, the first channel is linked
// to the logged-in NVR. Recordings end at a fixed time of a fixed zone.
#ifndef CORVANE_TESTS_MODULE_PLAYBACK_REMOTESITE_H
#define CORVANE_TESTS_MODULE_PLAYBACK_REMOTESITE_H

#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Playback/PlaybackSite.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "support/TempDir.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace RemoteTest {

using namespace Corvane;
using namespace Corvane::TestSite;

// ResourceSite gives its first device 10.0.0.1:8000 with admin / Passw0rd.
inline const char* kRemoteSite = R"({
  "devices": [
    { "serial": "REC-1", "name": "Recorder", "typeCode": 2201, "address": "10.0.0.1", "port": 8000,
      "user": "admin", "password": "Passw0rd",
      "analog": [{"name": "Camera01", "recording": true}, {"name": "Camera02", "recording": true}],
      "disks": [{"capacityMB": 1000, "freeMB": 500}] },
    { "serial": "NVR-1", "kind": "nvr", "typeCode": 202, "address": "10.0.0.50", "port": 8000,
      "user": "admin", "password": "pw-nvr",
      "ip": [{"name": "Camera01", "address": "10.0.0.1", "port": 8000, "user": "admin", "remoteChannel": 1,
              "recording": true}] }
  ]
})";

// A non-null handle with the value 1. It points to no object, so it may be passed along and
// compared but never dereferenced.
inline void* const kWindow = reinterpret_cast<void*>(uintptr_t{1});

// Polls done() about every 10 ms and returns as soon as it holds. The default of 20000 gives 2000
// rounds, so the limit is at least 20 s; time spent inside done() comes on top.
inline bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last check after the final sleep, so a condition met during that sleep still counts. With
    // ms below 10 this is the only check.
    return done();
}

class RemoteSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must precede the LocalTime calls below, because mktime converts with the zone in force
        // at that moment.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        OrbNetSim::VideoProfile p;
        p.width = 176;
        p.height = 144;
        p.keyInterval = 25;
        OrbNetSim::SetStreamProfile(0, p);
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kRemoteSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        OrbNetSim::ResetRecordings();
        m_windowEnd = LocalTime(2026, 3, 31, 12);
        OrbNetSim::SetRecordWindow(3, m_windowEnd);
        OrbNetSim::SetPlaybackRate(100);
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        // The setting belongs to the configuration created by InitSystemMgr, so it can be set only
        // after that call.
        ASSERT_TRUE(CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetVideoFile(m_video.path() + "/"));

        // ResourceSite supplies the address and login of this device; they have to equal the REC-1
        // entry of kRemoteSite, or the login below finds no matching recorder.
        m_uDevice = m_site.AddDevice("Recorder", 2);
        m_site.Start();
        CHandle<CDevice> device = ResourceSite::Device(m_uDevice);
        ASSERT_FALSE(device.IsEmpty());
        // Start may already have logged the device in; a second login is avoided.
        if (!device->IsLogin())
            device->Login();
        ASSERT_TRUE(device->IsLogin());
        // Address, port and login repeat the NVR-1 entry of kRemoteSite and must change together
        // with it.
        m_hNVR = CSingleton<CNVRMgr>::Instance()->CreateNVRByIP("Store", "10.0.0.50", 8000, "admin", "pw-nvr");
        ASSERT_FALSE(m_hNVR.IsEmpty());
        ASSERT_TRUE(m_hNVR->Login());
        m_hChannel = ResourceSite::Channel(m_uDevice, 0);
        // Only the first camera is linked to the NVR; the second one gets no link here.
        m_hChannel->SetNVR(m_hNVR);
        m_hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        m_hStream = m_hGroup->CreateStream(m_hChannel, 0);
        m_hStream2 = m_hGroup->CreateStream(ResourceSite::Channel(m_uDevice, 1), 1);
        ASSERT_FALSE(m_hStream.IsEmpty());
        ASSERT_FALSE(m_hStream2.IsEmpty());
        // A day inside the window.
        m_dayBegin = LocalTime(2026, 3, 30, 0);
        // The last second of the same day. The clock change falls on 29 March, so this day has its
        // full 24 hours and the two bounds lie 86399 s apart.
        m_dayEnd = LocalTime(2026, 3, 30, 23, 59, 59);
        // Cleared last, so that a test finds none of the set-up calls in the journal.
        OrbNetSim::ClearJournal();
    }
    void TearDown() override
    {
        // The fixture lets go of its handles before the site and the managers behind them are shut
        // down.
        m_hStream = CHandle<CStream>();
        m_hStream2 = CHandle<CStream>();
        m_hGroup = CHandle<CGroup>();
        m_hChannel = CHandle<CChannel>();
        m_hNVR = CHandle<CNVR>();
        m_site.Stop();
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
        ORBNET_Cleanup();
        OrbNetSim::ClearFaults();
        OrbNetSim::ResetRecordings();
        OrbNetSim::ClearStreamProfiles();
    }

    // A time inside a continuous device file of the first camera that the
    // NVR records too, away from the file's ends.
    int32_t InsideBothRecordings() const
    {
        // Channel numbers as the devices count them: 1 is the recorder's first camera, 33 the
        // first IP channel of the NVR.
        const auto dev = OrbNetSim::RecordHistory("REC-1", 1);
        const auto nvr = OrbNetSim::RecordHistory("NVR-1", 33);
        for (const auto& f : dev) {
            // Files that began before the day, or that last less than an hour, are passed over.
            if (f.begin < m_dayBegin || f.end - f.begin < 3600)
                continue;
            for (const auto& n : nvr)
                if (n.begin <= f.begin + 60 && f.begin + 600 < n.end)
                    return static_cast<int32_t>(f.begin) + 60;
        }
        // Zero means that no pair of files fits; a test has to check for it before using the time.
        return 0;
    }

    // Members are destroyed in reverse order, so both folders outlive m_site and the handles
    // declared after them.
    TestSupport::TempDir m_cache{"remote_cache_"};
    TestSupport::TempDir m_video{"remote_video_"};
    ResourceSite m_site;
    unsigned int m_uDevice = 0;
    CHandle<CNVR> m_hNVR;
    CHandle<CChannel> m_hChannel;
    CHandle<CGroup> m_hGroup;
    CHandle<CStream> m_hStream;
    CHandle<CStream> m_hStream2;
    int32_t m_windowEnd = 0;
    int32_t m_dayBegin = 0;
    int32_t m_dayEnd = 0;
};

} // namespace RemoteTest

#endif
