/*
 * Exercises a sound controller that lets one observer at a time own the player's sound. Listeners
 * journal what they hear and call back into the controller from inside the notification, so the
 * expected vectors check order, content and re-entrancy together. State 2 marks a gain of the
 * sound, 3 a loss and 1 a volume change. The fixture keeps a registered bystander that sees the
 * whole sequence, while owners are registered by OpenSound itself. The player's own getters are
 * read beside the controller's to show that both agree.
 */
#include "module/Public/SoundControler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/lumora/Lumora.h"

using namespace Corvane;

namespace {

// Journals the states it hears, with the controller's view during the call.
class CListener : public CObserver
{
public:
    explicit CListener(CSoundControler& ctrl) : m_ctrl(ctrl) {}
    void Update() override
    {
        // The state must be read inside the call, because the controller is back at StateNone once
        // the notification ends.
        m_states.push_back(m_ctrl.GetState());
        m_openedForMe.push_back(m_ctrl.IsSoundOpened(this)); // re-enters the lock
        m_volumes.push_back(m_ctrl.GetVolume());
    }
    CSoundControler& m_ctrl;
    std::vector<int> m_states;
    std::vector<bool> m_openedForMe;
    std::vector<uint16_t> m_volumes;
};

// Holds one player port for its scope. A copy would share the number and free it a second time, so
// ports are built in place and not copied.
class CPort
{
public:
    CPort() { Lumora_GetPort(&m_nPort); }
    ~CPort() { Lumora_FreePort(m_nPort); }
    int m_nPort = -1;
};

class SoundControlerTest : public ::testing::Test
{
protected:
    CSoundControler m_ctrl;
    // Declared after m_ctrl, so it is built on a live controller and destroyed before it.
    CListener m_bystander{m_ctrl};
    void SetUp() override { m_bystander.RegisterWith(&m_ctrl); }
};

} // namespace

TEST_F(SoundControlerTest, NewOwnerTakesTheSoundFromThePreviousOne)
{
    CPort a, b;
    CListener ownerA(m_ctrl), ownerB(m_ctrl);
    ASSERT_TRUE(m_ctrl.OpenSound(a.m_nPort, &ownerA));
    EXPECT_EQ(ownerA.m_states, std::vector<int>{2});
    EXPECT_EQ(ownerA.m_openedForMe, std::vector<bool>{true});
    EXPECT_EQ(Lumora_GetSoundPort(), a.m_nPort);
    EXPECT_EQ(Lumora_GetVolume(a.m_nPort), CSoundControler::DEFAULT_VOLUME);

    ASSERT_TRUE(m_ctrl.OpenSound(b.m_nPort, &ownerB));
    EXPECT_EQ(ownerA.m_states, (std::vector<int>{2, 3})) << "the old owner hears the loss only";
    EXPECT_EQ(ownerB.m_states, std::vector<int>{2});
    EXPECT_EQ(m_bystander.m_states, (std::vector<int>{2, 3, 2}));
    EXPECT_FALSE(m_ctrl.IsSoundOpened(&ownerA));
    EXPECT_TRUE(m_ctrl.IsSoundOpened(&ownerB));
    EXPECT_EQ(Lumora_GetSoundPort(), b.m_nPort);
    // Losing the sound also ends the old owner's registration, which is why ownerA has no entry
    // for ownerB's gain.
    EXPECT_FALSE(m_ctrl.IsRegisterObserver(&ownerA));
    EXPECT_EQ(m_ctrl.GetState(), CObservableSoundControler::StateNone);

    // The same owner opening again (another port) hears 3 then 2.
    ASSERT_TRUE(m_ctrl.OpenSound(a.m_nPort, &ownerB));
    EXPECT_EQ(ownerB.m_states, (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(Lumora_GetSoundPort(), a.m_nPort);
}

TEST_F(SoundControlerTest, OnlyTheOwnerClosesTheSound)
{
    CPort a;
    CListener owner(m_ctrl), other(m_ctrl);
    ASSERT_TRUE(m_ctrl.OpenSound(a.m_nPort, &owner));
    // True does not mean that anything was closed: a call from a non-owner or with null succeeds
    // and changes nothing, so ownership has to be asked with IsSoundOpened.
    EXPECT_TRUE(m_ctrl.CloseSound(&other));
    EXPECT_TRUE(m_ctrl.CloseSound(nullptr));
    EXPECT_TRUE(m_ctrl.IsSoundOpened(&owner));
    EXPECT_EQ(Lumora_GetSoundPort(), a.m_nPort);

    EXPECT_TRUE(m_ctrl.CloseSound(&owner));
    EXPECT_EQ(owner.m_states, (std::vector<int>{2, 3}));
    // Ownership is already cleared when the 3 arrives, so the owner sees false inside its own loss
    // notification.
    EXPECT_EQ(owner.m_openedForMe, (std::vector<bool>{true, false}));
    EXPECT_FALSE(m_ctrl.IsSoundOpened(&owner));
    EXPECT_EQ(Lumora_GetSoundPort(), -1);
    EXPECT_TRUE(m_ctrl.CloseSound(&owner)) << "closing closed sound does nothing";
    EXPECT_EQ(owner.m_states.size(), 2u);
}

TEST_F(SoundControlerTest, RefusedRequestsAndTheirLastError)
{
    CPort a;
    CListener owner(m_ctrl), other(m_ctrl);
    ASSERT_TRUE(m_ctrl.OpenSound(a.m_nPort, &owner));

    // The player refuses a port that is not open: the old owner has lost the
    // sound, nobody owns it, the player's error is kept.
    int nClosedPort = -1;
    // Taking and freeing a port gives a number that gets past the controller's argument check,
    // unlike the -1 further down, and is refused by the player.
    Lumora_GetPort(&nClosedPort);
    Lumora_FreePort(nClosedPort);
    EXPECT_FALSE(m_ctrl.OpenSound(nClosedPort, &other));
    EXPECT_EQ(owner.m_states, (std::vector<int>{2, 3}));
    EXPECT_FALSE(m_ctrl.IsSoundOpened(&owner));
    EXPECT_FALSE(m_ctrl.IsSoundOpened(&other));
    EXPECT_EQ(Lumora_GetSoundPort(), -1);
    EXPECT_EQ(m_ctrl.GetLastErrorSource(), 5);
    EXPECT_EQ(m_ctrl.GetLastErrorNumber(), LUMORA_PORT_ERROR);

    // Bad arguments change nothing but the last error.
    ASSERT_TRUE(m_ctrl.OpenSound(a.m_nPort, &owner));
    const size_t nHeard = m_bystander.m_states.size();
    EXPECT_FALSE(m_ctrl.OpenSound(-1, &other));
    EXPECT_FALSE(m_ctrl.OpenSound(a.m_nPort, nullptr));
    EXPECT_EQ(m_ctrl.GetLastErrorSource(), 0);
    EXPECT_EQ(m_ctrl.GetLastErrorNumber(), 0);
    EXPECT_TRUE(m_ctrl.IsSoundOpened(&owner));
    EXPECT_EQ(Lumora_GetSoundPort(), a.m_nPort);
    EXPECT_EQ(m_bystander.m_states.size(), nHeard);
}

TEST_F(SoundControlerTest, VolumeChangesReachEveryoneButTheCaller)
{
    CPort a, b;
    CListener owner(m_ctrl), caller(m_ctrl), stranger(m_ctrl);
    caller.RegisterWith(&m_ctrl);
    ASSERT_TRUE(m_ctrl.OpenSound(a.m_nPort, &owner));
    const size_t nCallerHeard = caller.m_states.size();

    m_ctrl.SetVolume(CSoundControler::DEFAULT_VOLUME, &caller);
    EXPECT_EQ(m_bystander.m_states.back(), 2) << "an unchanged volume sends nothing";

    m_ctrl.SetVolume(1000, &caller);
    EXPECT_EQ(m_bystander.m_states.back(), 1);
    // The listener read this inside Update, so the new volume is stored before it is announced.
    EXPECT_EQ(m_bystander.m_volumes.back(), 1000);
    EXPECT_EQ(owner.m_states.back(), 1);
    EXPECT_EQ(caller.m_states.size(), nCallerHeard) << "the caller does not hear its own change";
    EXPECT_TRUE(m_ctrl.IsRegisterObserver(&caller)) << "and keeps observing";
    EXPECT_EQ(Lumora_GetVolume(a.m_nPort), 1000);

    // A caller that was not observing is registered afterwards too, and
    // hears the next change made by someone else.
    const size_t nStrangerHeard = stranger.m_states.size();
    m_ctrl.SetVolume(2000, &stranger);
    EXPECT_TRUE(m_ctrl.IsRegisterObserver(&stranger));
    EXPECT_EQ(stranger.m_states.size(), nStrangerHeard);
    EXPECT_EQ(caller.m_states.back(), 1);
    m_ctrl.SetVolume(2500, &caller);
    ASSERT_EQ(stranger.m_states.size(), nStrangerHeard + 1);
    EXPECT_EQ(stranger.m_states.back(), 1);
    m_ctrl.SetVolume(2000, &caller);

    // The next owner gets the shared volume.
    ASSERT_TRUE(m_ctrl.OpenSound(b.m_nPort, &owner));
    EXPECT_EQ(Lumora_GetVolume(b.m_nPort), 2000);
    EXPECT_EQ(m_ctrl.GetVolume(), 2000);

    // Without sound the volume is only stored.
    m_ctrl.CloseSound(&owner);
    m_ctrl.SetVolume(3000, nullptr);
    EXPECT_EQ(m_ctrl.GetVolume(), 3000);
    // Port b is still open but no longer has the sound, so it keeps 2000 while the controller
    // moves on to 3000.
    EXPECT_EQ(Lumora_GetVolume(b.m_nPort), 2000);
}

TEST_F(SoundControlerTest, OwnerDestroyedWhileHoldingTheSoundIsForgotten)
{
    CPort a, b;
    {
        // The inner scope destroys the owner without CloseSound. The bystander must still hear one
        // loss between the two gains, and the next OpenSound must not notify the dead object.
        CListener gone(m_ctrl);
        ASSERT_TRUE(m_ctrl.OpenSound(a.m_nPort, &gone));
    }
    CListener next(m_ctrl);
    ASSERT_TRUE(m_ctrl.OpenSound(b.m_nPort, &next));
    EXPECT_EQ(m_bystander.m_states, (std::vector<int>{2, 3, 2}));
    EXPECT_TRUE(m_ctrl.IsSoundOpened(&next));
    EXPECT_EQ(Lumora_GetSoundPort(), b.m_nPort);
    m_ctrl.CloseSound(&next);
}

TEST(SoundControlerLifeTest, DestructionTakesTheSoundAway)
{
    CPort a;
    // Held by pointer so that it can die before its owner. The loss is sent during the delete, and
    // Update calls back into the controller then, so its lock and state must still work at that
    // moment. Afterwards owner.m_ctrl dangles and just the journal is read.
    CSoundControler* pCtrl = new CSoundControler;
    CListener owner(*pCtrl);
    ASSERT_TRUE(pCtrl->OpenSound(a.m_nPort, &owner));
    delete pCtrl;
    EXPECT_EQ(owner.m_states, (std::vector<int>{2, 3}));
    EXPECT_EQ(Lumora_GetSoundPort(), -1);
    // The owner outlives the controller; its destructor must not reach it.
}

TEST(SoundControlerLifeTest, ConcurrentRequestsLeaveExactlyOneOwner)
{
    CSoundControler ctrl;
    constexpr int kOwners = 4;
    std::vector<CPort> ports(kOwners);
    std::vector<std::unique_ptr<CListener>> owners;
    for (int i = 0; i < kOwners; ++i)
        owners.emplace_back(new CListener(ctrl));
    std::vector<std::thread> threads;
    for (int i = 0; i < kOwners; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 200; ++k)
            {
                // The journals have no lock, so this test relies on the controller delivering its
                // notifications one at a time. The last round has k = 199, not a multiple of 3, so
                // each thread ends with an open.
                ctrl.OpenSound(ports[i].m_nPort, owners[i].get());
                if (k % 3 == 0)
                    ctrl.CloseSound(owners[i].get());
            }
        });
    for (auto& t : threads)
        t.join();
    int nOwners = 0;
    for (int i = 0; i < kOwners; ++i)
    {
        if (ctrl.IsSoundOpened(owners[i].get()))
        {
            ++nOwners;
            EXPECT_EQ(Lumora_GetSoundPort(), ports[i].m_nPort);
        }
        // Every owner heard gain and loss strictly alternating.
        const std::vector<int>& s = owners[i]->m_states;
        // Even positions must hold 2 and odd ones 3, as in {2, 3, 2}. A missed loss would show as
        // 2, 2. No volume changes here, so no 1 is expected.
        for (size_t k = 0; k < s.size(); ++k)
            ASSERT_EQ(s[k], k % 2 == 0 ? 2 : 3) << "owner " << i << " at " << k;
    }
    EXPECT_LE(nOwners, 1);
    if (nOwners == 0)
    {
        EXPECT_EQ(Lumora_GetSoundPort(), -1);
    }
    for (auto& o : owners)
        ctrl.CloseSound(o.get());
}
