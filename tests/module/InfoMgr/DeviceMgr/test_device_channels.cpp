/*
 * Checks that a device's live channel list, its channel rows and its stored counts stay in step
 * through login, logout, restart and failure. The tests add a device from the simulated site,
 * change the counts the site reports or the rows in the tables, then log in or restart the manager
 * and compare what View, Rows and StoredDevice return. A restart is UninitDeviceMgr followed by
 * InitDeviceMgr, and channel rows are edited between the two, so the next load is the first to
 * meet them. The helper classes register in their constructors and unregister in their
 * destructors, so scope decides how long a sink or an observer acts.
 */
#include "test_device_fixture.h"

#include <stdexcept>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/Public/Error.h"

using namespace Corvane;
using DeviceTest::CStateRecorder;

namespace {

// GoogleTest builds a new object for each test, and the base class holds the TempDb, so rows do
// not carry over from one test to the next.
class DeviceChannels : public DeviceTest::Fixture
{
};

// Plain copy of what the tests compare about a channel. It holds no handle, so a list taken before
// a logout or restart stays usable afterwards. EXPECT_EQ on whole vectors needs the equality
// operator.
struct ChannelView
{
    std::string name;
    int type;
    int number;
    bool enabled;
    bool operator==(const ChannelView& o) const
    {
        return name == o.name && type == o.type && number == o.number && enabled == o.enabled;
    }
};

// Lives in the same namespace as ChannelView so that GoogleTest finds it by argument lookup; a
// failed comparison then prints, say, Camera01/0/1/1 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const ChannelView& v)
{
    return os << v.name << "/" << v.type << "/" << v.number << "/" << v.enabled;
}

// Keeps the order of GetAllChannels, which the tests rely on when they index into the result. The
// enabled flag comes from the live object and the other three values from its data record.
std::vector<ChannelView> View(const CHandle<CDevice>& hDevice)
{
    std::vector<CHandle<CChannel>> vecChannels;
    hDevice->GetAllChannels(vecChannels);
    std::vector<ChannelView> vec;
    for (const CHandle<CChannel>& h : vecChannels) {
        const tagChannelData data = h->GetChannelData();
        vec.push_back({data.Name, data.ChannelType, data.ChannelNo, h->IsEnabled()});
    }
    return vec;
}

TEST_F(DeviceChannels, FirstLoginCreatesChannelsAlarmInputsAndRows)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_FALSE(hDevice.IsEmpty());
    EXPECT_TRUE(Channels(hDevice).empty());
    CStateRecorder<CDevice> rec(hDevice);
    // Cleared after the device is added, so the journal read further down starts with the calls of
    // this login.
    OrbNetSim::ClearJournal();

    ASSERT_TRUE(hDevice->Login());
    // The site gives REC-A four analog inputs, two IP channels and one zero channel, hence 4 + 2 +
    // 1 = 7 entries. IP numbers start at 33, and IPCamera02 is disabled because the site marks its
    // second IP device as offline.
    const std::vector<ChannelView> vecExpected = {
        {"Camera01", 0, 1, true},   {"Camera02", 0, 2, true},    {"Camera03", 0, 3, true},
        {"Camera04", 0, 4, true},   {"IPCamera01", 1, 33, true}, {"IPCamera02", 1, 34, false},
        {"ZeroCamera01", 2, 1, true}};
    EXPECT_EQ(vecExpected, View(hDevice));
    EXPECT_EQ(7u, Rows(hDevice->GetLSH()).size());
    // The order matters: observers hear of the new channels before they hear that the login is
    // complete.
    EXPECT_EQ(std::vector<int>({CObservableDevice::StateChannelsCreated, CObservableDevice::StateLoggedIn}),
              rec.m_vecStates);

    const tagDeviceData stored = StoredDevice(hDevice->GetLSH());
    EXPECT_STREQ("REC-A", stored.Identifier);
    EXPECT_EQ(4, stored.RealChanNum);
    EXPECT_EQ(2, stored.RealIpChanNum);
    EXPECT_EQ(1, stored.ZeroChanNum);
    EXPECT_EQ(5, hDevice->GetSupport());
    EXPECT_EQ("127.0.0.1", hDevice->GetLoginAddress());
    EXPECT_EQ(1u, hDevice->GetNetDiskInfo().size());

    std::vector<CHandle<CAlarmIn>> vecAlarmIns;
    hDevice->GetAlarmIns(vecAlarmIns);
    ASSERT_EQ(4u, vecAlarmIns.size());
    EXPECT_EQ("Door", vecAlarmIns[0]->GetName());
    EXPECT_EQ(std::vector<unsigned int>({1, 2}), vecAlarmIns[0]->GetChannelNos());
    // The site gives input number 1 no name, so the name is built from the device name and the
    // number counted from one: rec-a and 2.
    EXPECT_EQ("rec-a_A<-2", vecAlarmIns[1]->GetName());
    // IP inputs are numbered by table position, read by count of inputs before.
    EXPECT_EQ(32u, vecAlarmIns[2]->GetNumber());
    // The IP inputs sit at table positions 0 and 2, which gives the numbers 32 + 0 = 32 and 32 + 2
    // = 34. Their settings are read as channels 32 and 33, because the gap at position 1 is not
    // counted there.
    EXPECT_EQ(34u, vecAlarmIns[3]->GetNumber());
    EXPECT_EQ(CAlarmIn::IP, vecAlarmIns[3]->GetType());
    std::vector<int> vecIPReads;
    for (const OrbNetSim::JournalEntry& e : OrbNetSim::Journal()) {
        if (e.call == "ORBNET_GetDVRConfig" && e.command == ORBNET_GET_ALARMINCFG_V30 && e.channel >= 32)
            vecIPReads.push_back(e.channel);
    }
    EXPECT_EQ(std::vector<int>({32, 33}), vecIPReads);

    rec.m_vecStates.clear();
    hDevice->Logout();
    // The vector still holds the four handles from before, so the empty result also shows that
    // GetAlarmIns replaces the contents and does not append.
    hDevice->GetAlarmIns(vecAlarmIns);
    EXPECT_TRUE(vecAlarmIns.empty());
    for (const ChannelView& v : View(hDevice))
        EXPECT_FALSE(v.enabled) << v;
    EXPECT_EQ(7u, Channels(hDevice).size()); // channels outlive the login
}

TEST_F(DeviceChannels, OperatorCountsDecideTheChannelSet)
{
    CHandle<CDevice> hDevice = AddRecA();
    // Two analog and no IP channels set by the operator create two channels before there is any
    // session. The login then keeps to these counts although the device reports 4 and 2, and adds
    // just the zero channel.
    ASSERT_TRUE(hDevice->SetOfflineChannels(2, 0));
    EXPECT_EQ(2u, Channels(hDevice).size());
    EXPECT_TRUE(hDevice->HasInputChannels());
    ASSERT_TRUE(hDevice->Login());
    const std::vector<ChannelView> vecExpected = {
        {"Camera01", 0, 1, true}, {"Camera02", 0, 2, true}, {"ZeroCamera01", 2, 1, true}};
    EXPECT_EQ(vecExpected, View(hDevice));
    // The device is logged in at this point; the call is refused and the reason is left in the
    // last error code.
    EXPECT_FALSE(hDevice->SetOfflineChannels(4, 2));
    EXPECT_EQ(Own(0x10101), hDevice->GetLastErrorCode());
}

TEST_F(DeviceChannels, NoAnalogOrIPChannelsMeansNoZeroChannelEither)
{
    // The counts are analog, IP, zero. The device does report a zero channel, and the record
    // stores that count as 1, but no channel is created for it when there is nothing else in the
    // list.
    ASSERT_TRUE(OrbNetSim::SetChannelCounts("HYB-1", 0, 0, 1));
    CHandle<CDevice> hDevice = AddHybrid();
    ASSERT_TRUE(hDevice->Login());
    EXPECT_TRUE(Channels(hDevice).empty());
    EXPECT_EQ(1, StoredDevice(hDevice->GetLSH()).ZeroChanNum);
}

TEST_F(DeviceChannels, CountChangesReRangeTheList)
{
    CHandle<CDevice> hDevice = AddHybrid();
    ASSERT_TRUE(hDevice->Login());
    // These handles are kept across the next login to show that the channels are reused and not
    // created anew.
    std::vector<CHandle<CChannel>> vecFirst = Channels(hDevice);
    ASSERT_EQ(8u, vecFirst.size());
    hDevice->Logout();

    // Two analog inputs switched to IP: the last two analog channels head the IP range.
    ASSERT_TRUE(OrbNetSim::SetChannelCounts("HYB-1", 6, 2, 0));
    ASSERT_TRUE(hDevice->Login());
    std::vector<CHandle<CChannel>> vecNow = Channels(hDevice);
    ASSERT_EQ(8u, vecNow.size());
    // 6 + 2 is still 8, so no channel is added or removed. Index 6, once the seventh analog
    // channel, is now the first IP channel and still the same object.
    EXPECT_TRUE(vecNow[6] == vecFirst[6]);
    EXPECT_EQ(6u, hDevice->GetAnalogCount());
    EXPECT_EQ(2u, hDevice->GetIPCount());
    tagChannelData row;
    // The row has to follow the change of kind, or a restart would load the channel as analog. The
    // name is kept, so Camera08 is now an IP channel.
    ASSERT_TRUE(CChannelDataProcess::SelectByLSH(row, vecFirst[7]->GetLSH()));
    EXPECT_EQ(1, row.ChannelType);
    EXPECT_STREQ("Camera08", row.Name);
    hDevice->Logout();

    // IP range grows: new channels come right after the existing IP ones.
    ASSERT_TRUE(OrbNetSim::SetChannelCounts("HYB-1", 6, 4, 1));
    ASSERT_TRUE(hDevice->Login());
    std::vector<ChannelView> vecView = View(hDevice);
    // 6 + 4 + 1 = 11. Indices 6 and 7 are the old IP channels, 8 and 9 the new ones and 10 the
    // zero channel. The third IP channel gets the number 33 + 2 = 35.
    ASSERT_EQ(11u, vecView.size());
    EXPECT_EQ("IPCamera03", vecView[8].name);
    EXPECT_EQ(35, vecView[8].number);
    EXPECT_EQ("ZeroCamera01", vecView[10].name);
    hDevice->Logout();

    // IP range shrinks: the surplus goes with its rows and its handles.
    std::vector<CHandle<CChannel>> vecBefore = Channels(hDevice);
    CStateRecorder<CChannel> recRemoved(vecBefore[9]);
    CStateRecorder<CDevice> recDevice(hDevice);
    ASSERT_TRUE(OrbNetSim::SetChannelCounts("HYB-1", 6, 1, 1));
    ASSERT_TRUE(hDevice->Login());
    // 6 + 1 + 1 = 8, so three IP channels go, those at indices 7 to 9. Index 6 stays as the one
    // remaining IP channel. The old handles to removed channels turn empty, so a holder can test
    // for removal with IsEmpty.
    EXPECT_EQ(8u, Channels(hDevice).size());
    EXPECT_TRUE(vecBefore[9].IsEmpty());
    EXPECT_TRUE(vecBefore[7].IsEmpty());
    EXPECT_FALSE(vecBefore[6].IsEmpty());
    EXPECT_FALSE(CChannelDataProcess::SelectByLSH(row, vecBefore[9].IsEmpty() ? 0 : vecBefore[9]->GetLSH()));
    // The first notification comes while the channel can still be reached through its handle; at
    // the second the handle is already empty, which the recorder notes as -1.
    EXPECT_EQ(std::vector<int>({CObservableChannel::StatePreDelete, -1}), recRemoved.m_vecStates);
    EXPECT_EQ(8u, Rows(hDevice->GetLSH()).size());
    EXPECT_EQ(CObservableDevice::StateChannelsDeleted, recDevice.m_vecStates.front());

    // A restart rebuilds the same order from the table.
    const std::vector<ChannelView> vecLive = View(hDevice);
    Mgr().UninitDeviceMgr();
    Mgr().InitDeviceMgr();
    CHandle<CDevice> hLoaded = Mgr().GetDevice(0);
    ASSERT_FALSE(hLoaded.IsEmpty());
    std::vector<ChannelView> vecLoaded = View(hLoaded);
    ASSERT_EQ(vecLive.size(), vecLoaded.size());
    // The enabled flag is left out because the live view was taken during a session, while the
    // loaded device has not logged in yet.
    for (size_t i = 0; i < vecLive.size(); ++i) {
        EXPECT_EQ(vecLive[i].name, vecLoaded[i].name);
        EXPECT_EQ(vecLive[i].type, vecLoaded[i].type);
    }
}

TEST_F(DeviceChannels, RowsThatDisagreeWithTheCountsAreRepairedWithTheirDependents)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    // The keys are copied out while the manager is running, since the rows are looked up by key
    // after the restart.
    const unsigned int uiLSH = hDevice->GetLSH();
    CHandle<CChannel> hFirst = hDevice->GetChannel(0);
    ASSERT_TRUE(hFirst->SetPresetName("door", 1));
    const unsigned int uiChannelLSH = hFirst->GetLSH();
    Mgr().UninitDeviceMgr();

    // A camera of the channel in a group, and a channel row too many.
    Corvane::Test::TempDb::Exec("INSERT INTO TInfo_Group(Name, GroupIndex) VALUES('g', 'g1');");
    Corvane::Test::TempDb::Exec("INSERT INTO TInfo_Stream(Name, GroupLSH, ChannelLSH, StreamType, Protocol, SMSLSH, "
                       "StreamIndex, IsInAlarm, Sequence) SELECT 'cam', MAX(LSH), " +
                       std::to_string(uiChannelLSH) + ", 0, 0, -1, 's1', 0, 0 FROM TInfo_Group;");
    tagChannelData extra;
    CopyToField(extra.Name, "stray");
    extra.DeviceLSH = uiLSH;
    extra.ChannelNo = 9;
    // The stored counts add up to 4 + 2 + 1 = 7, but the table now holds eight rows for this
    // device.
    CChannelDataProcess::InsertInto(extra);

    Mgr().InitDeviceMgr();
    CHandle<CDevice> hLoaded = Mgr().FindDevice(uiLSH);
    ASSERT_FALSE(hLoaded.IsEmpty());
    // The load does not guess which row is the surplus one: it drops all eight, together with the
    // preset and the camera that depend on them, and sets the counts to zero.
    EXPECT_TRUE(Channels(hLoaded).empty());
    EXPECT_TRUE(Rows(uiLSH).empty());
    std::vector<tagPresetData> vecPresets;
    CPresetDataProcess::SeletByChannelLSH(vecPresets, uiChannelLSH);
    EXPECT_TRUE(vecPresets.empty());
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT COUNT(*) FROM TInfo_Stream;", rs);
    EXPECT_EQ(0, rs.GetInt(0));
    rs.Detach();
    const tagDeviceData stored = StoredDevice(uiLSH);
    EXPECT_EQ(0, stored.RealChanNum + stored.RealIpChanNum + stored.ZeroChanNum);

    // The next login builds the channels from scratch.
    ASSERT_TRUE(hLoaded->Login());
    EXPECT_EQ(7u, Channels(hLoaded).size());
}

TEST_F(DeviceChannels, ChannelOfAVanishedNVRIsLoadedUnlinkedAndItsRowCorrected)
{
    CHandle<CDevice> hDevice = AddRecA();
    ASSERT_TRUE(hDevice->Login());
    const unsigned int uiLSH = hDevice->GetLSH();
    const unsigned int uiChannelLSH = hDevice->GetChannel(1)->GetLSH();
    Mgr().UninitDeviceMgr();
    // This database holds no NVR, so key 77 leads nowhere. The number of rows is untouched, so the
    // load keeps all seven channels and only resets the link to -1, the value for no NVR.
    Corvane::Test::TempDb::Exec("UPDATE TInfo_Channel SET NVRLSH = 77 WHERE LSH = " + std::to_string(uiChannelLSH) + ";");

    Mgr().InitDeviceMgr();
    CHandle<CDevice> hLoaded = Mgr().FindDevice(uiLSH);
    ASSERT_FALSE(hLoaded.IsEmpty());
    ASSERT_EQ(7u, Channels(hLoaded).size());
    EXPECT_EQ(static_cast<unsigned int>(-1), hLoaded->GetChannel(1)->GetChannelData().NVRLSH);
    EXPECT_TRUE(hLoaded->GetChannel(1)->GetNVR().IsEmpty());
    // The row no longer names the NVR, so the next start has nothing to report.
    tagChannelData row;
    ASSERT_TRUE(CChannelDataProcess::SelectByLSH(row, uiChannelLSH));
    EXPECT_EQ(static_cast<unsigned int>(-1), row.NVRLSH);
}

// A camera of the device's first channel in a group, as rows.
void AddCameraOf(unsigned int uiChannelLSH)
{
    Corvane::Test::TempDb::Exec("INSERT INTO TInfo_Group(Name, GroupIndex) VALUES('g', 'g1');");
    // MAX without GROUP BY makes the SELECT return exactly one row, so one camera is added however
    // many groups there are, and it lands in the group with the highest LSH.
    Corvane::Test::TempDb::Exec("INSERT INTO TInfo_Stream(Name, GroupLSH, ChannelLSH, StreamType, Protocol, SMSLSH, "
                                "StreamIndex, IsInAlarm, Sequence) SELECT 'cam', MAX(LSH), " +
                                std::to_string(uiChannelLSH) + ", 0, 0, -1, 's1', 0, 0 FROM TInfo_Group;");
}

int Cameras()
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT COUNT(*) FROM TInfo_Stream;", rs);
    const int n = rs.GetInt(0);
    rs.Detach();
    return n;
}

// Takes every database failure, as the shell's error sink does.
class CTakingSink : public CErrorImpl
{
public:
    // Registered for the lifetime of the object only, so a test limits the sink to the calls
    // inside one block.
    CTakingSink() { CSingleton<CErrorImplMgr>::Instance()->AddErrorImpl(this); }
    ~CTakingSink() { CSingleton<CErrorImplMgr>::Instance()->DelErrorImpl(this); }
    // Returning true marks the failure as taken. Login then returns false and sets the last error
    // code; with no sink the same failure reaches the caller as a CError.
    bool Receive(const CError*) override { return true; }
};

// A login whose channel rows cannot all be stored changes nothing, closes its
// session and reports the failure; after a restart the device keeps its
// channels and cameras, and a later login completes the change.
TEST_F(DeviceChannels, LoginThatCannotStoreItsChannelsChangesNothing)
{
    for (const bool bSink : {false, true}) {
        SCOPED_TRACE(bSink ? "failure taken by a sink" : "failure thrown");
        CHandle<CDevice> hDevice = AddHybrid();
        ASSERT_TRUE(hDevice->Login());
        hDevice->Logout();
        const unsigned int uiLSH = hDevice->GetLSH();
        AddCameraOf(hDevice->GetChannel(0)->GetLSH());
        ASSERT_TRUE(OrbNetSim::SetChannelCounts("HYB-1", 8, 2, 1));
        // Only the zero channel's row is refused, so the two new IP rows could be stored by
        // themselves. ABORT undoes just the failing statement in SQLite, so the login itself has
        // to take back whatever it had already written.
        Corvane::Test::TempDb::Exec("CREATE TEMP TRIGGER NoZero BEFORE INSERT ON TInfo_Channel "
                                    "WHEN NEW.ChannelType = 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        {
            CStateRecorder<CDevice> rec(hDevice);
            if (bSink) {
                CTakingSink sink;
                EXPECT_FALSE(hDevice->Login());
                EXPECT_EQ(Own(0x10103), hDevice->GetLastErrorCode());
            } else {
                EXPECT_THROW(hDevice->Login(), CError);
            }
            // Stops the test here if nothing was recorded, since back() on an empty vector is
            // undefined.
            ASSERT_FALSE(rec.m_vecStates.empty());
            EXPECT_EQ(CObservableDevice::StateLoginFailed, rec.m_vecStates.back());
        }
        Corvane::Test::TempDb::Exec("DROP TRIGGER temp.NoZero;");
        EXPECT_FALSE(hDevice->IsLogin());
        EXPECT_EQ(0, OrbNetSim::LiveLoginCount("HYB-1"));
        // Memory and table must both still show the eight analog channels and an IP count of zero,
        // as before the attempt.
        EXPECT_EQ(8u, Channels(hDevice).size());
        EXPECT_EQ(0, hDevice->GetDeviceData().RealIpChanNum);
        EXPECT_EQ(8u, Rows(uiLSH).size());
        EXPECT_EQ(0, StoredDevice(uiLSH).RealIpChanNum);

        Mgr().UninitDeviceMgr();
        Mgr().InitDeviceMgr();
        CHandle<CDevice> hLoaded = Mgr().FindDevice(uiLSH);
        ASSERT_FALSE(hLoaded.IsEmpty());
        // Had the IP rows stayed behind while the counts remained at 8, this load would have found
        // ten rows for eight channels and removed them all, the camera included.
        EXPECT_EQ(8u, Channels(hLoaded).size());
        EXPECT_EQ(1, Cameras());
        ASSERT_TRUE(hLoaded->Login());
        // 8 + 2 + 1 = 11. The camera belongs to the first channel, so its survival shows that the
        // existing channels were extended and not rebuilt.
        EXPECT_EQ(11u, Channels(hLoaded).size());
        EXPECT_EQ(1, Cameras());

        // Puts the database and the site back to the start, because the second round adds the same
        // recorder again and expects 8 channels and one camera.
        Mgr().DeleteAll();
        Corvane::Test::TempDb::Exec("DELETE FROM TInfo_Group;");
        ASSERT_TRUE(OrbNetSim::SetChannelCounts("HYB-1", 8, 0, 0));
    }
}

// Fails once when the device announces new channels.
class CThrowOnChannelsCreated : public CObserver
{
public:
    explicit CThrowOnChannelsCreated(const CHandle<CDevice>& h) : m_h(h) { RegisterWith(m_h.GetLink()); }
    ~CThrowOnChannelsCreated() override { UnregisterWith(m_h.GetLink()); }
    void Update() override
    {
        // The handle is tested before it is used because an update also arrives when the device
        // has been removed. The flag is set before the throw, so a later announcement passes
        // without an exception.
        if (!m_bThrown && !m_h.IsEmpty() && m_h->GetState() == CObservableDevice::StateChannelsCreated) {
            m_bThrown = true;
            throw std::runtime_error("observer failed");
        }
    }

private:
    CHandle<CDevice> m_h;
    bool m_bThrown = false;
};

TEST_F(DeviceChannels, ObserverFailingOnNewChannelsKeepsThemStoredAndLeavesNoSession)
{
    CHandle<CDevice> hDevice = AddRecA();
    const unsigned int uiLSH = hDevice->GetLSH();
    {
        CThrowOnChannelsCreated thrower(hDevice);
        CStateRecorder<CDevice> rec(hDevice);
        // The observer throws a std::runtime_error, but the caller of Login sees a CError. The
        // recorder, on the same device, must still hear of the failed login.
        EXPECT_THROW(hDevice->Login(), CError);
        EXPECT_EQ(CObservableDevice::StateLoginFailed, rec.m_vecStates.back());
    }
    EXPECT_FALSE(hDevice->IsLogin());
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("REC-A"));
    // The stored counts match the stored channels, in memory as in the table.
    EXPECT_EQ(7u, Channels(hDevice).size());
    EXPECT_EQ(7u, Rows(uiLSH).size());
    EXPECT_EQ(2, StoredDevice(uiLSH).RealIpChanNum);
    EXPECT_EQ(1, StoredDevice(uiLSH).ZeroChanNum);

    ASSERT_TRUE(hDevice->Login());
    // Exactly one session, so the failed attempt left none behind. The stop of the manager below
    // then closes this one without an explicit logout.
    EXPECT_EQ(1, OrbNetSim::LiveLoginCount("REC-A"));
    AddCameraOf(hDevice->GetChannel(0)->GetLSH());

    Mgr().UninitDeviceMgr();
    EXPECT_EQ(0, OrbNetSim::LiveLoginCount("REC-A"));
    Mgr().InitDeviceMgr();
    CHandle<CDevice> hLoaded = Mgr().FindDevice(uiLSH);
    ASSERT_FALSE(hLoaded.IsEmpty());
    EXPECT_EQ(7u, Channels(hLoaded).size());
    EXPECT_EQ(1, Cameras());
}

TEST_F(DeviceChannels, LookupsFindOnlyOwnChannels)
{
    CHandle<CDevice> hA = AddRecA();
    CHandle<CDevice> hB = AddHybrid();
    ASSERT_TRUE(hA->Login());
    ASSERT_TRUE(hB->Login());
    // Index 4 is the first IP channel, right after the four analog ones, and carries the number
    // 33.
    CHandle<CChannel> hIP = hA->GetChannel(4);
    EXPECT_TRUE(hA->FindChannel(hIP->GetLSH()) == hIP);
    EXPECT_TRUE(hA->GetChannelByChanNo(33) == hIP);
    EXPECT_EQ(4u, hA->FindChannelIndex(hIP));
    EXPECT_EQ(CDevice::s_uNPOS, hB->FindChannelIndex(hIP));
    EXPECT_TRUE(hA->GetChannel(99).IsEmpty());
    std::vector<CHandle<CChannel>> vecEnabled;
    hA->GetEnableChannels(vecEnabled);
    // Six of the seven channels, since IPCamera02 is offline.
    EXPECT_EQ(6u, vecEnabled.size());
    // The vector goes in with an entry on purpose: REC-A has no alarm outputs in the site, and the
    // stale value must not survive the call.
    std::vector<unsigned int> vecOuts = {1};
    hA->GetAlarmOuts(vecOuts);
    EXPECT_TRUE(vecOuts.empty());

    CHandle<CDevice> hFound;
    CHandle<CChannel> hChannel;
    EXPECT_TRUE(Mgr().FindDeviceAndChannel(hFound, hChannel, hIP->GetLSH()));
    EXPECT_TRUE(hFound == hA);
    EXPECT_TRUE(hChannel == hIP);
    EXPECT_TRUE(Mgr().FindDevice(hIP) == hA);
    // hFound still refers to the first device here, so the check below shows that a failed search
    // empties it and leaves no old result.
    EXPECT_FALSE(Mgr().FindDeviceAndChannel(hFound, hChannel, 99999));
    EXPECT_TRUE(hFound.IsEmpty());
}

} // namespace
