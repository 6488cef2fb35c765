/*
 * Simulates a site of network devices in memory: one Engine object loads a site description from
 * JSON and answers logins, configuration reads and writes, and state queries from it. Load builds
 * a shared DeviceState per device and indexes it by serial and by address and port; Login turns an
 * endpoint into an ID, which Resolve maps back to the device. The tables are guarded by m_mutex,
 * the journal by m_journalMutex, and link reports pass through a queue to one delivery thread. The
 * OrbNetSim functions at the end are the control side, through which a test loads sites, injects
 * faults and latency, and reads back what was called and written.
 */
#include "platform/orbnet/SimEngine.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "platform/orbnet/OrbNetSimPTZ.h"
#include "platform/orbnet/SimFishEye.h"

#include "platform/orbnet/OrbNetState.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace OrbNetInternal {
namespace {

// Bounds the journal and the write list separately, so a long run cannot grow either without
// limit; the oldest entry is dropped first.
const size_t kJournalCap = 200000;

// Takes the directory from the link to the running executable, so the result does not depend on
// the working directory. Falls back to "." when the link cannot be read.
std::string ProgramDir()
{
    char buf[4096];
    // readlink adds no terminator, so one byte is held back for the one written below: at most
    // 4095 bytes are read and buf[n] stays inside the array.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = '\0';
    std::string path(buf);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A bare file name has no slash and gives "."; "site/SimSite.json" gives "site".
std::string DirOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Gate for the fields SetConfig passes to mktime, which would otherwise quietly roll values such
// as month 13 over into the next year.
bool ValidTime(const ORBNET_TIME& t)
{
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays, and && stops at the first failure, so month 0
    // or 13 never reaches the table.
    return t.dwYear >= 1970 && t.dwYear <= 2100 && t.dwMonth >= 1 && t.dwMonth <= 12 && t.dwDay >= 1 &&
           t.dwDay <= static_cast<uint32_t>(kDays[t.dwMonth - 1]) && t.dwHour < 24 && t.dwMinute < 60 &&
           t.dwSecond < 60;
}

} // namespace

Engine& Engine::Instance()
{
    // Built on first use; the language makes this initialisation run once even when several
    // threads arrive together.
    static Engine engine;
    return engine;
}

// The delivery thread must be finished before its members go, and destroying a std::thread that is
// still joinable ends the process.
Engine::~Engine()
{
    Stop();
}

// Replaces the whole site. Both parse steps come before the engine's tables are touched, so a
// refused text leaves the current devices and logins in place. On success existing logins, faults,
// latencies, journal and recorded writes are dropped.
bool Engine::Load(const std::string& json, const std::string& baseDir, std::string* error)
{
    SimSite site;
    if (!ParseSite(json, baseDir, &site, error))
        return false;
    // The site's stream profiles (live video), taken with the site.
    if (!LoadStreamProfiles(json, error))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_site = std::move(site);
    m_devices.clear();
    m_bySerial.clear();
    m_byEndpoint.clear();
    // Old IDs stop resolving here, but m_nextLogin is left alone, so logins to the new site
    // continue the numbering instead of repeating IDs from the old one.
    m_logins.clear();
    for (auto& d : m_site.devices) {
        auto state = std::make_shared<DeviceState>();
        state->desc = d;
        // The model supplies the starting set; SetAbilityRefusal edits the set held in the device
        // state later.
        state->abilityRefusals = d.modelData->abilityRefusals;
        m_bySerial[d.serial] = state;
        // One key per address, so a device with two addresses can be reached through either and
        // both lead to the same state. If two devices claim the same address and port, the later
        // one in the site takes the key.
        for (const auto& a : d.addresses)
            m_byEndpoint[CanonicalAddress(a) + ":" + std::to_string(d.port)] = state;
        m_devices.push_back(state);
    }
    m_site.devices.clear();   // the device states own the descriptions now
    m_faults.clear();
    m_latency.clear();
    m_loaded = true;
    {
        // The lock order is m_mutex first, then m_journalMutex. Code that needs both must keep to
        // it, or two threads can wait for each other.
        std::lock_guard<std::mutex> jl(m_journalMutex);
        m_journal.clear();
        m_writes.clear();
    }
    // From here to the return m_mutex is still held and is not recursive, so nothing called here
    // may go through an Engine method that locks it.
    SetSiteNames(m_site.names);
    InstallNameResolver();
    LoadAlarmScripts(json);
    OrbNetSim::ResetPTZ();
    LoadPTZChannels(json);
    LoadFishEye(json);
    return true;
}

bool Engine::Loaded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loaded;
}

// Tries in order the site already loaded, the default site file, and an empty site. Success with
// the empty site also sets m_loaded, so the file is not tried again on the next call.
bool Engine::EnsureLoaded()
{
    if (Loaded())
        return true;
    std::string error;
    // Needed only to tell a missing file from a refused one below; LoadDefaultSite works out the
    // same path itself.
    const std::string path = OrbNetSim::DefaultSitePath();
    if (OrbNetSim::LoadDefaultSite(&error))
        return true;
    Log(1, "site not loaded: " + error);
    // A site file that is there but refused is a mistake to show at once:
    // the library log is not configured yet at initialisation.
    if (::access(path.c_str(), F_OK) == 0)
        std::fprintf(stderr, "orbnet: %s; serving an empty site\n", error.c_str());
    // An empty site: every login fails with 7, the library still works.
    return Load("{}", "", nullptr);
}

// Decides what a call suffers before it does its work: the return value says whether it must fail,
// with *error set only in that case. A latency applies to failing and succeeding calls alike.
bool Engine::Inject(const char* call, const std::string& serial, uint32_t command, uint32_t* error)
{
    int delay = 0;
    bool fail = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An entry for this call wins over the one under the empty name, which serves as the
        // default. With 50 ms under "" and 200 ms for one call, that call waits 200 ms and the
        // others 50.
        auto it = m_latency.find(call);
        if (it != m_latency.end())
            delay = it->second;
        else if ((it = m_latency.find("")) != m_latency.end())
            delay = it->second;
        // The first rule that matches decides and ends the search, so the order in which rules
        // were added matters.
        for (auto f = m_faults.begin(); f != m_faults.end(); ++f) {
            // An empty serial in a rule matches any device, and command 0 matches any command.
            if (f->call != call || (!f->serial.empty() && f->serial != serial) ||
                (f->command != 0 && f->command != command))
                continue;
            // A skipped call uses up one skip and passes, without consulting later rules. With
            // skip 2 and remaining 1, calls one and two pass, the third fails and the rule is
            // removed.
            if (f->skip > 0) {
                --f->skip;
                break;
            }
            *error = f->error;
            fail = true;
            // A negative count is never decremented, so such a rule fails matching calls until the
            // faults are cleared. The erase invalidates f, which is why the error was copied out
            // first and the loop is left right after.
            if (f->remaining > 0 && --f->remaining == 0)
                m_faults.erase(f);
            break;
        }
    }
    // Slept after the lock is released, so one slow call does not hold up calls to other devices.
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return fail;
}

void Engine::Record(const OrbNetSim::JournalEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_journalMutex);
    if (m_journal.size() >= kJournalCap)
        m_journal.pop_front();
    m_journal.push_back(entry);
}

// Works in two locked phases with the connect delay between them: find the endpoint, sleep, then
// check again and create the login. Returns the new ID, or -1 with *error set. *serial is filled
// as soon as an online device is found, so it is available even when the password is then refused.
int Engine::Login(const std::string& address, uint16_t port, const std::string& user, const std::string& password,
                  ORBNET_DEVICEINFO_V30* info, uint32_t* error, std::string* serial)
{
    int delay = 0;
    std::shared_ptr<DeviceState> dev;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_byEndpoint.find(CanonicalAddress(address) + ":" + std::to_string(port));
        // Unknown and offline endpoints look the same to the caller: both wait and then fail to
        // connect. The wait is the shorter of the site's offline time and the configured connect
        // timeout, so 3000 and 2000 give 2000 ms.
        if (it == m_byEndpoint.end() || !it->second->desc.online) {
            delay = std::min<int>(m_site.offlineConnectMs, static_cast<int>(ConnectTimeMs()));
        } else {
            dev = it->second;
            delay = dev->desc.loginDelayMs;
            *serial = dev->desc.serial;
        }
    }
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    std::lock_guard<std::mutex> lock(m_mutex);
    // During the sleep the device may have gone offline or the site been reloaded. A reload can
    // bring the same serial with a new state object, so the pointer is compared as well as the
    // serial; dev keeps the old object alive until then.
    if (!dev || !dev->desc.online || m_bySerial.count(dev->desc.serial) == 0 ||
        m_bySerial[dev->desc.serial] != dev) {
        *error = ORBNET_NETWORK_FAIL_CONNECT;
        return -1;
    }
    const SimDevice& d = dev->desc;
    // A device that was never activated has no account to log in with.
    if (!d.activated || user != d.user || password != d.password) {
        *error = ORBNET_PASSWORD_ERROR;
        return -1;
    }
    // IDs are not reused while the process runs, so a stale ID in a
    // queued report can never name a newer login.
    if (m_nextLogin == INT_MAX)
        m_nextLogin = 0;
    // IDs start over only after the counter reaches INT_MAX; the loop then steps past those that
    // still belong to an open login.
    int id = m_nextLogin++;
    while (m_logins.count(id))
        id = m_nextLogin++;
    // The entry shares ownership of the device state, so the state lives at least as long as the
    // login.
    m_logins[id] = LoginEntry{dev, user};
    if (info) {
        std::memset(info, 0, sizeof *info);
        // Copies at most 48 bytes; a shorter serial is followed by the zeros from the memset.
        std::memcpy(info->sSerialNumber, d.serial.data(), std::min<size_t>(d.serial.size(), 48));
        // The counts are narrowed to one byte each, as the fields of this structure demand.
        info->byChanNum = static_cast<uint8_t>(d.analog.size());
        info->byStartChan = static_cast<uint8_t>(d.startChannel);
        info->byIPChanNum = static_cast<uint8_t>(d.ip.size());
        info->byZeroChanNum = static_cast<uint8_t>(d.zeroCount);
        info->bySupport = d.supportByte;
        info->wDevType = d.typeCode;
    }
    return id;
}

// False for an ID that is unknown or already logged out, so a second logout of the same ID fails.
bool Engine::Logout(int loginId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logins.erase(loginId) > 0;
}

// Turns a login ID into the device it belongs to. An unknown ID and an offline device give
// different errors, and requireOnline lets calls that need no link skip the second check.
bool Engine::Resolve(int loginId, CallContext* ctx, uint32_t* error, bool requireOnline)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_logins.find(loginId);
    if (it == m_logins.end()) {
        *error = ORBNET_USERNOTEXIST;
        return false;
    }
    // Filled before the online check, so after a connect failure ctx still names the device and
    // login.
    ctx->device = it->second.device;
    ctx->loginId = loginId;
    if (requireOnline && !ctx->device->desc.online) {
        *error = ORBNET_NETWORK_FAIL_CONNECT;
        return false;
    }
    return true;
}

// The caller must hold m_mutex and may use the result only while holding it, since it points into
// m_site and a reload replaces that. *serverFound lets the caller tell a missing server from a
// device the server does not list.
const SimIpServerEntry* Engine::ServerEntry(const std::string& server, uint16_t port, const std::string& name,
                                            const std::string& serial, bool* serverFound)
{
    const SimIpServer* srv = nullptr;
    const std::string canonical = CanonicalAddress(server);
    // No early exit: if two servers share an address and port, the last one is used.
    for (const auto& s : m_site.ipServers)
        if (CanonicalAddress(s.address) == canonical && s.port == port)
            srv = &s;
    *serverFound = srv != nullptr;
    // Exactly one of name and serial must be given; both or neither makes the two sides equal and
    // finds nothing.
    if (!srv || name.empty() == serial.empty())
        return nullptr;
    for (const auto& e : srv->entries) {
        // Lookup by serial works only for entries that permit it through bySerial; lookup by name
        // ignores that flag.
        bool match = serial.empty() ? (!e.name.empty() && e.name == name) : (e.bySerial && e.serial == serial);
        if (match)
            return m_bySerial.count(e.serial) ? &e : nullptr;
    }
    return nullptr;
}

// The checks run from the outside in: server unreachable, then bad arguments, then unknown device.
// A wrong name and serial pair sent to a missing server is therefore reported as a connect
// failure.
bool Engine::ResolveByServer(const std::string& server, uint16_t port, const std::string& name,
                             const std::string& serial, std::string* address, uint16_t* devicePort,
                             uint32_t* error, std::string* foundSerial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool serverFound = false;
    const SimIpServerEntry* e = ServerEntry(server, port, name, serial, &serverFound);
    if (!serverFound) {
        *error = ORBNET_NETWORK_FAIL_CONNECT;
        return false;
    }
    if (name.empty() == serial.empty()) {
        *error = ORBNET_PARAMETER_ERROR;
        return false;
    }
    if (!e) {
        // The server answers, but does not know the device.
        *error = ORBNET_OPERATION_FAILED;
        return false;
    }
    // ServerEntry returns an entry only if its serial is in m_bySerial, so the index operator
    // finds a device here and does not insert an empty one. The first listed address is the one
    // handed out.
    const SimDevice& d = m_bySerial[e->serial]->desc;
    *address = d.addresses.front();
    *devicePort = d.port;
    *foundSerial = e->serial;
    return true;
}

// Needs no login and ignores the online state; an empty string means no device has this endpoint.
std::string Engine::SerialAt(const std::string& address, uint16_t port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_byEndpoint.find(CanonicalAddress(address) + ":" + std::to_string(port));
    return it == m_byEndpoint.end() ? std::string() : it->second->desc.serial;
}

// Collapses all the failures of ServerEntry into an empty string, for callers that only want the
// serial.
std::string Engine::SerialAtServer(const std::string& server, uint16_t port, const std::string& name,
                                   const std::string& serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool serverFound = false;
    const SimIpServerEntry* e = ServerEntry(server, port, name, serial, &serverFound);
    return e ? e->serial : std::string();
}

// Checks command, buffer and channel in that order, then copies the record from dev.store,
// building it on first read. It takes no lock, and even a read can add to the store, so callers
// must keep other threads off the device meanwhile.
bool Engine::GetConfig(DeviceState& dev, uint32_t command, int channel, void* out, uint32_t size,
                       uint32_t* returned, uint32_t* error)
{
    uint32_t recSize = RecordSize(command);
    if (recSize == 0 || !IsGetCommand(command) ||
        std::find(dev.desc.unsupported.begin(), dev.desc.unsupported.end(), command) != dev.desc.unsupported.end()) {
        *error = ORBNET_NOSUPPORT;
        return false;
    }
    if (out == nullptr) {
        *error = ORBNET_PARAMETER_ERROR;
        return false;
    }
    if (size < recSize) {
        *error = ORBNET_INSUFFICIENT_BUFFER;
        return false;
    }
    if (size > recSize) {
        // A buffer of another size is not this record.
        *error = ORBNET_PARAMETER_ERROR;
        return false;
    }
    // These reads name their record by a preset size word, as the device
    // expects.
    if (command == 1067 || command == 1134 || command == 6001 || command == 6201) {
        // Copied rather than read through a cast, because the caller's buffer need not be aligned
        // for a 32-bit word.
        uint32_t word = 0;
        std::memcpy(&word, out, 4);
        if (word != recSize) {
            *error = ORBNET_PARAMETER_ERROR;
            return false;
        }
    }
    const SimDevice& d = dev.desc;
    // Part of the store key. SetConfig derives it the same way; if the two differed, a written
    // record would not be found again.
    int64_t key = channel;
    switch (ScopeOf(command)) {
    case Scope::Device:
        key = -1;   // 0 and 0xFFFFFFFF both mean the whole device
        break;
    case Scope::Channel: {
        // Zero-based positions in the analog and IP lists. With a start channel of 1 and four
        // analog channels, channels 1 to 4 give 0 to 3, and channel 5 is valid only if it falls in
        // the IP range.
        int a = channel - d.startChannel;
        int i = channel - d.IpStart();
        if (!(a >= 0 && a < static_cast<int>(d.analog.size())) && !(i >= 0 && i < static_cast<int>(d.ip.size()))) {
            *error = ORBNET_CHANNEL_ERROR;
            return false;
        }
        break;
    }
    case Scope::ZeroChannel:
        if (d.zeroCount == 0) {
            *error = ORBNET_NOSUPPORT;
            return false;
        }
        if (channel < 1 || channel > d.zeroCount) {
            *error = ORBNET_CHANNEL_ERROR;
            return false;
        }
        break;
    case Scope::AlarmIn: {
        bool present = false;
        // Numbers 0 to 31 are matched against the inputs listed for the device, which may have
        // gaps. From 32 on they count through the IP inputs: 35 is index 3 and needs at least four
        // of them.
        if (channel >= 0 && channel < 32) {
            for (const auto& a : d.alarmInputs)
                present = present || a.number == channel;
        } else {
            present = channel >= 32 && channel - 32 < static_cast<int>(d.ipAlarmInputs.size());
        }
        if (!present) {
            *error = ORBNET_CHANNEL_ERROR;
            return false;
        }
        break;
    }
    case Scope::AlarmOut:
        if (channel < 0 || channel >= d.alarmOutputs) {
            *error = ORBNET_CHANNEL_ERROR;
            return false;
        }
        break;
    case Scope::Any:
        // In this scope other commands take any channel; this one follows the same rules as the
        // zero channel scope.
        if (command == 1102) {
            if (d.zeroCount == 0) {
                *error = ORBNET_NOSUPPORT;
                return false;
            }
            if (channel < 1 || channel > d.zeroCount) {
                *error = ORBNET_CHANNEL_ERROR;
                return false;
            }
        }
        break;
    }
    auto k = std::make_pair(command, key);
    auto it = dev.store.find(k);
    if (it == dev.store.end()) {
        std::vector<uint8_t> rec;
        // The generated record is the base; the site's own records for this command are laid over
        // it, in order, so a later one wins where they overlap.
        SynthesiseRecord(dev, command, channel, &rec);
        for (const auto& o : d.records) {
            // A record for the whole device may be given in the site with channel -1 or 0;
            // otherwise the channel must match exactly.
            if (o.command != command || (key != -1 && o.channel != channel) || (key == -1 && o.channel != -1 && o.channel != 0))
                continue;
            // Two hex digits make one byte: "0A1F" sets rec[0] to 0x0A and rec[1] to 0x1F. An odd
            // last digit and digits beyond the record's length are ignored.
            for (size_t i = 0; i + 1 < o.hex.size() && i / 2 < rec.size(); i += 2)
                rec[i / 2] = static_cast<uint8_t>(std::stoul(o.hex.substr(i, 2), nullptr, 16));
            // Single bytes are applied after the hex text, so they override it at the same offset.
            for (const auto& b : o.bytes)
                rec[b.first] = b.second;
        }
        // Kept from now on: later reads return these same bytes until SetConfig overwrites them or
        // InvalidateDerived drops them.
        it = dev.store.emplace(k, std::move(rec)).first;
    }
    std::memcpy(out, it->second.data(), recSize);
    if (returned)
        *returned = recSize;
    return true;
}

// Stores a record under its read command, so the next GetConfig returns exactly the bytes written.
// Setting the time and write-only commands are handled apart, as neither leaves a record to read
// back. Like GetConfig it does not take m_mutex.
bool Engine::SetConfig(DeviceState& dev, uint32_t command, int channel, const void* in, uint32_t size,
                       uint32_t* error)
{
    uint32_t recSize = RecordSize(command);
    if (recSize == 0 || !IsSetCommand(command)) {
        *error = ORBNET_NOSUPPORT;
        return false;
    }
    // The device's list of unsupported commands is matched by read command here, so listing a read
    // also refuses the matching write.
    uint32_t readCmd = ReadCommandOf(command);
    if (std::find(dev.desc.unsupported.begin(), dev.desc.unsupported.end(), readCmd) != dev.desc.unsupported.end()) {
        *error = ORBNET_NOSUPPORT;
        return false;
    }
    if (in == nullptr || size != recSize) {
        *error = ORBNET_PARAMETER_ERROR;
        return false;
    }
    if (command == ORBNET_SET_TIMECFG) {
        ORBNET_TIME t;
        std::memcpy(&t, in, sizeof t);
        if (!ValidTime(t)) {
            *error = ORBNET_PARAMETER_ERROR;
            return false;
        }
        std::tm tmDev{};
        tmDev.tm_year = static_cast<int>(t.dwYear) - 1900;
        tmDev.tm_mon = static_cast<int>(t.dwMonth) - 1;
        tmDev.tm_mday = static_cast<int>(t.dwDay);
        tmDev.tm_hour = static_cast<int>(t.dwHour);
        tmDev.tm_min = static_cast<int>(t.dwMinute);
        tmDev.tm_sec = static_cast<int>(t.dwSecond);
        // Lets mktime work out whether daylight saving applies on that date.
        tmDev.tm_isdst = -1;
        // Only the distance to the host clock is kept, so the device clock goes on running.
        // Setting a time one hour ahead of the host stores 3600, which GetDeviceClock adds to the
        // current time.
        dev.clockOffset = static_cast<int64_t>(std::mktime(&tmDev)) - static_cast<int64_t>(std::time(nullptr));
        return true;
    }
    if (IsWriteOnly(command)) {
        RecordWrite(dev, command, channel, in, recSize);
        return true;   // taken by the device; nothing to read back
    }
    // Validate the address as a read would, then store every byte.
    std::vector<uint8_t> probe(recSize);
    // Some reads demand their own size in the first word; without it the probe would be refused
    // and the write with it.
    if (recSize >= 4)
        std::memcpy(probe.data(), &recSize, 4);
    uint32_t returned = 0;
    // The data read is thrown away. What counts is the channel check and its error code, which
    // pass straight to the caller.
    if (!GetConfig(dev, readCmd, channel, probe.data(), recSize, &returned, error))
        return false;
    int64_t key = ScopeOf(readCmd) == Scope::Device ? -1 : channel;
    const uint8_t* bytes = static_cast<const uint8_t*>(in);
    dev.store[std::make_pair(readCmd, key)].assign(bytes, bytes + recSize);
    RecordWrite(dev, command, channel, in, recSize);
    return true;
}

// Builds the state afresh from the description on each call, so changes by SetOnline's siblings
// such as SetIpOnline and SetCounts show at once.
bool Engine::WorkState(DeviceState& dev, ORBNET_WORKSTATE_V30* out)
{
    const SimDevice& d = dev.desc;
    std::memset(out, 0, sizeof *out);
    // The loop stops after 33 disks, the limit it keeps for the output array.
    for (size_t i = 0; i < d.disks.size() && i < 33; ++i) {
        out->struHardDiskStatic[i].dwVolume = d.disks[i].capacityMB;
        out->struHardDiskStatic[i].dwFreeSpace = d.disks[i].freeMB;
        out->struHardDiskStatic[i].dwHardDiskStatic = d.disks[i].state;
    }
    auto fill = [&](const SimChannel& ch, int number, bool ip) {
        // Analog and IP channels share one array, placed by channel number less the start channel:
        // with start 1, channel 33 lands at index 32. Channels outside the 64 places are left out.
        int e = number - d.startChannel;
        if (e < 0 || e >= 64)
            return;
        ORBNET_CHANNELSTATE_V30& s = out->struChanStatic[e];
        s.byRecordStatic = ch.recording ? 1 : 0;
        // The sense is inverted: 0 stands for a channel that is online, 1 for one that is not.
        s.bySignalStatic = ch.online ? 0 : 1;
        s.dwBitRate = ch.online ? 2048 * 1024 : 0;
        s.dwLinkNum = 0;
        s.dwIPLinkNum = ip && ch.online ? 1 : 0;
    };
    for (size_t i = 0; i < d.analog.size(); ++i)
        fill(d.analog[i], d.startChannel + static_cast<int>(i), false);
    for (size_t i = 0; i < d.ip.size(); ++i)
        fill(d.ip[i], d.IpStart() + static_cast<int>(i), true);
    return true;
}

bool Engine::ChannelInfo(DeviceState& dev, int channel, std::string* name, bool* online)
{
    const SimDevice& d = dev.desc;
    // The same mapping as in GetConfig, trying the analog range first. When neither range fits,
    // the outputs are left untouched.
    int a = channel - d.startChannel;
    int i = channel - d.IpStart();
    const SimChannel* ch = nullptr;
    if (a >= 0 && a < static_cast<int>(d.analog.size()))
        ch = &d.analog[static_cast<size_t>(a)];
    else if (i >= 0 && i < static_cast<int>(d.ip.size()))
        ch = &d.ip[static_cast<size_t>(i)];
    if (!ch)
        return false;
    // The name the device shows is the one in its picture configuration.
    auto it = dev.store.find(std::make_pair(1002u, static_cast<int64_t>(channel)));
    // The record exists only once it has been read or written through the configuration calls;
    // before that the name from the site is used.
    if (it != dev.store.end()) {
        // The name starts at byte 4 and takes at most 32 bytes. strnlen stops there, so a name
        // that fills the field needs no terminator.
        const char* p = reinterpret_cast<const char*>(it->second.data() + 4);
        *name = Gb2312ToUtf8(std::string(p, strnlen(p, 32)));
    } else {
        *name = ch->name;
    }
    *online = ch->online;
    return true;
}

// ---- Exception callback ---------------------------------------------------

void Engine::SetExceptionCallback(ORBNET_EXCEPTION_CALLBACK cb, void* user)
{
    // Held while a callback runs, so after this returns no call of the
    // previous callback is in progress (unless called from inside it).
    std::lock_guard<std::recursive_mutex> lock(m_cbMutex);
    // Changed together under the lock, so a report is never delivered to one callback with the
    // user pointer of another. The mutex is recursive, which lets a callback replace itself.
    m_cb = cb;
    m_cbUser = user;
}

// Queues a report and returns without waiting for its delivery. The thread is started by the first
// report, so a program that gets none never has it.
void Engine::PostException(uint32_t type, int loginId, int handle)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!m_threadRunning) {
        // A thread that left its loop has nothing more to do; the thread
        // object is only touched under this lock, also by Stop.
        if (m_thread.joinable())
            m_thread.join();
        m_threadRunning = true;
        m_thread = std::thread(&Engine::ExceptionThread, this);
    }
    m_queue.push_back(Report{type, loginId, handle});
    m_queueCv.notify_all();
}

// Delivers reports one at a time, in the order they were posted. A stop is checked before the
// queue, so reports still waiting are not delivered.
void Engine::ExceptionThread()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_queueCv.wait(lock, [this] { return m_stopThread || !m_queue.empty(); });
        if (m_stopThread) {
            m_threadRunning = false;
            m_queueCv.notify_all();
            return;
        }
        Report r = m_queue.front();
        m_queue.pop_front();
        // Covers the gap between taking a report off the queue and the end of its callback;
        // without it WaitIdle would see an empty queue and return too early.
        ++m_delivering;
        // The callback runs without the queue lock, so it can post further reports itself without
        // blocking.
        lock.unlock();
        {
            std::lock_guard<std::recursive_mutex> cb(m_cbMutex);
            if (m_cb)
                m_cb(r.type, r.loginId, r.handle, m_cbUser);
        }
        lock.lock();
        --m_delivering;
        m_queueCv.notify_all();
    }
}

// True once nothing is queued or being delivered, false on timeout. Called from inside a callback
// it can only time out, since that callback still counts as a delivery.
bool Engine::WaitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    return m_queueCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_queue.empty() && m_delivering == 0; });
}

// Ends the delivery thread and drops pending reports, then clears the flag so a later
// PostException can start again. May be called when no thread ever ran.
void Engine::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stopThread = true;
        m_queue.clear();
        m_queueCv.notify_all();
        // Moved out under the lock, so two callers stopping at once cannot both join it, and the
        // join can happen with the lock free for the thread to finish.
        thread = std::move(m_thread);
    }
    // Stopped from inside a callback: this thread goes on delivering.
    const bool self = thread.joinable() && thread.get_id() == std::this_thread::get_id();
    // A thread cannot join itself. It is detached instead, and m_threadRunning stays true, so
    // PostException goes on using it and starts no second one; a later Stop from another thread
    // waits for that flag.
    if (self)
        thread.detach();
    else if (thread.joinable())
        thread.join();
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // A thread started while the old one was joined sees the stop as well;
    // reports posted meanwhile went with the library.
    if (!self)
        m_queueCv.wait(lock, [this] { return !m_threadRunning; });
    m_queue.clear();
    // Must come after the wait above, or a thread that had not yet seen the flag would go on
    // running.
    m_stopThread = false;
}

// Forgets the logins without posting any report.
void Engine::DropLogins()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logins.clear();
}

// The caller must hold m_mutex. Devices are compared by object, not by serial.
std::vector<int> Engine::LoginsOf(const DeviceState* dev)
{
    std::vector<int> ids;
    for (const auto& l : m_logins)
        if (l.second.device.get() == dev)
            ids.push_back(l.first);
    return ids;
}

// ---- Test control -----------------------------------------------------------

std::shared_ptr<DeviceState> Engine::Find(const std::string& serial)
{
    // Callers hold m_mutex for the lookup and for any change they make to the device found.
    auto it = m_bySerial.find(serial);
    return it == m_bySerial.end() ? nullptr : it->second;
}

// Reports a broken link to each login of a device that goes from online to offline; repeating the
// same state reports nothing. The logins stay in the table, so their IDs work again when the
// device returns.
bool Engine::SetOnline(const std::string& serial, bool online)
{
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto dev = Find(serial);
        if (!dev)
            return false;
        bool was = dev->desc.online;
        dev->desc.online = online;
        if (was && !online)
            ids = LoginsOf(dev.get());
    }
    // Posted after m_mutex is released. The login ID is also passed as the handle.
    for (int id : ids)
        PostException(ORBNET_EXCEPTION_LINK_BROKEN, id, id);
    return true;
}

// Reports a broken link for every login but leaves the device online and its logins valid, as in a
// brief network drop.
bool Engine::BreakLinks(const std::string& serial)
{
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto dev = Find(serial);
        if (!dev)
            return false;
        ids = LoginsOf(dev.get());
    }
    // Live streams of the device end with the link.
    OrbNetSim::BreakLiveStreams(serial);
    for (int id : ids)
        PostException(ORBNET_EXCEPTION_LINK_BROKEN, id, id);
    return true;
}

// Drops device-wide records, hence the key of -1, so the next GetConfig builds them again from the
// changed description.
void Engine::InvalidateDerived(DeviceState& dev)
{
    // Records that mirror the channel layout follow it; everything the
    // client set on a channel stays.
    for (uint32_t c : {100u, 1100u, 1060u, 1062u})
        dev.store.erase(std::make_pair(c, static_cast<int64_t>(-1)));
}

bool Engine::SetCounts(const std::string& serial, int analog, int ip, int zero)
{
    // Refused before anything changes, so a bad count never leaves the device half resized. This
    // also rules out negative values ahead of the casts to size_t below.
    if (analog < 0 || analog > 64 || ip < 0 || ip > 64 || zero < 0 || zero > 16)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto dev = Find(serial);
    if (!dev)
        return false;
    SimDevice& d = dev->desc;
    auto resize = [](std::vector<SimChannel>& list, int n, const char* prefix) {
        size_t old = list.size();
        // Shrinking cuts from the end and growing keeps the existing channels. Only added ones are
        // named: going from 2 to 4 analog channels adds "Camera 03" and "Camera 04".
        list.resize(static_cast<size_t>(n));
        for (size_t i = old; i < list.size(); ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s %02zu", prefix, i + 1);
            list[i].name = buf;
        }
    };
    resize(d.analog, analog, "Camera");
    resize(d.ip, ip, "IPCamera");
    d.zeroCount = zero;
    InvalidateDerived(*dev);
    return true;
}

// The index is the zero-based place in the device's IP list, not a channel number.
bool Engine::SetIpOnline(const std::string& serial, int index, bool online)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto dev = Find(serial);
    if (!dev || index < 0 || index >= static_cast<int>(dev->desc.ip.size()))
        return false;
    dev->desc.ip[static_cast<size_t>(index)].online = online;
    InvalidateDerived(*dev);
    return true;
}

// An empty serial counts the logins of all devices; an unknown one gives 0.
int Engine::LiveLogins(const std::string& serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (serial.empty())
        return static_cast<int>(m_logins.size());
    auto dev = Find(serial);
    return dev ? static_cast<int>(LoginsOf(dev.get()).size()) : 0;
}

void Engine::AddFault(const Fault& f)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A count of 0 means no failures. It must not reach the list, because Inject only counts down
    // positive values and would fail calls without end.
    if (f.remaining != 0)
        m_faults.push_back(f);
}

// Zero or less removes the entry, after which the call falls back to the default kept under the
// empty name.
void Engine::SetLatency(const std::string& call, int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (ms <= 0)
        m_latency.erase(call);
    else
        m_latency[call] = ms;
}

void Engine::ClearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
    m_latency.clear();
}

// Returns a copy, so the caller can go through it while other threads keep recording.
std::vector<OrbNetSim::JournalEntry> Engine::Journal()
{
    std::lock_guard<std::mutex> lock(m_journalMutex);
    return std::vector<OrbNetSim::JournalEntry>(m_journal.begin(), m_journal.end());
}

void Engine::ClearJournal()
{
    std::lock_guard<std::mutex> lock(m_journalMutex);
    m_journal.clear();
    m_writes.clear();
}

std::vector<OrbNetSim::WrittenRecord> Engine::Writes()
{
    std::lock_guard<std::mutex> lock(m_journalMutex);
    return std::vector<OrbNetSim::WrittenRecord>(m_writes.begin(), m_writes.end());
}

// Takes only the journal lock, which may be acquired with m_mutex already held. The bytes are
// copied before locking to keep the locked part short.
void Engine::RecordWrite(const DeviceState& dev, uint32_t command, int channel, const void* bytes, uint32_t size)
{
    OrbNetSim::WrittenRecord w;
    w.serial = dev.desc.serial;
    w.command = command;
    w.channel = channel;
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    if (b)
        w.bytes.assign(b, b + size);
    std::lock_guard<std::mutex> lock(m_journalMutex);
    if (m_writes.size() >= kJournalCap)
        m_writes.pop_front();
    m_writes.push_back(std::move(w));
}

// Command 0 counts the call with any command. Only entries still in the journal count, so calls
// pushed out by the cap are missing from the result.
int Engine::CountCalls(const std::string& call, uint32_t command)
{
    std::lock_guard<std::mutex> lock(m_journalMutex);
    int n = 0;
    for (const auto& e : m_journal)
        if (e.call == call && (command == 0 || e.command == command))
            ++n;
    return n;
}

} // namespace OrbNetInternal

// ---- OrbNetSim -----------------------------------------------------------------

namespace OrbNetSim {

using OrbNetInternal::Engine;

bool LoadSite(const std::string& json, std::string* error, const std::string& baseDir)
{
    return Engine::Instance().Load(json, baseDir, error);
}

// Paths inside the site are resolved from the site file's own directory, which is passed on as the
// base. The reason is collected in a local, so error may be null.
bool LoadSiteFile(const std::string& path, std::string* error)
{
    std::string text, why;
    if (!OrbNetInternal::ReadBoundedFile(path, OrbNetInternal::kMaxSiteFileBytes, &text, &why)) {
        if (error)
            *error = "cannot read site file " + why;
        return false;
    }
    if (Engine::Instance().Load(text, OrbNetInternal::DirOf(path), &why))
        return true;
    if (error)
        *error = "site file " + path + ": " + why;
    return false;
}

// The environment variable takes precedence if set and not empty; otherwise the path is fixed
// relative to the executable.
std::string DefaultSitePath()
{
    const char* env = std::getenv("CORVANE_SIMSITE");
    if (env && *env)
        return env;
    return OrbNetInternal::ProgramDir() + "/site/SimSite.json";
}

bool LoadDefaultSite(std::string* error)
{
    return LoadSiteFile(DefaultSitePath(), error);
}

// The login ID comes first here but second in PostException. The ID is not checked, so reports for
// logins that do not exist can be raised too.
void RaiseException(int loginId, uint32_t type, int handle)
{
    Engine::Instance().PostException(type, loginId, handle);
}

bool WaitForCallbacks(int timeoutMs) { return Engine::Instance().WaitIdle(timeoutMs); }

bool SetDeviceOnline(const std::string& serial, bool online) { return Engine::Instance().SetOnline(serial, online); }
bool BreakLinks(const std::string& serial) { return Engine::Instance().BreakLinks(serial); }
bool SetChannelCounts(const std::string& serial, int analog, int ip, int zero)
{
    return Engine::Instance().SetCounts(serial, analog, ip, zero);
}
bool SetIpChannelOnline(const std::string& serial, int ipIndex, bool online)
{
    return Engine::Instance().SetIpOnline(serial, ipIndex, online);
}

// Error 0 lifts the refusal, including one that came from the device's model; any other value
// becomes the error for that ability type. A reload restores the model's set.
bool SetAbilityRefusal(const std::string& serial, uint32_t abilityType, uint32_t error)
{
    Engine& e = Engine::Instance();
    std::lock_guard<std::mutex> lock(e.Lock());
    auto dev = e.Find(serial);
    if (!dev)
        return false;
    if (error == 0)
        dev->abilityRefusals.erase(abilityType);
    else
        dev->abilityRefusals[abilityType] = error;
    return true;
}

// Zero removes the minimum for this ability type.
bool SetAbilityMinBuffer(const std::string& serial, uint32_t abilityType, uint32_t minBytes)
{
    Engine& e = Engine::Instance();
    std::lock_guard<std::mutex> lock(e.Lock());
    auto dev = e.Find(serial);
    if (!dev)
        return false;
    if (minBytes == 0)
        dev->abilityMinBuffer.erase(abilityType);
    else
        dev->abilityMinBuffer[abilityType] = minBytes;
    return true;
}

bool SetJpegSizes(const std::string& serial, const std::vector<int>& accepted, const std::vector<int>& advertised)
{
    Engine& e = Engine::Instance();
    std::lock_guard<std::mutex> lock(e.Lock());
    auto dev = e.Find(serial);
    if (!dev)
        return false;
    dev->desc.jpegAccepted = accepted;
    dev->desc.jpegAdvertised = advertised;
    // An empty list would fall back to the model's; keep "none" explicit.
    if (accepted.empty())
        dev->desc.jpegAccepted = {-1};
    if (advertised.empty())
        dev->desc.jpegAdvertised = {-1};
    return true;
}

// The host's time plus the offset stored by the last time setting, so the clock moves on between
// calls. False for an unknown serial or a null output.
bool GetDeviceClock(const std::string& serial, int64_t* secondsSinceEpoch)
{
    Engine& e = Engine::Instance();
    std::lock_guard<std::mutex> lock(e.Lock());
    auto dev = e.Find(serial);
    if (!dev || !secondsSinceEpoch)
        return false;
    *secondsSinceEpoch = static_cast<int64_t>(std::time(nullptr)) + dev->clockOffset;
    return true;
}

int LiveLoginCount(const std::string& serial) { return Engine::Instance().LiveLogins(serial); }

// Addresses are compared as plain text. The loop does not stop at the first match, so several
// servers entered under one address change together.
bool SetMediaServerOnline(const std::string& address, bool online)
{
    Engine& e = Engine::Instance();
    std::lock_guard<std::mutex> lock(e.Lock());
    bool found = false;
    for (auto& s : e.MediaServers())
        if (s.address == address) {
            s.online = online;
            found = true;
        }
    return found;
}

// Answers from the first server with this address. Each output may be null if the caller does not
// need it.
bool GetMediaServerPorts(const std::string& address, uint16_t* listenPort, uint16_t* poolLow, uint16_t* poolHigh,
                         uint16_t* mgmtPort)
{
    Engine& e = Engine::Instance();
    std::lock_guard<std::mutex> lock(e.Lock());
    for (const auto& s : e.MediaServers())
        if (s.address == address) {
            if (listenPort)
                *listenPort = s.listenPort;
            if (poolLow)
                *poolLow = s.poolLow;
            if (poolHigh)
                *poolHigh = s.poolHigh;
            if (mgmtPort)
                *mgmtPort = s.mgmtPort;
            return true;
        }
    return false;
}

// Makes the next matching calls fail with the given error: 3 fails three of them, a negative
// number fails them until ClearFaults, and 0 adds nothing.
void FailCall(const std::string& call, int times, uint32_t error, const std::string& serial, uint32_t command)
{
    OrbNetInternal::Fault f;
    f.call = call;
    f.remaining = times;
    f.error = error;
    f.serial = serial;
    f.command = command;
    Engine::Instance().AddFault(f);
}

// Lets the first skip matching calls through before failing, which reaches errors in the middle of
// a sequence.
void FailCallAfter(const std::string& call, int skip, int times, uint32_t error, const std::string& serial,
                   uint32_t command)
{
    OrbNetInternal::Fault f;
    f.call = call;
    f.remaining = times;
    f.error = error;
    f.serial = serial;
    f.command = command;
    f.skip = skip;
    Engine::Instance().AddFault(f);
}

void SetLatency(const std::string& call, int milliseconds) { Engine::Instance().SetLatency(call, milliseconds); }
void ClearFaults() { Engine::Instance().ClearFaults(); }
std::vector<JournalEntry> Journal() { return Engine::Instance().Journal(); }
void ClearJournal() { Engine::Instance().ClearJournal(); }
int CountCalls(const std::string& call, uint32_t command) { return Engine::Instance().CountCalls(call, command); }

} // namespace OrbNetSim
