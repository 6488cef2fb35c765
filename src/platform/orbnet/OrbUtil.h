// Utilities library of the device network library: initialisation and its
// own log file. Part of corvane_orbnet.
#ifndef CORVANE_PLATFORM_ORBNET_ORBUTIL_H
#define CORVANE_PLATFORM_ORBNET_ORBUTIL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int ORBUTIL_Init(void);
int ORBUTIL_Fini(void);
/* Level 0 switches the log off; 1 errors, 2 and information, 3 and debug. */
int ORBUTIL_SetLogToFile(int nLogLevel, const char* strLogDir, int bAutoDel);
uint32_t ORBUTIL_GetLastError(void);

#ifdef __cplusplus
}
#endif

#endif
