// Which channel of an NVR records a camera: the NVR's IP channel record
// (command 1062) is walked for a digital channel whose stream source names
// the camera's device (by port and address, or by identifier) and channel.
#ifndef CORVANE_MODULE_PLAYBACK_NVRLINK_H
#define CORVANE_MODULE_PLAYBACK_NVRLINK_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Corvane {

struct NVRCameraRef
{
    uint16_t uPort = 0;
    std::string strAddress;
    std::string strIdentifier;
    uint8_t uChannel = 0;
};

enum
{
    NVRIpChannelCommand = 1062,
    NVRIpChannelRecordSize = 50792
};

// The NVR channel number (first digital channel + index), -1 when no
// channel matches or the record is too short.
int32_t FindNVRChannel(const uint8_t* record, size_t size, const NVRCameraRef& camera);

} // namespace Corvane

#endif
