/*
 * Keeps a group of playback sessions close to the slowest of them. Group operations and the watch
 * thread's Pass both walk m_members under m_mutex, and Member copies a player's error to its
 * session when a call fails. Pass compares each member's time with the smallest one and pauses or
 * resumes it by AlignAction. While m_bCommonPause is set the passes do nothing, so a group pause
 * or single-frame stepping is not undone by the next pass.
 */
#include "module/Playback/SynPlaybackRemote.h"

#include "module/Log/LogService.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace Corvane {

// The stop still calls the players, so each session must outlive the group or be taken out with
// DelPlaybackRemote first.
SynPlaybackRemote::~SynPlaybackRemote()
{
    StopSyncPlayback();
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_members.clear();
}

// With a reference of 100, a member at 103 is paused, 102 and 101 are left as they are, and 100 is
// resumed. The gap between the two limits keeps a member from being switched at every pass.
SynPlaybackRemote::Action SynPlaybackRemote::AlignAction(int32_t time, int32_t reference)
{
    if (time == -1 || reference == -1)
        return Keep;
    // Widened to 64 bits so that the difference of two extreme times cannot overflow.
    const int64_t d = static_cast<int64_t>(time) - reference;
    if (d >= 3)
        return PauseIt;
    if (d <= 0)
        return ResumeIt;
    return Keep;
}

// For -1, 105 and 100 the result is 100. Members without a time must be skipped, or their -1 would
// always be the minimum.
int32_t SynPlaybackRemote::Reference(const std::vector<int32_t>& times)
{
    int32_t ref = -1;
    for (int32_t t : times)
        if (t != -1 && (ref == -1 || t < ref))
            ref = t;
    return ref;
}

int32_t SynPlaybackRemote::MemberTime(CPlaybackRemote* session)
{
    return session->m_player.GetOSDTime();
}

bool SynPlaybackRemote::AddPlaybackRemote(CPlaybackRemote* session, void* window)
{
    if (!session) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, 0);
        return false;
    }
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // A session listed twice would get every group call twice, for example two speed steps for one
    // SyncFast.
    if (std::find(m_members.begin(), m_members.end(), session) != m_members.end()) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, 0);
        return false;
    }
    // Added before the reference is taken, so a newcomer that already plays counts too: one at 150
    // joining a member at 200 makes 150 the reference, and the next pass pauses the older member.
    m_members.push_back(session);
    std::vector<int32_t> times;
    for (CPlaybackRemote* m : m_members)
        times.push_back(MemberTime(m));
    int32_t ref = Reference(times);
    if (ref == -1)
        ref = 0;
    if (IsRunning() && m_members.size() >= 2) {
        if (!session->m_player.IsPlayback())
            session->StartPlayback(window, ref);
        else
            Member(session, session->m_player.SetPlaybackTime(ref));
        // The newcomer was appended and there are at least two members, so the front one is an
        // earlier member whose speed the group already uses.
        const int speed = m_members.front()->m_player.GetSpeed();
        if (speed != session->m_player.GetSpeed())
            session->m_player.SetSpeedTo(speed);
    }
    return true;
}

void SynPlaybackRemote::DelPlaybackRemote(CPlaybackRemote* session)
{
    if (!session)
        return;
    // Waiting for the lock means that no pass is still using the session once this returns.
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_members.erase(std::remove(m_members.begin(), m_members.end(), session), m_members.end());
}

void SynPlaybackRemote::Clear()
{
    // Done while the list is still full, so that it can resume the members before they are
    // forgotten.
    StopSyncPlayback();
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_members.clear();
}

bool SynPlaybackRemote::StartSyncPlayback()
{
    return BeginThread();
}

void SynPlaybackRemote::StopSyncPlayback()
{
    // The pass takes the group mutex: wait for the thread before taking it.
    EndThread();
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // The last pass may have left faster members paused, and no further pass will come to resume
    // them.
    for (CPlaybackRemote* m : m_members)
        Member(m, m->m_player.Pause(false));
}

bool SynPlaybackRemote::SetSyncPlaybackTime(int32_t time)
{
    if (!IsRunning())
        return false;
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (CPlaybackRemote* m : m_members)
        Member(m, m->m_player.SetPlaybackTime(time));
    // All members were sent to one time, so the passes may align them again even after a group
    // pause.
    m_bCommonPause = false;
    return true;
}

bool SynPlaybackRemote::SyncPause(bool pause)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    bool ok = true;
    // Member comes before ok in the && so that a failure in one player does not skip the call for
    // those after it.
    for (CPlaybackRemote* m : m_members)
        if (m->m_player.IsPlayback())
            ok = Member(m, m->m_player.Pause(pause)) && ok;
    m_bCommonPause = pause;
    return ok;
}

bool SynPlaybackRemote::SyncFast()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    bool ok = true;
    for (CPlaybackRemote* m : m_members)
        if (m->m_player.IsPlayback())
            ok = Member(m, m->m_player.Fast()) && ok;
    return ok;
}

bool SynPlaybackRemote::SyncSlow()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    bool ok = true;
    for (CPlaybackRemote* m : m_members)
        if (m->m_player.IsPlayback())
            ok = Member(m, m->m_player.Slow()) && ok;
    return ok;
}

bool SynPlaybackRemote::SyncNormal()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    bool ok = true;
    for (CPlaybackRemote* m : m_members)
        if (m->m_player.IsPlayback())
            ok = Member(m, m->m_player.Normal()) && ok;
    m_bCommonPause = false;
    return ok;
}

bool SynPlaybackRemote::SyncFrame()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    std::vector<int32_t> times;
    for (CPlaybackRemote* m : m_members)
        times.push_back(MemberTime(m));
    const int32_t ref = Reference(times);
    bool ok = true;
    for (size_t i = 0; i < m_members.size(); ++i) {
        CPlaybackRemote* m = m_members[i];
        const int64_t d = ref == -1 ? 0 : static_cast<int64_t>(times[i]) - ref;
        // With a reference of 100, members at 100 and 101 step one frame, while one at 102 is held
        // until the others catch up. Members without a time are paused as well.
        if (times[i] == -1 || d >= 2 || d <= -2)
            Member(m, m->m_player.Pause(true));
        else if (m->m_player.IsPlayback())
            ok = Member(m, m->m_player.Frame()) && ok;
    }
    // Without this the next pass would resume the slowest member and stepping would turn into
    // normal playback.
    m_bCommonPause = true;
    return ok;
}

// Returns INT32_MAX for no time where Reference returns -1, so callers must test for that value
// before seeking to it.
int32_t SynPlaybackRemote::GetSyncMinTime()
{
    int32_t ref = INT32_MAX;
    for (CPlaybackRemote* m : m_members) {
        const int32_t t = MemberTime(m);
        if (t != -1 && t < ref)
            ref = t;
    }
    return ref;
}

void SynPlaybackRemote::Pass()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_bCommonPause)
        return;
    // All times are read before any player is touched, so every member is judged against one
    // reference. Times of 100, 104, 101 and -1 resume the first, pause the second and leave the
    // other two.
    std::vector<int32_t> times;
    for (CPlaybackRemote* m : m_members)
        times.push_back(MemberTime(m));
    const int32_t ref = Reference(times);
    for (size_t i = 0; i < m_members.size(); ++i) {
        switch (AlignAction(times[i], ref)) {
        case PauseIt:
            Member(m_members[i], m_members[i]->m_player.Pause(true));
            break;
        case ResumeIt:
            Member(m_members[i], m_members[i]->m_player.Pause(false));
            break;
        case Keep:
            break;
        }
    }
}

bool SynPlaybackRemote::Run()
{
    Pass();
    // Sleeps after Pass has released the mutex, which gives group operations their chance to run.
    Kivo_Sleep(WatchIntervalMs);
    return true;
}

bool SynPlaybackRemote::InitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][SynPlaybackRemote::InitInstance]开始线程");
    return true;
}

void SynPlaybackRemote::ExitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][SynPlaybackRemote::ExitInstance]结束线程");
}

} // namespace Corvane
