// The pictures one channel of an encoding device has stored: searched by
// time, type and card number, and fetched one by one into a local cache
// folder for the picture viewer. Every operation takes the object lock; the
// stop flag may be set from another thread while a search runs.
#ifndef CORVANE_MODULE_PLAYBACK_PLAYBACKPICTURE_H
#define CORVANE_MODULE_PLAYBACK_PLAYBACKPICTURE_H

#include "module/Playback/PlaybackFile.h"
#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNetPlayback.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Corvane {

class CPlaybackPicture
{
public:
    typedef std::vector<CPictureFile*> PictureList;
    enum { PageLimit = 4000 };

    CPlaybackPicture() = default;
    CPlaybackPicture(const CPlaybackPicture&) = delete;
    CPlaybackPicture& operator=(const CPlaybackPicture&) = delete;
    ~CPlaybackPicture();

    void SetParams(int32_t userID, uint32_t channel);
    bool FindPicFiles(PictureList& pictures, int32_t begin, int32_t end, uint8_t pictureType,
                      const std::string& cardNumber);
    bool GetFilePath(std::string& path, uint32_t index);
    void Clear();
    void SetStop(bool stop) { m_bStop = stop; }

    const std::string& GetCacheFolder() const { return m_strCacheFolder; }
    const CBaseErrorCode& Error() const { return m_error; }
    uint64_t GetLastErrorCode() const { return m_error.GetLastErrorCode(); }

    // The folder that holds the cache folders (default: the program's);
    // tests running side by side give each their own.
    static void SetCacheRoot(const std::string& root);

private:
    bool FindFilesOnce(PictureList& page, const ORBNET_FIND_PICTURE_PARAM& condition);
    bool Fail(uint32_t sub, uint32_t code)
    {
        m_error.SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, sub, code);
        return false;
    }
    void ClearLocked();

    int32_t m_iUserID = -1;
    uint32_t m_uChannel = 0xFFFFFFFFu;
    std::atomic<bool> m_bStop{false};
    PictureList m_pictures;
    std::vector<std::string> m_paths;
    std::string m_strCacheFolder;
    CBaseErrorCode m_error;
    Kivo_Mutex m_mutex;
};

} // namespace Corvane

#endif
