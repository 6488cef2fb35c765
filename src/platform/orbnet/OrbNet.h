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
    ORBNET_CHAN_ERRSTATUS = 18,
    ORBNET_NOSUPPORT = 23,
    ORBNET_OPERATION_FAILED = 29,
    ORBNET_INSUFFICIENT_BUFFER = 43,
    ORBNET_USERNOTEXIST = 47,
    ORBNET_WRITEFILE_FAILED = 77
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

/* Address record: IPv4 text and IPv6 text. */
typedef struct tagORBNET_IPADDR {
    char sIpV4[16];
    uint8_t byIPv6[128];
} ORBNET_IPADDR;

/* Device parameters (132 bytes, command 100/101). Bytes 4 to 131 are laid
   out as in ORBNET_DEVICECFG_V40. */
typedef struct tagORBNET_DEVICECFG {
    uint32_t dwSize;                /* 0 */
    char sDVRName[32];              /* 4 */
    uint32_t dwDVRID;               /* 36 */
    uint32_t dwRecycleRecord;       /* 40 */
    char sSerialNumber[48];         /* 44 */
    uint32_t dwSoftwareVersion;     /* 92; low 16 bits non-zero on NVRs */
    uint32_t dwSoftwareBuildDate;   /* 96 */
    uint32_t dwDSPSoftwareVersion;  /* 100 */
    uint32_t dwDSPSoftwareBuildDate;/* 104 */
    uint32_t dwPanelVersion;        /* 108 */
    uint32_t dwHardwareVersion;     /* 112 */
    uint8_t byAlarmInPortNum;       /* 116 */
    uint8_t byAlarmOutPortNum;      /* 117 */
    uint8_t byRes1[4];
    uint8_t byDiskNum;              /* 122 */
    uint8_t byDVRType;              /* 123 */
    uint8_t byChanNum;              /* 124 */
    uint8_t byRes2[6];
    uint8_t byIPChanNum;            /* 131 */
} ORBNET_DEVICECFG;

/* Device parameters, extended (180 bytes, command 1100/1101). */
typedef struct tagORBNET_DEVICECFG_V40 {
    uint32_t dwSize;
    char sDVRName[32];
    uint32_t dwDVRID;
    uint32_t dwRecycleRecord;
    char sSerialNumber[48];
    uint32_t dwSoftwareVersion;
    uint32_t dwSoftwareBuildDate;
    uint32_t dwDSPSoftwareVersion;
    uint32_t dwDSPSoftwareBuildDate;
    uint32_t dwPanelVersion;
    uint32_t dwHardwareVersion;
    uint8_t byAlarmInPortNum;
    uint8_t byAlarmOutPortNum;
    uint8_t byRes1[4];
    uint8_t byDiskNum;
    uint8_t byDVRType;
    uint8_t byChanNum;
    uint8_t byRes2[6];
    uint8_t byIPChanNum;            /* 131 */
    uint8_t byZeroChanNum;          /* 132 */
    uint8_t bySupport1;             /* 133 */
    uint8_t byRes3;
    uint8_t byIPCPlug;              /* 135 */
    uint8_t byStorageMode;          /* 136 */
    uint8_t bySupport2;             /* 137 */
    uint16_t wDevType;              /* 138 */
    char sDevTypeName[24];          /* 140 */
    uint8_t byRes4[16];
} ORBNET_DEVICECFG_V40;

/* Picture configuration of a channel (7752 bytes, command 1002/1003). */
typedef struct tagORBNET_PICCFG_V30 {
    uint32_t dwSize;
    char sChanName[32];             /* 4 */
    uint8_t byRes1[68];
    uint32_t dwShowChanName;        /* 104 */
    uint16_t wShowNameTopLeftX;     /* 108 */
    uint16_t wShowNameTopLeftY;     /* 110 */
    uint8_t byVILost[328];          /* 112 */
    uint8_t byRes2[328];
    uint8_t byMotion[6536];         /* 768 */
    uint8_t byHideAlarm[336];       /* 7304 */
    uint32_t dwEnableHide;          /* 7640 */
    uint16_t wShelter[4][4];        /* 7644 x, y, width, height */
    uint32_t dwShowOsd;             /* 7676 */
    uint16_t wOSDTopLeftX;          /* 7680 */
    uint16_t wOSDTopLeftY;          /* 7682 */
    uint8_t byOSDType;              /* 7684 */
    uint8_t byDispWeek;
    uint8_t byOSDAttrib;
    uint8_t byHourOSDType;
    uint8_t byFontSize;             /* 7688 */
    uint8_t byRes3[63];
} ORBNET_PICCFG_V30;

/* Alarm input configuration (1020 bytes, command 1024/1025). */
typedef struct tagORBNET_ALARMINCFG_V30 {
    uint32_t dwSize;                /* 0 when the input is absent */
    char sAlarmInName[32];          /* 4 */
    uint8_t byAlarmType;            /* 36 normally open / closed */
    uint8_t byAlarmInHandle;        /* 37 */
    uint8_t byRes1[2];
    uint32_t dwHandleType;          /* 40 linkage bits */
    uint8_t byRelAlarmOut[96];      /* 44 */
    uint8_t byAlarmTime[7][8][4];   /* 140 Monday first */
    uint8_t byRelRecordChan[64];    /* 364 1 = linked */
    uint8_t byPTZLinkage[576];      /* 428 */
    uint8_t byRes2[16];
} ORBNET_ALARMINCFG_V30;

/* One network disk (344 bytes). */
typedef struct tagORBNET_SINGLE_NET_DISK_INFO {
    uint8_t byRes1[4];
    ORBNET_IPADDR struNetDiskAddr;  /* 4 */
    char sDirectory[128];           /* 148 empty: no disk */
    uint8_t byRes2[68];
} ORBNET_SINGLE_NET_DISK_INFO;

/* Network disks (5508 bytes, command 1038/1039). */
typedef struct tagORBNET_NET_DISKCFG {
    uint32_t dwSize;
    ORBNET_SINGLE_NET_DISK_INFO struNetDiskParam[16];
} ORBNET_NET_DISKCFG;

/* One stream block of the compression configuration (28 bytes). */
typedef struct tagORBNET_COMPRESSION_INFO_V30 {
    uint8_t byStreamType;           /* 0; event block: 0x80 = enabled */
    uint8_t byResolution;           /* 1 resolution index */
    uint8_t byBitrateType;          /* 2 */
    uint8_t byPicQuality;           /* 3 0 to 5 */
    uint32_t dwVideoBitrate;        /* 4 index or bit 31 + kbps << 10 */
    uint8_t byRes1[9];
    uint8_t byAudioEncType;         /* 17 0xFF none */
    uint8_t byRes2[10];
} ORBNET_COMPRESSION_INFO_V30;

/* Compression configuration of a channel (116 bytes, command 1040/1041). */
typedef struct tagORBNET_COMPRESSIONCFG_V30 {
    uint32_t dwSize;
    ORBNET_COMPRESSION_INFO_V30 struNormHighRecordPara; /* 4 main stream */
    ORBNET_COMPRESSION_INFO_V30 struRes;                /* 32 */
    ORBNET_COMPRESSION_INFO_V30 struEventRecordPara;    /* 60 */
    ORBNET_COMPRESSION_INFO_V30 struNetPara;            /* 88 sub stream */
} ORBNET_COMPRESSIONCFG_V30;

/* One entry of the IP alarm input and output tables (20 bytes). */
typedef struct tagORBNET_IPALARMININFO {
    uint8_t byIPID;                 /* IP device number, 0 = unused */
    uint8_t byAlarmIn;              /* input number on that device */
    uint8_t byRes[18];
} ORBNET_IPALARMININFO;
typedef ORBNET_IPALARMININFO ORBNET_IPALARMOUTINFO;

/* IP alarm input table (2564 bytes, command 1050). */
typedef struct tagORBNET_IPALARMINCFG {
    uint32_t dwSize;
    ORBNET_IPALARMININFO struIPAlarmInInfo[128];
} ORBNET_IPALARMINCFG;

/* IP alarm output table (1284 bytes, command 1052). */
typedef struct tagORBNET_IPALARMOUTCFG {
    uint32_t dwSize;
    ORBNET_IPALARMOUTINFO struIPAlarmOutInfo[64];
} ORBNET_IPALARMOUTCFG;

/* One IP device of the IP parameters (296 bytes). */
typedef struct tagORBNET_IPDEVINFO_V31 {
    uint8_t byEnable;               /* 0 in use */
    uint8_t byProType;              /* 1 protocol */
    uint8_t byRes1[2];
    char sUserName[32];             /* 4 */
    char sPassword[16];             /* 36 */
    char sDomain[64];               /* 52 */
    ORBNET_IPADDR struIP;           /* 116 */
    uint16_t wDVRPort;              /* 260 */
    uint8_t byRes2[34];
} ORBNET_IPDEVINFO_V31;

/* Where one IP channel takes its stream from (496 bytes). */
typedef struct tagORBNET_STREAM_MODE {
    uint8_t byGetStreamType;        /* 0: 0 direct, 2 IP server, 5 DDNS */
    uint8_t byRes1[3];
    uint8_t byEnable;               /* 4: 1 = online */
    uint8_t byIPID;                 /* 5: IP device number, 0 = free */
    uint8_t byChannel;              /* 6: channel on that device */
    uint8_t byRes2[489];
} ORBNET_STREAM_MODE;

/* IP parameters (50792 bytes, command 1062/1063, channel 0). */
typedef struct tagORBNET_IPPARACFG_V40 {
    uint32_t dwSize;
    uint8_t byRes1[4];
    uint32_t dwAChanNum;            /* 8 analog channel count */
    uint32_t dwDChanNum;            /* 12 IP channel count */
    uint32_t dwStartDChan;          /* 16 first IP channel number */
    uint8_t byAnalogChanEnable[64]; /* 20 */
    ORBNET_IPDEVINFO_V31 struIPDevInfo[64];   /* 84 */
    ORBNET_STREAM_MODE struStreamMode[64];    /* 19028 */
    uint8_t byRes2[20];
} ORBNET_IPPARACFG_V40;

/* One IP channel of the 32-channel IP parameters (36 bytes). */
typedef struct tagORBNET_IPCHANINFO {
    uint8_t byEnable;               /* 0: 1 = online */
    uint8_t byIPID;                 /* 1: IP device number, 0 = free */
    uint8_t byChannel;              /* 2: channel on that device */
    uint8_t byRes[33];
} ORBNET_IPCHANINFO;

/* IP parameters for up to 32 IP channels (10660 bytes, command 1060/1061). */
typedef struct tagORBNET_IPPARACFG_V31 {
    uint32_t dwSize;
    ORBNET_IPDEVINFO_V31 struIPDevInfo[32];     /* 4 */
    uint8_t byAnalogChanEnable[32];             /* 9476 */
    ORBNET_IPCHANINFO struIPChanInfo[32];       /* 9508 */
} ORBNET_IPPARACFG_V31;

/* Zero channel configuration (48 bytes, command 1102/1103). */
typedef struct tagORBNET_ZEROCHANCFG {
    uint32_t dwSize;
    uint8_t byEnable;               /* 4: 1 = enabled */
    uint8_t byRes[43];
} ORBNET_ZEROCHANCFG;

/* Zero channel zoom (76 bytes, command 1107 read, 1106 write). */
typedef struct tagORBNET_ZERO_ZOOMCFG {
    uint32_t dwSize;
    float fX;                       /* 4 */
    float fY;                       /* 8 */
    uint8_t byState;                /* 12: 1 = zoomed */
    uint8_t byPreviewNumber;        /* 13 */
    uint8_t byRes[62];
} ORBNET_ZERO_ZOOMCFG;

/* One disk of the work state (12 bytes). */
typedef struct tagORBNET_DISKSTATE {
    uint32_t dwVolume;              /* MB */
    uint32_t dwFreeSpace;           /* MB */
    uint32_t dwHardDiskStatic;
} ORBNET_DISKSTATE;

/* State of one channel (892 bytes). */
typedef struct tagORBNET_CHANNELSTATE_V30 {
    uint8_t byRecordStatic;         /* 0: 1 = recording */
    uint8_t bySignalStatic;         /* 1: 1 = signal lost */
    uint8_t byHardwareStatic;       /* 2: 1 = hardware error */
    uint8_t byRes1;
    uint32_t dwBitRate;             /* 4 */
    uint32_t dwLinkNum;             /* 8 client connections */
    uint8_t byRes2[864];
    uint32_t dwIPLinkNum;           /* 876 */
    uint8_t byRes3[12];
} ORBNET_CHANNELSTATE_V30;

/* Work state of a device (57760 bytes). */
typedef struct tagORBNET_WORKSTATE_V30 {
    uint32_t dwDeviceStatic;
    ORBNET_DISKSTATE struHardDiskStatic[33];     /* 4 */
    ORBNET_CHANNELSTATE_V30 struChanStatic[64];  /* 400 */
    uint8_t byRes[272];
} ORBNET_WORKSTATE_V30;

/* One entry of an ability list (52 bytes). */
typedef struct tagORBNET_DESC_NODE {
    int32_t iValue;
    char sDescribe[48];
} ORBNET_DESC_NODE;

/* One ability list (13352 bytes). */
typedef struct tagORBNET_ABILITY_LIST {
    uint32_t dwAbilityType;         /* kind; 1 = picture sizes for 1026 */
    uint8_t byRes[32];
    uint32_t dwNodeNum;             /* 36 */
    ORBNET_DESC_NODE struDescNode[256]; /* 40 */
} ORBNET_ABILITY_LIST;

/* Compression or picture-capture ability (160232 bytes, types 1024-1026). */
typedef struct tagORBNET_COMPRESSIONCFG_ABILITY {
    uint32_t dwSize;
    uint32_t dwAbilityNum;          /* 4 */
    ORBNET_ABILITY_LIST struAbilityNode[12]; /* 8 */
} ORBNET_COMPRESSIONCFG_ABILITY;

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

/* Asks an IP server for a device's current address (65-byte buffer) and
   port, by name or by serial number (the other one empty, length 0). */
ORBNET_BOOL ORBNET_GetDVRIPByResolveSvr_EX(const char* sServerIP, uint16_t wServerPort,
                                          const unsigned char* sDVRName, uint16_t wDVRNameLen,
                                          const unsigned char* sDVRSerialNumber, uint16_t wDVRSerialLen,
                                          char* sGetIP, uint32_t* dwPort);
ORBNET_BOOL ORBNET_GetDVRIPByResolveSvr(const char* sServerIP, uint16_t wServerPort,
                                       const unsigned char* sDVRName, uint16_t wDVRNameLen,
                                       const unsigned char* sDVRSerialNumber, uint16_t wDVRSerialLen,
                                       char* sGetIP);

/* ---- Configuration and device reads ------------------------------------ */
ORBNET_BOOL ORBNET_GetDVRConfig(int lUserID, uint32_t dwCommand, int lChannel, void* lpOutBuffer,
                               uint32_t dwOutBufferSize, uint32_t* lpBytesReturned);
ORBNET_BOOL ORBNET_SetDVRConfig(int lUserID, uint32_t dwCommand, int lChannel, const void* lpInBuffer,
                               uint32_t dwInBufferSize);
ORBNET_BOOL ORBNET_GetDVRWorkState_V30(int lUserID, ORBNET_WORKSTATE_V30* lpWorkState);
/* XML answers (types 1 to 17) end with a zero byte; an answer that does not
   fit the buffer fails with ORBNET_INSUFFICIENT_BUFFER. */
ORBNET_BOOL ORBNET_GetDeviceAbility(int lUserID, uint32_t dwAbilityType, const char* pInBuf,
                                   uint32_t dwInLength, char* pOutBuf, uint32_t dwOutLength);
ORBNET_BOOL ORBNET_CaptureJPEGPicture(int lUserID, int lChannel, const ORBNET_JPEGPARA* lpJpegPara,
                                     const char* sPicFileName);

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
static_assert(sizeof(ORBNET_IPADDR) == 144, "address record");
static_assert(sizeof(ORBNET_DEVICECFG) == 132, "device parameters");
static_assert(offsetof(ORBNET_DEVICECFG, dwSoftwareVersion) == 92, "version word");
static_assert(offsetof(ORBNET_DEVICECFG, byAlarmInPortNum) == 116, "alarm inputs");
static_assert(offsetof(ORBNET_DEVICECFG, byIPChanNum) == 131, "IP channels");
static_assert(sizeof(ORBNET_DEVICECFG_V40) == 180, "device parameters V40");
static_assert(offsetof(ORBNET_DEVICECFG_V40, byDiskNum) == 122, "disk count");
static_assert(offsetof(ORBNET_DEVICECFG_V40, byChanNum) == 124, "analog count");
static_assert(offsetof(ORBNET_DEVICECFG_V40, bySupport1) == 133, "support flags");
static_assert(offsetof(ORBNET_DEVICECFG_V40, wDevType) == 138, "device type");
static_assert(offsetof(ORBNET_DEVICECFG_V40, sDevTypeName) == 140, "type name");
static_assert(sizeof(ORBNET_PICCFG_V30) == 7752, "picture configuration");
static_assert(offsetof(ORBNET_PICCFG_V30, dwShowChanName) == 104, "show name");
static_assert(offsetof(ORBNET_PICCFG_V30, byVILost) == 112, "video loss");
static_assert(offsetof(ORBNET_PICCFG_V30, byMotion) == 768, "motion");
static_assert(offsetof(ORBNET_PICCFG_V30, byHideAlarm) == 7304, "tampering");
static_assert(offsetof(ORBNET_PICCFG_V30, dwEnableHide) == 7640, "privacy");
static_assert(offsetof(ORBNET_PICCFG_V30, dwShowOsd) == 7676, "OSD");
static_assert(offsetof(ORBNET_PICCFG_V30, byFontSize) == 7688, "OSD font");
static_assert(sizeof(ORBNET_ALARMINCFG_V30) == 1020, "alarm input");
static_assert(offsetof(ORBNET_ALARMINCFG_V30, dwHandleType) == 40, "linkage");
static_assert(offsetof(ORBNET_ALARMINCFG_V30, byRelAlarmOut) == 44, "alarm outputs");
static_assert(offsetof(ORBNET_ALARMINCFG_V30, byAlarmTime) == 140, "schedule");
static_assert(offsetof(ORBNET_ALARMINCFG_V30, byRelRecordChan) == 364, "record channels");
static_assert(offsetof(ORBNET_ALARMINCFG_V30, byPTZLinkage) == 428, "PTZ linkage");
static_assert(sizeof(ORBNET_SINGLE_NET_DISK_INFO) == 344, "network disk");
static_assert(offsetof(ORBNET_SINGLE_NET_DISK_INFO, sDirectory) == 148, "directory");
static_assert(sizeof(ORBNET_NET_DISKCFG) == 5508, "network disks");
static_assert(sizeof(ORBNET_COMPRESSION_INFO_V30) == 28, "stream block");
static_assert(offsetof(ORBNET_COMPRESSION_INFO_V30, byAudioEncType) == 17, "audio");
static_assert(sizeof(ORBNET_COMPRESSIONCFG_V30) == 116, "compression");
static_assert(offsetof(ORBNET_COMPRESSIONCFG_V30, struNetPara) == 88, "sub stream");
static_assert(sizeof(ORBNET_IPALARMININFO) == 20, "IP alarm entry");
static_assert(sizeof(ORBNET_IPALARMINCFG) == 2564, "IP alarm inputs");
static_assert(sizeof(ORBNET_IPALARMOUTCFG) == 1284, "IP alarm outputs");
static_assert(sizeof(ORBNET_IPDEVINFO_V31) == 296, "IP device");
static_assert(offsetof(ORBNET_IPDEVINFO_V31, struIP) == 116, "IP device address");
static_assert(offsetof(ORBNET_IPDEVINFO_V31, wDVRPort) == 260, "IP device port");
static_assert(sizeof(ORBNET_STREAM_MODE) == 496, "stream mode");
static_assert(sizeof(ORBNET_IPPARACFG_V40) == 50792, "IP parameters");
static_assert(offsetof(ORBNET_IPPARACFG_V40, dwDChanNum) == 12, "IP count");
static_assert(offsetof(ORBNET_IPPARACFG_V40, dwStartDChan) == 16, "IP start");
static_assert(offsetof(ORBNET_IPPARACFG_V40, byAnalogChanEnable) == 20, "analog enable");
static_assert(offsetof(ORBNET_IPPARACFG_V40, struIPDevInfo) == 84, "IP devices");
static_assert(offsetof(ORBNET_IPPARACFG_V40, struStreamMode) == 19028, "stream modes");
static_assert(sizeof(ORBNET_IPCHANINFO) == 36, "IP channel");
static_assert(sizeof(ORBNET_IPPARACFG_V31) == 10660, "IP parameters V31");
static_assert(offsetof(ORBNET_IPPARACFG_V31, byAnalogChanEnable) == 9476, "V31 analog enable");
static_assert(offsetof(ORBNET_IPPARACFG_V31, struIPChanInfo) == 9508, "V31 IP channels");
static_assert(sizeof(ORBNET_ZEROCHANCFG) == 48, "zero channel");
static_assert(sizeof(ORBNET_ZERO_ZOOMCFG) == 76, "zero channel zoom");
static_assert(offsetof(ORBNET_ZERO_ZOOMCFG, byState) == 12, "zoom state");
static_assert(sizeof(ORBNET_CHANNELSTATE_V30) == 892, "channel state");
static_assert(offsetof(ORBNET_CHANNELSTATE_V30, dwIPLinkNum) == 876, "IP links");
static_assert(sizeof(ORBNET_WORKSTATE_V30) == 57760, "work state");
static_assert(offsetof(ORBNET_WORKSTATE_V30, struChanStatic) == 400, "channel states");
static_assert(sizeof(ORBNET_DESC_NODE) == 52, "ability node");
static_assert(sizeof(ORBNET_ABILITY_LIST) == 13352, "ability list");
static_assert(offsetof(ORBNET_ABILITY_LIST, dwNodeNum) == 36, "node count");
static_assert(sizeof(ORBNET_COMPRESSIONCFG_ABILITY) == 160232, "ability record");
static_assert(sizeof(ORBNET_JPEGPARA) == 4, "picture request");
#endif

#endif

/* Live play calls and records. */
#include "platform/orbnet/OrbNetLive.h"
