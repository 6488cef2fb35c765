// Shared between the parts of the player library.
#ifndef CORVANE_PLATFORM_LUMORA_LUMORAINTERNAL_H
#define CORVANE_PLATFORM_LUMORA_LUMORAINTERNAL_H

#include <stdint.h>

namespace LumoraInternal {

// In LumoraSound.cpp.
bool PortOpen(int nPort);
// Records the error of a failed call for the port (and for calls naming no
// open port); returns LUMORA_FALSE.
int SetError(int nPort, uint32_t uError);

// In LumoraPlayer.cpp: ends the port's playing and drops its player.
void ReleasePlayer(int nPort);

} // namespace LumoraInternal

#endif
