/*
 * Drives one player port: the constructor obtains it, StartPlay opens a file on it and hooks the
 * callbacks, the controls act while m_bPlaying is set, and StopPlay closes the file before the
 * destructor frees the port. Successful controls tell the observers what changed. A snapshot spans
 * two threads: Snapshot files a request and waits, and DisplayCBFun writes the next frame shown
 * and wakes it. Sound goes through the shared CSoundControler, whose state comes back through
 * Update.
 */
#include "module/Playback/PlaybackLocal.h"

#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Playback/PlayStream.h"
#include "module/Public/SoundControler.h"
#include "module/Public/Utility.h"

#include <cstring>
#include <map>

namespace Corvane {
namespace {

// Player port -> object; held while a callback uses its object.
std::mutex g_storageMutex;
// The display callback receives a port but no user pointer, so this map is how it finds its
// object.
std::map<int, CPlaybackLocal*> g_storage;

// Unpacks a local time from one word: six bits of year since 2000, then four of month, five of
// day, five of hour, six of minute and six of second. A year field of 24 gives tm_year 124, which
// is 2024. All bits set means no time and gives -1.
time_t FromPacked(uint32_t v)
{
    if (v == 0xFFFFFFFFu)
        return -1;
    std::tm tm{};
    tm.tm_year = static_cast<int>(v >> 26) + 100;
    tm.tm_mon = static_cast<int>((v >> 22) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>((v >> 17) & 0x1F);
    tm.tm_hour = static_cast<int>((v >> 12) & 0x1F);
    tm.tm_min = static_cast<int>((v >> 6) & 0x3F);
    tm.tm_sec = static_cast<int>(v & 0x3F);
    // Lets mktime work out whether daylight saving applies; 0 would shift summer times by an hour.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string Format(time_t t, const char* format, const char* before1970)
{
    if (t < 0)
        return before1970;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

} // namespace

// Without a port the object still exists, but m_nPort stays -1 and StartPlay refuses.
CPlaybackLocal::CPlaybackLocal()
{
    if (!Lumora_GetPort(&m_nPort))
        m_nPort = -1;
    if (m_nPort != -1) {
        std::lock_guard<std::mutex> lock(g_storageMutex);
        g_storage[m_nPort] = this;
    }
}

CPlaybackLocal::~CPlaybackLocal()
{
    StopPlay();
    if (m_nPort != -1) {
        {
            // Waits for a display callback that is using this object; once the entry is gone,
            // later callbacks find nothing and return. The port is freed after that.
            std::lock_guard<std::mutex> lock(g_storageMutex);
            g_storage.erase(m_nPort);
        }
        Lumora_FreePort(m_nPort);
        m_nPort = -1;
    }
}

bool CPlaybackLocal::Fail(uint32_t sub, uint32_t code)
{
    SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, sub, code);
    return false;
}

bool CPlaybackLocal::StartPlay(const std::string& strPath, void* hWnd)
{
    if (m_nPort == -1)
        return Fail(CErrorMgr::SUB_SELF, 0);
    StopPlay();
    if (strPath.empty())
        return Fail(CErrorMgr::SUB_SELF, 0);
    uint32_t start = 0, end = 0, span = 0;
    if (!Lumora_OpenFile(m_nPort, strPath.c_str()))
        return PlayerFail();
    if (!Lumora_SetFileEndCallback(m_nPort, &CPlaybackLocal::PlayEndCallBack, this) ||
        !Lumora_GetFileTimeEx(m_nPort, &start, &end, &span)) {
        // The error is recorded before the file is closed, since closing may replace the player's
        // last error.
        PlayerFail();
        Lumora_CloseFile(m_nPort);
        return false;
    }
    m_iStartTime = static_cast<int32_t>(FromPacked(start));
    m_iEndTime = static_cast<int32_t>(FromPacked(end));
    if (!Lumora_Play(m_nPort, hWnd)) {
        PlayerFail();
        Lumora_CloseFile(m_nPort);
        return false;
    }
    Lumora_SetDisplayCallBack(m_nPort, &CPlaybackLocal::DisplayCBFun);
    m_hWnd = hWnd;
    m_strPath = strPath;
    m_bPlaying = true;
    NotifyObservers(StatePlayStarted);
    return true;
}

// A call while nothing plays returns early and notifies nobody, so StartPlay and the destructor
// can call it freely. Observers are told after the lock is released.
void CPlaybackLocal::StopPlay()
{
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        if (!m_bPlaying)
            return;
        if (m_bSound)
            CSingleton<CSoundControler>::Instance()->CloseSound(this);
        Lumora_SetDisplayCallBack(m_nPort, nullptr);
        Lumora_Stop(m_nPort);
        Lumora_CloseFile(m_nPort);
        m_iSpeed = 0;
        m_uiThrowB = 0;
        m_bFrame = m_bPlaying = m_bPaused = false;
        m_hWnd = nullptr;
    }
    NotifyObservers(StatePlayStopped);
}

// Asking for the state already held succeeds without touching the player or the observers.
bool CPlaybackLocal::Pause(bool bPause)
{
    if (!m_bPlaying)
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (bPause == m_bPaused)
        return true;
    const bool ok = Lumora_Pause(m_nPort, bPause ? 1 : 0) != 0;
    m_bPaused = bPause;
    if (!ok)
        return PlayerFail();
    NotifyObservers(bPause ? StatePaused : StateResumed);
    return true;
}

bool CPlaybackLocal::Frame()
{
    if (!m_bPlaying)
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (!Lumora_OneByOne(m_nPort))
        return PlayerFail();
    // Stepping is its own state, apart from pause: m_bFrame stays set until Normal or StopPlay
    // clears it, and Pause(false) does nothing meanwhile.
    m_bPaused = false;
    m_bFrame = true;
    NotifyObservers(StateFrameStep);
    return true;
}

// Raises the level, which runs from -3 to 3. Reaching 1 drops B-frames at setting 1 and reaching 3
// at setting 2, unless ThrowBFrame has asked for as much: with a caller's 1, level 1 changes
// nothing but level 3 still goes to 2.
bool CPlaybackLocal::Fast()
{
    if (!m_bPlaying || m_iSpeed >= 3)
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (!Lumora_Fast(m_nPort))
        return PlayerFail();
    ++m_iSpeed;
    if (m_iSpeed == 1 && m_uiThrowB == 0)
        Lumora_ThrowBFrameNum(m_nPort, 1);
    else if (m_iSpeed == 3 && m_uiThrowB < 2)
        Lumora_ThrowBFrameNum(m_nPort, 2);
    NotifyObservers(StateFaster);
    return true;
}

bool CPlaybackLocal::Slow()
{
    if (!m_bPlaying || m_iSpeed <= -3)
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (!Lumora_Slow(m_nPort))
        return PlayerFail();
    // Mirrors Fast on the way down: leaving level 3 goes back to setting 1, and returning from 1
    // to 0 stops the dropping, again yielding to a caller's own count.
    --m_iSpeed;
    if (m_iSpeed == 0 && m_uiThrowB == 0)
        Lumora_ThrowBFrameNum(m_nPort, 0);
    else if (m_iSpeed == 2 && m_uiThrowB < 2)
        Lumora_ThrowBFrameNum(m_nPort, 1);
    NotifyObservers(StateSlower);
    return true;
}

bool CPlaybackLocal::Normal()
{
    if (!m_bPlaying)
        return Fail(CErrorMgr::SUB_SELF, 0);
    Pause(false);
    // Walks back one level at a time, so observers hear of each step; a refused step returns false
    // and ends the loop. From level 2, Slow runs twice.
    while (m_iSpeed > 0 && Slow()) {
    }
    while (m_iSpeed < 0 && Fast()) {
    }
    m_bFrame = false;
    if (!Lumora_Play(m_nPort, m_hWnd))
        return PlayerFail();
    NotifyObservers(StateNormal);
    return true;
}

bool CPlaybackLocal::SetPlayPos(int iPercent)
{
    if (!m_bPlaying || !Lumora_SetPlayPos(m_nPort, static_cast<float>(iPercent) / 100.0f))
        return false;
    // A halted player would go on showing the old picture, so one frame is stepped to display the
    // new position.
    if (m_bPaused || m_bFrame)
        Lumora_OneByOne(m_nPort);
    return true;
}

int CPlaybackLocal::GetPlayPos()
{
    // The fraction is cut, not rounded: 0.999 reports 99.
    return m_bPlaying ? static_cast<int>(Lumora_GetPlayPos(m_nPort) * 100.0f) : 0;
}

uint32_t CPlaybackLocal::GetPlayedTime() { return m_bPlaying ? Lumora_GetPlayedTime(m_nPort) : 0; }

bool CPlaybackLocal::OpenSound()
{
    if (!m_bPlaying)
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (m_bSound)
        return true;
    CSoundControler* sound = CSingleton<CSoundControler>::Instance();
    if (!sound->OpenSound(m_nPort, this))
        return Fail(CErrorMgr::SUB_PLAYER, static_cast<uint32_t>(sound->GetLastErrorNumber()));
    m_bSound = true;
    NotifyObservers(StateSoundOpened);
    return true;
}

void CPlaybackLocal::CloseSound()
{
    // m_bSound stays set here; Update clears it once the controller reports the sound closed.
    if (m_bPlaying && m_bSound)
        CSingleton<CSoundControler>::Instance()->CloseSound(this);
}

bool CPlaybackLocal::SetVolume(uint16_t wVolume)
{
    if (!m_bPlaying || !m_bSound)
        return Fail(CErrorMgr::SUB_SELF, 0);
    CSingleton<CSoundControler>::Instance()->SetVolume(wVolume, this);
    NotifyObservers(StateVolumeSet);
    return true;
}

uint16_t CPlaybackLocal::GetVolume() { return CSingleton<CSoundControler>::Instance()->GetVolume(); }

void CPlaybackLocal::Update()
{
    // Checking m_bSound as well means an object without sound ignores the change, and a repeated
    // notice is reported once.
    if (CSingleton<CSoundControler>::Instance()->GetState() == CObservableSoundControler::StateSoundClosed && m_bSound) {
        m_bSound = false;
        NotifyObservers(StateSoundTaken);
    }
}

time_t CPlaybackLocal::GetOSDTime() { return m_bPlaying ? FromPacked(Lumora_GetSpecialData(m_nPort)) : -1; }

bool CPlaybackLocal::ThrowBFrame(uint32_t uiCount)
{
    if (!Lumora_ThrowBFrameNum(m_nPort, uiCount))
        return PlayerFail();
    // Remembered after the player accepts it, because Fast and Slow compare against it; StopPlay
    // resets it to 0.
    m_uiThrowB = uiCount;
    return true;
}

bool CPlaybackLocal::RegisterDrawFun(LUMORA_DRAW_CB pCallback, void* pUser)
{
    return Lumora_RegisterDrawFun(m_nPort, pCallback, pUser) != 0;
}

bool CPlaybackLocal::SetDisplayRegion(float x1, float y1, float x2, float y2)
{
    // Corners are fractions of the picture. An empty or reversed region, or one with a NaN, passes
    // a null rectangle instead.
    if (!(x1 < x2) || !(y1 < y2))
        return Lumora_SetDisplayRegion(m_nPort, 0, nullptr, nullptr, 1) ? true : PlayerFail();
    int32_t w = 0, h = 0;
    if (!Lumora_GetPictureSize(m_nPort, &w, &h))
        return PlayerFail();
    LUMORA_RECT r;
    // Adding 0.5 rounds to the nearest pixel: 0.2 of 704 is 140.8 and becomes 141.
    r.left = static_cast<int32_t>(x1 * w + 0.5f);
    r.top = static_cast<int32_t>(y1 * h + 0.5f);
    r.right = static_cast<int32_t>(x2 * w + 0.5f);
    r.bottom = static_cast<int32_t>(y2 * h + 0.5f);
    return Lumora_SetDisplayRegion(m_nPort, 0, &r, nullptr, 1) ? true : PlayerFail();
}

bool CPlaybackLocal::Snapshot(const std::string& strPath)
{
    // The picture is taken from a frame passing through the display callback, so playback has to
    // be running.
    if (!m_bPlaying || m_bPaused || m_bFrame)
        return Fail(CErrorMgr::SUB_SELF, 12);
    const uint32_t packed = Lumora_GetSpecialData(m_nPort);
    const time_t shown = FromPacked(packed);
    const std::string osd = packed == 0xFFFFFFFFu ? "" : Format(shown, "%Y%m%d%H%M%S", "00000000000000");
    std::string path = strPath;
    if (path.empty()) {
        // Keeps the bare name: /rec/cam1.mp4 becomes cam1.
        std::string base = m_strPath.substr(m_strPath.find_last_of("/\\") == std::string::npos
                                                ? 0
                                                : m_strPath.find_last_of("/\\") + 1);
        const size_t dot = base.rfind('.');
        if (dot != std::string::npos)
            base.erase(dot);
        std::string folder;
        if (CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg())
            folder = cfg->GetCaptureFile();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        const std::string dir = folder + Format(std::time(nullptr), "%Y%m%d", "00000000") + "/";
        MakeFullPathDir(dir.c_str());
        path = UniquePath(dir + SafeFileNamePart(base) + "_" + osd + "_" +
                          std::to_string(static_cast<long>(std::clock())) + ".jpg");
    }
    // The semaphore must exist before the request is flagged, since the callback may post it at
    // once.
    if (Kivo_SemCreate(&m_snapSem, 0) != 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_snapMutex);
        m_strSnapshotPath = path;
        m_bSnapOk = false;
        m_bSnapPending = true;
    }
    // The wait's own result is not needed: m_bSnapOk, read under the lock below, tells whether a
    // picture was written, even one finished just as the wait ran out.
    Kivo_SemTimedWait(&m_snapSem, 1000);
    bool ok = false;
    {
        // Cleared under the lock the callback posts under.
        std::lock_guard<std::mutex> lock(m_snapMutex);
        m_bSnapPending = false;
        ok = m_bSnapOk;
    }
    Kivo_SemDestroy(&m_snapSem);
    if (!ok)
        PlayerFail();
    return ok;
}

void CPlaybackLocal::PlayEndCallBack(int, void* pUser)
{
    // Runs on the player's thread, so observers get this notice there.
    static_cast<CPlaybackLocal*>(pUser)->NotifyObservers(StateFileEnd);
}

void CPlaybackLocal::DisplayCBFun(int nPort, char* pBuf, int nSize, int nWidth, int nHeight, int, int nType, int)
{
    // Held through the JPEG conversion, which keeps the destructor from finishing meanwhile. The
    // order is storage lock, then snapshot lock; Snapshot takes just the second and releases it
    // before waiting.
    std::lock_guard<std::mutex> storage(g_storageMutex);
    auto it = g_storage.find(nPort);
    if (it == g_storage.end())
        return;
    CPlaybackLocal* s = it->second;
    std::lock_guard<std::mutex> lock(s->m_snapMutex);
    if (!s->m_bSnapPending)
        return;
    s->m_bSnapOk = Lumora_ConvertToJpegFile(pBuf, nSize, nWidth, nHeight, nType, s->m_strSnapshotPath.c_str()) != 0;
    // Cleared so that one request writes one picture.
    s->m_bSnapPending = false;
    Kivo_SemPost(&s->m_snapSem);
}

} // namespace Corvane
