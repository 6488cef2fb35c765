#include "module/InfoMgr/DeviceMgr/DeviceTypes.h"

namespace Corvane {
namespace DeviceTypes {

bool IsEncodeDevice(unsigned short usDeviceType)
{
    return usDeviceType != 202 && usDeviceType != 203;
}

bool IsMatrixEncDev(unsigned short /*usDeviceType*/)
{
    return false;
}

} // namespace DeviceTypes
} // namespace Corvane
