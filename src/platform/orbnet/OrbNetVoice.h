/* Device network library: voice talk with one device and audio broadcast to
   several. The library captures, sends, receives and plays the audio. */
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETVOICE_H
#define CORVANE_PLATFORM_ORBNET_ORBNETVOICE_H

#include "platform/orbnet/OrbNet.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { ORBNET_EXCEPTION_VOICE = 0x8001 };   /* a talk broke off */

typedef void (*ORBNET_VOICEDATA_CALLBACK)(int lVoiceComHandle, char* pRecvDataBuffer, uint32_t dwBufSize,
                                          uint8_t byAudioFlag, void* pUser);

/* Talk handle or -1 (47 bad login, 7 offline, 17 bad voice channel, 13 the
   device already talks with another client). */
int ORBNET_StartVoiceCom_V30(int lUserID, uint32_t dwVoiceChan, ORBNET_BOOL bNeedCBNoEncData,
                             ORBNET_VOICEDATA_CALLBACK fVoiceDataCallBack, void* pUser);
ORBNET_BOOL ORBNET_StopVoiceCom(int lVoiceComHandle);

/* Broadcast: started once, then devices join as members. */
ORBNET_BOOL ORBNET_ClientAudioStart_V30(ORBNET_VOICEDATA_CALLBACK fVoiceDataCallBack, void* pUser);
ORBNET_BOOL ORBNET_ClientAudioStop(void);
/* Member index >= 0, or -1 (no broadcast running 29, bad login 47, bad
   voice channel 17). */
int ORBNET_AddDVR_V30(int lUserID, uint32_t dwVoiceChan);
/* 0 when the member left, -1 for an unknown index (17). */
int ORBNET_DelDVR_V30(int lVoiceHandle);

#ifdef __cplusplus
}
#endif

#endif
