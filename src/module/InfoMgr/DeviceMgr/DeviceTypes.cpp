/*
 * Answers questions about device type codes by passing them to the CDeviceAbilityMgr singleton;
 * without an instance the answer is false, so a caller cannot tell that from a real no.
 */
#include "module/InfoMgr/DeviceMgr/DeviceTypes.h"

#include "module/InfoMgr/DeviceAbility/DeviceAbilityMgr.h"
#include "module/Public/Singleton.h"

namespace Corvane {
namespace DeviceTypes {

bool IsEncodeDevice(unsigned short usDeviceType)
{
    const CDeviceAbilityMgr* pMgr = CSingleton<CDeviceAbilityMgr>::Instance();
    return pMgr != nullptr && pMgr->IsEncodeDevice(usDeviceType);
}

bool IsMatrixEncDev(unsigned short usDeviceType)
{
    const CDeviceAbilityMgr* pMgr = CSingleton<CDeviceAbilityMgr>::Instance();
    return pMgr != nullptr && pMgr->IsMatrixEncDev(usDeviceType);
}

} // namespace DeviceTypes
} // namespace Corvane
