// Locks, semaphores, threads, pools and time.
#include "platform/kivo/Kivo.h"

#include <errno.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace
{
// A recursive mutex lets the thread that holds it lock it again, where a default one could block
// forever. It becomes free only after as many unlocks as locks.
void InitRecursive(pthread_mutex_t* mutex)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}
} // namespace

Kivo_Mutex::Kivo_Mutex()
{
    InitRecursive(&m_mutex);
}

// The flag has no effect; both constructors give the same recursive mutex.
Kivo_Mutex::Kivo_Mutex(int /*flag*/)
{
    InitRecursive(&m_mutex);
}

Kivo_Mutex::~Kivo_Mutex()
{
    // The mutex must be unlocked by now, as destroying a locked pthread mutex is undefined.
    pthread_mutex_destroy(&m_mutex);
}

int Kivo_Mutex::Lock()
{
    return pthread_mutex_lock(&m_mutex) == 0 ? 0 : -1;
}

int Kivo_Mutex::Unlock()
{
    return pthread_mutex_unlock(&m_mutex) == 0 ? 0 : -1;
}

// Returns true when the lock was taken, while Lock and Unlock return 0 for success. The two
// results must not be tested the same way.
bool Kivo_Mutex::TryLock()
{
    return pthread_mutex_trylock(&m_mutex) == 0;
}

// Gives the same recursive behaviour as Kivo_Mutex, but reports a failed setup to the caller.
int Kivo_MutexCreate(KIVO_MUTEX_T* mutex, int /*flag*/)
{
    if (mutex == nullptr)
        return -1;
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return -1;
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int rc = pthread_mutex_init(mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return rc == 0 ? 0 : -1;
}

int Kivo_MutexLock(KIVO_MUTEX_T* mutex)
{
    return mutex != nullptr && pthread_mutex_lock(mutex) == 0 ? 0 : -1;
}

int Kivo_MutexUnlock(KIVO_MUTEX_T* mutex)
{
    return mutex != nullptr && pthread_mutex_unlock(mutex) == 0 ? 0 : -1;
}

int Kivo_MutexDestroy(KIVO_MUTEX_T* mutex)
{
    return mutex != nullptr && pthread_mutex_destroy(mutex) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------

int Kivo_SemCreate(KIVO_SEM_T* sem, unsigned int initialCount)
{
    if (sem == nullptr)
        return -1;
    // The 0 makes the semaphore private to this process.
    return sem_init(sem, 0, initialCount) == 0 ? 0 : -1;
}

int Kivo_SemPost(KIVO_SEM_T* sem)
{
    return sem != nullptr && sem_post(sem) == 0 ? 0 : -1;
}

int Kivo_SemWait(KIVO_SEM_T* sem)
{
    if (sem == nullptr)
        return -1;
    int rc;
    do
    {
        // A signal handler can interrupt the wait without the semaphore having been posted, so
        // EINTR waits again instead of reporting a failure.
        rc = sem_wait(sem);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : -1;
}

// Returns -1 for a timeout as well as for an error.
int Kivo_SemTimedWait(KIVO_SEM_T* sem, unsigned int timeoutMs)
{
    if (sem == nullptr)
        return -1;
    struct timespec deadline;
    // The deadline is a fixed point on the monotonic clock, so changes to the system time do not
    // affect it and a retry after EINTR does not lengthen the wait.
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // Nanoseconds must stay below one second. A wait of 1500 ms from 10.7 s gives 11 s and
    // 1200000000 ns, carried to 12 s and 200000000 ns. Both parts are below a second, so one carry
    // is enough.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int rc;
    do
    {
        rc = sem_clockwait(sem, CLOCK_MONOTONIC, &deadline);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : -1;
}

int Kivo_SemDestroy(KIVO_SEM_T* sem)
{
    return sem != nullptr && sem_destroy(sem) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------

namespace
{
// The object behind a thread handle. A successful Kivo_Thread_Wait or any Kivo_Thread_Detach
// deletes it, so use one of them, once, for each handle.
struct KivoThread
{
    pthread_t thread;
};

bool StartPthread(pthread_t* thread, KIVO_THREAD_PROC proc, void* arg, unsigned int stackSize)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    if (stackSize != 0)
    {
        size_t size = stackSize;
        // pthread_attr_setstacksize refuses sizes below the minimum, so small requests are raised
        // to it. A size of 0 keeps the system default.
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN))
            size = PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attr, size);
    }
    int rc = pthread_create(thread, &attr, proc, arg);
    pthread_attr_destroy(&attr);
    return rc == 0;
}
} // namespace

KIVO_HANDLE Kivo_Thread_Create(KIVO_THREAD_PROC proc, void* arg, unsigned int stackSize, int, int, int)
{
    if (proc == nullptr)
        return KIVO_INVALID_HANDLE;
    KivoThread* t = new (std::nothrow) KivoThread;
    if (t == nullptr)
        return KIVO_INVALID_HANDLE;
    if (!StartPthread(&t->thread, proc, arg, stackSize))
    {
        delete t;
        return KIVO_INVALID_HANDLE;
    }
    return t;
}

int Kivo_Thread_Wait(KIVO_HANDLE thread)
{
    if (thread == nullptr || thread == KIVO_INVALID_HANDLE)
        return -1;
    KivoThread* t = static_cast<KivoThread*>(thread);
    if (pthread_equal(t->thread, pthread_self()))
        return -1; // a thread cannot wait for itself
    // If the join fails the record is kept and the handle stays valid.
    if (pthread_join(t->thread, nullptr) != 0)
        return -1;
    delete t;
    return 0;
}

int Kivo_Thread_Detach(KIVO_HANDLE thread)
{
    if (thread == nullptr || thread == KIVO_INVALID_HANDLE)
        return -1;
    KivoThread* t = static_cast<KivoThread*>(thread);
    int rc = pthread_detach(t->thread);
    // The record goes even if the detach failed, so the handle must not be used again whatever the
    // result. The thread itself runs on.
    delete t;
    return rc == 0 ? 0 : -1;
}

void Kivo_Thread_Exit(void)
{
    pthread_exit(nullptr);
}

int Kivo_Thread_GetSelfId(void)
{
    // The kernel's thread number, as shown by system tools, not the pthread_t kept in the handle.
    return static_cast<int>(syscall(SYS_gettid));
}

int Kivo_GetProcessId(void)
{
    return static_cast<int>(getpid());
}

// ---------------------------------------------------------------------------

namespace
{
// Shared by the workers and the submitting calls; mutex guards the fields that change after
// creation. threads only grows, up to maxThreads, since workers stay until the pool is destroyed.
struct KivoPool
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<KIVO_THREAD_PROC, void*>> tasks;
    std::vector<pthread_t> threads;
    int maxThreads = 1;
    // Workers inside wait. One that was notified but has not yet run again is still counted.
    int idle = 0;
    unsigned int stackSize = 0;
    bool stopping = false;
};

void* PoolWorker(void* arg)
{
    KivoPool* pool = static_cast<KivoPool*>(arg);
    std::unique_lock<std::mutex> lock(pool->mutex);
    for (;;)
    {
        // Rechecked after each wake, because a wait can end without cause or another worker may
        // have taken the task first.
        while (pool->tasks.empty() && !pool->stopping)
        {
            ++pool->idle;
            pool->wake.wait(lock);
            --pool->idle;
        }
        // The queue is tested rather than stopping, so tasks accepted before the stop are still
        // run.
        if (pool->tasks.empty())
            return nullptr; // stopping and nothing left
        std::pair<KIVO_THREAD_PROC, void*> task = pool->tasks.front();
        pool->tasks.pop_front();
        // The task runs without the lock, so other workers can proceed and the task may itself
        // submit work to the pool.
        lock.unlock();
        task.first(task.second);
        lock.lock();
    }
}

// Called with the pool mutex held.
bool AddPoolThread(KivoPool* pool)
{
    pthread_t thread;
    if (!StartPthread(&thread, PoolWorker, pool, pool->stackSize))
        return false;
    pool->threads.push_back(thread);
    return true;
}
} // namespace

// Returns null on failure, not KIVO_INVALID_HANDLE as Kivo_Thread_Create does. With initThreads at
// 0 or below, workers start only when tasks arrive.
KIVO_HANDLE Kivo_ThreadPool_CreateEx(int initThreads, int maxThreads, unsigned int stackSize)
{
    if (maxThreads < 1)
        maxThreads = 1;
    if (initThreads > maxThreads)
        initThreads = maxThreads;
    KivoPool* pool = new (std::nothrow) KivoPool;
    if (pool == nullptr)
        return nullptr;
    pool->maxThreads = maxThreads;
    pool->stackSize = stackSize;
    std::lock_guard<std::mutex> lock(pool->mutex);
    for (int i = 0; i < initThreads; ++i)
    {
        // Fewer workers than asked for, even none, is not an error, since Kivo_ThreadPool_WorkEx
        // tries to start more when needed.
        if (!AddPoolThread(pool))
            break;
    }
    return pool;
}

int Kivo_ThreadPool_WorkEx(KIVO_HANDLE handle, KIVO_THREAD_PROC proc, void* task, int /*flag*/)
{
    if (handle == nullptr || proc == nullptr)
        return -1;
    KivoPool* pool = static_cast<KivoPool*>(handle);
    std::lock_guard<std::mutex> lock(pool->mutex);
    if (pool->stopping)
        return -1;
    try
    {
        pool->tasks.emplace_back(proc, task);
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
    // Compares idle workers with the whole queue, because a notified worker may not have taken its
    // task yet. With one idle worker, two quick submissions leave idle at 1 and the queue at 2, so
    // a second worker is started if maxThreads allows.
    bool needThread = pool->idle < static_cast<int>(pool->tasks.size()) &&
                      static_cast<int>(pool->threads.size()) < pool->maxThreads;
    // A failed start matters only when there is no worker at all. Otherwise the task stays queued
    // for the existing ones. The lock is still held, so pop_back removes exactly the task just
    // added.
    if (needThread && !AddPoolThread(pool) && pool->threads.empty())
    {
        pool->tasks.pop_back();
        return -1;
    }
    pool->wake.notify_one();
    return 0;
}

// Blocks until the queued tasks have run. Call it from outside the pool's own workers, as it joins
// each of them, and do not use the handle afterwards.
int Kivo_ThreadPool_Destroy(KIVO_HANDLE handle)
{
    if (handle == nullptr)
        return -1;
    KivoPool* pool = static_cast<KivoPool*>(handle);
    std::vector<pthread_t> threads;
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        // Set under the mutex, so a worker cannot miss it between testing the condition and
        // starting to wait.
        pool->stopping = true;
        threads = pool->threads;
        pool->wake.notify_all();
    }
    // Joined after the lock is released, since workers need the mutex to drain the queue and
    // leave. The pool is deleted only when none of them can touch it.
    for (pthread_t t : threads)
        pthread_join(t, nullptr);
    delete pool;
    return 0;
}

// ---------------------------------------------------------------------------

void Kivo_Sleep(unsigned int milliseconds)
{
    struct timespec req;
    req.tv_sec = milliseconds / 1000;
    req.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // nanosleep writes the remaining time back into req, so an interrupted sleep continues for the
    // rest and does not start over.
    while (nanosleep(&req, &req) != 0 && errno == EINTR)
    {
    }
}

unsigned int Kivo_GetTimeTick(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so the tick wraps after about 49.7 days. Compare ticks by unsigned
    // subtraction: from 0xFFFFFFFB to 5 gives 10 ms.
    return static_cast<unsigned int>(ms);
}
