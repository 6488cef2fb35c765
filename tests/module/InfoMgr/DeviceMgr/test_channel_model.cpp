/*
 * Drives channels that belong to a logged-in simulated device and checks what observers are told,
 * what the object returns and what the database holds. Each test starts with the first channel of
 * a fresh device; recorders are attached after the login, so they see only what the test itself
 * causes. Stored rows are read back separately to show that memory and database agree. Where
 * loading matters, the device manager is shut down and started again, after which channels have to
 * be fetched anew.
 */
#include "test_device_fixture.h"

using namespace Corvane;
using DeviceTest::CStateRecorder;

namespace {

class ChannelModel : public DeviceTest::Fixture
{
protected:
    // The base fixture has to be ready before the device is added. If the login fails, the
    // assertion leaves SetUp early and the test body is not run, so no test works with an unset
    // m_hChannel.
    void SetUp() override
    {
        DeviceTest::Fixture::SetUp();
        m_hDevice = AddRecA();
        ASSERT_TRUE(m_hDevice->Login());
        m_hChannel = m_hDevice->GetChannel(0);
    }
    CNVRMgr& NVRs() { return *CSingleton<CNVRMgr>::Instance(); }
    // Reads the link from the database row, not from the channel object, so that a change made
    // only in memory is noticed.
    unsigned int StoredNVR(const CHandle<CChannel>& h)
    {
        tagChannelData row;
        CChannelDataProcess::SelectByLSH(row, h->GetLSH());
        return row.NVRLSH;
    }

    CHandle<CDevice> m_hDevice;
    CHandle<CChannel> m_hChannel;
};

TEST_F(ChannelModel, EnableDisableNotifyOnlyOnChange)
{
    // The channel is already enabled after the login, which is why the first Enable() must stay
    // silent. Of the four calls only the first Disable() and the last Enable() change anything,
    // giving two codes.
    CStateRecorder<CChannel> rec(m_hChannel);
    m_hChannel->Enable();
    EXPECT_TRUE(rec.m_vecStates.empty());
    m_hChannel->Disable();
    m_hChannel->Disable();
    m_hChannel->Enable();
    EXPECT_EQ(std::vector<int>({CObservableChannel::StateDisabled, CObservableChannel::StateEnabled}),
              rec.m_vecStates);
    EXPECT_EQ(1u, m_hChannel->GetHostDeviceData().LSH);
    EXPECT_EQ(m_hDevice->GetUserID(), m_hChannel->GetHostDeviceUserID());
    EXPECT_EQ(5, m_hChannel->GetHostDeviceSupport());
    EXPECT_EQ(1u, m_hChannel->GetHostDeviceNetDiskInfo().size());
}

TEST_F(ChannelModel, NVRLinkFollowsTheNVR)
{
    CHandle<CNVR> hNVR1 = NVRs().CreateNVRByIP("n1", "192.0.2.30", 8000, "admin", "pw-n");
    CHandle<CNVR> hNVR2 = NVRs().CreateNVRByIP("n2", "192.0.2.31", 8000, "admin", "pw-n");
    CStateRecorder<CChannel> rec(m_hChannel);

    m_hChannel->SetNVR(hNVR1);
    m_hChannel->SetNVR(hNVR1); // same link: nothing
    EXPECT_EQ(hNVR1->GetLSH(), StoredNVR(m_hChannel));
    // Moving to another NVR goes through an unlink. The three SetNVR calls so far therefore give
    // linked, nothing, then unlinked and linked.
    m_hChannel->SetNVR(hNVR2);
    EXPECT_EQ(std::vector<int>({CObservableChannel::StateNVRLinked, CObservableChannel::StateNVRUnlinked,
                                CObservableChannel::StateNVRLinked}),
              rec.m_vecStates);

    m_hChannel->SetNVR(hNVR1);
    rec.m_vecStates.clear();
    // Only the logout appears in the recorded codes; the login of a linked NVR is not passed on to
    // the channel's observers.
    ASSERT_TRUE(hNVR1->Login());
    hNVR1->Logout();
    EXPECT_EQ(std::vector<int>({CObservableChannel::StateNVRLoggedOut}), rec.m_vecStates);

    rec.m_vecStates.clear();
    // Deleting an NVR that is still linked must release the channel by itself. Both the object and
    // its row then hold -1 converted to unsigned, which is 0xFFFFFFFF and means no NVR.
    NVRs().Delete(hNVR1);
    EXPECT_EQ(std::vector<int>({CObservableChannel::StateNVRUnlinked}), rec.m_vecStates);
    EXPECT_EQ(static_cast<unsigned int>(-1), m_hChannel->GetChannelData().NVRLSH);
    EXPECT_EQ(static_cast<unsigned int>(-1), StoredNVR(m_hChannel));

    // An empty handle on a linked channel: unlinked, state 5 only.
    m_hChannel->SetNVR(hNVR2);
    rec.m_vecStates.clear();
    m_hChannel->SetNVR(CHandle<CNVR>());
    EXPECT_EQ(std::vector<int>({CObservableChannel::StateNVRUnlinked}), rec.m_vecStates);
    EXPECT_EQ(static_cast<unsigned int>(-1), StoredNVR(m_hChannel));
}

TEST_F(ChannelModel, LinkedChannelKeepsItsNVRAcrossARestart)
{
    CHandle<CNVR> hNVR = NVRs().CreateNVRByIP("n1", "192.0.2.30", 8000, "admin", "pw-n");
    m_hChannel->SetNVR(hNVR);
    // Only the device manager is restarted, so hNVR stays valid. The reloaded channel must find
    // this same object again from the key stored in its row.
    Mgr().UninitDeviceMgr();
    Mgr().InitDeviceMgr();
    CHandle<CChannel> hLoaded = Mgr().GetDevice(0)->GetChannel(0);
    EXPECT_TRUE(hLoaded->GetNVR() == hNVR);
}

TEST_F(ChannelModel, PresetsAreBoundedAndCreatedOnFirstUse)
{
    EXPECT_EQ("", m_hChannel->GetPresetName(5));
    // Valid preset numbers run from 1 to 256; these two lie just outside.
    for (unsigned int uiBad : {0u, 257u}) {
        EXPECT_EQ("", m_hChannel->GetPresetName(uiBad));
        EXPECT_FALSE(m_hChannel->SetPresetName("x", uiBad));
    }
    std::vector<tagPresetData> vecRows;
    CPresetDataProcess::SeletByChannelLSH(vecRows, m_hChannel->GetLSH());
    // Neither reading a name nor a refused write may create rows. The first accepted write below
    // creates all 256 at once, so preset n is then found at index n - 1.
    EXPECT_TRUE(vecRows.empty());

    ASSERT_TRUE(m_hChannel->SetPresetName("gate", 5));
    CPresetDataProcess::SeletByChannelLSH(vecRows, m_hChannel->GetLSH());
    ASSERT_EQ(256u, vecRows.size());
    EXPECT_EQ(1, vecRows.front().PresetNo);
    EXPECT_EQ(256, vecRows.back().PresetNo);
    EXPECT_STREQ("gate", vecRows[4].Name);
    EXPECT_EQ("gate", m_hChannel->GetPresetName(5));
    // Starts too long and filled with junk to prove that the call replaces the contents and does
    // not append or leave old entries.
    std::vector<std::string> vecNames(300, "junk");
    m_hChannel->GetPresetName(vecNames);
    ASSERT_EQ(256u, vecNames.size());
    EXPECT_EQ("gate", vecNames[4]);
    EXPECT_EQ("", vecNames[0]);
}

TEST_F(ChannelModel, PartialPresetTableIsCompletedNotReadPastItsEnd)
{
    const unsigned int uiLSH = m_hChannel->GetLSH();
    // The gaps make row position and preset number differ: preset 40 is the third row. A lookup by
    // position would return "p40" for preset 3, which must be empty.
    for (int no : {1, 2, 40}) {
        tagPresetData preset;
        preset.ChannelLSH = uiLSH;
        preset.PresetNo = no;
        CopyToField(preset.Name, "p" + std::to_string(no));
        CPresetDataProcess::InsertInto(preset);
    }
    Mgr().UninitDeviceMgr();
    Mgr().InitDeviceMgr();
    CHandle<CChannel> hLoaded = Mgr().GetDevice(0)->GetChannel(0);
    EXPECT_EQ("p40", hLoaded->GetPresetName(40));
    EXPECT_EQ("", hLoaded->GetPresetName(3));
    EXPECT_EQ("", hLoaded->GetPresetName(256));
    std::vector<std::string> vecNames;
    hLoaded->GetPresetName(vecNames);
    EXPECT_EQ("p2", vecNames[1]);
    EXPECT_EQ("p40", vecNames[39]);

    // Writing a preset that has no row fills up the table to 256 rows and must keep the names
    // already stored.
    ASSERT_TRUE(hLoaded->SetPresetName("far", 200));
    std::vector<tagPresetData> vecRows;
    CPresetDataProcess::SeletByChannelLSH(vecRows, uiLSH);
    ASSERT_EQ(256u, vecRows.size());
    EXPECT_STREQ("p40", vecRows[39].Name);
    EXPECT_STREQ("far", vecRows[199].Name);
}

TEST_F(ChannelModel, PTZSpeedNamesAndZeroChannel)
{
    for (int iSpeed : {1, 7})
        EXPECT_TRUE(m_hChannel->SetPTZSpeed(iSpeed));
    // A refused speed leaves the last accepted one, 7, in place.
    for (int iSpeed : {0, 8}) {
        EXPECT_FALSE(m_hChannel->SetPTZSpeed(iSpeed));
        EXPECT_EQ(7, m_hChannel->GetPTZSpeed());
    }

    EXPECT_FALSE(m_hChannel->SetChannelName(""));
    // A name that is too long is accepted and cut to 64 characters, whereas an empty one is
    // refused.
    EXPECT_TRUE(m_hChannel->SetChannelName(std::string(70, 'c')));
    EXPECT_EQ(std::string(64, 'c'), m_hChannel->GetChannelData().Name);

    // The device's own name comes over; a disabled channel asks nothing.
    ASSERT_TRUE(m_hChannel->RefreshChannelName());
    EXPECT_STREQ("Gate", m_hChannel->GetChannelData().Name);
    tagChannelData row;
    CChannelDataProcess::SelectByLSH(row, m_hChannel->GetLSH());
    EXPECT_STREQ("Gate", row.Name);
    CHandle<CChannel> hDock = m_hDevice->GetChannel(5);
    // The refresh above has already asked the device, so the journal is emptied to count only
    // calls made for the disabled channel.
    OrbNetSim::ClearJournal();
    EXPECT_FALSE(hDock->RefreshChannelName());
    EXPECT_EQ(0, OrbNetSim::CountCalls("ORBNET_GetDVRConfig"));

    CHandle<CChannel> hZero = m_hDevice->GetChannel(6);
    ASSERT_TRUE(hZero->RefreshChannelName());
    EXPECT_STREQ("ZeroCamera01", hZero->GetChannelData().Name);
    float fX = 0, fY = 0;
    bool bZoom = false;
    EXPECT_FALSE(m_hChannel->SetZeroState(0.5f, 0.5f, true)); // not a zero channel
    ASSERT_TRUE(hZero->SetZeroState(0.25f, 0.75f, true));
    ASSERT_TRUE(hZero->GetZeroState(fX, fY, bZoom));
    EXPECT_FLOAT_EQ(0.25f, fX);
    EXPECT_FLOAT_EQ(0.75f, fY);
    EXPECT_TRUE(bZoom);
    ASSERT_TRUE(hZero->SetZeroState(0.5f, 0.5f, false));
    ASSERT_TRUE(hZero->GetZeroState(fX, fY, bZoom));
    EXPECT_FALSE(bZoom);
    // Zoom off in the state byte still reads as on while the byte after it is 0.
    ORBNET_ZERO_ZOOMCFG struZoom{};
    struZoom.dwSize = sizeof struZoom;
    // Writes to the device directly, past SetZeroState, with all fields but the size at 0.
    // GetZeroState then reports this new state, so it reads from the device and not from a
    // remembered value.
    ASSERT_TRUE(ORBNET_SetDVRConfig(m_hDevice->GetUserID(), ORBNET_SET_ZERO_ZOOM, 1, &struZoom, sizeof struZoom));
    ASSERT_TRUE(hZero->GetZeroState(fX, fY, bZoom));
    EXPECT_TRUE(bZoom);
}

TEST_F(ChannelModel, AlarmInputChannelsChangeOnlyWhenTheListDiffers)
{
    CAlarmIn alarmIn(3, "in", CAlarmIn::LOCAL, nullptr, {1, 2});
    CHandle<CAlarmIn> hAlarmIn(&alarmIn, true);
    CStateRecorder<CAlarmIn> rec(hAlarmIn);
    EXPECT_FALSE(alarmIn.TrySetChannelNos({1, 2}));
    // The order of the numbers counts: {2, 1} differs from {1, 2} and is reported as a change.
    EXPECT_TRUE(alarmIn.TrySetChannelNos({2, 1}));
    EXPECT_TRUE(alarmIn.TrySetChannelNos({2}));
    EXPECT_EQ(std::vector<int>({CObservableAlarmIn::StateChannelsChanged, CObservableAlarmIn::StateChannelsChanged}),
              rec.m_vecStates);
    EXPECT_EQ(std::vector<unsigned int>({2}), alarmIn.GetChannelNos());
    // The handle points at a local variable, so its link is set to null before the locals are
    // destroyed.
    CRelinkableHandle<CAlarmIn>(hAlarmIn).LinkTo(nullptr, true);
}

TEST_F(ChannelModel, DestroyingAnEnabledChannelSendsDisabled)
{
    CStateRecorder<CChannel> rec(m_hChannel);
    Mgr().UninitDeviceMgr(); // logout disables first
    EXPECT_EQ(CObservableChannel::StateDisabled, rec.m_vecStates.front());
    EXPECT_EQ(-1, rec.m_vecStates.back());
    // The test never clears this handle; the shutdown empties it. Code that keeps a channel handle
    // must therefore check it again after the manager has stopped.
    EXPECT_TRUE(m_hChannel.IsEmpty());
}

} // namespace
