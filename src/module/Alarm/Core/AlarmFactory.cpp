/*
 * Takes raw alarm messages from the device library's callback and turns them into alarm objects on
 * a worker thread. CreateAlarm checks type and length, copies header and payload into pooled
 * memory and queues the record, so the callback does no lookups. Run takes the records in order of
 * arrival, and ProcessOne finds the sender by serial number, calls the matching builder and passes
 * the result to the alarm centre. m_bWorking lets messages in only while the thread is up. The
 * queue and the record pool have separate mutexes, which are never held together.
 */
#include "module/Alarm/Core/AlarmFactory.h"

#include <cstring>
#include <mutex>
#include <new>

#include "module/Alarm/Core/AlarmBuilder.h"
#include "module/Alarm/Core/AlarmCenter.h"
#include "module/Alarm/Core/AlarmInfo.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace details {

namespace {

template <int MsgType>
void* MallocImpl()
{
    return CAlarmInfoMemPoolBase<typename Int2AlarmType<MsgType>::type>::SafeMalloc();
}

template <int MsgType>
bool FreeImpl(void* p)
{
    using T = typename Int2AlarmType<MsgType>::type;
    return CAlarmInfoMemPoolBase<T>::Free(static_cast<T*>(p));
}

} // namespace

// A message is accepted only at exactly this size, which is what allows ProcessOne to cast the
// payload to its structure. 0 means the type is not handled. A new type needs a case here and in
// both pool helpers below.
uint32_t AcceptedLength(int iMsgType)
{
    switch (iMsgType) {
    case ORBNET_COMM_ALARM: return sizeof(tagORBNET_ALARMINFO);
    case ORBNET_COMM_ALARM_V30: return sizeof(tagORBNET_ALARMINFO_V30);
    case ORBNET_COMM_ALARM_RULE: return sizeof(tagNET_VCA_RULE_ALARM);
    case ORBNET_COMM_UPLOAD_FACESNAP: return sizeof(tagNET_VCA_FACESNAP_RESULT);
    case ORBNET_COMM_SCENECHANGE: return sizeof(tagORBNET_SCENECHANGE_DETECTION_RESULT);
    case ORBNET_COMM_AUDIOEXCEPTION: return sizeof(tagORBNET_AUDIOEXCEPTION_ALARM);
    case ORBNET_COMM_DEFOCUS: return sizeof(tagORBNET_DEFOCUS_ALARM);
    default: return 0;
    }
}

void* AlarmerPoolMallocHelper(int iMsgType, uint32_t uiLength)
{
    switch (iMsgType) {
    case ORBNET_COMM_ALARM: return MallocImpl<ORBNET_COMM_ALARM>();
    case ORBNET_COMM_ALARM_V30: return MallocImpl<ORBNET_COMM_ALARM_V30>();
    case ORBNET_COMM_ALARM_RULE: return MallocImpl<ORBNET_COMM_ALARM_RULE>();
    case ORBNET_COMM_UPLOAD_FACESNAP: return MallocImpl<ORBNET_COMM_UPLOAD_FACESNAP>();
    case ORBNET_COMM_SCENECHANGE: return MallocImpl<ORBNET_COMM_SCENECHANGE>();
    case ORBNET_COMM_AUDIOEXCEPTION: return MallocImpl<ORBNET_COMM_AUDIOEXCEPTION>();
    case ORBNET_COMM_DEFOCUS: return MallocImpl<ORBNET_COMM_DEFOCUS>();
    // CreateAlarm does not get here, since it drops types whose accepted length is 0. The free
    // helper's default branch matches this array form.
    default: return new char[uiLength];
    }
}

bool AlarmerPoolFreeHelper(int iMsgType, void* pBlock)
{
    // Reached when the payload allocation threw and Release cleans up a record that has none.
    if (pBlock == nullptr)
        return false;
    switch (iMsgType) {
    case ORBNET_COMM_ALARM: return FreeImpl<ORBNET_COMM_ALARM>(pBlock);
    case ORBNET_COMM_ALARM_V30: return FreeImpl<ORBNET_COMM_ALARM_V30>(pBlock);
    case ORBNET_COMM_ALARM_RULE: return FreeImpl<ORBNET_COMM_ALARM_RULE>(pBlock);
    case ORBNET_COMM_UPLOAD_FACESNAP: return FreeImpl<ORBNET_COMM_UPLOAD_FACESNAP>(pBlock);
    case ORBNET_COMM_SCENECHANGE: return FreeImpl<ORBNET_COMM_SCENECHANGE>(pBlock);
    case ORBNET_COMM_AUDIOEXCEPTION: return FreeImpl<ORBNET_COMM_AUDIOEXCEPTION>(pBlock);
    case ORBNET_COMM_DEFOCUS: return FreeImpl<ORBNET_COMM_DEFOCUS>(pBlock);
    default:
        delete[] static_cast<char*>(pBlock);
        return true;
    }
}

} // namespace details

CAlarmFactoryV30::CAlarmFactoryV30() : m_recordPool(sizeof(AlarmRawData), 32), m_bWorking(false) {}

CAlarmFactoryV30::~CAlarmFactoryV30()
{
    // Done here because Release needs the pool and mutex members, which are destroyed after this
    // body.
    DropQueued();
}

void CAlarmFactoryV30::ProductAlarms()
{
    if (IsRunning())
        return;
    // Messages are still dropped until InitInstance sets m_bWorking. If the thread does not start,
    // no callback is installed.
    if (BeginThread())
        ORBNET_SetDVRMessageCallBack_V30(&CAlarmFactoryV30::SDKCallback, this);
}

void CAlarmFactoryV30::StopAlarms()
{
    // Waits for a callback in progress: nothing is queued after this.
    ORBNET_SetDVRMessageCallBack_V30(nullptr, nullptr);
    EndThread();
    // The map has no lock because only the worker thread uses it, so it may be cleared only after
    // EndThread.
    m_mapSerials.clear();
    // What arrived after the last pass is not processed, also not by a
    // later start.
    DropQueued();
}

void CAlarmFactoryV30::SDKCallback(int iMsgType, ORBNET_ALARMER* pAlarmer, char* pPayload, uint32_t uiLength,
                                   void* pUser)
{
    CAlarmFactoryV30* self = static_cast<CAlarmFactoryV30*>(pUser);
    if (self != nullptr && self->m_bWorking.load(std::memory_order_acquire))
        self->CreateAlarm(iMsgType, pAlarmer, pPayload, uiLength);
}

void CAlarmFactoryV30::CreateAlarm(int iMsgType, const ORBNET_ALARMER* pAlarmer, const char* pPayload,
                                   uint32_t uiLength)
{
    const uint32_t uiExpected = details::AcceptedLength(iMsgType);
    if (uiExpected == 0 || uiLength != uiExpected || pAlarmer == nullptr || pPayload == nullptr)
        return;
    AlarmRawData* pData = nullptr;
    try {
        {
            std::lock_guard<Kivo_Mutex> lock(m_recordPoolMutex);
            pData = static_cast<AlarmRawData*>(m_recordPool.malloc());
        }
        if (pData == nullptr)
            return; // no memory: the message is dropped, the library's thread goes on
        // The pool gives raw memory and no constructor runs. Type and null payload must be set
        // before the payload is allocated, because Release reads both if that allocation throws.
        pData->iMsgType = iMsgType;
        std::memcpy(&pData->struHeader, pAlarmer, sizeof(pData->struHeader));
        pData->pPayload = nullptr;
        pData->uiLength = uiLength;
        pData->pPayload = details::AlarmerPoolMallocHelper(iMsgType, uiLength);
        std::memcpy(pData->pPayload, pPayload, uiLength);
        std::lock_guard<Kivo_Mutex> lock(m_queueMutex);
        // If this throws, the list is unchanged and the lock is already released when the handler
        // runs, so the record is freed once and no second mutex is held.
        m_lstQueue.push_back(pData);
    } catch (...) {
        // Never into the library: drop the message and give back what it took.
        if (pData != nullptr)
            Release(pData);
    }
}

void CAlarmFactoryV30::ProcessOne(const AlarmRawData& data)
{
    details::AlarmVector vecAlarms;
    // One byte more than the 48 copied, so a serial that fills the whole field still ends in a
    // zero.
    char szSerial[49];
    std::memset(szSerial, 0, sizeof(szSerial));
    std::memcpy(szSerial, data.struHeader.sSerialNumber, 48);
    const std::string strSerial(szSerial);
    switch (data.iMsgType) {
    case ORBNET_COMM_ALARM:
        details::CreateCommAlarms(vecAlarms, &data.struHeader, static_cast<const tagORBNET_ALARMINFO*>(data.pPayload));
        break;
    case ORBNET_COMM_ALARM_V30: {
        CHandle<CDevice> hDevice = FindDevice(strSerial);
        const auto* pInfo = static_cast<const tagORBNET_ALARMINFO_V30*>(data.pPayload);
        // A known device that is not logged in yields nothing; the NVR lookup is tried only when
        // no device has this serial.
        if (!hDevice.IsEmpty()) {
            if (hDevice->IsLogin())
                details::CreateCommAlarmsV30ForDevice(vecAlarms, hDevice, pInfo);
        } else {
            CHandle<CNVR> hNVR = CSingleton<CNVRMgr>::Instance()->FindNVRBySN(strSerial);
            if (!hNVR.IsEmpty() && hNVR->GetUserID() >= 0)
                details::CreateCommAlarmsV30ForNVR(vecAlarms, hNVR, pInfo);
        }
        break;
    }
    default: {
        CHandle<CDevice> hDevice = FindDevice(strSerial);
        if (!hDevice.IsEmpty() && hDevice->IsLogin())
            details::CreateSmartAlarms(vecAlarms, hDevice, data.iMsgType, data.pPayload);
        break;
    }
    }
    // Not reached when a builder throws, so a partly filled vector is never delivered.
    CAlarmCenter::Instance()->ProcessAlarm(vecAlarms);
}

CHandle<CDevice> CAlarmFactoryV30::FindDevice(const std::string& strSerial)
{
    auto it = m_mapSerials.find(strSerial);
    if (it != m_mapSerials.end()) {
        try {
            // The cached handle is used only if its device still carries this serial. A device
            // that is gone raises CHandleException, and both cases fall through to a fresh lookup.
            if (std::strncmp(it->second->GetDeviceData().Identifier, strSerial.c_str(), 256) == 0)
                return it->second;
        } catch (const CHandleException& e) {
            // removed meanwhile: look it up again
            CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CAlarmFactoryV30::FindDevice]Cached device went: %s", e.what());
        }
    }
    CHandle<CDevice> hDevice = CSingleton<CDeviceMgr>::Instance()->FindDeviceBySN(strSerial);
    // A miss is not remembered, so a device added later is found by its next message.
    if (hDevice.IsEmpty())
        m_mapSerials.erase(strSerial);
    else
        m_mapSerials[strSerial] = hDevice;
    return hDevice;
}

void CAlarmFactoryV30::Release(AlarmRawData* pData)
{
    std::lock_guard<Kivo_Mutex> lock(m_recordPoolMutex);
    details::AlarmerPoolFreeHelper(pData->iMsgType, pData->pPayload);
    m_recordPool.free(pData);
}

bool CAlarmFactoryV30::Run()
{
    try {
        std::unique_lock<Kivo_Mutex> lock(m_queueMutex);
        auto it = m_lstQueue.begin();
        while (it != m_lstQueue.end()) {
            AlarmRawData* pData = *it;
            // The lock is dropped while the record is processed, so callbacks can go on queuing.
            // The iterator survives this because appending to a list invalidates none and only
            // this thread erases nodes while it runs.
            lock.unlock();
            try {
                ProcessOne(*pData);
            } catch (const CHandleException& e) {
                CORVANE_LOG(LOG_LEVEL_INF,
                            "[qz][CAlarmFactoryV30::Run]"
                            "\xd3\xc9\xd3\xda\xc9\xe8\xb1\xb8\xbb\xf2\xd5\xdf\xc1\xf7\xd2\xd1\xbe\xad\xb1\xbb\xc9\xbe"
                            "\xb3\xfd\xa3\xac\xb8\xc3\xcc\xf5\xb1\xa8\xbe\xaf\xce\xde\xd0\xa7\xa3\xac[%s]",
                            e.what());
            }
            Release(pData);
            lock.lock();
            // The node goes after its record is freed. In between it holds a stale pointer, which
            // is harmless as QueuedCount reads only the size.
            it = m_lstQueue.erase(it); // the successor; appended nodes are reached too
        }
    } catch (...) {
        // The thread ends: stop queuing until the next start.
        m_bWorking.store(false, std::memory_order_release);
        // If ProcessOne threw, its record is still in the queue, and DropQueued or a later Run
        // takes care of it.
        throw;
    }
    PassSleep();
    return true;
}

bool CAlarmFactoryV30::InitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CAlarmFactoryV30::InitInstance]\xbf\xaa\xca\xbc\xcf\xdf\xb3\xcc");
    m_bWorking.store(true, std::memory_order_release);
    return true;
}

void CAlarmFactoryV30::ExitInstance()
{
    m_bWorking.store(false, std::memory_order_release);
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CAlarmFactoryV30::ExitInstance]\xbd\xe1\xca\xf8\xcf\xdf\xb3\xcc");
}

size_t CAlarmFactoryV30::QueuedCount() const
{
    std::lock_guard<Kivo_Mutex> lock(m_queueMutex);
    return m_lstQueue.size();
}

void CAlarmFactoryV30::DropQueued()
{
    std::list<AlarmRawData*> lstLeft;
    {
        std::lock_guard<Kivo_Mutex> lock(m_queueMutex);
        // Swapping the list out keeps the queue lock short and lets Release take the pool mutex
        // without it.
        lstLeft.swap(m_lstQueue);
    }
    for (AlarmRawData* pData : lstLeft)
        Release(pData);
}

} // namespace Corvane
