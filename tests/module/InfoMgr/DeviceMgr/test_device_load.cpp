// Start-up load of the device model: the rows read for every device at once
// build the same devices as each device reading its own rows, repairs
// included, with a number of statements that does not grow with the site.
#include "test_device_fixture.h"

#include <sqlite3.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/NVRDataProcess.h"
#include "module/Public/Error.h"

using namespace Corvane;

namespace {

CDeviceMgr& Devices()
{
    return *CSingleton<CDeviceMgr>::Instance();
}

CNVRMgr& NVRs()
{
    return *CSingleton<CNVRMgr>::Instance();
}

unsigned int AddDevice(const char* pszName, int iInput, int iInputIP, int iReal, int iRealIP, int iZero)
{
    tagDeviceData d;
    CopyToField(d.Name, pszName);
    CopyToField(d.Address, std::string("192.0.2.") + std::to_string(1 + std::string(pszName).size()));
    CopyToField(d.UserName, "admin");
    CopyToField(d.UserPwd, "pw");
    d.InputChanNum = iInput;
    d.InputIpChanNum = iInputIP;
    d.RealChanNum = iReal;
    d.RealIpChanNum = iRealIP;
    d.ZeroChanNum = iZero;
    CDeviceDataProcess::InsertInto(d);
    return d.LSH;
}

// The device key is not checked, which lets FillSite store a channel for a device that does not
// exist. The default key of -1 means the channel belongs to no NVR.
unsigned int AddChannel(unsigned int uiDevice, int iType, int iNo, unsigned int uiNVR = static_cast<unsigned int>(-1))
{
    tagChannelData c;
    std::snprintf(c.Name, sizeof c.Name, "ch-%u-%d-%d", uiDevice, iType, iNo);
    c.DeviceLSH = uiDevice;
    c.ChannelType = iType;
    c.ChannelNo = iNo;
    CopyToField(c.PicturePath, "/pic/" + std::to_string(iNo));
    c.NVRLSH = uiNVR;
    CChannelDataProcess::InsertInto(c);
    return c.LSH;
}

void AddPreset(unsigned int uiChannel, int iNo)
{
    tagPresetData p;
    std::snprintf(p.Name, sizeof p.Name, "p%d", iNo);
    p.ChannelLSH = uiChannel;
    p.PresetNo = iNo;
    CPresetDataProcess::InsertInto(p);
}

// Every case the load treats differently; the same keys in every fresh
// database. The key of the NVR.
unsigned int FillSite()
{
    // The NVR comes first because a channel of the device "real" below needs its key.
    tagNVRData nvr;
    CopyToField(nvr.Name, "nvr");
    CopyToField(nvr.Address, "192.0.2.90");
    CNVRDataProcess::InsertInto(nvr);

    // Kinds inserted out of order (the list is analog, IP, zero); presets
    // stored out of number order.
    const unsigned int a = AddDevice("mixed", 3, 2, 0, 0, 1);
    const unsigned int ip1 = AddChannel(a, 1, 33);
    AddChannel(a, 0, 1);
    AddChannel(a, 2, 1);
    const unsigned int an2 = AddChannel(a, 0, 2);
    AddChannel(a, 1, 34);
    AddChannel(a, 0, 3);
    AddPreset(an2, 5);
    AddPreset(an2, 1);
    AddPreset(an2, 3);
    AddPreset(ip1, 7);

    // Accepted through the device's reported counts; one channel on the NVR.
    const unsigned int b = AddDevice("real", 0, 0, 2, 0, 0);
    AddChannel(b, 0, 1, nvr.LSH);
    AddChannel(b, 0, 2);

    AddDevice("empty", 0, 0, 0, 0, 0);

    // More rows than its counts: repaired, with the presets of its channels.
    const unsigned int d = AddDevice("repaired", 1, 0, 0, 0, 0);
    // The operator count allows one channel and there are two rows. The preset on the first
    // channel shows whether the repair also reaches what depends on a channel.
    AddPreset(AddChannel(d, 0, 1), 2);
    AddChannel(d, 0, 2);

    // A channel of an NVR that is gone: loaded unlinked, its row corrected.
    const unsigned int e = AddDevice("lost-nvr", 1, 0, 0, 0, 0);
    AddChannel(e, 0, 1, 4242);

    // A row of an unknown kind is skipped and not counted.
    const unsigned int f = AddDevice("odd", 1, 0, 0, 0, 0);
    AddChannel(f, 0, 1);
    AddChannel(f, 7, 9);

    // Rows of no device.
    AddPreset(AddChannel(9999, 0, 1), 1);
    return nvr.LSH;
}

// Writes a device out as text, so that two loads can be compared with one string comparison. It
// puts the counts of the record beside the counts of the live list, which would reveal a load that
// changes one without the other.
std::string Describe(const CHandle<CDevice>& hDevice)
{
    std::ostringstream os;
    const tagDeviceData d = hDevice->GetDeviceData();
    os << "device " << d.LSH << " " << d.Name << " counts " << d.InputChanNum << "/" << d.InputIpChanNum << "/"
       << d.RealChanNum << "/" << d.RealIpChanNum << "/" << d.ZeroChanNum << " list " << hDevice->GetAnalogCount()
       << "+" << hDevice->GetIPCount() << "\n";
    std::vector<CHandle<CChannel>> vecChannels;
    hDevice->GetAllChannels(vecChannels);
    for (const CHandle<CChannel>& h : vecChannels) {
        const tagChannelData c = h->GetChannelData();
        // The cast makes the key for no NVR print as -1 and not as a large unsigned number. The
        // value after "linked" comes from the object the channel really points to, with 0 for
        // none.
        os << "  channel " << c.LSH << " " << c.Name << " dev " << c.DeviceLSH << " type " << c.ChannelType << " no "
           << c.ChannelNo << " pic " << c.PicturePath << " nvr " << static_cast<int>(c.NVRLSH) << " linked "
           << (h->GetNVR().IsEmpty() ? 0u : h->GetNVR()->GetLSH()) << " enabled " << h->IsEnabled() << " presets";
        // Preset numbers start at one and include the upper bound. Listing them by number makes
        // the output independent of the order in which they were stored.
        for (unsigned int n = 1; n <= CChannel::s_uPresetCount; ++n) {
            const std::string strName = h->GetPresetName(n);
            if (!strName.empty())
                os << " " << n << "=" << strName;
        }
        os << "\n";
    }
    return os.str();
}

// Dumps the rows after a load, which shows repairs that reached the objects but not the tables, or
// the other way round. Sorting by key keeps the two dumps comparable.
std::string Tables()
{
    std::ostringstream os;
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT LSH, InputChanNum, InputIpChanNum, RealChanNum, RealIpChanNum, ZeroChanNum "
                          "FROM TInfo_Device ORDER BY LSH;",
                          rs);
    // The five counts are printed without separators, so 3, 2, 0, 0, 1 appears as 32001.
    for (; !rs.m_bEOF; rs.Next())
        os << "row device " << rs.GetInt(0) << " " << rs.GetInt(1) << rs.GetInt(2) << rs.GetInt(3) << rs.GetInt(4)
           << rs.GetInt(5) << "\n";
    CBaseProcess::Execute("SELECT LSH, DeviceLSH, NVRLSH FROM TInfo_Channel ORDER BY LSH;", rs);
    for (; !rs.m_bEOF; rs.Next())
        os << "row channel " << rs.GetInt(0) << " " << rs.GetInt(1) << " " << rs.GetInt(2) << "\n";
    CBaseProcess::Execute("SELECT LSH, ChannelLSH FROM TInfo_Preset ORDER BY LSH;", rs);
    for (; !rs.m_bEOF; rs.Next())
        os << "row preset " << rs.GetInt(0) << " " << rs.GetInt(1) << "\n";
    return os.str();
}

// The site loaded in a fresh database, each device reading its own rows
// (bPerDevice) or through the manager's start-up; the objects and then the
// tables as the load left them.
std::string LoadSite(bool bPerDevice, unsigned int& uiNVR)
{
    // Declared first so that it outlives everything below, including the read of the tables in the
    // return statement.
    Test::TempDb db;
    uiNVR = FillSite();
    // The NVRs have to be there before any device is built, because loading a channel looks up its
    // NVR and resets the link when none is found.
    NVRs().InitNVRMgr();
    std::string strOut;
    if (bPerDevice) {
        std::vector<tagDeviceData> vecRows;
        CDeviceDataProcess::SelectAll(vecRows);
        for (const tagDeviceData& row : vecRows) {
            CHandle<CDevice> hDevice(new CDevice(row), true);
            strOut += Describe(hDevice);
            // The raw pointer is fetched first, since the handle no longer leads to the device
            // after LinkTo(nullptr). Unlinking before the delete keeps the handle from pointing at
            // freed memory.
            CDevice* pDevice = hDevice.CurrentLink();
            CRelinkableHandle<CDevice>(hDevice).LinkTo(nullptr, true);
            delete pDevice;
        }
    } else {
        Devices().InitDeviceMgr();
        std::vector<CHandle<CDevice>> vecDevices;
        Devices().GetAllDevices(vecDevices);
        for (const CHandle<CDevice>& hDevice : vecDevices)
            strOut += Describe(hDevice);
        Devices().UninitDeviceMgr();
    }
    NVRs().UninitNVRMgr();
    return strOut + Tables();
}

// Uses plain TEST because LoadSite opens its own database for each of the two runs; set-up and
// clean-up of the simulated library are therefore done here by hand.
TEST(DeviceLoad, RowsReadForAllDevicesBuildTheSameDevicesAsPerDeviceReads)
{
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(DeviceTest::kSite, &error)) << error;
    ASSERT_TRUE(ORBNET_Init());
    unsigned int uiNVR = 0;
    const std::string strPerDevice = LoadSite(true, uiNVR);
    const std::string strAtOnce = LoadSite(false, uiNVR);
    ORBNET_Cleanup();
    EXPECT_EQ(strPerDevice, strAtOnce);
    // The cases above are all in it.
    EXPECT_NE(std::string::npos, strAtOnce.find("presets 1=p1 3=p3 5=p5"));
    // The space at the end keeps a key such as 1 from matching the start of 12.
    EXPECT_NE(std::string::npos, strAtOnce.find("linked " + std::to_string(uiNVR) + " "));
    // Equal strings alone would also pass if both ways of loading missed the same case, so the
    // expected results are looked for one by one.
    EXPECT_NE(std::string::npos, strAtOnce.find("repaired counts 0/0/0/0/0 list 0+0"));
    EXPECT_NE(std::string::npos, strAtOnce.find("type 0 no 1 pic /pic/1 nvr -1 linked 0"));
    EXPECT_EQ(std::string::npos, strAtOnce.find("type 7"));
}

class DeviceLoadFixture : public DeviceTest::Fixture
{
};

// Takes every database failure, as the shell's error sink does.
class CTakingSink : public CErrorImpl
{
public:
    // Active only while the object exists, so the failure expected inside a block is taken there
    // and others outside it are not.
    CTakingSink() { CSingleton<CErrorImplMgr>::Instance()->AddErrorImpl(this); }
    ~CTakingSink() { CSingleton<CErrorImplMgr>::Instance()->DelErrorImpl(this); }
    bool Receive(const CError*) override { return true; }
};

// SQLite calls this for each statement that starts running, with the pointer given at
// registration, which leads to the caller's counter.
int CountStatements(unsigned int, void* pCount, void*, void*)
{
    ++*static_cast<int*>(pCount);
    return 0;
}

TEST_F(DeviceLoadFixture, StatementsDoNotGrowWithTheSite)
{
    sqlite3* pDB = CBaseProcess::GetSQLite3Conn()->m_pDB;
    std::vector<int> vecCounts;
    for (int iDevices : {1, 6}) {
        // Gives 1 / 2 + 1 = 1 device in the first round and 6 / 2 + 1 = 4 in the second. The rows
        // of the first round stay, so the loads see 1 and then 5 devices.
        for (int i = 0; i < iDevices / 2 + 1; ++i) {
            // The round number is part of the name, as in d0-0 and d1-3, so names do not repeat.
            // Each device gets three channel rows for its counts of 2 and 1, so no repair adds
            // statements to the tally.
            const unsigned int uiDevice = AddDevice(("d" + std::to_string(vecCounts.size()) + "-" +
                                                     std::to_string(i)).c_str(), 2, 1, 0, 0, 0);
            AddPreset(AddChannel(uiDevice, 0, 1), 1);
            AddChannel(uiDevice, 0, 2);
            AddChannel(uiDevice, 1, 33);
        }
        int iCount = 0;
        // Switched on after the inserts and off right after the load, so only the load is counted.
        // The callback holds a pointer to the local iCount and must be gone before the round ends.
        sqlite3_trace_v2(pDB, SQLITE_TRACE_STMT, &CountStatements, &iCount);
        Mgr().InitDeviceMgr();
        sqlite3_trace_v2(pDB, 0, nullptr, nullptr);
        vecCounts.push_back(iCount);
        EXPECT_EQ(static_cast<int>(vecCounts.size() == 1 ? 1 : 5), Mgr().GetDeviceNum());
        EXPECT_EQ("p1", Mgr().GetDevice(0)->GetChannel(0)->GetPresetName(1));
        // Unloads the devices so that the next round reads every row again.
        Mgr().UninitDeviceMgr();
    }
    EXPECT_EQ(vecCounts[0], vecCounts[1]);
}

TEST_F(DeviceLoadFixture, RefusedRepairLeavesTheRecordAsStored)
{
    const unsigned int uiDevice = AddDevice("repaired", 1, 0, 0, 0, 0);
    AddChannel(uiDevice, 0, 1);
    AddChannel(uiDevice, 0, 2);
    // Two rows against a count of one call for a repair, and the trigger refuses the update of the
    // device row that belongs to it.
    Corvane::Test::TempDb::Exec("CREATE TEMP TRIGGER NoDeviceUpdate BEFORE UPDATE ON TInfo_Device "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    {
        CTakingSink sink;
        Mgr().InitDeviceMgr();
    }
    Corvane::Test::TempDb::Exec("DROP TRIGGER temp.NoDeviceUpdate;");
    CHandle<CDevice> hDevice = Mgr().FindDevice(uiDevice);
    ASSERT_FALSE(hDevice.IsEmpty());
    // The device is still usable but shows no channels. Its count stays at 1 in memory and in the
    // table, and both channel rows remain, so the mismatch is still there for the next load to
    // find.
    EXPECT_TRUE(Channels(hDevice).empty());
    EXPECT_EQ(1, hDevice->GetDeviceData().InputChanNum);
    EXPECT_EQ(1, StoredDevice(uiDevice).InputChanNum);
    EXPECT_EQ(2u, Rows(uiDevice).size());

    // The next start repairs it.
    Mgr().UninitDeviceMgr();
    Mgr().InitDeviceMgr();
    hDevice = Mgr().FindDevice(uiDevice);
    ASSERT_FALSE(hDevice.IsEmpty());
    // With the trigger gone the same mismatch is now settled in full: the count is zero in both
    // places and the rows are deleted.
    EXPECT_EQ(0, hDevice->GetDeviceData().InputChanNum);
    EXPECT_EQ(0, StoredDevice(uiDevice).InputChanNum);
    EXPECT_TRUE(Rows(uiDevice).empty());
}

} // namespace
