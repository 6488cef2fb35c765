// A fresh database, a small simulated site and state recorders for the
// device, channel, manager, login and picture tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "module/InfoMgr/DataProcess/ChannelDataProcess.h"
#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"
#include "module/InfoMgr/DataProcess/PresetDataProcess.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "support/TempDb.h"

namespace DeviceTest {

// REC-A: 4 analog, 2 IP (the second offline), 1 zero channel, two local and
// two IP alarm inputs (table positions 0 and 2). HYB: an 8-input hybrid
// recorder whose counts the tests change. NVR-X: a peer that is no encoder.
// The site's host name for REC-A answers the IPv6 loopback first, as a
// dual-stack hosts file does.
inline const char* kSite = R"({
  "names": { "rec-a.site.test": ["::1", "127.0.0.1"] },
  "devices": [
    { "serial": "REC-A", "typeCode": 2201, "addresses": ["127.0.0.1", "::1"], "port": 8000,
      "user": "admin", "password": "pw-a", "analog": ["Gate", "Hall", "Yard", "Roof"],
      "ip": [{"name": "Lobby", "address": "192.0.2.50"}, {"name": "Dock", "online": false}],
      "zeroChannels": 1, "supportByte": 5,
      "alarmInputs": [{"number": 0, "name": "Door", "channels": [1, 2]}, {"number": 1}],
      "ipAlarmInputs": [{"number": 0, "ipDevice": 1, "input": 1, "channels": [33]},
                        {"number": 2, "ipDevice": 1, "input": 2}],
      "netDisks": [{"address": "192.0.2.200", "path": "/export/rec"}] },
    { "serial": "HYB-1", "typeCode": 2202, "address": "192.0.2.20", "port": 8000,
      "user": "admin", "password": "pw-h", "analog": 8 },
    { "serial": "NVR-X", "kind": "nvr", "typeCode": 202, "address": "192.0.2.30", "port": 8000,
      "user": "admin", "password": "pw-n", "ip": 2 },
    { "serial": "CAM-1", "typeCode": 31, "address": "192.0.2.40", "port": 8000,
      "user": "admin", "password": "pw-c", "analog": 1 }
  ],
  "ipServers": [
    { "address": "192.0.2.100", "port": 7071, "entries": [
      { "serial": "REC-A", "name": "rec-a" },
      { "serial": "HYB-1", "name": "hyb", "bySerial": false } ] }
  ]
})";

// Records the state codes a subject publishes through a handle's link; -1
// for the notification that the object was removed.
template <class T>
class CStateRecorder : public Corvane::CObserver
{
public:
    explicit CStateRecorder(const Corvane::CHandle<T>& h) : m_h(h) { RegisterWith(m_h.GetLink()); }
    ~CStateRecorder() override { UnregisterWith(m_h.GetLink()); }
    void Update() override
    {
        m_vecStates.push_back(m_h.IsEmpty() ? -1 : static_cast<int>(m_h->GetState()));
    }
    std::vector<int> m_vecStates;

private:
    Corvane::CHandle<T> m_h;
};

// Waits for a condition (polling), at most the given time.
inline bool WaitFor(const std::function<bool()>& cond, int iTimeoutMs = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
    }
    void TearDown() override
    {
        Mgr().UninitDeviceMgr();
        Corvane::CSingleton<Corvane::CNVRMgr>::Instance()->UninitNVRMgr();
        OrbNetSim::ClearFaults();
        ORBNET_Cleanup();
    }

    static Corvane::CDeviceMgr& Mgr() { return *Corvane::CSingleton<Corvane::CDeviceMgr>::Instance(); }

    Corvane::CHandle<Corvane::CDevice> AddRecA()
    {
        return Mgr().CreateDeviceByIP("rec-a", "127.0.0.1", 8000, "admin", "pw-a", "");
    }
    Corvane::CHandle<Corvane::CDevice> AddHybrid()
    {
        return Mgr().CreateDeviceByIP("hybrid", "192.0.2.20", 8000, "admin", "pw-h", "");
    }

    static std::vector<Corvane::CHandle<Corvane::CChannel>> Channels(const Corvane::CHandle<Corvane::CDevice>& h)
    {
        std::vector<Corvane::CHandle<Corvane::CChannel>> vec;
        h->GetAllChannels(vec);
        return vec;
    }
    static std::vector<Corvane::tagChannelData> Rows(unsigned int uiDeviceLSH)
    {
        std::vector<Corvane::tagChannelData> vec;
        Corvane::CChannelDataProcess::SelectByDeviceLSH(vec, uiDeviceLSH);
        return vec;
    }
    static Corvane::tagDeviceData StoredDevice(unsigned int uiLSH)
    {
        Corvane::tagDeviceData data;
        Corvane::CDeviceDataProcess::SelectByLSH(data, uiLSH);
        return data;
    }

    static uint64_t Own(unsigned int detail) { return Corvane::CErrorMgr::CreateErrorCode(2, 0, detail); }
    static uint64_t Lib(unsigned int number) { return Corvane::CErrorMgr::CreateErrorCode(2, 1, number); }

    Corvane::Test::TempDb m_db;
};

} // namespace DeviceTest
