// The PTZ channels a simulated device names in its site entry: PTZ commands
// to its other channels are refused as not supported; a device that names
// none takes them on every channel.
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetPTZ.h"
#include "platform/orbnet/OrbNetSim.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char* kSite = R"({
  "devices": [
    { "serial": "DOME-0001", "name": "Domes", "typeCode": 2201, "address": "192.0.2.20", "port": 8000,
      "user": "admin", "password": "pw", "analog": ["Fixed", "Dome"], "ptzChannels": [2] },
    { "serial": "REC-0001", "name": "Recorder", "typeCode": 2201, "address": "192.0.2.21", "port": 8000,
      "user": "admin", "password": "pw", "analog": ["One", "Two"] }
  ]
})";

int Login(const char* address)
{
    ORBNET_DEVICEINFO_V30 info{};
    return ORBNET_Login_V30(address, 8000, "admin", "pw", &info);
}

} // namespace

TEST(OrbNetPTZChannels, OnlyTheNamedChannelsTakePTZCommands)
{
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
    ASSERT_TRUE(ORBNET_Init());
    const int domes = Login("192.0.2.20");
    const int recorder = Login("192.0.2.21");
    ASSERT_GE(domes, 0);
    ASSERT_GE(recorder, 0);

    EXPECT_FALSE(ORBNET_PTZControlWithSpeed_Other(domes, 1, ORBNET_PAN_LEFT, 0, 3));
    EXPECT_EQ(uint32_t(ORBNET_NOSUPPORT), ORBNET_GetLastError());
    EXPECT_FALSE(ORBNET_PTZPreset_Other(domes, 1, ORBNET_SET_PRESET, 1));
    EXPECT_EQ(uint32_t(ORBNET_NOSUPPORT), ORBNET_GetLastError());
    EXPECT_TRUE(ORBNET_PTZControlWithSpeed_Other(domes, 2, ORBNET_PAN_LEFT, 0, 3));
    EXPECT_TRUE(ORBNET_PTZPreset_Other(domes, 2, ORBNET_SET_PRESET, 1));
    // No list: every channel; a channel the device lacks stays a channel error.
    EXPECT_TRUE(ORBNET_PTZControlWithSpeed_Other(recorder, 1, ORBNET_PAN_LEFT, 0, 3));
    EXPECT_TRUE(ORBNET_PTZControlWithSpeed_Other(recorder, 2, ORBNET_PAN_LEFT, 0, 3));
    EXPECT_FALSE(ORBNET_PTZControlWithSpeed_Other(domes, 5, ORBNET_PAN_LEFT, 0, 3));
    EXPECT_EQ(uint32_t(ORBNET_CHANNEL_ERROR), ORBNET_GetLastError());
    ORBNET_Cleanup();
}
