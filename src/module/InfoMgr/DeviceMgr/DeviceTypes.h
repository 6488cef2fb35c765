#pragma once

namespace Corvane {
namespace DeviceTypes {

// Device type codes the device model acts on. Only the PC-based NVR types
// (202, 203) are known not to be encoding devices here; the capability
// manager's fuller type sets replace these tests once it exists.
bool IsEncodeDevice(unsigned short usDeviceType);
bool IsMatrixEncDev(unsigned short usDeviceType);

} // namespace DeviceTypes
} // namespace Corvane
