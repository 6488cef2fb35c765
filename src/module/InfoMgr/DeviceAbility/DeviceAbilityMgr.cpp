/*
 * Answers capability questions about a device from its numeric type code and, in some methods, a
 * packed version or a flag byte. Many answers come from a range table local to the method. Four
 * sets filled by the constructor serve the decoder, alarm, matrix and matrix encoder tests, and
 * other methods build on these. The queries are const, so they can be called in any order. A code
 * that no table knows gets the method's fallback, which is false for a plain range table but true
 * for several others.
 */
#include "module/InfoMgr/DeviceAbility/DeviceAbilityMgr.h"

#include <cstddef>

namespace Corvane {

namespace {

// Both ends are inclusive, so a single code is written with the same number twice, as in {65, 65}.
struct Range {
    int iLow;
    int iHigh;
};

// N is deduced from the array, so a table can grow without a count to maintain. The scan is linear
// and stops at the first hit, so neither the order of ranges nor an overlap changes the answer.
template <size_t N>
bool InRanges(int iType, const Range (&ranges)[N])
{
    for (const Range& r : ranges)
        if (iType >= r.iLow && iType <= r.iHigh)
            return true;
    return false;
}

bool OneOf(int iValue, std::initializer_list<int> values)
{
    for (int v : values)
        if (iValue == v)
            return true;
    return false;
}

} // namespace

// The sets may overlap: 130 is in both the decoder and the matrix encoder set. Methods that test
// the decoder set therefore treat 130 as a decoder, whatever the other set says.
CDeviceAbilityMgr::CDeviceAbilityMgr()
{
    for (uint16_t c : {27, 28, 29, 102, 130, 131, 132, 133, 201, 309, 310, 311, 312, 313, 335, 403, 404, 405, 701})
        m_setDecoder.insert(c);
    for (uint16_t c : {100, 103, 122, 123, 124, 126, 127, 128, 129, 135, 141, 161, 301, 302, 400})
        m_setMatrix.insert(c);
    for (uint16_t c : {101, 104, 125, 130, 134, 303, 304, 305, 306, 307, 308, 314, 315, 316, 317, 318, 319, 320, 321,
                       322, 401, 402, 407})
        m_setMatrixEnc.insert(c);
    for (uint16_t c : {121, 142, 143, 144, 145, 146, 147, 148})
        m_setAlarmHost.insert(c);
}

bool CDeviceAbilityMgr::IsDeviceTypeRX4100(int iType) const
{
    static const Range k[] = {{27, 27}, {65, 65}, {67, 67}, {68, 68}, {71, 77}, {81, 88}, {90, 92}, {95, 98}, {101, 101}, {105, 109}, {112, 112}, {113, 113}, {116, 120}, {171, 176}, {181, 181}, {182, 182}, {185, 191}, {194, 199}, {204, 204}, {205, 205}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2005, 2005}, {2007, 2007}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsNeedRebootAfterModifyDDNS(int iType) const
{
    // Complement of the table above, so a code unknown to it needs the reboot: 73 lies in {71, 77}
    // and gives false, 200 lies in no range and gives true.
    return !IsDeviceTypeRX4100(iType);
}

bool CDeviceAbilityMgr::IsSupportChannelConfig(int iType) const
{
    static const Range k[] = {{65, 65}, {76, 76}, {77, 77}, {90, 90}, {95, 97}, {173, 173}, {181, 181}, {194, 199}, {2005, 2005}, {2201, 2205}, {2301, 2301}};
    return InRanges(iType, k);
}

// This answer also decides which channel rights IsSupportLocalRightToChannel and
// IsSupportRemoteRightToChannel grant, so a code added here changes those two as well.
bool CDeviceAbilityMgr::IsSupportDVRRemoteUserRightToChannel(int iType) const
{
    static const Range k[] = {{65, 65}, {68, 68}, {76, 76}, {77, 77}, {90, 92}, {95, 98}, {112, 112}, {113, 113}, {116, 118}, {185, 191}, {194, 199}, {204, 204}, {2001, 2001}, {2002, 2002}, {2004, 2007}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsIPDevice(int iType) const
{
    static const Range k[] = {{30, 32}, {35, 35}, {36, 36}, {38, 38}, {40, 44}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportWIFISettings(int iType) const
{
    // The ranges of IsIPDevice plus 120; a new code of that kind has to be added to both tables.
    static const Range k[] = {{30, 32}, {35, 35}, {36, 36}, {38, 38}, {40, 44}, {120, 120}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportFtpSettings(int iType) const
{
    static const Range k[] = {{31, 31}, {120, 120}, {185, 191}, {199, 199}, {204, 204}, {205, 205}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2007, 2007}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSecondFtpSettings(int iType) const
{
    // Each code here is also in the table of IsSupportFtpSettings, so a type with the second
    // setting has the first one too.
    static const Range k[] = {{188, 188}, {189, 189}, {2004, 2004}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportDrawFrame(int iType) const
{
    static const Range k[] = {{188, 188}, {189, 189}, {2004, 2004}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSNMPSettings(int iType) const
{
    static const Range k[] = {{120, 120}, {186, 191}, {194, 199}, {204, 204}, {205, 205}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2005, 2005}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportQuotaSettings(int iType) const
{
    static const Range k[] = {{185, 191}, {194, 199}, {204, 204}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2005, 2005}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportHolidaySettings(int iType) const
{
    // The quota table plus 2007.
    static const Range k[] = {{185, 191}, {194, 199}, {204, 204}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2005, 2005}, {2007, 2007}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportNetworkStatus(int iType) const
{
    static const Range k[] = {{185, 191}, {194, 199}, {204, 204}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2005, 2005}, {2007, 2007}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportIPV6Settings(int iType) const
{
    // Differs from the network status table in two codes: 185 is absent and 205 is present.
    static const Range k[] = {{186, 191}, {194, 199}, {204, 204}, {205, 205}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2005, 2005}, {2007, 2007}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportMulitNetworkSettings(int iType) const
{
    // Only 2202 and 2204 are taken from the 2201 to 2205 block that other tables list whole, so it
    // must not be merged into one range.
    static const Range k[] = {{187, 187}, {188, 188}, {194, 199}, {204, 204}, {2001, 2001}, {2004, 2004}, {2005, 2005}, {2202, 2202}, {2204, 2204}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportEnableSnapshotCfg(int iType) const
{
    static const Range k[] = {{30, 30}, {31, 31}, {41, 41}, {120, 120}, {185, 191}, {194, 199}, {204, 204}, {2001, 2001}, {2004, 2004}, {2005, 2005}, {2008, 2011}, {2013, 2013}, {2016, 2016}, {2100, 2107}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSnapshotCfg(int iType) const
{
    // Not the same set as IsSupportEnableSnapshotCfg: 205 and 2012 are found only here, while
    // 2016, 2205 and 2100 to 2107 are found only there. The two questions have to be asked
    // separately.
    static const Range k[] = {{30, 30}, {31, 31}, {41, 41}, {120, 120}, {185, 191}, {194, 199}, {204, 204}, {205, 205}, {2001, 2001}, {2004, 2004}, {2005, 2005}, {2008, 2013}, {2201, 2204}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportContinuousCfg(int iType) const
{
    static const Range k[] = {{30, 30}, {31, 31}, {185, 191}, {194, 198}, {204, 204}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2005, 2005}, {2201, 2204}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSnapshotSched(int iType) const
{
    static const Range k[] = {{185, 191}, {194, 199}, {204, 204}, {2001, 2001}, {2004, 2004}, {2005, 2005}, {2008, 2013}, {2100, 2107}, {2201, 2204}, {2501, 2504}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSnapshotLinkage(int iType) const
{
    static const Range k[] = {{30, 30}, {31, 31}, {41, 41}, {120, 120}, {185, 191}, {194, 199}, {204, 204}, {205, 205}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2005, 2005}, {2201, 2204}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSnapshotBackup(int iType) const
{
    // The linkage table without 120 and 205.
    static const Range k[] = {{30, 30}, {31, 31}, {41, 41}, {185, 191}, {194, 199}, {204, 204}, {2001, 2001}, {2002, 2002}, {2004, 2004}, {2005, 2005}, {2201, 2204}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportVideoEffectModeSettings(int iType) const
{
    static const Range k[] = {{185, 191}, {194, 198}, {2001, 2001}, {2002, 2002}, {2004, 2004}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsNeedRebootAfterFormat(int iType) const
{
    static const Range k[] = {{200, 200}, {2301, 2301}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsNeedRebootAfterImportCfg(int iType) const
{
    static const Range k[] = {{65, 65}, {68, 68}, {76, 76}, {77, 77}, {90, 92}, {95, 98}, {112, 112}, {113, 113}, {116, 119}, {186, 191}, {194, 198}, {2007, 2007}, {2202, 2202}, {2203, 2203}, {2205, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsATMDevice(int iType) const
{
    static const Range k[] = {{2, 2}, {18, 18}, {61, 61}, {66, 66}, {67, 67}, {87, 87}, {88, 88}, {93, 93}, {94, 94}, {118, 118}, {119, 119}, {171, 171}, {172, 172}, {2501, 2504}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportATMConfig(int iType) const
{
    // A subset of the IsATMDevice table: 87 passes both tests, while 171 is such a device but has
    // no configuration.
    static const Range k[] = {{87, 87}, {88, 88}, {118, 118}, {119, 119}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportGetAccessCameraInfo(int iType) const
{
    static const Range k[] = {{204, 204}, {205, 205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSetAccessCameraInfo(int iType) const
{
    // Narrower than the matching read: 204 can be asked for the camera information but only 205
    // can be given it.
    static const Range k[] = {{205, 205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSetOSDSize(int iType) const
{
    static const Range k[] = {{204, 204}, {205, 205}, {2007, 2007}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportResourceUsage(int iType) const
{
    static const Range k[] = {{186, 189}, {194, 199}, {204, 204}, {2001, 2001}, {2002, 2002}, {2005, 2005}, {2007, 2007}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSynchronous(int iType) const
{
    // 2203 is left out of the 2201 to 2205 block on its own, hence the single entries.
    static const Range k[] = {{194, 199}, {2001, 2001}, {2005, 2005}, {2201, 2201}, {2202, 2202}, {2204, 2204}, {2205, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportIPCPassword(int iType) const
{
    static const Range k[] = {{194, 199}, {2001, 2001}, {2005, 2005}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportIPCNetCfg(int iType) const
{
    static const Range k[] = {{194, 199}, {2001, 2001}, {2005, 2005}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportChannelRefresh(int iType) const
{
    // Starts at 2202, so 2201 passes IsSupportIPCPassword and IsSupportIPCNetCfg but not this
    // test.
    static const Range k[] = {{194, 199}, {2001, 2001}, {2005, 2005}, {2202, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportCustomPro(int iType) const
{
    static const Range k[] = {{188, 188}, {189, 189}, {194, 198}, {2005, 2005}, {2201, 2205}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsDisabledDirectory(int iType) const
{
    // The sense is reversed compared with the support methods: true means that the feature is off.
    static const Range k[] = {{120, 120}, {188, 188}, {199, 199}, {205, 205}, {2004, 2004}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsDeviceX86NVR(int iType) const
{
    static const Range k[] = {{199, 199}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsRecvane(int iType) const
{
    // IsEncodeDevice spells out the same two codes instead of calling this method, so a change
    // here must be repeated there.
    static const Range k[] = {{202, 202}, {203, 203}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSmartConfig(int iType) const
{
    static const Range k[] = {{40, 40}, {43, 43}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportTrackRate(int iType) const
{
    static const Range k[] = {{43, 43}};
    return InRanges(iType, k);
}

bool CDeviceAbilityMgr::IsSupportSnapResolutionTmp(int iType) const
{
    // An exclusion list: every code but 30 and 31, including unknown ones, gives true.
    return iType != 30 && iType != 31;
}

bool CDeviceAbilityMgr::IsSupportDownloadTag(int iType) const
{
    (void)iType;
    return true;
}

bool CDeviceAbilityMgr::IsSupportMotion(int iType) const
{
    (void)iType;
    return true;
}

bool CDeviceAbilityMgr::IsSupportCover(int iType) const
{
    (void)iType;
    return true;
}

bool CDeviceAbilityMgr::IsSupportSchedule(int iType) const
{
    (void)iType;
    return true;
}

bool CDeviceAbilityMgr::IsSupportMASK(int iType) const
{
    (void)iType;
    return true;
}

bool CDeviceAbilityMgr::IsSupportPPPOE(int iType) const
{
    (void)iType;
    return true;
}

// The set tests take 16 bits, so methods holding an int type cast it first; -1 becomes 65535,
// which is in none of the sets.
bool CDeviceAbilityMgr::IsDecoderDevice(uint16_t usType) const { return m_setDecoder.count(usType) != 0; }
bool CDeviceAbilityMgr::IsAlarmDevice(uint16_t usType) const { return m_setAlarmHost.count(usType) != 0; }
bool CDeviceAbilityMgr::IsMatrixDev(uint16_t usType) const { return m_setMatrix.count(usType) != 0; }
bool CDeviceAbilityMgr::IsMatrixEncDev(uint16_t usType) const { return m_setMatrixEnc.count(usType) != 0; }

// Defined by exclusion, so an unknown code counts as an encoder. 101 is only in the matrix encoder
// set and gives true; 130 is in the decoder set as well and gives false.
bool CDeviceAbilityMgr::IsEncodeDevice(uint16_t usType) const
{
    // Matrix encoders encode: their set is not consulted here.
    return !IsDecoderDevice(usType) && !IsAlarmDevice(usType) && !IsMatrixDev(usType) && usType != 202 &&
           usType != 203;
}

bool CDeviceAbilityMgr::IsSupportLogQuery(uint16_t usType) const
{
    // 201 is itself in the decoder set, so it has to be let through before that test; 27 is
    // refused.
    return usType == 201 || !IsDecoderDevice(usType);
}

// Three tables with rising demands on the version: kAny ignores it, kMinor needs bMinor, and
// kThreePart needs bMinor and a top byte of at least 3.
bool CDeviceAbilityMgr::IsSupportIPSAN(uint32_t dwVersion, int iType) const
{
    static const Range kAny[] = {{76, 77},   {112, 113},  {116, 120},  {185, 191},  {194, 199},  {204, 205},
                                 {2001, 2002}, {2004, 2005}, {2007, 2007}, {2201, 2205}};
    static const Range kMinor[] = {{65, 65}, {68, 68}, {90, 92}, {95, 98}, {173, 174}, {181, 182}};
    static const Range kThreePart[] = {{71, 75}, {81, 88}};
    if (InRanges(iType, kAny))
        return true;
    // The mask leaves out bit 16, so the second-highest byte must be 2 or more: 0x00010000 gives
    // false and 0x00020000 gives true.
    const bool bMinor = (dwVersion & 0x00FE0000u) != 0;
    if (bMinor && InRanges(iType, kMinor))
        return true;
    // For type 71, 0x03020000 passes, 0x03010000 fails on bMinor and 0x02050000 fails on the top
    // byte.
    return dwVersion >= 0x03000000u && bMinor && InRanges(iType, kThreePart);
}

bool CDeviceAbilityMgr::IsSupportEventCompressionConfig(uint32_t dwVersion, int iType, uint8_t byFlags) const
{
    static const Range kTypes[] = {{65, 65}, {68, 68}, {90, 92}, {95, 98}, {173, 174}, {181, 182}};
    // The second-highest byte of the version decides: 0 refuses, 1 accepts whatever the flags say,
    // and from 2 on the flag byte is consulted.
    const uint32_t m = (dwVersion >> 16) & 0xFF;
    if (!InRanges(iType, kTypes) || m == 0)
        return false;
    if (m == 1)
        return true;
    // The bit works in reverse, as a set bit means no support: version 0x00020000 gives false with
    // flags 0x04 and true with flags 0x00.
    return (byFlags & 0x04) == 0;
}

// These four methods each test one bit of whatever byte the caller passes, without knowing where
// it came from. A value of 0xA0 has bits 0x80 and 0x20 set, so this test and IsSupportRtpOverRtsp
// give true and the other two false.
bool CDeviceAbilityMgr::IsSupportRHConfig(uint8_t byFlags) const { return (byFlags & 0x20) != 0; }
bool CDeviceAbilityMgr::IsSupportRemoteBackup(uint8_t byFlags) const { return (byFlags & 0x02) != 0; }
bool CDeviceAbilityMgr::IsSupportRtpOverRtsp(uint8_t byFlags) const { return (byFlags & 0x80) != 0; }
bool CDeviceAbilityMgr::IsSupportSNMPV30(uint8_t byFlags) const { return (byFlags & 0x01) != 0; }

int CDeviceAbilityMgr::GetVersionNum(uint32_t dwVersion) const
{
    // Tells whether the top byte of the version is in use: 0x03010000 gives 3, 0x00020001 gives 2.
    return dwVersion > 0x00FFFFFFu ? 3 : 2;
}

bool CDeviceAbilityMgr::IsSupportMainLogType(int iType, int iLogType) const
{
    // Only three types restrict the main log type; for the others any value passes, negative ones
    // included.
    switch (iType) {
    case 200: return iLogType >= 1 && iLogType <= 3;
    case 201: return iLogType >= 2 && iLogType <= 3;
    case 202: return iLogType >= 2 && iLogType <= 4;
    default: return true;
    }
}

bool CDeviceAbilityMgr::IsSupportAlarmSubLogType(int /*iType*/, int /*iSubType*/) const
{
    return true;
}

bool CDeviceAbilityMgr::IsSupportLocalRight(int iType, int /*iRight*/) const
{
    return !IsDecoderDevice(static_cast<uint16_t>(iType)) && iType != 200 && iType != 202;
}

bool CDeviceAbilityMgr::IsSupportRemoteRigth(int iType, int iRight) const
{
    // Compared unsigned: a negative right lies above every bound.
    const unsigned uRight = static_cast<unsigned>(iRight);
    if (iType == 200)
        return uRight != 1 && uRight != 9;
    // The list and the bound together refuse 0, 1, 6, 7, 9 and 10. A right of -1 becomes
    // 4294967295 unsigned, exceeds 10 and is accepted.
    if (iType == 202)
        return OneOf(iRight, {2, 3, 4, 5, 8}) || uRight > 10;
    // Must come before the decoder test, because 201 is in that set: right 0 is accepted here but
    // would be refused by the decoder rule.
    if (iType == 201)
        return !OneOf(iRight, {1, 5, 6, 7, 9, 10, 12});
    // Refuses 0, 1, 2, 4, 5, 7, 9 and 12; values from 13 up are accepted.
    if (IsDecoderDevice(static_cast<uint16_t>(iType)))
        return OneOf(iRight, {3, 6, 8, 10, 11}) || uRight > 12;
    return true;
}

bool CDeviceAbilityMgr::IsSupportLocalRightToChannel(int iType, int iRight) const
{
    // These types have no local channel rights at all, so they are turned away before the general
    // rule, which would grant them right 2.
    if (IsDecoderDevice(static_cast<uint16_t>(iType)) || iType == 200 || iType == 202)
        return false;
    // Type 76 is in that table and gets rights 0, 1, 2 and 8; a type outside it, such as 30, gets
    // only 2.
    if (IsSupportDVRRemoteUserRightToChannel(iType))
        return OneOf(iRight, {0, 1, 2, 8});
    return iRight == 2;
}

bool CDeviceAbilityMgr::IsSupportRemoteRightToChannel(int iType, int iRight) const
{
    // 201 is in the decoder set, so unlike in IsSupportRemoteRigth it gets nothing here.
    if (IsDecoderDevice(static_cast<uint16_t>(iType)))
        return false;
    // 200 and 202 need their own branches, because the last line would give both of them 2 and 7:
    // the first would lose right 0 and the second would gain 7.
    if (iType == 200)
        return OneOf(iRight, {0, 2, 7});
    if (iType == 202)
        return iRight == 2;
    // Right 7 stands where the local variant has 8, so the two lists cannot be shared.
    if (IsSupportDVRRemoteUserRightToChannel(iType))
        return OneOf(iRight, {0, 1, 2, 7});
    return OneOf(iRight, {2, 7});
}

} // namespace Corvane
