/*
 * Keeps the list of e-maps in memory in step with their groups and the database. Maps enter
 * through InitEmapMgr or CreateEmap, which register the manager with the group's link, and leave
 * through Delete, ClearWithoutDB or Update, the last run when a group notifies. A leaving map is
 * taken from m_vEmaps under m_mutex and released after the lock is dropped, since releasing and
 * registering can meet other locks. Zones in other maps that led to a deleted map are dropped
 * afterwards, from a copy of the list.
 */
#include "module/InfoMgr/DeviceMgr/EmapMgr.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/GroupMgr.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

// Stands for "no row": an LSH still at this value after an insert or a search means failure.
const unsigned int kNone = static_cast<unsigned int>(-1);

}  // namespace

CEmapMgr::CEmapMgr() = default;

// Maps still held at exit are left to the process end, as their groups.
CEmapMgr::~CEmapMgr() = default;

// Destroys the map and empties the handles that share its link. The pointer is read first, because
// after the relink the handle no longer leads to the object. A handle already emptied ends the
// call, so a second release does nothing.
void CEmapMgr::Release(CHandle<CEmap> hEmap) {
    CEmap* pEmap = nullptr;
    try {
        pEmap = hEmap.CurrentLink();
    } catch (const CHandleException&) {
        return;
    }
    CRelinkableHandle<CEmap> hRelink(hEmap);
    try {
        hRelink.LinkTo(nullptr, true);
    } catch (...) {
        // An exception out of the relink must not leak the map, so it is deleted before the
        // exception goes on.
        delete pEmap;
        throw;
    }
    delete pEmap;
}

// Maps are built and registered with their groups' links without the
// manager's lock: a group notification holds its link's lock while it calls
// Update, which takes the manager's lock.
void CEmapMgr::InitEmapMgr() {
    std::vector<tagEmapData> vRows;
    CEmapDataProcess::SelectAll(vRows);
    CGroupMgr* pGroupMgr = CSingleton<CGroupMgr>::Instance();
    for (const auto& row : vRows) {
        CHandle<CGroup> hGroup = pGroupMgr->FindGroup(row.GroupLSH);
        if (hGroup.IsEmpty()) {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CEmapMgr::InitEmapMgr]Map %u skipped: group %u does not exist", row.LSH,
                        row.GroupLSH);
            continue;
        }
        CHandle<CEmap> hEmap(new CEmap(row, hGroup), true);
        RegisterWith(hGroup.GetLink());
        // The guard ends with this pass of the loop, so it is not held when the next map
        // registers.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_vEmaps.push_back(hEmap);
    }
}

void CEmapMgr::UninitEmapMgr() { ClearWithoutDB(); }

void CEmapMgr::ClearWithoutDB() {
    std::vector<CRelinkableHandle<CEmap>> vTaken;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Once swapped out, the maps can't be found by a concurrent Update, so no map is released
        // twice.
        vTaken.swap(m_vEmaps);
    }
    for (auto& hEmap : vTaken) {
        UnregisterWith(hEmap->GetGroup().GetLink());
        Release(hEmap);
    }
}

CHandle<CEmap> CEmapMgr::CreateEmap(const CHandle<CGroup>& hGroup, const std::string& strPath) {
    // A group has one map: an existing one is returned as it is, and strPath is then not used.
    CHandle<CEmap> hExisting = FindEmap(hGroup);
    if (!hExisting.IsEmpty()) return hExisting;
    tagEmapData data;
    data.LSH = kNone;
    CopyToField(data.Name, hGroup->GetName());
    data.GroupLSH = hGroup->GetLSH();
    CopyToField(data.MapFilePath, strPath);
    data.ViewXPos = 0;
    data.ViewYPos = 0;
    data.IsLockScale = false;
    data.Scale = 1.0;
    CEmapDataProcess::InsertInto(data);
    if (data.LSH == kNone) return CHandle<CEmap>();
    CHandle<CEmap> hEmap(new CEmap(data, hGroup), true);
    RegisterWith(hGroup.GetLink());
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_vEmaps.push_back(hEmap);
    }
    // The group may have gone before the registration or before the map was listed, and its
    // notification then found nothing to drop. Update is run by hand to catch up, so the returned
    // handle may be empty.
    if (hGroup.IsEmpty()) Update();  // the group went meanwhile
    return hEmap;
}

CHandle<CEmap> CEmapMgr::FindEmap(const CHandle<CGroup>& hGroup) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& hEmap : m_vEmaps) {
        if (hEmap->GetGroup() == hGroup) return hEmap;
    }
    return CHandle<CEmap>();
}

CHandle<CEmap> CEmapMgr::FindEmap(unsigned int uEmapLSH) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& hEmap : m_vEmaps) {
        if (hEmap->GetLSH() == uEmapLSH) return hEmap;
    }
    return CHandle<CEmap>();
}

void CEmapMgr::GetAllEmaps(std::vector<CHandle<CEmap>>& vEmaps) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    vEmaps.assign(m_vEmaps.begin(), m_vEmaps.end());
}

// Works on a copy, so a map can be released during the walk; its exception is logged and the
// remaining maps are still handled.
void CEmapMgr::DropZonesLeadingTo(unsigned int uEmapLSH) {
    std::vector<CHandle<CEmap>> vEmaps;
    GetAllEmaps(vEmaps);
    for (auto& hEmap : vEmaps) {
        try {
            hEmap->DropZonesLeadingTo(uEmapLSH);
        } catch (const CHandleException& e) {
            CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CEmapMgr::DropZonesLeadingTo]Map already gone: %s", e.what());
        }
    }
}

void CEmapMgr::Delete(const CHandle<CEmap>& hEmap) {
    // The rows go first, with the list mutex released (a group notification
    // takes it in Update); the map leaves the list once they are gone.
    unsigned int uLSH = kNone;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const auto& hEntry : m_vEmaps) {
            // A map no longer listed leaves uLSH at kNone, and the database is not touched.
            if (hEntry == hEmap) uLSH = hEntry->GetLSH();
        }
    }
    if (uLSH == kNone) return;
    // With its hot spots and zones and the zones leading to it.
    CEmapDataProcess::Delete(uLSH);
    CHandle<CEmap> hTaken;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Searched afresh, as the list may have changed while the rows were deleted. If Update
        // took the map meanwhile, hTaken stays empty and Update does the rest.
        for (auto it = m_vEmaps.begin(); it != m_vEmaps.end(); ++it) {
            if (*it != hEmap) continue;
            hTaken = *it;
            m_vEmaps.erase(it);
            break;
        }
    }
    if (hTaken.IsEmpty()) return;
    UnregisterWith(hTaken->GetGroup().GetLink());
    Release(hTaken);
    DropZonesLeadingTo(uLSH);
}

void CEmapMgr::DeleteAll() {
    ClearWithoutDB();
    CEmapDataProcess::DeleteAll();
}

// The notification doesn't say which group went, so the first map whose group handle is empty is
// taken. If no group is gone, nothing changes.
void CEmapMgr::Update() {
    CHandle<CEmap> hTaken;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto it = m_vEmaps.begin(); it != m_vEmaps.end(); ++it) {
            if ((*it)->GetGroup().IsEmpty()) {
                hTaken = *it;
                m_vEmaps.erase(it);
                break;
            }
        }
    }
    if (hTaken.IsEmpty()) return;
    // The rows went with the group's; other maps' zones that led here too.
    const unsigned int uLSH = hTaken->GetLSH();
    // The LSH was read above because the map no longer exists after this call.
    Release(hTaken);
    DropZonesLeadingTo(uLSH);
}

}  // namespace Corvane
