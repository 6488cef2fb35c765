// Control of the simulated site behind the device network library, for
// tests and benchmarks only. The client itself never includes this header.
//
// Devices are addressed by serial number. Every function is thread-safe.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETSIM_H
#define CORVANE_PLATFORM_ORBNET_ORBNETSIM_H

#include <cstdint>
#include <string>
#include <vector>

namespace OrbNetSim {

// ---- Site ---------------------------------------------------------------
// Replace the running site. Live logins are dropped without callbacks;
// injected faults, latencies and the journal are cleared. baseDir resolves
// relative file names in the site (capability documents).
bool LoadSite(const std::string& json, std::string* error = nullptr, const std::string& baseDir = "");
// Only a regular file of at most 16 MiB; the error names the file and the key.
bool LoadSiteFile(const std::string& path, std::string* error = nullptr);
// The site the library loads at ORBNET_Init: $CORVANE_SIMSITE when set,
// else "site/SimSite.json" beside the program.
std::string DefaultSitePath();
bool LoadDefaultSite(std::string* error = nullptr);
// Parses a site as LoadSite does without loading it (the fuzzing entry
// point); never throws, false with the error for a site LoadSite refuses.
bool CheckSite(const std::string& json, std::string* error = nullptr, const std::string& baseDir = "");

// ---- Names ----------------------------------------------------------------
// Host names resolve through the site's "names" first. Names the site does
// not define come from this hosts-format file when one is set (and are
// unknown when it does not list them), so that tests need not depend on the
// machine's /etc/hosts; empty returns to $CORVANE_SIMHOSTS, else the system.
void SetHostsFile(const std::string& path);

// A large site from the same loader: `devices` recorders with
// `channelsPerDevice` analog channels each (at most 64), addresses
// 10.<a>.<b>.<c> from baseAddress upwards, port 8000, user "admin",
// password "Admin12345", serials "GEN" + 9 digits.
struct GeneratorOptions {
    int devices = 500;
    int channelsPerDevice = 16;
    int alarmInputs = 4;
    std::string addressPrefix = "10.20";
};
std::string GenerateSiteJson(const GeneratorOptions& options);

// ---- Device state -------------------------------------------------------
// Offline: further logins fail with 7; every live login of the device gets
// a link-broken report (0x8000) through the exception callback, on a
// library thread. Online again: logins work as before.
bool SetDeviceOnline(const std::string& serial, bool online);
// Reports a link break for every live login without taking the device offline.
bool BreakLinks(const std::string& serial);
// Any exception report (e.g. 0x8001 voice talk broken) for a login, through
// the exception callback on a library thread.
void RaiseException(int loginId, uint32_t type, int handle = -1);
// Waits until every queued report was delivered (or dropped); false after
// the time-out. Lets tests wait on the library instead of sleeping.
bool WaitForCallbacks(int timeoutMs = 5000);
// New channel counts, reported from the next login (and in 1062 at once).
bool SetChannelCounts(const std::string& serial, int analog, int ip, int zero);
// Online state of an IP channel by its position (0-based) among IP channels.
bool SetIpChannelOnline(const std::string& serial, int ipIndex, bool online);
// Error number (e.g. 23) for ability type 9, so clients fall back to type 5;
// 0 answers again.
bool SetAbilityRefusal(const std::string& serial, uint32_t abilityType, uint32_t error);
// The device answers the ability type only when the buffer holds at least
// minBytes; below it the call fails with 43. 0 removes the threshold.
bool SetAbilityMinBuffer(const std::string& serial, uint32_t abilityType, uint32_t minBytes);
// Picture-size codes the device accepts for ORBNET_CaptureJPEGPicture, and
// the order in which its capture ability (1026) lists them.
bool SetJpegSizes(const std::string& serial, const std::vector<int>& accepted, const std::vector<int>& advertised);
// The device clock as set by command 119 (seconds since 1970, local time fields).
bool GetDeviceClock(const std::string& serial, int64_t* secondsSinceEpoch);
int LiveLoginCount(const std::string& serial = "");
// A stream media server by address: reachable or not (the management
// connection then fails), and its current ports.
bool SetMediaServerOnline(const std::string& address, bool online);
bool GetMediaServerPorts(const std::string& address, uint16_t* listenPort, uint16_t* poolLow, uint16_t* poolHigh,
                         uint16_t* mgmtPort = nullptr);

// ---- Faults ---------------------------------------------------------------
// The next `times` calls of `call` (e.g. "ORBNET_GetDVRConfig") fail with
// `error`; times < 0 fails them until ClearFaults. serial and command narrow
// it to one device or one command / ability type (0 = any); a login or an
// IP-server request counts for the device it would reach.
void FailCall(const std::string& call, int times, uint32_t error, const std::string& serial = "",
              uint32_t command = 0);
// The same, after `skip` matching calls that still succeed.
void FailCallAfter(const std::string& call, int skip, int times, uint32_t error, const std::string& serial = "",
                   uint32_t command = 0);
// Every call of `call` (empty: every call) waits this long first.
void SetLatency(const std::string& call, int milliseconds);
void ClearFaults();

// ---- Journal ---------------------------------------------------------------
struct JournalEntry {
    std::string call;     // e.g. "ORBNET_Login_V30"
    std::string serial;   // device the call reached, empty when none
    int loginId = -1;
    uint32_t command = 0; // command number or ability type, 0 when none
    int channel = 0;
    std::string args;     // the other arguments, "name=value" separated by ' '
    bool ok = false;
    uint32_t error = 0;   // error number when !ok
};
std::vector<JournalEntry> Journal();
void ClearJournal();
// Number of journal entries of `call` (and, when given, that command).
int CountCalls(const std::string& call, uint32_t command = 0);

// ---- Configuration store ------------------------------------------------
// Every record a configuration write stored (or a write-only command took),
// in call order; cleared with the journal.
struct WrittenRecord {
    std::string serial;
    uint32_t command = 0;          // the write command as sent
    int channel = 0;
    std::vector<uint8_t> bytes;
};
std::vector<WrittenRecord> Writes();
// What a read of `command` (a read command of ORBNET_GetDVRConfig) on that
// channel would answer now; false when the read would fail.
bool StoredRecord(const std::string& serial, uint32_t command, int channel, std::vector<uint8_t>* bytes);
// Whether the device was rebooted or reset through the library since the
// site was loaded.
int RebootCount(const std::string& serial);
int RestoreCount(const std::string& serial);

} // namespace OrbNetSim

#endif
