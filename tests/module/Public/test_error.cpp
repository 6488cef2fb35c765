// Module errors, error sinks and error codes.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "module/Public/Error.h"

using namespace Corvane;

namespace
{
// Writes "name:message" into a journal that several sinks can share, so the order of its entries
// is the order in which the manager offered the error. The verdict is fixed at construction. The
// journal is not owned and must outlive the sink.
class Sink : public CErrorImpl
{
public:
    Sink(std::vector<std::string>* journal, std::string name, bool take)
        : m_journal(journal), m_name(std::move(name)), m_take(take)
    {
    }
    bool Receive(const CError* error) override
    {
        m_journal->push_back(m_name + ":" + error->m_strMessage);
        // The hook runs after the journal entry, so whatever it records lands behind
        // "name:message". If it throws, the entry stays but no verdict is returned.
        if (m_onReceive)
            m_onReceive(error);
        return m_take;
    }
    std::function<void(const CError*)> m_onReceive;

private:
    std::vector<std::string>* m_journal;
    std::string m_name;
    bool m_take;
};
} // namespace

TEST(CError, CarriesBothCodesAndMessageThroughARethrow)
{
    try
    {
        try
        {
            throw CError(ERROR_LEVEL1_SQLITE, "disk I/O error", 522);
        }
        catch (const CError& e)
        {
            // Copying from the const reference makes a new exception object, so the message and
            // both codes have to survive the copy constructor. A bare rethrow would pass on the
            // original object and prove nothing about copying.
            throw CError(e);
        }
    }
    catch (const std::exception& base)
    {
        const CError* e = dynamic_cast<const CError*>(&base);
        ASSERT_NE(nullptr, e);
        // The literal pins the number behind ERROR_LEVEL1_SQLITE, so renumbering the constants
        // fails here.
        EXPECT_EQ(3, e->m_nFirstLevelCode);
        EXPECT_EQ(522, e->m_nSecondLevelCode);
        EXPECT_EQ("disk I/O error", e->m_strMessage);
    }
    CError plain(ERROR_LEVEL1_DATA, "no settings row");
    EXPECT_EQ(0, plain.m_nSecondLevelCode);
}

TEST(CErrorImplMgr, SinksAreOfferedNewestFirstAndAllOfThemEvenAfterOneTakes)
{
    std::vector<std::string> journal;
    Sink a(&journal, "A", false);
    Sink b(&journal, "B", true);
    CErrorImplMgr mgr;
    CError err(ERROR_LEVEL1_SQLITE, "e1", 1);
    EXPECT_FALSE(mgr.Send(&err)); // no sinks
    EXPECT_TRUE(mgr.AddErrorImpl(&a));
    EXPECT_FALSE(mgr.AddErrorImpl(&a)); // already registered
    EXPECT_FALSE(mgr.AddErrorImpl(nullptr));
    EXPECT_TRUE(mgr.AddErrorImpl(&b));

    // One sink that takes the error is enough for true: B, registered last, is asked first and
    // takes it, and the false from A afterwards does not cancel that.
    EXPECT_TRUE(mgr.Send(&err));
    EXPECT_EQ((std::vector<std::string>{"B:e1", "A:e1"}), journal);

    journal.clear();
    mgr.DelErrorImpl(&b);
    // False means that no sink took the error, not that none received it; the journal below still
    // gains A's entry.
    EXPECT_FALSE(mgr.Send(&err)); // A alone does not take it
    EXPECT_EQ((std::vector<std::string>{"A:e1"}), journal);
}

TEST(CErrorImplMgr, AsynchronousRemovalFromInsideReceive)
{
    std::vector<std::string> journal;
    CErrorImplMgr mgr;
    Sink self(&journal, "S", true);
    Sink other(&journal, "O", false);
    self.m_onReceive = [&](const CError*) {
        // The request does not cut the running Send short: S finishes its own Receive, its true
        // still counts, and O is offered the same error afterwards.
        mgr.DelErrorImplAsyn(&self);
        mgr.DelErrorImplAsyn(&self); // no duplicate
        journal.push_back("S:still running");
    };
    mgr.AddErrorImpl(&other);
    mgr.AddErrorImpl(&self);

    CError first(ERROR_LEVEL1_SQLITE, "first", 1);
    EXPECT_TRUE(mgr.Send(&first));
    EXPECT_EQ((std::vector<std::string>{"S:first", "S:still running", "O:first"}), journal);

    journal.clear();
    CError second(ERROR_LEVEL1_SQLITE, "second", 1);
    // S would have answered true, so false shows that it was not asked again; O is the only sink
    // left and takes nothing.
    EXPECT_FALSE(mgr.Send(&second));
    EXPECT_EQ((std::vector<std::string>{"O:second"}), journal);
    EXPECT_TRUE(mgr.AddErrorImpl(&self)); // it really left the list
}

TEST(CErrorImplMgr, RequestedRemovalTakesEffectBeforeTheNextOffer)
{
    std::vector<std::string> journal;
    CErrorImplMgr mgr;
    Sink a(&journal, "A", true);
    mgr.AddErrorImpl(&a);
    mgr.DelErrorImplAsyn(&a);
    CError err(ERROR_LEVEL1_SQLITE, "x", 1);
    // The pending removal is carried out before sinks are called, so A does not get even one last
    // error and the result is that of an empty registry.
    EXPECT_FALSE(mgr.Send(&err));
    EXPECT_TRUE(journal.empty());
}

TEST(CErrorImplMgr, ASinkMayOfferAFurtherErrorFromInsideReceive)
{
    std::vector<std::string> journal;
    CErrorImplMgr mgr;
    Sink a(&journal, "A", true);
    CError inner(ERROR_LEVEL1_DATA, "inner");
    // The test on the message ends the recursion: the inner error comes back to this same hook,
    // does not match "outer" and is simply taken.
    a.m_onReceive = [&](const CError* e) {
        if (e->m_strMessage == "outer")
        {
            EXPECT_TRUE(mgr.Send(&inner)); // same thread: no deadlock
        }
    };
    mgr.AddErrorImpl(&a);
    CError outer(ERROR_LEVEL1_SQLITE, "outer", 1);
    EXPECT_TRUE(mgr.Send(&outer));
    EXPECT_EQ((std::vector<std::string>{"A:outer", "A:inner"}), journal);
}

TEST(CErrorImplMgr, SendsFromManyThreadsReachTheSinkOneAtATime)
{
    // Detects overlapping calls. The inside counter holds the number of threads currently in
    // Receive, and overlap latches to true as soon as a second one enters, so a single collision
    // in the whole run is remembered.
    class CountingSink : public CErrorImpl
    {
    public:
        bool Receive(const CError*) override
        {
            if (++inside > 1)
                overlap = true;
            // Yielding while inside is still raised gives the other threads a chance to enter, so
            // missing serialisation would be likelier to show.
            std::this_thread::yield();
            ++received;
            --inside;
            return true;
        }
        std::atomic<int> inside{0};
        std::atomic<int> received{0};
        std::atomic<bool> overlap{false};
    } sink;
    CErrorImplMgr mgr;
    mgr.AddErrorImpl(&sink);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Each thread sends an error of its own, which leaves the manager and the sink as the
            // only shared objects.
            CError err(ERROR_LEVEL1_SQLITE, "busy", 5);
            for (int i = 0; i < 200; ++i)
                mgr.Send(&err);
        });
    for (std::thread& t : threads)
        t.join();
    // 8 threads times 200 sends make 1600; a smaller number would mean that a send was dropped
    // under contention.
    EXPECT_EQ(1600, sink.received.load());
    EXPECT_FALSE(sink.overlap.load());
}

TEST(CErrorImplMgr, ThrowingSinkPassesTheExceptionAndLeavesTheRegistryUsable)
{
    std::vector<std::string> journal;
    CErrorImplMgr mgr;
    Sink a(&journal, "A", true);
    a.m_onReceive = [](const CError*) { throw std::runtime_error("sink failed"); };
    mgr.AddErrorImpl(&a);
    CError err(ERROR_LEVEL1_SQLITE, "x", 1);
    EXPECT_THROW(mgr.Send(&err), std::runtime_error);
    // The registry mutex was released: another thread can register.
    Sink b(&journal, "B", true);
    bool added = false;
    // A second thread is needed because the sending thread may enter the manager again, as the
    // nested Send test shows, and so would not notice a lock left held. If it were held, this join
    // would hang.
    std::thread([&] { added = mgr.AddErrorImpl(&b); }).join();
    EXPECT_TRUE(added);
}

TEST(CErrorMgr, CodesPackModuleSourceAndDetail)
{
    struct Case
    {
        // The expected module is the main number times 65536 plus the source number: main 4 with
        // source 5 gives 262144 + 5 = 262149.
        uint32_t main, source, detail;
        uint32_t module;
    } cases[] = {
        {CErrorMgr::MAIN_INFO_MGR, CErrorMgr::SUB_ORBNET, 7, 2 * 65536 + 1},
        {CErrorMgr::MAIN_PREVIEW, CErrorMgr::SUB_PLAYER, 0, 4 * 65536 + 5},
        {CErrorMgr::MAIN_VOICE_TALK, CErrorMgr::SUB_OPEN_API, 0xFFFFFFFFu, 10 * 65536 + 9},
        {CErrorMgr::MAIN_DATABASE, CErrorMgr::SUB_SELF, 0x90102, 65536},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.module, CErrorMgr::CreateModuleCode(c.main, c.source));
        uint64_t full = CErrorMgr::CreateErrorCode(c.main, c.source, c.detail);
        // The module code fills the upper 32 bits and the detail the lower 32. The row with detail
        // 0xFFFFFFFF shows that a full lower half does not spill into the module.
        EXPECT_EQ(c.module, static_cast<uint32_t>(full >> 32));
        EXPECT_EQ(c.detail, static_cast<uint32_t>(full));
    }
}

TEST(ErrorCodeHolders, StartEmptyAndKeepTheLastFailure)
{
    struct Holder : CBaseErrorCode
    {
        void Fail() const { SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_PLAYER, 12); }
    } base;
    EXPECT_EQ(0u, base.GetLastErrorCode());
    EXPECT_EQ(0u, base.GetLastModuleCode());
    EXPECT_EQ(0u, base.GetLastDetailCode());
    base.Fail(); // a const operation may record its failure
    // The plain numbers 3 and 5 must equal MAIN_PLAYBACK and SUB_PLAYER, so the module half is 3 *
    // 65536 + 5 = 196613.
    EXPECT_EQ(CErrorMgr::CreateModuleCode(3, 5), base.GetLastModuleCode());
    EXPECT_EQ(12u, base.GetLastDetailCode());
    base.ClearLastErrorCode();
    EXPECT_EQ(0u, base.GetLastErrorCode());

    // The object is const, so the setter further down compiles only while it stays a const member.
    const CSimpleErrorCode simple;
    EXPECT_EQ(0u, simple.GetLastErrorSource());
    EXPECT_EQ(0u, simple.GetLastErrorDetail());
    simple.SetLastErrorCode(CErrorMgr::SUB_SMS, 60);
    EXPECT_EQ(3u, simple.GetLastErrorSource());
    EXPECT_EQ(60u, simple.GetLastErrorDetail());
}
