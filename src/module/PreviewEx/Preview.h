// Preview objects: one live picture in one native window. A preview joins
// the shared connection for its parameters, decodes into its window with its
// own player, records on request and reports every change as a preview
// state. Subclasses say what to preview.
//
// Threads: operations on the caller's thread; data on the connection's data
// thread (InputData takes no preview lock: a leave waits for that thread
// while holding it); member notifications on the members' threads.
#pragma once

#include "module/InfoMgr/DataProcess/ClipFileDataProcess.h"
#include "module/InfoMgr/DataProcess/SnapshotFileDataProcess.h"
#include "module/Playback/PlayStream.h"
#include "module/PreviewEx/RealStream.h"
#include "module/PreviewEx/Record.h"
#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"

#include <atomic>
#include <string>

namespace Corvane {

struct PreviewSnapshotParam
{
    int32_t iUserID = -1;
    int32_t iChannel = -1;
    uint32_t uiChannelLSH = static_cast<uint32_t>(-1);
    uint32_t uiStreamLSH = static_cast<uint32_t>(-1);
    std::string strCameraName;
    std::string strGroupName;
};

struct PreviewRecordParam : RecordParam
{
    uint32_t uiChannelLSH = static_cast<uint32_t>(-1);
};

class CBasePreview : public CObservablePreview, public CObserver, public CRealStreamImpl, public CBaseErrorCode
{
public:
    enum PreviewState
    {
        PreviewStarted = 1,
        PreviewStopped = 2,
        RecordStarted = 3,
        RecordStopped = 4,
        RecordFileRegistered = 5,
        RecordDiskFull = 6,
        Connected = 7,
        ConnectFailed = 8,
        SoundOpened = 9,
        SoundClosed = 10,
        VolumeChanged = 11
    };

    CBasePreview();
    ~CBasePreview() override;

    bool StartPreview(void* hWnd);
    void StopPreview();
    virtual void Disable();
    bool Display(bool bShow);
    bool SwitchWindow(void* hWnd);
    void InputData(const uint8_t* pData, uint32_t dwLength, uint32_t dwType) override;
    bool Replay(const uint8_t* pHeader);
    bool Replay(const uint8_t* pHeader, bool bSound);
    int getPort() const { return m_player.getPort(); }
    time_t getOSDTime() { return m_player.GetOSDTime(); }
    bool SetDisplayRegion(float l, float t, float r, float b);
    bool RegisterDrawFun(LUMORA_DRAW_CB pCallback, void* pUser);
    bool RefreshPlay() { return true; }
    bool Snapshot();
    bool StartRecord();
    void Update() override;

    bool IsEnabled() const { return m_bEnabled.load(); }
    bool IsPreviewing() const { return m_bPreviewing.load(); }
    CPlayStream& Player() { return m_player; }
    CRecord& Recorder() { return m_record; }
    CRealStreamWrapper& Connection() { return m_stream; }

    tagSnapshotFileData m_struLastSnapshot;
    tagClipFileData m_struLastClip;

protected:
    virtual bool GetRealStreamParam(RealStreamParam& param) = 0;
    virtual int GetUserID() = 0;
    virtual int GetChannelNo() = 0;
    virtual bool GetSnapshotParam(PreviewSnapshotParam& param) = 0;
    virtual bool GetRecordParam(PreviewRecordParam& param) = 0;
    virtual bool BeforPreview() { return true; }
    virtual void AfterPreview() {}
    // An unrelated notification (the subclass's own subjects).
    virtual void UpdateOther() {}

    void Enable() { m_bEnabled = true; }
    bool Fail(uint32_t sub, uint32_t code);
    // Leave and rejoin the connection while previewing (subclasses).
    void LeaveConnection();
    bool JoinConnection();

    Kivo_Mutex m_mutex;               // the preview mutex (recursive)

private:
    void RegisterFinishedFile();
    void LoadSettings();
    void NotifyState(PreviewState state);

    CRealStreamWrapper m_stream;
    CPlayStream m_player;
    CRecord m_record;
    std::atomic<bool> m_bEnabled{false};
    std::atomic<bool> m_bPreviewing{false};
    std::atomic<bool> m_bReplayPending{false};
    bool m_bReplaySound = false;
    void* m_hWnd = nullptr;
    uint32_t m_uiThrowB = 0;
    uint32_t m_uiDisplayBuf = 15;
    LUMORA_DRAW_CB m_pDraw = nullptr;
    void* m_pDrawUser = nullptr;
};

// A device channel by login ID and channel number, always directly and
// without snapshots or recording.
class CPreviewChannel : public CBasePreview
{
public:
    bool SetParams(int iUserID, unsigned int uiChannel, bool bZeroChannel);

protected:
    bool GetRealStreamParam(RealStreamParam& param) override;
    int GetUserID() override { return m_iUserID; }
    int GetChannelNo() override { return static_cast<int>(m_uiChannel); }
    bool GetSnapshotParam(PreviewSnapshotParam&) override { return false; }
    bool GetRecordParam(PreviewRecordParam&) override { return false; }

private:
    int m_iUserID = -1;
    unsigned int m_uiChannel = 0;
    bool m_bZero = false;
};

} // namespace Corvane
