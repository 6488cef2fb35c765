/*
 * Holds the one installed cloud locator in an atomic pointer, so installing and reading need no
 * mutex.
 */
#include "module/InfoMgr/DeviceMgr/CloudDeviceLocator.h"

#include <atomic>

namespace Corvane {

namespace {
std::atomic<ICloudDeviceLocator*> g_pCloudLocator{nullptr};
}

void SetCloudDeviceLocator(ICloudDeviceLocator* pLocator)
{
    g_pCloudLocator.store(pLocator);
}

ICloudDeviceLocator* GetCloudDeviceLocator()
{
    return g_pCloudLocator.load();
}

} // namespace Corvane
