/*
 * Searches a device for recordings by event and plays them back in step on several slots, each
 * with a player and a downloader. FindEventFiles fills m_files, which owns the files, and
 * m_mapChannelFiles, which lists the same pointers by channel number. SetPlayChannels then hands
 * these lists to the players, and StartPlayback starts them and the thread that repeats Run. Run
 * holds back the players that are ahead until the slowest has caught up. A new search is refused
 * while playback is started, because it deletes the files of the last one. The device is observed,
 * and its logout or removal disables everything.
 */
#include "module/Playback/PlaybackEvent.h"

#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/Log/LogService.h"
#include "module/Playback/OrbTime.h"
#include "module/Public/Singleton.h"
#include "platform/orbnet/OrbNet.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <mutex>

namespace Corvane {

namespace {

// A page with this many hits is taken as cut off, and SearchPages asks for more.
const size_t kEventPageLimit = 4000;

} // namespace

CPlaybackEvent::CPlaybackEvent()
{
    // Every slot gets its objects here and keeps them until destruction, so methods may use any
    // index below SlotCount without a null check.
    for (size_t i = 0; i < SlotCount; ++i) {
        m_players[i].reset(new CStreamPlayer(true));
        m_downloaders[i].reset(new CStreamDownloader);
    }
}

CPlaybackEvent::~CPlaybackEvent()
{
    // The order matters: the thread and the players stop first, then the device is let go, and the
    // files are deleted only after the players that point to them are gone.
    Disable();
    if (m_device.GetLink())
        UnregisterWith(m_device.GetLink());
    m_device = CHandle<CDevice>();
    for (size_t i = 0; i < SlotCount; ++i) {
        m_downloaders[i].reset();
        m_players[i].reset();
    }
    ForgetFiles();
}

void CPlaybackEvent::UseDevice(const CHandle<CDevice>& device)
{
    // Registration follows m_device: the old device is left before the handle changes. An empty
    // handle is allowed and just ends the observation.
    if (m_device.GetLink())
        UnregisterWith(m_device.GetLink());
    m_device = device;
    if (m_device.GetLink())
        RegisterWith(m_device.GetLink());
}

void CPlaybackEvent::ForgetFiles()
{
    // The map goes first because it holds the same pointers. Deleting happens through m_files
    // alone, since one event on several channels stands in several lists.
    m_mapChannelFiles.clear();
    for (CDVREventFile* f : m_files)
        delete f;
    m_files.clear();
}

// Runs one query to its end and appends to the results already held. True means the query could be
// opened, even when it brought no file; page holds just the files added by this call.
bool CPlaybackEvent::FindEventFilesOnce(CPlaybackFile::FileList& page, size_t& skipped,
                                        const ORBNET_SEARCH_EVENT_PARAM& cond, const CHandle<CDevice>& device,
                                        int32_t begin)
{
    page.clear();
    skipped = 0;
    const int handle = ORBNET_FindFileByEvent(device->GetUserID(), &cond);
    if (handle == -1) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_ORBNET, ORBNET_GetLastError());
        return false;
    }
    const int start = device->GetChannelStartNo();
    for (;;) {
        ORBNET_SEARCH_EVENT_RET ret{};
        const int status = ORBNET_FindNextEvent(handle, &ret);
        if (status == ORBNET_ISFINDING) {
            // The device is still searching; wait briefly instead of spinning.
            Kivo_Sleep(10);
            continue;
        }
        if (status != ORBNET_FILE_SUCCESS) {
            ORBNET_FindClose_V30(handle);
            return true;
        }
        int32_t from = FromOrbTime(ret.struStartTime);
        const int32_t to = FromOrbTime(ret.struEndTime);
        // An event that began before the range is cut to it. With begin 1000, 900 to 1200 becomes
        // 1000 to 1200, while 900 to 1000 lies outside and is dropped.
        if (from < begin) {
            if (to <= begin)
                continue;
            ++skipped;
            from = begin;
        }
        // An event without duration gives nothing to play, but it still took a place in the page
        // and so counts towards the page limit.
        if (from == to) {
            ++skipped;
            continue;
        }
        auto* file = new CDVREventFile(from, to);
        m_files.push_back(file);
        page.push_back(file);
        // The flags count from the device's first channel: with a start number of 33, index 2 is
        // channel 35. A channel gets a map entry only with its first file, which CheckIndexes and
        // SetPlayChannels rely on.
        for (int i = 0; i < 64; ++i)
            if (ret.byChan[i] == 1)
                m_mapChannelFiles[i + start].push_back(file);
    }
}

// Repeats the query until a page comes back short. True if at least one query succeeded, so a
// failure on a later page keeps the files found before it.
bool CPlaybackEvent::SearchPages(ORBNET_SEARCH_EVENT_PARAM& cond, const CHandle<CDevice>& device, int32_t begin)
{
    ForgetFiles();
    m_files.reserve(128);
    bool any = false;
    for (;;) {
        CPlaybackFile::FileList page;
        size_t skipped = 0;
        if (!FindEventFilesOnce(page, skipped, cond, device, begin))
            break;
        any = true;
        // With 3990 files and 10 skipped the page counts as full; with 3990 and 5 it is the last.
        // The test for an empty page also makes sure that m_files.back() exists below.
        if (page.empty() || page.size() + skipped < kEventPageLimit)
            break;
        // The next page begins where the last file found ends. begin stays the same, so cutting
        // still follows the range first asked for.
        cond.struStartTime = ToOrbTime(m_files.back()->GetEndTime());
    }
    return any;
}

bool CPlaybackEvent::FindEventFiles(const CHandle<CChannel>& channel, int32_t begin, int32_t end)
{
    try {
        if (channel->GetChannelData().ChannelType == CChannel::CHANNEL_ZERO)
            return false;
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        // A search deletes the current files while the players may still be reading them, so
        // playback has to be stopped first.
        if (m_bStarted)
            return Fail(0);
        if (!channel->IsEnabled())
            return Fail(19);
        CHandle<CDevice> device = CSingleton<CDeviceMgr>::Instance()->FindDevice(channel->GetHostDeviceData().LSH);
        UseDevice(device);
        if (device.IsEmpty() || !device->IsLogin())
            return Fail(19);
        ORBNET_SEARCH_EVENT_PARAM cond{};
        cond.wMajorType = 0;
        cond.wMinorType = 0xFFFF;
        cond.struStartTime = ToOrbTime(begin);
        cond.struEndTime = ToOrbTime(end);
        // Turns the channel number into an index from zero, the reverse of the sum in
        // FindEventFilesOnce: channel 35 with start number 33 sets byValue[2].
        const int flag = channel->GetChannelData().ChannelNo - device->GetChannelStartNo();
        if (flag >= 0 && flag < static_cast<int>(sizeof cond.byValue))
            cond.byValue[flag] = 1;
        // The handle throws once its device or channel is deleted; the catch below turns that into
        // the same error as an offline device.
        return SearchPages(cond, device, begin);
    } catch (const CHandleException& e) {
        CORVANE_LOG(LOG_LEVEL_INF, "[qz][FindEventFiles]设备已经被删除，忽略异常[%s]", e.what());
        return Fail(19);
    }
}

bool CPlaybackEvent::FindEventFiles(const CHandle<CAlarmIn>& alarmIn, int32_t begin, int32_t end)
{
    try {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        if (m_bStarted)
            return Fail(0);
        CHandle<CDevice> device = CSingleton<CDeviceMgr>::Instance()->FindDevice(alarmIn->GetHostDeviceData().LSH);
        UseDevice(device);
        if (device.IsEmpty() || !device->IsLogin())
            return Fail(21);
        ORBNET_SEARCH_EVENT_PARAM cond{};
        cond.wMajorType = 1;
        cond.wMinorType = 0xFFFF;
        cond.struStartTime = ToOrbTime(begin);
        cond.struEndTime = ToOrbTime(end);
        // An alarm input is marked by its own number, without the channel start number. The files
        // found are still listed by the channels that recorded them.
        const unsigned int number = alarmIn->GetNumber();
        if (number < sizeof cond.byValue)
            cond.byValue[number] = 1;
        return SearchPages(cond, device, begin);
    } catch (const CHandleException& e) {
        Kivo_OutputDebug(" ************** FindEventFiles AlarmIn已经被删除，忽略异常 ************** \n");
        CORVANE_LOG(LOG_LEVEL_INF, "[qz][FindEventFiles]设备已经被删除，忽略异常[%s]", e.what());
        return Fail(21);
    }
}

bool CPlaybackEvent::Clear()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_bStarted)
        return Fail(0);
    // The empty handle ends the observation of the device, so its later changes no longer reach
    // this object.
    UseDevice(CHandle<CDevice>());
    ForgetFiles();
    m_channels.clear();
    m_windows.clear();
    m_strGroupName.clear();
    return true;
}

bool CPlaybackEvent::CheckIndexes(const std::vector<int>& channels)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // True if the last search found files for every channel given; an empty request is true as
    // well.
    for (int c : channels)
        if (m_mapChannelFiles.find(c) == m_mapChannelFiles.end())
            return false;
    return true;
}

void CPlaybackEvent::StopStarted()
{
    // The thread is ended before m_mutex is taken. Run needs that mutex in each round, so waiting
    // for it with the lock held could block both sides.
    EndThread();
    m_bStarted = false;
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (size_t i = 0; i < Assigned(); ++i)
        m_players[i]->StopPlayback(false);
    m_bPause = false;
}

// Asks the device for its present channels. userID is set even when the number isn't found, data
// only on a match. A deleted device throws, which the callers catch.
bool CPlaybackEvent::ChannelOfDevice(int number, tagChannelData& data, int32_t& userID)
{
    std::vector<CHandle<CChannel>> channels;
    m_device->GetAllChannels(channels);
    userID = m_device->GetUserID();
    for (const CHandle<CChannel>& c : channels) {
        if (c.IsEmpty())
            continue;
        const tagChannelData d = c->GetChannelData();
        if (d.ChannelNo == number) {
            data = d;
            return true;
        }
    }
    return false;
}

void CPlaybackEvent::GiveParams(size_t slot, const tagChannelData& channel, int32_t userID, const std::string& group,
                                const std::string& cameraName)
{
    // No camera of a group stands behind an event slot: its clips and
    // snapshots are filed under the channel, as its downloads are.
    auto* param = new CStreamPlayerParam(m_windows[slot], userID, static_cast<uint32_t>(channel.ChannelNo),
                                         channel.LSH, 0xFFFFFFFFu, group, cameraName);
    // The player owns param once SetParams accepts it; a refused one is still ours to delete.
    // m_windows must already hold the window of this slot.
    if (!m_players[slot]->SetParams(param))
        delete param;
    m_players[slot]->SetPlaybackFiles(FilesOf(channel.ChannelNo));
}

const CPlaybackFile::FileList& CPlaybackEvent::FilesOf(int channel) const
{
    static const CPlaybackFile::FileList none;
    // find instead of operator[], which would add an empty entry and make the channel look as if
    // it had files. The reference holds until the next ForgetFiles.
    const auto it = m_mapChannelFiles.find(channel);
    return it == m_mapChannelFiles.end() ? none : it->second;
}

bool CPlaybackEvent::SetPlayChannels(const std::vector<int>& channels, const std::vector<void*>& windows,
                                     const std::vector<std::string>& cameraNames, const std::string& groupName)
{
    {
        // All checks come first, so a refused call leaves the running playback as it was. The lock
        // ends with this block because StopStarted must not be entered with it held.
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        bool ok = !m_device.IsEmpty() && channels.size() == windows.size() &&
                  channels.size() == cameraNames.size() && channels.size() <= SlotCount;
        try {
            ok = ok && m_device->IsLogin();
        } catch (const CHandleException&) {
            ok = false;
        }
        for (size_t i = 0; ok && i < channels.size(); ++i)
            ok = m_mapChannelFiles.find(channels[i]) != m_mapChannelFiles.end();
        if (!ok)
            return Fail(0);
    }
    if (m_bStarted)
        StopStarted();
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_channels = channels;
    m_windows = windows;
    m_strGroupName = groupName;
    try {
        for (size_t i = 0; i < Assigned(); ++i) {
            tagChannelData data;
            int32_t userID = -1;
            // A channel the device no longer reports is passed over, and the remaining slots are
            // still set up.
            if (!ChannelOfDevice(m_channels[i], data, userID))
                continue;
            // Player and downloader are stopped before their parameters are exchanged.
            m_players[i]->StopPlayback(false);
            m_downloaders[i]->StopDownload(false);
            GiveParams(i, data, userID, groupName, cameraNames[i]);
            auto* dl = new CStreamDownloaderParam;
            dl->m_mapUserID[1] = userID;
            dl->m_mapChannelNo[1] = static_cast<uint32_t>(data.ChannelNo);
            dl->m_uStreamLSH = 0xFFFFFFFFu;
            dl->m_uChannelLSH = data.LSH;
            dl->m_strGroupName = groupName;
            dl->m_strCameraName = cameraNames[i];
            // Same ownership rule as for the player's parameters: a refused object is deleted
            // here.
            if (!m_downloaders[i]->SetParams(dl))
                delete dl;
        }
    } catch (const CHandleException&) {
        return false;
    }
    return true;
}

bool CPlaybackEvent::SwitchChannel(uint32_t slot, int channel, const std::string& cameraName)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (Assigned() == 0 || slot >= Assigned())
        return Fail(0);
    tagChannelData data;
    int32_t userID = -1;
    try {
        if (!ChannelOfDevice(channel, data, userID))
            return Fail(0);
    } catch (const CHandleException&) {
        return false;
    }
    // A channel without events of the last search gets an empty list.
    const int speed = m_players[slot]->GetSpeed();
    m_channels[slot] = channel;
    m_players[slot]->StopPlayback(false);
    m_downloaders[slot]->StopDownload(false);
    GiveParams(slot, data, userID, std::string(), cameraName);
    if (m_bStarted) {
        // The new channel has to join the others: m becomes the earliest begin of their current
        // files and t their lowest clock. With files from 1000 and 1600 and clocks 1010 and 1605,
        // m is 1000 and t is 1010.
        int32_t m = INT32_MAX;
        int32_t t = INT32_MAX;
        for (size_t i = 0; i < Assigned(); ++i) {
            if (i == slot)
                continue;
            if (CPlaybackFile* f = m_players[i]->GetCurPlayFile())
                m = std::min(m, f->GetBegTime());
            const int32_t osd = m_players[i]->GetOSDTime();
            if (osd != -1)
                t = std::min(t, osd);
        }
        // Looks for the file that begins exactly at m, as an event recorded on several channels
        // does. Without one the slot keeps its new channel but doesn't start.
        const CPlaybackFile::FileList& list = FilesOf(channel);
        size_t index = list.size();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->GetBegTime() == m) {
                index = i;
                break;
            }
        if (index == list.size())
            return Fail(6);
        if (t == INT32_MAX)
            return Fail(8);
        if (m_players[slot]->StartPlayback(static_cast<uint32_t>(index), t)) {
            // The player takes over the common state: it waits if the group is paused, otherwise
            // it gets the former speed.
            if (m_bPause)
                m_players[slot]->Pause(true);
            else if (speed != 0)
                m_players[slot]->SetSpeedTo(speed);
        } else {
            SetLastErrorCode(m_players[slot]->GetLastErrorCode());
        }
    }
    auto* dl = new CStreamDownloaderParam;
    dl->m_mapUserID[1] = userID;
    dl->m_mapChannelNo[1] = static_cast<uint32_t>(data.ChannelNo);
    dl->m_uStreamLSH = 0xFFFFFFFFu;
    dl->m_uChannelLSH = data.LSH;
    dl->m_strCameraName = cameraName;
    if (!m_downloaders[slot]->SetParams(dl))
        delete dl;
    return true;
}

bool CPlaybackEvent::StartPlayback(int32_t time)
{
    // Without channels nothing can start. An error is set only if the device is missing or
    // offline.
    if (Assigned() == 0) {
        bool online = false;
        try {
            online = !m_device.IsEmpty() && m_device->IsLogin();
        } catch (const CHandleException&) {
            online = false;
        }
        if (!online)
            Fail(0);
        return false;
    }
    bool any = false;
    // One player that starts is enough. If others fail, the error of the last one that did remains
    // readable.
    for (size_t i = 0; i < Assigned(); ++i) {
        if (m_players[i]->StartPlayback(time))
            any = true;
        else
            SetLastErrorCode(m_players[i]->GetLastErrorCode());
    }
    m_bPause = false;
    if (any) {
        // A call during playback restarts the players but keeps the running thread.
        if (!m_bStarted) {
            m_bStarted = true;
            BeginThread();
        }
        return true;
    }
    if (m_bStarted)
        StopStarted();
    return false;
}

void CPlaybackEvent::StopPlayback()
{
    if (m_bStarted)
        StopStarted();
}

bool CPlaybackEvent::SetPlaybackTime(int32_t time)
{
    // The players' answers are not looked at: the call returns true in any case and lifts the
    // pause for the group.
    for (size_t i = 0; i < Assigned(); ++i)
        m_players[i]->SetPlaybackTime(time);
    m_bPause = false;
    return true;
}

bool CPlaybackEvent::Pause(bool pause)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_bStarted)
        return Fail(0);
    for (size_t i = 0; i < Assigned(); ++i)
        m_players[i]->Pause(pause);
    // Run reads this flag and stays idle while it is set. Otherwise its next round would resume
    // the players just paused.
    m_bPause = pause;
    return true;
}

bool CPlaybackEvent::Frame()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_bStarted)
        return Fail(0);
    for (size_t i = 0; i < Assigned(); ++i)
        m_players[i]->Frame();
    // Stepping a frame leaves the group paused, so Run must not set the players going again.
    m_bPause = true;
    return true;
}

bool CPlaybackEvent::Fast()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_bStarted)
        return Fail(0);
    // A player that refuses leaves an error, but the others still go faster and the call returns
    // true.
    for (size_t i = 0; i < Assigned(); ++i)
        if (!m_players[i]->Fast())
            Fail(0);
    return true;
}

bool CPlaybackEvent::Slow()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_bStarted)
        return Fail(0);
    for (size_t i = 0; i < Assigned(); ++i)
        if (!m_players[i]->Slow())
            return Fail(0);
    return true;
}

bool CPlaybackEvent::SetSpeedTo(int level)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // A 0 from a player that already runs at the wanted level is no failure, hence the second
    // test. This works before playback is started, too.
    for (size_t i = 0; i < Assigned(); ++i)
        if (m_players[i]->SetSpeedTo(level) == 0 && m_players[i]->GetSpeed() != level)
            Fail(0);
    return true;
}

bool CPlaybackEvent::Normal()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_bStarted)
        return false;
    for (size_t i = 0; i < Assigned(); ++i)
        m_players[i]->Normal();
    // Normal also ends a pause, which lets Run take up the synchronisation again.
    m_bPause = false;
    return true;
}

// The lowest clock of the players stands for the group; those without one answer -1 and are left
// out. Clocks of -1, 1010 and 1007 give 1007, and -1 comes back only if none has a time.
int32_t CPlaybackEvent::GetOSDTime()
{
    int32_t t = -1;
    for (size_t i = 0; i < Assigned(); ++i) {
        const int32_t osd = m_players[i]->GetOSDTime();
        if (osd != -1 && (t == -1 || osd < t))
            t = osd;
    }
    return t;
}

// INT32_MAX means that no player has a current file.
int32_t CPlaybackEvent::GetCurFileBegTime()
{
    int32_t m = INT32_MAX;
    for (size_t i = 0; i < Assigned(); ++i)
        if (CPlaybackFile* f = m_players[i]->GetCurPlayFile())
            m = std::min(m, f->GetBegTime());
    return m;
}

bool CPlaybackEvent::Snapshot(uint32_t slot)
{
    if (slot >= Assigned())
        return false;
    if (m_players[slot]->Snapshot())
        return true;
    SetLastErrorCode(m_players[slot]->GetLastErrorCode());
    return false;
}

bool CPlaybackEvent::StartClips(uint32_t slot)
{
    if (slot >= Assigned())
        return Fail(0);
    if (m_players[slot]->StartClips())
        return true;
    SetLastErrorCode(m_players[slot]->GetLastErrorCode());
    return false;
}

void CPlaybackEvent::StopClips(uint32_t slot)
{
    // Checked against SlotCount, not Assigned(), so a clip can be stopped even in a slot that no
    // longer has a channel.
    if (slot < SlotCount)
        m_players[slot]->StopClips();
}

bool CPlaybackEvent::IsClips(uint32_t slot)
{
    return slot < SlotCount && m_players[slot]->Decoder().IsClipping();
}

std::string CPlaybackEvent::GetLastSnapshotPath(uint32_t slot)
{
    return slot < SlotCount ? std::string(m_players[slot]->GetLastSnapshot().FilePath) : std::string();
}

std::string CPlaybackEvent::GetLastClipsPath(uint32_t slot)
{
    return slot < SlotCount ? std::string(m_players[slot]->GetLastClip().FilePath) : std::string();
}

CStreamPlayer* CPlaybackEvent::GetStreamPlayer(uint32_t slot)
{
    return slot < SlotCount ? m_players[slot].get() : nullptr;
}

CStreamDownloader* CPlaybackEvent::GetStreamDownloader(uint32_t slot)
{
    // Stricter than GetStreamPlayer: only slots with a channel give out their downloader.
    return slot < Assigned() ? m_downloaders[slot].get() : nullptr;
}

bool CPlaybackEvent::IsDownload()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (size_t i = 0; i < Assigned(); ++i)
        if (m_downloaders[i]->IsDownloading())
            return true;
    return false;
}

void CPlaybackEvent::StopDownload()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // IsDownload locks m_mutex again on the same thread, so the mutex must allow repeated locking
    // by its holder.
    if (!IsDownload())
        return;
    for (size_t i = 0; i < Assigned(); ++i)
        m_downloaders[i]->StopDownload(false);
}

void CPlaybackEvent::Disable()
{
    // The thread ends first, so Run can't pause or resume players while they are being disabled.
    EndThread();
    m_bStarted = false;
    for (size_t i = 0; i < Assigned() && i < SlotCount; ++i) {
        if (m_players[i])
            m_players[i]->Disable();
        if (m_downloaders[i])
            m_downloaders[i]->Disable();
    }
}

void CPlaybackEvent::Update()
{
    if (m_device.IsEmpty()) {
        Disable();
        return;
    }
    try {
        // Only logging out and logged out matter here; other states leave playback alone. A device
        // that is already deleted throws and is treated like a logout.
        const int state = m_device->GetState();
        if (state == CObservableDevice::StateLoggingOut || state == CObservableDevice::StateLoggedOut)
            Disable();
    } catch (const CHandleException&) {
        Disable();
    }
}

// One round of synchronisation; true asks for another round. The mutex is released before each
// sleep so that the control methods don't have to wait for it.
bool CPlaybackEvent::Run()
{
    m_mutex.Lock();
    if (m_bPause) {
        m_mutex.Unlock();
        Kivo_Sleep(PausedIntervalMs);
        return true;
    }
    // -1 marks a slot without a current file; m is the earliest begin among the others.
    std::vector<int32_t> begins(Assigned(), -1);
    int32_t m = INT32_MAX;
    for (size_t i = 0; i < Assigned(); ++i)
        if (CPlaybackFile* f = m_players[i]->GetCurPlayFile()) {
            begins[i] = f->GetBegTime();
            m = std::min(m, begins[i]);
        }
    // No player has a file left, so playback has come to its end. The thread clears the state
    // itself and finishes by returning false.
    if (m == INT32_MAX) {
        m_bStarted = false;
        m_bPause = false;
        m_mutex.Unlock();
        return false;
    }
    std::vector<int32_t> osd(Assigned(), -1);
    int32_t c = -1;
    // Clocks are compared only among players on the earliest file; c is the lowest of them.
    for (size_t i = 0; i < Assigned(); ++i)
        if (begins[i] == m) {
            osd[i] = m_players[i]->GetOSDTime();
            if (osd[i] != -1 && (c == -1 || osd[i] < c))
                c = osd[i];
        }
    for (size_t i = 0; i < Assigned(); ++i) {
        if (begins[i] == -1)
            continue;
        if (begins[i] > m) {
            // This player is already at a later event and waits until the others get there. With
            // begins 1000, 1000 and 1600, the third one is held.
            m_players[i]->Pause(true);
        } else if (osd[i] == -1 || c == -1 || osd[i] <= c) {
            // The slowest player has to run, and so does one without a clock, which might never
            // get a time if it were held.
            m_players[i]->Pause(false);
        } else if (static_cast<int64_t>(osd[i]) - c >= 3) {
            // With clocks 1010 and 1014 the second player is 4 seconds ahead and is paused. A lead
            // of 1 or 2 seconds changes nothing, which keeps players from switching back and forth
            // each round. The difference is taken in 64 bits so that it can't overflow.
            m_players[i]->Pause(true);
        }
    }
    m_mutex.Unlock();
    Kivo_Sleep(SyncIntervalMs);
    return true;
}

bool CPlaybackEvent::InitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CPlaybackEvent::InitInstance]开始线程");
    return true;
}

void CPlaybackEvent::ExitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CPlaybackEvent::ExitInstance]结束线程");
}

} // namespace Corvane
