// Module utilities: program directory, folder creation and deletion, text
// checks, alarm names of IP channels, name resolution, device-type texts.
#ifndef CORVANE_MODULE_PUBLIC_UTILITY_H
#define CORVANE_MODULE_PUBLIC_UTILITY_H

#include <stdint.h>

#include <string>
#include <vector>

struct tagORBNET_IPPARACFG_V31;
struct tagORBNET_IPPARACFG_V40;
struct tagORBNET_IPALARMININFO;

namespace Corvane
{

// The program directory, ending with "/"; computed once ("" while it cannot
// be determined).
const std::string& GetCurExeDir();

// Creates every missing folder of path: at each '/' or '\' the prefix before
// it. Nothing after the last separator is created, so a folder path must end
// with a separator; a file path gets its parent folders.
void MakeFullPathDir(const char* path);

// Deletes a file or a whole folder tree, depth first; true when it is gone.
// A symbolic link is removed itself, never followed.
bool DeleteDir(const char* path);

// "h:m:s" with one or two digits per field, h <= 23, m and s <= 59.
bool IsStrTimeValid(const char* text);

// Dotted IPv4 text to a host-order address (first number in the top byte).
// The empty text gives 0 and true.
bool checkIPStr(const char* text, uint32_t& address);

// "D<n><-<input>" / "D<n>-><output>" for an alarm input or output of an IP
// channel, n being the 1-based position of the IP channel whose IP device
// owns it; "" when none. The V31 form has 32 IP channels, the V40 form 64.
std::string GetIPAlarmInName(const tagORBNET_IPPARACFG_V31& ipParam, const tagORBNET_IPALARMININFO& alarm);
std::string GetIPAlarmOutName(const tagORBNET_IPPARACFG_V31& ipParam, const tagORBNET_IPALARMININFO& alarm);
std::string GetIPAlarmInName(const tagORBNET_IPPARACFG_V40* ipParam, const tagORBNET_IPALARMININFO& alarm);
std::string GetIPAlarmOutName(const tagORBNET_IPPARACFG_V40* ipParam, const tagORBNET_IPALARMININFO& alarm);
// PC-based recorders: the IP device number is the channel number (1 to 63).
std::string GetRecvaneIPAlarmInName(const tagORBNET_IPPARACFG_V40* ipParam, const tagORBNET_IPALARMININFO& alarm);
std::string GetRecvaneIPAlarmOutName(const tagORBNET_IPPARACFG_V40* ipParam, const tagORBNET_IPALARMININFO& alarm);

// Addresses of a host name, IPv4 dotted and IPv6 as eight groups of four hex
// digits; empty on failure.
std::vector<std::string> GetAddressByName(const std::string& name);

// Descriptive text of a device-type code; "Unknown" for codes not known.
std::string DVRTypeToString(int type);

// Process memory figure of the status sampler: always 0.
uint64_t GetProcessPagefileUsage();

} // namespace Corvane

#endif
