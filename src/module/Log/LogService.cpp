/*
 * Queues formatted log lines in memory and lets one writer thread send them to stdout, the debug
 * output and a numbered file. Write formats a line, PushData copies it into the ring and queues
 * its record, and WriteLogProc outputs it and gives the bytes back. The thread starts with the
 * first line that passes the level and target tests and ends when the last target is disabled or
 * the service stops. m_queueMutex guards ring and queue, m_fileMutex the file state,
 * m_serviceMutex starting and stopping. The free functions at the end forward to one process-wide
 * service until it is destroyed.
 */
#include "module/Log/LogService.h"

#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include <chrono>
#include <new>

const char* const LEVEL_TEXT[4] = {"DISABLE", "ERR", "DBG", "INF"};

namespace
{
// Set once the process-wide service has been destroyed at exit; later calls
// find no service and record nothing. Trivially destructible on purpose.
std::atomic<bool> g_serviceGone{false};

const char* LevelText(int level)
{
    if (level < 0 || level > 3)
        return "UNK";
    return LEVEL_TEXT[level];
}
} // namespace

// ---------------------------------------------------------------------------

LogRing::LogRing(uint32_t capacity)
    : m_base(new (std::nothrow) char[capacity]), m_capacity(capacity), m_write(0), m_free(0)
{
    if (m_base != nullptr)
        m_free = capacity;
}

LogRing::~LogRing()
{
    delete[] m_base;
}

// Stores a line as one contiguous block, so the writer can hand it on as a plain string. Takes no
// lock itself: the caller holds m_queueMutex. With capacity 100, write position 90, 30 bytes held
// and a line of 20, the tail of 10 is too short; the line goes to offset 0, skipped becomes 10,
// m_free falls from 70 to 40 and the write position becomes 20.
bool LogRing::Push(const char* text, uint32_t length, _LOG* record)
{
    if (m_base == nullptr || length == 0 || length > m_free)
        return false;
    // The bytes still held form one circular run ending at the write
    // position; find where it starts.
    uint32_t taken = m_capacity - m_free;
    uint32_t skip = 0;
    uint32_t at = m_write;
    if (taken == 0)
    {
        // Nothing held: start again at the base.
        at = 0;
    }
    else if (m_write >= taken)
    {
        // Held run [m_write - taken, m_write): room behind it up to the end,
        // and before it from the base.
        uint32_t tail = m_capacity - m_write;
        if (tail < length)
        {
            uint32_t head = m_write - taken;
            if (head < length)
                return false;
            skip = tail;
            at = 0;
        }
    }
    // else the held run wraps: the free bytes are the one run from m_write,
    // already known to be long enough.
    memcpy(m_base + at, text, length);
    record->text = m_base + at;
    record->length = length;
    // The unused tail is charged to this record, so that Release returns it together with the
    // line.
    record->skipped = skip;
    m_free -= length + skip;
    m_write = at + length;
    if (m_write == m_capacity)
        m_write = 0;
    return true;
}

// The writer releases in queue order, oldest first, which is what lets Push derive the start of
// the held run from the byte count alone.
void LogRing::Release(const _LOG& record)
{
    m_free += record.length + record.skipped;
    if (m_free > m_capacity)
        m_free = m_capacity;
}

// ---------------------------------------------------------------------------

LogService::LogService()
    : m_running(false),
      m_threshold(LOG_LEVEL_INF),
      m_serviceMutex(0),
      m_closed(false),
      m_stdoutTarget(false),
      m_debugTarget(false),
      m_fileTarget(false),
      m_thread(nullptr),
      m_threadPid(0),
      m_stopRequest(false),
      m_ring(nullptr),
      m_accepted(0),
      m_done(0),
      m_writerTid(0),
      m_fileMutex(0),
      m_file(KIVO_INVALID_FILE),
      m_fileIndex(0),
      m_wrapNumbering(true),
      m_fileSizeLimit(0)
{
    m_folder[0] = '\0';
    m_fileName[0] = '\0';
}

LogService::~LogService()
{
    // Write what is queued and let the writer end before anything it uses is
    // released.
    ServiceStop(true);
    std::lock_guard<std::mutex> lock(m_queueMutex);
    delete m_ring;
    m_ring = nullptr;
}

bool LogService::AnyTarget() const
{
    return m_stdoutTarget.load() || m_debugTarget.load() || m_fileTarget.load();
}

int LogService::Write(int level, const char* file, int /*line*/, const char* format, va_list args)
{
    if (file == nullptr || format == nullptr)
        return LOG_ERR_PARAM;
    if (level > m_threshold.load())
        return LOG_ERR_LEVEL;
    if (!AnyTarget())
        return LOG_ERR_NO_TARGET;
    // Tested without the lock; ServiceStart tests again under m_serviceMutex, so of several
    // threads arriving together only one starts the writer.
    if (!m_running.load())
    {
        int rc = ServiceStart();
        if (rc != 0)
            return rc;
    }

    char buffer[LINE_BUFFER];
    memset(buffer, 0, sizeof buffer);
    // Header and message take at most LINE_BUFFER - 3 characters so that CR,
    // LF and the NUL always fit.
    const unsigned int room = LINE_BUFFER - 3;
    int header = FormatTimeAndName(buffer, room + 1, level, file, 0);
    if (header < 0)
        return LOG_ERR_FORMAT;
    // snprintf and vsnprintf return the length they would have needed, so both results are cut
    // back to what fits. With a room of 100 and a header of 40, a 90-character message counts as
    // 60.
    unsigned int used = static_cast<unsigned int>(header) > room ? room : static_cast<unsigned int>(header);
    int n = vsnprintf(buffer + used, room + 1 - used, format, args);
    if (n < 0)
        return LOG_ERR_FORMAT;
    used += static_cast<unsigned int>(n) > room - used ? room - used : static_cast<unsigned int>(n);
    buffer[used++] = '\r';
    buffer[used++] = '\n';
    // The NUL is counted in the length, so the ring copy is a complete string; the file gets one
    // byte less.
    buffer[used++] = '\0';
    return PushData(buffer, used);
}

int LogService::EnableTarget(int target, const void* argument, unsigned int size, unsigned int flag)
{
    switch (target)
    {
    case LOG_SERVICE_STDOUT:
        m_stdoutTarget = true;
        return 0;
    case LOG_SERVICE_DEBUG:
        m_debugTarget = true;
        return 0;
    case LOG_SERVICE_FILE:
    {
        // StartWriteFile takes m_fileMutex again in the same thread, so Kivo_Mutex has to be
        // recursive. Holding it across both steps keeps the writer from rotating a file under the
        // old numbering mode.
        std::lock_guard<Kivo_Mutex> lock(m_fileMutex);
        StartWriteFile(static_cast<const char*>(argument), size);
        m_wrapNumbering = flag != 0;
        return 0;
    }
    default:
        return LOG_ERR_PARAM;
    }
}

// Switching off the last target also ends the writer thread and frees the ring; unless the service
// is closed, a later EnableTarget and Write bring them back.
int LogService::DisableTarget(int target)
{
    if (target < LOG_SERVICE_STDOUT || target > LOG_SERVICE_FILE)
        return LOG_ERR_PARAM;
    {
        // Hold off a concurrent stop while the queue is written out.
        std::lock_guard<Kivo_Mutex> service(m_serviceMutex);
        // Lines accepted before this call still reach the target.
        Flush();
        switch (target)
        {
        case LOG_SERVICE_STDOUT:
            m_stdoutTarget = false;
            break;
        case LOG_SERVICE_DEBUG:
            m_debugTarget = false;
            break;
        default:
        {
            std::lock_guard<Kivo_Mutex> lock(m_fileMutex);
            m_fileTarget = false;
            CloseFileLocked();
            m_folder[0] = '\0';
            m_fileSizeLimit = 0;
            m_wrapNumbering = true;
            break;
        }
        }
    }
    if (!AnyTarget())
        ServiceStop(true);
    return 0;
}

int LogService::Start()
{
    m_closed = false;
    return 0;
}

// m_closed is set before the stop so that, with closed true, a concurrent Write cannot start the
// writer again. With false the next Write may restart it, but stopping a running service also
// switches the file target off, which must then be enabled anew.
int LogService::Stop(bool closed)
{
    m_closed = closed;
    ServiceStop(true);
    return 0;
}

int LogService::AdjustLevel(int level)
{
    m_threshold = level;
    return 0;
}

int LogService::ServiceStart()
{
    std::lock_guard<Kivo_Mutex> lock(m_serviceMutex);
    if (m_running.load())
        return 0;
    if (m_closed.load())
        return LOG_ERR_CLOSED;
    {
        std::lock_guard<std::mutex> q(m_queueMutex);
        if (m_ring == nullptr)
        {
            LogRing* ring = new (std::nothrow) LogRing(RING_SIZE);
            if (ring == nullptr || !ring->Valid())
            {
                delete ring;
                return LOG_ERR_NO_RESOURCE;
            }
            m_ring = ring;
        }
        m_queue.clear();
    }
    // Must be cleared before the thread exists: a flag left from an earlier stop would end the new
    // writer at its first empty queue.
    m_stopRequest = false;
    KIVO_HANDLE thread = Kivo_Thread_Create(&LogService::WriteLogProc, this, 128 * 1024);
    if (thread == KIVO_INVALID_HANDLE)
        return LOG_ERR_NO_RESOURCE;
    m_thread = thread;
    m_threadPid = Kivo_GetProcessId();
    m_running = true;
    return 0;
}

int LogService::ServiceStop(bool wait)
{
    std::lock_guard<Kivo_Mutex> lock(m_serviceMutex);
    if (!m_running.load())
        return 0;
    {
        // Taking the queue mutex orders this after any PushData in progress.
        std::lock_guard<std::mutex> q(m_queueMutex);
        m_running = false;
    }
    // Set after m_running is cleared, so an empty queue seen by the writer together with this flag
    // means that no line can follow.
    m_stopRequest = true;
    // The writer always ends before the ring can go: without wait it is not
    // waited for only when the caller is the writer itself.
    (void)wait;
    if (m_threadPid != Kivo_GetProcessId())
    {
        // A forked child has no writer thread to wait for; what the parent's
        // writer owns is left alone.
        m_thread = nullptr;
        return 0;
    }
    bool joined = true;
    if (m_thread != nullptr)
    {
        // A thread cannot wait for itself, so the writer is detached instead and, as it still uses
        // the ring, the ring is kept.
        bool self = m_writerTid.load() == Kivo_Thread_GetSelfId();
        if (!self)
            Kivo_Thread_Wait(m_thread);
        else
        {
            Kivo_Thread_Detach(m_thread);
            joined = false;
        }
        m_thread = nullptr;
    }
    {
        std::lock_guard<Kivo_Mutex> f(m_fileMutex);
        m_fileTarget = false;
        CloseFileLocked();
        m_folder[0] = '\0';
        m_fileSizeLimit = 0;
        m_wrapNumbering = true;
    }
    if (joined)
    {
        std::lock_guard<std::mutex> q(m_queueMutex);
        m_queue.clear();
        delete m_ring;
        m_ring = nullptr;
    }
    return 0;
}

// Copies the line and queues its record under one lock, so the queue order is the ring order. A
// full ring drops the line with LOG_ERR_RING_FULL and does not make the caller wait.
int LogService::PushData(const char* text, uint32_t length)
{
    bool queueFailed = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_running.load() || m_ring == nullptr)
            return LOG_ERR_CLOSED;
        _LOG record;
        if (!m_ring->Push(text, length, &record))
            return LOG_ERR_RING_FULL;
        try
        {
            m_queue.push_back(record);
            ++m_accepted;
        }
        catch (const std::bad_alloc&)
        {
            m_ring->Release(record);
            queueFailed = true;
        }
    }
    if (queueFailed)
    {
        // Reported outside the lock because the report itself comes back through PushData and
        // m_queueMutex is not recursive. The per-thread flag stops the recursion when that push
        // fails too.
        static thread_local bool reporting = false;
        if (!reporting)
        {
            reporting = true;
            ::WriteLog(LOG_LEVEL_ERR, "../../../src/module/Log/logmodule", 424, "push_back allo exception");
            reporting = false;
        }
    }
    return 0;
}

// Waits until the lines accepted before the call have been written; lines added meanwhile are not
// waited for. m_accepted and m_done run on across restarts: with 12 accepted and 9 done it waits
// for three more.
void LogService::Flush()
{
    uint64_t target;
    {
        std::lock_guard<std::mutex> q(m_queueMutex);
        if (!m_running.load())
            return;
        target = m_accepted;
    }
    if (m_writerTid.load() == Kivo_Thread_GetSelfId())
        return;
    std::unique_lock<std::mutex> lock(m_doneMutex);
    while (m_done < target)
    {
        m_doneCond.wait_for(lock, std::chrono::milliseconds(20));
        if (!m_running.load() && m_thread == nullptr)
            break;
    }
}

void* LogService::WriteLogProc(void* arg)
{
    LogService* self = static_cast<LogService*>(arg);
    self->m_writerTid = Kivo_Thread_GetSelfId();
    for (;;)
    {
        _LOG record;
        {
            std::unique_lock<std::mutex> lock(self->m_queueMutex);
            if (self->m_queue.empty())
            {
                // A stop is obeyed only on an empty queue, so lines accepted earlier are still
                // written.
                if (self->m_stopRequest.load())
                    break;
                lock.unlock();
                Kivo_Sleep(5);
                continue;
            }
            record = self->m_queue.front();
            self->m_queue.pop_front();
        }
        // Output runs without m_queueMutex, so slow targets do not block callers of Write. The
        // text stays valid because its bytes are not free until Release below.
        if (self->m_stdoutTarget.load())
        {
            fputs(record.text, stdout);
            fflush(stdout);
        }
        if (self->m_debugTarget.load())
            Kivo_OutputDebugString(record.text);
        if (self->m_fileTarget.load())
            self->InputDataToFile(record.text, record.length - 1);
        {
            std::lock_guard<std::mutex> lock(self->m_queueMutex);
            if (self->m_ring != nullptr)
                self->m_ring->Release(record);
        }
        {
            std::lock_guard<std::mutex> lock(self->m_doneMutex);
            ++self->m_done;
        }
        self->m_doneCond.notify_all();
    }
    self->m_writerTid = 0;
    return nullptr;
}

// Index 0 gives ClientLog_1_W.log while the file is being written and ClientLog_1.log once it is
// finished. The result points to m_fileName, so the next call overwrites it.
const char* LogService::MakeFileName(bool writing)
{
    unsigned long number = static_cast<unsigned long>(m_fileIndex) + 1;
    if (writing)
        snprintf(m_fileName, sizeof m_fileName, "%s%s%lu%s%s", m_folder, "ClientLog_", number, "_W", ".log");
    else
        snprintf(m_fileName, sizeof m_fileName, "%s%s%lu%s", m_folder, "ClientLog_", number, ".log");
    return m_fileName;
}

void LogService::CloseFileLocked()
{
    if (m_file != KIVO_INVALID_FILE)
    {
        Kivo_CloseFile(m_file);
        m_file = KIVO_INVALID_FILE;
    }
}

void LogService::RotateLocked()
{
    CloseFileLocked();
    char writing[sizeof m_fileName];
    snprintf(writing, sizeof writing, "%s", MakeFileName(true));
    Kivo_RenameFile(writing, MakeFileName(false));
    // With wrapping, index 99 is followed by 0, so only the numbers 1 to 100 are used; without it
    // the number keeps growing.
    m_fileIndex = m_wrapNumbering ? (m_fileIndex + 1) % 100 : m_fileIndex + 1;
}

int LogService::InputDataToFile(const char* text, uint32_t length)
{
    std::lock_guard<Kivo_Mutex> lock(m_fileMutex);
    if (!m_fileTarget.load())
        return 0;
    // A file opened again may hold an earlier run's lines (it is appended
    // to), so the size test also runs after opening. The bound only guards
    // against a folder full of full files.
    for (int attempt = 0; attempt < 256; ++attempt)
    {
        if (m_file != KIVO_INVALID_FILE)
        {
            int64_t size = 0;
            if (Kivo_FileSeek(m_file, 0, KIVO_SEEK_END, &size) != 0)
                size = 0;
            // An empty file takes the line even when it alone exceeds the limit.
            if (size > 0 && static_cast<uint64_t>(size) + length > m_fileSizeLimit)
            {
                // With a limit of 1000, a file of 950 bytes and a line of 60 make 1010, so the
                // file is rotated and the line goes into the next one.
                RotateLocked();
                continue;
            }
            Kivo_WriteFile(m_file, text, length, nullptr);
            return 0;
        }
        // Removes a finished file of the same number, left from an earlier round, so the name is
        // free for the later rename.
        Kivo_DeleteFile(MakeFileName(false));
        const char* name = MakeFileName(true);
        m_file = Kivo_OpenFile(name, KIVO_FILE_WRITE | KIVO_FILE_CREATE | KIVO_FILE_APPEND, KIVO_ATTR_NORMAL);
        if (m_file == KIVO_INVALID_FILE)
        {
            Kivo_OutputDebug("LogService OpenFile[%s] failed", name);
            return LOG_ERR_OPEN_FILE;
        }
    }
    if (m_file != KIVO_INVALID_FILE)
        Kivo_WriteFile(m_file, text, length, nullptr);
    return 0;
}

int LogService::StartWriteFile(const char* folder, uint32_t size)
{
    std::lock_guard<Kivo_Mutex> lock(m_fileMutex);
    if (folder != nullptr)
    {
        // Up to one slash and the NUL are added behind n characters, so m_folder has to hold
        // MAX_FOLDER + 2.
        size_t n = strlen(folder);
        if (n > MAX_FOLDER)
            return LOG_ERR_PARAM;
        // A new folder starts a new file there.
        CloseFileLocked();
        memcpy(m_folder, folder, n + 1);
        for (size_t i = 0; i < n; ++i)
        {
            if (m_folder[i] == '\\')
                m_folder[i] = '/';
        }
        // MakeFileName joins folder and name without a separator, so logs/app has to become
        // logs/app/ here.
        if (n == 0 || m_folder[n - 1] != '/')
        {
            m_folder[n] = '/';
            m_folder[n + 1] = '\0';
        }
    }
    else
    {
        CloseFileLocked();
        snprintf(m_folder, sizeof m_folder, "%s", "/home/sdklog/");
    }
    m_fileSizeLimit = size != 0 ? size : DEFAULT_FILE_SIZE;
    Kivo_MakeDir(m_folder);
    m_fileTarget = true;
    return 0;
}

int LogService::StopWriteFile()
{
    std::lock_guard<Kivo_Mutex> lock(m_fileMutex);
    if (m_fileTarget.load())
    {
        m_fileTarget = false;
        CloseFileLocked();
        m_folder[0] = '\0';
        m_fileSizeLimit = 0;
    }
    return 0;
}

int LogService::SwitchFileService(bool on, const char* folder, uint32_t size, bool wrap)
{
    std::lock_guard<Kivo_Mutex> lock(m_fileMutex);
    if (on)
    {
        int rc = StartWriteFile(folder, size);
        m_wrapNumbering = wrap;
        return rc;
    }
    StopWriteFile();
    m_wrapNumbering = true;
    return 0;
}

// ---------------------------------------------------------------------------

namespace
{
struct GlobalLog
{
    LogService service;
    // The destructor body runs before the member is destroyed, so g_serviceGone is already set
    // while the service drains its queue, and calls to the free functions that begin after that do
    // not reach it.
    ~GlobalLog() { g_serviceGone = true; }
};
} // namespace

// Built on the first call, which C++ makes thread-safe. The flag is not tested here, so the
// wrappers below test it first.
LogService& GetLogService()
{
    static GlobalLog globalLog;
    return globalLog.service;
}

int WriteLog(int level, const char* file, int line, const char* format, ...)
{
    if (g_serviceGone.load())
        return LOG_ERR_NO_TARGET;
    va_list args;
    va_start(args, format);
    int rc = GetLogService().Write(level, file, line, format, args);
    va_end(args);
    return rc;
}

int EnableTarget(int target, const void* argument, unsigned int size, unsigned int flag)
{
    if (g_serviceGone.load())
        return 0;
    return GetLogService().EnableTarget(target, argument, size, flag);
}

int DisableTarget(int target)
{
    if (g_serviceGone.load())
        return 0;
    return GetLogService().DisableTarget(target);
}

int StartLogService()
{
    if (g_serviceGone.load())
        return 0;
    return GetLogService().Start();
}

int StopLogService(bool closed)
{
    if (g_serviceGone.load())
        return 0;
    return GetLogService().Stop(closed);
}

int AdjustLogLevel(int level)
{
    if (g_serviceGone.load())
        return 0;
    return GetLogService().AdjustLevel(level);
}

// Returns what snprintf reports, which can exceed the buffer; Write cuts it back. Microseconds are
// cut to milliseconds, so 42345 prints as 042, and tm_mon counts from 0, so January prints as 01.
int FormatTimeAndName(char* buffer, unsigned int size, int level, const char* /*file*/, int /*line*/)
{
    if (buffer == nullptr || size == 0)
        return -1;
    struct timeval now;
    gettimeofday(&now, nullptr);
    time_t seconds = now.tv_sec;
    struct tm local;
    if (localtime_r(&seconds, &local) == nullptr)
        return -1;
    return snprintf(buffer, size, "[%04u-%02u-%02u %02u:%02u:%02u.%03u][%s] ",
                    static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
                    static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
                    static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec),
                    static_cast<unsigned>(now.tv_usec / 1000), LevelText(level));
}
