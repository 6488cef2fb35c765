#pragma once

#include <string>

#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/Public/Handle.h"
#include "platform/orbnet/OrbNet.h"

namespace Corvane {

// Channel thumbnails: JPEG files captured from the devices under
// "ChannelPicture/<device key>/<device key>_<channel no>_<channel key>.jpg"
// in the program directory. Static operations only.
class CChanelPicture
{
public:
    CChanelPicture() = delete;

    // Path of the channel's picture, capturing a new one when bRefresh is
    // set or the file is missing; empty when there is none.
    static std::string GetPicturePath(const CHandle<CChannel>& hChannel, bool bRefresh);
    // One JPEG of the channel into the file, trying other picture sizes when
    // the device refuses the requested one. uiError receives the library's
    // error of the last failed capture.
    static bool SnapshotFromDevice(unsigned int& uiError, int lUserID, int lChannel, unsigned int uiChannelLSH,
                                   const ORBNET_JPEGPARA& struJpegPara, const std::string& strPath);
    // One JPEG at the largest picture size the channel offers.
    static bool SnapshotFromDeviceByAbility(unsigned int& uiError, int lUserID, int lChannel, int iUnused,
                                            const std::string& strPath);
    // Removes the device's picture folder with everything in it.
    static void DeleteDir(unsigned int uiDeviceLSH);
};

} // namespace Corvane
