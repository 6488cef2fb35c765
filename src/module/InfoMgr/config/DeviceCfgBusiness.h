// Typed reads and writes of a device's configuration records through the
// device network library. Stateless: any number of objects, any thread.
//
// Results: 0 success, -1 failure, except where a comment says otherwise.
// Reads go through a zeroed working copy that reaches the caller's record
// only on success, so a failed read leaves the caller's bytes as they were.
#pragma once

#include <cstdint>
#include <string>

#include "platform/orbnet/OrbNet.h"

namespace Corvane {

#pragma pack(push, 1)
// The 16 custom IP-camera protocols as the pages hold them (13000 bytes).
struct tagCustomProtocols {
    ORBNET_CUSTOM_PROTOCAL struProtocol[16];
    uint8_t byRes[8];
};
#pragma pack(pop)
static_assert(sizeof(tagCustomProtocols) == 13000, "custom protocol block");

// Read-pattern flags of one record pair.
enum : unsigned {
    kCfgLastError = 1,   // a failed read returns the library's error number
    kCfgPresetRead = 2,  // the working copy's size word is preset
    kCfgPresetWrite = 4, // the caller's size word is preset before a write
    kCfgDirect = 8       // read straight into the caller's record (null: -1)
};

// Record pairs on ORBNET_GetDVRConfig / ORBNET_SetDVRConfig:
// X(name, record, read command, write command, channel, flags).
#define CORVANE_DEVICE_CFG_PAIRS(X) \
    X(DeviceParameters, ORBNET_DEVICECFG, 100, 101, -1, 0) \
    X(DeviceV40Parameters, ORBNET_DEVICECFG_V40, 1100, 1101, -1, 0) \
    X(NetParameters, ORBNET_NETCFG_V30, 1000, 1001, -1, 0) \
    X(NetBondingParameters, ORBNET_NETWORK_BONDING, 1254, 1255, -1, 0) \
    X(MutilNetParameters, ORBNET_NETCFG_MULTI, 1161, 1162, -1, 0) \
    X(MultiNetParameters, ORBNET_NETCFG_MULTI, 1161, 1162, -1, 0) \
    X(DDNSParameters, ORBNET_DDNSPARA_V30, 1010, 1011, -1, Corvane::kCfgLastError) \
    X(NTPParameters, ORBNET_NTPPARA, 224, 225, -1, Corvane::kCfgLastError) \
    X(EmailParameters, ORBNET_EMAILCFG_V30, 1012, 1013, -1, Corvane::kCfgLastError | Corvane::kCfgPresetWrite) \
    X(WifiParameters, ORBNET_WIFI_CFG, 307, 306, -1, Corvane::kCfgLastError | Corvane::kCfgPresetWrite) \
    X(WifiWorkModeParameters, ORBNET_WIFI_WORKMODE, 309, 308, -1, Corvane::kCfgPresetWrite) \
    X(UserParameters, ORBNET_USER_V30, 1006, 1007, -1, 0) \
    X(HDParameters, ORBNET_HDCFG, 1054, 1055, -1, 0) \
    X(HDGroupParameters, ORBNET_HDGROUP_CFG, 1056, 1057, -1, 0) \
    X(NFSParameters, ORBNET_NFSCFG, 230, 231, -1, 0) \
    X(NetDiskParameters, ORBNET_NET_DISKCFG, 1038, 1039, -1, 0) \
    X(DrawFrameDiskQuota, ORBNET_DRAWFRAME_DISK_QUOTA_CFG, 6109, 6110, -1, 0) \
    X(ExceptionParameters, ORBNET_EXCEPTION_V30, 1034, 1035, -1, 0) \
    X(RS232Parameters, ORBNET_RS232CFG_V30, 1036, 1037, -1, 0) \
    X(IPParameters, ORBNET_IPPARACFG_V31, 1060, 1061, -1, 0) \
    X(IPParametersV40, ORBNET_IPPARACFG_V40, 1062, 1063, 0, 0) \
    X(ZeroChannelConfig, ORBNET_ZEROCHANCFG, 1102, 1103, 1, 0) \
    X(ZeroChannelPreview, ORBNET_PREVIEWCFG_V30, 1104, 1105, -1, 0) \
    X(FTPParameters, ORBNET_FTPCFG, 134, 135, -1, Corvane::kCfgLastError) \
    X(SecondFTPParameters, ORBNET_FTPCFG, 6103, 6104, -1, Corvane::kCfgLastError) \
    X(PoeParameters, ORBNET_POE_CFG, 6114, 6115, -1, 0) \
    X(SNMPParameters, ORBNET_SNMPCFG_V30, 1114, 1115, -1, Corvane::kCfgLastError) \
    X(UPnPParameters, ORBNET_NAT_CFG, 6111, 6111, -1, 0) \
    X(AdapterParameters, ORBNET_RAID_ADAPTER_INFO, 1134, 1135, -1, Corvane::kCfgPresetRead) \
    X(DiskRaidInfo, ORBNET_DISK_RAID_INFO, 6001, 6002, -1, Corvane::kCfgPresetRead) \
    X(Synchronous, ORBNET_SYNCHRONOUS_IPC, 6005, 6006, -1, 0) \
    X(ESATAminiSASCfg, ORBNET_ESATA_MINISAS_USAGE, 6120, 6121, -1, 0) \
    X(WPSEnableCfg, ORBNET_WPS_PARAM, 3218, 3219, -1, Corvane::kCfgDirect) \
    X(MenuOutputModeCfg, ORBNET_MENU_OUTPUT_MODE, 155649, 155650, -1, Corvane::kCfgDirect) \
    X(ZoneAndDST, ORBNET_ZONEANDDST, 128, 129, -1, Corvane::kCfgLastError)

// Read-only records: X(name, record, read command, channel, flags).
#define CORVANE_DEVICE_CFG_READS(X) \
    X(WifiListParameters, ORBNET_AP_INFO_LIST, 305, -1, 0) \
    X(HolidayParmCfg, ORBNET_HOLIDAY_PARAM_CFG, 1240, -1, 0) \
    X(ResourceUsage, NET_DEVICE_NET_USING_INFO, 6009, -1, 0) \
    X(DevicePin, ORBNET_PIN_PARAM, 3221, -1, Corvane::kCfgDirect)

class CDeviceCfgBusiness
{
public:
    CDeviceCfgBusiness() = default;
    ~CDeviceCfgBusiness() = default;

#define CORVANE_DECLARE_PAIR(name, rec, r, w, ch, fl) \
    int Get##name(int lUserID, rec* pRecord); \
    int Set##name(int lUserID, rec* pRecord);
#define CORVANE_DECLARE_READ(name, rec, r, ch, fl) int Get##name(int lUserID, rec* pRecord);
    CORVANE_DEVICE_CFG_PAIRS(CORVANE_DECLARE_PAIR)
    CORVANE_DEVICE_CFG_READS(CORVANE_DECLARE_READ)
#undef CORVANE_DECLARE_PAIR
#undef CORVANE_DECLARE_READ

    // These three print a debug line naming the command when they fail.
    int GetVideoOutInfo(int lUserID, ORBNET_VIDEOOUT_V30* pRecord);
    int GetAuxAlarmInfo(int lUserID, NET_IPC_AUX_ALARMCFG* pRecord);
    int SetAuxAlarmInfo(int lUserID, NET_IPC_AUX_ALARMCFG* pRecord);

    // A linked IP camera's network settings (6012) and password (6008).
    int SetIPCNetParameter(int lUserID, int lChannel, ORBNET_IPC_NETCFG* pRecord);
    int SetIPCPassword(int lUserID, int lChannel, ORBNET_IPC_PASSWD* pRecord);

    // Records with calls of their own. GetRtspParameters returns the
    // library's error number on failure, SetScaleParameters too.
    int GetRtspParameters(int lUserID, ORBNET_RTSPCFG* pRecord);
    int SetRtspPatameters(int lUserID, ORBNET_RTSPCFG* pRecord);
    int GetWorkStateParameters(int lUserID, ORBNET_WORKSTATE_V30* pRecord);
    int GetScaleParameters(int lUserID, ORBNET_SCALECFG* pRecord);
    int SetScaleParameters(int lUserID, ORBNET_SCALECFG* pRecord);
    int GetIPCProtoList(int lUserID, ORBNET_IPC_PROTO_LIST* pRecord);
    int GetIPCProto(int lUserID, ORBNET_IPC_PROTO_LIST* pRecord);
    int GetATMConfig(int lUserID, ORBNET_ATM_FRAMEFORMAT_V30* pRecord);
    int SetATMConfig(int lUserID, ORBNET_ATM_FRAMEFORMAT_V30* pRecord);
    int GetATMProtocol(int lUserID, ORBNET_ATM_PROTOCOL* pRecord);
    int GetNATStateParameters(int lUserID, ORBNET_UPNP_NAT_STATE* pRecord);
    int GetArrayPhysicalDiskParameters(int lUserID, ORBNET_PHY_DISK_LIST* pRecord);
    int GetArrayParameters(int lUserID, ORBNET_ARRAY_LIST* pRecord);
    int GetVirtualDiskParameters(int lUserID, ORBNET_VD_LIST* pRecord);
    int GetArrayAllocParameters(int lUserID, uint32_t dwArrayID, ORBNET_ARRAY_SPACE_ALLOC_INFO* pRecord);

    // Remote controls; -1 when the user or the command is negative.
    int RemoteControlStudy(int lUserID, int iCommand, ORBNET_REMOTECONTROL_STUDY_PARAM* pRecord);
    int WirelessStudy(int lUserID, int iCommand, ORBNET_WIRELESS_ALARM_STUDY_PARAM* pRecord);
    int RemoteControlArm(int lUserID, int iCommand, ORBNET_REMOTECONTROL_ALARM_PARAM* pRecord);
    int SetWPSConnectCfg(int lUserID, ORBNET_WPS_CONNECT_PARAM* pRecord);
    int DeleteInvalidDisk(int lUserID, ORBNET_INVALID_DISK_PARAM* pRecord);
    int UpdateDevicePin(int lUserID);
    // The library's 1 (success) or 0; -1 for a negative user.
    int RebootDevice(int lUserID);
    int ResetDevice(int lUserID);

    // All 160 alarm inputs (0-31 local, 32-159 IP), the IP input table and,
    // when pHolidays is not null, the 160 holiday schedules. Fails only when
    // the device parameters cannot be read.
    int GetAlarmInputSettings(int lUserID, ORBNET_ALARMINCFG_V30* pInputs, ORBNET_IPALARMINCFG* pIPTable,
                              ORBNET_HOLIDAY_HANDLE* pHolidays);
    // The same for the 96 alarm outputs (0-31 local, 32-95 IP).
    int GetAlarmOutputSettings(int lUserID, ORBNET_ALARMOUTCFG_V30* pOutputs, ORBNET_IPALARMOUTCFG* pIPTable,
                               ORBNET_HOLIDAY_HANDLE* pHolidays);
    // One entry; a size word of 0 means "not to be written" (0, no call).
    int SetAlarmInputSettings(int lUserID, const ORBNET_ALARMINCFG_V30* pInput, int iInput);
    int SetAlarmInHolidaySettings(int lUserID, const ORBNET_HOLIDAY_HANDLE* pHoliday, int iInput);
    int SetAlarmOutputSettings(int lUserID, const ORBNET_ALARMOUTCFG_V30* pOutput, int iOutput);
    int SetAlarmOutHolidaySettings(int lUserID, const ORBNET_HOLIDAY_HANDLE* pHoliday, int iOutput);

    // Protocols 1 to 16. The read tolerates single failures but fails (and
    // leaves the block untouched) when none of the 16 answered; the write
    // stops at the first failure.
    int GetCustomProCfg(int lUserID, tagCustomProtocols* pProtocols);
    int SetCustomProCfg(int lUserID, const tagCustomProtocols* pProtocols);

    // "V3.1.5 build 090105" from a version word and a build date.
    static std::string GetDeviceSoftwareVersion(uint32_t dwVersion, uint32_t dwBuildDate);
    static std::string GetDeviceDSPVersion(uint32_t dwVersion, uint32_t dwBuildDate);
};

namespace CfgDetail {
// The read and write patterns shared with the channel wrappers.
int Read(int lUserID, uint32_t dwCommand, int lChannel, void* pRecord, uint32_t dwSize, unsigned uFlags);
int Write(int lUserID, uint32_t dwCommand, int lChannel, void* pRecord, uint32_t dwSize, unsigned uFlags);
void PresetSize(void* pRecord, uint32_t dwSize);
} // namespace CfgDetail

} // namespace Corvane
