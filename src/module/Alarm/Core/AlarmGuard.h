// Arming guards: one per armed device or NVR. A guard opens the alarm
// channel whenever its subject is logged in and closes it when the subject
// is about to log out or the guard goes.
//
// The guard lock is held across opening and closing, so two OnGuard calls
// open at most one channel; state notifications (1 opened, 2 closed) and the
// arming-failure report run after it is released. Update runs on the thread
// that notifies the subject.
#pragma once

#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/NVRMgr/NVR.h"
#include "module/Public/Handle.h"
#include "module/Public/Observer.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

class CDeviceGuard : public CObservableDeviceGuard, public CObserver
{
public:
    CDeviceGuard(const CHandle<CDevice>& hDevice, bool bObserve);
    ~CDeviceGuard() override;

    CDeviceGuard(const CDeviceGuard&) = delete;
    CDeviceGuard& operator=(const CDeviceGuard&) = delete;

    // True when the alarm channel is open afterwards.
    bool OnGuard();
    void OffGuard();
    void Update() override;

    int GetAlarmHandle() const;

private:
    void Close();

    CHandle<CDevice> m_hDevice;
    bool m_bObserve;
    int m_lAlarmHandle;
    mutable Kivo_Mutex m_mutex;
};

class CNVRGuard : public CObservableNVRGuard, public CObserver
{
public:
    CNVRGuard(const CHandle<CNVR>& hNVR, bool bObserve);
    ~CNVRGuard() override;

    CNVRGuard(const CNVRGuard&) = delete;
    CNVRGuard& operator=(const CNVRGuard&) = delete;

    bool OnGuard();
    void OffGuard();
    void Update() override;
    // The NVR handle is valid and the NVR logged in.
    bool IsEnable() const;

    int GetAlarmHandle() const;

private:
    void Close();

    CHandle<CNVR> m_hNVR;
    bool m_bObserve;
    int m_lAlarmHandle;
    mutable Kivo_Mutex m_mutex;
};

} // namespace Corvane
