// Local recording of one preview's live stream through the local storage
// library, which names and writes the files and reports closed files, removed
// files and a full disk by messages on its own thread.
//
// Starts, stops and inputs are serialised by the record mutex (inputs come
// from the connection's data thread); notifications are sent after it is
// released.
#pragma once

#include "module/Public/EngineObserver.h"
#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"

#include <cstdint>
#include <string>

class CLocalStorage;

namespace Corvane {

struct RecordParam
{
    std::string strDeviceAddr;
    uint16_t wDevicePort = 0;
    int32_t iChannel = -1;
    int32_t iStreamLSH = -1;
    int32_t iSMSLSH = -1;         // -1: no media server
};

class CRecord : public CObservableRecord, public CSimpleErrorCode
{
public:
    enum StateType_
    {
        RecordStarted = 1,
        RecordStopped = 2,
        FileClosed = 3,
        DiskFull = 4
    };

    CRecord();
    ~CRecord() override;

    bool StartRecord(const RecordParam& param, const uint8_t* pHeader, uint32_t dwLength);
    void StopRecord();
    void InputHeader(const uint8_t* pHeader, uint32_t dwLength);
    void InputData(const uint8_t* pData, uint32_t dwLength, uint32_t dwType);

    bool IsRecording();
    bool IsHeaderGiven();
    std::string GetLastFileName();
    std::string GetRecordID();

    static std::string MakeRecordID(const RecordParam& param);
    static int RecordMsgCallBack(int nMsgType, char* pData, uint32_t dwLength, void* pUser);
    // The process-wide storage object (null when the factory failed).
    static CLocalStorage* Storage();

private:
    bool StopLocked();

    bool m_bRecording = false;
    bool m_bHeaderGiven = false;
    std::string m_strLastFile;
    std::string m_strRecordID;
    Kivo_Mutex m_mutex;
};

} // namespace Corvane
