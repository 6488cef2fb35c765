#pragma once

// E-maps of camera groups with their hot spots (cameras placed on the map)
// and hot zones (areas leading to another map). The e-map page edits them on
// the user-interface thread while stream removals reach them from the device
// login threads, so each map guards its lists and each item its record;
// readers get copies. Notifications are sent with no lock held.
//
// Locks (see module/LOCKING.md): each object's write mutex serialises the
// changes of its rows and is held while they are written; the list and
// record mutexes only guard copies and are never held across the database,
// so a stream removal reaching Update never waits for a write.

#include <mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/EmapDataProcess.h"
#include "module/InfoMgr/DataProcess/HotSpotDataProcess.h"
#include "module/InfoMgr/DataProcess/HotZoneDataProcess.h"
#include "module/Public/Handle.h"
#include "module/Public/Observer.h"

namespace Corvane {

class CGroup;
class CStream;
class CEmapMgr;

class CHotSpot : public CObservable {
public:
    CHotSpot(const tagHotSpotData& data, const CHandle<CStream>& hStream);
    ~CHotSpot() override = default;

    tagHotSpotData GetHotSpotData() const;
    unsigned int GetLSH() const { return m_uLSH; }
    CHandle<CStream> GetStream() const { return m_hStream; }

    bool SetName(const std::string& strName);
    void SetPosition(int iX, int iY);
    bool SetColor(unsigned int uColor);
    bool SetPicIndex(int iIndex);

private:
    const unsigned int m_uLSH;
    const CHandle<CStream> m_hStream;
    std::mutex m_writeMutex;
    mutable std::mutex m_mutex;
    tagHotSpotData m_data;
};

class CHotZone : public CObservable {
public:
    explicit CHotZone(const tagHotZoneData& data);
    ~CHotZone() override = default;

    tagHotZoneData GetHotZoneData() const;
    unsigned int GetLSH() const { return m_uLSH; }
    unsigned int GetAssociatedEMapLSH() const { return m_uAssociated; }

    bool SetName(const std::string& strName);
    void SetPosition(int iX, int iY);
    bool SetColor(unsigned int uColor);
    bool SetPicIndex(int iIndex);

private:
    const unsigned int m_uLSH;
    const unsigned int m_uAssociated;
    std::mutex m_writeMutex;
    mutable std::mutex m_mutex;
    tagHotZoneData m_data;
};

class CEmap : public CObservableEmap, public CObserver {
public:
    // Loads the map's hot spots and hot zones; a hot spot whose stream is not
    // in the group is skipped and logged.
    CEmap(const tagEmapData& data, const CHandle<CGroup>& hGroup);
    ~CEmap() override;

    CEmap(const CEmap&) = delete;
    CEmap& operator=(const CEmap&) = delete;

    void ClearWithoutDB();

    tagEmapData GetEmapData() const;
    unsigned int GetLSH() const { return m_uLSH; }
    CHandle<CGroup> GetGroup() const { return m_hGroup; }

    bool SetName(const std::string& strName);
    bool SetFilePath(const std::string& strPath);
    void SetViewPos(int iX, int iY);
    void SetIsLockScale(bool bLock);
    void SetScale(double dScale);

    CHandle<CHotSpot> CreateHotSpot(const CHandle<CStream>& hStream);
    CHandle<CHotSpot> FindHotSpot(const CHandle<CStream>& hStream) const;
    CHandle<CHotSpot> FindHotSpot(unsigned int uHotSpotLSH) const;
    int FindHotSpotIndex(const CHandle<CHotSpot>& hHotSpot) const;
    void GetAllHotSpots(std::vector<CHandle<CHotSpot>>& vHotSpots) const;
    void Delete(unsigned long ulPos);
    void Delete(const CHandle<CHotSpot>& hHotSpot);

    CHandle<CHotZone> CreateHotZone(const std::string& strName, int iX, int iY, unsigned int uColor, int iPicIndex,
                                    unsigned int uAssociatedEMapLSH);
    void DelHotZone(unsigned long ulPos);
    void DelHotZone(const CHandle<CHotZone>& hHotZone);
    int FindHotZoneIndex(const CHandle<CHotZone>& hHotZone) const;
    void GetAllHotZones(std::vector<CHandle<CHotZone>>& vHotZones) const;

    void Update() override;

private:
    friend class CEmapMgr;
    // Drops from memory the zones that lead to a deleted map (their rows are
    // gone with that map); code 5 for each.
    void DropZonesLeadingTo(unsigned int uEmapLSH);
    template <class T>
    static void Release(CHandle<T> hItem);

    const unsigned int m_uLSH;
    const CHandle<CGroup> m_hGroup;
    std::recursive_mutex m_writeMutex;
    mutable std::recursive_mutex m_mutex;
    tagEmapData m_data;
    std::vector<CRelinkableHandle<CHotSpot>> m_vHotSpots;
    std::vector<CRelinkableHandle<CHotZone>> m_vHotZones;
};

}  // namespace Corvane
