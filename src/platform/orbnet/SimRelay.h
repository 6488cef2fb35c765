// The stream media servers of the site as relays: a server logs in to the
// device named by the client's URL and forwards its live stream. Used by the
// stream client library; nothing leaves the process.
#ifndef CORVANE_PLATFORM_ORBNET_SIMRELAY_H
#define CORVANE_PLATFORM_ORBNET_SIMRELAY_H

#include "platform/orbnet/OrbNetLive.h"

#include <cstdint>
#include <string>

namespace OrbNetInternal {

struct RelayRequest {
    std::string server;            // media server address and RTSP port
    uint16_t serverPort = 554;
    std::string device;            // device address and port
    uint16_t devicePort = 8000;
    int channelIndex = 0;          // channel - 1; 1000 = zero channel
    int streamType = 0;
    std::string user;
    std::string password;
};

// A relayed live stream: data as ORBNET_RealPlay_V30 delivers it. Returns
// the relay handle, or -1 with *error: 7 server or device unreachable,
// 1 user or password wrong, 4 no such channel, 18 channel offline.
int RelayStart(const RelayRequest& request, ORBNET_REALDATA_CALLBACK cb, void* user, uint32_t* error);
// Ends the relay; no callback runs after it returns.
void RelayStop(int handle);

} // namespace OrbNetInternal

#endif
