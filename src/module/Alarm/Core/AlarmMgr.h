// The arming manager: the armed devices and NVRs (one guard each, persisted
// in TInfo_AlarmGuard so that they survive restarts) and the start and stop
// of the alarm engine's threads.
//
// Each map has its own lock; a guard's OnGuard always runs after the map
// lock is released, and the table is written after it (the database lock is
// innermost). The error callback runs under the callback lock.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "module/Alarm/Core/AlarmCenter.h"
#include "module/Alarm/Core/AlarmFactory.h"
#include "module/Alarm/Core/AlarmGuard.h"
#include "module/Public/Handle.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

class CAlarmMgr : public CSingleton<CAlarmMgr>
{
public:
    using ErrorMsgCallBack = void (*)(const std::string& strText, void* pUser);

    CAlarmMgr();
    ~CAlarmMgr();

    CAlarmMgr(const CAlarmMgr&) = delete;
    CAlarmMgr& operator=(const CAlarmMgr&) = delete;

    // Module start: re-arms the stored sources, starts centre and factory.
    void InitAlarmMgr();
    // Module exit: factory, centre, then the guards; the table stays.
    void UninitAlarmMgr();
    // Deletes every guard; the table stays.
    void Clear();

    CHandle<CDeviceGuard> OnGuard(const CHandle<CDevice>& hDevice);
    CHandle<CNVRGuard> OnGuard(const CHandle<CNVR>& hNVR);
    void DelGuard(const CHandle<CDevice>& hDevice);
    void DelGuard(const CHandle<CNVR>& hNVR);
    bool IsOnGuard(const CHandle<CDevice>& hDevice) const;
    bool IsOnGuard(const CHandle<CNVR>& hNVR) const;
    CHandle<CDeviceGuard> FindGuard(const CHandle<CDevice>& hDevice) const;
    CHandle<CNVRGuard> FindGuard(const CHandle<CNVR>& hNVR) const;

    void RegisterListener(CAlarmListener* pListener);
    void UnregisterListener(CAlarmListener* pListener);
    void ClearAlarms();

    void SetGuardErrorMsgCallBack(ErrorMsgCallBack pCallBack, void* pUser);
    void SendErrorMsg(const std::string& strText);

    CBaseAlarmFactory* GetFactory() const { return m_pFactory.get(); }

private:
    void ClearDeviceGuards();
    void ClearNVRGuards();

    std::map<CHandle<CDevice>, CRelinkableHandle<CDeviceGuard>> m_mapDeviceGuards;
    mutable Kivo_Mutex m_deviceMutex;
    std::map<CHandle<CNVR>, CRelinkableHandle<CNVRGuard>> m_mapNVRGuards;
    mutable Kivo_Mutex m_nvrMutex;
    std::unique_ptr<CBaseAlarmFactory> m_pFactory;
    const bool m_bObserve;
    ErrorMsgCallBack m_pCallBack;
    void* m_pUser;
    Kivo_Mutex m_callbackMutex;
};

} // namespace Corvane
