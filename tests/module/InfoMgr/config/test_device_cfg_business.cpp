// Device configuration wrappers against the simulated site: what was sent
// (journal and write journal) and what reads back (stored records).
#include "ConfigFixture.h"

#include <functional>
#include <memory>

#include "module/InfoMgr/config/DeviceCfgBusiness.h"

using Corvane::CDeviceCfgBusiness;
using namespace ConfigTest;

namespace {

// One Get/Set pair with what the library should see for it. The void pointers hide the record
// type, so a single loop can run pairs of different records; the buffer passed must hold at least
// dwSize bytes.
struct PairCase {
    const char* pszName;
    uint32_t dwRead;
    uint32_t dwWrite;
    int lChannel;
    uint32_t dwSize;
    // Bits from Corvane::kCfg*. They change what the tests expect: kCfgPresetWrite the size word
    // sent, kCfgLastError the result of a failed read, kCfgDirect whether the buffer is checked
    // after a failure.
    unsigned uFlags;
    std::function<int(CDeviceCfgBusiness&, int, void*)> get;
    std::function<int(CDeviceCfgBusiness&, int, void*)> set;
};

// Builds the table from the list macro in the header, so a pair added there is tested without a
// change here.
std::vector<PairCase> Pairs()
{
    std::vector<PairCase> vec;
// The name is used twice: as text for failure messages and pasted behind Get and Set to pick the
// methods. The lambdas cast the raw buffer back to the record type of the pair.
#define CASE(name, rec, r, w, ch, fl) \
    vec.push_back({#name, r, w, ch, sizeof(rec), fl, \
                   [](CDeviceCfgBusiness& b, int u, void* p) { return b.Get##name(u, static_cast<rec*>(p)); }, \
                   [](CDeviceCfgBusiness& b, int u, void* p) { return b.Set##name(u, static_cast<rec*>(p)); }});
    CORVANE_DEVICE_CFG_PAIRS(CASE)
#undef CASE
    return vec;
}

class DeviceCfg : public Fixture
{
protected:
    CDeviceCfgBusiness m_cfg;
};

} // namespace

TEST_F(DeviceCfg, NegativeUserReturnsMinusOneAndCallsNothing)
{
    // One buffer serves all pairs, so it must be larger than the largest record in the list.
    std::vector<uint8_t> buf(60000, 0);
    for (const PairCase& c : Pairs()) {
        EXPECT_EQ(-1, c.get(m_cfg, -1, buf.data())) << c.pszName;
        EXPECT_EQ(-1, c.set(m_cfg, -1, buf.data())) << c.pszName;
    }
    Corvane::tagCustomProtocols protocols{};
    ORBNET_RTSPCFG rtsp{};
    ORBNET_SCALECFG scale{};
    ORBNET_REMOTECONTROL_ALARM_PARAM arm{};
    auto inputs = std::make_unique<ORBNET_ALARMINCFG_V30[]>(160);
    ORBNET_IPALARMINCFG table{};
    EXPECT_EQ(-1, m_cfg.GetCustomProCfg(-1, &protocols));
    EXPECT_EQ(-1, m_cfg.SetCustomProCfg(-1, &protocols));
    EXPECT_EQ(-1, m_cfg.GetRtspParameters(-1, &rtsp));
    EXPECT_EQ(-1, m_cfg.SetScaleParameters(-1, &scale));
    EXPECT_EQ(-1, m_cfg.RemoteControlArm(-1, ORBNET_REMOTECONTROL_ARM, &arm));
    EXPECT_EQ(-1, m_cfg.RemoteControlArm(m_lUserID, -1, &arm)); // negative command too
    EXPECT_EQ(-1, m_cfg.GetAlarmInputSettings(-1, inputs.get(), &table, nullptr));
    EXPECT_EQ(-1, m_cfg.RebootDevice(-1));
    EXPECT_EQ(-1, m_cfg.ResetDevice(-1));
    EXPECT_EQ(-1, m_cfg.UpdateDevicePin(-1));
    // The result -1 could also come from a failed library call; the empty journal shows that the
    // wrappers returned before making one.
    EXPECT_TRUE(OrbNetSim::Journal().empty());
}

TEST_F(DeviceCfg, EveryPairReadsAndWritesItsCommandChannelAndSize)
{
    std::vector<uint8_t> buf(60000);
    for (const PairCase& c : Pairs()) {
        OrbNetSim::ClearJournal();
        // The fill value makes it visible which bytes the read has touched.
        std::fill(buf.begin(), buf.end(), 0xA5);
        ASSERT_EQ(0, c.get(m_cfg, m_lUserID, buf.data())) << c.pszName;
        const auto journal = OrbNetSim::Journal();
        // A get is a single library call, with no extra query before or after it.
        ASSERT_EQ(1u, journal.size()) << c.pszName;
        EXPECT_EQ(c.dwRead, journal[0].command) << c.pszName;
        EXPECT_EQ(c.lChannel, journal[0].channel) << c.pszName;
        EXPECT_EQ("size=" + std::to_string(c.dwSize), journal[0].args) << c.pszName;
        // The byte right behind the record serves as a guard, which is why the buffer must be at
        // least one byte longer than the record.
        EXPECT_EQ(0xA5, buf[c.dwSize]) << c.pszName << ": nothing beyond the record";

        // A changed byte and a stale size word go out; presets fix the word.
        buf[c.dwSize - 1] ^= 0x5A;
        const uint32_t dwStale = 7;
        std::memcpy(buf.data(), &dwStale, 4);
        std::vector<uint8_t> sent(buf.begin(), buf.begin() + c.dwSize);
        // For a 40-byte record with the preset flag the word 7 must go out as 40; without the flag
        // the 7 goes out as the caller left it.
        if (c.uFlags & Corvane::kCfgPresetWrite)
            std::memcpy(sent.data(), &c.dwSize, 4);
        ASSERT_EQ(0, c.set(m_cfg, m_lUserID, buf.data())) << c.pszName;
        const auto writes = OrbNetSim::Writes();
        // One write per round relies on ClearJournal at the head of the loop emptying the write
        // journal as well.
        ASSERT_EQ(1u, writes.size()) << c.pszName;
        EXPECT_EQ(c.dwWrite, writes[0].command) << c.pszName;
        EXPECT_EQ(c.lChannel, writes[0].channel) << c.pszName;
        EXPECT_EQ(sent, writes[0].bytes) << c.pszName;
        std::vector<uint8_t> stored;
        // The record is looked up under the read command although it was sent under the write
        // command, which proves that both belong to the same record.
        ASSERT_TRUE(OrbNetSim::StoredRecord("CFG-REC", c.dwRead, c.lChannel, &stored)) << c.pszName;
        EXPECT_EQ(sent, stored) << c.pszName << ": reads back as written";
    }
}

TEST_F(DeviceCfg, FailedReadLeavesTheRecordUntouchedExceptDirectReads)
{
    // A count of -1 keeps the fault armed for the whole loop.
    OrbNetSim::FailCall("ORBNET_GetDVRConfig", -1, ORBNET_OPERATION_FAILED);
    std::vector<uint8_t> buf(60000);
    for (const PairCase& c : Pairs()) {
        std::fill(buf.begin(), buf.end(), 0xA5);
        const int iExpected = (c.uFlags & Corvane::kCfgLastError) ? ORBNET_OPERATION_FAILED : -1;
        EXPECT_EQ(iExpected, c.get(m_cfg, m_lUserID, buf.data())) << c.pszName;
        // Outside the direct reads the caller's record must keep all its bytes, so such a wrapper
        // may not even preset the size word in it before the call succeeds.
        if (!(c.uFlags & Corvane::kCfgDirect)) {
            EXPECT_EQ(std::vector<uint8_t>(c.dwSize, 0xA5), std::vector<uint8_t>(buf.begin(), buf.begin() + c.dwSize))
                << c.pszName;
        }
    }
    ORBNET_PIN_PARAM pin{};
    EXPECT_EQ(-1, m_cfg.GetDevicePin(m_lUserID, &pin));
    EXPECT_EQ(-1, m_cfg.GetDevicePin(m_lUserID, nullptr));
    ORBNET_RTSPCFG rtsp{};
    // These two calls hand back the library's error code instead of -1. A count of 1 uses the
    // fault up with the one call that follows.
    OrbNetSim::FailCall("ORBNET_GetRtspConfig", 1, ORBNET_NOSUPPORT);
    EXPECT_EQ(ORBNET_NOSUPPORT, m_cfg.GetRtspParameters(m_lUserID, &rtsp));
    ORBNET_SCALECFG scale{};
    OrbNetSim::FailCall("ORBNET_SetScaleCFG_V30", 1, ORBNET_NOENOUGHPRI);
    EXPECT_EQ(ORBNET_NOENOUGHPRI, m_cfg.SetScaleParameters(m_lUserID, &scale));
}

TEST_F(DeviceCfg, CallsOfTheirOwnRoundTrip)
{
    ORBNET_RTSPCFG rtsp{};
    ASSERT_EQ(0, m_cfg.GetRtspParameters(m_lUserID, &rtsp));
    EXPECT_EQ(554, rtsp.wPort);
    // Differs from the 554 read before, and the second read goes into a zeroed record, so 8554 can
    // only come from the write.
    rtsp.wPort = 8554;
    ASSERT_EQ(0, m_cfg.SetRtspPatameters(m_lUserID, &rtsp));
    ORBNET_RTSPCFG again{};
    ASSERT_EQ(0, m_cfg.GetRtspParameters(m_lUserID, &again));
    EXPECT_EQ(8554, again.wPort);

    // The RAID lists are asked with their size word preset.
    auto disks = std::make_unique<ORBNET_PHY_DISK_LIST>();
    // make_unique zeroes the lists, and the test sets no size word itself; that is left to the
    // wrappers.
    auto arrays = std::make_unique<ORBNET_ARRAY_LIST>();
    auto vds = std::make_unique<ORBNET_VD_LIST>();
    EXPECT_EQ(0, m_cfg.GetArrayPhysicalDiskParameters(m_lUserID, disks.get()));
    EXPECT_EQ(0, m_cfg.GetArrayParameters(m_lUserID, arrays.get()));
    EXPECT_EQ(0, m_cfg.GetVirtualDiskParameters(m_lUserID, vds.get()));

    ORBNET_IPC_PROTO_LIST protos{};
    ASSERT_EQ(0, m_cfg.GetIPCProto(m_lUserID, &protos));
    EXPECT_GT(protos.dwProtoNum, 0u);
    auto work = std::make_unique<ORBNET_WORKSTATE_V30>();
    EXPECT_EQ(0, m_cfg.GetWorkStateParameters(m_lUserID, work.get()));
}

TEST_F(DeviceCfg, RemoteControlsPresetTheirSizeWords)
{
    ORBNET_REMOTECONTROL_ALARM_PARAM arm{};
    ORBNET_REMOTECONTROL_STUDY_PARAM study{};
    ORBNET_WIRELESS_ALARM_STUDY_PARAM wireless{};
    ORBNET_WPS_CONNECT_PARAM wps{};
    // For this record and the invalid disk record the caller fills in the size; the three records
    // above go in with size 0.
    wps.dwSize = sizeof wps;
    ORBNET_INVALID_DISK_PARAM invalid{};
    invalid.dwSize = sizeof invalid;
    EXPECT_EQ(0, m_cfg.RemoteControlArm(m_lUserID, ORBNET_REMOTECONTROL_ARM, &arm));
    EXPECT_EQ(0, m_cfg.RemoteControlStudy(m_lUserID, ORBNET_REMOTECONTROL_STUDY, &study));
    EXPECT_EQ(0, m_cfg.WirelessStudy(m_lUserID, ORBNET_WIRELESS_ALARM_STUDY, &wireless));
    EXPECT_EQ(0, m_cfg.SetWPSConnectCfg(m_lUserID, &wps));
    EXPECT_EQ(0, m_cfg.DeleteInvalidDisk(m_lUserID, &invalid));
    EXPECT_EQ(0, m_cfg.UpdateDevicePin(m_lUserID));
    const auto writes = OrbNetSim::Writes();
    ASSERT_EQ(6u, writes.size());
    // Command and record size in the order of the calls above, as the loop compares by index. A
    // first entry of {3205, 40} means 40 bytes whose leading word is also 40; the pin update
    // carries no record, hence size 0.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {3205, 40}, {3207, 24}, {3208, 24}, {3220, 80}, {6107, 40}, {3223, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, writes[i].command);
        EXPECT_EQ(expected[i].second, writes[i].bytes.size());
        if (expected[i].second > 0) {
            EXPECT_EQ(expected[i].second, SizeWord(writes[i].bytes)) << writes[i].command;
        }
    }
}

TEST_F(DeviceCfg, RebootAndResetGiveTheLibraryResult)
{
    // Reboot and reset give 1 for success and 0 for failure, unlike the wrappers that return 0 and
    // -1. The handle is used again afterwards, so the login has to outlast both.
    EXPECT_EQ(1, m_cfg.RebootDevice(m_lUserID));
    EXPECT_EQ(1, OrbNetSim::RebootCount("CFG-REC"));
    OrbNetSim::FailCall("ORBNET_RebootDVR", 1, ORBNET_NOENOUGHPRI);
    EXPECT_EQ(0, m_cfg.RebootDevice(m_lUserID));

    // A factory reset forgets what was set.
    ORBNET_NTPPARA ntp{};
    // Reading first keeps the other fields, size word included, as the device gave them; only the
    // port is changed.
    ASSERT_EQ(0, m_cfg.GetNTPParameters(m_lUserID, &ntp));
    ntp.wNtpPort = 4123;
    ASSERT_EQ(0, m_cfg.SetNTPParameters(m_lUserID, &ntp));
    EXPECT_EQ(1, m_cfg.ResetDevice(m_lUserID));
    ASSERT_EQ(0, m_cfg.GetNTPParameters(m_lUserID, &ntp));
    EXPECT_EQ(123, ntp.wNtpPort) << "back to the factory port";
    OrbNetSim::FailCall("ORBNET_RestoreConfig", 1, ORBNET_NOENOUGHPRI);
    EXPECT_EQ(0, m_cfg.ResetDevice(m_lUserID));
}

// Local inputs are read from 0 up and IP inputs at 32 plus their table position. The recorder has
// 4 local inputs and positions 0 and 5, which gives 0 to 3, then 32 and 37.
TEST_F(DeviceCfg, AlarmInputReadsFollowLocalCountAndIPTable)
{
    struct Case {
        const char* pszAddress;
        std::vector<int> vecExpected;
    } cases[] = {
        {"192.0.2.61", {0, 1, 2, 3, 32, 37}},
        // 40 local inputs: 0 to 39, whatever the IP table says for 0 to 7.
        {"192.0.2.62", {}},
    };
    // Positions 0 to 7 would be channels 32 to 39, which the 40 local inputs already cover. The
    // exact list shows that these channels are not read twice.
    for (int i = 0; i < 40; ++i)
        cases[1].vecExpected.push_back(i);
    for (const Case& c : cases) {
        const int lUserID = Login(c.pszAddress);
        ASSERT_GE(lUserID, 0);
        OrbNetSim::ClearJournal();
        auto inputs = std::make_unique<ORBNET_ALARMINCFG_V30[]>(160);
        auto holidays = std::make_unique<ORBNET_HOLIDAY_HANDLE[]>(160);
        // Starts from non-zero bytes, so a zero size word later proves that the method cleared the
        // slots it did not read.
        std::memset(inputs.get(), 0xA5, sizeof(ORBNET_ALARMINCFG_V30) * 160);
        ORBNET_IPALARMINCFG table{};
        ASSERT_EQ(0, m_cfg.GetAlarmInputSettings(lUserID, inputs.get(), &table, holidays.get()));
        // Comparing whole vectors checks order and duplicates too. Commands 1024 and 1248 run over
        // the same channels, while 1050 is asked once, on channel 0.
        EXPECT_EQ(c.vecExpected, Channels("ORBNET_GetDVRConfig", 1024)) << c.pszAddress;
        EXPECT_EQ(c.vecExpected, Channels("ORBNET_GetDVRConfig", 1248)) << c.pszAddress;
        EXPECT_EQ(std::vector<int>({0}), Channels("ORBNET_GetDVRConfig", 1050));
        for (int i = 0; i < 160; ++i) {
            const bool bRead = std::find(c.vecExpected.begin(), c.vecExpected.end(), i) != c.vecExpected.end();
            if (!bRead) {
                EXPECT_EQ(0u, inputs[i].dwSize) << c.pszAddress << " input " << i << " comes back zero";
            }
        }
        if (std::string(c.pszAddress) == "192.0.2.61") {
            EXPECT_EQ(sizeof(ORBNET_ALARMINCFG_V30), inputs[3].dwSize) << "read inputs are filled";
        }
    }
}

TEST_F(DeviceCfg, AlarmReadsFailOnlyWithoutDeviceParameters)
{
    auto outputs = std::make_unique<ORBNET_ALARMOUTCFG_V30[]>(96);
    std::memset(outputs.get(), 0xA5, sizeof(ORBNET_ALARMOUTCFG_V30) * 96);
    ORBNET_IPALARMOUTCFG table{};
    // The last argument limits the fault to command 100, the device parameters. Without them the
    // number of outputs is unknown, so the call fails and the caller's array keeps its fill.
    OrbNetSim::FailCall("ORBNET_GetDVRConfig", 1, ORBNET_OPERATION_FAILED, "", 100);
    EXPECT_EQ(-1, m_cfg.GetAlarmOutputSettings(m_lUserID, outputs.get(), &table, nullptr));
    EXPECT_EQ(0xA5, reinterpret_cast<uint8_t*>(outputs.get())[0]);

    OrbNetSim::FailCall("ORBNET_GetDVRConfig", -1, ORBNET_OPERATION_FAILED, "", 1026);
    EXPECT_EQ(0, m_cfg.GetAlarmOutputSettings(m_lUserID, outputs.get(), &table, nullptr));
    // The journal was not cleared between the two calls, so {0, 1} also shows that the first one
    // gave up before reading an output.
    EXPECT_EQ(std::vector<int>({0, 1}), Channels("ORBNET_GetDVRConfig", 1026));
    EXPECT_EQ(0u, outputs[0].dwSize) << "failed reads leave zeroed slots";
}

TEST_F(DeviceCfg, AlarmWritesSkipEntriesWithoutSize)
{
    ORBNET_ALARMOUTCFG_V30 output{};
    // A size word of 0 marks an entry as not filled: the write is skipped and still reported as
    // success.
    EXPECT_EQ(0, m_cfg.SetAlarmOutputSettings(m_lUserID, &output, 1));
    ORBNET_HOLIDAY_HANDLE holiday{};
    EXPECT_EQ(0, m_cfg.SetAlarmInHolidaySettings(m_lUserID, &holiday, 2));
    EXPECT_TRUE(OrbNetSim::Journal().empty());

    output.dwSize = sizeof output;
    output.byRes[10] = 9;
    EXPECT_EQ(0, m_cfg.SetAlarmOutputSettings(m_lUserID, &output, 1));
    ORBNET_ALARMINCFG_V30 input{};
    input.dwSize = sizeof input;
    EXPECT_EQ(0, m_cfg.SetAlarmInputSettings(m_lUserID, &input, 3));
    // The recorder has inputs 0 to 3, 32 and 37, so the device refuses 20.
    EXPECT_EQ(-1, m_cfg.SetAlarmInputSettings(m_lUserID, &input, 20)); // no such input
    holiday.dwSize = sizeof holiday;
    EXPECT_EQ(0, m_cfg.SetAlarmOutHolidaySettings(m_lUserID, &holiday, 0));
    const auto writes = OrbNetSim::Writes();
    // Output 1, input 3 and the holiday record; the refused write to input 20 leaves no entry
    // here.
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ(1027u, writes[0].command);
    EXPECT_EQ(1, writes[0].channel);
    EXPECT_EQ(1025u, writes[1].command);
    EXPECT_EQ(1251u, writes[2].command);
    EXPECT_EQ(-1, m_cfg.SetAlarmOutputSettings(m_lUserID, nullptr, 1));
}

TEST_F(DeviceCfg, CustomProtocols)
{
    Corvane::tagCustomProtocols block{};
    // Entry i belongs to channel i + 1, so the 16 entries use channels 1 to 16.
    for (unsigned i = 0; i < 16; ++i) {
        block.struProtocol[i].dwSize = sizeof(ORBNET_CUSTOM_PROTOCAL);
        std::snprintf(block.struProtocol[i].sProtocalName, 16, "proto-%u", i + 1);
    }
    // The write stops at the first failure: protocols 1 and 2 stay written.
    OrbNetSim::FailCallAfter("ORBNET_SetDVRConfig", 2, 1, ORBNET_OPERATION_FAILED, "", 6117);
    EXPECT_EQ(-1, m_cfg.SetCustomProCfg(m_lUserID, &block));
    EXPECT_EQ(std::vector<int>({1, 2, 3}), Channels("ORBNET_SetDVRConfig", 6117));
    ASSERT_EQ(0, m_cfg.SetCustomProCfg(m_lUserID, &block));

    // Single failures leave zeroed entries.
    Corvane::tagCustomProtocols read;
    std::memset(&read, 0xA5, sizeof read);
    // Four reads pass and the fifth fails, which is channel 5 and entry 4. The reads after it go
    // on, as the last entry shows, and the result is still 0.
    OrbNetSim::FailCallAfter("ORBNET_GetDVRConfig", 4, 1, ORBNET_OPERATION_FAILED, "", 6116);
    ASSERT_EQ(0, m_cfg.GetCustomProCfg(m_lUserID, &read));
    EXPECT_STREQ("proto-1", read.struProtocol[0].sProtocalName);
    EXPECT_EQ(0u, read.struProtocol[4].dwSize);
    EXPECT_STREQ("proto-16", read.struProtocol[15].sProtocalName);
    EXPECT_EQ(0, read.byRes[7]);

    // A device that answers none of the 16 reads hands out nothing.
    std::memset(&read, 0xA5, sizeof read);
    // Exactly as many faults as there are reads. With no answer at all the result is -1, and the
    // caller's block keeps its fill instead of being zeroed.
    OrbNetSim::FailCall("ORBNET_GetDVRConfig", 16, ORBNET_OPERATION_FAILED, "", 6116);
    EXPECT_EQ(-1, m_cfg.GetCustomProCfg(m_lUserID, &read));
    EXPECT_EQ(0xA5, reinterpret_cast<uint8_t*>(&read)[100]);
}

TEST(DeviceCfgVersion, Texts)
{
    struct Case {
        uint32_t dwVersion, dwDate;
        bool bDsp;
        const char* pszText;
    } cases[] = {
        {3u << 24 | 1u << 16 | 5, 9u << 16 | 1u << 8 | 5, false, "V3.1.5 build 090105"},
        {2u << 16 | 3, 16u << 16 | 12u << 8 | 31, false, "V2.3 build 161231"},
        {3u << 24 | 1u << 16 | 5, 16u << 16 | 2u << 8 | 1, true, "V769.5 build 160201"},
        {1u << 16 | 0, 16u << 16 | 2u << 8 | 1, true, "V1.0 build 160201"},
    };
    for (const Case& c : cases) {
        const std::string strText = c.bDsp ? CDeviceCfgBusiness::GetDeviceDSPVersion(c.dwVersion, c.dwDate)
                                           : CDeviceCfgBusiness::GetDeviceSoftwareVersion(c.dwVersion, c.dwDate);
        EXPECT_EQ(c.pszText, strText);
    }
}
