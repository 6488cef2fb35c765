// One camera's recorded files played as one time line into a native window:
// the file holding a time is located, its stream pulled from the device (or
// the NVR, for the mixed player) and decoded; a watch thread moves on to the
// next file once the current one is delivered and decoded. Every change is
// published as a state code with the notifying thread's id.
#ifndef CORVANE_MODULE_PLAYBACK_STREAMPLAYER_H
#define CORVANE_MODULE_PLAYBACK_STREAMPLAYER_H

#include "module/InfoMgr/DataProcess/ClipFileDataProcess.h"
#include "module/InfoMgr/DataProcess/SnapshotFileDataProcess.h"
#include "module/Playback/PlayStream.h"
#include "module/Playback/PlaybackFile.h"
#include "module/Playback/RemoteStream.h"
#include "module/Public/BaseThread.h"
#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Corvane {

// Plain data a player needs to reach one camera and draw it. The player keeps it as a pointer to
// this base type, so the derived records carry extra fields without changing SetParams.
class CStreamPlayerParam
{
public:
    CStreamPlayerParam(void* hWnd, int32_t userID, uint32_t channel, uint32_t channelLSH, uint32_t streamLSH,
                       const std::string& groupName, const std::string& cameraName)
        : m_hWnd(hWnd), m_iUserID(userID), m_uChannel(channel), m_uChannelLSH(channelLSH), m_uStreamLSH(streamLSH),
          m_strGroupName(groupName), m_strCameraName(cameraName)
    {
    }
    // Virtual because m_pParam points to the base: deleting a derived record through it must also
    // destroy the derived strings.
    virtual ~CStreamPlayerParam() {}
    // Kind number that lets code holding a base pointer choose the right cast: 0 here, 1 for
    // CMixStreamPlayerParam, 3 for CMixStreamPlayerParamEx. A new record type needs a number of
    // its own.
    virtual int GetPlayerParam() const { return 0; }

    void* m_hWnd;
    int32_t m_iUserID;
    uint32_t m_uChannel;
    uint32_t m_uChannelLSH;
    uint32_t m_uStreamLSH;
    std::string m_strGroupName;
    std::string m_strCameraName;
};

// Adds the NVR login and channel, so the same camera can be addressed both on the device and on
// the recorder.
class CMixStreamPlayerParam : public CStreamPlayerParam
{
public:
    CMixStreamPlayerParam(void* hWnd, int32_t userID, uint32_t channel, uint32_t channelLSH, uint32_t streamLSH,
                          const std::string& groupName, const std::string& cameraName, int32_t nvrUserID,
                          uint32_t nvrChannel, bool pcNvr)
        : CStreamPlayerParam(hWnd, userID, channel, channelLSH, streamLSH, groupName, cameraName),
          m_iNVRUserID(nvrUserID), m_uNVRChannel(nvrChannel), m_bPcNvr(pcNvr)
    {
    }
    int GetPlayerParam() const override { return 1; }

    int32_t m_iNVRUserID;
    uint32_t m_uNVRChannel;
    bool m_bPcNvr;
};

class CMixStreamPlayerParamEx : public CMixStreamPlayerParam
{
public:
    CMixStreamPlayerParamEx(void* hWnd, int32_t userID, uint32_t channel, uint32_t channelLSH, uint32_t streamLSH,
                            const std::string& groupName, const std::string& cameraName, int32_t nvrUserID,
                            uint32_t nvrChannel, bool pcNvr, int32_t devicePort, const std::string& deviceAddress,
                            const std::string& deviceIdentifier)
        : CMixStreamPlayerParam(hWnd, userID, channel, channelLSH, streamLSH, groupName, cameraName, nvrUserID,
                                nvrChannel, pcNvr),
          m_iDevicePort(devicePort), m_strDeviceAddress(deviceAddress), m_strDeviceIdentifier(deviceIdentifier)
    {
    }
    // Returns 3 although the record is also a CMixStreamPlayerParam by inheritance, so a test for
    // exactly 1 does not match it.
    int GetPlayerParam() const override { return 3; }

    int32_t m_iDevicePort;
    std::string m_strDeviceAddress;
    std::string m_strDeviceIdentifier;
};

class CStreamPlayer : public CObservableStreamPlayer, public CObserver, public CBaseThread, public CBaseErrorCode
{
public:
    // The numbers pass unchanged through the cast in Notify, so renumbering an entry changes what
    // the observers receive. The gap at 3 and 4 is therefore not free to be closed by shifting the
    // rest.
    enum State
    {
        StateStarted = 1,
        StateFileChanged = 2,
        StateStopped = 5,
        StateEnd = 6,
        StateException = 7,
        StatePaused = 8,
        StateResumed = 9,
        StateFaster = 10,
        StateSlower = 11,
        StateFrame = 12,
        StateNormal = 13,
        StateClipStarted = 14,
        StateClipStopped = 15,
        StateClipSaved = 16,
        StateClipFailed = 17,
        StateNoStream = 18,
        StateSoundOpened = 19,
        StateSoundLost = 20,
        StateVolumeSet = 21
    };
    // Both are milliseconds; an interval of 40 means at most 25 watch passes a second. The start
    // wait in force is s_uStartTimeoutMs, which SetStartTimeout can change.
    enum { StartTimeoutMs = 5000, WatchIntervalMs = 40 };

    explicit CStreamPlayer(bool registerFiles);
    ~CStreamPlayer() override;

    using CObservableStreamPlayer::NotifyObservers;
    // Takes an int so that State values can be passed without a cast at each call.
    void Notify(int state) { NotifyObservers(static_cast<StateType>(state)); }

    // Takes the record on success; a refused record stays with the caller.
    bool SetParams(CStreamPlayerParam* param);
    bool SetPlaybackFiles(const CPlaybackFile::FileList& files);
    void Disable();

    virtual bool StartPlayback(int32_t time);
    bool StartPlayback(uint32_t index, int32_t time);
    virtual void StopPlayback(bool exception);
    // Compares with -1 and not with 0, because index 0 is the first file. The atomic load lets
    // another thread ask without taking m_mutex.
    virtual bool IsPlayback() const { return m_iCurIndex.load() != -1; }
    virtual bool SetPlaybackTime(int32_t time);
    // The raw pointer holds no share in the file, so it does not keep the file alive when playback
    // moves on.
    virtual CPlaybackFile* GetCurPlayFile();
    int32_t GetOSDTime();
    uint32_t GetPlayedTime();

    bool Pause(bool pause);
    bool Fast();
    bool Slow();
    int SetSpeedTo(int level);
    bool Frame();
    bool Normal();
    // Goes straight to the decoder: no lock is taken and no state code is published here.
    bool RefreshPlay() { return m_player.RefreshPlay(); }
    bool Snapshot();
    bool StartClips();
    bool StopClips();
    bool SetDisplayRegion(float left, float top, float right, float bottom);
    bool RegisterDrawFun(LUMORA_DRAW_CB callback, void* user);
    int getPort() const { return m_player.getPort(); }
    // Hands out the member itself, valid only as long as the player. Changes made through it
    // bypass m_iSpeed and the published states.
    CPlayStream& Decoder() { return m_player; }
    CRemoteStream& Stream() { return m_stream; }
    // SynPlaybackRemote reads this level from its first member to bring a joining session to the
    // same speed.
    int GetSpeed() const { return m_iSpeed; }

    const tagClipFileData& GetLastClip() const { return m_struLastClip; }
    const tagSnapshotFileData& GetLastSnapshot() const { return m_struLastSnapshot; }

    void Update() override;
    // Static so that it fits a plain function pointer; with no object of its own, it can reach a
    // player only through user.
    static void PlayBackStream(int handle, uint32_t type, uint8_t* buffer, uint32_t length, void* user);
    void InputData(const uint8_t* buffer, uint32_t length, bool header);

    // The wait for a stream's first header; tests make it shorter.
    static void SetStartTimeout(unsigned int ms) { s_uStartTimeoutMs = ms; }

protected:
    // Virtual together with GetStreamAndPlayFile, so that CMixStreamPlayerEx can choose between
    // two file lists while the rest of the player stays shared.
    virtual bool LocateFileAndPlay(int32_t time);
    virtual bool GetStreamAndPlayFile(const std::shared_ptr<CPlaybackFile>& file);
    bool Run() override;
    bool InitInstance() override;
    void ExitInstance() override;

    // Returns false in every case, so a failing path can record its code and leave in one
    // statement: return Fail(code).
    bool Fail(uint32_t code)
    {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, code);
        return false;
    }
    // Passes on the code as the other object recorded it, where Fail would replace the cause with
    // a playback code of this class.
    void CopyError(const CBaseErrorCode& from) { SetLastErrorCode(from.GetLastErrorCode()); }
    void StopSequence();
    // Virtual so that shared code resets every index the actual player has. Resetting only this
    // one in the mixed player would leave its IsPlayback true while m_iNVRIndex still names a
    // file.
    virtual void ClearIndexes() { m_iCurIndex = -1; }
    bool StartStream(const std::shared_ptr<CPlaybackFile>& file, bool nvr);
    void ReopenDecoder(const uint8_t* header, uint32_t length);
    int ReadPlayPerformance() const;
    // Takes ownership: the file is deleted with the last copy. Giving it a file that something
    // else deletes would free it twice.
    static std::shared_ptr<CPlaybackFile> Owned(CPlaybackFile* f) { return std::shared_ptr<CPlaybackFile>(f); }
    // Wraps a file that belongs to someone else; the empty deleter makes the last release do
    // nothing. It lets owned and borrowed files share one pointer type, but the real owner must
    // outlive every copy.
    static std::shared_ptr<CPlaybackFile> Borrowed(CPlaybackFile* f)
    {
        return std::shared_ptr<CPlaybackFile>(f, [](CPlaybackFile*) {});
    }

    CRemoteStream m_stream;
    CPlayStream m_player;
    const bool m_bRegisterFiles;
    bool m_bParamsSet = false;
    CStreamPlayerParam* m_pParam = nullptr;
    ClipParam m_clipParam;
    SnapshotParam m_snapParam;
    int m_iThrowB = 0;
    CPlaybackFile::FileList m_files;
    // -1 means no file is current; IsPlayback depends on exactly that value.
    std::atomic<int32_t> m_iCurIndex{-1};
    // Unlike the index this is not atomic, so copying it while another thread assigns it needs a
    // lock.
    std::shared_ptr<CPlaybackFile> m_curFile;
    LUMORA_DRAW_CB m_pDrawFun = nullptr;
    void* m_pDrawUser = nullptr;
    int m_iSpeed = 0;
    bool m_bClipRunning = false;
    tagClipFileData m_struLastClip;
    tagSnapshotFileData m_struLastSnapshot;

    // The start semaphore exists only while a start waits for its header;
    // the data thread posts it under m_semMutex, so it is never posted
    // after it was destroyed.
    Kivo_Mutex m_semMutex;
    KIVO_SEM_T m_startSem{};
    // Tells whether m_startSem exists right now. The answer holds only while m_semMutex is held.
    bool m_bSemValid = false;
    Kivo_Mutex m_mutex;

    // One value for all players in the process and not atomic, so change it before any player
    // starts.
    static unsigned int s_uStartTimeoutMs;
};

// Device and NVR recordings of one camera on one time line, the source
// picked per time.
class CMixStreamPlayerEx : public CStreamPlayer
{
public:
    explicit CMixStreamPlayerEx(bool registerFiles) : CStreamPlayer(registerFiles) {}
    // The watch thread must have ended before this destructor finishes: afterwards virtual calls
    // reach the CStreamPlayer versions and m_nvrFiles is gone.
    ~CMixStreamPlayerEx() override;

    // Hides the one-list SetPlaybackFiles of the base, so a mixed player is given both lists in
    // one call.
    bool SetPlaybackFiles(const CPlaybackFile::FileList& device, const CPlaybackFile::FileList& nvr);
    // Overriding this overload hides the base's index and time version for calls made through this
    // type.
    bool StartPlayback(int32_t time) override;
    void StopPlayback(bool exception) override;
    // Either source counts: with m_iCurIndex at -1 and m_iNVRIndex at 0 the first NVR file is
    // current, and the result is true.
    bool IsPlayback() const override { return m_iCurIndex.load() != -1 || m_iNVRIndex.load() != -1; }
    bool SetPlaybackTime(int32_t time) override;
    CPlaybackFile* GetCurPlayFile() override;
    // True when the file playing now comes from the NVR list.
    bool IsPlayingNVR() const { return m_bPlayingNVR; }

protected:
    bool LocateFileAndPlay(int32_t time) override;
    bool GetStreamAndPlayFile(const std::shared_ptr<CPlaybackFile>& file) override;
    bool Run() override;
    // Two separate stores, so a thread calling IsPlayback between them can still see the NVR index
    // set.
    void ClearIndexes() override
    {
        m_iCurIndex = -1;
        m_iNVRIndex = -1;
    }

    CPlaybackFile::FileList m_nvrFiles;
    std::atomic<int32_t> m_iNVRIndex{-1};
    bool m_bNVRFirst = false;
    std::atomic<bool> m_bPlayingNVR{false}; // set by the watch thread, read by any
};

} // namespace Corvane

#endif
