/*
 * Runs a live picture from joining the shared connection to decoding, recording and reporting.
 * StartPreview only joins: the player opens once InputData, on the connection's data thread, gets
 * a stream header or finds a replay left pending by SwitchWindow. Replay opens the player and
 * applies the settings and draw callback kept in the members. The stream, player and recorder
 * notify through Update, which turns their states into preview states for the observers.
 */
#include "module/PreviewEx/Preview.h"

#include "module/InfoMgr/DeviceMgr/ChannelPicture.h"
#include "module/InfoMgr/FileMgr/FileMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"
#include "module/Playback/PlaybackLocal.h"
#include "module/Public/Utility.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace Corvane {
namespace {

// Formats the given time as local time. A negative time yields the substitute, whose zeros keep
// the digit count of the name.
std::string Today(time_t t, const char* format, const char* before1970)
{
    if (t < 0)
        return before1970;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

uint64_t FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

std::string AfterSlash(const std::string& path)
{
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The observed members pass on the ID of the thread they notify from, so a match means the
// notification now running is theirs.
bool MyThread(intptr_t id) { return id == static_cast<intptr_t>(Kivo_Thread_GetSelfId()); }

} // namespace

CBasePreview::CBasePreview()
{
    m_struLastSnapshot.LSH = m_struLastSnapshot.ChannelLSH = m_struLastSnapshot.StreamLSH = static_cast<unsigned>(-1);
    m_struLastClip.LSH = m_struLastClip.ChannelLSH = m_struLastClip.StreamLSH = static_cast<unsigned>(-1);
    RegisterWith(&m_stream);
    RegisterWith(&m_player);
    RegisterWith(&m_record);
}

CBasePreview::~CBasePreview()
{
    StopPreview();
    UnregisterWith(&m_stream);
    UnregisterWith(&m_player);
    UnregisterWith(&m_record);
}

bool CBasePreview::Fail(uint32_t sub, uint32_t code)
{
    SetLastErrorCode(CErrorMgr::MAIN_PREVIEW, sub, code);
    return false;
}

// The sending thread's ID goes along as data, so an observer of several subjects can tell them
// apart as Update does.
void CBasePreview::NotifyState(PreviewState state)
{
    NotifyObservers(static_cast<StateType>(state),
                    reinterpret_cast<void*>(static_cast<intptr_t>(Kivo_Thread_GetSelfId())));
}

// Only stores the values; Replay hands them to the player. A level outside 0..2 or a missing
// configuration keeps the previous value. Network level 1, for example, leads to SetDisplayBuf(7).
void CBasePreview::LoadSettings()
{
    CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg();
    if (!cfg)
        return;
    const tagSystemParamData data = cfg->GetSystemParam();
    switch (data.PlayPerformance) {
    case 0: m_uiThrowB = 0; break;
    case 1: m_uiThrowB = 1; break;
    case 2: m_uiThrowB = 2; break;
    default: break;
    }
    switch (data.NetworkPerformance) {
    case 0: m_uiDisplayBuf = 3; break;
    case 1: m_uiDisplayBuf = 7; break;
    case 2: m_uiDisplayBuf = 15; break;
    default: break;
    }
}

bool CBasePreview::StartPreview(void* hWnd)
{
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        if (!m_bEnabled)
            return Fail(CErrorMgr::SUB_SELF, 1);
        // The old preview ends before BeforPreview is asked, so a start refused there still leaves
        // it stopped.
        StopPreview();
        if (!BeforPreview())
            return false;
        LoadSettings();
        m_hWnd = hWnd;
        // A draw callback does not survive a restart and has to be registered again after
        // StartPreview.
        m_pDraw = nullptr;
        m_pDrawUser = nullptr;
    }
    if (!JoinConnection())
        return false;
    NotifyState(PreviewStarted);
    return true;
}

// Also used for rejoining, so the parameters are read anew on each call. When the join itself
// fails, the connection's own error becomes the last error.
bool CBasePreview::JoinConnection()
{
    RealStreamParam param;
    if (!GetRealStreamParam(param))
        return Fail(CErrorMgr::SUB_SELF, 1);
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    bool joined = false;
    m_player.SetNonBlocking(true);
    m_stream.StartTakeStream(joined, this, param);
    m_bPreviewing = joined;
    if (!joined)
        return Fail(m_stream.GetSubModule(), m_stream.GetLastErrorCode());
    m_bReplayPending = false;
    return true;
}

// Leaves m_bPreviewing set and the player open, so a subclass can join again without a new
// StartPreview.
void CBasePreview::LeaveConnection()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_stream.StopTakeStream(this);
}

void CBasePreview::StopPreview()
{
    m_record.StopRecord();
    bool stopped = false;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        if (m_bPreviewing) {
            m_player.CloseSound();
            m_bPreviewing = false;
            // The leave below waits for the data thread, which may be inside InputData; the player
            // is made non-blocking first so that feeding it does not hold that thread up.
            m_player.SetNonBlocking(true);
            m_stream.StopTakeStream(this);
            // The player is closed after the leave, when the data thread no longer feeds it.
            m_player.Stop();
            stopped = true;
        }
    }
    // Only the call that ended a preview reports it, after releasing the lock taken above; a
    // repeated stop sends no second PreviewStopped.
    if (stopped) {
        AfterPreview();
        NotifyState(PreviewStopped);
    }
}

void CBasePreview::Disable()
{
    StopPreview();
    m_bEnabled = false;
}

bool CBasePreview::Display(bool bShow)
{
    if (!m_bPreviewing)
        return Fail(CErrorMgr::SUB_SELF, 1);
    // Paused is the opposite of shown, so inequality means the wanted state is already reached:
    // bShow true on a player that is not paused compares true with false and returns.
    if (bShow != m_player.IsPaused())
        return true;
    // Hiding only pauses the player: the connection stays joined and a recording goes on, while
    // InputData keeps picture data from the player. Clearing the buffer drops what was queued
    // before the change.
    m_player.ClearBuf();
    if (!m_player.Pause(!bShow))
        return Fail(CErrorMgr::SUB_SELF, m_player.GetLastDetailCode());
    return true;
}

// Only stops the player; the next packet on the data thread reopens it in the new window, so the
// picture returns when data arrives.
bool CBasePreview::SwitchWindow(void* hWnd)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_bPreviewing)
        return Fail(CErrorMgr::SUB_SELF, 1);
    // The sound state has to be read before Stop, and the pending flag set last: from then on
    // InputData uses the sound state and the window without taking the lock.
    m_bReplaySound = m_player.IsSoundOpened();
    m_hWnd = hWnd;
    m_player.Stop();
    m_bReplayPending = true;
    return true;
}

bool CBasePreview::Replay(const uint8_t* pHeader) { return Replay(pHeader, m_player.IsSoundOpened()); }

// Opens the player with a 40-byte header, then applies the kept settings again. The result is that
// of registering the draw callback, so false does not always mean that the player failed to open.
bool CBasePreview::Replay(const uint8_t* pHeader, bool bSound)
{
    if (!m_bPreviewing)
        return false;
    if (!m_player.Play(pHeader, 40, m_hWnd, true, true))
        return false;
    if (CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()) {
        const tagSystemParamData data = cfg->GetSystemParam();
        if (data.EnableHighlight)
            m_player.OpenIVS();
        else
            m_player.CloseIVS();
        if (data.EnableRuleShow)
            m_player.OpenSmartAnalyze();
        else
            m_player.CloseSmartAnalyze();
    }
    if (bSound)
        m_player.OpenSound();
    m_player.ThrowBFrame(m_uiThrowB);
    m_player.SetDisplayBuf(m_uiDisplayBuf);
    return m_player.RegisterDrawFun(m_pDraw, m_pDrawUser);
}

void CBasePreview::InputData(const uint8_t* pData, uint32_t dwLength, uint32_t dwType)
{
    // Reading and clearing the flag in one step gives one replay per request. The header comes
    // from the connection because the packet at hand may be ordinary data.
    if (m_bReplayPending.exchange(false)) {
        uint8_t header[40] = {};
        m_stream.GetHeader(header);
        Replay(header, m_bReplaySound);
    }
    // Type 1 is a stream header. An unchanged one leaves the player alone; a different one reopens
    // it with the current sound state.
    if (dwType == 1) {
        if (m_player.IsEqualToStreamHead(pData))
            CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CBasePreview::InputData]same stream head");
        else
            Replay(pData);
    } else if (!m_player.IsPaused()) {
        m_player.InputStreamData(pData, dwLength);
    }
    if (m_record.IsRecording()) {
        // The recorder needs a header before the data: a header packet serves directly, otherwise
        // the connection's copy is used.
        if (!m_record.IsHeaderGiven()) {
            if (dwType == 1) {
                m_record.InputHeader(pData, 40);
            } else {
                uint8_t header[40] = {};
                m_stream.GetHeader(header);
                m_record.InputHeader(header, 40);
            }
        }
        m_record.InputData(pData, dwLength, dwType);
    }
}

bool CBasePreview::SetDisplayRegion(float l, float t, float r, float b)
{
    if (!m_player.SetDisplayRegion(l, t, r, b))
        return Fail(CErrorMgr::SUB_SELF, m_player.GetLastDetailCode());
    return true;
}

bool CBasePreview::RegisterDrawFun(LUMORA_DRAW_CB pCallback, void* pUser)
{
    // Kept even if the player refuses it, because Replay registers it again after reopening the
    // player.
    m_pDraw = pCallback;
    m_pDrawUser = pUser;
    if (m_player.RegisterDrawFun(pCallback, pUser))
        return true;
    const uint32_t detail = m_player.GetLastDetailCode();
    return detail ? Fail(m_player.GetLastModuleCode() & 0xFF, detail) : Fail(CErrorMgr::SUB_SELF, 25);
}

// Asks the device for a picture first and falls back to the player's own. The file goes into a
// folder per day, named after group, camera, local time and clock ticks, and UniquePath settles
// the final path.
bool CBasePreview::Snapshot()
{
    if (!m_bPreviewing)
        return false;
    PreviewSnapshotParam p;
    if (!GetSnapshotParam(p))
        return Fail(CErrorMgr::SUB_SELF, 1);
    std::string folder;
    if (CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg())
        folder = cfg->GetCaptureFile();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const time_t now = std::time(nullptr);
    const std::string dir = folder + Today(now, "%Y%m%d", "00000000") + "/";
    MakeFullPathDir(dir.c_str());
    const std::string name = SafeFileNamePart(p.strGroupName) + "_" + SafeFileNamePart(p.strCameraName) + "_" +
                             Today(now, "%Y%m%d%H%M%S", "00000000000000") + "_" +
                             std::to_string(static_cast<long>(std::clock())) + ".jpg";
    const std::string path = UniquePath(dir + name);
    ORBNET_JPEGPARA jpeg{};
    jpeg.wPicSize = 2;
    jpeg.wPicQuality = 0;
    unsigned int error = 0;
    if (!CChanelPicture::SnapshotFromDevice(error, p.iUserID, p.iChannel, p.uiChannelLSH, jpeg, path)) {
        SnapshotParam sp;
        sp.uiChannelLSH = p.uiChannelLSH;
        sp.uiStreamLSH = p.uiStreamLSH;
        sp.strName1 = p.strGroupName;
        sp.strName2 = p.strCameraName;
        if (!m_player.Snapshot(sp, path))
            return Fail(CErrorMgr::SUB_PLAYER, m_player.GetLastDetailCode());
    }
    m_struLastSnapshot = CSingleton<CFileMgr>::Instance()->AddSnapshotFile(
        p.uiChannelLSH, p.uiStreamLSH, static_cast<long>(std::time(nullptr)), AfterSlash(path), path,
        static_cast<unsigned int>(FileSize(path)));
    return true;
}

bool CBasePreview::StartRecord()
{
    PreviewRecordParam p;
    if (!m_bPreviewing || !GetRecordParam(p))
        return Fail(CErrorMgr::SUB_SELF, 1);
    uint8_t header[40] = {};
    m_stream.GetHeader(header);
    if (!m_record.StartRecord(p, header, 40))
        return Fail(m_record.GetLastErrorSource(), m_record.GetLastErrorDetail());
    // Video can be decoded only from a key frame on, so one is requested for the new recording.
    m_stream.MakeKeyFrame();
    return true;
}

// No subject is passed in, so the source is found by a nonzero state together with the thread ID;
// what matches no member goes to UpdateOther.
void CBasePreview::Update()
{
    if (m_stream.GetState() != 0 && MyThread(reinterpret_cast<intptr_t>(m_stream.GetData()))) {
        if (m_stream.GetState() == CObservableCRealStream::StateConnected) {
            NotifyState(Connected);
        } else if (m_stream.GetState() == CObservableCRealStream::StateConnectFailed) {
            // The notified reason, not the wrapper's locking getter of the same
            // name: this runs on the connection thread, and a join holds the
            // wrapper's mutex while it waits on that thread's observer list.
            SetLastErrorCode(CErrorMgr::MAIN_PREVIEW,
                             static_cast<uint32_t>(m_stream.CObservableCRealStream::GetSubModule()),
                             static_cast<uint32_t>(m_stream.GetErrorCode()));
            NotifyState(ConnectFailed);
        }
        return;
    }
    if (m_player.GetState() != 0 && MyThread(static_cast<intptr_t>(m_player.GetNotifyThreadId()))) {
        switch (m_player.GetState()) {
        case CObservablePlayStream::StateSoundOpened: NotifyState(SoundOpened); break;
        case CObservablePlayStream::StateSoundLost: NotifyState(SoundClosed); break;
        case CObservablePlayStream::StateVolumeSet: NotifyState(VolumeChanged); break;
        default: break;
        }
        return;
    }
    if (m_record.GetState() != 0 && MyThread(static_cast<intptr_t>(m_record.GetNotifyThreadId()))) {
        switch (static_cast<int>(m_record.GetState())) {
        case CRecord::RecordStarted: NotifyState(RecordStarted); break;
        case CRecord::RecordStopped: NotifyState(RecordStopped); break;
        case CRecord::FileClosed: RegisterFinishedFile(); break;
        case CRecord::DiskFull: NotifyState(RecordDiskFull); break;
        default: break;
        }
        return;
    }
    UpdateOther();
}

// Opens the closed file without a window to learn its times and take a cover beside it: "a/b.mp4"
// gets "a/b.jpg". If it cannot be opened, the times stay -1 and the cover name empty.
void CBasePreview::RegisterFinishedFile()
{
    const std::string path = m_record.GetLastFileName();
    PreviewRecordParam p;
    if (path.empty() || !GetRecordParam(p))
        return;
    // A finished recording is kept whatever happens to its cover or its
    // times: it is registered with what is known.
    long first = -1, last = -1;
    std::string coverName;
    CPlaybackLocal local;
    if (local.StartPlay(path, nullptr)) {
        first = local.m_iStartTime;
        last = local.m_iEndTime;
        const size_t dot = path.rfind('.');
        const std::string cover = (dot == std::string::npos ? path : path.substr(0, dot)) + ".jpg";
        if (local.Snapshot(cover))
            coverName = AfterSlash(cover);
        else
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CRecord::StateFinishFile]录像失败：%s", cover.c_str());
        local.StopPlay();
    } else {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CRecord::StateFinishFile]录像失败：%s", path.c_str());
    }
    m_struLastClip = CSingleton<CFileMgr>::Instance()->AddClipFile(
        p.uiChannelLSH, static_cast<unsigned int>(p.iStreamLSH), tagClipFileData::PreviewRecordFile, first,
        AfterSlash(path), coverName, path, first, last, FileSize(path));
    // Sent after m_struLastClip is filled, so observers can read the new entry.
    NotifyState(RecordFileRegistered);
}

// ---- Channel preview -------------------------------------------------------------

bool CPreviewChannel::SetParams(int iUserID, unsigned int uiChannel, bool bZeroChannel)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // The address stays fixed while a preview runs. StartPreview is refused until one call here
    // has succeeded, as that enables the object.
    if (IsPreviewing() || iUserID < 0)
        return false;
    m_iUserID = iUserID;
    m_uiChannel = uiChannel;
    m_bZero = bZeroChannel;
    Enable();
    return true;
}

bool CPreviewChannel::GetRealStreamParam(RealStreamParam& param)
{
    param = RealStreamParam();
    param.iMode = RealStreamParam::ModeDevice;
    param.iUserID = m_iUserID;
    param.iChannel = static_cast<int32_t>(m_uiChannel);
    param.bZeroChannel = m_bZero;
    param.dwStreamType = 0;
    param.dwLinkMode = 0;
    return true;
}

} // namespace Corvane
