// Remote playback of one camera stream: its recordings, tags, motion
// segments and record days are searched on its device and on the NVR that
// records it, played as one time line through the mixed player, downloaded,
// and the states of player and downloader relayed to this object's
// observers (with the notifying thread's id as data).
//
// Threads: called from the GUI thread and search workers; Update runs on
// the player's, the downloader's and the model's notifying threads. The
// search mutex and the tag mutex are never held together.
#ifndef CORVANE_MODULE_PLAYBACK_PLAYBACKREMOTE_H
#define CORVANE_MODULE_PLAYBACK_PLAYBACKREMOTE_H

#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/Playback/PlaybackFile.h"
#include "module/Playback/RemoteFindFile.h"
#include "module/Playback/StreamDownloader.h"
#include "module/Playback/StreamPlayer.h"
#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"
#include "module/Public/Handle.h"
#include "platform/kivo/Kivo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane {

namespace details {
// Bytes of the files (ascending) inside [begin, end], a file cut by the span
// counted in proportion to its seconds.
uint64_t CalculateTotalSize(const CPlaybackFile::FileList& files, int32_t begin, int32_t end);
} // namespace details

class CPlaybackRemote : public CObservablePlaybackRemote, public CObserver, public CBaseErrorCode
{
public:
    typedef CPlaybackFile::FileList FileList;
    enum State
    {
        // 1..17: the player's states; 18..20 its 19..21.
        StateSoundOpened = 18,
        StateSoundLost = 19,
        StateVolumeSet = 20,
        StateDownloadStarted = 21,
        StateDownloadStopped = 22,
        StateDownloadFinished = 23,
        StateDownloadFailed = 24,
        StateDownloadFileStarted = 25,
        StateDownloadFileFinished = 26,
        StateFilesCleared = 28
    };

    CPlaybackRemote();
    ~CPlaybackRemote() override;

    using CObservablePlaybackRemote::NotifyObservers;

    void SetStream(const CHandle<CStream>& stream);
    CHandle<CStream> GetStream() const { return m_camera; }
    void Disable();
    bool IsEnable() const;

    bool FindRocordFiles(FileList& files, int32_t begin, int32_t end, int recordType = 255,
                         LockedType::Type locked = LockedType::ALL, const std::string& cardNumber = std::string());
    bool GetNVRInfo(int32_t& nvrUserID, int32_t& nvrChannel, bool& pcNvr, const CHandle<CStream>& stream);
    void GetFindRecordCondition(int32_t& begin, int32_t& end, int& recordType, LockedType::Type& locked,
                                std::string& cardNumber) const;
    bool FindLabelFiles(FileList& files, int32_t begin, int32_t end, const std::string& name);
    CDVRLabelFile* InsertLabelFile(const std::string& name);
    bool ModifyLabelFile(const std::string& name, int32_t time);
    bool DeleteLabelFiles(int32_t time);
    bool FindSmartFiles(FileList& files, int32_t begin, int32_t end,
                        const uint8_t (&mask)[CRemoteFindSmartFile::MASK_ROWS][CRemoteFindSmartFile::MASK_COLUMNS],
                        int sensitivity);
    bool IsFilesExisted(int32_t time, int recordType, LockedType::Type locked, const std::string& cardNumber);
    bool FindFileExistedDates(std::vector<int32_t>& days, int32_t begin, int32_t end, int recordType,
                              LockedType::Type locked, const std::string& cardNumber);
    uint64_t CalculateTotalSize(int32_t begin, int32_t end);

    bool StartPlayback(void* window, int32_t time);
    void StopPlayback() { m_player.StopPlayback(false); }
    bool SetPlaybackTime(int32_t time) { return Forward(m_player.SetPlaybackTime(time)); }
    bool Pause(bool pause) { return Forward(m_player.Pause(pause)); }
    bool Fast() { return Forward(m_player.Fast()); }
    bool Slow() { return Forward(m_player.Slow()); }
    bool Frame() { return Forward(m_player.Frame()); }
    bool Normal() { return Forward(m_player.Normal()); }
    bool RefreshPlay() { return Forward(m_player.RefreshPlay()); }
    bool Snapshot() { return Forward(m_player.Snapshot()); }
    bool StartClips() { return Forward(m_player.StartClips()); }
    bool SetDisplayRegion(float left, float top, float right, float bottom)
    {
        return Forward(m_player.SetDisplayRegion(left, top, right, bottom));
    }
    bool OpenSound();
    bool SetVolume(uint16_t volume);
    int getPort() const { return m_player.getPort(); }

    int32_t PlaybackToNextSmartFile();
    int32_t PlaybackToPrevSmartFile();
    bool HasNextSmartFile(int32_t time);
    bool HasPrevSmartFile(int32_t time);

    bool StartDownload(const FileList& files, const std::vector<uint32_t>& indexes,
                       const std::vector<uint32_t>& resumeKeys);
    bool StartDownloadByTime(int32_t begin, int32_t end);
    void StopDownload() { m_downloader.StopDownload(false); }

    void Update() override;

    // Public: the play windows reach its time, speed, clip and overlay calls.
    CMixStreamPlayerEx m_player;
    CStreamDownloader m_downloader;

private:
    bool Fail(uint32_t code)
    {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, code);
        return false;
    }
    bool Forward(bool ok)
    {
        if (!ok)
            SetLastErrorCode(m_player.GetLastErrorCode());
        return ok;
    }
    void Notify(int state, uint32_t value = 0xFFFFFFFFu);
    bool Usable(const CHandle<CStream>& stream) const;
    CStreamDownloaderParam* DownloadParams();
    bool RearmDownloader(uint32_t nGoneError);
    int32_t SeekToSegment(const CPlaybackFile* segment);

    CHandle<CStream> m_camera;
    int32_t m_iNVRUserID = -1;
    int32_t m_iNVRChannel = -1;
    bool m_bPcNvr = false;
    FileList m_deviceFiles;
    FileList m_nvrFiles;
    FileList m_allFiles;
    FileList m_smartFiles;
    CRemoteFindFile m_deviceFind;
    CRemoteFindFile m_nvrFind;
    CRemoteFindFile m_pcNvrFind;
    CRemoteFindLabelFile m_labelFind;
    CRemoteFindSmartFile m_smartFind;
    CRemoteFindFileDatas m_daysFind;
    int32_t m_iBegin = 0;
    int32_t m_iEnd = 0;
    int m_iRecordType = 255;
    LockedType::Type m_eLocked = LockedType::ALL;
    std::string m_strCardNumber;
    mutable Kivo_Mutex m_searchMutex;
    Kivo_Mutex m_tagMutex;
};

} // namespace Corvane

#endif
