// The source of a recording's stream: pulled from its device by time or
// file name, from a PC-based NVR, or read from a mounted NAS share, with
// its position, pause and a speed limit. Blocks reach the owner's data
// callback on the library's thread: type 1 the 40-byte header, 2 data.
#ifndef CORVANE_MODULE_PLAYBACK_REMOTESTREAM_H
#define CORVANE_MODULE_PLAYBACK_REMOTESTREAM_H

#include "module/Playback/PlaybackFile.h"
#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Corvane {

// The encoding device whose recording a PC-based NVR holds.
struct NVRParamEx
{
    uint32_t uiPort = 0;
    std::string strAddress;
    std::string strIdentifier;
};

// One mount per NAS share, counted by its users; an unused mount stays
// until a mount of another share releases it.
class CNetworkDriveMapper
{
public:
    CNetworkDriveMapper();
    ~CNetworkDriveMapper() { Clear(); }

    // The local folder of the share ("host/path"), empty when it cannot be mounted.
    std::string CreateNetworkDrive(const std::string& share);
    void DeleteNetworkDrive(const std::string& share);
    void CancelUnused();
    void Clear();

    // Mount folders are made under this folder (default: "Share/" in the
    // client's data folder).
    void SetMountRoot(const std::string& root);
    // The NAS account; never logged.
    void SetAccount(const std::string& name, const std::string& password);
    // -1 when the share has no mount.
    int UseCount(const std::string& share);

private:
    struct MapDriveInfo
    {
        std::string strFolder;
        int32_t iUseCount = 0;
    };
    Kivo_Mutex m_mutex;
    std::map<std::string, MapDriveInfo> m_drives;
    std::string m_strRoot;
    std::string m_strAccount;
    std::string m_strPassword;
};

CNetworkDriveMapper& DriveMapper();

class CRemoteStream : public CObservableRemoteStream, public CBaseErrorCode
{
public:
    typedef void (*DataCallBack)(int handle, uint32_t type, uint8_t* buffer, uint32_t length, void* user);

    CRemoteStream() = default;
    ~CRemoteStream() override = default;

    void SetCallBack(DataCallBack callback, void* user)
    {
        m_pCallBack = callback;
        m_pUser = user;
    }
    bool StartByTime(const std::shared_ptr<CPlaybackFile>& file, int userID, int channel);
    bool StartByTime(const std::shared_ptr<CPlaybackFile>& file, int userID, int channel, const NVRParamEx& nvr);
    bool StartByFileName(const std::shared_ptr<CPlaybackFile>& file, int userID);
    void Stop();
    // 0-100 as the source reports it, 200 when the query fails, 0 without a stream.
    int GetStreamPos();
    bool Pause(bool pause);
    bool SetStreamSpeed(uint32_t kbps);

    bool IsRunning() const { return m_iHandle != -1; }
    bool IsFromNAS() const { return m_bNAS; }
    int GetHandle() const { return m_iHandle; }

    static void NasCallBack(int handle, uint32_t type, uint8_t* buffer, uint32_t length, void* user);

private:
    bool StartDevice(int userID, int channel);
    void StartFlow();
    int Kind() const { return m_file ? m_file->GetFileType() : -1; }

    int32_t m_iHandle = -1;
    std::shared_ptr<CPlaybackFile> m_file;
    DataCallBack m_pCallBack = nullptr;
    void* m_pUser = nullptr;
    bool m_bNAS = false;
};

} // namespace Corvane

#endif
