// Which reported device types log in as encoding devices: decoders, alarm
// hosts, matrices and PC-based NVRs are refused and logged out again.
#include "test_device_fixture.h"

using namespace Corvane;

namespace {

// The test opens these devices by address and counts their logins by serial, so both must match
// its case table.
const char* kTypesSite = R"({
  "devices": [
    { "serial": "T-DEC", "typeCode": 130, "address": "192.0.2.81", "user": "admin", "password": "pw" },
    { "serial": "T-ALARM", "typeCode": 121, "address": "192.0.2.82", "user": "admin", "password": "pw" },
    { "serial": "T-MATRIX", "typeCode": 100, "address": "192.0.2.83", "user": "admin", "password": "pw" },
    { "serial": "T-MXENC", "typeCode": 101, "address": "192.0.2.84", "user": "admin", "password": "pw", "analog": 1 },
    { "serial": "T-PCNVR", "kind": "nvr", "typeCode": 203, "address": "192.0.2.85", "user": "admin", "password": "pw" },
    { "serial": "T-REC", "typeCode": 2201, "address": "192.0.2.86", "user": "admin", "password": "pw", "analog": 1 }
  ]
})";

// The site is loaded after the base SetUp. A failed load ends SetUp with the parser's message, so
// the test body does not run.
class DeviceTypesLogin : public DeviceTest::Fixture
{
protected:
    void SetUp() override
    {
        DeviceTest::Fixture::SetUp();
        std::string strError;
        ASSERT_TRUE(OrbNetSim::LoadSite(kTypesSite, &strError)) << strError;
    }
};

} // namespace

TEST_F(DeviceTypesLogin, OnlyEncodingDevicesStayLoggedIn)
{
    struct Case {
        const char* pszSerial;
        const char* pszAddress;
        bool bEncoder;
    } cases[] = {
        {"T-DEC", "192.0.2.81", false},  {"T-ALARM", "192.0.2.82", false}, {"T-MATRIX", "192.0.2.83", false},
        {"T-MXENC", "192.0.2.84", true}, {"T-PCNVR", "192.0.2.85", false}, {"T-REC", "192.0.2.86", true},
    };
    for (const Case& c : cases) {
        CHandle<CDevice> hDevice = Mgr().CreateDeviceByIP(c.pszSerial, c.pszAddress, 8000, "admin", "pw", "");
        ASSERT_FALSE(hDevice.IsEmpty()) << c.pszSerial;
        EXPECT_EQ(c.bEncoder, hDevice->Login()) << c.pszSerial;
        // Login returning false is not enough: a refused device must also leave a count of 0,
        // which shows that no login stays open on it. An accepted one holds exactly 1.
        EXPECT_EQ(c.bEncoder ? 1 : 0, OrbNetSim::LiveLoginCount(c.pszSerial)) << c.pszSerial;
        // The error is compared for refused devices alone, and it tells a refusal by type from a
        // failed connection or a bad password.
        if (!c.bEncoder) {
            EXPECT_EQ(Own(CDevice::ERR_DEVICE_NOT_ENCODER), hDevice->GetLastErrorCode()) << c.pszSerial;
        }
        // Ends the login of an accepted device before the next case; a refused one has none left.
        hDevice->Logout();
    }
}
