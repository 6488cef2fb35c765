/*
 * Plays a list of recorded files back to back, fetching each as a network stream and feeding it to
 * the decoder in m_player. Parameters must be set first, then the files, then a start time.
 * GetStreamAndPlayFile opens a stream and waits on a semaphore until the stream callback has seen
 * the header and opened the decoder. A watch thread then polls the stream position in Run and
 * moves to the next file once the current one has played out. m_mutex keeps file switches and user
 * controls apart, while m_semMutex protects the semaphore's lifetime. The mixed player replaces
 * the simple walk through one list with a search by time over a device list and an NVR list.
 */
#include "module/Playback/StreamPlayer.h"

#include "module/InfoMgr/FileMgr/FileMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"

#include <ctime>
#include <mutex>

namespace Corvane {

unsigned int CStreamPlayer::s_uStartTimeoutMs = CStreamPlayer::StartTimeoutMs;

namespace {

// Falls back to a default-constructed set when there is no system configuration, so callers need
// no null check.
tagSystemParamData SystemParam()
{
    if (CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg())
        return cfg->GetSystemParam();
    tagSystemParamData d;
    return d;
}

std::string TimeText(int32_t t)
{
    // Negative values, such as the -1 used for an unset time, are shown as zeros instead of a date
    // before 1970.
    if (t < 0)
        return "0000-00-00 00:00:00";
    const time_t tt = t;
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

} // namespace

CStreamPlayer::CStreamPlayer(bool registerFiles) : m_bRegisterFiles(registerFiles)
{
    // The callback gets this object as its user pointer, and PlayBackStream casts it back.
    // Registering with m_player is what lets Update pass the player's events on.
    m_stream.SetCallBack(&CStreamPlayer::PlayBackStream, this);
    RegisterWith(&m_player);
    m_struLastClip.LSH = static_cast<unsigned int>(-1);
    m_struLastSnapshot.LSH = static_cast<unsigned int>(-1);
}

CStreamPlayer::~CStreamPlayer()
{
    // A watch thread that ended by itself (the end of the files) may still be
    // on its way out: wait for it before the members go.
    EndThread();
    // Inside a destructor the call resolves to this class's own StopPlayback, even for a derived
    // player, which is why the mixed player stops itself in its own destructor.
    StopPlayback(true);
    UnregisterWith(&m_player);
    {
        std::lock_guard<Kivo_Mutex> guard(m_semMutex);
        if (m_bSemValid) {
            Kivo_SemDestroy(&m_startSem);
            m_bSemValid = false;
        }
    }
    delete m_pParam;
}

// Takes ownership of the object only on success; when it returns false the caller still owns it.
// Refused while playing, because the stream and the watch thread read m_pParam.
bool CStreamPlayer::SetParams(CStreamPlayerParam* param)
{
    if (IsPlayback())
        return Fail(1);
    // A player that files its clips and snapshots needs a key to file them
    // under: the stream's, or for a channel played without a camera (event
    // playback) the channel's.
    if (!param || !param->m_hWnd || param->m_uChannel == 0xFFFFFFFFu ||
        (m_bRegisterFiles && param->m_uStreamLSH == 0xFFFFFFFFu && param->m_uChannelLSH == 0xFFFFFFFFu))
        return Fail(8);
    // The same object may be passed again after its fields changed. Deleting it then would leave
    // m_pParam dangling.
    if (param != m_pParam)
        delete m_pParam;
    m_pParam = param;
    // Records carry the channel key as channel key and the stream key as
    // stream key, as the downloads and the live preview file them.
    m_clipParam.uiChannelLSH = param->m_uChannelLSH;
    m_clipParam.uiStreamLSH = param->m_uStreamLSH;
    m_clipParam.strName1 = param->m_strGroupName;
    m_clipParam.strName2 = param->m_strCameraName;
    m_snapParam = m_clipParam;
    m_bParamsSet = true;
    return true;
}

// Refused while playing, since the watch thread uses m_iCurIndex as a position in this very list.
bool CStreamPlayer::SetPlaybackFiles(const CPlaybackFile::FileList& files)
{
    if (IsPlayback())
        return Fail(1);
    m_files = files;
    return true;
}

void CStreamPlayer::Disable()
{
    StopPlayback(true);
    // From here every start fails with code 9 until SetParams succeeds again.
    m_bParamsSet = false;
}

// Only 0, 1 and 2 pass through; anything else, for example 3 or a negative value, becomes 0.
int CStreamPlayer::ReadPlayPerformance() const
{
    const int v = static_cast<int>(SystemParam().PlayPerformance);
    return v < 0 || v > 2 ? 0 : v;
}

bool CStreamPlayer::StartPlayback(int32_t time)
{
    if (!m_bParamsSet)
        return Fail(9);
    if (time == -1)
        return Fail(8);
    // A running playback is ended first, so its observers get StateStopped before StateStarted of
    // the new one.
    StopPlayback(false);
    m_iThrowB = ReadPlayPerformance();
    if (LocateFileAndPlay(time)) {
        // The watch thread starts only after the first file is open and m_iCurIndex is set.
        // Started earlier, Run could judge a stream that is not there yet.
        BeginThread();
        Notify(StateStarted);
        return true;
    }
    // Stopping the player and stream may set error codes of its own, so the cause of the failure
    // is saved and put back afterwards.
    const uint64_t err = GetLastErrorCode();
    StopSequence();
    SetLastErrorCode(err);
    return false;
}

// Plays the entry at index from its own beginning. The time matters only for event files, though
// -1 is refused for all types.
bool CStreamPlayer::StartPlayback(uint32_t index, int32_t time)
{
    if (!m_bParamsSet)
        return Fail(9);
    if (index >= m_files.size() || time == -1)
        return Fail(8);
    StopPlayback(false);
    m_iThrowB = ReadPlayPerformance();
    // Works on a copy, so that setting the stream's begin time below does not change the entry in
    // m_files.
    CPlaybackFile* copy = m_files[index]->Duplicate(m_files[index]->GetBegTime(), -1);
    if (auto* ev = dynamic_cast<CDVREventFile*>(copy))
        ev->SetStreamBegTime(time);
    m_curFile = Owned(copy);
    if (GetStreamAndPlayFile(m_curFile)) {
        m_iCurIndex = static_cast<int32_t>(index);
        BeginThread();
        Notify(StateStarted);
        return true;
    }
    const uint64_t err = GetLastErrorCode();
    StopSequence();
    SetLastErrorCode(err);
    return false;
}

// FindFileAndPos yields the list position in pos.first and the time to start from in pos.second.
// m_iCurIndex changes only after the file plays, so after a search that finds nothing it still
// names the previous file.
bool CStreamPlayer::LocateFileAndPlay(int32_t time)
{
    CPlaybackFile::FilePos pos;
    if (!CPlaybackFile::FindFileAndPos(pos, m_files, time))
        return Fail(16);
    // m_curFile is set before the stream starts, because the header callback reads its begin time
    // when a running clip has to go on in the new file.
    m_curFile = Owned(m_files[pos.first]->Duplicate(pos.second, -1));
    if (!GetStreamAndPlayFile(m_curFile))
        return false;
    m_iCurIndex = static_cast<int32_t>(pos.first);
    return true;
}

// Opens the stream on the encoding device or on the NVR. A user ID of -1 counts as not logged in
// and fails with 48 for the device and 49 for the NVR.
bool CStreamPlayer::StartStream(const std::shared_ptr<CPlaybackFile>& file, bool nvr)
{
    if (!nvr) {
        if (m_pParam->m_iUserID == -1)
            return Fail(48);
        if (m_stream.StartByTime(file, m_pParam->m_iUserID, static_cast<int>(m_pParam->m_uChannel)))
            return true;
        CopyError(m_stream);
        return false;
    }
    // The cast gives null when plain parameters were set, and that is reported like a missing NVR
    // login.
    auto* mix = dynamic_cast<CMixStreamPlayerParam*>(m_pParam);
    if (!mix || mix->m_iNVRUserID == -1)
        return Fail(49);
    auto* nvrFile = dynamic_cast<CNVRContinuousFile*>(file.get());
    auto* ex = dynamic_cast<CMixStreamPlayerParamEx*>(m_pParam);
    bool ok;
    int channel;
    // All four conditions must hold for the extended request. It sends the device's port, address
    // and identifier and uses the device's channel number; in all other cases the NVR's own
    // channel number is used.
    if (mix->m_bPcNvr && ex && nvrFile && nvrFile->IsPcNvr()) {
        NVRParamEx nvrParam;
        nvrParam.uiPort = static_cast<uint32_t>(ex->m_iDevicePort);
        nvrParam.strAddress = ex->m_strDeviceAddress;
        nvrParam.strIdentifier = ex->m_strDeviceIdentifier;
        channel = static_cast<int>(m_pParam->m_uChannel);
        ok = m_stream.StartByTime(file, mix->m_iNVRUserID, channel, nvrParam);
    } else {
        channel = static_cast<int>(mix->m_uNVRChannel);
        ok = m_stream.StartByTime(file, mix->m_iNVRUserID, channel);
    }
    if (ok)
        return true;
    CopyError(m_stream);
    CORVANE_LOG(LOG_LEVEL_ERR,
                "[qz][CStreamPlayer::GetStreamAndPlayFile]m_stream.StartByTime failed, UserID; %d, ChannelNo: %d.",
                mix->m_iNVRUserID, channel);
    return false;
}

// Returns true only when the header arrived in time and the decoder opened. If the decoder did not
// open, the stream is left running here, and the caller's failure path ends it through
// StopSequence.
bool CStreamPlayer::GetStreamAndPlayFile(const std::shared_ptr<CPlaybackFile>& file)
{
    m_player.SetNonBlocking(true);
    m_player.ClearBuf();
    {
        std::lock_guard<Kivo_Mutex> guard(m_semMutex);
        // The semaphore is made before the stream is requested, since the header may arrive on
        // another thread before StartStream returns. It starts at 0, so the wait below really
        // waits for that header.
        if (m_bSemValid)
            Kivo_SemDestroy(&m_startSem);
        m_bSemValid = Kivo_SemCreate(&m_startSem, 0) == 0;
        if (!m_bSemValid) {
            CORVANE_LOG(LOG_LEVEL_ERR,
                        "[qz]CStreamPlayer::GetStreamAndPlayFile, signal is less than the amount of resources");
            return false;
        }
    }
    // The base player plays every file from the encoding device; NVR files
    // are the mixed player's.
    const bool nvr = file->GetFileType() == CPlaybackFile::TYPE_NVR_CONTINUOUS && dynamic_cast<CMixStreamPlayerEx*>(this);
    if (!StartStream(file, nvr)) {
        // The semaphore is removed under the lock, so InputData cannot be between its check and
        // its post at that moment.
        std::lock_guard<Kivo_Mutex> guard(m_semMutex);
        Kivo_SemDestroy(&m_startSem);
        m_bSemValid = false;
        return false;
    }
    // Waits without holding m_semMutex. InputData needs that lock to post, so holding it here
    // would make each start run into the timeout.
    const int waited = Kivo_SemTimedWait(&m_startSem, s_uStartTimeoutMs);
    {
        // With m_bSemValid false, InputData treats further headers as changes in the running
        // stream and no longer as the answer to a start.
        std::lock_guard<Kivo_Mutex> guard(m_semMutex);
        Kivo_SemDestroy(&m_startSem);
        m_bSemValid = false;
    }
    // These two values serve only the log messages below and follow the source that was really
    // asked.
    int userID = m_pParam->m_iUserID;
    int channel = static_cast<int>(m_pParam->m_uChannel);
    if (nvr) {
        auto* mix = static_cast<CMixStreamPlayerParam*>(m_pParam);
        userID = mix->m_iNVRUserID;
        channel = static_cast<int>(mix->m_uNVRChannel);
    }
    // Any nonzero result means no header was signalled within the limit, so the half-started
    // stream is taken down here.
    if (waited != 0) {
        m_player.SetNonBlocking(true);
        m_stream.Stop();
        m_player.Stop();
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CStreamPlayer::GetStreamAndPlayFile]get stream timeout, max resonse time: %d, UserID; %d, "
                    "ChannelNo: %d.",
                    static_cast<int>(StartTimeoutMs), userID, channel);
        Fail(14);
        ClearIndexes();
        Notify(StateNoStream);
        return false;
    }
    // The semaphore says only that a header was handled, not that the decoder accepted it, so the
    // player itself is asked.
    if (m_player.IsOpen())
        return true;
    CORVANE_LOG(LOG_LEVEL_ERR,
                "[qz][CStreamPlayer::GetStreamAndPlayFile]m_player.Play falied, max resonse time: %d, UserID; %d, "
                "ChannelNo: %d.",
                static_cast<int>(StartTimeoutMs), userID, channel);
    CopyError(m_player);
    return false;
}

// Type 1 is the stream header and type 2 is media data; other types are dropped.
void CStreamPlayer::PlayBackStream(int /*handle*/, uint32_t type, uint8_t* buffer, uint32_t length, void* user)
{
    auto* self = static_cast<CStreamPlayer*>(user);
    if (!self)
        return;
    if (type == 2)
        self->InputData(buffer, length, false);
    else if (type == 1)
        self->InputData(buffer, length, true);
}

// Opening the decoder with a new header starts it afresh, so speed, sound and clip state are read
// before Play and applied again after it. If Play fails the method just returns, and
// GetStreamAndPlayFile notices through IsOpen.
void CStreamPlayer::ReopenDecoder(const uint8_t* header, uint32_t length)
{
    const int speed = m_player.GetSpeedLevel();
    const bool sound = m_player.IsSoundOpened();
    const bool clip = m_player.IsClipping();
    if (!m_player.Play(header, length, m_pParam ? m_pParam->m_hWnd : nullptr, false, false))
        return;
    const tagSystemParamData sys = SystemParam();
    if (sys.EnableHighlight)
        m_player.OpenIVS();
    else
        m_player.CloseIVS();
    if (sys.EnableRuleShow)
        m_player.OpenSmartAnalyze();
    else
        m_player.CloseSmartAnalyze();
    m_player.RegisterDrawFun(m_pDrawFun, m_pDrawUser);
    // A clip that was being recorded goes on as a new one, based on the begin time of the current
    // file, or on -1 when there is none. m_bClipRunning stays set, so StopClips still works.
    if (clip) {
        std::shared_ptr<CPlaybackFile> cur = m_curFile;
        m_player.StartClips(m_clipParam, cur ? cur->GetBegTime() : -1);
    }
    if (sound)
        m_player.OpenSound();
    m_player.SetSpeedTo(speed);
    m_player.ThrowBFrame(static_cast<uint32_t>(m_iThrowB));
}

// Runs on the thread that delivers the stream. A header arriving while a start waits opens the
// decoder and wakes the waiter; a later one reopens the decoder only if it differs from the header
// in use.
void CStreamPlayer::InputData(const uint8_t* buffer, uint32_t length, bool header)
{
    if (!header) {
        // A result of 2 means the player's buffer is full; this piece of data is skipped, not
        // retried.
        if (m_player.InputStreamData(buffer, length) == 2)
            CORVANE_LOG(LOG_LEVEL_ERR, "[XUB][CStreamPlayer::InputData]Skip input stream into lumoractrl to "
                                       "playback, due to the lumoractrl buffer is full.");
        return;
    }
    // Held until the method ends, so the semaphore cannot be destroyed between the check and the
    // post. The post comes after ReopenDecoder because the waiter checks IsOpen as soon as it
    // wakes.
    std::lock_guard<Kivo_Mutex> guard(m_semMutex);
    if (m_bSemValid) {
        ReopenDecoder(buffer, length);
        Kivo_SemPost(&m_startSem);
        return;
    }
    // The length is tested first so that a header that is too short is never compared; it goes to
    // the decoder instead.
    if (length >= CPlayStream::HeaderSize && m_player.IsEqualToStreamHead(buffer))
        return;
    ReopenDecoder(buffer, length);
}

// Does not end the watch thread, because Run calls it from that very thread. Callers on other
// threads must end the thread first, or call this before it was started.
void CStreamPlayer::StopSequence()
{
    // The clip is closed while the player is still open, and its observers hear of it before the
    // playback's own final state.
    if (m_bClipRunning) {
        m_player.StopClips();
        m_bClipRunning = false;
        Notify(StateClipStopped);
    }
    m_player.Stop();
    m_stream.Stop();
    m_iSpeed = 0;
    ClearIndexes();
}

// One round of the watch: returns true to be run again and false to end the thread. The lock
// covers the check and the switch, but is released for notifications so that observers may call
// methods that take it.
bool CStreamPlayer::Run()
{
    m_mutex.Lock();
    const int pos = m_stream.GetStreamPos();
    // Position 100 means the stream has delivered everything, but the player may still hold
    // undecoded data. Moving on before that is used up would cut off the end of the file.
    if (pos == 100 && m_player.GetSourceBufferRemain() == 0) {
        // With three files and index 1, next is 2 and that file is opened. At index 2, next is 3,
        // which equals the list size, so playback ends with StateEnd.
        const int32_t next = m_iCurIndex.load() + 1;
        if (next < 0 || static_cast<size_t>(next) >= m_files.size()) {
            StopSequence();
            m_mutex.Unlock();
            Notify(StateEnd);
            return false;
        }
        // Later files are played as they stand in the list; only the first one after a start or a
        // seek is a copy cut to the wanted time.
        m_curFile = Borrowed(m_files[static_cast<size_t>(next)]);
        if (GetStreamAndPlayFile(m_curFile)) {
            m_iCurIndex = next;
            m_mutex.Unlock();
            Notify(StateFileChanged);
            // Locked again because the common path below unlocks once more.
            m_mutex.Lock();
        } else {
            StopSequence();
            m_mutex.Unlock();
            CORVANE_LOG(LOG_LEVEL_ERR,
                        "[qz][CStreamPlayer::Run] StatePlayException after get stream timeout, max resonse time: %d, "
                        "UserID; %d, ChannelNo: %d.",
                        static_cast<int>(StartTimeoutMs), m_pParam->m_iUserID, static_cast<int>(m_pParam->m_uChannel));
            Notify(StateException);
            return false;
        }
    } else if (m_stream.GetStreamPos() == 200) {
        // Position 200 means the stream broke. Playback ends with an exception and does not try
        // the next file.
        StopSequence();
        m_mutex.Unlock();
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CStreamPlayer::Run] StatePlayException after m_stream.GetStreamPos() == 200. StreamHandle = "
                    "[%d]",
                    m_stream.GetHandle());
        Notify(StateException);
        return false;
    }
    m_mutex.Unlock();
    // Sleeps without the lock, which gives pause, speed and seek calls room between two rounds.
    Kivo_Sleep(WatchIntervalMs);
    return true;
}

bool CStreamPlayer::InitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CStreamPlayer::InitInstance]开始线程");
    return true;
}

void CStreamPlayer::ExitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CStreamPlayer::ExitInstance]结束线程");
}

// Seeks within a running playback, or starts one when none is running. The watch thread keeps
// running during a successful seek and is held off by m_mutex.
bool CStreamPlayer::SetPlaybackTime(int32_t time)
{
    if (!IsPlayback())
        return StartPlayback(time);
    if (time == -1)
        return Fail(8);
    m_mutex.Lock();
    if (LocateFileAndPlay(time)) {
        m_mutex.Unlock();
        Notify(StateFileChanged);
        return true;
    }
    // Read before StopSequence resets the index, because it decides below which state is reported.
    const int32_t remembered = m_iCurIndex.load();
    const uint64_t err = GetLastErrorCode();
    // Must be released before EndThread: Run takes the same lock, so waiting for the thread while
    // holding it would never finish.
    m_mutex.Unlock();
    EndThread();
    StopSequence();
    SetLastErrorCode(err);
    // An index of -1 means the failed start had already cleared it, as on a timeout. If the search
    // simply found no file, the index still names the old one, say 2, and StateException is sent.
    if (remembered == -1) {
        Notify(StateStopped);
    } else {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamPlayer::SetPlaybackTime] StatePlayException after failed to "
                                   "LocateFileAndPlay and there is file left.");
        Notify(StateException);
    }
    return false;
}

// Does nothing when no playback runs. The thread is ended before the stream is stopped, so Run
// cannot open the next file halfway through. The flag only chooses between StateException and
// StateStopped.
void CStreamPlayer::StopPlayback(bool exception)
{
    if (!IsPlayback())
        return;
    EndThread();
    StopSequence();
    if (!exception) {
        Notify(StateStopped);
        return;
    }
    CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStreamPlayer::StopPlayback] StatePlayException after failed to "
                               "CStreamPlayer::StopPlayback with bException = true");
    Notify(StateException);
}

// Returns the entry of the list, not the cut copy that may actually be playing, and null when
// nothing plays.
CPlaybackFile* CStreamPlayer::GetCurPlayFile()
{
    std::lock_guard<Kivo_Mutex> guard(m_mutex);
    const int32_t i = m_iCurIndex.load();
    if (i < 0 || static_cast<size_t>(i) >= m_files.size())
        return nullptr;
    return m_files[static_cast<size_t>(i)];
}

// Gives -1 when nothing plays, so a caller can tell this from a real time.
int32_t CStreamPlayer::GetOSDTime()
{
    std::lock_guard<Kivo_Mutex> guard(m_mutex);
    if (!IsPlayback())
        return -1;
    return static_cast<int32_t>(m_player.GetOSDTime());
}

uint32_t CStreamPlayer::GetPlayedTime()
{
    std::lock_guard<Kivo_Mutex> guard(m_mutex);
    if (!IsPlayback())
        return 0;
    return m_player.GetPlayedTime();
}

bool CStreamPlayer::Pause(bool pause)
{
    m_mutex.Lock();
    const bool was = m_player.IsPaused();
    const bool ok = m_player.Pause(pause);
    // Observers hear only of a real change: pausing an already paused player succeeds without a
    // second StatePaused.
    const bool changed = ok && was != m_player.IsPaused();
    if (!ok)
        CopyError(m_player);
    m_mutex.Unlock();
    if (changed)
        Notify(pause ? StatePaused : StateResumed);
    return ok;
}

bool CStreamPlayer::Fast()
{
    m_mutex.Lock();
    const bool ok = m_player.Fast();
    // The level is read back from the player, which decides how far one step goes.
    if (ok)
        m_iSpeed = m_player.GetSpeedLevel();
    else
        CopyError(m_player);
    m_mutex.Unlock();
    if (ok)
        Notify(StateFaster);
    return ok;
}

bool CStreamPlayer::Slow()
{
    m_mutex.Lock();
    const bool ok = m_player.Slow();
    if (ok)
        m_iSpeed = m_player.GetSpeedLevel();
    else
        CopyError(m_player);
    m_mutex.Unlock();
    if (ok)
        Notify(StateSlower);
    return ok;
}

int CStreamPlayer::SetSpeedTo(int level)
{
    m_mutex.Lock();
    const int r = m_player.SetSpeedTo(level);
    if (r > 0)
        m_iSpeed = level;
    m_mutex.Unlock();
    // The sign of the result tells the direction of the change; at 0 nobody is notified.
    if (r > 0)
        Notify(StateFaster);
    else if (r < 0)
        Notify(StateSlower);
    return r;
}

bool CStreamPlayer::Frame()
{
    m_mutex.Lock();
    const bool ok = m_player.Frame();
    if (!ok)
        CopyError(m_player);
    m_mutex.Unlock();
    if (ok)
        Notify(StateFrame);
    return ok;
}

bool CStreamPlayer::Normal()
{
    m_mutex.Lock();
    const bool ok = m_player.Normal();
    if (ok)
        m_iSpeed = 0;
    else
        CopyError(m_player);
    m_mutex.Unlock();
    if (ok)
        Notify(StateNormal);
    return ok;
}

// With registration on, the record returned by the file manager is kept; otherwise the player's
// own data is kept as it is.
bool CStreamPlayer::Snapshot()
{
    if (!m_player.Snapshot(m_snapParam, std::string())) {
        CopyError(m_player);
        return false;
    }
    const tagSnapshotFileData& d = m_player.m_struLastSnapshot;
    if (m_bRegisterFiles)
        m_struLastSnapshot = CFileMgr::Instance()->AddSnapshotFile(d.ChannelLSH, d.StreamLSH, d.CreateTime,
                                                                   d.FileName, d.FilePath, d.FileSize);
    else
        m_struLastSnapshot = d;
    return true;
}

// Calling it again while a clip runs succeeds without starting another or notifying twice.
bool CStreamPlayer::StartClips()
{
    if (m_bClipRunning)
        return true;
    std::shared_ptr<CPlaybackFile> cur = m_curFile;
    if (!m_player.StartClips(m_clipParam, cur ? cur->GetBegTime() : -1)) {
        CopyError(m_player);
        return false;
    }
    m_bClipRunning = true;
    Notify(StateClipStarted);
    return true;
}

bool CStreamPlayer::StopClips()
{
    if (!m_bClipRunning)
        return false;
    // This only ends the recording. The finished file is reported separately, when the player's
    // StateClipFinished reaches Update and becomes StateClipSaved.
    m_player.StopClips();
    m_bClipRunning = false;
    Notify(StateClipStopped);
    return true;
}

bool CStreamPlayer::SetDisplayRegion(float left, float top, float right, float bottom)
{
    if (m_player.SetDisplayRegion(left, top, right, bottom))
        return true;
    CopyError(m_player);
    return false;
}

bool CStreamPlayer::RegisterDrawFun(LUMORA_DRAW_CB callback, void* user)
{
    // Stored even if the player refuses it now, because ReopenDecoder registers it again each time
    // a decoder is opened.
    m_pDrawFun = callback;
    m_pDrawUser = user;
    if (m_player.RegisterDrawFun(callback, user))
        return true;
    CopyError(m_player);
    return false;
}

// Translates the inner player's events into this player's states, and files a finished clip on the
// way. Events not listed are ignored.
void CStreamPlayer::Update()
{
    switch (m_player.GetState()) {
    case CObservablePlayStream::StateClipFinished: {
        const tagClipFileData& d = m_player.m_struLastClip;
        if (m_bRegisterFiles)
            m_struLastClip = CFileMgr::Instance()->AddClipFile(
                d.ChannelLSH, d.StreamLSH, d.eFileType, d.CreateTime, d.FileName, d.Picture, d.FilePath,
                d.FileStartTime, d.FileStopTime, d.FileSize);
        else
            m_struLastClip = d;
        Notify(StateClipSaved);
        break;
    }
    case CObservablePlayStream::StateClipFailed:
        // Cleared before the notifications, so that an observer may start a new clip from within
        // them.
        m_bClipRunning = false;
        Notify(StateClipFailed);
        Notify(StateClipStopped);
        break;
    case CObservablePlayStream::StateSoundOpened:
        Notify(StateSoundOpened);
        break;
    case CObservablePlayStream::StateSoundLost:
        Notify(StateSoundLost);
        break;
    case CObservablePlayStream::StateVolumeSet:
        Notify(StateVolumeSet);
        break;
    default:
        break;
    }
}

// ---- Mixed device / NVR player ------------------------------------------

CMixStreamPlayerEx::~CMixStreamPlayerEx()
{
    // The watch thread runs this class's Run: end it before the members go,
    // also when it ended by itself and the playback is no longer running.
    EndThread();
    StopPlayback(true);
}

bool CMixStreamPlayerEx::SetPlaybackFiles(const CPlaybackFile::FileList& device, const CPlaybackFile::FileList& nvr)
{
    if (IsPlayback())
        return Fail(1);
    m_files = device;
    m_nvrFiles = nvr;
    return true;
}

bool CMixStreamPlayerEx::StartPlayback(int32_t time)
{
    if (!m_bParamsSet)
        return Fail(9);
    if (time == -1)
        return Fail(8);
    StopPlayback(false);
    m_iThrowB = ReadPlayPerformance();
    // A priority of 1 prefers the NVR, but only where both sources are equally suitable. It is
    // read once per start, so a changed setting takes effect with the next one.
    m_bNVRFirst = static_cast<int>(SystemParam().ePlaybackPriority) == 1;
    // Zero here only marks both lists as worth searching; LocateFileAndPlay replaces it with the
    // position found or with -1.
    m_iCurIndex = 0;
    m_iNVRIndex = 0;
    if (LocateFileAndPlay(time)) {
        BeginThread();
        Notify(StateStarted);
        return true;
    }
    const uint64_t err = GetLastErrorCode();
    StopSequence();
    SetLastErrorCode(err);
    return false;
}

// Searches both lists and plays the better match. A source holding exactly the wanted time wins;
// if neither does, the earlier position wins. For time 1000, NVR at 1000 beats device at 1200,
// while NVR at 1300 loses to device at 1200. Full ties go to m_bNVRFirst.
bool CMixStreamPlayerEx::LocateFileAndPlay(int32_t time)
{
    CPlaybackFile::FilePos nvrPos(0, -1), devPos(0, -1);
    bool nvrExact = false, devExact = false;
    // A list marked -1 had nothing left at an earlier search and is skipped. That holds while
    // playback moves forward; a seek must reset the marks.
    if (m_iNVRIndex.load() != -1) {
        if (CPlaybackFile::FindFileAndPos(nvrPos, m_nvrFiles, time)) {
            m_iNVRIndex = static_cast<int32_t>(nvrPos.first);
            nvrExact = nvrPos.second == time;
        } else {
            m_iNVRIndex = -1;
        }
    }
    if (m_iCurIndex.load() != -1) {
        if (CPlaybackFile::FindFileAndPos(devPos, m_files, time)) {
            m_iCurIndex = static_cast<int32_t>(devPos.first);
            devExact = devPos.second == time;
        } else {
            m_iCurIndex = -1;
        }
    }
    const bool hasNvr = m_iNVRIndex.load() != -1;
    const bool hasDev = m_iCurIndex.load() != -1;
    // Both lists are used up. Run recognises this by the two -1 marks and reports a normal end.
    if (!hasNvr && !hasDev)
        return Fail(16);
    bool useNvr;
    if (nvrExact && devExact)
        useNvr = m_bNVRFirst;
    else if (nvrExact || devExact)
        useNvr = nvrExact;
    else if (!hasNvr || !hasDev)
        useNvr = hasNvr;
    else if (nvrPos.second != devPos.second)
        useNvr = nvrPos.second < devPos.second;
    else
        useNvr = m_bNVRFirst;
    CPlaybackFile* src = useNvr ? m_nvrFiles[nvrPos.first] : m_files[devPos.first];
    const int32_t at = useNvr ? nvrPos.second : devPos.second;
    std::shared_ptr<CPlaybackFile> copy = Owned(src->Duplicate(at, -1));
    m_curFile = copy;
    m_bPlayingNVR = useNvr;
    if (!GetStreamAndPlayFile(copy))
        return false;
    CORVANE_LOG(LOG_LEVEL_DBG,
                useNvr ? "[qz][CMixStreamPlayerEx::LocateFileAndPlay]Play a NVR video file successfully. [%s, %s]"
                       : "[qz][CMixStreamPlayerEx::LocateFileAndPlay]Play a Non-NVR video file successfully. [%s, %s]",
                TimeText(copy->GetStreamBegTime()).c_str(), TimeText(copy->GetStreamEndTime()).c_str());
    return true;
}

bool CMixStreamPlayerEx::GetStreamAndPlayFile(const std::shared_ptr<CPlaybackFile>& file)
{
    return CStreamPlayer::GetStreamAndPlayFile(file);
}

// Unlike the base player, it does not take the next list entry but searches again from the second
// after the current file. If an NVR file ends at 1199, the search is for 1200, and a device file
// covering that second continues from there.
bool CMixStreamPlayerEx::Run()
{
    m_mutex.Lock();
    const int pos = m_stream.GetStreamPos();
    if (pos == 200) {
        StopSequence();
        m_mutex.Unlock();
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CStreamPlayer::Run] StatePlayException after m_stream.GetStreamPos() == 200. StreamHandle = "
                    "[%d]",
                    m_stream.GetHandle());
        Notify(StateException);
        return false;
    }
    if (pos == 100 && m_player.GetSourceBufferRemain() == 0) {
        std::shared_ptr<CPlaybackFile> cur = m_curFile;
        const int32_t next = cur ? cur->GetEndTime() + 1 : -1;
        if (cur && LocateFileAndPlay(next)) {
            m_mutex.Unlock();
            Notify(StateFileChanged);
            Kivo_Sleep(WatchIntervalMs);
            return true;
        }
        // Must be read before StopSequence, which clears the indexes and would make a failure look
        // like the normal end.
        const bool nothingLeft = m_iCurIndex.load() == -1 && m_iNVRIndex.load() == -1;
        StopSequence();
        m_mutex.Unlock();
        if (nothingLeft) {
            Notify(StateEnd);
        } else {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CMixStreamPlayerEx::Run] StatePlayException after failed to "
                                       "LocateFileAndPlay");
            Notify(StateException);
        }
        return false;
    }
    m_mutex.Unlock();
    Kivo_Sleep(WatchIntervalMs);
    return true;
}

bool CMixStreamPlayerEx::SetPlaybackTime(int32_t time)
{
    if (!IsPlayback())
        return StartPlayback(time);
    if (time == -1)
        return Fail(8);
    m_mutex.Lock();
    // Either list may have been marked as used up, so both are opened again; otherwise a seek
    // backwards would miss their files.
    m_iCurIndex = 0;
    m_iNVRIndex = 0;
    if (LocateFileAndPlay(time)) {
        m_mutex.Unlock();
        Notify(StateFileChanged);
        return true;
    }
    const bool none = m_iCurIndex.load() == -1 && m_iNVRIndex.load() == -1;
    const uint64_t err = GetLastErrorCode();
    // Released before EndThread for the same reason as in the base player's seek.
    m_mutex.Unlock();
    EndThread();
    StopSequence();
    SetLastErrorCode(err);
    if (none) {
        Notify(StateStopped);
    } else {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CMixStreamPlayerEx::SetPlaybackTime] StatePlayException after failed to "
                                   "LocateFileAndPlay");
        Notify(StateException);
    }
    return false;
}

void CMixStreamPlayerEx::StopPlayback(bool exception)
{
    if (!IsPlayback())
        return;
    EndThread();
    StopSequence();
    if (!exception) {
        Notify(StateStopped);
        return;
    }
    CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CMixStreamPlayerEx::StopPlayback] StatePlayException after failed to "
                               "CMixStreamPlayerEx::StopPlayback with bException = true");
    Notify(StateException);
}

// Returns the file being played, which may be a cut copy from either list. The pointer is only
// borrowed from m_curFile and must not be kept across a file change or a seek.
CPlaybackFile* CMixStreamPlayerEx::GetCurPlayFile()
{
    std::lock_guard<Kivo_Mutex> guard(m_mutex);
    return IsPlayback() ? m_curFile.get() : nullptr;
}

} // namespace Corvane
