// Fisheye correction of the player library (Lumora_FEC_ calls): a port that
// decodes a fisheye camera's circular picture hands out sub ports, each a
// corrected view of that picture drawn into its own window.
//
// Geometry: the fisheye picture is the circle inscribed in the frame, an
// equidistant projection of a half sphere (180 degrees). Every coordinate
// exchanged is normalised to 0..1 (of the fisheye frame for PTZ positions,
// of a sub port's window for window points).
//
// Sub ports of one port are numbered from 1; every call refuses a port that
// is not open (LUMORA_PORT_ERROR), a sub port it did not hand out and any
// value out of its range (LUMORA_PARA_OVER), and calls before
// Lumora_FEC_Enable (LUMORA_ORDER_ERROR).
#ifndef CORVANE_PLATFORM_LUMORA_LUMORAFEC_H
#define CORVANE_PLATFORM_LUMORA_LUMORAFEC_H

#include "platform/lumora/Lumora.h"

#include <stddef.h>
#include <stdint.h>

// How the camera is mounted.
enum tagFECPlaceType
{
    FEC_PLACE_WALL = 1,
    FEC_PLACE_FLOOR = 2,
    FEC_PLACE_CEILING = 3
};

// What a sub port shows.
enum tagFECCorrectType
{
    FEC_CORRECT_FISHEYE = 0,    // the fisheye picture itself, with the PTZ outlines
    FEC_CORRECT_PTZ = 256,      // a perspective view around a PTZ position, zoomable
    FEC_CORRECT_WIDESCAN = 512, // a 180 degree panorama turned by the wide-scan offset
    FEC_CORRECT_360 = 768       // the full 360 degree panorama
};

// Outlines of the PTZ views drawn on fisheye pictures.
enum tagFECShowMode
{
    FEC_OUTLINE_NONE = 0,
    FEC_OUTLINE_CURRENT = 1, // only the current PTZ view's
    FEC_OUTLINE_ALL = 2      // every PTZ view's, the current one highlighted
};

// Update flags of tagFECParam.
enum
{
    FEC_UPDATE_ZOOM = 2,
    FEC_UPDATE_WIDESCAN = 4,
    FEC_UPDATE_PTZ = 8
};

enum
{
    FEC_MAX_SUBPORT = 32, // sub ports per port, numbered 1 to 32
    FEC_CAPTURE_JPEG = 1  // picture type of Lumora_FEC_Capture
};

typedef struct tagPTZParam
{
    float fPTZPositionX;
    float fPTZPositionY;
} PTZParam;

typedef struct tagFECParam
{
    uint32_t nUpDateType;      // FEC_UPDATE_* flags of the values a set changes
    uint32_t nPlaceAndCorrect; // read back: place type << 16 | correction type
    PTZParam stPTZParam;       // PTZ view centre on the fisheye picture, 0..1
    uint8_t reserved1[16];
    float fZoom;           // PTZ view zoom, 0 (widest, 100 degrees) to 1 (10 degrees)
    float fWideScanOffset; // turn of a wide-scan panorama, 0..1 of a full turn
    uint8_t reserved2[64];
} FECParam;

static_assert(sizeof(PTZParam) == 8, "PTZ point");
static_assert(sizeof(FECParam) == 104, "correction parameters");
static_assert(offsetof(FECParam, stPTZParam) == 8 && offsetof(FECParam, fZoom) == 32 &&
                  offsetof(FECParam, fWideScanOffset) == 36,
              "correction parameter offsets");

LUMORA_BOOL Lumora_FEC_Enable(int nPort);
// Deletes every sub port of the port.
LUMORA_BOOL Lumora_FEC_Disable(int nPort);
LUMORA_BOOL Lumora_FEC_GetPort(int nPort, int* pSubPort, tagFECPlaceType emPlaceType, tagFECCorrectType emCorrectType);
LUMORA_BOOL Lumora_FEC_DelPort(int nPort, int nSubPort);
LUMORA_BOOL Lumora_FEC_SetParam(int nPort, int nSubPort, const FECParam* pPara);
LUMORA_BOOL Lumora_FEC_GetParam(int nPort, int nSubPort, FECParam* pPara);
// Draws the sub port's view into the Qt widget of the native window; null
// stops drawing it.
LUMORA_BOOL Lumora_FEC_SetWnd(int nPort, int nSubPort, void* hWnd);
// One auto-scan step of a PTZ view: its centre turned by nStep degrees
// (-360..360) around the mount's axis; the view itself does not move.
LUMORA_BOOL Lumora_FEC_Scan(int nPort, int nSubPort, int nStep, float* pX, float* pY, tagFECPlaceType emPlaceType);
// The sub port's current picture as a JPEG file (the size of its window,
// 640 x 360 without one).
LUMORA_BOOL Lumora_FEC_Capture(int nPort, int nSubPort, int nPicType, const char* sFileName);
LUMORA_BOOL Lumora_FEC_SetPTZOutLineShowMode(int nPort, tagFECShowMode emShowMode);
// Window points of the three given (a drag's origin, last and current
// mouse positions in sub port B's window). With A == B (a PTZ view): the
// PTZ position that follows the drag from last to current. Otherwise: where
// the origin point of A's window lies in B's window.
LUMORA_BOOL Lumora_FEC_PTZ2WindowEx(int nPort, int nSubPortA, int nSubPortB, const PTZParam* pOrigin,
                                    const PTZParam* pLast, const PTZParam* pCurrent, float* pX, float* pY);
// The PTZ sub port whose outline encloses the point (x, y) of the fisheye
// picture; fails with LUMORA_PARA_OVER when none does.
LUMORA_BOOL Lumora_FEC_GetCurrentPTZPort(int nPort, float fX, float fY, int* pSubPort);
// Makes a PTZ sub port the current one (drawn highlighted).
LUMORA_BOOL Lumora_FEC_SetCurrentPTZPort(int nPort, int nSubPort);

#endif
