/*
 * Answers the management calls for stream media servers from the simulated site held by Engine.
 * MF_ClientInit looks for an online server with the given address and port and stores that pair
 * under a new handle; the query and configuration calls turn the handle back into a server through
 * ServerOf, and MF_ClientDestroy drops the pair. Each call builds a Call object, which hands a
 * journal entry to the engine on return, whatever the outcome. Where both locks are held, the
 * engine lock is taken before g_mutex; keep that order, or two threads can deadlock.
 */
#include "platform/orbnet/MediaClient.h"

#include "platform/orbnet/SimEngine.h"

#include <map>
#include <mutex>

using OrbNetInternal::Engine;

namespace {

// Holds the address and port rather than a pointer to the server, so ServerOf searches the site
// again on each use.
struct Connection {
    std::string address;
    uint16_t port;
};

std::mutex g_mutex;
std::map<int, Connection> g_connections;
// Starts at 1 because MF_ClientInit returns 0 for failure.
int g_next = 1;

// Journals one call from its destructor, so early returns are recorded too. Declare it before any
// lock guard in the same scope: locals are destroyed in reverse order, so Record then runs after
// the lock is released.
class Call {
public:
    explicit Call(const char* name) { m_entry.call = name; }
    ~Call() { Engine::Instance().Record(m_entry); }
    void Args(const std::string& a) { m_entry.args = a; }
    void Result(bool ok, uint32_t error)
    {
        m_entry.ok = ok;
        m_entry.error = ok ? 0 : error;
    }

private:
    OrbNetSim::JournalEntry m_entry;
};

// The server behind a connection, or null (engine lock held by the caller).
OrbNetInternal::SimMediaServer* ServerOf(int handle)
{
    Connection c;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_connections.find(handle);
        if (it == g_connections.end())
            return nullptr;
        // Copied out so that g_mutex is free again before the server list is searched.
        c = it->second;
    }
    for (auto& s : Engine::Instance().MediaServers())
        if (s.address == c.address && s.mgmtPort == c.port)
            return &s;
    return nullptr;
}

} // namespace

extern "C" {

int MF_ClientInit(const char* sServerAddr, uint16_t wPort)
{
    Call call("MF_ClientInit");
    const std::string address = sServerAddr ? sServerAddr : "";
    call.Args("address=" + address + " port=" + std::to_string(wPort));
    Engine& e = Engine::Instance();
    e.EnsureLoaded();
    uint32_t err = 0;
    // An injected failure ends the call before the site is looked at, with the error number left
    // in err.
    if (e.Inject("MF_ClientInit", "", 0, &err)) {
        call.Result(false, err);
        return 0;
    }
    bool reachable = false;
    {
        // This scope ends before g_mutex is taken below, so the two locks are not nested here.
        std::lock_guard<std::mutex> lock(e.Lock());
        for (const auto& s : e.MediaServers())
            reachable = reachable || (s.address == address && s.mgmtPort == wPort && s.online);
    }
    if (!reachable) {
        call.Result(false, MF_ERROR_NETWORK);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    int handle = g_next++;
    if (g_next <= 0)
        g_next = 1;
    g_connections[handle] = Connection{address, wPort};
    call.Result(true, 0);
    return handle;
}

int MF_StateQuery(int hClient, int /*nReserved1*/, int /*nReserved2*/, uint16_t* pLowPort, uint16_t* pHighPort,
                  uint16_t* pListenPort, int* pError)
{
    Call call("MF_StateQuery");
    call.Args("handle=" + std::to_string(hClient));
    Engine& e = Engine::Instance();
    uint32_t err = 0;
    int result = 0;
    if (e.Inject("MF_StateQuery", "", 0, &err)) {
        result = -1;
    } else {
        std::lock_guard<std::mutex> lock(e.Lock());
        OrbNetInternal::SimMediaServer* s = ServerOf(hClient);
        // The output pointers are tested before any is written, so a failed query leaves all three
        // ports untouched.
        if (!s || !pLowPort || !pHighPort || !pListenPort) {
            err = MF_ERROR_INVALID_PARAMETER;
            result = -1;
        } else if (!s->online) {
            err = MF_ERROR_NETWORK;
            result = -1;
        } else {
            *pLowPort = s->poolLow;
            *pHighPort = s->poolHigh;
            *pListenPort = s->listenPort;
        }
    }
    // pError is optional; a successful call sets it to 0.
    if (pError)
        *pError = result == 0 ? 0 : static_cast<int>(err);
    call.Result(result == 0, err);
    return result;
}

int MF_ClientRemoteConfig(int hClient, uint16_t wListenPort, uint16_t wMgmtPort, uint16_t wHighPort,
                          uint16_t wLowPort, int* pError)
{
    Call call("MF_ClientRemoteConfig");
    call.Args("handle=" + std::to_string(hClient) + " listen=" + std::to_string(wListenPort) +
              " mgmt=" + std::to_string(wMgmtPort) + " high=" + std::to_string(wHighPort) +
              " low=" + std::to_string(wLowPort));
    Engine& e = Engine::Instance();
    uint32_t err = 0;
    int result = 0;
    if (e.Inject("MF_ClientRemoteConfig", "", 0, &err)) {
        result = -1;
    } else {
        std::lock_guard<std::mutex> lock(e.Lock());
        OrbNetInternal::SimMediaServer* s = ServerOf(hClient);
        // The limits count as part of the pool: with a pool of 10000 to 20000, listen port 554 is
        // accepted, while 10000 and 20000 are both refused.
        bool inPool = wListenPort >= wLowPort && wListenPort <= wHighPort;
        if (!s || wListenPort == 0 || wMgmtPort == 0 || wListenPort == wMgmtPort || wLowPort >= wHighPort ||
            inPool) {
            err = MF_ERROR_INVALID_PARAMETER;
            result = -1;
        } else if (!s->online) {
            err = MF_ERROR_NETWORK;
            result = -1;
        } else {
            // Reached after every check has passed, so a refused request changes none of the four
            // ports.
            s->listenPort = wListenPort;
            s->mgmtPort = wMgmtPort;
            s->poolLow = wLowPort;
            s->poolHigh = wHighPort;
        }
    }
    if (pError)
        *pError = result == 0 ? 0 : static_cast<int>(err);
    call.Result(result == 0, err);
    return result;
}

void MF_ClientDestroy(int hClient)
{
    Call call("MF_ClientDestroy");
    call.Args("handle=" + std::to_string(hClient));
    std::lock_guard<std::mutex> lock(g_mutex);
    // erase returns 0 for an unknown or already destroyed handle, which is journalled as a
    // failure; Result drops the error number when an entry was removed.
    call.Result(g_connections.erase(hClient) > 0, MF_ERROR_INVALID_PARAMETER);
}

} // extern "C"
