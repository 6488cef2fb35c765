/*
 * Lets a media server stand between a client and a device: RelayStart checks that the server is
 * online, logs in to the device and opens a live play, then notes which login belongs to the play
 * handle. RelayStop needs that note to stop the play first and log out after.
 */
#include "platform/orbnet/SimRelay.h"

#include "platform/orbnet/OrbNetState.h"
#include "platform/orbnet/SimEngine.h"

#include <map>
#include <mutex>

namespace OrbNetInternal {
namespace {

std::mutex g_mutex;
std::map<int, int> g_logins;   // relay (play) handle -> the server's login

} // namespace

int RelayStart(const RelayRequest& r, ORBNET_REALDATA_CALLBACK cb, void* user, uint32_t* error)
{
    Engine& e = Engine::Instance();
    if (!e.EnsureLoaded()) {
        *error = ORBNET_NETWORK_FAIL_CONNECT;
        return -1;
    }
    bool reachable = false;
    {
        std::lock_guard<std::mutex> lock(e.Lock());
        for (const auto& s : e.MediaServers())
            reachable = reachable || (s.address == r.server && s.listenPort == r.serverPort && s.online);
    }
    if (!reachable) {
        *error = ORBNET_NETWORK_FAIL_CONNECT;
        return -1;
    }
    ORBNET_DEVICEINFO_V30 info{};
    std::string serial;
    uint32_t err = 0;
    const int login = e.Login(r.device, r.devicePort, r.user, r.password, &info, &err, &serial);
    if (login < 0) {
        *error = err;
        return -1;
    }
    ORBNET_CLIENTINFO client{};
    const bool zero = r.channelIndex == 1000;
    client.lChannel = zero ? 1 : r.channelIndex + 1;
    // A non-zero streamType sets bit 31. The shift is done unsigned because it reaches the sign
    // bit.
    client.lLinkMode = static_cast<int32_t>(static_cast<uint32_t>(r.streamType ? 1 : 0) << 31);
    const int handle = zero ? ORBNET_ZeroStartPlay(login, &client, cb, user, 1)
                            : ORBNET_RealPlay_V30(login, &client, cb, user, 1);
    // The error is read before Logout, which could replace it.
    if (handle < 0) {
        *error = ORBNET_GetLastError();
        e.Logout(login);
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logins[handle] = login;
    return handle;
}

void RelayStop(int handle)
{
    int login = -1;
    {
        // The entry is erased under the lock, so a second stop of the same handle finds nothing
        // and returns.
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_logins.find(handle);
        if (it == g_logins.end())
            return;
        login = it->second;
        g_logins.erase(it);
    }
    if (!ORBNET_StopRealPlay(handle))
        ORBNET_ZeroStopPlay(handle);
    Engine::Instance().Logout(login);
}

} // namespace OrbNetInternal
