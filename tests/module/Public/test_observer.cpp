/*
 * Covers the two-way tie between subjects and observers: who is called and in what order, and what
 * becomes of registrations when either side is copied, assigned or destroyed. A notification goes
 * on past an observer that throws and reports the failure afterwards as a CError with first-level
 * code 1. Typed subjects also publish a state, and some an attached pointer or thread id, which is
 * there to be read from Update and is reset afterwards even on failure. An observer that other
 * threads may notify has to unregister before its destructor starts.
 */
#include "module/Public/Observer.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "module/Public/Handle.h"

using namespace Corvane;

namespace {

// Records its calls into a shared journal; may run an action in Update.
class CRecorder : public CObserver
{
public:
    // Both arguments are optional; without a journal the recorder only counts its calls. The
    // journal is not owned and must outlive it.
    CRecorder(std::vector<std::string>* pJournal = nullptr, std::string strName = "")
        : m_pJournal(pJournal), m_strName(std::move(strName))
    {
    }
    void Update() override
    {
        // Counting and journalling come before the action, so a call whose action throws is still
        // on record.
        ++m_nCalls;
        if (m_pJournal)
            m_pJournal->push_back(m_strName);
        if (m_action)
            m_action();
    }
    int m_nCalls = 0;
    std::function<void()> m_action;

private:
    std::vector<std::string>* m_pJournal;
    std::string m_strName;
};

class CSubject : public CObservable
{
};

// Converts UTF-8 text to GBK so that it can be compared byte by byte with a message held in that
// encoding.
std::string ToGbk(const std::string& strUtf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // Twice the input size is enough, since a GBK character takes at most two bytes and a UTF-8
    // character at least one.
    std::string strOut(strUtf8.size() * 2, '\0');
    char* pIn = const_cast<char*>(strUtf8.data());
    size_t nIn = strUtf8.size();
    char* pOut = &strOut[0];
    size_t nOut = strOut.size();
    iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    // iconv lowers nOut by the bytes it writes, so the difference is the length used. A single
    // three-byte character gets a buffer of 6, takes 2 and leaves nOut at 4, and 6 - 4 = 2.
    strOut.resize(strOut.size() - nOut);
    return strOut;
}

} // namespace

TEST(ObserverTest, NotifyWithoutObserversDoesNothing)
{
    CSubject s;
    EXPECT_NO_THROW(s.NotifyObservers());
}

TEST(ObserverTest, MostRecentlyRegisteredObserverIsCalledFirst)
{
    std::vector<std::string> journal;
    CSubject s;
    CRecorder a(&journal, "A"), b(&journal, "B"), c(&journal, "C");
    a.RegisterWith(&s);
    b.RegisterWith(&s);
    c.RegisterWith(&s);
    s.NotifyObservers();
    EXPECT_EQ(journal, (std::vector<std::string>{"C", "B", "A"}));
}

TEST(ObserverTest, FailingObserverDoesNotStopOthersAndRaisesCodeOne)
{
    std::vector<std::string> journal;
    CSubject s;
    CRecorder a(&journal, "A"), b(&journal, "B"), c(&journal, "C");
    // The failing observer sits in the middle of the order, so the journal entry of A after B
    // shows that the loop went on.
    b.m_action = [] { throw std::runtime_error("boom"); };
    a.RegisterWith(&s);
    b.RegisterWith(&s);
    c.RegisterWith(&s);
    try
    {
        s.NotifyObservers();
        FAIL() << "expected CError";
    }
    catch (const CError& e)
    {
        EXPECT_EQ(e.m_nFirstLevelCode, 1);
        EXPECT_EQ(e.m_nSecondLevelCode, 0);
        EXPECT_EQ(e.m_strMessage, g_szObserverNotifyError);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(g_szObserverNotifyError, ToGbk("可观察者通知的时候发生的未知错误"));
}

TEST(ObserverTest, DuplicateRegistrationsAreCountedAndRemovedOneByOne)
{
    CSubject s;
    CRecorder a;
    a.RegisterWith(&s);
    // A second registration is kept, not merged: one notification now gives two calls. Taking one
    // registration back leaves one, which brings the total to 3.
    a.RegisterWith(&s);
    s.NotifyObservers();
    EXPECT_EQ(a.m_nCalls, 2);
    a.UnregisterWith(&s);
    s.NotifyObservers();
    EXPECT_EQ(a.m_nCalls, 3);
    EXPECT_TRUE(s.IsRegisterObserver(&a));
    a.UnregisterWith(&s);
    EXPECT_FALSE(s.IsRegisterObserver(&a));
    // Null and absent subjects are ignored.
    a.RegisterWith(nullptr);
    a.UnregisterWith(nullptr);
    a.UnregisterWith(&s);
    // A null entry must not get into the list, or the notification that follows would call through
    // it.
    s.RegisterObserver(nullptr);
    s.NotifyObservers();
    EXPECT_EQ(a.m_nCalls, 3);
}

TEST(ObserverTest, DestroyingObserverLeavesAllSubjects)
{
    CSubject s1, s2;
    CRecorder keep;
    keep.RegisterWith(&s1);
    {
        CRecorder gone;
        // Registered once with s1 and twice with s2, so the destructor has to take back each
        // registration. One left over would make the notifications below call a dead object.
        gone.RegisterWith(&s1);
        gone.RegisterWith(&s2);
        gone.RegisterWith(&s2);
    }
    EXPECT_NO_THROW(s1.NotifyObservers());
    EXPECT_NO_THROW(s2.NotifyObservers());
    EXPECT_EQ(keep.m_nCalls, 1);
}

TEST(ObserverTest, DestroyingSubjectLeavesAllObservers)
{
    // The subject lives in a buffer that is reused for a fresh subject: if the
    // observer still listed the dead one, a copy of the observer would
    // register with whatever lives at that address now.
    alignas(CSubject) unsigned char buffer[sizeof(CSubject)];
    CSubject* pDead = new (buffer) CSubject;
    CSubject other;
    CRecorder a;
    a.RegisterWith(pDead);
    a.RegisterWith(&other);
    // The same subject is listed twice with another in between, so its destruction has to remove
    // both entries and leave the one for the other subject in place.
    a.RegisterWith(pDead);
    pDead->~CSubject();
    // The new subject gets the address of the dead one, so a stale entry in the observer would now
    // point to a live object and become visible.
    CSubject* pFresh = new (buffer) CSubject;

    // Copying an observer registers the copy with the subjects on the source's list, which makes
    // that otherwise hidden list observable.
    CRecorder copy(a);
    EXPECT_FALSE(pFresh->IsRegisterObserver(&copy));
    EXPECT_TRUE(other.IsRegisterObserver(&copy));
    pFresh->~CSubject();
}

TEST(ObserverTest, CopiesOfSubjectsAndObservers)
{
    CSubject s1, s2;
    CRecorder a;
    a.RegisterWith(&s1);
    a.RegisterWith(&s2);

    CSubject sCopy(s1);
    sCopy.NotifyObservers();
    EXPECT_EQ(a.m_nCalls, 0) << "a copied subject has no observers";

    // The copy registers itself with s1 and s2, so each of the two observers gets one call per
    // subject, 2 in all.
    CRecorder aCopy(a);
    s1.NotifyObservers();
    s2.NotifyObservers();
    EXPECT_EQ(a.m_nCalls, 2);
    EXPECT_EQ(aCopy.m_nCalls, 2) << "a copied observer observes what its source observes";
}

TEST(ObserverTest, AssigningSubjectNotifiesItsOwnObserversOnly)
{
    CSubject target, source;
    CRecorder onTarget, onSource;
    onTarget.RegisterWith(&target);
    onSource.RegisterWith(&source);
    // Assignment counts as a change of the target, so the target's observers are told. Neither
    // list of observers moves with it, which the last three checks confirm.
    target = source;
    EXPECT_EQ(onTarget.m_nCalls, 1);
    EXPECT_EQ(onSource.m_nCalls, 0);
    target = target;
    EXPECT_EQ(onTarget.m_nCalls, 1) << "self-assignment notifies nobody";
    EXPECT_TRUE(target.IsRegisterObserver(&onTarget));
    EXPECT_FALSE(target.IsRegisterObserver(&onSource));
    EXPECT_TRUE(source.IsRegisterObserver(&onSource));
}

TEST(ObserverTest, AssigningObserverMovesItsRegistrations)
{
    CSubject s1, s2;
    CRecorder a, b;
    a.RegisterWith(&s1);
    b.RegisterWith(&s2);
    // The observer gives up its own subjects before following those of b, so s1 loses it. The
    // assignment also copies m_nCalls, which is still 0 on both sides.
    a = b;
    EXPECT_FALSE(s1.IsRegisterObserver(&a));
    EXPECT_TRUE(s2.IsRegisterObserver(&a));
    s2.NotifyObservers();
    EXPECT_EQ(a.m_nCalls, 1);
    EXPECT_EQ(b.m_nCalls, 1);
}

TEST(ObserverTest, ConcurrentNotifyAndRegistrationStayConsistent)
{
    CSubject s;
    std::atomic<int> nCalls{0};
    class CCounter : public CObserver
    {
    public:
        // All counters add to one shared number, so a call that reaches a wrongly kept observer
        // would show in the total.
        explicit CCounter(std::atomic<int>& n) : m_n(n) {}
        void Update() override { ++m_n; }
        std::atomic<int>& m_n;
    };
    CCounter fixed(nCalls);
    fixed.RegisterWith(&s);

    std::atomic<bool> bStop{false};
    std::vector<std::thread> notifiers;
    for (int i = 0; i < 3; ++i)
        notifiers.emplace_back([&] {
            while (!bStop)
                s.NotifyObservers();
        });
    // An observer that other threads may notify leaves before it is
    // destroyed: once its own destructor has run it cannot take calls.
    for (int i = 0; i < 2000; ++i)
    {
        CCounter transient(nCalls);
        transient.RegisterWith(&s);
        // Odd rounds register twice and so have to unregister twice; a single call would leave an
        // entry for an object about to be destroyed.
        if (i % 2)
            transient.RegisterWith(&s);
        transient.UnregisterWith(&s);
        if (i % 2)
            transient.UnregisterWith(&s);
    }
    bStop = true;
    for (auto& t : notifiers)
        t.join();
    // The snapshot is taken after the joins, when no other thread can add calls, so the difference
    // belongs to the one notification below.
    const int nBefore = nCalls;
    s.NotifyObservers();
    EXPECT_EQ(nCalls - nBefore, 1) << "only the fixed observer is left";
}

// ---------------------------------------------------------------------------
// Typed subjects

namespace {

// Reads the subject's state while it is notified.
template <class Subject>
class CStateReader : public CObserver
{
public:
    // Registration happens in the constructor, so the order in which readers are declared decides
    // the order of their calls.
    explicit CStateReader(Subject& s) : m_s(s) { RegisterWith(&m_s); }
    void Update() override
    {
        m_seen.push_back(static_cast<int>(m_s.GetState()));
        // An int is thrown because it does not derive from std::exception: the notification has to
        // cope with whatever type an observer throws.
        if (m_bThrow)
            throw 42;
    }
    Subject& m_s;
    std::vector<int> m_seen;
    bool m_bThrow = false;
};

template <class Subject>
class TypedSubjectTest : public ::testing::Test
{
};

using TypedSubjects = ::testing::Types<CObservableDevice, CObservableChannel, CObservableAlarmIn,
                                       CObserableGroup, CObserableGroupMgr, CObservableStream,
                                       CObservableEmap, CObservableNVR, CObservableSMS,
                                       CObservableSyncTimeMgr, CObservableDeviceGuard,
                                       CObservableNVRGuard, CObservableSoundControler,
                                       CObservableVoiceIntercom>;
// The test below runs once for each listed type. A type added here needs StateType, GetState and
// NotifyObservers with a code, and its resting state must be 0.
TYPED_TEST_SUITE(TypedSubjectTest, TypedSubjects);

} // namespace

TYPED_TEST(TypedSubjectTest, CodeIsPublishedOnlyDuringNotificationAlsoWhenAnObserverThrows)
{
    TypeParam subject;
    // The thrower registers last and is therefore called first, so the reader shows that the code
    // is still published after a failure.
    CStateReader<TypeParam> reader(subject), thrower(subject);
    thrower.m_bThrow = true;
    EXPECT_EQ(static_cast<int>(subject.GetState()), 0);

    // The state names differ between the types, so plain numbers are cast; 1 and 2 only need to
    // differ from the resting 0.
    const auto eCode = static_cast<typename TypeParam::StateType>(1);
    EXPECT_THROW(subject.NotifyObservers(eCode), CError);
    EXPECT_EQ(reader.m_seen, std::vector<int>{1});
    EXPECT_EQ(thrower.m_seen, std::vector<int>{1});
    EXPECT_EQ(static_cast<int>(subject.GetState()), 0) << "reset after a failed notification";

    thrower.m_bThrow = false;
    const auto eCode2 = static_cast<typename TypeParam::StateType>(2);
    subject.NotifyObservers(eCode2);
    EXPECT_EQ(reader.m_seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(static_cast<int>(subject.GetState()), 0);

    // A copy is not notifying even when copied during a notification.
    TypeParam copy(subject);
    EXPECT_EQ(static_cast<int>(copy.GetState()), 0);
}

TEST(TypedSubjectExtrasTest, AttachedValuesAreResetOnEveryPath)
{
    CObserableGroup group;
    CObserableGroup::StreamList lstStreams(2);
    std::vector<const CObserableGroup::StreamList*> seen;
    CRecorder r;
    // Reads the list during the call and then throws, so both notifications below leave by the
    // failure path.
    r.m_action = [&] {
        seen.push_back(group.GetStreamList());
        throw 1;
    };
    r.RegisterWith(&group);
    EXPECT_THROW(group.NotifyObservers(CObserableGroup::StateStreamsAdded, lstStreams), CError);
    // This overload attaches no list. The null seen here also shows that the pointer from the
    // failed call before it was not left behind.
    EXPECT_THROW(group.NotifyObservers(CObserableGroup::StateStreamsRemoved), CError);
    ASSERT_EQ(seen.size(), 2u);
    // The subject hands out the address of the caller's list, not a copy, so an observer must not
    // keep the pointer beyond the notification.
    EXPECT_EQ(seen[0], &lstStreams);
    EXPECT_EQ(seen[1], nullptr);
    EXPECT_EQ(group.GetStreamList(), nullptr);
    EXPECT_EQ(group.GetState(), CObserableGroup::StateNone);

    CObservableEmap emap;
    CHandle<CHotSpot> hSpot;
    CHandle<CHotZone> hZone;
    std::vector<std::pair<const void*, const void*>> attached;
    CRecorder e;
    e.m_action = [&] { attached.emplace_back(emap.GetHotSpot(), emap.GetHotZone()); };
    e.RegisterWith(&emap);
    // The handles are empty, yet their addresses are still published. Each overload sets only its
    // own pointer and leaves the other null.
    emap.NotifyObservers(CObservableEmap::StateHotSpotAdded, hSpot);
    emap.NotifyObservers(CObservableEmap::StateHotZoneAdded, hZone);
    ASSERT_EQ(attached.size(), 2u);
    EXPECT_EQ(attached[0].first, &hSpot);
    EXPECT_EQ(attached[0].second, nullptr);
    EXPECT_EQ(attached[1].first, nullptr);
    EXPECT_EQ(attached[1].second, &hZone);
    EXPECT_EQ(emap.GetHotSpot(), nullptr);
    EXPECT_EQ(emap.GetHotZone(), nullptr);
}

TEST(TypedSubjectExtrasTest, GroupManagerPublishesThreadAndSerialisesNotifications)
{
    CObserableGroupMgr mgr;
    std::atomic<int> nInside{0};
    std::atomic<int> nMaxInside{0};
    std::atomic<bool> bThreadMatched{true};
    std::atomic<int> nCalls{0};
    CRecorder r;
    r.m_action = [&] {
        const int n = ++nInside;
        int nMax = nMaxInside;
        // Raises the maximum without a lock. A failed exchange reloads nMax, so with n = 2 and
        // another thread having just stored 3, the test 2 > 3 ends the loop.
        while (n > nMax && !nMaxInside.compare_exchange_weak(nMax, n))
        {
        }
        if (mgr.GetNotifyThreadId() != Kivo_Thread_GetSelfId())
            bThreadMatched = false;
        std::this_thread::yield();
        // The count has to drop before the throw below; otherwise it would stay raised and report
        // an overlap that never happened.
        --nInside;
        // Every seventh call fails, which makes 114 failures in 800 calls. If one of them left the
        // lock held, the other threads could not go on.
        if (++nCalls % 7 == 0)
            throw 1; // the lock must still be released
    };
    r.RegisterWith(&mgr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 200; ++k)
            {
                try
                {
                    // Failures are caught for each call, so a thread completes its 200 rounds; an
                    // exception leaving the thread function would end the process.
                    mgr.NotifyObservers(CObserableGroupMgr::StateOrderChanged);
                }
                catch (const CError&)
                {
                }
            }
        });
    for (auto& t : threads)
        t.join();
    // 4 threads times 200 rounds make 800. Failing calls are included because the counter rises
    // before the throw.
    EXPECT_EQ(nCalls, 800);
    EXPECT_EQ(nMaxInside, 1) << "manager notifications never overlap";
    EXPECT_TRUE(bThreadMatched);
    // The thread id falls back to 0 once no notification is running, just as the state returns to
    // StateNone.
    EXPECT_EQ(mgr.GetNotifyThreadId(), 0);
    EXPECT_EQ(mgr.GetState(), CObserableGroupMgr::StateNone);
}
