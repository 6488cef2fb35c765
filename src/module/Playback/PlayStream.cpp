/*
 * Drives one player port from Play to Stop and keeps the state around it. Play sets m_bOpen last,
 * and the pause, speed and sound calls refuse to run without it. InputStreamData gives each block
 * to the player first, then to the history ring and the clip code, both under m_clipMutex. A
 * snapshot crosses threads: the caller raises a request and waits on a semaphore, while the
 * display callback finds the object through the port map, writes the JPEG and posts. Failures are
 * recorded through Fail as a sub code plus an error code.
 */
#include "module/Playback/PlayStream.h"

#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"
#include "module/Public/SoundControler.h"
#include "module/Public/Utility.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

namespace Corvane {
namespace {

// Player port -> object. Held while a display callback uses its object, so
// that the destructor (which removes the entry) waits for it.
std::mutex g_storageMutex;
std::map<int, CPlayStream*> g_storage;

// Formats a local time; a negative time, such as the -1 of GetOSDTime, gives the caller's
// placeholder. The longest format used here yields 14 characters, well within buf.
std::string TimeText(time_t t, const char* format, const char* unknown)
{
    if (t < 0)
        return unknown;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

bool Exists(const std::string& path)
{
    // lstat looks at a link itself, so a dangling link also counts as a taken name.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

// Names from devices and operators inside file names: no folder changes,
// no ".." and no control characters.
std::string SafeFileNamePart(const std::string& text)
{
    std::string out;
    // The unsigned type matters: bytes of 0x80 and above, as in UTF-8 names, would be negative as
    // signed char and fall under the < 0x20 test.
    for (unsigned char c : text)
        out += (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) ? '_' : static_cast<char>(c);
    // Each pass removes two dots, so the loop ends; "..." becomes "__.", and a single dot stays.
    for (size_t at = out.find(".."); at != std::string::npos; at = out.find(".."))
        out.replace(at, 2, "__");
    return out;
}

// path, or path with "(n)" before the extension when the file exists.
std::string UniquePath(const std::string& path)
{
    if (!Exists(path))
        return path;
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot only starts an extension after the last slash: "/a.b/c" has none and becomes
    // "/a.b/c(1)", while "/a/c.jpg" becomes "/a/c(1).jpg".
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExt ? path.substr(0, dot) : path;
    const std::string ext = hasExt ? path.substr(dot) : std::string();
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = stem + "(" + std::to_string(n) + ")" + ext;
        if (!Exists(candidate))
            return candidate;
    }
    return path;
}

CPlayStream::CPlayStream()
{
    // Without a port the object still exists, but it is not entered in the map and Play refuses to
    // run.
    if (!Lumora_GetPort(&m_nPort))
        m_nPort = -1;
    if (m_nPort != -1) {
        std::lock_guard<std::mutex> lock(g_storageMutex);
        g_storage[m_nPort] = this;
    }
}

CPlayStream::~CPlayStream()
{
    Stop();
    if (m_nPort != -1) {
        {
            std::lock_guard<std::mutex> lock(g_storageMutex);
            // Must come before Lumora_FreePort: once freed, the number may be given to another
            // object, whose map entry this erase would then remove.
            g_storage.erase(m_nPort);
        }
        Lumora_FreePort(m_nPort);
        m_nPort = -1;
    }
}

bool CPlayStream::Fail(uint32_t sub, uint32_t code)
{
    SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, sub, code);
    return false;
}

bool CPlayStream::Play(const uint8_t* pHeader, uint32_t dwLength, void* hWnd, bool bNonBlocking, bool bRealTime)
{
    if (m_nPort == -1)
        return Fail(CErrorMgr::SUB_SELF, 25);
    // Reopening starts from a clean state: speed, pause, stored header and history position are
    // reset when a stream was open.
    Stop();
    if (!Lumora_SetStreamOpenMode(m_nPort, bRealTime ? LUMORA_STREAM_REALTIME : LUMORA_STREAM_FILE) ||
        !Lumora_SetDisplayCallBack(m_nPort, &CPlayStream::DisplayCBFun) ||
        !Lumora_OpenStream(m_nPort, pHeader, dwLength, SourceBufferSize))
        return PlayerFail();
    // Only a live stream depends on this setting; in file mode a failure here is ignored and
    // playback goes on.
    if (!Lumora_SetDisplayBuf(m_nPort, bRealTime ? 5 : 15) && bRealTime) {
        // The error is fetched before the cleanup calls, which could replace the port's last error
        // with their own.
        PlayerFail();
        Lumora_CloseStream(m_nPort);
        return false;
    }
    if (bRealTime) {
        Lumora_SetDisplayMode(m_nPort, 0);
    } else {
        std::lock_guard<Kivo_Mutex> lock(m_clipMutex);
        // Allocated on the first file-mode Play and kept for later ones; Stop only clears its
        // contents.
        if (m_history.empty())
            m_history.assign(HistorySize, 0);
    }
    if (!Lumora_Play(m_nPort, hWnd)) {
        PlayerFail();
        Lumora_Stop(m_nPort);
        Lumora_CloseStream(m_nPort);
        return false;
    }
    // The header is stored only once playback has started, so a failed Play leaves nothing for
    // IsEqualToStreamHead to match.
    if (!bRealTime && pHeader && dwLength >= HeaderSize) {
        std::lock_guard<Kivo_Mutex> lock(m_clipMutex);
        std::memcpy(m_header, pHeader, HeaderSize);
    }
    m_hWnd = hWnd;
    m_bNonBlocking = bNonBlocking;
    m_bRealTime = bRealTime;
    m_bOpen = true;
    return true;
}

void CPlayStream::Stop()
{
    if (!m_bOpen.load())
        return;
    // Both steps need the stream still marked open: CloseSound does nothing once m_bOpen is false.
    StopClips();
    CloseSound();
    // Cleared first: a feeding thread waiting for buffer space gives up.
    m_bOpen = false;
    Lumora_Stop(m_nPort);
    if (!Lumora_CloseStream(m_nPort))
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CPlayStream::Stop]failed to Lumora_CloseStream, error code: %d",
                    static_cast<int>(Lumora_GetLastError(m_nPort)));
    m_bPaused = false;
    m_bFrameStep = false;
    m_iSpeed = 0;
    m_hWnd = nullptr;
    m_uiThrowB = 0;
    std::lock_guard<Kivo_Mutex> lock(m_clipMutex);
    // The zero first byte marks "no header stored" for IsEqualToStreamHead.
    std::memset(m_header, 0, sizeof m_header);
    std::fill(m_history.begin(), m_history.end(), 0);
    m_historyNext = 0;
    m_historyFull = false;
}

int CPlayStream::InputStreamData(const uint8_t* pData, uint32_t dwLength)
{
    if (!m_bOpen.load())
        return 1;
    // A refused block is offered again every 15 ms until the player takes it, the stream is
    // stopped or non-blocking mode is on. The flags are read on each round, so another thread can
    // end the wait.
    while (!Lumora_InputData(m_nPort, pData, dwLength)) {
        if (!m_bOpen.load())
            return 1;
        if (m_bNonBlocking)
            return 2;
        Kivo_Sleep(InputRetryMs);
    }
    // Reached only for a block the player took, so dropped blocks enter neither history nor clips.
    // AppendHistory locks m_clipMutex itself and is therefore called outside the lock below.
    AppendHistory(pData, dwLength);
    {
        std::lock_guard<Kivo_Mutex> lock(m_clipMutex);
        ClipsStream(pData, dwLength);
    }
    return 0;
}

void CPlayStream::AppendHistory(const uint8_t* pData, uint32_t dwLength)
{
    std::lock_guard<Kivo_Mutex> lock(m_clipMutex);
    if (m_history.empty() || !pData || dwLength == 0)
        return;
    // The last HistorySize bytes fed, also of a block larger than that.
    if (dwLength >= HistorySize) {
        // A 3 MiB block skips its first 1 MiB and fills the whole ring, so the oldest byte is
        // again at offset 0.
        std::memcpy(m_history.data(), pData + (dwLength - HistorySize), HistorySize);
        m_historyNext = 0;
        m_historyFull = true;
        return;
    }
    // Splits the block at the ring's end. With m_historyNext at 2097000 and 500 bytes, 152 go to
    // the end, 348 to the start, and the next position is 348.
    const size_t first = std::min<size_t>(dwLength, HistorySize - m_historyNext);
    std::memcpy(m_history.data() + m_historyNext, pData, first);
    std::memcpy(m_history.data(), pData + first, dwLength - first);
    const size_t next = (m_historyNext + dwLength) % HistorySize;
    // Needed to tell a full ring from an empty one: a block ending exactly at the end also sets
    // the position back to 0. Once set, it holds until Stop or a new stream.
    m_historyFull = m_historyFull || m_historyNext + dwLength >= HistorySize;
    m_historyNext = next;
}

std::vector<uint8_t> CPlayStream::GetHistory()
{
    std::lock_guard<Kivo_Mutex> lock(m_clipMutex);
    std::vector<uint8_t> out;
    if (m_history.empty())
        return out;
    // In a full ring the next write position is also the oldest byte, so the part from there to
    // the end comes first, then the part before it.
    if (m_historyFull) {
        out.assign(m_history.begin() + static_cast<std::ptrdiff_t>(m_historyNext), m_history.end());
        out.insert(out.end(), m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(m_historyNext));
    } else {
        out.assign(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(m_historyNext));
    }
    return out;
}

bool CPlayStream::IsEqualToStreamHead(const uint8_t* pHeader)
{
    std::lock_guard<Kivo_Mutex> lock(m_clipMutex);
    // pHeader must give 40 readable bytes.
    return pHeader && m_header[0] != 0 && std::memcmp(pHeader, m_header, HeaderSize) == 0;
}

bool CPlayStream::Pause(bool bPause)
{
    if (!m_bOpen.load())
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (bPause == m_bPaused)
        return true;
    if (!Lumora_Pause(m_nPort, bPause ? 1 : 0))
        return PlayerFail();
    m_bPaused = bPause;
    return true;
}

bool CPlayStream::Fast()
{
    // The level runs from -3 to 3, with 0 as normal speed; a step past either end fails without
    // touching the player.
    if (!m_bOpen.load() || m_iSpeed >= 3)
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (!Lumora_Fast(m_nPort))
        return PlayerFail();
    ++m_iSpeed;
    m_bPaused = false;
    // Automatic dropping never lowers a count the caller set through ThrowBFrame. With m_uiThrowB
    // at 0, level 1 drops 1 and level 3 drops 2. These values are not stored in m_uiThrowB, so it
    // keeps the caller's choice.
    if (m_iSpeed == 3 && m_uiThrowB <= 1)
        Lumora_ThrowBFrameNum(m_nPort, 2);
    else if (m_iSpeed == 1 && m_uiThrowB == 0)
        Lumora_ThrowBFrameNum(m_nPort, 1);
    return true;
}

bool CPlayStream::Slow()
{
    if (!m_bOpen.load() || m_iSpeed <= -3)
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (!Lumora_Slow(m_nPort))
        return PlayerFail();
    --m_iSpeed;
    m_bPaused = false;
    // Mirrors Fast on the way down: leaving level 3 goes back to 1, and reaching level 0 stops
    // dropping, unless the caller's own count is higher.
    if (m_iSpeed == 0 && m_uiThrowB == 0)
        Lumora_ThrowBFrameNum(m_nPort, 0);
    else if (m_iSpeed == 2 && m_uiThrowB <= 1)
        Lumora_ThrowBFrameNum(m_nPort, 1);
    return true;
}

int CPlayStream::SetSpeedTo(int iLevel)
{
    if (iLevel < -3 || iLevel > 3 || !m_bOpen.load())
        return 0;
    // Goes one level at a time so that Fast and Slow apply their B-frame rules. From 1 to -2 takes
    // three Slow steps and returns -3; if a step fails, the levels still to go are returned.
    const int start = m_iSpeed;
    while (m_iSpeed != iLevel) {
        const bool ok = m_iSpeed < iLevel ? Fast() : Slow();
        if (!ok)
            return iLevel - m_iSpeed;
    }
    return iLevel - start;
}

bool CPlayStream::Frame()
{
    if (!m_bOpen.load())
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (!Lumora_OneByOne(m_nPort))
        return PlayerFail();
    m_bPaused = false;
    // Stays set until Normal or Stop; meanwhile Snapshot refuses to run.
    m_bFrameStep = true;
    return true;
}

bool CPlayStream::Normal()
{
    if (!m_bOpen.load())
        return Fail(CErrorMgr::SUB_SELF, 0);
    Pause(false);
    // Steps back to level 0 from either side, which also undoes the automatic B-frame dropping. A
    // failed step ends the loop, so it cannot spin.
    while (m_iSpeed > 0 && Slow()) {
    }
    while (m_iSpeed < 0 && Fast()) {
    }
    m_bFrameStep = false;
    if (!Lumora_Play(m_nPort, m_hWnd))
        return PlayerFail();
    return true;
}

time_t CPlayStream::GetOSDTime()
{
    if (!m_bOpen.load())
        return -1;
    const uint32_t v = Lumora_GetSpecialData(m_nPort);
    if (v == 0xFFFFFFFFu)
        return -1;
    std::tm tm{};
    // The fields are packed from the top: year since 2000, month, day, hour, minute, second.
    // tm_year counts from 1900, hence the 100: a top field of 24 gives 124, the year 2024.
    tm.tm_year = static_cast<int>(v >> 26) + 100;
    tm.tm_mon = static_cast<int>((v >> 22) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>((v >> 17) & 0x1F);
    tm.tm_hour = static_cast<int>((v >> 12) & 0x1F);
    tm.tm_min = static_cast<int>((v >> 6) & 0x3F);
    tm.tm_sec = static_cast<int>(v & 0x3F);
    // Lets mktime work out daylight saving for that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

uint32_t CPlayStream::GetPlayedTime() { return m_bOpen.load() ? Lumora_GetPlayedTime(m_nPort) : 0; }
uint32_t CPlayStream::GetSourceBufferRemain() { return m_bOpen.load() ? Lumora_GetSourceBufferRemain(m_nPort) : 0; }

void CPlayStream::ClearBuf()
{
    if (m_bOpen.load())
        Lumora_ResetSourceBuffer(m_nPort);
}

bool CPlayStream::ThrowBFrame(uint32_t uiCount)
{
    if (!m_bOpen.load())
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (!Lumora_ThrowBFrameNum(m_nPort, uiCount))
        return PlayerFail();
    m_uiThrowB = uiCount;
    return true;
}

bool CPlayStream::SetDisplayBuf(uint32_t uiFrames)
{
    if (!m_bOpen.load())
        return Fail(CErrorMgr::SUB_SELF, 0);
    return Lumora_SetDisplayBuf(m_nPort, uiFrames) ? true : PlayerFail();
}

bool CPlayStream::RegisterDrawFun(LUMORA_DRAW_CB pCallback, void* pUser)
{
    if (!m_bOpen.load())
        return Fail(CErrorMgr::SUB_SELF, 0);
    return Lumora_RegisterDrawFun(m_nPort, pCallback, pUser) ? true : PlayerFail();
}

bool CPlayStream::SetDisplayRegion(float fLeft, float fTop, float fRight, float fBottom)
{
    if (!m_bOpen.load())
        return Fail(CErrorMgr::SUB_SELF, 0);
    // Written as a negated "less than" so that a NaN edge also lands here, along with empty or
    // reversed regions.
    if (!(fLeft < fRight) || !(fTop < fBottom))
        return Lumora_SetDisplayRegion(m_nPort, 0, nullptr, nullptr, 1) ? true : PlayerFail();
    int32_t w = 0, h = 0;
    if (!Lumora_GetPictureSize(m_nPort, &w, &h))
        return PlayerFail();
    LUMORA_RECT r;
    // Edges are fractions of the picture, rounded to the nearest pixel: 0.25 to 0.75 of a width of
    // 1920 gives 480 to 1440.
    r.left = static_cast<int32_t>(fLeft * w + 0.5f);
    r.top = static_cast<int32_t>(fTop * h + 0.5f);
    r.right = static_cast<int32_t>(fRight * w + 0.5f);
    r.bottom = static_cast<int32_t>(fBottom * h + 0.5f);
    return Lumora_SetDisplayRegion(m_nPort, 0, &r, nullptr, 1) ? true : PlayerFail();
}

bool CPlayStream::GetPictureSize(int32_t& iWidth, int32_t& iHeight)
{
    if (!m_bOpen.load()) {
        iWidth = iHeight = 0;
        return Fail(CErrorMgr::SUB_SELF, 0);
    }
    return Lumora_GetPictureSize(m_nPort, &iWidth, &iHeight) ? true : PlayerFail();
}

bool CPlayStream::RenderPrivate(int type, bool on)
{
    return Lumora_RenderPrivateData(m_nPort, type, on ? 1 : 0) ? true : PlayerFail();
}

bool CPlayStream::OpenSound()
{
    if (!m_bOpen.load())
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (m_bSound)
        return true;
    CSoundControler* sound = CSingleton<CSoundControler>::Instance();
    if (!sound->OpenSound(m_nPort, this))
        return Fail(static_cast<uint32_t>(sound->GetLastErrorSource()), static_cast<uint32_t>(sound->GetLastErrorNumber()));
    m_bSound = true;
    NotifyObservers(StateSoundOpened);
    return true;
}

void CPlayStream::CloseSound()
{
    // m_bSound is not cleared here but in Update, once the sound controller reports the closed
    // state.
    if (m_bOpen.load() && m_bSound)
        CSingleton<CSoundControler>::Instance()->CloseSound(this);
}

bool CPlayStream::SetVolume(uint16_t wVolume)
{
    if (!m_bOpen.load() || !m_bSound)
        return Fail(CErrorMgr::SUB_SELF, 0);
    CSingleton<CSoundControler>::Instance()->SetVolume(wVolume, this);
    NotifyObservers(StateVolumeSet);
    return true;
}

uint16_t CPlayStream::GetVolume() { return CSingleton<CSoundControler>::Instance()->GetVolume(); }

void CPlayStream::Update()
{
    CSoundControler* sound = CSingleton<CSoundControler>::Instance();
    // Acts only if this stream held the sound, so observers get one StateSoundLost for each loss.
    if (sound->GetState() == CObservableSoundControler::StateSoundClosed && m_bSound) {
        m_bSound = false;
        NotifyObservers(StateSoundLost);
    }
}

bool CPlayStream::Snapshot(const SnapshotParam& param, const std::string& strPath)
{
    const time_t shown = GetOSDTime();
    // The displayed time is also needed for the file name, so a picture without one is refused.
    if (!m_bOpen.load() || m_bPaused || m_bFrameStep || shown == -1)
        return Fail(CErrorMgr::SUB_SELF, 12);
    std::string path = strPath;
    if (path.empty()) {
        std::string folder;
        if (CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg())
            folder = cfg->GetCaptureFile();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        // One folder per day of the displayed picture, not of the current date.
        const std::string dir = folder + TimeText(shown, "%Y%m%d", "00000000") + "/";
        MakeFullPathDir(dir.c_str());
        const std::string name = SafeFileNamePart(param.strName1) + "_" + SafeFileNamePart(param.strName2) + "_" +
                                 TimeText(shown, "%Y%m%d%H%M%S", "00000000000000") + "_" +
                                 std::to_string(static_cast<long>(std::clock())) + ".jpg";
        path = UniquePath(dir + name);
    }
    // Must exist before the request is raised, since the callback may post at once.
    if (Kivo_SemCreate(&m_snapSem, 0) != 0) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz]CPlayStream::Snapshot系统资源分配失败");
        return Fail(CErrorMgr::SUB_SELF, 12);
    }
    {
        std::lock_guard<std::mutex> lock(m_snapMutex);
        m_strSnapPath = path;
        m_bSnapOk = false;
        m_bSnapRequest = true;
    }
    // If a conversion is still running when the wait ends, the lock below waits for it to finish.
    const bool timedOut = Kivo_SemTimedWait(&m_snapSem, SnapshotWaitMs) != 0;
    bool ok = false;
    {
        // Cleared under the lock the callback posts under, so no post can
        // reach the semaphore once it is destroyed.
        std::lock_guard<std::mutex> lock(m_snapMutex);
        m_bSnapRequest = false;
        ok = m_bSnapOk;
    }
    Kivo_SemDestroy(&m_snapSem);
    // The callback's result decides, not the timeout: a picture finished just after the wait
    // expired still counts as a success.
    if (!ok) {
        if (timedOut) {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz]CPlayStream::Snapshot没有回调函数上来");
            return Fail(CErrorMgr::SUB_SELF, 12);
        }
        return PlayerFail();
    }
    // The size is extra information: if the file cannot be opened or queried, it stays 0 and the
    // snapshot still succeeds.
    uint32_t size = 0;
    KIVO_FILE file = Kivo_OpenFile(path.c_str(), 1, 4096);
    if (file != -1) {
        KIVO_FILE_INFO info{};
        if (Kivo_FileStat(file, &info) == 0)
            size = static_cast<uint32_t>(info.size);
        Kivo_CloseFile(file);
    }
    tagSnapshotFileData rec;
    rec.LSH = static_cast<unsigned int>(-1);
    rec.ChannelLSH = param.uiChannelLSH;
    rec.StreamLSH = param.uiStreamLSH;
    // The time of the snapshot itself, unlike the file name, which carries the displayed time.
    rec.CreateTime = static_cast<int>(std::time(nullptr));
    const size_t slash = path.rfind('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    // snprintf cuts a name or path that is too long and still ends it with NUL.
    std::snprintf(rec.FileName, sizeof rec.FileName, "%s", fileName.c_str());
    std::snprintf(rec.FilePath, sizeof rec.FilePath, "%s", path.c_str());
    rec.FileSize = size;
    m_struLastSnapshot = rec;
    return true;
}

void CPlayStream::DisplayCBFun(int nPort, char* pBuf, int nSize, int nWidth, int nHeight, int, int nType, int)
{
    // The storage lock keeps the object alive while it is used here.
    std::lock_guard<std::mutex> storage(g_storageMutex);
    auto it = g_storage.find(nPort);
    if (it == g_storage.end())
        return;
    CPlayStream* s = it->second;
    std::lock_guard<std::mutex> lock(s->m_snapMutex);
    if (!s->m_bSnapRequest)
        return;
    s->m_bSnapOk = Lumora_ConvertToJpegFile(pBuf, nSize, nWidth, nHeight, nType, s->m_strSnapPath.c_str()) != 0;
    // Clearing the request makes the next frames pass by, so one request gives one picture and one
    // post.
    s->m_bSnapRequest = false;
    Kivo_SemPost(&s->m_snapSem);
}

} // namespace Corvane
