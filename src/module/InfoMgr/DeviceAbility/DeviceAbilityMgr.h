// What a device can do, decided from the type code it reports at login
// (and in a few tests its version word, a support-flag byte, a user-right
// index or a log type), without asking the device. Immutable after
// construction: every test may run on any thread.
#pragma once

#include <cstdint>
#include <set>

#include "module/Public/Singleton.h"

namespace Corvane {

// The object holds four code sets and no data of any device, so whatever a test needs to know
// about one comes in as an argument. Each method declared after the constructor is const, so a new
// code has to be in its set by the time construction ends.
class CDeviceAbilityMgr
{
public:
    CDeviceAbilityMgr();

    // Over the type code alone.
    bool IsDeviceTypeRX4100(int iType) const;
    bool IsNeedRebootAfterModifyDDNS(int iType) const;
    bool IsSupportChannelConfig(int iType) const;
    bool IsSupportDVRRemoteUserRightToChannel(int iType) const;
    bool IsIPDevice(int iType) const;
    bool IsSupportWIFISettings(int iType) const;
    bool IsSupportFtpSettings(int iType) const;
    bool IsSupportSecondFtpSettings(int iType) const;
    bool IsSupportDrawFrame(int iType) const;
    bool IsSupportSNMPSettings(int iType) const;
    bool IsSupportQuotaSettings(int iType) const;
    bool IsSupportHolidaySettings(int iType) const;
    bool IsSupportNetworkStatus(int iType) const;
    bool IsSupportIPV6Settings(int iType) const;
    bool IsSupportMulitNetworkSettings(int iType) const;
    bool IsSupportEnableSnapshotCfg(int iType) const;
    bool IsSupportSnapshotCfg(int iType) const;
    bool IsSupportContinuousCfg(int iType) const;
    bool IsSupportSnapshotSched(int iType) const;
    bool IsSupportSnapshotLinkage(int iType) const;
    bool IsSupportSnapshotBackup(int iType) const;
    bool IsSupportVideoEffectModeSettings(int iType) const;
    bool IsNeedRebootAfterFormat(int iType) const;
    bool IsNeedRebootAfterImportCfg(int iType) const;
    bool IsATMDevice(int iType) const;
    bool IsSupportATMConfig(int iType) const;
    bool IsSupportGetAccessCameraInfo(int iType) const;
    bool IsSupportSetAccessCameraInfo(int iType) const;
    bool IsSupportSetOSDSize(int iType) const;
    bool IsSupportResourceUsage(int iType) const;
    bool IsSupportSynchronous(int iType) const;
    bool IsSupportIPCPassword(int iType) const;
    bool IsSupportIPCNetCfg(int iType) const;
    bool IsSupportChannelRefresh(int iType) const;
    bool IsSupportCustomPro(int iType) const;
    bool IsDisabledDirectory(int iType) const;
    bool IsDeviceX86NVR(int iType) const;
    bool IsRecvane(int iType) const;
    bool IsSupportSmartConfig(int iType) const;
    bool IsSupportTrackRate(int iType) const;
    bool IsSupportSnapResolutionTmp(int iType) const;
    bool IsSupportDownloadTag(int iType) const;
    bool IsSupportMotion(int iType) const;
    bool IsSupportCover(int iType) const;
    bool IsSupportSchedule(int iType) const;
    bool IsSupportMASK(int iType) const;
    bool IsSupportPPPOE(int iType) const;

    // Over the four code sets.
    bool IsDecoderDevice(uint16_t usType) const;
    // The parameter is 16 bits wide, like the elements of the sets, while the tests above take an
    // int. An int argument is narrowed silently: 65537 arrives as 1 and -1 as 65535.
    bool IsAlarmDevice(uint16_t usType) const;
    bool IsMatrixDev(uint16_t usType) const;
    bool IsMatrixEncDev(uint16_t usType) const;
    bool IsEncodeDevice(uint16_t usType) const;
    bool IsSupportLogQuery(uint16_t usType) const;

    // With further inputs.
    bool IsSupportIPSAN(uint32_t dwVersion, int iType) const;
    // Version, type and flags are all integers, so a call with swapped arguments still compiles.
    // The version comes first here, whereas the log-type and user-right tests below take the type
    // first.
    bool IsSupportEventCompressionConfig(uint32_t dwVersion, int iType, uint8_t byFlags) const;
    // The four tests from here on get no type code, so the caller must pass the flag byte of the
    // very device it asks about.
    bool IsSupportRHConfig(uint8_t byFlags) const;
    bool IsSupportRemoteBackup(uint8_t byFlags) const;
    bool IsSupportRtpOverRtsp(uint8_t byFlags) const;
    bool IsSupportSNMPV30(uint8_t byFlags) const;
    // Returns a number, not a yes or no, so a nonzero result must not be read as support.
    int GetVersionNum(uint32_t dwVersion) const;
    bool IsSupportMainLogType(int iType, int iLogType) const;
    bool IsSupportAlarmSubLogType(int iType, int iSubType) const;

    // User rights shown in the device-user dialog.
    bool IsSupportLocalRight(int iType, int iRight) const;
    bool IsSupportRemoteRigth(int iType, int iRight) const;
    // No channel number is passed, so the answer holds for the device type and not for one
    // particular channel.
    bool IsSupportLocalRightToChannel(int iType, int iRight) const;
    bool IsSupportRemoteRightToChannel(int iType, int iRight) const;

private:
    // A code inserted twice counts once, and lookups leave a set unchanged, which lets threads
    // read it together.
    std::set<uint16_t> m_setDecoder;
    std::set<uint16_t> m_setAlarmHost;
    std::set<uint16_t> m_setMatrix;
    std::set<uint16_t> m_setMatrixEnc;
};

} // namespace Corvane
