// Management client of the stream media servers: reads and changes a
// server's RTSP listen port and port pool over its management connection
// (port 11119). Served by the simulated site; part of corvane_orbnet.
#ifndef CORVANE_PLATFORM_ORBNET_MEDIACLIENT_H
#define CORVANE_PLATFORM_ORBNET_MEDIACLIENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MF_MANAGEMENT_PORT 11119

/* Error numbers written to the error outputs. */
enum {
    MF_ERROR_SERVER = 80,
    MF_ERROR_INVALID_PARAMETER = 91,
    MF_ERROR_GET_STATUS = 206,
    MF_ERROR_NETWORK = 210
};

/* Opens a management connection; 0 when the server cannot be reached. */
int MF_ClientInit(const char* sServerAddr, uint16_t wPort);
/* 0 on success with the pool limits and the listen port; otherwise non-zero
   and *pError holds the error number. The two int arguments are reserved
   (callers pass -1). */
int MF_StateQuery(int hClient, int nReserved1, int nReserved2, uint16_t* pLowPort, uint16_t* pHighPort,
                  uint16_t* pListenPort, int* pError);
/* 0 when the server took the new ports. */
int MF_ClientRemoteConfig(int hClient, uint16_t wListenPort, uint16_t wMgmtPort, uint16_t wHighPort,
                          uint16_t wLowPort, int* pError);
void MF_ClientDestroy(int hClient);

#ifdef __cplusplus
}
#endif

#endif
