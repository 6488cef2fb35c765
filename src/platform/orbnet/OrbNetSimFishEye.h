// The fisheye records of the simulated cameras, for tests only. Thread-safe.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETSIMFISHEYE_H
#define CORVANE_PLATFORM_ORBNET_ORBNETSIMFISHEYE_H

#include "platform/orbnet/OrbNetFishEye.h"

#include <string>
#include <vector>

namespace OrbNetSim
{

struct FishEyeRecords
{
    std::vector<ORBNET_FISHEYE_PRESET> presets;
    std::vector<ORBNET_FISHEYE_CRUISE_PATH> paths;
    uint32_t presetGroups = 1; // groups the count records announce
    uint32_t pathGroups = 1;
    std::vector<uint32_t> badPresets; // preset numbers read with a non-zero status
    uint8_t outputMode = ORBNET_FISHEYE_STREAM_MODE_FISHEYE;
    NET_VCA_POINT ptzPos{0.5f, 0.5f};
    std::vector<ORBNET_FISHEYE_DRAG> drags; // received on the status channel
};

// Replaces a channel's records (the count records follow them).
void SetFishEyeRecords(const std::string& serial, int channel, const FishEyeRecords& records);
// A channel's records; empty ones when never set or changed.
FishEyeRecords GetFishEyeRecords(const std::string& serial, int channel);
void ResetFishEye();

} // namespace OrbNetSim

#endif
