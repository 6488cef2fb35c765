// Locks, semaphores, threads and pools of the portable runtime.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/kivo/Kivo.h"

// Exercises the runtime's locks, semaphores, threads, task pool and clock with real threads and
// short sleeps. Outcomes come back through variables captured by reference or atomics in a probe
// struct, and are read after a join, a wait or a pool destroy has ended the writers. The lock
// probes run on a second thread because a recursive lock would admit its own holder again. Time
// checks give a lower bound one tick below the requested time, so rounding does not fail them.
TEST(KivoMutex, DefaultConstructedMutexIsRecursiveAndExclusive)
{
    Kivo_Mutex mutex;
    ASSERT_EQ(0, mutex.Lock());
    ASSERT_EQ(0, mutex.Lock()); // the holder may lock again

    bool otherGot = true;
    std::thread([&] { otherGot = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherGot);

    mutex.Unlock(); // still held once
    std::thread([&] { otherGot = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherGot);

    mutex.Unlock();
    std::thread([&] {
        otherGot = mutex.TryLock();
        if (otherGot)
            mutex.Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(KivoMutex, FlaggedAndCStyleMutexesAreRecursiveToo)
{
    Kivo_Mutex flagged(0);
    ASSERT_EQ(0, flagged.Lock());
    EXPECT_TRUE(flagged.TryLock());
    flagged.Unlock();
    flagged.Unlock();

    KIVO_MUTEX_T m;
    ASSERT_EQ(0, Kivo_MutexCreate(&m, 0));
    EXPECT_EQ(0, Kivo_MutexLock(&m));
    EXPECT_EQ(0, Kivo_MutexLock(&m));
    EXPECT_EQ(0, Kivo_MutexUnlock(&m));
    EXPECT_EQ(0, Kivo_MutexUnlock(&m));
    EXPECT_EQ(0, Kivo_MutexDestroy(&m));
}

TEST(KivoSem, TimedWaitTimesOutThenTakesAPost)
{
    KIVO_SEM_T sem;
    ASSERT_EQ(0, Kivo_SemCreate(&sem, 0));
    unsigned int before = Kivo_GetTimeTick();
    EXPECT_NE(0, Kivo_SemTimedWait(&sem, 30));
    EXPECT_GE(Kivo_GetTimeTick() - before, 29u);

    // The post may land before or during the wait; the semaphore keeps the count, so both orders
    // succeed. The 10000 is an upper limit, not a delay.
    std::thread poster([&] { Kivo_SemPost(&sem); });
    EXPECT_EQ(0, Kivo_SemTimedWait(&sem, 10000));
    poster.join();

    // The count is back at 0 here, so the post must come first or the untimed wait would block for
    // good.
    ASSERT_EQ(0, Kivo_SemPost(&sem));
    EXPECT_EQ(0, Kivo_SemWait(&sem));
    EXPECT_EQ(0, Kivo_SemDestroy(&sem));
}

namespace
{
struct ThreadProbe
{
    std::atomic<int> tid{0};
    std::atomic<bool> done{false};
};

void* ProbeProc(void* arg)
{
    ThreadProbe* p = static_cast<ThreadProbe*>(arg);
    p->tid = Kivo_Thread_GetSelfId();
    Kivo_Sleep(20);
    // Set after the sleep, so a wait that returned too early would find it still false.
    p->done = true;
    return nullptr;
}
} // namespace

TEST(KivoThread, WaitReturnsAfterTheThreadEndedAndIdsDiffer)
{
    ThreadProbe probe;
    KIVO_HANDLE h = Kivo_Thread_Create(ProbeProc, &probe, 128 * 1024);
    ASSERT_NE(KIVO_INVALID_HANDLE, h);
    EXPECT_EQ(0, Kivo_Thread_Wait(h));
    EXPECT_TRUE(probe.done.load());
    EXPECT_NE(0, probe.tid.load());
    EXPECT_NE(Kivo_Thread_GetSelfId(), probe.tid.load());

    EXPECT_EQ(KIVO_INVALID_HANDLE, Kivo_Thread_Create(nullptr, nullptr, 0));
    EXPECT_EQ(-1, Kivo_Thread_Wait(KIVO_INVALID_HANDLE));
}

namespace
{
struct PoolState
{
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    std::atomic<int> finished{0};
};

void* PoolTask(void* arg)
{
    PoolState* s = static_cast<PoolState*>(arg);
    int now = ++s->running;
    int peak = s->peak.load();
    // A failed exchange reloads peak, so the loop ends once the stored value has reached now. With
    // now 3 and peak 1, another thread storing 2 causes a retry, and one storing 3 ends the loop.
    while (now > peak && !s->peak.compare_exchange_weak(peak, now))
    {
    }
    // Holds the task open so that tasks overlap and surplus threads would show in peak.
    Kivo_Sleep(5);
    --s->running;
    ++s->finished;
    return nullptr;
}
} // namespace

TEST(KivoThreadPool, RunsEveryTaskOnAtMostMaxThreadsAndDestroyFinishesTheQueue)
{
    PoolState state;
    KIVO_HANDLE pool = Kivo_ThreadPool_CreateEx(1, 3, 524288);
    ASSERT_NE(nullptr, pool);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(0, Kivo_ThreadPool_WorkEx(pool, PoolTask, &state, 1));
    // The tasks point at state on this stack, so the counters are read only after the pool has
    // finished them.
    EXPECT_EQ(0, Kivo_ThreadPool_Destroy(pool));
    EXPECT_EQ(30, state.finished.load());
    EXPECT_LE(state.peak.load(), 3);
    EXPECT_GE(state.peak.load(), 1);
}

TEST(KivoTime, TickIsMonotonicAndSleepLastsAtLeastItsTime)
{
    unsigned int a = Kivo_GetTimeTick();
    Kivo_Sleep(25);
    unsigned int b = Kivo_GetTimeTick();
    EXPECT_GE(b - a, 24u);
    EXPECT_LT(b - a, 5000u);
}
