// Device network library: alarm channels and the alarm message callback.
//
// A device or NVR sends alarm messages only while an alarm channel to it is
// open. Every message of every open channel reaches the one process-wide
// message callback on a library thread; header and payload are valid only
// during the call.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETALARM_H
#define CORVANE_PLATFORM_ORBNET_ORBNETALARM_H

#include "platform/orbnet/OrbNet.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Message types ------------------------------------------------------- */
enum {
    ORBNET_COMM_ALARM = 0x1100,            /* ORBNET_ALARMINFO, 216 bytes */
    ORBNET_COMM_ALARM_RULE = 0x1102,       /* tagNET_VCA_RULE_ALARM, 340 */
    ORBNET_COMM_UPLOAD_FACESNAP = 0x1112,  /* tagNET_VCA_FACESNAP_RESULT, 284 */
    ORBNET_COMM_SCENECHANGE = 0x1130,      /* tagORBNET_SCENECHANGE_DETECTION_RESULT, 280 */
    ORBNET_COMM_AUDIOEXCEPTION = 0x1150,   /* tagORBNET_AUDIOEXCEPTION_ALARM, 220 */
    ORBNET_COMM_DEFOCUS = 0x1151,          /* tagORBNET_DEFOCUS_ALARM, 216 */
    ORBNET_COMM_ALARM_V30 = 0x4000         /* ORBNET_ALARMINFO_V30, 268 */
};

#pragma pack(push, 1)

/* Message header: who sent the message. */
typedef struct tagORBNET_ALARMER {
    uint8_t byReserved0[12];
    char sSerialNumber[48];        /* 12, not necessarily terminated */
    uint8_t byReserved1[312];
} ORBNET_ALARMER;

typedef struct tagORBNET_ALARMINFO_V30 {
    uint32_t dwAlarmType;          /* 0 */
    uint32_t dwAlarmInputNumber;   /* 4, from 0 */
    uint8_t byReserved0[96];
    uint8_t byAlarmRelateChannel[64]; /* 104: channels linked to the input */
    uint8_t byChannel[64];         /* 168: affected channels */
    uint8_t byDiskNumber[33];      /* 232: affected disks, index 0 = disk 1 */
    uint8_t byReserved1[3];
} ORBNET_ALARMINFO_V30;

typedef struct tagORBNET_ALARMINFO {
    uint32_t dwAlarmType;          /* 0 */
    uint32_t dwAlarmInputNumber;   /* 4 */
    uint8_t byReserved0[16];
    uint32_t dwAlarmRelateChannel[16]; /* 24 */
    uint32_t dwChannel[16];        /* 88 */
    uint32_t dwDiskNumber[16];     /* 152 */
} ORBNET_ALARMINFO;

typedef struct tagNET_VCA_RULE_ALARM {
    uint8_t byReserved0[48];
    uint32_t dwEventType;          /* 48: 1 line crossing, 8 intrusion */
    uint8_t byReserved1[262];
    uint8_t byChannel;             /* 314 */
    uint8_t byReserved2[25];
} NET_VCA_RULE_ALARM;

typedef struct tagNET_VCA_FACESNAP_RESULT {
    uint8_t byReserved0[207];
    uint8_t byChannel;             /* 207 */
    uint8_t byReserved1[76];
} NET_VCA_FACESNAP_RESULT;

typedef struct tagORBNET_SCENECHANGE_DETECTION_RESULT {
    uint8_t byReserved0[151];
    uint8_t byChannel;             /* 151 */
    uint8_t byReserved1[128];
} ORBNET_SCENECHANGE_DETECTION_RESULT;

typedef struct tagORBNET_DEFOCUS_ALARM {
    uint8_t byReserved0[151];
    uint8_t byChannel;             /* 151 */
    uint8_t byReserved1[64];
} ORBNET_DEFOCUS_ALARM;

typedef struct tagORBNET_AUDIOEXCEPTION_ALARM {
    uint8_t byReserved0[4];
    uint8_t byKind;                /* 4: 1 input exception, 2 sudden change */
    uint8_t byReserved1[150];
    uint8_t byChannel;             /* 155 */
    uint8_t byReserved2[64];
} ORBNET_AUDIOEXCEPTION_ALARM;

#pragma pack(pop)

typedef void (*ORBNET_MSG_CALLBACK_V30)(int lCommand, ORBNET_ALARMER* pAlarmer, char* pAlarmInfo,
                                        uint32_t dwBufLen, void* pUser);

/* One callback for the whole process; (null, null) removes it and waits for
 * a call in progress. */
ORBNET_BOOL ORBNET_SetDVRMessageCallBack_V30(ORBNET_MSG_CALLBACK_V30 fMessageCallBack, void* pUser);
/* Opens the alarm channel of a login: its handle, or -1. */
int ORBNET_SetupAlarmChan_V30(int lUserID);
ORBNET_BOOL ORBNET_CloseAlarmChan_V30(int lAlarmHandle);

#ifdef __cplusplus
}

static_assert(sizeof(ORBNET_ALARMER) == 372, "alarmer");
static_assert(offsetof(ORBNET_ALARMER, sSerialNumber) == 12, "alarmer serial");
static_assert(sizeof(ORBNET_ALARMINFO_V30) == 268, "alarm V30");
static_assert(offsetof(ORBNET_ALARMINFO_V30, byAlarmRelateChannel) == 104, "alarm V30 linked");
static_assert(offsetof(ORBNET_ALARMINFO_V30, byChannel) == 168, "alarm V30 channels");
static_assert(offsetof(ORBNET_ALARMINFO_V30, byDiskNumber) == 232, "alarm V30 disks");
static_assert(sizeof(ORBNET_ALARMINFO) == 216, "alarm");
static_assert(offsetof(ORBNET_ALARMINFO, dwAlarmRelateChannel) == 24, "alarm linked");
static_assert(offsetof(ORBNET_ALARMINFO, dwChannel) == 88, "alarm channels");
static_assert(offsetof(ORBNET_ALARMINFO, dwDiskNumber) == 152, "alarm disks");
static_assert(sizeof(NET_VCA_RULE_ALARM) == 340, "rule alarm");
static_assert(offsetof(NET_VCA_RULE_ALARM, dwEventType) == 48, "rule event");
static_assert(offsetof(NET_VCA_RULE_ALARM, byChannel) == 314, "rule channel");
static_assert(sizeof(NET_VCA_FACESNAP_RESULT) == 284, "face snap");
static_assert(offsetof(NET_VCA_FACESNAP_RESULT, byChannel) == 207, "face channel");
static_assert(sizeof(ORBNET_SCENECHANGE_DETECTION_RESULT) == 280, "scene change");
static_assert(offsetof(ORBNET_SCENECHANGE_DETECTION_RESULT, byChannel) == 151, "scene channel");
static_assert(sizeof(ORBNET_DEFOCUS_ALARM) == 216, "defocus");
static_assert(offsetof(ORBNET_DEFOCUS_ALARM, byChannel) == 151, "defocus channel");
static_assert(sizeof(ORBNET_AUDIOEXCEPTION_ALARM) == 220, "audio exception");
static_assert(offsetof(ORBNET_AUDIOEXCEPTION_ALARM, byKind) == 4, "audio kind");
static_assert(offsetof(ORBNET_AUDIOEXCEPTION_ALARM, byChannel) == 155, "audio channel");
#endif

#endif
