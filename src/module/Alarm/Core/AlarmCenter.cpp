/*
 * Keeps the set of active alarms and tells listeners when one starts and when it ends.
 * ProcessAlarm drops channel alarms whose device or channel is not found, lets a repeat only
 * refresh the alarm already active, and announces the rest through Receive. A list in last-seen
 * order and a hash index into it change together under m_mutex, so the front is the oldest alarm.
 * Run takes due alarms from that front through FinishFirst and announces their end. Code that
 * needs both locks takes m_finishMutex first.
 */
#include "module/Alarm/Core/AlarmCenter.h"

#include <iterator>
#include <mutex>

#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

// Runtime of the process in milliseconds, from the 32-bit tick counter;
// the unsigned difference counts a wrap of the counter correctly.
Kivo_Mutex g_clockMutex;
unsigned long long llSysRunTime = 0;
unsigned long long llLastRunTime = 0;

unsigned int DefaultClock()
{
    std::lock_guard<Kivo_Mutex> lock(g_clockMutex);
    const unsigned int uiTick = Kivo_GetTimeTick();
    // The subtraction is modulo 2^32: a last tick of 4294967000 and a new tick of 704 give 1000
    // ms. The first call adds the whole tick, as the last one starts at 0.
    llSysRunTime += static_cast<unsigned int>(uiTick - static_cast<unsigned int>(llLastRunTime));
    llLastRunTime = uiTick;
    return static_cast<unsigned int>(llSysRunTime / 1000);
}

const unsigned int kAny = static_cast<unsigned int>(-1);

} // namespace

// ---------------------------------------------------------------------------

CAlarmListener::CAlarmListener(unsigned int uiDeviceLSH, unsigned int uiChannelLSH)
    : m_uiDeviceLSH(uiDeviceLSH), m_uiChannelLSH(uiChannelLSH), m_bRegistered(false)
{
}

CAlarmListener::~CAlarmListener()
{
    if (m_bRegistered) {
        if (CAlarmCenter* pCenter = CAlarmCenter::Instance())
            pCenter->UnregisterListener(this);
    }
}

void CAlarmListener::ReceiveFinishAlarm(const CAlarmInfo*) {}

bool CAlarmListener::FilterAlarmType(AlarmType::Type)
{
    return false;
}

bool CAlarmListener::Matches(const CAlarmInfo* pAlarm)
{
    if (FilterAlarmType(pAlarm->GetAlarmType()))
        return false;
    // A channel number decides alone; the device number is then not compared. An alarm without a
    // channel therefore never reaches a listener bound to one, even on the same device.
    if (m_uiChannelLSH != kAny)
        return m_uiChannelLSH == pAlarm->GetChannelLSH();
    if (m_uiDeviceLSH != kAny)
        return m_uiDeviceLSH == pAlarm->GetDeviceLSH();
    return true;
}

// ---------------------------------------------------------------------------

CAlarmCenter::CAlarmCenter() = default;

CAlarmCenter::~CAlarmCenter()
{
    EndThread();
}

void CAlarmCenter::RegisterListener(CAlarmListener* pListener)
{
    if (pListener == nullptr)
        return;
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (pListener->m_bRegistered)
        return;
    m_lstListeners.push_front(pListener);
    pListener->m_bRegistered = true;
    // Replays what is already active, so that a later finish call has a matching Receive.
    // Insertion and replay share one lock, so an alarm added by another thread is neither missed
    // nor delivered twice.
    for (const Active& a : m_lstActive)
        if (pListener->Matches(a.pAlarm.get()))
            pListener->Receive(a.pAlarm.get());
}

void CAlarmCenter::UnregisterListener(CAlarmListener* pListener)
{
    if (pListener == nullptr)
        return;
    // Waits for a finishing step that may be calling this listener.
    std::lock_guard<Kivo_Mutex> finish(m_finishMutex);
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (auto it = m_lstListeners.begin(); it != m_lstListeners.end(); ++it) {
        if (*it == pListener) {
            m_lstListeners.erase(it);
            pListener->m_bRegistered = false;
            return;
        }
    }
}

bool CAlarmCenter::StartCenter()
{
    if (IsRunning())
        return false;
    return BeginThread();
}

void CAlarmCenter::Close()
{
    // Only ends the thread: active alarms stay listed without a finish call until ClearAlarms or a
    // restarted thread takes them.
    EndThread();
}

void CAlarmCenter::ProcessAlarm(const std::vector<AlarmPtr>& vecAlarms)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (const AlarmPtr& pAlarm : vecAlarms) {
        if (!pAlarm)
            continue;
        // An alarm without a channel skips these checks; a channel with no streams is dropped
        // without a log entry.
        if (pAlarm->GetChannelLSH() != kAny) {
            CHandle<CDevice> hDevice = CSingleton<CDeviceMgr>::Instance()->FindDevice(pAlarm->GetDeviceLSH());
            if (hDevice.IsEmpty()) {
                CORVANE_LOG(LOG_LEVEL_ERR,
                            "[qz][CAlarmCenter::ProcessAlarm]"
                            "\xb9\xa4\xb3\xa7\xb4\xb4\xbd\xa8\xb5\xc4\xb1\xa8\xbe\xaf\xa3\xac\xd5\xd2\xb2\xbb\xb5\xbd"
                            "\xb6\xd4\xd3\xa6\xb5\xc4\xc9\xe8\xb1\xb8\xa3\xac\xc9\xe8\xb1\xb8LSH[%d]",
                            pAlarm->GetDeviceLSH());
                continue;
            }
            CHandle<CChannel> hChannel = hDevice->FindChannel(pAlarm->GetChannelLSH());
            if (hChannel.IsEmpty()) {
                CORVANE_LOG(LOG_LEVEL_ERR,
                            "[qz][CAlarmCenter::ProcessAlarm]"
                            "\xb9\xa4\xb3\xa7\xb4\xb4\xbd\xa8\xb5\xc4\xb1\xa8\xbe\xaf\xa3\xac\xd5\xd2\xb2\xbb\xb5\xbd"
                            "\xb6\xd4\xd3\xa6\xb5\xc4\xcd\xa8\xb5\xc0\xa3\xac\xc9\xe8\xb1\xb8LSH[%d]\xa3\xac"
                            "\xcd\xa8\xb5\xc0\xc1\xf7\xcb\xae\xba\xc5[%d]",
                            pAlarm->GetDeviceLSH(), pAlarm->GetChannelLSH());
                continue;
            }
            if (hChannel->GetStreams().empty())
                continue;
        }
        if (FilterAlarmInfo(pAlarm))
            continue;
        // Appending keeps the list in last-seen order as long as the clock does not go back.
        m_lstActive.push_back(Active{pAlarm, ReadClock()});
        m_mapIndex.emplace(KeyOf(*pAlarm), std::prev(m_lstActive.end()));
        for (CAlarmListener* pListener : m_lstListeners)
            if (pListener->Matches(pAlarm.get()))
                pListener->Receive(pAlarm.get());
    }
}

bool CAlarmCenter::FilterAlarmInfo(const AlarmPtr& pAlarm)
{
    // ProcessAlarm already holds this mutex on the same thread, so the code relies on Kivo_Mutex
    // being recursive.
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // At most one active alarm equals a new one: a second would have been
    // absorbed as a repeat of the first.
    auto found = m_mapIndex.find(KeyOf(*pAlarm));
    if (found == m_mapIndex.end())
        return false;
    // Splicing moves the node without copying it, so the iterator in the index stays valid. The
    // first alarm object remains the active one; the repeat is not stored.
    m_lstActive.splice(m_lstActive.end(), m_lstActive, found->second);
    found->second->uiLastSeen = ReadClock();
    return true;
}

CAlarmCenter::Key CAlarmCenter::KeyOf(const CAlarmInfo& alarm)
{
    return Key{static_cast<int>(alarm.GetSource()), static_cast<int>(alarm.GetAlarmType()), alarm.GetDeviceLSH(),
               alarm.GetChannelLSH(), alarm.GetDetails()};
}

size_t CAlarmCenter::KeyHash::operator()(const Key& k) const
{
    size_t h = std::hash<std::string>()(k.strDetails);
    for (unsigned int v : {static_cast<unsigned int>(k.iSource), static_cast<unsigned int>(k.iType), k.uiDevice,
                           k.uiChannel})
        h = h * 1000003u ^ v;
    return h;
}

bool CAlarmCenter::FinishFirst(bool bAll)
{
    AlarmPtr pAlarm;
    std::vector<CAlarmListener*> vecListeners;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        if (m_lstActive.empty())
            return false;
        // An alarm last seen at second 100 stays at 109 and is taken at 110. Later entries are
        // newer, so one that is not due ends the pass.
        if (!bAll && ReadClock() - m_lstActive.front().uiLastSeen < s_uFinishSeconds)
            return false;
        // Removing the alarm and copying the listeners happen under one lock. A listener that
        // registers afterwards gets neither the replay nor the finish call, never just one of
        // them.
        pAlarm = m_lstActive.front().pAlarm;
        m_mapIndex.erase(KeyOf(*pAlarm));
        m_lstActive.pop_front();
        // A copy: listeners may register meanwhile; none can leave while
        // the caller holds the finish lock.
        vecListeners.assign(m_lstListeners.begin(), m_lstListeners.end());
    }
    // Matches is asked again here, so a FilterAlarmType whose answer changes while an alarm is
    // active breaks the pairing of Receive and finish.
    for (CAlarmListener* pListener : vecListeners)
        if (pListener->Matches(pAlarm.get()))
            pListener->ReceiveFinishAlarm(pAlarm.get());
    // The last reference returns the alarm to its pool; taken under the
    // centre lock as the other releases are.
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    pAlarm.reset();
    return true;
}

void CAlarmCenter::FinishExpired()
{
    std::lock_guard<Kivo_Mutex> finish(m_finishMutex);
    while (FinishFirst(false)) {
    }
}

void CAlarmCenter::ClearAlarms()
{
    std::lock_guard<Kivo_Mutex> finish(m_finishMutex);
    while (FinishFirst(true)) {
    }
}

bool CAlarmCenter::Run()
{
    FinishExpired();
    // With the default clock's whole seconds and this sleep, an alarm normally ends between 9 and
    // about 10.5 seconds after its last repeat.
    Kivo_Sleep(s_uPassSleepMs);
    return true;
}

bool CAlarmCenter::InitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CAlarmCenter::InitInstance]\xbf\xaa\xca\xbc\xcf\xdf\xb3\xcc");
    return true;
}

void CAlarmCenter::ExitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CAlarmCenter::ExitInstance]\xbd\xe1\xca\xf8\xcf\xdf\xb3\xcc");
}

void CAlarmCenter::SetClock(Clock clock)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Stored last-seen times are not converted, so a new clock changes when the alarms already
    // active become due.
    m_clock = std::move(clock);
}

size_t CAlarmCenter::ActiveCount() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_lstActive.size();
}

unsigned int CAlarmCenter::ReadClock()
{
    return m_clock ? m_clock() : DefaultClock();
}

} // namespace Corvane
