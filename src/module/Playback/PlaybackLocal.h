// Plays one recorded container file from the local disk into a native
// window (or without one, to read a fresh file's first and last second and
// cut its cover picture): pause, single frames, seven speed levels, seeking
// by percent, sound, digital zoom and JPEG snapshots.
//
// Threads: the owner's thread (GUI or a worker); the display and file-end
// callbacks run on the player library's thread, so a snapshot must not be
// taken on a thread the display callback needs.
#pragma once

#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"
#include "platform/lumora/Lumora.h"

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

namespace Corvane {

class CPlaybackLocal : public CObservablePlaybackLocal, public CObserver, public CBaseErrorCode
{
public:
    CPlaybackLocal();
    ~CPlaybackLocal() override;

    bool StartPlay(const std::string& strPath, void* hWnd);
    void StopPlay();
    bool Pause(bool bPause);
    bool Frame();
    bool Fast();
    bool Slow();
    bool Normal();
    bool SetPlayPos(int iPercent);
    int GetPlayPos();
    uint32_t GetPlayedTime();
    bool RefreshPlay() { return true; }
    bool OpenSound();
    void CloseSound();
    bool SetVolume(uint16_t wVolume);
    uint16_t GetVolume();
    bool Snapshot(const std::string& strPath);
    time_t GetOSDTime();
    bool ThrowBFrame(uint32_t uiCount);
    bool RegisterDrawFun(LUMORA_DRAW_CB pCallback, void* pUser);
    bool SetDisplayRegion(float x1, float y1, float x2, float y2);
    void Update() override;

    int GetPort() const { return m_nPort; }

    // Read by the owner.
    bool m_bPlaying = false;
    bool m_bPaused = false;
    bool m_bFrame = false;
    int32_t m_iStartTime = -1;     // first and last second of the open file
    int32_t m_iEndTime = -1;
    std::string m_strSnapshotPath;

    static void PlayEndCallBack(int nPort, void* pUser);
    static void DisplayCBFun(int nPort, char* pBuf, int nSize, int nWidth, int nHeight, int nStamp, int nType,
                             int nReserved);

private:
    bool Fail(uint32_t sub, uint32_t code);
    bool PlayerFail() { return Fail(CErrorMgr::SUB_PLAYER, Lumora_GetLastError(m_nPort)); }

    int m_nPort = -1;
    std::string m_strPath;
    void* m_hWnd = nullptr;
    int m_iSpeed = 0;
    bool m_bSound = false;
    uint32_t m_uiThrowB = 0;
    Kivo_Mutex m_mutex;            // taken by StopPlay

    std::mutex m_snapMutex;
    KIVO_SEM_T m_snapSem;
    bool m_bSnapPending = false;
    bool m_bSnapOk = false;
};

} // namespace Corvane
