#include "platform/orbnet/OrbNetState.h"

#include <mutex>

namespace OrbNetInternal {

namespace {
std::recursive_mutex g_cbMutex;
ORBNET_EXCEPTION_CALLBACK g_exceptionCb = nullptr;
void* g_exceptionUser = nullptr;
} // namespace

bool SiteStart() { return true; }
void SiteStop() {}

} // namespace OrbNetInternal

using namespace OrbNetInternal;

extern "C" {

ORBNET_BOOL ORBNET_SetExceptionCallBack_V30(uint32_t /*nMessage*/, void* /*hWnd*/,
                                           ORBNET_EXCEPTION_CALLBACK fExceptionCallBack, void* pUser)
{
    std::lock_guard<std::recursive_mutex> lock(g_cbMutex);
    g_exceptionCb = fExceptionCallBack;
    g_exceptionUser = pUser;
    return Succeed();
}

int ORBNET_Login_V30(const char* /*sDVRIP*/, uint16_t /*wDVRPort*/, const char* /*sUserName*/,
                     const char* /*sPassword*/, ORBNET_DEVICEINFO_V30* /*lpDeviceInfo*/)
{
    if (!IsInitialised()) {
        SetLastError(ORBNET_NOINIT);
        return -1;
    }
    SetLastError(ORBNET_NETWORK_FAIL_CONNECT);
    return -1;
}

ORBNET_BOOL ORBNET_Logout_V30(int /*lUserID*/)
{
    return Fail(ORBNET_USERNOTEXIST);
}

} // extern "C"
