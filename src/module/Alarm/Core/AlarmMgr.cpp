/*
 * Owns the guards of all armed devices and NVRs, records in the guard table which sources are
 * armed, and starts and stops the alarm factory and centre. InitAlarmMgr rebuilds the guards from
 * the table; afterwards OnGuard adds a guard with its row, and DelGuard removes both. Devices and
 * NVRs have a map and a mutex each. Table access and arming run outside these locks, because
 * arming can call observers and the error callback.
 */
#include "module/Alarm/Core/AlarmMgr.h"

#include <mutex>
#include <vector>

#include "module/InfoMgr/DataProcess/AlarmGuardDataProcess.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

// Fills in only the device key; the same row form serves both insert and delete.
tagAlarmGuardData DeviceRow(unsigned int uiLSH)
{
    tagAlarmGuardData row;
    row.DeviceLSH = static_cast<int>(uiLSH);
    return row;
}

// The NVR counterpart of DeviceRow. GuardOnce receives one of the two as makeRow and so need not
// know which key it writes.
tagAlarmGuardData NVRRow(unsigned int uiLSH)
{
    tagAlarmGuardData row;
    row.NVRLSH = static_cast<int>(uiLSH);
    return row;
}

// Unlinks every copy of the guard's handle, then deletes the guard (which
// closes an open channel).
template <class G>
void Dispose(CRelinkableHandle<G>& hGuard)
{
    G* pGuard = nullptr;
    try {
        // If this throws there is no guard to delete, and the handle is left alone.
        pGuard = hGuard.CurrentLink();
    } catch (const CHandleException&) {
        return;
    }
    // Callers may still hold copies from OnGuard or FindGuard. Unlinking first keeps them from
    // reaching the guard while it is being deleted.
    hGuard.LinkTo(nullptr, true);
    delete pGuard;
}

// Guards each source that has a row of the guard table (the field names the
// source's key), at start-up.
template <class G, class S, class Map>
void GuardArmed(Kivo_Mutex& mutex, Map& mapGuards, const std::vector<CHandle<S>>& vecSources,
                const std::vector<tagAlarmGuardData>& vecRows, int tagAlarmGuardData::*pKey, bool bObserve)
{
    for (const CHandle<S>& hSource : vecSources) {
        // The try block sits inside the loop, so one source that is no longer valid is skipped and
        // the others are still guarded.
        try {
            const int iLSH = static_cast<int>(hSource->GetLSH());
            bool bArmed = false;
            for (const tagAlarmGuardData& row : vecRows)
                bArmed = bArmed || row.*pKey == iLSH;
            if (!bArmed)
                continue;
            // When observing, the constructor already registers with the source. A login that
            // arrives before the OnGuard call below is therefore handled by Update, and whichever
            // comes second finds the channel open.
            CRelinkableHandle<G> hGuard(CHandle<G>(new G(hSource, bObserve), true));
            {
                std::lock_guard<Kivo_Mutex> lock(mutex);
                auto res = mapGuards.emplace(hSource, hGuard);
                // The source has a guard already: that one stays, and the new one is deleted.
                if (!res.second) {
                    Dispose(hGuard);
                    continue;
                }
            }
            // The result is ignored on purpose: the guard of a source that is not logged in stays
            // in the map and can arm at a later login.
            hGuard->OnGuard();
        } catch (const CHandleException&) {
            continue;
        }
    }
}

// Guards a source once: a second call re-arms the existing guard. The row is
// written after the map's lock is released (the database lock is innermost).
template <class G, class S, class Map>
CHandle<G> GuardOnce(Kivo_Mutex& mutex, Map& mapGuards, const CHandle<S>& hSource, bool bObserve,
                     tagAlarmGuardData (*makeRow)(unsigned int))
{
    try {
        CRelinkableHandle<G> hGuard;
        {
            // The lock spans both search and insertion, so two callers cannot each create a guard
            // for the same source.
            std::unique_lock<Kivo_Mutex> lock(mutex);
            auto it = mapGuards.find(hSource);
            if (it != mapGuards.end()) {
                // The copy is taken under the lock, since the iterator must not be used once
                // another thread can change the map.
                CHandle<G> hCopy = it->second;
                lock.unlock();
                hCopy->OnGuard();
                return hCopy;
            }
            hGuard = CRelinkableHandle<G>(CHandle<G>(new G(hSource, bObserve), true));
            mapGuards.emplace(hSource, hGuard);
        }
        // Written before arming, so the source stays recorded as armed even if its channel cannot
        // be opened now. The returned handle likewise says that a guard exists, not that the
        // channel is open.
        CAlarmGuardDataProcess::InsertInto(makeRow(hSource->GetLSH()));
        hGuard->OnGuard();
        return hGuard;
    } catch (const CHandleException&) {
        return CHandle<G>();
    }
}

} // namespace

CAlarmMgr::CAlarmMgr()
    : m_pFactory(new CAlarmFactoryV30()), m_bObserve(true), m_pCallBack(nullptr), m_pUser(nullptr)
{
}

CAlarmMgr::~CAlarmMgr()
{
    // Normally stopped by the module exit already; both calls are idempotent.
    m_pFactory->StopAlarms();
    // Tested for null, as this destructor may run when the centre no longer exists.
    if (CAlarmCenter* pCenter = CAlarmCenter::Instance())
        pCenter->Close();
    ClearDeviceGuards();
    ClearNVRGuards();
}

void CAlarmMgr::InitAlarmMgr()
{
    std::vector<tagAlarmGuardData> vecRows;
    // One read serves both kinds: each GuardArmed call below compares only its own key field.
    CAlarmGuardDataProcess::Select(vecRows);

    std::vector<CHandle<CDevice>> vecDevices;
    CSingleton<CDeviceMgr>::Instance()->GetAllDevices(vecDevices);
    GuardArmed<CDeviceGuard>(m_deviceMutex, m_mapDeviceGuards, vecDevices, vecRows, &tagAlarmGuardData::DeviceLSH,
                             m_bObserve);

    std::vector<CHandle<CNVR>> vecNVRs;
    CSingleton<CNVRMgr>::Instance()->GetAllNVRs(vecNVRs);
    GuardArmed<CNVRGuard>(m_nvrMutex, m_mapNVRGuards, vecNVRs, vecRows, &tagAlarmGuardData::NVRLSH, m_bObserve);

    // The centre starts before the factory, so the alarms the factory builds find it running.
    CAlarmCenter::Instance()->StartCenter();
    m_pFactory->ProductAlarms();
}

void CAlarmMgr::UninitAlarmMgr()
{
    // Stopped in the order of the data flow: first the producer, then the centre, then the guards.
    // The table is not touched, so the next InitAlarmMgr arms the same sources again.
    m_pFactory->StopAlarms();
    CAlarmCenter::Instance()->Close();
    ClearDeviceGuards();
    ClearNVRGuards();
}

void CAlarmMgr::Clear()
{
    // Drops the guards only; their rows stay in the table.
    ClearDeviceGuards();
    ClearNVRGuards();
}

void CAlarmMgr::ClearDeviceGuards()
{
    std::map<CHandle<CDevice>, CRelinkableHandle<CDeviceGuard>> mapTaken;
    {
        std::lock_guard<Kivo_Mutex> lock(m_deviceMutex);
        // Swapping empties the map in one step under the lock. The guards are then deleted outside
        // it, because closing a channel notifies observers, and these may ask the manager about
        // guards.
        mapTaken.swap(m_mapDeviceGuards);
    }
    for (auto& entry : mapTaken)
        Dispose(entry.second);
}

void CAlarmMgr::ClearNVRGuards()
{
    std::map<CHandle<CNVR>, CRelinkableHandle<CNVRGuard>> mapTaken;
    {
        std::lock_guard<Kivo_Mutex> lock(m_nvrMutex);
        mapTaken.swap(m_mapNVRGuards);
    }
    for (auto& entry : mapTaken)
        Dispose(entry.second);
}

CHandle<CDeviceGuard> CAlarmMgr::OnGuard(const CHandle<CDevice>& hDevice)
{
    // Refused here, so an empty handle never becomes a key of the map.
    if (hDevice.IsEmpty())
        return CHandle<CDeviceGuard>();
    return GuardOnce<CDeviceGuard>(m_deviceMutex, m_mapDeviceGuards, hDevice, m_bObserve, &DeviceRow);
}

CHandle<CNVRGuard> CAlarmMgr::OnGuard(const CHandle<CNVR>& hNVR)
{
    if (hNVR.IsEmpty())
        return CHandle<CNVRGuard>();
    return GuardOnce<CNVRGuard>(m_nvrMutex, m_mapNVRGuards, hNVR, m_bObserve, &NVRRow);
}

void CAlarmMgr::DelGuard(const CHandle<CDevice>& hDevice)
{
    CRelinkableHandle<CDeviceGuard> hGuard;
    unsigned int uiLSH = 0;
    {
        std::lock_guard<Kivo_Mutex> lock(m_deviceMutex);
        auto it = m_mapDeviceGuards.find(hDevice);
        if (it == m_mapDeviceGuards.end())
            return;
        try {
            // The key and the link are both checked before anything changes. If either throws, the
            // map and the table stay as they were.
            uiLSH = hDevice->GetLSH();
            it->second.CurrentLink();
        } catch (const CHandleException&) {
            return;
        }
        // Copied before the erase, which destroys the handle held by the map; Dispose needs it
        // after the lock is released.
        hGuard = it->second;
        m_mapDeviceGuards.erase(it);
    }
    Dispose(hGuard);
    CAlarmGuardDataProcess::Delete(DeviceRow(uiLSH));
}

void CAlarmMgr::DelGuard(const CHandle<CNVR>& hNVR)
{
    CRelinkableHandle<CNVRGuard> hGuard;
    unsigned int uiLSH = 0;
    {
        std::lock_guard<Kivo_Mutex> lock(m_nvrMutex);
        auto it = m_mapNVRGuards.find(hNVR);
        if (it == m_mapNVRGuards.end())
            return;
        // As for devices, a failure here leaves both the guard and its row in place.
        try {
            uiLSH = hNVR->GetLSH();
            it->second.CurrentLink();
        } catch (const CHandleException&) {
            return;
        }
        hGuard = it->second;
        m_mapNVRGuards.erase(it);
    }
    // The channel closes first, then the row goes.
    Dispose(hGuard);
    CAlarmGuardDataProcess::Delete(NVRRow(uiLSH));
}

bool CAlarmMgr::IsOnGuard(const CHandle<CDevice>& hDevice) const
{
    std::lock_guard<Kivo_Mutex> lock(m_deviceMutex);
    // Tells whether a guard exists, not whether its channel is open: a guarded device that is
    // logged out still gives true.
    return m_mapDeviceGuards.count(hDevice) != 0;
}

bool CAlarmMgr::IsOnGuard(const CHandle<CNVR>& hNVR) const
{
    std::lock_guard<Kivo_Mutex> lock(m_nvrMutex);
    return m_mapNVRGuards.count(hNVR) != 0;
}

CHandle<CDeviceGuard> CAlarmMgr::FindGuard(const CHandle<CDevice>& hDevice) const
{
    std::lock_guard<Kivo_Mutex> lock(m_deviceMutex);
    auto it = m_mapDeviceGuards.find(hDevice);
    // The handle is copied while the lock is held. It does not own the guard: once the guard is
    // disposed of, the copy is unlinked as well.
    return it == m_mapDeviceGuards.end() ? CHandle<CDeviceGuard>() : CHandle<CDeviceGuard>(it->second);
}

CHandle<CNVRGuard> CAlarmMgr::FindGuard(const CHandle<CNVR>& hNVR) const
{
    std::lock_guard<Kivo_Mutex> lock(m_nvrMutex);
    auto it = m_mapNVRGuards.find(hNVR);
    return it == m_mapNVRGuards.end() ? CHandle<CNVRGuard>() : CHandle<CNVRGuard>(it->second);
}

void CAlarmMgr::RegisterListener(CAlarmListener* pListener)
{
    CAlarmCenter::Instance()->RegisterListener(pListener);
}

void CAlarmMgr::UnregisterListener(CAlarmListener* pListener)
{
    CAlarmCenter::Instance()->UnregisterListener(pListener);
}

void CAlarmMgr::ClearAlarms()
{
    CAlarmCenter::Instance()->ClearAlarms();
}

void CAlarmMgr::SetGuardErrorMsgCallBack(ErrorMsgCallBack pCallBack, void* pUser)
{
    // Function and user pointer change together, so SendErrorMsg cannot pair a new function with
    // an old pointer.
    std::lock_guard<Kivo_Mutex> lock(m_callbackMutex);
    m_pCallBack = pCallBack;
    m_pUser = pUser;
}

void CAlarmMgr::SendErrorMsg(const std::string& strText)
{
    // Held during the call as well, so another thread that replaces the callback waits for a
    // running one to return and may then release the old user data.
    std::lock_guard<Kivo_Mutex> lock(m_callbackMutex);
    if (m_pCallBack != nullptr)
        m_pCallBack(strText, m_pUser);
}

} // namespace Corvane
