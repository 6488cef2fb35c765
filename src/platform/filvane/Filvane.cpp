/*
 * Plays back one channel's recordings for a time span. The open call does the reading up front: it
 * scans the folder, parses the matching files and keeps the packets in range as blocks in memory,
 * then registers a handle and starts one thread that passes the header and the blocks to the
 * callback. Position, pause and stop look the handle up in a shared registry and talk to that
 * thread through the flags, counter and condition variable of its stream. Header and blocks are
 * complete before the thread starts, so it reads them without a lock.
 */
#include "platform/filvane/Filvane.h"

#include "platform/container/StreamFormat.h"

#include <dirent.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Kept per thread, so the reason for a failure has to be asked for on the thread that made the
// failing call.
thread_local uint32_t t_lastError = 0;

// Shared by the registry and the delivery thread through shared_ptr. The mutex guards sent, paused
// and stop; cv wakes a paused thread.
struct Stream {
    int handle = -1;
    FILVANE_DATA_CALLBACK cb = nullptr;
    void* user = nullptr;
    std::vector<uint8_t> header;
    std::vector<std::vector<uint8_t>> blocks;
    std::mutex mutex;
    std::condition_variable cv;
    size_t sent = 0;
    bool paused = false;
    bool stop = false;
    std::thread thread;
};

struct Registry {
    std::mutex mutex;
    std::map<int, std::shared_ptr<Stream>> streams;
    int next = 0;
};

Registry& Reg()
{
    // Allocated once and never deleted, so delivery threads still running at program exit do not
    // meet a destroyed registry.
    static Registry* r = new Registry;
    return *r;
}

int64_t Seconds(const FILVANE_TIME& t)
{
    std::tm tm{};
    tm.tm_year = static_cast<int>(t.dwYear) - 1900;
    tm.tm_mon = static_cast<int>(t.dwMonth) - 1;
    tm.tm_mday = static_cast<int>(t.dwDay);
    tm.tm_hour = static_cast<int>(t.dwHour);
    tm.tm_min = static_cast<int>(t.dwMinute);
    tm.tm_sec = static_cast<int>(t.dwSecond);
    // -1 lets mktime work out daylight saving for that date; a fixed 0 would shift summer times by
    // an hour against the packets' local times.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

int Fail(uint32_t e)
{
    t_lastError = e;
    return -1;
}

void Run(std::shared_ptr<Stream> s)
{
    {
        std::unique_lock<std::mutex> lock(s->mutex);
        if (s->stop)
            return;
    }
    // The header goes out before the pause flag is looked at, so a stream paused at once still
    // delivers it.
    s->cb(s->handle, 1, s->header.data(), static_cast<uint32_t>(s->header.size()), s->user);
    for (size_t i = 0; i < s->blocks.size(); ++i) {
        {
            std::unique_lock<std::mutex> lock(s->mutex);
            // Pause and stop take effect between blocks. The lock is released before the callback
            // runs, so the callback may itself pause, stop or query this handle without deadlock.
            s->cv.wait(lock, [&] { return s->stop || !s->paused; });
            if (s->stop)
                return;
        }
        s->cb(s->handle, 2, s->blocks[i].data(), static_cast<uint32_t>(s->blocks[i].size()), s->user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->sent = i + 1;
    }
}

} // namespace

extern "C" {

int FILVANE_GetStreamByTimeEx(const FILVANE_SOURCE* pSource, const FILVANE_TIME* pBegin, const FILVANE_TIME* pEnd,
                              int lChannel, uint32_t /*dwMode*/, FILVANE_DATA_CALLBACK fCallBack, void* pUser)
{
    if (!pSource || !pSource->sFolder || !pBegin || !pEnd || !fCallBack)
        return Fail(FILVANE_ERR_PARAMETER);
    const int64_t begin = Seconds(*pBegin), end = Seconds(*pEnd);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ch%02d", lChannel % 100);
    std::vector<std::string> names;
    if (DIR* d = opendir(pSource->sFolder)) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                names.push_back(e->d_name);
        closedir(d);
    } else {
        return Fail(FILVANE_ERR_OPEN_FILE);
    }
    // readdir returns names in no particular order; sorting makes the file names decide the
    // playback order.
    std::sort(names.begin(), names.end());
    auto s = std::make_shared<Stream>();
    s->cb = fCallBack;
    s->user = pUser;
    for (const std::string& n : names) {
        std::ifstream in(std::string(pSource->sFolder) + "/" + n, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        StreamFormat::Reader reader(true);
        reader.Input(bytes.data(), bytes.size());
        StreamFormat::Packet p;
        std::vector<uint8_t> block;
        while (reader.Next(&p) == StreamFormat::Reader::kPacket) {
            // A packet without a known time gives -1 and so falls before any begin later than
            // 1970.
            const int64_t t = p.local.ToTime();
            if (t < begin || t > end)
                continue;
            // Taken from the first file with a packet in range; headers of later files are not
            // delivered.
            if (s->header.empty())
                s->header.assign(reader.HeaderRaw(), reader.HeaderRaw() + StreamFormat::kHeaderSize);
            StreamFormat::AppendPacket(&block, p);
            // Checked after a whole packet was added, so a block can exceed 64 KiB by part of one
            // packet but never splits one.
            if (block.size() >= 64 * 1024) {
                s->blocks.push_back(std::move(block));
                block.clear();
            }
        }
        if (!block.empty())
            s->blocks.push_back(std::move(block));
    }
    if (s->header.empty())
        return Fail(FILVANE_ERR_NO_FILE);
    {
        // The handle is set and registered before the thread starts, because Run passes it to the
        // callback, which may use it right away.
        std::lock_guard<std::mutex> lock(Reg().mutex);
        s->handle = Reg().next++;
        Reg().streams[s->handle] = s;
    }
    s->thread = std::thread(Run, s);
    t_lastError = 0;
    return s->handle;
}

uint32_t FILVANE_GetLastError(void)
{
    return t_lastError;
}

static std::shared_ptr<Stream> Find(int handle)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().streams.find(handle);
    return it == Reg().streams.end() ? nullptr : it->second;
}

int FILVANE_GetPos(int lHandle)
{
    auto s = Find(lHandle);
    if (!s)
        return 200;
    std::lock_guard<std::mutex> lock(s->mutex);
    // Counts blocks whose callback has returned, rounded down: 2 of 3 blocks give 200 / 3 = 66.
    return s->blocks.empty() ? 100 : static_cast<int>(s->sent * 100 / s->blocks.size());
}

int FILVANE_GetStreamPause(int lHandle, int bPause)
{
    auto s = Find(lHandle);
    if (!s) {
        t_lastError = FILVANE_ERR_PARAMETER;
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->paused = bPause != 0;
    }
    s->cv.notify_all();
    return 1;
}

int FILVANE_Stop(int lHandle)
{
    std::shared_ptr<Stream> s;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto it = Reg().streams.find(lHandle);
        if (it == Reg().streams.end()) {
            t_lastError = FILVANE_ERR_PARAMETER;
            return 0;
        }
        // Taking the entry out under the registry lock lets just one caller reach the join; a
        // second stop of the same handle returns 0.
        s = it->second;
        Reg().streams.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->stop = true;
    }
    s->cv.notify_all();
    if (s->thread.joinable()) {
        // A thread cannot join itself, so a stop from inside the callback detaches. Run's own
        // shared_ptr keeps the stream alive until it sees the stop flag and returns.
        if (s->thread.get_id() == std::this_thread::get_id())
            s->thread.detach();
        else
            s->thread.join();
    }
    return 1;
}

} // extern "C"
