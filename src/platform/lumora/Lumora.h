// Player library layer (Lumora_ calls). This part holds the player ports and
// the single sound output; decoding and display are added beside it.
//
// All calls return non-zero (LUMORA_TRUE) on success; the reason of a
// failure is read with Lumora_GetLastError(port). Ports are small integers
// from 1 up; port 0 is never handed out.
#ifndef CORVANE_PLATFORM_LUMORA_LUMORA_H
#define CORVANE_PLATFORM_LUMORA_LUMORA_H

#include <stdint.h>

typedef int LUMORA_BOOL;
#define LUMORA_TRUE 1
#define LUMORA_FALSE 0

// Error numbers of Lumora_GetLastError.
enum
{
    LUMORA_NOERROR = 0,
    LUMORA_PARA_OVER = 1,    // an argument is out of range
    LUMORA_PORT_ERROR = 2,   // the port is not open
    LUMORA_NO_FREE_PORT = 3, // every port is in use
};

enum
{
    LUMORA_MAX_PORT = 500,         // ports 1 to LUMORA_MAX_PORT - 1
    LUMORA_DEFAULT_VOLUME = 0x7FFF // volume of a new port
};

// ---------------------------------------------------------------------------
// Ports

// Takes a free port into *pPort (-1 when none is free).
LUMORA_BOOL Lumora_GetPort(int* pPort);
// Gives the port back; its sound stops if it was playing.
LUMORA_BOOL Lumora_FreePort(int nPort);

// The error number of the port's last failed call; for a port that is not
// open, the number of the last call that named no valid port.
uint32_t Lumora_GetLastError(int nPort);

// ---------------------------------------------------------------------------
// Sound: one port plays at a time.

// Makes the port the one whose sound plays, replacing any other; fails for a
// port that is not open.
LUMORA_BOOL Lumora_PlaySound(int nPort);
// Stops whatever sound plays (true also when none played).
LUMORA_BOOL Lumora_StopSound(void);
// The port's volume, 0 to 0xFFFF; port -1 (or any port not open) has no effect.
LUMORA_BOOL Lumora_SetVolume(int nPort, uint16_t wVolume);
// The port's volume, 0 for a port that is not open.
uint16_t Lumora_GetVolume(int nPort);
// The port whose sound plays, -1 when none.
int Lumora_GetSoundPort(void);

#endif
