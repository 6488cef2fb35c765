/*
 * Fills the basic capability records of a device from XML text. Each record class has a static
 * table whose rows tie an XML name to a member and choose how the text is converted.
 * BasicCapability::Parse starts at the document root, and Child rows lead down from there to the
 * hardware and software sections, then from the software section to LocalVout and NeedReboot. The
 * Parse methods hold no field logic of their own, so a new field needs a member in the class and a
 * row in its table.
 */
#include "module/InfoMgr/CapabilitySet/BasicCapability.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

using H = HardwareCapability;
using S = SoftwareCapability;
using N = NeedReboot;

// The kind of row has to suit the member's type: Count goes with unsigned int, Flag with bool, and
// Signed with the two plain int members, m_USBVersion and m_RAIDType.
const Table<H>& HardwareTable()
{
    // Built once, on the first call, and shared by every later parse. It holds pointers to members
    // rather than to an object, so one table serves all instances.
    static const Table<H> table = {
        Count("HardwareVersion", &H::m_HardwareVersion),
        Count("AlarmInPortNum", &H::m_AlarmInPortNum),
        Count("AlarmOutPortNum", &H::m_AlarmOutPortNum),
        Count("RS232Num", &H::m_RS232Num),
        Count("RS485Num", &H::m_RS485Num),
        Count("NetworkPortNum", &H::m_NetworkPortNum),
        Count("USBNum", &H::m_USBNum),
        Count("FlashSize", &H::m_FlashSize),
        Count("RamSize", &H::m_RamSize),
        Signed("USBVersion", &H::m_USBVersion),
        Count("SDNum", &H::m_SDNum),
        Count("HardDiskNum", &H::m_HardDiskNum),
        Count("SATANum", &H::m_SATANum),
        Count("eSATANum", &H::m_eSATANum),
        Count("miniSASNum", &H::m_miniSASNum),
        Count("VideoInNum", &H::m_VideoInNum),
        Count("AudioInNum", &H::m_AudioInNum),
        Count("VideoOutNum", &H::m_VideoOutNum),
        Count("AudioOutNum", &H::m_AudioOutNum),
        Count("AudioTalkNum", &H::m_AudioTalkNum),
        Flag("SDSupport", &H::m_SDSupport),
        Flag("WiFiSupport", &H::m_WiFiSupport),
        Flag("POESupport", &H::m_POESupport),
        Flag("IRSupport", &H::m_IRSupport),
        Flag("VideoOutSupport", &H::m_VideoOutSupport),
        Flag("ResetSupport", &H::m_ResetSupport),
        Count("AnalogChannelNum", &H::m_AnalogChannelNum),
        Count("IPChannelNum", &H::m_IPChannelNum),
        Flag("MultiNetworkCard", &H::m_MultiNetworkCard),
        Count("NetworkCardNumber", &H::m_NetworkCardNumber),
        Flag("BondingSupport", &H::m_BondingSupport),
        Count("VGANumber", &H::m_VGANumber),
        Count("HDMINumber", &H::m_HDMINumber),
        Count("CVBSNumber", &H::m_CVBSNumber),
        Count("AuxoutNumber", &H::m_AuxoutNumber),
        Signed("RAIDType", &H::m_RAIDType),
    };
    return table;
}

// Besides counts and flags, this table has three integer lists, read with From::Content, and two
// nested records. Rows are bound by member pointer, so their order need not match the order of
// declaration in the class.
const Table<S>& SoftwareTable()
{
    // A support flag and its number are separate rows, such as "NasSupport" and "NasNumber".
    // Neither is worked out from the other here, so a caller that needs them to agree has to
    // compare them.
    static const Table<S> table = {
        Flag("NewHdNo", &S::m_NewHdNo),
        Count("MaxNetworkHDNum", &S::m_MaxNetworkHDNum),
        Flag("NasSupport", &S::m_NasSupport),
        Count("NasNumber", &S::m_NasNumber),
        Count("ShowStringNumber", &S::m_ShowStringNumber),
        Flag("MotionDetectAlarmSupport", &S::m_MotionDetectAlarmSupport),
        Flag("VILostAlarmSupport", &S::m_VILostAlarmSupport),
        Flag("HideAlarmSupport", &S::m_HideAlarmSupport),
        Flag("ShelterSupport", &S::m_ShelterSupport),
        Flag("RtspSupport", &S::m_RtspSupport),
        Flag("RtpoverRtspSupport", &S::m_RtpoverRtspSupport),
        Flag("RtspoverHttpSupport", &S::m_RtspoverHttpSupport),
        Flag("NtpSupport", &S::m_NtpSupport),
        Flag("EptzSupport", &S::m_EptzSupport),
        Flag("PtzSupport", &S::m_PtzSupport),
        Flag("DDNSSupport", &S::m_DDNSSupport),
        IntList("DDNSHostType", &S::m_DDNSHostType, From::Content),
        Flag("SNMPSupport", &S::m_SNMPSupport),
        IntList("SNMPVersion", &S::m_SNMPVersion, From::Content),
        Flag("UPNPSupport", &S::m_UPNPSupport),
        Flag("iSCSISupport", &S::m_iSCSISupport),
        Count("iSCSINum", &S::m_iSCSINum),
        Flag("Ipv6Support", &S::m_Ipv6Support),
        Flag("VCASupport", &S::m_VCASupport),
        Flag("MultipleStreamSupport", &S::m_MultipleStreamSupport),
        Flag("SubStreamSupport", &S::m_SubStreamSupport),
        Flag("EmailSupport", &S::m_EmailSupport),
        IntList("TIVRAVersion", &S::m_TIVRAVersion, From::Content),
        Count("ZeroChanNumber", &S::m_ZeroChanNumber),
        Flag("BackupSupport", &S::m_BackupSupport),
        Flag("FindFileByEventSupport", &S::m_FindFileByEventSupport),
        Flag("SmartSearchSupport", &S::m_SmartSearchSupport),
        Flag("ATMSupport", &S::m_ATMSupport),
        Flag("FileLockSupport", &S::m_FileLockSupport),
        Flag("BitrateLimitSupport", &S::m_BitrateLimitSupport),
        Count("MaxLoginNum", &S::m_MaxLoginNum),
        Count("MaxPreviewNum", &S::m_MaxPreviewNum),
        Count("MaxPlayBackNum", &S::m_MaxPlayBackNum),
        Count("MaxChanLinkNum", &S::m_MaxChanLinkNum),
        Flag("ShutDownSupport", &S::m_ShutDownSupport),
        Flag("FrameFreezeSupport", &S::m_FrameFreezeSupport),
        Flag("HDgroupConfig", &S::m_HDgroupConfig),
        Flag("RS232Config", &S::m_RS232Config),
        Flag("PPPoEConfig", &S::m_PPPoEConfig),
        Flag("RedundancyRecord", &S::m_RedundancyRecord),
        Flag("VideoOutScaleConfig", &S::m_VideoOutScaleConfig),
        Flag("GuestUser", &S::m_GuestUser),
        Flag("UploadFTP", &S::m_UploadFTP),
        Flag("IPCPlug", &S::m_IPCPlug),
        Flag("NotSupportDiskQuota", &S::m_NotSupportDiskQuota),
        Child("LocalVout", &S::m_LocalVout),
        Flag("DrawFrameRecord", &S::m_DrawFrameRecord),
        Flag("DelInvalidDisk", &S::m_DelInvalidDisk),
        Child("NeedReboot", &S::m_NeedReboot),
    };
    return table;
}

// Every row is a Flag, one for each kind of configuration change.
const Table<N>& NeedRebootTable()
{
    // The names are lookup keys, not labels. Tidying a spelling such as "EsataUseageChange" would
    // change which element is looked up; the member name can be changed on its own.
    static const Table<N> table = {
        Flag("ImportConfigurationFileReboot", &N::m_ImportConfigurationFileReboot),
        Flag("EsataUseageChange", &N::m_EsataUseageChange),
        Flag("AlarmInTypeChange", &N::m_AlarmInTypeChange),
        Flag("AnalogChanEnableChange", &N::m_AnalogChanEnableChange),
        Flag("RestoreConfig", &N::m_RestoreConfig),
        Flag("RS232workModeChange", &N::m_RS232workModeChange),
        Flag("NetPortChange", &N::m_NetPortChange),
        Flag("RtspPortChange", &N::m_RtspPortChange),
        Flag("DhcpEnableChange", &N::m_DhcpEnableChange),
        Flag("HttpPortChange", &N::m_HttpPortChange),
        Flag("PPPoEChange", &N::m_PPPoEChange),
        Flag("NetMultiCastIPChange", &N::m_NetMultiCastIPChange),
        Flag("HardDiskParamChange", &N::m_HardDiskParamChange),
        Flag("RecordTimeChange", &N::m_RecordTimeChange),
        Flag("VideoEncodeTypeChange", &N::m_VideoEncodeTypeChange),
        Flag("AudioEncodeTypeChange", &N::m_AudioEncodeTypeChange),
        Flag("StandardTypeChange", &N::m_StandardTypeChange),
        Flag("DehazeEnableChange", &N::m_DehazeEnableChange),
        Flag("LineCodingEnableChange", &N::m_LineCodingEnableChange),
        Flag("LocalOutputEnableChange", &N::m_LocalOutputEnableChange),
        Flag("LocalMainVoutTypeChange", &N::m_LocalMainVoutTypeChange),
    };
    return table;
}

// The only table here with an OptAttr row: its value goes into an OptElement instead of a plain
// number or flag.
const Table<LocalVout>& LocalVoutTable()
{
    static const Table<LocalVout> table = {
        OptAttr("mainVoutType", &LocalVout::m_mainVoutType),
    };
    return table;
}

// Lists just the two top sections; the deeper records hang below the software section. A
// "NetPortChange" element, for example, ends up in
// m_SoftwareCapability.m_NeedReboot.m_NetPortChange.
const Table<BasicCapability>& BasicTable()
{
    static const Table<BasicCapability> table = {
        Child("HardwareCapability", &BasicCapability::m_HardwareCapability),
        Child("SoftwareCapability", &BasicCapability::m_SoftwareCapability),
    };
    return table;
}

} // namespace

// The member initialisers in the header run before this body, so Parse starts from zeros and
// false.
HardwareCapability::HardwareCapability(const std::string& strXml)
{
    Parse(strXml);
}

void HardwareCapability::Parse(const std::string& strXml)
{
    // Passes the object itself, so the values are written straight into its members and nothing is
    // returned; callers look at m_bPresent and the fields.
    ParseRecord(*this, strXml, HardwareTable());
}

LocalVout::LocalVout(const std::string& strXml)
{
    Parse(strXml);
}

// Public like the other Parse methods, so this fragment can also be parsed alone, without the
// document around it.
void LocalVout::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, LocalVoutTable());
}

NeedReboot::NeedReboot(const std::string& strXml)
{
    Parse(strXml);
}

// Uses the same ParseRecord path as the larger sections; only the table differs.
void NeedReboot::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, NeedRebootTable());
}

// m_LocalVout and m_NeedReboot are constructed first, each running its own Parse on an empty
// string, and only then is strXml parsed for the whole section.
SoftwareCapability::SoftwareCapability(const std::string& strXml)
{
    Parse(strXml);
}

void SoftwareCapability::Parse(const std::string& strXml)
{
    // The nested records are reached through the two Child rows of the table, so no separate calls
    // for them are needed here.
    ParseRecord(*this, strXml, SoftwareTable());
}

// Constructing from text and calling Parse on a default object take the same path.
BasicCapability::BasicCapability(const std::string& strXml)
{
    Parse(strXml);
}

void BasicCapability::Parse(const std::string& strXml)
{
    // The root differs from the sections in that ParseDocument also gets the name of the root
    // element. That name is an input to the parse and must stay equal to the one in the device's
    // document.
    ParseDocument(*this, strXml, "BasicCapability", BasicTable());
}

} // namespace Corvane
