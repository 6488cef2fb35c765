/*
 * Loads simulated sites through OrbNetSim and checks what their devices answer through the ORBNET
 * calls. The longest test logs in to the devices of the site file in the source tree and compares
 * the login data, the configuration structures and the capability documents with each other, so
 * the site can change without new expected numbers here. The remaining tests cover the search for
 * the default site, the XML files on disk, the loader's error texts and a generated site. The
 * loaded site belongs to the process, not to a test, so tests that log in load their own first,
 * then call ORBNET_Init, and finish with ORBNET_Cleanup.
 */
#include "SiteFixture.h"

#include <json/json.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The source tree's copy of the site; the copy beside the binaries is looked at only through
// CORVANE_BIN_DIR.
const std::string kSiteDir = std::string(CORVANE_SOURCE_DIR) + "/resources/site";

// Parses the site file separately from the loader, to learn the addresses and passwords to log in
// with. A missing or malformed file makes jsoncpp's stream operator throw, which fails the calling
// test.
Json::Value ReadSite()
{
    std::ifstream in(kSiteDir + "/SimSite.json");
    Json::Value root;
    in >> root;
    return root;
}

// Fetches a capability document as text. An empty request is passed as a null pointer with length
// 0. A refused call gives an empty string, which pugixml will not load as a document, so callers
// notice the failure when they parse.
std::string Ability(int id, uint32_t type, const std::string& request = "")
{
    std::vector<char> buf(3 * 1024 * 1024);
    if (!ORBNET_GetDeviceAbility(id, type, request.empty() ? nullptr : request.c_str(),
                                 static_cast<uint32_t>(request.size()), buf.data(), static_cast<uint32_t>(buf.size())))
        return std::string();
    // Reads up to the first zero byte; the buffer starts zero-filled, so a shorter answer is
    // always terminated.
    return std::string(buf.data());
}

// Reads the number in the first node matching the path. A missing node gives 9999 rather than 0,
// so an absent element cannot pass for a count of zero; a node without text does read as 0.
unsigned Count(const pugi::xml_document& doc, const char* path)
{
    pugi::xpath_node n = doc.select_node(path);
    return n ? static_cast<unsigned>(std::strtoul(n.node().child_value(), nullptr, 10)) : 9999u;
}

} // namespace

TEST(OrbNetSite, DefaultSiteIsFoundBesideTheProgramOrThroughTheEnvironment)
{
    EXPECT_TRUE(fs::exists(std::string(CORVANE_BIN_DIR) + "/site/SimSite.json"));
    const std::string source = kSiteDir + "/SimSite.json";
    ::setenv("CORVANE_SIMSITE", source.c_str(), 1);
    // The variable's value must come back unchanged, as a path and not as a folder to search.
    EXPECT_EQ(source, OrbNetSim::DefaultSitePath());
    std::string error;
    EXPECT_TRUE(OrbNetSim::LoadDefaultSite(&error)) << error;
    ::unsetenv("CORVANE_SIMSITE");
    // With the variable removed the lookup falls back to the site folder.
    EXPECT_NE(std::string::npos, OrbNetSim::DefaultSitePath().find("/site/SimSite.json"));
}

// What a device reports at login, in its IP parameters and in its capability
// documents must agree, as on a real device.
TEST(OrbNetSite, DefaultSiteDevicesReportConsistentCounts)
{
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSiteFile(kSiteDir + "/SimSite.json", &error)) << error;
    ASSERT_TRUE(ORBNET_Init());
    const Json::Value site = ReadSite();
    int checked = 0;
    for (const auto& d : site["devices"]) {
        const std::string serial = d["serial"].asString();
        ORBNET_DEVICEINFO_V30 info{};
        int id = ORBNET_Login_V30(d["addresses"][0].asCString(), static_cast<uint16_t>(d["port"].asUInt()),
                                  d["user"].asCString(), d["password"].asCString(), &info);
        // A device marked as not activated must refuse the login with error 1 and has nothing more
        // to compare. An entry without the member counts as activated.
        if (d.isMember("activated") && !d["activated"].asBool()) {
            EXPECT_EQ(-1, id) << serial;
            EXPECT_EQ(1u, ORBNET_GetLastError());
            continue;
        }
        ASSERT_GE(id, 0) << serial << " error " << ORBNET_GetLastError();
        // The serial may fill its 48 bytes without a terminator, hence the bounded length.
        EXPECT_EQ(serial, std::string(info.sSerialNumber, strnlen(info.sSerialNumber, 48)));

        auto ip = std::make_unique<ORBNET_IPPARACFG_V40>();
        uint32_t returned = 0;
        ASSERT_TRUE(ORBNET_GetDVRConfig(id, 1062, 0, ip.get(), sizeof *ip, &returned)) << serial;
        EXPECT_EQ(info.byChanNum, ip->dwAChanNum) << serial;
        EXPECT_EQ(info.byIPChanNum, ip->dwDChanNum) << serial;
        // IP channels are numbered from 32 above the first analog channel: with a start channel of
        // 1 they begin at 33.
        EXPECT_EQ(info.byStartChan + 32u, ip->dwStartDChan) << serial;

        // Only devices with a model go on to the document checks, and only they add to `checked`.
        if (!d.isMember("model"))
            continue;
        pugi::xml_document basic;
        ASSERT_TRUE(basic.load_string(Ability(id, 1).c_str())) << serial;
        EXPECT_EQ(info.byChanNum, Count(basic, "/BasicCapability/HardwareCapability/AnalogChannelNum")) << serial;
        EXPECT_EQ(info.byIPChanNum, Count(basic, "/BasicCapability/HardwareCapability/IPChannelNum")) << serial;
        EXPECT_EQ(info.byZeroChanNum, Count(basic, "/BasicCapability/SoftwareCapability/ZeroChanNumber")) << serial;
        ORBNET_DEVICECFG cfg{};
        ASSERT_TRUE(ORBNET_GetDVRConfig(id, 100, 0, &cfg, sizeof cfg, &returned));
        EXPECT_EQ(cfg.byAlarmInPortNum, Count(basic, "/BasicCapability/HardwareCapability/AlarmInPortNum")) << serial;
        EXPECT_EQ(cfg.byAlarmOutPortNum, Count(basic, "/BasicCapability/HardwareCapability/AlarmOutPortNum")) << serial;

        // Every channel the compression and camera documents describe exists.
        std::set<unsigned> channels;
        // Collects the valid channel numbers. Start channel 1 with two analog and one IP channel
        // gives 1, 2 and 33.
        for (unsigned i = 0; i < info.byChanNum; ++i)
            channels.insert(info.byStartChan + i);
        for (unsigned i = 0; i < info.byIPChanNum; ++i)
            channels.insert(ip->dwStartDChan + i);
        pugi::xml_document avci, camera;
        ASSERT_TRUE(avci.load_string(Ability(id, 3).c_str())) << serial;
        ASSERT_TRUE(camera.load_string(Ability(id, 5).c_str())) << serial;
        size_t video = 0;
        for (auto n : avci.select_nodes("/AudioVideoCompressInfo/VideoCompressInfo/ChannelList/ChannelEntry")) {
            EXPECT_TRUE(channels.count(std::strtoul(n.node().child_value("ChannelNumber"), nullptr, 10))) << serial;
            ++video;
        }
        // The lookup above catches entries for unknown channels; the count catches a document that
        // leaves channels out.
        EXPECT_EQ(channels.size(), video) << serial;
        // The camera document may describe fewer channels than the device has, so its entries are
        // checked but not counted.
        for (auto n : camera.select_nodes("/CAMERAPARA/ChannelList/ChannelEntry"))
            EXPECT_TRUE(channels.count(std::strtoul(n.node().child_value("ChannelNumber"), nullptr, 10))) << serial;

        // The channel-list form answers the last channel only.
        const unsigned last = *channels.rbegin();
        // The set is ordered, so its last element is the highest channel number: an IP channel
        // where the device has one.
        pugi::xml_document one;
        ASSERT_TRUE(one.load_string(Ability(id, 8, "<AudioVideoCompressInfo><VideoChannelNumber>" +
                                                       std::to_string(last) +
                                                       "</VideoChannelNumber></AudioVideoCompressInfo>")
                                        .c_str()))
            << serial;
        auto entries = one.select_nodes("/AudioVideoCompressInfo/VideoCompressInfo/ChannelList/ChannelEntry");
        // A reply that ignored the request and listed all channels would fail here on a device
        // with more than one.
        ASSERT_EQ(1u, entries.size()) << serial;
        EXPECT_EQ(last, std::strtoul(entries.first().node().child_value("ChannelNumber"), nullptr, 10));

        // The JPEG capture document and the capture ability list the same sizes.
        pugi::xml_document jpegDoc;
        ASSERT_TRUE(jpegDoc.load_string(Ability(id, 15, "<JpegCaptureAbility version=\"2.0\"><channelNO>1</channelNO>"
                                                           "</JpegCaptureAbility>")
                                            .c_str()));
        // Sets, because the order of the two lists does not matter, only which indexes they name.
        std::set<int> documented, advertised;
        for (auto n : jpegDoc.select_nodes("/JpegCaptureAbility/ManualCapture/ResolutionEntry"))
            documented.insert(std::atoi(n.node().child_value("index")));
        auto capture = std::make_unique<ORBNET_COMPRESSIONCFG_ABILITY>();
        int first = info.byStartChan;
        // This ability takes the channel as a raw four-byte integer instead of XML and answers
        // with a binary structure.
        ASSERT_TRUE(ORBNET_GetDeviceAbility(id, 1026, reinterpret_cast<const char*>(&first), 4,
                                            reinterpret_cast<char*>(capture.get()), sizeof *capture));
        for (uint32_t i = 0; i < capture->struAbilityNode[0].dwNodeNum; ++i)
            advertised.insert(capture->struAbilityNode[0].struDescNode[i].iValue);
        EXPECT_EQ(documented, advertised) << serial;

        // Per-channel documents answer for the asked channel.
        const std::string dyn = Ability(id, 11, "<DynChannelAbility version=\"2.0\"><channelNO>" +
                                                    std::to_string(info.byStartChan) + "</channelNO></DynChannelAbility>");
        pugi::xml_document dynDoc;
        ASSERT_TRUE(dynDoc.load_string(dyn.c_str()));
        // The reply must repeat the channel it was asked for; without a channelNO node Count gives
        // 9999 and the comparison fails.
        EXPECT_EQ(info.byStartChan, Count(dynDoc, "/DynChannelAbility/channelNO"));
        ++checked;
    }
    // Guards against a loop that skipped nearly everything and so passed without comparing
    // documents.
    EXPECT_GE(checked, 4);
    ORBNET_Cleanup();
}

TEST(OrbNetSite, EveryShippedCapabilityDocumentIsWellFormed)
{
    int documents = 0;
    for (const auto& e : fs::recursive_directory_iterator(kSiteDir)) {
        if (e.path().extension() != ".xml")
            continue;
        pugi::xml_document doc;
        // The result keeps the byte offset of a parse error, which the failure text prints to find
        // the spot in the file.
        pugi::xml_parse_result r = doc.load_file(e.path().c_str());
        EXPECT_TRUE(r) << e.path() << ": " << r.description() << " at " << r.offset;
        ++documents;
    }
    // An empty or moved folder would otherwise pass, having parsed nothing.
    EXPECT_GT(documents, 10);
}

TEST(OrbNetSite, SiteFileErrorsAreReported)
{
    struct Case {
        const char* json;
        // A fragment the error must contain; the text around it is free to change.
        const char* expect;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"devices":[{"typeCode":1,"address":"a"}]})", "missing \"serial\""},
        {R"({"devices":[{"serial":"A","typeCode":1}]})", "no address"},
        {R"({"devices":[{"serial":"A","typeCode":1,"address":"a"},{"serial":"A","typeCode":1,"address":"b"}]})",
         "serial used twice"},
        {R"({"devices":[{"serial":"A","typeCode":1,"address":"a"},{"serial":"B","typeCode":1,"address":"a"}]})",
         "used twice"},
        {R"({"devices":[{"serial":"A","typeCode":1,"address":"a","analog":65}]})", "at most 64"},
        {R"({"devices":[{"serial":"A","typeCode":1,"address":"a","model":"x"}]})", "unknown model"},
        {R"({"models":{"m":{"abilities":{"1":"missing.xml"}}}})", "cannot read"},
        {R"({"ipServers":[{"address":"s","entries":[{"serial":"Z"}]}]})", "unknown device"},
    };
    // Each input breaks one rule, such as 65 analog channels where 64 is the limit, and must both
    // fail and say why.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(OrbNetSim::LoadSite(c.json, &error)) << c.json;
        EXPECT_NE(std::string::npos, error.find(c.expect)) << c.json << " -> " << error;
    }
}

// Feeds the generator's JSON to LoadSite like a handwritten site, then logs in to device 500, the
// last one, to show that the whole list was taken in.
TEST(OrbNetSite, GeneratedSiteComesFromTheSameLoader)
{
    OrbNetSim::GeneratorOptions options;
    options.devices = 500;
    options.channelsPerDevice = 16;
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(OrbNetSim::GenerateSiteJson(options), &error)) << error;
    ASSERT_TRUE(ORBNET_Init());
    ORBNET_DEVICEINFO_V30 info{};
    int id = ORBNET_Login_V30("10.20.2.1", 8000, "admin", "Admin12345", &info);   // device 500
    ASSERT_GE(id, 0) << ORBNET_GetLastError();
    // The device number is padded to nine digits in the serial: 500 becomes GEN000000500.
    EXPECT_EQ("GEN000000500", std::string(info.sSerialNumber));
    EXPECT_EQ(16, info.byChanNum);
    ORBNET_Cleanup();
}
