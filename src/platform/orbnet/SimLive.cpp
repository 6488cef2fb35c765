// Live play of the simulated cameras: one library thread per play handle
// sends the loop of the channel's profile at its frame rate, with the
// handle's own time stamps and the device's clock as local time.
#include "platform/orbnet/OrbNetLive.h"
#include "platform/orbnet/OrbNetState.h"
#include "platform/orbnet/SimEngine.h"
#include "platform/orbnet/SimVideo.h"

#include <json/json.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace OrbNetInternal {
namespace {

using Clock = std::chrono::steady_clock;

// Turns play requests into threads that send encoded frames to a client callback. Start checks the
// login and channel, picks a loop and registers a LiveStream under a new handle. Run then wakes
// once per frame, asks StreamState whether to send, pause or end, and passes each packet to
// Deliver. Other calls reach a running stream through the shared registry, by setting its flags or
// replacing its callback. A stop takes the stream out of the registry before it ends the thread,
// so one caller alone gets to end it.
struct LiveStream {
    int handle = -1;
    int loginId = -1;
    std::shared_ptr<DeviceState> device;
    std::string serial;
    int channel = 0;
    bool zero = false;
    int streamType = 0;
    std::shared_ptr<const VideoLoop> loop;   // the profile's loop (the home view)
    bool ptz = false;                         // shows the view the channel's PTZ points at

    // Held while the data callback runs, so that a stop or a new callback
    // waits for a delivery in progress. Recursive: the callback may set a
    // new callback for its own handle.
    std::recursive_mutex cbMutex;
    // Read and written under cbMutex once the thread runs. Null means that packets are built but
    // handed to nobody.
    ORBNET_REALDATA_CALLBACK cb = nullptr;
    void* user = nullptr;

    // Guards stop and effect.
    std::mutex mutex;
    std::condition_variable cv;
    bool stop = false;
    // Run takes and clears this in one exchange, so several requests between two frames cause a
    // single restart of the loop.
    std::atomic<bool> keyRequest{false};
    std::atomic<bool> broken{false};
    // An ended stream stays registered until it is stopped, so LiveStreamCount needs this flag to
    // leave it out.
    std::atomic<bool> running{true};   // false once the stream ended by itself
    // Halt has to join or detach this before the stream is freed: destroying a joinable
    // std::thread terminates the process.
    std::thread thread;

    // Brightness, contrast, saturation and hue, each 1 to 10. They are stored and read back only;
    // the packets do not change with them.
    uint32_t effect[4] = {6, 6, 6, 6};
};

// No callback or hook is called with mutex held, so the stream thread and its clients can enter
// the registry again.
struct Registry {
    std::mutex mutex;
    // The thread holds its own reference, so erasing an entry does not free a stream that is still
    // sending.
    std::map<int, std::shared_ptr<LiveStream>> streams;
    int next = 0;
    // Main, sub and zero requests for the same serial and channel number add up in one entry.
    std::map<std::pair<std::string, int>, int> keyRequests;
    // Both maps use key 0 for main and 1 for sub; an override wins over the site's entry.
    std::map<int, OrbNetSim::VideoProfile> overrides;   // tests
    std::map<int, OrbNetSim::VideoProfile> site;        // the site file's
    OrbNetSim::SendHook hook = nullptr;
    void* hookUser = nullptr;

    std::mutex pushMutex;   // held while the preview-response callback runs
    ORBNET_PREVIEW_RESPONSE_CALLBACK pushCb = nullptr;
    void* pushUser = nullptr;
};

Registry& Reg()
{
    static Registry* r = new Registry;   // outlives every stream thread
    return *r;
}

// Callers pass an empty serial while no device is known, and -1 as loginId when the call carries
// no login.
void Record(const char* name, const std::string& serial, int loginId, int channel, const std::string& args, bool ok,
            uint32_t error)
{
    OrbNetSim::JournalEntry e;
    e.call = name;
    e.serial = serial;
    e.loginId = loginId;
    e.channel = channel;
    e.args = args;
    e.ok = ok;
    e.error = error;
    Engine::Instance().Record(e);
}

// Main profile from the channel's resolution index; sub streams are CIF.
OrbNetSim::VideoProfile DerivedProfile(int resolutionIndex, int streamType)
{
    OrbNetSim::VideoProfile p;
    if (streamType != 0)
        return p;
    p.bitRateKbps = 2048;
    // An unlisted index gives 704x576 at 2048 kbit/s. Frame rate and key interval keep the
    // VideoProfile defaults in each case.
    switch (resolutionIndex) {
    case 1: p.width = 352; p.height = 288; p.bitRateKbps = 512; break;
    case 2: p.width = 176; p.height = 144; p.bitRateKbps = 256; break;
    case 16: p.width = 640; p.height = 480; break;
    case 19: p.width = 1280; p.height = 720; p.bitRateKbps = 3072; break;
    case 27: p.width = 1920; p.height = 1080; p.bitRateKbps = 4096; break;
    default: p.width = 704; p.height = 576; break;
    }
    return p;
}

// Paused keeps the thread and handle and sends nothing until the source is back; Ended makes the
// thread leave for good.
enum class State { Live, Paused, Ended };

// Asked afresh before each frame, so a login that no longer resolves, or now leads to another
// device, ends the stream within about one frame time.
State StreamState(LiveStream& s)
{
    if (s.broken.load())
        return State::Ended;
    CallContext ctx;
    uint32_t err = 0;
    if (!Engine::Instance().Resolve(s.loginId, &ctx, &err, false) || ctx.device != s.device)
        return State::Ended;
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    if (!s.device->desc.online)
        return State::Paused;
    // Zero channels count from 1. With a zeroCount of 1, channel 1 is Live or Paused depending on
    // zeroEnabled, and channel 2 is Ended.
    if (s.zero)
        return s.channel >= 1 && s.channel <= s.device->desc.zeroCount
                   ? (s.device->desc.zeroEnabled ? State::Live : State::Paused)
                   : State::Ended;
    std::string name;
    bool online = false;
    if (!Engine::Instance().ChannelInfo(*s.device, s.channel, &name, &online))
        return State::Ended;
    return online ? State::Live : State::Paused;
}

// Without a callback the packet is dropped, but Run still counts it, so the time stamps move on.
void Deliver(LiveStream& s, uint32_t type, uint8_t* data, uint32_t length)
{
    std::lock_guard<std::recursive_mutex> lock(s.cbMutex);
    if (s.cb)
        s.cb(s.handle, type, data, length, s.user);
}

// Takes the stream by shared_ptr, so it stays valid after a stop has dropped the registry's
// reference. A stop leaves by return; a stream that ended by itself leaves by break and clears
// running.
void Run(std::shared_ptr<LiveStream> s)
{
    pthread_setname_np(pthread_self(), "orbnet-live");
    std::shared_ptr<const VideoLoop> loop = s->loop;
    View shown;   // home: the profile's loop
    // Must not be 0, as it divides here and in the time stamp. View loops are built from the same
    // profile, so it holds for the whole thread. A rate of 25 gives a frameTime of 40000
    // microseconds.
    const int fps = loop->profile.frameRate;
    const auto frameTime = std::chrono::microseconds(1000000 / fps);
    // Each handle has its own stream clock.
    const uint32_t base = static_cast<uint32_t>(s->channel) * 3600000u + static_cast<uint32_t>(s->handle) * 1000u;
    // Counts frames, not elapsed time: it stands still during a pause, and the time stamps with
    // it.
    uint64_t sent = 0;
    size_t index = 0;
    bool headerSent = false;
    bool resync = true;
    std::vector<uint8_t> block;
    // A private copy, since the callback takes a non-const pointer while the loop is shared and
    // const.
    std::vector<uint8_t> header(loop->headerRaw, loop->headerRaw + StreamFormat::kHeaderSize);
    auto next = Clock::now();
    int64_t clockOffset = 0;
    {
        std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
        clockOffset = s->device->clockOffset;
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(s->mutex);
            // Serves as frame timer and stop signal in one. The result is the value of stop, so a
            // passed deadline gives false and the frame is sent.
            if (s->cv.wait_until(lock, next, [&] { return s->stop; }))
                return;
        }
        const State st = StreamState(*s);
        if (st == State::Ended)
            break;
        // Counts on from the planned time, not from now, so that time spent in callbacks does not
        // lower the rate. It must come before the pause check, or a paused stream would spin on a
        // deadline already past.
        next += frameTime;
        if (st == State::Paused) {
            resync = true;
            continue;
        }
        // Sent once, ahead of the first packet and not before the stream is Live.
        if (!headerSent) {
            Deliver(*s, ORBNET_SYSHEAD, header.data(), static_cast<uint32_t>(header.size()));
            headerSent = true;
            // Stopped from inside the callback: not one block more.
            std::lock_guard<std::mutex> lock(s->mutex);
            if (s->stop)
                return;
        }
        // The exchange stands first so that a pending request is cleared even when resync is set;
        // one restart at frame 0 serves both.
        if (s->keyRequest.exchange(false) || resync) {
            index = 0;
            resync = false;
        }
        if (s->ptz) {
            // A moved camera continues with its new view's loop from its
            // key frame; the size and header stay, so the player carries on.
            View want;
            PTZViewOf(s->serial, s->channel, &want);
            // Quantised before the comparison, so a move too small to change the quantised view
            // does not restart the loop.
            want = QuantiseView(want);
            if (!(want == shown)) {
                shown = want;   // a view that cannot be encoded is not tried every frame
                // This next is the new loop and hides the frame deadline of the same name. index
                // goes back to 0 with it, because the new loop may have fewer frames than the old
                // one.
                if (auto next = ViewLoopFor(s->loop->profile, want)) {
                    loop = std::move(next);
                    index = 0;
                }
            }
        }
        const VideoLoop::Frame& f = loop->frames[index];
        // Channel 1 with handle 2 has a base of 3602000; at 25 frames a second, sent = 9 adds 360
        // and gives 3602360. Multiplying before dividing keeps rounding from adding up: at 30
        // frames a second, sent = 30 adds exactly 1000.
        const uint32_t ts = base + static_cast<uint32_t>(sent * 1000u / static_cast<uint64_t>(fps));
        const auto wall = std::chrono::system_clock::now();
        // Split into seconds and hundredths for the packet: 1500 ms gives 1 second, plus the clock
        // offset, and 50 hundredths. The system clock sets this stamp only; the pace comes from
        // the steady clock.
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
        // The callback gets a pointer into this buffer, which the next frame overwrites, so a
        // client must copy what it wants to keep.
        block.clear();
        StreamFormat::AppendPacket(&block, f.key ? StreamFormat::kPacketKey : StreamFormat::kPacketFrame, ts,
                                   StreamFormat::LocalTime::FromTime(ms / 1000 + clockOffset,
                                                                     static_cast<int>(ms % 1000) / 10),
                                   f.au.data(), static_cast<uint32_t>(f.au.size()));
        // Copied under the lock and called outside it. The hook sees the time stamp just before
        // the packet is delivered.
        OrbNetSim::SendHook hook = nullptr;
        void* hookUser = nullptr;
        {
            std::lock_guard<std::mutex> lock(Reg().mutex);
            hook = Reg().hook;
            hookUser = Reg().hookUser;
        }
        if (hook)
            hook(s->handle, ts, hookUser);
        Deliver(*s, ORBNET_STREAMDATA, block.data(), static_cast<uint32_t>(block.size()));
        ++sent;
        index = (index + 1) % loop->frames.size();
        // A thread held up (debugger, loaded machine) does not burst.
        const auto now = Clock::now();
        // A shorter delay is made up by sending without a wait: 400 ms at 25 frames a second is
        // about ten quick frames. Beyond one second the schedule starts again from now.
        if (now - next > std::chrono::seconds(1))
            next = now;
    }
    s->running = false;
}

// Common path of play, zero play and preview request; name goes to the journal and to Inject.
// Returns the handle, or -1 after a refusal.
int Start(const char* name, bool zero, int loginId, const ORBNET_CLIENTINFO* info, ORBNET_REALDATA_CALLBACK cb,
          void* user)
{
    std::ostringstream args;
    if (info)
        args << "linkMode=" << static_cast<uint32_t>(info->lLinkMode);
    const int channel = info ? info->lChannel : 0;
    // Holds args by reference, so a refusal is journaled with whatever was collected up to that
    // point.
    auto fail = [&](const std::string& serial, uint32_t err) {
        Record(name, serial, loginId, channel, args.str(), false, err);
        Fail(err);
        return -1;
    };
    if (!IsInitialised())
        return fail("", ORBNET_NOINIT);
    CallContext ctx;
    uint32_t err = 0;
    if (!Engine::Instance().Resolve(loginId, &ctx, &err))
        return fail(ctx.device ? ctx.device->desc.serial : "", err);
    const std::string serial = ctx.device->desc.serial;
    if (Engine::Instance().Inject(name, serial, 0, &err))
        return fail(serial, err);
    // Checked after the login, so a login error is reported first; the uses of info above allow
    // for null.
    if (!info)
        return fail(serial, ORBNET_PARAMETER_ERROR);
    // The top bit of lLinkMode selects the sub stream: 0x80000001 gives 1, 0x00000001 gives 0.
    const int streamType = (static_cast<uint32_t>(info->lLinkMode) >> 31) ? 1 : 0;
    {
        std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
        const SimDevice& d = ctx.device->desc;
        if (zero) {
            if (channel < 1 || channel > d.zeroCount)
                return fail(serial, ORBNET_CHANNEL_ERROR);
        } else {
            std::string chName;
            bool online = false;
            if (!Engine::Instance().ChannelInfo(*ctx.device, channel, &chName, &online))
                return fail(serial, ORBNET_CHANNEL_ERROR);
            if (!online)
                return fail(serial, ORBNET_CHAN_ERRSTATUS);
        }
    }
    // Must run after the engine lock is released, because StreamProfile may take it again. Zero
    // streams ask as channel 0, since their own number could match a camera's.
    const OrbNetSim::VideoProfile profile = OrbNetSim::StreamProfile(serial, zero ? 0 : channel, streamType);
    std::string why;
    auto loop = LoopFor(profile, &why);
    if (!loop)
        return fail(serial, ORBNET_OPERATION_FAILED);

    auto s = std::make_shared<LiveStream>();
    s->loginId = loginId;
    s->device = ctx.device;
    s->serial = serial;
    s->channel = channel;
    s->zero = zero;
    s->streamType = streamType;
    s->loop = loop;
    s->ptz = !zero && IsPTZChannel(serial, channel);
    s->cb = cb;
    s->user = user;
    {
        // Only the number is taken here; the stream is registered further down, so that the
        // journal entry can carry the handle.
        std::lock_guard<std::mutex> lock(Reg().mutex);
        s->handle = Reg().next++;
    }
    // Journaled before the first block can arrive: whoever sees the data
    // also finds the call.
    args << " streamType=" << streamType << " handle=" << s->handle;
    Record(name, serial, loginId, channel, args.str(), true, 0);
    {
        // Registration and thread start share one lock. Halt moves the thread out under the same
        // mutex, so a stop cannot find the entry while its thread is still unset.
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Reg().streams[s->handle] = s;
        s->thread = std::thread(Run, s);
    }
    Succeed();
    return s->handle;
}

// Ends the stream; no callback of it runs after this returns (unless it is
// stopped from inside its own callback, where the thread ends on return).
void Halt(const std::shared_ptr<LiveStream>& s)
{
    {
        // Set under the mutex the thread waits with; otherwise the notify could fall between its
        // check and its sleep, and be missed until the next deadline.
        std::lock_guard<std::mutex> lock(s->mutex);
        s->stop = true;
    }
    s->cv.notify_all();
    std::thread t;
    {
        // Moved out under the lock but joined outside it: the thread takes this mutex at each
        // frame to read the hook, so a join with it held could deadlock.
        std::lock_guard<std::mutex> lock(Reg().mutex);
        t = std::move(s->thread);
    }
    if (t.joinable()) {
        // A thread cannot join itself. Once detached, it lives on its own reference to the stream
        // until Run sees stop.
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
}

ORBNET_BOOL Stop(const char* name, bool zero, int handle)
{
    std::shared_ptr<LiveStream> s;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto it = Reg().streams.find(handle);
        // A handle of the other kind counts as unknown, and its stream stays untouched. Of two
        // stops at once, the second finds nothing and fails.
        if (it != Reg().streams.end() && it->second->zero == zero) {
            s = it->second;
            Reg().streams.erase(it);
        }
    }
    const std::string args = "handle=" + std::to_string(handle);
    if (!s) {
        Record(name, "", -1, 0, args, false, ORBNET_PARAMETER_ERROR);
        return Fail(ORBNET_PARAMETER_ERROR);
    }
    Halt(s);
    Record(name, s->serial, s->loginId, s->channel, args, true, 0);
    return Succeed();
}

// Succeeds even if no stream is open for the channel, and counts the request all the same.
ORBNET_BOOL KeyFrame(const char* name, int loginId, int channel, int streamType, bool zero)
{
    CallContext ctx;
    uint32_t err = 0;
    if (!IsInitialised()) {
        Record(name, "", loginId, channel, "", false, ORBNET_NOINIT);
        return Fail(ORBNET_NOINIT);
    }
    if (!Engine::Instance().Resolve(loginId, &ctx, &err)) {
        Record(name, "", loginId, channel, "", false, err);
        return Fail(err);
    }
    const std::string serial = ctx.device->desc.serial;
    if (Engine::Instance().Inject(name, serial, 0, &err)) {
        Record(name, serial, loginId, channel, "", false, err);
        return Fail(err);
    }
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        ++Reg().keyRequests[std::make_pair(serial, channel)];
        for (auto& kv : Reg().streams) {
            LiveStream& s = *kv.second;
            // The type is not compared for zero streams, so a request reaches them whatever their
            // link mode.
            if (s.device == ctx.device && s.channel == channel && s.zero == zero && (zero || s.streamType == streamType))
                s.keyRequest = true;
        }
    }
    Record(name, serial, loginId, channel, "", true, 0);
    return Succeed();
}

// The caller's reference keeps the stream valid even if another thread stops it meanwhile.
std::shared_ptr<LiveStream> FindStream(int handle)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().streams.find(handle);
    return it == Reg().streams.end() ? nullptr : it->second;
}

} // namespace

// All or nothing: the new set is built aside and stored at the end, so a bad entry leaves the
// former set in force. A document without streamProfiles clears the set. Running streams keep
// their loop.
bool LoadStreamProfiles(const std::string& json, std::string* error)
{
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string errs;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &errs) || !root.isObject()) {
        if (error)
            *error = "site: " + errs;
        return false;
    }
    std::map<int, OrbNetSim::VideoProfile> site;
    const Json::Value& profiles = root["streamProfiles"];
    if (!profiles.isNull()) {
        if (!profiles.isObject()) {
            if (error)
                *error = "streamProfiles: not an object";
            return false;
        }
        for (const char* name : {"main", "sub"}) {
            const Json::Value& v = profiles[name];
            if (v.isNull())
                continue;
            const int type = std::string(name) == "sub" ? 1 : 0;
            // Fields left out keep these values: a main entry with only width 1280 and height 720
            // still has 4096 kbit/s.
            OrbNetSim::VideoProfile p = DerivedProfile(27, type);
            // A missing field passes; one that is present but not an integer fails the whole
            // profile.
            auto field = [&](const char* key, int* out) {
                if (!v.isMember(key))
                    return true;
                if (!v[key].isInt())
                    return false;
                *out = v[key].asInt();
                return true;
            };
            const bool ok = v.isObject() && field("width", &p.width) && field("height", &p.height) &&
                            field("frameRate", &p.frameRate) && field("bitRateKbps", &p.bitRateKbps) &&
                            field("keyInterval", &p.keyInterval);
            const bool valid = ok && p.width >= 16 && p.height >= 16 && p.width <= 4096 && p.height <= 2160 &&
                               p.width % 2 == 0 && p.height % 2 == 0 && p.frameRate >= 1 && p.frameRate <= 60 &&
                               p.bitRateKbps >= 16 && p.keyInterval >= 1 && p.keyInterval <= 600;
            if (!valid) {
                if (error)
                    *error = std::string("streamProfiles.") + name + ": invalid profile";
                return false;
            }
            site[type] = p;
        }
    }
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().site = site;
    return true;
}

// The map is emptied first, because Halt locks the registry's mutex itself. These stops are not
// journaled.
void LiveStopAll()
{
    std::map<int, std::shared_ptr<LiveStream>> all;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        all.swap(Reg().streams);
    }
    for (auto& kv : all)
        Halt(kv.second);
}

} // namespace OrbNetInternal

using namespace OrbNetInternal;

namespace OrbNetSim {

// The first match wins: override, site profile, then the channel's resolution. The first two hold
// for every device and channel.
VideoProfile StreamProfile(const std::string& serial, int channel, int streamType)
{
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto it = Reg().overrides.find(streamType ? 1 : 0);
        if (it != Reg().overrides.end())
            return it->second;
        auto site = Reg().site.find(streamType ? 1 : 0);
        if (site != Reg().site.end())
            return site->second;
    }
    // Stands when the serial is unknown or the channel is in neither list.
    int resolution = 27;
    auto dev = Engine::Instance().Find(serial);
    if (dev) {
        std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
        const SimDevice& d = dev->desc;
        // Turns the channel into an index for each list: with startChannel 1 and four analog
        // entries, channel 3 gives a = 2, the third entry, while channel 5 gives 4 and goes on to
        // the IP check.
        int a = channel - d.startChannel, i = channel - d.IpStart();
        if (a >= 0 && a < static_cast<int>(d.analog.size()))
            resolution = d.analog[static_cast<size_t>(a)].resolutionIndex;
        else if (i >= 0 && i < static_cast<int>(d.ip.size()))
            resolution = d.ip[static_cast<size_t>(i)].resolutionIndex;
    }
    return DerivedProfile(resolution, streamType);
}

// A width of 0 removes the override. Streams already running are not affected.
void SetStreamProfile(int streamType, const VideoProfile& profile)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    if (profile.width == 0)
        Reg().overrides.erase(streamType ? 1 : 0);
    else
        Reg().overrides[streamType ? 1 : 0] = profile;
}

void ClearStreamProfiles()
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().overrides.clear();
}

// An empty serial counts the streams of every device.
int LiveStreamCount(const std::string& serial)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    int n = 0;
    for (auto& kv : Reg().streams)
        if ((serial.empty() || kv.second->serial == serial) && kv.second->running.load())
            ++n;
    return n;
}

// Only sets the flag; each thread ends at its next wake-up. The handles stay registered and still
// need a stop call.
bool BreakLiveStreams(const std::string& serial)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    bool any = false;
    for (auto& kv : Reg().streams)
        if (kv.second->serial == serial) {
            kv.second->broken = true;
            any = true;
        }
    return any;
}

// A negative channel adds up all channels: 2 requests on channel 1 and 3 on channel 2 give 5.
int KeyFrameRequests(const std::string& serial, int channel)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    int n = 0;
    for (auto& kv : Reg().keyRequests)
        if (kv.first.first == serial && (channel < 0 || kv.first.second == channel))
            n += kv.second;
    return n;
}

// Hook and pointer change together, so Run cannot pair a new hook with an old pointer.
void SetSendHook(SendHook hook, void* user)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().hook = hook;
    Reg().hookUser = user;
}

} // namespace OrbNetSim

extern "C" {

// Returns once the thread is created, without waiting for the first packet, whatever bBlocked
// says.
int ORBNET_RealPlay_V30(int lUserID, const ORBNET_CLIENTINFO* lpClientInfo, ORBNET_REALDATA_CALLBACK fRealDataCallBack,
                        void* pUser, ORBNET_BOOL /*bBlocked*/)
{
    return Start("ORBNET_RealPlay_V30", false, lUserID, lpClientInfo, fRealDataCallBack, pUser);
}

int ORBNET_ZeroStartPlay(int lUserID, const ORBNET_CLIENTINFO* lpClientInfo, ORBNET_REALDATA_CALLBACK fRealDataCallBack,
                         void* pUser, ORBNET_BOOL /*bBlocked*/)
{
    return Start("ORBNET_ZeroStartPlay", true, lUserID, lpClientInfo, fRealDataCallBack, pUser);
}

ORBNET_BOOL ORBNET_StopRealPlay(int lRealHandle) { return Stop("ORBNET_StopRealPlay", false, lRealHandle); }
ORBNET_BOOL ORBNET_ZeroStopPlay(int lRealHandle) { return Stop("ORBNET_ZeroStopPlay", true, lRealHandle); }

ORBNET_BOOL ORBNET_MakeKeyFrame(int lUserID, int lChannel)
{
    return KeyFrame("ORBNET_MakeKeyFrame", lUserID, lChannel, 0, false);
}
ORBNET_BOOL ORBNET_MakeKeyFrameSub(int lUserID, int lChannel)
{
    return KeyFrame("ORBNET_MakeKeyFrameSub", lUserID, lChannel, 1, false);
}
ORBNET_BOOL ORBNET_ZeroMakeKeyFrame(int lUserID, int lChannel)
{
    return KeyFrame("ORBNET_ZeroMakeKeyFrame", lUserID, lChannel, 0, true);
}

ORBNET_BOOL ORBNET_SetPreviewResponseCallBack(ORBNET_PREVIEW_RESPONSE_CALLBACK fCallBack, void* pUser)
{
    std::lock_guard<std::mutex> lock(Reg().pushMutex);
    Reg().pushCb = fCallBack;
    Reg().pushUser = pUser;
    Record("ORBNET_SetPreviewResponseCallBack", "", -1, 0, fCallBack ? "callback=set" : "callback=none", true, 0);
    return Succeed();
}

ORBNET_BOOL ORBNET_PreviewRequest(int lUserID, int lChannel, const void* lpRequest, uint32_t /*dwReserved*/)
{
    if (!lpRequest) {
        Record("ORBNET_PreviewRequest", "", lUserID, lChannel, "", false, ORBNET_PARAMETER_ERROR);
        return Fail(ORBNET_PARAMETER_ERROR);
    }
    const uint8_t* req = static_cast<const uint8_t*>(lpRequest);
    ORBNET_CLIENTINFO info{};
    info.lChannel = lChannel;
    // Byte 0 selects the sub stream and byte 1 gives the link mode: 1 and 4 make 0x80000004, which
    // Start reads as streamType 1.
    info.lLinkMode = static_cast<int32_t>((static_cast<uint32_t>(req[0] ? 1 : 0) << 31) + req[1]);
    // The pushed handle starts without a callback; data flows once the
    // client sets one for the handle it was told about.
    const int handle = Start("ORBNET_PreviewRequest", false, lUserID, &info, nullptr, nullptr);
    if (handle < 0)
        return 0;
    // The stream is registered by now, so the callback can use the handle at once to set its data
    // callback.
    std::lock_guard<std::mutex> lock(Reg().pushMutex);
    if (Reg().pushCb)
        Reg().pushCb(lUserID, handle, 0, Reg().pushUser);
    return Succeed();
}

ORBNET_BOOL ORBNET_SetRealDataCallBack(int lRealHandle, ORBNET_REALDATA_CALLBACK fRealDataCallBack, void* pUser)
{
    auto s = FindStream(lRealHandle);
    if (!s)
        return Fail(ORBNET_PARAMETER_ERROR);
    // Callback and pointer change together between two deliveries. Null leaves the stream running
    // without a receiver.
    std::lock_guard<std::recursive_mutex> lock(s->cbMutex);
    s->cb = fRealDataCallBack;
    s->user = pUser;
    return Succeed();
}

ORBNET_BOOL ORBNET_ClientGetVideoEffect(int lRealHandle, uint32_t* pBrightValue, uint32_t* pContrastValue,
                                        uint32_t* pSaturationValue, uint32_t* pHueValue)
{
    auto s = FindStream(lRealHandle);
    if (!s || !pBrightValue || !pContrastValue || !pSaturationValue || !pHueValue)
        return Fail(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(s->mutex);
    *pBrightValue = s->effect[0];
    *pContrastValue = s->effect[1];
    *pSaturationValue = s->effect[2];
    *pHueValue = s->effect[3];
    return Succeed();
}

ORBNET_BOOL ORBNET_ClientSetVideoEffect(int lRealHandle, uint32_t dwBrightValue, uint32_t dwContrastValue,
                                        uint32_t dwSaturationValue, uint32_t dwHueValue)
{
    auto s = FindStream(lRealHandle);
    const uint32_t v[4] = {dwBrightValue, dwContrastValue, dwSaturationValue, dwHueValue};
    if (!s)
        return Fail(ORBNET_PARAMETER_ERROR);
    // All four are checked before any is stored, so a refused call leaves the former values in
    // place.
    for (uint32_t x : v)
        if (x < 1 || x > 10)
            return Fail(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(s->mutex);
    std::memcpy(s->effect, v, sizeof v);
    return Succeed();
}

} // extern "C"
