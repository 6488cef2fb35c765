/*
 * Captures channel thumbnails through the device library and remembers their paths in the channel
 * records. GetPicturePath returns the stored file or builds a file name and calls
 * SnapshotFromDevice, which tries several picture sizes in turn until one capture succeeds. Two
 * pieces of state are shared between threads: the picture folder text, filled at first use under
 * its guard, and a map from channel key to a picture size that is tried when the requested one is
 * refused.
 */
#include "module/InfoMgr/DeviceMgr/ChannelPicture.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/Log/LogService.h"
#include "module/Public/Utility.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

namespace {

// An ordered map under its own mutex.
template <class K, class V>
class CSafeMap
{
public:
    bool Find(const K& key, V& value) const
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        value = it->second;
        return true;
    }
    void Set(const K& key, const V& value)
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        m_map[key] = value;
    }
    void Remove(const K& key)
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        m_map.erase(key);
    }

private:
    std::map<K, V> m_map;
    mutable Kivo_Mutex m_mutex;
};

const unsigned int kAbilityReplySize = 160232;
const unsigned int kCompressionCfgSize = 116;
const int kNoSize = -1;

std::string strPictureDir;
// Channel key to the first size of that channel's ability list. An entry is written before its
// size has been tried, so a hit can still fail and is then checked again.
CSafeMap<unsigned int, int> mapLshSize;

Kivo_Mutex& MakeDirGuard()
{
    static Kivo_Mutex s_guard;
    return s_guard;
}

void MakeDir()
{
    std::lock_guard<Kivo_Mutex> lock(MakeDirGuard());
    // Filled once: a second caller that also found it empty must not
    // replace the text while the first one reads it.
    if (strPictureDir.empty())
        strPictureDir = GetCurExeDir() + "ChannelPicture/";
}

// A copy, read under the guard: the loader and preview threads ask at once.
std::string PictureDir()
{
    {
        // This scope ends before MakeDir runs, because MakeDir takes the same guard. The text is
        // read again under the guard afterwards.
        std::lock_guard<Kivo_Mutex> lock(MakeDirGuard());
        if (!strPictureDir.empty())
            return strPictureDir;
    }
    MakeDir();
    std::lock_guard<Kivo_Mutex> lock(MakeDirGuard());
    return strPictureDir;
}

// Lets sizes be compared by area: index 0 gives 101376 and index 9 gives 2073600. An index outside
// 0 to 19 gives -1 and so loses against every listed size.
int PixelCount(int iSize)
{
    static const int s_aPixels[] = {101376, 25344,   414720,  1920000, 480000,  921600,  307200,
                                    1228800, 1440000, 2073600, 4915200, 486400,  3145728, 5013504,
                                    2937600, 1958400, 786432,  1310720, 552960,  2073600};
    if (iSize < 0 || iSize > 19)
        return -1;
    return s_aPixels[iSize];
}

// Picture size of a main-stream resolution index, or -1 when it has none.
int SizeOfResolution(int iResolution)
{
    static const std::map<int, int> s_map = {{1, 0},   {2, 1},   {16, 6},  {17, 3},  {18, 4},  {19, 5},  {20, 7},
                                             {21, 8},  {27, 9},  {28, 10}, {29, 11}, {30, 12}, {31, 13}, {32, 14},
                                             {33, 15}, {34, 16}, {35, 17}, {36, 18}, {37, 19}};
    auto it = s_map.find(iResolution);
    return it == s_map.end() ? kNoSize : it->second;
}

bool Capture(int lUserID, int lChannel, const ORBNET_JPEGPARA& struPara, const char* pszPath)
{
    return ORBNET_CaptureJPEGPicture(lUserID, lChannel, &struPara, pszPath) != 0;
}

// The picture sizes of the channel's capture ability (the entry of kind 1);
// false when the query fails or no such entry exists.
bool CaptureSizes(int lUserID, int lChannel, std::vector<int>& vecSizes)
{
    vecSizes.clear();
    std::unique_ptr<ORBNET_COMPRESSIONCFG_ABILITY> pAbility(new ORBNET_COMPRESSIONCFG_ABILITY());
    std::memset(pAbility.get(), 0, sizeof *pAbility);
    static_assert(sizeof(ORBNET_COMPRESSIONCFG_ABILITY) == kAbilityReplySize, "capture ability reply");
    int32_t iChannel = lChannel;
    if (ORBNET_GetDeviceAbility(lUserID, ORBNET_ABILITY_PICTURE_CAPTURE, reinterpret_cast<const char*>(&iChannel),
                                sizeof iChannel, reinterpret_cast<char*>(pAbility.get()),
                                kAbilityReplySize) == 0)
        return false;
    // The counts come from the reply, so they are capped before they bound the loops; a reported
    // 300 nodes would be read as 256.
    const unsigned int uiEntries = std::min<unsigned int>(pAbility->dwAbilityNum, 12);
    for (unsigned int i = 0; i < uiEntries; ++i) {
        const ORBNET_ABILITY_LIST& entry = pAbility->struAbilityNode[i];
        if (entry.dwAbilityType != 1)
            continue;
        const unsigned int uiNodes = std::min<unsigned int>(entry.dwNodeNum, 256);
        for (unsigned int n = 0; n < uiNodes; ++n)
            vecSizes.push_back(entry.struDescNode[n].iValue);
        // An entry without nodes still returns true with an empty list, which is why the caller
        // tests both the result and the list.
        return true;
    }
    return false;
}

} // namespace

// Tries sizes in this order: the requested one, then the cached one or the first of the ability
// list, and last the main-stream resolution. uiError is refreshed after a failed capture, while a
// failed ability or configuration query leaves it alone. The last fallback is not reached when a
// cached size failed and the ability list could be read and is not empty.
bool CChanelPicture::SnapshotFromDevice(unsigned int& uiError, int lUserID, int lChannel, unsigned int uiChannelLSH,
                                        const ORBNET_JPEGPARA& struJpegPara, const std::string& strPath)
{
    char szPath[260];
    std::memset(szPath, 0, sizeof szPath);
    // A path longer than 259 characters is cut here; the zeroed last byte keeps the text
    // terminated.
    std::strncpy(szPath, strPath.c_str(), sizeof szPath - 1);
    ORBNET_JPEGPARA struPara = struJpegPara;

    if (Capture(lUserID, lChannel, struPara, szPath))
        return true;
    uiError = ORBNET_GetLastError();
    // Remembers the size tried last, so that the final fallback does not ask for the same one
    // again.
    int iLastSize = struPara.wPicSize;

    std::vector<int> vecSizes;
    int iCached = 0;
    if (mapLshSize.Find(uiChannelLSH, iCached)) {
        struPara.wPicSize = static_cast<uint16_t>(iCached);
        iLastSize = iCached;
        if (Capture(lUserID, lChannel, struPara, szPath))
            return true;
        uiError = ORBNET_GetLastError();
        if (!CaptureSizes(lUserID, lChannel, vecSizes) || vecSizes.empty()) {
            mapLshSize.Remove(uiChannelLSH);
        } else {
            const int iFirst = vecSizes.front();
            // The device still lists first the size that has just failed, so another attempt would
            // repeat it.
            if (iFirst == iCached)
                return false;
            mapLshSize.Set(uiChannelLSH, iFirst);
            struPara.wPicSize = static_cast<uint16_t>(iFirst);
            if (Capture(lUserID, lChannel, struPara, szPath))
                return true;
            uiError = ORBNET_GetLastError();
            return false;
        }
    } else if (CaptureSizes(lUserID, lChannel, vecSizes) && !vecSizes.empty()) {
        const int iFirst = vecSizes.front();
        mapLshSize.Set(uiChannelLSH, iFirst);
        struPara.wPicSize = static_cast<uint16_t>(iFirst);
        iLastSize = iFirst;
        if (Capture(lUserID, lChannel, struPara, szPath))
            return true;
        uiError = ORBNET_GetLastError();
    }

    // Last fallback: the size of the channel's main-stream resolution.
    std::vector<unsigned char> vecCompression(kCompressionCfgSize, 0);
    uint32_t uiReturned = 0;
    if (ORBNET_GetDVRConfig(lUserID, ORBNET_GET_COMPRESSCFG_V30, lChannel, vecCompression.data(),
                            kCompressionCfgSize, &uiReturned) == 0)
        return false;
    // Byte 5 of the reply is used as the resolution index. An index of 27, for example, becomes
    // picture size 9, which is tried unless 9 was the size that failed last.
    const int iSize = SizeOfResolution(vecCompression[5]);
    if (iSize == kNoSize || iSize == iLastSize)
        return false;
    struPara.wPicSize = static_cast<uint16_t>(iSize);
    if (Capture(lUserID, lChannel, struPara, szPath))
        return true;
    uiError = ORBNET_GetLastError();
    int iError = static_cast<int>(uiError);
    const char* pMsg = ORBNET_GetErrorMsg(&iError);
    // GBK: "[qz][GetPicturePath]抓图失败，错误码：%d，原因：'%s'，文件名：'%s'"
    CORVANE_LOG(1,
                "[qz][GetPicturePath]"
                "\xd7\xa5\xcd\xbc\xca\xa7\xb0\xdc\xa3\xac\xb4\xed\xce\xf3\xc2\xeb\xa3\xba"
                "%d"
                "\xa3\xac\xd4\xad\xd2\xf2\xa3\xba"
                "'%s'"
                "\xa3\xac\xce\xc4\xbc\xfe\xc3\xfb\xa3\xba"
                "'%s'",
                iError, pMsg ? pMsg : "", szPath);
    return false;
}

bool CChanelPicture::SnapshotFromDeviceByAbility(unsigned int& uiError, int lUserID, int lChannel, int /*iUnused*/,
                                                 const std::string& strPath)
{
    std::vector<int> vecSizes;
    std::unique_ptr<ORBNET_COMPRESSIONCFG_ABILITY> pAbility(new ORBNET_COMPRESSIONCFG_ABILITY());
    std::memset(pAbility.get(), 0, sizeof *pAbility);
    int32_t iChannel = lChannel;
    if (ORBNET_GetDeviceAbility(lUserID, ORBNET_ABILITY_PICTURE_CAPTURE, reinterpret_cast<const char*>(&iChannel),
                                sizeof iChannel, reinterpret_cast<char*>(pAbility.get()),
                                kAbilityReplySize) == 0) {
        uiError = ORBNET_GetLastError();
        return false;
    }
    int iBest = kNoSize;
    const unsigned int uiEntries = std::min<unsigned int>(pAbility->dwAbilityNum, 12);
    for (unsigned int i = 0; i < uiEntries; ++i) {
        const ORBNET_ABILITY_LIST& entry = pAbility->struAbilityNode[i];
        if (entry.dwAbilityType != 1)
            continue;
        const unsigned int uiNodes = std::min<unsigned int>(entry.dwNodeNum, 256);
        // An entry without sizes fails with error 0, as no library call went wrong.
        if (uiNodes == 0) {
            uiError = 0;
            return false;
        }
        iBest = entry.struDescNode[0].iValue;
        for (unsigned int n = 1; n < uiNodes; ++n) {
            // The strict comparison keeps the earlier size on a tie. Of the sizes 0, 9 and 7, with
            // 101376, 2073600 and 1228800 pixels, 9 is chosen.
            if (PixelCount(entry.struDescNode[n].iValue) > PixelCount(iBest))
                iBest = entry.struDescNode[n].iValue;
        }
        break;
    }
    char szPath[260];
    std::memset(szPath, 0, sizeof szPath);
    std::strncpy(szPath, strPath.c_str(), sizeof szPath - 1);
    ORBNET_JPEGPARA struPara;
    struPara.wPicSize = static_cast<uint16_t>(iBest);
    struPara.wPicQuality = 0;
    if (Capture(lUserID, lChannel, struPara, szPath))
        return true;
    uiError = ORBNET_GetLastError();
    return false;
}

// Works on one copy of the channel record, so the checks and the file name agree even if the
// channel changes meanwhile. The outcome of a new attempt is stored through SetPicturePath, also
// when it is empty.
std::string CChanelPicture::GetPicturePath(const CHandle<CChannel>& hChannel, bool bRefresh)
{
    try {
        if (hChannel.IsEmpty())
            return std::string();
        const tagChannelData data = hChannel->GetChannelData();
        const std::string strStored = data.PicturePath;
        // A stored path counts while its file still exists; if the file was removed, a new capture
        // can follow even without bRefresh.
        if (!bRefresh && !strStored.empty() && Kivo_AccessFile(strStored.c_str(), KIVO_ACCESS_EXIST) == 0)
            return strStored;

        const std::string strDir = PictureDir();
        if (data.ChannelType == CChannel::CHANNEL_ZERO) {
            const std::string strExample = strDir + "example_pic.png";
            hChannel->SetPicturePath(strExample);
            return strExample;
        }
        if (!hChannel->IsEnabled()) {
            hChannel->SetPicturePath(std::string());
            return std::string();
        }
        const tagDeviceData device = hChannel->GetHostDeviceData();
        const std::string strDeviceDir = strDir + StringCast<unsigned int>(device.LSH) + "/";
        Kivo_MakeDir(strDir.c_str());
        Kivo_MakeDir(strDeviceDir.c_str());
        // Device 3, channel number 33 and channel key 12 give "3/3_33_12.jpg" below the picture
        // folder. While the channel number stays the same, a refresh writes to the same file.
        const std::string strFile = strDeviceDir + StringCast<unsigned int>(device.LSH) + "_" +
                                    StringCast<unsigned int>(static_cast<unsigned int>(data.ChannelNo)) + "_" +
                                    StringCast<unsigned int>(data.LSH) + ".jpg";
        ORBNET_JPEGPARA struPara;
        struPara.wPicSize = 0;
        struPara.wPicQuality = 0;
        unsigned int uiError = 0;
        if (SnapshotFromDevice(uiError, hChannel->GetHostDeviceUserID(), data.ChannelNo, data.LSH, struPara,
                               strFile)) {
            hChannel->SetPicturePath(strFile);
            return strFile;
        }
        // Clearing the path makes the next call try again instead of returning a picture from an
        // earlier capture.
        hChannel->SetPicturePath(std::string());
        return std::string();
    } catch (const CHandleException&) {
        // A handle exception in the steps above is reported as having no picture.
        return std::string();
    }
}

void CChanelPicture::DeleteDir(unsigned int uiDeviceLSH)
{
    const std::string strPath = PictureDir() + StringCast<unsigned int>(uiDeviceLSH);
    // The qualified name is needed: inside this member a plain DeleteDir would find the member
    // itself, not the function of the namespace.
    Corvane::DeleteDir(strPath.c_str());
}

} // namespace Corvane
