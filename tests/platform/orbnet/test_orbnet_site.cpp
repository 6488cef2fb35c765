#include "SiteFixture.h"

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kSiteDir = std::string(CORVANE_SOURCE_DIR) + "/resources/site";

} // namespace

TEST(OrbNetSite, EveryShippedCapabilityDocumentIsWellFormed)
{
    int documents = 0;
    for (const auto& e : fs::recursive_directory_iterator(kSiteDir)) {
        if (e.path().extension() != ".xml")
            continue;
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_file(e.path().c_str());
        EXPECT_TRUE(r) << e.path() << ": " << r.description() << " at " << r.offset;
        ++documents;
    }
    EXPECT_GT(documents, 10);
}

TEST(OrbNetSite, SiteFileErrorsAreReported)
{
    struct Case {
        const char* json;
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
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(OrbNetSim::LoadSite(c.json, &error)) << c.json;
        EXPECT_NE(std::string::npos, error.find(c.expect)) << c.json << " -> " << error;
    }
}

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
    EXPECT_EQ("GEN000000500", std::string(info.sSerialNumber));
    EXPECT_EQ(16, info.byChanNum);
    ORBNET_Cleanup();
}
