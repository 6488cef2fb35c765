// Logging service: WriteLog formats a line and queues it in a byte ring; one
// writer thread hands the lines, in order, to the enabled targets (standard
// output, debug output, size-limited text files).
//
//   StartLogService();
//   EnableTarget(LOG_SERVICE_FILE, "/path/Log/", 0, 0);
//   CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CDevice]Login failed: %d", err);
//   DisableTarget(LOG_SERVICE_FILE);   // writes what is queued, then closes the file
//   StopLogService(true);
#ifndef CORVANE_MODULE_LOG_LOGSERVICE_H
#define CORVANE_MODULE_LOG_LOGSERVICE_H

#include <stdarg.h>
#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/kivo/Kivo.h"

// Levels. A line passes when its level is at most the threshold (3 by
// default): INF is the most verbose, DISABLE only serves as a threshold.
enum log_level
{
    LOG_LEVEL_DISABLE = 0,
    LOG_LEVEL_ERR = 1,
    LOG_LEVEL_DBG = 2,
    LOG_LEVEL_INF = 3
};

// Targets.
enum log_services
{
    LOG_SERVICE_STDOUT = 0, // standard output of the process
    LOG_SERVICE_DEBUG = 1,  // platform debug output (Kivo_OutputDebugString)
    LOG_SERVICE_FILE = 2    // "ClientLog_<n>_W.log" files in a folder
};

// Texts of the levels in the line header, indexed by level.
extern const char* const LEVEL_TEXT[4];

// Result codes.
enum
{
    LOG_OK = 0,
    LOG_ERR_NO_RESOURCE = -1, // ring or thread cannot be created
    LOG_ERR_CLOSED = -2,      // service closed, or not running
    LOG_ERR_LEVEL = -3,       // level above the threshold
    LOG_ERR_RING_FULL = -4,   // line dropped
    LOG_ERR_NO_TARGET = -5,   // no target enabled
    LOG_ERR_PARAM = -6,       // missing argument, unknown target, folder too long
    LOG_ERR_FORMAT = -7,      // formatting failed
    LOG_ERR_OPEN_FILE = -8    // log file cannot be opened
};

// Formats one line ("[YYYY-MM-DD hh:mm:ss.mmm][LVL] message\r\n") and queues
// it; never waits for a file or console. file must be non-null; neither file
// nor line appears in the line.
int WriteLog(int level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The one way the tree logs: the caller's own source file and line go with
// the line, for a debugger or a later target that has room for them.
#define CORVANE_LOG(level, ...) WriteLog((level), __FILE__, __LINE__, __VA_ARGS__)

// target 0/1: enable; 2: file target in the folder given as a C text (NULL:
// "/home/sdklog/"), size limit per file (0: 2 MiB), flag non-zero: numbering
// wraps modulo 100. 0, or -6 for an unknown target.
int EnableTarget(int target, const void* argument, unsigned int size, unsigned int flag);
// Clears a target. For the file target every line accepted before the call is
// written first, then the file is closed. With no target left the service
// stops. 0, or -6 for an unknown target.
int DisableTarget(int target);
// Allows the service to start again (after StopLogService(true)). 0.
int StartLogService();
// Stops the writer after it has written every accepted line; closed true
// refuses later starts. 0.
int StopLogService(bool closed);
// Sets the threshold. 0.
int AdjustLogLevel(int level);
// Writes the line header for the current local time into buffer; returns the
// characters written as snprintf reports them, negative on failure.
int FormatTimeAndName(char* buffer, unsigned int size, int level, const char* file, int line);

// One queued line: its text in the ring (NUL included in length).
struct _LOG
{
    char* text;
    uint32_t length;
    uint32_t skipped; // ring bytes skipped at the wrap just before this line
};

// The byte ring behind the queue: lines are copied in, taken out first in
// first out, and their bytes reused only once released. Not locked.
class LogRing
{
public:
    explicit LogRing(uint32_t capacity);
    ~LogRing();
    LogRing(const LogRing&) = delete;
    LogRing& operator=(const LogRing&) = delete;

    bool Valid() const { return m_base != nullptr; }
    // Copies length bytes; false (nothing taken) when there is no room
    // without overwriting unreleased bytes.
    bool Push(const char* text, uint32_t length, _LOG* record);
    // Gives back the bytes of the oldest taken line.
    void Release(const _LOG& record);
    uint32_t FreeCount() const { return m_free; }
    uint32_t Capacity() const { return m_capacity; }
    const char* Base() const { return m_base; }

private:
    char* m_base;
    uint32_t m_capacity;
    uint32_t m_write; // offset of the next line
    uint32_t m_free;  // bytes neither held by lines nor skipped at a wrap
};

class LogService
{
public:
    static const uint32_t RING_SIZE = 2097152;
    static const uint32_t DEFAULT_FILE_SIZE = 2097152;
    static const unsigned int LINE_BUFFER = 10240;
    static const unsigned int MAX_FOLDER = 256;

    LogService();
    ~LogService();
    LogService(const LogService&) = delete;
    LogService& operator=(const LogService&) = delete;

    int Write(int level, const char* file, int line, const char* format, va_list args);
    int EnableTarget(int target, const void* argument, unsigned int size, unsigned int flag);
    int DisableTarget(int target);
    int Start();
    int Stop(bool closed);
    int AdjustLevel(int level);

    int ServiceStart();
    int ServiceStop(bool wait);
    int PushData(const char* text, uint32_t length);
    int InputDataToFile(const char* text, uint32_t length);
    int StartWriteFile(const char* folder, uint32_t size);
    int StopWriteFile();
    int SwitchFileService(bool on, const char* folder, uint32_t size, bool wrap);
    // Waits until every line accepted so far has been handed to the targets.
    void Flush();

    bool IsRunning() const { return m_running.load(); }
    // Current file folder ("" when the file target is off) and number - 1.
    const char* Folder() const { return m_folder; }
    uint32_t FileIndex() const { return m_fileIndex; }

private:
    static void* WriteLogProc(void* self);
    const char* MakeFileName(bool writing);
    void CloseFileLocked();
    void RotateLocked();
    bool AnyTarget() const;

    std::atomic<bool> m_running;
    std::atomic<int> m_threshold;
    Kivo_Mutex m_serviceMutex;
    std::atomic<bool> m_closed;
    std::atomic<bool> m_stdoutTarget;
    std::atomic<bool> m_debugTarget;
    std::atomic<bool> m_fileTarget;
    KIVO_HANDLE m_thread;
    int m_threadPid; // process that started the writer
    std::atomic<bool> m_stopRequest;

    std::mutex m_queueMutex;
    LogRing* m_ring;
    std::deque<_LOG> m_queue;
    uint64_t m_accepted; // lines accepted since construction (queue mutex)

    std::mutex m_doneMutex;
    std::condition_variable m_doneCond;
    uint64_t m_done; // lines handed to the targets (done mutex)
    std::atomic<int> m_writerTid;

    Kivo_Mutex m_fileMutex;
    KIVO_FILE m_file;
    uint32_t m_fileIndex;
    bool m_wrapNumbering;
    uint32_t m_fileSizeLimit;
    char m_folder[260];
    char m_fileName[320];
};

LogService& GetLogService();

#endif
