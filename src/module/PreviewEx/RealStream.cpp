/*
 * Shares one video connection among the consumers that ask for equal parameters. A wrapper fetches
 * the counted stream from the registry, joins its consumer and passes connection reports on; the
 * first consumer starts the connection thread and the last one to leave ends it. That thread
 * connects, and connects anew when no data came for ReconnectSeconds. Library callbacks bring the
 * data to CRealStream::InputData, which hands it to the consumers under m_dataMutex. Joins and
 * leaves are serialised by m_takeMutex, taken before m_dataMutex; m_connectMutex covers opening
 * and closing.
 */
#include "module/PreviewEx/RealStream.h"

#include "module/Log/LogService.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/stravo/StravoClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace Corvane {
namespace {

int64_t WallSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
// Source of time for Now(), atomic because connection threads and data callbacks read it while
// SetClock may replace it.
std::atomic<CRealStream::ClockFn> g_clock{&WallSeconds};

// Streams waiting for the handle of a pushed stream, by login ID.
CSafeMapPointer<CRealStream>& PushStreams()
{
    // Allocated once and never deleted, so a callback that arrives during program exit still finds
    // the map.
    static CSafeMapPointer<CRealStream>* s = new CSafeMapPointer<CRealStream>;
    return *s;
}

std::once_flag g_pushCallbackOnce;

void NetSDKRSCallBack(int, uint32_t type, uint8_t* data, uint32_t length, void* user)
{
    CRealStream::InputData(type, data, length, user);
}

void NetSDKRSCallBackForPush(int, uint32_t type, uint8_t* data, uint32_t length, void* user)
{
    CRealStream::InputData(type, data, length, user);
}

int SMSRSCallBack(int, void* user, uint32_t type, uint8_t* data, uint32_t length)
{
    try {
        // Type 0 becomes 1, the type InputData saves as the header; other types go on as 2.
        CRealStream::InputData(type == 0 ? 1u : 2u, data, length, user);
    } catch (const std::exception& e) {
        // A consumer's failure must not unwind into the stream library.
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][SMSRSCallBack]Stream data dropped: %s", e.what());
    } catch (...) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][SMSRSCallBack]Stream data dropped: unknown failure");
    }
    return 0;
}

int SMSMsgCallBack(int, void*, uint32_t, void*) { return 0; }

bool SameText(const char* a, const char* b) { return std::strncmp(a, b, 64) == 0; }

} // namespace

// ---- Parameters ----------------------------------------------------------------

bool RealStreamParam::operator==(const RealStreamParam& o) const
{
    if (iMode != o.iMode)
        return false;
    const bool device = iUserID == o.iUserID && iChannel == o.iChannel && strDeviceAddr == o.strDeviceAddr &&
                        wDevicePort == o.wDevicePort && dwStreamType == o.dwStreamType &&
                        dwLinkMode == o.dwLinkMode && bZeroChannel == o.bZeroChannel;
    // Equality decides which requests share a connection, and each mode compares its own set of
    // fields: a push stream ignores the device address and port, a direct one the media server. An
    // unknown mode equals nothing, not even itself, so it is never shared.
    switch (iMode) {
    case ModeDevice:
        return device;
    case ModeMediaServer:
        return device && struSMS.LSH == o.struSMS.LSH && SameText(struSMS.Name, o.struSMS.Name) &&
               SameText(struSMS.Address, o.struSMS.Address) && struSMS.Port == o.struSMS.Port &&
               struSMS.Protocol == o.struSMS.Protocol && strUserName == o.strUserName;
    case ModePush:
        return iUserID == o.iUserID && iChannel == o.iChannel && dwStreamType == o.dwStreamType &&
               dwLinkMode == o.dwLinkMode;
    default:
        return false;
    }
}

std::string BuildMediaServerUrl(const RealStreamParam& p)
{
    // An address without a dot is taken for IPv6 and put in brackets; a host name without a dot
    // gets them as well.
    const bool bracket = p.strDeviceAddr.find('.') == std::string::npos;
    const char* format = bracket ? "rtsp://%s:%ld/[%s]:%d:VELMORA-RV5120KT:%d:%d:%s:%s/av_stream"
                                 : "rtsp://%s:%ld/%s:%d:VELMORA-RV5120KT:%d:%d:%s:%s/av_stream";
    char url[1000];
    // The URL counts channels from 0, so channel 3 is sent as 2; the zero channel is sent as 1000.
    // snprintf cuts a URL longer than 999 characters.
    std::snprintf(url, sizeof url, format, p.struSMS.Address, static_cast<long>(p.struSMS.Port),
                  p.strDeviceAddr.c_str(), static_cast<int>(p.wDevicePort), p.bZeroChannel ? 1000 : p.iChannel - 1,
                  static_cast<int>(p.dwStreamType), p.strUserName.c_str(), p.strPassword.c_str());
    return url;
}

// ---- Connection ---------------------------------------------------------------

CRealStream::CRealStream(const RealStreamParam& param) : m_struParam(param)
{
    // Set once for the whole process: the response callback is given no stream and finds the one
    // meant by its login ID in PushStreams.
    std::call_once(g_pushCallbackOnce, [] { ORBNET_SetPreviewResponseCallBack(&CRealStream::PreviewResponseCallBack, nullptr); });
}

CRealStream::~CRealStream()
{
    // The thread goes first, or Run could open a new connection after Disconnect. The map entry is
    // removed separately because Disconnect returns early for a push stream that never got its
    // handle.
    EndThread();
    Disconnect();
    PushStreams().Remove(m_struParam.iUserID);
}

void CRealStream::SetClock(ClockFn fn) { g_clock = fn ? fn : &WallSeconds; }
int64_t CRealStream::Now() { return g_clock.load()(); }

// bJoined tells whether this call added the consumer. Below the consumer limit, a repeated join
// returns true with bJoined false and is not counted again.
bool CRealStream::StartTakeStream(bool& bJoined, CRealStreamImpl* pConsumer)
{
    std::lock_guard<Kivo_Mutex> take(m_takeMutex);
    bJoined = false;
    if (m_consumerCount >= MaxConsumers) {
        SetLastErrorCode(CErrorMgr::SUB_SELF, 1);
        return false;
    }
    bool others = false;
    {
        std::lock_guard<Kivo_Mutex> data(m_dataMutex);
        if (std::find(m_consumers.begin(), m_consumers.end(), pConsumer) == m_consumers.end()) {
            others = !m_consumers.empty();
            m_consumers.push_back(pConsumer);
            bJoined = true;
            // A late joiner has missed the header, so it is queued to get the saved copy ahead of
            // the next packet.
            if (HeaderPresent())
                m_pendingHeader.push_back(pConsumer);
        }
    }
    if (!bJoined)
        return true;
    if (others) {
        // The connection is already running; a key frame lets the new consumer start decoding
        // soon. A failed request does not undo the join.
        MakeKeyFrame();
        ++m_consumerCount;
        return true;
    }
    if (m_struParam.iMode > RealStreamParam::ModePush) {
        SetLastErrorCode(CErrorMgr::SUB_SELF, 1);
        std::lock_guard<Kivo_Mutex> data(m_dataMutex);
        m_consumers.erase(std::remove(m_consumers.begin(), m_consumers.end(), pConsumer), m_consumers.end());
        bJoined = false;
        return false;
    }
    // The first pass connects at once.
    m_lastDataTime = Now() - ReconnectSeconds;
    ++m_consumerCount;
    BeginThread();
    return true;
}

void CRealStream::StopTakeStream(CRealStreamImpl* pConsumer)
{
    std::lock_guard<Kivo_Mutex> take(m_takeMutex);
    {
        std::lock_guard<Kivo_Mutex> data(m_dataMutex);
        auto gone = std::remove(m_consumers.begin(), m_consumers.end(), pConsumer);
        if (gone == m_consumers.end())
            return;
        // InputData delivers under this mutex, so after this block no more data reaches the
        // consumer. It must leave the pending list too, which would otherwise keep a pointer to
        // it.
        m_consumers.erase(gone, m_consumers.end());
        m_pendingHeader.erase(std::remove(m_pendingHeader.begin(), m_pendingHeader.end(), pConsumer),
                              m_pendingHeader.end());
    }
    if (--m_consumerCount <= 0) {
        m_consumerCount = 0;
        // Ended first so that Run cannot reconnect behind Disconnect. m_takeMutex stays held
        // during the wait, so an observer called on the connection thread must not join or leave
        // this stream.
        EndThread();
        Disconnect();
    }
}

int CRealStream::GetConsumerCount()
{
    std::lock_guard<Kivo_Mutex> take(m_takeMutex);
    return m_consumerCount;
}

void CRealStream::GetHeader(uint8_t header[40])
{
    std::lock_guard<Kivo_Mutex> data(m_dataMutex);
    std::memcpy(header, m_header, sizeof m_header);
}

bool CRealStream::MakeKeyFrame()
{
    {
        std::lock_guard<Kivo_Mutex> data(m_dataMutex);
        if (m_consumers.empty()) {
            SetLastErrorCode(CErrorMgr::SUB_SELF, 1);
            return false;
        }
    }
    return MakeKeyFramePrivate();
}

bool CRealStream::MakeKeyFramePrivate()
{
    const RealStreamParam& p = m_struParam;
    const char* what = "CRealStream::StartTakeStream, ORBNET_MakeKeyFrame failed, error code: %d.";
    bool ok = false;
    // The zero channel is tested first and wins over the stream type.
    if (p.bZeroChannel) {
        what = "CRealStream::StartTakeStream, ORBNET_ZeroMakeKeyFrame failed, error code: %d.";
        ok = ORBNET_ZeroMakeKeyFrame(p.iUserID, p.iChannel);
    } else if (p.dwStreamType != 0) {
        what = "CRealStream::StartTakeStream, ORBNET_MakeKeyFrameSub failed, error code: %d.";
        ok = ORBNET_MakeKeyFrameSub(p.iUserID, p.iChannel);
    } else {
        ok = ORBNET_MakeKeyFrame(p.iUserID, p.iChannel);
    }
    if (!ok) {
        const uint32_t err = ORBNET_GetLastError();
        CORVANE_LOG(LOG_LEVEL_DBG, what, static_cast<int>(err));
        SetLastErrorCode(CErrorMgr::SUB_ORBNET, err);
    }
    return ok;
}

bool CRealStream::GetVideoEffect(uint32_t& b, uint32_t& c, uint32_t& s, uint32_t& h)
{
    const int handle = m_iStreamHandle.load();
    if (handle == -1 || m_struParam.bZeroChannel || m_struParam.iMode == RealStreamParam::ModePush) {
        SetLastErrorCode(CErrorMgr::SUB_SELF, 1);
        return false;
    }
    // The handle belongs to a different library in each mode: a STRAVO player here, an ORBNET play
    // handle below. The STRAVO values reach the caller only on success.
    if (m_struParam.iMode == RealStreamParam::ModeMediaServer) {
        int v[4] = {};
        if (STRAVO_GetVideoParams(handle, &v[0], &v[1], &v[2], &v[3]) != 0)
            return false;
        b = static_cast<uint32_t>(v[0]);
        c = static_cast<uint32_t>(v[1]);
        s = static_cast<uint32_t>(v[2]);
        h = static_cast<uint32_t>(v[3]);
        return true;
    }
    if (!ORBNET_ClientGetVideoEffect(handle, &b, &c, &s, &h)) {
        const uint32_t err = ORBNET_GetLastError();
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz]CRealStream::GetVideoEffect, ORBNET_ClientGetVideoEffect error: %d",
                    static_cast<int>(err));
        SetLastErrorCode(CErrorMgr::SUB_ORBNET, err);
        return false;
    }
    return true;
}

bool CRealStream::SetVideoEffect(uint32_t b, uint32_t c, uint32_t s, uint32_t h)
{
    const int handle = m_iStreamHandle.load();
    if (handle == -1) {
        SetLastErrorCode(CErrorMgr::SUB_SELF, 25);
        return false;
    }
    if (m_struParam.bZeroChannel || m_struParam.iMode == RealStreamParam::ModePush) {
        SetLastErrorCode(CErrorMgr::SUB_SELF, 1);
        return false;
    }
    if (m_struParam.iMode == RealStreamParam::ModeMediaServer)
        return STRAVO_SetVideoParams(handle, static_cast<int>(b), static_cast<int>(c), static_cast<int>(s),
                                     static_cast<int>(h)) == 0;
    if (!ORBNET_ClientSetVideoEffect(handle, b, c, s, h)) {
        const uint32_t err = ORBNET_GetLastError();
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz]CRealStream::SetVideoEffect, ORBNET_ClientSetVideoEffect error: %d",
                    static_cast<int>(err));
        SetLastErrorCode(CErrorMgr::SUB_ORBNET, err);
        return false;
    }
    return true;
}

bool CRealStream::Run()
{
    // m_lastDataTime moves with each packet and with each play attempt on a device or media
    // server, so a silent or failed connection is tried again after ReconnectSeconds, not on the
    // next pass. Disconnect must come first because Connect leaves an existing handle alone.
    if (Now() - m_lastDataTime.load() >= ReconnectSeconds) {
        Disconnect();
        Connect(Kivo_Thread_GetSelfId());
    }
    Kivo_Sleep(PassSleepMs);
    return true;
}

bool CRealStream::Connect(int notifyData)
{
    uint32_t sub = 0, code = 0;
    bool open = false;
    {
        std::lock_guard<Kivo_Mutex> conn(m_connectMutex);
        if (m_iStreamHandle.load() != -1) {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CRealStream::Connect]break connect, m_iStreamHandle != -1");
            return true;
        }
        const RealStreamParam& p = m_struParam;
        ORBNET_CLIENTINFO info{};
        info.lChannel = p.iChannel;
        // Bit 31 carries the stream type, the lower bits the link mode: type 1 with link mode 4
        // gives 0x80000004, type 0 with link mode 4 gives 4.
        info.lLinkMode = static_cast<int32_t>((p.dwStreamType << 31) + p.dwLinkMode);
        info.hPlayWnd = nullptr;
        info.sMultiCastIP = nullptr;
        info.byProtoType = 0;
        switch (p.iMode) {
        case RealStreamParam::ModeDevice: {
            // Without a login no library call is made; the attempt is reported as failed with code
            // 0.
            if (p.iUserID == -1) {
                CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CRealStream::Connect]break connect, m_struParam.iUserID == -1");
                sub = CErrorMgr::SUB_ORBNET;
                code = 0;
                break;
            }
            const int handle = p.bZeroChannel ? ORBNET_ZeroStartPlay(p.iUserID, &info, NetSDKRSCallBack, this, 1)
                                              : ORBNET_RealPlay_V30(p.iUserID, &info, NetSDKRSCallBack, this, 1);
            m_iStreamHandle = handle;
            m_lastDataTime = Now();
            if (handle == -1) {
                code = ORBNET_GetLastError();
                sub = CErrorMgr::SUB_ORBNET;
                CORVANE_LOG(LOG_LEVEL_ERR,
                            p.bZeroChannel
                                ? "[qz][CRealStream::Connect]Failed to ORBNET_ZeroStartPlay error: %d, user id [%d]"
                                : "[qz][CRealStream::Connect]Failed to ORBNET_RealPlay_V30 error: %d, user id [%d]",
                            static_cast<int>(code), p.iUserID);
            }
            break;
        }
        case RealStreamParam::ModeMediaServer: {
            const int player = STRAVO_CreatePlayer(0, 0, SMSRSCallBack, SMSMsgCallBack, 0);
            const std::string url = BuildMediaServerUrl(p);
            // The pointer passed here comes back as the user argument of SMSRSCallBack. The player
            // becomes m_iStreamHandle only after a successful play, so Disconnect never meets one
            // already released on a failure path.
            if (STRAVO_OpenURL(player, url.c_str(), this) == -1) {
                CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CRealStream::Connect]Failed to STRAVO_CreatePlayerEx error: %d", 50);
                STRAVO_Destroy(player);
                sub = CErrorMgr::SUB_SMS;
                code = 50;
            } else if (STRAVO_Play(player) == -1) {
                STRAVO_Stop(player);   // releases the player
                sub = CErrorMgr::SUB_SMS;
                code = 0;
            } else {
                m_iStreamHandle = player;
            }
            m_lastDataTime = Now();
            break;
        }
        case RealStreamParam::ModePush: {
            uint8_t request[160] = {};
            request[0] = static_cast<uint8_t>(p.dwStreamType);
            request[1] = static_cast<uint8_t>(p.dwLinkMode);
            const uint16_t a = 10001, b = 10002;
            std::memcpy(request + 146, &a, 2);
            std::memcpy(request + 148, &b, 2);
            request[150] = 1;
            request[151] = 0;
            // Entered before the request: the response may arrive before ORBNET_PreviewRequest
            // returns, and its callback finds the stream only through this map.
            PushStreams().Insert(p.iUserID, this);
            if (!ORBNET_PreviewRequest(p.iUserID, p.iChannel, request, 0)) {
                sub = CErrorMgr::SUB_ORBNET;
                code = ORBNET_GetLastError();
            } else {
                open = true;   // the handle follows through the preview response
            }
            break;
        }
        default:
            sub = CErrorMgr::SUB_ORBNET;
            code = 0;
            break;
        }
        // An accepted push request counts as open while its handle may still be -1, so observers
        // can hear StateConnected before the handle exists.
        open = open || m_iStreamHandle.load() != -1;
        SetLastErrorCode(sub, code);
    }
    // The number, a thread ID when Run calls, travels inside the pointer and is not an address.
    // Observers are told after m_connectMutex is released, so none runs with that lock held.
    void* data = reinterpret_cast<void*>(static_cast<intptr_t>(notifyData));
    if (open)
        NotifyObservers(StateConnected, data, 0, 0);
    else
        NotifyObservers(StateConnectFailed, data, static_cast<int32_t>(sub), static_cast<int32_t>(code));
    return open;
}

void CRealStream::Disconnect()
{
    std::lock_guard<Kivo_Mutex> conn(m_connectMutex);
    const int handle = m_iStreamHandle.load();
    if (handle == -1)
        return;
    const RealStreamParam& p = m_struParam;
    if (p.iMode == RealStreamParam::ModePush) {
        ORBNET_StopRealPlay(handle);
        PushStreams().Remove(p.iUserID);
    } else if (p.iMode == RealStreamParam::ModeMediaServer) {
        if (STRAVO_Stop(handle) == -1)
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CRealStream::Disconnect]failed to STRAVO_Stop");
    } else if (p.bZeroChannel) {
        if (!ORBNET_ZeroStopPlay(handle))
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CRealStream::Disconnect]failed to ORBNET_ZeroStopPlay, error: %d",
                        static_cast<int>(ORBNET_GetLastError()));
    } else if (!ORBNET_StopRealPlay(handle)) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CRealStream::Disconnect]failed to ORBNET_StopRealPlay, error: %d",
                    static_cast<int>(ORBNET_GetLastError()));
    }
    {
        // Taken only after the stop call, so a callback that is still delivering can finish while
        // the library stops. Clearing the header keeps a later joiner from getting one of the old
        // connection.
        std::lock_guard<Kivo_Mutex> data(m_dataMutex);
        std::memset(m_header, 0, sizeof m_header);
    }
    // Reset even when the stop call failed, or Connect would take the old handle as still open.
    m_iStreamHandle = -1;
}

void CRealStream::InputData(uint32_t dwType, const uint8_t* pData, uint32_t dwLength, void* pUser)
{
    CRealStream* s = static_cast<CRealStream*>(pUser);
    if (!s)
        return;
    // Held for the whole delivery, so a consumer must not join or leave this stream from its
    // InputData.
    std::lock_guard<Kivo_Mutex> data(s->m_dataMutex);
    // Queued consumers get the saved header as type 1 ahead of this packet. If Disconnect has
    // cleared it meanwhile, the queue is emptied all the same and they take the new header from
    // the live data.
    if (s->HeaderPresent())
        for (CRealStreamImpl* c : s->m_pendingHeader)
            c->InputData(s->m_header, sizeof s->m_header, 1);
    s->m_pendingHeader.clear();
    // Saved only when it differs from the copy held. A type 1 packet shorter than the header is
    // passed on but not saved.
    if (dwType == 1 && pData && dwLength >= sizeof s->m_header &&
        std::memcmp(pData, s->m_header, sizeof s->m_header) != 0)
        std::memcpy(s->m_header, pData, sizeof s->m_header);
    for (CRealStreamImpl* c : s->m_consumers)
        c->InputData(pData, dwLength, dwType);
    s->m_lastDataTime = Now();
}

int CRealStream::PreviewResponseCallBack(int lUserID, int lHandle, int, void*)
{
    CRealStream* s = PushStreams().With(lUserID, [lHandle](CRealStream* found) {
        // The handle is accepted only while the stream has none, so a second response for the same
        // login gets -1 and leaves the running stream as it is.
        if (found && found->m_iStreamHandle.load() == -1) {
            found->m_iStreamHandle = lHandle;
            return found;
        }
        return static_cast<CRealStream*>(nullptr);
    });
    if (!s)
        return -1;
    ORBNET_SetRealDataCallBack(lHandle, NetSDKRSCallBackForPush, s);
    return 0;
}

// ---- Wrapper ---------------------------------------------------------------------

CRealStreamWrapper::~CRealStreamWrapper()
{
    // The wrapper does not keep its consumer's pointer, so it gives back the stream here but
    // cannot take the consumer out of it; StopTakeStream has to come first.
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_pStream) {
        UnregisterWith(m_pStream);
        CSingleton<CRealStreamMgr>::Instance()->DestroyRealStream(m_pStream);
    }
}

bool CRealStreamWrapper::StartTakeStream(bool& bJoined, CRealStreamImpl* pConsumer, const RealStreamParam& param)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    bJoined = false;
    CRealStreamMgr* mgr = CSingleton<CRealStreamMgr>::Instance();
    CRealStream* stream = mgr->CreateRealStream(param);
    if (!stream)
        return false;
    // Observed before the first pass can report.
    m_pNotifying = stream;
    RegisterWith(stream);
    const bool ok = stream->StartTakeStream(bJoined, pConsumer);
    // Reached on a refusal and also on a repeated join, where ok is true. Either way the reference
    // from CreateRealStream is given back, which may delete the stream, so the error is copied
    // first.
    if (!bJoined) {
        // The error stays readable while the wrapper keeps no reference.
        m_lastSub = stream->GetLastErrorSource();
        m_lastCode = stream->GetLastErrorDetail();
        UnregisterWith(stream);
        m_pNotifying = nullptr;
        mgr->DestroyRealStream(stream);
        return ok;
    }
    m_pStream = stream;
    return ok;
}

void CRealStreamWrapper::StopTakeStream(CRealStreamImpl* pConsumer)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_pStream)
        return;
    m_pStream->StopTakeStream(pConsumer);
    UnregisterWith(m_pStream);
    m_pNotifying = nullptr;
    CSingleton<CRealStreamMgr>::Instance()->DestroyRealStream(m_pStream);
    // DestroyRealStream clears the pointer only when it deletes the stream; while other wrappers
    // still use it, the pointer must be cleared here.
    m_pStream = nullptr;
}

void CRealStreamWrapper::GetHeader(uint8_t header[40])
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_pStream)
        m_pStream->GetHeader(header);
}

bool CRealStreamWrapper::MakeKeyFrame()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_pStream && m_pStream->MakeKeyFrame();
}

int CRealStreamWrapper::GetStreamHandle()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_pStream ? m_pStream->GetStreamHandle() : -1;
}

uint32_t CRealStreamWrapper::GetSubModule()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // While a stream is held its own error counts; otherwise the one saved by the last start that
    // did not join.
    return m_pStream ? m_pStream->GetLastErrorSource() : m_lastSub;
}

uint32_t CRealStreamWrapper::GetLastErrorCode()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_pStream ? m_pStream->GetLastErrorDetail() : m_lastCode;
}

bool CRealStreamWrapper::GetVideoEffect(uint32_t& b, uint32_t& c, uint32_t& s, uint32_t& h)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_pStream && m_pStream->GetVideoEffect(b, c, s, h);
}

bool CRealStreamWrapper::SetVideoEffect(uint32_t b, uint32_t c, uint32_t s, uint32_t h)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_pStream && m_pStream->SetVideoEffect(b, c, s, h);
}

void CRealStreamWrapper::Update()
{
    // Runs on the connection thread; the wrapper's mutex is not taken here
    // (a leave holds it while it waits for that thread).
    CRealStream* s = m_pNotifying.load();
    if (!s)
        return;
    switch (s->GetState()) {
    case CObservableCRealStream::StateConnected:
        NotifyObservers(StateConnected, s->GetData(), 0, 0);
        break;
    case CObservableCRealStream::StateConnectFailed:
        NotifyObservers(StateConnectFailed, s->GetData(), s->GetSubModule(), s->GetErrorCode());
        break;
    default:
        break;
    }
}

// ---- Registry --------------------------------------------------------------------

CRealStream* CRealStreamMgr::CreateRealStream(const RealStreamParam& param)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // The three vectors run in parallel, index i describing one stream. Two wrappers with equal
    // parameters get the same stream with a count of 2, and the first release only brings it down
    // to 1.
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i] == param) {
            ++m_counts[i];
            return m_streams[i];
        }
    m_params.push_back(param);
    m_streams.push_back(new CRealStream(m_params.back()));
    m_counts.push_back(1);
    return m_streams.back();
}

bool CRealStreamMgr::DestroyRealStream(CRealStream*& pStream)
{
    CRealStream* doomed = nullptr;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        auto it = std::find(m_streams.begin(), m_streams.end(), pStream);
        if (it == m_streams.end())
            return false;
        const size_t i = static_cast<size_t>(it - m_streams.begin());
        if (--m_counts[i] <= 0) {
            doomed = m_streams[i];
            // The three entries go together under the lock, so a request with the same parameters
            // that comes during the deletion builds a new stream instead of getting the doomed
            // one.
            m_params.erase(m_params.begin() + static_cast<std::ptrdiff_t>(i));
            m_streams.erase(it);
            m_counts.erase(m_counts.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (doomed) {
        // Ends its thread and connection outside the registry's lock.
        delete doomed;
        pStream = nullptr;
    }
    return true;
}

bool CRealStreamMgr::IsSMSWork(unsigned int uiSMSKey)
{
    std::vector<RealStreamParam> params;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        // Copied so that the comparison runs without the lock. LSH is compared whatever the mode
        // of the entry.
        params = m_params;
    }
    for (const auto& p : params)
        if (p.struSMS.LSH == uiSMSKey)
            return true;
    return false;
}

int CRealStreamMgr::StreamCount()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return static_cast<int>(m_streams.size());
}

} // namespace Corvane
