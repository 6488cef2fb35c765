// Name resolution, processor and network counters, debug output.
#include "platform/kivo/Kivo.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <dirent.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace
{
// Set by Kivo_SetNameResolver and read by Kivo_GetAddressInfo, possibly on different threads, so
// it is atomic. While it is null, each lookup goes to the system.
std::atomic<KIVO_NAME_RESOLVER> g_nameResolver{nullptr};

// Lists answered by the name resolver are built here, not by getaddrinfo,
// and must not reach freeaddrinfo.
struct OwnedAddress
{
    // Must stay the first member: callers hold a pointer to info, and Kivo_FreeAddressInfo casts
    // that pointer back to the whole node.
    struct addrinfo info;
    struct sockaddr_storage address;
};
std::mutex g_ownedMutex;
// Holds the head of each list built by AnswerList until it is freed. Membership alone decides how
// Kivo_FreeAddressInfo releases a list, so g_ownedMutex must be held for each access.
std::set<const struct addrinfo*> g_ownedLists;

bool IsNumericAddress(const char* name)
{
    // Sixteen bytes hold an IPv6 address, the larger of the two forms. The parsed bytes are thrown
    // away.
    unsigned char buffer[16];
    return ::inet_pton(AF_INET, name, buffer) == 1 || ::inet_pton(AF_INET6, name, buffer) == 1;
}

// The resolver's addresses as one list, each through getaddrinfo so that
// the service and hints apply as they would to the system's answer.
int AnswerList(const char (*addresses)[KIVO_ADDRESS_TEXT], int count, const char* service,
               const struct addrinfo* hints, struct addrinfo** result)
{
    // With no hints the zeroed structure leaves family and socket type open, so one address may
    // yield several entries, one per socket type.
    struct addrinfo numeric = {};
    if (hints != nullptr)
        numeric = *hints;
    // The entries are address texts, so AI_NUMERICHOST keeps getaddrinfo from starting a name
    // lookup for them. AI_CANONNAME is cleared because the copied nodes carry no canonical name.
    numeric.ai_flags |= AI_NUMERICHOST;
    numeric.ai_flags &= ~AI_CANONNAME;
    struct addrinfo* head = nullptr;
    // Points at the link to fill next, first head and then the ai_next of the newest node. This
    // keeps the resolver's order without a special case for the first node.
    struct addrinfo** tail = &head;
    int last = EAI_NONAME;
    for (int i = 0; i < count; ++i)
    {
        struct addrinfo* one = nullptr;
        last = ::getaddrinfo(addresses[i], service, &numeric, &one);
        // An address that fails, for example an IPv6 text under AF_INET hints, is left out while
        // the others still count. Its error is returned only if the list ends up empty.
        if (last != 0)
            continue;
        for (struct addrinfo* ai = one; ai != nullptr; ai = ai->ai_next)
        {
            if (ai->ai_addrlen > sizeof(struct sockaddr_storage))
                continue;
            // Each entry is copied into a node of our own, because the list in one is freed before
            // the next address is handled.
            OwnedAddress* node = new OwnedAddress();
            node->info = *ai;
            memcpy(&node->address, ai->ai_addr, ai->ai_addrlen);
            // The copied info still points into the system's list, so the address pointer is
            // turned to the node's own storage and the other two pointers are cleared.
            node->info.ai_addr = reinterpret_cast<struct sockaddr*>(&node->address);
            node->info.ai_canonname = nullptr;
            node->info.ai_next = nullptr;
            *tail = &node->info;
            tail = &node->info.ai_next;
        }
        ::freeaddrinfo(one);
    }
    // last can be 0 here when the final address parsed but gave no usable entry. EAI_NONAME then
    // keeps an empty list from being reported as success.
    if (head == nullptr)
        return last != 0 ? last : EAI_NONAME;
    std::lock_guard<std::mutex> lock(g_ownedMutex);
    // The head is registered before the caller receives it, so a later Kivo_FreeAddressInfo is
    // sure to find it.
    g_ownedLists.insert(head);
    *result = head;
    return 0;
}
} // namespace

void Kivo_SetNameResolver(KIVO_NAME_RESOLVER resolver)
{
    // Passing null returns later lookups to the system. A lookup that has already loaded the old
    // pointer still calls it.
    g_nameResolver.store(resolver);
}

// Returns 0 or a getaddrinfo error code, except for -1 when result is null. Release the list with
// Kivo_FreeAddressInfo, which can tell both kinds of list apart; freeaddrinfo fits only the
// system's.
int Kivo_GetAddressInfo(const char* name, const char* service, const struct addrinfo* hints,
                        struct addrinfo** result)
{
    if (result == nullptr)
        return -1;
    *result = nullptr;
    // Loaded once, so the pointer tested is also the pointer called, even if another thread
    // replaces the resolver in between.
    const KIVO_NAME_RESOLVER resolver = g_nameResolver.load();
    // A null or empty name and a literal address need no name lookup, so they bypass the resolver.
    if (resolver != nullptr && name != nullptr && *name != '\0' && !IsNumericAddress(name))
    {
        const int kMax = 16;
        char addresses[kMax][KIVO_ADDRESS_TEXT] = {};
        // The sign of the answer chooses the path: negative means the name does not exist and the
        // system is not asked, 0 passes the name on to the system, and a positive count is the
        // answer.
        const int count = resolver(name, addresses, kMax);
        if (count < 0)
            return EAI_NONAME;
        if (count > 0)
        {
            // Terminates each text, since getaddrinfo reads up to the zero byte. A count above
            // kMax is cut to the 16 rows that exist: 20 is treated as 16.
            for (int i = 0; i < count && i < kMax; ++i)
                addresses[i][KIVO_ADDRESS_TEXT - 1] = '\0';
            return AnswerList(addresses, count < kMax ? count : kMax, service, hints, result);
        }
    }
    return ::getaddrinfo(name, service, hints, result);
}

// Pass the head exactly as Kivo_GetAddressInfo returned it. Only heads are registered, so a
// pointer into the middle of a list would not be recognised.
void Kivo_FreeAddressInfo(struct addrinfo* list)
{
    if (list == nullptr)
        return;
    bool owned = false;
    {
        std::lock_guard<std::mutex> lock(g_ownedMutex);
        // Lookup and removal are one step under the lock. Once the head is out of the set the
        // nodes belong to this call, so they are deleted without the lock.
        owned = g_ownedLists.erase(list) > 0;
    }
    if (!owned)
    {
        ::freeaddrinfo(list);
        return;
    }
    while (list != nullptr)
    {
        // The link is read first because the delete takes the node with it.
        struct addrinfo* next = list->ai_next;
        delete reinterpret_cast<OwnedAddress*>(list); // info is the first member
        list = next;
    }
}

// Returns 0 on success and -1 on failure, unlike inet_pton, which returns 1 on success.
int Kivo_InetPton(int family, const char* text, void* address)
{
    if (text == nullptr)
        return -1;
    unsigned char buffer[16];
    // Parsing goes into a local buffer, so address is left untouched when the text is bad. A null
    // address just checks the text.
    if (::inet_pton(family, text, buffer) != 1)
        return -1;
    if (address != nullptr)
        memcpy(address, buffer, family == AF_INET6 ? 16 : 4);
    return 0;
}

// ---------------------------------------------------------------------------

int Kivo_Init(void)
{
    return 0;
}

int Kivo_Fini(void)
{
    return 0;
}

int Kivo_GetCPUNumber(void)
{
    // sysconf gives -1 on failure, which the next line turns into 1, so callers can divide by the
    // result or size arrays with it.
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : static_cast<int>(n);
}

namespace
{
// Reads a whole small file (/proc, /sys); empty on failure.
std::string ReadSmallFile(const std::string& path)
{
    std::string text;
    // The e in the mode closes the descriptor on exec, so child processes do not inherit it.
    FILE* f = ::fopen(path.c_str(), "re");
    if (f == nullptr)
        return text;
    char buffer[4096];
    size_t n;
    // Reads until nothing more comes instead of asking for the size first, since files under /proc
    // report a size of 0.
    while ((n = ::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    ::fclose(f);
    return text;
}

// Parses the leading decimal number and ignores what follows, such as the newline. On failure
// *value is not written, so the caller's initial value stands.
bool ReadNumber(const std::string& path, long long* value)
{
    std::string text = ReadSmallFile(path);
    if (text.empty())
        return false;
    char* end = nullptr;
    long long v = ::strtoll(text.c_str(), &end, 10);
    // strtoll leaves end at the start when it found no digits, which tells a bad text from a real
    // 0.
    if (end == text.c_str())
        return false;
    *value = v;
    return true;
}

bool ValidInterfaceName(const char* name)
{
    // The leading dot test drops the directory entries "." and "..". The length limit leaves at
    // most 63 characters, so a copy with its terminator takes at most 64 bytes.
    if (name == nullptr || *name == '\0' || *name == '.' || strlen(name) >= 64)
        return false;
    // The name becomes part of a path under /sys/class/net, so a slash would lead to another
    // directory.
    return strchr(name, '/') == nullptr;
}
} // namespace

// *length is in bytes, both in and out. A first call with a null buffer returns -1 but sets
// *length to the size needed; a second call with that much room returns 0. *length is left
// unchanged when /proc/stat gives no records.
int Kivo_GetCPUPerformance(KIVO_CPU_PERFORMANCE* buffer, unsigned int* length)
{
    if (length == nullptr)
        return -1;
    std::string text = ReadSmallFile("/proc/stat");
    if (text.empty())
        return -1;
    std::vector<KIVO_CPU_PERFORMANCE> cpus;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        // For a last line without a newline this moves pos past the end, which finishes the loop.
        pos = eol + 1;
        // Lines "cpuN user nice system idle iowait irq softirq steal ..."; the
        // summary line "cpu " is skipped.
        if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        unsigned long long v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int index = 0;
        int got = sscanf(line.c_str(), "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &index, &v[0], &v[1],
                         &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
        // The CPU number and the first four counters are required. Later columns that are absent
        // stay 0 from the initialiser.
        if (got < 5)
            continue;
        KIVO_CPU_PERFORMANCE rec;
        memset(&rec, 0, sizeof rec);
        // Waiting for I/O counts as idle, and kernelTime contains the idle time too. The line
        // "cpu0 100 5 50 800 20 1 2 3" gives idle 820, kernel 870, user 100, nice 5 and interrupt
        // 6, so busy system time is kernel minus idle, here 50.
        rec.idleTime = v[3] + v[4];
        rec.kernelTime = v[2] + v[3] + v[4];
        rec.userTime = v[0];
        rec.niceTime = v[1];
        rec.interruptTime = v[5] + v[6] + v[7];
        cpus.push_back(rec);
    }
    if (cpus.empty())
        return -1;
    unsigned int needed = static_cast<unsigned int>(cpus.size() * sizeof(KIVO_CPU_PERFORMANCE));
    if (buffer == nullptr || *length < needed)
    {
        // Fill as many whole records as fit, and report the size needed.
        unsigned int fit = buffer == nullptr ? 0 : *length / sizeof(KIVO_CPU_PERFORMANCE);
        if (fit > 0)
            memcpy(buffer, cpus.data(), fit * sizeof(KIVO_CPU_PERFORMANCE));
        *length = needed;
        return -1;
    }
    memcpy(buffer, cpus.data(), needed);
    *length = needed;
    return 0;
}

// On success the caller owns the list and releases it with Kivo_FreeAdapterInfo. Having no
// adapters is also success, with *list null.
int Kivo_GetAdapterInfo(KIVO_ADAPTER_INFO** list)
{
    if (list == nullptr)
        return -1;
    *list = nullptr;
    DIR* dir = ::opendir("/sys/class/net");
    if (dir == nullptr)
        return -1;
    std::vector<KIVO_ADAPTER_INFO*> found;
    struct dirent* entry;
    while ((entry = ::readdir(dir)) != nullptr)
    {
        if (!ValidInterfaceName(entry->d_name))
            continue;
        std::string base = std::string("/sys/class/net/") + entry->d_name + "/";
        long long flags = 0;
        long long index = 0;
        // An entry without a readable ifindex is not an interface and is passed over.
        if (!ReadNumber(base + "ifindex", &index))
            continue;
        std::string flagText = ReadSmallFile(base + "flags");
        // The file holds hexadecimal text, and base 16 accepts the 0x prefix. 0x9 has bit 0x8 set
        // and is skipped, 0x1003 does not and is kept; an unreadable file counts as 0 and is kept.
        flags = ::strtoll(flagText.c_str(), nullptr, 16);
        if (flags & 0x8) // IFF_LOOPBACK
            continue;
        KIVO_ADAPTER_INFO* info = new (std::nothrow) KIVO_ADAPTER_INFO;
        if (info == nullptr)
            break;
        memset(info, 0, sizeof *info);
        info->index = static_cast<unsigned int>(index);
        memcpy(info->name, entry->d_name, strlen(entry->d_name) + 1); // length checked above
        std::string mac = ReadSmallFile(base + "address");
        unsigned int bytes[8];
        // n is the number of bytes parsed, 6 for an Ethernet address. It is -1 for an empty file,
        // which leaves macLength 0.
        int n = sscanf(mac.c_str(), "%x:%x:%x:%x:%x:%x:%x:%x", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                       &bytes[4], &bytes[5], &bytes[6], &bytes[7]);
        for (int i = 0; i < n && i < 8; ++i)
            info->mac[i] = static_cast<unsigned char>(bytes[i]);
        info->macLength = n > 0 ? static_cast<unsigned int>(n) : 0;
        found.push_back(info);
    }
    ::closedir(dir);
    // readdir has no fixed order, so sorting by index makes the list order repeatable. The links
    // are set only afterwards, from neighbour to neighbour.
    std::sort(found.begin(), found.end(),
              [](const KIVO_ADAPTER_INFO* a, const KIVO_ADAPTER_INFO* b) { return a->index < b->index; });
    for (size_t i = 0; i + 1 < found.size(); ++i)
        found[i]->next = found[i + 1];
    *list = found.empty() ? nullptr : found.front();
    return 0;
}

void Kivo_FreeAdapterInfo(KIVO_ADAPTER_INFO* list)
{
    while (list != nullptr)
    {
        KIVO_ADAPTER_INFO* next = list->next;
        delete list;
        list = next;
    }
}

// The caller sets flow->index and the rest is filled in. On failure nothing in *flow is changed.
int Kivo_GetNetWorkFlowData(KIVO_NETWORK_FLOW* flow)
{
    if (flow == nullptr)
        return -1;
    char ifname[IF_NAMESIZE + 1] = {0};
    if (flow->index == 0 || ::if_indextoname(flow->index, ifname) == nullptr)
        return -1;
    std::string name = ifname;
    if (!ValidInterfaceName(name.c_str()))
        return -1;
    std::string base = "/sys/class/net/" + name + "/";
    long long rx = 0;
    long long tx = 0;
    if (!ReadNumber(base + "statistics/rx_bytes", &rx) || !ReadNumber(base + "statistics/tx_bytes", &tx))
        return -1;
    long long mbit = 0;
    unsigned long long bits = 0;
    // "speed" is in Mbit/s; unreadable or negative when the link is down or unknown.
    if (ReadNumber(base + "speed", &mbit) && mbit > 0)
        bits = static_cast<unsigned long long>(mbit) * 1000000ull;
    // Speeds too large for 32 bits are held at the maximum: 1000 Mbit/s gives 1000000000, while
    // 10000 Mbit/s gives 0xFFFFFFFF. An unknown speed gives 0.
    flow->speed = bits > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned int>(bits);
    // Only the low 32 bits are kept, so the counters wrap every 4 GiB. Take the unsigned
    // difference of two readings to get the traffic between them.
    flow->recvBytes = static_cast<unsigned int>(static_cast<unsigned long long>(rx));
    flow->sentBytes = static_cast<unsigned int>(static_cast<unsigned long long>(tx));
    snprintf(flow->name, sizeof flow->name, "%s", name.c_str());
    return 0;
}

// ---------------------------------------------------------------------------

namespace
{
std::mutex& DebugMutex()
{
    // Created on first use, so debug output also works from static constructors that run before
    // this file's globals are set up.
    static std::mutex m;
    return m;
}
} // namespace

void Kivo_OutputDebugString(const char* text)
{
    if (text == nullptr)
        return;
    // Held over the text, the newline and the flush, so that messages from different threads do
    // not mix.
    std::lock_guard<std::mutex> lock(DebugMutex());
    fputs(text, stderr);
    size_t n = strlen(text);
    // The test for 0 comes first because text[n - 1] would lie before the string. An empty text
    // prints a blank line.
    if (n == 0 || text[n - 1] != '\n')
        fputc('\n', stderr);
    fflush(stderr);
}

void Kivo_OutputDebug(const char* format, ...)
{
    if (format == nullptr)
        return;
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 4095 characters plus the terminator.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Kivo_OutputDebugString(buffer);
}
