// A small site for the library's tests, and a fixture that loads it.
#ifndef CORVANE_TESTS_PLATFORM_ORBNET_SITEFIXTURE_H
#define CORVANE_TESTS_PLATFORM_ORBNET_SITEFIXTURE_H

#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

// The tests in this folder rely on these values, so a change here can break expectations
// elsewhere. ${ANALOG} is replaced by the number of analog channels: the recorder names four, and
// its type 1 answer carries 4. Both recorder addresses lead to the same device. The decoder gives
// no port and is reached at 8000. Type 3 lists two audio, one voice and three video channels,
// which the type 8 test filters.
inline const char* kTestSite = R"({
  "models": {
    "cam": {
      "abilities": {
        "1": "<BasicCapability><ChannelNumber>${ANALOG}</ChannelNumber></BasicCapability>",
        "3": "<AudioVideoCompressInfo><AudioCompressInfo><Audio><ChannelList><ChannelEntry><ChannelNumber>1</ChannelNumber></ChannelEntry><ChannelEntry><ChannelNumber>2</ChannelNumber></ChannelEntry></ChannelList></Audio><VoiceTalk><ChannelList><ChannelEntry><ChannelNumber>1</ChannelNumber></ChannelEntry></ChannelList></VoiceTalk></AudioCompressInfo><VideoCompressInfo><ChannelList><ChannelEntry><ChannelNumber>1</ChannelNumber></ChannelEntry><ChannelEntry><ChannelNumber>2</ChannelNumber></ChannelEntry><ChannelEntry><ChannelNumber>3</ChannelNumber></ChannelEntry></ChannelList></VideoCompressInfo></AudioVideoCompressInfo>",
        "5": "<CameraPara><PowerLineFrequencyMode>0,1</PowerLineFrequencyMode></CameraPara>"
      },
      "jpegSizes": [2, 0],
      "jpegAdvertised": [2]
    }
  },
  "devices": [
    { "serial": "REC4-0001", "name": "Recorder", "model": "cam", "typeCode": 2201,
      "addresses": ["192.0.2.10", "198.51.100.10"], "port": 8000,
      "user": "admin", "password": "secret1",
      "analog": ["Gate", "Hall", "Yard", "Roof"],
      "ip": [{"name": "Lobby", "address": "192.0.2.50"}, {"name": "Dock", "online": false}],
      "zeroChannels": 1, "supportByte": 5,
      "alarmInputs": [{"number": 0, "name": "Door", "channels": [1, 2]}, {"number": 1}],
      "ipAlarmInputs": [{"number": 3, "ipDevice": 1, "input": 1, "channels": [33]}],
      "alarmOutputs": 1,
      "netDisks": [{"address": "192.0.2.200", "path": "/export/rec"}] },
    { "serial": "DEC-0001", "name": "Decoder", "typeCode": 130, "address": "192.0.2.20",
      "user": "admin", "password": "secret2" },
    { "serial": "NVR-0001", "kind": "nvr", "typeCode": 202, "address": "192.0.2.30", "port": 8100,
      "user": "admin", "password": "secret3", "ip": 4, "softwareVersion": 65537 },
    { "serial": "OFF-0001", "typeCode": 31, "address": "192.0.2.40", "online": false,
      "user": "admin", "password": "secret4", "analog": 1 }
  ],
  "ipServers": [
    { "address": "192.0.2.100", "port": 7071, "entries": [
      { "serial": "REC4-0001", "name": "hq" },
      { "serial": "NVR-0001", "name": "store", "bySerial": false } ] }
  ],
  "mediaServers": [
    { "name": "SMS", "address": "192.0.2.150", "listenPort": 554, "poolLow": 10000, "poolHigh": 10400 }
  ]
})";

// Starts the library on kTestSite for each test and releases it afterwards. Tests change how
// devices behave, for example by refusals or by taking one offline, so the site is loaded anew
// every time.
class OrbNetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // The site comes before ORBNET_Init, so the library starts with these devices. If either
        // step fails, the ASSERT makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(OrbNetSim::LoadSite(kTestSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
    }
    void TearDown() override
    {
        // Removing the callback waits for a call in progress, so none is still running when the
        // library is released. The faults are cleared last so that they do not reach the next
        // test.
        ORBNET_SetExceptionCallBack_V30(0, nullptr, nullptr, nullptr);
        ORBNET_Cleanup();
        OrbNetSim::ClearFaults();
    }

    // Gives the login id, or a negative value on failure, with the reason in ORBNET_GetLastError.
    // The defaults fit the recorder; the user is always admin. Without info, the device data goes
    // into a local record and is dropped.
    int Login(const char* address = "192.0.2.10", uint16_t port = 8000, const char* password = "secret1",
              ORBNET_DEVICEINFO_V30* info = nullptr)
    {
        ORBNET_DEVICEINFO_V30 local{};
        return ORBNET_Login_V30(address, port, "admin", password, info ? info : &local);
    }
};

using TestSupport::TempDir;

#endif
