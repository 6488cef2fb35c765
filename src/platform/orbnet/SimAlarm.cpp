// Alarm channels and alarm messages of the simulated site.
//
// Messages come from the test control and from the devices' alarm scripts
// in the site file; one library thread delivers them in order, each only
// while its device has an open alarm channel on a live login.
#include "platform/orbnet/OrbNetAlarm.h"
#include "platform/orbnet/OrbNetSimAlarm.h"
#include "platform/orbnet/OrbNetState.h"
#include "platform/orbnet/SimEngine.h"

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace OrbNetInternal {
namespace {

// The serial is kept beside the login id, so that counting and closing channels need no login that
// still resolves.
struct AlarmChannel {
    int loginId = -1;
    std::string serial;
};

// Owns a copy of its payload, so the buffer given to RaiseAlarm or RaiseRawAlarm may be released
// as soon as that call returns.
struct Message {
    std::string serial;            // sender
    bool raw = false;              // delivered without an alarm channel
    int type = 0;
    std::vector<uint8_t> payload;
    uint32_t length = 0;
};

// An alarm that repeats every everyMs. The payload is built once at load time and copied for each
// message; next is kept on the steady clock, so a change of the wall clock does not shift it.
struct Script {
    std::string serial;
    int everyMs = 0;
    int type = 0;
    std::vector<uint8_t> payload;
    std::chrono::steady_clock::time_point next;
};

// Keeps the open channels, the scripts and the message queue, and runs the one delivery thread.
// Three mutexes split the state: m_mutex, m_cbMutex and m_queueMutex. Deliver takes m_mutex while
// it holds m_queueMutex, so code that holds m_mutex must not take m_queueMutex, or the two orders
// can deadlock. The callback runs with only m_cbMutex held, which lets it open or close channels
// and post messages.
class AlarmSim {
public:
    static AlarmSim& Instance()
    {
        static AlarmSim* s = new AlarmSim(); // never destroyed: callers may come late at exit
        return *s;
    }

    int Open(int loginId, const std::string& serial)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Handles count up from 0, and SetScripts does not reset the counter, so a handle from an
        // earlier site does not match a channel opened later.
        const int handle = m_nextHandle++;
        m_channels[handle] = AlarmChannel{loginId, serial};
        return handle;
    }

    // Hands back the serial for the caller's journal entry; for an unknown handle it leaves the
    // string as it was and returns false.
    bool Close(int handle, std::string* serial)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_channels.find(handle);
        if (it == m_channels.end())
            return false;
        *serial = it->second.serial;
        m_channels.erase(it);
        return true;
    }

    // An empty serial counts the channels of all devices. Whether the logins are still live is not
    // looked at here; Armed does that.
    int OpenCount(const std::string& serial)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& c : m_channels)
            if (serial.empty() || c.second.serial == serial)
                ++n;
        return n;
    }

    void SetCallback(ORBNET_MSG_CALLBACK_V30 cb, void* user)
    {
        // Taken while a message is delivered: removing the callback waits for it.
        std::lock_guard<std::recursive_mutex> lock(m_cbMutex);
        // Function and user pointer change under one lock, so Deliver cannot pair a new callback
        // with the old pointer.
        m_cb = cb;
        m_cbUser = user;
    }

    void Post(Message msg)
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // After Shutdown messages are dropped, which also keeps a late caller from starting a new
        // thread.
        if (m_stopped)
            return;
        m_queue.push_back(std::move(msg));
        // The thread starts with the first message or site. Testing and starting under
        // m_queueMutex keeps it to one thread; the new thread waits in Deliver until this lock is
        // released.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Deliver(); });
        m_queueCv.notify_all();
    }

    // Waits until the queue is empty and the last message taken from it is finished; false means
    // the time ran out. Scripts that fall due later are not waited for. Called from inside the
    // callback it runs into its timeout, because the message being delivered still counts.
    bool WaitIdle(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        return m_idleCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return m_queue.empty() && m_delivering == 0; });
    }

    // Starts a new site: open channels, waiting messages and the delivery count go, and each
    // script first fires one full period from now. A message that Deliver has already taken is not
    // called back.
    void SetScripts(std::vector<Script> scripts)
    {
        {
            // This block ends before m_queueMutex is taken, to keep to the lock order of the
            // class.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_channels.clear();
            m_scripts = std::move(scripts);
            const auto now = std::chrono::steady_clock::now();
            for (auto& s : m_scripts)
                s.next = now + std::chrono::milliseconds(s.everyMs);
            m_delivered = 0;
        }
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
        if (m_stopped)
            return;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Deliver(); });
        // Needed even when nothing is queued: without scripts Deliver sleeps with no time limit
        // and would not notice the new ones.
        m_queueCv.notify_all();
    }

    uint64_t Delivered() const { return m_delivered.load(); }

private:
    AlarmSim()
    {
        // The engine outlives this object's thread: it is constructed
        // first, and the thread is joined before the exit-time destructors.
        Engine::Instance();
        // The lambda asks for the instance only when it runs at exit. Calling Instance() directly
        // in the constructor would re-enter the initialisation of its static.
        std::atexit([] { Instance().Shutdown(); });
    }

    void Shutdown()
    {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_stopped = true;
            m_queue.clear();
            // Moved out under the lock but joined after it is released, since Deliver needs
            // m_queueMutex to see m_stopped and return.
            thread = std::move(m_thread);
            m_queueCv.notify_all();
        }
        // Exit may be called from the callback, that is on the delivery thread. A thread cannot
        // join itself, so it is detached then; destroying a std::thread that is still joinable
        // would terminate the process.
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
        else if (thread.joinable())
            thread.detach();
        m_idleCv.notify_all();
    }

    // True when the device has an open alarm channel on a live login.
    bool Armed(const std::string& serial)
    {
        // The ids are copied so that m_mutex is free again during the calls into the engine.
        std::vector<int> logins;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& c : m_channels)
                if (c.second.serial == serial)
                    logins.push_back(c.second.loginId);
        }
        for (int id : logins) {
            CallContext ctx;
            uint32_t err = 0;
            // The serial is compared once more, so a login id that now resolves to another device
            // does not count. One matching channel is enough.
            if (Engine::Instance().Resolve(id, &ctx, &err, true) && ctx.device->desc.serial == serial)
                return true;
        }
        return false;
    }

    // Gathers the due messages under m_mutex and posts them after releasing it, because Post takes
    // m_queueMutex.
    void RunScripts()
    {
        std::vector<Message> due;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto now = std::chrono::steady_clock::now();
            for (auto& s : m_scripts) {
                if (now < s.next)
                    continue;
                // Counts from now and not from the missed time, so a late turn makes no burst.
                // With everyMs 1000, a script due at 5000 and seen at 5040 is next due at 6040.
                s.next = now + std::chrono::milliseconds(s.everyMs);
                Message m;
                m.serial = s.serial;
                m.type = s.type;
                m.payload = s.payload;
                m.length = static_cast<uint32_t>(s.payload.size());
                due.push_back(std::move(m));
            }
        }
        for (auto& m : due)
            Post(std::move(m));
    }

    // The delivery thread. It holds m_queueMutex except while it waits, runs scripts or delivers a
    // message, and leaves only when m_stopped is set.
    void Deliver()
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        for (;;) {
            if (m_stopped)
                return;
            if (m_queue.empty()) {
                // Reached after each emptied queue with m_delivering back at 0, which is the state
                // WaitIdle waits for.
                m_idleCv.notify_all();
                bool scripted = false;
                {
                    std::lock_guard<std::mutex> l(m_mutex);
                    scripted = !m_scripts.empty();
                }
                if (scripted) {
                    // Scripts are checked about every 50 ms, or sooner when a post wakes the
                    // thread, and only while the queue is empty. A script with everyMs 20
                    // therefore fires about once per turn, not every 20 ms.
                    m_queueCv.wait_for(lock, std::chrono::milliseconds(50));
                    // RunScripts calls Post, which locks m_queueMutex itself; keeping it locked
                    // here would deadlock this thread.
                    lock.unlock();
                    RunScripts();
                    lock.lock();
                } else {
                    // Needs no condition of its own: after any wake-up the loop tests m_stopped
                    // and the queue again.
                    m_queueCv.wait(lock);
                }
                continue;
            }
            Message msg = std::move(m_queue.front());
            m_queue.pop_front();
            // Raised before the lock is released, so WaitIdle cannot take the empty queue for idle
            // while the message is still on its way.
            ++m_delivering;
            lock.unlock();
            // The channel is tested at delivery and not when the message was posted. A message
            // without a live channel is discarded, not kept for later.
            if (msg.raw || Armed(msg.serial)) {
                ORBNET_ALARMER header;
                std::memset(&header, 0, sizeof(header));
                // Copies at most the size of the field; a serial that fills it has no terminator.
                std::memcpy(header.sSerialNumber, msg.serial.data(),
                            msg.serial.size() < sizeof(header.sSerialNumber) ? msg.serial.size()
                                                                             : sizeof(header.sSerialNumber));
                // An empty vector may return a null data(), so a message without payload gets one
                // zero byte to point at.
                if (msg.payload.empty())
                    msg.payload.resize(1);
                std::lock_guard<std::recursive_mutex> cb(m_cbMutex);
                if (m_cb != nullptr) {
                    m_cb(msg.type, &header, reinterpret_cast<char*>(msg.payload.data()), msg.length, m_cbUser);
                    // Counts only messages that a callback received; with no callback set the
                    // message is gone uncounted.
                    ++m_delivered;
                }
            }
            // The callback lock ended with the block above, so m_queueMutex is not taken while
            // m_cbMutex is held.
            lock.lock();
            --m_delivering;
        }
    }

    std::mutex m_mutex;            // channels and scripts
    std::map<int, AlarmChannel> m_channels;
    int m_nextHandle = 0;
    std::vector<Script> m_scripts;
    // Atomic because Delivered() reads it without a lock while the delivery thread counts up.
    std::atomic<uint64_t> m_delivered{0};

    // Recursive so that the callback can replace or remove itself: SetCallback then locks it again
    // on the same thread.
    std::recursive_mutex m_cbMutex;
    ORBNET_MSG_CALLBACK_V30 m_cb = nullptr;
    void* m_cbUser = nullptr;

    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::condition_variable m_idleCv;
    std::deque<Message> m_queue;
    // 0 or 1, as there is one delivery thread; guarded by m_queueMutex.
    int m_delivering = 0;
    bool m_stopped = false;        // at exit: no more deliveries
    std::thread m_thread;
};

void Journal(const char* call, const std::string& serial, int loginId, const std::string& args, bool ok,
             uint32_t error)
{
    OrbNetSim::JournalEntry e;
    e.call = call;
    e.serial = serial;
    e.loginId = loginId;
    e.args = args;
    e.ok = ok;
    // Callers may pass their error code in either case, since it is dropped on success;
    // ORBNET_CloseAlarmChan_V30 relies on that.
    e.error = ok ? 0 : error;
    Engine::Instance().Record(e);
}

// Turns 0-based indexes into flags and ignores those outside the array: {0, 3, 70} with count 64
// sets flags 0 and 3.
void SetIndexes(uint8_t* flags, size_t count, const std::vector<int>& indexes)
{
    for (int i : indexes)
        if (i >= 0 && static_cast<size_t>(i) < count)
            flags[i] = 1;
}

// The same for records that use a 32-bit word per flag, as AlarmV1 does.
void SetIndexes(uint32_t* flags, size_t count, const std::vector<int>& indexes)
{
    for (int i : indexes)
        if (i >= 0 && static_cast<size_t>(i) < count)
            flags[i] = 1;
}

// Anything but an array gives an empty list, and elements that are not integers are skipped, so a
// missing key simply sets no flags.
std::vector<int> IntList(const Json::Value& v)
{
    std::vector<int> out;
    if (v.isArray())
        for (const auto& e : v)
            if (e.isInt())
                out.push_back(e.asInt());
    return out;
}

} // namespace

// The alarm scripts of a freshly loaded site: devices[].alarmScript[] =
// {"every": ms, "type": message type, "alarmType", "input", "linked",
// "channels", "disks" (0-based indexes), "selector", "channel"}.
void LoadAlarmScripts(const std::string& json)
{
    std::vector<Script> scripts;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errs;
    std::istringstream in(json);
    if (Json::parseFromStream(builder, in, &root, &errs) && root.isObject() && root["devices"].isArray()) {
        for (const auto& d : root["devices"]) {
            if (!d.isObject() || !d["serial"].isString() || !d["alarmScript"].isArray())
                continue;
            for (const auto& s : d["alarmScript"]) {
                // The period must be positive: with 0 the script would be due again on each turn.
                if (!s.isObject() || !s["every"].isInt() || s["every"].asInt() <= 0)
                    continue;
                Script sc;
                sc.serial = d["serial"].asString();
                sc.everyMs = s["every"].asInt();
                sc.type = s.get("type", ORBNET_COMM_ALARM_V30).asInt();
                const uint32_t alarmType = s.get("alarmType", 0).asUInt();
                const uint32_t input = s.get("input", 0).asUInt();
                // The type selects the record layout. Only the two general alarm types use the
                // index lists; the others take "selector" and "channel".
                if (sc.type == ORBNET_COMM_ALARM_V30)
                    sc.payload = OrbNetSim::AlarmV30(alarmType, input, IntList(s["linked"]), IntList(s["channels"]),
                                                     IntList(s["disks"]));
                else if (sc.type == ORBNET_COMM_ALARM)
                    sc.payload = OrbNetSim::AlarmV1(alarmType, input, IntList(s["linked"]), IntList(s["channels"]),
                                                    IntList(s["disks"]));
                else
                    sc.payload = OrbNetSim::SmartAlarm(sc.type, s.get("selector", 0).asUInt(),
                                                       static_cast<uint8_t>(s.get("channel", 1).asUInt()));
                // SmartAlarm returns nothing for a type it does not know, and such a script is
                // left out.
                if (sc.payload.empty())
                    continue;
                scripts.push_back(std::move(sc));
            }
        }
    }
    // Also reached when the text did not parse, so the scripts and channels of the previous site
    // go in any case.
    AlarmSim::Instance().SetScripts(std::move(scripts));
}

} // namespace OrbNetInternal

using namespace OrbNetInternal;

extern "C" {

ORBNET_BOOL ORBNET_SetDVRMessageCallBack_V30(ORBNET_MSG_CALLBACK_V30 fMessageCallBack, void* pUser)
{
    AlarmSim::Instance().SetCallback(fMessageCallBack, pUser);
    Journal("ORBNET_SetDVRMessageCallBack_V30", "", -1, fMessageCallBack ? "callback=set" : "callback=none", true, 0);
    return Succeed();
}

// Returns -1 on failure, because 0 is the first valid handle. Each way out, failed or not, leaves
// a journal entry.
int ORBNET_SetupAlarmChan_V30(int lUserID)
{
    const char* name = "ORBNET_SetupAlarmChan_V30";
    if (!IsInitialised()) {
        Journal(name, "", lUserID, "", false, ORBNET_NOINIT);
        Fail(ORBNET_NOINIT);
        return -1;
    }
    CallContext ctx;
    uint32_t err = 0;
    if (!Engine::Instance().Resolve(lUserID, &ctx, &err, true)) {
        // Resolve can fail and still have found the device; the entry then names it.
        Journal(name, ctx.device ? ctx.device->desc.serial : "", lUserID, "", false, err);
        Fail(err);
        return -1;
    }
    const std::string serial = ctx.device->desc.serial;
    // Asked before Open, so an injected failure leaves no channel behind.
    if (Engine::Instance().Inject(name, serial, 0, &err)) {
        Journal(name, serial, lUserID, "", false, err);
        Fail(err);
        return -1;
    }
    const int handle = AlarmSim::Instance().Open(lUserID, serial);
    Journal(name, serial, lUserID, "handle=" + std::to_string(handle), true, 0);
    Succeed();
    return handle;
}

ORBNET_BOOL ORBNET_CloseAlarmChan_V30(int lAlarmHandle)
{
    std::string serial;
    const bool ok = AlarmSim::Instance().Close(lAlarmHandle, &serial);
    Journal("ORBNET_CloseAlarmChan_V30", serial, -1, "handle=" + std::to_string(lAlarmHandle), ok,
            ORBNET_PARAMETER_ERROR);
    return ok ? Succeed() : Fail(ORBNET_PARAMETER_ERROR);
}

} // extern "C"

namespace OrbNetSim {

// Returns before delivery, which happens on the library's thread; WaitForAlarms waits for it.
void RaiseAlarm(const std::string& serial, int type, const void* payload, uint32_t length)
{
    Message m;
    m.serial = serial;
    m.type = type;
    m.length = length;
    if (payload != nullptr && length > 0)
        m.payload.assign(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + length);
    AlarmSim::Instance().Post(std::move(m));
}

// Skips the test for an open channel, so headerSerial goes into the header even when it names no
// known device.
void RaiseRawAlarm(const std::string& headerSerial, int type, const void* payload, uint32_t length)
{
    Message m;
    m.serial = headerSerial;
    m.raw = true;
    m.type = type;
    m.length = length;
    if (payload != nullptr && length > 0)
        m.payload.assign(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + length);
    AlarmSim::Instance().Post(std::move(m));
}

bool WaitForAlarms(int timeoutMs) { return AlarmSim::Instance().WaitIdle(timeoutMs); }

int OpenAlarmChannels(const std::string& serial) { return AlarmSim::Instance().OpenCount(serial); }

uint64_t DeliveredAlarms() { return AlarmSim::Instance().Delivered(); }

std::vector<uint8_t> AlarmV30(uint32_t alarmType, uint32_t input, const std::vector<int>& linked,
                              const std::vector<int>& channels, const std::vector<int>& disks)
{
    ORBNET_ALARMINFO_V30 r;
    // Clears padding as well, so equal arguments give equal bytes.
    std::memset(&r, 0, sizeof(r));
    r.dwAlarmType = alarmType;
    r.dwAlarmInputNumber = input;
    SetIndexes(r.byAlarmRelateChannel, 64, linked);
    SetIndexes(r.byChannel, 64, channels);
    SetIndexes(r.byDiskNumber, 33, disks);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof(r));
}

// Counterpart of AlarmV30 for the older layout: 16 flags per list, so an index from 16 up is
// ignored here though AlarmV30 takes it for channels.
std::vector<uint8_t> AlarmV1(uint32_t alarmType, uint32_t input, const std::vector<int>& linked,
                             const std::vector<int>& channels, const std::vector<int>& disks)
{
    ORBNET_ALARMINFO r;
    std::memset(&r, 0, sizeof(r));
    r.dwAlarmType = alarmType;
    r.dwAlarmInputNumber = input;
    SetIndexes(r.dwAlarmRelateChannel, 16, linked);
    SetIndexes(r.dwChannel, 16, channels);
    SetIndexes(r.dwDiskNumber, 16, disks);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof(r));
}

// Builds the record for the given type. selector is used by the rule alarm as event type and by
// the audio alarm as kind; the other types ignore it. An unknown type gives an empty vector.
std::vector<uint8_t> SmartAlarm(int type, uint32_t selector, uint8_t channel)
{
    std::vector<uint8_t> out;
    switch (type) {
    case ORBNET_COMM_ALARM_RULE: {
        NET_VCA_RULE_ALARM r;
        std::memset(&r, 0, sizeof(r));
        r.dwEventType = selector;
        r.byChannel = channel;
        out.assign(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + sizeof(r));
        break;
    }
    case ORBNET_COMM_UPLOAD_FACESNAP: {
        NET_VCA_FACESNAP_RESULT r;
        std::memset(&r, 0, sizeof(r));
        r.byChannel = channel;
        out.assign(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + sizeof(r));
        break;
    }
    case ORBNET_COMM_SCENECHANGE: {
        ORBNET_SCENECHANGE_DETECTION_RESULT r;
        std::memset(&r, 0, sizeof(r));
        r.byChannel = channel;
        out.assign(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + sizeof(r));
        break;
    }
    case ORBNET_COMM_DEFOCUS: {
        ORBNET_DEFOCUS_ALARM r;
        std::memset(&r, 0, sizeof(r));
        r.byChannel = channel;
        out.assign(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + sizeof(r));
        break;
    }
    case ORBNET_COMM_AUDIOEXCEPTION: {
        ORBNET_AUDIOEXCEPTION_ALARM r;
        std::memset(&r, 0, sizeof(r));
        // Keeps the low eight bits only: a selector of 257 arrives as 1.
        r.byKind = static_cast<uint8_t>(selector);
        r.byChannel = channel;
        out.assign(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + sizeof(r));
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace OrbNetSim
