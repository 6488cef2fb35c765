// Host names: the site's name table answers before the machine's resolver,
// a hosts file can stand in for /etc/hosts, and a device is reached by every
// spelling of its address.
#include "SiteFixture.h"

#include "platform/kivo/Kivo.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Built from the source directory, so the files are found whatever the working directory is. The
// trailing slash lets a test append just the file name.
const std::string kHosts = std::string(CORVANE_SOURCE_DIR) + "/tests/platform/orbnet/hosts/";

// The names mix letter case, a single address and lists, and "spelled.test" gives one address in
// two spellings. The device answers on both loopback addresses but the IP server only on "::1", a
// difference the spelling test uses.
const char* kNamedSite = R"({
  "names": {
    "Rec.Site.Test": ["::1", "127.0.0.1"],
    "corvane-test": "192.0.2.10",
    "spelled.test": ["0:0:0:0:0:0:0:1", "::1"]
  },
  "devices": [
    { "serial": "LOOP-1", "typeCode": 2201, "addresses": ["127.0.0.1", "0::1"], "port": 8000,
      "user": "admin", "password": "pw", "analog": 1 }
  ],
  "ipServers": [ { "address": "::1", "port": 7071, "entries": [ { "serial": "LOOP-1" } ] } ]
})";

// Addresses in answer order, as text; {"error"} when the name is unknown.
std::vector<std::string> Lookup(const char* name, int family = AF_UNSPEC)
{
    struct addrinfo hints {};
    hints.ai_family = family;
    // With getaddrinfo, leaving the socket type open can repeat an address once per type, which
    // would upset the whole-list comparisons.
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* list = nullptr;
    if (Kivo_GetAddressInfo(name, "8000", &hints, &list) != 0)
        return {"error"};
    std::vector<std::string> out;
    for (struct addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        char text[64] = {};
        // The address sits at a different offset in the IPv4 and IPv6 structures, so the family
        // has to choose the cast; the port below is picked the same way.
        const void* bytes = ai->ai_family == AF_INET6
                                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(ai->ai_addr)->sin6_addr)
                                : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr);
        inet_ntop(ai->ai_family, bytes, text, sizeof text);
        const uint16_t port = ai->ai_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(ai->ai_addr)->sin6_port
                                                        : reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_port;
        // The port is in network byte order. A wrong one is added to the text, so it fails the
        // list comparison without a check of its own.
        out.push_back(std::string(text) + (ntohs(port) == 8000 ? "" : " wrong port"));
    }
    Kivo_FreeAddressInfo(list);
    return out;
}

class OrbNetNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kNamedSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
    }
    void TearDown() override
    {
        // The hosts file is not held by this fixture, so a choice made in one test could otherwise
        // carry over into the next.
        OrbNetSim::SetHostsFile("");
        ORBNET_Cleanup();
    }
};

using List = std::vector<std::string>;

} // namespace

TEST_F(OrbNetNames, SiteNamesAnswerBeforeTheHostsFileInEitherForm)
{
    // Rows answered by the site have equal lists in both columns; only the localhost rows depend
    // on the file. "REC.SITE.TEST." shows that case and a final dot are ignored, AF_INET drops
    // "::1" from the answer, and the two spellings of "spelled.test" come back as one address.
    struct Case {
        const char* name;
        int family;
        List ipv4Only;    // answer with hosts/ipv4-only
        List dualStack;   // answer with hosts/dual-stack
    } cases[] = {
        {"rec.site.test", AF_UNSPEC, {"::1", "127.0.0.1"}, {"::1", "127.0.0.1"}},
        {"REC.SITE.TEST.", AF_UNSPEC, {"::1", "127.0.0.1"}, {"::1", "127.0.0.1"}},
        {"rec.site.test", AF_INET, {"127.0.0.1"}, {"127.0.0.1"}},
        {"spelled.test", AF_UNSPEC, {"::1"}, {"::1"}},
        {"corvane-test", AF_UNSPEC, {"192.0.2.10"}, {"192.0.2.10"}},   // the site wins over the file
        {"localhost", AF_UNSPEC, {"127.0.0.1"}, {"::1", "127.0.0.1"}},
        {"ip6-localhost", AF_UNSPEC, {"error"}, {"::1"}},
        {"nowhere.test", AF_UNSPEC, {"error"}, {"error"}},             // never asked of the machine
        {"127.0.0.1", AF_UNSPEC, {"127.0.0.1"}, {"127.0.0.1"}},        // numeric text is no name
    };
    for (const char* form : {"ipv4-only", "dual-stack"}) {
        OrbNetSim::SetHostsFile(kHosts + form);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + " " + c.name);
            EXPECT_EQ(std::string(form) == "ipv4-only" ? c.ipv4Only : c.dualStack, Lookup(c.name, c.family));
        }
    }
}

TEST_F(OrbNetNames, TheNamesGoWithTheSiteAndAnUnreadableHostsFileKnowsNoName)
{
    OrbNetSim::SetHostsFile(kHosts + "ipv4-only");
    // Loading a site without names drops the earlier table but leaves the chosen hosts file in
    // use, so "localhost" still answers.
    ASSERT_TRUE(OrbNetSim::LoadSite(R"({"devices":[]})"));
    EXPECT_EQ(List{"error"}, Lookup("rec.site.test"));
    EXPECT_EQ(List{"127.0.0.1"}, Lookup("localhost"));
    // A missing file gives no answer even for "localhost", which shows that the lookup does not
    // fall back to the machine's resolver.
    OrbNetSim::SetHostsFile(kHosts + "no-such-file");
    EXPECT_EQ(List{"error"}, Lookup("localhost"));
}

// Resolvers print IPv6 addresses in full ("0000:...:0001"); the device and
// the IP server listening at "::1" must answer that spelling too.
TEST_F(OrbNetNames, EverySpellingOfAnAddressReachesTheSameDevice)
{
    const struct {
        const char* address;
        bool server;   // the IP server listens at ::1 only
    } cases[] = {{"::1", true}, {"0000:0000:0000:0000:0000:0000:0000:0001", true}, {"0:0::1", true},
                 {"127.0.0.1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ORBNET_DEVICEINFO_V30 info{};
        const int id = ORBNET_Login_V30(c.address, 8000, "admin", "pw", &info);
        ASSERT_GE(id, 0) << ORBNET_GetLastError();
        EXPECT_STREQ("LOOP-1", info.sSerialNumber);
        ORBNET_Logout_V30(id);

        char found[65] = {};
        uint32_t port = 0;
        const unsigned char* none = reinterpret_cast<const unsigned char*>("");
        const unsigned char* serial = reinterpret_cast<const unsigned char*>("LOOP-1");
        EXPECT_EQ(c.server, ORBNET_GetDVRIPByResolveSvr_EX(c.address, 7071, none, 0, serial, 6, found, &port) != 0);
    }
    std::string error;
    // "::1" and "0:0::1" differ as text but are one address, so the second device must be refused
    // as a duplicate.
    EXPECT_FALSE(OrbNetSim::LoadSite(R"({"devices":[
        {"serial":"A","typeCode":1,"address":"::1"},{"serial":"B","typeCode":1,"address":"0:0::1"}]})",
                                     &error));
    EXPECT_NE(std::string::npos, error.find("used twice")) << error;
}

TEST(OrbNetNamesErrors, NameTableErrorsAreReported)
{
    // Each expected text is only a part of the message. The last row gives two names that differ
    // in letter case alone and must count as the same name.
    struct Case {
        const char* json;
        const char* expect;
    } cases[] = {
        {R"({"names":{"cam.test":"camera"}})", "names.\"cam.test\": \"camera\" is not a numeric address"},
        {R"({"names":{"cam.test":[]}})", "must be an address or a list of 1 to 16 addresses"},
        {R"({"names":{"cam.test":5}})", "must be an address or a list"},
        {R"({"names":{"bad name":"192.0.2.1"}})", "names.\"bad name\": is not a host name"},
        {R"({"names":{"192.0.2.9":"192.0.2.1"}})", "is not a host name"},
        {R"({"names":{"A.test":"192.0.2.1","a.TEST":"192.0.2.2"}})", "name given twice"},
    };
    for (const auto& c : cases) {
        std::string error;
        // CheckSite is called with neither a loaded site nor ORBNET_Init, which is why this test
        // needs no fixture.
        EXPECT_FALSE(OrbNetSim::CheckSite(c.json, &error)) << c.json;
        EXPECT_NE(std::string::npos, error.find(c.expect)) << c.json << " -> " << error;
    }
}
