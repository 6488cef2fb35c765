/*
 * Holds the library's reference count, per-thread last error, local configuration, connect time
 * and log, and exposes them through the C interface. The first ORBNET_Init starts the simulated
 * site, and the ORBNET_Cleanup matching the last Init stops live streams and then the site.
 * Exported calls here finish through Fail or Succeed, which set the calling thread's error; the
 * two error queries leave it as it is.
 */
#include "platform/orbnet/OrbNetState.h"

#include "platform/orbnet/OrbNetLog.h"
#include "platform/orbnet/SimEngine.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>

namespace OrbNetInternal {
namespace {

thread_local uint32_t t_lastError = ORBNET_NOERROR;

std::atomic<int> g_initCount{0};
std::atomic<uint32_t> g_connectTimeMs{5000};

// Guards g_localCfg, a structure copied as a whole; without it a reader could get a mix of old and
// new fields.
std::mutex g_cfgMutex;
ORBNET_SDKLOCAL_CFG g_localCfg{};

LogFile g_log("orbnet");

} // namespace

void SetLastError(uint32_t err) { t_lastError = err; }
uint32_t LastError() { return t_lastError; }

bool IsInitialised() { return g_initCount.load() > 0; }
uint32_t ConnectTimeMs() { return g_connectTimeMs.load(); }

void Log(int level, const std::string& line) { g_log.Write(level, line); }

// Returns string literals, so the caller never frees them and they stay valid. A code without an
// entry, such as 30, gives "Unknown error."
const char* ErrorText(int err)
{
    switch (err) {
    case 0: return "No error.";
    case 1: return "User name or password error.";
    case 2: return "No permission.";
    case 3: return "Library not initialised.";
    case 4: return "Channel number error.";
    case 5: return "Too many clients connected to the device.";
    case 6: return "Version mismatch.";
    case 7: return "Failed to connect to the device.";
    case 8: return "Failed to send to the device.";
    case 9: return "Failed to receive from the device.";
    case 10: return "Timed out receiving from the device.";
    case 11: return "Data error.";
    case 12: return "Call order error.";
    case 13: return "No permission.";
    case 14: return "Device command timed out.";
    case 15: return "Serial port error.";
    case 16: return "Alarm port error.";
    case 17: return "Parameter error.";
    case 18: return "Channel in error state.";
    case 19: return "No hard disk.";
    case 20: return "Hard disk number error.";
    case 21: return "Hard disk full.";
    case 22: return "Hard disk error.";
    case 23: return "Not supported by the device.";
    case 24: return "Device busy.";
    case 25: return "Modification failed.";
    case 26: return "Password format error.";
    case 27: return "Hard disk formatting.";
    case 28: return "Device out of memory.";
    case 29: return "Operation failed.";
    case 41: return "Out of memory.";
    case 43: return "Buffer too small.";
    case 46: return "Too many connections.";
    case 47: return "User ID not valid.";
    case 52: return "Too many users logged in.";
    case 76: return "Library exception.";
    case 77: return "Failed to write file.";
    default: return "Unknown error.";
    }
}

} // namespace OrbNetInternal

using namespace OrbNetInternal;

namespace OrbNetInternal {
// Site start-up and shut-down, in OrbNetSite.cpp.
bool SiteStart();
void SiteStop();
// Live streams, in SimLive.cpp.
void LiveStopAll();
}

extern "C" {

ORBNET_BOOL ORBNET_Init(void)
{
    // fetch_add returns the count before the call, so only the step from 0 to 1 starts the site; a
    // further Init just raises the count and needs its own Cleanup.
    if (g_initCount.fetch_add(1) == 0 && !SiteStart()) {
        // Takes the failed start's count back, so that IsInitialised does not stay true and a
        // later Init can try again.
        g_initCount.fetch_sub(1);
        return Fail(ORBNET_NOINIT);
    }
    Log(2, "ORBNET_Init");
    return Succeed();
}

ORBNET_BOOL ORBNET_Cleanup(void)
{
    int count = g_initCount.load();
    // Lowers the count without ever going below zero. A failed exchange reloads count, so the loop
    // retries with the current value; a plain fetch_sub would let a surplus Cleanup make it
    // negative.
    while (count > 0 && !g_initCount.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0)
        return Fail(ORBNET_NOINIT);
    // count still holds the value before the decrement. After two Inits the first Cleanup sees 2
    // and just returns; the second sees 1 and shuts down.
    if (count == 1) {
        Log(2, "ORBNET_Cleanup");
        // Streams end before SiteStop drops the logins. The count is already 0, so calls that
        // check IsInitialised from now on fail.
        LiveStopAll();
        SiteStop();
    }
    return Succeed();
}

ORBNET_BOOL ORBNET_GetSDKLocalConfig(ORBNET_SDKLOCAL_CFG* pCfg)
{
    if (pCfg == nullptr)
        return Fail(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(g_cfgMutex);
    *pCfg = g_localCfg;
    return Succeed();
}

ORBNET_BOOL ORBNET_SetSDKLocalConfig(const ORBNET_SDKLOCAL_CFG* pCfg)
{
    if (pCfg == nullptr)
        return Fail(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(g_cfgMutex);
    g_localCfg = *pCfg;
    return Succeed();
}

ORBNET_BOOL ORBNET_SetLogToFile(int nLogLevel, const char* strLogDir, ORBNET_BOOL /*bAutoDel*/)
{
    if (!g_log.Configure(nLogLevel, strLogDir ? strLogDir : ""))
        return Fail(ORBNET_PARAMETER_ERROR);
    return Succeed();
}

ORBNET_BOOL ORBNET_SetConnectTime(uint32_t dwWaitTime, uint32_t /*dwTryTimes*/)
{
    // A zero wait is refused and the previous value kept; the number of tries is ignored.
    if (dwWaitTime == 0)
        return Fail(ORBNET_PARAMETER_ERROR);
    g_connectTimeMs.store(dwWaitTime);
    return Succeed();
}

ORBNET_BOOL ORBNET_LoadAdditionalLib(int nKind, const char* pPath)
{
    OrbNetSim::JournalEntry entry;
    entry.call = "ORBNET_LoadAdditionalLib";
    entry.command = static_cast<uint32_t>(nKind);
    entry.args = std::string("path=") + (pPath ? pPath : "");
    struct stat st;
    // Nothing is loaded: the call succeeds when the path names an existing regular file. The null
    // test must stay first, as it keeps stat from getting a null path.
    entry.ok = pPath != nullptr && stat(pPath, &st) == 0 && S_ISREG(st.st_mode);
    entry.error = entry.ok ? ORBNET_NOERROR : ORBNET_PARAMETER_ERROR;
    Engine::Instance().Record(entry);
    return entry.ok ? Succeed() : Fail(ORBNET_PARAMETER_ERROR);
}

uint32_t ORBNET_GetLastError(void)
{
    return t_lastError;
}

const char* ORBNET_GetErrorMsg(int* pErrorNo)
{
    // A given number is only read, never written; null means the calling thread's last error.
    return ErrorText(pErrorNo ? *pErrorNo : static_cast<int>(t_lastError));
}

} // extern "C"
