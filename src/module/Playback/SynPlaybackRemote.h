// Several remote playback sessions on one common time: group seeks, pauses,
// speeds and single frames go to every member, and a watch thread pauses
// every 500 ms the members that run 3 s or more ahead of the slowest one and
// resumes those that have fallen back to it. Members are not owned.
//
// Threads: group operations come from the GUI thread, the passes run on the
// watch thread; both hold the group mutex while they call the players, and
// the players never call back into this object.
#ifndef CORVANE_MODULE_PLAYBACK_SYNPLAYBACKREMOTE_H
#define CORVANE_MODULE_PLAYBACK_SYNPLAYBACKREMOTE_H

#include "module/Playback/PlaybackRemote.h"
#include "module/Public/BaseThread.h"
#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"

#include <cstdint>
#include <vector>

namespace Corvane {

class SynPlaybackRemote : public CBaseThread, public CBaseErrorCode
{
public:
    enum { WatchIntervalMs = 500 };
    // What a pass does to a member given its time and the reference time.
    enum Action { Keep = 0, PauseIt = 1, ResumeIt = 2 };
    static Action AlignAction(int32_t time, int32_t reference);

    SynPlaybackRemote() = default;
    ~SynPlaybackRemote() override;

    bool AddPlaybackRemote(CPlaybackRemote* session, void* window);
    void DelPlaybackRemote(CPlaybackRemote* session);
    void Clear();
    bool StartSyncPlayback();
    void StopSyncPlayback();

    bool SetSyncPlaybackTime(int32_t time);
    bool SyncPause(bool pause);
    bool SyncFast();
    bool SyncSlow();
    bool SyncFrame();
    bool SyncNormal();
    // The smallest member time, INT32_MAX when no member has one. No lock.
    int32_t GetSyncMinTime();

    bool IsCommonPause() const { return m_bCommonPause; }

protected:
    bool InitInstance() override;
    void ExitInstance() override;
    bool Run() override;
    // One alignment pass (the watch thread's body without its sleep).
    void Pass();
    // A member's time: its player's on-screen time, -1 when it does not play.
    virtual int32_t MemberTime(CPlaybackRemote* session);

private:
    // Smallest time that is not -1 of the list, -1 when none.
    static int32_t Reference(const std::vector<int32_t>& times);
    static bool Member(CPlaybackRemote* session, bool ok)
    {
        if (!ok)
            session->SetLastErrorCode(session->m_player.GetLastErrorCode());
        return ok;
    }

    std::vector<CPlaybackRemote*> m_members;
    bool m_bCommonPause = false;
    Kivo_Mutex m_mutex;
};

} // namespace Corvane

#endif
