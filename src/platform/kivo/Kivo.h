// Portable runtime layer: locks, semaphores, threads and pools, files and
// folders, the executable path, name resolution, processor and network
// counters, a millisecond tick and debug output. Built on POSIX and the C++
// standard library; processor and network figures come from /proc and /sys.
//
// Conventions: 0 means success (or "true" for tests such as Kivo_AccessFile),
// -1 means failure, unless a function says otherwise.
#ifndef CORVANE_PLATFORM_KIVO_KIVO_H
#define CORVANE_PLATFORM_KIVO_KIVO_H

#include <netdb.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdint.h>

// ---------------------------------------------------------------------------
// Mutexes. Every Kivo mutex is recursive: its holder may lock it again and
// must unlock it as often as it locked it.

class Kivo_Mutex
{
public:
    Kivo_Mutex();
    // The flag is accepted for callers that pass one (0); the mutex is
    // recursive whatever its value.
    explicit Kivo_Mutex(int flag);
    ~Kivo_Mutex();

    Kivo_Mutex(const Kivo_Mutex&) = delete;
    Kivo_Mutex& operator=(const Kivo_Mutex&) = delete;

    int Lock();
    int Unlock();
    bool TryLock();

    // BasicLockable, so std::lock_guard / std::unique_lock work.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    pthread_mutex_t m_mutex;
};

typedef pthread_mutex_t KIVO_MUTEX_T;

// flag is ignored; the mutex is recursive. 0 / -1.
int Kivo_MutexCreate(KIVO_MUTEX_T* mutex, int flag);
int Kivo_MutexLock(KIVO_MUTEX_T* mutex);
int Kivo_MutexUnlock(KIVO_MUTEX_T* mutex);
int Kivo_MutexDestroy(KIVO_MUTEX_T* mutex);

// ---------------------------------------------------------------------------
// Semaphores (counting, process-private).

typedef sem_t KIVO_SEM_T;

int Kivo_SemCreate(KIVO_SEM_T* sem, unsigned int initialCount);  // 0 / -1
int Kivo_SemPost(KIVO_SEM_T* sem);                                // 0 / -1
int Kivo_SemWait(KIVO_SEM_T* sem);                                // 0 / -1
// 0 when the semaphore was taken within timeoutMs, non-zero on time-out or error.
int Kivo_SemTimedWait(KIVO_SEM_T* sem, unsigned int timeoutMs);
int Kivo_SemDestroy(KIVO_SEM_T* sem);                             // 0 / -1

// ---------------------------------------------------------------------------
// Threads.

typedef void* KIVO_HANDLE;
#define KIVO_INVALID_HANDLE ((KIVO_HANDLE)(intptr_t)-1)

typedef void* (*KIVO_THREAD_PROC)(void* arg);

// Starts proc(arg) on a new thread. stackSize 0 selects the default size.
// The remaining arguments are reserved (pass 0). Returns KIVO_INVALID_HANDLE
// on failure. Every handle must be released by Kivo_Thread_Wait or
// Kivo_Thread_Detach exactly once.
KIVO_HANDLE Kivo_Thread_Create(KIVO_THREAD_PROC proc, void* arg, unsigned int stackSize,
                               int reserved1 = 0, int reserved2 = 0, int reserved3 = 0);
// Waits until the thread has ended and releases the handle. 0 / -1.
int Kivo_Thread_Wait(KIVO_HANDLE thread);
// Releases the handle without waiting; the thread's resources go when it ends.
int Kivo_Thread_Detach(KIVO_HANDLE thread);
// Ends the calling thread. C++ code should rather return from its procedure.
void Kivo_Thread_Exit(void);
// The system id of the calling thread.
int Kivo_Thread_GetSelfId(void);
// The id of the calling process (changes in a forked child).
int Kivo_GetProcessId(void);

// Thread pools: tasks run in the order queued on at most maxThreads threads.
// Returns NULL on failure.
KIVO_HANDLE Kivo_ThreadPool_CreateEx(int initThreads, int maxThreads, unsigned int stackSize);
// Queues proc(task). flag is reserved (1). 0 / -1.
int Kivo_ThreadPool_WorkEx(KIVO_HANDLE pool, KIVO_THREAD_PROC proc, void* task, int flag);
// Runs the tasks still queued, waits for the pool's threads and frees it.
int Kivo_ThreadPool_Destroy(KIVO_HANDLE pool);

void Kivo_Sleep(unsigned int milliseconds);
// Milliseconds of a monotonic clock; wraps at 2^32.
unsigned int Kivo_GetTimeTick(void);

// ---------------------------------------------------------------------------
// Files. A file handle is a descriptor; -1 is no file.

typedef int KIVO_FILE;
#define KIVO_INVALID_FILE (-1)

// Open flags (combinable).
enum
{
    KIVO_FILE_READ = 0x01,
    KIVO_FILE_WRITE = 0x02,
    KIVO_FILE_CREATE = 0x04,   // create when missing
    KIVO_FILE_BINARY = 0x08,   // no effect on this platform
    KIVO_FILE_TRUNCATE = 0x10, // empty an existing file
    KIVO_FILE_APPEND = 0x20,   // every write goes to the end
    KIVO_FILE_EXCL = 0x40      // with CREATE: fail when the file exists
};
// Attributes of a created file.
enum
{
    KIVO_ATTR_READONLY = 0x1000, // read-only file (0444)
    KIVO_ATTR_NORMAL = 0x2000,   // ordinary file (0644)
    KIVO_ATTR_PRIVATE = 0x4000   // owner only (0600), for files holding credentials
};
enum
{
    KIVO_SEEK_SET = 0,
    KIVO_SEEK_CUR = 1,
    KIVO_SEEK_END = 2
};
enum
{
    KIVO_FILE_TYPE_UNKNOWN = 0,
    KIVO_FILE_TYPE_REGULAR = 1,
    KIVO_FILE_TYPE_DIR = 2,
    KIVO_FILE_TYPE_LINK = 3,
    KIVO_FILE_TYPE_OTHER = 4
};

typedef struct KIVO_FILE_INFO
{
    uint64_t size;       // bytes
    int64_t modifyTime;  // seconds since 1970-01-01 UTC
    unsigned int mode;   // permission bits
    unsigned int type;   // KIVO_FILE_TYPE_*
} KIVO_FILE_INFO;

// Returns a handle or -1.
KIVO_FILE Kivo_OpenFile(const char* path, unsigned int flags, unsigned int attribute);
int Kivo_CloseFile(KIVO_FILE file);
// Writes all bytes (written receives the count, may be NULL). 0 / -1.
int Kivo_WriteFile(KIVO_FILE file, const void* buffer, unsigned int size, unsigned int* written);
// Reads up to size bytes (read receives the count, 0 at the end). 0 / -1.
int Kivo_ReadFile(KIVO_FILE file, void* buffer, unsigned int size, unsigned int* read);
// Moves the position; newPosition (may be NULL) receives it, so a seek of 0
// from the end gives the size. 0 / -1.
int Kivo_FileSeek(KIVO_FILE file, int64_t offset, int whence, int64_t* newPosition);
int Kivo_FileStat(KIVO_FILE file, KIVO_FILE_INFO* info);
// As Kivo_FileStat for a path; a final symbolic link is not followed (type LINK).
int Kivo_PathStat(const char* path, KIVO_FILE_INFO* info);

enum
{
    KIVO_ACCESS_EXIST = 0,
    KIVO_ACCESS_WRITE = 2,
    KIVO_ACCESS_READ = 4
};
// 0 when the test holds, -1 otherwise.
int Kivo_AccessFile(const char* path, int mode);
// Copies source to destination; keepExisting 0 replaces an existing
// destination, 1 fails when it exists. The destination appears only when the
// copy is complete. 0 / -1.
int Kivo_CopyFile(const char* source, const char* destination, int keepExisting);
// Deletes a file or a symbolic link (never a folder). 0 / -1.
int Kivo_DeleteFile(const char* path);
// Renames or moves a file, replacing an existing destination. 0 / -1.
int Kivo_RenameFile(const char* source, const char* destination);

// Folders. Kivo_MakeDir creates one level (-1 when it exists or fails).
int Kivo_MakeDir(const char* path);
// Removes an empty folder. 0 / -1.
int Kivo_RemoveDir(const char* path);

typedef void* KIVO_DIR;

typedef struct KIVO_FIND_INFO
{
    char name[256];    // entry name (no folder)
    unsigned int type; // KIVO_FILE_TYPE_*; a symbolic link is LINK
} KIVO_FIND_INFO;

// Opens a folder for listing; NULL on failure.
KIVO_DIR Kivo_OpenDir(const char* path);
// As Kivo_OpenDir, but fails when the path itself is a symbolic link.
KIVO_DIR Kivo_OpenDirNoFollow(const char* path);
// Next entry ("." and ".." included): 0, or -1 when there are no more.
int Kivo_FindFileInDir(KIVO_DIR dir, KIVO_FIND_INFO* info);
int Kivo_CloseDir(KIVO_DIR dir);

// Full path of the running program into buffer (NUL-terminated). 0 / -1.
int Kivo_GetCurExePath(char* buffer, unsigned int size);

// ---------------------------------------------------------------------------
// Names and addresses.

// getaddrinfo; 0 / non-zero. Release the list with Kivo_FreeAddressInfo.
// A host name (not a numeric address) goes to the name resolver first, when
// one is set.
int Kivo_GetAddressInfo(const char* name, const char* service, const struct addrinfo* hints,
                        struct addrinfo** result);
void Kivo_FreeAddressInfo(struct addrinfo* list);

// A resolver consulted before the system's (the simulated site's host
// names, a test's hosts file). It writes up to `max` numeric addresses for
// `name`, in the order they are answered, and returns how many; 0 leaves the
// name to the system, -1 makes it unknown. NULL removes it.
#define KIVO_ADDRESS_TEXT 64
typedef int (*KIVO_NAME_RESOLVER)(const char* name, char (*addresses)[KIVO_ADDRESS_TEXT], int max);
void Kivo_SetNameResolver(KIVO_NAME_RESOLVER resolver);

// 0 when text is a numeric address of the family (AF_INET or AF_INET6),
// written to address (4 or 16 bytes, may be NULL); -1 otherwise.
int Kivo_InetPton(int family, const char* text, void* address);

// ---------------------------------------------------------------------------
// Processor and network counters.

int Kivo_Init(void);
int Kivo_Fini(void);
// Number of processors (at least 1).
int Kivo_GetCPUNumber(void);

// One processor's time counters, in clock ticks since boot. total =
// kernelTime + userTime + niceTime + interruptTime; kernelTime includes the
// idle and I/O-wait time.
typedef struct KIVO_CPU_PERFORMANCE
{
    uint64_t idleTime;
    uint64_t kernelTime;
    uint64_t userTime;
    uint64_t niceTime;
    uint64_t interruptTime;
    uint64_t reserved[2];
} KIVO_CPU_PERFORMANCE;
static_assert(sizeof(KIVO_CPU_PERFORMANCE) == 56, "CPU counter record is 56 bytes");

// Fills one record per processor. length: in, the buffer size in bytes; out,
// the bytes filled (or needed, when the result is -1 for a short buffer).
int Kivo_GetCPUPerformance(KIVO_CPU_PERFORMANCE* buffer, unsigned int* length);

typedef struct KIVO_ADAPTER_INFO
{
    struct KIVO_ADAPTER_INFO* next;
    unsigned int index;  // system interface index
    char name[64];
    unsigned char mac[8];
    unsigned int macLength;
} KIVO_ADAPTER_INFO;

// Network adapters (loopback excluded), in index order. The list may be
// empty (NULL). 0 / -1. Release with Kivo_FreeAdapterInfo.
int Kivo_GetAdapterInfo(KIVO_ADAPTER_INFO** list);
void Kivo_FreeAdapterInfo(KIVO_ADAPTER_INFO* list);

typedef struct KIVO_NETWORK_FLOW
{
    unsigned int index;       // in: the adapter's index
    unsigned int speed;       // link speed, bits per second (0 unknown; capped at 2^32-1)
    unsigned int recvBytes;   // received bytes, low 32 bits of the counter
    unsigned int sentBytes;   // sent bytes, low 32 bits of the counter
    char name[64];            // out: the adapter's name
    unsigned char reserved[220];
} KIVO_NETWORK_FLOW;
static_assert(sizeof(KIVO_NETWORK_FLOW) == 300, "network flow record is 300 bytes");

// Reads the counters of the adapter whose index is set in flow. 0 / -1.
int Kivo_GetNetWorkFlowData(KIVO_NETWORK_FLOW* flow);

// ---------------------------------------------------------------------------
// Debug output (standard error).

void Kivo_OutputDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Kivo_OutputDebugString(const char* text);

#endif
