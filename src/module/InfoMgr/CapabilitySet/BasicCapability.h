/*
 * Holds what a device reports about its hardware, its software and its reboot rules as plain
 * values. BasicCapability is the root and owns the two sections by value, and SoftwareCapability
 * in turn owns LocalVout and NeedReboot. Each class fills itself through Parse, either called
 * directly or run by its constructor, and keeps its own m_bPresent. Fields start at zero, false or
 * empty, so that flag is needed to read them correctly.
 */
#pragma once

// The basic capability document: hardware and software capabilities of a
// device and which changes need a reboot.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>
#include <vector>

namespace Corvane
{

// A flat record with one member for each row of its parse table. A member added here without a row
// there keeps its default value.
class HardwareCapability
{
public:
    // The default argument also makes this the default constructor, which BasicCapability needs
    // for its member. Being explicit, it keeps a plain string from turning into a capability
    // record unnoticed.
    explicit HardwareCapability(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    // Kept for each section because a missing section leaves the same zeros and false values as
    // one that reports them.
    bool m_bPresent = false;
    unsigned int m_HardwareVersion = 0;
    unsigned int m_AlarmInPortNum = 0;
    unsigned int m_AlarmOutPortNum = 0;
    unsigned int m_RS232Num = 0;
    unsigned int m_RS485Num = 0;
    unsigned int m_NetworkPortNum = 0;
    unsigned int m_USBNum = 0;
    unsigned int m_FlashSize = 0;
    unsigned int m_RamSize = 0;
    // Signed, like m_RAIDType and unlike the counts around it, so its table row must be Signed as
    // well.
    int m_USBVersion = 0;
    unsigned int m_SDNum = 0;
    unsigned int m_HardDiskNum = 0;
    unsigned int m_SATANum = 0;
    unsigned int m_eSATANum = 0;
    unsigned int m_miniSASNum = 0;
    unsigned int m_VideoInNum = 0;
    unsigned int m_AudioInNum = 0;
    unsigned int m_VideoOutNum = 0;
    unsigned int m_AudioOutNum = 0;
    unsigned int m_AudioTalkNum = 0;
    bool m_SDSupport = false;
    bool m_WiFiSupport = false;
    bool m_POESupport = false;
    bool m_IRSupport = false;
    bool m_VideoOutSupport = false;
    bool m_ResetSupport = false;
    unsigned int m_AnalogChannelNum = 0;
    unsigned int m_IPChannelNum = 0;
    // Read independently of m_NetworkCardNumber; nothing here makes the two agree.
    bool m_MultiNetworkCard = false;
    unsigned int m_NetworkCardNumber = 0;
    bool m_BondingSupport = false;
    unsigned int m_VGANumber = 0;
    unsigned int m_HDMINumber = 0;
    unsigned int m_CVBSNumber = 0;
    unsigned int m_AuxoutNumber = 0;
    int m_RAIDType = 0;
};

// The local video output types.
class LocalVout
{
public:
    explicit LocalVout(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // An OptElement rather than a number, since it describes the types on offer and not one
    // current value.
    OptElement m_mainVoutType;
};

// Which configuration changes make the device reboot.
class NeedReboot
{
public:
    explicit NeedReboot(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    // Check this before trusting a false below: without the section, every change looks as if it
    // needed no reboot.
    bool m_bPresent = false;
    bool m_ImportConfigurationFileReboot = false;
    bool m_EsataUseageChange = false;
    bool m_AlarmInTypeChange = false;
    bool m_AnalogChanEnableChange = false;
    bool m_RestoreConfig = false;
    bool m_RS232workModeChange = false;
    bool m_NetPortChange = false;
    bool m_RtspPortChange = false;
    bool m_DhcpEnableChange = false;
    bool m_HttpPortChange = false;
    bool m_PPPoEChange = false;
    bool m_NetMultiCastIPChange = false;
    bool m_HardDiskParamChange = false;
    bool m_RecordTimeChange = false;
    bool m_VideoEncodeTypeChange = false;
    bool m_AudioEncodeTypeChange = false;
    bool m_StandardTypeChange = false;
    bool m_DehazeEnableChange = false;
    bool m_LineCodingEnableChange = false;
    bool m_LocalOutputEnableChange = false;
    bool m_LocalMainVoutTypeChange = false;
};

// The software section, which is also the owner of the local output and reboot records. To reach
// those, go through this class and not through BasicCapability directly.
class SoftwareCapability
{
public:
    explicit SoftwareCapability(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    bool m_NewHdNo = false;
    unsigned int m_MaxNetworkHDNum = 0;
    bool m_NasSupport = false;
    unsigned int m_NasNumber = 0;
    unsigned int m_ShowStringNumber = 0;
    bool m_MotionDetectAlarmSupport = false;
    bool m_VILostAlarmSupport = false;
    bool m_HideAlarmSupport = false;
    bool m_ShelterSupport = false;
    bool m_RtspSupport = false;
    bool m_RtpoverRtspSupport = false;
    bool m_RtspoverHttpSupport = false;
    bool m_NtpSupport = false;
    bool m_EptzSupport = false;
    bool m_PtzSupport = false;
    bool m_DDNSSupport = false;
    // Integer lists like this one start empty, and their number of entries is not fixed by the
    // class.
    std::vector<int> m_DDNSHostType;
    bool m_SNMPSupport = false;
    std::vector<int> m_SNMPVersion;
    bool m_UPNPSupport = false;
    bool m_iSCSISupport = false;
    unsigned int m_iSCSINum = 0;
    bool m_Ipv6Support = false;
    bool m_VCASupport = false;
    bool m_MultipleStreamSupport = false;
    bool m_SubStreamSupport = false;
    bool m_EmailSupport = false;
    std::vector<int> m_TIVRAVersion;
    unsigned int m_ZeroChanNumber = 0;
    bool m_BackupSupport = false;
    bool m_FindFileByEventSupport = false;
    bool m_SmartSearchSupport = false;
    bool m_ATMSupport = false;
    bool m_FileLockSupport = false;
    bool m_BitrateLimitSupport = false;
    // For this and the next three limits, 0 is also the starting value, so it may mean that no
    // limit was read and not that nothing is allowed.
    unsigned int m_MaxLoginNum = 0;
    unsigned int m_MaxPreviewNum = 0;
    unsigned int m_MaxPlayBackNum = 0;
    unsigned int m_MaxChanLinkNum = 0;
    bool m_ShutDownSupport = false;
    bool m_FrameFreezeSupport = false;
    bool m_HDgroupConfig = false;
    bool m_RS232Config = false;
    bool m_PPPoEConfig = false;
    bool m_RedundancyRecord = false;
    bool m_VideoOutScaleConfig = false;
    bool m_GuestUser = false;
    bool m_UploadFTP = false;
    // Worded the opposite way to the Support flags: here true stands for a missing feature, and
    // the default false does not prove that quotas exist.
    bool m_NotSupportDiskQuota = false;
    LocalVout m_LocalVout;
    bool m_IPCPlug = false; // read before "NotSupportDiskQuota", declared here
    bool m_DrawFrameRecord = false;
    bool m_DelInvalidDisk = false;
    // Held by value, so it can be read even if the document has no such element; its own
    // m_bPresent belongs to it alone.
    NeedReboot m_NeedReboot;
};

// The whole document (ability type 1).
class BasicCapability
{
public:
    explicit BasicCapability(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Both sections exist from construction on, so reading them needs no null check, only a look
    // at their m_bPresent.
    HardwareCapability m_HardwareCapability;
    SoftwareCapability m_SoftwareCapability;
};

} // namespace Corvane
