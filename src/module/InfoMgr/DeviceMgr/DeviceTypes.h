#pragma once

namespace Corvane {
namespace DeviceTypes {

// Device type codes the device model acts on, answered by the device
// feature tests.
bool IsEncodeDevice(unsigned short usDeviceType);
bool IsMatrixEncDev(unsigned short usDeviceType);

} // namespace DeviceTypes
} // namespace Corvane
