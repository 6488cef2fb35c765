// Shared between the parts of the player library.
#ifndef CORVANE_PLATFORM_LUMORA_LUMORAINTERNAL_H
#define CORVANE_PLATFORM_LUMORA_LUMORAINTERNAL_H

#include <stdint.h>

class QPainter;

namespace LumoraInternal {

// In LumoraSound.cpp.
bool PortOpen(int nPort);
// Records the error of a failed call for the port (and for calls naming no
// open port); returns LUMORA_FALSE.
int SetError(int nPort, uint32_t uError);

// In LumoraPlayer.cpp: ends the port's playing and drops its player.
void ReleasePlayer(int nPort);

// In LumoraFec.cpp: fisheye correction of a port.
bool FecEnabled(int nPort);
// A decoded frame (planes and strides of a libavutil picture of that format).
void FecFrame(int nPort, const uint8_t* const* planes, const int* strides, int width, int height, int format);
// Draws the PTZ outlines over the port's own picture of width x height.
void FecPaintOutlines(int nPort, QPainter* painter, int width, int height);
// Correction off: sub ports and their views dropped.
void FecRelease(int nPort);

} // namespace LumoraInternal

#endif
