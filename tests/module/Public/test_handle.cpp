/*
 * Checks that copies of a handle share one link to their target, so unlinking through a relinkable
 * copy empties all of them at once while the target is neither changed nor deleted. Notifications
 * run from a CThing through the link, which observes it, to a CWatcher registered with the link,
 * and failures climb back the same way as CError. Equality and map order hang on the link rather
 * than the target and so survive an unlink. An owner has to unlink before deleting, and readers in
 * other threads must have finished with the object by then.
 */
#include "module/Public/Handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Corvane;

namespace {

// A model object: its subject base comes first, as the handled types require.
class CThing : public CObservable
{
public:
    explicit CThing(int n = 0) : m_n(n) {}
    int m_n;
};

// Watches a handle through its link and records what it saw in Update.
class CWatcher : public CObserver
{
public:
    // Registering with the link instead of the target lets the watcher hear of relinking as well
    // as of the target's own notifications.
    explicit CWatcher(const CHandle<CThing>& h) : m_h(h) { RegisterWith(m_h.GetLink()); }
    void Update() override
    {
        // The count and the empty state are recorded before the throw, so failing calls are
        // counted too.
        ++m_nCalls;
        m_emptySeen.push_back(m_h.IsEmpty());
        if (m_bThrow)
            throw std::runtime_error("watcher failed");
    }
    CHandle<CThing> m_h;
    int m_nCalls = 0;
    std::vector<bool> m_emptySeen;
    bool m_bThrow = false;
};

// What an owner does before it deletes an object.
void Unlink(CRelinkableHandle<CThing>& hOwned)
{
    // The local copy keeps the link alive until LinkTo has returned, even if an observer it
    // notifies destroys or reassigns hOwned. Both share the link, so emptying the copy empties
    // hOwned.
    CRelinkableHandle<CThing> hKeep(hOwned);
    hKeep.LinkTo(nullptr, true);
}

} // namespace

TEST(HandleTest, DefaultHandleIsEmptyAndThrowsOnDereference)
{
    CHandle<CThing> h;
    EXPECT_TRUE(h.IsEmpty());
    EXPECT_THROW(h->m_n, CGeneralHandleException<CThing>);
    try
    {
        h.CurrentLink();
        FAIL() << "expected a handle exception";
    }
    catch (const CHandleException& e)
    {
        EXPECT_STREQ(e.what(), "empty Handle cannot be dereferenced");
    }
    CHandle<CThing> other;
    EXPECT_FALSE(h == other) << "each default handle has its own link";
    EXPECT_TRUE(h == CHandle<CThing>(h));
}

TEST(HandleTest, UnlinkEmptiesEveryCopyAndTellsLinkObserversOnce)
{
    CThing thing(7);
    CHandle<CThing> hMade(&thing, true);
    CRelinkableHandle<CThing> hOwned(hMade);
    CHandle<CThing> hCopy(hMade);
    // This handle starts with a link of its own; the assignment has to swap that for the shared
    // one, or the unlink below would not reach it.
    CHandle<CThing> hAssigned;
    hAssigned = hCopy;
    EXPECT_EQ(hAssigned->m_n, 7);
    EXPECT_EQ(hCopy.CurrentLink(), &thing);

    CWatcher watcher(hMade);
    Unlink(hOwned);

    EXPECT_EQ(watcher.m_nCalls, 1);
    EXPECT_EQ(watcher.m_emptySeen, std::vector<bool>{true}) << "already empty during Update";
    // The cast gives the four pointers one common type, without which the braced list could not be
    // iterated.
    for (const CHandle<CThing>* p : {&hMade, &hCopy, &hAssigned, static_cast<CHandle<CThing>*>(&hOwned)})
    {
        EXPECT_TRUE(p->IsEmpty());
        EXPECT_THROW(p->CurrentLink(), CHandleException);
    }
    CHandle<CThing> hLater(hCopy);
    EXPECT_TRUE(hLater.IsEmpty());
    EXPECT_TRUE(hLater == hMade) << "copies stay equal after the unlink";
    EXPECT_EQ(thing.m_n, 7) << "the target is never touched";
}

TEST(HandleTest, RelinkToSameTargetAndFlagSendsNothing)
{
    CThing thing;
    CRelinkableHandle<CThing> h(CHandle<CThing>(&thing, true));
    CWatcher watcher(h);
    // Linking again to what is already set changes nothing, so no one is told: the count goes from
    // 0 to 1 with the real unlink and stays there.
    h.LinkTo(&thing, true);
    EXPECT_EQ(watcher.m_nCalls, 0);
    Unlink(h);
    h.LinkTo(nullptr, true);
    EXPECT_EQ(watcher.m_nCalls, 1) << "a second unlink sends nothing";
}

TEST(HandleTest, LinkForwardsTargetNotificationsAndTheirFailures)
{
    CThing thing;
    CHandle<CThing> h(&thing, true);
    CWatcher watcher(h);
    // The watcher is not registered with the thing itself, so its call can only have come through
    // the link.
    thing.NotifyObservers();
    EXPECT_EQ(watcher.m_nCalls, 1);
    EXPECT_EQ(watcher.m_emptySeen, std::vector<bool>{false});

    // A failure behind the link climbs one level: the link's notification
    // fails, the target sees its observer (the link) fail.
    watcher.m_bThrow = true;
    try
    {
        thing.NotifyObservers();
        FAIL() << "expected CError";
    }
    catch (const CError& e)
    {
        EXPECT_EQ(e.m_nFirstLevelCode, 1);
    }
    EXPECT_EQ(watcher.m_nCalls, 2);

    // A failing link observer during an unlink surfaces after the change.
    CRelinkableHandle<CThing> hOwned(h);
    // The link is emptied before its observers are told. The exception therefore reports a failed
    // observer and must not be read as a failed unlink.
    EXPECT_THROW(hOwned.LinkTo(nullptr, true), CError);
    EXPECT_TRUE(h.IsEmpty());
}

TEST(HandleTest, LastCopyLeavesTargetObserverListButKeepsTarget)
{
    CThing thing;
    CObserver* pLinkAsObserver = nullptr;
    {
        CHandle<CThing> h(&thing, true);
        pLinkAsObserver = dynamic_cast<CObserver*>(h.GetLink());
        ASSERT_NE(pLinkAsObserver, nullptr);
        EXPECT_TRUE(thing.IsRegisterObserver(pLinkAsObserver));
        CHandle<CThing> copy(h);
    }
    // The last handle is gone and its link with it, so the pointer now serves only as an address
    // to look up.
    EXPECT_FALSE(thing.IsRegisterObserver(pLinkAsObserver));
    EXPECT_NO_THROW(thing.NotifyObservers());

    // Without the observe flag the link does not watch its target.
    CHandle<CThing> hQuiet(&thing, false);
    EXPECT_FALSE(thing.IsRegisterObserver(dynamic_cast<CObserver*>(hQuiet.GetLink())));
    EXPECT_FALSE(hQuiet.IsEmpty());
}

TEST(HandleTest, MapKeysKeepTheirOrderWhenTargetsChange)
{
    // The vector gets its full size up front because the handles store the addresses of its
    // elements; growing it later could move them.
    std::vector<CThing> things(8);
    std::vector<CRelinkableHandle<CThing>> owned;
    std::map<CHandle<CThing>, int> map;
    for (int i = 0; i < 8; ++i)
    {
        CHandle<CThing> h(&things[i], true);
        owned.emplace_back(h);
        map[h] = i;
    }
    std::vector<int> before;
    for (auto& kv : map)
        before.push_back(kv.second);
    for (int i = 0; i < 8; i += 2)
        Unlink(owned[i]);
    std::vector<int> after;
    for (auto& kv : map)
        after.push_back(kv.second);
    EXPECT_EQ(before, after);
    for (int i = 0; i < 8; ++i)
    {
        // The relinkable copy shares its link with the key, so it finds the entry whether or not
        // the target has been unlinked. Even indexes were emptied, odd ones still point to their
        // thing.
        auto it = map.find(owned[i]);
        ASSERT_NE(it, map.end());
        EXPECT_EQ(it->second, i);
        EXPECT_EQ(it->first.IsEmpty(), i % 2 == 0);
    }
}

TEST(HandleTest, ConcurrentCopiesSeeEitherTheTargetOrAnEmptyHandle)
{
    for (int round = 0; round < 50; ++round)
    {
        // The round number serves as the value, so a reader that met an object of another round
        // would count it as bad.
        CThing* pThing = new CThing(round);
        CHandle<CThing> hMade(pThing, true);
        CRelinkableHandle<CThing> hOwned(hMade);
        CHandle<CThing> hShared(hMade);
        std::atomic<bool> bGo{false};
        std::atomic<int> nBad{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; ++t)
            readers.emplace_back([&] {
                // The readers wait for the flag so that their copying coincides with the unlink
                // instead of being over before it.
                while (!bGo)
                    std::this_thread::yield();
                for (int i = 0; i < 200; ++i)
                {
                    // Starting from a default handle makes each pass replace one link by another
                    // while the owner may be emptying the shared one.
                    CHandle<CThing> hLocal;
                    hLocal = hShared;
                    try
                    {
                        if (hLocal->m_n != round)
                            ++nBad;
                    }
                    catch (const CHandleException&)
                    {
                        // An exception is acceptable only from an unlinked handle. The link is not
                        // set again within the round, so a handle that threw has to be empty
                        // still.
                        if (!hLocal.IsEmpty())
                            ++nBad;
                    }
                }
            });
        bGo = true;
        // The owner unlinks and then deletes; the readers only use the
        // object while the owner keeps it (they finish before the delete).
        Unlink(hOwned);
        for (auto& t : readers)
            t.join();
        delete pThing;
        EXPECT_EQ(nBad, 0);
        EXPECT_TRUE(hShared.IsEmpty());
    }
}
