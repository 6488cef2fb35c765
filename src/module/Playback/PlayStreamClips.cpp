// Clip cutting from the play history of a CPlayStream in file mode.
#include "module/Playback/PlayStream.h"

#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"
#include "module/Playback/PlaybackLocal.h"
#include "module/Public/Utility.h"
#include "platform/container/StreamFormat.h"
#include "platform/parsora/Parsora.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace Corvane {
namespace {

// History is fed to the parser in pieces of 1 MiB, so the search for a start packet can stop early
// instead of parsing the whole history.
constexpr uint32_t kScanChunk = 1048576;

// Formats t in local time; a negative t, such as the -1 of a missing time, gives the caller's
// placeholder. The longest format used here makes 14 characters, well inside buf.
std::string ClipTime(time_t t, const char* format, const char* unknown)
{
    if (t < 0)
        return unknown;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// name with "_first_last" inserted before its last "_".
std::string WithTimes(const std::string& name, int32_t first, int32_t last)
{
    const std::string times = "_" + ClipTime(first, "%Y%m%d%H%M%S", "00000000000000") + "_" +
                              ClipTime(last, "%Y%m%d%H%M%S", "00000000000000");
    const size_t at = name.rfind('_');
    // With F and L as the two times, "cam_door_5120" becomes "cam_door_F_L_5120". A name without
    // "_" gets the times at its end.
    return at == std::string::npos ? name + times : name.substr(0, at) + times + name.substr(at);
}

template <size_t N>
void CopyText(char (&dst)[N], const std::string& src)
{
    // N comes from the array itself, so text that is too long is cut to N-1 characters and the
    // result stays terminated.
    std::snprintf(dst, N, "%s", src.c_str());
}

// The start packet's bytes and whatever the analysis holds after it.
std::vector<uint8_t> TailFrom(int handle, const PARSORA_PACKET& packet)
{
    // The bytes are copied because the callers close the parser handle before they write them.
    std::vector<uint8_t> tail(packet.pData, packet.pData + packet.dwLength);
    const uint8_t* rest = nullptr;
    uint32_t restLength = 0;
    if (ParsoraGetTail(handle, &rest, &restLength) && rest)
        tail.insert(tail.end(), rest, rest + restLength);
    return tail;
}

} // namespace

// 1 GiB, shared by all streams. It is where the search for a split point begins, not a hard limit:
// a file grows past it until a start packet arrives.
uint32_t CPlayStream::s_uClipSplitSize = 1073741824u;

void CPlayStream::CloseClipAnalysis()
{
    if (m_hClipAnalysis != -1) {
        ParsoraClose(m_hClipAnalysis);
        m_hClipAnalysis = -1;
    }
}

// Resets the clip state only. The writer and the working file are left to the caller, which must
// have stopped the one and decided about the other.
void CPlayStream::EndClip(bool notify)
{
    m_bClipping = false;
    m_uClipBytes = 0;
    CloseClipAnalysis();
    if (notify)
        NotifyObservers(StateClipFailed);
}

bool CPlayStream::StartClips(const ClipParam& param, int32_t begin)
{
    std::lock_guard<Kivo_Mutex> lock(m_clipMutex);
    if (m_bRealTime || !m_bOpen.load())
        return Fail(CErrorMgr::SUB_SELF, 0);
    // A second start leaves the running clip and its parameters as they are.
    if (m_bClipping)
        return true;
    m_clipParam = param;
    // This handle serves the history scan alone; m_hClipAnalysis is for finding split points
    // later.
    const int handle = ParsoraGetSafeHandle();
    if (handle == -1)
        return Fail(CErrorMgr::SUB_SELF, 20);
    if (!ParsoraOpenStreamEx(handle, m_header))
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CPlayStream::StartClips]failed to ParsoraOpenStreamEx");
    // The folder date comes from begin, else from the first start packet with a known time, else
    // from the picture clock further down.
    std::string date = begin != -1 ? ClipTime(begin, "%Y%m%d", "00000000") : std::string();

    // The clip starts at the first start packet of the history.
    const std::vector<uint8_t> history = GetHistory();
    std::vector<uint8_t> tail;
    size_t fed = 0;
    bool found = false;
    while (fed < history.size() && !found) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(kScanChunk, history.size() - fed));
        if (!ParsoraInputData(handle, history.data() + fed, chunk))
            break;
        // fed counts the bytes the parser accepted. Tail plus history from fed on is therefore the
        // history from the start packet. With 2.5 MiB of history and the packet at 1.25 MiB, fed
        // stops at 2 MiB, the tail holds 0.75 MiB and 0.5 MiB follows.
        fed += chunk;
        PARSORA_PACKET packet;
        while (ParsoraGetPacketEx(handle, &packet) == 0) {
            if (packet.dwType != PARSORA_PACKET_KEY)
                continue;
            const StreamFormat::LocalTime t = StreamFormat::UnpackTime(packet.dwLocalTime);
            if (date.empty() && t.Known()) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
                date = buf;
            }
            tail = TailFrom(handle, packet);
            found = true;
            break;
        }
    }
    ParsoraClose(handle);
    if (date.empty()) {
        const time_t shown = GetOSDTime();
        if (!m_bOpen.load() || shown == -1)
            return false;
        date = ClipTime(shown, "%Y%m%d", "00000000");
    }

    std::string folder;
    if (CSystemCfg* cfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg())
        folder = cfg->GetVideoFile();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    m_strClipFolder = folder + date + "/";
    MakeFullPathDir(m_strClipFolder.c_str());
    // A clock value repeats across runs: a suffix keeps an existing file.
    m_strClipPath = UniquePath(m_strClipFolder + SafeFileNamePart(param.strName1) + "_" +
                               SafeFileNamePart(param.strName2) + "_" +
                               std::to_string(static_cast<long>(std::clock())));
    // Cut from the finished path, so that whatever UniquePath changed is part of the name too. The
    // base name is kept for the files that follow a split.
    m_strClipName = m_strClipPath.substr(m_strClipFolder.size());
    m_strClipBaseName = m_strClipName;
    // Set once per StartClips, so all files split from one clip carry the same creation time.
    m_tClipStart = std::time(nullptr);

    if (!m_clipWriter.StartStorage(m_strClipPath)) {
        SetLastErrorCode(m_clipWriter.GetLastErrorCode());
        return false;
    }
    try {
        // The stream header must come first, or the file could not be opened for playback on its
        // own. Without a start packet in the history the file holds just this header until
        // ClipsStream adds data.
        m_clipWriter.InputData(m_header, HeaderSize);
        m_uClipBytes = HeaderSize;
        if (found) {
            m_clipWriter.InputData(tail.data(), static_cast<uint32_t>(tail.size()));
            m_clipWriter.InputData(history.data() + fed, static_cast<uint32_t>(history.size() - fed));
            m_uClipBytes += static_cast<uint32_t>(tail.size() + history.size() - fed);
        }
    } catch (const CStorageException&) {
        m_clipWriter.StopStorage(std::string());
        Kivo_DeleteFile(m_strClipPath.c_str());
        m_uClipBytes = 0;
        return Fail(CErrorMgr::SUB_SELF, 17);
    }
    // Set last: until then ClipsStream drops its input, so nothing can get in front of the header
    // and history.
    m_bClipping = true;
    return true;
}

void CPlayStream::ClipsStream(const uint8_t* pData, uint32_t dwLength)
{
    if (!m_bClipping || !pData || dwLength == 0)
        return;
    try {
        // The sum is taken in 64 bits so that it can't wrap. A block that ends exactly on the
        // split size still fits.
        if (static_cast<uint64_t>(m_uClipBytes) + dwLength <= s_uClipSplitSize) {
            m_clipWriter.InputData(pData, dwLength);
            m_uClipBytes += dwLength;
            return;
        }
        // Opened at the first block that crosses the split size and kept over later calls, so a
        // packet spread over several blocks is still recognised.
        if (m_hClipAnalysis == -1) {
            m_hClipAnalysis = ParsoraGetSafeHandle();
            if (m_hClipAnalysis == -1) {
                m_clipWriter.StopStorage(std::string());
                EndClip(true);
                Kivo_DeleteFile(m_strClipPath.c_str());
                return;
            }
            ParsoraOpenStreamEx(m_hClipAnalysis, m_header);
        }
        ParsoraInputData(m_hClipAnalysis, pData, dwLength);
        std::vector<uint8_t> tail;
        bool found = false;
        PARSORA_PACKET packet;
        while (ParsoraGetPacketEx(m_hClipAnalysis, &packet) == 0) {
            if (packet.dwType != PARSORA_PACKET_KEY)
                continue;
            tail = TailFrom(m_hClipAnalysis, packet);
            // A start packet that began in an earlier block was written
            // with it already; split at a later one.
            found = tail.size() <= dwLength;
            if (found)
                break;
            tail.clear();
        }
        // For a block of 4096 bytes and a tail of 1500, the old file gets 2596 bytes and the new
        // one 1500. Without a split point the tail is empty and the whole block goes to the old
        // file.
        const uint32_t before = dwLength - static_cast<uint32_t>(tail.size());
        m_clipWriter.InputData(pData, before);
        m_uClipBytes += before;
        if (!found)
            return;   // the file goes on past the split size until a start packet comes
        CloseClipAnalysis();
        // FinishClipFile has already told the observers of a failure, hence no second notice.
        if (!FinishClipFile()) {
            EndClip(false);
            return;
        }
        m_strClipName = m_strClipBaseName;
        m_strClipPath = UniquePath(m_strClipFolder + m_strClipBaseName);
        if (!m_clipWriter.StartStorage(m_strClipPath)) {
            EndClip(true);
            return;
        }
        m_clipWriter.InputData(m_header, HeaderSize);
        m_clipWriter.InputData(tail.data(), static_cast<uint32_t>(tail.size()));
        // Counting restarts with what the new file already holds.
        m_uClipBytes = HeaderSize + static_cast<uint32_t>(tail.size());
    } catch (const CStorageException&) {
        // By now m_strClipPath names the file being written, so after a split the finished one is
        // not deleted. The writer lets go of the file before it is removed.
        m_clipWriter.StopStorage(std::string());
        Kivo_DeleteFile(m_strClipPath.c_str());
        EndClip(true);
    }
}

// Closes the working file and gives it its times, cover and record. A file
// that cannot be finished is kept under its working name and reported with
// state 2: its data is the operator's.
bool CPlayStream::FinishClipFile()
{
    // The writer must close the file before the local player opens it to read the first and last
    // time.
    m_clipWriter.StopStorage(std::string());
    CPlaybackLocal local;
    if (!local.StartPlay(m_strClipPath, nullptr)) {
        local.StopPlay();
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CPlayStream::StopClips]failed to play the clip file: %s",
                    m_strClipPath.c_str());
        NotifyObservers(StateClipFailed);
        return false;
    }
    const int32_t first = local.m_iStartTime;
    const int32_t last = local.m_iEndTime;
    const std::string timed = WithTimes(m_strClipName, first, last);
    const std::string finalPath = UniquePath(m_strClipFolder + timed + ".mp4");
    const std::string finalName = finalPath.substr(m_strClipFolder.size());
    // Drops the four characters of ".mp4". Starting from the unique final path gives video and
    // cover the same stem.
    const std::string stem = finalPath.substr(0, finalPath.size() - 4);
    const std::string coverPath = stem + ".jpg";
    // The cover needs the open player, so it is taken before the rename, which in turn waits until
    // the player has let go of the file.
    if (!local.Snapshot(coverPath)) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CPlayStream::StopClips]抓图失败：%s", coverPath.c_str());
        local.StopPlay();
        NotifyObservers(StateClipFailed);
        return false;
    }
    local.StopPlay();
    if (Kivo_RenameFile(m_strClipPath.c_str(), finalPath.c_str()) != 0) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CPlayStream::StopClips]failed to rename %s", m_strClipPath.c_str());
        NotifyObservers(StateClipFailed);
        return false;
    }
    m_strLastClipPath = finalPath;
    tagClipFileData rec;
    rec.LSH = static_cast<unsigned int>(-1);
    rec.ChannelLSH = m_clipParam.uiChannelLSH;
    rec.StreamLSH = m_clipParam.uiStreamLSH;
    rec.eFileType = tagClipFileData::DownloadFile;
    rec.CreateTime = static_cast<int>(m_tClipStart);
    CopyText(rec.FileName, finalName);
    CopyText(rec.Picture, coverPath.substr(m_strClipFolder.size()));
    CopyText(rec.FilePath, finalPath);
    rec.FileStartTime = first;
    rec.FileStopTime = last;
    rec.FileSize = m_uClipBytes;
    // Stored before the notice, so an observer that reacts at once finds the new record and path.
    m_struLastClip = rec;
    NotifyObservers(StateClipFinished);
    return true;
}

void CPlayStream::StopClips()
{
    std::lock_guard<Kivo_Mutex> lock(m_clipMutex);
    if (m_bRealTime || !m_bClipping)
        return;
    // The result isn't needed: success and failure have both been reported inside, and the state
    // is reset in either case.
    FinishClipFile();
    EndClip(false);
}

} // namespace Corvane
