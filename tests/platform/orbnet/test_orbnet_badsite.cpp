// Site files the loader must refuse without ending the program: every file
// in bad-sites/ is one (most were crashes: a value of the wrong JSON type
// escaped as an exception), and the files a site names are read only when
// regular and of bounded size.
#include "SiteFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kBadSites = std::string(CORVANE_SOURCE_DIR) + "/tests/platform/orbnet/bad-sites";

// What each file's error must name besides the file.
const std::map<std::string, std::string> kExpected = {
    {"media-server-not-object.json", "mediaServers[0]: must be an object"},
    {"defaults-not-object.json", "defaults: must be an object"},
    {"ip-server-not-object.json", "ipServers[0]: must be an object"},
    {"ip-server-entry-not-object.json", "ipServers[0] entries[0]: must be an object"},
    {"net-disk-not-object.json", "device \"A\" netDisks[0]: must be an object"},
    {"disk-not-object.json", "device \"A\" disks[0]: must be an object"},
    {"analog-name-not-text.json", "device \"A\" analogNames[1]: must be a text"},
    {"refuse-ability-key-not-number.json", "\"refuseAbilities\" type \"nine\" is not a number"},
    {"document-dev-zero.json", "/dev/zero: not a regular file"},
    {"record-not-object.json", "device \"A\" records[0]: must be an object"},
    {"name-address-not-text.json", "names.\"cam.test\"[0]: must be a text"},
    {"names-not-object.json", "names: must be an object"},
    {"nesting-too-deep.json", "refused by the JSON reader"},
    {"channel-name-not-text.json", "device \"A\" ip[0]: \"name\" must be a text"},
    {"alarm-input-not-object.json", "device \"A\" alarmInputs[0]: must be an object"},
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(OrbNetBadSite, EveryRegressionInputIsRefusedNamingTheFileAndTheKey)
{
    size_t seen = 0;
    for (const auto& entry : fs::directory_iterator(kBadSites)) {
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::string error;
        const bool loaded = OrbNetSim::LoadSiteFile(path, &error);
        // A file added from a fuzzing run need only load or fail cleanly;
        // the listed ones must fail with their reason.
        if (!loaded) {
            EXPECT_TRUE(Contains(error, path)) << error;
        }
        EXPECT_FALSE(Contains(error, "not loaded:")) << error;
        auto it = kExpected.find(name);
        if (it == kExpected.end())
            continue;
        ++seen;
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(Contains(error, it->second)) << error;
    }
    EXPECT_EQ(kExpected.size(), seen) << "a listed regression input is missing from " << kBadSites;
}

// Through the library's start, in a process of its own: the program goes on
// with an empty site, and says why on its error output.
TEST(OrbNetBadSiteDeathTest, InitServesAnEmptySiteForARefusedFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* name : {"media-server-not-object.json", "nesting-too-deep.json", "document-dev-zero.json"}) {
        SCOPED_TRACE(name);
        const std::string path = kBadSites + "/" + name;
        EXPECT_EXIT(
            {
                ::setenv("CORVANE_SIMSITE", path.c_str(), 1);
                ORBNET_DEVICEINFO_V30 info{};
                const bool ok = ORBNET_Init() && ORBNET_Login_V30("192.0.2.1", 8000, "admin", "x", &info) < 0 &&
                                ORBNET_GetLastError() == ORBNET_NETWORK_FAIL_CONNECT;
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), std::string(name) + ".*empty site");
    }
}

TEST(OrbNetBadSite, NamedFilesMustBeRegularAndBounded)
{
    TempDir dir("orbnet_badsite_");
    const std::string big = dir / "big.xml";
    const std::string bigSite = dir / "big.json";
    for (const auto& sparse : {std::make_pair(big, (4 << 20) + 1), std::make_pair(bigSite, (16 << 20) + 1)}) {
        TestSupport::WriteFile(sparse.first, "");
        ASSERT_EQ(0, ::truncate(sparse.first.c_str(), sparse.second));
    }
    const std::string fifo = dir / "fifo.xml";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    TestSupport::WriteFile(dir / "small.xml", "<BasicCapability/>");

    struct Case {
        const char* what;
        std::string document;   // named by a site file in dir
        std::string site;       // empty: that site file
        bool ok;
        std::string expect;
    } cases[] = {
        {"regular document", "small.xml", "", true, ""},
        {"document too large", "big.xml", "", false, "larger than 4194304 bytes"},
        {"document is a FIFO (must not block)", "fifo.xml", "", false, "not a regular file"},
        {"document is a folder", ".", "", false, "not a regular file"},
        {"document missing", "none.xml", "", false, "No such file"},
        {"site file is a device", "", "/dev/zero", false, "not a regular file"},
        {"site file too large", "", bigSite, false, "larger than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string site = c.site;
        if (site.empty()) {
            site = dir / "site.json";
            TestSupport::WriteFile(site, R"({"models":{"m":{"abilities":{"1":")" + c.document + R"("}}}})");
        }
        std::string error;
        EXPECT_EQ(c.ok, OrbNetSim::LoadSiteFile(site, &error)) << error;
        if (!c.ok) {
            EXPECT_TRUE(Contains(error, site)) << error;
            EXPECT_TRUE(Contains(error, c.expect)) << error;
        }
    }
}
