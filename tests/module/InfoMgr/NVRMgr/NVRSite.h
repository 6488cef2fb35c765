// Database, simulated site and observer helpers for the NVR and media
// server tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/InfoMgr/NVRMgr/SMSMgr.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "support/TempDb.h"

namespace NVRTest {

// The site's host name for NVR-A answers the IPv6 loopback first, as a
// dual-stack hosts file does.
inline const char* kSite = R"({
  "names": { "nvr-a.site.test": ["::1", "127.0.0.1"] },
  "devices": [
    { "serial": "NVR-A", "kind": "nvr", "typeCode": 202, "addresses": ["127.0.0.1", "::1"], "port": 8100,
      "user": "admin", "password": "pw-a", "ip": 4, "softwareVersion": 65537 },
    { "serial": "NVR-B", "kind": "nvr", "typeCode": 202, "address": "192.0.2.31", "port": 8000,
      "user": "admin", "password": "pw-b", "ip": 2 },
    { "serial": "REC-1", "typeCode": 2201, "address": "192.0.2.40", "port": 8000,
      "user": "admin", "password": "pw-r", "analog": 2 }
  ],
  "ipServers": [
    { "address": "192.0.2.100", "port": 7071, "entries": [
      { "serial": "NVR-A", "name": "nvr-a" },
      { "serial": "NVR-B", "name": "nvr-b", "bySerial": false } ] }
  ],
  "mediaServers": [
    { "name": "relay", "address": "192.0.2.150", "listenPort": 554, "poolLow": 10000, "poolHigh": 10400 },
    { "name": "down", "address": "192.0.2.151", "online": false }
  ]
})";

// Records the state codes a subject publishes through a handle's link; -1
// for the notification of an unlinked (deleted) object.
template <class T>
class CStateRecorder : public Corvane::CObserver
{
public:
    // The recorder registers with the handle's link, not with the object behind it. That way it
    // still hears of the object's deletion, when the handle has become empty.
    explicit CStateRecorder(const Corvane::CHandle<T>& h) : m_h(h) { RegisterWith(m_h.GetLink()); }
    ~CStateRecorder() override { UnregisterWith(m_h.GetLink()); }
    void Update() override
    {
        // The handle is tested first because using an empty one throws.
        if (m_h.IsEmpty())
            m_vecStates.push_back(-1);
        else
            m_vecStates.push_back(static_cast<int>(m_h->GetState()));
    }
    std::vector<int> m_vecStates;

private:
    Corvane::CHandle<T> m_h;
};

// The database is a member, so it is opened before SetUp and removed after TearDown, and the
// managers can still use it while they shut down.
class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
    }
    void TearDown() override
    {
        // The managers are singletons and would carry their objects into the next test. They shut
        // down before the library does, because an NVR that is destroyed while logged in still has
        // to log out through it.
        Corvane::CSingleton<Corvane::CSMSMgr>::Instance()->UninitSMSMgr();
        Corvane::CSingleton<Corvane::CNVRMgr>::Instance()->UninitNVRMgr();
        OrbNetSim::ClearFaults();
        ORBNET_Cleanup();
    }

    Corvane::CNVRMgr& Mgr() { return *Corvane::CSingleton<Corvane::CNVRMgr>::Instance(); }
    Corvane::CSMSMgr& SMSMgr() { return *Corvane::CSingleton<Corvane::CSMSMgr>::Instance(); }

    // Builds the expected code of an error the program raises itself, such as 0x50102 for a host
    // that cannot be resolved. Lib does the same for an error number reported by the library; the
    // two differ in the second level, 0 against 1.
    static uint64_t Own(unsigned int detail) { return Corvane::CErrorMgr::CreateErrorCode(2, 0, detail); }
    static uint64_t Lib(unsigned int number) { return Corvane::CErrorMgr::CreateErrorCode(2, 1, number); }

    Corvane::Test::TempDb m_db;
};

} // namespace NVRTest
