// The running simulator: the loaded site, device state, logins, injected
// faults, the call journal and the thread that delivers callbacks.
#ifndef CORVANE_PLATFORM_ORBNET_SIMENGINE_H
#define CORVANE_PLATFORM_ORBNET_SIMENGINE_H

#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/SimSite.h"
#include "platform/orbnet/SimVideo.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OrbNetInternal {

struct DeviceState {
    SimDevice desc;
    // Records by (read command, channel key); a set stores all its bytes.
    std::map<std::pair<uint32_t, int64_t>, std::vector<uint8_t>> store;
    int64_t clockOffset = 0;       // device clock minus host clock, seconds
    std::map<uint32_t, uint32_t> abilityRefusals;
    std::map<uint32_t, uint32_t> abilityMinBuffer;
    int reboots = 0;
    int restores = 0;

    const std::vector<int>& JpegAccepted() const
    {
        return desc.jpegAccepted.empty() ? desc.modelData->jpegAccepted : desc.jpegAccepted;
    }
    const std::vector<int>& JpegAdvertised() const
    {
        return desc.jpegAdvertised.empty() ? desc.modelData->jpegAdvertised : desc.jpegAdvertised;
    }
};

struct Fault {
    std::string call;
    int remaining = 0;             // < 0: until cleared
    uint32_t error = 0;
    std::string serial;
    uint32_t command = 0;
    int skip = 0;                  // matching calls that still pass first
};

// Result of looking up a login for a call.
struct CallContext {
    std::shared_ptr<DeviceState> device;
    int loginId = -1;
};

class Engine {
public:
    static Engine& Instance();

    // Site
    bool Load(const std::string& json, const std::string& baseDir, std::string* error);
    bool EnsureLoaded();           // loads the default site once if nothing is loaded
    bool Loaded();

    // Every call of the C interface starts here: latency, then an injected
    // fault (true: fail with *error). Serial/command narrow the fault.
    bool Inject(const char* call, const std::string& serial, uint32_t command, uint32_t* error);
    void Record(const OrbNetSim::JournalEntry& entry);

    // Logins
    int Login(const std::string& address, uint16_t port, const std::string& user, const std::string& password,
              ORBNET_DEVICEINFO_V30* info, uint32_t* error, std::string* serial);
    bool Logout(int loginId);
    // The device of a live login; error 47 when there is none, 7 when it is offline.
    bool Resolve(int loginId, CallContext* ctx, uint32_t* error, bool requireOnline = true);

    bool ResolveByServer(const std::string& server, uint16_t port, const std::string& name,
                         const std::string& serial, std::string* address, uint16_t* devicePort, uint32_t* error,
                         std::string* foundSerial);

    // The serial of the device a call would reach, so that a fault narrowed
    // to a device also hits calls made before any login: the device at an
    // address, or the one an IP server answers for. Empty when none.
    std::string SerialAt(const std::string& address, uint16_t port);
    std::string SerialAtServer(const std::string& server, uint16_t port, const std::string& name,
                               const std::string& serial);

    // Records (guarded by the engine lock)
    bool GetConfig(DeviceState& dev, uint32_t command, int channel, void* out, uint32_t size, uint32_t* returned,
                   uint32_t* error);
    bool SetConfig(DeviceState& dev, uint32_t command, int channel, const void* in, uint32_t size, uint32_t* error);
    bool WorkState(DeviceState& dev, ORBNET_WORKSTATE_V30* out);
    bool Ability(DeviceState& dev, uint32_t type, const std::string& request, std::vector<char>* answer,
                 uint32_t* error);
    // False when the device has no such analog or IP channel.
    bool ChannelInfo(DeviceState& dev, int channel, std::string* name, bool* online);

    std::mutex& Lock() { return m_mutex; }

    // Exception callback
    void SetExceptionCallback(ORBNET_EXCEPTION_CALLBACK cb, void* user);
    void PostException(uint32_t type, int loginId, int handle);
    bool WaitIdle(int timeoutMs);

    void Stop();                   // at ORBNET_Cleanup: no more callbacks
    void DropLogins();

    // Test control (OrbNetSim)
    std::shared_ptr<DeviceState> Find(const std::string& serial);
    bool SetOnline(const std::string& serial, bool online);
    bool BreakLinks(const std::string& serial);
    bool SetCounts(const std::string& serial, int analog, int ip, int zero);
    bool SetIpOnline(const std::string& serial, int index, bool online);
    int LiveLogins(const std::string& serial);
    void AddFault(const Fault& f);
    void SetLatency(const std::string& call, int ms);
    void ClearFaults();
    std::vector<OrbNetSim::JournalEntry> Journal();
    void ClearJournal();
    int CountCalls(const std::string& call, uint32_t command);
    std::vector<OrbNetSim::WrittenRecord> Writes();
    void RecordWrite(const DeviceState& dev, uint32_t command, int channel, const void* bytes, uint32_t size);

    // Media servers
    std::vector<SimMediaServer>& MediaServers() { return m_site.mediaServers; }

private:
    Engine() = default;
    ~Engine();
    void ExceptionThread();
    void InvalidateDerived(DeviceState& dev);
    std::vector<int> LoginsOf(const DeviceState* dev);
    const SimIpServerEntry* ServerEntry(const std::string& server, uint16_t port, const std::string& name,
                                        const std::string& serial, bool* serverFound);

    std::mutex m_mutex;
    bool m_loaded = false;
    SimSite m_site;
    std::vector<std::shared_ptr<DeviceState>> m_devices;
    std::map<std::string, std::shared_ptr<DeviceState>> m_bySerial;
    std::map<std::string, std::shared_ptr<DeviceState>> m_byEndpoint;
    struct LoginEntry {
        std::shared_ptr<DeviceState> device;
        std::string user;
    };
    std::map<int, LoginEntry> m_logins;
    int m_nextLogin = 0;

    std::vector<Fault> m_faults;
    std::map<std::string, int> m_latency;

    std::mutex m_journalMutex;
    std::deque<OrbNetSim::JournalEntry> m_journal;
    std::deque<OrbNetSim::WrittenRecord> m_writes;   // guarded by m_journalMutex

    // Callback delivery. m_cbMutex is held while the callback runs, so that
    // removing the callback waits for a call in progress.
    std::recursive_mutex m_cbMutex;
    ORBNET_EXCEPTION_CALLBACK m_cb = nullptr;
    void* m_cbUser = nullptr;
    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    struct Report {
        uint32_t type;
        int loginId;
        int handle;
    };
    std::deque<Report> m_queue;
    std::thread m_thread;          // guarded by m_queueMutex
    bool m_threadRunning = false;  // m_thread is inside its loop
    bool m_stopThread = false;
    int m_delivering = 0;
};

// Alarm channels and scripts start afresh with each loaded site (SimAlarm.cpp).
void LoadAlarmScripts(const std::string& json);
// The channels named by a device's "ptzChannels" are its PTZ channels (every
// channel of a device without the member); PTZ commands to others are
// refused (23).
void LoadPTZChannels(const std::string& json);

// Fills a record of the given read command from the device description.
// False when the command is unknown to the library.
bool SynthesiseRecord(const DeviceState& dev, uint32_t command, int channel, std::vector<uint8_t>* record);
// Size of the record of a read or write command; 0 when unknown.
uint32_t RecordSize(uint32_t command);
// The read command a write command stores under (the command itself for reads).
uint32_t ReadCommandOf(uint32_t command);
enum class Scope { Device, Channel, ZeroChannel, AlarmIn, AlarmOut, Any };
Scope ScopeOf(uint32_t command);
bool IsWriteOnly(uint32_t command);
bool IsGetCommand(uint32_t command);
bool IsSetCommand(uint32_t command);

// Capability answers.
std::string ExpandDocument(const DeviceState& dev, const std::string& text);
std::string FilterCompressChannels(const std::string& document, const std::string& request);

// Text conversion for names stored in device records.
std::string Utf8ToGb2312(const std::string& text);
std::string Gb2312ToUtf8(const std::string& text);

// Writes a JPEG showing the text lines; false when the file cannot be written.
bool WriteJpeg(const std::string& path, int width, int height, const std::vector<std::string>& lines, int quality);
// Pixel size of a picture-size code; false for unknown codes.
bool PictureSize(int code, int* width, int* height);

} // namespace OrbNetInternal

#endif
