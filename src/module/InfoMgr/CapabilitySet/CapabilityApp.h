#pragma once

// Capability queries: ask a logged-in device for one of its XML capability
// documents and parse the answer into its record. Nothing is cached; every
// call goes to the device and blocks for all of its tries.
//
// Every query first resets the record to its empty state. It returns true
// with uiError 0 when the device answered (the present flags tell what the
// device stated), and false with the device library's error number in
// uiError otherwise (43 when the answer never fitted the buffer); failures
// are written to the debug output and the client log.

#include "module/InfoMgr/CapabilitySet/AlarmAbility.h"
#include "module/InfoMgr/CapabilitySet/BasicCapability.h"
#include "module/InfoMgr/CapabilitySet/CameraPara.h"
#include "module/InfoMgr/CapabilitySet/ChannelInputAbility.h"
#include "module/InfoMgr/CapabilitySet/CompressInfo.h"
#include "module/InfoMgr/CapabilitySet/DynChannelAbility.h"
#include "module/InfoMgr/CapabilitySet/JpegCaptureAbility.h"
#include "module/InfoMgr/CapabilitySet/NetAppAbility.h"
#include "module/InfoMgr/CapabilitySet/NetworkSetting.h"
#include "module/InfoMgr/CapabilitySet/RAIDAbility.h"
#include "module/InfoMgr/CapabilitySet/VideoPicAbility.h"

#include <string>
#include <vector>

namespace Corvane
{

class CCapabilityApp
{
public:
    // Ability type 1.
    static bool GetBasicCapability(BasicCapability& capability, unsigned int& uiError, int lUserID);
    // Ability type 2.
    static bool GetNetworkSetting(NetworkSetting& setting, unsigned int& uiError, int lUserID);
    // Ability type 7.
    static bool GetDeviceRAIDParam(RAID& raid, unsigned int& uiError, int lUserID);
    // Ability type 3: every channel.
    static bool GetAudioVideoCompressInfo(AudioVideoCompressInfo& info, unsigned int& uiError, int lUserID);
    // Ability type 8 for the listed channels (an empty list leaves its kind
    // out); a device that refuses it is asked for type 3.
    static bool GetAudioVideoCompressInfo(AudioVideoCompressInfo& info, const std::vector<int>& vecAudioChannels,
                                          const std::vector<int>& vecVoiceTalkChannels,
                                          const std::vector<int>& vecVideoChannels, unsigned int& uiError,
                                          int lUserID);
    // Ability type 4 for one channel, encoding type and resolution.
    static bool GetCurrentCompressInfo(CurrentCompressInfo& info, int iChannel, int iVideoEncodeType,
                                       int iVideoResolution, unsigned int& uiError, int lUserID);
    // Ability type 9 for the listed channels (all when empty); a device that
    // refuses it is asked for type 5.
    static bool GetCameraParam(CameraPara& para, unsigned int& uiError, int lUserID,
                               const std::vector<int>& vecChannels);
    // Ability type 10 for the listed channels (all when empty).
    static bool GetAlarmAbility(AlarmAbility& alarm, unsigned int& uiError, int lUserID,
                                const std::vector<int>& vecChannels);
    // Ability type 11.
    static bool GetDynChannelAbility(DynChannelAbility& dyn, unsigned int& uiError, int lUserID, int iChannel);
    // Ability type 13, asking for one element of the document.
    static bool GetNetAppAbility(NetAppAbility& app, unsigned int& uiError, int lUserID,
                                 const std::string& strElement);
    // Ability types 14, 15 and 17; a non-empty element name asks for that
    // part of the document only.
    static bool GetVideoPicAbility(VideoPicAbility& pic, unsigned int& uiError, int lUserID, int iChannel,
                                   const std::string& strElement);
    static bool GetJpegCaptureAbility(JpegCaptureAbility& jpeg, unsigned int& uiError, int lUserID, int iChannel,
                                      const std::string& strElement);
    static bool GetChannelInputAbility(ChannelInputAbility& input, unsigned int& uiError, int lUserID,
                                       int iChannel, const std::string& strElement);
};

} // namespace Corvane
