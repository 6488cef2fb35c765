// Storage streams: a byte stream written block by block into one local
// file, given its final name when writing ends. The extended stream can
// also continue an interrupted stream file after the last packet it holds.
#ifndef CORVANE_MODULE_PLAYBACK_STORAGESTREAM_H
#define CORVANE_MODULE_PLAYBACK_STORAGESTREAM_H

#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"

#include <cstdint>
#include <exception>
#include <string>

namespace Corvane {

class CStorageException : public std::exception
{
public:
    const char* what() const noexcept override { return "Write file exception."; }
};

class CStorageStream : public CBaseErrorCode
{
public:
    CStorageStream() : m_hFile(KIVO_INVALID_FILE), m_uWritten(0) {}
    CStorageStream(const CStorageStream&) = delete;
    CStorageStream& operator=(const CStorageStream&) = delete;
    ~CStorageStream();

    bool StartStorage(const std::string& path);
    // Throws CStorageException when the write fails.
    void InputData(const uint8_t* data, uint32_t length);
    // Closes; a non-empty final name other than the path renames the file
    // (throws CStorageException when that fails).
    void StopStorage(const std::string& finalName);

    const std::string& GetFilePath() const { return m_strPath; }
    uint32_t GetWrittenBytes() const { return m_uWritten; }
    bool IsOpen() const { return m_hFile != KIVO_INVALID_FILE; }

protected:
    KIVO_FILE m_hFile;
    std::string m_strPath;
    uint32_t m_uWritten;
};

class CStorageStreamEx : public CStorageStream
{
public:
    CStorageStreamEx() : m_hAnalysis(-1), m_uLastTime(0) {}
    ~CStorageStreamEx();

    // resume: continue the file after its last media packet (created when missing).
    bool StartStorage(const std::string& path, bool resume);
    // Bytes written to the file by this call.
    uint32_t InputData(const uint8_t* data, uint32_t length);
    void StopStorage(const std::string& finalName);

    bool IsContinuing() const { return m_hAnalysis != -1; }
    uint32_t GetLastTime() const { return m_uLastTime; }

private:
    bool StartContinuing(const std::string& path);
    void CloseAnalysis();

    int m_hAnalysis;
    uint32_t m_uLastTime;
};

} // namespace Corvane

#endif
