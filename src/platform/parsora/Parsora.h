/* Stream analysis: cuts a stream of the shared container into packets (to
   cut clips from the play history and to find where a download resumes).
   Handles are small integers; every call is thread-safe, one handle is used
   by one thread at a time. */
#ifndef CORVANE_PLATFORM_PARSORA_PARSORA_H
#define CORVANE_PLATFORM_PARSORA_PARSORA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    PARSORA_PACKET_NONE = 0,      /* non-media */
    PARSORA_PACKET_KEY = 1,
    PARSORA_PACKET_FRAME = 2,
    PARSORA_PACKET_AUDIO = 3,
    PARSORA_PACKET_PRIVATE = 10   /* non-media */
};

typedef struct tagPARSORA_PACKET {
    uint32_t dwType;              /* PARSORA_PACKET_* */
    uint32_t dwTimeStamp;         /* ms */
    uint32_t dwLocalTime;         /* packed local time, 0xFFFFFFFF unknown */
    const uint8_t* pData;         /* the whole packet as stored (header and payload) */
    uint32_t dwLength;
    const uint8_t* pPayload;
    uint32_t dwPayloadLength;
} PARSORA_PACKET;

/* A handle, or -1. */
int ParsoraGetSafeHandle(void);
/* Non-zero when the 40 bytes are a stream header of the container. */
int ParsoraOpenStreamEx(int hHandle, const uint8_t* pHeader);
/* Non-zero when the bytes were taken. */
int ParsoraInputData(int hHandle, const uint8_t* pData, uint32_t dwLength);
/* 0 when a packet was returned (valid until the next call on the handle);
   non-zero when more data is needed or the data is corrupt. */
int ParsoraGetPacketEx(int hHandle, PARSORA_PACKET* pPacket);
/* Non-zero with the data not yet returned as packets (from the current
   packet on); valid until the next call on the handle. */
int ParsoraGetTail(int hHandle, const uint8_t** ppData, uint32_t* pLength);
void ParsoraClose(int hHandle);

#ifdef __cplusplus
}
#endif

#endif
