#pragma once

// Daily setting of every encoding device's clock at the time of day of the
// client settings, on a thread of its own. Observers learn of each finished
// run (CObservableSyncTimeMgr::StateRunFinished) on that thread.

#include <functional>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"
#include "module/Public/BaseThread.h"
#include "module/Public/Observer.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

class CSyncTimeMgr : public CSingleton<CSyncTimeMgr>, public CObservableSyncTimeMgr, public CBaseThread {
public:
    CSyncTimeMgr();
    virtual ~CSyncTimeMgr();

    // Starts the thread when the settings switch it on.
    void InitSyncTimeMgr();
    void UninitSyncTimeMgr();
    bool StartSyncTime();
    void StopSyncTime();

    std::vector<tagDeviceData> GetLastSuccDeviceDatas() const;
    std::vector<tagDeviceData> GetLastFailDeviceDatas() const;

    // Clock of the schedule, replaceable by tests; null restores the system
    // clock. Set it while the thread is stopped.
    void SetClock(std::function<long()> fnNow);

    // One pass of the thread: runs the synchronisation when the time of day
    // has reached the configured time and it has not run on this day yet.
    // True when it ran.
    bool PollOnce();

    // "HH:MM:SS" (one or two digits each) to seconds after midnight; -1 when
    // the text is no time of day.
    static int SecondsOfDay(const std::string& strTime);

protected:
    bool InitInstance() override;
    void ExitInstance() override;
    bool Run() override;

private:
    long Now() const;

    mutable Kivo_Mutex m_mutex;
    std::vector<tagDeviceData> m_vSucc;
    std::vector<tagDeviceData> m_vFail;
    std::function<long()> m_fnNow;
    // Local date (year * 10000 + month * 100 + day) of the last run; 0: none.
    long m_lLastRunDay = 0;
};

}  // namespace Corvane
