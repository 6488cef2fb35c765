/*
 * Collects free helper functions for paths and folder trees, time and IPv4 text checks, alarm
 * names, host name lookup and device type texts. They report failure through the return value:
 * false, an empty string or an empty list. The only state kept between calls is the cached program
 * directory, which is filled under a lock and then read without one. The public alarm name
 * functions differ only in the record they search and the arrow they print, and leave the work to
 * three local helpers.
 */
#include "module/Public/Utility.h"

#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>

#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNet.h"

namespace Corvane
{

namespace
{
// The program directory. Held on the heap and never destroyed, so that it is
// valid for callers in other files' static initialisers and exit-time
// destructors alike.
std::string& ExeDirText()
{
    // Being local to the function, the string is made on the first call, whichever file's
    // initialiser that comes from, and the language guards this creation against concurrent
    // callers.
    static std::string* strExeDir = new std::string;
    return *strExeDir;
}
// Constant-initialised, so it reads false even before this file's dynamic initialisers have run.
// Once it is true, the string is not written again.
std::atomic<bool> g_exeDirReady{false};

const size_t PATH_BUFFER = 260;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}
} // namespace

// Returns the directory with its final separator, so a file name can be appended directly. The
// result is empty while the path cannot be read or contains no separator.
const std::string& GetCurExeDir()
{
    std::string& strExeDir = ExeDirText();
    // The acquire load pairs with the release store below: a thread that sees true also sees the
    // finished string and needs no lock.
    if (g_exeDirReady.load(std::memory_order_acquire))
        return strExeDir;
    static Kivo_Mutex mutex;
    std::lock_guard<Kivo_Mutex> lock(mutex);
    // Tested again because another thread may have filled the string while this one waited.
    // Relaxed order is enough here, since the mutex already orders the two threads.
    if (!g_exeDirReady.load(std::memory_order_relaxed))
    {
        char buffer[PATH_BUFFER];
        memset(buffer, 0, sizeof buffer);
        if (Kivo_GetCurExePath(buffer, sizeof buffer) == 0)
        {
            const char* last = nullptr;
            for (const char* p = buffer; *p; ++p)
            {
                if (IsSeparator(*p))
                    last = p;
            }
            if (last != nullptr)
            {
                // The + 1 keeps the separator: for "/opt/app/run" the last one is at index 8, so 9
                // characters are copied, giving "/opt/app/".
                strExeDir.assign(buffer, static_cast<size_t>(last - buffer) + 1);
                // Published only once complete; an empty result is tried
                // again at the next call.
                g_exeDirReady.store(true, std::memory_order_release);
            }
        }
    }
    return strExeDir;
}

// Creates the folders from the outermost inwards, one at each separator. What follows the last
// separator is taken as a file name and not created: "a/b/c.txt" makes "a" and "a/b", while
// "a/b/c/" makes "a/b/c" as well.
void MakeFullPathDir(const char* path)
{
    if (path == nullptr)
        return;
    // No length limit beyond the system's: long prefixes are created too.
    std::string prefix;
    for (const char* p = path; *p; ++p)
    {
        // The result is ignored because leading folders usually exist already; a caller that needs
        // to know whether the path is there must test it separately.
        if (IsSeparator(*p))
            Kivo_MakeDir(prefix.c_str());
        prefix.push_back(*p);
    }
}

// Deletes a folder with everything below it, or a single file or link. It stops at the first entry
// that cannot be deleted and returns false; what was deleted before that stays deleted.
bool DeleteDir(const char* text)
{
    if (text == nullptr || *text == '\0')
        return false;
    // A final separator would make the system resolve a link; without it the
    // link itself is what gets deleted.
    std::string trimmed(text);
    // The size test keeps a lone "/" from becoming an empty path; "/a//" becomes "/a".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const char* path = trimmed.c_str();
    // Opening without following a link: a link to a folder is removed as a
    // file, its target is left alone.
    KIVO_DIR dir = Kivo_OpenDirNoFollow(path);
    // No handle means that the path could not be opened as a folder, as with a link or a plain
    // file, so it is tried as a file.
    if (dir == nullptr)
        return Kivo_DeleteFile(path) == 0;
    KIVO_FIND_INFO entry;
    while (Kivo_FindFileInDir(dir, &entry) == 0)
    {
        // Following these two entries would lead the recursion back into this folder and up into
        // its parent.
        if (strcmp(entry.name, ".") == 0 || strcmp(entry.name, "..") == 0)
            continue;
        std::string child = std::string(path) + "/" + entry.name;
        bool gone;
        // Any other type goes through DeleteDir, which handles folders and falls back to deleting
        // as a file whatever does not open as one.
        if (entry.type == KIVO_FILE_TYPE_LINK || entry.type == KIVO_FILE_TYPE_REGULAR)
            gone = Kivo_DeleteFile(child.c_str()) == 0;
        else
            gone = DeleteDir(child.c_str());
        if (!gone)
        {
            // Each recursion level holds its own open handle, so it must be closed on this early
            // return too.
            Kivo_CloseDir(dir);
            return false;
        }
    }
    Kivo_CloseDir(dir);
    return Kivo_RemoveDir(path) == 0;
}

// Accepts hours:minutes:seconds with one or two digits each: "7:5:09" passes, "24:00:00" and
// "12:30" fail. Each field is checked when the colon after it is reached, the seconds after the
// loop.
bool IsStrTimeValid(const char* text)
{
    if (text == nullptr)
        return false;
    int colons = 0;
    int value = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p)
    {
        char c = *p;
        if (c >= '0' && c <= '9')
        {
            // Only three digits are added up, so a long run cannot overflow the value; the digit
            // count still grows and gets the field rejected.
            if (digits < 3)
                value = value * 10 + (c - '0');
            ++digits;
        }
        else if (c == ':')
        {
            // Rejects a third colon, an empty field and a field of more than two digits.
            if (colons == 2 || digits == 0 || digits > 2)
                return false;
            if (colons == 0 && value > 23)
                return false;
            if (colons == 1 && value > 59)
                return false;
            ++colons;
            value = 0;
            digits = 0;
        }
        else
        {
            return false;
        }
    }
    return colons == 2 && digits >= 1 && digits <= 2 && value < 60;
}

// The first number ends up in the highest byte: 1, 2, 3 and 4 give 0x01020304. Null or empty text
// counts as valid with address 0, so callers that require an address must test for that. On
// failure the address is 0 as well.
bool checkIPStr(const char* text, uint32_t& address)
{
    address = 0;
    if (text == nullptr || *text == '\0')
        return true;
    int dots = 0;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '.')
            ++dots;
        else if (!(*p >= '0' && *p <= '9') && *p != ' ')
            return false;
    }
    if (dots != 3)
        return false;
    // Four numbers, each present (spaces before it are skipped) and <= 255.
    uint32_t result = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part)
    {
        while (*p == ' ')
            ++p;
        if (!(*p >= '0' && *p <= '9'))
            return false;
        unsigned long number = 0;
        while (*p >= '0' && *p <= '9')
        {
            number = number * 10 + static_cast<unsigned long>(*p - '0');
            // Testing after every digit keeps the number at 2559 or less, so it cannot overflow
            // however many digits follow. Leading zeros are allowed and read as decimal.
            if (number > 255)
                return false;
            ++p;
        }
        result = (result << 8) | static_cast<uint32_t>(number);
        if (part < 3)
        {
            if (*p != '.')
                return false;
            ++p;
        }
    }
    address = result;
    return true;
}

namespace
{
// The D number is the 1-based position of the first entry with the alarm's device number: a match
// at index 4 with alarm input 2 gives "D5<-2". Device number 0 is refused first, as it would
// otherwise match an entry holding 0.
std::string AlarmName(const tagORBNET_IPPARACFG_V40* ipParam, const tagORBNET_IPALARMININFO& alarm,
                      const char* format)
{
    if (ipParam == nullptr || alarm.byIPID == 0)
        return std::string();
    const size_t count = sizeof(ipParam->struStreamMode) / sizeof(ipParam->struStreamMode[0]);
    for (size_t i = 0; i < count; ++i)
    {
        if (ipParam->struStreamMode[i].byIPID == alarm.byIPID)
        {
            char name[16];
            snprintf(name, sizeof name, format, static_cast<int>(i + 1), static_cast<int>(alarm.byAlarmIn));
            return name;
        }
    }
    return std::string();
}

// The 32-channel record (10660 bytes) is read by its published layout: 32
// IP-channel entries of 36 bytes from byte 9508, each an enable byte and the
// IP device number.
const size_t V31_CHANNELS_OFFSET = 9508;
const size_t V31_CHANNEL_SIZE = 36;
const size_t V31_CHANNEL_COUNT = 32;

std::string AlarmNameV31(const tagORBNET_IPPARACFG_V31& ipParam, const tagORBNET_IPALARMININFO& alarm,
                         const char* format)
{
    if (alarm.byIPID == 0)
        return std::string();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&ipParam);
    for (size_t i = 0; i < V31_CHANNEL_COUNT; ++i)
    {
        // The + 1 skips the enable byte, which is not tested. The last number read is at 9508 + 31
        // * 36 + 1 = 10625, inside the 10660 bytes.
        if (bytes[V31_CHANNELS_OFFSET + i * V31_CHANNEL_SIZE + 1] == alarm.byIPID)
        {
            char name[16];
            snprintf(name, sizeof name, format, static_cast<int>(i + 1), static_cast<int>(alarm.byAlarmIn));
            return name;
        }
    }
    return std::string();
}

// Searches no table: the device number itself, 1 to 63, becomes the D number, so device 5 with
// alarm input 2 gives "D5<-2".
std::string RecvaneAlarmName(const tagORBNET_IPALARMININFO& alarm, const char* format)
{
    if (alarm.byIPID == 0 || alarm.byIPID > 63)
        return std::string();
    char name[16];
    snprintf(name, sizeof name, format, static_cast<int>(alarm.byIPID), static_cast<int>(alarm.byAlarmIn));
    return name;
}
} // namespace

std::string GetIPAlarmInName(const tagORBNET_IPPARACFG_V31& ipParam, const tagORBNET_IPALARMININFO& alarm)
{
    return AlarmNameV31(ipParam, alarm, "D%d<-%d");
}

std::string GetIPAlarmOutName(const tagORBNET_IPPARACFG_V31& ipParam, const tagORBNET_IPALARMININFO& alarm)
{
    return AlarmNameV31(ipParam, alarm, "D%d->%d");
}

std::string GetIPAlarmInName(const tagORBNET_IPPARACFG_V40* ipParam, const tagORBNET_IPALARMININFO& alarm)
{
    return AlarmName(ipParam, alarm, "D%d<-%d");
}

std::string GetIPAlarmOutName(const tagORBNET_IPPARACFG_V40* ipParam, const tagORBNET_IPALARMININFO& alarm)
{
    return AlarmName(ipParam, alarm, "D%d->%d");
}

// The record is ignored and may be null.
std::string GetRecvaneIPAlarmInName(const tagORBNET_IPPARACFG_V40*, const tagORBNET_IPALARMININFO& alarm)
{
    return RecvaneAlarmName(alarm, "D%d<-%d");
}

std::string GetRecvaneIPAlarmOutName(const tagORBNET_IPPARACFG_V40*, const tagORBNET_IPALARMININFO& alarm)
{
    return RecvaneAlarmName(alarm, "D%d->%d");
}

namespace
{
// Without hints the resolver gives one entry per socket type; each address
// is listed once, in the order first seen.
void AddOnce(std::vector<std::string>& list, const char* text)
{
    for (const std::string& s : list)
    {
        if (s == text)
            return;
    }
    list.push_back(text);
}
} // namespace

// Lists IPv4 and IPv6 addresses in the resolver's order and skips other families. An empty name
// and a failed lookup both give an empty list.
std::vector<std::string> GetAddressByName(const std::string& name)
{
    std::vector<std::string> result;
    if (name.empty())
        return result;
    struct addrinfo* list = nullptr;
    if (Kivo_GetAddressInfo(name.c_str(), nullptr, nullptr, &list) != 0)
        return result;
    for (struct addrinfo* ai = list; ai != nullptr; ai = ai->ai_next)
    {
        char text[64];
        if (ai->ai_family == AF_INET && ai->ai_addr != nullptr)
        {
            // The address is stored in network byte order, so reading it byte by byte gives the
            // right sequence on any processor.
            const unsigned char* b =
                reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr);
            snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
            AddOnce(result, text);
        }
        else if (ai->ai_family == AF_INET6 && ai->ai_addr != nullptr)
        {
            const unsigned char* b = reinterpret_cast<const sockaddr_in6*>(ai->ai_addr)->sin6_addr.s6_addr;
            // Writes all eight groups in full, without the "::" short form: always 39 characters,
            // which fit the buffer.
            snprintf(text, sizeof text,
                     "%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x", b[0], b[1], b[2],
                     b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
            AddOnce(result, text);
        }
    }
    Kivo_FreeAddressInfo(list);
    return result;
}

std::string DVRTypeToString(int type)
{
    struct Range
    {
        int first;
        int last;
        const char* text;
    };
    // Both ends are inclusive and no ranges overlap, so their order does not affect the result. A
    // number in a gap, such as 35, gives "Unknown".
    static const Range ranges[] = {
        {1, 10, "Digital video recorder"},
        {11, 20, "Video encoder"},
        {21, 32, "Hybrid digital video recorder"},
        {40, 42, "Network camera"},
        {50, 50, "Network speed dome"},
        {60, 68, "Network video recorder"},
        {71, 74, "Video decoder"},
        {76, 77, "Matrix decoder"},
        {81, 88, "Embedded network video recorder"},
        {90, 92, "Hybrid network video recorder"},
        {95, 98, "Mobile video recorder"},
        {100, 102, "Video analysis server"},
        {105, 115, "Encode and decode server"},
        {120, 120, "Stream transcoder"},
        {181, 183, "Access camera"},
        {185, 191, "Thermal network camera"},
        {194, 201, "Network video recorder"},
        {202, 202, "PC-based network video recorder"},
        {204, 205, "Access control camera"},
        {2001, 2001, "Network video decoder"},
        {2201, 2201, "Full-featured network video recorder"},
    };
    for (const Range& r : ranges)
    {
        if (type >= r.first && type <= r.last)
            return r.text;
    }
    return "Unknown";
}

uint64_t GetProcessPagefileUsage()
{
    return 0;
}

} // namespace Corvane
