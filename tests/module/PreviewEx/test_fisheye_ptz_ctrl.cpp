// Presets and patrol paths of a simulated fisheye camera read in groups and
// edited through the camera-side fisheye PTZ, and the camera's own fisheye
// calls.
#include "module/PreviewEx/FishEyePTZCtrl.h"

#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetPTZ.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimFishEye.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PreviewLogical;

namespace
{

// One camera. SetUp logs in with this address, port and account, and the records are addressed by
// this serial, so all of them must change together.
const char* kSite = R"({
  "devices": [
    { "serial": "FE12-0001", "name": "Fisheye", "typeCode": 41, "address": "192.0.2.71", "port": 8000,
      "user": "admin", "password": "pw", "analog": ["Hall"] }
  ]
})";
const char* kSerial = "FE12-0001";

// Each preset's values follow from its number, so a read can be checked by position: number 3
// gives fX 0.03 and wZoom 103.
ORBNET_FISHEYE_PRESET Preset(uint32_t number)
{
    ORBNET_FISHEYE_PRESET p{};
    p.dwSize = sizeof p;
    p.dwPresetNum = number;
    p.fX = 0.01f * number;
    p.fY = 0.5f;
    p.wZoom = static_cast<uint16_t>(100 + number);
    return p;
}

// The counts of the group reads of a command, in order.
std::vector<std::string> GroupReads(uint32_t command)
{
    // The journal is kept in call order, so the result shows both how many group reads were made
    // and how large each one was.
    std::vector<std::string> out;
    for (const auto& e : OrbNetSim::Journal())
        if (e.call == "ORBNET_GetDeviceConfig" && e.command == command)
            out.push_back(e.args);
    return out;
}

// Logs in to the simulated camera and binds m_stream to its channel 1. Tests put records into the
// simulator, call m_stream, then check either the returned lists or the journal of library calls.
class FishEyePTZTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // The site has to be loaded before the login, which finds the camera by the address given
        // there.
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        ORBNET_DEVICEINFO_V30 info{};
        m_login = ORBNET_Login_V30("192.0.2.71", 8000, "admin", "pw", &info);
        ASSERT_GE(m_login, 0);
        m_stream.SetStream(m_login, 1);
    }
    void TearDown() override { ORBNET_Cleanup(); }

    // Replaces the camera's whole record set with presets 1 to total, so patrol paths from before
    // are dropped as well. The numbers in bad are the presets that will be read with a non-zero
    // status.
    void SetPresets(uint32_t total, uint32_t groups, std::vector<uint32_t> bad = {})
    {
        OrbNetSim::FishEyeRecords r;
        for (uint32_t i = 1; i <= total; ++i)
            r.presets.push_back(Preset(i));
        r.presetGroups = groups;
        r.badPresets = bad;
        OrbNetSim::SetFishEyeRecords(kSerial, 1, r);
        // Cleared last, so that GroupReads counts only what the test does from here on.
        OrbNetSim::ClearJournal();
    }

    int m_login = -1;
    CFishEyePTZCtrlStream m_stream;
};

} // namespace

TEST_F(FishEyePTZTest, PresetsAreReadGroupByGroup)
{
    struct Case
    {
        uint32_t total, groups;
        std::vector<std::string> reads;
    };
    // A group holds total / groups, rounded up, and the last one takes the rest: 10 in 3 groups
    // gives 4, 4 and 2. With 2 in 3 groups the size is 1, and nothing is left to ask for after two
    // reads.
    const Case cases[] = {
        {10, 3, {"count=4", "count=4", "count=2"}},
        {2, 3, {"count=1", "count=1"}}, // the third group is not asked
        {5, 0, {}},                     // no groups: nothing read
        {7, 1, {"count=7"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.groups));
        SetPresets(c.total, c.groups);
        // Starts with three entries, so leftovers would show in the size check, most plainly in
        // the case without groups.
        std::vector<FishEyePresetInfo> list(3);
        ASSERT_TRUE(m_stream.GetAllPresets(list));
        EXPECT_EQ(c.reads, GroupReads(ORBNET_GET_FISHEYE_PRESET));
        // No groups is a success with an empty list, not a failure, even though the camera reports
        // 5 presets.
        const size_t expected = c.groups == 0 ? 0 : c.total;
        ASSERT_EQ(expected, list.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_EQ(static_cast<int>(i + 1), list[i].iPresetNum);
            EXPECT_FLOAT_EQ(0.01f * (i + 1), list[i].fX);
            EXPECT_EQ(101 + i, list[i].wZoom);
        }
    }
    int count = 0;
    // The records are still those of the last case, hence 7.
    ASSERT_TRUE(m_stream.GetPresertCount(count));
    EXPECT_EQ(7, count);

    // Entries read with a non-zero status are left out.
    SetPresets(4, 2, {2, 4});
    std::vector<FishEyePresetInfo> list;
    ASSERT_TRUE(m_stream.GetAllPresets(list));
    // The groups are 1, 2 and 3, 4, and each loses its second entry. The list closes up, so an
    // index no longer gives the preset's number: index 1 holds preset 3.
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(1, list[0].iPresetNum);
    EXPECT_EQ(3, list[1].iPresetNum);

    // A count beyond what a camera keeps is not believed: nothing is read.
    SetPresets(5000, 1);
    EXPECT_FALSE(m_stream.GetAllPresets(list));
    // The two entries of the previous read are gone: the list is emptied even when the call fails.
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(GroupReads(ORBNET_GET_FISHEYE_PRESET).empty());

    // A refused group read: false, what came before stays.
    SetPresets(10, 3);
    // Lets one group read through and fails the next. Of the groups 4, 4 and 2 only the first
    // arrives, which leaves 4 entries.
    OrbNetSim::FailCallAfter("ORBNET_GetDeviceConfig", 1, 1, ORBNET_OPERATION_FAILED);
    EXPECT_FALSE(m_stream.GetAllPresets(list));
    EXPECT_EQ(4u, list.size());
}

TEST_F(FishEyePTZTest, PresetAndPatrolEditsReachTheCamera)
{
    // No presets, but one group: with a group count of 0 the reads below would ask for nothing.
    SetPresets(0, 1);
    FishEyePresetInfo preset;
    preset.iPresetNum = 5;
    preset.fX = 0.25f;
    preset.fY = 0.75f;
    preset.wZoom = 400;
    ASSERT_TRUE(m_stream.AddPreset(preset));
    std::vector<FishEyePresetInfo> list;
    ASSERT_TRUE(m_stream.GetAllPresets(list));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(5, list[0].iPresetNum);
    EXPECT_FLOAT_EQ(0.75f, list[0].fY);
    EXPECT_EQ(400, list[0].wZoom);

    // A patrol point as the dialog adds it: preset, dwell, speed.
    ASSERT_TRUE(m_stream.AddPresetToCruise(2, 3, preset));
    ASSERT_TRUE(m_stream.SetCruisePtDwell(2, 3, 15));
    ASSERT_TRUE(m_stream.SetCruisePtSpeed(2, 3, 6));
    // Added after point 3 but returned before it, as points come back in slot order. It is listed
    // although no speed was set for it, so the add itself must give a speed other than 0.
    ASSERT_TRUE(m_stream.AddPresetToCruise(2, 1, preset));
    std::vector<FishEyeCruisePathInfo> paths;
    ASSERT_TRUE(m_stream.GetAllCruisePaths(paths));
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ(2, paths[0].iPathNum);
    ASSERT_EQ(2u, paths[0].vecPoints.size());
    EXPECT_EQ(5, paths[0].vecPoints[1].struPreset.iPresetNum);
    EXPECT_EQ(15, paths[0].vecPoints[1].byDwell);
    EXPECT_EQ(6, paths[0].vecPoints[1].bySpeed);
    EXPECT_EQ(400, paths[0].vecPoints[1].struPreset.wZoom);

    // A slot whose speed is 0 is empty even when it names a preset.
    OrbNetSim::FishEyeRecords r = OrbNetSim::GetFishEyeRecords(kSerial, 1);
    // Slots count from 0, so this is point 1; point 3 is the one that remains in the list.
    r.paths[0].struPoint[0].bySpeed = 0;
    OrbNetSim::SetFishEyeRecords(kSerial, 1, r);
    ASSERT_TRUE(m_stream.GetAllCruisePaths(paths));
    ASSERT_EQ(1u, paths[0].vecPoints.size());

    ASSERT_TRUE(m_stream.RemovePresetFromCurisePt(2, 3));
    ASSERT_TRUE(m_stream.GetAllCruisePaths(paths));
    // The path itself is still listed without any points, so it has to be removed by a call of its
    // own.
    EXPECT_TRUE(paths[0].vecPoints.empty());
    ASSERT_TRUE(m_stream.RemoveCurisePath(2));
    EXPECT_FALSE(m_stream.RemoveCurisePath(2)); // the camera has no such path
    ASSERT_TRUE(m_stream.RemovePreset(preset));
    ASSERT_TRUE(m_stream.GetAllPresets(list));
    EXPECT_TRUE(list.empty());
}

TEST_F(FishEyePTZTest, WithoutAStreamOnlyTheUncheckedCallsReachTheLibrary)
{
    CFishEyePTZCtrlStream none;
    OrbNetSim::ClearJournal();
    // Filled beforehand to show that a refused read empties the caller's list rather than leaving
    // old entries in it.
    std::vector<FishEyePresetInfo> presets(2);
    std::vector<FishEyeCruisePathInfo> paths(1);
    int count = 0;
    EXPECT_FALSE(none.GetAllPresets(presets));
    EXPECT_TRUE(presets.empty());
    EXPECT_FALSE(none.GetAllCruisePaths(paths));
    EXPECT_FALSE(none.GetPresertCount(count));
    EXPECT_FALSE(none.GetCruiseCount(count));
    EXPECT_FALSE(none.Control(ORBNET_PAN_LEFT, false, 3));
    EXPECT_FALSE(none.Preset(ORBNET_GOTO_PRESET, 1));
    EXPECT_FALSE(none.Cruise(ORBNET_RUN_SEQ, 1, 1, 0));
    EXPECT_FALSE(none.Drag(-1, {0, 0}, {1, 1}, 0));
    // The empty journal proves that all the calls above were turned down before reaching the
    // library; a false result alone could also be the library's refusal.
    EXPECT_TRUE(OrbNetSim::Journal().empty());
    // The requests check nothing: sent with login -1 and refused.
    FishEyePresetInfo preset;
    preset.iPresetNum = 1;
    EXPECT_FALSE(none.AddPreset(preset));
    EXPECT_FALSE(none.SetCruisePtDwell(1, 1, 5));
    // One for the preset and one for the dwell time: both edits go through the same library call.
    EXPECT_EQ(2, OrbNetSim::CountCalls("ORBNET_RemoteControl"));
    tagFISHEYE_STREAM_OUTPUT_MODE_ mode = ORBNET_FISHEYE_STREAM_MODE_PTZ;
    EXPECT_FALSE(none.GetFishEyeMode(mode));
    // The mode query is unchecked too, and reaches the library as a status request.
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_GetDeviceStatus"));
    // A source that is missing altogether.
    CFishEyePTZCtrl bare;
    tagNET_VCA_POINT point{};
    EXPECT_FALSE(bare.GetPTZPos(point));
    EXPECT_FALSE(bare.GetAllPresets(presets));
}

TEST_F(FishEyePTZTest, CameraFisheyeFunctions)
{
    OrbNetSim::FishEyeRecords r;
    r.outputMode = ORBNET_FISHEYE_STREAM_MODE_PANORAMA;
    OrbNetSim::SetFishEyeRecords(kSerial, 1, r);
    // Starts at a value other than the camera's, so the check fails if the call succeeds without
    // writing the mode.
    tagFISHEYE_STREAM_OUTPUT_MODE_ mode = ORBNET_FISHEYE_STREAM_MODE_FISHEYE;
    ASSERT_TRUE(m_stream.GetFishEyeMode(mode));
    EXPECT_EQ(ORBNET_FISHEYE_STREAM_MODE_PANORAMA, mode);

    ASSERT_TRUE(m_stream.SetPTZPos({0.2f, 0.8f}));
    tagNET_VCA_POINT point{};
    ASSERT_TRUE(m_stream.GetPTZPos(point));
    EXPECT_FLOAT_EQ(0.2f, point.fX);
    EXPECT_FLOAT_EQ(0.8f, point.fY);

    int handle = -1;
    // Dragging needs the handle handed back here; it is valid until UnregisterFishEyeStatus, after
    // which Drag fails with it.
    ASSERT_TRUE(m_stream.RegisterFishEyeStatus(handle, m_login, nullptr, nullptr));
    ASSERT_NE(-1, handle);
    ASSERT_TRUE(m_stream.Drag(handle, {0.1f, 0.2f}, {0.3f, 0.4f}, -1));
    ASSERT_TRUE(m_stream.Drag(handle, {0.1f, 0.2f}, {0.3f, 0.4f}, 7));
    const auto drags = OrbNetSim::GetFishEyeRecords(kSerial, 1).drags;
    ASSERT_EQ(2u, drags.size());
    EXPECT_EQ(0, drags[0].iValue); // -1 goes as 0
    EXPECT_EQ(7, drags[1].iValue);
    // struSecond is the end point of the drag, here {0.3, 0.4}.
    EXPECT_FLOAT_EQ(0.4f, drags[0].struSecond.fY);
    ASSERT_TRUE(m_stream.UnregisterFishEyeStatus(handle));
    EXPECT_FALSE(m_stream.Drag(handle, {0, 0}, {0, 0}, 0));

    // PTZ speed brought into 1..7.
    OrbNetSim::ClearJournal();
    // 0 is raised to 1 and 12 lowered to 7. The call still succeeds, so only the journal shows the
    // speed that was sent.
    EXPECT_TRUE(m_stream.Control(ORBNET_PAN_LEFT, false, 0));
    EXPECT_TRUE(m_stream.Control(ORBNET_PAN_LEFT, true, 12));
    const auto journal = OrbNetSim::Journal();
    ASSERT_EQ(2u, journal.size());
    EXPECT_NE(std::string::npos, journal[0].args.find("speed=1"));
    EXPECT_NE(std::string::npos, journal[1].args.find("speed=7"));
}

// Runs against the site file in the source tree instead of kSite, so the counts and values below
// must be kept in step with that file's camera.
TEST(FishEyePTZSite, TheSitesFisheyeCameraKeepsItsPresetsAndPatrol)
{
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSiteFile(std::string(CORVANE_SOURCE_DIR) + "/resources/site/SimSite.json", &error))
        << error;
    ASSERT_TRUE(ORBNET_Init());
    ORBNET_DEVICEINFO_V30 info{};
    const int login = ORBNET_Login_V30("192.168.10.71", 8000, "admin", "Fish12pass", &info);
    ASSERT_GE(login, 0);
    CFishEyePTZCtrlStream stream;
    stream.SetStream(login, 1);
    OrbNetSim::ClearJournal();
    std::vector<FishEyePresetInfo> presets;
    ASSERT_TRUE(stream.GetAllPresets(presets));
    // Five presets in two groups: 5 / 2 rounded up is 3, and the second read takes the remaining
    // 2.
    EXPECT_EQ((std::vector<std::string>{"count=3", "count=2"}), GroupReads(ORBNET_GET_FISHEYE_PRESET));
    ASSERT_EQ(5u, presets.size());
    EXPECT_EQ(800, presets[4].wZoom);
    std::vector<FishEyeCruisePathInfo> paths;
    ASSERT_TRUE(stream.GetAllCruisePaths(paths));
    ASSERT_EQ(1u, paths.size());
    ASSERT_EQ(3u, paths[0].vecPoints.size());
    EXPECT_EQ(10, paths[0].vecPoints[2].byDwell);
    // This test has no fixture, so it ends its own login and library use.
    ORBNET_Logout_V30(login);
    ORBNET_Cleanup();
}
