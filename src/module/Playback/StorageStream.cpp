/*
 * Writes a byte stream into one local file and can pick up an interrupted one where it ended. A
 * start call opens the file, InputData appends blocks, and StopStorage closes it and may rename
 * it. When an existing file is continued, its header and its tail go through a Parsora analysis
 * that yields the time of the last media packet. The open analysis handle then switches InputData
 * into a search: incoming packets are dropped until one reaches that time, after which the handle
 * is closed and blocks are written straight through.
 */
#include "module/Playback/StorageStream.h"

#include "module/Log/LogService.h"
#include "platform/container/StreamFormat.h"
#include "platform/parsora/Parsora.h"

#include <cerrno>
#include <vector>

namespace Corvane {
namespace {

constexpr uint32_t kOpenFailed = 17;
// How much of the end of a file is read to find its last packet time; a file of this size or
// smaller is read from its start.
constexpr uint32_t kTailSize = 1048576;
constexpr unsigned kNewFileMode = KIVO_FILE_WRITE | KIVO_FILE_CREATE | KIVO_FILE_TRUNCATE;
// No truncate flag, since the old content must survive, and read access because the header and
// tail are read back before anything is appended.
constexpr unsigned kContinueMode = KIVO_FILE_READ | KIVO_FILE_WRITE | KIVO_FILE_CREATE | KIVO_FILE_BINARY;

// Only these packets set the last time or end the search for it; the other two kinds are passed
// over.
bool IsMedia(uint32_t type)
{
    return type != PARSORA_PACKET_NONE && type != PARSORA_PACKET_PRIVATE;
}

// Offset of the first whole packet in bytes read from the middle of a
// file: a valid packet header followed by another one or by the end.
size_t FirstPacket(const uint8_t* data, size_t length)
{
    for (size_t off = 0; off + StreamFormat::kPacketHeaderSize <= length; ++off) {
        StreamFormat::Packet p;
        if (!StreamFormat::ReadPacketHeader(data + off, length - off, &p))
            continue;
        // Payload bytes can look like a header by chance, so a candidate counts only if its length
        // leads to another header or exactly to the end. With off 100 and a length of 500, the
        // check falls at 600 plus the header size.
        const size_t next = off + StreamFormat::kPacketHeaderSize + p.length;
        StreamFormat::Packet q;
        if (next == length ||
            (next < length && StreamFormat::ReadPacketHeader(data + next, length - next, &q)))
            return off;
    }
    // The full length means no packet was found, which leaves the caller nothing to feed.
    return length;
}

} // namespace

CStorageStream::~CStorageStream()
{
    if (m_hFile != KIVO_INVALID_FILE) {
        Kivo_CloseFile(m_hFile);
        m_hFile = KIVO_INVALID_FILE;
    }
}

bool CStorageStream::StartStorage(const std::string& path)
{
    // An empty final name closes a file left open by an earlier start without renaming it.
    StopStorage(std::string());
    m_hFile = Kivo_OpenFile(path.c_str(), kNewFileMode, KIVO_ATTR_NORMAL);
    if (m_hFile == KIVO_INVALID_FILE) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, kOpenFailed);
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStream::StartStorage]Filed to Kivo_OpenFile, kivo error code: [%d].",
                    errno);
        return false;
    }
    m_strPath = path;
    m_uWritten = 0;
    return true;
}

void CStorageStream::InputData(const uint8_t* data, uint32_t length)
{
    // Blocks that arrive while no file is open are dropped without an error.
    if (m_hFile == KIVO_INVALID_FILE)
        return;
    if (Kivo_WriteFile(m_hFile, data, length, nullptr) != 0) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStream::InputData]Filed to Kivo_WriteFile, kivo error code: [%d].",
                    errno);
        throw CStorageException();
    }
    m_uWritten += length;
}

void CStorageStream::StopStorage(const std::string& finalName)
{
    if (m_hFile == KIVO_INVALID_FILE)
        return;
    // The handle is reset before the rename, so the stream already counts as closed if the rename
    // throws.
    Kivo_CloseFile(m_hFile);
    m_hFile = KIVO_INVALID_FILE;
    if (finalName.empty() || finalName == m_strPath)
        return;
    KIVO_FILE_INFO info;
    // Makes room for the rename. A failed delete is only logged; the rename decides whether the
    // call fails.
    if (Kivo_PathStat(finalName.c_str(), &info) == 0 && Kivo_DeleteFile(finalName.c_str()) != 0)
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStream::StopStorage]Filed to Kivo_DeleteFile, kivo error code: [%d].",
                    errno);
    if (Kivo_RenameFile(m_strPath.c_str(), finalName.c_str()) != 0) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStream::StopStorage]Filed to Kivo_RenameFile, kivo error code: [%d].",
                    errno);
        throw CStorageException();
    }
}

CStorageStreamEx::~CStorageStreamEx()
{
    CloseAnalysis();
}

void CStorageStreamEx::CloseAnalysis()
{
    if (m_hAnalysis != -1) {
        ParsoraClose(m_hAnalysis);
        m_hAnalysis = -1;
    }
}

bool CStorageStreamEx::StartStorage(const std::string& path, bool resume)
{
    if (!resume) {
        CloseAnalysis();
        return CStorageStream::StartStorage(path);
    }
    return StartContinuing(path);
}

// Leaves the file positioned at its end with the last media time known. For an empty or newly
// created file no analysis is opened, and InputData then writes blocks as they come.
bool CStorageStreamEx::StartContinuing(const std::string& path)
{
    CloseAnalysis();
    CStorageStream::StopStorage(std::string());
    m_hFile = Kivo_OpenFile(path.c_str(), kContinueMode, KIVO_ATTR_NORMAL);
    if (m_hFile == KIVO_INVALID_FILE) {
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, kOpenFailed);
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStreamEx::StartStorage]Filed to Kivo_OpenFile, kivo error code: [%d].",
                    errno);
        return false;
    }
    KIVO_FILE_INFO info;
    if (Kivo_FileStat(m_hFile, &info) != 0) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStreamEx::StartStorage]Filed to Kivo_FileStat, kivo error code: [%d].",
                    errno);
        SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, kOpenFailed);
        Kivo_CloseFile(m_hFile);
        m_hFile = KIVO_INVALID_FILE;
        return false;
    }
    const uint64_t size = info.size;
    auto logSeek = []
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStreamEx::StartStorage]Filed to Kivo_FileSeek, kivo error code: [%d].",
                    errno);
    };
    if (Kivo_FileSeek(m_hFile, 0, KIVO_SEEK_SET, nullptr) != 0)
        logSeek();
    m_uLastTime = 0;
    uint8_t header[StreamFormat::kHeaderSize];
    unsigned int got = 0;
    if (size > 0 && Kivo_ReadFile(m_hFile, header, sizeof header, &got) == 0 && got == sizeof header) {
        // Without an analysis the new data could not be matched to the old, so continuing is given
        // up and the file closed.
        m_hAnalysis = ParsoraGetSafeHandle();
        if (m_hAnalysis == -1) {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStreamEx::StartStorage]Filed to ParsoraGetSafeHandle");
            Kivo_CloseFile(m_hFile);
            m_hFile = KIVO_INVALID_FILE;
            return false;
        }
        if (!ParsoraOpenStreamEx(m_hAnalysis, header))
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStreamEx::StartStorage]Filed to ParsoraOpenStreamEx");
        // A file of 3,000,000 bytes is read from 1,951,424, one of 500,000 from 0.
        const int64_t from = size > kTailSize ? static_cast<int64_t>(size - kTailSize) : 0;
        if (Kivo_FileSeek(m_hFile, from, KIVO_SEEK_SET, nullptr) != 0)
            logSeek();
        std::vector<uint8_t> tail(kTailSize, 0);
        unsigned int read = 0;
        if (Kivo_ReadFile(m_hFile, tail.data(), kTailSize, &read) != 0) {
            CORVANE_LOG(LOG_LEVEL_ERR,
                        "[qz][CStorageStreamEx::StartStorage]Filed to Kivo_ReadFile, kivo error code: [%d].", errno);
            read = 0;
        }
        // Only the bytes the file holds, from its first whole packet on: the
        // analysis cannot find its way into a packet cut by the seek, and
        // would then find no last time and repeat the whole stream.
        size_t start = from == 0 ? std::min<size_t>(read, StreamFormat::kHeaderSize) : 0;
        // Read from offset 0, the data begins with the stream header, which is skipped first; min
        // covers a read shorter than that header.
        start += FirstPacket(tail.data() + start, read - start);
        if (start < read && !ParsoraInputData(m_hAnalysis, tail.data() + start, static_cast<uint32_t>(read - start)))
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStorageStreamEx::StartStorage]Filed to ParsoraInputData");
        PARSORA_PACKET packet;
        // Takes the packets out until none is left, so the last media packet sets the time and the
        // search in InputData does not meet the old packets again.
        while (ParsoraGetPacketEx(m_hAnalysis, &packet) == 0)
            if (IsMedia(packet.dwType))
                m_uLastTime = packet.dwTimeStamp;
        // Appended data goes to the end, whatever the analysis read.
        if (Kivo_FileSeek(m_hFile, 0, KIVO_SEEK_END, nullptr) != 0)
            logSeek();
    }
    m_strPath = path;
    m_uWritten = static_cast<uint32_t>(size);
    return true;
}

// With a last time of 5000, a media packet stamped 4960 is dropped and one stamped 5000 or later
// ends the search. The result counts bytes that reached the file, so it is 0 while the search goes
// on.
uint32_t CStorageStreamEx::InputData(const uint8_t* data, uint32_t length)
{
    if (m_hAnalysis == -1) {
        CStorageStream::InputData(data, length);
        return length;
    }
    ParsoraInputData(m_hAnalysis, data, length);
    PARSORA_PACKET packet;
    while (ParsoraGetPacketEx(m_hAnalysis, &packet) == 0) {
        if (!IsMedia(packet.dwType) || packet.dwTimeStamp < m_uLastTime)
            continue;
        const uint8_t* tail = nullptr;
        uint32_t tailLength = 0;
        if (!ParsoraGetTail(m_hAnalysis, &tail, &tailLength))
            continue;
        // The analysis hands back what follows the packet it returned, so
        // the packet goes first. Both point into the analysis: written
        // before releasing it.
        CStorageStream::InputData(packet.pData, packet.dwLength);
        CStorageStream::InputData(tail, tailLength);
        CloseAnalysis();
        // Need not equal length, because the analysis may hold bytes from earlier blocks and has
        // dropped older packets.
        return packet.dwLength + tailLength;
    }
    return 0;
}

void CStorageStreamEx::StopStorage(const std::string& finalName)
{
    // Stopping in the middle of a search discards what the analysis holds and leaves the file's
    // earlier content as it was.
    CloseAnalysis();
    CStorageStream::StopStorage(finalName);
}

} // namespace Corvane
