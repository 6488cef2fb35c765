// One player port fed with a stream: open on the 40-byte header, decode the
// data it is fed, draw into a native window; pause, single frames, seven
// speed levels with B-frame dropping, sound through the single audio output,
// JPEG snapshots from the display callback and digital zoom. In file mode it
// keeps the last 2 MB fed (the play history clips are cut from).
//
// Threads: InputStreamData runs on the data thread (a library callback
// thread or the stream player's thread), everything else on caller threads;
// the display callback runs on the player library's thread.
#pragma once

#include "module/InfoMgr/DataProcess/ClipFileDataProcess.h"
#include "module/InfoMgr/DataProcess/SnapshotFileDataProcess.h"
#include "module/Playback/StorageStream.h"
#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"
#include "platform/lumora/Lumora.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Corvane {

struct ClipParam
{
    uint32_t uiChannelLSH = 0;
    uint32_t uiStreamLSH = 0;
    std::string strName1;
    std::string strName2;
};
using SnapshotParam = ClipParam;

// A name from a device or an operator made safe for a file name: path
// separators, ".." and control characters become "_".
std::string SafeFileNamePart(const std::string& text);
// The path itself, or with "(n)" before the extension when that file exists.
std::string UniquePath(const std::string& path);

class CPlayStream : public CObservablePlayStream, public CObserver, public CBaseErrorCode
{
public:
    enum
    {
        HeaderSize = 40,
        HistorySize = 2 * 1024 * 1024,
        SourceBufferSize = 2 * 1024 * 1024,
        InputRetryMs = 15,
        SnapshotWaitMs = 1000
    };

    CPlayStream();
    ~CPlayStream() override;

    int getPort() const { return m_nPort; }
    bool Play(const uint8_t* pHeader, uint32_t dwLength, void* hWnd, bool bNonBlocking, bool bRealTime);
    void Stop();
    // 1 not open, 2 buffer full in non-blocking mode (block dropped), 0 taken.
    int InputStreamData(const uint8_t* pData, uint32_t dwLength);
    bool IsEqualToStreamHead(const uint8_t* pHeader);

    bool Pause(bool bPause);
    bool Fast();
    bool Slow();
    int SetSpeedTo(int iLevel);
    bool Frame();
    bool Normal();
    time_t GetOSDTime();
    uint32_t GetPlayedTime();
    uint32_t GetSourceBufferRemain();
    void ClearBuf();
    bool ThrowBFrame(uint32_t uiCount);
    bool SetDisplayBuf(uint32_t uiFrames);
    bool RegisterDrawFun(LUMORA_DRAW_CB pCallback, void* pUser);
    bool SetDisplayRegion(float fLeft, float fTop, float fRight, float fBottom);
    bool GetPictureSize(int32_t& iWidth, int32_t& iHeight);
    bool RefreshPlay() { return true; }
    bool OpenSound();
    void CloseSound();
    bool SetVolume(uint16_t wVolume);
    uint16_t GetVolume();
    bool OpenSmartAnalyze() { return RenderPrivate(1, true); }
    bool CloseSmartAnalyze() { return RenderPrivate(1, false); }
    bool OpenIVS() { return RenderPrivate(2, true); }
    bool CloseIVS() { return RenderPrivate(2, false); }
    bool Snapshot(const SnapshotParam& param, const std::string& strPath);
    void Update() override;

    // Read by the owner after a successful Snapshot.
    tagSnapshotFileData m_struLastSnapshot;

    // Clips (file mode): from the first start packet of the play history
    // on, split at the next start packet beyond the split size. begin: start
    // of the played file in seconds, -1 unknown. Each finished file is
    // reported with state 1 (record in m_struLastClip), a failure with 2.
    bool StartClips(const ClipParam& param, int32_t begin);
    void StopClips();
    bool IsClipping() const { return m_bClipping; }
    tagClipFileData m_struLastClip;
    std::string m_strLastClipPath;
    // 1 GiB; tests make it smaller.
    static void SetClipSplitSize(uint32_t bytes) { s_uClipSplitSize = bytes; }

    bool IsOpen() const { return m_bOpen.load(); }
    // A feeding thread blocked on a full player returns (the owner is leaving).
    void SetNonBlocking(bool bNonBlocking) { m_bNonBlocking = bNonBlocking; }
    bool IsSoundOpened() const { return m_bSound; }
    bool IsPaused() const { return m_bPaused; }
    bool IsFrameStep() const { return m_bFrameStep; }
    int GetSpeedLevel() const { return m_iSpeed; }
    // The play history, oldest byte first (file mode; empty otherwise).
    std::vector<uint8_t> GetHistory();

    static void DisplayCBFun(int nPort, char* pBuf, int nSize, int nWidth, int nHeight, int nStamp, int nType,
                             int nReserved);

private:
    bool Fail(uint32_t sub, uint32_t code);
    bool PlayerFail() { return Fail(CErrorMgr::SUB_PLAYER, Lumora_GetLastError(m_nPort)); }
    bool RenderPrivate(int type, bool on);
    void AppendHistory(const uint8_t* pData, uint32_t dwLength);
    void ClipsStream(const uint8_t* pData, uint32_t dwLength);
    bool FinishClipFile();
    void EndClip(bool notify);
    void CloseClipAnalysis();

    int m_nPort = -1;
    std::atomic<bool> m_bOpen{false};
    void* m_hWnd = nullptr;
    std::atomic<bool> m_bNonBlocking{false};
    bool m_bRealTime = true;
    // Read by the thread that feeds a live stream.
    std::atomic<bool> m_bPaused{false};
    bool m_bFrameStep = false;
    int m_iSpeed = 0;
    uint32_t m_uiThrowB = 0;
    bool m_bSound = false;

    // Guards the play history and the stored header.
    Kivo_Mutex m_clipMutex;
    uint8_t m_header[HeaderSize] = {};
    std::vector<uint8_t> m_history;   // ring of HistorySize bytes
    size_t m_historyNext = 0;         // where the next byte goes
    bool m_historyFull = false;

    // Clip state, under m_clipMutex.
    static uint32_t s_uClipSplitSize;
    bool m_bClipping = false;
    uint32_t m_uClipBytes = 0;
    int m_hClipAnalysis = -1;
    CStorageStream m_clipWriter;
    ClipParam m_clipParam;
    std::string m_strClipFolder;
    std::string m_strClipBaseName;    // working name without times
    std::string m_strClipName;
    std::string m_strClipPath;
    time_t m_tClipStart = 0;

    // Snapshot hand-over with the display callback.
    std::mutex m_snapMutex;
    KIVO_SEM_T m_snapSem;
    bool m_bSnapRequest = false;
    bool m_bSnapOk = false;
    std::string m_strSnapPath;
};

} // namespace Corvane
