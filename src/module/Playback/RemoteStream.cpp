/*
 * Streams a recording either from a device through ORBNET or from a NAS share through FILVANE, and
 * mounts the shares it needs. CRemoteStream is idle while its handle is -1; each start method
 * calls Stop first, then opens a handle and keeps the file until the next Stop. m_bNAS records
 * which library the handle belongs to, so the later calls go to the right one. The process-wide
 * mapper counts the uses of each mounted share: starting a NAS stream takes one and Stop gives it
 * back, but the mount itself is removed later.
 */
#include "module/Playback/RemoteStream.h"

#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"
#include "module/Public/Utility.h"
#include "platform/commonutil/CommonUtil.h"
#include "platform/filvane/Filvane.h"
#include "platform/orbnet/OrbNetPlayback.h"

#include <cstring>
#include <ctime>

namespace Corvane {
namespace {

const char kUnknownSource[] = "未知的流数据来源类型";

// A template because the two libraries have separate time types with the same field names.
template <class T>
T TimeRecord(int32_t seconds)
{
    T t{};
    // A negative time, or one that can't be converted, gives an all-zero record instead of an
    // error.
    if (seconds < 0)
        return t;
    const time_t v = seconds;
    std::tm tm{};
    if (!localtime_r(&v, &tm))
        return t;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    t.dwYear = static_cast<uint32_t>(tm.tm_year + 1900);
    t.dwMonth = static_cast<uint32_t>(tm.tm_mon + 1);
    t.dwDay = static_cast<uint32_t>(tm.tm_mday);
    t.dwHour = static_cast<uint32_t>(tm.tm_hour);
    t.dwMinute = static_cast<uint32_t>(tm.tm_min);
    t.dwSecond = static_cast<uint32_t>(tm.tm_sec);
    return t;
}

bool IsDeviceKind(int kind)
{
    // NAS files are left out on purpose: their handle may come from either library, so callers
    // test them together with m_bNAS.
    return kind == CPlaybackFile::TYPE_SIMPLE || kind == CPlaybackFile::TYPE_DVR_CONTINUOUS ||
           kind == CPlaybackFile::TYPE_DVR_EVENT || kind == CPlaybackFile::TYPE_DVR_LABEL ||
           kind == CPlaybackFile::TYPE_NVR_CONTINUOUS;
}

const std::string& ShareOf(const CPlaybackFile& f)
{
    // The cast is unchecked, so call this only for a file of type TYPE_NAS_CONTINUOUS.
    return static_cast<const CNASContinuousFile&>(f).GetSharePath();
}

} // namespace

// ---- Drive mapper --------------------------------------------------------------

CNetworkDriveMapper::CNetworkDriveMapper() : m_strRoot(CSystemCfg::DefaultFileDir() + "Share/") {}

CNetworkDriveMapper& DriveMapper()
{
    // Built on first use, which C++ makes thread-safe, and shared by all streams so that their use
    // counts add up in one place.
    static CNetworkDriveMapper mapper;
    return mapper;
}

void CNetworkDriveMapper::SetMountRoot(const std::string& root)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_strRoot = root;
    // CreateNetworkDrive appends the letter directly, so a non-empty root must end in a slash.
    // Shares already mounted keep the folder they were given.
    if (!m_strRoot.empty() && m_strRoot.back() != '/')
        m_strRoot += '/';
}

void CNetworkDriveMapper::SetAccount(const std::string& name, const std::string& password)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_strAccount = name;
    m_strPassword = password;
}

int CNetworkDriveMapper::UseCount(const std::string& share)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    auto it = m_drives.find(share);
    // -1 means not mounted; 0 means still mounted but without users.
    return it == m_drives.end() ? -1 : it->second.iUseCount;
}

std::string CNetworkDriveMapper::CreateNetworkDrive(const std::string& share)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    auto it = m_drives.find(share);
    // An entry whose count has dropped to 0 is still mounted and is simply taken into use again.
    // Each non-empty folder returned here or below must be matched by one DeleteNetworkDrive.
    if (it != m_drives.end()) {
        ++it->second.iUseCount;
        return it->second.strFolder;
    }
    MakeFullPathDir(m_strRoot.c_str());
    std::string mounted;
    std::string candidate;
    bool free = false;
    // Tries Z down to B, so at most 25 folders under the root. A non-zero answer from the space
    // query is taken to mean that nothing is mounted there.
    for (char letter = 'Z'; letter >= 'B'; --letter) {
        candidate = m_strRoot + letter + "/";
        if (GetLocalDriveSpace(candidate.c_str(), nullptr, nullptr) != 0) {
            free = true;
            break;
        }
    }
    if (free) {
        KIVO_FILE_INFO info;
        // A folder left by an earlier mount is used again.
        const bool exists = Kivo_PathStat(candidate.c_str(), &info) == 0 && info.type == KIVO_FILE_TYPE_DIR;
        if (!exists && Kivo_MakeDir(candidate.c_str()) == -1) {
            CORVANE_LOG(LOG_LEVEL_INF, "[qz][CNetworkDriveMapper::CreateNetworkDrive]创建磁盘目录[%s]失败",
                        candidate.c_str());
        } else {
            // Splits at the first slash: "host/a/b" gives host "host" and remote "a/b". Without a
            // slash the whole text is the host and the remote part is empty.
            const size_t slash = share.find('/');
            const std::string host = share.substr(0, slash);
            const std::string remote = slash == std::string::npos ? std::string() : share.substr(slash + 1);
            if (MapNetworkDriveToLocal(10, host.c_str(), remote.c_str(), candidate.c_str(), m_strAccount.c_str(),
                                       m_strPassword.c_str()) != 0) {
                // The folder is removed again so that a failed mount leaves no empty mount point.
                Kivo_RemoveDir(candidate.c_str());
            } else {
                // The entry is made only after the mount succeeded, so the map lists no share that
                // failed to mount.
                MapDriveInfo& info2 = m_drives[share];
                info2.strFolder = candidate;
                ++info2.iUseCount;
                mounted = candidate;
            }
        }
    }
    // Takes m_mutex again while it is held here, so Kivo_Mutex must stay recursive. An idle share
    // is thus unmounted when another one is asked for, not when its last stream stops.
    CancelUnused();
    return mounted;
}

void CNetworkDriveMapper::DeleteNetworkDrive(const std::string& share)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Only the count drops; the mount stays, so a stream restarted soon can reuse it. A share that
    // is not in the map is ignored.
    auto it = m_drives.find(share);
    if (it != m_drives.end())
        --it->second.iUseCount;
}

void CNetworkDriveMapper::CancelUnused()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (auto it = m_drives.begin(); it != m_drives.end(); ++it) {
        if (it->second.iUseCount > 0)
            continue;
        // The share must be unmounted before its folder can be removed.
        MapCancelLocalTarget(it->second.strFolder.c_str(), 1);
        // The mount point is a folder: removed as one.
        if (Kivo_RemoveDir(it->second.strFolder.c_str()) == -1)
            CORVANE_LOG(LOG_LEVEL_INF, "[qz][CNetworkDriveMapper::CancelUnused]删除磁盘目录[%s]失败",
                        it->second.strFolder.c_str());
        // The entry goes even if the folder could not be removed; a later mount can use that
        // folder again. Returning at once limits each call to one share and avoids stepping the
        // iterator that erase has invalidated.
        m_drives.erase(it);
        return;
    }
}

void CNetworkDriveMapper::Clear()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Use counts are ignored, so streams reading from a share must be stopped first. A
    // DeleteNetworkDrive that comes later finds no entry and does nothing.
    for (auto& d : m_drives) {
        MapCancelLocalTarget(d.second.strFolder.c_str(), 1);
        Kivo_RemoveDir(d.second.strFolder.c_str());
    }
    m_drives.clear();
}

// ---- Remote stream ------------------------------------------------------------------

void CRemoteStream::StartFlow()
{
    // The callback is set before playback starts, so the first data already has a receiver.
    ORBNET_SetPlayDataCallBack(m_iHandle, reinterpret_cast<ORBNET_PLAYDATA_CALLBACK>(m_pCallBack), m_pUser);
    ORBNET_PlayBackControl(m_iHandle, ORBNET_PLAYSTART, 0, nullptr);
}

bool CRemoteStream::StartDevice(int userID, int channel)
{
    // Reads the times from m_file, which the caller must have set. On failure the handle stays -1
    // and the caller reports the error.
    const ORBNET_TIME begin = TimeRecord<ORBNET_TIME>(m_file->GetStreamBegTime());
    const ORBNET_TIME end = TimeRecord<ORBNET_TIME>(m_file->GetStreamEndTime());
    m_iHandle = ORBNET_PlayBackByTime(userID, channel, &begin, &end, nullptr);
    return m_iHandle != -1;
}

bool CRemoteStream::StartByTime(const std::shared_ptr<CPlaybackFile>& file, int userID, int channel)
{
    // Releases the previous handle and share use while m_file still names them. This happens even
    // if the new file is null.
    Stop();
    if (!file)
        return false;
    const int kind = file->GetFileType();
    if (IsDeviceKind(kind)) {
        m_file = file;
        if (!StartDevice(userID, channel)) {
            const uint32_t err = ORBNET_GetLastError();
            SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_ORBNET, err);
            CORVANE_LOG(LOG_LEVEL_ERR,
                        "[qz][CRemoteStream::StartByTime]ORBNET_PlayBackByTime failure, error code: [%d]", err);
            m_file.reset();
            return false;
        }
        StartFlow();
        return true;
    }
    if (kind != CPlaybackFile::TYPE_NAS_CONTINUOUS)
        return false;

    m_file = file;
    const std::string share = ShareOf(*file);
    // Takes one use of the share. An empty folder means that it could not be mounted, and the
    // recording is then requested from the device instead.
    const std::string folder = DriveMapper().CreateNetworkDrive(share);
    if (!folder.empty()) {
        m_bNAS = true;
        const FILVANE_TIME begin = TimeRecord<FILVANE_TIME>(file->GetStreamBegTime());
        const FILVANE_TIME end = TimeRecord<FILVANE_TIME>(file->GetStreamEndTime());
        FILVANE_SOURCE source{};
        // Points into the local string, which has to outlive the call below.
        source.sFolder = folder.c_str();
        // The callback and this are handed over with the request, so StartFlow, which is for
        // device handles, is not called on this path. If opening fails here, there is no fallback
        // to the device.
        m_iHandle = FILVANE_GetStreamByTimeEx(&source, &begin, &end,
                                              static_cast<const CNASContinuousFile&>(*file).GetNASChannel(), 16,
                                              &CRemoteStream::NasCallBack, this);
        if (m_iHandle == -1) {
            const uint32_t err = FILVANE_GetLastError();
            SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_FILE, err);
            CORVANE_LOG(LOG_LEVEL_ERR,
                        "[qz][CRemoteStream::StartByTime]FILVANE_GetStreamByTimeEx failure, error code: [%d]", err);
            // The mount's use is given back: no Stop will follow.
            DriveMapper().DeleteNetworkDrive(share);
        }
    } else {
        // A NAS file with this flag false tells Stop, Pause and GetStreamPos that the handle
        // belongs to ORBNET.
        m_bNAS = false;
        const bool ok = StartDevice(userID, channel);
        CORVANE_LOG(
            LOG_LEVEL_INF,
            "[xub][CRemoteStream::StartByTime]NAS mapping failed, call ORBNET_PlayBackByTime to get stream from "
            "device! Device iUserID = %d, uChannelNo = %d!",
            userID, channel);
        if (!ok) {
            const uint32_t err = ORBNET_GetLastError();
            SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_ORBNET, err);
            CORVANE_LOG(LOG_LEVEL_ERR,
                        "[qz][CRemoteStream::StartByTime]failed to NAS mapping, and ORBNET_PlayBackByTime failure, "
                        "error code: [%d]",
                        err);
        } else {
            StartFlow();
        }
    }
    // Common exit for a failed share or device start: the stream is idle again and holds no file.
    if (m_iHandle == -1) {
        m_file.reset();
        m_bNAS = false;
        return false;
    }
    return true;
}

bool CRemoteStream::StartByTime(const std::shared_ptr<CPlaybackFile>& file, int userID, int channel,
                                const NVRParamEx& nvr)
{
    Stop();
    if (!file)
        return false;
    // The login is that of the PC-based NVR, so the condition names the camera device whose
    // recording is wanted.
    ORBNET_PLAYCOND_Recvane cond{};
    cond.dwSize = sizeof cond;
    // Address and serial are cut to 16 and 48 bytes; the zeroed record pads shorter ones, while
    // one of full length has no terminator.
    std::memcpy(cond.sDeviceAddress, nvr.strAddress.data(), std::min<size_t>(16, nvr.strAddress.size()));
    cond.wDevicePort = static_cast<uint16_t>(nvr.uiPort);
    std::memcpy(cond.sDeviceSerial, nvr.strIdentifier.data(), std::min<size_t>(48, nvr.strIdentifier.size()));
    cond.lChannel = channel;
    cond.struBeginTime = TimeRecord<ORBNET_TIME>(file->GetStreamBegTime());
    cond.struEndTime = TimeRecord<ORBNET_TIME>(file->GetStreamEndTime());
    m_iHandle = ORBNET_PlayBackByTime_Recvane(userID, &cond);
    if (m_iHandle == -1) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_ORBNET, ORBNET_GetLastError());
        return false;
    }
    // Stored only after a successful open, so a failure leaves the stream idle. Stop needs the
    // file to tell which library to close with.
    m_file = file;
    StartFlow();
    return true;
}

bool CRemoteStream::StartByFileName(const std::shared_ptr<CPlaybackFile>& file, int userID)
{
    Stop();
    if (!file)
        return false;
    const int kind = file->GetFileType();
    if (kind == CPlaybackFile::TYPE_NAS_CONTINUOUS) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_ORBNET, ORBNET_GetLastError());
        return false;
    }
    // Only continuous device and NVR files can be opened by name; other kinds are refused without
    // asking the device.
    if (kind != CPlaybackFile::TYPE_DVR_CONTINUOUS && kind != CPlaybackFile::TYPE_NVR_CONTINUOUS) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, 8);
        return false;
    }
    // One byte more than the copy below can fill, so the name is terminated even when cut at 100
    // bytes.
    char name[101] = {};
    std::memcpy(name, file->GetFileName().data(), std::min<size_t>(100, file->GetFileName().size()));
    m_iHandle = ORBNET_PlayBackByName(userID, name, nullptr);
    if (m_iHandle == -1) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_ORBNET, ORBNET_GetLastError());
        return false;
    }
    m_file = file;
    StartFlow();
    return true;
}

void CRemoteStream::Stop()
{
    // Makes a repeated Stop harmless and lets each start method call it unconditionally.
    if (m_iHandle == -1)
        return;
    const int kind = Kind();
    // A NAS file that was streamed from the device after a failed mount is closed through ORBNET
    // as well.
    if (IsDeviceKind(kind) || (kind == CPlaybackFile::TYPE_NAS_CONTINUOUS && !m_bNAS)) {
        ORBNET_StopPlayBack(m_iHandle);
    } else if (kind == CPlaybackFile::TYPE_NAS_CONTINUOUS) {
        FILVANE_Stop(m_iHandle);
        // Reading ends before the share's use is given back, and the share name comes from m_file,
        // so the file is reset last.
        DriveMapper().DeleteNetworkDrive(ShareOf(*m_file));
    } else {
        throw CError(ERROR_LEVEL1_ENUM, kUnknownSource, 0);
    }
    m_iHandle = -1;
    m_bNAS = false;
    m_file.reset();
}

int CRemoteStream::GetStreamPos()
{
    if (m_iHandle == -1)
        return 0;
    const int kind = Kind();
    if (kind == CPlaybackFile::TYPE_NAS_CONTINUOUS && m_bNAS)
        return FILVANE_GetPos(m_iHandle);
    if (!IsDeviceKind(kind) && kind != CPlaybackFile::TYPE_NAS_CONTINUOUS)
        throw CError(ERROR_LEVEL1_ENUM, kUnknownSource, 0);
    uint32_t pos = 0;
    if (!ORBNET_PlayBackControl_V40(m_iHandle, ORBNET_PLAYGETPOS, nullptr, 0, &pos, nullptr)) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz]ORBNET_PlayBackControl_V40 error, return 200, error code: [%d]",
                    ORBNET_GetLastError());
        // 200 is the failure value, not a position; an idle stream returns 0 instead.
        return 200;
    }
    return static_cast<int>(pos);
}

bool CRemoteStream::Pause(bool pause)
{
    if (m_iHandle == -1)
        return false;
    if (m_bNAS)
        return FILVANE_GetStreamPause(m_iHandle, pause ? 1 : 0) != 0;
    // ORBNET has separate commands for pausing and resuming, whereas FILVANE takes a 1 or 0.
    return ORBNET_PlayBackControl_V40(m_iHandle, pause ? ORBNET_PLAYPAUSE : ORBNET_PLAYRESTART, nullptr, 0, nullptr,
                                      nullptr) != 0;
}

bool CRemoteStream::SetStreamSpeed(uint32_t kbps)
{
    if (m_iHandle == -1) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, 0);
        return false;
    }
    if (m_bNAS)
        return true;   // a mounted share is read without a speed limit
    // 4 is the size in bytes of the kbps value passed by address.
    if (!ORBNET_PlayBackControl_V40(m_iHandle, ORBNET_PLAYSETSPEED, &kbps, 4, nullptr, nullptr)) {
        // Read once, before the logging calls, so that the log and the stored error carry the same
        // code.
        const uint32_t err = ORBNET_GetLastError();
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz]CRemoteStream::SetDownloadSpeed设置下载速度失败，错误码%d：，原因：%s", err,
                    ORBNET_GetErrorMsg(nullptr));
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_ORBNET, err);
        return false;
    }
    return true;
}

void CRemoteStream::NasCallBack(int handle, uint32_t type, uint8_t* buffer, uint32_t length, void* user)
{
    // user is the stream passed when the share was opened. The data is forwarded with the owner's
    // own user pointer, so the owner's callback gets the same arguments as for a device stream,
    // and without a callback the data is dropped.
    auto* self = static_cast<CRemoteStream*>(user);
    if (self && self->m_pCallBack)
        self->m_pCallBack(handle, type, buffer, length, self->m_pUser);
}

} // namespace Corvane
