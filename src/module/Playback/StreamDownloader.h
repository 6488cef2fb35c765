// Recordings copied from devices and NVRs into local files: whole files, or
// the part of a file list inside a time span. Each file is written as its
// stream arrives, named after its first and last second when complete,
// given a cover picture and registered as a clip; an interrupted clip can
// be continued where its local file ends.
#ifndef CORVANE_MODULE_PLAYBACK_STREAMDOWNLOADER_H
#define CORVANE_MODULE_PLAYBACK_STREAMDOWNLOADER_H

#include "module/InfoMgr/DataProcess/ClipFileDataProcess.h"
#include "module/Playback/PlaybackFile.h"
#include "module/Playback/RemoteStream.h"
#include "module/Playback/StorageStream.h"
#include "module/Public/BaseThread.h"
#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane {

class CStreamDownloaderParam
{
public:
    virtual ~CStreamDownloaderParam() {}
    virtual int GetDownloaderParamType() const { return 0; }

    // Kind 5 (NVR) looks up key 5, every other kind key 1; -1 when absent.
    int32_t GetUserID(int kind) const;
    int32_t GetChannelNo(int kind) const;

    std::map<int, int32_t> m_mapUserID;
    std::map<int, uint32_t> m_mapChannelNo;
    uint32_t m_uStreamLSH = 0;
    uint32_t m_uChannelLSH = 0;
    std::string m_strGroupName;
    std::string m_strCameraName;
};

class CStreamDownloaderParamEx : public CStreamDownloaderParam
{
public:
    int GetDownloaderParamType() const override { return 1; }
    int32_t m_iDevicePort = 0;
    std::string m_strDeviceAddress;
    std::string m_strDeviceIdentifier;
};

class CStreamDownloader : public CObservableStreamDownloader, public CBaseThread, public CBaseErrorCode
{
public:
    enum State
    {
        StateStarted = 1,
        StateStopped = 2,
        StateFinished = 3,
        StateFailed = 4,
        StateFileStarted = 5,
        StateFileFinished = 6
    };
    enum { StartTimeoutMs = 5000, WatchIntervalMs = 40 };

    CStreamDownloader();
    ~CStreamDownloader() override;

    // Takes the object when no download runs.
    bool SetParams(CStreamDownloaderParam* param);
    bool Download(const CPlaybackFile::FileList& files, const std::vector<uint32_t>& resumeIndexes,
                  const std::vector<uint32_t>& resumeKeys);
    bool DownloadByTime(const CPlaybackFile::FileList& files, int32_t begin, int32_t end);
    void StopDownload(bool exception);
    void Disable();
    bool SetDownloadSpeed(uint32_t kbps);
    int GetTotalDownloadPos() const;
    int GetCurDownloadPos();
    bool IsDownloading() const { return m_iCurIndex.load() != -1; }

    const tagClipFileData& GetClip() const { return m_struClip; }
    const std::string& GetFinalPath() const { return m_strFinalPath; }

    static void DownloadStream(int handle, uint32_t type, uint8_t* buffer, uint32_t length, void* user);
    // The wait for a stream's first header; tests make it shorter.
    static void SetStartTimeout(unsigned int ms) { s_uStartTimeoutMs = ms; }

protected:
    bool Run() override;
    bool InitInstance() override;
    void ExitInstance() override;

private:
    void Notify(int state) { NotifyObservers(static_cast<StateType>(state)); }
    void Notify(int state, uint32_t value) { NotifyObservers(static_cast<StateType>(state), value); }
    bool Fail(uint32_t code)
    {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, code);
        return false;
    }
    bool CreateSem();
    void DestroySem();
    bool WaitFirstData();
    bool StartDownloadFile();
    bool StopDownloadFile();
    void StopExceptionWithoutNotify();
    bool FindIndexByTime(int32_t t);
    bool DownloadInThread();
    bool DownloadByTimeInThread();
    void Clear()
    {
        m_iCurIndex = -1;
        m_files.clear();
    }

    CRemoteStream m_stream;
    CStorageStreamEx m_storage;
    CStreamDownloaderParam* m_pParam = nullptr;
    bool m_bEnabled = false;
    CPlaybackFile::FileList m_files;
    std::vector<uint32_t> m_resumeIndexes;
    std::vector<uint32_t> m_resumeKeys;
    std::shared_ptr<CPlaybackFile> m_curFile;
    std::atomic<int32_t> m_iCurIndex{-1};
    int32_t m_iLastIndex = -1;
    int32_t m_iResumeKey = -1;
    bool m_bCreatedFile = false;
    std::atomic<uint64_t> m_ullDownloaded{0};
    std::atomic<uint64_t> m_ullTotal{0};
    std::string m_strFileName;
    std::string m_strFilePath;
    int32_t m_iStartTime = 0;
    std::string m_strFinalPath;
    tagClipFileData m_struClip;
    bool m_bByTime = false;
    int32_t m_iSpanBegin = -1;
    int32_t m_iSpanEnd = -1;
    bool m_bNVRFirst = false;
    Kivo_Mutex m_mutex;
    // Exists only while a start waits for its first data; the data thread
    // posts it under m_semMutex, so it is never posted after destruction.
    Kivo_Mutex m_semMutex;
    KIVO_SEM_T m_sem{};
    bool m_bSemValid = false;

    static unsigned int s_uStartTimeoutMs;
};

} // namespace Corvane

#endif
