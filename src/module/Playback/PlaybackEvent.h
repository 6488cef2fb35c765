// The session behind the event search page: the recordings of a motion or
// alarm-input event are asked of one encoding device and kept per channel;
// up to four channels of it play side by side, a synchronising thread
// keeping them on the earliest event and within 2 s of the slowest window.
//
// Threads: the page calls from the GUI thread or its search thread; Run is
// this object's thread; Update runs on the thread that changes the device.
// The session lock is recursive and never held while the thread is waited
// for (Run takes it every cycle).
#ifndef CORVANE_MODULE_PLAYBACK_PLAYBACKEVENT_H
#define CORVANE_MODULE_PLAYBACK_PLAYBACKEVENT_H

#include "module/InfoMgr/DeviceMgr/AlarmIn.h"
#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/Playback/PlaybackFile.h"
#include "module/Playback/StreamDownloader.h"
#include "module/Playback/StreamPlayer.h"
#include "module/Public/BaseThread.h"
#include "module/Public/Error.h"
#include "module/Public/Handle.h"
#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNetPlayback.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane {

class CPlaybackEvent : public CObserver, public CBaseThread, public CBaseErrorCode
{
public:
    enum { SlotCount = 4, SyncIntervalMs = 500, PausedIntervalMs = 40 };
    typedef std::map<int, CPlaybackFile::FileList> ChannelMap;

    CPlaybackEvent();
    ~CPlaybackEvent() override;

    bool FindEventFiles(const CHandle<CChannel>& channel, int32_t begin, int32_t end);
    bool FindEventFiles(const CHandle<CAlarmIn>& alarmIn, int32_t begin, int32_t end);
    bool Clear();
    bool SetPlayChannels(const std::vector<int>& channels, const std::vector<void*>& windows,
                         const std::vector<std::string>& cameraNames, const std::string& groupName);
    bool SwitchChannel(uint32_t slot, int channel, const std::string& cameraName);
    bool CheckIndexes(const std::vector<int>& channels);

    bool StartPlayback(int32_t time);
    void StopPlayback();
    bool SetPlaybackTime(int32_t time);
    bool Pause(bool pause);
    bool Frame();
    bool Fast();
    bool Slow();
    bool SetSpeedTo(int level);
    bool Normal();
    int32_t GetOSDTime();
    int32_t GetCurFileBegTime();

    bool Snapshot(uint32_t slot);
    bool StartClips(uint32_t slot);
    void StopClips(uint32_t slot);
    bool IsClips(uint32_t slot);
    std::string GetLastSnapshotPath(uint32_t slot);
    std::string GetLastClipsPath(uint32_t slot);
    CStreamPlayer* GetStreamPlayer(uint32_t slot);
    CStreamDownloader* GetStreamDownloader(uint32_t slot);
    bool IsDownload();
    void StopDownload();

    void Disable();
    void Update() override;

    // Read by the event search page after a search.
    ChannelMap m_mapChannelFiles;

    bool IsStarted() const { return m_bStarted.load(); }
    bool IsCommonPause() const { return m_bPause.load(); }
    size_t GetEventFileCount() const { return m_files.size(); }

protected:
    bool Run() override;
    bool InitInstance() override;
    void ExitInstance() override;

private:
    bool Fail(uint32_t code)
    {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, code);
        return false;
    }
    bool FindEventFilesOnce(CPlaybackFile::FileList& page, size_t& skipped, const ORBNET_SEARCH_EVENT_PARAM& cond,
                            const CHandle<CDevice>& device, int32_t begin);
    bool SearchPages(ORBNET_SEARCH_EVENT_PARAM& cond, const CHandle<CDevice>& device, int32_t begin);
    void UseDevice(const CHandle<CDevice>& device);
    void ForgetFiles();
    // Ends the thread and stops the assigned players; the lock is not held.
    void StopStarted();
    bool ChannelOfDevice(int number, tagChannelData& data, int32_t& userID);
    void GiveParams(size_t slot, const tagChannelData& channel, int32_t userID, const std::string& group,
                    const std::string& cameraName);
    size_t Assigned() const { return m_channels.size(); }
    // The channel's events of the last search; empty for a channel without.
    const CPlaybackFile::FileList& FilesOf(int channel) const;

    CHandle<CDevice> m_device;
    std::vector<CDVREventFile*> m_files;
    std::unique_ptr<CStreamPlayer> m_players[SlotCount];
    std::unique_ptr<CStreamDownloader> m_downloaders[SlotCount];
    std::vector<int> m_channels;
    std::vector<void*> m_windows;
    std::string m_strGroupName;
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bPause{false};
    Kivo_Mutex m_mutex;
};

} // namespace Corvane

#endif
