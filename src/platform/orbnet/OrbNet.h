// Device network library: the C interface through which the client reaches
// every device and NVR. Implemented in-process over a simulated site (see
// OrbNetSim.h); no network traffic is sent.
//
// Conventions: login IDs and handles are signed 32-bit, -1 means failure or
// "none". Boolean calls return non-zero on success; after a failure
// ORBNET_GetLastError() gives the number for the calling thread.
// Records are packed and little-endian; bytes without a field name are
// carried through unchanged by the library.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNET_H
#define CORVANE_PLATFORM_ORBNET_ORBNET_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int ORBNET_BOOL;

/* ---- Error numbers the callers act on ---------------------------------- */
enum {
    ORBNET_NOERROR = 0,
    ORBNET_PASSWORD_ERROR = 1,
    ORBNET_NOENOUGHPRI = 2,
    ORBNET_NOINIT = 3,
    ORBNET_CHANNEL_ERROR = 4,
    ORBNET_NETWORK_FAIL_CONNECT = 7,
    ORBNET_NETWORK_RECV_TIMEOUT = 10,
    ORBNET_OPERNOPERMIT = 13,
    ORBNET_PARAMETER_ERROR = 17,
    ORBNET_NOSUPPORT = 23,
    ORBNET_INSUFFICIENT_BUFFER = 43,
    ORBNET_USERNOTEXIST = 47
};

/* ---- Exception callback ------------------------------------------------- */
enum {
    ORBNET_EXCEPTION_LINK_BROKEN = 0x8000,
    ORBNET_EXCEPTION_VOICE_BROKEN = 0x8001
};

typedef void (*ORBNET_EXCEPTION_CALLBACK)(uint32_t dwType, int lUserID, int lHandle, void* pUser);

/* ---- Command numbers of ORBNET_GetDVRConfig / ORBNET_SetDVRConfig ------ */
enum {
    ORBNET_GET_DEVICECFG = 100,
    ORBNET_SET_DEVICECFG = 101,
    ORBNET_SET_TIMECFG = 119,
    ORBNET_GET_PICCFG_V30 = 1002,
    ORBNET_SET_PICCFG_V30 = 1003,
    ORBNET_GET_ALARMINCFG_V30 = 1024,
    ORBNET_SET_ALARMINCFG_V30 = 1025,
    ORBNET_GET_NET_DISKCFG = 1038,
    ORBNET_SET_NET_DISKCFG = 1039,
    ORBNET_GET_COMPRESSCFG_V30 = 1040,
    ORBNET_SET_COMPRESSCFG_V30 = 1041,
    ORBNET_GET_IPALARMINCFG = 1050,
    ORBNET_GET_IPALARMOUTCFG = 1052,
    ORBNET_GET_IPPARACFG_V40 = 1062,
    ORBNET_SET_IPPARACFG_V40 = 1063,
    ORBNET_GET_DEVICECFG_V40 = 1100,
    ORBNET_SET_DEVICECFG_V40 = 1101,
    ORBNET_GET_ZEROCHANCFG = 1102,
    ORBNET_SET_ZEROCHANCFG = 1103,
    ORBNET_SET_ZERO_ZOOM = 1106,
    ORBNET_GET_ZERO_ZOOM = 1107,
    ORBNET_GET_NETCFG_MULTI = 1161,
    ORBNET_GET_NETWORK_BONDING = 1254
};

/* "dev": a device-wide record. The library treats channel 0 alike for
   device-wide commands. */
#define ORBNET_CHANNEL_DEVICE 0xFFFFFFFFu

/* ---- Ability types of ORBNET_GetDeviceAbility --------------------------- */
enum {
    ORBNET_ABILITY_BASIC = 1,
    ORBNET_ABILITY_NETWORK = 2,
    ORBNET_ABILITY_COMPRESS = 3,
    ORBNET_ABILITY_CURRENT_COMPRESS = 4,
    ORBNET_ABILITY_CAMERA_PARA = 5,
    ORBNET_ABILITY_RAID = 7,
    ORBNET_ABILITY_COMPRESS_CHANNELS = 8,
    ORBNET_ABILITY_CAMERA_PARA_CHANNELS = 9,
    ORBNET_ABILITY_ALARM = 10,
    ORBNET_ABILITY_DYN_CHANNEL = 11,
    ORBNET_ABILITY_NET_APP = 13,
    ORBNET_ABILITY_VIDEO_PIC = 14,
    ORBNET_ABILITY_JPEG_CAPTURE = 15,
    ORBNET_ABILITY_CHANNEL_INPUT = 17,
    ORBNET_ABILITY_COMPRESSION_RECORD = 1024,
    ORBNET_ABILITY_COMPRESSION_REQUEST = 1025,
    ORBNET_ABILITY_PICTURE_CAPTURE = 1026
};

#pragma pack(push, 1)

/* Local configuration of the library (512 bytes). */
typedef struct tagORBNET_SDKLOCAL_CFG {
    uint8_t byKeyEnabled;   /* 0: 1 when a key mode is set */
    uint8_t byRes1[2];
    uint8_t byKeyMode;      /* 3 */
    uint8_t byRes2[380];
    uint8_t byRunTimeKey[128]; /* 384 */
} ORBNET_SDKLOCAL_CFG;

/* Device information filled by ORBNET_Login_V30 (80 bytes). */
typedef struct tagORBNET_DEVICEINFO_V30 {
    char sSerialNumber[48];   /* 0, not necessarily terminated */
    uint8_t byRes1[4];
    uint8_t byChanNum;        /* 52 analog channel count */
    uint8_t byStartChan;      /* 53 first analog channel number */
    uint8_t byRes2;
    uint8_t byIPChanNum;      /* 55 */
    uint8_t byZeroChanNum;    /* 56 */
    uint8_t byRes3[2];
    uint8_t bySupport;        /* 59 */
    uint8_t byRes4[2];
    uint16_t wDevType;        /* 62 device type code */
    uint8_t byRes5[16];
} ORBNET_DEVICEINFO_V30;

/* Device clock (24 bytes), local time. */
typedef struct tagORBNET_TIME {
    uint32_t dwYear;
    uint32_t dwMonth;
    uint32_t dwDay;
    uint32_t dwHour;
    uint32_t dwMinute;
    uint32_t dwSecond;
} ORBNET_TIME;

/* Picture request of ORBNET_CaptureJPEGPicture. */
typedef struct tagORBNET_JPEGPARA {
    uint16_t wPicSize;
    uint16_t wPicQuality;
} ORBNET_JPEGPARA;

#pragma pack(pop)

/* ---- Initialisation, local configuration, logging ---------------------- */
ORBNET_BOOL ORBNET_Init(void);
ORBNET_BOOL ORBNET_Cleanup(void);
ORBNET_BOOL ORBNET_GetSDKLocalConfig(ORBNET_SDKLOCAL_CFG* pCfg);
ORBNET_BOOL ORBNET_SetSDKLocalConfig(const ORBNET_SDKLOCAL_CFG* pCfg);
/* Level 0 switches the log off; 1 errors, 2 and information, 3 and debug. */
ORBNET_BOOL ORBNET_SetLogToFile(int nLogLevel, const char* strLogDir, ORBNET_BOOL bAutoDel);
ORBNET_BOOL ORBNET_SetConnectTime(uint32_t dwWaitTime, uint32_t dwTryTimes);
ORBNET_BOOL ORBNET_SetExceptionCallBack_V30(uint32_t nMessage, void* hWnd,
                                           ORBNET_EXCEPTION_CALLBACK fExceptionCallBack, void* pUser);
uint32_t ORBNET_GetLastError(void);
/* A text for the number pointed to (or for the last error when null). */
const char* ORBNET_GetErrorMsg(int* pErrorNo);

/* ---- Login, logout, address resolution --------------------------------- */
int ORBNET_Login_V30(const char* sDVRIP, uint16_t wDVRPort, const char* sUserName,
                     const char* sPassword, ORBNET_DEVICEINFO_V30* lpDeviceInfo);
ORBNET_BOOL ORBNET_Logout_V30(int lUserID);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(ORBNET_SDKLOCAL_CFG) == 512, "local configuration record");
static_assert(offsetof(ORBNET_SDKLOCAL_CFG, byKeyMode) == 3, "key mode byte");
static_assert(offsetof(ORBNET_SDKLOCAL_CFG, byRunTimeKey) == 384, "run-time key bytes");
static_assert(sizeof(ORBNET_DEVICEINFO_V30) == 80, "device information record");
static_assert(offsetof(ORBNET_DEVICEINFO_V30, byChanNum) == 52, "analog count");
static_assert(offsetof(ORBNET_DEVICEINFO_V30, byStartChan) == 53, "first channel");
static_assert(offsetof(ORBNET_DEVICEINFO_V30, byIPChanNum) == 55, "IP count");
static_assert(offsetof(ORBNET_DEVICEINFO_V30, byZeroChanNum) == 56, "zero count");
static_assert(offsetof(ORBNET_DEVICEINFO_V30, bySupport) == 59, "support byte");
static_assert(offsetof(ORBNET_DEVICEINFO_V30, wDevType) == 62, "device type");
static_assert(sizeof(ORBNET_TIME) == 24, "time record");
static_assert(sizeof(ORBNET_JPEGPARA) == 4, "picture request");
#endif

#endif
