/*
 * Checks ORBNET_GetDeviceAbility, where the type number decides both the form of the request
 * (none, XML text or a raw channel number) and the form of the answer (XML text or a binary
 * record). A failed call returns false and leaves its reason in ORBNET_GetLastError, which the
 * tests read straight after it. OrbNetSim changes the device's behaviour between calls on the same
 * login, so one test can compare normal and refused answers.
 */
#include "SiteFixture.h"

#include <pugixml.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The growth loop callers run: grow by `step` while the answer does not fit.
bool FetchGrowing(int id, uint32_t type, const std::string& request, uint32_t step, int tries, std::string* answer,
                  uint32_t* error, int* triesUsed)
{
    for (int i = 1; i <= tries; ++i) {
        // Each try gets a fresh zeroed buffer of i times step bytes. With a step of 8192 the sizes
        // are 8192, 16384 and 24576, so a device that wants 20000 bytes answers on the third try.
        std::vector<char> buf(static_cast<size_t>(step) * i, '\0');
        *triesUsed = i;
        // An empty request is passed as null with length 0, as for the types that take none.
        if (ORBNET_GetDeviceAbility(id, type, request.empty() ? nullptr : request.c_str(),
                                    static_cast<uint32_t>(request.size()), buf.data(),
                                    static_cast<uint32_t>(buf.size()))) {
            *answer = std::string(buf.data());
            *error = 0;
            return true;
        }
        *error = ORBNET_GetLastError();
        // Only 43, buffer too small, can be cured by growing. Any other error ends the loop at
        // once, with triesUsed at the failing try.
        if (*error != 43)
            return false;
    }
    // All tries are used up: error still holds 43 and answer is left untouched.
    return false;
}

} // namespace

TEST_F(OrbNetTest, AnswersGrowTheBufferUntilTheyFit)
{
    int id = Login();
    std::string answer;
    uint32_t error = 0;
    int tries = 0;
    ASSERT_TRUE(FetchGrowing(id, 1, "", 8192, 100, &answer, &error, &tries));
    EXPECT_EQ(1, tries);
    EXPECT_EQ("<BasicCapability><ChannelNumber>4</ChannelNumber></BasicCapability>", answer);

    // The device answers only from 20000 bytes on: the third try fits.
    ASSERT_TRUE(OrbNetSim::SetAbilityMinBuffer("REC4-0001", 1, 20000));
    ASSERT_TRUE(FetchGrowing(id, 1, "", 8192, 100, &answer, &error, &tries));
    EXPECT_EQ(3, tries);

    // An answer that never fits: every try reports 43.
    ASSERT_TRUE(OrbNetSim::SetAbilityMinBuffer("REC4-0001", 1, 0xFFFFFFFF));
    // The journal also holds the four calls made above, one and then three. Without clearing it
    // the count would be 104.
    OrbNetSim::ClearJournal();
    EXPECT_FALSE(FetchGrowing(id, 1, "", 8192, 100, &answer, &error, &tries));
    EXPECT_EQ(43u, error);
    EXPECT_EQ(100, OrbNetSim::CountCalls("ORBNET_GetDeviceAbility", 1));

    // The answer and its terminating zero must fit: exactly the text length fails.
    ASSERT_TRUE(OrbNetSim::SetAbilityMinBuffer("REC4-0001", 1, 0));
    const std::string text = "<BasicCapability><ChannelNumber>4</ChannelNumber></BasicCapability>";
    // With the minimum back at 0, the text itself sets the limit. It has 67 characters, so 67
    // bytes fail with 43 and 68 pass.
    std::vector<char> exact(text.size());
    EXPECT_FALSE(ORBNET_GetDeviceAbility(id, 1, nullptr, 0, exact.data(), static_cast<uint32_t>(exact.size())));
    EXPECT_EQ(43u, ORBNET_GetLastError());
    exact.resize(text.size() + 1);
    EXPECT_TRUE(ORBNET_GetDeviceAbility(id, 1, nullptr, 0, exact.data(), static_cast<uint32_t>(exact.size())));
}

TEST_F(OrbNetTest, CompressionListAnswersOnlyTheRequestedChannels)
{
    int id = Login();
    std::vector<char> buf(3 * 1024 * 1024);
    const std::string request =
        "<AudioVideoCompressInfo><AudioChannelNumber>2</AudioChannelNumber><VoiceTalkChannelNumber>1"
        "</VoiceTalkChannelNumber><VideoChannelNumber>1,3</VideoChannelNumber></AudioVideoCompressInfo>";
    ASSERT_TRUE(ORBNET_GetDeviceAbility(id, 8, request.c_str(), static_cast<uint32_t>(request.size()), buf.data(),
                                        static_cast<uint32_t>(buf.size())));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(buf.data()));
    // Joins the channel numbers under a path in document order, so comparing the string checks
    // both which channels are there and their order. It refers to doc, so it also works on the
    // document loaded later.
    auto channels = [&](const char* path) {
        std::string out;
        for (auto e : doc.select_nodes(path))
            out += std::string(e.node().child_value("ChannelNumber")) + ";";
        return out;
    };
    // Each list is filtered by its own element of the request: audio keeps 2 of 1 and 2, voice
    // keeps 1, and video keeps 1 and 3 of three.
    EXPECT_EQ("2;", channels("/AudioVideoCompressInfo/AudioCompressInfo/Audio/ChannelList/ChannelEntry"));
    EXPECT_EQ("1;", channels("/AudioVideoCompressInfo/AudioCompressInfo/VoiceTalk/ChannelList/ChannelEntry"));
    EXPECT_EQ("1;3;", channels("/AudioVideoCompressInfo/VideoCompressInfo/ChannelList/ChannelEntry"));

    // Type 3 (no request) gives every channel.
    ASSERT_TRUE(ORBNET_GetDeviceAbility(id, 3, nullptr, 0, buf.data(), static_cast<uint32_t>(buf.size())));
    ASSERT_TRUE(doc.load_string(buf.data()));
    EXPECT_EQ("1;2;3;", channels("/AudioVideoCompressInfo/VideoCompressInfo/ChannelList/ChannelEntry"));
}

TEST_F(OrbNetTest, RefusedCameraParametersLeaveTheFallback)
{
    int id = Login();
    std::vector<char> buf(16384);
    const char* req = "<CAMERAPARA><ChannelNumber>0xff</ChannelNumber></CAMERAPARA>";
    ASSERT_TRUE(ORBNET_GetDeviceAbility(id, 9, req, static_cast<uint32_t>(std::strlen(req)), buf.data(), 16384));
    EXPECT_NE(nullptr, std::strstr(buf.data(), "<CameraPara>"));
    // The refusal is set for type 9 only, so type 5 must go on answering; that is the fallback a
    // caller can turn to.
    ASSERT_TRUE(OrbNetSim::SetAbilityRefusal("REC4-0001", 9, 23));
    EXPECT_FALSE(ORBNET_GetDeviceAbility(id, 9, req, static_cast<uint32_t>(std::strlen(req)), buf.data(), 16384));
    EXPECT_EQ(23u, ORBNET_GetLastError());
    EXPECT_TRUE(ORBNET_GetDeviceAbility(id, 5, nullptr, 0, buf.data(), 16384));
    // A document the model does not have.
    EXPECT_FALSE(ORBNET_GetDeviceAbility(id, 13, nullptr, 0, buf.data(), 16384));
    // The code is the same as for the refusal set above, so a caller cannot tell the two cases
    // apart by it.
    EXPECT_EQ(23u, ORBNET_GetLastError());
}

TEST_F(OrbNetTest, PictureCaptureAbilityListsTheAdvertisedSizes)
{
    int id = Login();
    auto rec = std::make_unique<ORBNET_COMPRESSIONCFG_ABILITY>();
    int channel = 1;
    // The request is not text here but the four bytes of the channel number, and the answer is a
    // record written straight into rec.
    ASSERT_TRUE(ORBNET_GetDeviceAbility(id, 1026, reinterpret_cast<const char*>(&channel), 4,
                                        reinterpret_cast<char*>(rec.get()), sizeof *rec));
    EXPECT_EQ(sizeof *rec, rec->dwSize);
    ASSERT_EQ(1u, rec->dwAbilityNum);
    EXPECT_EQ(1u, rec->struAbilityNode[0].dwAbilityType);
    ASSERT_EQ(1u, rec->struAbilityNode[0].dwNodeNum);
    // The model has jpegSizes 2 and 0 but advertises only 2, so a single node with the value 2 is
    // expected.
    EXPECT_EQ(2, rec->struAbilityNode[0].struDescNode[0].iValue);

    // One byte less than the record fails as a whole with 43, like a text that does not fit.
    EXPECT_FALSE(ORBNET_GetDeviceAbility(id, 1026, reinterpret_cast<const char*>(&channel), 4,
                                         reinterpret_cast<char*>(rec.get()), sizeof *rec - 1));
    EXPECT_EQ(43u, ORBNET_GetLastError());
    // Channel 7 lies beyond the recorder's four analog channels. The buffer has its full size
    // again, so the error 4 comes from the channel and not from the length.
    channel = 7;
    EXPECT_FALSE(ORBNET_GetDeviceAbility(id, 1026, reinterpret_cast<const char*>(&channel), 4,
                                         reinterpret_cast<char*>(rec.get()), sizeof *rec));
    EXPECT_EQ(4u, ORBNET_GetLastError());
}
