/*
 * Models a map with its hot spots, each tied to a stream, and its hot zones, each leading to
 * another map, and writes changes through to their rows. Setters go through ChangeRow, which
 * stores the row before the memory copy. m_writeMutex puts changes in sequence and is taken before
 * m_mutex, which guards the records and lists and is not held during database work. Whoever erases
 * an entry from a list releases the object, outside m_mutex, and then notifies. Update is the
 * map's reaction to a stream that went away.
 */
#include "module/InfoMgr/DeviceMgr/Emap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

// Put into LSH before an insert; finding it there afterwards means no row was made.
const unsigned int kNone = static_cast<unsigned int>(-1);

// Compares only the uSize - 1 characters that fit beside the terminator. In a field of 4, "abc"
// and a new "abcd" count as equal, so a text that differs only past the field's end causes no
// write. uSize must be at least 1.
bool TextEquals(const char* pField, size_t uSize, const std::string& strText) {
    return strncmp(pField, strText.c_str(), uSize - 1) == 0;
}

// Runs change on a copy of an object's record under its write mutex; when it
// reports a change, writes the row with the record mutex released and then
// takes the copy into memory.
template <class Data, class WriteMutex, class DataMutex, class Write, class Change>
bool ChangeRow(WriteMutex& writeMutex, DataMutex& dataMutex, Data& current, Write write, Change change) {
    // Held from the copy to the final store. Without it, a SetColor and a SetPicIndex running
    // together could both start from the old record, and the later store would undo the earlier
    // change.
    std::lock_guard<WriteMutex> writer(writeMutex);
    Data data;
    {
        std::lock_guard<DataMutex> lock(dataMutex);
        data = current;
    }
    // A setter that finds its value already in place stops here, which saves the row write and
    // lets the caller see that nothing changed.
    if (!change(data)) return false;
    // Comes before the store into memory: if it throws, current still holds the old record.
    // Readers can go on meanwhile, as dataMutex is free.
    write(data);
    std::lock_guard<DataMutex> lock(dataMutex);
    current = data;
    return true;
}

void WriteHotSpot(const tagHotSpotData& data) { CHotSpotDataProcess::Update(data); }
void WriteHotZone(const tagHotZoneData& data) { CHotZoneDataProcess::Update(data); }
void WriteEmap(const tagEmapData& data) { CEmapDataProcess::Update(data); }

}  // namespace

// ---------------------------------------------------------------- hot spots

CHotSpot::CHotSpot(const tagHotSpotData& data, const CHandle<CStream>& hStream)
    : m_uLSH(data.LSH), m_hStream(hStream), m_data(data) {}

// Returns a copy, so the caller has a consistent record without holding the lock.
tagHotSpotData CHotSpot::GetHotSpotData() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data;
}

// False means only that the name was empty. An unchanged name gives true as well, without a row
// write.
bool CHotSpot::SetName(const std::string& strName) {
    if (strName.empty()) return false;
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteHotSpot, [&](tagHotSpotData& data) {
        if (TextEquals(data.Name, sizeof(data.Name), strName)) return false;
        CopyToField(data.Name, strName);
        return true;
    });
    return true;
}

// Both coordinates go into one change, so a move costs one row write and a reader does not see a
// new X with an old Y.
void CHotSpot::SetPosition(int iX, int iY) {
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteHotSpot, [&](tagHotSpotData& data) {
        if (data.XPos == iX && data.YPos == iY) return false;
        data.XPos = iX;
        data.YPos = iY;
        return true;
    });
}

bool CHotSpot::SetColor(unsigned int uColor) {
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteHotSpot, [&](tagHotSpotData& data) {
        if (data.Color == uColor) return false;
        data.Color = uColor;
        return true;
    });
    return true;
}

bool CHotSpot::SetPicIndex(int iIndex) {
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteHotSpot, [&](tagHotSpotData& data) {
        if (data.PicIndex == iIndex) return false;
        data.PicIndex = iIndex;
        return true;
    });
    return true;
}

// ---------------------------------------------------------------- hot zones

CHotZone::CHotZone(const tagHotZoneData& data)
    : m_uLSH(data.LSH), m_uAssociated(data.AssociatedEMapLSH), m_data(data) {}

// A copy as well; it does not follow later changes of the zone.
tagHotZoneData CHotZone::GetHotZoneData() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data;
}

bool CHotZone::SetName(const std::string& strName) {
    if (strName.empty()) return false;
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteHotZone, [&](tagHotZoneData& data) {
        if (TextEquals(data.Name, sizeof(data.Name), strName)) return false;
        CopyToField(data.Name, strName);
        return true;
    });
    return true;
}

// Moves both coordinates in one change. Nothing is notified, so a view that shows the zone has to
// be updated by the caller.
void CHotZone::SetPosition(int iX, int iY) {
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteHotZone, [&](tagHotZoneData& data) {
        if (data.XPos == iX && data.YPos == iY) return false;
        data.XPos = iX;
        data.YPos = iY;
        return true;
    });
}

bool CHotZone::SetColor(unsigned int uColor) {
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteHotZone, [&](tagHotZoneData& data) {
        if (data.Color == uColor) return false;
        data.Color = uColor;
        return true;
    });
    return true;
}

bool CHotZone::SetPicIndex(int iIndex) {
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteHotZone, [&](tagHotZoneData& data) {
        if (data.PicIndex == iIndex) return false;
        data.PicIndex = iIndex;
        return true;
    });
    return true;
}

// ---------------------------------------------------------------- map

template <class T>
void CEmap::Release(CHandle<T> hItem) {
    // Taken while the handle still leads to the object. If it is already empty, someone else has
    // removed the object and nothing is left to do.
    T* pItem = nullptr;
    try {
        pItem = hItem.CurrentLink();
    } catch (const CHandleException&) {
        return;
    }
    // The relinking handle is made from the caller's one, so that emptying it also empties the
    // copies that others keep.
    CRelinkableHandle<T> hRelink(hItem);
    try {
        hRelink.LinkTo(nullptr, true);
    } catch (...) {
        // Deletes the item even when an observer throws, since it can no longer be reached through
        // a handle.
        delete pItem;
        throw;
    }
    delete pItem;
}

// Loads the map's spots and zones by its LSH. The group has to be usable already, since the
// streams are looked up in it.
CEmap::CEmap(const tagEmapData& data, const CHandle<CGroup>& hGroup)
    : m_uLSH(data.LSH), m_hGroup(hGroup), m_data(data) {
    std::vector<tagHotSpotData> vSpots;
    CHotSpotDataProcess::SelectByEMapLSH(vSpots, m_uLSH);
    for (const auto& row : vSpots) {
        CHandle<CStream> hStream = m_hGroup->FindStream(row.StreamLSH);
        if (hStream.IsEmpty()) {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CEmap::CEmap]Hot spot %u of map %u skipped: stream %u is not in the group",
                        row.LSH, m_uLSH, row.StreamLSH);
            // The spot is left out of memory only; its row is not touched here.
            continue;
        }
        m_vHotSpots.push_back(CHandle<CHotSpot>(new CHotSpot(row, hStream), true));
        // Makes the map hear of the stream's removal, which leads to Update. ClearWithoutDB and
        // Delete undo it.
        RegisterWith(hStream.GetLink());
    }
    std::vector<tagHotZoneData> vZones;
    CHotZoneDataProcess::SelectByLocationEMapLSH(vZones, m_uLSH);
    for (const auto& row : vZones) m_vHotZones.push_back(CHandle<CHotZone>(new CHotZone(row), true));
}

CEmap::~CEmap() {
    try {
        ClearWithoutDB();
    } catch (const std::exception& e) {
        // Observers' failures must not escape a destructor.
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CEmap::~CEmap]Observer of map %u failed: %s", m_uLSH, e.what());
    }
}

// Drops spots and zones from memory and leaves the rows. The lists are swapped out under the lock,
// so Update running at the same time finds nothing to remove and no object is released twice.
void CEmap::ClearWithoutDB() {
    std::vector<CRelinkableHandle<CHotSpot>> vSpots;
    std::vector<CRelinkableHandle<CHotZone>> vZones;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        vSpots.swap(m_vHotSpots);
        vZones.swap(m_vHotZones);
    }
    for (auto& hSpot : vSpots) {
        try {
            // Has to come before Release: the stream is reached through the spot, which Release
            // deletes.
            UnregisterWith(hSpot->GetStream().GetLink());
        } catch (const CHandleException& e) {
            CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CEmap::ClearWithoutDB]Hot spot of map %u already gone: %s", m_uLSH,
                        e.what());
        }
        Release<CHotSpot>(hSpot);
    }
    for (auto& hZone : vZones) Release<CHotZone>(hZone);
}

tagEmapData CEmap::GetEmapData() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_data;
}

bool CEmap::SetName(const std::string& strName) {
    if (strName.empty()) return false;
    const bool bChanged = ChangeRow(m_writeMutex, m_mutex, m_data, WriteEmap, [&](tagEmapData& data) {
        if (TextEquals(data.Name, sizeof(data.Name), strName)) return false;
        CopyToField(data.Name, strName);
        return true;
    });
    // Sent after ChangeRow has let go of its locks, so an observer can read the new name. Setting
    // the same name again sends nothing.
    if (bChanged) NotifyObservers(StateNameChanged);
    return true;
}

// False means only an empty path. The file itself is not looked at, and observers are not told of
// the change.
bool CEmap::SetFilePath(const std::string& strPath) {
    if (strPath.empty()) return false;
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteEmap, [&](tagEmapData& data) {
        if (TextEquals(data.MapFilePath, sizeof(data.MapFilePath), strPath)) return false;
        CopyToField(data.MapFilePath, strPath);
        return true;
    });
    return true;
}

void CEmap::SetViewPos(int iX, int iY) {
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteEmap, [&](tagEmapData& data) {
        if (data.ViewXPos == iX && data.ViewYPos == iY) return false;
        data.ViewXPos = iX;
        data.ViewYPos = iY;
        return true;
    });
}

void CEmap::SetIsLockScale(bool bLock) {
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteEmap, [&](tagEmapData& data) {
        if (data.IsLockScale == bLock) return false;
        data.IsLockScale = bLock;
        return true;
    });
}

void CEmap::SetScale(double dScale) {
    ChangeRow(m_writeMutex, m_mutex, m_data, WriteEmap, [&](tagEmapData& data) {
        // Treats scales up to 1e-10 apart as the same, so rounding noise causes no row write: 1.0
        // to 1.00000000005 is skipped, 1.0 to 1.5 is stored.
        if (std::fabs(data.Scale - dScale) <= 1e-10) return false;
        data.Scale = dScale;
        return true;
    });
}

// Gives back the existing spot, without a notice, if the stream already has one on this map.
// Otherwise a new one is placed at 0,0 under the stream's name. hStream must be linked, as its
// name and LSH are read.
CHandle<CHotSpot> CEmap::CreateHotSpot(const CHandle<CStream>& hStream) {
    CHandle<CHotSpot> hSpot;
    {
        // Serialised with the other changes of the list, so one stream gets
        // one hot spot; the list mutex is not held across the insert.
        std::lock_guard<std::recursive_mutex> writer(m_writeMutex);
        CHandle<CHotSpot> hExisting = FindHotSpot(hStream);
        if (!hExisting.IsEmpty()) return hExisting;
        tagHotSpotData data;
        data.LSH = kNone;
        CopyToField(data.Name, hStream->GetName());
        data.EmapLSH = m_uLSH;
        data.StreamLSH = hStream->GetLSH();
        data.XPos = 0;
        data.YPos = 0;
        data.Color = 0xFFFFFFFFu;
        data.PicIndex = 0;
        CHotSpotDataProcess::InsertInto(data);
        // The insert failed. Nothing has been registered or listed yet, so there is nothing to
        // undo.
        if (data.LSH == kNone) return CHandle<CHotSpot>();
        // Registration takes the stream link's lock, which a notification holds
        // while it calls Update (that takes the map's lock): never both here.
        RegisterWith(hStream.GetLink());
        hSpot = CHandle<CHotSpot>(new CHotSpot(data, hStream), true);
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_vHotSpots.push_back(hSpot);
    }
    // Update can only drop a spot that is already listed. If the stream went away between the
    // registration and the push_back, that call found nothing, so the stream is checked once more
    // now that the spot is in the list.
    if (hStream.IsEmpty()) {
        // The camera was removed meanwhile: its hot spot goes too.
        Delete(hSpot);
        return CHandle<CHotSpot>();
    }
    NotifyObservers(StateHotSpotAdded, hSpot);
    return hSpot;
}

CHandle<CHotSpot> CEmap::FindHotSpot(const CHandle<CStream>& hStream) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& hSpot : m_vHotSpots) {
        // Compares stream handles, not LSH values, so the caller needs a handle to the same stream
        // object.
        if (hSpot->GetStream() == hStream) return hSpot;
    }
    return CHandle<CHotSpot>();
}

CHandle<CHotSpot> CEmap::FindHotSpot(unsigned int uHotSpotLSH) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& hSpot : m_vHotSpots) {
        if (hSpot->GetLSH() == uHotSpotLSH) return hSpot;
    }
    return CHandle<CHotSpot>();
}

int CEmap::FindHotSpotIndex(const CHandle<CHotSpot>& hHotSpot) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (size_t i = 0; i < m_vHotSpots.size(); ++i) {
        if (m_vHotSpots[i] == hHotSpot) return static_cast<int>(i);
    }
    return -1;
}

void CEmap::GetAllHotSpots(std::vector<CHandle<CHotSpot>>& vHotSpots) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    vHotSpots.assign(m_vHotSpots.begin(), m_vHotSpots.end());
}

// Removes the row, then the list entry, then the object. A position past the end is ignored
// without a notice.
void CEmap::Delete(unsigned long ulPos) {
    CHandle<CHotSpot> hSpot;
    {
        std::lock_guard<std::recursive_mutex> writer(m_writeMutex);
        unsigned int uSpotLSH = kNone;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (ulPos >= m_vHotSpots.size()) return;
            hSpot = m_vHotSpots[ulPos];
            // Read while the lock is held, because Update may take the spot from the list and
            // delete it as soon as the lock is free.
            uSpotLSH = hSpot->GetLSH();
        }
        CHotSpotDataProcess::Delete(uSpotLSH);
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Searched again by handle, since Update erases without taking m_writeMutex and may have
        // shifted the positions. With spots A, B, C and ulPos 1, B is picked; if A is dropped
        // during the row delete, B sits at 0 and erasing position 1 would remove C.
        auto it = std::find(m_vHotSpots.begin(), m_vHotSpots.end(), hSpot);
        // Whoever erased the entry also releases the spot and sends the notice, so doing it here
        // again would delete it twice.
        if (it == m_vHotSpots.end()) return;  // its stream's removal took it meanwhile
        m_vHotSpots.erase(it);
    }
    // Done through the spot, so it has to precede Release.
    UnregisterWith(hSpot->GetStream().GetLink());
    Release<CHotSpot>(hSpot);
    NotifyObservers(StateHotSpotRemoved);
}

void CEmap::Delete(const CHandle<CHotSpot>& hHotSpot) {
    const int iIndex = FindHotSpotIndex(hHotSpot);
    if (iIndex >= 0) Delete(static_cast<unsigned long>(iIndex));
}

// The name may be empty here, although SetName refuses that. The associated map's LSH is stored as
// given, and several zones may lead to the same map.
CHandle<CHotZone> CEmap::CreateHotZone(const std::string& strName, int iX, int iY, unsigned int uColor, int iPicIndex,
                                       unsigned int uAssociatedEMapLSH) {
    CHandle<CHotZone> hZone;
    {
        std::lock_guard<std::recursive_mutex> writer(m_writeMutex);
        tagHotZoneData data;
        data.LSH = kNone;
        CopyToField(data.Name, strName);
        data.XPos = iX;
        data.YPos = iY;
        data.Color = uColor;
        data.PicIndex = iPicIndex;
        data.LocationEMapLSH = m_uLSH;
        data.AssociatedEMapLSH = uAssociatedEMapLSH;
        CHotZoneDataProcess::InsertInto(data);
        if (data.LSH == kNone) return CHandle<CHotZone>();
        hZone = CHandle<CHotZone>(new CHotZone(data), true);
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_vHotZones.push_back(hZone);
    }
    // Sent with both mutexes released, so an observer may call back into the map.
    NotifyObservers(StateHotZoneAdded, hZone);
    return hZone;
}

// Same steps as deleting a spot, but without unregistering, because a zone is not tied to a
// stream.
void CEmap::DelHotZone(unsigned long ulPos) {
    CHandle<CHotZone> hZone;
    {
        std::lock_guard<std::recursive_mutex> writer(m_writeMutex);
        unsigned int uZoneLSH = kNone;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (ulPos >= m_vHotZones.size()) return;
            hZone = m_vHotZones[ulPos];
            uZoneLSH = hZone->GetLSH();
        }
        CHotZoneDataProcess::Delete(uZoneLSH);
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // DropZonesLeadingTo erases without m_writeMutex, so the position found above may be stale
        // by now.
        auto it = std::find(m_vHotZones.begin(), m_vHotZones.end(), hZone);
        if (it == m_vHotZones.end()) return;  // dropped with the map it led to
        m_vHotZones.erase(it);
    }
    Release<CHotZone>(hZone);
    NotifyObservers(StateHotZoneRemoved);
}

void CEmap::DelHotZone(const CHandle<CHotZone>& hHotZone) {
    const int iIndex = FindHotZoneIndex(hHotZone);
    if (iIndex >= 0) DelHotZone(static_cast<unsigned long>(iIndex));
}

int CEmap::FindHotZoneIndex(const CHandle<CHotZone>& hHotZone) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (size_t i = 0; i < m_vHotZones.size(); ++i) {
        if (m_vHotZones[i] == hHotZone) return static_cast<int>(i);
    }
    return -1;
}

void CEmap::GetAllHotZones(std::vector<CHandle<CHotZone>>& vHotZones) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    vHotZones.assign(m_vHotZones.begin(), m_vHotZones.end());
}

// Takes out the zones that lead to the given map, in memory only; their rows are not touched here.
// With zones leading to 5, 7 and 5 and a call for 5, two rounds remove one each with a notice, and
// the third finds none and returns.
void CEmap::DropZonesLeadingTo(unsigned int uEmapLSH) {
    for (;;) {
        CHandle<CHotZone> hZone;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            for (auto it = m_vHotZones.begin(); it != m_vHotZones.end(); ++it) {
                if ((*it)->GetAssociatedEMapLSH() == uEmapLSH) {
                    hZone = *it;
                    // The erase invalidates the iterator, so the scan stops. The next round starts
                    // from the front, as the list may have changed while the lock was released.
                    m_vHotZones.erase(it);
                    break;
                }
            }
        }
        if (hZone.IsEmpty()) return;
        Release<CHotZone>(hZone);
        NotifyObservers(StateHotZoneRemoved);
    }
}

// Runs on a notice from a stream. It removes the first spot whose stream handle reads empty, so
// one call drops at most one spot, and a notice that emptied no stream changes nothing.
void CEmap::Update() {
    CHandle<CHotSpot> hSpot;
    {
        // m_writeMutex must not be taken here. CreateHotSpot holds it while it waits for the
        // stream link's lock to register, and the notification holds that lock during this call,
        // so each would wait for the other.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto it = m_vHotSpots.begin(); it != m_vHotSpots.end(); ++it) {
            if ((*it)->GetStream().IsEmpty()) {
                hSpot = *it;
                m_vHotSpots.erase(it);
                break;
            }
        }
    }
    if (hSpot.IsEmpty()) return;
    // Outside the lock, as Release tells the spot's observers, who may read the map.
    Release<CHotSpot>(hSpot);
    NotifyObservers(StateHotSpotRemoved);
}

}  // namespace Corvane
