/*
 * Holds the ordered streams of a group twice: m_vStreams gives the order, m_mapDevices files the
 * same streams under their devices. Both change together under the exclusive group lock, and the
 * stream's row is inserted or deleted before the lists follow. Removal runs in fixed steps:
 * PreDelete on the stream, rows, lists, ReleaseStream, then one notification. Devices report
 * deleted channels through Update, so a new device is queued under the lock and registered after
 * it. The group's own record has separate mutexes, one for writers and one for the copy.
 */
#include "module/InfoMgr/DeviceMgr/Group.h"

#include <algorithm>
#include <cstring>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/InfoMgr/NVRMgr/SMSMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"

namespace Corvane {

namespace {

// Marks an LSH that no row has been given and, in SMSLSH, a stream without a media server.
const unsigned int kNone = static_cast<unsigned int>(-1);

// Compares at most uSize - 1 characters, so a text too long for the field equals it when its
// beginning fills the field. With a field of 4 bytes holding "abc", "abcdef" is compared over 3
// characters and counts as unchanged.
bool TextEquals(const char* pField, size_t uSize, const std::string& strText) {
    return strncmp(pField, strText.c_str(), uSize - 1) == 0;
}

// Serves both the ordered list and the device entries, whose element types differ but convert to
// the same handle.
template <class Container>
typename Container::iterator FindByIdentity(Container& c, const CHandle<CStream>& h) {
    return std::find_if(c.begin(), c.end(), [&](const CHandle<CStream>& x) { return x == h; });
}

}  // namespace

// ---------------------------------------------------------------- life

CGroup::CGroup(const tagGroupData& data) : m_data(data) {
    // The lists are filled without the group lock. Devices are registered last, so no device
    // notification can reach Update while they are half built.
    std::vector<tagStreamData> vRows;
    CStreamDataProcess::SelectByGroupLSH(vRows, m_data.LSH);
    CDeviceMgr* pDeviceMgr = CSingleton<CDeviceMgr>::Instance();
    try {
        for (auto& row : vRows) {
            CHandle<CDevice> hDevice;
            CHandle<CChannel> hChannel;
            pDeviceMgr->FindDeviceAndChannel(hDevice, hChannel, row.ChannelLSH);
            if (hDevice.IsEmpty() || hChannel.IsEmpty()) {
                // A row left behind by an older version: skip it, keep starting.
                CORVANE_LOG(LOG_LEVEL_ERR,
                            "[qz][CGroup::CGroup]Stream %u of group %u skipped: channel %u does not exist", row.LSH,
                            m_data.LSH, row.ChannelLSH);
                continue;
            }
            if (row.SMSLSH != kNone && CSingleton<CSMSMgr>::Instance()->FindSMS(row.SMSLSH).IsEmpty()) {
                // The media server is gone: the stream plays from the device, as
                // after the server's removal.
                CORVANE_LOG(LOG_LEVEL_ERR,
                            "[qz][CGroup::CGroup]Stream %u: media server %u does not exist, relay dropped", row.LSH,
                            row.SMSLSH);
                row.SMSLSH = kNone;
                // Written back so that the next start doesn't meet the missing server again.
                CStreamDataProcess::Update(row);
            }
            CHandle<CStream> hStream(new CStream(row, hChannel, this), true);
            AddToDevice(hDevice, hStream);
            m_vStreams.push_back(hStream);
        }
        RegisterPendingDevices();
    } catch (...) {
        // The destructor doesn't run when a constructor throws, so the streams built so far are
        // released here.
        GroupLock lock(m_lock);
        ClearWithoutDB(lock);
        throw;
    }
}

CGroup::~CGroup() {
    try {
        GroupLock lock(m_lock);
        ClearWithoutDB(lock);
    } catch (const std::exception& e) {
        // Observers' failures must not escape a destructor.
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CGroup::~CGroup]Observer of group %u failed: %s", m_data.LSH, e.what());
    }
}

// Registration with a device's link waits for a notification of that link
// in progress, and the notification's Update waits for the group lock: so a
// new device entry is registered only after the group lock is released
// (RegisterPendingDevices). An emptied entry stays registered until the
// group is cleared; its notifications then find no entry and change nothing.
void CGroup::AddToDevice(const CHandle<CDevice>& hDevice, const CHandle<CStream>& hStream) {
    auto it = m_mapDevices.find(hDevice);
    if (it == m_mapDevices.end()) {
        m_mapDevices[hDevice].push_back(hStream);
        // The queue has its own mutex because RegisterPendingDevices empties it without holding
        // the group lock.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_vPendingDevices.push_back(hDevice);
    } else {
        it->second.push_back(hStream);
    }
}

// Must be called with the group lock released. The swap hands each queued device to one caller,
// and a second caller arriving at once finds the queue empty.
void CGroup::RegisterPendingDevices() {
    std::vector<CHandle<CDevice>> vPending;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        vPending.swap(m_vPendingDevices);
    }
    for (const auto& hDevice : vPending) {
        // A device can be queued while still registered: when its last camera goes, its entry is
        // erased but the registration stays, and the next camera queues it again. Unregistering
        // first keeps it at one registration, so one notice doesn't call Update twice.
        UnregisterWith(hDevice.GetLink());
        RegisterWith(hDevice.GetLink());
        // Taken only after RegisterWith has returned, so the mutex is not held while the
        // registration waits for a notification.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        if (std::find(m_vRegisteredDevices.begin(), m_vRegisteredDevices.end(), hDevice) ==
            m_vRegisteredDevices.end())
            m_vRegisteredDevices.push_back(hDevice);
    }
}

// Takes the list of devices under the mutex but unregisters after releasing it. The caller must
// not hold the group lock either, as a running Update may need it to finish.
void CGroup::UnregisterAll() {
    std::vector<CHandle<CDevice>> vRegistered;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        vRegistered.swap(m_vRegisteredDevices);
        m_vPendingDevices.clear();
    }
    for (const auto& hDevice : vRegistered) UnregisterWith(hDevice.GetLink());
}

// Needs the exclusive group lock, or readers would see the stream in one list and not in the
// other. A stream missing from both changes nothing.
void CGroup::RemoveFromLists(const CHandle<CStream>& hStream) {
    auto itList = FindByIdentity(m_vStreams, hStream);
    if (itList != m_vStreams.end()) m_vStreams.erase(itList);
    for (auto it = m_mapDevices.begin(); it != m_mapDevices.end(); ++it) {
        auto itEntry = FindByIdentity(it->second, hStream);
        if (itEntry == it->second.end()) continue;
        it->second.erase(itEntry);
        // The entry goes with its last stream: of two cameras, removing the first leaves an entry
        // of one, removing the second erases it. The iterator is invalid after that, so the loop
        // must end here; a stream belongs to one device, so nothing is left to search.
        if (it->second.empty()) m_mapDevices.erase(it);
        return;
    }
}

// Commit is reached only when no delete has thrown. Callers run this before they touch the lists,
// so a failure leaves the lists as they were. The streams must still be alive, as their LSH is
// read from them.
void CGroup::DeleteStreamRows(const std::vector<CHandle<CStream>>& vStreams) {
    CTransactionGuard guard;
    for (const auto& hStream : vStreams) CStreamDataProcess::DeleteByLSH(hStream->GetLSH());
    guard.Commit();
}

// Ends a stream that is already out of the lists. The pointer is fetched before the link is set to
// null, since no handle leads to the object afterwards. If the handle is empty already, another
// caller has released the stream and nothing is done.
void CGroup::ReleaseStream(CHandle<CStream> hStream) {
    CStream* pStream = nullptr;
    try {
        pStream = hStream.CurrentLink();
    } catch (const CHandleException&) {
        return;
    }
    CRelinkableHandle<CStream> hRelink(hStream);
    try {
        hRelink.LinkTo(nullptr, true);
    } catch (...) {
        // The object is deleted even when the relink throws; otherwise no handle would be left to
        // free it by.
        delete pStream;
        throw;
    }
    delete pStream;
}

// ---------------------------------------------------------------- creation

CHandle<CStream> CGroup::CreateStream(unsigned int uChannelLSH, unsigned long ulPos) {
    // The lookup runs before the group lock is taken. An unknown channel gives an empty handle.
    CHandle<CDevice> hDevice;
    CHandle<CChannel> hChannel;
    CSingleton<CDeviceMgr>::Instance()->FindDeviceAndChannel(hDevice, hChannel, uChannelLSH);
    if (hDevice.IsEmpty() || hChannel.IsEmpty()) return CHandle<CStream>();
    CHandle<CStream> hStream;
    {
        GroupLock lock(m_lock);
        hStream = CreateStreamWithoutNotify(hDevice, hChannel, ulPos);
    }
    // The inner block has released the group lock, which registration needs. The announcement
    // comes last, because its check relies on the device being observed already.
    RegisterPendingDevices();
    return AnnounceNewStream(hStream);
}

CHandle<CStream> CGroup::CreateStream(const CHandle<CChannel>& hChannel, unsigned long ulPos) {
    if (hChannel.IsEmpty()) return CHandle<CStream>();
    CHandle<CDevice> hDevice = CSingleton<CDeviceMgr>::Instance()->FindDevice(hChannel);
    if (hDevice.IsEmpty()) return CHandle<CStream>();
    CHandle<CStream> hStream;
    {
        GroupLock lock(m_lock);
        hStream = CreateStreamWithoutNotify(hDevice, hChannel, ulPos);
    }
    RegisterPendingDevices();
    return AnnounceNewStream(hStream);
}

// The caller holds the exclusive group lock, registers the pending device and announces the
// stream. The lock spans the duplicate test and the insert, so two calls for one channel can't
// both create a camera. An empty handle means that the channel or device went, the channel is
// already in the group, or no row was made.
CHandle<CStream> CGroup::CreateStreamWithoutNotify(const CHandle<CDevice>& hDevice, const CHandle<CChannel>& hChannel,
                                                   unsigned long ulPos) {
    unsigned int uChannelLSH = kNone;
    std::string strName;
    try {
        uChannelLSH = hChannel->GetLSH();
        strName = hDevice->GetName() + "_" + hChannel->GetChannelData().Name;
    } catch (const CHandleException& e) {
        // A login removed the channel, or the device went, after the lookup.
        CORVANE_LOG(LOG_LEVEL_INF, "[qz][CGroup::CreateStreamWithoutNotify]No camera created, its channel went: %s",
                    e.what());
        return CHandle<CStream>();
    }
    auto it = m_mapDevices.find(hDevice);
    if (it != m_mapDevices.end()) {
        for (const auto& hExisting : it->second) {
            // A channel appears once in a group. Looking under its own device is enough, as the
            // stream would be filed there.
            if (hExisting->GetStreamData().ChannelLSH == uChannelLSH) return CHandle<CStream>();
        }
    }
    tagStreamData data;
    // Stays at kNone unless InsertInto assigns an LSH, which is how a failed insert is recognised
    // below.
    data.LSH = kNone;
    CopyToField(data.Name, strName);
    data.GroupLSH = m_data.LSH;
    data.ChannelLSH = uChannelLSH;
    data.StreamType = tagStreamData::MainStream;
    data.Protocol = tagStreamData::TCP;
    data.SMSLSH = kNone;
    data.StreamIndex[0] = '\0';
    data.IsInAlarm = false;
    // Lies outside the positions that OrderIntoDB writes, which start at 0.
    data.Sequence = -1;
    CStreamDataProcess::InsertInto(data);
    if (data.LSH == kNone) return CHandle<CStream>();
    CHandle<CStream> hStream;
    try {
        hStream = CHandle<CStream>(new CStream(data, hChannel, this), true);
    } catch (const CHandleException& e) {
        // A login removed the channel meanwhile: its camera goes with it.
        CORVANE_LOG(LOG_LEVEL_INF,
                    "[qz][CGroup::CreateStreamWithoutNotify]Channel %u went while its camera was created: %s",
                    uChannelLSH, e.what());
        // The row was inserted before the object was built, so it has to be taken back or the next
        // start would load it.
        CStreamDataProcess::DeleteByLSH(data.LSH);
        return CHandle<CStream>();
    }
    // With three streams, position 1 puts the new one between the first and the second, while 3 or
    // more appends it. The place is kept in memory until OrderIntoDB saves it.
    if (ulPos < m_vStreams.size())
        m_vStreams.insert(m_vStreams.begin() + static_cast<long>(ulPos), hStream);
    else
        m_vStreams.push_back(hStream);
    AddToDevice(hDevice, hStream);
    return hStream;
}

// Runs after the device is registered, which closes the gap: a channel deleted before the
// registration shows here as an empty handle, and one deleted later arrives through Update. In the
// first case observers get a removal notice for a stream whose arrival was not announced.
CHandle<CStream> CGroup::AnnounceNewStream(const CHandle<CStream>& hStream) {
    if (hStream.IsEmpty()) return hStream;
    if (hStream->GetChannel().IsEmpty()) {
        // The channel went before this group observed its device, so the
        // device's removal notice did not reach the new stream.
        Delete(hStream);
        return CHandle<CStream>();
    }
    NotifyObservers(StateStreamsAdded, StreamList{hStream});
    return hStream;
}

// ---------------------------------------------------------------- order

bool CGroup::ChangeOrder(const CHandle<CStream>& hStream, unsigned long ulPos) {
    // Done before the lock is taken, because registration may wait for an Update that needs the
    // group lock.
    RegisterPendingDevices();
    {
        GroupLock lock(m_lock);
        auto it = FindByIdentity(m_vStreams, hStream);
        if (it == m_vStreams.end()) return false;
        const unsigned long ulCur = static_cast<unsigned long>(it - m_vStreams.begin());
        // Already in place: success, with no notification.
        if (ulCur == ulPos) return true;
        StreamHandle hMoved = *it;
        m_vStreams.erase(it);
        // The position counts in the list after the erase, so the stream ends at ulPos. In A, B,
        // C, D, moving A to 2 leaves B, C, D and then gives B, C, A, D. A position past the end
        // moves it last.
        if (ulPos < m_vStreams.size())
            m_vStreams.insert(m_vStreams.begin() + static_cast<long>(ulPos), hMoved);
        else
            m_vStreams.push_back(hMoved);
    }
    NotifyObservers(StateOrderChanged);
    return true;
}

void CGroup::OrderIntoDB() const {
    // The shared lock is held through the whole transaction, so the order can't change between two
    // rows while other readers go on.
    std::shared_lock<std::shared_mutex> lock(m_lock);
    CTransactionGuard guard;
    for (size_t i = 0; i < m_vStreams.size(); ++i) {
        CStreamDataProcess::UpdateSequence(static_cast<int>(i), m_vStreams[i]->GetLSH());
    }
    guard.Commit();
}

// ---------------------------------------------------------------- removal

void CGroup::Delete(unsigned long ulPos) {
    RegisterPendingDevices();
    // The shared lock keeps the stream listed while PreDelete runs, since leaving the lists takes
    // the exclusive lock.
    std::shared_lock<std::shared_mutex> shared(m_lock);
    if (ulPos >= m_vStreams.size()) return;
    CHandle<CStream> hStream = m_vStreams[ulPos];
    hStream->PreDelete();
    // A shared lock can't be upgraded, so it is given up before the exclusive one is taken. In
    // between the list may change, so the stream is looked for again by handle, not by its old
    // position.
    shared.unlock();
    {
        GroupLock lock(m_lock);
        if (FindByIdentity(m_vStreams, hStream) == m_vStreams.end()) return;  // removed meanwhile
        DeleteStreamRows({hStream});
        RemoveFromLists(hStream);
    }
    shared.lock();
    ReleaseStream(hStream);
    NotifyObservers(StateStreamsRemoved);
}

void CGroup::Delete(const CHandle<CStream>& hStream) {
    int iIndex = FindStreamIndex(hStream);
    if (iIndex < 0) return;
    Delete(static_cast<unsigned long>(iIndex));
}

void CGroup::DeleteDevice(const CHandle<CDevice>& hDevice) {
    RegisterPendingDevices();
    std::shared_lock<std::shared_mutex> shared(m_lock);
    auto it = m_mapDevices.find(hDevice);
    if (it == m_mapDevices.end()) return;
    // A copy, because RemoveFromLists shrinks the entry and finally erases it.
    std::vector<CHandle<CStream>> vNoted = it->second;
    for (auto& hStream : vNoted) hStream->PreDelete();
    RemoveNotedStreams(vNoted, shared);
}

// The notification names no device, so the entries are searched for the one whose state is set.
// Only StateChannelsDeleted leads to removals, and any other set state ends the call. Pending
// devices are not registered here, as registration waits for a notification in progress and this
// is one.
void CGroup::Update() {
    std::shared_lock<std::shared_mutex> shared(m_lock);
    std::vector<CHandle<CStream>> vNoted;
    for (auto& entry : m_mapDevices) {
        CDevice* pDevice = nullptr;
        try {
            pDevice = entry.first.CurrentLink();
        } catch (const CHandleException&) {
            return;
        }
        const CObservableDevice::StateType eState = pDevice->GetState();
        if (eState == CObservableDevice::StateNone) continue;
        if (eState != CObservableDevice::StateChannelsDeleted) return;
        for (auto& hStream : entry.second) {
            // Only streams whose channel has gone are noted; the device's other cameras stay in
            // the group.
            if (hStream->GetChannel().IsEmpty()) {
                hStream->PreDelete();
                vNoted.push_back(hStream);
            }
        }
        break;
    }
    if (vNoted.empty()) return;
    RemoveNotedStreams(vNoted, shared);
}

// Expects the shared lock held and returns with it held, but releases it in between, so iterators
// and references into the lists are invalid for the caller afterwards. If deleting the rows
// throws, the lists stay unchanged and the shared lock is left released.
void CGroup::RemoveNotedStreams(std::vector<CHandle<CStream>>& vNoted, std::shared_lock<std::shared_mutex>& shared) {
    shared.unlock();
    {
        GroupLock lock(m_lock);
        // Another thread may have removed some of them while no lock was held.
        vNoted.erase(std::remove_if(vNoted.begin(), vNoted.end(),
                                    [&](const CHandle<CStream>& h) {
                                        return FindByIdentity(m_vStreams, h) == m_vStreams.end();
                                    }),
                     vNoted.end());
        // The trimmed list matters here: a stream released by another thread could no longer give
        // its LSH.
        DeleteStreamRows(vNoted);
        for (auto& hStream : vNoted) RemoveFromLists(hStream);
    }
    shared.lock();
    for (auto& hStream : vNoted) ReleaseStream(hStream);
    // One notice covers the whole batch, however many streams went.
    NotifyObservers(StateStreamsRemoved);
}

void CGroup::DeleteAll() {
    GroupLock lock(m_lock);
    ClearWithoutDB(lock);
}

// Enters and returns with the lock held but lets it go twice on the way, so nothing read under it
// before the call still holds afterwards. The stream rows are not touched.
void CGroup::ClearWithoutDB(GroupLock& lock) {
    std::vector<CHandle<CStream>> vAll(m_vStreams.begin(), m_vStreams.end());
    lock.unlock();
    // No lock is held here, so another thread may release a stream first; its exception is logged
    // and the loop goes on.
    for (auto& hStream : vAll) {
        try {
            hStream->PreDelete();
        } catch (const CHandleException& e) {
            CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CGroup::ClearWithoutDB]Stream of group %u already gone: %s", m_data.LSH,
                        e.what());
        }
    }
    lock.lock();
    std::vector<StreamHandle> vTaken;
    // The current list is taken, not vAll: a stream removed during the unlocked loop is no longer
    // in it and is not released twice.
    vTaken.swap(m_vStreams);
    m_mapDevices.clear();
    lock.unlock();
    // Needs the group lock free, since unregistering may wait for an Update that wants it. With
    // the lists already empty, such an Update finds no stream to remove.
    UnregisterAll();
    for (auto& hStream : vTaken) ReleaseStream(hStream);
    NotifyObservers(StateStreamsRemoved);
    lock.lock();
}

// ---------------------------------------------------------------- look-ups

CHandle<CStream> CGroup::GetStream(unsigned long ulPos) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    // A position past the end gives an empty handle.
    if (ulPos >= m_vStreams.size()) return CHandle<CStream>();
    return m_vStreams[ulPos];
}

// Replaces the caller's vector with a copy, so it can be walked without the lock; streams in it
// may be released meanwhile.
void CGroup::GetAllStreams(std::vector<CHandle<CStream>>& vStreams) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    vStreams.assign(m_vStreams.begin(), m_vStreams.end());
}

size_t CGroup::GetStreamCount() const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_vStreams.size();
}

// Gives -1 for a stream not in the group. The index is valid only until the next change of the
// list.
int CGroup::FindStreamIndex(const CHandle<CStream>& hStream) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (size_t i = 0; i < m_vStreams.size(); ++i) {
        if (m_vStreams[i] == hStream) return static_cast<int>(i);
    }
    return -1;
}

CHandle<CStream> CGroup::FindStream(unsigned int uStreamLSH) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& hStream : m_vStreams) {
        // An emptied handle is passed over, as following it would throw.
        if (!hStream.IsEmpty() && hStream->GetLSH() == uStreamLSH) return hStream;
    }
    return CHandle<CStream>();
}

CHandle<CStream> CGroup::FindStreamByChannelLSH(unsigned int uChannelLSH) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& hStream : m_vStreams) {
        if (!hStream.IsEmpty() && hStream->GetStreamData().ChannelLSH == uChannelLSH) return hStream;
    }
    return CHandle<CStream>();
}

bool CGroup::IsDeviceIn(unsigned int uDeviceLSH) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& entry : m_mapDevices) {
        // An entry can outlive its device, so the handle is tested before it is followed.
        if (!entry.first.IsEmpty() && entry.first->GetLSH() == uDeviceLSH) return true;
    }
    return false;
}

// Fills the map from device LSH to channel LSHs, dropping what it held before. A device 4 with
// cameras on channels 11 and 12 gives the entry 4 with 11 and 12.
void CGroup::GetDevicesAndChannels(std::map<unsigned int, std::vector<unsigned int>>& mapDevices) const {
    mapDevices.clear();
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& entry : m_mapDevices) {
        if (entry.first.IsEmpty()) continue;
        std::vector<unsigned int>& vChannels = mapDevices[entry.first->GetLSH()];
        for (const auto& hStream : entry.second) vChannels.push_back(hStream->GetStreamData().ChannelLSH);
    }
}

// ---------------------------------------------------------------- record

std::string CGroup::GetName() const {
    // The returned string is built before the guard is released, so a rename can't change the text
    // halfway through.
    std::lock_guard<std::mutex> lock(m_nameMutex);
    return m_data.Name;
}

// Changes a copy of the record, writes it, and only then stores it in m_data, so a failed write
// leaves the old name in force. An unchanged name succeeds with no write and no notice; an empty
// one is refused.
bool CGroup::SetGroupName(const std::string& strName) {
    if (strName.empty()) return false;
    {
        // The name mutex only guards the copy; the write mutex orders writers.
        std::lock_guard<std::mutex> writer(m_writeMutex);
        tagGroupData data;
        {
            std::lock_guard<std::mutex> lock(m_nameMutex);
            if (TextEquals(m_data.Name, sizeof(m_data.Name), strName)) return true;
            data = m_data;
        }
        CopyToField(data.Name, strName);
        CGroupDataProcess::Update(data);
        std::lock_guard<std::mutex> lock(m_nameMutex);
        m_data = data;
    }
    // Sent after both mutexes are released, so an observer may call GetName.
    NotifyObservers(StateNameChanged);
    return true;
}

bool CGroup::SetGroupIndex(const std::string& strIndex) {
    if (strIndex.empty()) return false;
    // The same mutex as in SetGroupName: both write the whole record, and without it one call's
    // older copy could undo the other's change.
    std::lock_guard<std::mutex> writer(m_writeMutex);
    tagGroupData data;
    {
        std::lock_guard<std::mutex> lock(m_nameMutex);
        // Must come before the look-up of existing indexes, which could find this group's own
        // index and refuse it.
        if (TextEquals(m_data.GroupIndex, sizeof(m_data.GroupIndex), strIndex)) return true;
        data = m_data;
    }
    CopyToField(data.GroupIndex, strIndex);
    // Tests the index as it stands in the field after copying, which is the text that will be
    // stored.
    if (CGroupDataProcess::IsGroupIndexExist(data.GroupIndex)) return false;
    CGroupDataProcess::Update(data);
    std::lock_guard<std::mutex> lock(m_nameMutex);
    m_data = data;
    return true;
}

}  // namespace Corvane
