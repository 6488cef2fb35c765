// Helpers of the alarm engine tests: a recording listener and a settable
// centre clock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "module/Alarm/Core/AlarmCenter.h"
#include "module/Alarm/Core/AlarmInfo.h"

namespace AlarmTest {

// Gives the alarm tests a listener that records each notification as text, shareable alarm
// objects, and a centre clock that moves only when set. A test pushes an alarm into the centre,
// the centre calls the recorder, and the test compares Events() with the expected texts. Recorder
// and clock both act on the singleton centre, so their destructors undo what was set there.
const unsigned int kAny = 0xFFFFFFFFu;

// What a listener heard, as "+kind:device:channel:details" for new and
// "-..." for finished alarms.
class CRecorder : public Corvane::CAlarmListener
{
public:
    CRecorder(const std::string& strName = "", unsigned int uiDevice = kAny, unsigned int uiChannel = kAny,
              std::vector<std::string>* pShared = nullptr)
        : CAlarmListener(uiDevice, uiChannel), m_strName(strName), m_pShared(pShared)
    {
    }
    // Leaves the centre before the members go, so no notification can reach a dead mutex or
    // vector, even when a failed ASSERT ends the test early.
    ~CRecorder() override { Corvane::CAlarmCenter::Instance()->UnregisterListener(this); }

    void Receive(const Corvane::CAlarmInfo* p) override { Add("+", p); }
    void ReceiveFinishAlarm(const Corvane::CAlarmInfo* p) override { Add("-", p); }

    std::vector<std::string> Events() const
    {
        // Notifications may arrive on another thread, so the caller gets a copy taken under the
        // lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vec;
    }
    static std::string Text(const Corvane::CAlarmInfo* p)
    {
        // The cast prints the "no channel" key 0xFFFFFFFF as -1: a full disk on device 7 with
        // details "d" reads "1:7:-1:d".
        return std::to_string(static_cast<int>(p->GetAlarmType())) + ":" + std::to_string(p->GetDeviceLSH()) + ":" +
               std::to_string(static_cast<int>(p->GetChannelLSH())) + ":" + p->GetDetails();
    }

private:
    void Add(const char* szSign, const Corvane::CAlarmInfo* p)
    {
        // The lock belongs to one recorder. Recorders that share a vector rely on being notified
        // one after the other.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vec.push_back(szSign + Text(p));
        if (m_pShared)
            m_pShared->push_back(m_strName + szSign + Text(p));
    }
    std::string m_strName;
    std::vector<std::string>* m_pShared;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_vec;
};

template <class T>
std::shared_ptr<Corvane::CAlarmInfo> Share(T* p)
{
    // Objects from Construct must go back through Destruct, not delete. The cast restores the
    // concrete type hidden by the base pointer.
    return std::shared_ptr<Corvane::CAlarmInfo>(p, [](Corvane::CAlarmInfo* a) { T::Destruct(static_cast<T*>(a)); });
}

inline std::shared_ptr<Corvane::CAlarmInfo> DiskFull(unsigned int uiDevice, const std::string& strDetails = "d",
                                                     Corvane::CAlarmInfo::Source e = Corvane::CAlarmInfo::SourceDevice)
{
    return Share(Corvane::CHDDFullAlarmInfo::Construct(e, uiDevice, strDetails));
}

// The centre's clock for a test, restored to the default afterwards.
class CManualClock
{
public:
    CManualClock()
    {
        // The lambda keeps a pointer to this object, so the destructor has to take it out of the
        // centre again.
        Corvane::CAlarmCenter::Instance()->SetClock([this] { return m_uiNow.load(); });
    }
    ~CManualClock() { Corvane::CAlarmCenter::Instance()->SetClock(nullptr); }
    void Set(unsigned int ui) { m_uiNow = ui; }

private:
    // Atomic because the centre's thread may read the time while the test sets it.
    std::atomic<unsigned int> m_uiNow{1000};
};

} // namespace AlarmTest
