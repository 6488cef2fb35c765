// A recorder with two recording channels and a PC-based NVR, loaded into
// the simulated site, with the recording window fixed in time.
#ifndef CORVANE_TESTS_MODULE_PLAYBACK_PLAYBACKSITE_H
#define CORVANE_TESTS_MODULE_PLAYBACK_PLAYBACKSITE_H

#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimPlayback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

inline const char* kPlaybackSite = R"({
  "devices": [
    { "serial": "PB-0001", "name": "Recorder", "typeCode": 2201, "address": "192.0.2.10", "port": 8000,
      "user": "admin", "password": "secret1",
      "analog": [{"name": "Gate", "recording": true}, {"name": "Hall", "recording": true}, "Idle"],
      "disks": [{"capacityMB": 1000, "freeMB": 10}, {"capacityMB": 1000, "freeMB": 500}] },
    { "serial": "PCN-0001", "typeCode": 202, "address": "192.0.2.30", "port": 8000,
      "user": "admin", "password": "secret3", "analog": 1 }
  ]
})";

// Local time of a calendar date (daylight saving decided by the system).
inline int32_t LocalTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<int32_t>(std::mktime(&tm));
}

class PlaybackSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Central European time with its rule, so the change of 29 March 2026 is known without zone files.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kPlaybackSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        OrbNetSim::ResetRecordings();
        m_windowEnd = LocalTime(2026, 3, 31, 12);
        OrbNetSim::SetRecordWindow(7, m_windowEnd);
        ORBNET_DEVICEINFO_V30 info{};
        m_login = ORBNET_Login_V30("192.0.2.10", 8000, "admin", "secret1", &info);
        ASSERT_GE(m_login, 0);
        OrbNetSim::ClearJournal();
    }
    void TearDown() override
    {
        ORBNET_Cleanup();
        OrbNetSim::ClearFaults();
        OrbNetSim::ResetRecordings();
    }

    int m_login = -1;
    int32_t m_windowEnd = 0;
};

#endif
