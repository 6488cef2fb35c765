/*
 * Takes log writes from callers without making them wait for the disk, writes them in batches,
 * deletes expired logs and answers searches. Adders wrap a record in a command and append it under
 * m_queueMutex. The thread's Run calls ExecuteCmd, which takes over the whole queue and writes it
 * in one transaction under m_batchMutex; where both mutexes are held, m_batchMutex is taken first.
 * InitLocalLogMgr starts the thread, and UninitLocalLogMgr ends it and writes what is left.
 * Searches read the tables directly, so they do not see logs that are still queued.
 */
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/GroupMgr.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"
#include "module/Public/Error.h"

namespace Corvane {

namespace {

// Copies at most N - 1 bytes, so there is always room for the terminator; an empty source gives an
// empty text.
template <size_t N>
void CopyText(char (&dst)[N], const std::string& src) {
    const size_t n = std::min(src.size(), N - 1);
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

std::string ErrorText(const std::exception& e) {
    // The cast to a pointer gives null for other exception types instead of throwing, and those
    // fall back to what().
    if (const auto* pError = dynamic_cast<const CError*>(&e)) return pError->m_strMessage;
    return e.what();
}

long SystemNow() { return static_cast<long>(time(nullptr)); }

// Set when the program is loaded: the first batch runs the clean-up.
const long g_lLoadTime = SystemNow();

// std::unique removes only equal neighbours, so the sort must come first: {5, 2, 5} becomes {2, 5,
// 5} and then {2, 5}.
void SortUnique(std::vector<unsigned int>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Appends without clearing, so it can be called for one group after another. Which channel belongs
// to which device is lost here: the select gets two separate lists. A removed group throws
// CHandleException, which the caller handles.
void AddDevicesAndChannels(const CHandle<CGroup>& hGroup, std::vector<unsigned int>& vDevices,
                           std::vector<unsigned int>& vChannels) {
    std::map<unsigned int, std::vector<unsigned int>> mapDevices;
    hGroup->GetDevicesAndChannels(mapDevices);
    for (const auto& entry : mapDevices) {
        vDevices.push_back(entry.first);
        vChannels.insert(vChannels.end(), entry.second.begin(), entry.second.end());
    }
}

}  // namespace

// Makes the clean-up due from the start. ClearExpiredLog moves this time to the next midnight, so
// the first batch cleans up only if InitLocalLogMgr has not done so before.
CLocalLogMgr::CLocalLogMgr() : m_lNextClearTime(g_lLoadTime) {}

CLocalLogMgr::~CLocalLogMgr() {
    // The thread goes first, because Run works on the queue that is emptied below.
    EndThread();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // Commands still queued are freed unwritten; UninitLocalLogMgr is the call that writes them.
    for (CLocalLogCmd* p : m_queue) delete p;
    m_queue.clear();
}

// ---------------------------------------------------------------- adding

void CLocalLogMgr::AddAlarmLog(unsigned int uDeviceLSH, unsigned int uChannelLSH, unsigned int uNVRLSH,
                               unsigned int uDecoderLSH, long lHappenTime, tagALarmLog::LogType enumType,
                               const std::string& strContent, const std::string& strDetails, unsigned int uUserLSH) {
    tagALarmLog data;
    data.LSH = static_cast<unsigned int>(-1);
    data.DeviceLSH = uDeviceLSH;
    data.ChannelLSH = uChannelLSH;
    data.NVRLSH = uNVRLSH;
    data.DecoderLSH = uDecoderLSH;
    data.HappenTime = static_cast<int>(lHappenTime);
    data.eLogType = enumType;
    CopyText(data.Content, strContent);
    CopyText(data.Details, strDetails);
    data.CurrentUserLSH = uUserLSH;
    // A new alarm has no comment; SetAlarmLogComment adds one later.
    data.Comment[0] = '\0';
    AddLogCmd(new CAlarmLogInsertCmd(data));
}

void CLocalLogMgr::SetAlarmLogComment(const std::string& strComment, unsigned int uDeviceLSH,
                                      unsigned int uChannelLSH, unsigned int uNVRLSH, unsigned int uDecoderLSH,
                                      long lHappenTime, tagALarmLog::LogType enumType, const std::string& strDetails,
                                      unsigned int uUserLSH) {
    // The command is queued behind earlier ones, so the insert of an alarm that is still waiting
    // runs before its comment is set.
    AddLogCmd(new CAlarmLogUpdateCommentCmd(strComment, uDeviceLSH, uChannelLSH, uNVRLSH, uDecoderLSH, lHappenTime,
                                            enumType, strDetails, uUserLSH));
}

void CLocalLogMgr::AddOperationLog(unsigned int uDeviceLSH, unsigned int uGroupLSH, unsigned int uStreamLSH,
                                   long lHappenTime, tagOperationLog::LogType enumType, const std::string& strContent,
                                   unsigned int uUserLSH, bool bSnapshot, unsigned int uSnapshotLSH, bool bClip,
                                   unsigned int uClipLSH) {
    tagOperationLog data;
    data.LSH = static_cast<unsigned int>(-1);
    data.DeviceLSH = uDeviceLSH;
    data.GroupLSH = uGroupLSH;
    data.StreamLSH = uStreamLSH;
    data.HappenTime = static_cast<int>(lHappenTime);
    data.eLogType = enumType;
    CopyText(data.Content, strContent);
    data.CurrentUserLSH = uUserLSH;
    data.IsSnapshot = bSnapshot;
    data.SnapShotFileLSH = uSnapshotLSH;
    data.IsClip = bClip;
    data.ClipFileLSH = uClipLSH;
    AddLogCmd(new COperationLogInsertCmd(data));
}

void CLocalLogMgr::AddSystemLog(long lHappenTime, tagSystemLog::LogType enumType, const std::string& strContent,
                                unsigned int uUserLSH) {
    tagSystemLog data;
    data.LSH = static_cast<unsigned int>(-1);
    data.HappenTime = static_cast<int>(lHappenTime);
    data.eLogType = enumType;
    CopyText(data.Content, strContent);
    data.CurrentUserLSH = uUserLSH;
    AddLogCmd(new CSystemLogInsertCmd(data));
}

// Takes ownership of pCmd. The caller must not use it afterwards, as the thread may have written
// and deleted it already. Null is ignored.
void CLocalLogMgr::AddLogCmd(CLocalLogCmd* pCmd) {
    if (pCmd == nullptr) return;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(pCmd);
}

// Counts only waiting commands: those of a running batch have already left the queue.
size_t CLocalLogMgr::GetQueuedCount() const {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

// ---------------------------------------------------------------- writing

void CLocalLogMgr::ExecuteCmd() {
    // Scoped: a command of a caller may throw anything, and a batch left
    // locked would stop every later batch and the shut-down.
    std::lock_guard<Kivo_Mutex> batchLock(m_batchMutex);
    // Adders wait only for the hand-over of the queue, never for the disk.
    std::deque<CLocalLogCmd*> batch;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        batch.swap(m_queue);
    }
    // An empty batch counts as written, so a direct call can still reach the clean-up below.
    bool bWritten = batch.empty();
    // Each pass tries the whole batch in a new transaction. With A, B and C queued and B failing,
    // uFailed is 1, B is deleted and the second pass writes A and C. Every failed pass either
    // removes one command or leaves the loop, so it ends.
    while (!bWritten) {
        // The batch size stands for "no single command failed". It holds while the transaction
        // begins and is set again before the commit.
        size_t uFailed = batch.size();
        std::string strError;
        try {
            // Declared inside the try, so the guard of a failed pass is destroyed before the next
            // pass creates its own.
            CTransactionGuard guard(CBaseProcess::GetSQLite3Conn());
            // A begin refused and taken by a sink: the commands would run
            // outside the batch and be written again with the retry.
            if (!guard.IsActive()) throw std::runtime_error("the batch's transaction did not begin");
            for (size_t i = 0; i < batch.size(); ++i) {
                // Noted before the call, so that the handlers below know which command was
                // running.
                uFailed = i;
                // A failure that a sink took does not throw, but the guard
                // would refuse the whole batch: find the command that had it.
                const unsigned long ulFailures = CBaseProcess::ReportedFailures();
                batch[i]->Execute();
                if (CBaseProcess::ReportedFailures() != ulFailures)
                    throw std::runtime_error("database failure taken by an error sink");
            }
            uFailed = batch.size();
            if (!guard.Commit()) throw std::runtime_error("commit failed");
            bWritten = true;
            continue;
        } catch (const std::exception& e) {
            strError = ErrorText(e);
        } catch (...) {
            // Commands of callers may throw types that are not derived from std::exception.
            strError = "unknown exception";
        }
        if (uFailed < batch.size()) {
            // That command is dropped; the others are written again.
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CLocalLogMgr::ExecuteCmd]Dropped %s: %s",
                        batch[uFailed]->Describe().c_str(), strError.c_str());
            delete batch[uFailed];
            // The erase keeps the order of the remaining commands, which comments need to follow
            // their alarms.
            batch.erase(batch.begin() + static_cast<long>(uFailed));
            // If the dropped command was the only one, nothing is left to write and the loop ends.
            bWritten = batch.empty();
            continue;
        }
        // Begin or commit failed: keep everything for the next batch.
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CLocalLogMgr::ExecuteCmd]Batch of %u logs kept for a retry: %s",
                    static_cast<unsigned int>(batch.size()), strError.c_str());
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // The batch goes in front of logs added meanwhile: A and B kept, with C new, gives A, B,
        // C.
        m_queue.insert(m_queue.begin(), batch.begin(), batch.end());
        // The queue owns these commands again. Without this the loop below would delete them while
        // they are still queued.
        batch.clear();
        break;
    }
    for (CLocalLogCmd* p : batch) delete p;
    batch.clear();

    // Skipped after a batch that was kept for a retry. Otherwise the clean-up runs once the clock
    // has passed the due time.
    if (bWritten && m_lNextClearTime < Now()) {
        try {
            const long lDays = RetentionDays();
            CTransactionGuard guard(CBaseProcess::GetSQLite3Conn());
            // A delete that throws leaves m_lNextClearTime as it was, so the next written batch
            // tries the clean-up again.
            ClearExpiredLogLocked(lDays);
            guard.Commit();
        } catch (const std::exception& e) {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CLocalLogMgr::ExecuteCmd]Clean-up failed: %s", ErrorText(e).c_str());
        }
    }
}

// Gives the start of the local day that contains lTime: 15:30 becomes 00:00 of the same date. If
// the conversion fails, lTime comes back unchanged.
long CLocalLogMgr::LocalMidnight(long lTime) {
    time_t t = static_cast<time_t>(lTime);
    struct tm tmLocal;
    if (localtime_r(&t, &tmLocal) == nullptr) return lTime;
    tmLocal.tm_hour = 0;
    tmLocal.tm_min = 0;
    tmLocal.tm_sec = 0;
    // Lets mktime work out whether daylight saving time applies at midnight, which can differ from
    // its state at lTime.
    tmLocal.tm_isdst = -1;
    return static_cast<long>(mktime(&tmLocal));
}

// For callers that do not hold m_batchMutex. ExecuteCmd already holds it and calls the Locked form
// directly.
void CLocalLogMgr::ClearExpiredLog() {
    const long lDays = RetentionDays();
    std::lock_guard<Kivo_Mutex> batchLock(m_batchMutex);
    ClearExpiredLogLocked(lDays);
}

// Returns -1 when there is no configuration, which makes the clean-up delete nothing.
long CLocalLogMgr::RetentionDays() {
    CSystemCfgMgr* pCfgMgr = CSingleton<CSystemCfgMgr>::Instance();
    CSystemCfg* pCfg = pCfgMgr != nullptr ? pCfgMgr->GetSystemCfg() : nullptr;
    return pCfg != nullptr ? static_cast<long>(pCfg->GetLogRetentionTime()) : -1;
}

// The caller must hold m_batchMutex, which keeps the clean-up apart from a running batch.
void CLocalLogMgr::ClearExpiredLogLocked(long lDays) {
    const long lNow = Now();
    if (lDays >= 0) {
        // With 30 days and a clock at 10 May 15:00, 2592000 seconds are taken off, giving 10 April
        // 15:00, and the cut-off is 10 April 00:00. With 0 days it is the start of today.
        const int iCutOff = static_cast<int>(LocalMidnight(lNow - lDays * 86400L));
        CAlarmLogDataProcess::DeleteBefor(iCutOff);
        COperationLogDataProcess::DeleteBefor(iCutOff);
        CSystemLogDataProcess::DeleteBefor(iCutOff);
    }
    // Set even when nothing was deleted, otherwise the clean-up would be due again with every
    // batch. A day ahead, cut to midnight, is the start of tomorrow.
    m_lNextClearTime = LocalMidnight(lNow + 86400L);
}

void CLocalLogMgr::SetClock(std::function<long()> fnNow) {
    // ExecuteCmd reads the clock under this mutex, so it cannot change in the middle of a batch.
    std::lock_guard<Kivo_Mutex> batchLock(m_batchMutex);
    m_fnNow = std::move(fnNow);
}

long CLocalLogMgr::GetNextClearTime() const { return m_lNextClearTime; }

// Without a function set, or after an empty one was set, the system clock is used.
long CLocalLogMgr::Now() const { return m_fnNow ? m_fnNow() : SystemNow(); }

// ---------------------------------------------------------------- thread

void CLocalLogMgr::InitLocalLogMgr() {
    // Runs before the thread starts and also sets the time of the next clean-up.
    ClearExpiredLog();
    BeginThread();
}

void CLocalLogMgr::UninitLocalLogMgr() {
    // The thread ends first; the last batch is then written on the caller's thread.
    EndThread();
    ExecuteCmd();
}

bool CLocalLogMgr::InitInstance() {
    // "Thread started", GBK.
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CLocalLogMgr::InitInstance]\xbf\xaa\xca\xbc\xcf\xdf\xb3\xcc");
    return true;
}

void CLocalLogMgr::ExitInstance() {
    // "Thread ended", GBK.
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CLocalLogMgr::ExitInstance]\xbd\xe1\xca\xf8\xcf\xdf\xb3\xcc");
}

bool CLocalLogMgr::Run() {
    // With nothing queued no batch runs, so the daily clean-up waits for the first log after
    // midnight.
    if (GetQueuedCount() > 0) ExecuteCmd();
    // One second between batches, in slices so that a stop is not delayed.
    for (int i = 0; i < 10 && !IsStopRequested(); ++i) Kivo_Sleep(100);
    return true;
}

// ---------------------------------------------------------------- searching

void CLocalLogMgr::FindAlarmLogs(std::vector<tagALarmLog>& vLogs, int iType, const std::vector<unsigned int>& vUserLSHs,
                                 unsigned int uGroupLSH, unsigned int uStreamLSH, long lBegin, long lEnd,
                                 unsigned int uLimit) const {
    // Cleared before the checks, so each early return below gives an empty result.
    vLogs.clear();
    const unsigned int uNone = static_cast<unsigned int>(-1);
    std::vector<unsigned int> vDevices;
    std::vector<unsigned int> vChannels;
    try {
        CGroupMgr& groupMgr = *CSingleton<CGroupMgr>::Instance();
        // The largest unsigned value means "no restriction". Without a group all groups are
        // searched and uStreamLSH is ignored; with a group it narrows the search to one stream.
        if (uGroupLSH == uNone) {
            std::vector<CHandle<CGroup>> vGroups;
            groupMgr.GetAllGroups(vGroups);
            for (const auto& hGroup : vGroups) AddDevicesAndChannels(hGroup, vDevices, vChannels);
            // Different groups can contain the same device or channel, so repeated keys are
            // removed.
            SortUnique(vDevices);
            SortUnique(vChannels);
        } else {
            CHandle<CGroup> hGroup = groupMgr.FindGroup(uGroupLSH);
            // An unknown group or stream gives no logs; it does not widen the search.
            if (hGroup.IsEmpty()) return;
            if (uStreamLSH == uNone) {
                AddDevicesAndChannels(hGroup, vDevices, vChannels);
            } else {
                CHandle<CStream> hStream = hGroup->FindStream(uStreamLSH);
                if (hStream.IsEmpty()) return;
                CHandle<CChannel> hChannel = hStream->GetChannel();
                vChannels.push_back(hStream->GetStreamData().ChannelLSH);
                // The device key comes from the channel's host device, the channel key above from
                // the stream's own record.
                vDevices.push_back(hChannel->GetHostDeviceData().LSH);
            }
        }
    } catch (const CHandleException&) {
        // The group or camera went away while it was being searched.
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CLocalLogMgr::FindAlarmLogs]Group %u or camera %u removed during the search",
                    uGroupLSH, uStreamLSH);
        // Keys collected before the removal are not used, so there is no partial result.
        return;
    }
    // Without devices or channels no alarm can match, so the select is not run.
    if (vDevices.empty() || vChannels.empty()) return;
    CAlarmLogDataProcess::Select(vLogs, iType, vUserLSHs, vDevices, vChannels, static_cast<int>(lBegin),
                                 static_cast<int>(lEnd), uLimit);
}

void CLocalLogMgr::FindDecoderAlarmLogs(std::vector<tagALarmLog>& vLogs, int iType,
                                        const std::vector<unsigned int>& vUserLSHs, long lBegin, long lEnd) const {
    vLogs.clear();
    // Only IllegalAccessAlarm and -1 reach the table; any other type gives an empty result.
    if (iType != tagALarmLog::IllegalAccessAlarm && iType != -1) return;
    CAlarmLogDataProcess::SelectDecoderLog(vLogs, iType, vUserLSHs, static_cast<int>(lBegin), static_cast<int>(lEnd));
}

void CLocalLogMgr::FindOperationLogs(std::vector<tagOperationLog>& vLogs, tagOperationLog::LogCategories enumCategory,
                                     const std::vector<unsigned int>& vUserLSHs, unsigned int uGroupLSH,
                                     unsigned int uStreamLSH, long lBegin, long lEnd, unsigned int uLimit) const {
    vLogs.clear();
    COperationLogDataProcess::Select(vLogs, enumCategory, vUserLSHs, uGroupLSH, uStreamLSH, static_cast<int>(lBegin),
                                     static_cast<int>(lEnd), uLimit);
    // Logs that belong to no group are added to those of the chosen group. They follow as a second
    // block, so the result is not in one common order, and uLimit is passed to each select
    // separately, not applied to the sum.
    if (uGroupLSH != static_cast<unsigned int>(-1)) {
        std::vector<tagOperationLog> vWithoutGroup;
        COperationLogDataProcess::SelectWithoutGroup(vWithoutGroup, enumCategory, vUserLSHs, static_cast<int>(lBegin),
                                                     static_cast<int>(lEnd), uLimit);
        vLogs.insert(vLogs.end(), vWithoutGroup.begin(), vWithoutGroup.end());
    }
}

void CLocalLogMgr::FindSystemLogs(std::vector<tagSystemLog>& vLogs, int iType,
                                  const std::vector<unsigned int>& vUserLSHs, long lBegin, long lEnd) const {
    vLogs.clear();
    CSystemLogDataProcess::Select(vLogs, iType, vUserLSHs, static_cast<int>(lBegin), static_cast<int>(lEnd));
}

// Empties the tables only: logs still queued are written by a later batch.
void CLocalLogMgr::DeleteAll() {
    CAlarmLogDataProcess::DeleteAll();
    COperationLogDataProcess::DeleteAll();
    CSystemLogDataProcess::DeleteAll();
}

}  // namespace Corvane
