// Fisheye camera records and calls of the device network library: presets
// and patrol paths the camera keeps for the client's virtual PTZ (read in
// groups), the output mode, the PTZ position and the drag channel.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETFISHEYE_H
#define CORVANE_PLATFORM_ORBNET_ORBNETFISHEYE_H

#include "platform/orbnet/OrbNet.h"

#include <stdint.h>

enum
{
    ORBNET_GET_FISHEYE_PRESET = 3224,     /* ORBNET_GetDeviceConfig, by group */
    ORBNET_GET_FISHEYE_CRUISE = 3225,     /* ORBNET_GetDeviceConfig, by group */
    ORBNET_GET_FISHEYE_PRESET_NUM = 3226, /* ORBNET_GetDVRConfig, channel 1 */
    ORBNET_GET_FISHEYE_CRUISE_NUM = 3227, /* ORBNET_GetDVRConfig, channel 1 */
    ORBNET_FISHEYE_PRESET_CTRL = 3214,    /* ORBNET_RemoteControl */
    ORBNET_FISHEYE_CRUISE_CTRL = 3215,    /* ORBNET_RemoteControl */
    ORBNET_FISHEYE_STATUS = 3244,         /* ORBNET_StartRemoteConfig */
    ORBNET_GET_FISHEYE_PTZPOS = 3245,
    ORBNET_SET_FISHEYE_PTZPOS = 3246,
    ORBNET_GET_FISHEYE_STREAM_MODE = 3248, /* ORBNET_GetDeviceStatus */
    ORBNET_FISHEYE_DRAG_DATA = 51          /* ORBNET_SendRemoteConfig data type */
};

/* Sub-commands of the preset and patrol requests. */
enum
{
    ORBNET_FISHEYE_SET_PRESET = 8,
    ORBNET_FISHEYE_CLE_PRESET = 9,
    ORBNET_FISHEYE_FILL_PRE_SEQ = 30,
    ORBNET_FISHEYE_SET_SEQ_DWELL = 31,
    ORBNET_FISHEYE_SET_SEQ_SPEED = 32,
    ORBNET_FISHEYE_CLE_PRE_SEQ = 33,
    ORBNET_FISHEYE_DEL_SEQ = 43
};

typedef enum tagFISHEYE_STREAM_OUTPUT_MODE_
{
    ORBNET_FISHEYE_STREAM_MODE_FISHEYE = 1,
    ORBNET_FISHEYE_STREAM_MODE_PANORAMA = 2,
    ORBNET_FISHEYE_STREAM_MODE_PTZ = 3
} ORBNET_FISHEYE_STREAM_OUTPUT_MODE;

#pragma pack(push, 1)

typedef struct tagNET_VCA_POINT
{
    float fX;
    float fY;
} NET_VCA_POINT;

typedef struct tagORBNET_FISHEYE_COUNT
{
    uint32_t dwSize;
    uint32_t dwTotal;  /* entries N */
    uint32_t dwGroups; /* groups G */
    uint8_t byRes[8];
} ORBNET_FISHEYE_COUNT;

typedef struct tagORBNET_FISHEYE_GROUP_COND
{
    uint32_t dwSize;
    uint32_t dwChannel;
    uint32_t dwGroup; /* from 1 */
    uint8_t byRes[8];
} ORBNET_FISHEYE_GROUP_COND;

typedef struct tagORBNET_FISHEYE_PRESET
{
    uint32_t dwSize;
    uint32_t dwPresetNum;
    float fX;
    float fY;
    uint16_t wZoom; /* thousandths */
    uint8_t byRes[30];
} ORBNET_FISHEYE_PRESET;

typedef struct tagORBNET_FISHEYE_CRUISE_POINT
{
    uint32_t dwRes;
    uint32_t dwPresetNum;
    float fX;
    float fY;
    uint8_t byDwell;
    uint8_t bySpeed; /* 0: the slot is empty */
    uint16_t wZoom;
    uint8_t byRes[28];
} ORBNET_FISHEYE_CRUISE_POINT;

typedef struct tagORBNET_FISHEYE_CRUISE_PATH
{
    uint32_t dwSize;
    uint32_t dwPathNum;
    ORBNET_FISHEYE_CRUISE_POINT struPoint[32];
    uint8_t byRes[32];
} ORBNET_FISHEYE_CRUISE_PATH;

typedef struct tagORBNET_FISHEYE_PRESET_PARAM
{
    uint32_t dwSize;
    uint32_t dwChannel;
    uint32_t dwSubCmd;
    float fX;
    float fY;
    int32_t iPresetNum;
    uint16_t wZoom;
    uint8_t byRes[30];
} ORBNET_FISHEYE_PRESET_PARAM;

typedef struct tagORBNET_PTZ_CRUISE_PARAM
{
    uint32_t dwSize;
    uint32_t dwChannel;
    uint32_t dwSubCmd;
    float fX;
    float fY;
    uint16_t wPathNum;
    uint16_t wPointNum;
    uint16_t wValue; /* preset number's low 16 bits, dwell or speed */
    uint16_t wZoom;
    uint8_t byRes[32];
} ORBNET_PTZ_CRUISE_PARAM;

typedef struct tagORBNET_FISHEYE_STREAM_STATUS
{
    uint32_t dwSize;
    uint8_t byStreamMode;
    uint8_t byRes[63];
} ORBNET_FISHEYE_STREAM_STATUS;

typedef struct tagORBNET_FISHEYE_DRAG
{
    uint32_t dwChannel;
    int32_t iValue;
    NET_VCA_POINT struFirst;
    NET_VCA_POINT struSecond;
    uint8_t byRes[56];
} ORBNET_FISHEYE_DRAG;

#pragma pack(pop)

static_assert(sizeof(NET_VCA_POINT) == 8 && sizeof(ORBNET_FISHEYE_COUNT) == 20 &&
                  sizeof(ORBNET_FISHEYE_GROUP_COND) == 20 && sizeof(ORBNET_FISHEYE_PRESET) == 48 &&
                  sizeof(ORBNET_FISHEYE_CRUISE_POINT) == 48 && sizeof(ORBNET_FISHEYE_CRUISE_PATH) == 1576 &&
                  sizeof(ORBNET_FISHEYE_PRESET_PARAM) == 56 && sizeof(ORBNET_PTZ_CRUISE_PARAM) == 60 &&
                  sizeof(ORBNET_FISHEYE_STREAM_STATUS) == 68 && sizeof(ORBNET_FISHEYE_DRAG) == 80,
              "fisheye record sizes");

/* Status of a long-running configuration channel. */
typedef void (*ORBNET_REMOTECONFIG_CB)(uint32_t dwType, void* lpBuffer, uint32_t dwBufLen, void* pUserData);

#ifdef __cplusplus
extern "C"
{
#endif

    /* Status query: dwCount conditions in, one output record each. */
    ORBNET_BOOL ORBNET_GetDeviceStatus(int lUserID, uint32_t dwCommand, uint32_t dwCount, const void* lpInBuffer,
                                       uint32_t dwInBufferSize, uint32_t* lpStatusList, void* lpOutBuffer,
                                       uint32_t dwOutBufferSize);
    /* A configuration channel: its handle, or -1. */
    int ORBNET_StartRemoteConfig(int lUserID, uint32_t dwCommand, const void* lpInBuffer, uint32_t dwInBufferSize,
                                 ORBNET_REMOTECONFIG_CB cbStateCallback, void* pUserData);
    ORBNET_BOOL ORBNET_SendRemoteConfig(int lHandle, uint32_t dwDataType, const void* pSendBuf, uint32_t dwBufSize);
    /* No callback runs after it returns. */
    ORBNET_BOOL ORBNET_StopRemoteConfig(int lHandle);

#ifdef __cplusplus
}
#endif

#endif
