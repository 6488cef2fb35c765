// Shared real-stream connections: every consumer asking for equal connection
// parameters shares one connection (directly from the device, or from a
// stream media server by RTSP URL), one connection thread and one copy of the
// data. At most 65 consumers per connection.
//
// Threads: callers join and leave; the connection thread connects, and
// reconnects after 20 s without data; the libraries' callback threads deliver
// data straight to the consumers (InputData runs there).
// Lock order: take mutex, then data mutex; the connection mutex alone. The
// registry's and each wrapper's mutex are outer to all of them.
#pragma once

#include "module/InfoMgr/DataProcess/SMSDataProcess.h"
#include "module/Public/BaseThread.h"
#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Corvane {

struct RealStreamParam
{
    enum Mode
    {
        ModeDevice = 0,      // from the device (device network library)
        ModeMediaServer = 1, // through a stream media server (RTSP URL)
        ModePush = 2         // pushed by the device after a preview request
    };

    int32_t iMode = ModeDevice;
    int32_t iUserID = -1;
    std::string strDeviceAddr;
    uint16_t wDevicePort = 0;
    int32_t iChannel = -1;
    uint32_t dwStreamType = 0;   // 0 main, 1 sub
    uint32_t dwLinkMode = 0;
    tagSMSData struSMS;
    std::string strUserName;     // media-server route only
    std::string strPassword;     // media-server route only; never compared, never logged
    bool bZeroChannel = false;

    // Decides sharing: see the table in RealStream.cpp.
    bool operator==(const RealStreamParam& other) const;
    bool operator!=(const RealStreamParam& other) const { return !(*this == other); }
};

// The RTSP URL of the media-server route (credentials inside: never log it).
std::string BuildMediaServerUrl(const RealStreamParam& param);

class CRealStreamImpl
{
public:
    virtual ~CRealStreamImpl() = default;
    // Type 1: the 40-byte stream header; any other type: stream data.
    virtual void InputData(const uint8_t* pData, uint32_t dwLength, uint32_t dwType) = 0;
};

// A map from an integer key to an object pointer, with its own mutex.
template <class T>
class CSafeMapPointer
{
public:
    void Insert(int key, T* p)
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        m_map[key] = p;
    }
    void Remove(int key)
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        m_map.erase(key);
    }
    T* Find(int key) const
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }
    // Runs f(T*) (null when absent) under the map's mutex.
    template <class F>
    auto With(int key, F f) const
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        auto it = m_map.find(key);
        return f(it == m_map.end() ? nullptr : it->second);
    }

private:
    mutable Kivo_Mutex m_mutex;
    std::map<int, T*> m_map;
};

class CRealStream : public CObservableCRealStream, public CBaseThread, public CSimpleErrorCode, private CNoncopyable
{
public:
    enum
    {
        MaxConsumers = 65,
        ReconnectSeconds = 20,
        PassSleepMs = 40
    };

    explicit CRealStream(const RealStreamParam& param);
    ~CRealStream() override;

    // joined: the consumer was added now. False (0, 1) for a 66th consumer
    // or a mode the connection cannot open.
    bool StartTakeStream(bool& bJoined, CRealStreamImpl* pConsumer);
    void StopTakeStream(CRealStreamImpl* pConsumer);
    bool MakeKeyFrame();
    bool GetVideoEffect(uint32_t& b, uint32_t& c, uint32_t& s, uint32_t& h);
    bool SetVideoEffect(uint32_t b, uint32_t c, uint32_t s, uint32_t h);

    void GetHeader(uint8_t header[40]);
    int GetStreamHandle() const { return m_iStreamHandle.load(); }
    int GetConsumerCount();
    const RealStreamParam& GetParam() const { return m_struParam; }

    // Sink of every data callback.
    static void InputData(uint32_t dwType, const uint8_t* pData, uint32_t dwLength, void* pUser);
    // The preview-response callback of pushed streams.
    static int PreviewResponseCallBack(int lUserID, int lHandle, int lResponse, void* pUser);

    // Seconds of the wall clock used for the 20 s rule; tests replace it.
    using ClockFn = int64_t (*)();
    static void SetClock(ClockFn fn);
    static int64_t Now();

protected:
    bool Run() override;

private:
    bool Connect(int notifyData);
    void Disconnect();
    bool MakeKeyFramePrivate();
    bool HeaderPresent() const { return m_header[0] != 0; }

    RealStreamParam m_struParam;
    std::atomic<int> m_iStreamHandle{-1};
    std::atomic<int64_t> m_lastDataTime{-1};
    uint8_t m_header[40] = {};
    std::vector<CRealStreamImpl*> m_consumers;
    std::vector<CRealStreamImpl*> m_pendingHeader;
    int m_consumerCount = 0;
    Kivo_Mutex m_takeMutex;
    Kivo_Mutex m_connectMutex;
    Kivo_Mutex m_dataMutex;
};

class CRealStreamWrapper : public CObservableCRealStream, public CObserver
{
public:
    CRealStreamWrapper() = default;
    ~CRealStreamWrapper() override;

    bool StartTakeStream(bool& bJoined, CRealStreamImpl* pConsumer, const RealStreamParam& param);
    void StopTakeStream(CRealStreamImpl* pConsumer);
    void GetHeader(uint8_t header[40]);
    bool MakeKeyFrame();
    int GetStreamHandle();
    uint32_t GetSubModule();
    uint32_t GetLastErrorCode();
    bool GetVideoEffect(uint32_t& b, uint32_t& c, uint32_t& s, uint32_t& h);
    bool SetVideoEffect(uint32_t b, uint32_t c, uint32_t s, uint32_t h);
    void Update() override;

private:
    CRealStream* m_pStream = nullptr;             // guarded by m_mutex
    std::atomic<CRealStream*> m_pNotifying{nullptr}; // the stream observed, read by Update
    uint32_t m_lastSub = 0;                       // a refused join's error
    uint32_t m_lastCode = 1;
    Kivo_Mutex m_mutex;
};

class CRealStreamMgr : public CSingleton<CRealStreamMgr>, public CBaseErrorCode
{
public:
    CRealStream* CreateRealStream(const RealStreamParam& param);
    bool DestroyRealStream(CRealStream*& pStream);
    bool IsSMSWork(unsigned int uiSMSKey);
    int StreamCount();

private:
    std::vector<RealStreamParam> m_params;
    std::vector<CRealStream*> m_streams;
    std::vector<int> m_counts;
    Kivo_Mutex m_mutex;
};

} // namespace Corvane
