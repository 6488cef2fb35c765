// The alarm factory: the one entry of device alarms into the client.
//
// The device library's message callback (library threads) accepts seven
// message types of exactly their expected length, copies header and payload
// into pooled blocks and appends them to a queue that grows as needed; it
// never waits for the worker. The worker thread drains the queue in arrival
// order every 40 ms, builds alarm objects and hands each message's objects
// to the alarm centre. Lock order in the worker: record-pool mutex, then a
// payload pool's mutex; the queue mutex is held only for list operations.
#pragma once

#include <boost/pool/pool.hpp>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/Public/BaseThread.h"
#include "module/Public/Handle.h"
#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNetAlarm.h"

namespace Corvane {

class CBaseAlarmFactory
{
public:
    virtual ~CBaseAlarmFactory() {}
    virtual void ProductAlarms() = 0;
    virtual void StopAlarms() {}
};

namespace details {

template <int MsgType> struct Int2AlarmType;
template <> struct Int2AlarmType<ORBNET_COMM_ALARM> { using type = tagORBNET_ALARMINFO; };
template <> struct Int2AlarmType<ORBNET_COMM_ALARM_V30> { using type = tagORBNET_ALARMINFO_V30; };
template <> struct Int2AlarmType<ORBNET_COMM_ALARM_RULE> { using type = tagNET_VCA_RULE_ALARM; };
template <> struct Int2AlarmType<ORBNET_COMM_UPLOAD_FACESNAP> { using type = tagNET_VCA_FACESNAP_RESULT; };
template <> struct Int2AlarmType<ORBNET_COMM_SCENECHANGE> { using type = tagORBNET_SCENECHANGE_DETECTION_RESULT; };
template <> struct Int2AlarmType<ORBNET_COMM_AUDIOEXCEPTION> { using type = tagORBNET_AUDIOEXCEPTION_ALARM; };
template <> struct Int2AlarmType<ORBNET_COMM_DEFOCUS> { using type = tagORBNET_DEFOCUS_ALARM; };

// The expected payload length of an accepted type, 0 for any other type.
uint32_t AcceptedLength(int iMsgType);
// One payload block of the type's pool (std::bad_alloc when it cannot grow);
// other types fall back to a plain byte array of the length.
void* AlarmerPoolMallocHelper(int iMsgType, uint32_t uiLength);
bool AlarmerPoolFreeHelper(int iMsgType, void* pBlock);

} // namespace details

class CAlarmFactoryV30 : public CBaseAlarmFactory, public CBaseThread
{
public:
    static const unsigned int s_uPassSleepMs = 40;

    struct AlarmRawData
    {
        int iMsgType;
        ORBNET_ALARMER struHeader;
        void* pPayload;
        uint32_t uiLength;
    };

    CAlarmFactoryV30();
    // StopAlarms must have run before.
    ~CAlarmFactoryV30() override;

    void ProductAlarms() override;
    void StopAlarms() override;

    static void SDKCallback(int iMsgType, ORBNET_ALARMER* pAlarmer, char* pPayload, uint32_t uiLength, void* pUser);
    // Accepts or drops one message; on the library's thread. Never throws.
    void CreateAlarm(int iMsgType, const ORBNET_ALARMER* pAlarmer, const char* pPayload, uint32_t uiLength);

    bool Run() override;
    bool InitInstance() override;
    void ExitInstance() override;

    size_t QueuedCount() const;

protected:
    // The pause after each pass; a test replaces it.
    virtual void PassSleep() { Kivo_Sleep(s_uPassSleepMs); }

private:
    void ProcessOne(const AlarmRawData& data);
    void Release(AlarmRawData* pData);
    void DropQueued();
    // The device with this serial, or an empty handle.
    CHandle<CDevice> FindDevice(const std::string& strSerial);

    std::list<AlarmRawData*> m_lstQueue;
    boost::pool<> m_recordPool; // AlarmRawData blocks, released unordered
    Kivo_Mutex m_recordPoolMutex;
    mutable Kivo_Mutex m_queueMutex;
    // Devices found by serial, checked against the device's serial at each
    // use, so that a burst does not search the whole device list per
    // message. Worker thread only.
    std::map<std::string, CHandle<CDevice>> m_mapSerials;
    // Set while the worker runs: the callback queues only then.
    std::atomic<bool> m_bWorking;
};

} // namespace Corvane
