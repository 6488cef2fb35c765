/*
 * Searches one device channel for stored pictures and downloads requested ones into a cache
 * folder. SetParams comes first, as it supplies the login, channel and folder; FindPicFiles then
 * fills two parallel lists, pictures and cache paths, and GetFilePath fetches a picture by its
 * index on first demand. The object owns the pictures: a new search, Clear, SetParams or
 * destruction deletes them and the cached files. These calls hold m_mutex throughout, device
 * transfers included.
 */
#include "module/Playback/PlaybackPicture.h"

#include "module/Log/LogService.h"
#include "module/Playback/OrbTime.h"
#include "module/Playback/PlayStream.h"
#include "module/Playback/StorageStream.h"
#include "module/Public/Utility.h"
#include "platform/orbnet/OrbNet.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>

namespace Corvane {

namespace {

std::mutex g_rootMutex;
std::string g_root;

std::string CacheRoot()
{
    std::lock_guard<std::mutex> lock(g_rootMutex);
    return g_root.empty() ? GetCurExeDir() : g_root;
}

// A device field that fills its whole width has no terminator, so the length is bounded by the
// width.
std::string FieldText(const char* field, size_t width)
{
    return std::string(field, strnlen(field, width));
}

} // namespace

void CPlaybackPicture::SetCacheRoot(const std::string& root)
{
    // Takes effect at the next SetParams; a folder already worked out stays as it is.
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_root = root;
    if (!g_root.empty() && g_root.back() != '/')
        g_root += '/';
}

CPlaybackPicture::~CPlaybackPicture()
{
    Clear();
}

// The caller holds m_mutex. Pointers handed out by FindPicFiles are dangling afterwards.
void CPlaybackPicture::ClearLocked()
{
    for (CPictureFile* p : m_pictures)
        delete p;
    m_pictures.clear();
    m_paths.clear();
    if (!m_strCacheFolder.empty())
        DeleteDir(m_strCacheFolder.c_str());
}

void CPlaybackPicture::Clear()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    ClearLocked();
}

void CPlaybackPicture::SetParams(int32_t userID, uint32_t channel)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Has to run before the folder changes, so that the old folder is the one deleted.
    ClearLocked();
    m_iUserID = userID;
    m_uChannel = channel;
    m_strCacheFolder = CacheRoot() + "PictureCache/" + std::to_string(userID) + "_" + std::to_string(channel) + "/";
}

// Fetches one page. The search handle is closed on each way out, and on failure the pictures found
// so far stay in page for the caller to take over.
bool CPlaybackPicture::FindFilesOnce(PictureList& page, const ORBNET_FIND_PICTURE_PARAM& condition)
{
    const int handle = ORBNET_FindPicture(m_iUserID, &condition);
    if (handle == -1)
        return Fail(CErrorMgr::SUB_ORBNET, ORBNET_GetLastError());
    for (;;) {
        if (m_bStop) {
            ORBNET_CloseFindPicture(handle);
            return Fail(CErrorMgr::SUB_SELF, 22);
        }
        ORBNET_FIND_PICTURE result{};
        const int status = ORBNET_FindNextPicture(handle, &result);
        if (status == ORBNET_FILE_EXCEPTION) {
            // Read before the close, which may replace the last error.
            const uint32_t error = ORBNET_GetLastError();
            ORBNET_CloseFindPicture(handle);
            return Fail(CErrorMgr::SUB_ORBNET, error);
        }
        if (status == ORBNET_ISFINDING) {
            Kivo_Sleep(10);
            continue;
        }
        if (status != ORBNET_FILE_SUCCESS) {
            ORBNET_CloseFindPicture(handle);
            return true;
        }
        page.push_back(new CPictureFile(FieldText(result.sFileName, sizeof result.sFileName),
                                        FromOrbTime(result.struTime), result.dwFileSize, 255,
                                        FieldText(result.sCardNum, sizeof result.sCardNum)));
    }
}

bool CPlaybackPicture::FindPicFiles(PictureList& pictures, int32_t begin, int32_t end, uint8_t pictureType,
                                    const std::string& cardNumber)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_bStop = false;
    ClearLocked();
    pictures.clear();
    if (m_iUserID == -1 || m_uChannel == 0xFFFFFFFFu || end < begin || begin < 0)
        return Fail(CErrorMgr::SUB_SELF, 0);
    // Made anew for each search because ClearLocked has just deleted it.
    MakeFullPathDir(m_strCacheFolder.c_str());
    ORBNET_FIND_PICTURE_PARAM cond{};
    cond.dwSize = sizeof cond;
    cond.lChannel = static_cast<int32_t>(m_uChannel);
    cond.byFileType = pictureType;
    cond.byNeedCard = cardNumber.empty() ? 0 : 1;
    // Copies at most the field's width; the zeroed struct pads a shorter number.
    std::memcpy(cond.sCardNum, cardNumber.data(), std::min(cardNumber.size(), sizeof cond.sCardNum));
    cond.struStartTime = ToOrbTime(begin);
    cond.struStopTime = ToOrbTime(end);
    bool ok = true;
    for (;;) {
        PictureList page;
        const bool pageOk = FindFilesOnce(page, cond);
        // Taken over before the result is checked, so that a failed page's pictures are owned here
        // and the caller still gets the partial list.
        m_pictures.insert(m_pictures.end(), page.begin(), page.end());
        if (!pageOk) {
            ok = false;
            break;
        }
        if (page.size() < PageLimit)
            break;
        // A full page means more may follow, so the search resumes one second after the last
        // picture: last at 1000, next from 1001. A shorter page ends the loop.
        cond.struStartTime = ToOrbTime(m_pictures.back()->GetTime() + 1);
    }
    pictures = m_pictures;
    // One empty path per picture, meaning not yet downloaded; the index is the same in both lists.
    m_paths.assign(m_pictures.size(), std::string());
    return ok;
}

bool CPlaybackPicture::GetFilePath(std::string& path, uint32_t index)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_iUserID == -1 || m_uChannel == 0xFFFFFFFFu || index >= m_paths.size())
        return Fail(CErrorMgr::SUB_SELF, 0);
    if (!m_paths[index].empty()) {
        path = m_paths[index];
        return true;
    }
    const CPictureFile* picture = m_pictures[index];
    // The name comes from the device: it names a file inside the cache
    // folder and nothing else.
    const std::string target = m_strCacheFolder + SafeFileNamePart(picture->GetFileName()) + ".jpg";
    if (picture->GetSize() == 0)
        return Fail(CErrorMgr::SUB_SELF, 0);
    std::vector<char> buffer(picture->GetSize());
    uint32_t returned = 0;
    if (!ORBNET_GetPicture_V30(m_iUserID, picture->GetFileName().c_str(), buffer.data(),
                                                 static_cast<uint32_t>(buffer.size()), &returned))
        return Fail(CErrorMgr::SUB_ORBNET, ORBNET_GetLastError());
    // Keeps the write within the buffer even if the device reports more bytes than were asked for.
    returned = std::min<uint32_t>(returned, static_cast<uint32_t>(buffer.size()));
    CStorageStream storage;
    if (!storage.StartStorage(target)) {
        m_error.SetLastErrorCode(storage.GetLastErrorCode());
        return false;
    }
    try {
        storage.InputData(reinterpret_cast<const uint8_t*>(buffer.data()), returned);
        storage.StopStorage(std::string());
    } catch (const CStorageException& e) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CPlaybackPicture::GetFilePath]writing %s failed: %s", target.c_str(),
                    e.what());
        // Ends the storage before the file is deleted; a second exception is dropped because the
        // first failure is the one reported.
        try {
            storage.StopStorage(std::string());
        } catch (const CStorageException&) {
        }
        // Removes the partial file. The path entry stays empty, so a later call downloads the
        // picture again.
        Kivo_DeleteFile(target.c_str());
        return Fail(CErrorMgr::SUB_SELF, 17);
    }
    m_paths[index] = target;
    path = target;
    return true;
}

} // namespace Corvane
