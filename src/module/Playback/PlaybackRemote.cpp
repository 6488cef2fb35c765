/*
 * Ties one camera's searches, playback and downloads together around lists of found recordings. A
 * record search queries the device and then, if one is linked, the NVR; it stores both lists plus
 * a merged one, and playback and download refuse to start until such a list holds files. Player,
 * downloader and camera all report through one callback, which works out the sender and passes
 * player and downloader states on under this object's own numbering. The search mutex guards the
 * file lists and search conditions, while the tag mutex covers the tag and motion searches.
 * Failures return false, null or -1, mostly with an error code copied from the helper that failed.
 */
#include "module/Playback/PlaybackRemote.h"

#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/InfoMgr/NVRMgr/NVR.h"
#include "module/Log/LogService.h"
#include "module/Playback/NVRLink.h"
#include "platform/orbnet/OrbNet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace Corvane {

namespace {

// The length is capped at the field's width, so a fixed-size field filled to its last byte without
// a terminator is still read correctly.
std::string FieldText(const char* field, size_t width)
{
    return std::string(field, strnlen(field, width));
}

// The sort is stable, so files with the same begin time keep the order in which they were put
// together.
void SortByBegin(CPlaybackFile::FileList& files)
{
    std::stable_sort(files.begin(), files.end(), BegTimeLessFunctor());
}

// Device files followed by NVR files, sorted when both sides hold files.
CPlaybackFile::FileList Merge(const CPlaybackFile::FileList& device, const CPlaybackFile::FileList& nvr)
{
    CPlaybackFile::FileList out = device;
    out.insert(out.end(), nvr.begin(), nvr.end());
    // With one side empty the other keeps the order its search gave it. When both hold files, the
    // stable sort leaves a device file ahead of an NVR file that begins at the same second.
    if (!device.empty() && !nvr.empty())
        std::stable_sort(out.begin(), out.end(), BegTimeLessFunctor());
    return out;
}

// The thread id itself is stored in the pointer value. Observers may convert it back to a number
// but must not dereference it.
void* ThreadData()
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(Kivo_Thread_GetSelfId()));
}

// Adds a half and truncates, so 2.5 becomes 3. This suits the non-negative shares of file sizes
// passed in here.
uint64_t Round(double x)
{
    return static_cast<uint64_t>(x + 0.5);
}

} // namespace

namespace details {

// Walks the files once, with s marking how far the span is already counted. Both ends of a file
// are inclusive, hence the + 1 in its length. For a file of 1000 bytes covering 100 to 199 and a
// span of 100 to 149, 50 of 100 seconds fall inside and 500 bytes are added. The files must be
// ascending, because the loop stops at the first one that reaches or passes the end.
uint64_t CalculateTotalSize(const CPlaybackFile::FileList& files, int32_t begin, int32_t end)
{
    int64_t s = begin;
    uint64_t sum = 0;
    for (const CPlaybackFile* f : files) {
        const int64_t b = f->GetBegTime(), e = f->GetEndTime();
        const double z = f->GetSize();
        const double len = static_cast<double>(e - b + 1);
        if (b >= s) {
            if (b >= end)
                break;
            if (e >= end) {
                sum += Round(z * static_cast<double>(end - b + 1) / len);
                break;
            }
            sum += f->GetSize();
            // Moving the mark to this file's end keeps a later, overlapping file from being
            // counted in full again. A file that ends at or before the mark adds nothing.
            s = e;
        } else if (s < e) {
            if (e >= end) {
                sum += Round(z * static_cast<double>(end - s + 1) / len);
                break;
            }
            // The file starts before the mark, so just its tail counts. With the mark at 50 and a
            // 1000-byte file covering 0 to 99, 50 of 100 seconds remain and 500 bytes are added.
            sum += Round(z * static_cast<double>(e - s + 1) / len);
            s = e;
        }
    }
    return sum;
}

} // namespace details

// Registers this object with both helpers, so that their state changes arrive in Update.
CPlaybackRemote::CPlaybackRemote() : m_player(true)
{
    RegisterWith(&m_player);
    RegisterWith(&m_downloader);
}

// Disable runs while the registrations still stand, so observers can still receive
// StateFilesCleared from here. The registrations are then removed before the player and downloader
// members are destroyed.
CPlaybackRemote::~CPlaybackRemote()
{
    Disable();
    if (!m_camera.IsEmpty())
        UnregisterWith(m_camera.GetLink());
    m_camera = CHandle<CStream>();
    UnregisterWith(&m_downloader);
    UnregisterWith(&m_player);
}

// The state is cast unchecked, so callers must pass a number that is already in this class's
// numbering.
void CPlaybackRemote::Notify(int state, uint32_t value)
{
    NotifyObservers(static_cast<StateType>(state), value, ThreadData());
}

// Asks just whether the stream and its channel still exist, not whether the channel is enabled.
// Record search and playback rely on this weaker test, so recordings on the NVR stay reachable
// while the device is disabled. A handle exception counts as not usable.
bool CPlaybackRemote::Usable(const CHandle<CStream>& stream) const
{
    try {
        return !stream.IsEmpty() && !stream->GetChannel().IsEmpty();
    } catch (const CHandleException&) {
        return false;
    }
}

void CPlaybackRemote::SetStream(const CHandle<CStream>& stream)
{
    // Setting the same stream again changes nothing, so its found files and any running playback
    // survive.
    if (stream == m_camera)
        return;
    // Player, downloader and record lists belong to the old camera, so they are reset before the
    // handle is exchanged.
    Disable();
    if (m_camera.GetLink())
        UnregisterWith(m_camera.GetLink());
    m_camera = CHandle<CStream>();
    bool adopt = false;
    try {
        // A missing stream or one on a CHANNEL_ZERO channel is not adopted. The old camera is
        // already gone by then, so the object is left without one.
        adopt = Usable(stream) && stream->GetChannel()->GetChannelData().ChannelType != CChannel::CHANNEL_ZERO;
    } catch (const CHandleException&) {
        adopt = false;
    }
    if (!adopt)
        return;
    m_camera = stream;
    RegisterWith(m_camera.GetLink());
}

// Resets both helpers and forgets the record lists. The notice goes out only if device or NVR
// files were held, so a second call in a row sends none.
void CPlaybackRemote::Disable()
{
    bool cleared = false;
    {
        std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
        m_player.Disable();
        m_downloader.Disable();
        m_iNVRUserID = -1;
        m_iNVRChannel = -1;
        if (!m_deviceFiles.empty() || !m_nvrFiles.empty()) {
            m_deviceFiles.clear();
            m_nvrFiles.clear();
            m_allFiles.clear();
            cleared = true;
        }
    }
    // Sent after the locked block has ended, so observers of this notice do not run under the
    // search mutex taken here.
    if (cleared)
        Notify(StateFilesCleared);
}

// Stricter than Usable: the channel must also be enabled. Tag and motion searches need this
// because they go through the device's own login.
bool CPlaybackRemote::IsEnable() const
{
    try {
        return Usable(m_camera) && m_camera->GetChannel()->IsEnabled();
    } catch (const CHandleException&) {
        return false;
    }
}

// False has several forms. Without an NVR or a login the user id stays -1, and a failed
// configuration read resets it to -1. If the configuration was read but does not list the camera,
// the user id is valid and only the channel is -1. Handle exceptions pass through, so callers need
// a try block around the call or further up.
bool CPlaybackRemote::GetNVRInfo(int32_t& nvrUserID, int32_t& nvrChannel, bool& pcNvr, const CHandle<CStream>& stream)
{
    nvrUserID = -1;
    nvrChannel = -1;
    pcNvr = false;
    CHandle<CChannel> channel = stream->GetChannel();
    CHandle<CNVR> nvr = channel->GetNVR();
    if (nvr.IsEmpty())
        return false;
    const int login = nvr->GetUserID();
    if (login < 0)
        return false;
    nvrUserID = login;
    pcNvr = nvr->GetDeviceParamFlag();

    std::vector<uint8_t> record(NVRIpChannelRecordSize, 0);
    uint32_t returned = 0;
    if (!ORBNET_GetDVRConfig(login, NVRIpChannelCommand, 0, record.data(), static_cast<uint32_t>(record.size()),
                             &returned)) {
        nvrUserID = -1;
        return false;
    }
    const tagDeviceData device = channel->GetHostDeviceData();
    // The camera is looked up in the NVR's configuration by the device's port, address and
    // identifier together with its channel number on that device.
    NVRCameraRef cam;
    cam.uPort = device.Port;
    cam.strAddress = FieldText(device.Address, sizeof device.Address);
    cam.strIdentifier = FieldText(device.Identifier, sizeof device.Identifier);
    cam.uChannel = static_cast<uint8_t>(channel->GetChannelData().ChannelNo);
    const int32_t found = FindNVRChannel(record.data(), record.size(), cam);
    if (found < 0)
        return false;
    nvrChannel = found;
    return true;
}

// Holds the search mutex throughout, so the lists cannot be read half filled. A device failure
// ends the search with no files, whereas an NVR failure still delivers what was found and returns
// false. Callers may therefore get false together with a non-empty list.
bool CPlaybackRemote::FindRocordFiles(FileList& files, int32_t begin, int32_t end, int recordType,
                                      LockedType::Type locked, const std::string& cardNumber)
{
    std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
    files.clear();
    // The lists are not replaced while the player or downloader is working.
    if (m_player.IsPlayback() || m_downloader.IsDownloading())
        return Fail(0);
    if (!Usable(m_camera))
        return Fail(2);
    m_deviceFiles.clear();
    m_nvrFiles.clear();
    bool ok = true;
    bool enabled = false;
    CHandle<CChannel> channel;
    int channelNo = 0;
    tagDeviceData device;
    try {
        channel = m_camera->GetChannel();
        enabled = channel->IsEnabled();
        channelNo = channel->GetChannelData().ChannelNo;
        device = channel->GetHostDeviceData();
        // A disabled device is skipped rather than treated as an error, since the NVR may still
        // hold its recordings.
        if (enabled) {
            std::map<int, tagORBNET_SINGLE_NET_DISK_INFO> disks;
            for (const auto& d : channel->GetHostDeviceNetDiskInfo())
                disks[static_cast<int>(d.first)] = d.second;
            if (!m_deviceFind.FindRocordFiles(m_deviceFiles, channel->GetHostDeviceUserID(), channelNo, disks, false,
                                              begin, end, recordType, locked, cardNumber)) {
                SetLastErrorCode(m_deviceFind.GetLastErrorCode());
                m_deviceFind.Clear();
                m_deviceFiles.clear();
                return false;
            }
        }
    } catch (const CHandleException&) {
        m_deviceFiles.clear();
        return Fail(3);
    }

    try {
        int32_t nvrUser = -1, nvrChannel = -1;
        bool pcNvr = false;
        const bool linked = GetNVRInfo(nvrUser, nvrChannel, pcNvr, m_camera);
        m_iNVRUserID = nvrUser;
        m_iNVRChannel = nvrChannel;
        m_bPcNvr = pcNvr;
        if (linked) {
            const std::map<int, tagORBNET_SINGLE_NET_DISK_INFO> none;
            if (pcNvr) {
                // This kind of NVR is searched twice: by the NVR's own channel number, then by the
                // device's channel number and identity. If the second search fails, the first
                // result is kept and the method returns false.
                FileList first;
                if (!m_nvrFind.FindRocordFiles(first, nvrUser, nvrChannel, none, true, begin, end, recordType, locked,
                                               cardNumber)) {
                    SetLastErrorCode(m_nvrFind.GetLastErrorCode());
                    m_nvrFiles = first;
                    ok = false;
                } else {
                    FileList second;
                    if (m_pcNvrFind.FindRocordFiles(second, nvrUser, channelNo, begin, end, recordType, locked,
                                                    cardNumber, device)) {
                        // The second result goes in front, so after the stable sort its files
                        // precede those of the first search that begin at the same time.
                        m_nvrFiles = second;
                        m_nvrFiles.insert(m_nvrFiles.end(), first.begin(), first.end());
                        if (!first.empty() && !second.empty())
                            SortByBegin(m_nvrFiles);
                    } else {
                        m_nvrFiles = first;
                        SetLastErrorCode(m_pcNvrFind.GetLastErrorCode());
                        ok = false;
                    }
                }
            } else if (!m_nvrFind.FindRocordFiles(m_nvrFiles, nvrUser, nvrChannel, none, true, begin, end,
                                                  recordType, locked, cardNumber)) {
                SetLastErrorCode(m_nvrFind.GetLastErrorCode());
                m_nvrFiles.clear();
                m_nvrFind.Clear();
                ok = false;
            }
        } else if (m_iNVRUserID == -1 && !enabled) {
            return Fail(2);
        }
    } catch (const CHandleException&) {
        m_nvrFiles.clear();
        return Fail(4);
    }

    // Reached after an NVR search failure too, so the partial result and its conditions are
    // remembered. Returns further up leave the previously stored conditions in place.
    files = Merge(m_deviceFiles, m_nvrFiles);
    m_allFiles = files;
    m_iBegin = begin;
    m_iEnd = end;
    m_iRecordType = recordType;
    m_eLocked = locked;
    m_strCardNumber = cardNumber;
    return ok;
}

// Reads the values under one lock so that they all come from the same search.
void CPlaybackRemote::GetFindRecordCondition(int32_t& begin, int32_t& end, int& recordType, LockedType::Type& locked,
                                             std::string& cardNumber) const
{
    std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
    begin = m_iBegin;
    end = m_iEnd;
    recordType = m_iRecordType;
    locked = m_eLocked;
    cardNumber = m_strCardNumber;
}

// Asks the device only, never the NVR. It takes the tag mutex instead of the search mutex, so it
// need not wait for a long record search.
bool CPlaybackRemote::FindLabelFiles(FileList& files, int32_t begin, int32_t end, const std::string& name)
{
    std::lock_guard<Kivo_Mutex> lock(m_tagMutex);
    if (!IsEnable())
        return Fail(2);
    try {
        CHandle<CChannel> channel = m_camera->GetChannel();
        if (m_labelFind.FindLabelFiles(files, channel->GetHostDeviceUserID(), channel->GetChannelData().ChannelNo,
                                       begin, end, name))
            return true;
        files.clear();
        m_labelFind.Clear();
        SetLastErrorCode(m_labelFind.Error().GetLastErrorCode());
        return false;
    } catch (const CHandleException&) {
        return Fail(3);
    }
}

CDVRLabelFile* CPlaybackRemote::InsertLabelFile(const std::string& name)
{
    std::lock_guard<Kivo_Mutex> lock(m_tagMutex);
    if (!IsEnable()) {
        Fail(2);
        return nullptr;
    }
    // The new tag is placed at the player's current picture time. A time of -1 means there is no
    // position to tag, which fails with code 24.
    const int32_t osd = m_player.GetOSDTime();
    if (osd == -1) {
        Fail(24);
        return nullptr;
    }
    try {
        CDVRLabelFile* tag = m_labelFind.InsertLabelFile(m_camera->GetChannel()->GetHostDeviceUserID(), osd,
                                                         m_player.Stream().GetHandle(), name);
        if (!tag)
            SetLastErrorCode(m_labelFind.Error().GetLastErrorCode());
        return tag;
    } catch (const CHandleException&) {
        Fail(2);
        return nullptr;
    }
}

bool CPlaybackRemote::ModifyLabelFile(const std::string& name, int32_t time)
{
    std::lock_guard<Kivo_Mutex> lock(m_tagMutex);
    if (!IsEnable())
        return Fail(2);
    try {
        if (m_labelFind.ModifyLabelFile(m_camera->GetChannel()->GetHostDeviceUserID(), name, time))
            return true;
    } catch (const CHandleException&) {
        return Fail(2);
    }
    // Reached only when the finder itself returned false, so its error code is the one to report.
    // An exception has already left with code 2.
    SetLastErrorCode(m_labelFind.Error().GetLastErrorCode());
    return false;
}

bool CPlaybackRemote::DeleteLabelFiles(int32_t time)
{
    std::lock_guard<Kivo_Mutex> lock(m_tagMutex);
    if (!IsEnable())
        return Fail(2);
    try {
        if (m_labelFind.DeleteLabelFiles(m_camera->GetChannel()->GetHostDeviceUserID(), time))
            return true;
    } catch (const CHandleException&) {
        return Fail(2);
    }
    SetLastErrorCode(m_labelFind.Error().GetLastErrorCode());
    return false;
}

bool CPlaybackRemote::FindSmartFiles(
    FileList& files, int32_t begin, int32_t end,
    const uint8_t (&mask)[CRemoteFindSmartFile::MASK_ROWS][CRemoteFindSmartFile::MASK_COLUMNS], int sensitivity)
{
    std::lock_guard<Kivo_Mutex> lock(m_tagMutex);
    if (!IsEnable())
        return Fail(2);
    try {
        CHandle<CChannel> channel = m_camera->GetChannel();
        if (m_smartFind.FindSmartFiles(files, channel->GetHostDeviceUserID(), channel->GetChannelData().ChannelNo,
                                       begin, end, mask, sensitivity)) {
            // The jump methods read this list under the search mutex, so it is written under that
            // mutex too. It is taken here inside the tag mutex, so code that holds the search
            // mutex must not wait for the tag mutex.
            std::lock_guard<Kivo_Mutex> search(m_searchMutex);
            m_smartFiles = files;
            return true;
        }
        files.clear();
        m_smartFind.Clear();
        {
            std::lock_guard<Kivo_Mutex> search(m_searchMutex);
            // Emptied on failure so that the jump methods do not seek to segments of an earlier
            // search.
            m_smartFiles.clear();
        }
        SetLastErrorCode(m_smartFind.Error().GetLastErrorCode());
        return false;
    } catch (const CHandleException&) {
        return Fail(3);
    }
}

// Asks the device only. False can mean either that no file exists or that the query failed.
bool CPlaybackRemote::IsFilesExisted(int32_t time, int recordType, LockedType::Type locked,
                                     const std::string& cardNumber)
{
    if (!IsEnable())
        return Fail(2);
    try {
        CHandle<CChannel> channel = m_camera->GetChannel();
        return m_daysFind.IsFilesExisted(channel->GetHostDeviceUserID(), channel->GetChannelData().ChannelNo, time,
                                         recordType, locked, cardNumber);
    } catch (const CHandleException&) {
        return Fail(3);
    }
}

// Collects days from the device, the NVR and, where pcNvr is set, a further NVR query by the
// device's identity. The results of the single queries are not checked, so true does not promise
// that each source answered.
bool CPlaybackRemote::FindFileExistedDates(std::vector<int32_t>& days, int32_t begin, int32_t end, int recordType,
                                           LockedType::Type locked, const std::string& cardNumber)
{
    days.clear();
    if (!Usable(m_camera))
        return Fail(2);
    try {
        CHandle<CChannel> channel = m_camera->GetChannel();
        const int channelNo = channel->GetChannelData().ChannelNo;
        std::vector<int32_t> all;
        if (channel->IsEnabled())
            m_daysFind.FindFileExistedDates(all, channel->GetHostDeviceUserID(), channelNo, begin, end, recordType,
                                            locked, cardNumber);
        int32_t nvrUser = -1, nvrChannel = -1;
        bool pcNvr = false;
        if (GetNVRInfo(nvrUser, nvrChannel, pcNvr, m_camera)) {
            std::vector<int32_t> nvrDays;
            m_daysFind.FindFileExistedDates(nvrDays, nvrUser, nvrChannel, begin, end, recordType, locked, cardNumber);
            all.insert(all.end(), nvrDays.begin(), nvrDays.end());
            if (pcNvr) {
                std::vector<int32_t> pcDays;
                m_daysFind.FindFileExistedDates(pcDays, nvrUser, channelNo, begin, end, recordType, locked,
                                                cardNumber, channel->GetHostDeviceData());
                all.insert(all.end(), pcDays.begin(), pcDays.end());
            }
        }
        // unique removes only neighbouring duplicates, so the sort must come first. Days 3, 5 from
        // the device and 5, 7 from the NVR become 3, 5, 7.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        days = all;
        return true;
    } catch (const CHandleException&) {
        days.clear();
        return Fail(3);
    }
}

uint64_t CPlaybackRemote::CalculateTotalSize(int32_t begin, int32_t end)
{
    if (end < begin)
        return 0;
    FileList files;
    {
        // The list is copied in its own block so that the search mutex is released before the tag
        // mutex is taken. FindSmartFiles nests them the other way round, so nesting them here
        // could deadlock.
        std::lock_guard<Kivo_Mutex> search(m_searchMutex);
        files = m_allFiles;
    }
    std::lock_guard<Kivo_Mutex> lock(m_tagMutex);
    return details::CalculateTotalSize(files, begin, end);
}

// Needs files from an earlier record search and works on copies of the lists. Running playback is
// stopped first; then parameters, files and start follow in that order, and the first failing step
// ends the call with the player's error.
bool CPlaybackRemote::StartPlayback(void* window, int32_t time)
{
    if (!Usable(m_camera))
        return Fail(2);
    FileList device, nvr;
    {
        std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
        device = m_deviceFiles;
        nvr = m_nvrFiles;
    }
    if (device.empty() && nvr.empty())
        return Fail(6);
    m_player.StopPlayback(false);
    try {
        CHandle<CChannel> channel = m_camera->GetChannel();
        const tagChannelData data = channel->GetChannelData();
        const std::string group = FieldText(m_camera->GetHostGroupData().Name, sizeof(tagGroupData::Name));
        const std::string camera = m_camera->GetName();
        int32_t nvrUser = -1, nvrChannel = -1;
        bool pcNvr = false;
        // The result is ignored on purpose of playing without an NVR: the ids then stay -1, and
        // the player still receives the device's files.
        GetNVRInfo(nvrUser, nvrChannel, pcNvr, m_camera);
        CMixStreamPlayerParam* param;
        if (!pcNvr) {
            param = new CMixStreamPlayerParam(window, channel->GetHostDeviceUserID(),
                                              static_cast<uint32_t>(data.ChannelNo), channel->GetLSH(),
                                              m_camera->GetLSH(), group, camera, nvrUser,
                                              static_cast<uint32_t>(nvrChannel), false);
        } else {
            const tagDeviceData dev = channel->GetHostDeviceData();
            param = new CMixStreamPlayerParamEx(
                window, channel->GetHostDeviceUserID(), static_cast<uint32_t>(data.ChannelNo), channel->GetLSH(),
                m_camera->GetLSH(), group, camera, nvrUser, static_cast<uint32_t>(nvrChannel), true, dev.Port,
                FieldText(dev.Address, sizeof dev.Address), FieldText(dev.Identifier, sizeof dev.Identifier));
        }
        if (!m_player.SetParams(param)) {
            // Parameters the player refused are still owned here and must be deleted. Accepted
            // ones are left to the player.
            delete param;
            return Forward(false);
        }
        if (!m_player.SetPlaybackFiles(device, nvr))
            return Forward(false);
        return Forward(m_player.StartPlayback(time));
    } catch (const CHandleException&) {
        return Fail(8);
    }
}

bool CPlaybackRemote::OpenSound()
{
    if (m_player.Decoder().OpenSound())
        return true;
    // Sound calls go straight to the decoder, so the error is read from there and not through
    // Forward, which reads the player's.
    SetLastErrorCode(m_player.Decoder().GetLastErrorCode());
    return false;
}

bool CPlaybackRemote::SetVolume(uint16_t volume)
{
    if (m_player.Decoder().SetVolume(volume))
        return true;
    SetLastErrorCode(m_player.Decoder().GetLastErrorCode());
    return false;
}

// Returns the time sought, or -1 if the player refused it.
int32_t CPlaybackRemote::SeekToSegment(const CPlaybackFile* segment)
{
    const int32_t t = segment->GetStreamBegTime();
    if (!m_player.SetPlaybackTime(t)) {
        SetLastErrorCode(m_player.GetLastErrorCode());
        return -1;
    }
    return t;
}

int32_t CPlaybackRemote::PlaybackToNextSmartFile()
{
    std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
    const int32_t t = m_player.GetOSDTime();
    if (t == -1) {
        Fail(0);
        return -1;
    }
    CPlaybackFile::FilePos pos;
    // The search starts five seconds past the current picture, so a segment about to begin is
    // treated as the current one.
    if (!CPlaybackFile::FindFileAndPos(pos, m_smartFiles, t + 5)) {
        Fail(26);
        return -1;
    }
    size_t index = pos.first;
    // The hit lies inside a segment, so the jump goes to the one after it. With three segments, a
    // hit inside index 1 leads to index 2, while a hit inside index 2 has no successor and fails
    // with code 26.
    if (pos.second == t + 5 && m_smartFiles[index]->IsTimeIn(t + 5)) {
        if (++index >= m_smartFiles.size()) {
            Fail(26);
            return -1;
        }
    }
    return SeekToSegment(m_smartFiles[index]);
}

int32_t CPlaybackRemote::PlaybackToPrevSmartFile()
{
    std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
    const int32_t t = m_player.GetOSDTime();
    if (t == -1) {
        Fail(0);
        return -1;
    }
    // Must be checked before the fallback below, where size() - 1 would wrap around on an empty
    // list.
    if (m_smartFiles.empty()) {
        Fail(26);
        return -1;
    }
    CPlaybackFile::FilePos pos;
    size_t index;
    if (!CPlaybackFile::FindFileAndPos(pos, m_smartFiles, t - 5)) {
        // No segment was found from five seconds back onwards, so the last one is taken as the
        // previous.
        index = m_smartFiles.size() - 1;
    } else {
        // Nothing precedes the first segment. This returns -1 without setting a new error code.
        if (pos.first == 0)
            return -1;
        index = pos.first - 1;
    }
    return SeekToSegment(m_smartFiles[index]);
}

// True if the last segment ends more than five seconds after the given time: at 100, an end of 106
// qualifies and 105 does not. A time of -1 or an empty list gives false, and no error code is set.
bool CPlaybackRemote::HasNextSmartFile(int32_t time)
{
    std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
    return time != -1 && !m_smartFiles.empty() && m_smartFiles.back()->GetEndTime() > time + 5;
}

// Looks at the first segment's end: at time 100, an end of 94 qualifies and 95 does not.
bool CPlaybackRemote::HasPrevSmartFile(int32_t time)
{
    std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
    return time != -1 && !m_smartFiles.empty() && m_smartFiles.front()->GetEndTime() < time - 5;
}

// Builds the parameters afresh from the camera and passes ownership to the caller. Handle
// exceptions pass through to RearmDownloader, which turns them into an error code.
CStreamDownloaderParam* CPlaybackRemote::DownloadParams()
{
    CHandle<CChannel> channel = m_camera->GetChannel();
    const tagChannelData data = channel->GetChannelData();
    int32_t nvrUser = -1, nvrChannel = -1;
    bool pcNvr = false;
    GetNVRInfo(nvrUser, nvrChannel, pcNvr, m_camera);
    // The model may throw part way (the camera deleted meanwhile).
    std::unique_ptr<CStreamDownloaderParam> param;
    if (pcNvr) {
        auto ex = std::make_unique<CStreamDownloaderParamEx>();
        const tagDeviceData dev = channel->GetHostDeviceData();
        ex->m_iDevicePort = dev.Port;
        ex->m_strDeviceAddress = FieldText(dev.Address, sizeof dev.Address);
        ex->m_strDeviceIdentifier = FieldText(dev.Identifier, sizeof dev.Identifier);
        param = std::move(ex);
    } else {
        param = std::make_unique<CStreamDownloaderParam>();
    }
    // Key 1 holds the device's login and channel, key 5 the NVR's. Key 5 is left out when there is
    // no NVR login.
    param->m_mapUserID[1] = channel->GetHostDeviceUserID();
    param->m_mapChannelNo[1] = static_cast<uint32_t>(data.ChannelNo);
    if (nvrUser != -1) {
        param->m_mapUserID[5] = nvrUser;
        param->m_mapChannelNo[5] = static_cast<uint32_t>(nvrChannel);
    }
    param->m_uStreamLSH = m_camera->GetLSH();
    param->m_uChannelLSH = channel->GetLSH();
    param->m_strGroupName = FieldText(m_camera->GetHostGroupData().Name, sizeof(tagGroupData::Name));
    param->m_strCameraName = m_camera->GetName();
    return param.release();
}

// Stops a running download and hands the downloader this camera's
// parameters; a camera gone meanwhile fails with nGoneError.
bool CPlaybackRemote::RearmDownloader(uint32_t nGoneError)
{
    m_downloader.StopDownload(false);
    try {
        CStreamDownloaderParam* param = DownloadParams();
        if (!m_downloader.SetParams(param)) {
            // Only refused parameters are deleted here; accepted ones are left to the downloader.
            delete param;
            SetLastErrorCode(m_downloader.GetLastErrorCode());
            return false;
        }
    } catch (const CHandleException&) {
        return Fail(nGoneError);
    }
    return true;
}

// The stored list only has to be non-empty; what gets downloaded is the caller's own list, chosen
// by indexes. The lock ends before the downloader is stopped and set up again.
bool CPlaybackRemote::StartDownload(const FileList& files, const std::vector<uint32_t>& indexes,
                                    const std::vector<uint32_t>& resumeKeys)
{
    if (!Usable(m_camera))
        return Fail(2);
    {
        std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
        if (m_allFiles.empty())
            return Fail(0);
    }
    if (!RearmDownloader(2))
        return false;
    if (m_downloader.Download(files, indexes, resumeKeys))
        return true;
    SetLastErrorCode(m_downloader.GetLastErrorCode());
    return false;
}

bool CPlaybackRemote::StartDownloadByTime(int32_t begin, int32_t end)
{
    FileList all;
    {
        std::lock_guard<Kivo_Mutex> lock(m_searchMutex);
        all = m_allFiles;
    }
    // An empty span, where begin equals end, is refused along with a reversed or negative one.
    // This check comes before the rearming, so a bad request does not stop a running download.
    if (!Usable(m_camera) || begin < 0 || begin >= end || all.empty())
        return Fail(0);
    if (!RearmDownloader(0))
        return false;
    if (m_downloader.DownloadByTime(all, begin, end))
        return true;
    SetLastErrorCode(m_downloader.GetLastErrorCode());
    return false;
}

// The callback does not say who sent it. A sender is recognised by having a non-zero state and the
// current thread as its notifying thread; the player is tried first, then the downloader, and
// whatever remains is treated as a change of the camera.
void CPlaybackRemote::Update()
{
    const auto self = Kivo_Thread_GetSelfId();
    const int playerState = static_cast<int>(m_player.GetState());
    if (playerState != 0 && m_player.GetNotifyThreadId() == self) {
        // States 1 to 17 pass unchanged and 19 to 21 move down by one, so 20 arrives as
        // StateSoundLost. Other player states are dropped, but the call still ends here.
        if (playerState >= 1 && playerState <= 17)
            Notify(playerState);
        else if (playerState >= 19 && playerState <= 21)
            Notify(playerState - 1);
        return;
    }
    const int downloaderState = static_cast<int>(m_downloader.GetState());
    if (downloaderState != 0 && m_downloader.GetNotifyThreadId() == self) {
        // Failure is handled apart because it carries the downloader's value. Other states are
        // shifted by 20, so 1 becomes StateDownloadStarted.
        if (downloaderState == CStreamDownloader::StateFailed)
            Notify(StateDownloadFailed, m_downloader.GetValue());
        else
            Notify(20 + downloaderState);
        return;
    }
    if (m_camera.IsEmpty()) {
        Disable();
        return;
    }
    try {
        // A disabled camera stops playback and download but keeps the found files. Only a camera
        // that is gone leads to a full Disable.
        if (m_camera->GetState() == CObservableStream::StateDisabled) {
            m_player.StopPlayback(true);
            m_downloader.StopDownload(true);
        }
    } catch (const CHandleException&) {
        Disable();
    }
}

} // namespace Corvane
