// Host names of the simulated site, answered before the system resolver, so
// that a name the site defines reaches its device whatever the machine's
// hosts file says.
#include "platform/orbnet/SimSite.h"

#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetState.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

namespace OrbNetInternal {
namespace {

// Looks a name up in the site's table first and in a hosts file second. LookUpName decides whether
// there is an answer, and Resolve puts it in the form Kivo calls for once InstallNameResolver has
// run. The file is read afresh at each lookup that gets that far, so edits to it count without a
// restart.
std::mutex g_namesMutex;   // guards the two below; nothing is called while it is held
// Keys must be lower case without a final dot, the form LookUpName searches for.
std::map<std::string, std::vector<std::string>> g_names;
std::string g_hostsFile;   // empty: $CORVANE_SIMHOSTS, else the system

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string HostsFile()
{
    {
        std::lock_guard<std::mutex> lock(g_namesMutex);
        if (!g_hostsFile.empty())
            return g_hostsFile;
    }
    const char* env = std::getenv("CORVANE_SIMHOSTS");
    return env ? env : "";
}

// Addresses of `name` in a hosts-format file, in file order.
void FromHostsFile(const std::string& path, const std::string& name, std::vector<std::string>* addresses)
{
    std::string text, error;
    // An unreadable file leaves the list empty, which LookUpName still reports as an answer.
    if (!ReadBoundedFile(path, kMaxDocumentBytes, &text, &error)) {
        Log(1, "hosts file not read, no name resolves: " + error);
        return;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string address, host;
        if (!(words >> address) || !IsNumericAddress(address))
            continue;
        while (words >> host) {
            if (Lower(host) != name)
                continue;
            const std::string canonical = CanonicalAddress(address);
            // Compared in canonical form, so ::1 and 0:0:0:0:0:0:0:1 are listed once.
            if (std::find(addresses->begin(), addresses->end(), canonical) == addresses->end())
                addresses->push_back(canonical);
        }
    }
}

// Returns 0 when there is no answer to give, -1 when the name has no usable address, else the
// number of addresses written, at most max.
int Resolve(const char* name, char (*out)[KIVO_ADDRESS_TEXT], int max)
{
    std::vector<std::string> addresses;
    if (name == nullptr || out == nullptr || !LookUpName(name, &addresses))
        return 0;
    if (addresses.empty())
        return -1;
    int n = 0;
    for (const auto& a : addresses) {
        if (n >= max)
            break;
        // An address too long for the slot with its terminating null is skipped, not cut.
        if (a.size() >= KIVO_ADDRESS_TEXT)
            continue;
        std::memcpy(out[n], a.c_str(), a.size() + 1);
        ++n;
    }
    return n > 0 ? n : -1;
}

} // namespace

std::string CanonicalAddress(const std::string& text)
{
    unsigned char bytes[16];
    char buf[64];
    if (::inet_pton(AF_INET6, text.c_str(), bytes) == 1 && ::inet_ntop(AF_INET6, bytes, buf, sizeof buf))
        return buf;
    if (::inet_pton(AF_INET, text.c_str(), bytes) == 1 && ::inet_ntop(AF_INET, bytes, buf, sizeof buf))
        return buf;
    return Lower(text);
}

bool IsNumericAddress(const std::string& text)
{
    unsigned char bytes[16];
    return ::inet_pton(AF_INET, text.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

void SetSiteNames(const std::map<std::string, std::vector<std::string>>& names)
{
    std::lock_guard<std::mutex> lock(g_namesMutex);
    g_names = names;
}

void SetHostsFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_namesMutex);
    g_hostsFile = path;
}

void InstallNameResolver()
{
    Kivo_SetNameResolver(&Resolve);
}

// False means not decided here. True with an empty list means that the name does not exist, which
// is the result for an unknown name once a hosts file is set.
bool LookUpName(const std::string& name, std::vector<std::string>* addresses)
{
    addresses->clear();
    if (name.empty() || IsNumericAddress(name))
        return false;
    std::string key = Lower(name);
    // The size check keeps a lone dot from becoming an empty key.
    if (key.size() > 1 && key.back() == '.')   // a fully qualified spelling
        key.pop_back();
    {
        std::lock_guard<std::mutex> lock(g_namesMutex);
        auto it = g_names.find(key);
        if (it != g_names.end()) {
            *addresses = it->second;
            return true;
        }
    }
    // Called after the block above has released g_namesMutex, which HostsFile locks itself.
    const std::string hosts = HostsFile();
    if (hosts.empty())
        return false;
    FromHostsFile(hosts, key, addresses);
    return true;
}

} // namespace OrbNetInternal

namespace OrbNetSim {

void SetHostsFile(const std::string& path)
{
    OrbNetInternal::SetHostsFile(path);
    OrbNetInternal::InstallNameResolver();
}

} // namespace OrbNetSim
