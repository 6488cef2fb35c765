// Synchronised playback: the alignment rule, passes over playing sessions
// whose times come from a scripted clock, the common pause, membership
// errors and a session joining while synchronisation runs.
#include "module/Playback/SynPlaybackRemote.h"

#include "module/Playback/RemoteSite.h"

#include <algorithm>
#include <map>

using namespace Corvane;
using namespace RemoteTest;

namespace {

// Member times from a script; a member without an entry does not play.
class ScriptedSync : public SynPlaybackRemote {
public:
    // Stops synchronisation here rather than leaving it to the base class: by the time a base
    // destructor runs, m_times and m_mutex are gone and MemberTime no longer resolves to the
    // script.
    ~ScriptedSync() override { StopSyncPlayback(); }
    using SynPlaybackRemote::Pass;
    void Set(CPlaybackRemote* s, int32_t t)
    {
        // The tests change the script while synchronisation may be running, so writing and reading
        // m_times share this lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_times[s] = t;
    }

protected:
    int32_t MemberTime(CPlaybackRemote* s) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_times.find(s);
        // -1 stands for "not playing"; AlignAction answers Keep for it, so such a member is
        // neither paused nor resumed.
        return it == m_times.end() ? -1 : it->second;
    }

private:
    std::mutex m_mutex;
    std::map<CPlaybackRemote*, int32_t> m_times;
};

// Pause and resume notifications of one session.
struct PauseLog : CObserver {
    // Registered for exactly the log's lifetime, so the session has to outlive the log; the
    // fixture's m_a and m_b do.
    explicit PauseLog(CPlaybackRemote* s) : session(s) { RegisterWith(s); }
    ~PauseLog() override { UnregisterWith(session); }
    void Update() override
    {
        // Read before the lock is taken, so the log's mutex is not held during a call into the
        // session. 8 is what a pause leaves here and 9 a resume; other states are dropped.
        const int s = session->GetState();
        if (s == 8 || s == 9) {
            std::lock_guard<std::mutex> lock(mutex);
            states.push_back(s);
        }
    }
    std::vector<int> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<int> out;
        // The swap empties the log, so each Take gives only what arrived since the previous one.
        out.swap(states);
        return out;
    }
    CPlaybackRemote* session;
    std::mutex mutex;
    std::vector<int> states;
};

class SyncTest : public RemoteSiteTest {
protected:
    void SetUp() override
    {
        RemoteSiteTest::SetUp();
        // Base time for the tests, which script their times as offsets from it; 0 means no usable
        // time was found.
        m_t = InsideBothRecordings();
        ASSERT_NE(m_t, 0);
        for (auto* s : {&m_a, &m_b}) {
            s->SetStream(m_hStream);
            CPlaybackFile::FileList files;
            ASSERT_TRUE(s->FindRocordFiles(files, m_dayBegin, m_dayEnd));
        }
    }
    // Asks the decoder itself, so a pause is checked separately from the notification that
    // PauseLog records.
    bool Paused(CPlaybackRemote& s) { return s.m_player.Decoder().IsPaused(); }

    CPlaybackRemote m_a, m_b;
    int32_t m_t = 0;
};

} // namespace

TEST(SyncAlign, AheadByThreePausesSlowestResumes)
{
    struct Case {
        int32_t time, reference;
        SynPlaybackRemote::Action action;
    };
    // The lead over the reference decides: 103 - 100 = 3 pauses, 102 - 100 = 2 changes nothing,
    // and only a lead of 0 resumes. -1 lies below the reference yet is kept, because it is no time
    // at all.
    const Case cases[] = {
        {105, 100, SynPlaybackRemote::PauseIt}, {103, 100, SynPlaybackRemote::PauseIt},
        {102, 100, SynPlaybackRemote::Keep},    {101, 100, SynPlaybackRemote::Keep},
        {100, 100, SynPlaybackRemote::ResumeIt}, {-1, 100, SynPlaybackRemote::Keep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SynPlaybackRemote::AlignAction(c.time, c.reference), c.action) << c.time;
}

TEST(SyncMembers, NullAndRepeatedMembersAreRefused)
{
    CPlaybackRemote s;   // outlives the group, which keeps a pointer to it
    SynPlaybackRemote sync;
    EXPECT_FALSE(sync.AddPlaybackRemote(nullptr, nullptr));
    EXPECT_EQ(sync.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 0));
    EXPECT_TRUE(sync.AddPlaybackRemote(&s, nullptr));
    // Without this the code left by the null member would satisfy the check after the repeated
    // one.
    sync.ClearLastErrorCode();
    EXPECT_FALSE(sync.AddPlaybackRemote(&s, nullptr));
    EXPECT_EQ(sync.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 0));
    EXPECT_FALSE(sync.SetSyncPlaybackTime(100)) << "no watch thread";
    // The one member is not playing, so there is no time to take a minimum of.
    EXPECT_EQ(sync.GetSyncMinTime(), INT32_MAX);
    sync.DelPlaybackRemote(&s);
    sync.DelPlaybackRemote(nullptr);
    // A repeated member is refused, so success here shows that the deletion really took the entry
    // out.
    EXPECT_TRUE(sync.AddPlaybackRemote(&s, nullptr));
}

TEST_F(SyncTest, PassesPauseTheLeaderUntilTheSlowestCatchesUp)
{
    ASSERT_TRUE(m_a.StartPlayback(kWindow, m_t));
    ASSERT_TRUE(m_b.StartPlayback(kWindow, m_t + 5));
    PauseLog la(&m_a), lb(&m_b);
    ScriptedSync sync;
    ASSERT_TRUE(sync.AddPlaybackRemote(&m_a, kWindow));
    ASSERT_TRUE(sync.AddPlaybackRemote(&m_b, kWindow));

    // A member that does not play is left alone.
    sync.Set(&m_a, m_t);
    // m_b really plays but has no script entry, so the pass sees -1 for it. No watch thread was
    // started, so passes happen only where the test calls them.
    sync.Pass();
    EXPECT_TRUE(lb.Take().empty());

    sync.Set(&m_b, m_t + 5);
    // The reference is the smaller time, m_t; m_b leads it by 5 and is paused.
    sync.Pass();
    EXPECT_TRUE(Paused(m_b));
    EXPECT_FALSE(Paused(m_a));
    EXPECT_EQ(lb.Take(), (std::vector<int>{8}));
    // The lead shrinks from 4 to 1. At 4 and 3 the answer is PauseIt again, at 2 and 1 it is Keep,
    // which leaves a paused member paused; the gap between pausing at 3 and resuming at 0 stops it
    // from flipping.
    for (int32_t a = 1; a <= 4; ++a) {
        sync.Set(&m_a, m_t + a);
        sync.Pass();
        EXPECT_TRUE(Paused(m_b)) << a;
    }
    sync.Set(&m_a, m_t + 5);
    sync.Pass();
    EXPECT_FALSE(Paused(m_b));
    // One 9 and no further 8: pausing an already paused member again notified nobody. m_a, resumed
    // without having been paused, stays silent too.
    EXPECT_EQ(lb.Take(), (std::vector<int>{9}));
    EXPECT_TRUE(la.Take().empty());
    EXPECT_EQ(sync.GetSyncMinTime(), m_t + 5);

    // The common pause holds the passes off until normal speed.
    EXPECT_TRUE(sync.SyncPause(true));
    EXPECT_TRUE(sync.IsCommonPause());
    // Both times are equal, so a pass that was not held off would resume both members.
    sync.Pass();
    EXPECT_TRUE(Paused(m_a));
    EXPECT_TRUE(Paused(m_b));
    EXPECT_TRUE(sync.SyncNormal());
    EXPECT_FALSE(sync.IsCommonPause());
    sync.Pass();
    EXPECT_FALSE(Paused(m_a));
    EXPECT_FALSE(Paused(m_b));

    // A single frame pauses a member 2 s or more away and steps the others.
    sync.Set(&m_b, m_t + 7);
    // m_b is 7 - 5 = 2 ahead, which an ordinary pass would tolerate; stepping frames uses the
    // tighter limit.
    EXPECT_TRUE(sync.SyncFrame());
    EXPECT_TRUE(Paused(m_b));
    EXPECT_TRUE(sync.IsCommonPause());
    m_a.StopPlayback();
    m_b.StopPlayback();
}

TEST_F(SyncTest, IdleSessionJoinsAtTheReferenceTimeWithTheFirstSpeed)
{
    ASSERT_TRUE(m_a.StartPlayback(kWindow, m_t));
    ASSERT_TRUE(m_a.Fast());
    ScriptedSync sync;
    // Set before synchronisation starts, so the script has an entry from the first pass. The
    // joining session must take this time, not the m_t at which m_a was started.
    sync.Set(&m_a, m_t + 20);
    ASSERT_TRUE(sync.StartSyncPlayback());
    ASSERT_TRUE(sync.AddPlaybackRemote(&m_a, kWindow));
    EXPECT_FALSE(m_b.m_player.IsPlayback()) << "one member: nothing to join";
    // The second member makes a group, so adding it starts the idle m_b. It gets no script entry,
    // so later passes take it as not playing.
    ASSERT_TRUE(sync.AddPlaybackRemote(&m_b, kWindow));
    EXPECT_TRUE(m_b.m_player.IsPlayback());
    ASSERT_NE(m_b.m_player.GetCurPlayFile(), nullptr);
    EXPECT_TRUE(m_b.m_player.GetCurPlayFile()->IsTimeIn(m_t + 20));
    EXPECT_EQ(m_b.m_player.GetSpeed(), 1);
    EXPECT_TRUE(sync.SetSyncPlaybackTime(m_t + 30));
    sync.StopSyncPlayback();
    EXPECT_FALSE(Paused(m_a));
    EXPECT_FALSE(Paused(m_b));
    // The same call succeeded while synchronisation ran; once stopped, it is refused.
    EXPECT_FALSE(sync.SetSyncPlaybackTime(m_t));
    m_a.StopPlayback();
    m_b.StopPlayback();
}
