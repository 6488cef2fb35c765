// A simulated site for the configuration wrappers and a fixture that logs
// in to its recorder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"

namespace ConfigTest {

// CFG-REC: 4 analog and 2 IP channels, a zero channel, 4 local alarm
// inputs, IP alarm inputs at table positions 0 and 5, 2 alarm outputs.
// CFG-40: 40 local alarm inputs (by its device parameters) and IP inputs
// at positions 0 to 7.
inline const char* kSite = R"({
  "models": {
    "rec": { "abilities": { "3": "<AudioVideoCompressInfo><VideoCompressInfo><ChannelList><ChannelEntry><ChannelNumber>2</ChannelNumber><MainChannel><VideoEncodeType><Range>0,3,5</Range></VideoEncodeType><VideoResolutionList><VideoResolutionEntry><Index>19</Index><Name>HD720P</Name></VideoResolutionEntry><Other/><VideoResolutionEntry><Index>27</Index><Name>HD1080P-WITH-A-NAME-OF-MORE-THAN-32-BYTES</Name></VideoResolutionEntry></VideoResolutionList><VideoBitrate><Min>32</Min><Max>8192</Max></VideoBitrate><VideoFrameRate><Range>4,1,30</Range></VideoFrameRate></MainChannel><SubChannelList><SubChannelEntry><VideoEncodeType><Range>2</Range></VideoEncodeType><VideoBitrate><Min>16</Min><Max>1024</Max></VideoBitrate></SubChannelEntry></SubChannelList></ChannelEntry></ChannelList></VideoCompressInfo></AudioVideoCompressInfo>" } }
  },
  "devices": [
    { "serial": "CFG-REC", "name": "Config recorder", "model": "rec", "typeCode": 2201, "typeName": "REC-8",
      "address": "192.0.2.61", "port": 8000, "user": "admin", "password": "pw",
      "analog": ["A1", "A2", "A3", "A4"],
      "ip": [{"name": "I1", "address": "192.0.2.70"}, {"name": "I2", "address": "192.0.2.71"}],
      "zeroChannels": 1,
      "alarmInputs": [{"number": 0}, {"number": 1}, {"number": 2}, {"number": 3}],
      "ipAlarmInputs": [{"number": 0, "ipDevice": 1, "input": 1}, {"number": 5, "ipDevice": 2, "input": 1}],
      "alarmOutputs": 2,
      "softwareVersion": 50397189, "softwareBuildDate": 590085 },
    { "serial": "CFG-40", "typeCode": 2202, "address": "192.0.2.62", "port": 8000,
      "user": "admin", "password": "pw", "analog": 2, "ip": [{"name": "I1"}],
      "ipAlarmInputs": [{"number": 0, "ipDevice": 1}, {"number": 1, "ipDevice": 1}, {"number": 2, "ipDevice": 1},
                        {"number": 3, "ipDevice": 1}, {"number": 4, "ipDevice": 1}, {"number": 5, "ipDevice": 1},
                        {"number": 6, "ipDevice": 1}, {"number": 7, "ipDevice": 1}],
      "records": [{"command": 100, "bytes": {"116": 40}}] }
  ]
})";

// Gives a test a loaded site, a logged-in recorder and an empty journal, so what a test finds in
// the journal comes from its own calls. The static helpers need no member state.
class Fixture : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, but TearDown still runs. The site has
    // to be loaded before the login, which finds its device by address.
    void SetUp() override
    {
        std::string strError;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &strError)) << strError;
        ASSERT_TRUE(ORBNET_Init());
        m_lUserID = Login("192.0.2.61");
        ASSERT_GE(m_lUserID, 0);
        // Drops what set-up may have recorded; tests compare exact call counts or expect an empty
        // journal.
        OrbNetSim::ClearJournal();
    }
    void TearDown() override
    {
        // Faults armed with a count of -1 are not used up by the calls they hit, so they are
        // dropped here.
        OrbNetSim::ClearFaults();
        ORBNET_Cleanup();
    }

    // Returns the user handle, negative on failure, and leaves m_lUserID alone, so a test can log
    // in to a second device beside the recorder.
    static int Login(const char* pszAddress)
    {
        ORBNET_DEVICEINFO_V30 struInfo{};
        return ORBNET_Login_V30(pszAddress, 8000, "admin", "pw", &struInfo);
    }

    // Channels of the library calls of one name, in call order.
    static std::vector<int> Channels(const std::string& strCall, uint32_t dwCommand)
    {
        std::vector<int> vec;
        // Both name and command must match, since reads of different commands share one library
        // call. Failed calls count too: a series of writes that fails at channel 3 gives {1, 2,
        // 3}.
        for (const auto& e : OrbNetSim::Journal())
            if (e.call == strCall && e.command == dwCommand)
                vec.push_back(e.channel);
        return vec;
    }

    // Reads the first four bytes in host byte order. A shorter record gives 0, so check the length
    // as well where 0 matters.
    static uint32_t SizeWord(const std::vector<uint8_t>& bytes)
    {
        uint32_t dw = 0;
        if (bytes.size() >= 4)
            std::memcpy(&dw, bytes.data(), 4);
        return dw;
    }

    // Stays at -1, which the wrappers reject, until SetUp has logged in.
    int m_lUserID = -1;
};

} // namespace ConfigTest
