// Fisheye commands of the simulator, reached from the general
// configuration calls.
#ifndef CORVANE_PLATFORM_ORBNET_SIMFISHEYE_H
#define CORVANE_PLATFORM_ORBNET_SIMFISHEYE_H

#include "platform/orbnet/OrbNetFishEye.h"

#include <string>

namespace OrbNetInternal
{

struct DeviceState;

bool IsFishEyeGroupCommand(uint32_t command);
bool IsFishEyeControl(uint32_t command);
ORBNET_BOOL FishEyeGetDeviceConfig(int lUserID, uint32_t dwCommand, uint32_t dwCount, const void* lpInBuffer,
                                   uint32_t dwInBufferSize, uint32_t* lpStatusList, void* lpOutBuffer,
                                   uint32_t dwOutBufferSize);
ORBNET_BOOL FishEyeRemoteControl(int lUserID, uint32_t dwCommand, const void* lpInBuffer, uint32_t dwInBufferSize);
// Before a read of the count or position records: brings the device's store
// up to the records. The engine lock is held.
void FishEyeRefreshStore(DeviceState& dev, uint32_t command, int channel);
// Replaces every camera's records with the site's (a device's "fisheye"
// member); a malformed entry is left out.
void LoadFishEye(const std::string& json);

} // namespace OrbNetInternal

#endif
