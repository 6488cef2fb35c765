#include "platform/lumora/Lumora.h"
#include "platform/lumora/LumoraInternal.h"

#include <mutex>

namespace {

struct PortState
{
    bool bOpen = false;
    uint16_t wVolume = LUMORA_DEFAULT_VOLUME;
    uint32_t uLastError = LUMORA_NOERROR;
};

std::mutex g_mutex;
PortState g_ports[LUMORA_MAX_PORT];
int g_nSoundPort = -1;
// Last error of calls that named no open port.
uint32_t g_uGlobalError = LUMORA_NOERROR;

bool IsOpen(int nPort)
{
    return nPort > 0 && nPort < LUMORA_MAX_PORT && g_ports[nPort].bOpen;
}

LUMORA_BOOL FailPort(int nPort, uint32_t uError)
{
    if (nPort > 0 && nPort < LUMORA_MAX_PORT)
        g_ports[nPort].uLastError = uError;
    g_uGlobalError = uError;
    return LUMORA_FALSE;
}

} // namespace

namespace LumoraInternal {

bool PortOpen(int nPort)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return IsOpen(nPort);
}

int SetError(int nPort, uint32_t uError)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return FailPort(nPort, uError);
}

} // namespace LumoraInternal

LUMORA_BOOL Lumora_GetPort(int* pPort)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (pPort == nullptr)
        return FailPort(-1, LUMORA_PARA_OVER);
    for (int n = 1; n < LUMORA_MAX_PORT; ++n)
    {
        if (!g_ports[n].bOpen)
        {
            g_ports[n] = PortState();
            g_ports[n].bOpen = true;
            *pPort = n;
            return LUMORA_TRUE;
        }
    }
    *pPort = -1;
    return FailPort(-1, LUMORA_NO_FREE_PORT);
}

LUMORA_BOOL Lumora_FreePort(int nPort)
{
    // The player's threads end before the port can be handed out again.
    if (LumoraInternal::PortOpen(nPort)) {
        LumoraInternal::FecRelease(nPort);
        LumoraInternal::ReleasePlayer(nPort);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!IsOpen(nPort))
        return FailPort(nPort, LUMORA_PORT_ERROR);
    if (g_nSoundPort == nPort)
        g_nSoundPort = -1;
    g_ports[nPort].bOpen = false;
    return LUMORA_TRUE;
}

uint32_t Lumora_GetLastError(int nPort)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (IsOpen(nPort))
        return g_ports[nPort].uLastError;
    return g_uGlobalError;
}

LUMORA_BOOL Lumora_PlaySound(int nPort)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!IsOpen(nPort))
        return FailPort(nPort, LUMORA_PORT_ERROR);
    g_nSoundPort = nPort;
    return LUMORA_TRUE;
}

LUMORA_BOOL Lumora_StopSound(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_nSoundPort = -1;
    return LUMORA_TRUE;
}

LUMORA_BOOL Lumora_SetVolume(int nPort, uint16_t wVolume)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!IsOpen(nPort))
        return FailPort(nPort, LUMORA_PORT_ERROR);
    g_ports[nPort].wVolume = wVolume;
    return LUMORA_TRUE;
}

uint16_t Lumora_GetVolume(int nPort)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return IsOpen(nPort) ? g_ports[nPort].wVolume : 0;
}

int Lumora_GetSoundPort(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_nSoundPort;
}
