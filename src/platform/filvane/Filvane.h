/* File library: streams the recordings of one channel by time out of a
   folder of stream files of the shared container (a mounted NAS share).
   Files of channel N are named "chNN_..." and hold a 40-byte stream header
   followed by packets. Data arrives through the callback on a library
   thread: type 1 the header, then type 2 blocks of whole packets. After
   FILVANE_Stop returns no further callback of that handle runs. */
#ifndef CORVANE_PLATFORM_FILVANE_FILVANE_H
#define CORVANE_PLATFORM_FILVANE_FILVANE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    FILVANE_ERR_PARAMETER = 1,
    FILVANE_ERR_OPEN_FILE = 4,
    FILVANE_ERR_NO_FILE = 10
};

typedef struct tagFILVANE_SOURCE {
    const char* sFolder;           /* the mounted folder */
    uint32_t dwRes[3];
} FILVANE_SOURCE;

typedef struct tagFILVANE_TIME {
    uint32_t dwYear, dwMonth, dwDay, dwHour, dwMinute, dwSecond;
} FILVANE_TIME;

typedef void (*FILVANE_DATA_CALLBACK)(int lHandle, uint32_t dwDataType, uint8_t* pBuffer, uint32_t dwBufSize,
                                      void* pUser);

/* Handle, or -1 (FILVANE_GetLastError). */
int FILVANE_GetStreamByTimeEx(const FILVANE_SOURCE* pSource, const FILVANE_TIME* pBegin, const FILVANE_TIME* pEnd,
                              int lChannel, uint32_t dwMode, FILVANE_DATA_CALLBACK fCallBack, void* pUser);
uint32_t FILVANE_GetLastError(void);
/* 0-100, 100 when everything was delivered; 200 for an unknown handle. */
int FILVANE_GetPos(int lHandle);
int FILVANE_GetStreamPause(int lHandle, int bPause);
int FILVANE_Stop(int lHandle);

#ifdef __cplusplus
}
static_assert(sizeof(void*) != 8 || sizeof(FILVANE_SOURCE) == 24, "source record");
#endif

#endif
