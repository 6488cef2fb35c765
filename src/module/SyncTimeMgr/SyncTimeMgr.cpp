#include "module/SyncTimeMgr/SyncTimeMgr.h"

#include <ctime>

#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

class CMutexHold {
public:
    explicit CMutexHold(Kivo_Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~CMutexHold() { m_mutex.Unlock(); }
    CMutexHold(const CMutexHold&) = delete;
    CMutexHold& operator=(const CMutexHold&) = delete;

private:
    Kivo_Mutex& m_mutex;
};

}  // namespace

CSyncTimeMgr::CSyncTimeMgr() = default;

CSyncTimeMgr::~CSyncTimeMgr() { EndThread(); }

void CSyncTimeMgr::InitSyncTimeMgr() {
    CSystemCfgMgr* pCfgMgr = CSingleton<CSystemCfgMgr>::Instance();
    CSystemCfg* pCfg = pCfgMgr != nullptr ? pCfgMgr->GetSystemCfg() : nullptr;
    if (pCfg != nullptr && pCfg->IsAutoSyncTime()) StartSyncTime();
}

void CSyncTimeMgr::UninitSyncTimeMgr() { StopSyncTime(); }

bool CSyncTimeMgr::StartSyncTime() { return BeginThread(); }

void CSyncTimeMgr::StopSyncTime() { EndThread(); }

std::vector<tagDeviceData> CSyncTimeMgr::GetLastSuccDeviceDatas() const {
    CMutexHold hold(m_mutex);
    return m_vSucc;
}

std::vector<tagDeviceData> CSyncTimeMgr::GetLastFailDeviceDatas() const {
    CMutexHold hold(m_mutex);
    return m_vFail;
}

void CSyncTimeMgr::SetClock(std::function<long()> fnNow) {
    CMutexHold hold(m_mutex);
    m_fnNow = std::move(fnNow);
}

long CSyncTimeMgr::Now() const {
    CMutexHold hold(m_mutex);
    return m_fnNow ? m_fnNow() : static_cast<long>(time(nullptr));
}

int CSyncTimeMgr::SecondsOfDay(const std::string& strTime) {
    const std::string strNormal = CSystemCfg::NormaliseTime(strTime);
    if (strNormal.empty()) return -1;
    return ((strNormal[0] - '0') * 10 + (strNormal[1] - '0')) * 3600 +
           ((strNormal[3] - '0') * 10 + (strNormal[4] - '0')) * 60 + (strNormal[6] - '0') * 10 + (strNormal[7] - '0');
}

bool CSyncTimeMgr::PollOnce() {
    CSystemCfgMgr* pCfgMgr = CSingleton<CSystemCfgMgr>::Instance();
    CSystemCfg* pCfg = pCfgMgr != nullptr ? pCfgMgr->GetSystemCfg() : nullptr;
    if (pCfg == nullptr) return false;
    const int iTarget = SecondsOfDay(pCfg->GetSyncTime());
    if (iTarget < 0) return false;

    long lNow = Now();
    if (lNow < 0) lNow = 0;
    time_t t = static_cast<time_t>(lNow);
    struct tm tmLocal;
    if (localtime_r(&t, &tmLocal) == nullptr) return false;
    const int iSecond = tmLocal.tm_hour * 3600 + tmLocal.tm_min * 60 + tmLocal.tm_sec;
    const long lToday = (tmLocal.tm_year + 1900L) * 10000L + (tmLocal.tm_mon + 1L) * 100L + tmLocal.tm_mday;
    // At or after the configured second, once a day: a pass that comes late
    // (a skipped second) still runs that day's synchronisation.
    if (iSecond < iTarget) return false;
    {
        CMutexHold hold(m_mutex);
        if (m_lLastRunDay == lToday) return false;
        m_lLastRunDay = lToday;
    }
    CDeviceMgr* pDeviceMgr = CSingleton<CDeviceMgr>::Instance();
    if (pDeviceMgr == nullptr) return false;
    // The devices are set without the mutex held, so the accessors do not
    // wait for the network; the lists change in one step.
    std::vector<tagDeviceData> vSucc;
    std::vector<tagDeviceData> vFail;
    pDeviceMgr->CheckTimeAll(vSucc, vFail);
    {
        CMutexHold hold(m_mutex);
        m_vSucc.swap(vSucc);
        m_vFail.swap(vFail);
    }
    NotifyObservers(StateRunFinished);
    return true;
}

bool CSyncTimeMgr::InitInstance() {
    // "Thread started", GBK.
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CCheckTimeMgr::InitInstance]\xbf\xaa\xca\xbc\xcf\xdf\xb3\xcc");
    return true;
}

void CSyncTimeMgr::ExitInstance() {
    // "Thread ended", GBK.
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CCheckTimeMgr::ExitInstance]\xbd\xe1\xca\xf8\xcf\xdf\xb3\xcc");
}

bool CSyncTimeMgr::Run() {
    try {
        PollOnce();
    } catch (const std::exception& e) {
        // A failing observer must not end the daily runs.
        const CError* pError = dynamic_cast<const CError*>(&e);
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CCheckTimeMgr::Run]%s", pError ? pError->m_strMessage.c_str() : e.what());
    }
    // One pass a second, in slices so that a stop is not delayed.
    for (int i = 0; i < 10 && !IsStopRequested(); ++i) Kivo_Sleep(100);
    return true;
}

}  // namespace Corvane
