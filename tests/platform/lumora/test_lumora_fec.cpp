// Fisheye correction of the player library without pictures: sub ports,
// the bounds of every argument, and the geometry that maps window points
// and PTZ positions onto each other.
#include "platform/lumora/LumoraFec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class FecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Lumora_GetPort(&m_port));
        ASSERT_TRUE(Lumora_FEC_Enable(m_port));
    }
    void TearDown() override { Lumora_FreePort(m_port); }

    int Sub(tagFECCorrectType type, tagFECPlaceType place = FEC_PLACE_CEILING)
    {
        int sub = -1;
        EXPECT_TRUE(Lumora_FEC_GetPort(m_port, &sub, place, type));
        return sub;
    }
    bool SetPos(int sub, float x, float y)
    {
        FECParam p{};
        p.nUpDateType = FEC_UPDATE_PTZ;
        p.stPTZParam = {x, y};
        return Lumora_FEC_SetParam(m_port, sub, &p) != 0;
    }
    uint32_t Error() { return Lumora_GetLastError(m_port); }

    int m_port = -1;
};

} // namespace

TEST_F(FecTest, SubPortsAreCountedFromOneAndBounded)
{
    int unused = -1;
    ASSERT_TRUE(Lumora_GetPort(&unused));
    int sub = -1;
    // Correction not on for that port; a port never opened.
    EXPECT_FALSE(Lumora_FEC_GetPort(unused, &sub, FEC_PLACE_WALL, FEC_CORRECT_PTZ));
    EXPECT_EQ(uint32_t(LUMORA_ORDER_ERROR), Lumora_GetLastError(unused));
    EXPECT_FALSE(Lumora_FEC_Enable(LUMORA_MAX_PORT + 5));
    EXPECT_EQ(uint32_t(LUMORA_PORT_ERROR), Lumora_GetLastError(LUMORA_MAX_PORT + 5));
    EXPECT_FALSE(Lumora_FEC_Enable(0));
    Lumora_FreePort(unused);

    EXPECT_EQ(1, Sub(FEC_CORRECT_PTZ));
    EXPECT_EQ(2, Sub(FEC_CORRECT_360));
    // Unknown mount and correction codes.
    EXPECT_FALSE(Lumora_FEC_GetPort(m_port, &sub, static_cast<tagFECPlaceType>(4), FEC_CORRECT_PTZ));
    EXPECT_EQ(uint32_t(LUMORA_PARA_OVER), Error());
    EXPECT_FALSE(Lumora_FEC_GetPort(m_port, &sub, FEC_PLACE_WALL, static_cast<tagFECCorrectType>(257)));
    EXPECT_FALSE(Lumora_FEC_GetPort(m_port, nullptr, FEC_PLACE_WALL, FEC_CORRECT_PTZ));
    for (int i = 3; i <= FEC_MAX_SUBPORT; ++i)
        EXPECT_EQ(i, Sub(FEC_CORRECT_PTZ));
    EXPECT_FALSE(Lumora_FEC_GetPort(m_port, &sub, FEC_PLACE_WALL, FEC_CORRECT_PTZ));
    EXPECT_EQ(uint32_t(LUMORA_NO_FREE_PORT), Error());
    // A deleted number is handed out again; numbers never handed out are refused.
    EXPECT_TRUE(Lumora_FEC_DelPort(m_port, 2));
    EXPECT_EQ(2, Sub(FEC_CORRECT_PTZ));
    for (int bad : {0, -1, FEC_MAX_SUBPORT + 1, 0x7FFFFFFF})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Lumora_FEC_DelPort(m_port, bad));
        EXPECT_EQ(uint32_t(LUMORA_PARA_OVER), Error());
        FECParam p{};
        EXPECT_FALSE(Lumora_FEC_GetParam(m_port, bad, &p));
        EXPECT_FALSE(Lumora_FEC_SetWnd(m_port, bad, nullptr));
        EXPECT_FALSE(Lumora_FEC_SetCurrentPTZPort(m_port, bad));
    }
    // Disable drops them all.
    EXPECT_TRUE(Lumora_FEC_Disable(m_port));
    FECParam p{};
    EXPECT_FALSE(Lumora_FEC_GetParam(m_port, 1, &p));
    EXPECT_EQ(uint32_t(LUMORA_ORDER_ERROR), Error());
}

TEST_F(FecTest, ParametersChangeOnlyWhatTheFlagsSayAndInRange)
{
    const int sub = Sub(FEC_CORRECT_PTZ);
    FECParam before{};
    ASSERT_TRUE(Lumora_FEC_GetParam(m_port, sub, &before));
    EXPECT_EQ((uint32_t(FEC_PLACE_CEILING) << 16) | FEC_CORRECT_PTZ, before.nPlaceAndCorrect);
    // Flags 0: nothing changes whatever the values.
    FECParam p{};
    p.fZoom = 0.005f;
    p.stPTZParam = {0.9f, 0.9f};
    ASSERT_TRUE(Lumora_FEC_SetParam(m_port, sub, &p));
    FECParam now{};
    ASSERT_TRUE(Lumora_FEC_GetParam(m_port, sub, &now));
    EXPECT_EQ(before.fZoom, now.fZoom);
    EXPECT_EQ(before.stPTZParam.fPTZPositionX, now.stPTZParam.fPTZPositionX);

    p.nUpDateType = FEC_UPDATE_ZOOM;
    p.fZoom = 0.75f;
    ASSERT_TRUE(Lumora_FEC_SetParam(m_port, sub, &p));
    ASSERT_TRUE(Lumora_FEC_GetParam(m_port, sub, &now));
    EXPECT_FLOAT_EQ(0.75f, now.fZoom);
    EXPECT_EQ(before.stPTZParam.fPTZPositionY, now.stPTZParam.fPTZPositionY);

    struct Case
    {
        uint32_t flags;
        float x, y, zoom, offset;
    };
    const Case refused[] = {
        {FEC_UPDATE_PTZ, -0.01f, 0.5f, 0, 0},
        {FEC_UPDATE_PTZ, 0.5f, 1.01f, 0, 0},
        {FEC_UPDATE_PTZ, NAN, 0.5f, 0, 0},
        {FEC_UPDATE_ZOOM, 0, 0, 1.5f, 0},
        {FEC_UPDATE_ZOOM, 0, 0, -0.1f, 0},
        {FEC_UPDATE_WIDESCAN, 0, 0, 0, 2.0f},
        {0x10, 0, 0, 0, 0},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.flags);
        FECParam q{};
        q.nUpDateType = c.flags;
        q.stPTZParam = {c.x, c.y};
        q.fZoom = c.zoom;
        q.fWideScanOffset = c.offset;
        EXPECT_FALSE(Lumora_FEC_SetParam(m_port, sub, &q));
        EXPECT_EQ(uint32_t(LUMORA_PARA_OVER), Error());
    }
    EXPECT_FALSE(Lumora_FEC_SetParam(m_port, sub, nullptr));
    ASSERT_TRUE(Lumora_FEC_GetParam(m_port, sub, &now));
    EXPECT_FLOAT_EQ(0.75f, now.fZoom);

    // Other calls' codes and values.
    EXPECT_FALSE(Lumora_FEC_SetPTZOutLineShowMode(m_port, static_cast<tagFECShowMode>(3)));
    EXPECT_TRUE(Lumora_FEC_SetPTZOutLineShowMode(m_port, FEC_OUTLINE_ALL));
    float x = 0, y = 0;
    EXPECT_FALSE(Lumora_FEC_Scan(m_port, sub, 361, &x, &y, FEC_PLACE_CEILING));
    EXPECT_FALSE(Lumora_FEC_Scan(m_port, sub, 5, &x, &y, static_cast<tagFECPlaceType>(0)));
    EXPECT_FALSE(Lumora_FEC_Capture(m_port, sub, 2, "/tmp/x.jpg"));
    EXPECT_EQ(uint32_t(LUMORA_PARA_OVER), Error());
    EXPECT_FALSE(Lumora_FEC_Capture(m_port, sub, FEC_CAPTURE_JPEG, "/tmp/x.jpg"));
    EXPECT_EQ(uint32_t(LUMORA_NO_PICTURE), Error());
    // A panorama is no PTZ view.
    EXPECT_FALSE(Lumora_FEC_SetCurrentPTZPort(m_port, Sub(FEC_CORRECT_360)));
}

TEST_F(FecTest, ScanTurnsAroundTheAxisOfACeilingMount)
{
    const int sub = Sub(FEC_CORRECT_PTZ);
    ASSERT_TRUE(SetPos(sub, 0.5f, 0.25f)); // above the centre
    float x = 0, y = 0;
    ASSERT_TRUE(Lumora_FEC_Scan(m_port, sub, 90, &x, &y, FEC_PLACE_CEILING));
    EXPECT_NEAR(0.75, x, 1e-4); // a quarter turn: to the right of the centre
    EXPECT_NEAR(0.5, y, 1e-4);
    // The view itself does not move until the position is set.
    FECParam now{};
    ASSERT_TRUE(Lumora_FEC_GetParam(m_port, sub, &now));
    EXPECT_FLOAT_EQ(0.25f, now.stPTZParam.fPTZPositionY);
    // A wall mount pans across and comes round again.
    ASSERT_TRUE(SetPos(sub, 0.9f, 0.5f));
    ASSERT_TRUE(Lumora_FEC_Scan(m_port, sub, 72, &x, &y, FEC_PLACE_WALL));
    EXPECT_NEAR(0.1, x, 1e-4);
}

TEST_F(FecTest, DragMovesTheViewAndOutlinesAreFound)
{
    const int a = Sub(FEC_CORRECT_PTZ);
    const int b = Sub(FEC_CORRECT_PTZ);
    ASSERT_TRUE(SetPos(a, 0.5f, 0.2f));
    ASSERT_TRUE(SetPos(b, 0.5f, 0.8f));
    const PTZParam centre{0.5f, 0.5f};
    float x = 0, y = 0;
    // No mouse movement: the centre stays.
    ASSERT_TRUE(Lumora_FEC_PTZ2WindowEx(m_port, a, a, &centre, &centre, &centre, &x, &y));
    EXPECT_NEAR(0.5, x, 1e-4);
    EXPECT_NEAR(0.2, y, 1e-4);
    // Dragging the picture down moves the view's centre upwards in a
    // ceiling view that looks up the picture, i.e. towards the rim.
    const PTZParam down{0.5f, 0.7f};
    ASSERT_TRUE(Lumora_FEC_PTZ2WindowEx(m_port, a, a, &centre, &centre, &down, &x, &y));
    EXPECT_NEAR(0.5, x, 1e-3);
    EXPECT_LT(y, 0.2f);
    const PTZParam out{1.2f, 0.5f};
    EXPECT_FALSE(Lumora_FEC_PTZ2WindowEx(m_port, a, a, &centre, &centre, &out, &x, &y));
    EXPECT_EQ(uint32_t(LUMORA_PARA_OVER), Error());

    // The centre of A's window seen in a whole-picture view is A's position.
    const int whole = Sub(FEC_CORRECT_FISHEYE);
    ASSERT_TRUE(Lumora_FEC_PTZ2WindowEx(m_port, a, whole, &centre, &centre, &centre, &x, &y));
    EXPECT_NEAR(0.5, x, 1e-4);
    EXPECT_NEAR(0.2, y, 1e-4);
    // ... and lies outside B's view, which looks the other way.
    EXPECT_FALSE(Lumora_FEC_PTZ2WindowEx(m_port, a, b, &centre, &centre, &centre, &x, &y));

    int found = 0;
    ASSERT_TRUE(Lumora_FEC_GetCurrentPTZPort(m_port, 0.5f, 0.21f, &found));
    EXPECT_EQ(a, found);
    ASSERT_TRUE(Lumora_FEC_GetCurrentPTZPort(m_port, 0.5f, 0.79f, &found));
    EXPECT_EQ(b, found);
    // Between the two outlines, and outside the picture's range.
    EXPECT_FALSE(Lumora_FEC_GetCurrentPTZPort(m_port, 0.05f, 0.5f, &found));
    EXPECT_FALSE(Lumora_FEC_GetCurrentPTZPort(m_port, 1.5f, 0.5f, &found));
}
