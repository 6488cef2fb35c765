/*
 * Offers numbered stream players on top of the OrbNet relay. A player is created, given a URL that
 * is parsed into a relay request, and played, which starts a relay whose data goes to the player's
 * callback. Stop and Destroy both take the player out of the table and end its relay, so the
 * handle is invalid after either one. The table holds shared pointers: a call that has looked up a
 * player keeps it alive even if another call removes it.
 */
#include "platform/stravo/StravoClient.h"

#include "platform/orbnet/OrbNetLive.h"
#include "platform/orbnet/SimRelay.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

std::atomic<int> g_nInitCount{0};

struct Player {
    int handle = -1;
    STRAVO_DATA_CALLBACK data = nullptr;
    STRAVO_MSG_CALLBACK msg = nullptr;
    void* user = nullptr;
    bool opened = false;
    OrbNetInternal::RelayRequest request;
    // Negative while no relay runs; the calls below use this as the test for playing.
    int relay = -1;
};

std::mutex g_mutex;   // the player table; never held while a relay starts or stops
std::map<int, std::shared_ptr<Player>> g_players;
int g_next = 0;

std::shared_ptr<Player> Find(int handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_players.find(handle);
    return it == g_players.end() ? nullptr : it->second;
}

// Lookup and removal happen under one lock, so of two calls stopping the same handle only one gets
// the player and ends the relay.
std::shared_ptr<Player> Take(int handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_players.find(handle);
    if (it == g_players.end())
        return nullptr;
    auto p = it->second;
    g_players.erase(it);
    return p;
}

bool ParseNumber(const std::string& s, long lo, long hi, long* out)
{
    // Ten characters at most, and digits only, so signs and blanks that strtol would accept are
    // refused. The output is written only on success.
    if (s.empty() || s.size() > 10)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Splits off the text up to the next ':'.
bool Field(std::string* rest, std::string* field)
{
    size_t colon = rest->find(':');
    if (colon == std::string::npos)
        return false;
    *field = rest->substr(0, colon);
    // The colon goes too: "a:b:c" yields "a" and leaves "b:c". Without a colon both strings stay
    // as they were.
    rest->erase(0, colon + 1);
    return true;
}

// Between scheme and tail stand server:port, a slash, then device, port, model, index, type, user
// and password separated by colons. For example srv:554/cam:8000:M:0:1:usr:a:b gives device cam,
// port 8000, channel index 0, stream type 1, user usr and password a:b. The request may be partly
// filled when this fails.
bool ParseUrl(const std::string& url, OrbNetInternal::RelayRequest* r)
{
    static const char kScheme[] = "rtsp://";
    static const char kTail[] = "/av_stream";
    // The length test keeps the subtraction in the second compare from wrapping below zero.
    if (url.compare(0, sizeof kScheme - 1, kScheme) != 0 || url.size() < sizeof kTail ||
        url.compare(url.size() - (sizeof kTail - 1), sizeof kTail - 1, kTail) != 0)
        return false;
    std::string body = url.substr(sizeof kScheme - 1, url.size() - (sizeof kScheme - 1) - (sizeof kTail - 1));
    // The first slash ends the server part, so later ones may occur in the password.
    size_t slash = body.find('/');
    if (slash == std::string::npos)
        return false;
    std::string server = body.substr(0, slash);
    std::string rest = body.substr(slash + 1);
    // The last colon separates the port, so the server name may contain colons itself.
    size_t colon = server.rfind(':');
    long n = 0;
    if (colon == std::string::npos || colon == 0 || !ParseNumber(server.substr(colon + 1), 1, 65535, &n))
        return false;
    r->server = server.substr(0, colon);
    r->serverPort = static_cast<uint16_t>(n);
    // Brackets allow a device name with colons. In "[a::b]:8000" the closing bracket is at 5: four
    // characters from position 1 give a::b, and erasing seven leaves "8000".
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return false;
        r->device = rest.substr(1, close - 1);
        rest.erase(0, close + 2);
    } else if (!Field(&rest, &r->device)) {
        return false;
    }
    std::string port, model, index, type;
    if (r->device.empty() || !Field(&rest, &port) || !Field(&rest, &model) || !Field(&rest, &index) ||
        !Field(&rest, &type) || !Field(&rest, &r->user))
        return false;
    // Whatever remains is the password. It is not split further, so it may contain colons or be
    // empty.
    r->password = rest;
    if (!ParseNumber(port, 1, 65535, &n))
        return false;
    r->devicePort = static_cast<uint16_t>(n);
    if (!ParseNumber(index, 0, 1000, &n))
        return false;
    r->channelIndex = static_cast<int>(n);
    if (!ParseNumber(type, 0, 1, &n))
        return false;
    r->streamType = static_cast<int>(n);
    // The model must be present but is not passed on in the request.
    return !model.empty();
}

// Device data to the stream client's form: header 0, everything else 2.
void Relay(int, uint32_t type, uint8_t* data, uint32_t length, void* user)
{
    Player* p = static_cast<Player*>(user);
    if (p->data)
        p->data(p->handle, p->user, type == ORBNET_SYSHEAD ? STRAVO_DATA_HEADER : STRAVO_DATA_STREAM, data, length);
}

// Called without g_mutex and only after Take, when the handle can no longer be found. Resetting
// the number makes a second call do nothing.
void EndRelay(Player& p)
{
    if (p.relay >= 0)
        OrbNetInternal::RelayStop(p.relay);
    p.relay = -1;
}

} // namespace

int InitStreamClientLib(void)
{
    ++g_nInitCount;
    return 0;
}

int FiniStreamClientLib(void)
{
    int nCount = g_nInitCount.load();
    // A failed exchange reloads nCount, so the test runs again on the current value. If two
    // threads finish at count 1, one brings it to 0 and returns 0; the other then reads 0 and
    // returns -1, and the count never goes negative.
    while (nCount > 0 && !g_nInitCount.compare_exchange_weak(nCount, nCount - 1))
    {
    }
    return nCount > 0 ? 0 : -1;
}

int STRAVO_CreatePlayer(int, int, STRAVO_DATA_CALLBACK fData, STRAVO_MSG_CALLBACK fMsg, int)
{
    auto p = std::make_shared<Player>();
    p->data = fData;
    p->msg = fMsg;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Handles count up from 0, so 0 is a valid player and a stopped player's number is not handed
    // out again.
    p->handle = g_next++;
    g_players[p->handle] = p;
    return p->handle;
}

int STRAVO_OpenURL(int hPlayer, const char* sUrl, void* pUser)
{
    auto p = Find(hPlayer);
    if (!p || !sUrl || std::strlen(sUrl) > STRAVO_MAX_URL)
        return -1;
    // Parsed into a local first, so a bad URL leaves the player's earlier request untouched.
    OrbNetInternal::RelayRequest r;
    if (!ParseUrl(sUrl, &r))
        return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    // The URL can be replaced until the relay runs, not during play.
    if (p->relay >= 0)
        return -1;
    p->request = r;
    p->user = pUser;
    p->opened = true;
    return 0;
}

int STRAVO_Play(int hPlayer)
{
    auto p = Find(hPlayer);
    if (!p)
        return -1;
    OrbNetInternal::RelayRequest r;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!p->opened || p->relay >= 0)
            return -1;
        // A copy, because the relay starts after the lock is released.
        r = p->request;
    }
    uint32_t error = 0;
    // The relay gets a plain pointer to the player; the shared pointer p keeps the object alive
    // through this call and the table does so afterwards. On failure the request remains, so Play
    // can be tried again.
    const int relay = OrbNetInternal::RelayStart(r, Relay, p.get(), &error);
    if (relay < 0)
        return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    p->relay = relay;
    return 0;
}

int STRAVO_Stop(int hPlayer)
{
    // Stopping releases the player, so a caller that retries with a new
    // player every time leaves nothing behind.
    auto p = Take(hPlayer);
    if (!p)
        return -1;
    // The local pointer is now what keeps the player alive until its relay has been stopped.
    EndRelay(*p);
    return 0;
}

int STRAVO_Destroy(int hPlayer)
{
    auto p = Take(hPlayer);
    if (!p)
        return -1;
    EndRelay(*p);
    return 0;
}

int STRAVO_GetVideoParams(int hPlayer, int* pBrightness, int* pContrast, int* pSaturation, int* pHue)
{
    auto p = Find(hPlayer);
    if (!p || p->relay < 0 || !pBrightness || !pContrast || !pSaturation || !pHue)
        return -1;
    // The values are fetched into locals, so the caller's variables change only if the call
    // succeeds.
    uint32_t v[4] = {};
    if (!ORBNET_ClientGetVideoEffect(p->relay, &v[0], &v[1], &v[2], &v[3]))
        return -1;
    *pBrightness = static_cast<int>(v[0]);
    *pContrast = static_cast<int>(v[1]);
    *pSaturation = static_cast<int>(v[2]);
    *pHue = static_cast<int>(v[3]);
    return 0;
}

int STRAVO_SetVideoParams(int hPlayer, int nBrightness, int nContrast, int nSaturation, int nHue)
{
    auto p = Find(hPlayer);
    // Negative values must stop here: cast to unsigned, -1 would become 4294967295. Upper limits
    // are left to the library call.
    if (!p || p->relay < 0 || nBrightness < 0 || nContrast < 0 || nSaturation < 0 || nHue < 0)
        return -1;
    return ORBNET_ClientSetVideoEffect(p->relay, static_cast<uint32_t>(nBrightness), static_cast<uint32_t>(nContrast),
                                       static_cast<uint32_t>(nSaturation), static_cast<uint32_t>(nHue))
               ? 0
               : -1;
}

// Counts players that were created and not yet stopped or destroyed, whether they play or not.
int STRAVO_PlayerCount(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(g_players.size());
}
