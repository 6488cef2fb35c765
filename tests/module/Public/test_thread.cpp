// The worker-thread base: start handshake, loop, stop, failures.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "module/Public/BaseThread.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"

using namespace Corvane;

namespace
{
// Drives CBaseThread through small subclasses whose hooks succeed, fail, throw or exit the thread
// on demand. BeginThread returns once InitInstance has ended on the new thread; Run then repeats
// until it returns false or EndThread stops it, and ExitInstance is the last hook of an orderly
// end. The hooks count their calls in atomics, because the assertions read them from another
// thread. Module errors that escape a hook are observed through a sink registered with the
// process-wide CErrorImplMgr.
enum class Fail
{
    None,
    InitFalse,
    InitCError,
    RunBadAlloc,
    RunOther
};

class Worker : public CBaseThread
{
public:
    explicit Worker(Fail fail = Fail::None, int passes = -1) : m_fail(fail), m_passes(passes) {}
    // The stop belongs in this destructor: the hooks and counters are part of Worker, so the
    // thread must be finished before they are destroyed.
    ~Worker() override { EndThread(); }

    bool InitInstance() override
    {
        ++inits;
        initThread = Kivo_Thread_GetSelfId();
        initialised = 42; // seen by the starter once BeginThread returns
        if (m_fail == Fail::InitFalse)
            return false;
        if (m_fail == Fail::InitCError)
            throw CError(ERROR_LEVEL1_SQLITE, "init failed", 11);
        return true;
    }
    bool Run() override
    {
        ++runs;
        if (m_fail == Fail::RunBadAlloc)
            throw std::bad_alloc();
        if (m_fail == Fail::RunOther)
            throw std::runtime_error("odd");
        // runs is already raised here and is not reset between starts. With m_passes 1 the first
        // start sees 1 >= 1 and a second one 2 >= 1, so each start makes exactly one pass; a
        // negative m_passes loops until EndThread.
        if (m_passes >= 0 && runs.load() >= m_passes)
            return false;
        Kivo_Sleep(1);
        return true;
    }
    void ExitInstance() override { ++exits; }

    std::atomic<int> inits{0};
    std::atomic<int> runs{0};
    std::atomic<int> exits{0};
    std::atomic<int> initThread{0};
    // A plain int, unlike the counters: reading it from the starter is sound only because
    // BeginThread returns after InitInstance has written it.
    int initialised = 0;

private:
    Fail m_fail;
    int m_passes;
};

// Records what reaches the process-wide error sinks during one test.
class RecordingSink : public CErrorImpl
{
public:
    RecordingSink() { CSingleton<CErrorImplMgr>::Instance()->AddErrorImpl(this); }
    // The manager was given this object's address, so it has to be withdrawn before the object
    // goes away.
    ~RecordingSink() { CSingleton<CErrorImplMgr>::Instance()->DelErrorImpl(this); }
    bool Receive(const CError* error) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        errors.push_back(*error);
        return true;
    }
    // Returns a copy made under the lock, so a test can poll while a worker thread is still
    // delivering an error.
    std::vector<CError> Errors()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return errors;
    }

private:
    std::mutex mutex;
    std::vector<CError> errors;
};
} // namespace

TEST(CBaseThread, BeginReturnsAfterInitOnTheNewThreadAndEndStopsTheLoop)
{
    Worker w;
    ASSERT_TRUE(w.BeginThread());
    EXPECT_EQ(42, w.initialised);
    EXPECT_EQ(1, w.inits.load());
    EXPECT_NE(0, w.initThread.load());
    EXPECT_NE(Kivo_Thread_GetSelfId(), w.initThread.load());
    EXPECT_EQ(w.initThread.load(), w.GetThreadId());
    EXPECT_TRUE(w.IsRunning());
    EXPECT_FALSE(w.BeginThread()); // already running: nothing new starts
    EXPECT_EQ(1, w.inits.load());

    EXPECT_EQ(0, w.EndThread());
    EXPECT_EQ(1, w.exits.load());
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ(0, w.GetThreadId());
    EXPECT_EQ(0, w.EndThread()); // idle: 0 at once
}

TEST(CBaseThread, RunReturningFalseEndsTheThreadAndTheObjectCanStartAgain)
{
    Worker w(Fail::None, 1);
    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_TRUE(w.BeginThread()) << round;
        // Wait for the loop to end by itself (ExitInstance is its last hook).
        for (int i = 0; i < 5000 && w.exits.load() < round; ++i)
            Kivo_Sleep(1);
        EXPECT_EQ(round, w.exits.load());
        EXPECT_EQ(0, w.EndThread());
    }
    EXPECT_EQ(3, w.runs.load());
}

TEST(CBaseThread, InitReturningFalseStillRunsExitAndLeavesTheObjectIdle)
{
    Worker w(Fail::InitFalse);
    EXPECT_FALSE(w.BeginThread());
    // A false return is still an orderly end, so ExitInstance runs once although Run was never
    // reached.
    EXPECT_EQ(1, w.exits.load());
    EXPECT_EQ(0, w.runs.load());
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ(0, w.EndThread());
}

TEST(CBaseThread, CErrorFromInitReleasesTheStarterAndReachesTheSinks)
{
    RecordingSink sink;
    Worker w(Fail::InitCError);
    // Capturing starts before the thread does, since the message is written while BeginThread is
    // still waiting.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(w.BeginThread());
    std::string debug = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ(0, w.exits.load()); // an escaping error skips ExitInstance
    // Read without a wait loop: the error must have reached the sinks by the time the failed
    // BeginThread returns.
    std::vector<CError> errors = sink.Errors();
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(3, errors[0].m_nFirstLevelCode);
    EXPECT_EQ(11, errors[0].m_nSecondLevelCode);
    EXPECT_EQ("init failed", errors[0].m_strMessage);
    EXPECT_NE(std::string::npos,
              debug.find("The thread quit with a CError exception. Thread id: ["));
    EXPECT_NE(std::string::npos, debug.find("error code level1: [3], error code level2: [11], error message :[init failed]"));
}

TEST(CBaseThread, OutOfMemoryInRunBecomesAKindSixError)
{
    RecordingSink sink;
    Worker w(Fail::RunBadAlloc);
    testing::internal::CaptureStderr();
    // The start succeeds because InitInstance returned true; the exception comes later, from the
    // first Run.
    ASSERT_TRUE(w.BeginThread());
    for (int i = 0; i < 5000 && sink.Errors().empty(); ++i)
        Kivo_Sleep(1);
    // Stop first, then collect the text: the sink may hold the error while the thread is still
    // writing its message.
    EXPECT_EQ(0, w.EndThread());
    std::string debug = testing::internal::GetCapturedStderr();
    std::vector<CError> errors = sink.Errors();
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(6, errors[0].m_nFirstLevelCode);
    EXPECT_EQ(1, errors[0].m_nSecondLevelCode);
    EXPECT_EQ(std::bad_alloc().what(), errors[0].m_strMessage);
    EXPECT_NE(std::string::npos, debug.find("The thread quit with a bad_alloc exception."));
}

TEST(CBaseThread, OtherExceptionsEndOnlyTheThread)
{
    RecordingSink sink;
    Worker w(Fail::RunOther);
    ASSERT_TRUE(w.BeginThread());
    // Waits for the flag to drop without EndThread, for up to 5000 sleeps of 1 ms, so the thread
    // must go idle by itself.
    for (int i = 0; i < 5000 && w.IsRunning(); ++i)
        Kivo_Sleep(1);
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ(0, w.EndThread());
    EXPECT_TRUE(sink.Errors().empty()); // not a module error: nothing offered
    ASSERT_TRUE(w.BeginThread());          // and the object can start again
    w.EndThread();
}

namespace
{
// A hook that ends its thread through the runtime's thread exit.
class ExitingWorker : public CBaseThread
{
public:
    explicit ExitingWorker(bool inInit) : m_inInit(inInit) {}
    ~ExitingWorker() override { EndThread(); }
    bool InitInstance() override
    {
        // InitInstance never returns on this path, so there is no result to hand to the starter;
        // BeginThread must still wake up and report false.
        if (m_inInit)
            Kivo_Thread_Exit();
        return true;
    }
    bool Run() override
    {
        Kivo_Thread_Exit();
        return true;
    }
    void ExitInstance() override { ++exits; }
    std::atomic<int> exits{0};

private:
    bool m_inInit;
};

// Runs in a child process with an alarm, so a starter left waiting fails the
// test instead of hanging it. Exit code 0 when the checks held.
int CheckThreadExitInsideHooks()
{
    alarm(10);
    ExitingWorker inInit(true);
    // Each failed check has its own exit code, which tells the parent's report which step broke.
    if (inInit.BeginThread())
        return 1;
    if (inInit.IsRunning() || inInit.exits.load() != 0 || inInit.EndThread() != 0)
        return 2;

    ExitingWorker inRun(false);
    if (!inRun.BeginThread())
        return 3;
    for (int i = 0; i < 5000 && inRun.IsRunning(); ++i)
        Kivo_Sleep(1);
    if (inRun.IsRunning() || inRun.GetThreadId() != 0 || inRun.EndThread() != 0)
        return 4;
    // The result is computed before the locals are destroyed; ExitingWorker's destructor then ends
    // this second run.
    return inRun.BeginThread() ? 0 : 5; // idle again, so it can start anew
}
} // namespace

TEST(CBaseThreadDeathTest, ThreadExitInsideAHookReleasesTheStarterAndLeavesTheObjectIdle)
{
    EXPECT_EXIT(exit(CheckThreadExitInsideHooks()), testing::ExitedWithCode(0), "");
}
