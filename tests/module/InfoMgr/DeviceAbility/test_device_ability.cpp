// Device feature tests: every table over the type code, the code sets,
// the tests with versions and flags, and the user-right rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "module/InfoMgr/DeviceAbility/DeviceAbilityMgr.h"
#include "module/Public/Singleton.h"

using Corvane::CDeviceAbilityMgr;

namespace {

// All tests share this one instance. The reference is const, which is enough because the rule
// table holds pointers to const methods.
const CDeviceAbilityMgr& Mgr()
{
    return *Corvane::CSingleton<CDeviceAbilityMgr>::Instance();
}

// One row of the type-code table: the name goes into the failure message, the member pointer is
// the method to call, and the rule text states the codes that must give true. Expected()
// interprets that text, so a new row can only use a form that function understands.
struct TypeRule {
    const char* pszName;
    bool (CDeviceAbilityMgr::*test)(int) const;
    const char* pszRule; // "a, b-c, ..." or a sentence for the few rules over every code
};

// Row 0 has to stay the RX4100 family, because the rule "every code not in the RX4100 family"
// looks it up by index. A row added at the end is picked up by the test loop without further
// changes.
const TypeRule kTypeRules[] = {
    {"IsDeviceTypeRX4100", &CDeviceAbilityMgr::IsDeviceTypeRX4100, "27, 65, 67, 68, 71-77, 81-88, 90-92, 95-98, 101, 105-109, 112, 113, 116-120, 171-176, 181, 182, 185-191, 194-199, 204, 205, 2001, 2002, 2004, 2005, 2007, 2201-2205"},
    {"IsNeedRebootAfterModifyDDNS", &CDeviceAbilityMgr::IsNeedRebootAfterModifyDDNS, "every code not in the RX4100 family"},
    {"IsSupportChannelConfig", &CDeviceAbilityMgr::IsSupportChannelConfig, "65, 76, 77, 90, 95-97, 173, 181, 194-199, 2005, 2201-2205, 2301"},
    {"IsSupportDVRRemoteUserRightToChannel", &CDeviceAbilityMgr::IsSupportDVRRemoteUserRightToChannel, "65, 68, 76, 77, 90-92, 95-98, 112, 113, 116-118, 185-191, 194-199, 204, 2001, 2002, 2004-2007, 2201-2205"},
    {"IsIPDevice", &CDeviceAbilityMgr::IsIPDevice, "30-32, 35, 36, 38, 40-44"},
    {"IsSupportWIFISettings", &CDeviceAbilityMgr::IsSupportWIFISettings, "30-32, 35, 36, 38, 40-44, 120"},
    {"IsSupportFtpSettings", &CDeviceAbilityMgr::IsSupportFtpSettings, "31, 120, 185-191, 199, 204, 205, 2001, 2002, 2004, 2007"},
    {"IsSupportSecondFtpSettings", &CDeviceAbilityMgr::IsSupportSecondFtpSettings, "188, 189, 2004"},
    {"IsSupportDrawFrame", &CDeviceAbilityMgr::IsSupportDrawFrame, "188, 189, 2004"},
    {"IsSupportSNMPSettings", &CDeviceAbilityMgr::IsSupportSNMPSettings, "120, 186-191, 194-199, 204, 205, 2001, 2002, 2004, 2005, 2201-2205"},
    {"IsSupportQuotaSettings", &CDeviceAbilityMgr::IsSupportQuotaSettings, "185-191, 194-199, 204, 2001, 2002, 2004, 2005, 2201-2205"},
    {"IsSupportHolidaySettings", &CDeviceAbilityMgr::IsSupportHolidaySettings, "185-191, 194-199, 204, 2001, 2002, 2004, 2005, 2007, 2201-2205"},
    {"IsSupportNetworkStatus", &CDeviceAbilityMgr::IsSupportNetworkStatus, "185-191, 194-199, 204, 2001, 2002, 2004, 2005, 2007, 2201-2205"},
    {"IsSupportIPV6Settings", &CDeviceAbilityMgr::IsSupportIPV6Settings, "186-191, 194-199, 204, 205, 2001, 2002, 2004, 2005, 2007, 2201-2205"},
    {"IsSupportMulitNetworkSettings", &CDeviceAbilityMgr::IsSupportMulitNetworkSettings, "187, 188, 194-199, 204, 2001, 2004, 2005, 2202, 2204"},
    {"IsSupportEnableSnapshotCfg", &CDeviceAbilityMgr::IsSupportEnableSnapshotCfg, "30, 31, 41, 120, 185-191, 194-199, 204, 2001, 2004, 2005, 2008-2011, 2013, 2016, 2100-2107, 2201-2205"},
    {"IsSupportSnapshotCfg", &CDeviceAbilityMgr::IsSupportSnapshotCfg, "30, 31, 41, 120, 185-191, 194-199, 204, 205, 2001, 2004, 2005, 2008-2013, 2201-2204"},
    {"IsSupportContinuousCfg", &CDeviceAbilityMgr::IsSupportContinuousCfg, "30, 31, 185-191, 194-198, 204, 2001, 2002, 2004, 2005, 2201-2204"},
    {"IsSupportSnapshotSched", &CDeviceAbilityMgr::IsSupportSnapshotSched, "185-191, 194-199, 204, 2001, 2004, 2005, 2008-2013, 2100-2107, 2201-2204, 2501-2504"},
    {"IsSupportSnapshotLinkage", &CDeviceAbilityMgr::IsSupportSnapshotLinkage, "30, 31, 41, 120, 185-191, 194-199, 204, 205, 2001, 2002, 2004, 2005, 2201-2204"},
    {"IsSupportSnapshotBackup", &CDeviceAbilityMgr::IsSupportSnapshotBackup, "30, 31, 41, 185-191, 194-199, 204, 2001, 2002, 2004, 2005, 2201-2204"},
    {"IsSupportVideoEffectModeSettings", &CDeviceAbilityMgr::IsSupportVideoEffectModeSettings, "185-191, 194-198, 2001, 2002, 2004"},
    {"IsNeedRebootAfterFormat", &CDeviceAbilityMgr::IsNeedRebootAfterFormat, "200, 2301"},
    {"IsNeedRebootAfterImportCfg", &CDeviceAbilityMgr::IsNeedRebootAfterImportCfg, "65, 68, 76, 77, 90-92, 95-98, 112, 113, 116-119, 186-191, 194-198, 2007, 2202, 2203, 2205"},
    {"IsATMDevice", &CDeviceAbilityMgr::IsATMDevice, "2, 18, 61, 66, 67, 87, 88, 93, 94, 118, 119, 171, 172, 2501-2504"},
    {"IsSupportATMConfig", &CDeviceAbilityMgr::IsSupportATMConfig, "87, 88, 118, 119"},
    {"IsSupportGetAccessCameraInfo", &CDeviceAbilityMgr::IsSupportGetAccessCameraInfo, "204, 205"},
    {"IsSupportSetAccessCameraInfo", &CDeviceAbilityMgr::IsSupportSetAccessCameraInfo, "205"},
    {"IsSupportSetOSDSize", &CDeviceAbilityMgr::IsSupportSetOSDSize, "204, 205, 2007"},
    {"IsSupportResourceUsage", &CDeviceAbilityMgr::IsSupportResourceUsage, "186-189, 194-199, 204, 2001, 2002, 2005, 2007, 2201-2205"},
    {"IsSupportSynchronous", &CDeviceAbilityMgr::IsSupportSynchronous, "194-199, 2001, 2005, 2201, 2202, 2204, 2205"},
    {"IsSupportIPCPassword", &CDeviceAbilityMgr::IsSupportIPCPassword, "194-199, 2001, 2005, 2201-2205"},
    {"IsSupportIPCNetCfg", &CDeviceAbilityMgr::IsSupportIPCNetCfg, "194-199, 2001, 2005, 2201-2205"},
    {"IsSupportChannelRefresh", &CDeviceAbilityMgr::IsSupportChannelRefresh, "194-199, 2001, 2005, 2202-2205"},
    {"IsSupportCustomPro", &CDeviceAbilityMgr::IsSupportCustomPro, "188, 189, 194-198, 2005, 2201-2205"},
    {"IsDisabledDirectory", &CDeviceAbilityMgr::IsDisabledDirectory, "120, 188, 199, 205, 2004"},
    {"IsDeviceX86NVR", &CDeviceAbilityMgr::IsDeviceX86NVR, "199"},
    {"IsRecvane", &CDeviceAbilityMgr::IsRecvane, "202, 203"},
    {"IsSupportSmartConfig", &CDeviceAbilityMgr::IsSupportSmartConfig, "40, 43"},
    {"IsSupportTrackRate", &CDeviceAbilityMgr::IsSupportTrackRate, "43"},
    {"IsSupportSnapResolutionTmp", &CDeviceAbilityMgr::IsSupportSnapResolutionTmp, "every code except 30 and 31"},
    {"IsSupportDownloadTag", &CDeviceAbilityMgr::IsSupportDownloadTag, "every code"},
    {"IsSupportMotion", &CDeviceAbilityMgr::IsSupportMotion, "every code"},
    {"IsSupportCover", &CDeviceAbilityMgr::IsSupportCover, "every code"},
    {"IsSupportSchedule", &CDeviceAbilityMgr::IsSupportSchedule, "every code"},
    {"IsSupportMASK", &CDeviceAbilityMgr::IsSupportMASK, "every code"},
    {"IsSupportPPPOE", &CDeviceAbilityMgr::IsSupportPPPOE, "every code"},
};

// Whether a code satisfies a rule text of the table.
bool Expected(const std::string& strRule, int iType)
{
    // Whole-sentence rules are matched before the list parser runs. A sentence that no branch
    // recognises would fall through to it, where atoi turns letters into 0, so "every device"
    // would be taken as a list holding just code 0.
    if (strRule == "every code")
        return true;
    // The recursion is one level deep because row 0 is a plain list. Code 2003 is not in that
    // list, so the result is true; 2004 is, so the result is false.
    if (strRule == "every code not in the RX4100 family")
        return !Expected(kTypeRules[0].pszRule, iType);
    // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
    // The two excluded codes are fixed in the return below and are not read from the text, so a
    // rule with other exceptions needs a branch of its own.
    if (strRule.rfind("every code except ", 0) == 0)
        return iType != 30 && iType != 31;
    std::stringstream ss(strRule);
    std::string strPart;
    // Splitting "27, 65, 71-77" at the commas gives "27", " 65" and " 71-77". The leading blanks
    // can stay because atoi skips them.
    while (std::getline(ss, strPart, ',')) {
        const size_t uDash = strPart.find('-');
        // Without a dash uDash is npos, and substr(0, npos) yields the whole part. For " 71-77"
        // the dash is at index 3, so the low end is atoi(" 71") = 71 and the high end is
        // atoi("77") = 77.
        const int iLow = std::atoi(strPart.substr(0, uDash).c_str());
        const int iHigh = uDash == std::string::npos ? iLow : std::atoi(strPart.substr(uDash + 1).c_str());
        // Both ends belong to the range, and a single code is a range whose ends are equal.
        if (iType >= iLow && iType <= iHigh)
            return true;
    }
    return false;
}

} // namespace

// Compares each method with its rule in both directions, so a code missing from a set fails just
// as an extra one does. The range runs well beyond 2504, the highest code listed, and thus also
// covers codes that belong to no list.
TEST(DeviceAbility, EveryTypeTableOverAllCodes)
{
    // Guards the index that Expected() relies on. If another row were moved to the front, the
    // negated family rule would be computed from the wrong list, so the test stops here.
    ASSERT_STREQ("IsDeviceTypeRX4100", kTypeRules[0].pszName);
    for (const TypeRule& r : kTypeRules) {
        int iWrong = 0;
        // The loop gives up on a method after three mismatches, so one shifted range does not
        // flood the output. The count starts again for the next row.
        for (int iType = 0; iType <= 4096 && iWrong < 3; ++iType) {
            // The parentheses around the member-pointer access are required, because a call binds
            // more tightly than the .* operator.
            if ((Mgr().*r.test)(iType) != Expected(r.pszRule, iType)) {
                // This failure is not fatal, so the remaining codes and rows are still checked.
                ADD_FAILURE() << r.pszName << "(" << iType << ")";
                ++iWrong;
            }
        }
    }
}

// Checks sample codes against six overlapping classifications, then the size of two sets. Code
// 407, for example, must count as matrix encoder, encoder and log source at once, but not as
// decoder.
TEST(DeviceAbility, CodeSets)
{
    // The bool columns are in the same order as the checks in the loop below; a new column has to
    // be added in both places.
    struct Case {
        uint16_t usType;
        bool bDecoder, bAlarm, bMatrix, bMatrixEnc, bEncode, bLogQuery;
    } cases[] = {
        {130, true, false, false, true, false, false},  // decoder and matrix encoder
        {101, false, false, false, true, true, true},   // matrix encoders encode
        {201, true, false, false, false, false, true},  // the decoder with a log
        {121, false, true, false, false, false, true},
        {100, false, false, true, false, false, true},
        {202, false, false, false, false, false, true},
        {203, false, false, false, false, false, true},
        {0, false, false, false, false, true, true},
        {2201, false, false, false, false, true, true},
        {701, true, false, false, false, false, false},
        {407, false, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bDecoder, Mgr().IsDecoderDevice(c.usType)) << c.usType;
        EXPECT_EQ(c.bAlarm, Mgr().IsAlarmDevice(c.usType)) << c.usType;
        EXPECT_EQ(c.bMatrix, Mgr().IsMatrixDev(c.usType)) << c.usType;
        EXPECT_EQ(c.bMatrixEnc, Mgr().IsMatrixEncDev(c.usType)) << c.usType;
        EXPECT_EQ(c.bEncode, Mgr().IsEncodeDevice(c.usType)) << c.usType;
        EXPECT_EQ(c.bLogQuery, Mgr().IsSupportLogQuery(c.usType)) << c.usType;
    }
    // The samples name only a few codes, so the totals over all 16-bit values catch codes added to
    // or dropped from the two sets elsewhere. Swapping one code for another keeps the total and
    // would show only through a sample.
    int iDecoders = 0, iEncoders = 0;
    // The counter is an int because a uint16_t would wrap from 0xFFFF to 0 and the loop would not
    // end.
    for (int t = 0; t <= 0xFFFF; ++t) {
        iDecoders += Mgr().IsDecoderDevice(static_cast<uint16_t>(t)) ? 1 : 0;
        iEncoders += Mgr().IsMatrixEncDev(static_cast<uint16_t>(t)) ? 1 : 0;
    }
    EXPECT_EQ(19, iDecoders);
    EXPECT_EQ(23, iEncoders);
}

TEST(DeviceAbility, VersionAndFlagTests)
{
    // The version is packed, with one part from bit 16 and another from bit 24. Code 81 needs
    // both: 3 and 2 (0x03020000) passes, while 3 and 1 or 2 and 2 fails. Code 65 passes with 2 in
    // the lower part alone, code 76 passes even with version 0, and code 100 fails despite a
    // version that suffices for 65.
    struct IPSAN {
        uint32_t dwVersion;
        int iType;
        bool bResult;
    } ipsan[] = {
        {2u << 16, 65, true},          {1u << 16, 65, false},         {3u << 24 | 2u << 16, 81, true},
        {3u << 24 | 1u << 16, 81, false}, {2u << 24 | 2u << 16, 81, false}, {0, 76, true},
        {0xFFFFFFFFu, 2205, true},     {2u << 16, 81, false},         {2u << 16, 100, false},
    };
    for (const IPSAN& c : ipsan)
        EXPECT_EQ(c.bResult, Mgr().IsSupportIPSAN(c.dwVersion, c.iType)) << c.dwVersion << "/" << c.iType;

    // For code 65 the flag value 4 changes which version is accepted: 2 << 16 passes with flags 0
    // but fails with 4, and 1 << 16 passes with 4. Version 0 fails either way, and code 76 fails
    // although its version and flags would do for 65.
    struct Event {
        uint32_t dwVersion;
        int iType;
        uint8_t byFlags;
        bool bResult;
    } events[] = {
        {2u << 16, 65, 4, false}, {2u << 16, 65, 0, true}, {1u << 16, 65, 4, true},
        {0, 65, 0, false},        {0, 65, 4, false},       {2u << 16, 76, 0, false},
    };
    // The flags are converted to int for the message because a uint8_t would be streamed as a
    // character.
    for (const Event& c : events)
        EXPECT_EQ(c.bResult, Mgr().IsSupportEventCompressionConfig(c.dwVersion, c.iType, c.byFlags))
            << c.dwVersion << "/" << c.iType << "/" << int(c.byFlags);

    // The two inputs are neighbours: the largest value whose top byte is 0 and the smallest whose
    // top byte is 1. The result must change exactly between them.
    EXPECT_EQ(2, Mgr().GetVersionNum(0x00FFFFFF));
    EXPECT_EQ(3, Mgr().GetVersionNum(0x01000000));
    // Passing one bit at a time shows that each method reacts to its own bit and ignores the other
    // seven. With bit 5 the byte is 0x20, so only IsSupportRHConfig may return true.
    for (int bit = 0; bit < 8; ++bit) {
        const uint8_t f = static_cast<uint8_t>(1u << bit);
        EXPECT_EQ(bit == 5, Mgr().IsSupportRHConfig(f));
        EXPECT_EQ(bit == 1, Mgr().IsSupportRemoteBackup(f));
        EXPECT_EQ(bit == 7, Mgr().IsSupportRtpOverRtsp(f));
        EXPECT_EQ(bit == 0, Mgr().IsSupportSNMPV30(f));
    }
    // Neighbouring codes on either side of the family, written out as plain values so that this
    // check does not depend on the rule parser.
    EXPECT_TRUE(Mgr().IsNeedRebootAfterModifyDDNS(2003));
    EXPECT_FALSE(Mgr().IsNeedRebootAfterModifyDDNS(2004));
}

// Tries 106 log types per device code, from -5 to 100, so both edges of each accepted range are
// crossed. For 2201 the limits equal the limits of the loop, which means that every value tried
// must be accepted, negative ones included.
TEST(DeviceAbility, LogTypes)
{
    struct Case {
        int iType;
        int iLow, iHigh; // accepted log types
    } cases[] = {{200, 1, 3}, {201, 2, 3}, {202, 2, 4}, {2201, -5, 100}};
    for (const Case& c : cases)
        for (int t = -5; t <= 100; ++t)
            EXPECT_EQ(t >= c.iLow && t <= c.iHigh, Mgr().IsSupportMainLogType(c.iType, t)) << c.iType << "/" << t;
    EXPECT_TRUE(Mgr().IsSupportAlarmSubLogType(200, 99));
}

TEST(DeviceAbility, UserRights)
{
    // Rights -1 and 0 to 20 as a string of 0/1, first character right -1.
    struct Case {
        // Selects the method to call. The spelling must match the comparisons in the loop, since
        // any text they do not recognise ends up at IsSupportRemoteRightToChannel.
        const char* pszTest;
        int iType;
        const char* pszRights;
    } cases[] = {
        {"remote", 200, "1101111111011111111111"},
        {"remote", 202, "1001111001001111111111"},
        {"remote", 201, "1101110001001011111111"},
        {"remote", 27, "1000100101011011111111"},
        {"remote", 2201, "1111111111111111111111"},
        {"local", 27, "0000000000000000000000"},
        {"local", 200, "0000000000000000000000"},
        {"local", 202, "0000000000000000000000"},
        {"local", 2201, "1111111111111111111111"},
        {"localChannel", 2201, "0111000001000000000000"},
        {"localChannel", 31, "0001000000000000000000"},
        {"localChannel", 130, "0000000000000000000000"},
        {"remoteChannel", 130, "0000000000000000000000"},
        {"remoteChannel", 200, "0101000010000000000000"},
        {"remoteChannel", 202, "0001000000000000000000"},
        {"remoteChannel", 2201, "0111000010000000000000"},
        {"remoteChannel", 31, "0001000010000000000000"},
    };
    for (const Case& c : cases) {
        std::string strActual;
        // The character for right r is at index r + 1. In "0001..." for localChannel and code 31
        // the single 1 is at index 3, so right 2 is the only one granted.
        for (int r = -1; r <= 20; ++r) {
            // Copied into a std::string so that == below compares the text and not two pointers.
            const std::string t = c.pszTest;
            const bool b = t == "remote"        ? Mgr().IsSupportRemoteRigth(c.iType, r)
                           : t == "local"       ? Mgr().IsSupportLocalRight(c.iType, r)
                           : t == "localChannel" ? Mgr().IsSupportLocalRightToChannel(c.iType, r)
                                                 : Mgr().IsSupportRemoteRightToChannel(c.iType, r);
            strActual += b ? '1' : '0';
        }
        // Comparing the finished string gives one failure per case that shows the whole pattern,
        // where a check inside the loop would report each right separately.
        EXPECT_EQ(c.pszRights, strActual) << c.pszTest << " " << c.iType;
    }
}
