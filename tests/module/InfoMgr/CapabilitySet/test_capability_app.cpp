/*
 * Runs the capability queries against a simulated device library and checks the parsed record, the
 * error number, the calls made and the failure lines written. A query sends a request text with a
 * document type, enlarges its buffer while the library reports error 43, and on success parses the
 * answer into a reset record. Camera and compression queries fall back to an older document type
 * when the device refuses the newer one. Each test logs in to two simulated devices, sets up
 * refusals or faults, and then reads the call journal together with the debug output and the log
 * files. The journal starts empty for each test, so indexes and counts refer to the test's own
 * calls.
 */
#include "module/InfoMgr/CapabilitySet/CapabilityApp.h"

#include "module/Log/LogService.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"

#include "CapabilityFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Corvane;

namespace
{

// Both serials must match the devices in the site text below, since refusals and faults are set by
// serial.
const char* const kSerial = "CAPS-0001";
const char* const kBareSerial = "CAPS-0002";

// Two devices: one answering every document from the fixtures (type 9 and
// type 8 with texts of their own, so that their fallbacks can be told
// apart), one with an alarm document of no channels and nothing else.
const char* const kSite = R"({
  "models": {
    "full": {
      "abilities": {
        "1": "basic_full.xml",
        "2": "network_setting.xml",
        "3": "compress_full.xml",
        "4": "current_compress.xml",
        "5": "camerapara_list.xml",
        "7": "raid_full.xml",
        "9": "<CAMERAPARA><ChannelList><ChannelEntry><ChannelNumber>9</ChannelNumber></ChannelEntry></ChannelList></CAMERAPARA>",
        "10": "alarm_full.xml",
        "11": "dyn_channel.xml",
        "13": "netapp_full.xml",
        "14": "videopic_full.xml",
        "15": "jpeg_full.xml",
        "17": "channel_input.xml"
      }
    },
    "bare": {
      "abilities": { "10": "<AlarmAbility version=\"2.0\"></AlarmAbility>" }
    }
  },
  "devices": [
    { "serial": "CAPS-0001", "model": "full", "typeCode": 2201, "address": "192.0.2.61", "port": 8000,
      "user": "admin", "password": "pw1", "analog": 4 },
    { "serial": "CAPS-0002", "model": "bare", "typeCode": 31, "address": "192.0.2.62", "port": 8000,
      "user": "admin", "password": "pw2", "analog": 1 }
  ]
})";

// Handed to LoadSite so that the ability entries that are file names can be found. Other entries
// carry their document text directly.
std::string FixtureDir()
{
    return std::string(CORVANE_SOURCE_DIR) + "/tests/module/InfoMgr/CapabilitySet/fixtures";
}

// Joins the contents of the folder's entries, skipping names that begin with a dot. The directory
// order is not defined, so the result is good for counting lines but not for checking their
// sequence. A folder that cannot be opened gives empty text.
std::string ReadFolder(const std::string& strDir)
{
    std::string text;
    if (DIR* dir = opendir(strDir.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] == '.')
            {
                continue;
            }
            std::ifstream in(strDir + "/" + entry->d_name, std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        closedir(dir);
    }
    return text;
}

int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa".
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
    {
        ++n;
    }
    return n;
}

// The ability calls the device received, in order.
std::vector<OrbNetSim::JournalEntry> AbilityCalls()
{
    std::vector<OrbNetSim::JournalEntry> calls;
    for (const auto& entry : OrbNetSim::Journal())
    {
        if (entry.call == "ORBNET_GetDeviceAbility")
        {
            calls.push_back(entry);
        }
    }
    return calls;
}

// The size stands last in the argument text, so the end is compared. With "size=" included, 8192
// cannot match the tail of a longer number such as 18192. The length check comes first because the
// subtraction is unsigned and would wrap for a shorter text.
bool HasSize(const OrbNetSim::JournalEntry& entry, unsigned int uiSize)
{
    const std::string strSize = "size=" + std::to_string(uiSize);
    return entry.args.size() >= strSize.size() &&
           entry.args.compare(entry.args.size() - strSize.size(), strSize.size(), strSize) == 0;
}

// Gives each test a loaded site, two logged-in handles, an open log file target in a folder of its
// own and an empty journal. SetUp uses fatal assertions, so a failed login stops the test before
// its body runs.
class CapabilityAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strError;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &strError, FixtureDir())) << strError;
        ASSERT_TRUE(ORBNET_Init());
        ORBNET_DEVICEINFO_V30 info{};
        m_lUserID = ORBNET_Login_V30("192.0.2.61", 8000, "admin", "pw1", &info);
        ASSERT_GE(m_lUserID, 0) << ORBNET_GetLastError();
        m_lBareUserID = ORBNET_Login_V30("192.0.2.62", 8000, "admin", "pw2", &info);
        ASSERT_GE(m_lBareUserID, 0) << ORBNET_GetLastError();

        const std::string strFolder = m_logDir.dir();
        StartLogService();
        ASSERT_EQ(0, EnableTarget(LOG_SERVICE_FILE, strFolder.c_str(), 0, 0));
        // Cleared last, so the logins above do not show up in what a test reads from the journal.
        OrbNetSim::ClearJournal();
    }

    void TearDown() override
    {
        // The file target is closed first, while its folder still exists. Faults are cleared
        // because some tests set one with a count of -1, which would otherwise reach into the next
        // test.
        DisableTarget(LOG_SERVICE_FILE);
        OrbNetSim::ClearFaults();
        ORBNET_Cleanup();
    }

    // Every log line written so far (the file target is closed and opened again).
    std::string LogText()
    {
        // The files are read while the target is closed and logging then resumes, so a test can
        // call this more than once. The folder is not emptied, so a later call also sees the
        // earlier lines.
        DisableTarget(LOG_SERVICE_FILE);
        const std::string text = ReadFolder(m_logDir.path());
        const std::string strFolder = m_logDir.dir();
        StartLogService();
        EnableTarget(LOG_SERVICE_FILE, strFolder.c_str(), 0, 0);
        return text;
    }

    // Builds the expected failure line. The default of -2 stands for the handle of the full
    // device, which leaves -1 free to be passed as a real value. With user 0, the tag "xub", the
    // name "GetBasicCapability" and error 43 it ends in "userID = [0], error code = [43]".
    std::string FailureLine(const char* szTag, const char* szName, unsigned int uiError, int lUserID = -2) const
    {
        return std::string("[") + szTag + "]failure to CCapabilityApp::" + szName + ", userID = [" +
               std::to_string(lUserID == -2 ? m_lUserID : lUserID) + "], error code = [" + std::to_string(uiError) +
               "]";
    }

    // Starts at -1 because a successful login gives a handle of 0 or more.
    int m_lUserID = -1;
    int m_lBareUserID = -1;
    // Removed after TearDown has closed the file target.
    TestSupport::TempDir m_logDir{"capability-log-"};
};

TEST_F(CapabilityAppTest, EveryDocumentIsFetchedAndParsed)
{
    // Starts at a value no check expects, so the 0 below proves that the query wrote it.
    unsigned int uiError = 99;
    BasicCapability basic;
    ASSERT_TRUE(CCapabilityApp::GetBasicCapability(basic, uiError, m_lUserID));
    EXPECT_EQ(0u, uiError);
    EXPECT_EQ(16u, basic.m_HardwareCapability.m_AlarmInPortNum);

    NetworkSetting network;
    ASSERT_TRUE(CCapabilityApp::GetNetworkSetting(network, uiError, m_lUserID));
    EXPECT_EQ(6u, network.m_WirelessSetting.m_SecurityMode.m_SecurityModeList.size());

    RAID raid;
    ASSERT_TRUE(CCapabilityApp::GetDeviceRAIDParam(raid, uiError, m_lUserID));
    EXPECT_EQ(8, raid.m_MaxPdCount);

    AudioVideoCompressInfo avci;
    ASSERT_TRUE(CCapabilityApp::GetAudioVideoCompressInfo(avci, uiError, m_lUserID));
    EXPECT_EQ(2u, avci.m_VideoCompressInfo.m_ChannelList.size());
    // This form names channels for audio, voice talk and video in that order. The record still
    // holds the two video channels of the call before, and ends up with just channel 2, so the old
    // content was replaced.
    ASSERT_TRUE(CCapabilityApp::GetAudioVideoCompressInfo(avci, {}, {}, {2}, uiError, m_lUserID));
    ASSERT_EQ(1u, avci.m_VideoCompressInfo.m_ChannelList.size());
    EXPECT_EQ(2u, avci.m_VideoCompressInfo.m_ChannelList[0].m_ChannelNumber);

    CurrentCompressInfo cci;
    ASSERT_TRUE(CCapabilityApp::GetCurrentCompressInfo(cci, 1, 1, 19, uiError, m_lUserID));
    EXPECT_EQ(1u, cci.m_SubChannelList.size());

    CameraPara para;
    ASSERT_TRUE(CCapabilityApp::GetCameraParam(para, uiError, m_lUserID, {1, 2}));
    ASSERT_EQ(1u, para.m_ChannelEntryList.size());
    EXPECT_EQ(9u, para.m_ChannelEntryList[0].m_ChannelNumber); // the type 9 answer

    AlarmAbility alarm;
    ASSERT_TRUE(CCapabilityApp::GetAlarmAbility(alarm, uiError, m_lUserID, {}));
    EXPECT_EQ(3u, alarm.m_channelEntryList.size());

    DynChannelAbility dyn;
    ASSERT_TRUE(CCapabilityApp::GetDynChannelAbility(dyn, uiError, m_lUserID, 5));
    EXPECT_TRUE(dyn.m_chanNICConfig.m_NICSelect);

    NetAppAbility app;
    ASSERT_TRUE(CCapabilityApp::GetNetAppAbility(app, uiError, m_lUserID, "NTP"));
    EXPECT_EQ("minute", app.m_NTP.m_intervalUnit);

    VideoPicAbility pic;
    ASSERT_TRUE(CCapabilityApp::GetVideoPicAbility(pic, uiError, m_lUserID, 2, ""));
    EXPECT_EQ(std::vector<std::string>({"1", "0", "5"}), pic.m_OSD.m_OSDType.m_Opt);

    JpegCaptureAbility jpeg;
    ASSERT_TRUE(CCapabilityApp::GetJpegCaptureAbility(jpeg, uiError, m_lUserID, 1, ""));
    EXPECT_EQ(2u, jpeg.m_ManualCapture.m_ResolutionEntryList.size());

    ChannelInputAbility input;
    ASSERT_TRUE(CCapabilityApp::GetChannelInputAbility(input, uiError, m_lUserID, 1, ""));
    EXPECT_EQ(300u, input.m_RecordPlan.m_recorderDuration.m_Max);
    EXPECT_EQ(0u, uiError);

    // Successful queries write no failure line, not even one per buffer step.
    EXPECT_EQ(0, Occurrences(LogText(), "failure to CCapabilityApp"));
}

TEST_F(CapabilityAppTest, RequestTexts)
{
    unsigned int uiError = 0;
    CameraPara para;
    AlarmAbility alarm;
    AudioVideoCompressInfo avci;
    CurrentCompressInfo cci;
    DynChannelAbility dyn;
    NetAppAbility app;
    VideoPicAbility pic;
    JpegCaptureAbility jpeg;
    ChannelInputAbility input;
    BasicCapability basic;
    // The calls from here on must keep the order of the table below, which is compared with the
    // journal entry by entry. Return values are ignored because the journal shows the outcome.
    CCapabilityApp::GetCameraParam(para, uiError, m_lUserID, {});
    CCapabilityApp::GetCameraParam(para, uiError, m_lUserID, {1, 2});
    CCapabilityApp::GetAlarmAbility(alarm, uiError, m_lUserID, {});
    CCapabilityApp::GetAlarmAbility(alarm, uiError, m_lUserID, {3});
    CCapabilityApp::GetAudioVideoCompressInfo(avci, {1}, {2, 3}, {4}, uiError, m_lUserID);
    CCapabilityApp::GetAudioVideoCompressInfo(avci, {}, {}, {}, uiError, m_lUserID);
    CCapabilityApp::GetCurrentCompressInfo(cci, 2, 1, 19, uiError, m_lUserID);
    CCapabilityApp::GetDynChannelAbility(dyn, uiError, m_lUserID, 7);
    CCapabilityApp::GetNetAppAbility(app, uiError, m_lUserID, "HTTPS");
    CCapabilityApp::GetVideoPicAbility(pic, uiError, m_lUserID, 2, "OSD");
    CCapabilityApp::GetJpegCaptureAbility(jpeg, uiError, m_lUserID, 3, "");
    CCapabilityApp::GetChannelInputAbility(input, uiError, m_lUserID, 4, "RecordPlan");
    CCapabilityApp::GetBasicCapability(basic, uiError, m_lUserID);

    // One row per call above: document type, exact request text and first buffer size. No channels
    // becomes 0xff for camera and alarm queries, while the compression query leaves out the
    // element of an empty list. Several channels are joined with commas, and an empty node name
    // adds no element.
    const struct
    {
        uint32_t type;
        std::string request;
        unsigned int size;
    } expected[] = {
        {9, "<CAMERAPARA><ChannelNumber>0xff</ChannelNumber></CAMERAPARA>", 16384},
        {9, "<CAMERAPARA><ChannelNumber>1,2</ChannelNumber></CAMERAPARA>", 16384},
        {10, "<AlarmAbility version=\"2.0\"><channelID>0xff</channelID></AlarmAbility>", 1024},
        {10, "<AlarmAbility version=\"2.0\"><channelID>3</channelID></AlarmAbility>", 1024},
        {8, "<AudioVideoCompressInfo><AudioChannelNumber>1</AudioChannelNumber><VoiceTalkChannelNumber>2,3"
            "</VoiceTalkChannelNumber><VideoChannelNumber>4</VideoChannelNumber></AudioVideoCompressInfo>", 3145728},
        {8, "<AudioVideoCompressInfo></AudioVideoCompressInfo>", 3145728},
        {4, "<CurrentCompressInfo><ChannelNumber>2</ChannelNumber><VideoEncodeType>1</VideoEncodeType>"
            "<VideoResolution>19</VideoResolution></CurrentCompressInfo>", 3145728},
        {11, "<DynChannelAbility version=\"2.0\"><channelNO>7</channelNO></DynChannelAbility>", 1024},
        {13, "<NetAppAbility version=\"2.0\"><HTTPS/></NetAppAbility>", 16384},
        {14, "<VideoPicAbility version=\"2.0\"><channelNO>2</channelNO><OSD/></VideoPicAbility>", 1024},
        {15, "<JpegCaptureAbility version=\"2.0\"><channelNO>3</channelNO></JpegCaptureAbility>", 1024},
        {17, "<ChannelInputAbility version=\"2.0\"><channelNO>4</channelNO><RecordPlan/></ChannelInputAbility>", 1024},
        {1, "", 8192},
    };
    // Each query's first try, with its first buffer size; larger retries of
    // the same request follow where the answer did not fit.
    const auto calls = AbilityCalls();
    std::size_t next = 0;
    for (const auto& e : expected)
    {
        // Ending the text with " size=" makes the prefix comparison below cover the whole request,
        // so a request that merely begins the same way does not match.
        const std::string strRequest = "request=" + e.request + " size=";
        ASSERT_LT(next, calls.size()) << e.request;
        EXPECT_EQ(e.type, calls[next].command) << e.request;
        EXPECT_EQ(strRequest + std::to_string(e.size), calls[next].args);
        // Steps over the failed tries of this request. Each must have failed with the buffer
        // error, and the loop stops at the first success, which is checked after it.
        while (next < calls.size() && calls[next].command == e.type && calls[next].args.rfind(strRequest, 0) == 0 &&
               !calls[next].ok)
        {
            EXPECT_EQ(static_cast<uint32_t>(ORBNET_INSUFFICIENT_BUFFER), calls[next].error) << e.request;
            ++next;
        }
        ASSERT_LT(next, calls.size()) << e.request;
        EXPECT_TRUE(calls[next].ok) << e.request;
        ++next;
    }
    // All entries have been used up, so no query made a call beyond its retries and its one
    // success.
    EXPECT_EQ(calls.size(), next);
}

TEST_F(CapabilityAppTest, BufferGrowsAfterError43)
{
    // The document fits only a buffer of three steps.
    ASSERT_TRUE(OrbNetSim::SetAbilityMinBuffer(kSerial, 1, 3 * 8192));
    BasicCapability basic;
    unsigned int uiError = 99;
    ASSERT_TRUE(CCapabilityApp::GetBasicCapability(basic, uiError, m_lUserID));
    EXPECT_EQ(0u, uiError);
    EXPECT_TRUE(basic.m_bPresent);
    const auto calls = AbilityCalls();
    // The buffer grows by its first size at each try and does not double: 8192 and 16384 are too
    // small, and 24576 is the first that holds the answer.
    ASSERT_EQ(3u, calls.size());
    EXPECT_TRUE(HasSize(calls[0], 8192));
    EXPECT_TRUE(HasSize(calls[1], 16384));
    EXPECT_TRUE(HasSize(calls[2], 24576));
    EXPECT_EQ(0, Occurrences(LogText(), "failure to"));
}

TEST_F(CapabilityAppTest, AnswerThatNeverFitsEndsWith43AndOneFailureLine)
{
    // The count of -1 makes the fault last through all tries. It is limited to this device and
    // document type 1.
    OrbNetSim::FailCall("ORBNET_GetDeviceAbility", -1, ORBNET_INSUFFICIENT_BUFFER, kSerial, 1);
    // Filled beforehand, so the check after the failure can tell a reset record from an untouched
    // one.
    BasicCapability basic(LoadFixture("basic_full.xml"));
    unsigned int uiError = 0;
    // The debug copy of a failure line goes to standard error, so it is captured around the call
    // and compared separately from the log file.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CCapabilityApp::GetBasicCapability(basic, uiError, m_lUserID));
    const std::string strDebug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(43u, uiError);
    EXPECT_FALSE(basic.m_bPresent); // reset, not left as it was

    const auto calls = AbilityCalls();
    // The query gives up after 100 tries. Try n uses n times 8192 bytes, so the 50th asks for
    // 409600 and the last for 819200.
    ASSERT_EQ(100u, calls.size());
    EXPECT_TRUE(HasSize(calls.front(), 8192));
    EXPECT_TRUE(HasSize(calls[49], 50 * 8192));
    EXPECT_TRUE(HasSize(calls.back(), 819200));

    const std::string strLine = FailureLine("xub", "GetBasicCapability", 43);
    // A hundred failed tries still give a single line in each output, because the failure is
    // written when the query ends.
    EXPECT_EQ(1, Occurrences(strDebug, strLine));
    EXPECT_EQ(1, Occurrences(LogText(), strLine));
}

TEST_F(CapabilityAppTest, DeviceErrorEndsTheQueryAtOnce)
{
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 7, ORBNET_NOSUPPORT));
    RAID raid;
    unsigned int uiError = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CCapabilityApp::GetDeviceRAIDParam(raid, uiError, m_lUserID));
    const std::string strDebug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(23u, uiError);
    // Growing the buffer is the answer to error 43 alone. With error 23 the query stops after its
    // first call.
    EXPECT_EQ(1u, AbilityCalls().size());
    // The line names the query "GetRAIDParam", not the method name GetDeviceRAIDParam. Anything
    // that searches the logs has to use the shorter name.
    const std::string strLine = FailureLine("xub", "GetRAIDParam", 23);
    EXPECT_EQ(1, Occurrences(strDebug, strLine));
    EXPECT_EQ(1, Occurrences(LogText(), strLine));

    // A handle that is not logged in: the library's number is passed on.
    BasicCapability basic;
    EXPECT_FALSE(CCapabilityApp::GetBasicCapability(basic, uiError, 4242));
    EXPECT_EQ(static_cast<unsigned int>(ORBNET_USERNOTEXIST), uiError);
}

TEST_F(CapabilityAppTest, DocumentWithoutEntriesIsStillSuccess)
{
    // Filled with one channel first, so the empty list below also shows that the reset happens on
    // this path.
    AlarmAbility alarm(std::string("<AlarmAbility><channelEntry><channelID>1</channelID></channelEntry></AlarmAbility>"));
    unsigned int uiError = 99;
    // Success means that the document was fetched. Whether it states anything is told by its
    // presence flag, which callers have to check separately.
    ASSERT_TRUE(CCapabilityApp::GetAlarmAbility(alarm, uiError, m_lBareUserID, {}));
    EXPECT_EQ(0u, uiError);
    EXPECT_FALSE(alarm.m_bPresent);
    EXPECT_TRUE(alarm.m_channelEntryList.empty());

    // A document the device does not have at all is its error.
    BasicCapability basic;
    EXPECT_FALSE(CCapabilityApp::GetBasicCapability(basic, uiError, m_lBareUserID));
    EXPECT_EQ(23u, uiError);
}

TEST_F(CapabilityAppTest, CameraParametersFallBackToType5)
{
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 9, ORBNET_NOSUPPORT));
    CameraPara para;
    unsigned int uiError = 99;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(CCapabilityApp::GetCameraParam(para, uiError, m_lUserID, {1}));
    const std::string strDebug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, uiError);
    EXPECT_EQ(3u, para.m_ChannelEntryList.size()); // the type 5 document
    const auto calls = AbilityCalls();
    // The first call is refused with 23, which starts the fallback. Type 5 takes no request text,
    // so the channels asked for do not limit its answer and all three entries come back.
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(9u, calls[0].command);
    EXPECT_EQ(5u, calls[1].command);
    EXPECT_EQ("request= size=16384", calls[1].args);
    // A refusal that the fallback makes good is not a failure, and neither output mentions it.
    EXPECT_EQ(0, Occurrences(strDebug, "failure to"));
    EXPECT_EQ(0, Occurrences(LogText(), "failure to"));

    // The record is reset before each query.
    ASSERT_TRUE(CCapabilityApp::GetCameraParam(para, uiError, m_lUserID, {1}));
    // Parsing appends, so without the reset the second query would leave six entries.
    EXPECT_EQ(3u, para.m_ChannelEntryList.size());
}

TEST_F(CapabilityAppTest, CameraFallbackThatRunsOutHandsBackToTheChannelForm)
{
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 9, ORBNET_NOSUPPORT));
    // The first fallback run sees only 43; the second one is answered.
    OrbNetSim::FailCall("ORBNET_GetDeviceAbility", 100, ORBNET_INSUFFICIENT_BUFFER, kSerial, 5);
    CameraPara para;
    unsigned int uiError = 99;
    ASSERT_TRUE(CCapabilityApp::GetCameraParam(para, uiError, m_lUserID, {}));
    EXPECT_EQ(3u, para.m_ChannelEntryList.size());
    const auto calls = AbilityCalls();
    // One refused type 9 call, 100 type 5 tries that fail with 43, a second type 9 call and one
    // type 5 call that succeeds make 103. When the fallback runs out of tries with 43, the outer
    // loop goes on with its next buffer size and, when refused again, starts the fallback afresh.
    ASSERT_EQ(103u, calls.size());
    EXPECT_EQ(9u, calls[0].command);
    EXPECT_TRUE(HasSize(calls[0], 16384));
    EXPECT_TRUE(HasSize(calls[100], 100 * 16384)); // last try of the first run
    EXPECT_EQ(9u, calls[101].command);
    EXPECT_TRUE(HasSize(calls[101], 2 * 16384)); // the next, larger channel-form try
    EXPECT_EQ(5u, calls[102].command);
    EXPECT_TRUE(HasSize(calls[102], 16384)); // a new run starts small
}

TEST_F(CapabilityAppTest, CameraFallbackErrorIsReported)
{
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 9, ORBNET_NOSUPPORT));
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 5, ORBNET_OPERATION_FAILED));
    CameraPara para(LoadFixture("camerapara_list.xml"));
    unsigned int uiError = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CCapabilityApp::GetCameraParam(para, uiError, m_lUserID, {}));
    const std::string strDebug = testing::internal::GetCapturedStderr();
    // The number reported is the fallback's 29, not the 23 that caused the fallback.
    EXPECT_EQ(29u, uiError);
    EXPECT_TRUE(para.m_ChannelEntryList.empty());
    // The two outputs carry different tags for this query: "qz" in the debug output and "xub" in
    // the log file.
    EXPECT_EQ(1, Occurrences(strDebug, FailureLine("qz", "GetCameraParam", 29)));
    EXPECT_EQ(1, Occurrences(LogText(), FailureLine("xub", "GetCameraParam", 29)));
}

TEST_F(CapabilityAppTest, CompressionChannelFormFallsBackToType3)
{
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 8, ORBNET_NOSUPPORT));
    AudioVideoCompressInfo avci;
    unsigned int uiError = 99;
    ASSERT_TRUE(CCapabilityApp::GetAudioVideoCompressInfo(avci, {1}, {1}, {2}, uiError, m_lUserID));
    EXPECT_EQ(0u, uiError);
    // Video channel 2 was asked for, but the fallback document covers the whole device, so callers
    // must pick out their channels themselves.
    EXPECT_EQ(2u, avci.m_VideoCompressInfo.m_ChannelList.size()); // every channel: type 3
    const auto calls = AbilityCalls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(8u, calls[0].command);
    EXPECT_EQ(3u, calls[1].command);
    // The fallback sends an empty request and starts with the same buffer size as the channel
    // form.
    EXPECT_EQ("request= size=3145728", calls[1].args);
    EXPECT_EQ(0, Occurrences(LogText(), "failure to"));
}

TEST_F(CapabilityAppTest, CompressionFallbackFailureIsWrittenTwice)
{
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 8, ORBNET_NOSUPPORT));
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 3, ORBNET_OPERATION_FAILED));
    AudioVideoCompressInfo avci;
    unsigned int uiError = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CCapabilityApp::GetAudioVideoCompressInfo(avci, {1}, {}, {}, uiError, m_lUserID));
    const std::string strDebug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(29u, uiError);
    const std::string strLine = FailureLine("xub", "GetAudioVideoCompressInfo", 29);
    // The failed fallback leaves two identical lines in each output, so the number of lines is not
    // the number of failed queries.
    EXPECT_EQ(2, Occurrences(strDebug, strLine));
    EXPECT_EQ(2, Occurrences(LogText(), strLine));
    // The refusal that led to the fallback is not written on its own; both lines carry the
    // fallback's error.
    EXPECT_EQ(0, Occurrences(strDebug, "error code = [23]"));
}

TEST_F(CapabilityAppTest, CompressionChannelFormThatNeverFitsDoesNotFallBack)
{
    OrbNetSim::FailCall("ORBNET_GetDeviceAbility", -1, ORBNET_INSUFFICIENT_BUFFER, kSerial, 8);
    AudioVideoCompressInfo avci;
    unsigned int uiError = 0;
    EXPECT_FALSE(CCapabilityApp::GetAudioVideoCompressInfo(avci, {1}, {}, {}, uiError, m_lUserID));
    EXPECT_EQ(43u, uiError);
    const auto calls = AbilityCalls();
    // This query stops after 10 tries, not 100, since its step is already 3145728 bytes and the
    // last try asks for 31457280. Exactly ten calls also means that type 3 was not tried: error 43
    // does not start the fallback.
    ASSERT_EQ(10u, calls.size());
    EXPECT_TRUE(HasSize(calls.back(), 10u * 3145728u));
    EXPECT_EQ(1, Occurrences(LogText(), FailureLine("xub", "GetAudioVideoCompressInfo", 43)));
}

TEST_F(CapabilityAppTest, FailureLineTagsPerQuery)
{
    unsigned int uiError = 0;
    // Pairs each document type with the name and tag its failure line carries. The tag differs
    // between queries, so it has to be checked for each one.
    const struct
    {
        uint32_t type;
        const char* name;
        const char* tag;
    } cases[] = {
        {2, "GetNetworkSetting", "xub"},  {4, "GetCurrentCompressInfo", "xub"}, {10, "GetAlarmAbility", "qz"},
        {11, "GetDynChannelAbility", "qz"}, {13, "GetNetAppAbility", "xub"}, {14, "GetVideoPicAbility", "xub"},
        {17, "GetChannelInputAbility", "xub"},
    };
    for (const auto& c : cases)
    {
        // All refusals are in place before the first query, so one capture and one reading of the
        // log can cover the seven queries that follow.
        ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, c.type, ORBNET_OPERATION_FAILED));
    }
    NetworkSetting network;
    CurrentCompressInfo cci;
    AlarmAbility alarm;
    DynChannelAbility dyn;
    NetAppAbility app;
    VideoPicAbility pic;
    ChannelInputAbility input;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CCapabilityApp::GetNetworkSetting(network, uiError, m_lUserID));
    EXPECT_FALSE(CCapabilityApp::GetCurrentCompressInfo(cci, 1, 1, 1, uiError, m_lUserID));
    EXPECT_FALSE(CCapabilityApp::GetAlarmAbility(alarm, uiError, m_lUserID, {}));
    EXPECT_FALSE(CCapabilityApp::GetDynChannelAbility(dyn, uiError, m_lUserID, 1));
    EXPECT_FALSE(CCapabilityApp::GetNetAppAbility(app, uiError, m_lUserID, "NTP"));
    EXPECT_FALSE(CCapabilityApp::GetVideoPicAbility(pic, uiError, m_lUserID, 1, ""));
    EXPECT_FALSE(CCapabilityApp::GetChannelInputAbility(input, uiError, m_lUserID, 1, ""));
    const std::string strDebug = testing::internal::GetCapturedStderr();
    const std::string strLog = LogText();
    for (const auto& c : cases)
    {
        const std::string strLine = FailureLine(c.tag, c.name, 29);
        // For these queries the debug output and the log file carry the same tag, and each failure
        // gives one line in both.
        EXPECT_EQ(1, Occurrences(strDebug, strLine)) << strLine;
        EXPECT_EQ(1, Occurrences(strLog, strLine)) << strLine;
    }
}

TEST_F(CapabilityAppTest, JpegCaptureDebugTagDependsOnTheFailure)
{
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 15, ORBNET_NOSUPPORT));
    JpegCaptureAbility jpeg;
    unsigned int uiError = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CCapabilityApp::GetJpegCaptureAbility(jpeg, uiError, m_lUserID, 1, ""));
    std::string strDebug = testing::internal::GetCapturedStderr();
    // For an error from the device the debug line is tagged "xub" while the log line is tagged
    // "qz". When the tries run out, as further down, both are tagged "qz".
    EXPECT_EQ(1, Occurrences(strDebug, FailureLine("xub", "GetJpegCaptureAbility", 23)));
    EXPECT_EQ(1, Occurrences(LogText(), FailureLine("qz", "GetJpegCaptureAbility", 23)));

    // Larger than the largest buffer of the 1000 tries.
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal(kSerial, 15, 0));
    // The largest try offers 1000 times 1024, or 1024000 bytes. One byte more is required here, so
    // even the last try is too small.
    ASSERT_TRUE(OrbNetSim::SetAbilityMinBuffer(kSerial, 15, 1024 * 1000 + 1));
    // Drops the refused call of the first half, so the count below covers just the 1000 tries.
    OrbNetSim::ClearJournal();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CCapabilityApp::GetJpegCaptureAbility(jpeg, uiError, m_lUserID, 1, ""));
    strDebug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(43u, uiError);
    const auto calls = AbilityCalls();
    ASSERT_EQ(1000u, calls.size());
    EXPECT_TRUE(HasSize(calls.back(), 1024000));
    EXPECT_EQ(1, Occurrences(strDebug, FailureLine("qz", "GetJpegCaptureAbility", 43)));
    // The log still holds the line of the first failure, but its error number 23 keeps it out of
    // this count.
    EXPECT_EQ(1, Occurrences(LogText(), FailureLine("qz", "GetJpegCaptureAbility", 43)));
}

} // namespace
