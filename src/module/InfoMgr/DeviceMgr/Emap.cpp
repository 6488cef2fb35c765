#include "module/InfoMgr/DeviceMgr/Emap.h"

#include <cmath>
#include <cstring>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

const char* const kLogSource = "src/module/InfoMgr/DeviceMgr/Emap";
const unsigned int kNone = static_cast<unsigned int>(-1);

bool TextEquals(const char* pField, size_t uSize, const std::string& strText) {
    return strncmp(pField, strText.c_str(), uSize - 1) == 0;
}

}  // namespace

// ---------------------------------------------------------------- hot spots

CHotSpot::CHotSpot(const tagHotSpotData& data, const CHandle<CStream>& hStream)
    : m_uLSH(data.LSH), m_hStream(hStream), m_data(data) {}

tagHotSpotData CHotSpot::GetHotSpotData() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data;
}

bool CHotSpot::SetName(const std::string& strName) {
    if (strName.empty()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (TextEquals(m_data.Name, sizeof(m_data.Name), strName)) return true;
    tagHotSpotData data = m_data;
    CopyToField(data.Name, strName);
    CHotSpotDataProcess::Update(data);
    m_data = data;
    return true;
}

void CHotSpot::SetPosition(int iX, int iY) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_data.XPos == iX && m_data.YPos == iY) return;
    tagHotSpotData data = m_data;
    data.XPos = iX;
    data.YPos = iY;
    CHotSpotDataProcess::Update(data);
    m_data = data;
}

bool CHotSpot::SetColor(unsigned int uColor) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_data.Color == uColor) return true;
    tagHotSpotData data = m_data;
    data.Color = uColor;
    CHotSpotDataProcess::Update(data);
    m_data = data;
    return true;
}

bool CHotSpot::SetPicIndex(int iIndex) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_data.PicIndex == iIndex) return true;
    tagHotSpotData data = m_data;
    data.PicIndex = iIndex;
    CHotSpotDataProcess::Update(data);
    m_data = data;
    return true;
}

// ---------------------------------------------------------------- hot zones

CHotZone::CHotZone(const tagHotZoneData& data)
    : m_uLSH(data.LSH), m_uAssociated(data.AssociatedEMapLSH), m_data(data) {}

tagHotZoneData CHotZone::GetHotZoneData() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data;
}

bool CHotZone::SetName(const std::string& strName) {
    if (strName.empty()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (TextEquals(m_data.Name, sizeof(m_data.Name), strName)) return true;
    tagHotZoneData data = m_data;
    CopyToField(data.Name, strName);
    CHotZoneDataProcess::Update(data);
    m_data = data;
    return true;
}

void CHotZone::SetPosition(int iX, int iY) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_data.XPos == iX && m_data.YPos == iY) return;
    tagHotZoneData data = m_data;
    data.XPos = iX;
    data.YPos = iY;
    CHotZoneDataProcess::Update(data);
    m_data = data;
}

bool CHotZone::SetColor(unsigned int uColor) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_data.Color == uColor) return true;
    tagHotZoneData data = m_data;
    data.Color = uColor;
    CHotZoneDataProcess::Update(data);
    m_data = data;
    return true;
}

bool CHotZone::SetPicIndex(int iIndex) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_data.PicIndex == iIndex) return true;
    tagHotZoneData data = m_data;
    data.PicIndex = iIndex;
    CHotZoneDataProcess::Update(data);
    m_data = data;
    return true;
}

// ---------------------------------------------------------------- map

template <class T>
void CEmap::Release(CHandle<T> hItem) {
    T* pItem = nullptr;
    try {
        pItem = hItem.CurrentLink();
    } catch (const CHandleException&) {
        return;
    }
    CRelinkableHandle<T> hRelink(hItem);
    try {
        hRelink.LinkTo(nullptr, true);
    } catch (...) {
        delete pItem;
        throw;
    }
    delete pItem;
}

CEmap::CEmap(const tagEmapData& data, const CHandle<CGroup>& hGroup)
    : m_uLSH(data.LSH), m_hGroup(hGroup), m_data(data) {
    std::vector<tagHotSpotData> vSpots;
    CHotSpotDataProcess::SelectByEMapLSH(vSpots, m_uLSH);
    for (const auto& row : vSpots) {
        CHandle<CStream> hStream = m_hGroup->FindStream(row.StreamLSH);
        if (hStream.IsEmpty()) {
            WriteLog(LOG_LEVEL_ERR, kLogSource, __LINE__,
                     "[qz][CEmap::CEmap]Hot spot %u of map %u skipped: stream %u is not in the group", row.LSH,
                     m_uLSH, row.StreamLSH);
            continue;
        }
        m_vHotSpots.push_back(CHandle<CHotSpot>(new CHotSpot(row, hStream), true));
        RegisterWith(hStream.GetLink());
    }
    std::vector<tagHotZoneData> vZones;
    CHotZoneDataProcess::SelectByLocationEMapLSH(vZones, m_uLSH);
    for (const auto& row : vZones) m_vHotZones.push_back(CHandle<CHotZone>(new CHotZone(row), true));
}

CEmap::~CEmap() {
    try {
        ClearWithoutDB();
    } catch (const std::exception&) {
        // Observers' failures must not escape a destructor.
    }
}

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
            UnregisterWith(hSpot->GetStream().GetLink());
        } catch (const CHandleException&) {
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
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (TextEquals(m_data.Name, sizeof(m_data.Name), strName)) return true;
        tagEmapData data = m_data;
        CopyToField(data.Name, strName);
        CEmapDataProcess::Update(data);
        m_data = data;
    }
    NotifyObservers(StateNameChanged);
    return true;
}

bool CEmap::SetFilePath(const std::string& strPath) {
    if (strPath.empty()) return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (TextEquals(m_data.MapFilePath, sizeof(m_data.MapFilePath), strPath)) return true;
    tagEmapData data = m_data;
    CopyToField(data.MapFilePath, strPath);
    CEmapDataProcess::Update(data);
    m_data = data;
    return true;
}

void CEmap::SetViewPos(int iX, int iY) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_data.ViewXPos == iX && m_data.ViewYPos == iY) return;
    tagEmapData data = m_data;
    data.ViewXPos = iX;
    data.ViewYPos = iY;
    CEmapDataProcess::Update(data);
    m_data = data;
}

void CEmap::SetIsLockScale(bool bLock) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_data.IsLockScale == bLock) return;
    tagEmapData data = m_data;
    data.IsLockScale = bLock;
    CEmapDataProcess::Update(data);
    m_data = data;
}

void CEmap::SetScale(double dScale) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (std::fabs(m_data.Scale - dScale) <= 1e-10) return;
    tagEmapData data = m_data;
    data.Scale = dScale;
    CEmapDataProcess::Update(data);
    m_data = data;
}

CHandle<CHotSpot> CEmap::CreateHotSpot(const CHandle<CStream>& hStream) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const auto& hExisting : m_vHotSpots) {
            if (hExisting->GetStream() == hStream) return hExisting;
        }
    }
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
    if (data.LSH == kNone) return CHandle<CHotSpot>();
    // Registration takes the stream link's lock, which a notification holds
    // while it calls Update (that takes the map's lock): never both here.
    RegisterWith(hStream.GetLink());
    CHandle<CHotSpot> hSpot(new CHotSpot(data, hStream), true);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_vHotSpots.push_back(hSpot);
    }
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

void CEmap::Delete(unsigned long ulPos) {
    CHandle<CHotSpot> hSpot;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (ulPos >= m_vHotSpots.size()) return;
        hSpot = m_vHotSpots[ulPos];
        CHotSpotDataProcess::Delete(hSpot->GetLSH());
        m_vHotSpots.erase(m_vHotSpots.begin() + static_cast<long>(ulPos));
    }
    UnregisterWith(hSpot->GetStream().GetLink());
    Release<CHotSpot>(hSpot);
    NotifyObservers(StateHotSpotRemoved);
}

void CEmap::Delete(const CHandle<CHotSpot>& hHotSpot) {
    const int iIndex = FindHotSpotIndex(hHotSpot);
    if (iIndex >= 0) Delete(static_cast<unsigned long>(iIndex));
}

CHandle<CHotZone> CEmap::CreateHotZone(const std::string& strName, int iX, int iY, unsigned int uColor, int iPicIndex,
                                       unsigned int uAssociatedEMapLSH) {
    CHandle<CHotZone> hZone;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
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
        m_vHotZones.push_back(hZone);
    }
    NotifyObservers(StateHotZoneAdded, hZone);
    return hZone;
}

void CEmap::DelHotZone(unsigned long ulPos) {
    CHandle<CHotZone> hZone;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (ulPos >= m_vHotZones.size()) return;
        hZone = m_vHotZones[ulPos];
        CHotZoneDataProcess::Delete(hZone->GetLSH());
        m_vHotZones.erase(m_vHotZones.begin() + static_cast<long>(ulPos));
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

void CEmap::DropZonesLeadingTo(unsigned int uEmapLSH) {
    for (;;) {
        CHandle<CHotZone> hZone;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            for (auto it = m_vHotZones.begin(); it != m_vHotZones.end(); ++it) {
                if ((*it)->GetAssociatedEMapLSH() == uEmapLSH) {
                    hZone = *it;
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

void CEmap::Update() {
    CHandle<CHotSpot> hSpot;
    {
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
    Release<CHotSpot>(hSpot);
    NotifyObservers(StateHotSpotRemoved);
}

}  // namespace Corvane
