// Process-wide state of the device network library that does not belong to
// the simulated site: initialisation, local configuration, log file, connect
// time, exception callback and the per-thread last error.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETSTATE_H
#define CORVANE_PLATFORM_ORBNET_ORBNETSTATE_H

#include "platform/orbnet/OrbNet.h"

#include <cstdint>
#include <string>

namespace OrbNetInternal {

void SetLastError(uint32_t err);
uint32_t LastError();

// Sets the thread's error and returns false (0), for "return Fail(n);".
inline ORBNET_BOOL Fail(uint32_t err) { SetLastError(err); return 0; }
inline ORBNET_BOOL Succeed() { SetLastError(ORBNET_NOERROR); return 1; }

const char* ErrorText(int err);

bool IsInitialised();
uint32_t ConnectTimeMs();

// The library's own log; level 1 errors, 2 information, 3 debug.
void Log(int level, const std::string& line);

} // namespace OrbNetInternal

#endif
