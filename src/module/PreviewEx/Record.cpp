/*
 * Feeds one preview's header and stream data to a process-wide storage object, which is created on
 * first use and tells recordings apart by an ID string built from the connection parameters. A
 * start hands the recorder itself to the library, whose messages come back through one static
 * callback that uses that pointer to reach the recorder again. The recording flag gates the input:
 * headers and data that arrive while it is false are dropped. A start first ends a recording that
 * is still running.
 */
#include "module/PreviewEx/Record.h"

#include "module/InfoMgr/FileMgr/FileMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"
#include "platform/storvane/LocalStorage.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace Corvane {
namespace {

std::once_flag g_once;
CLocalStorage* g_storage = nullptr;
tagRecFileInfo g_stRecFileInfo = {{0, 0, 0, 0, 1, 0}};

void Create()
{
    g_storage = NewLocalStorageClass();
    if (!g_storage)
        return;
    tagStoreInfo info;
    info.dwReserveMB = 64;
    info.dwReserved1 = 0;
    info.byReserved2 = 1;
    info.byReserved3 = 0;
    info.pfnMsgCallBack = &CRecord::RecordMsgCallBack;
    info.dwReserved4 = 1;
    info.dwFileLimitMB = 1024;
    info.byReserved5 = 1;
    if (CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()) {
        // One zero-filled path row; snprintf cuts a longer path to STORVANE_PATH_SIZE - 1
        // characters and keeps the terminator.
        info.pFolders = new char[1][STORVANE_PATH_SIZE]();
        std::snprintf(info.pFolders[0], STORVANE_PATH_SIZE, "%s", cfg->GetVideoFile().c_str());
        info.dwFolderCount = 1;
    }
    g_storage->Init(&info);
    // Released at process exit.
    std::atexit([] {
        DelLocalStorageClass(g_storage);
        g_storage = nullptr;
    });
}

} // namespace

CLocalStorage* CRecord::Storage()
{
    // Concurrent first callers wait here until one of them has run Create. A failed factory is not
    // tried again, so the null lasts as long as the process.
    std::call_once(g_once, Create);
    return g_storage;
}

CRecord::CRecord() { Storage(); }

CRecord::~CRecord()
{
    StopRecord();
    // The library's thread may still hold a message naming this recorder.
    if (CLocalStorage* s = Storage())
        StorvaneWaitMessages(s, 5000);
}

std::string CRecord::MakeRecordID(const RecordParam& p)
{
    // Colons, as in an IPv6 address, become '#'. Address fe80::1, port 8000, channel 1, stream 12
    // and no media server give fe80##1_8000_1_12_-1.
    std::string id = p.strDeviceAddr;
    for (char& c : id)
        if (c == ':')
            c = '#';
    // The longest tail is 42 characters: four underscores, a port of 5 digits and three integers
    // of 11 characters.
    char tail[64];
    std::snprintf(tail, sizeof tail, "_%d_%d_%d_%d", static_cast<int>(p.wDevicePort), p.iChannel, p.iStreamLSH,
                  p.iSMSLSH);
    return id + tail;
}

// Call with m_mutex held. True means a recording was running, and the caller then sends
// RecordStopped after releasing the mutex; a repeated stop returns false and sends nothing.
bool CRecord::StopLocked()
{
    if (!m_bRecording)
        return false;
    m_bRecording = false;
    if (CLocalStorage* s = Storage())
        s->Stop(m_strRecordID.c_str(), &g_stRecFileInfo);
    return true;
}

bool CRecord::StartRecord(const RecordParam& param, const uint8_t* pHeader, uint32_t dwLength)
{
    bool stopped = false;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        stopped = StopLocked();
    }
    // Observers hear of the old recording's end before the new start is tried, and also when that
    // start then fails.
    if (stopped)
        NotifyObservers(static_cast<StateType>(RecordStopped));
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        CLocalStorage* s = Storage();
        if (!s) {
            SetLastErrorCode(CErrorMgr::SUB_SELF, 1);
            return false;
        }
        // StopLocked passes the stored ID to the library, so it is replaced only after the
        // previous recording was stopped with it.
        m_strRecordID = MakeRecordID(param);
        if (!s->Start(m_strRecordID.c_str(), this, &g_stRecFileInfo)) {
            SetLastErrorCode(CErrorMgr::SUB_LOCAL_STORAGE, static_cast<uint32_t>(s->GetLastError()));
            return false;
        }
        m_bHeaderGiven = false;
        // A zero first byte means the header has not arrived yet, the same test as
        // CRealStream::HeaderPresent. The recording starts all the same, and IsHeaderGiven stays
        // false until InputHeader delivers it.
        if (pHeader && dwLength > 0 && pHeader[0] != 0) {
            s->Input(m_strRecordID.c_str(), 1, pHeader, dwLength, &g_stRecFileInfo);
            m_bHeaderGiven = true;
        }
        // Set last and under the mutex, so InputData cannot put stream data ahead of the header
        // given above.
        m_bRecording = true;
    }
    NotifyObservers(static_cast<StateType>(RecordStarted));
    return true;
}

void CRecord::StopRecord()
{
    bool stopped = false;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        stopped = StopLocked();
    }
    if (stopped)
        NotifyObservers(static_cast<StateType>(RecordStopped));
}

void CRecord::InputHeader(const uint8_t* pHeader, uint32_t dwLength)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_bRecording)
        return;
    if (CLocalStorage* s = Storage())
        s->Input(m_strRecordID.c_str(), 1, pHeader, dwLength, &g_stRecFileInfo);
    m_bHeaderGiven = true;
}

void CRecord::InputData(const uint8_t* pData, uint32_t dwLength, uint32_t dwType)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_bRecording)
        return;
    // A type 1 block passed this way reaches the library but leaves m_bHeaderGiven as it was.
    if (CLocalStorage* s = Storage())
        s->Input(m_strRecordID.c_str(), dwType, pData, dwLength, &g_stRecFileInfo);
}

bool CRecord::IsRecording()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_bRecording;
}

bool CRecord::IsHeaderGiven()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Keeps its value after a stop; the next successful start sets it anew.
    return m_bHeaderGiven;
}

std::string CRecord::GetLastFileName()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_strLastFile;
}

std::string CRecord::GetRecordID()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_strRecordID;
}

int CRecord::RecordMsgCallBack(int nMsgType, char* pData, uint32_t dwLength, void* pUser)
{
    CORVANE_LOG(LOG_LEVEL_DBG, " -------- RecordMsgCallBack [%d] --------", nMsgType);
    CRecord* r = static_cast<CRecord*>(pUser);
    switch (nMsgType) {
    case STORVANE_MSG_FILE_CLOSED:
        // The strict comparison leaves at least one path byte and keeps the subtraction below from
        // wrapping; strnlen copes with a path that has no terminator.
        if (r && pData && dwLength > STORVANE_CLOSED_PATH_OFFSET) {
            const char* path = pData + STORVANE_CLOSED_PATH_OFFSET;
            {
                std::lock_guard<Kivo_Mutex> lock(r->m_mutex);
                r->m_strLastFile.assign(path, strnlen(path, dwLength - STORVANE_CLOSED_PATH_OFFSET));
            }
            r->NotifyObservers(static_cast<StateType>(FileClosed));
        }
        break;
    case STORVANE_MSG_FILE_REMOVED:
        // Only the path is used, so this message needs no recorder.
        if (pData && dwLength > 0)
            CSingleton<CFileMgr>::Instance()->DelClipFileByPath(std::string(pData, strnlen(pData, dwLength)), false);
        break;
    case STORVANE_MSG_DISK_FULL:
        if (r)
            r->NotifyObservers(static_cast<StateType>(DiskFull));
        break;
    default:
        break;
    }
    return 1;
}

} // namespace Corvane
