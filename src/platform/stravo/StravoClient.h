/* Stream client library layer: live streams from stream media servers by
   RTSP URL. The URL form is
   "rtsp://<server>:<port>/<device>:<device port>:<model>:<channel index>:<stream type>:<user>:<password>/av_stream"
   (an IPv6 device address in [ ]; channel index 1000 is the zero channel).
   Data arrives on a library thread: type 0 the 40-byte stream header, type 2
   blocks of stream packets. URLs carry credentials and are never logged. */
#ifndef CORVANE_PLATFORM_STRAVO_STRAVOCLIENT_H
#define CORVANE_PLATFORM_STRAVO_STRAVOCLIENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    STRAVO_DATA_HEADER = 0,
    STRAVO_DATA_STREAM = 2,
    STRAVO_MAX_URL = 1000
};

typedef int (*STRAVO_DATA_CALLBACK)(int hPlayer, void* pUser, uint32_t dwDataType, uint8_t* pData, uint32_t dwLength);
typedef int (*STRAVO_MSG_CALLBACK)(int hPlayer, void* pUser, uint32_t dwMessage, void* pParameter);

/* Starts the library (counted); 0 on success, -1 on failure. */
int InitStreamClientLib(void);
/* Releases one start; 0, or -1 when the library was not started. */
int FiniStreamClientLib(void);

/* A player handle (>= 0), or -1. The first two and the last argument are reserved. */
int STRAVO_CreatePlayer(int nReserved1, int nReserved2, STRAVO_DATA_CALLBACK fData, STRAVO_MSG_CALLBACK fMsg,
                        int nReserved3);
/* Parses and checks the URL (at most 1000 bytes); pUser is passed to the
   callbacks. 0, or -1 for a malformed URL or an unknown player. */
int STRAVO_OpenURL(int hPlayer, const char* sUrl, void* pUser);
/* Connects through the media server and starts the data; 0 or -1. */
int STRAVO_Play(int hPlayer);
/* Ends the data and releases the player (the handle is invalid afterwards);
   no callback runs after it returns. 0, or -1 for an unknown player. */
int STRAVO_Stop(int hPlayer);
/* Releases a player that was never stopped; 0 or -1. */
int STRAVO_Destroy(int hPlayer);
/* Picture adjustment of a playing player, 1-10 each; 0 or -1. */
int STRAVO_GetVideoParams(int hPlayer, int* pBrightness, int* pContrast, int* pSaturation, int* pHue);
int STRAVO_SetVideoParams(int hPlayer, int nBrightness, int nContrast, int nSaturation, int nHue);
/* Number of players not yet stopped or destroyed (tests). */
int STRAVO_PlayerCount(void);

#ifdef __cplusplus
}
#endif

#endif
