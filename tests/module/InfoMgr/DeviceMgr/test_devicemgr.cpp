/*
 * Exercises the device manager against the simulated device library and the database: creation,
 * lookup, deletion, reload and the calls that act on all devices. Each test builds its devices
 * through the manager, then compares three views of the result: the handles, the manager's last
 * error code, and the stored rows or live logins. The error code stays set between calls, so a
 * test has to read it right after the call it checks, or clear it first.
 */
#include "test_device_fixture.h"

using namespace Corvane;
using DeviceTest::CStateRecorder;

namespace {

class DeviceMgrTest : public DeviceTest::Fixture
{
};

TEST_F(DeviceMgrTest, CreationRefusesMissingFieldsAndDuplicates)
{
    // Names are cut to 64 characters, so "-first" is lost and the stored name is 64 times 'n'. The
    // later "-second" name is cut to the same text and collides with it.
    const std::string strLong64(64, 'n');
    ASSERT_FALSE(Mgr().CreateDeviceByIP(strLong64 + "-first", "10.0.0.1", 8000, "admin", "", "").IsEmpty());
    struct Case
    {
        const char* what;
        std::function<CHandle<CDevice>()> create;
        uint64_t ullError;
    };
    // Missing or unusable fields give 0x10104. A duplicate gives 0x10105 when created by IP, but
    // 0x10106 for the IP server and cloud variants. The lambdas run in the loop below, not while
    // the table is built.
    const Case aCases[] = {
        {"no name", [] { return Mgr().CreateDeviceByIP("", "10.0.0.2", 8000, "admin", "", ""); }, Own(0x10104)},
        {"no address", [] { return Mgr().CreateDeviceByCommonDomain("x", "", 8000, "admin", "", ""); },
         Own(0x10104)},
        {"no user", [] { return Mgr().CreateDeviceByIP("x", "10.0.0.2", 8000, "", "", ""); }, Own(0x10104)},
        {"same 64-character name",
         [&] { return Mgr().CreateDeviceByIP(strLong64 + "-second", "10.0.0.2", 8000, "admin", "", ""); },
         Own(0x10105)},
        {"same address and port", [] { return Mgr().CreateDeviceByIP("y", "10.0.0.1", 8000, "admin", "", ""); },
         Own(0x10105)},
        {"IP server, login type 1",
         [] { return Mgr().CreateDeviceByPrivateDomain("z", "admin", "", "192.0.2.100", 7071, "id", 1, ""); },
         Own(0x10104)},
        {"IP server, no identifier",
         [] { return Mgr().CreateDeviceByPrivateDomain("z", "admin", "", "192.0.2.100", 7071, "", 2, ""); },
         Own(0x10104)},
        {"IP server, same name",
         [&] { return Mgr().CreateDeviceByPrivateDomain(strLong64, "admin", "", "192.0.2.100", 7071, "id", 2, ""); },
         Own(0x10106)},
        {"cloud, no serial", [] { return Mgr().CreateDeviceByVX("z", "", 0, "admin", "", ""); }, Own(0x10104)},
        {"cloud, same name", [&] { return Mgr().CreateDeviceByVX(strLong64, "", 0, "admin", "", "SN"); },
         Own(0x10106)},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.create().IsEmpty());
        EXPECT_EQ(c.ullError, Mgr().GetLastErrorCode());
    }
    // None of the refused calls may leave a device behind; the one counted is "-first". The same
    // address with port 8001 is then accepted, since address and port count together.
    EXPECT_EQ(1, Mgr().GetDeviceNum());
    EXPECT_FALSE(Mgr().CreateDeviceByIP("other-port", "10.0.0.1", 8001, "admin", "", "").IsEmpty());
    EXPECT_FALSE(Mgr().CreateDeviceByPrivateDomain("srv", "admin", "", "192.0.2.100", 7071, "id", 3, "").IsEmpty());
    // IsNameExist still reports this name as taken although it differs after character 64, which
    // matches the rule for creation.
    EXPECT_TRUE(Mgr().IsNameExist(strLong64 + "-other"));
    EXPECT_TRUE(Mgr().FindDevice(strLong64 + "-other").IsEmpty()); // whole-name lookup
    EXPECT_FALSE(Mgr().FindDevice(strLong64).IsEmpty()); // the stored name keeps 64 characters
    EXPECT_FALSE(Mgr().FindDevice("10.0.0.1", 8001).IsEmpty());
    EXPECT_TRUE(Mgr().FindDevice("", 8000).IsEmpty());
}

TEST_F(DeviceMgrTest, DeleteEmptiesHandlesShiftsIndexesAndDropsTheRows)
{
    CHandle<CDevice> hA = AddRecA();
    CHandle<CDevice> hB = AddHybrid();
    CHandle<CDevice> hC = Mgr().CreateDeviceByIP("cam", "192.0.2.40", 8000, "admin", "pw-c", "");
    ASSERT_TRUE(hA->Login());
    const unsigned int uiLSH = hA->GetLSH();
    CHandle<CChannel> hChannel = hA->GetChannel(0);
    // Registered before the removal so that it sees the final notification, state -1.
    CStateRecorder<CDevice> rec(hA);

    Mgr().Delete(hA);
    EXPECT_TRUE(hA.IsEmpty());
    EXPECT_TRUE(hChannel.IsEmpty());
    EXPECT_THROW(hA->Login(), CHandleException);
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("REC-A"));
    EXPECT_EQ(-1, rec.m_vecStates.back());
    // With the first of three devices gone, hB moves from index 1 to 0 and hC from 2 to 1. Index 2
    // is now past the end and sets 0x10108.
    EXPECT_EQ(0, Mgr().FindDeviceIndex(hB));
    EXPECT_TRUE(Mgr().GetDevice(1) == hC);
    EXPECT_TRUE(Mgr().GetDevice(2).IsEmpty());
    EXPECT_EQ(Own(0x10108), Mgr().GetLastErrorCode());
    tagDeviceData data;
    EXPECT_FALSE(CDeviceDataProcess::SelectByLSH(data, uiLSH));
    EXPECT_TRUE(Rows(uiLSH).empty());

    // GetDevice(2) has already left 0x10108 behind; without the reset the next check would pass
    // even if Delete(7u) set nothing.
    Mgr().SetLastErrorCode(0);
    Mgr().Delete(7u);
    EXPECT_EQ(Own(0x10108), Mgr().GetLastErrorCode());
    Mgr().DeleteAll();
    EXPECT_EQ(0, Mgr().GetDeviceNum());
    std::vector<tagDeviceData> vecRows;
    CDeviceDataProcess::SelectAll(vecRows);
    EXPECT_TRUE(vecRows.empty());
}

TEST_F(DeviceMgrTest, LoadAndLookups)
{
    CHandle<CDevice> hA = AddRecA();
    ASSERT_TRUE(hA->Login());
    CHandle<CDevice> hV = Mgr().CreateDeviceByVX("cloud", "", 0, "admin", "pw", "VX-1");
    const int lUserID = hA->GetUserID();
    EXPECT_TRUE(Mgr().FindDeviceByUserID(lUserID) == hA);
    EXPECT_TRUE(Mgr().FindDeviceBySN("REC-A") == hA);
    EXPECT_TRUE(Mgr().FindDeviceByVXSN("VX-1") == hV);
    EXPECT_TRUE(Mgr().FindDevice(hA->GetLSH()) == hA);

    Mgr().UninitDeviceMgr();
    EXPECT_TRUE(hA.IsEmpty());
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("REC-A")); // dropped devices log out
    Mgr().InitDeviceMgr();
    std::vector<CHandle<CDevice>> vecAll;
    Mgr().GetAllDevices(vecAll);
    ASSERT_EQ(2u, vecAll.size());
    EXPECT_EQ("rec-a", vecAll[0]->GetName());
    // The seven channels come from the stored rows, since the reloaded device has not logged in.
    EXPECT_EQ(7u, Channels(vecAll[0]).size());
    EXPECT_FALSE(vecAll[0]->IsLogin());
}

TEST_F(DeviceMgrTest, LoginAllReportsAnyFailureAndCheckTimeAllSplitsResults)
{
    std::vector<tagDeviceData> vecSucc, vecFail;
    // With no devices, both calls succeed and leave the two lists empty.
    EXPECT_TRUE(Mgr().LoginAll());
    EXPECT_TRUE(Mgr().CheckTimeAll(vecSucc, vecFail));
    EXPECT_TRUE(vecSucc.empty() && vecFail.empty());

    // The failing device is created first, so hGood being logged in afterwards shows that LoginAll
    // goes on after a failure.
    CHandle<CDevice> hBad = Mgr().CreateDeviceByIP("bad", "127.0.0.1", 8000, "admin", "wrong", "");
    CHandle<CDevice> hGood = AddHybrid();
    EXPECT_FALSE(Mgr().LoginAll()); // only the first of two failed
    // The manager reports its own summary code, while the cause, the wrong password, stays on the
    // device.
    EXPECT_EQ(Own(0x10103), Mgr().GetLastErrorCode());
    EXPECT_EQ(Lib(ORBNET_PASSWORD_ERROR), hBad->GetLastErrorCode());
    EXPECT_TRUE(hGood->IsLogin());

    // One failure makes the result false, yet both lists are filled: the logged-in device in the
    // first, the other in the second.
    EXPECT_FALSE(Mgr().CheckTimeAll(vecSucc, vecFail));
    ASSERT_EQ(1u, vecSucc.size());
    ASSERT_EQ(1u, vecFail.size());
    EXPECT_STREQ("hybrid", vecSucc[0].Name);
    EXPECT_STREQ("bad", vecFail[0].Name);
    Mgr().LogoutAll();
    EXPECT_FALSE(hGood->IsLogin());
}

} // namespace
