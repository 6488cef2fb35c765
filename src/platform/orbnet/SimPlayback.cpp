// Recordings of the simulated devices: the history generated per recording
// channel, the record, tag and motion searches over it, and playback of
// spans of it from the channel's cached H.264 loop with the recorded times.
#include "platform/orbnet/OrbNetLive.h"
#include "platform/orbnet/OrbNetPlayback.h"
#include "platform/orbnet/OrbNetSimPlayback.h"
#include "platform/orbnet/OrbNetState.h"
#include "platform/orbnet/SimEngine.h"
#include "platform/orbnet/SimVideo.h"

#include <pthread.h>

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace OrbNetInternal {
namespace {

using OrbNetSim::RecordFile;

struct Tag {
    std::string id;
    std::string name;
    int64_t time = 0;
};

struct Search {
    enum Kind { Files, FilesRecvane, Labels, Smart, Events, Pictures } kind = Files;
    std::vector<RecordFile> files;   // Files, FilesRecvane, Smart, Events, Pictures
    std::vector<Tag> tags;
    std::vector<uint64_t> channels;  // Events: the channels (from the first) of each
    size_t next = 0;
    int busy = 0;
};

struct PlayStream {
    int handle = -1;
    int loginId = -1;
    std::shared_ptr<DeviceState> device;
    std::string serial;
    int channel = 0;
    int64_t begin = 0;
    int64_t end = 0;
    std::vector<RecordFile> files;
    std::shared_ptr<const VideoLoop> loop;

    std::recursive_mutex cbMutex;
    ORBNET_PLAYDATA_CALLBACK cb = nullptr;
    void* user = nullptr;

    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool paused = false;
    bool stop = false;
    int64_t cursor = 0;              // recorded second being sent
    bool finished = false;
    uint32_t speedKbps = 0;
    std::thread thread;
};

struct Registry {
    std::mutex mutex;
    int days = 7;
    int64_t windowEnd = 0;
    int pageSize = 4000;
    int busyAnswers = 1;
    double rate = 1.0;
    bool silent = false;
    std::map<int, std::shared_ptr<Search>> searches;
    int nextSearch = 0;
    std::map<int, std::shared_ptr<PlayStream>> plays;
    int nextPlay = 0;
    std::map<std::pair<std::string, int>, std::vector<Tag>> tags;
    uint64_t nextTag = 1;
    std::map<std::pair<std::string, int>, std::vector<RecordFile>> pictures;   // added ones
};

Registry& Reg()
{
    static Registry* r = new Registry;   // outlives every stream thread
    return *r;
}

void Journal(const char* name, const std::string& serial, int loginId, int channel, const std::string& args,
             bool ok, uint32_t error)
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

int64_t ToSeconds(const ORBNET_TIME& t)
{
    if (t.dwYear == 0)
        return 0;
    std::tm tm{};
    tm.tm_year = static_cast<int>(t.dwYear) - 1900;
    tm.tm_mon = static_cast<int>(t.dwMonth) - 1;
    tm.tm_mday = static_cast<int>(t.dwDay);
    tm.tm_hour = static_cast<int>(t.dwHour);
    tm.tm_min = static_cast<int>(t.dwMinute);
    tm.tm_sec = static_cast<int>(t.dwSecond);
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

ORBNET_TIME FromSeconds(int64_t s)
{
    ORBNET_TIME t{};
    const time_t v = static_cast<time_t>(s);
    std::tm tm{};
    if (s < 0 || !localtime_r(&v, &tm))
        return t;
    t.dwYear = static_cast<uint32_t>(tm.tm_year + 1900);
    t.dwMonth = static_cast<uint32_t>(tm.tm_mon + 1);
    t.dwDay = static_cast<uint32_t>(tm.tm_mday);
    t.dwHour = static_cast<uint32_t>(tm.tm_hour);
    t.dwMinute = static_cast<uint32_t>(tm.tm_min);
    t.dwSecond = static_cast<uint32_t>(tm.tm_sec);
    return t;
}

// Local time of day d (0 = the window's first day) at h:m, calendar
// arithmetic so that daylight-saving changes shift nothing.
int64_t DayTime(const std::tm& first, int d, int h, int m)
{
    std::tm tm = first;
    tm.tm_mday += d;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

uint32_t Mix(uint32_t h, uint32_t v)
{
    h ^= v + 0x9e3779b9u + (h << 6) + (h >> 2);
    h *= 0x85ebca6bu;
    return h ^ (h >> 13);
}

uint32_t HashText(const std::string& s)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

std::string FileName(int channel, int disk, int64_t begin)
{
    const time_t v = static_cast<time_t>(begin);
    std::tm tm{};
    localtime_r(&v, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "ch%02d_%02d_%04d%02d%02d%02d%02d%02d", channel % 100, disk % 100,
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Bytes a second of the main stream takes.
constexpr uint32_t kBytesPerSecond = 256 * 1024;

std::vector<RecordFile> Generate(const std::string& serial, int channel, int diskCount, int days, int64_t windowEnd)
{
    std::vector<RecordFile> out;
    const int64_t endTime = windowEnd > 0 ? windowEnd : static_cast<int64_t>(std::time(nullptr));
    const time_t e = static_cast<time_t>(endTime);
    std::tm first{};
    localtime_r(&e, &first);
    first.tm_mday -= days - 1;
    first.tm_hour = first.tm_min = first.tm_sec = 0;
    first.tm_isdst = -1;
    std::mktime(&first);
    const uint32_t seed = Mix(HashText(serial), static_cast<uint32_t>(channel));
    auto add = [&](int64_t b, int64_t en, int type, int day) {
        if (b >= endTime)
            return;
        en = std::min(en, endTime);
        if (en <= b)
            return;
        RecordFile f;
        f.begin = b;
        f.end = en;
        f.type = type;
        f.disk = diskCount > 0 ? 1 + day % diskCount : 0;
        f.size = static_cast<uint32_t>(std::min<int64_t>((en - b) * kBytesPerSecond, 0xFFFFFFFFll));
        f.name = FileName(channel, f.disk, b);
        f.locked = (Mix(seed, static_cast<uint32_t>(b)) % 50) == 7;
        out.push_back(f);
    };
    for (int d = 0; d < days; ++d) {
        const int ymd = (first.tm_year + 1900) * 10000 + (first.tm_mon + 1) * 100 + first.tm_mday + d;
        for (int h = 0; h < 24; ++h) {
            if (h == 0 && d > 0)
                continue;   // covered by the previous day's 23:00 file
            if (h == 23) {
                add(DayTime(first, d, 23, 0), DayTime(first, d + 1, 1, 0), 0, d);
                continue;
            }
            const uint32_t r = Mix(Mix(seed, static_cast<uint32_t>(ymd)), static_cast<uint32_t>(h)) % 20;
            switch (r) {
            case 0:
            case 1:
                break;   // gap
            case 2:
            case 3: add(DayTime(first, d, h, 10), DayTime(first, d, h, 40), 1, d); break;
            case 4: add(DayTime(first, d, h, 5), DayTime(first, d, h, 25), 2, d); break;
            case 5: add(DayTime(first, d, h, 0), DayTime(first, d, h, 30), 3, d); break;
            case 6: add(DayTime(first, d, h, 20), DayTime(first, d, h, 50), 7, d); break;
            default: add(DayTime(first, d, h, 0), DayTime(first, d, h + 1, 0), 0, d); break;
            }
        }
    }
    return out;
}

// The history of a channel of a device (engine lock not held by the caller).
std::vector<RecordFile> History(DeviceState& dev, int channel)
{
    int diskCount = 0;
    bool records = false;
    std::string serial;
    {
        std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
        const SimDevice& d = dev.desc;
        serial = d.serial;
        diskCount = static_cast<int>(d.disks.size());
        const int a = channel - d.startChannel;
        const int i = channel - d.IpStart();
        if (a >= 0 && a < static_cast<int>(d.analog.size()))
            records = d.analog[static_cast<size_t>(a)].recording;
        else if (i >= 0 && i < static_cast<int>(d.ip.size()))
            records = d.ip[static_cast<size_t>(i)].recording;
    }
    if (!records)
        return {};
    int days = 7;
    int64_t end = 0;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        days = Reg().days;
        end = Reg().windowEnd;
    }
    return Generate(serial, channel, diskCount, days, end);
}

bool ChannelExists(DeviceState& dev, int channel)
{
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    std::string name;
    bool online = false;
    return Engine::Instance().ChannelInfo(dev, channel, &name, &online);
}

// Common start of a call on a login: initialised, live login, injected fault.
bool Enter(const char* name, int loginId, int channel, const std::string& args, CallContext* ctx)
{
    uint32_t err = 0;
    std::string serial;
    if (!IsInitialised())
        err = ORBNET_NOINIT;
    else if (!Engine::Instance().Resolve(loginId, ctx, &err))
        serial = ctx->device ? ctx->device->desc.serial : "";
    else {
        serial = ctx->device->desc.serial;
        Engine::Instance().Inject(name, serial, 0, &err);
    }
    if (err != 0) {
        Journal(name, serial, loginId, channel, args, false, err);
        Fail(err);
        return false;
    }
    return true;
}

std::vector<RecordFile> Overlapping(const std::vector<RecordFile>& all, int64_t from, int64_t to)
{
    std::vector<RecordFile> out;
    for (const RecordFile& f : all)
        if (f.end >= from && f.begin <= to)
            out.push_back(f);
    return out;
}

int OpenSearch(std::shared_ptr<Search> s)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    s->busy = Reg().busyAnswers;
    if (static_cast<int>(s->files.size()) > Reg().pageSize)
        s->files.resize(static_cast<size_t>(Reg().pageSize));
    if (static_cast<int>(s->tags.size()) > Reg().pageSize)
        s->tags.resize(static_cast<size_t>(Reg().pageSize));
    if (s->channels.size() > s->files.size())
        s->channels.resize(s->files.size());
    const int h = Reg().nextSearch++;
    Reg().searches[h] = std::move(s);
    return h;
}

// Next result of a search of the kind: the status, and the search when
// a result is due.
int NextOf(int handle, Search::Kind kind, std::shared_ptr<Search>* out)
{
    static const char* const kNames[] = {"ORBNET_FindNextFile_V30", "ORBNET_FindNextFile_Recvane",
                                         "ORBNET_FindNextLabel",    "ORBNET_SearchNextInfo",
                                         "ORBNET_FindNextEvent",    "ORBNET_FindNextPicture"};
    uint32_t err = 0;
    if (Engine::Instance().Inject(kNames[kind], "", 0, &err)) {
        Fail(err);
        return ORBNET_FILE_EXCEPTION;
    }
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().searches.find(handle);
    if (it == Reg().searches.end() || it->second->kind != kind) {
        Fail(ORBNET_PARAMETER_ERROR);
        return ORBNET_FILE_EXCEPTION;
    }
    Search& s = *it->second;
    if (s.busy > 0) {
        --s.busy;
        return ORBNET_ISFINDING;
    }
    const size_t count = kind == Search::Labels ? s.tags.size() : s.files.size();
    if (s.next >= count)
        return count == 0 ? ORBNET_FILE_NOFIND : ORBNET_NOMOREFILE;
    *out = it->second;
    return ORBNET_FILE_SUCCESS;
}

ORBNET_BOOL CloseSearch(const char* name, int handle)
{
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        ok = Reg().searches.erase(handle) > 0;
    }
    Journal(name, "", -1, 0, "handle=" + std::to_string(handle), ok, ok ? 0 : ORBNET_PARAMETER_ERROR);
    return ok ? Succeed() : Fail(ORBNET_PARAMETER_ERROR);
}

std::vector<RecordFile> FilterFiles(std::vector<RecordFile> files, uint32_t type, uint32_t locked, bool useCard)
{
    std::vector<RecordFile> out;
    if (useCard)
        return out;   // no recording of the site carries a card number
    for (const RecordFile& f : files) {
        if (type != 255 && static_cast<uint32_t>(f.type) != type)
            continue;
        if (locked != 255 && static_cast<uint32_t>(f.locked ? 1 : 0) != locked)
            continue;
        out.push_back(f);
    }
    return out;
}

// ---- Playback -------------------------------------------------------------

void Deliver(PlayStream& s, uint32_t type, uint8_t* data, uint32_t length)
{
    std::lock_guard<std::recursive_mutex> lock(s.cbMutex);
    if (s.cb)
        s.cb(s.handle, type, data, length, s.user);
}

void RunPlay(std::shared_ptr<PlayStream> s)
{
    pthread_setname_np(pthread_self(), "orbnet-play");
    const VideoLoop& loop = *s->loop;
    const int fps = loop.profile.frameRate;
    std::vector<uint8_t> header(loop.headerRaw, loop.headerRaw + StreamFormat::kHeaderSize);
    std::vector<uint8_t> block;
    size_t fileIndex = 0;
    size_t frame = 0;
    int frameInSecond = 0;
    bool headerSent = false;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        double rate = 1.0;
        bool silent = false;
        {
            std::lock_guard<std::mutex> lock(Reg().mutex);
            rate = Reg().rate;
            silent = Reg().silent;
        }
        {
            std::unique_lock<std::mutex> lock(s->mutex);
            s->cv.wait(lock, [&] { return s->stop || (s->started && !s->paused); });
            if (s->stop)
                return;
            if (s->cv.wait_until(lock, next, [&] { return s->stop; }))
                return;
            if (s->paused)
                continue;
        }
        next += std::chrono::microseconds(static_cast<int64_t>(1000000.0 / (fps * rate)));
        if (silent)
            continue;
        if (!headerSent) {
            Deliver(*s, ORBNET_SYSHEAD, header.data(), static_cast<uint32_t>(header.size()));
            headerSent = true;
        }
        int64_t t = 0;
        int64_t fileBegin = 0;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            while (fileIndex < s->files.size() && s->files[fileIndex].end <= s->cursor)
                ++fileIndex;
            if (fileIndex < s->files.size() && s->cursor < s->files[fileIndex].begin) {
                s->cursor = s->files[fileIndex].begin;   // a gap: the next file starts with a key frame
                frame = 0;
                frameInSecond = 0;
            }
            if (fileIndex >= s->files.size() || s->cursor > s->end) {
                s->finished = true;
                return;
            }
            t = s->cursor;
            fileBegin = s->files[fileIndex].begin;
        }
        const VideoLoop::Frame& f = loop.frames[frame];
        // Time stamps run from the record file's start, as a device's own
        // do, so a stream started later in a file carries later stamps.
        const uint32_t ts =
            static_cast<uint32_t>((t - fileBegin) * 1000 + static_cast<int64_t>(frameInSecond) * 1000 / fps);
        block.clear();
        StreamFormat::AppendPacket(&block, f.key ? StreamFormat::kPacketKey : StreamFormat::kPacketFrame, ts,
                                   StreamFormat::LocalTime::FromTime(t, frameInSecond * 100 / fps), f.au.data(),
                                   static_cast<uint32_t>(f.au.size()));
        Deliver(*s, ORBNET_STREAMDATA, block.data(), static_cast<uint32_t>(block.size()));
        frame = (frame + 1) % loop.frames.size();
        if (++frameInSecond >= fps) {
            frameInSecond = 0;
            std::lock_guard<std::mutex> lock(s->mutex);
            ++s->cursor;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - next > std::chrono::seconds(1))
            next = now;
    }
}

int StartPlay(const char* name, const CallContext& ctx, int loginId, int channel, int64_t begin, int64_t end,
              const std::string& args)
{
    const std::string serial = ctx.device->desc.serial;
    auto fail = [&](uint32_t err) {
        Journal(name, serial, loginId, channel, args, false, err);
        Fail(err);
        return -1;
    };
    if (!ChannelExists(*ctx.device, channel))
        return fail(ORBNET_CHANNEL_ERROR);
    if (begin >= end)
        return fail(ORBNET_PARAMETER_ERROR);
    std::vector<RecordFile> files = Overlapping(History(*ctx.device, channel), begin, end);
    files.erase(std::remove_if(files.begin(), files.end(), [&](const RecordFile& f) { return f.end <= begin; }),
                files.end());
    if (files.empty())
        return fail(33);   // no such file for playback
    auto loop = LoopFor(OrbNetSim::StreamProfile(serial, channel, 0));
    if (!loop)
        return fail(ORBNET_OPERATION_FAILED);
    auto s = std::make_shared<PlayStream>();
    s->loginId = loginId;
    s->device = ctx.device;
    s->serial = serial;
    s->channel = channel;
    s->begin = begin;
    s->end = end;
    s->files = std::move(files);
    s->cursor = std::max(begin, s->files.front().begin);
    s->loop = loop;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        s->handle = Reg().nextPlay++;
        Reg().plays[s->handle] = s;
    }
    s->thread = std::thread(RunPlay, s);
    Journal(name, serial, loginId, channel, args + " handle=" + std::to_string(s->handle), true, 0);
    Succeed();
    return s->handle;
}

std::shared_ptr<PlayStream> PlayOf(int handle)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().plays.find(handle);
    return it == Reg().plays.end() ? nullptr : it->second;
}

std::string Text(const char* s, size_t n)
{
    return std::string(s, strnlen(s, n));
}

template <size_t N>
void CopyText(char (&dst)[N], const std::string& src)
{
    std::memset(dst, 0, N);
    std::memcpy(dst, src.data(), std::min(N, src.size()));
}

// The camera device a PC-based NVR request names: by serial, else address.
std::shared_ptr<DeviceState> CameraDevice(const char* address, uint16_t port, const char* serial)
{
    std::string s = Text(serial, 48);
    if (s.empty())
        s = Engine::Instance().SerialAt(Text(address, 16), port);
    return s.empty() ? nullptr : Engine::Instance().Find(s);
}

bool IsPcNvr(const CallContext& ctx)
{
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    return ctx.device->desc.typeCode == 202;
}

// ---- Events and stored pictures --------------------------------------------

// Analog channels of the device that record, with their numbers.
std::vector<int> RecordingChannels(DeviceState& dev)
{
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    std::vector<int> out;
    const SimDevice& d = dev.desc;
    for (size_t i = 0; i < d.analog.size(); ++i)
        if (d.analog[i].recording)
            out.push_back(d.startChannel + static_cast<int>(i));
    return out;
}

int StartChannel(DeviceState& dev)
{
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    return dev.desc.startChannel;
}

// Motion events of a channel: its motion files, flagged for every recording
// channel holding a motion file of the same span. Alarm-input events: the
// alarm-input files of the input's first linked channel, flagged for all
// linked channels.
void CollectEvents(DeviceState& dev, const ORBNET_SEARCH_EVENT_PARAM& p, Search* s)
{
    const int64_t from = ToSeconds(p.struStartTime), to = ToSeconds(p.struEndTime);
    const int start = StartChannel(dev);
    std::vector<std::pair<RecordFile, uint64_t>> found;
    auto add = [&](const RecordFile& f, uint64_t mask) {
        for (auto& e : found)
            if (e.first.begin == f.begin && e.first.end == f.end) {
                e.second |= mask;
                return;
            }
        found.emplace_back(f, mask);
    };
    auto bit = [&](int channel) -> uint64_t {
        const int i = channel - start;
        return i >= 0 && i < 64 ? (uint64_t{1} << i) : 0;
    };
    if (p.wMajorType == 0) {
        const std::vector<int> recording = RecordingChannels(dev);
        for (int c : recording) {
            if (c - start < 0 || c - start >= 300 || !p.byValue[c - start])
                continue;
            for (const RecordFile& f : Overlapping(History(dev, c), from, to))
                if (f.type == 1)
                    add(f, bit(c));
        }
        for (int c : recording)
            for (const RecordFile& f : Overlapping(History(dev, c), from, to))
                if (f.type == 1)
                    for (auto& e : found)
                        if (e.first.begin == f.begin && e.first.end == f.end)
                            e.second |= bit(c);
    } else if (p.wMajorType == 1) {
        std::vector<SimAlarmIn> inputs;
        {
            std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
            inputs = dev.desc.alarmInputs;
        }
        for (const SimAlarmIn& in : inputs) {
            if (in.number < 0 || in.number >= 300 || !p.byValue[in.number] || in.channels.empty())
                continue;
            uint64_t mask = 0;
            for (int c : in.channels)
                mask |= bit(c);
            for (const RecordFile& f : Overlapping(History(dev, in.channels.front()), from, to))
                if (f.type == 2)
                    add(f, mask);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });
    for (const auto& e : found) {
        s->files.push_back(e.first);
        s->channels.push_back(e.second);
    }
}

std::string PictureName(int channel, int64_t t, int type)
{
    const time_t v = static_cast<time_t>(t);
    std::tm tm{};
    localtime_r(&v, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "ch%02d_%04d%02d%02d%02d%02d%02d_%d", channel % 100, tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, type);
    return buf;
}

// A small JPEG, encoded once; stored pictures are it padded after its end
// to their own sizes.
const std::vector<uint8_t>& BaseJpeg()
{
    static const std::vector<uint8_t> bytes = [] {
        QImage img(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x * 4, y * 5, 128));
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPEG", 80);
        return std::vector<uint8_t>(data.begin(), data.end());
    }();
    return bytes;
}

uint32_t PictureSize(const std::string& name)
{
    return static_cast<uint32_t>(BaseJpeg().size()) + HashText(name) % 4096;
}

// The pictures of a channel inside [from, to] of the type (255 all).
std::vector<RecordFile> Pictures(DeviceState& dev, const std::string& serial, int channel, int64_t from, int64_t to,
                                 int type)
{
    std::vector<RecordFile> out;
    auto add = [&](int64_t t, int kind, const std::string& name) {
        if (t < from || t > to || (type != 255 && type != kind))
            return;
        RecordFile p;
        p.name = name.empty() ? PictureName(channel, t, kind) : name;
        p.begin = p.end = t;
        p.type = kind;
        p.size = PictureSize(p.name);
        out.push_back(p);
    };
    for (const RecordFile& f : Overlapping(History(dev, channel), from, to)) {
        if (f.type == 0) {
            for (int64_t t = f.begin + (60 - f.begin % 60) % 60; t < f.end; t += 60)
                add(t, 0, std::string());
        } else if (f.type == 1 || f.type == 2) {
            add(f.begin, f.type, std::string());
        }
    }
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto it = Reg().pictures.find({serial, channel});
        if (it != Reg().pictures.end())
            for (const RecordFile& p : it->second)
                add(p.begin, p.type, p.name);
    }
    std::stable_sort(out.begin(), out.end(), [](const RecordFile& a, const RecordFile& b) { return a.begin < b.begin; });
    return out;
}

// The next result of a search into the caller's record: the status, and the
// record zeroed and then filled by fill(search, index, record) when a result
// is due.
template <class Out, class Fill>
int NextInto(int handle, Search::Kind kind, Out* pOut, Fill fill)
{
    std::shared_ptr<Search> s;
    const int st = NextOf(handle, kind, &s);
    if (st != ORBNET_FILE_SUCCESS)
        return st;
    if (!pOut) {
        Fail(ORBNET_PARAMETER_ERROR);
        return ORBNET_FILE_EXCEPTION;
    }
    std::lock_guard<std::mutex> lock(Reg().mutex);
    const size_t i = s->next++;
    std::memset(pOut, 0, sizeof *pOut);
    fill(*s, i, *pOut);
    return ORBNET_FILE_SUCCESS;
}

// The next file of a record search (both search forms share the fields they
// fill).
template <class FindData>
int NextFileInto(int lFindHandle, Search::Kind kind, FindData* lpFindData)
{
    return NextInto(lFindHandle, kind, lpFindData, [](const Search& s, size_t i, FindData& out) {
        const RecordFile& f = s.files[i];
        CopyText(out.sFileName, f.name);
        out.struStartTime = FromSeconds(f.begin);
        out.struStopTime = FromSeconds(f.end);
        out.dwFileSize = f.size;
        out.byLocked = f.locked ? 1 : 0;
        out.byFileType = static_cast<uint8_t>(f.type);
    });
}

} // namespace
} // namespace OrbNetInternal

using namespace OrbNetInternal;

extern "C" {

int ORBNET_FindFile_V30(int lUserID, const ORBNET_FILECOND* pFindCond)
{
    const char* name = "ORBNET_FindFile_V30";
    const int channel = pFindCond ? pFindCond->lChannel : 0;
    std::ostringstream args;
    if (pFindCond)
        args << "type=" << pFindCond->dwFileType << " locked=" << pFindCond->dwIsLocked
             << " card=" << pFindCond->dwUseCardNo << " start=" << ToSeconds(pFindCond->struStartTime)
             << " stop=" << ToSeconds(pFindCond->struStopTime);
    CallContext ctx;
    if (!Enter(name, lUserID, channel, args.str(), &ctx))
        return -1;
    const std::string serial = ctx.device->desc.serial;
    uint32_t err = 0;
    if (!pFindCond)
        err = ORBNET_PARAMETER_ERROR;
    else if (!ChannelExists(*ctx.device, channel))
        err = ORBNET_CHANNEL_ERROR;
    if (err) {
        Journal(name, serial, lUserID, channel, args.str(), false, err);
        Fail(err);
        return -1;
    }
    auto s = std::make_shared<Search>();
    s->kind = Search::Files;
    s->files = FilterFiles(Overlapping(History(*ctx.device, channel), ToSeconds(pFindCond->struStartTime),
                                       ToSeconds(pFindCond->struStopTime)),
                           pFindCond->dwFileType, pFindCond->dwIsLocked, pFindCond->dwUseCardNo != 0);
    const int h = OpenSearch(s);
    Journal(name, serial, lUserID, channel, args.str() + " handle=" + std::to_string(h), true, 0);
    Succeed();
    return h;
}

int ORBNET_FindNextFile_V30(int lFindHandle, ORBNET_FINDDATA_V30* lpFindData)
{
    return NextFileInto(lFindHandle, Search::Files, lpFindData);
}

ORBNET_BOOL ORBNET_FindClose_V30(int lFindHandle) { return CloseSearch("ORBNET_FindClose_V30", lFindHandle); }

int ORBNET_FindFile_Recvane(int lUserID, const ORBNET_FIND_FILE_Recvane* pFindCond)
{
    const char* name = "ORBNET_FindFile_Recvane";
    const int channel = pFindCond ? pFindCond->lChannel : 0;
    std::string args = pFindCond ? "camera=" + Text(pFindCond->sDeviceSerial, 48) : std::string();
    CallContext ctx;
    if (!Enter(name, lUserID, channel, args, &ctx))
        return -1;
    const std::string serial = ctx.device->desc.serial;
    uint32_t err = 0;
    std::shared_ptr<DeviceState> camera;
    if (!pFindCond || pFindCond->dwSize != sizeof *pFindCond)
        err = ORBNET_PARAMETER_ERROR;
    else if (!IsPcNvr(ctx))
        err = ORBNET_NOSUPPORT;
    else if (!(camera = CameraDevice(pFindCond->sDeviceAddress, pFindCond->wDevicePort, pFindCond->sDeviceSerial)) ||
             !ChannelExists(*camera, channel))
        err = ORBNET_CHANNEL_ERROR;
    if (err) {
        Journal(name, serial, lUserID, channel, args, false, err);
        Fail(err);
        return -1;
    }
    auto s = std::make_shared<Search>();
    s->kind = Search::FilesRecvane;
    s->files = FilterFiles(Overlapping(History(*camera, channel), ToSeconds(pFindCond->struStartTime),
                                       ToSeconds(pFindCond->struStopTime)),
                           pFindCond->dwFileType, pFindCond->dwIsLocked, pFindCond->dwUseCardNo != 0);
    const int h = OpenSearch(s);
    Journal(name, serial, lUserID, channel, args + " handle=" + std::to_string(h), true, 0);
    Succeed();
    return h;
}

int ORBNET_FindNextFile_Recvane(int lFindHandle, ORBNET_FINDDATA_Recvane* lpFindData)
{
    return NextFileInto(lFindHandle, Search::FilesRecvane, lpFindData);
}

ORBNET_BOOL ORBNET_FindClose_Recvane(int lFindHandle) { return CloseSearch("ORBNET_FindClose_Recvane", lFindHandle); }

int ORBNET_FindRecordLabel(int lUserID, const ORBNET_FIND_LABEL* pFindLabel)
{
    const char* name = "ORBNET_FindRecordLabel";
    const int channel = pFindLabel ? pFindLabel->lChannel : 0;
    CallContext ctx;
    if (!Enter(name, lUserID, channel, "", &ctx))
        return -1;
    const std::string serial = ctx.device->desc.serial;
    uint32_t err = 0;
    if (!pFindLabel || pFindLabel->dwSize != sizeof *pFindLabel)
        err = ORBNET_PARAMETER_ERROR;
    else if (!ChannelExists(*ctx.device, channel))
        err = ORBNET_CHANNEL_ERROR;
    if (err) {
        Journal(name, serial, lUserID, channel, "", false, err);
        Fail(err);
        return -1;
    }
    const int64_t from = ToSeconds(pFindLabel->struStartTime);
    const int64_t to = ToSeconds(pFindLabel->struStopTime);
    const std::string wanted = Text(pFindLabel->sLabelName, 40);
    auto s = std::make_shared<Search>();
    s->kind = Search::Labels;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        for (const Tag& t : Reg().tags[{serial, channel}])
            if (t.time >= from && t.time <= to && (wanted.empty() || t.name == wanted))
                s->tags.push_back(t);
    }
    std::stable_sort(s->tags.begin(), s->tags.end(), [](const Tag& a, const Tag& b) { return a.time < b.time; });
    const int h = OpenSearch(s);
    Journal(name, serial, lUserID, channel, "name=" + wanted + " handle=" + std::to_string(h), true, 0);
    Succeed();
    return h;
}

int ORBNET_FindNextLabel(int lFindHandle, ORBNET_FINDLABEL_DATA* lpFindData)
{
    return NextInto(lFindHandle, Search::Labels, lpFindData, [](const Search& s, size_t i, ORBNET_FINDLABEL_DATA& out) {
        const Tag& t = s.tags[i];
        CopyText(out.sLabelName, t.name);
        out.struTimeLabel = FromSeconds(t.time);
        CopyText(out.sLabelIdentify, t.id);
    });
}

ORBNET_BOOL ORBNET_StopFindLabel(int lFindHandle) { return CloseSearch("ORBNET_StopFindLabel", lFindHandle); }

ORBNET_BOOL ORBNET_InsertRecordLabel(int lPlayHandle, const ORBNET_RECORD_LABEL* pRecordLabel, char* sLabelIdentify)
{
    const char* name = "ORBNET_InsertRecordLabel";
    auto s = PlayOf(lPlayHandle);
    uint32_t err = 0;
    if (!IsInitialised())
        err = ORBNET_NOINIT;
    else if (!s)
        err = ORBNET_PARAMETER_ERROR;
    else if (Engine::Instance().Inject(name, s->serial, 0, &err)) {
    } else if (!pRecordLabel || !sLabelIdentify || pRecordLabel->dwSize != sizeof *pRecordLabel)
        err = ORBNET_PARAMETER_ERROR;
    if (err) {
        Journal(name, s ? s->serial : "", s ? s->loginId : -1, s ? s->channel : 0, "", false, err);
        return Fail(err);
    }
    Tag t;
    t.time = ToSeconds(pRecordLabel->struTimeLabel);
    t.name = pRecordLabel->byQuickAdd ? std::string("TAG") : Text(pRecordLabel->sLabelName, 40);
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        char id[65];
        std::snprintf(id, sizeof id, "%s-%02d-%016llx", s->serial.substr(0, 24).c_str(), s->channel,
                      static_cast<unsigned long long>(Reg().nextTag++));
        t.id = id;
        Reg().tags[{s->serial, s->channel}].push_back(t);
    }
    std::memset(sLabelIdentify, 0, 64);
    std::memcpy(sLabelIdentify, t.id.data(), std::min<size_t>(64, t.id.size()));
    Journal(name, s->serial, s->loginId, s->channel, "name=" + t.name + " time=" + std::to_string(t.time), true, 0);
    return Succeed();
}

ORBNET_BOOL ORBNET_ModifyRecordLabel(int lUserID, const ORBNET_MOD_RECORD_LABEL* pModLabel)
{
    const char* name = "ORBNET_ModifyRecordLabel";
    CallContext ctx;
    if (!Enter(name, lUserID, 0, "", &ctx))
        return 0;
    const std::string serial = ctx.device->desc.serial;
    bool found = false;
    std::string args;
    if (pModLabel) {
        const std::string id = Text(pModLabel->sLabelIdentify, 64);
        args = "id=" + id + " name=" + Text(pModLabel->sLabelName, 40);
        std::lock_guard<std::mutex> lock(Reg().mutex);
        for (auto& entry : Reg().tags)
            if (entry.first.first == serial)
                for (Tag& t : entry.second)
                    if (t.id == id) {
                        t.name = Text(pModLabel->sLabelName, 40);
                        found = true;
                    }
    }
    Journal(name, serial, lUserID, 0, args, found, found ? 0 : ORBNET_PARAMETER_ERROR);
    return found ? Succeed() : Fail(ORBNET_PARAMETER_ERROR);
}

ORBNET_BOOL ORBNET_DelRecordLabel(int lUserID, const ORBNET_DEL_RECORD_LABEL* pDelLabel)
{
    const char* name = "ORBNET_DelRecordLabel";
    CallContext ctx;
    if (!Enter(name, lUserID, 0, "", &ctx))
        return 0;
    const std::string serial = ctx.device->desc.serial;
    int removed = 0;
    bool valid = pDelLabel && pDelLabel->dwSize == sizeof *pDelLabel && pDelLabel->byMode == 1 &&
                 pDelLabel->wLabelNum >= 1 && pDelLabel->wLabelNum <= 25;
    std::string args;
    if (valid) {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        for (int i = 0; i < pDelLabel->wLabelNum; ++i) {
            const std::string id = Text(pDelLabel->sLabelIdentify[i], 64);
            args += (i ? "," : "id=") + id;
            for (auto& entry : Reg().tags)
                if (entry.first.first == serial) {
                    auto& v = entry.second;
                    const size_t before = v.size();
                    v.erase(std::remove_if(v.begin(), v.end(), [&](const Tag& t) { return t.id == id; }), v.end());
                    removed += static_cast<int>(before - v.size());
                }
        }
    }
    const bool ok = valid && removed > 0;
    Journal(name, serial, lUserID, 0, args, ok, ok ? 0 : ORBNET_PARAMETER_ERROR);
    return ok ? Succeed() : Fail(ORBNET_PARAMETER_ERROR);
}

int ORBNET_SmartSearch(int lUserID, const ORBNET_SMART_SEARCH_PARAM* pSearchParam)
{
    const char* name = "ORBNET_SmartSearch";
    const int channel = pSearchParam ? pSearchParam->byChan : 0;
    CallContext ctx;
    if (!Enter(name, lUserID, channel, "", &ctx))
        return -1;
    const std::string serial = ctx.device->desc.serial;
    uint32_t err = 0;
    if (!pSearchParam || pSearchParam->bySensitivity < 1 || pSearchParam->bySensitivity > 3)
        err = ORBNET_PARAMETER_ERROR;
    else if (!ChannelExists(*ctx.device, channel))
        err = ORBNET_CHANNEL_ERROR;
    if (err) {
        Journal(name, serial, lUserID, channel, "", false, err);
        Fail(err);
        return -1;
    }
    bool anyCell = false;
    for (int r = 0; r < 64 && !anyCell; ++r)
        for (int c = 0; c < 96 && !anyCell; ++c)
            anyCell = pSearchParam->byMotionScope[r][c] != 0;
    auto s = std::make_shared<Search>();
    s->kind = Search::Smart;
    if (anyCell)
        for (const RecordFile& f : Overlapping(History(*ctx.device, channel), ToSeconds(pSearchParam->struStartTime),
                                               ToSeconds(pSearchParam->struEndTime)))
            if (f.type == 1 || f.type == 3 || f.type == 7)
                s->files.push_back(f);
    const int h = OpenSearch(s);
    Journal(name, serial, lUserID, channel,
            "sensitivity=" + std::to_string(pSearchParam->bySensitivity) + " handle=" + std::to_string(h), true, 0);
    Succeed();
    return h;
}

int ORBNET_SearchNextInfo(int lSearchHandle, ORBNET_SMART_SEARCH_RET* lpResult)
{
    return NextInto(lSearchHandle, Search::Smart, lpResult, [](const Search& s, size_t i, ORBNET_SMART_SEARCH_RET& out) {
        out.struStartTime = FromSeconds(s.files[i].begin);
        out.struEndTime = FromSeconds(s.files[i].end);
    });
}

ORBNET_BOOL ORBNET_StopSearch(int lSearchHandle) { return CloseSearch("ORBNET_StopSearch", lSearchHandle); }

int ORBNET_PlayBackByTime(int lUserID, int lChannel, const ORBNET_TIME* lpStartTime, const ORBNET_TIME* lpStopTime,
                          void* /*hWnd*/)
{
    const char* name = "ORBNET_PlayBackByTime";
    const int64_t begin = lpStartTime ? ToSeconds(*lpStartTime) : 0;
    const int64_t end = lpStopTime ? ToSeconds(*lpStopTime) : 0;
    const std::string args = "begin=" + std::to_string(begin) + " end=" + std::to_string(end);
    CallContext ctx;
    if (!Enter(name, lUserID, lChannel, args, &ctx))
        return -1;
    return StartPlay(name, ctx, lUserID, lChannel, begin, end, args);
}

int ORBNET_PlayBackByName(int lUserID, const char* sPlayBackFileName, void* /*hWnd*/)
{
    const char* name = "ORBNET_PlayBackByName";
    const std::string file = sPlayBackFileName ? Text(sPlayBackFileName, 100) : std::string();
    CallContext ctx;
    if (!Enter(name, lUserID, 0, "name=" + file, &ctx))
        return -1;
    int channel = -1;
    if (file.size() > 4 && file.compare(0, 2, "ch") == 0)
        channel = std::atoi(file.substr(2, 2).c_str());
    for (const RecordFile& f : channel >= 0 ? History(*ctx.device, channel) : std::vector<RecordFile>())
        if (f.name == file)
            return StartPlay(name, ctx, lUserID, channel, f.begin, f.end, "name=" + file);
    Journal(name, ctx.device->desc.serial, lUserID, channel, "name=" + file, false, 33);
    Fail(33);
    return -1;
}

int ORBNET_PlayBackByTime_Recvane(int lUserID, const ORBNET_PLAYCOND_Recvane* pPlayCond)
{
    const char* name = "ORBNET_PlayBackByTime_Recvane";
    const int channel = pPlayCond ? pPlayCond->lChannel : 0;
    const std::string args = pPlayCond ? "camera=" + Text(pPlayCond->sDeviceSerial, 48) : std::string();
    CallContext ctx;
    if (!Enter(name, lUserID, channel, args, &ctx))
        return -1;
    uint32_t err = 0;
    std::shared_ptr<DeviceState> camera;
    if (!pPlayCond || pPlayCond->dwSize != sizeof *pPlayCond)
        err = ORBNET_PARAMETER_ERROR;
    else if (!IsPcNvr(ctx))
        err = ORBNET_NOSUPPORT;
    else if (!(camera = CameraDevice(pPlayCond->sDeviceAddress, pPlayCond->wDevicePort, pPlayCond->sDeviceSerial)))
        err = ORBNET_CHANNEL_ERROR;
    if (err) {
        Journal(name, ctx.device->desc.serial, lUserID, channel, args, false, err);
        Fail(err);
        return -1;
    }
    // The NVR plays its copy of the camera's recordings.
    CallContext cam;
    cam.device = camera;
    cam.loginId = lUserID;
    return StartPlay(name, cam, lUserID, channel, ToSeconds(pPlayCond->struBeginTime),
                     ToSeconds(pPlayCond->struEndTime), args);
}

ORBNET_BOOL ORBNET_SetPlayDataCallBack(int lPlayHandle, ORBNET_PLAYDATA_CALLBACK fPlayDataCallBack, void* pUser)
{
    auto s = PlayOf(lPlayHandle);
    if (!s)
        return Fail(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::recursive_mutex> lock(s->cbMutex);
    s->cb = fPlayDataCallBack;
    s->user = pUser;
    return Succeed();
}

ORBNET_BOOL ORBNET_PlayBackControl_V40(int lPlayHandle, uint32_t dwControlCode, const void* lpInBuffer,
                                       uint32_t dwInLen, void* lpOutBuffer, uint32_t* lpOutLen)
{
    const char* name = "ORBNET_PlayBackControl_V40";
    auto s = PlayOf(lPlayHandle);
    uint32_t err = 0;
    if (!s)
        err = ORBNET_PARAMETER_ERROR;
    else if (Engine::Instance().Inject(name, s->serial, dwControlCode, &err)) {
    } else {
        std::lock_guard<std::mutex> lock(s->mutex);
        switch (dwControlCode) {
        case ORBNET_PLAYSTART: s->started = true; break;
        case ORBNET_PLAYPAUSE: s->paused = true; break;
        case ORBNET_PLAYRESTART: s->paused = false; break;
        case ORBNET_PLAYGETPOS:
            if (!lpOutBuffer) {
                err = ORBNET_PARAMETER_ERROR;
                break;
            } else {
                uint32_t pos = 100;
                if (!s->finished) {
                    const int64_t span = std::max<int64_t>(1, s->end - s->begin);
                    pos = static_cast<uint32_t>(std::min<int64_t>(99, (s->cursor - s->begin) * 100 / span));
                }
                std::memcpy(lpOutBuffer, &pos, 4);
                if (lpOutLen)
                    *lpOutLen = 4;
            }
            break;
        case ORBNET_PLAYSETSPEED:
            if (!lpInBuffer || dwInLen != 4)
                err = ORBNET_PARAMETER_ERROR;
            else
                std::memcpy(&s->speedKbps, lpInBuffer, 4);
            break;
        default: err = ORBNET_NOSUPPORT; break;
        }
    }
    if (dwControlCode != ORBNET_PLAYGETPOS || err)
        Journal(name, s ? s->serial : "", s ? s->loginId : -1, s ? s->channel : 0,
                "handle=" + std::to_string(lPlayHandle), err == 0, err);
    if (err)
        return Fail(err);
    if (s)
        s->cv.notify_all();
    return Succeed();
}

ORBNET_BOOL ORBNET_PlayBackControl(int lPlayHandle, uint32_t dwControlCode, uint32_t dwInValue, uint32_t* lpOutValue)
{
    uint32_t out = 0;
    uint32_t len = 0;
    const ORBNET_BOOL ok = ORBNET_PlayBackControl_V40(lPlayHandle, dwControlCode, &dwInValue, 4, &out, &len);
    if (ok && lpOutValue)
        *lpOutValue = out;
    return ok;
}

ORBNET_BOOL ORBNET_StopPlayBack(int lPlayHandle)
{
    std::shared_ptr<PlayStream> s;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto it = Reg().plays.find(lPlayHandle);
        if (it != Reg().plays.end()) {
            s = it->second;
            Reg().plays.erase(it);
        }
    }
    if (!s) {
        Journal("ORBNET_StopPlayBack", "", -1, 0, "handle=" + std::to_string(lPlayHandle), false,
                ORBNET_PARAMETER_ERROR);
        return Fail(ORBNET_PARAMETER_ERROR);
    }
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->stop = true;
    }
    s->cv.notify_all();
    if (s->thread.joinable()) {
        if (s->thread.get_id() == std::this_thread::get_id())
            s->thread.detach();   // stopped from its own callback
        else
            s->thread.join();
    }
    Journal("ORBNET_StopPlayBack", s->serial, s->loginId, s->channel, "handle=" + std::to_string(lPlayHandle), true,
            0);
    return Succeed();
}

int ORBNET_FindFileByEvent(int lUserID, const ORBNET_SEARCH_EVENT_PARAM* pSearchParam)
{
    const char* name = "ORBNET_FindFileByEvent";
    const std::string args = pSearchParam ? "major=" + std::to_string(pSearchParam->wMajorType) +
                                                " start=" + std::to_string(ToSeconds(pSearchParam->struStartTime))
                                          : std::string();
    CallContext ctx;
    if (!Enter(name, lUserID, 0, args, &ctx))
        return -1;
    const std::string serial = ctx.device->desc.serial;
    if (!pSearchParam || pSearchParam->wMajorType > 1) {
        Journal(name, serial, lUserID, 0, args, false, ORBNET_PARAMETER_ERROR);
        Fail(ORBNET_PARAMETER_ERROR);
        return -1;
    }
    auto s = std::make_shared<Search>();
    s->kind = Search::Events;
    CollectEvents(*ctx.device, *pSearchParam, s.get());
    const int h = OpenSearch(s);
    Journal(name, serial, lUserID, 0, args + " handle=" + std::to_string(h), true, 0);
    Succeed();
    return h;
}

int ORBNET_FindNextEvent(int lSearchHandle, ORBNET_SEARCH_EVENT_RET* lpSearchEvent)
{
    return NextInto(lSearchHandle, Search::Events, lpSearchEvent,
                    [](const Search& s, size_t i, ORBNET_SEARCH_EVENT_RET& out) {
                        const RecordFile& f = s.files[i];
                        out.wMinorType = 0xFFFF;
                        out.struStartTime = FromSeconds(f.begin);
                        out.struEndTime = FromSeconds(f.end);
                        for (int c = 0; c < 64; ++c)
                            out.byChan[c] = (s.channels[i] >> c) & 1u ? 1 : 0;
                    });
}

int ORBNET_FindPicture(int lUserID, const ORBNET_FIND_PICTURE_PARAM* pFindParam)
{
    const char* name = "ORBNET_FindPicture";
    const int channel = pFindParam ? pFindParam->lChannel : 0;
    std::string args;
    if (pFindParam)
        args = "type=" + std::to_string(pFindParam->byFileType) + " card=" + std::to_string(pFindParam->byNeedCard) +
               " start=" + std::to_string(ToSeconds(pFindParam->struStartTime)) +
               " stop=" + std::to_string(ToSeconds(pFindParam->struStopTime));
    CallContext ctx;
    if (!Enter(name, lUserID, channel, args, &ctx))
        return -1;
    const std::string serial = ctx.device->desc.serial;
    uint32_t err = 0;
    if (!pFindParam || pFindParam->dwSize != sizeof *pFindParam)
        err = ORBNET_PARAMETER_ERROR;
    else if (!ChannelExists(*ctx.device, channel))
        err = ORBNET_CHANNEL_ERROR;
    if (err) {
        Journal(name, serial, lUserID, channel, args, false, err);
        Fail(err);
        return -1;
    }
    auto s = std::make_shared<Search>();
    s->kind = Search::Pictures;
    if (!pFindParam->byNeedCard)   // no picture of the site carries a card number
        s->files = Pictures(*ctx.device, serial, channel, ToSeconds(pFindParam->struStartTime),
                            ToSeconds(pFindParam->struStopTime), pFindParam->byFileType);
    const int h = OpenSearch(s);
    Journal(name, serial, lUserID, channel, args + " handle=" + std::to_string(h), true, 0);
    Succeed();
    return h;
}

int ORBNET_FindNextPicture(int lFindHandle, ORBNET_FIND_PICTURE* lpFindData)
{
    return NextInto(lFindHandle, Search::Pictures, lpFindData, [](const Search& s, size_t i, ORBNET_FIND_PICTURE& out) {
        const RecordFile& p = s.files[i];
        std::memcpy(out.sFileName, p.name.data(), std::min(p.name.size(), sizeof out.sFileName));
        out.struTime = FromSeconds(p.begin);
        out.dwFileSize = p.size;
        out.byFileType = static_cast<uint8_t>(p.type);
    });
}

ORBNET_BOOL ORBNET_CloseFindPicture(int lFindHandle) { return CloseSearch("ORBNET_CloseFindPicture", lFindHandle); }

ORBNET_BOOL ORBNET_GetPicture_V30(int lUserID, const char* sDVRFileName, char* sSavedFileBuf, uint32_t dwBufSize,
                                  uint32_t* lpdwRetLen)
{
    const char* name = "ORBNET_GetPicture_V30";
    const std::string file = sDVRFileName ? Text(sDVRFileName, 64) : std::string();
    CallContext ctx;
    if (!Enter(name, lUserID, 0, "name=" + file, &ctx))
        return Fail(ORBNET_GetLastError());
    const std::string serial = ctx.device->desc.serial;
    auto fail = [&](uint32_t err) {
        Journal(name, serial, lUserID, 0, "name=" + file, false, err);
        return Fail(err);
    };
    if (file.empty() || !sSavedFileBuf)
        return fail(ORBNET_PARAMETER_ERROR);
    // Every name the searches hand out is a picture of the device; its
    // bytes follow from the name alone.
    const uint32_t size = PictureSize(file);
    if (dwBufSize < size)
        return fail(ORBNET_INSUFFICIENT_BUFFER);
    const std::vector<uint8_t>& base = BaseJpeg();
    std::memcpy(sSavedFileBuf, base.data(), base.size());
    for (uint32_t i = static_cast<uint32_t>(base.size()); i < size; ++i)
        sSavedFileBuf[i] = static_cast<char>(HashText(file) + i);
    if (lpdwRetLen)
        *lpdwRetLen = size;
    Journal(name, serial, lUserID, 0, "name=" + file, true, 0);
    return Succeed();
}

} // extern "C"

namespace OrbNetSim {

std::vector<RecordFile> RecordHistory(const std::string& serial, int channel)
{
    auto dev = OrbNetInternal::Engine::Instance().Find(serial);
    return dev ? OrbNetInternal::History(*dev, channel) : std::vector<RecordFile>();
}

void SetRecordWindow(int days, int64_t end)
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::Reg().mutex);
    OrbNetInternal::Reg().days = std::max(1, days);
    OrbNetInternal::Reg().windowEnd = end;
}

void SetSearchPaging(int pageSize, int busyAnswers)
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::Reg().mutex);
    OrbNetInternal::Reg().pageSize = std::max(1, pageSize);
    OrbNetInternal::Reg().busyAnswers = std::max(0, busyAnswers);
}

void SetPlaybackRate(double rate)
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::Reg().mutex);
    OrbNetInternal::Reg().rate = rate > 0 ? rate : 1.0;
}

void SetPlaybackSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::Reg().mutex);
    OrbNetInternal::Reg().silent = silent;
}

void ResetRecordings()
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::Reg().mutex);
    auto& r = OrbNetInternal::Reg();
    r.days = 7;
    r.windowEnd = 0;
    r.pageSize = 4000;
    r.busyAnswers = 1;
    r.rate = 1.0;
    r.silent = false;
    r.tags.clear();
    r.pictures.clear();
}

void AddStoredPicture(const std::string& serial, int channel, const std::string& name, int64_t time, int type)
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::Reg().mutex);
    RecordFile p;
    p.name = name;
    p.begin = p.end = time;
    p.type = type;
    OrbNetInternal::Reg().pictures[{serial, channel}].push_back(p);
}

int PlaybackStreamCount()
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::Reg().mutex);
    int n = 0;
    for (auto& p : OrbNetInternal::Reg().plays) {
        std::lock_guard<std::mutex> l(p.second->mutex);
        n += p.second->finished ? 0 : 1;
    }
    return n;
}

int PlaybackSpeedLimit(int handle)
{
    auto s = OrbNetInternal::PlayOf(handle);
    if (!s)
        return -1;
    std::lock_guard<std::mutex> lock(s->mutex);
    return static_cast<int>(s->speedKbps);
}

} // namespace OrbNetSim
