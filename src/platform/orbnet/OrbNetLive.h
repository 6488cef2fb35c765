/* Device network library: live play. Streams arrive through the data
   callback on a library thread: first type 1, the 40-byte stream header of
   the shared container (platform/container/StreamFormat.h), then type 2
   blocks each holding whole container packets. After a stop call returns no
   further callback of that handle runs. */
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETLIVE_H
#define CORVANE_PLATFORM_ORBNET_ORBNETLIVE_H

#include "platform/orbnet/OrbNet.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ORBNET_SYSHEAD = 1,            /* data type: stream header */
    ORBNET_STREAMDATA = 2          /* data type: stream packets */
};

/* Client information of a live play. lLinkMode = (stream type << 31) +
   transport (0 TCP, 1 UDP, 2 multicast, 3 RTP); stream type 0 main, 1 sub. */
typedef struct tagORBNET_CLIENTINFO {
    int32_t lChannel;
    int32_t lLinkMode;
    void* hPlayWnd;                /* not used: the client decodes itself */
    char* sMultiCastIP;
    uint8_t byProtoType;
    uint8_t byRes[7];
} ORBNET_CLIENTINFO;

typedef void (*ORBNET_REALDATA_CALLBACK)(int lRealHandle, uint32_t dwDataType, uint8_t* pBuffer, uint32_t dwBufSize,
                                         void* pUser);
typedef int (*ORBNET_PREVIEW_RESPONSE_CALLBACK)(int lUserID, int lHandle, int lResponse, void* pUser);

/* Play handle, or -1 (47 bad login, 7 device offline, 4 no such channel,
   18 channel offline, 17 bad arguments). */
int ORBNET_RealPlay_V30(int lUserID, const ORBNET_CLIENTINFO* lpClientInfo, ORBNET_REALDATA_CALLBACK fRealDataCallBack,
                        void* pUser, ORBNET_BOOL bBlocked);
int ORBNET_ZeroStartPlay(int lUserID, const ORBNET_CLIENTINFO* lpClientInfo, ORBNET_REALDATA_CALLBACK fRealDataCallBack,
                         void* pUser, ORBNET_BOOL bBlocked);
ORBNET_BOOL ORBNET_StopRealPlay(int lRealHandle);
ORBNET_BOOL ORBNET_ZeroStopPlay(int lRealHandle);

/* The next packet of the stream(s) of that channel is a key frame. */
ORBNET_BOOL ORBNET_MakeKeyFrame(int lUserID, int lChannel);
ORBNET_BOOL ORBNET_MakeKeyFrameSub(int lUserID, int lChannel);
ORBNET_BOOL ORBNET_ZeroMakeKeyFrame(int lUserID, int lChannel);

/* Pushed stream: the request (160 bytes: 0 stream type, 1 link mode) is
   answered through the preview-response callback with the handle, whose
   data callback is then set with ORBNET_SetRealDataCallBack. */
ORBNET_BOOL ORBNET_PreviewRequest(int lUserID, int lChannel, const void* lpRequest, uint32_t dwReserved);
ORBNET_BOOL ORBNET_SetPreviewResponseCallBack(ORBNET_PREVIEW_RESPONSE_CALLBACK fCallBack, void* pUser);
ORBNET_BOOL ORBNET_SetRealDataCallBack(int lRealHandle, ORBNET_REALDATA_CALLBACK fRealDataCallBack, void* pUser);

/* Picture adjustment of a play handle, 1-10 each. */
ORBNET_BOOL ORBNET_ClientGetVideoEffect(int lRealHandle, uint32_t* pBrightValue, uint32_t* pContrastValue,
                                        uint32_t* pSaturationValue, uint32_t* pHueValue);
ORBNET_BOOL ORBNET_ClientSetVideoEffect(int lRealHandle, uint32_t dwBrightValue, uint32_t dwContrastValue,
                                        uint32_t dwSaturationValue, uint32_t dwHueValue);

#ifdef __cplusplus
}
static_assert(sizeof(void*) != 8 || sizeof(ORBNET_CLIENTINFO) == 32, "client info");
#endif

#endif
