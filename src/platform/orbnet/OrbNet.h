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

// An int keeps the same size in C and C++. Test it against zero, since success is any non-zero
// value and need not equal 1.
typedef int ORBNET_BOOL;

/* ---- Error numbers the callers act on ---------------------------------- */
enum {
    // The numbers have gaps, such as 4 followed by 7, so give each new entry its value. Without
    // one it would silently become the previous number plus one.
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

// Declared inside the extern "C" block, so a C++ handler has to be a plain function or a lambda
// without captures. State it needs goes through pUser, which must stay valid for as long as the
// callback is registered.
typedef void (*ORBNET_EXCEPTION_CALLBACK)(uint32_t dwType, int lUserID, int lHandle, void* pUser);

/* ---- Command numbers of ORBNET_GetDVRConfig / ORBNET_SetDVRConfig ------ */
enum {
    // In most read and write pairs here the write number is the read number plus one, as in 1002
    // and 1003. Use the names rather than adding one, because the zoom pair further down breaks
    // the pattern.
    ORBNET_GET_DEVICECFG = 100,
    ORBNET_SET_DEVICECFG = 101,
    // A write number without a read number beside it; 118 is not named here.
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
    // Here the write number is the lower one. Adding one to the read number 1107 would give 1108,
    // not this command.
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
    // From here on the answer is the binary ORBNET_COMPRESSIONCFG_ABILITY record instead of XML
    // text, so the caller offers a buffer of that record's full size and must not treat it as a
    // string.
    ORBNET_ABILITY_COMPRESSION_RECORD = 1024,
    ORBNET_ABILITY_COMPRESSION_REQUEST = 1025,
    ORBNET_ABILITY_PICTURE_CAPTURE = 1026
};

#pragma pack(push, 1)

/* Local configuration of the library (512 bytes). */
typedef struct tagORBNET_SDKLOCAL_CFG {
    // Packing to one byte is in force up to the matching pop, so each offset is the plain sum of
    // the sizes before it. Here 1 + 2 + 1 + 380 + 128 gives 512.
    uint8_t byKeyEnabled;   /* 0: 1 when a key mode is set */
    uint8_t byRes1[2];
    uint8_t byKeyMode;      /* 3 */
    // Fills offsets 4 to 383 so that the key bytes begin at 384. Shrink it by the same amount when
    // a field is carved out of it.
    uint8_t byRes2[380];
    uint8_t byRunTimeKey[128]; /* 384 */
} ORBNET_SDKLOCAL_CFG;

/* Device information filled by ORBNET_Login_V30 (80 bytes). */
typedef struct tagORBNET_DEVICEINFO_V30 {
    // When all 48 bytes are used there is no NUL, so string functions would run on into the next
    // fields. Copy at most 48 bytes and add the terminator in the copy.
    char sSerialNumber[48];   /* 0, not necessarily terminated */
    uint8_t byRes1[4];
    uint8_t byChanNum;        /* 52 analog channel count */
    // Analog channels are numbered upwards from here: with a first number of 1 and byChanNum 16
    // they are 1 to 16. Use this value instead of assuming a base.
    uint8_t byStartChan;      /* 53 first analog channel number */
    uint8_t byRes2;
    uint8_t byIPChanNum;      /* 55 */
    uint8_t byZeroChanNum;    /* 56 */
    uint8_t byRes3[2];
    // A set of bits in one byte, so test single bits with a mask rather than comparing the whole
    // value.
    uint8_t bySupport;        /* 59 */
    uint8_t byRes4[2];
    uint16_t wDevType;        /* 62 device type code */
    uint8_t byRes5[16];
} ORBNET_DEVICEINFO_V30;

/* Device clock (24 bytes), local time. */
typedef struct tagORBNET_TIME {
    // Six full 32-bit words, unlike the byte-sized hours and minutes of the schedule records.
    // There is no zone field, so the record alone does not fix a moment in universal time.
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
    // Declared as bytes although it holds text, so it needs a cast before it goes to string
    // functions.
    uint8_t byIPv6[128];
} ORBNET_IPADDR;

/* Device parameters (132 bytes, command 100/101). Bytes 4 to 131 are laid
   out as in ORBNET_DEVICECFG_V40. */
typedef struct tagORBNET_DEVICECFG {
    // The fields before the version word take 4 + 32 + 4 + 4 + 48 = 92 bytes, and the six words
    // from there end at 116, where the alarm counts begin.
    uint32_t dwSize;                /* 0 */
    char sDVRName[32];              /* 4 */
    uint32_t dwDVRID;               /* 36 */
    uint32_t dwRecycleRecord;       /* 40 */
    char sSerialNumber[48];         /* 44 */
    // Mask with 0xFFFF to tell the device kinds apart: 0x04000001 leaves 1 and marks an NVR, while
    // 0x04000000 leaves 0 and does not.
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
    // The last byte of the 132-byte record. Fields that the extended record has after this offset
    // must not be read from a buffer of this type.
    uint8_t byIPChanNum;            /* 131 */
} ORBNET_DEVICECFG;

/* Device parameters, extended (180 bytes, command 1100/1101). */
typedef struct tagORBNET_DEVICECFG_V40 {
    // The members up to byIPChanNum repeat ORBNET_DEVICECFG in order and size, so code can handle
    // both records by offset. A change to one of the shared fields has to be made in both structs.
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
    // The first field beyond the short record; it exists when the answer came from command 1100,
    // not from command 100.
    uint8_t byZeroChanNum;          /* 132 */
    uint8_t bySupport1;             /* 133 */
    uint8_t byRes3;
    uint8_t byIPCPlug;              /* 135 */
    uint8_t byStorageMode;          /* 136 */
    uint8_t bySupport2;             /* 137 */
    // Sits at 138 after six single bytes from 132 to 137. Adding or removing one of those bytes
    // moves this word and the type name after it.
    uint16_t wDevType;              /* 138 */
    char sDevTypeName[24];          /* 140 */
    uint8_t byRes4[16];
} ORBNET_DEVICECFG_V40;

/* Picture configuration of a channel (7752 bytes, command 1002/1003). */
typedef struct tagORBNET_PICCFG_V30 {
    // The three large byte blocks below are alarm settings kept as raw bytes, so a caller that
    // changes the name or the OSD can read the whole record, alter its fields and write the rest
    // back as it came.
    uint32_t dwSize;
    char sChanName[32];             /* 4 */
    uint8_t byRes1[68];
    uint32_t dwShowChanName;        /* 104 */
    uint16_t wShowNameTopLeftX;     /* 108 */
    uint16_t wShowNameTopLeftY;     /* 110 */
    // Same size as ORBNET_VILOST_V30, so the part can be copied to and from that type as a whole.
    uint8_t byVILost[328];          /* 112 */
    uint8_t byRes2[328];
    // Same size as ORBNET_MOTION_V30. It is by far the largest part: 768 + 6536 = 7304, where the
    // next block starts.
    uint8_t byMotion[6536];         /* 768 */
    // Same size as ORBNET_HIDEALARM_V30; 7304 + 336 = 7640.
    uint8_t byHideAlarm[336];       /* 7304 */
    uint32_t dwEnableHide;          /* 7640 */
    // The first index picks the rectangle and the second the value within it. Each rectangle takes
    // 8 bytes, so the last one starts at 7644 + 3 * 8 = 7668.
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
    // Test this before using the other fields, since a zero here means there is no such input to
    // describe.
    uint32_t dwSize;                /* 0 when the input is absent */
    char sAlarmInName[32];          /* 4 */
    uint8_t byAlarmType;            /* 36 normally open / closed */
    uint8_t byAlarmInHandle;        /* 37 */
    uint8_t byRes1[2];
    // Several linkages can be set together, so add or clear single bits and leave the others as
    // read.
    uint32_t dwHandleType;          /* 40 linkage bits */
    // One byte per alarm output, indexed from 0, giving room for 96 outputs.
    uint8_t byRelAlarmOut[96];      /* 44 */
    // Indexed by day, then period, then byte. Day d, period s starts at 140 + 32 * d + 4 * s, so
    // the second period of Wednesday (d = 2, s = 1) is at 208. Calendars that count from Sunday
    // need their day index shifted first.
    uint8_t byAlarmTime[7][8][4];   /* 140 Monday first */
    // One byte per channel, so 64 channels fit; check a channel index against that before writing.
    uint8_t byRelRecordChan[64];    /* 364 1 = linked */
    uint8_t byPTZLinkage[576];      /* 428 */
    uint8_t byRes2[16];
} ORBNET_ALARMINCFG_V30;

/* One network disk (344 bytes). */
typedef struct tagORBNET_SINGLE_NET_DISK_INFO {
    // One slot takes 4 + 144 + 128 + 68 = 344 bytes.
    uint8_t byRes1[4];
    ORBNET_IPADDR struNetDiskAddr;  /* 4 */
    char sDirectory[128];           /* 148 empty: no disk */
    uint8_t byRes2[68];
} ORBNET_SINGLE_NET_DISK_INFO;

/* Network disks (5508 bytes, command 1038/1039). */
typedef struct tagORBNET_NET_DISKCFG {
    uint32_t dwSize;
    // There is no count field, so go through all 16 slots and skip those with an empty directory.
    // Slot i starts at 4 + 344 * i, the last one at 5164.
    ORBNET_SINGLE_NET_DISK_INFO struNetDiskParam[16];
} ORBNET_NET_DISKCFG;

/* One stream block of the compression configuration (28 bytes). */
typedef struct tagORBNET_COMPRESSION_INFO_V30 {
    // The meaning depends on which block this is: in the event block the byte carries the enabled
    // mark, so code shared by all blocks has to know which one it was given.
    uint8_t byStreamType;           /* 0; event block: 0x80 = enabled */
    uint8_t byResolution;           /* 1 resolution index */
    uint8_t byBitrateType;          /* 2 */
    uint8_t byPicQuality;           /* 3 0 to 5 */
    // Two encodings share this word, told apart by bit 31. A free rate of 2048 kbps is 0x80000000
    // + (2048 << 10) = 0x80200000. With bit 31 clear the value is an index and must not be
    // shifted. A free rate has to stay below 2097152 kbps, or it would run into bit 31.
    uint32_t dwVideoBitrate;        /* 4 index or bit 31 + kbps << 10 */
    uint8_t byRes1[9];
    // Compare with 0xFF before using the value as an encoding number, as 0 does not mean that
    // audio is absent.
    uint8_t byAudioEncType;         /* 17 0xFF none */
    uint8_t byRes2[10];
} ORBNET_COMPRESSION_INFO_V30;

/* Compression configuration of a channel (116 bytes, command 1040/1041). */
typedef struct tagORBNET_COMPRESSIONCFG_V30 {
    uint32_t dwSize;
    // The four blocks have the same type and follow each other every 28 bytes, at 4, 32, 60 and
    // 88, so one routine can edit any of them through a pointer.
    ORBNET_COMPRESSION_INFO_V30 struNormHighRecordPara; /* 4 main stream */
    // Not named for a stream; leave it as read so that the two blocks after it keep their places
    // and the write returns the device's own bytes.
    ORBNET_COMPRESSION_INFO_V30 struRes;                /* 32 */
    ORBNET_COMPRESSION_INFO_V30 struEventRecordPara;    /* 60 */
    ORBNET_COMPRESSION_INFO_V30 struNetPara;            /* 88 sub stream */
} ORBNET_COMPRESSIONCFG_V30;

/* One entry of the IP alarm input and output tables (20 bytes). */
typedef struct tagORBNET_IPALARMININFO {
    // Test for 0 before subtracting from this number or picking a device with it, because 0 stands
    // for no device.
    uint8_t byIPID;                 /* IP device number, 0 = unused */
    uint8_t byAlarmIn;              /* input number on that device */
    uint8_t byRes[18];
} ORBNET_IPALARMININFO;
// An alias, not a second type: C++ overloads cannot tell the two apart, and output entries are
// reached through the same member names, byAlarmIn included.
typedef ORBNET_IPALARMININFO ORBNET_IPALARMOUTINFO;

/* IP alarm input table (2564 bytes, command 1050). */
typedef struct tagORBNET_IPALARMINCFG {
    uint32_t dwSize;
    // 128 entries of 20 bytes after the size word. Unused entries are marked in place and no count
    // is given, so a search has to cover the whole table.
    ORBNET_IPALARMININFO struIPAlarmInInfo[128];
} ORBNET_IPALARMINCFG;

/* IP alarm output table (1284 bytes, command 1052). */
typedef struct tagORBNET_IPALARMOUTCFG {
    uint32_t dwSize;
    // Half as many entries as the input table, so a loop limit must not be shared between the two.
    ORBNET_IPALARMOUTINFO struIPAlarmOutInfo[64];
} ORBNET_IPALARMOUTCFG;

/* One IP device of the IP parameters (296 bytes). */
typedef struct tagORBNET_IPDEVINFO_V31 {
    // The fields before the address take 4 + 32 + 16 + 64 = 116 bytes.
    uint8_t byEnable;               /* 0 in use */
    uint8_t byProType;              /* 1 protocol */
    uint8_t byRes1[2];
    char sUserName[32];             /* 4 */
    // A value that fills all 16 bytes leaves no room for a NUL, so read it with that limit. It is
    // held as plain characters; keep it out of logs.
    char sPassword[16];             /* 36 */
    char sDomain[64];               /* 52 */
    // The full 144-byte address record, which puts the port at 116 + 144 = 260.
    ORBNET_IPADDR struIP;           /* 116 */
    uint16_t wDVRPort;              /* 260 */
    uint8_t byRes2[34];
} ORBNET_IPDEVINFO_V31;

/* Where one IP channel takes its stream from (496 bytes). */
typedef struct tagORBNET_STREAM_MODE {
    // Says how the channel finds its stream; look at it before relying on the device number below.
    uint8_t byGetStreamType;        /* 0: 0 direct, 2 IP server, 5 DDNS */
    uint8_t byRes1[3];
    // Bytes 4 to 6 hold the same three values, in the same order, as bytes 0 to 2 of
    // ORBNET_IPCHANINFO, which makes it simple to convert between the two record versions.
    uint8_t byEnable;               /* 4: 1 = online */
    uint8_t byIPID;                 /* 5: IP device number, 0 = free */
    uint8_t byChannel;              /* 6: channel on that device */
    // Fills the entry to 496 bytes. Change the three values above in a record that was read first,
    // so that these bytes go back as they came.
    uint8_t byRes2[489];
} ORBNET_STREAM_MODE;

/* IP parameters (50792 bytes, command 1062/1063, channel 0). */
typedef struct tagORBNET_IPPARACFG_V40 {
    uint32_t dwSize;
    uint8_t byRes1[4];
    uint32_t dwAChanNum;            /* 8 analog channel count */
    // Limit loops by 64 as well as by this count, because the tables below have a fixed 64 entries
    // whatever number arrives here.
    uint32_t dwDChanNum;            /* 12 IP channel count */
    // Entry i of struStreamMode belongs to channel number dwStartDChan + i: with a first number of
    // 33, entry 3 is channel 36. Mixing up index and channel number would address a different
    // camera.
    uint32_t dwStartDChan;          /* 16 first IP channel number */
    uint8_t byAnalogChanEnable[64]; /* 20 */
    // 64 devices of 296 bytes take 18944 bytes, so the stream modes start at 84 + 18944 = 19028.
    ORBNET_IPDEVINFO_V31 struIPDevInfo[64];   /* 84 */
    // Indexed by channel, while the device table above is indexed by device; several channels can
    // name the same device through byIPID.
    ORBNET_STREAM_MODE struStreamMode[64];    /* 19028 */
    uint8_t byRes2[20];
} ORBNET_IPPARACFG_V40;

/* One IP channel of the 32-channel IP parameters (36 bytes). */
typedef struct tagORBNET_IPCHANINFO {
    // A used entry can be offline, so judge whether it is free by byIPID and not by this byte.
    uint8_t byEnable;               /* 0: 1 = online */
    uint8_t byIPID;                 /* 1: IP device number, 0 = free */
    uint8_t byChannel;              /* 2: channel on that device */
    uint8_t byRes[33];
} ORBNET_IPCHANINFO;

/* IP parameters for up to 32 IP channels (10660 bytes, command 1060/1061). */
typedef struct tagORBNET_IPPARACFG_V31 {
    uint32_t dwSize;
    // The order differs from ORBNET_IPPARACFG_V40: here the devices come straight after the size
    // word and the analog bytes follow them. The record has no channel counts and no first channel
    // number, so those have to come from elsewhere.
    ORBNET_IPDEVINFO_V31 struIPDevInfo[32];     /* 4 */
    uint8_t byAnalogChanEnable[32];             /* 9476 */
    // 32 entries of 36 bytes end the record at 9508 + 1152 = 10660.
    ORBNET_IPCHANINFO struIPChanInfo[32];       /* 9508 */
} ORBNET_IPPARACFG_V31;

/* Zero channel configuration (48 bytes, command 1102/1103). */
typedef struct tagORBNET_ZEROCHANCFG {
    uint32_t dwSize;
    // A single byte followed by padding, so writing a 32-bit value here would also change three
    // bytes of byRes.
    uint8_t byEnable;               /* 4: 1 = enabled */
    uint8_t byRes[43];
} ORBNET_ZEROCHANCFG;

/* Zero channel zoom (76 bytes, command 1107 read, 1106 write). */
typedef struct tagORBNET_ZERO_ZOOMCFG {
    uint32_t dwSize;
    // Relies on a 4-byte float; the size check at the end of the header fails the build where that
    // does not hold.
    float fX;                       /* 4 */
    float fY;                       /* 8 */
    uint8_t byState;                /* 12: 1 = zoomed */
    uint8_t byPreviewNumber;        /* 13 */
    uint8_t byRes[62];
} ORBNET_ZERO_ZOOMCFG;

/* One disk of the work state (12 bytes). */
typedef struct tagORBNET_DISKSTATE {
    // Convert to 64 bits before turning megabytes into bytes, because 4096 MB is already 2 to the
    // power of 32 and would wrap to 0 in this type.
    uint32_t dwVolume;              /* MB */
    uint32_t dwFreeSpace;           /* MB */
    uint32_t dwHardDiskStatic;
} ORBNET_DISKSTATE;

/* State of one channel (892 bytes). */
typedef struct tagORBNET_CHANNELSTATE_V30 {
    // The status bytes do not share one sense: 1 is the normal active state here but a fault in
    // the next two. A zero-filled record therefore reads as not recording, with signal and without
    // an error.
    uint8_t byRecordStatic;         /* 0: 1 = recording */
    uint8_t bySignalStatic;         /* 1: 1 = signal lost */
    uint8_t byHardwareStatic;       /* 2: 1 = hardware error */
    uint8_t byRes1;
    uint32_t dwBitRate;             /* 4 */
    uint32_t dwLinkNum;             /* 8 client connections */
    uint8_t byRes2[864];
    // Kept apart from dwLinkNum, with 864 reserved bytes between them: 12 + 864 = 876.
    uint32_t dwIPLinkNum;           /* 876 */
    uint8_t byRes3[12];
} ORBNET_CHANNELSTATE_V30;

/* Work state of a device (57760 bytes). */
typedef struct tagORBNET_WORKSTATE_V30 {
    uint32_t dwDeviceStatic;
    // 33 disks of 12 bytes take 396 bytes, so the channel states begin at 400.
    ORBNET_DISKSTATE struHardDiskStatic[33];     /* 4 */
    // Channel state i starts at 400 + 892 * i. The whole record is over 56 KB, so prefer the heap
    // to the stack of a small thread.
    ORBNET_CHANNELSTATE_V30 struChanStatic[64];  /* 400 */
    uint8_t byRes[272];
} ORBNET_WORKSTATE_V30;

/* One entry of an ability list (52 bytes). */
typedef struct tagORBNET_DESC_NODE {
    // Signed, unlike the counts around it, so convert with care when comparing it with an unsigned
    // field.
    int32_t iValue;
    char sDescribe[48];
} ORBNET_DESC_NODE;

/* One ability list (13352 bytes). */
typedef struct tagORBNET_ABILITY_LIST {
    uint32_t dwAbilityType;         /* kind; 1 = picture sizes for 1026 */
    uint8_t byRes[32];
    // Check this against 256 before looping; the array has that many places whatever the count
    // says.
    uint32_t dwNodeNum;             /* 36 */
    // 256 nodes of 52 bytes make 13312, and the 40 bytes before them bring the list to 13352.
    ORBNET_DESC_NODE struDescNode[256]; /* 40 */
} ORBNET_ABILITY_LIST;

/* Compression or picture-capture ability (160232 bytes, types 1024-1026). */
typedef struct tagORBNET_COMPRESSIONCFG_ABILITY {
    uint32_t dwSize;
    // Check this against 12 before looping. Each list has a fixed size, so list i starts at 8 +
    // 13352 * i however many nodes it uses.
    uint32_t dwAbilityNum;          /* 4 */
    // Twelve full lists make this record about 160 KB; allocate it on the heap.
    ORBNET_ABILITY_LIST struAbilityNode[12]; /* 8 */
} ORBNET_COMPRESSIONCFG_ABILITY;

/* Picture request of ORBNET_CaptureJPEGPicture. */
typedef struct tagORBNET_JPEGPARA {
    // Two 16-bit values, 4 bytes in all; the pair is handed over by pointer together with the
    // output file name.
    uint16_t wPicSize;
    uint16_t wPicQuality;
} ORBNET_JPEGPARA;

#pragma pack(pop)

/* ---- Initialisation, local configuration, logging ---------------------- */
ORBNET_BOOL ORBNET_Init(void);
ORBNET_BOOL ORBNET_Cleanup(void);
ORBNET_BOOL ORBNET_GetSDKLocalConfig(ORBNET_SDKLOCAL_CFG* pCfg);
// Start from a record filled by ORBNET_GetSDKLocalConfig and change the fields in question, so
// that the unnamed bytes keep their values.
ORBNET_BOOL ORBNET_SetSDKLocalConfig(const ORBNET_SDKLOCAL_CFG* pCfg);
/* Level 0 switches the log off; 1 errors, 2 and information, 3 and debug. */
ORBNET_BOOL ORBNET_SetLogToFile(int nLogLevel, const char* strLogDir, ORBNET_BOOL bAutoDel);
ORBNET_BOOL ORBNET_SetConnectTime(uint32_t dwWaitTime, uint32_t dwTryTimes);
/* Names a companion library of the given kind (0 player, 2 stream
   conversion, 3 stream transfer client). This library runs no code of its
   own from it: the call is journalled and succeeds when the file is a
   regular file. */
ORBNET_BOOL ORBNET_LoadAdditionalLib(int nKind, const char* pPath);
ORBNET_BOOL ORBNET_SetExceptionCallBack_V30(uint32_t nMessage, void* hWnd,
                                           ORBNET_EXCEPTION_CALLBACK fExceptionCallBack, void* pUser);
// When another thread is to report the failure, read the number on the thread that made the call
// and pass it on.
uint32_t ORBNET_GetLastError(void);
/* A text for the number pointed to (or for the last error when null). */
const char* ORBNET_GetErrorMsg(int* pErrorNo);

/* ---- Login, logout, address resolution --------------------------------- */
int ORBNET_Login_V30(const char* sDVRIP, uint16_t wDVRPort, const char* sUserName,
                     const char* sPassword, ORBNET_DEVICEINFO_V30* lpDeviceInfo);
// Takes the ID from ORBNET_Login_V30. Compare that ID with -1 rather than testing it as a boolean,
// because -1 is non-zero and would count as success.
ORBNET_BOOL ORBNET_Logout_V30(int lUserID);

/* Asks an IP server for a device's current address (65-byte buffer) and
   port, by name or by serial number (the other one empty, length 0). */
ORBNET_BOOL ORBNET_GetDVRIPByResolveSvr_EX(const char* sServerIP, uint16_t wServerPort,
                                          const unsigned char* sDVRName, uint16_t wDVRNameLen,
                                          const unsigned char* sDVRSerialNumber, uint16_t wDVRSerialLen,
                                          char* sGetIP, uint32_t* dwPort);
// Gives the address without the port. No buffer size is passed in either variant, so the caller
// has to provide the full 65 bytes.
ORBNET_BOOL ORBNET_GetDVRIPByResolveSvr(const char* sServerIP, uint16_t wServerPort,
                                       const unsigned char* sDVRName, uint16_t wDVRNameLen,
                                       const unsigned char* sDVRSerialNumber, uint16_t wDVRSerialLen,
                                       char* sGetIP);

/* ---- Configuration and device reads ------------------------------------ */
ORBNET_BOOL ORBNET_GetDVRConfig(int lUserID, uint32_t dwCommand, int lChannel, void* lpOutBuffer,
                               uint32_t dwOutBufferSize, uint32_t* lpBytesReturned);
// The buffer is untyped, so the compiler cannot tell whether the record fits the command. Pass
// sizeof of the matching struct; for ORBNET_SET_PICCFG_V30 that is 7752. lChannel is signed, so
// ORBNET_CHANNEL_DEVICE arrives as -1.
ORBNET_BOOL ORBNET_SetDVRConfig(int lUserID, uint32_t dwCommand, int lChannel, const void* lpInBuffer,
                               uint32_t dwInBufferSize);
// No size is passed, so the pointer must lead to a complete ORBNET_WORKSTATE_V30.
ORBNET_BOOL ORBNET_GetDVRWorkState_V30(int lUserID, ORBNET_WORKSTATE_V30* lpWorkState);
/* XML answers (types 1 to 17) end with a zero byte; an answer that does not
   fit the buffer fails with ORBNET_INSUFFICIENT_BUFFER. */
ORBNET_BOOL ORBNET_GetDeviceAbility(int lUserID, uint32_t dwAbilityType, const char* pInBuf,
                                   uint32_t dwInLength, char* pOutBuf, uint32_t dwOutLength);
// The picture goes to the named file and not to a buffer, so the caller reads it from there after
// a successful return.
ORBNET_BOOL ORBNET_CaptureJPEGPicture(int lUserID, int lChannel, const ORBNET_JPEGPARA* lpJpegPara,
                                     const char* sPicFileName);


/* ======================================================================== */
/* Configuration records and calls of the configuration pages              */
/* ======================================================================== */
#pragma pack(push, 1)

/* Records whose inner layout the client never reads: a size word and the
   device's own bytes, which the library carries through unchanged. */
#define ORBNET_SIZED_RECORD(tag, name, bytes) \
    typedef struct tag { uint32_t dwSize; uint8_t byRes[(bytes) - 4]; } name
/* Records without a size word. */
#define ORBNET_OPAQUE_RECORD(tag, name, bytes) \
    typedef struct tag { uint8_t byData[bytes]; } name

/* Network settings (1956 bytes, command 1000/1001). */
typedef struct tagORBNET_NETCFG_V30 {
    // Everything from the first address record on is placed by sums of 144-byte address records: 4
    // + 144 = 148 for the mask and 148 + 144 = 292 for the interface type.
    uint32_t dwSize;
    ORBNET_IPADDR struDVRIP;             /* 4 */
    ORBNET_IPADDR struDVRIPMask;         /* 148 */
    uint32_t dwNetInterface;             /* 292 NIC type 1-6 */
    uint16_t wDVRPort;                   /* 296 */
    uint8_t byRes0[2];
    // Six raw bytes, not text, so format them for display and do not look for a terminator.
    uint8_t byMACAddr[6];                /* 300 */
    uint8_t byRes1[594];
    ORBNET_IPADDR struAlarmHostIpAddr;   /* 900 */
    uint8_t byRes2[4];
    uint16_t wAlarmHostIpPort;           /* 1048 */
    // Compare with 1 instead of testing for non-zero, or the unknown value 0xFF would pass as
    // switched on.
    uint8_t byUseDhcp;                   /* 1050 1 on, 0 off, 0xFF unknown */
    uint8_t byRes3;
    ORBNET_IPADDR struDnsServer1IpAddr;  /* 1052 */
    ORBNET_IPADDR struDnsServer2IpAddr;  /* 1196 */
    uint8_t byRes4[212];
    ORBNET_IPADDR struGatewayIpAddr;     /* 1552 */
    // A 32-bit flag word, unlike the single byte used for DHCP.
    uint32_t dwPPPOE;                    /* 1696 */
    char sPPPoEUser[32];                 /* 1700 */
    // Shorter than the user name field; limit input to what fits, and read it with a bound of 16
    // because a full field has no NUL.
    char sPPPoEPassword[16];             /* 1732 */
    ORBNET_IPADDR struPPPoEIP;           /* 1748 */
    uint8_t byRes5[64];
} ORBNET_NETCFG_V30;

/* RTSP port (60 bytes). */
typedef struct tagORBNET_RTSPCFG {
    // The port is the one named setting; the 54 bytes after it make up the 60.
    uint32_t dwSize;
    uint16_t wPort;                      /* 4 */
    uint8_t byRes[54];
} ORBNET_RTSPCFG;

/* NTP (80 bytes, command 224/225). */
typedef struct tagORBNET_NTPPARA {
    // The record has no size word, so the text starts at offset 0. Generic code that stores a size
    // in the first four bytes would overwrite the server name.
    char sNTPServer[64];
    // 1440 stands for once a day.
    uint16_t wInterval;                  /* 64 minutes */
    uint8_t byEnableNTP;                 /* 66 */
    // int8_t and not char, because the sign of plain char differs between platforms and zones
    // behind universal time need negative values. An offset of five and a half hours ahead is 5
    // here and 30 in the next byte.
    int8_t cTimeDifferenceH;             /* 67 */
    int8_t cTimeDifferenceM;             /* 68 */
    uint8_t byRes1;
    // The byte before it brings this word to offset 70.
    uint16_t wNtpPort;                   /* 70 */
    uint8_t byRes2[8];
} ORBNET_NTPPARA;

/* One holiday of the device holiday table (68 bytes). */
typedef struct tagORBNET_HOLIDAY_PARAM {
    uint8_t byEnable;                    /* 0 */
    // Decides how the eight date bytes are to be read, so evaluate it before byDate and change
    // both together.
    uint8_t byDateMode;                  /* 1 month, week, date */
    uint8_t byRes1[2];
    uint8_t byDate[8];                   /* 4 start and end */
    uint8_t byRes2[4];
    char sName[32];                      /* 16 */
    uint8_t byRes3[20];
} ORBNET_HOLIDAY_PARAM;

/* Device holiday table (2340 bytes, command 1240/1241). */
typedef struct tagORBNET_HOLIDAY_PARAM_CFG {
    uint32_t dwSize;
    // 32 places of 68 bytes end at 2180, and 160 reserved bytes bring the table to 2340. Each
    // place has its own enable byte and there is no count, so look at all of them.
    ORBNET_HOLIDAY_PARAM struHolidayParam[32]; /* 4 */
    uint8_t byRes[160];
} ORBNET_HOLIDAY_PARAM_CFG;

/* Holiday schedule of a linkage (276 bytes, commands 1242-1251). */
typedef struct tagORBNET_HOLIDAY_HANDLE {
    uint32_t dwSize;
    // Eight periods of four bytes each; 08:30 to 17:00 is stored as 8, 30, 17, 0.
    uint8_t bySegment[8][4];             /* 4 start h, start m, end h, end m */
    uint8_t byRes[240];
} ORBNET_HOLIDAY_HANDLE;

/* PTZ protocol list (4016 bytes). */
typedef struct tagORBNET_PTZ_PROTOCOL {
    // A number and a name in 20 bytes, shared by the PTZ list and the IP-camera list, so resizing
    // the name moves fields in both.
    uint32_t dwType;
    char sName[16];
} ORBNET_PTZ_PROTOCOL;
typedef struct tagORBNET_PTZCFG {
    uint32_t dwSize;
    ORBNET_PTZ_PROTOCOL struPtz[200];    /* 4 */
    // The count comes after the table, at 4 + 200 * 20 = 4004. Limit it to 200 before using it as
    // a loop bound.
    uint32_t dwPtzNum;                   /* 4004 */
    uint8_t byRes[8];
} ORBNET_PTZCFG;

/* IP-camera protocol list (1016 bytes). */
typedef struct tagORBNET_IPC_PROTO_LIST {
    uint32_t dwSize;
    // Here the count stands before the table, and the limit is 50 rather than 200.
    uint32_t dwProtoNum;                 /* 4 */
    ORBNET_PTZ_PROTOCOL struProto[50];   /* 8 */
    uint8_t byRes[8];
} ORBNET_IPC_PROTO_LIST;

/* Custom IP-camera protocol (812 bytes, command 6116/6117, channel 1-16). */
typedef struct tagORBNET_CUSTOM_PROTOCAL {
    uint32_t dwSize;
    // A full 32-bit word, as is dwSubStreamEnabled; the protocol and transport fields are single
    // bytes.
    uint32_t dwEnabled;
    char sProtocalName[16];              /* 8 */
    uint8_t byRes1[64];
    uint32_t dwSubStreamEnabled;         /* 88 */
    // The main and sub stream settings have the same shape of 1 + 1 + 2 + 256 = 260 bytes, the
    // first at 92 and the second at 352.
    uint8_t byMainProType;               /* 92 1 RTSP */
    uint8_t byMainTransType;             /* 93 */
    uint16_t wMainPort;                  /* 94 */
    char sMainPath[256];                 /* 96 */
    // Applies to the sub stream, which dwSubStreamEnabled switches separately from the protocol as
    // a whole.
    uint8_t bySubProType;                /* 352 */
    uint8_t bySubTransType;              /* 353 */
    uint16_t wSubPort;                   /* 354 */
    char sSubPath[256];                  /* 356 */
    uint8_t byRes2[200];
} ORBNET_CUSTOM_PROTOCAL;

/* Default colours of a video-effect mode: condition (44) and answer (36). */
typedef struct tagORBNET_DEFAULT_VIDEO_COND {
    uint32_t dwSize;
    // One condition names one channel, so asking for several channels takes an array of these
    // records.
    uint32_t dwChannel;                  /* 4 */
    uint32_t dwVideoMode;                /* 8 */
    uint8_t byRes[32];
} ORBNET_DEFAULT_VIDEO_COND;
typedef struct tagORBNET_VIDEO_EFFECT {
    // The answer carries neither channel nor mode. Match it to its condition by position in the
    // array.
    uint32_t dwBrightValue;
    uint32_t dwContrastValue;
    uint32_t dwSaturationValue;
    uint32_t dwHueValue;
    uint32_t dwSharpness;
    uint32_t dwDenoising;
    uint8_t byRes[12];
} ORBNET_VIDEO_EFFECT;

/* One video parameter of a channel (24 bytes, remote control 6106). */
typedef struct tagORBNET_VIDEOPARA_V40 {
    uint32_t dwChannel;
    // Picks which value is set. One record carries one parameter, so changing brightness and
    // contrast takes two calls.
    uint32_t dwVideoParamType;           /* 4 0-5 */
    uint32_t dwVideoParamValue;          /* 8 */
    uint8_t byRes[12];
} ORBNET_VIDEOPARA_V40;

/* Device-wide records. */
ORBNET_SIZED_RECORD(tagORBNET_NETCFG_MULTI, ORBNET_NETCFG_MULTI, 3848);
// The number given to the macro is the size of the whole record, size word included, so byRes gets
// 996 bytes here.
ORBNET_SIZED_RECORD(tagORBNET_NETWORK_BONDING, ORBNET_NETWORK_BONDING, 1000);
// Without a size word the device's bytes start at offset 0, and sizeof is the one source for the
// length to pass.
ORBNET_OPAQUE_RECORD(tagORBNET_DDNSPARA_V30, ORBNET_DDNSPARA_V30, 1900);
ORBNET_SIZED_RECORD(tagORBNET_EMAILCFG_V30, ORBNET_EMAILCFG_V30, 564);
ORBNET_SIZED_RECORD(tagORBNET_FTPCFG, ORBNET_FTPCFG, 108);
ORBNET_SIZED_RECORD(tagORBNET_SNMPCFG_V30, ORBNET_SNMPCFG_V30, 320);
ORBNET_OPAQUE_RECORD(tagORBNET_NAT_CFG, ORBNET_NAT_CFG, 360);
ORBNET_OPAQUE_RECORD(tagORBNET_UPNP_NAT_STATE, ORBNET_UPNP_NAT_STATE, 3992);
ORBNET_OPAQUE_RECORD(tagORBNET_POE_CFG, ORBNET_POE_CFG, 272);
ORBNET_SIZED_RECORD(tagORBNET_WIFI_CFG, ORBNET_WIFI_CFG, 296);
// The smallest sized record in this list: the size word and 4 bytes of content.
ORBNET_SIZED_RECORD(tagORBNET_WIFI_WORKMODE, ORBNET_WIFI_WORKMODE, 8);
ORBNET_SIZED_RECORD(tagORBNET_AP_INFO_LIST, ORBNET_AP_INFO_LIST, 1048);
ORBNET_SIZED_RECORD(tagORBNET_WPS_PARAM, ORBNET_WPS_PARAM, 36);
// The struct tag ends in an underscore while the type name does not; use the type name in code.
ORBNET_SIZED_RECORD(tagORBNET_WPS_CONNECT_PARAM_, ORBNET_WPS_CONNECT_PARAM, 80);
ORBNET_SIZED_RECORD(tagORBNET_PIN_PARAM, ORBNET_PIN_PARAM, 44);
// At over 25 KB this is better allocated than placed on the stack.
ORBNET_SIZED_RECORD(tagORBNET_USER_V30, ORBNET_USER_V30, 25348);
ORBNET_SIZED_RECORD(tagORBNET_EXCEPTION_V30, ORBNET_EXCEPTION_V30, 3204);
ORBNET_SIZED_RECORD(tagORBNET_RS232CFG_V30, ORBNET_RS232CFG_V30, 492);
ORBNET_SIZED_RECORD(tagORBNET_ZONEANDDST, ORBNET_ZONEANDDST, 68);
ORBNET_SIZED_RECORD(tagORBNET_SCALECFG, ORBNET_SCALECFG, 20);
ORBNET_SIZED_RECORD(tagORBNET_SYNCHRONOUS_IPC, ORBNET_SYNCHRONOUS_IPC, 12);
ORBNET_SIZED_RECORD(tagORBNET_MENU_OUTPUT_MODE, ORBNET_MENU_OUTPUT_MODE, 68);
ORBNET_SIZED_RECORD(tagORBNET_VIDEOOUT_V30, ORBNET_VIDEOOUT_V30, 1372);
ORBNET_SIZED_RECORD(tagORBNET_PREVIEWCFG_V30, ORBNET_PREVIEWCFG_V30, 288);
ORBNET_SIZED_RECORD(tagNET_DEVICE_NET_USING_INFO, NET_DEVICE_NET_USING_INFO, 52);
ORBNET_SIZED_RECORD(tagORBNET_NFSCFG, ORBNET_NFSCFG, 1156);
ORBNET_SIZED_RECORD(tagORBNET_ATM_FRAMEFORMAT_V30, ORBNET_ATM_FRAMEFORMAT_V30, 2084);
ORBNET_SIZED_RECORD(tagORBNET_ATM_PROTOCOL, ORBNET_ATM_PROTOCOL, 36920);

/* Alarm records. */
ORBNET_SIZED_RECORD(tagORBNET_ALARMOUTCFG_V30, ORBNET_ALARMOUTCFG_V30, 280);
ORBNET_SIZED_RECORD(tagNET_IPC_AUX_ALARMCFG, NET_IPC_AUX_ALARMCFG, 15332);
// Two names for one type, so pointers to either can be passed without a cast.
typedef NET_IPC_AUX_ALARMCFG ORBNET_IPC_AUX_ALARMCFG;
ORBNET_SIZED_RECORD(tagORBNET_REMOTECONTROL_ALARM_PARAM, ORBNET_REMOTECONTROL_ALARM_PARAM, 40);
ORBNET_SIZED_RECORD(tagORBNET_REMOTECONTROL_STUDY_PARAM, ORBNET_REMOTECONTROL_STUDY_PARAM, 24);
ORBNET_SIZED_RECORD(tagORBNET_WIRELESS_ALARM_STUDY_PARAM, ORBNET_WIRELESS_ALARM_STUDY_PARAM, 24);

/* Channel records. */
ORBNET_OPAQUE_RECORD(tagORBNET_MOTION_V30, ORBNET_MOTION_V30, 6536);
// This type and the two beside it match the raw blocks in ORBNET_PICCFG_V30. Change a size here
// and the array there together.
ORBNET_OPAQUE_RECORD(tagORBNET_HIDEALARM_V30, ORBNET_HIDEALARM_V30, 336);
ORBNET_OPAQUE_RECORD(tagORBNET_VILOST_V30, ORBNET_VILOST_V30, 328);
ORBNET_OPAQUE_RECORD(tagORBNET_COMPRESSION_AUDIO, ORBNET_COMPRESSION_AUDIO, 8);
ORBNET_OPAQUE_RECORD(tagORBNET_AUDIO_INPUT_PARAM, ORBNET_AUDIO_INPUT_PARAM, 8);
ORBNET_SIZED_RECORD(tagORBNET_ACCESS_CAMERA_INFO, ORBNET_ACCESS_CAMERA_INFO, 68);
ORBNET_SIZED_RECORD(tagORBNET_RECORD_V30, ORBNET_RECORD_V30, 508);
ORBNET_SIZED_RECORD(tagORBNET_HOLIDAY_RECORD, ORBNET_HOLIDAY_RECORD, 92);
ORBNET_SIZED_RECORD(tagORBNET_SCHED_CAPTURECFG, ORBNET_SCHED_CAPTURECFG, 596);
ORBNET_SIZED_RECORD(tagORBNET_JPEG_CAPTURE_CFG, ORBNET_JPEG_CAPTURE_CFG, 1840);
ORBNET_SIZED_RECORD(tagORBNET_STREAM_CABAC, ORBNET_STREAM_CABAC, 36);
ORBNET_SIZED_RECORD(tagORBNET_SHOWSTRING_V30, ORBNET_SHOWSTRING_V30, 420);
ORBNET_SIZED_RECORD(tagORBNET_DECODERCFG_V30, ORBNET_DECODERCFG_V30, 784);
ORBNET_SIZED_RECORD(tagORBNET_CAMERAPARAMCFG, ORBNET_CAMERAPARAMCFG, 152);
ORBNET_SIZED_RECORD(tagORBNET_VIDEO_INPUT_EFFECT, ORBNET_VIDEO_INPUT_EFFECT, 248);
ORBNET_SIZED_RECORD(tagORBNET_DISK_QUOTA_CFG, ORBNET_DISK_QUOTA_CFG, 160);
ORBNET_SIZED_RECORD(tagORBNET_POE_CHANNEL_ADD_MODE, ORBNET_POE_CHANNEL_ADD_MODE, 132);
ORBNET_SIZED_RECORD(tagORBNET_IPC_NETCFG, ORBNET_IPC_NETCFG, 276);
ORBNET_SIZED_RECORD(tagORBNET_IPC_PASSWD, ORBNET_IPC_PASSWD, 68);

/* Disks, storage, RAID. */
ORBNET_SIZED_RECORD(tagORBNET_HDCFG, ORBNET_HDCFG, 4760);
ORBNET_SIZED_RECORD(tagORBNET_HDGROUP_CFG, ORBNET_HDGROUP_CFG, 1224);
ORBNET_SIZED_RECORD(tagORBNET_DRAWFRAME_DISK_QUOTA_CFG, ORBNET_DRAWFRAME_DISK_QUOTA_CFG, 68);
ORBNET_SIZED_RECORD(tagORBNET_ESATA_MINISAS_USAGE, ORBNET_ESATA_MINISAS_USAGE, 148);
ORBNET_SIZED_RECORD(tagORBNET_DISK_RAID_INFO, ORBNET_DISK_RAID_INFO, 40);
ORBNET_SIZED_RECORD(tagORBNET_INVALID_DISK_PARAM, ORBNET_INVALID_DISK_PARAM, 40);
ORBNET_SIZED_RECORD(tagORBNET_RAID_ADAPTER_INFO, ORBNET_RAID_ADAPTER_INFO, 48);
ORBNET_SIZED_RECORD(tagORBNET_PHY_DISK_LIST, ORBNET_PHY_DISK_LIST, 2760);
ORBNET_SIZED_RECORD(tagORBNET_ARRAY_LIST, ORBNET_ARRAY_LIST, 1544);
ORBNET_SIZED_RECORD(tagORBNET_VD_LIST, ORBNET_VD_LIST, 33800);
// The size is not a round one: 2052 bytes, all of them opaque, with no size word set apart.
ORBNET_OPAQUE_RECORD(tagORBNET_ARRAY_SPACE_ALLOC_INFO, ORBNET_ARRAY_SPACE_ALLOC_INFO, 2052);

#pragma pack(pop)

// These numbers belong to the calls named beside them, not to the configuration read and write
// calls, and they are not in ascending order.
enum {
    ORBNET_DEFAULT_VIDEO_EFFECT = 6105,  /* ORBNET_GetDeviceConfig */
    ORBNET_SET_SINGLE_VIDEO_PARAM = 6106, /* ORBNET_RemoteControl */
    ORBNET_DELETE_INVALID_DISK = 6107,
    ORBNET_WPS_CONNECT = 3220,
    ORBNET_UPDATE_PIN = 3223,
    ORBNET_REMOTECONTROL_ARM = 3205,
    ORBNET_REMOTECONTROL_DISARM = 3206,
    ORBNET_REMOTECONTROL_STUDY = 3207,
    ORBNET_WIRELESS_ALARM_STUDY = 3208
};

// Input only: nothing but success or failure comes back. The command decides the record, so
// command 6106 takes an ORBNET_VIDEOPARA_V40 with a size of 24.
ORBNET_BOOL ORBNET_RemoteControl(int lUserID, uint32_t dwCommand, const void* lpInBuffer, uint32_t dwInBufferSize);
/* Entries answered per condition; lpStatusList gets one status per entry
   (0 = valid). Output is bounded by dwOutBufferSize, never by the count. */
ORBNET_BOOL ORBNET_GetDeviceConfig(int lUserID, uint32_t dwCommand, uint32_t dwCount, const void* lpInBuffer,
                                  uint32_t dwInBufferSize, uint32_t* lpStatusList, void* lpOutBuffer,
                                  uint32_t dwOutBufferSize);
ORBNET_BOOL ORBNET_RebootDVR(int lUserID);
ORBNET_BOOL ORBNET_RestoreConfig(int lUserID);
// The pointer is typed, but the size is still passed; give sizeof(ORBNET_RTSPCFG), which is 60.
ORBNET_BOOL ORBNET_GetRtspConfig(int lUserID, uint32_t dwCommand, ORBNET_RTSPCFG* lpOutBuffer, uint32_t dwOutBufferSize);
ORBNET_BOOL ORBNET_SetRtspConfig(int lUserID, uint32_t dwCommand, const ORBNET_RTSPCFG* lpInBuffer,
                                uint32_t dwInBufferSize);
ORBNET_BOOL ORBNET_GetScaleCFG_V30(int lUserID, ORBNET_SCALECFG* pScalecfg);
// Takes no size argument, so the record type alone sets how many bytes are meant.
ORBNET_BOOL ORBNET_SetScaleCFG_V30(int lUserID, const ORBNET_SCALECFG* pScalecfg);
ORBNET_BOOL ORBNET_GetIPCProtoList(int lUserID, ORBNET_IPC_PROTO_LIST* pProtoList);
ORBNET_BOOL ORBNET_GetUpnpNatState(int lUserID, ORBNET_UPNP_NAT_STATE* pState);
ORBNET_BOOL ORBNET_GetAtmFrameFormat_V30(int lUserID, int lChannel, ORBNET_ATM_FRAMEFORMAT_V30* lpFrameFormat);
ORBNET_BOOL ORBNET_SetAtmFrameFormat_V30(int lUserID, int lChannel, const ORBNET_ATM_FRAMEFORMAT_V30* lpFrameFormat);
ORBNET_BOOL ORBNET_GetAtmProtocol(int lUserID, ORBNET_ATM_PROTOCOL* lpAtmProtocol);
// Check the returned dwPtzNum against the table's 200 places before listing the names.
ORBNET_BOOL ORBNET_GetPTZProtocol(int lUserID, ORBNET_PTZCFG* pPtzcfg);
ORBNET_BOOL ORBNET_GetPTZProtocol_Ex(int lUserID, int lChannel, ORBNET_PTZCFG* pPtzcfg);
ORBNET_BOOL ORBNET_GetVideoEffect(int lUserID, int lChannel, uint32_t* pBrightValue, uint32_t* pContrastValue,
                                 uint32_t* pSaturationValue, uint32_t* pHueValue);
// All four colours are written in one call. To change one of them, read the current four first and
// pass the other three back.
ORBNET_BOOL ORBNET_SetVideoEffect(int lUserID, int lChannel, uint32_t dwBrightValue, uint32_t dwContrastValue,
                                 uint32_t dwSaturationValue, uint32_t dwHueValue);
/* The same four colours on a live-play handle. */
ORBNET_BOOL ORBNET_ClientGetVideoEffect(int lRealHandle, uint32_t* pBrightValue, uint32_t* pContrastValue,
                                       uint32_t* pSaturationValue, uint32_t* pHueValue);
// Takes a live-play handle where ORBNET_SetVideoEffect takes a login ID and a channel. Both are
// ints, so the compiler does not notice when they are mixed up.
ORBNET_BOOL ORBNET_ClientSetVideoEffect(int lRealHandle, uint32_t dwBrightValue, uint32_t dwContrastValue,
                                       uint32_t dwSaturationValue, uint32_t dwHueValue);
ORBNET_BOOL ORBNET_GetPDList(int lUserID, ORBNET_PHY_DISK_LIST* lpPhyDiskList);
ORBNET_BOOL ORBNET_GetArrayList(int lUserID, ORBNET_ARRAY_LIST* lpArrayList);
// No buffer size is passed, so the target must be a complete record of 33800 bytes.
ORBNET_BOOL ORBNET_GetVDList(int lUserID, ORBNET_VD_LIST* lpVDList);
// Answers for one array, chosen by dwArrayID, while the list calls above cover the whole device.
ORBNET_BOOL ORBNET_GetArraySpaceAlloc(int lUserID, uint32_t dwArrayID, ORBNET_ARRAY_SPACE_ALLOC_INFO* lpSpaceAlloc);

#ifdef __cplusplus
// These checks cost nothing at run time and stop the build when a layout changes. The size check
// catches a wrong total; the offset checks catch two errors that cancel out in the total. They are
// compiled for C++ alone, so a C build does not run them.
static_assert(sizeof(ORBNET_NETCFG_V30) == 1956, "network settings");
static_assert(offsetof(ORBNET_NETCFG_V30, struDVRIPMask) == 148, "mask");
static_assert(offsetof(ORBNET_NETCFG_V30, wDVRPort) == 296, "device port");
static_assert(offsetof(ORBNET_NETCFG_V30, byMACAddr) == 300, "MAC");
static_assert(offsetof(ORBNET_NETCFG_V30, struAlarmHostIpAddr) == 900, "alarm host");
static_assert(offsetof(ORBNET_NETCFG_V30, wAlarmHostIpPort) == 1048, "alarm host port");
static_assert(offsetof(ORBNET_NETCFG_V30, byUseDhcp) == 1050, "DHCP");
// Follows from the first DNS address: 1052 + 144 = 1196.
static_assert(offsetof(ORBNET_NETCFG_V30, struDnsServer2IpAddr) == 1196, "DNS 2");
static_assert(offsetof(ORBNET_NETCFG_V30, struGatewayIpAddr) == 1552, "gateway");
static_assert(offsetof(ORBNET_NETCFG_V30, sPPPoEUser) == 1700, "PPPoE user");
static_assert(offsetof(ORBNET_NETCFG_V30, sPPPoEPassword) == 1732, "PPPoE password");
static_assert(sizeof(ORBNET_RTSPCFG) == 60, "RTSP");
static_assert(sizeof(ORBNET_NTPPARA) == 80, "NTP");
static_assert(offsetof(ORBNET_NTPPARA, wNtpPort) == 70, "NTP port");
static_assert(sizeof(ORBNET_HOLIDAY_PARAM) == 68, "holiday");
static_assert(offsetof(ORBNET_HOLIDAY_PARAM, sName) == 16, "holiday name");
static_assert(sizeof(ORBNET_HOLIDAY_PARAM_CFG) == 2340, "holiday table");
static_assert(sizeof(ORBNET_HOLIDAY_HANDLE) == 276, "holiday schedule");
static_assert(sizeof(ORBNET_PTZCFG) == 4016, "PTZ protocols");
// Guards both the 200 places and the 20-byte entry size, since either one moves the count.
static_assert(offsetof(ORBNET_PTZCFG, dwPtzNum) == 4004, "PTZ protocol count");
static_assert(sizeof(ORBNET_IPC_PROTO_LIST) == 1016, "IP-camera protocols");
static_assert(sizeof(ORBNET_CUSTOM_PROTOCAL) == 812, "custom protocol");
static_assert(offsetof(ORBNET_CUSTOM_PROTOCAL, dwSubStreamEnabled) == 88, "sub stream");
static_assert(offsetof(ORBNET_CUSTOM_PROTOCAL, sMainPath) == 96, "main path");
// Confirms that the main stream settings end exactly where the sub stream's begin.
static_assert(offsetof(ORBNET_CUSTOM_PROTOCAL, bySubProType) == 352, "sub protocol");
static_assert(offsetof(ORBNET_CUSTOM_PROTOCAL, sSubPath) == 356, "sub path");
static_assert(sizeof(ORBNET_DEFAULT_VIDEO_COND) == 44, "default colour condition");
static_assert(sizeof(ORBNET_VIDEO_EFFECT) == 36, "video effect");
static_assert(sizeof(ORBNET_VIDEOPARA_V40) == 24, "video parameter");
// For the macro records the total is all there is to check, as they have no named inner fields.
static_assert(sizeof(ORBNET_NETCFG_MULTI) == 3848 && sizeof(ORBNET_NETWORK_BONDING) == 1000, "multi network");
static_assert(sizeof(ORBNET_DDNSPARA_V30) == 1900 && sizeof(ORBNET_EMAILCFG_V30) == 564, "DDNS, e-mail");
static_assert(sizeof(ORBNET_FTPCFG) == 108 && sizeof(ORBNET_SNMPCFG_V30) == 320, "FTP, SNMP");
static_assert(sizeof(ORBNET_NAT_CFG) == 360 && sizeof(ORBNET_UPNP_NAT_STATE) == 3992, "UPnP");
static_assert(sizeof(ORBNET_POE_CFG) == 272 && sizeof(ORBNET_WIFI_CFG) == 296, "PoE, Wi-Fi");
static_assert(sizeof(ORBNET_WIFI_WORKMODE) == 8 && sizeof(ORBNET_AP_INFO_LIST) == 1048, "Wi-Fi mode, APs");
static_assert(sizeof(ORBNET_WPS_PARAM) == 36 && sizeof(ORBNET_WPS_CONNECT_PARAM) == 80, "WPS");
static_assert(sizeof(ORBNET_PIN_PARAM) == 44 && sizeof(ORBNET_USER_V30) == 25348, "PIN, users");
static_assert(sizeof(ORBNET_EXCEPTION_V30) == 3204 && sizeof(ORBNET_RS232CFG_V30) == 492, "exceptions, RS-232");
static_assert(sizeof(ORBNET_ZONEANDDST) == 68 && sizeof(ORBNET_SCALECFG) == 20, "zone, scale");
static_assert(sizeof(ORBNET_SYNCHRONOUS_IPC) == 12 && sizeof(ORBNET_MENU_OUTPUT_MODE) == 68, "sync, menu");
static_assert(sizeof(ORBNET_VIDEOOUT_V30) == 1372 && sizeof(ORBNET_PREVIEWCFG_V30) == 288, "video out, preview");
static_assert(sizeof(NET_DEVICE_NET_USING_INFO) == 52 && sizeof(ORBNET_NFSCFG) == 1156, "usage, NFS");
static_assert(sizeof(ORBNET_ATM_FRAMEFORMAT_V30) == 2084 && sizeof(ORBNET_ATM_PROTOCOL) == 36920, "ATM");
static_assert(sizeof(ORBNET_ALARMOUTCFG_V30) == 280 && sizeof(NET_IPC_AUX_ALARMCFG) == 15332, "alarm out, aux");
static_assert(sizeof(ORBNET_REMOTECONTROL_ALARM_PARAM) == 40 && sizeof(ORBNET_REMOTECONTROL_STUDY_PARAM) == 24 &&
                  sizeof(ORBNET_WIRELESS_ALARM_STUDY_PARAM) == 24, "remote controls");
// The three sizes must equal the raw blocks of ORBNET_PICCFG_V30. The compiler does not compare
// the two, so keep them in step by hand.
static_assert(sizeof(ORBNET_MOTION_V30) == 6536 && sizeof(ORBNET_HIDEALARM_V30) == 336 &&
                  sizeof(ORBNET_VILOST_V30) == 328, "picture parts");
static_assert(sizeof(ORBNET_COMPRESSION_AUDIO) == 8 && sizeof(ORBNET_AUDIO_INPUT_PARAM) == 8, "audio");
static_assert(sizeof(ORBNET_ACCESS_CAMERA_INFO) == 68 && sizeof(ORBNET_RECORD_V30) == 508 &&
                  sizeof(ORBNET_HOLIDAY_RECORD) == 92, "access camera, record plans");
static_assert(sizeof(ORBNET_SCHED_CAPTURECFG) == 596 && sizeof(ORBNET_JPEG_CAPTURE_CFG) == 1840, "snapshots");
static_assert(sizeof(ORBNET_STREAM_CABAC) == 36 && sizeof(ORBNET_SHOWSTRING_V30) == 420, "CABAC, text");
static_assert(sizeof(ORBNET_DECODERCFG_V30) == 784 && sizeof(ORBNET_CAMERAPARAMCFG) == 152, "PTZ decoder, CCD");
static_assert(sizeof(ORBNET_VIDEO_INPUT_EFFECT) == 248 && sizeof(ORBNET_DISK_QUOTA_CFG) == 160, "effect, quota");
static_assert(sizeof(ORBNET_POE_CHANNEL_ADD_MODE) == 132 && sizeof(ORBNET_IPC_NETCFG) == 276 &&
                  sizeof(ORBNET_IPC_PASSWD) == 68, "PoE add mode, IP camera");
static_assert(sizeof(ORBNET_HDCFG) == 4760 && sizeof(ORBNET_HDGROUP_CFG) == 1224, "disks");
static_assert(sizeof(ORBNET_DRAWFRAME_DISK_QUOTA_CFG) == 68 && sizeof(ORBNET_ESATA_MINISAS_USAGE) == 148, "quota");
static_assert(sizeof(ORBNET_DISK_RAID_INFO) == 40 && sizeof(ORBNET_INVALID_DISK_PARAM) == 40 &&
                  sizeof(ORBNET_RAID_ADAPTER_INFO) == 48, "RAID");
static_assert(sizeof(ORBNET_PHY_DISK_LIST) == 2760 && sizeof(ORBNET_ARRAY_LIST) == 1544 &&
                  sizeof(ORBNET_VD_LIST) == 33800 && sizeof(ORBNET_ARRAY_SPACE_ALLOC_INFO) == 2052, "RAID lists");
#endif

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
// Further down the same checks cover the records declared in the first part of the header. Add a
// size check with each new record, and an offset check for fields that follow reserved bytes.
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
// Fixes the word whose low half tells an NVR from other devices; a shift here would make callers
// misjudge the device kind.
static_assert(offsetof(ORBNET_DEVICECFG, dwSoftwareVersion) == 92, "version word");
static_assert(offsetof(ORBNET_DEVICECFG, byAlarmInPortNum) == 116, "alarm inputs");
// Marks the end of the layout shared with the extended record.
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
// Offsets 112 and 768 leave 656 bytes for the video loss block and the reserved block after it,
// 328 each.
static_assert(offsetof(ORBNET_PICCFG_V30, byMotion) == 768, "motion");
static_assert(offsetof(ORBNET_PICCFG_V30, byHideAlarm) == 7304, "tampering");
static_assert(offsetof(ORBNET_PICCFG_V30, dwEnableHide) == 7640, "privacy");
static_assert(offsetof(ORBNET_PICCFG_V30, dwShowOsd) == 7676, "OSD");
static_assert(offsetof(ORBNET_PICCFG_V30, byFontSize) == 7688, "OSD font");
static_assert(sizeof(ORBNET_ALARMINCFG_V30) == 1020, "alarm input");
static_assert(offsetof(ORBNET_ALARMINCFG_V30, dwHandleType) == 40, "linkage");
static_assert(offsetof(ORBNET_ALARMINCFG_V30, byRelAlarmOut) == 44, "alarm outputs");
static_assert(offsetof(ORBNET_ALARMINCFG_V30, byAlarmTime) == 140, "schedule");
// Confirms the schedule's size: 7 days * 8 periods * 4 bytes = 224, and 140 + 224 = 364.
static_assert(offsetof(ORBNET_ALARMINCFG_V30, byRelRecordChan) == 364, "record channels");
static_assert(offsetof(ORBNET_ALARMINCFG_V30, byPTZLinkage) == 428, "PTZ linkage");
static_assert(sizeof(ORBNET_SINGLE_NET_DISK_INFO) == 344, "network disk");
static_assert(offsetof(ORBNET_SINGLE_NET_DISK_INFO, sDirectory) == 148, "directory");
static_assert(sizeof(ORBNET_NET_DISKCFG) == 5508, "network disks");
static_assert(sizeof(ORBNET_COMPRESSION_INFO_V30) == 28, "stream block");
static_assert(offsetof(ORBNET_COMPRESSION_INFO_V30, byAudioEncType) == 17, "audio");
static_assert(sizeof(ORBNET_COMPRESSIONCFG_V30) == 116, "compression");
// Confirms three blocks of 28 bytes before the sub stream: 4 + 84 = 88.
static_assert(offsetof(ORBNET_COMPRESSIONCFG_V30, struNetPara) == 88, "sub stream");
static_assert(sizeof(ORBNET_IPALARMININFO) == 20, "IP alarm entry");
static_assert(sizeof(ORBNET_IPALARMINCFG) == 2564, "IP alarm inputs");
static_assert(sizeof(ORBNET_IPALARMOUTCFG) == 1284, "IP alarm outputs");
static_assert(sizeof(ORBNET_IPDEVINFO_V31) == 296, "IP device");
static_assert(offsetof(ORBNET_IPDEVINFO_V31, struIP) == 116, "IP device address");
static_assert(offsetof(ORBNET_IPDEVINFO_V31, wDVRPort) == 260, "IP device port");
static_assert(sizeof(ORBNET_STREAM_MODE) == 496, "stream mode");
// The sum is 84 + 64 * 296 + 64 * 496 + 20 = 50792, so a change to a device or stream entry shows
// up here 64 times over.
static_assert(sizeof(ORBNET_IPPARACFG_V40) == 50792, "IP parameters");
static_assert(offsetof(ORBNET_IPPARACFG_V40, dwDChanNum) == 12, "IP count");
static_assert(offsetof(ORBNET_IPPARACFG_V40, dwStartDChan) == 16, "IP start");
static_assert(offsetof(ORBNET_IPPARACFG_V40, byAnalogChanEnable) == 20, "analog enable");
static_assert(offsetof(ORBNET_IPPARACFG_V40, struIPDevInfo) == 84, "IP devices");
static_assert(offsetof(ORBNET_IPPARACFG_V40, struStreamMode) == 19028, "stream modes");
static_assert(sizeof(ORBNET_IPCHANINFO) == 36, "IP channel");
static_assert(sizeof(ORBNET_IPPARACFG_V31) == 10660, "IP parameters V31");
// 4 + 32 * 296 = 9476, which depends on the device entry shared with the V40 record.
static_assert(offsetof(ORBNET_IPPARACFG_V31, byAnalogChanEnable) == 9476, "V31 analog enable");
static_assert(offsetof(ORBNET_IPPARACFG_V31, struIPChanInfo) == 9508, "V31 IP channels");
static_assert(sizeof(ORBNET_ZEROCHANCFG) == 48, "zero channel");
static_assert(sizeof(ORBNET_ZERO_ZOOMCFG) == 76, "zero channel zoom");
static_assert(offsetof(ORBNET_ZERO_ZOOMCFG, byState) == 12, "zoom state");
static_assert(sizeof(ORBNET_CHANNELSTATE_V30) == 892, "channel state");
static_assert(offsetof(ORBNET_CHANNELSTATE_V30, dwIPLinkNum) == 876, "IP links");
// 400 + 64 * 892 + 272 = 57760.
static_assert(sizeof(ORBNET_WORKSTATE_V30) == 57760, "work state");
static_assert(offsetof(ORBNET_WORKSTATE_V30, struChanStatic) == 400, "channel states");
static_assert(sizeof(ORBNET_DESC_NODE) == 52, "ability node");
static_assert(sizeof(ORBNET_ABILITY_LIST) == 13352, "ability list");
static_assert(offsetof(ORBNET_ABILITY_LIST, dwNodeNum) == 36, "node count");
// 8 + 12 * 13352 = 160232; a change to a single node would be multiplied by 256 and again by 12.
static_assert(sizeof(ORBNET_COMPRESSIONCFG_ABILITY) == 160232, "ability record");
static_assert(sizeof(ORBNET_JPEGPARA) == 4, "picture request");
#endif

#endif

/* Live play calls and records. */
#include "platform/orbnet/OrbNetLive.h"
