// PTZ controller against the simulated cameras: commands move what the
// camera reports, speeds are clamped, route values cut, and a logged-out
// device gets no call.
#include "module/PreviewEx/PTZCtrl.h"

#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimPTZ.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

// The tests steer the second camera, channel 2; the first one is there to show that it is left
// alone.
const char* kSite = R"({
  "devices": [
    { "serial": "LOB-0001", "name": "Lobby", "typeCode": 2201, "address": "10.0.0.1", "port": 8000,
      "user": "admin", "password": "Passw0rd", "analog": ["Camera01", "Camera02"] }
  ]
})";

// Base of the codes for library errors. Adding a library error number gives the same value as
// passing that number as the third argument.
const uint64_t kLibraryModule = CErrorMgr::CreateErrorCode(4, 1, 0);

// Returns the argument texts of one library call, oldest first, so back() is the latest. The list
// is empty if the call was never made; use back() only after a call that is known to have gone
// through.
std::vector<std::string> CallArgs(const std::string& call)
{
    std::vector<std::string> v;
    for (const OrbNetSim::JournalEntry& e : OrbNetSim::Journal())
        if (e.call == call)
            v.push_back(e.args);
    return v;
}

// Reads the simulated camera, not the controller. A failed lookup marks the test as failed but
// does not stop it, and the state returned is then just the initial one.
OrbNetSim::PTZState State(int channel = 2)
{
    OrbNetSim::PTZState s;
    EXPECT_TRUE(OrbNetSim::GetPTZState("LOB-0001", channel, &s));
    return s;
}

class PTZCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        m_uLobby = m_site.AddDevice("Lobby", 2);
        m_site.Start();
        m_hDevice = ResourceSite::Device(m_uLobby);
        ASSERT_FALSE(m_hDevice.IsEmpty());
        if (!m_hDevice->IsLogin())
            m_hDevice->Login();
        ASSERT_TRUE(m_hDevice->IsLogin());
        m_hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        // Index 1 in the resource model is channel 2 on the device, the default of State().
        m_hStream = m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, 1), 0);
        ASSERT_FALSE(m_hStream.IsEmpty());
        m_ctrl.SetStream(m_hStream);
        // Drops the entries left by login and setup, so the tests see their own calls only.
        OrbNetSim::ClearJournal();
    }
    void TearDown() override
    {
        // The controller is a member and outlives TearDown(), so it has to let go of the stream
        // before the site stops.
        m_ctrl.SetStream(CHandle<CStream>());
        m_hStream = CHandle<CStream>();
        m_hGroup = CHandle<CGroup>();
        m_hDevice = CHandle<CDevice>();
        m_site.Stop();
        ORBNET_Cleanup();
    }
    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    CHandle<CDevice> m_hDevice;
    CHandle<CGroup> m_hGroup;
    CHandle<CStream> m_hStream;
    CPTZCtrlStream m_ctrl;
};

} // namespace

TEST_F(PTZCtrlTest, SpeedIsClampedToOneToSeven)
{
    // Covers both edges and both sides of them: 0 and -3 are raised to 1, 9 is lowered to 7, and
    // 1, 4 and 7 pass unchanged.
    const struct {
        int given;
        int sent;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {4, 4}, {7, 7}, {9, 7}};
    for (const auto& c : cases) {
        OrbNetSim::ClearJournal();
        ASSERT_TRUE(m_ctrl.Control(ORBNET_PAN_RIGHT, false, c.given)) << c.given;
        ASSERT_TRUE(m_ctrl.Control(ORBNET_PAN_RIGHT, true, c.given)) << c.given;
        const std::string speed = " speed=" + std::to_string(c.sent);
        // Comparing the full list also proves that no further speed call was sent. Command 24 is
        // pan right; the stop carries the same clamped speed as the start.
        EXPECT_EQ((std::vector<std::string>{"command=24 stop=0" + speed, "command=24 stop=1" + speed}),
                  CallArgs("ORBNET_PTZControlWithSpeed_Other"))
            << c.given;
    }
}

TEST_F(PTZCtrlTest, CommandsMoveTheCamera)
{
    ASSERT_TRUE(m_ctrl.Control(ORBNET_PAN_RIGHT, false, 5));
    EXPECT_EQ(uint32_t(ORBNET_PAN_RIGHT), State().moving);
    ASSERT_TRUE(m_ctrl.Control(ORBNET_PAN_RIGHT, true, 5));
    EXPECT_EQ(0u, State().moving);
    ASSERT_TRUE(m_ctrl.Control(ORBNET_TILT_UP, false, 3));
    ASSERT_TRUE(m_ctrl.Control(ORBNET_ZOOM_IN, false, 3));
    ASSERT_TRUE(m_ctrl.Control(ORBNET_LIGHT_PWRON, false, 1));
    OrbNetSim::PTZState s = State();
    // Pan and tilt moved by the speeds sent, 5 and 3. Zoom moved by 2 although its speed was 3, so
    // here it does not follow the speed. The earlier pan stop added nothing.
    EXPECT_EQ(5, s.position.pan);
    EXPECT_EQ(3, s.position.tilt);
    EXPECT_EQ(2, s.position.zoom);
    EXPECT_TRUE(s.light);
    // The other channel of the device did not move.
    EXPECT_FALSE(OrbNetSim::GetPTZState("LOB-0001", 1, nullptr));

    // Presets remember and restore the position.
    const OrbNetSim::PTZPosition at = s.position;
    ASSERT_TRUE(m_ctrl.Preset(ORBNET_SET_PRESET, 1));
    // Moves away from the stored position first; otherwise going to the preset would prove
    // nothing.
    ASSERT_TRUE(m_ctrl.Control(ORBNET_PAN_LEFT, false, 7));
    EXPECT_FALSE(State().position == at);
    ASSERT_TRUE(m_ctrl.Preset(ORBNET_GOTO_PRESET, 1));
    EXPECT_TRUE(State().position == at);
    ASSERT_TRUE(m_ctrl.Preset(ORBNET_CLE_PRESET, 1));
    // Going to a cleared preset is refused by the library, and that refusal becomes the
    // controller's last error.
    EXPECT_FALSE(m_ctrl.Preset(ORBNET_GOTO_PRESET, 1));
    EXPECT_EQ(CErrorMgr::CreateErrorCode(4, 1, ORBNET_NOSUPPORT), m_ctrl.GetLastErrorCode());

    // Patterns: recorded, run, stopped.
    EXPECT_FALSE(m_ctrl.Track(ORBNET_RUN_CRUISE));
    // Running was refused just above because nothing had been recorded. The start and stop of a
    // recording make the same command succeed.
    ASSERT_TRUE(m_ctrl.Track(ORBNET_STA_MEM_CRUISE));
    ASSERT_TRUE(m_ctrl.Track(ORBNET_STO_MEM_CRUISE));
    ASSERT_TRUE(m_ctrl.Track(ORBNET_RUN_CRUISE));
    EXPECT_TRUE(State().runningPattern);
    ASSERT_TRUE(m_ctrl.Track(ORBNET_STOP_CRUISE));
    EXPECT_FALSE(State().runningPattern);

    // 3D positioning: a frame drawn left to right zooms in.
    ORBNET_POINT_FRAME frame{100, 100, 156, 156, 0};
    ASSERT_TRUE(m_ctrl.SelZoomIn(frame));
    // The preset brought zoom back to 2, and the frame adds 2 more.
    EXPECT_EQ(4, State().position.zoom);
    EXPECT_EQ(1, State().zoomFrames);
}

TEST_F(PTZCtrlTest, PatrolPointsAreReadBackAndValuesCut)
{
    // A point added as the panel does: 41, preset, dwell, speed, 42.
    ASSERT_TRUE(m_ctrl.Cruise(ORBNET_BEGIN_SEQ_SET, 1, 1, 0));
    ASSERT_TRUE(m_ctrl.Cruise(ORBNET_FILL_PRE_SEQ, 1, 1, 3));
    ASSERT_TRUE(m_ctrl.Cruise(ORBNET_SET_SEQ_DWELL, 1, 1, 10));
    ASSERT_TRUE(m_ctrl.Cruise(ORBNET_SET_SEQ_SPEED, 1, 1, 5));
    ASSERT_TRUE(m_ctrl.Cruise(ORBNET_END_SEQ_SET, 1, 1, 0));
    // Route 257 and point 258 arrive as 1 and 2; value 65541 as 5.
    ASSERT_TRUE(m_ctrl.Cruise(ORBNET_FILL_PRE_SEQ, 257, 258, 65541));
    // Route and point are cut to 8 bits and the value to 16: 257 - 256 = 1, 258 - 256 = 2, 65541 -
    // 65536 = 5.
    EXPECT_EQ("command=30 route=1 point=2 value=5", CallArgs("ORBNET_PTZCruise_Other").back());

    ORBNET_CRUISE_RET ret{};
    ASSERT_TRUE(m_ctrl.GetCruise(ret, 1));
    // Points are numbered from 1 in the commands but from 0 in the array, so point 1 is element 0.
    EXPECT_EQ(3, ret.struCruisePoint[0].presetNum);
    EXPECT_EQ(10, ret.struCruisePoint[0].dwell);
    EXPECT_EQ(5, ret.struCruisePoint[0].speed);
    // Point 2 comes from the cut call above, which really stored preset 5. The next element still
    // has preset 0, meaning no point was set there.
    EXPECT_EQ(5, ret.struCruisePoint[1].presetNum);
    EXPECT_EQ(0, ret.struCruisePoint[2].presetNum);

    ASSERT_TRUE(m_ctrl.Cruise(ORBNET_RUN_SEQ, 1, 0, 0));
    // The camera reports the number of the running route, and 0 when none runs.
    EXPECT_EQ(1, State().runningRoute);
    ASSERT_TRUE(m_ctrl.Cruise(ORBNET_STOP_SEQ, 1, 0, 0));
    EXPECT_EQ(0, State().runningRoute);
    // An empty route does not run.
    EXPECT_FALSE(m_ctrl.Cruise(ORBNET_RUN_SEQ, 2, 0, 0));
}

TEST_F(PTZCtrlTest, LoggedOutDeviceGetsNoCallAndKeepsTheLastLibraryError)
{
    // A controller that never saw a library error reports (0, 0).
    CPTZCtrlStream fresh;
    fresh.SetStream(m_hStream);
    m_hDevice->Logout();
    ASSERT_FALSE(m_hDevice->IsLogin());
    OrbNetSim::ClearJournal();
    EXPECT_FALSE(fresh.Control(ORBNET_TILT_UP, false, 3));
    // The stop command is held back just like the start, so neither reaches the library.
    EXPECT_FALSE(fresh.Control(ORBNET_TILT_UP, true, 3));
    EXPECT_EQ(0u, fresh.GetLastErrorCode());
    EXPECT_TRUE(OrbNetSim::Journal().empty());

    // A refused call is kept and comes back when the login is gone.
    m_hDevice->Login();
    ASSERT_TRUE(m_hDevice->IsLogin());
    // Injects a refusal into the next preset call, with the error number the controller is
    // expected to report.
    OrbNetSim::FailCall("ORBNET_PTZPreset_Other", 1, ORBNET_OPERNOPERMIT);
    EXPECT_FALSE(m_ctrl.Preset(ORBNET_SET_PRESET, 1));
    const uint64_t refused = kLibraryModule + ORBNET_OPERNOPERMIT;
    EXPECT_EQ(refused, m_ctrl.GetLastErrorCode());
    EXPECT_EQ(refused, m_ctrl.LibraryError().GetLastErrorCode());
    // Clears the controller's current code but not the library error it keeps separately. That is
    // why the same code can return after the logout below.
    m_ctrl.ClearLastErrorCode();
    m_hDevice->Logout();
    OrbNetSim::ClearJournal();
    ORBNET_CRUISE_RET ret{};
    EXPECT_FALSE(m_ctrl.GetCruise(ret, 1));
    // The failed read made no library call, so this code can only be the kept one.
    EXPECT_EQ(refused, m_ctrl.GetLastErrorCode());
    EXPECT_TRUE(OrbNetSim::Journal().empty());
}

TEST_F(PTZCtrlTest, EmptyOrDeletedStreamHasNoAddress)
{
    CPTZCtrlImplStream impl;
    EXPECT_EQ(-1, impl.GetUserID());
    EXPECT_EQ(-1, impl.GetChannelNo());
    impl.SetStream(m_hStream);
    EXPECT_EQ(m_hDevice->GetUserID(), impl.GetUserID());
    EXPECT_EQ(2, impl.GetChannelNo());
    // The stream is deleted through its group while handles to it still exist. The address must go
    // to -1 because of the deletion, not because a handle became empty.
    m_hGroup->Delete(m_hStream);
    EXPECT_EQ(-1, impl.GetUserID());
    EXPECT_EQ(-1, impl.GetChannelNo());
}

TEST_F(PTZCtrlTest, GenericControllerLeavesTheErrorWithoutLogin)
{
    // Declared before the controller, which is given only a pointer to it, so it is destroyed
    // after the controller.
    CPTZCtrlImplStream impl;
    CPTZCtrl ctrl;
    EXPECT_FALSE(ctrl.Track(ORBNET_RUN_CRUISE));   // no source at all
    // The source may be attached while it still has no stream; the stream set afterwards is picked
    // up by the next command.
    ctrl.SetPTZCtrlImpl(&impl);
    impl.SetStream(m_hStream);
    ASSERT_TRUE(ctrl.Control(ORBNET_PAN_LEFT, false, 12));
    // Speed 12 arrives as 7: the generic controller clamps as well.
    EXPECT_EQ("command=23 stop=0 speed=7", CallArgs("ORBNET_PTZControlWithSpeed_Other").back());
    EXPECT_FALSE(ctrl.Track(ORBNET_RUN_CRUISE));
    const uint64_t refused = kLibraryModule + ORBNET_NOSUPPORT;
    EXPECT_EQ(refused, ctrl.GetLastErrorCode());
    m_hDevice->Logout();
    ctrl.ClearLastErrorCode();
    EXPECT_FALSE(ctrl.Preset(ORBNET_GOTO_PRESET, 1));
    // Here the code stays 0 after the refusal. The stream controller in the same situation would
    // bring back its last library error.
    EXPECT_EQ(0u, ctrl.GetLastErrorCode());
}
