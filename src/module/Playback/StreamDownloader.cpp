/*
 * Downloads recordings one after another into local files and adds each finished one to the clip
 * records. Download takes a list of files, DownloadByTime a time span; both start the first
 * stream, wait for its header and then start the thread. Stream blocks arrive in DownloadStream on
 * the library's thread and go into m_storage, while Run polls the stream position, closes a
 * finished file and starts the next. m_mutex guards this switching and is released around
 * notifications. A current index of -1 stands for no running download.
 */
#include "module/Playback/StreamDownloader.h"

#include "module/InfoMgr/FileMgr/FileMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"
#include "module/Playback/PlaybackLocal.h"
#include "module/Playback/PlayStream.h"
#include "module/Public/Handle.h"
#include "module/Public/Singleton.h"
#include "module/Public/Utility.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace Corvane {

// WaitFirstData reads this variable rather than the constant, so a changed value applies to the
// next start.
unsigned int CStreamDownloader::s_uStartTimeoutMs = CStreamDownloader::StartTimeoutMs;

namespace {

// Local time as 14 digits: 14:07:09 on 5 March 2024 gives 20240305140709. A negative time gives
// zeros of the same width, so callers can still cut the first 8 digits as the day.
std::string DateText(int64_t t)
{
    if (t < 0)
        return "00000000000000";
    const time_t tt = static_cast<time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
    return buf;
}

// Gives 0 when the file cannot be opened or queried.
uint64_t SizeOf(const std::string& path)
{
    KIVO_FILE file = Kivo_OpenFile(path.c_str(), 1, 4096);
    if (file == KIVO_INVALID_FILE)
        return 0;
    KIVO_FILE_INFO info{};
    uint64_t size = 0;
    if (Kivo_FileStat(file, &info) == 0)
        size = static_cast<uint64_t>(info.size);
    Kivo_CloseFile(file);
    return size;
}

// Inserts text before the last "_" of s.
std::string InsertBeforeLastUnderscore(const std::string& s, const std::string& text)
{
    // "G_Cam_123" with "_A_B" becomes "G_Cam_A_B_123". Used on a full path it finds the same
    // underscore as on the bare name, because working names contain two of them after the last
    // slash.
    const size_t at = s.rfind('_');
    if (at == std::string::npos)
        return s + text;
    return s.substr(0, at) + text + s.substr(at);
}

} // namespace

// Logins are stored under key 5 for continuous NVR files and under key 1 for other kinds; -1 means
// there is no login for that kind.
int32_t CStreamDownloaderParam::GetUserID(int kind) const
{
    const auto it = m_mapUserID.find(kind == CPlaybackFile::TYPE_NVR_CONTINUOUS ? 5 : 1);
    return it == m_mapUserID.end() ? -1 : it->second;
}

int32_t CStreamDownloaderParam::GetChannelNo(int kind) const
{
    const auto it = m_mapChannelNo.find(kind == CPlaybackFile::TYPE_NVR_CONTINUOUS ? 5 : 1);
    return it == m_mapChannelNo.end() ? -1 : static_cast<int32_t>(it->second);
}

CStreamDownloader::CStreamDownloader()
{
    m_stream.SetCallBack(&CStreamDownloader::DownloadStream, this);
    // All ones is the value StateFailed also carries when there is no clip to report.
    m_struClip.LSH = static_cast<unsigned int>(-1);
}

CStreamDownloader::~CStreamDownloader()
{
    // Comes first because the thread and the stream callback use the semaphore and the parameters
    // that are released below.
    StopDownload(true);
    m_bEnabled = false;
    DestroySem();
    delete m_pParam;
}

// Takes ownership of param on success and deletes the previous one, unless the same pointer is
// passed again. During a download or for null it refuses, and param stays with the caller. It also
// lifts an earlier Disable.
bool CStreamDownloader::SetParams(CStreamDownloaderParam* param)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_iCurIndex.load() != -1 || !param)
        return Fail(0);
    if (param != m_pParam)
        delete m_pParam;
    m_pParam = param;
    m_bEnabled = true;
    return true;
}

// Replacing an old semaphore discards posts left from an earlier start, so the next wait counts
// only a new header. It has its own mutex because the callback posts from the library's thread
// while a start may still hold m_mutex.
bool CStreamDownloader::CreateSem()
{
    std::lock_guard<Kivo_Mutex> lock(m_semMutex);
    if (m_bSemValid)
        Kivo_SemDestroy(&m_sem);
    m_bSemValid = Kivo_SemCreate(&m_sem, 0) == 0;
    return m_bSemValid;
}

// Clearing the flag under the lock keeps a late header callback from posting to a destroyed
// semaphore.
void CStreamDownloader::DestroySem()
{
    std::lock_guard<Kivo_Mutex> lock(m_semMutex);
    if (m_bSemValid)
        Kivo_SemDestroy(&m_sem);
    m_bSemValid = false;
}

// Called after m_mutex is released. The semaphore is destroyed whether or not the header came, so
// headers of later files in the same download post nothing. On a timeout the start is undone and
// the caller learns of it from the result, not from a notification.
bool CStreamDownloader::WaitFirstData()
{
    const bool ok = Kivo_SemTimedWait(&m_sem, s_uStartTimeoutMs) == 0;
    DestroySem();
    if (ok)
        return true;
    StopExceptionWithoutNotify();
    CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamDownloader::Download]get stream timeout, max resonse time: %d.",
                static_cast<int>(StartTimeoutMs));
    return Fail(14);
}

// The two resume lists run in parallel: indexes {2} with keys {87} continue clip 87 when the third
// file's turn comes. Lists of different lengths are refused.
bool CStreamDownloader::Download(const CPlaybackFile::FileList& files, const std::vector<uint32_t>& resumeIndexes,
                                 const std::vector<uint32_t>& resumeKeys)
{
    // Ends a running download first, which sends StateStopped to its observers.
    StopDownload(false);
    if (!m_bEnabled || files.empty() || resumeIndexes.size() != resumeKeys.size())
        return false;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        m_files = files;
        m_resumeIndexes = resumeIndexes;
        m_resumeKeys = resumeKeys;
        // Set before the thread starts: its first pass reads the mode.
        m_bByTime = false;
        m_iLastIndex = -1;
        m_iCurIndex = 0;
        m_ullDownloaded = 0;
        uint64_t total = 0;
        for (const CPlaybackFile* f : files)
            total += f->GetSize();
        m_ullTotal = total;
        if (!CreateSem()) {
            Clear();
            return false;
        }
        // The empty deleter only borrows the file: m_files points to the same object, which must
        // not be freed when m_curFile moves on.
        m_curFile = std::shared_ptr<CPlaybackFile>(m_files[0], [](CPlaybackFile*) {});
        if (!StartDownloadFile()) {
            DestroySem();
            Clear();
            return false;
        }
    }
    if (!WaitFirstData())
        return false;
    // Polling begins only after the first header has arrived, so a start that fails earlier
    // returns false without StateStarted.
    BeginThread();
    Notify(StateFileStarted);
    Notify(StateStarted);
    return true;
}

bool CStreamDownloader::DownloadByTime(const CPlaybackFile::FileList& files, int32_t begin, int32_t end)
{
    StopDownload(false);
    if (!m_bEnabled || files.empty() || begin < 0 || end < begin)
        return Fail(0);
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        tagSystemParamData sys;
        if (CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg())
            sys = cfg->GetSystemParam();
        m_bNVRFirst = static_cast<int>(sys.ePlaybackPriority) == 1;
        m_files = files;
        m_resumeIndexes.clear();
        m_resumeKeys.clear();
        m_iSpanBegin = begin;
        m_iSpanEnd = end;
        m_bByTime = true;
        m_iLastIndex = -1;
        m_iCurIndex = 0;
        m_ullDownloaded = 0;
        uint64_t total = 0;
        // Relies on files sorted by begin time: the loop stops at the first one that begins at or
        // after the end of the span.
        for (const CPlaybackFile* f : files) {
            const int32_t b = f->GetBegTime(), e = f->GetEndTime();
            if (e <= begin)
                continue;
            if (b >= end)
                break;
            if (b >= begin && e <= end) {
                total += f->GetSize();
            } else {
                // A file partly outside the span counts in proportion to the overlap. With a span
                // of 1000 to 1500, a file from 900 to 1099 holding 1000 bytes has 100 of its 200
                // seconds inside and adds 500. The total is therefore an estimate.
                const double part = static_cast<double>(std::min(e, end)) - std::max(b, begin) + 1;
                const double len = static_cast<double>(e) - b + 1;
                total += static_cast<uint64_t>(f->GetSize() * part / len + 0.5);
            }
        }
        m_ullTotal = total;
        if (!FindIndexByTime(begin)) {
            Clear();
            return false;
        }
        if (!CreateSem()) {
            Clear();
            return false;
        }
        if (!StartDownloadFile()) {
            DestroySem();
            Clear();
            return false;
        }
    }
    if (!WaitFirstData())
        return false;
    BeginThread();
    Notify(StateStarted);
    return true;
}

// Picks the file to fetch for time t and sets m_curFile and m_iCurIndex. Files covering t are
// candidates; if there are none, the next later file is, along with those following it that begin
// no later. False means nothing is left before the end of the span.
bool CStreamDownloader::FindIndexByTime(int32_t t)
{
    std::vector<size_t> candidates;
    for (size_t i = 0; i < m_files.size(); ++i) {
        const CPlaybackFile* f = m_files[i];
        // The end is exclusive, so searching from the end time of a finished file, say 2000, does
        // not pick that file again.
        if (f->GetBegTime() <= t && t < f->GetEndTime()) {
            candidates.push_back(i);
            continue;
        }
        if (f->GetBegTime() > t) {
            if (!candidates.empty())
                break;
            candidates.push_back(i);
            for (size_t j = i + 1; j < m_files.size() && m_files[j]->GetBegTime() <= m_files[j - 1]->GetBegTime();
                 ++j)
                candidates.push_back(j);
            break;
        }
    }
    if (candidates.empty())
        return false;
    // The first candidate of the preferred kind wins; if neither source matches the preference,
    // the last candidate is used.
    size_t pick = candidates.back();
    for (size_t i : candidates) {
        const bool nvr = m_files[i]->GetFileType() == CPlaybackFile::TYPE_NVR_CONTINUOUS;
        if (nvr == m_bNVRFirst) {
            pick = i;
            break;
        }
    }
    CPlaybackFile* f = m_files[pick];
    m_iCurIndex = static_cast<int32_t>(pick);
    // The next recording lies entirely after the span, so there is nothing more to fetch.
    if (f->GetBegTime() >= m_iSpanEnd)
        return false;
    if (f->GetBegTime() >= t && f->GetEndTime() <= m_iSpanEnd) {
        m_curFile = std::shared_ptr<CPlaybackFile>(f, [](CPlaybackFile*) {});
    } else {
        // A time before the file (a gap) starts the copy at the file.
        const int32_t from = std::max(t, f->GetBegTime());
        // Cuts the file to the part still needed. With t 3500, a span end of 5000 and a file from
        // 4000 to 6000, the copy runs from 4000 to 5000; -1 is passed when the file ends within
        // the span. Unlike the borrowed files, this copy is owned by m_curFile.
        m_curFile.reset(f->Duplicate(from, m_iSpanEnd < f->GetEndTime() ? m_iSpanEnd : -1));
    }
    return true;
}

// Needs m_curFile and m_iCurIndex set and m_mutex held by the caller. It settles the login, then
// the local file, new or continued, and then starts the stream into it.
bool CStreamDownloader::StartDownloadFile()
{
    const int kind = m_curFile->GetFileType();
    const int32_t login = m_pParam->GetUserID(kind);
    const int32_t channel = m_pParam->GetChannelNo(kind);
    if (login == -1)
        return Fail(kind == CPlaybackFile::TYPE_NVR_CONTINUOUS ? 49 : 48);
    bool pcNvr = false;
    NVRParamEx nvr;
    // The address of the encoding device is known only to the extended parameters; without them
    // the recording is requested like any other.
    if (auto* f = dynamic_cast<CNVRContinuousFile*>(m_curFile.get())) {
        auto* ex = dynamic_cast<CStreamDownloaderParamEx*>(m_pParam);
        if (f->IsPcNvr() && ex) {
            pcNvr = true;
            nvr.uiPort = static_cast<uint32_t>(ex->m_iDevicePort);
            nvr.strAddress = ex->m_strDeviceAddress;
            nvr.strIdentifier = ex->m_strDeviceIdentifier;
        }
    }

    // Looked up anew for each file by its position in the list. A download by time clears both
    // resume lists, so it does not continue old clips.
    m_iResumeKey = -1;
    const auto at = std::find(m_resumeIndexes.begin(), m_resumeIndexes.end(),
                              static_cast<uint32_t>(m_iCurIndex.load()));
    if (at != m_resumeIndexes.end())
        m_iResumeKey = static_cast<int32_t>(m_resumeKeys[static_cast<size_t>(at - m_resumeIndexes.begin())]);
    tagClipFileData rec;
    // A key whose clip record is gone falls back to a fresh download.
    if (m_iResumeKey != -1 && !CFileMgr::Instance()->FindClipFileByLSH(rec, static_cast<unsigned int>(m_iResumeKey)))
        m_iResumeKey = -1;
    if (m_iResumeKey != -1) {
        m_strFilePath = rec.FilePath;
        const size_t slash = m_strFilePath.find_last_of("\\/");
        m_strFileName = slash == std::string::npos ? m_strFilePath : m_strFilePath.substr(slash + 1);
        CPlaybackLocal local;
        if (local.StartPlay(m_strFilePath, nullptr)) {
            // The end time of the local file tells how far the earlier download got, and the
            // source is asked only for what follows. Duplicate runs before reset lets go of the
            // old file.
            m_curFile.reset(m_curFile->Duplicate(local.m_iEndTime, -1));
            local.StopPlay();
            KIVO_FILE file = Kivo_OpenFile(m_strFilePath.c_str(), 1, 4096);
            if (file != KIVO_INVALID_FILE) {
                KIVO_FILE_INFO info{};
                if (Kivo_FileStat(file, &info) == 0)
                    m_ullDownloaded = static_cast<uint64_t>(info.size);
                Kivo_CloseFile(file);
            }
        }
        // The failure paths delete only files created here, so a partly downloaded clip survives a
        // failed attempt to continue it.
        m_bCreatedFile = false;
    } else {
        // Group and camera names come from the database: no path parts.
        m_strFileName = SafeFileNamePart(m_pParam->m_strGroupName) + "_" +
                        SafeFileNamePart(m_pParam->m_strCameraName) + "_" +
                        std::to_string(static_cast<unsigned long>(std::clock()));
        const std::string date = DateText(m_curFile->GetBegTime());
        std::string folder;
        if (CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg())
            folder = cfg->GetVideoFile();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        // Files are grouped by the day the recording begins, not the day of the download, for
        // example "20240305/".
        folder += date.substr(0, 8) + "/";
        MakeFullPathDir(folder.c_str());
        m_strFilePath = folder + m_strFileName;
        // The time of the download itself, kept for the clip record made when the file is closed.
        m_iStartTime = static_cast<int32_t>(std::time(nullptr));
        m_bCreatedFile = true;
    }
    // Opened before the stream starts, since blocks may arrive at once. Passing true for a new
    // file is fine too: it is created, and being empty it is written without a search.
    if (!m_storage.StartStorage(m_strFilePath, true)) {
        SetLastErrorCode(m_storage.GetLastErrorCode());
        return false;
    }
    const bool ok = pcNvr ? m_stream.StartByTime(m_curFile, login, m_pParam->GetChannelNo(1), nvr)
                          : m_stream.StartByTime(m_curFile, login, channel);
    // Undoes the opened storage. The stream's error code is taken over first, so the caller sees
    // why the start failed.
    if (!ok) {
        SetLastErrorCode(m_stream.GetLastErrorCode());
        try {
            m_storage.StopStorage(std::string());
        } catch (const CStorageException&) {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamDownloader::StartDownloadFile]closing %s failed",
                        m_strFilePath.c_str());
        }
        if (m_bCreatedFile)
            Kivo_DeleteFile(m_strFilePath.c_str());
        return false;
    }
    return true;
}

// Runs on the library's thread without taking m_mutex. The downloaded count grows by what
// InputData reports as written, so packets dropped while continuing a file do not count.
// Exceptions are caught here, as they must not pass into the library that made the call.
void CStreamDownloader::DownloadStream(int /*handle*/, uint32_t type, uint8_t* buffer, uint32_t length, void* user)
{
    auto* self = static_cast<CStreamDownloader*>(user);
    if (!self || (type != 1 && type != 2))
        return;
    try {
        // A continued file already holds its header; fed to the search for
        // the file's last packet it would throw that search off the packets.
        if (type == 2 || !self->m_storage.IsContinuing())
            self->m_ullDownloaded += self->m_storage.InputData(buffer, length);
    }
    catch (const std::exception& e)
    {
        // The storage stream logged the failure; the block is lost.
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CStreamDownloader::DownloadStream]Block of %u bytes lost: %s", length,
                    e.what());
    }
    // The header is the sign that the source has answered, and it wakes WaitFirstData even if
    // writing it failed.
    if (type == 1) {
        std::lock_guard<Kivo_Mutex> lock(self->m_semMutex);
        if (self->m_bSemValid)
            Kivo_SemPost(&self->m_sem);
    }
}

// Closes the current file and makes m_struClip describe it; the caller holds m_mutex. The stream
// stops first, so the file is not closed while it is still being fed. False means no clip record
// was added or updated.
bool CStreamDownloader::StopDownloadFile()
{
    m_stream.Stop();
    try {
        m_storage.StopStorage(std::string());
    } catch (const CStorageException&) {
        return Fail(15);
    }
    // A continued clip already has its final name and record, so only the size is updated, and the
    // record is read back for the notifications.
    if (m_iResumeKey != -1) {
        m_strFinalPath = m_strFilePath;
        CClipFileDataProcess::UpdateFileSize(m_ullDownloaded.load(), static_cast<unsigned int>(m_iResumeKey));
        CClipFileDataProcess::SelectByLSH(m_struClip, static_cast<unsigned int>(m_iResumeKey));
        return true;
    }
    CPlaybackLocal local;
    // The file is opened for playback to learn which times it really holds; these go into its
    // final name.
    if (!local.StartPlay(m_strFilePath, nullptr)) {
        // What was fetched stays on disk under its working name.
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamDownloader::StopDownloadFile]打开下载的文件失败：%s",
                    m_strFilePath.c_str());
        local.StopPlay();
        return Fail(15);
    }
    // A working name "G_Cam_123" becomes "G_Cam_20240305140000_20240305150000_123.mp4", with a
    // picture of the same name ending in ".jpg".
    const std::string span = "_" + DateText(local.m_iStartTime) + "_" + DateText(local.m_iEndTime);
    const std::string written = m_strFilePath;
    std::string name = InsertBeforeLastUnderscore(m_strFileName, span);
    std::string path = InsertBeforeLastUnderscore(m_strFilePath, span);
    const std::string cover = path + ".jpg";
    // A missing cover does not fail the download; the record is still added with the picture's
    // name.
    if (!local.Snapshot(cover))
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamDownloader::StopDownloadFile]抓图失败：%s", cover.c_str());
    local.StopPlay();
    const std::string picture = name + ".jpg";
    name += ".mp4";
    path += ".mp4";
    // Removes a leftover of the same name. The result is ignored because usually there is none,
    // and the rename shows whether the way is clear.
    Kivo_DeleteFile(path.c_str());
    if (Kivo_RenameFile(written.c_str(), path.c_str()) != 0) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamDownloader::StopDownloadFile]failed to rename %s, kept",
                    written.c_str());
        return Fail(15);
    }
    m_strFinalPath = path;
    // Added only after the rename, so a record never points to a name the file did not get. The
    // size is read from the disk, not taken from the download counter.
    m_struClip = CFileMgr::Instance()->AddClipFile(
        m_pParam->m_uChannelLSH, m_pParam->m_uStreamLSH, tagClipFileData::DownloadFile, m_iStartTime, name, picture,
        path, m_curFile->GetStreamBegTime(), m_curFile->GetStreamEndTime(), SizeOf(path));
    return true;
}

// Undoes a start whose header never came: the file made for it is deleted, no clip is recorded and
// observers hear nothing, since the caller gets the failure as a result.
void CStreamDownloader::StopExceptionWithoutNotify()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_stream.Stop();
    try {
        m_storage.StopStorage(std::string());
    } catch (const CStorageException&) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamDownloader::StopExceptionWithoutNotify]closing %s failed",
                    m_strFilePath.c_str());
    }
    if (m_bCreatedFile)
        Kivo_DeleteFile(m_strFilePath.c_str());
    m_iLastIndex = m_iCurIndex.load();
    Clear();
}

void CStreamDownloader::StopDownload(bool exception)
{
    // Before taking m_mutex, because Run needs that lock to finish its pass. If the thread has
    // already ended the download itself, the index is -1 and no second notification follows.
    EndThread();
    if (m_iCurIndex.load() == -1)
        return;
    bool ok;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        ok = StopDownloadFile();
        m_iLastIndex = m_iCurIndex.load();
        Clear();
    }
    if (!exception) {
        Notify(StateStopped);
        return;
    }
    CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamDownloader::StopDownload] StatePlayException after bException = true");
    // Carries the key of the clip that could still be saved, or all ones when closing failed.
    Notify(StateFailed, ok ? m_struClip.LSH : 0xFFFFFFFFu);
}

// Further downloads are refused until SetParams is called again.
void CStreamDownloader::Disable()
{
    StopDownload(true);
    m_bEnabled = false;
}

bool CStreamDownloader::SetDownloadSpeed(uint32_t kbps)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_stream.SetStreamSpeed(kbps);
}

// Works on atomic counters without the lock. 100 is kept for an exact match: 999 of 1000 bytes
// rounds to 100 but is reported as 99. An unknown total gives 0.
int CStreamDownloader::GetTotalDownloadPos() const
{
    const uint64_t done = m_ullDownloaded.load();
    const uint64_t total = m_ullTotal.load();
    if (total == 0)
        return 0;
    if (done == total)
        return 100;
    const int pos = static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total) + 0.5);
    return pos >= 100 ? 99 : pos;
}

int CStreamDownloader::GetCurDownloadPos()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // No current file reads as finished, while a file of unknown size reads as 0, which also
    // avoids dividing by zero.
    if (m_iCurIndex.load() == -1 || !m_curFile)
        return 100;
    if (m_curFile->GetSize() == 0)
        return 0;
    return static_cast<int>(static_cast<double>(m_storage.GetWrittenBytes()) / m_curFile->GetSize() * 100.0);
}

// One pass of the watch loop; the result tells whether to go on. Position 100 closes the file and
// moves on, 200 is a failed query, and other values mean the stream is still running.
bool CStreamDownloader::Run()
{
    m_mutex.Lock();
    const int pos = m_stream.GetStreamPos();
    if (pos == 100) {
        // Both helpers are entered and left with m_mutex held, though they release it in between
        // to notify.
        const bool more = m_bByTime ? DownloadByTimeInThread() : DownloadInThread();
        m_mutex.Unlock();
        return more;
    }
    // Asked a second time, so a 200 seen only in the first query does not end the download. If the
    // stream reaches 100 just now, the next pass handles it.
    if (m_stream.GetStreamPos() != 200) {
        m_mutex.Unlock();
        // Sleeps without the lock, so that stopping and position queries do not wait for it.
        Kivo_Sleep(WatchIntervalMs);
        return true;
    }
    // Read before the stream is stopped, so the log can still name it.
    const int handle = m_stream.GetHandle();
    const bool ok = StopDownloadFile();
    m_iLastIndex = m_iCurIndex.load();
    Clear();
    m_mutex.Unlock();
    CORVANE_LOG(LOG_LEVEL_ERR,
                "[qz][CStreamDownloader::Run] StatePlayException after m_stream.GetStreamPos() == 200. StreamHandle = "
                "[%d]",
                handle);
    Notify(StateFailed, ok ? m_struClip.LSH : 0xFFFFFFFFu);
    return false;
}

bool CStreamDownloader::DownloadInThread()
{
    const bool ok = StopDownloadFile();
    if (ok) {
        m_iLastIndex = m_iCurIndex.load();
        // Released so that an observer may call methods that take this lock; m_iLastIndex already
        // names the finished file.
        m_mutex.Unlock();
        Notify(StateFileFinished);
        m_mutex.Lock();
    }
    const int32_t next = m_iCurIndex.load() + 1;
    // If the index became -1 while the lock was released, next is 0 and no further file is
    // started.
    if (next > 0 && static_cast<size_t>(next) < m_files.size()) {
        m_iCurIndex = next;
        m_curFile = std::shared_ptr<CPlaybackFile>(m_files[static_cast<size_t>(next)], [](CPlaybackFile*) {});
        if (StartDownloadFile()) {
            m_mutex.Unlock();
            Notify(StateFileStarted);
            m_mutex.Lock();
            return true;
        }
        Clear();
        m_mutex.Unlock();
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CStreamDownloader::DownloadInThread] StatePlayException after failed to StartDownloadFile");
        Notify(StateFailed, 0xFFFFFFFFu);
        m_mutex.Lock();
        return false;
    }
    Clear();
    m_mutex.Unlock();
    if (ok) {
        // Sizes in the list need not match the bytes written, so the count is set to the total to
        // make the overall position read 100.
        m_ullDownloaded = m_ullTotal.load();
        Notify(StateFinished);
    } else {
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CStreamDownloader::DownloadInThread] StatePlayException after failed to StopDownloadFile");
        Notify(StateFailed, 0xFFFFFFFFu);
    }
    m_mutex.Lock();
    return false;
}

// Goes on by time instead of by list position, since the next file may come from the other source.
// A file that fails to close only loses its StateFileFinished; the span continues after it.
bool CStreamDownloader::DownloadByTimeInThread()
{
    if (StopDownloadFile()) {
        m_iLastIndex = m_iCurIndex.load();
        m_mutex.Unlock();
        Notify(StateFileFinished);
        m_mutex.Lock();
    }
    // A copy cut to the span ends at m_iSpanEnd, which finishes the download. With a span end of
    // 5000 and a file ending at 4000, the search resumes at 4000.
    const int32_t t = m_curFile ? m_curFile->GetEndTime() : m_iSpanEnd;
    if (t < m_iSpanEnd && FindIndexByTime(t)) {
        if (StartDownloadFile())
            return true;
        Clear();
        m_mutex.Unlock();
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamDownloader::DownloadByTimeInThread] StatePlayException after failed "
                                   "to StartDownloadFile");
        Notify(StateFailed, 0xFFFFFFFFu);
        m_mutex.Lock();
        return false;
    }
    // Also reached when only a gap remains before the end of the span; that counts as finished,
    // not failed.
    Clear();
    m_ullDownloaded = m_ullTotal.load();
    m_mutex.Unlock();
    Notify(StateFinished);
    m_mutex.Lock();
    return false;
}

bool CStreamDownloader::InitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CStreamDownloader::InitInstance]开始线程");
    return true;
}

void CStreamDownloader::ExitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CStreamDownloader::ExitInstance]结束线程");
}

} // namespace Corvane
