/* Device network library: PTZ control of a channel by login and channel
   number; a command needs a login but no live stream. Speeds are 1-7. */
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETPTZ_H
#define CORVANE_PLATFORM_ORBNET_ORBNETPTZ_H

#include "platform/orbnet/OrbNet.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Command numbers. */
enum {
    ORBNET_LIGHT_PWRON = 2,
    ORBNET_WIPER_PWRON = 3,
    ORBNET_SET_PRESET = 8,
    ORBNET_CLE_PRESET = 9,
    ORBNET_ZOOM_IN = 11,
    ORBNET_ZOOM_OUT = 12,
    ORBNET_FOCUS_NEAR = 13,
    ORBNET_FOCUS_FAR = 14,
    ORBNET_IRIS_OPEN = 15,
    ORBNET_IRIS_CLOSE = 16,
    ORBNET_TILT_UP = 21,
    ORBNET_TILT_DOWN = 22,
    ORBNET_PAN_LEFT = 23,
    ORBNET_PAN_RIGHT = 24,
    ORBNET_UP_LEFT = 25,
    ORBNET_UP_RIGHT = 26,
    ORBNET_DOWN_LEFT = 27,
    ORBNET_DOWN_RIGHT = 28,
    ORBNET_PAN_AUTO = 29,
    ORBNET_FILL_PRE_SEQ = 30,
    ORBNET_SET_SEQ_DWELL = 31,
    ORBNET_SET_SEQ_SPEED = 32,
    ORBNET_CLE_PRE_SEQ = 33,
    ORBNET_STA_MEM_CRUISE = 34,
    ORBNET_STO_MEM_CRUISE = 35,
    ORBNET_RUN_CRUISE = 36,
    ORBNET_RUN_SEQ = 37,
    ORBNET_STOP_SEQ = 38,
    ORBNET_GOTO_PRESET = 39,
    ORBNET_BEGIN_SEQ_SET = 41,
    ORBNET_END_SEQ_SET = 42,
    ORBNET_STOP_CRUISE = 44
};

/* Frame of a 3D positioning: corners scaled to 0-255 of the picture. */
typedef struct tagORBNET_POINT_FRAME {
    int32_t xTop;
    int32_t yTop;
    int32_t xBottom;
    int32_t yBottom;
    int32_t bCounter;
} ORBNET_POINT_FRAME;

/* One patrol route: 32 points; preset 0 ends the route. */
typedef struct tagORBNET_CRUISE_POINT {
    uint8_t presetNum;
    uint8_t dwell;
    uint8_t speed;
    uint8_t reserve;
} ORBNET_CRUISE_POINT;
typedef struct tagORBNET_CRUISE_RET {
    ORBNET_CRUISE_POINT struCruisePoint[32];
} ORBNET_CRUISE_RET;

/* dwStop 0 starts, 1 stops; dwSpeed 1-7 (17 bad arguments otherwise). */
ORBNET_BOOL ORBNET_PTZControlWithSpeed_Other(int lUserID, int lChannel, uint32_t dwPTZCommand, uint32_t dwStop,
                                             uint32_t dwSpeed);
/* Presets from 1 (17 otherwise; 9 of an unset preset and 39 to it: 23). */
ORBNET_BOOL ORBNET_PTZPreset_Other(int lUserID, int lChannel, uint32_t dwPTZPresetCmd, uint32_t dwPresetIndex);
/* Routes and points from 1 (routes 1-32, points 1-32). */
ORBNET_BOOL ORBNET_PTZCruise_Other(int lUserID, int lChannel, uint32_t dwPTZCruiseCmd, uint8_t byCruiseRoute,
                                   uint8_t byCruisePoint, uint16_t wInput);
ORBNET_BOOL ORBNET_PTZTrack_Other(int lUserID, int lChannel, uint32_t dwPTZTrackCmd);
ORBNET_BOOL ORBNET_GetPTZCruise(int lUserID, int lChannel, int lCruiseRoute, ORBNET_CRUISE_RET* lpCruiseRet);
ORBNET_BOOL ORBNET_PTZSelZoomIn_EX(int lUserID, int lChannel, const ORBNET_POINT_FRAME* pStruPointFrame);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(ORBNET_POINT_FRAME) == 20, "point frame");
static_assert(sizeof(ORBNET_CRUISE_RET) == 128, "cruise route");
#endif

#endif
