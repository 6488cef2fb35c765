/*
 * Keeps the camera groups as a list of handles whose order is the display order, and mirrors
 * creation and deletion in the database at once, while order changes stay in memory until the
 * order is written back. Look-ups take the list lock shared and hand out handles; changes take it
 * exclusively. Groups that leave the list are destroyed after that lock is released. Look-ups by
 * stream, channel or device ask the groups in list order while the list lock is held, so a group's
 * own lock comes second.
 */
#include "module/InfoMgr/DeviceMgr/GroupMgr.h"

#include <algorithm>
#include <cstring>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"

namespace Corvane {

namespace {

// Marks a group that has no database key yet; CreateGroup uses it to see whether the insert
// delivered one.
const unsigned int kNone = static_cast<unsigned int>(-1);

// Case-sensitive, and at most the first 64 characters count: two names that differ only after that
// are the same group name here.
bool NameEquals(const CHandle<CGroup>& hGroup, const std::string& strName) {
    return strncmp(hGroup->GetName().c_str(), strName.c_str(), 64) == 0;
}

}  // namespace

CGroupMgr::CGroupMgr() = default;

CGroupMgr::~CGroupMgr() = default;

// Destroys a group whose handle may still be held elsewhere. The bare pointer is fetched first,
// because after LinkTo(nullptr) the handle no longer leads to the object. A handle that is already
// empty means there is nothing left to destroy.
void CGroupMgr::ReleaseGroup(CHandle<CGroup> hGroup) {
    CGroup* pGroup = nullptr;
    try {
        pGroup = hGroup.CurrentLink();
    } catch (const CHandleException&) {
        return;
    }
    CRelinkableHandle<CGroup> hRelink(hGroup);
    try {
        hRelink.LinkTo(nullptr, true);
    } catch (...) {
        // The group is already out of the list, so it is deleted here too before the error goes
        // on; otherwise nobody would own it.
        delete pGroup;
        throw;
    }
    delete pGroup;
}

void CGroupMgr::InitGroupMgr() {
    ListLock lock(m_lock);
    // Makes sure the device manager exists before the group constructors below look up the
    // channels and devices of their stored streams.
    CSingleton<CDeviceMgr>::Instance();
    std::vector<tagGroupData> vRows;
    CGroupDataProcess::SelectAll(vRows);
    for (const auto& row : vRows) {
        m_vGroups.push_back(CHandle<CGroup>(new CGroup(row), true));
    }
}

// The groups leave memory also when their order cannot be written, so that a
// later start does not find the old groups still in the list.
void CGroupMgr::UninitGroupMgr() {
    ListLock lock(m_lock);
    try {
        StreamOrderIntoDB();
        GroupOrderIntoDB();
    } catch (...) {
        ClearWithoutDB(lock);
        throw;
    }
    ClearWithoutDB(lock);
}

// Expects the lock held and returns with it held again, but the list is unlocked while the groups
// are destroyed. Swapping the list out first means other threads find an empty list rather than
// groups that are being destroyed, and code run by a destructor can take the list lock without a
// deadlock.
void CGroupMgr::ClearWithoutDB(ListLock& lock) {
    std::vector<CRelinkableHandle<CGroup>> vTaken;
    vTaken.swap(m_vGroups);
    lock.unlock();
    for (auto& hGroup : vTaken) ReleaseGroup(hGroup);
    lock.lock();
}

// The position in the list becomes the stored sequence: groups with keys 7 and 3 at positions 0
// and 1 get sequence 0 for key 7 and 1 for key 3. The commit is reached only after every update
// went through.
void CGroupMgr::GroupOrderIntoDB() const {
    CTransactionGuard guard;
    for (size_t i = 0; i < m_vGroups.size(); ++i) {
        CGroupDataProcess::UpdateSequence(static_cast<int>(i), m_vGroups[i]->GetLSH());
    }
    guard.Commit();
}

void CGroupMgr::StreamOrderIntoDB() const {
    for (const auto& hGroup : m_vGroups) hGroup->OrderIntoDB();
}

// Takes no lock itself, since std::shared_mutex is not recursive: CreateGroup calls it with the
// exclusive lock, FindGroup with the shared one.
CHandle<CGroup> CGroupMgr::FindGroupLocked(const std::string& strName) const {
    for (const auto& hGroup : m_vGroups) {
        if (NameEquals(hGroup, strName)) return hGroup;
    }
    return CHandle<CGroup>();
}

CHandle<CGroup> CGroupMgr::CreateGroup(const std::string& strName) {
    // Held from the name check to the push_back, so two callers cannot both find the name free and
    // create it twice.
    ListLock lock(m_lock);
    if (!FindGroupLocked(strName).IsEmpty()) return CHandle<CGroup>();
    tagGroupData data;
    data.LSH = kNone;
    data.Sequence = -1;
    CopyToField(data.Name, strName);
    data.GroupIndex[0] = '\0';
    CGroupDataProcess::InsertInto(data);
    // The key is still the marker, so no usable row was made; the caller gets an empty handle, as
    // for a name already taken.
    if (data.LSH == kNone) return CHandle<CGroup>();
    CHandle<CGroup> hGroup(new CGroup(data), true);
    m_vGroups.push_back(hGroup);
    return hGroup;
}

bool CGroupMgr::ChangeOrder(const CHandle<CGroup>& hGroup, unsigned long ulPos) {
    {
        ListLock lock(m_lock);
        auto it = std::find(m_vGroups.begin(), m_vGroups.end(), hGroup);
        if (it == m_vGroups.end()) return false;
        if (static_cast<unsigned long>(it - m_vGroups.begin()) == ulPos) return true;
        // Copied before the erase, which invalidates the iterator.
        CRelinkableHandle<CGroup> hMoved = *it;
        m_vGroups.erase(it);
        // The position counts in the list without the moved group. Moving A to 2 in A, B, C, D
        // leaves B, C, D after the erase and gives B, C, A, D, so A does end at index 2. A
        // position at or past the end appends.
        if (ulPos < m_vGroups.size())
            m_vGroups.insert(m_vGroups.begin() + static_cast<long>(ulPos), hMoved);
        else
            m_vGroups.push_back(hMoved);
    }
    // Sent with the list lock released, so an observer may call the look-ups of this class.
    NotifyObservers(StateOrderChanged);
    return true;
}

// The caller holds the lock and has checked the index; the lock is released on return. The rows go
// first: if that throws, the list still shows the group.
void CGroupMgr::DeleteAt(ListLock& lock, size_t index) {
    CHandle<CGroup> hGroup = m_vGroups[index];
    // The gateway takes the group's streams (with their hot spots and rights)
    // and its map along in one transaction.
    CGroupDataProcess::DeleteByLSH(hGroup->GetLSH());
    m_vGroups.erase(m_vGroups.begin() + static_cast<long>(index));
    lock.unlock();
    ReleaseGroup(hGroup);
}

void CGroupMgr::Delete(unsigned long ulPos) {
    ListLock lock(m_lock);
    if (ulPos >= m_vGroups.size()) return;
    DeleteAt(lock, ulPos);
}

void CGroupMgr::Delete(const CHandle<CGroup>& hGroup) {
    ListLock lock(m_lock);
    auto it = std::find(m_vGroups.begin(), m_vGroups.end(), hGroup);
    if (it == m_vGroups.end()) return;
    DeleteAt(lock, static_cast<size_t>(it - m_vGroups.begin()));
}

void CGroupMgr::DeleteAll() {
    ListLock lock(m_lock);
    ClearWithoutDB(lock);
    CGroupDataProcess::DeleteAll();
}

CHandle<CGroup> CGroupMgr::GetGroup(unsigned long ulPos) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (ulPos >= m_vGroups.size()) return CHandle<CGroup>();
    return m_vGroups[ulPos];
}

void CGroupMgr::GetAllGroups(std::vector<CHandle<CGroup>>& vGroups) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    vGroups.assign(m_vGroups.begin(), m_vGroups.end());
}

int CGroupMgr::FindGroupIndex(const CHandle<CGroup>& hGroup) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (size_t i = 0; i < m_vGroups.size(); ++i) {
        if (m_vGroups[i] == hGroup) return static_cast<int>(i);
    }
    return -1;
}

CHandle<CGroup> CGroupMgr::FindGroup(const std::string& strName) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return FindGroupLocked(strName);
}

CHandle<CGroup> CGroupMgr::FindGroup(unsigned int uGroupLSH) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& hGroup : m_vGroups) {
        if (hGroup->GetLSH() == uGroupLSH) return hGroup;
    }
    return CHandle<CGroup>();
}

CHandle<CGroup> CGroupMgr::FindGroup(const CHandle<CStream>& hStream) const {
    // Read before the list lock is taken; the search itself then goes by this key through the
    // groups.
    const unsigned int uStreamLSH = hStream->GetLSH();
    CHandle<CGroup> hGroup;
    CHandle<CStream> hFound;
    FindGroupAndStream(hGroup, hFound, uStreamLSH);
    return hGroup;
}

namespace {
// The first group whose finder gives a stream, with that stream; both empty
// when none does. The caller holds the list lock.
template <class Find>
bool FindFirstStream(const std::vector<CRelinkableHandle<CGroup>>& vGroups, CHandle<CGroup>& hGroup,
                     CHandle<CStream>& hStream, Find find) {
    for (const auto& hCandidate : vGroups) {
        // The bare reference stays valid during the search because taking a group out of the list
        // needs the exclusive lock.
        CHandle<CStream> hFound = find(*hCandidate.CurrentLink());
        if (!hFound.IsEmpty()) {
            hGroup = hCandidate;
            hStream = hFound;
            return true;
        }
    }
    hGroup = CHandle<CGroup>();
    hStream = CHandle<CStream>();
    return false;
}
}  // namespace

bool CGroupMgr::FindGroupAndStream(CHandle<CGroup>& hGroup, CHandle<CStream>& hStream,
                                   unsigned int uStreamLSH) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return FindFirstStream(m_vGroups, hGroup, hStream,
                           [&](const CGroup& group) { return group.FindStream(uStreamLSH); });
}

bool CGroupMgr::FindGroupAndStreamByChannelLSH(CHandle<CGroup>& hGroup, CHandle<CStream>& hStream,
                                               unsigned int uChannelLSH) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return FindFirstStream(m_vGroups, hGroup, hStream,
                           [&](const CGroup& group) { return group.FindStreamByChannelLSH(uChannelLSH); });
}

std::vector<unsigned int> CGroupMgr::FindGroupsByDeviceLSH(unsigned int uDeviceLSH) const {
    std::vector<unsigned int> vKeys;
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& hGroup : m_vGroups) {
        if (hGroup->IsDeviceIn(uDeviceLSH)) vKeys.push_back(hGroup->GetLSH());
    }
    return vKeys;
}

void CGroupMgr::DelDevice(const CHandle<CDevice>& hDevice) {
    // Shared is enough: the list stays as it is, and each group changes its own content.
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& hGroup : m_vGroups) hGroup->DeleteDevice(hDevice);
}

}  // namespace Corvane
