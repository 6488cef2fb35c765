/* Device network library: record searches, tags, motion search and
   playback of recordings. Searches answer through their next-result calls
   with a status: 1000 a result is in the buffer, 1001 nothing found, 1002
   still searching (ask again shortly), 1003 no more results, 1004 failed
   (ORBNET_GetLastError). A page holds at most 4000 results; callers ask
   again from the last result when a page is full. Playback streams arrive
   through the play data callback as live streams do: type 1 the 40-byte
   stream header, then type 2 blocks of whole packets whose local times are
   the recorded times. */
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETPLAYBACK_H
#define CORVANE_PLATFORM_ORBNET_ORBNETPLAYBACK_H

#include "platform/orbnet/OrbNet.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ORBNET_FILE_SUCCESS = 1000,
    ORBNET_FILE_NOFIND = 1001,
    ORBNET_ISFINDING = 1002,
    ORBNET_NOMOREFILE = 1003,
    ORBNET_FILE_EXCEPTION = 1004
};

/* Playback control commands. */
enum {
    ORBNET_PLAYSTART = 1,
    ORBNET_PLAYPAUSE = 3,
    ORBNET_PLAYRESTART = 4,
    ORBNET_PLAYGETPOS = 13,
    ORBNET_PLAYSETSPEED = 24      /* in: u32 kbps, 0 = unlimited */
};

#pragma pack(push, 1)

/* Record search condition (96 bytes). */
typedef struct tagORBNET_FILECOND {
    int32_t lChannel;
    uint32_t dwFileType;          /* 4: 255 all */
    uint32_t dwIsLocked;          /* 8: 255 any, 0 unlocked, 1 locked */
    uint32_t dwUseCardNo;         /* 12 */
    char sCardNumber[32];         /* 16 */
    ORBNET_TIME struStartTime;    /* 48 */
    ORBNET_TIME struStopTime;     /* 72 */
} ORBNET_FILECOND;

/* One record search result (188 bytes). */
typedef struct tagORBNET_FINDDATA_V30 {
    char sFileName[100];
    ORBNET_TIME struStartTime;    /* 100 */
    ORBNET_TIME struStopTime;     /* 124 */
    uint32_t dwFileSize;          /* 148 */
    char sCardNum[32];            /* 152 */
    uint8_t byLocked;             /* 184 */
    uint8_t byFileType;           /* 185 */
    uint8_t byRes[2];
} ORBNET_FINDDATA_V30;

/* PC-based NVR search condition for one camera device (368 bytes). */
typedef struct tagORBNET_FIND_FILE_Recvane {
    uint32_t dwSize;              /* 368 */
    char sDeviceAddress[16];      /* 4 */
    uint8_t byRes1[128];
    uint16_t wDevicePort;         /* 148 */
    uint8_t byRes2[66];
    char sDeviceSerial[48];       /* 216 */
    int32_t lChannel;             /* 264 */
    uint32_t dwFileType;          /* 268 */
    uint32_t dwIsLocked;          /* 272 */
    uint32_t dwUseCardNo;         /* 276 */
    char sCardNumber[40];         /* 280 */
    ORBNET_TIME struStartTime;    /* 320 */
    ORBNET_TIME struStopTime;     /* 344 */
} ORBNET_FIND_FILE_Recvane;

/* PC-based NVR search result (196 bytes). */
typedef struct tagORBNET_FINDDATA_Recvane {
    char sFileName[100];
    ORBNET_TIME struStartTime;    /* 100 */
    ORBNET_TIME struStopTime;     /* 124 */
    uint32_t dwFileSize;          /* 148 */
    char sCardNum[40];            /* 152 */
    uint8_t byLocked;             /* 192 */
    uint8_t byFileType;           /* 193 */
    uint8_t byRes[2];
} ORBNET_FINDDATA_Recvane;

/* PC-based NVR playback by time (320 bytes). */
typedef struct tagORBNET_PLAYCOND_Recvane {
    uint32_t dwSize;              /* 320 */
    char sDeviceAddress[16];      /* 4 */
    uint8_t byRes1[128];
    uint16_t wDevicePort;         /* 148 */
    uint8_t byRes2[66];
    char sDeviceSerial[48];       /* 216 */
    int32_t lChannel;             /* 264 */
    ORBNET_TIME struBeginTime;    /* 268 */
    ORBNET_TIME struEndTime;      /* 292 */
    uint8_t byRes3[4];
} ORBNET_PLAYCOND_Recvane;

/* Tag search condition (136 bytes). */
typedef struct tagORBNET_FIND_LABEL {
    uint32_t dwSize;              /* 136 */
    int32_t lChannel;             /* 4 */
    ORBNET_TIME struStartTime;    /* 8 */
    ORBNET_TIME struStopTime;     /* 32 */
    char sLabelName[40];          /* 56: empty = all */
    uint8_t byRes[40];
} ORBNET_FIND_LABEL;

/* One tag (168 bytes). */
typedef struct tagORBNET_FINDLABEL_DATA {
    char sLabelName[40];
    ORBNET_TIME struTimeLabel;    /* 40 */
    char sLabelIdentify[64];      /* 64 */
    uint8_t byRes[40];
} ORBNET_FINDLABEL_DATA;

/* Tag insertion (112 bytes). */
typedef struct tagORBNET_RECORD_LABEL {
    uint32_t dwSize;              /* 112 */
    ORBNET_TIME struTimeLabel;    /* 4 */
    uint8_t byQuickAdd;           /* 28 */
    uint8_t byRes1[3];
    char sLabelName[40];          /* 32 */
    uint8_t byRes2[40];
} ORBNET_RECORD_LABEL;

/* Tag rename (176 bytes). */
typedef struct tagORBNET_MOD_RECORD_LABEL {
    char sLabelIdentify[64];
    uint8_t byRes1[32];
    char sLabelName[40];          /* 96 */
    uint8_t byRes2[40];
} ORBNET_MOD_RECORD_LABEL;

/* Tag deletion (1608 bytes): mode 1 deletes the listed identifiers. */
typedef struct tagORBNET_DEL_RECORD_LABEL {
    uint32_t dwSize;              /* 1608 */
    uint8_t byMode;               /* 4 */
    uint8_t byRes1;
    uint16_t wLabelNum;           /* 6 */
    char sLabelIdentify[25][64];  /* 8 */
} ORBNET_DEL_RECORD_LABEL;

/* Motion search over a 64 x 96 cell mask (6208 bytes). */
typedef struct tagORBNET_SMART_SEARCH_PARAM {
    uint8_t byChan;
    uint8_t byRes1[3];
    ORBNET_TIME struStartTime;    /* 4 */
    ORBNET_TIME struEndTime;      /* 28 */
    uint8_t byMotionScope[64][96]; /* 52 */
    uint8_t bySensitivity;        /* 6196: 1-3 */
    uint8_t byRes2[11];
} ORBNET_SMART_SEARCH_PARAM;

/* One motion segment (112 bytes). */
typedef struct tagORBNET_SMART_SEARCH_RET {
    ORBNET_TIME struStartTime;
    ORBNET_TIME struEndTime;      /* 24 */
    uint8_t byRes[64];
} ORBNET_SMART_SEARCH_RET;

/* Event search condition (484 bytes). */
typedef struct tagORBNET_SEARCH_EVENT_PARAM {
    uint16_t wMajorType;          /* 0 motion detection, 1 alarm input */
    uint16_t wMinorType;          /* 2: 0xFFFF all */
    ORBNET_TIME struStartTime;    /* 4 */
    ORBNET_TIME struEndTime;      /* 28 */
    uint8_t byRes1[132];          /* 52 */
    uint8_t byValue[300];         /* 184: 1 per channel (from the first) or alarm input searched */
} ORBNET_SEARCH_EVENT_PARAM;

/* One event (304 bytes). */
typedef struct tagORBNET_SEARCH_EVENT_RET {
    uint16_t wMajorType;
    uint16_t wMinorType;          /* 2 */
    ORBNET_TIME struStartTime;    /* 4 */
    ORBNET_TIME struEndTime;      /* 28 */
    uint8_t byChan[64];           /* 52: 1 for each channel (from the first) that recorded it */
    uint8_t byRes[188];
} ORBNET_SEARCH_EVENT_RET;

/* Picture search condition (140 bytes). */
typedef struct tagORBNET_FIND_PICTURE_PARAM {
    uint32_t dwSize;              /* 140 */
    int32_t lChannel;             /* 4 */
    uint8_t byFileType;           /* 8: 0 schedule, 1 motion, 2 alarm input, 0xFF all */
    uint8_t byNeedCard;           /* 9 */
    uint8_t byRes1[2];
    char sCardNum[40];            /* 12 */
    ORBNET_TIME struStartTime;    /* 52 */
    ORBNET_TIME struStopTime;     /* 76 */
    uint8_t byRes2[40];           /* 100 */
} ORBNET_FIND_PICTURE_PARAM;

/* One stored picture (160 bytes). */
typedef struct tagORBNET_FIND_PICTURE {
    char sFileName[64];
    ORBNET_TIME struTime;         /* 64 */
    uint32_t dwFileSize;          /* 88 */
    char sCardNum[40];            /* 92 */
    uint8_t byFileType;           /* 132 */
    uint8_t byRes[27];
} ORBNET_FIND_PICTURE;

#pragma pack(pop)

typedef void (*ORBNET_PLAYDATA_CALLBACK)(int lPlayHandle, uint32_t dwDataType, uint8_t* pBuffer, uint32_t dwBufSize,
                                         void* pUser);

/* Record search: handle, or -1 (47 bad login, 7 offline, 4 no such channel,
   17 bad arguments). */
int ORBNET_FindFile_V30(int lUserID, const ORBNET_FILECOND* pFindCond);
int ORBNET_FindNextFile_V30(int lFindHandle, ORBNET_FINDDATA_V30* lpFindData);
ORBNET_BOOL ORBNET_FindClose_V30(int lFindHandle);

/* PC-based NVR (type 202): recordings it keeps of one camera device. */
int ORBNET_FindFile_Recvane(int lUserID, const ORBNET_FIND_FILE_Recvane* pFindCond);
int ORBNET_FindNextFile_Recvane(int lFindHandle, ORBNET_FINDDATA_Recvane* lpFindData);
ORBNET_BOOL ORBNET_FindClose_Recvane(int lFindHandle);

int ORBNET_FindRecordLabel(int lUserID, const ORBNET_FIND_LABEL* pFindLabel);
int ORBNET_FindNextLabel(int lFindHandle, ORBNET_FINDLABEL_DATA* lpFindData);
ORBNET_BOOL ORBNET_StopFindLabel(int lFindHandle);
/* The tag is set on the channel the playback handle plays. */
ORBNET_BOOL ORBNET_InsertRecordLabel(int lPlayHandle, const ORBNET_RECORD_LABEL* pRecordLabel, char* sLabelIdentify);
ORBNET_BOOL ORBNET_ModifyRecordLabel(int lUserID, const ORBNET_MOD_RECORD_LABEL* pModLabel);
ORBNET_BOOL ORBNET_DelRecordLabel(int lUserID, const ORBNET_DEL_RECORD_LABEL* pDelLabel);

int ORBNET_SmartSearch(int lUserID, const ORBNET_SMART_SEARCH_PARAM* pSearchParam);
int ORBNET_SearchNextInfo(int lSearchHandle, ORBNET_SMART_SEARCH_RET* lpResult);
ORBNET_BOOL ORBNET_StopSearch(int lSearchHandle);

/* Events of a device; closed with ORBNET_FindClose_V30. */
int ORBNET_FindFileByEvent(int lUserID, const ORBNET_SEARCH_EVENT_PARAM* pSearchParam);
int ORBNET_FindNextEvent(int lSearchHandle, ORBNET_SEARCH_EVENT_RET* lpSearchEvent);

/* Pictures a device stored (by schedule and by alarm). */
int ORBNET_FindPicture(int lUserID, const ORBNET_FIND_PICTURE_PARAM* pFindParam);
int ORBNET_FindNextPicture(int lFindHandle, ORBNET_FIND_PICTURE* lpFindData);
ORBNET_BOOL ORBNET_CloseFindPicture(int lFindHandle);
/* The JPEG of a found picture; false with 43 when the buffer is too small. */
ORBNET_BOOL ORBNET_GetPicture_V30(int lUserID, const char* sDVRFileName, char* sSavedFileBuf, uint32_t dwBufSize,
                                  uint32_t* lpdwRetLen);

/* Playback handle, or -1 (33 nothing recorded in the span). The stream
   flows after control command 1. */
int ORBNET_PlayBackByTime(int lUserID, int lChannel, const ORBNET_TIME* lpStartTime, const ORBNET_TIME* lpStopTime,
                          void* hWnd);
int ORBNET_PlayBackByName(int lUserID, const char* sPlayBackFileName, void* hWnd);
int ORBNET_PlayBackByTime_Recvane(int lUserID, const ORBNET_PLAYCOND_Recvane* pPlayCond);
ORBNET_BOOL ORBNET_SetPlayDataCallBack(int lPlayHandle, ORBNET_PLAYDATA_CALLBACK fPlayDataCallBack, void* pUser);
ORBNET_BOOL ORBNET_PlayBackControl(int lPlayHandle, uint32_t dwControlCode, uint32_t dwInValue, uint32_t* lpOutValue);
/* 13: out u32 position 0-100 (100: everything delivered). */
ORBNET_BOOL ORBNET_PlayBackControl_V40(int lPlayHandle, uint32_t dwControlCode, const void* lpInBuffer,
                                       uint32_t dwInLen, void* lpOutBuffer, uint32_t* lpOutLen);
/* After it returns no further callback of that handle runs. */
ORBNET_BOOL ORBNET_StopPlayBack(int lPlayHandle);

#ifdef __cplusplus
}
static_assert(sizeof(ORBNET_FILECOND) == 96, "file condition");
static_assert(sizeof(ORBNET_FINDDATA_V30) == 188 && offsetof(ORBNET_FINDDATA_V30, byFileType) == 185, "find data");
static_assert(sizeof(ORBNET_FIND_FILE_Recvane) == 368 && offsetof(ORBNET_FIND_FILE_Recvane, lChannel) == 264 &&
                  offsetof(ORBNET_FIND_FILE_Recvane, struStartTime) == 320,
              "PC-based NVR condition");
static_assert(sizeof(ORBNET_FINDDATA_Recvane) == 196 && offsetof(ORBNET_FINDDATA_Recvane, byFileType) == 193,
              "PC-based NVR result");
static_assert(sizeof(ORBNET_PLAYCOND_Recvane) == 320 && offsetof(ORBNET_PLAYCOND_Recvane, wDevicePort) == 148 &&
                  offsetof(ORBNET_PLAYCOND_Recvane, sDeviceSerial) == 216 &&
                  offsetof(ORBNET_PLAYCOND_Recvane, struEndTime) == 292,
              "PC-based NVR playback");
static_assert(sizeof(ORBNET_FIND_LABEL) == 136 && offsetof(ORBNET_FIND_LABEL, sLabelName) == 56, "tag condition");
static_assert(offsetof(ORBNET_FINDLABEL_DATA, sLabelIdentify) == 64, "tag result");
static_assert(sizeof(ORBNET_RECORD_LABEL) == 112 && offsetof(ORBNET_RECORD_LABEL, sLabelName) == 32, "tag insert");
static_assert(sizeof(ORBNET_MOD_RECORD_LABEL) == 176 && offsetof(ORBNET_MOD_RECORD_LABEL, sLabelName) == 96,
              "tag rename");
static_assert(sizeof(ORBNET_DEL_RECORD_LABEL) == 1608, "tag deletion");
static_assert(sizeof(ORBNET_SMART_SEARCH_PARAM) == 6208 &&
                  offsetof(ORBNET_SMART_SEARCH_PARAM, bySensitivity) == 6196,
              "motion condition");
static_assert(sizeof(ORBNET_SMART_SEARCH_RET) == 112, "motion result");
static_assert(sizeof(ORBNET_SEARCH_EVENT_PARAM) == 484 && offsetof(ORBNET_SEARCH_EVENT_PARAM, byValue) == 184,
              "event condition");
static_assert(offsetof(ORBNET_SEARCH_EVENT_RET, struEndTime) == 28 && offsetof(ORBNET_SEARCH_EVENT_RET, byChan) == 52,
              "event result");
static_assert(sizeof(ORBNET_FIND_PICTURE_PARAM) == 140 && offsetof(ORBNET_FIND_PICTURE_PARAM, struStartTime) == 52 &&
                  offsetof(ORBNET_FIND_PICTURE_PARAM, struStopTime) == 76,
              "picture condition");
static_assert(offsetof(ORBNET_FIND_PICTURE, struTime) == 64 && offsetof(ORBNET_FIND_PICTURE, dwFileSize) == 88 &&
                  offsetof(ORBNET_FIND_PICTURE, sCardNum) == 92,
              "picture result");
#endif

#endif
