// The alarm centre: where the factory's new alarms meet the listeners.
//
// Threads: the factory thread calls ProcessAlarm; the centre's own thread
// finishes alarms not repeated for 10 s; any thread registers, unregisters
// and clears. Receive runs with the centre lock held (a listener must not
// call back into the centre from it and must return quickly);
// ReceiveFinishAlarm runs without it, under the finish lock, which
// UnregisterListener also takes, so that a listener is never called after
// its unregistration returned. Lock order: finish lock, centre lock, clock.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <list>
#include <memory>
#include <vector>

#include "module/Alarm/Core/AlarmInfo.h"
#include "module/Public/BaseThread.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

class CAlarmCenter;

class CAlarmListener
{
public:
    CAlarmListener(unsigned int uiDeviceLSH, unsigned int uiChannelLSH);
    // Leaves the centre when still registered. A listener that other threads
    // may call unregisters in its own destructor first.
    virtual ~CAlarmListener();

    CAlarmListener(const CAlarmListener&) = delete;
    CAlarmListener& operator=(const CAlarmListener&) = delete;

    // A new alarm; the pointer is valid during the call only.
    virtual void Receive(const CAlarmInfo* pAlarm) = 0;
    // A finished alarm; every received alarm is finished exactly once while
    // the listener stays registered and the centre runs.
    virtual void ReceiveFinishAlarm(const CAlarmInfo* pAlarm);
    // True: the listener does not want this kind.
    virtual bool FilterAlarmType(AlarmType::Type eType);

    bool Matches(const CAlarmInfo* pAlarm);
    bool IsRegistered() const { return m_bRegistered; }

private:
    friend class CAlarmCenter;
    const unsigned int m_uiDeviceLSH;
    const unsigned int m_uiChannelLSH;
    bool m_bRegistered; // guarded by the centre lock
};

class CAlarmCenter : public CSingleton<CAlarmCenter>, public CBaseThread
{
public:
    using AlarmPtr = std::shared_ptr<CAlarmInfo>;
    using Clock = std::function<unsigned int()>; // whole seconds

    static const unsigned int s_uFinishSeconds = 10;
    static const unsigned int s_uPassSleepMs = 500;

    CAlarmCenter();
    ~CAlarmCenter() override;

    void RegisterListener(CAlarmListener* pListener);
    void UnregisterListener(CAlarmListener* pListener);

    bool StartCenter();
    void Close();

    void ProcessAlarm(const std::vector<AlarmPtr>& vecAlarms);
    // Called under the centre lock: true when the alarm repeats an active one.
    bool FilterAlarmInfo(const AlarmPtr& pAlarm);
    void ClearAlarms();

    bool Run() override;
    bool InitInstance() override;
    void ExitInstance() override;

    // One finishing step of Run (without its sleep).
    void FinishExpired();

    // The centre clock; the default counts the runtime's millisecond tick.
    // Tests install their own (empty: back to the default).
    void SetClock(Clock clock);

    size_t ActiveCount() const;

private:
    unsigned int ReadClock();
    // Takes the first active alarm out when it is due (or when bAll); runs
    // its finish notifications outside the centre lock. Caller holds the
    // finish lock. False when nothing was taken.
    bool FinishFirst(bool bAll);

    // An active alarm with the centre time it was last seen; the list is
    // ordered by that time, oldest first.
    struct Active
    {
        AlarmPtr pAlarm;
        unsigned int uiLastSeen;
    };
    // What makes two alarms the same: source, kind, device, channel, details.
    struct Key
    {
        int iSource;
        int iType;
        unsigned int uiDevice;
        unsigned int uiChannel;
        std::string strDetails;
        bool operator==(const Key& o) const
        {
            return iSource == o.iSource && iType == o.iType && uiDevice == o.uiDevice && uiChannel == o.uiChannel &&
                   strDetails == o.strDetails;
        }
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const;
    };
    static Key KeyOf(const CAlarmInfo& alarm);

    std::list<Active> m_lstActive;
    // Finds the active alarm a new one repeats without walking the list, so
    // that bursts from many devices cost the same per alarm.
    std::unordered_map<Key, std::list<Active>::iterator, KeyHash> m_mapIndex;
    std::list<CAlarmListener*> m_lstListeners;
    mutable Kivo_Mutex m_mutex;
    Kivo_Mutex m_finishMutex;
    Clock m_clock; // guarded by m_mutex
};

} // namespace Corvane
