/*
 * Turns packets fed in per record ID into .cvs files and reports what became of each file. Start
 * only registers an ID. Input keeps the stream header, opens a file at the first packet after it,
 * and moves to a new file when the header changes or the size limit is reached. Closing a file
 * queues a message, and one thread of the object hands the queue to the callback. Recordings and
 * settings have one mutex and the queue another. The queue mutex may be taken while the first is
 * held, never the other way round.
 */
#include "platform/storvane/LocalStorage.h"

#include "platform/container/StreamFormat.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace SF = StreamFormat;

struct Recording {
    void* user = nullptr;
    // Stays here between files, because OpenFile writes it at the front of each new one. Empty
    // means no header has come yet, and packets are refused.
    std::vector<uint8_t> header;
    int fd = -1;
    std::string path;
    uint64_t written = 0;      // bytes in the current file
    // Zero at closing time makes CloseFile delete the file instead of reporting a recording.
    uint64_t packets = 0;      // packets in the current file
};

struct Message {
    int type;
    std::vector<char> data;
    void* user;
};

// Record IDs come from device addresses: nothing in them may leave the folder.
std::string SafeName(const std::string& id)
{
    std::string out;
    for (unsigned char c : id)
        out += (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) ? '_' : static_cast<char>(c);
    // The search restarts after each replacement, so longer runs are covered too: "..." becomes
    // "__." and holds no pair any more. Different IDs can end up equal, such as "a/b" and "a_b";
    // the exclusive open in OpenFile still gives them separate files.
    for (size_t at = out.find(".."); at != std::string::npos; at = out.find(".."))
        out.replace(at, 2, "__");
    return out;
}

class Storage : public CLocalStorage {
public:
    // The thread starts in the constructor body, when all members it uses are already initialised.
    Storage() { m_thread = std::thread([this] { Deliver(); }); }
    ~Storage() override
    {
        // Stop takes m_mutex itself and erases from the map, so the IDs are copied first and the
        // lock is released before the loop.
        std::vector<std::string> ids;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& r : m_recordings)
                ids.push_back(r.first);
        }
        for (const auto& id : ids)
            Stop(id.c_str(), nullptr);
        {
            // Quit is set only after the recordings are stopped. Deliver leaves once the queue is
            // empty, so the messages of these last files still reach the callback before join
            // returns.
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_quit = true;
        }
        m_queueCv.notify_all();
        m_thread.join();
    }

    bool Init(const tagStoreInfo* info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!info || !info->pfnMsgCallBack)
            return Error(STORVANE_ERR_PARAM);
        m_cb = info->pfnMsgCallBack;
        m_reserveMB = info->dwReserveMB;
        // The cast comes before the multiplication, since 4096 MB in bytes no longer fits 32 bits.
        // Zero selects 1024 MB.
        m_limit = static_cast<uint64_t>(info->dwFileLimitMB ? info->dwFileLimitMB : 1024) * 1024 * 1024;
        // Without a folder Init still succeeds; Start is the call that then refuses.
        m_folder.clear();
        if (info->pFolders && info->dwFolderCount > 0)
            m_folder.assign(info->pFolders[0], strnlen(info->pFolders[0], STORVANE_PATH_SIZE - 1));
        m_init = true;
        return true;
    }

    bool Start(const char* id, void* user, const tagRecFileInfo*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_init)
            return Error(STORVANE_ERR_NOT_INIT);
        if (!id || !*id || m_folder.empty())
            return Error(STORVANE_ERR_PARAM);
        if (m_recordings.count(id))
            return Error(STORVANE_ERR_PARAM);
        // Free space is checked here only, not while packets are written. The message carries this
        // caller's user pointer, although no recording gets registered.
        if (DiskFull()) {
            Post(STORVANE_MSG_DISK_FULL, {}, user);
            return Error(STORVANE_ERR_DISK_FULL);
        }
        Recording r;
        r.user = user;
        m_recordings[id] = r;
        return true;
    }

    bool Stop(const char* id, const tagRecFileInfo*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = id ? m_recordings.find(id) : m_recordings.end();
        if (it == m_recordings.end())
            return Error(STORVANE_ERR_PARAM);
        // Must come before the erase, as closing needs the path and user pointer of the entry. If
        // no packet ever arrived, no file is open and no message is sent.
        CloseFile(it->second);
        m_recordings.erase(it);
        return true;
    }

    bool Input(const char* id, uint32_t type, const uint8_t* data, uint32_t length, const tagRecFileInfo*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = id ? m_recordings.find(id) : m_recordings.end();
        if (it == m_recordings.end() || (!data && length))
            return Error(STORVANE_ERR_PARAM);
        Recording& r = it->second;
        if (type == 1) {
            if (!SF::ReadHeader(data, length, nullptr))
                return Error(STORVANE_ERR_FRAME);
            // A repeated identical header leaves the current file open. An open file implies a
            // stored header, so the comparison has bytes to read.
            if (r.fd >= 0 && std::memcmp(r.header.data(), data, SF::kHeaderSize) != 0)
                CloseFile(r);   // a new stream starts a new file
            r.header.assign(data, data + SF::kHeaderSize);
            return true;
        }
        if (r.header.empty())
            return Error(STORVANE_ERR_FRAME);
        // A long recording continues in a new file at a key frame.
        SF::Packet first;
        const bool key = SF::ReadPacketHeader(data, length, &first) && first.type == SF::kPacketKey;
        // Only a key frame can switch files, so that the new one starts with it; other packets are
        // still written beyond the limit. With a limit of 1048576 bytes and 1048000 written, a key
        // frame of 1000 bytes would reach 1049000 and goes into a new file.
        if (r.fd >= 0 && key && r.written + length > m_limit)
            CloseFile(r);
        if (r.fd < 0 && !OpenFile(it->first, r))
            return Error(STORVANE_ERR_FILE);
        if (!WriteAll(r.fd, data, length)) {
            // The recording itself stays registered, so the next packet tries a new file.
            CloseFile(r);
            return Error(STORVANE_ERR_FILE);
        }
        r.written += length;
        ++r.packets;
        return true;
    }

    int GetLastError() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastError;
    }

    // An empty queue is not enough: a message already taken out may still be in the callback,
    // which m_delivering shows. Called from the callback itself, this can only run into the
    // timeout.
    bool WaitMessages(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        return m_queueCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_queue.empty() && !m_delivering; });
    }

private:
    // Needs m_mutex held. A later successful call does not reset the number.
    bool Error(int e)
    {
        m_lastError = e;
        return false;
    }

    bool DiskFull()
    {
        struct statvfs st;
        // A folder that can't be queried counts as not full; it may not exist until OpenFile
        // creates it.
        if (statvfs(m_folder.c_str(), &st) != 0)
            return false;
        const uint64_t freeMB = static_cast<uint64_t>(st.f_bavail) * st.f_frsize / (1024 * 1024);
        return freeMB < m_reserveMB;
    }

    static bool WriteAll(int fd, const uint8_t* p, size_t n)
    {
        // A write may take only part of the bytes, so the loop goes on with the remainder.
        while (n > 0) {
            ssize_t w = write(fd, p, n);
            if (w <= 0)
                return false;
            p += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }

    bool OpenFile(const std::string& id, Recording& r)
    {
        // The result is not needed: an existing folder is fine, and any other failure shows up in
        // open below.
        mkdir(m_folder.c_str(), 0755);
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
        const std::string base = m_folder + "/" + SafeName(id) + "_" + stamp;
        // Never over an existing file.
        for (int n = 0; n < 1000; ++n) {
            // The first try has no number, later ones get _1, _2 and so on up to _999. This
            // separates files begun within the same second.
            const std::string path = base + (n ? "_" + std::to_string(n) : std::string()) + ".cvs";
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                r.fd = fd;
                r.path = path;
                r.written = 0;
                r.packets = 0;
                // The packet count is still zero here, so CloseFile removes the incomplete file
                // and posts the removal.
                if (!WriteAll(fd, r.header.data(), r.header.size())) {
                    CloseFile(r);
                    return false;
                }
                r.written = r.header.size();
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    void CloseFile(Recording& r)
    {
        if (r.fd < 0)
            return;
        close(r.fd);
        r.fd = -1;
        if (r.packets == 0) {
            // Nothing but the header: not a recording.
            unlink(r.path.c_str());
            std::vector<char> data(STORVANE_PATH_SIZE, 0);
            std::snprintf(data.data(), data.size(), "%s", r.path.c_str());
            Post(STORVANE_MSG_FILE_REMOVED, data, r.user);
        } else {
            // The buffer has 388 bytes: 128 zero bytes, then 260 for the path. Longer paths are
            // cut to 259 characters and stay terminated.
            std::vector<char> data(STORVANE_CLOSED_PATH_OFFSET + STORVANE_PATH_SIZE, 0);
            std::snprintf(data.data() + STORVANE_CLOSED_PATH_OFFSET, STORVANE_PATH_SIZE, "%s", r.path.c_str());
            Post(STORVANE_MSG_FILE_CLOSED, data, r.user);
        }
        r.path.clear();
    }

    // Callers may hold m_mutex, so this only queues and never runs the callback itself.
    void Post(int type, std::vector<char> data, void* user)
    {
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_queue.push_back({type, std::move(data), user});
        }
        m_queueCv.notify_all();
    }

    void Deliver()
    {
        pthread_setname_np(pthread_self(), "storvane-msg");
        std::unique_lock<std::mutex> lock(m_queueMutex);
        for (;;) {
            m_queueCv.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            // Checked instead of m_quit, so that a quit request drains the queue first.
            if (m_queue.empty())
                return;   // quit with nothing left
            Message m = std::move(m_queue.front());
            m_queue.pop_front();
            // Set before the lock is released; otherwise WaitMessages could see an empty queue
            // while the callback is about to run.
            m_delivering = true;
            lock.unlock();
            RecordMsgCallBack cb = nullptr;
            {
                // m_queueMutex has to be free here. Input can hold m_mutex while Post waits for
                // the queue, and the opposite order would deadlock.
                std::lock_guard<std::mutex> l(m_mutex);
                cb = m_cb;
            }
            // Neither mutex is held, so the callback may call Start, Stop or Input. The data
            // buffer lives only until the callback returns.
            if (cb)
                cb(m.type, m.data.empty() ? nullptr : m.data.data(), static_cast<uint32_t>(m.data.size()), m.user);
            lock.lock();
            m_delivering = false;
            m_queueCv.notify_all();
        }
    }

    std::mutex m_mutex;                // recordings and settings
    bool m_init = false;
    RecordMsgCallBack m_cb = nullptr;
    uint32_t m_reserveMB = 64;
    uint64_t m_limit = 1024ull * 1024 * 1024;
    std::string m_folder;
    std::map<std::string, Recording> m_recordings;
    int m_lastError = 0;

    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::deque<Message> m_queue;
    bool m_delivering = false;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace

CLocalStorage* NewLocalStorageClass() { return new Storage; }

// Not to be called from the message callback, because the destructor joins the thread that runs
// it.
void DelLocalStorageClass(CLocalStorage* p) { delete p; }

bool StorvaneWaitMessages(CLocalStorage* p, int nTimeoutMs)
{
    Storage* s = dynamic_cast<Storage*>(p);
    return s && s->WaitMessages(nTimeoutMs);
}
