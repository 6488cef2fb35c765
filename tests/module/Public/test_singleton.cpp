// Process-wide singletons: one instance, retry after a failed construction,
// deletion at exit in reverse order of first use.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "module/Public/Singleton.h"

using namespace Corvane;

namespace
{
std::atomic<int> g_slowConstructions{0};

struct Slow
{
    Slow()
    {
        ++g_slowConstructions;
        Kivo_Sleep(20); // widen the window for racing first calls
    }
    int value = 7;
};

std::atomic<int> g_flakyAttempts{0};

struct Flaky
{
    Flaky()
    {
        if (++g_flakyAttempts == 1)
            throw std::runtime_error("first construction fails");
    }
};

// The managed type may derive from the template and keep its constructor and
// destructor private.
class Manager : public CSingleton<Manager>
{
    friend class CSingleton<Manager>;
    Manager() = default;
    ~Manager() = default;

public:
    int started = 0;
};
} // namespace

TEST(CSingleton, RacingFirstCallsConstructOnceAndShareThePointer)
{
    std::atomic<bool> go{false};
    std::vector<Slow*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = CSingleton<Slow>::Instance();
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(1, g_slowConstructions.load());
    for (Slow* p : seen)
        EXPECT_EQ(seen[0], p);
    EXPECT_EQ(seen[0], CSingleton<Slow>::Instance());
    EXPECT_EQ(7, seen[0]->value);
}

// Runs in a child process, so the type starts without an instance however
// often the test is repeated.
int CheckFailedConstructionIsRetried()
{
    try
    {
        CSingleton<Flaky>::Instance();
        return 1; // the first construction should have failed
    }
    catch (const std::runtime_error&)
    {
    }
    Flaky* p = CSingleton<Flaky>::Instance();
    if (p == nullptr || p != CSingleton<Flaky>::Instance())
        return 2;
    return g_flakyAttempts.load() == 2 ? 0 : 3;
}

TEST(CSingletonDeathTest, FailedConstructionLeavesNoInstanceAndTheNextCallRetries)
{
    EXPECT_EXIT(exit(CheckFailedConstructionIsRetried()), testing::ExitedWithCode(0), "");
}

TEST(CSingleton, DerivedManagerIsCreatedButNotStarted)
{
    Manager* m = Manager::Instance();
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(0, m->started);
    EXPECT_EQ(m, CSingleton<Manager>::Instance());
}

namespace exitorder
{
template <char Name>
struct Tracked
{
    ~Tracked() { fprintf(stderr, "delete %c\n", Name); }
};
using A = Tracked<'A'>;
using B = Tracked<'B'>;
using C = Tracked<'C'>;

// First reached from inside Outer's constructor: deleted before Outer.
struct Inner
{
    ~Inner() { fprintf(stderr, "delete Inner\n"); }
};
struct Outer
{
    Outer() { CSingleton<Inner>::Instance(); }
    ~Outer() { fprintf(stderr, "delete Outer\n"); }
};

// Deleted last; its destructor asks for a type already deleted.
struct Late
{
    ~Late() { fprintf(stderr, "late sees %s\n", CSingleton<A>::Instance() == nullptr ? "null" : "object"); }
};
} // namespace exitorder

TEST(CSingletonDeathTest, InstancesAreDeletedAtExitInReverseOrderOfFirstUse)
{
    using namespace exitorder;
    EXPECT_EXIT(
        {
            CSingleton<Late>::Instance();
            CSingleton<A>::Instance();
            CSingleton<B>::Instance();
            CSingleton<Outer>::Instance();
            CSingleton<C>::Instance();
            CSingleton<A>::Instance(); // a later call does not change the order
            exit(0);
        },
        testing::ExitedWithCode(0),
        "delete C\ndelete Inner\ndelete Outer\ndelete B\ndelete A\nlate sees null");
}

#if defined(QT_CORE_LIB)
namespace
{
struct UiThing
{
    int value = 3;
};
} // namespace

TEST(CUiSingleton, SameBehaviourWithAQtMutex)
{
    std::vector<UiThing*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = CUiSingleton<UiThing>::Instance(); });
    for (std::thread& t : threads)
        t.join();
    for (UiThing* p : seen)
        EXPECT_EQ(seen[0], p);
    EXPECT_EQ(3, seen[0]->value);
}
#endif
