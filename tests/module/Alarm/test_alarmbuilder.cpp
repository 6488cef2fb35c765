// Alarm builders: objects, channels and details texts from raw messages.
//
// REC-A ("rec-a" in the client) has Camera01-04 numbered 1-4, IPCamera01 (33)
// and the disabled IPCamera02 (34), and ZeroCamera01 (zero channel, 1).
#include <gtest/gtest.h>

#include <cstring>

#include "module/Alarm/Core/AlarmBuilder.h"
#include "module/InfoMgr/DeviceMgr/test_device_fixture.h"
#include "module/LogCapture.h"
#include "platform/orbnet/OrbNetSimAlarm.h"

using namespace Corvane;
using namespace Corvane::details;

namespace {

// Checks how raw device messages become alarm objects. A test fills a payload with the OrbNetSim
// helpers, gives it to one of the builder functions, and compares the resulting vector with
// expected texts, for devices through View. The V30 and smart builders are handed the device, so
// the fixture logs one in first, while the first layout finds its device by the serial number in
// the header. Recorders of the NVR kind have their own builder, which yields fewer kinds.
class AlarmBuilder : public DeviceTest::Fixture
{
protected:
    void SetUp() override
    {
        DeviceTest::Fixture::SetUp();
        m_hDevice = AddRecA();
        ASSERT_TRUE(m_hDevice->Login());
    }
    void TearDown() override
    {
        // The handle is released before the base fixture takes down the devices it refers to.
        m_hDevice = CHandle<CDevice>();
        DeviceTest::Fixture::TearDown();
    }

    // "kind/channel name/details" per object ("-" for no channel).
    std::vector<std::string> View(const AlarmVector& vec) const
    {
        std::vector<std::string> out;
        for (const auto& p : vec) {
            std::string strChannel = "-";
            // 0xFFFFFFFF marks an alarm without a channel, so there is nothing to look up.
            if (p->GetChannelLSH() != 0xFFFFFFFFu)
                strChannel = m_hDevice->FindChannel(p->GetChannelLSH())->GetChannelData().Name;
            out.push_back(std::to_string(static_cast<int>(p->GetAlarmType())) + "/" + strChannel + "/" +
                          p->GetDetails());
            // Checked on every use of View, so the case tables need not state the device key.
            EXPECT_EQ(m_hDevice->GetLSH(), p->GetDeviceLSH());
        }
        return out;
    }
    AlarmVector V30(uint32_t type, uint32_t input, const std::vector<int>& linked, const std::vector<int>& channels,
                    const std::vector<int>& disks)
    {
        // The builder reads these bytes through a cast pointer, so the vector has to live until
        // the call returns.
        std::vector<uint8_t> payload = OrbNetSim::AlarmV30(type, input, linked, channels, disks);
        AlarmVector vec;
        CreateCommAlarmsV30ForDevice(vec, m_hDevice,
                                     reinterpret_cast<const ORBNET_ALARMINFO_V30*>(payload.data()));
        return vec;
    }

    CHandle<CDevice> m_hDevice;
};

TEST_F(AlarmBuilder, V30DeviceAlarmCases)
{
    // Linked channels, channels and disks are indexes from 0, while the names in the texts count
    // from 1: disks {0, 2} give "HDD1 HDD3".
    struct Case {
        const char* what;
        uint32_t type, input;
        std::vector<int> linked, channels, disks;
        std::vector<std::string> expected;
    };
    // An input's details are the device name, a space, the linked channel's name and the input
    // text, which brings its own leading space. Without a linked channel that leaves two spaces,
    // as in "rec-a  A3", and an input past 159 adds no text, leaving "rec-a ". Several linked or
    // flagged channels give one alarm each, while several disks share one alarm. A disabled
    // channel, or a channel kind with no flag set, gives no alarm at all.
    const Case cases[] = {
        {"input without linked channel", 0, 2, {}, {}, {}, {"0/-/rec-a  A3"}},
        {"IP input with a linked channel", 0, 40, {0}, {}, {}, {"0/Camera01/rec-a Camera01 D9"}},
        {"input beyond the IP inputs", 0, 200, {}, {}, {}, {"0/-/rec-a "}},
        {"last local and IP inputs", 0, 31, {1, 3}, {}, {}, {"0/Camera02/rec-a Camera02 A32", "0/Camera04/rec-a Camera04 A32"}},
        {"input 159", 0, 159, {}, {}, {}, {"0/-/rec-a  D128"}},
        {"disk full", 1, 0, {}, {}, {0, 2}, {"1/-/rec-a HDD1 HDD3"}},
        {"disk full without disk flag", 1, 0, {}, {}, {}, {"1/-/rec-a"}},
        {"disk 33", 5, 0, {}, {}, {32}, {"5/-/rec-a HDD33"}},
        {"unformatted", 4, 0, {}, {}, {1}, {"4/-/rec-a HDD2"}},
        {"array", 12, 0, {}, {}, {0}, {"12/-/rec-a HDD1"}},
        {"video standard", 7, 0, {}, {0}, {0}, {"7/-/rec-a"}},
        {"illegal access", 8, 0, {}, {}, {}, {"8/-/rec-a"}},
        {"motion on three channels in device order", 3, 0, {}, {2, 0, 1}, {},
         {"3/Camera01/rec-a Camera01", "3/Camera02/rec-a Camera02", "3/Camera03/rec-a Camera03"}},
        {"IP channel 33 is index 32", 2, 0, {}, {32}, {}, {"2/IPCamera01/rec-a IPCamera01"}},
        {"disabled channel", 6, 0, {}, {33}, {}, {}},
        {"tampering", 6, 0, {}, {3}, {}, {"6/Camera04/rec-a Camera04"}},
        {"signal", 9, 0, {}, {0}, {}, {"9/Camera01/rec-a Camera01"}},
        {"record", 10, 0, {}, {1}, {}, {"10/Camera02/rec-a Camera02"}},
        {"resolution", 13, 0, {}, {2}, {}, {"13/Camera03/rec-a Camera03"}},
        {"channel kind without flags", 3, 0, {}, {}, {}, {}},
        {"undefined 11", 11, 0, {}, {0}, {0}, {}},
        {"undefined 14", 14, 0, {}, {0}, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, View(V30(c.type, c.input, c.linked, c.channels, c.disks)));
    }
}

TEST_F(AlarmBuilder, OnlyAFlagOfExactlyOneCounts)
{
    std::vector<uint8_t> payload = OrbNetSim::AlarmV30(3, 0, {}, {}, {});
    auto* pInfo = reinterpret_cast<ORBNET_ALARMINFO_V30*>(payload.data());
    // The flags are written by hand to get values other than 1. The 2 on index 0 counts as unset,
    // so only index 1, Camera02, raises an alarm, and the 0xFF leaves the disk text empty.
    pInfo->byChannel[0] = 2;
    pInfo->byChannel[1] = 1;
    pInfo->byDiskNumber[0] = 0xFF;
    AlarmVector vec;
    CreateCommAlarmsV30ForDevice(vec, m_hDevice, pInfo);
    EXPECT_EQ(std::vector<std::string>{"3/Camera02/rec-a Camera02"}, View(vec));
    EXPECT_EQ("", HDDsToString(pInfo->byDiskNumber));
}

TEST_F(AlarmBuilder, UndefinedTypesWriteOneLogLine)
{
    CLogCapture log;
    V30(11, 0, {}, {}, {});
    V30(3, 0, {}, {}, {}); // defined, no channel: no line
    const std::string strText = log.Text();
    // Both counts span the two calls: a single line in all, and it carries the undefined type
    // number.
    EXPECT_EQ(1, CLogCapture::Count(strText, "[qz]SDK"));
    EXPECT_EQ(1, CLogCapture::Count(strText, "[11]"));
}

TEST_F(AlarmBuilder, FirstLayoutFindsTheDeviceItselfLoggedInOrNot)
{
    ORBNET_ALARMER header;
    // Zeroing also ends the serial number, because the copies below bring no terminator.
    std::memset(&header, 0, sizeof(header));
    std::memcpy(header.sSerialNumber, "REC-A", 5);
    // Index 15 would be channel 16, which REC-A does not have, so only Camera01 comes out. Disks
    // are not matched against the device: the same indexes give HDD1 and HDD16 below.
    std::vector<uint8_t> payload = OrbNetSim::AlarmV1(3, 0, {}, {0, 15}, {});
    AlarmVector vec;
    CreateCommAlarms(vec, &header, reinterpret_cast<const ORBNET_ALARMINFO*>(payload.data()));
    EXPECT_EQ(std::vector<std::string>{"3/Camera01/rec-a Camera01"}, View(vec));

    m_hDevice->Logout();
    payload = OrbNetSim::AlarmV1(4, 0, {}, {}, {0, 15});
    // The vector still holds the motion alarm here, and the next check finds only the disk alarm:
    // each call replaces the earlier contents.
    CreateCommAlarms(vec, &header, reinterpret_cast<const ORBNET_ALARMINFO*>(payload.data()));
    EXPECT_EQ(std::vector<std::string>{"4/-/rec-a HDD1 HDD16"}, View(vec));

    payload = OrbNetSim::AlarmV1(12, 0, {}, {}, {0}); // the first layout ends at 10
    CreateCommAlarms(vec, &header, reinterpret_cast<const ORBNET_ALARMINFO*>(payload.data()));
    EXPECT_TRUE(vec.empty());

    std::memcpy(header.sSerialNumber, "NOBODY", 6);
    payload = OrbNetSim::AlarmV1(3, 0, {}, {0}, {});
    // An unknown serial number throws instead of giving an empty vector, so a caller that takes
    // messages from arbitrary senders has to catch it.
    EXPECT_THROW(CreateCommAlarms(vec, &header, reinterpret_cast<const ORBNET_ALARMINFO*>(payload.data())),
                 CHandleException);
}

TEST_F(AlarmBuilder, SmartAnalysisCases)
{
    struct Case {
        int type;
        uint32_t selector;
        uint8_t channel;
        std::vector<std::string> expected;
    };
    // The channel here is a number from 1, not an index as in the V30 flags, so 33 is IPCamera01.
    // The selector picks the kind within rule and audio messages: rule selector 1 gives 901 and 8
    // gives 904, while 2 gives nothing. A channel the device lacks (5) or has disabled (34) gives
    // nothing either.
    const Case cases[] = {
        {ORBNET_COMM_ALARM_RULE, 8, 2, {"904/Camera02/rec-a Camera02"}},
        {ORBNET_COMM_ALARM_RULE, 1, 33, {"901/IPCamera01/rec-a IPCamera01"}},
        {ORBNET_COMM_ALARM_RULE, 2, 2, {}},
        {ORBNET_COMM_UPLOAD_FACESNAP, 0, 1, {"1001/Camera01/rec-a Camera01"}}, // not the zero channel 1
        {ORBNET_COMM_UPLOAD_FACESNAP, 0, 5, {}},
        {ORBNET_COMM_UPLOAD_FACESNAP, 0, 34, {}}, // disabled
        {ORBNET_COMM_SCENECHANGE, 0, 3, {"1102/Camera03/rec-a Camera03"}},
        {ORBNET_COMM_DEFOCUS, 0, 4, {"1101/Camera04/rec-a Camera04"}},
        {ORBNET_COMM_AUDIOEXCEPTION, 1, 1, {"1201/Camera01/rec-a Camera01"}},
        {ORBNET_COMM_AUDIOEXCEPTION, 2, 1, {"1202/Camera01/rec-a Camera01"}},
        {ORBNET_COMM_AUDIOEXCEPTION, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.selector) + "/" + std::to_string(c.channel));
        std::vector<uint8_t> payload = OrbNetSim::SmartAlarm(c.type, c.selector, c.channel);
        AlarmVector vec;
        CreateSmartAlarms(vec, m_hDevice, c.type, payload.data());
        EXPECT_EQ(c.expected, View(vec));
    }
}

TEST_F(AlarmBuilder, NVRBuildsOnlyDiskAndDeviceWideKinds)
{
    CHandle<CNVR> hNVR = CSingleton<CNVRMgr>::Instance()->CreateNVRByIP("nvr", "192.0.2.30", 8000, "admin", "pw-n");
    ASSERT_TRUE(hNVR->Login());
    struct Case {
        uint32_t type;
        std::string expected; // empty: nothing
        bool logLine;
    };
    // Every message carries a linked channel, a channel flag and disk index 1, so a kind that
    // yields nothing does so because of the kind and not for want of flags. Array alarms (12) are
    // known but not built for an NVR and leave no log line, whereas the undefined 11 and 14 each
    // leave one.
    const Case cases[] = {{1, "nvr HDD2", false}, {4, "nvr HDD2", false}, {5, "nvr HDD2", false},
                          {7, "nvr", false},      {8, "nvr", false},      {0, "", false},
                          {3, "", false},         {12, "", false},        {13, "", false},
                          {11, "", true},         {14, "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh capture per case, so the count below belongs to this message alone.
        CLogCapture log;
        std::vector<uint8_t> payload = OrbNetSim::AlarmV30(c.type, 0, {0}, {0}, {1});
        AlarmVector vec;
        CreateCommAlarmsV30ForNVR(vec, hNVR, reinterpret_cast<const ORBNET_ALARMINFO_V30*>(payload.data()));
        if (c.expected.empty()) {
            EXPECT_TRUE(vec.empty());
        } else {
            ASSERT_EQ(1u, vec.size());
            EXPECT_EQ(CAlarmInfo::SourceNVR, vec[0]->GetSource());
            // The device key field holds the NVR's key here, and only the source tells which of
            // the two it is.
            EXPECT_EQ(hNVR->GetLSH(), vec[0]->GetDeviceLSH());
            EXPECT_EQ(0xFFFFFFFFu, vec[0]->GetChannelLSH());
            EXPECT_EQ(c.type, static_cast<uint32_t>(vec[0]->GetAlarmType()));
            EXPECT_EQ(c.expected, vec[0]->GetDetails());
        }
        EXPECT_EQ(c.logLine ? 1 : 0, CLogCapture::Count(log.Text(), "[qz]SDK"));
    }
}

TEST(AlarmBuilderTexts, InputAndDiskTexts)
{
    // Indexes 0 to 31 are local inputs and 32 to 159 are IP inputs, each counted from 1: 159 - 32
    // + 1 = 128 gives " D128". From 160 on the text is empty.
    EXPECT_EQ(" A1", AlarmInputToString(0));
    EXPECT_EQ(" A32", AlarmInputToString(31));
    EXPECT_EQ(" D1", AlarmInputToString(32));
    EXPECT_EQ(" D128", AlarmInputToString(159));
    EXPECT_EQ("", AlarmInputToString(160));
    unsigned int disks[16] = {};
    // The flags are set out of order on purpose: the text follows the index, so HDD4 comes before
    // HDD16.
    disks[15] = 1;
    disks[3] = 1;
    EXPECT_EQ(" HDD4 HDD16", HDDsToString(disks));
}

} // namespace
