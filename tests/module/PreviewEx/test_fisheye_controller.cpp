// The fisheye sub-view controller over the player library's correction:
// configuration, the type guards of its PTZ and wide-scan calls, the clamping
// of the conversion call, and a dewarped view of a simulated camera that
// follows a PTZ move (screenshots written under the build folder).
#include "module/PreviewEx/FishEyeControllerSoft.h"

#include "platform/lumora/Lumora.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimVideo.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace Corvane;

namespace
{

QApplication* App()
{
    static int argc = 1;
    static char name[] = "test_fisheye_controller";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done())
    {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

class FishEyeControllerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { App(); }
    void SetUp() override
    {
        ASSERT_TRUE(Lumora_GetPort(&m_port));
        m_widget.resize(320, 240);
    }
    void TearDown() override { Lumora_FreePort(m_port); }

    int m_port = -1;
    QWidget m_widget;
};

} // namespace

TEST_F(FishEyeControllerTest, UnconfiguredViewMakesNoCall)
{
    CFishEyeControllerSoft view;
    view.SetParam(FEC_CORRECT_PTZ, FEC_PLACE_CEILING, nullptr, m_port);
    view.SetParam(FEC_CORRECT_PTZ, FEC_PLACE_CEILING, &m_widget, -1);
    ASSERT_TRUE(Lumora_FEC_Enable(m_port));
    EXPECT_FALSE(view.StartPlay());
    EXPECT_FALSE(view.StopPlay());
    EXPECT_FALSE(view.IsValid());
    // No sub port was taken: the first one handed out is still 1.
    int sub = -1;
    ASSERT_TRUE(Lumora_FEC_GetPort(m_port, &sub, FEC_PLACE_CEILING, FEC_CORRECT_PTZ));
    EXPECT_EQ(1, sub);
    EXPECT_EQ(0u, view.getFishEyeCtrl()->GetLastErrorCode());
}

TEST_F(FishEyeControllerTest, StartStopAndRestartOfAView)
{
    CFishEyeControllerSoft view;
    view.SetParam(FEC_CORRECT_PTZ, FEC_PLACE_CEILING, &m_widget, m_port);
    // Correction not on: the sub port is refused with the player's error.
    EXPECT_FALSE(view.SetPlaceType(FEC_PLACE_CEILING, true));
    EXPECT_EQ(CErrorMgr::CreateErrorCode(3, 5, LUMORA_ORDER_ERROR), view.getFishEyeCtrl()->GetLastErrorCode());
    ASSERT_TRUE(view.FishEyeEnable());
    ASSERT_TRUE(view.SetPlaceType(FEC_PLACE_CEILING, true));
    ASSERT_TRUE(view.IsValid());
    const int first = view.GetSubPort();
    EXPECT_FALSE(m_widget.updatesEnabled()); // the player draws it now
    // Another sub port of the same port keeps the first number taken.
    int other = -1;
    ASSERT_TRUE(Lumora_FEC_GetPort(m_port, &other, FEC_PLACE_WALL, FEC_CORRECT_360));
    // A restart replaces the sub port; the old number is given back.
    ASSERT_TRUE(view.SetPlaceType(FEC_PLACE_WALL, true));
    EXPECT_EQ(first, view.GetSubPort());
    FECParam p{};
    ASSERT_TRUE(Lumora_FEC_GetParam(m_port, view.GetSubPort(), &p));
    EXPECT_EQ((uint32_t(FEC_PLACE_WALL) << 16) | FEC_CORRECT_PTZ, p.nPlaceAndCorrect);
    EXPECT_FALSE(view.SetPlaceType(FEC_PLACE_FLOOR, false));
    EXPECT_EQ(FEC_PLACE_FLOOR, view.GetPlaceType());

    // Hidden and shown without losing the sub port.
    EXPECT_TRUE(view.setDisplaySwitch(false));
    EXPECT_TRUE(view.setDisplaySwitch(true));
    EXPECT_TRUE(view.IsValid());

    ASSERT_TRUE(view.StopPlay());
    EXPECT_FALSE(view.IsValid());
    EXPECT_TRUE(m_widget.updatesEnabled());
    EXPECT_FALSE(view.StopPlay());
}

TEST_F(FishEyeControllerTest, ViewFollowsItsWindowAndGoesWithIt)
{
    ASSERT_TRUE(Lumora_FEC_Enable(m_port));
    QWidget parent;
    parent.resize(400, 300);
    auto* target = new QWidget(&parent);
    target->setGeometry(20, 30, 200, 100);
    parent.show();
    CFishEyeControllerSoft view;
    view.SetParam(FEC_CORRECT_PTZ, FEC_PLACE_CEILING, target, m_port);
    ASSERT_TRUE(view.StartPlay());
    // The player's view lies over the window, beside it, so that the
    // window's painting may stay off.
    QWidget* drawn = nullptr;
    for (QWidget* w : parent.findChildren<QWidget*>())
        if (w != target)
            drawn = w;
    ASSERT_NE(nullptr, drawn);
    EXPECT_EQ(target->geometry(), drawn->geometry());
    EXPECT_TRUE(drawn->isVisible());
    target->setGeometry(50, 60, 120, 90);
    EXPECT_EQ(target->geometry(), drawn->geometry());
    target->hide();
    EXPECT_FALSE(drawn->isVisible());
    target->show();
    EXPECT_TRUE(drawn->isVisible());
    delete target;
    EXPECT_TRUE(WaitFor([&] { return parent.findChildren<QWidget*>().isEmpty(); }));
}

TEST_F(FishEyeControllerTest, PTZAndWideScanCallsKeepToTheirViews)
{
    ASSERT_TRUE(Lumora_FEC_Enable(m_port));
    CFishEyeControllerSoft ptz;
    ptz.SetParam(FEC_CORRECT_PTZ, FEC_PLACE_CEILING, &m_widget, m_port);
    QWidget other;
    CFishEyeControllerSoft scan;
    scan.SetParam(FEC_CORRECT_WIDESCAN, FEC_PLACE_CEILING, &other, m_port);
    float value = 0;
    // Before start: no sub port.
    EXPECT_FALSE(ptz.SetPTZZoom(0.5f));
    ASSERT_TRUE(ptz.StartPlay());
    ASSERT_TRUE(scan.StartPlay());

    EXPECT_TRUE(ptz.SetPTZZoom(0.5f));
    EXPECT_TRUE(ptz.GetPTZZoom(value));
    EXPECT_FLOAT_EQ(0.5f, value);
    EXPECT_TRUE(ptz.SetPTZPosition(0.4f, 0.3f));
    float x = 0, y = 0;
    EXPECT_TRUE(ptz.GetPTZPosition(x, y));
    EXPECT_FLOAT_EQ(0.4f, x);
    EXPECT_FLOAT_EQ(0.3f, y);
    EXPECT_FALSE(ptz.SetWideScanOffset(0.2f));
    EXPECT_FALSE(ptz.GetWideScanOffset(value));

    EXPECT_FALSE(scan.SetPTZZoom(0.5f));
    EXPECT_FALSE(scan.SetPTZPosition(0.5f, 0.5f));
    EXPECT_FALSE(scan.GetPTZPosition(x, y));
    EXPECT_TRUE(scan.SetWideScanOffset(0.25f));
    EXPECT_TRUE(scan.GetWideScanOffset(value));
    EXPECT_FLOAT_EQ(0.25f, value);
    // A value out of the library's range is its error, kept by the wrapper.
    EXPECT_FALSE(ptz.SetPTZZoom(3.0f));
    EXPECT_EQ(CErrorMgr::CreateErrorCode(3, 5, LUMORA_PARA_OVER), ptz.getFishEyeCtrl()->GetLastErrorCode());

    // Drag on the PTZ view moves it; on the panorama it sets nothing.
    DragParam drag;
    drag.struOrigin = drag.struLast = {0.5f, 0.5f};
    drag.struCurrent = {0.3f, 0.5f};
    ASSERT_TRUE(ptz.Drag(drag));
    EXPECT_TRUE(ptz.GetPTZPosition(x, y));
    EXPECT_NE(0.4f, x);
    EXPECT_FALSE(scan.Drag(drag));

    // Picking on the fisheye picture: the PTZ view under its own centre,
    // nothing far away from it.
    EXPECT_EQ(static_cast<unsigned int>(ptz.GetSubPort()), scan.setUnSubPortFromScreen(x, y));
    EXPECT_EQ(0xFFFFu, ptz.setUnSubPortFromScreen(1.0f - x, 1.0f - y));
    EXPECT_TRUE(ptz.commitPTZControlPort());
}

TEST_F(FishEyeControllerTest, ConversionClampsOnlyInTheCheckedCall)
{
    ASSERT_TRUE(Lumora_FEC_Enable(m_port));
    CFishEyeControllerSoft ptz;
    ptz.SetParam(FEC_CORRECT_PTZ, FEC_PLACE_CEILING, &m_widget, m_port);
    ASSERT_TRUE(ptz.StartPlay());
    CFishEyeCtrl& ctrl = *ptz.getFishEyeCtrl();
    const int sub = ptz.GetSubPort();
    const tagPTZParam centre{0.5f, 0.5f};
    float x = 0, y = 0, cx = 0, cy = 0;
    // -0.3 goes as 0.000001, 1.2 as 1.0.
    ASSERT_TRUE(ctrl.FishEyePTZ2WindowEx(m_port, sub, sub, centre, {-0.3f, 0.5f}, {1.2f, 0.5f}, x, y));
    ASSERT_TRUE(ctrl.FishEyePTZToWindow(cx, cy, m_port, sub, sub, centre, {0.000001f, 0.5f}, {1.0f, 0.5f}));
    EXPECT_FLOAT_EQ(cx, x);
    EXPECT_FLOAT_EQ(cy, y);
    // The unchecked call passes them on and the library refuses them.
    EXPECT_FALSE(ctrl.FishEyePTZToWindow(x, y, m_port, sub, sub, centre, {-0.3f, 0.5f}, {1.2f, 0.5f}));
    EXPECT_FALSE(ptz.PTZPos2WindowPos(centre, {-0.3f, 0.5f}, centre, x, y));
    EXPECT_TRUE(ptz.PTZPos2WindowPos(centre, centre, centre, x, y));
    // Port checks of the wrapper: no library call, no error kept.
    ctrl.ClearLastErrorCode();
    EXPECT_FALSE(ctrl.FishEyePTZ2WindowEx(0, sub, sub, centre, centre, centre, x, y));
    EXPECT_FALSE(ctrl.FishEyeSetParam(m_port, 0, FECParam{}));
    int none = 0;
    EXPECT_FALSE(ctrl.FishEyeGetSubPort(none, -1, FEC_PLACE_WALL, FEC_CORRECT_PTZ));
    EXPECT_EQ(0u, ctrl.GetLastErrorCode());

    const tagNET_VCA_POINT point{0.25f, 0.75f};
    const tagPTZParam played = CFishEyeControllerSoft::NetPosToPlayPos(point);
    EXPECT_EQ(0.25f, played.fPTZPositionX);
    EXPECT_EQ(0.75f, played.fPTZPositionY);
}

namespace
{

const char* kSite = R"({
  "devices": [
    { "serial": "FE12-0001", "name": "Fisheye", "typeCode": 41, "address": "192.0.2.71", "port": 8000,
      "user": "admin", "password": "pw", "analog": ["Hall"] }
  ]
})";

void LiveData(int, uint32_t type, uint8_t* data, uint32_t length, void* user)
{
    const int port = *static_cast<int*>(user);
    if (type == ORBNET_SYSHEAD)
    {
        Lumora_SetStreamOpenMode(port, LUMORA_STREAM_REALTIME);
        Lumora_OpenStream(port, data, length, 2 * 1024 * 1024);
    }
    else
    {
        Lumora_InputData(port, data, length);
    }
}

uint32_t Shown(int port)
{
    uint32_t shown = 0;
    Lumora_GetFrameCounts(port, nullptr, &shown, nullptr);
    return shown;
}

// Fraction of differing pixels of a rectangle of two pictures.
double Changed(const QImage& a, const QImage& b, const QRect& r)
{
    int n = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2, ++all)
            n += a.pixel(x, y) != b.pixel(x, y);
    return all ? double(n) / all : 0.0;
}

} // namespace

// Two screenshots of a window with the whole fisheye picture (left, the PTZ
// outline drawn on it) and the dewarped PTZ view (right): before and after
// the view is moved. The live picture is held still between them (paused
// decoding) so that only the move can change the pixels.
TEST(FishEyeScreens, DewarpedViewFollowsAPTZMove)
{
    App();
    TestSupport::TempDir cache("fisheye_view_");
    OrbNetSim::SetVideoCacheDir(cache.path());
    OrbNetSim::VideoProfile profile;
    profile.width = 320;
    profile.height = 240;
    profile.keyInterval = 25;
    OrbNetSim::SetStreamProfile(0, profile);
    std::string error;
    ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
    ASSERT_TRUE(ORBNET_Init());

    QWidget window;
    window.setWindowTitle("Fisheye");
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* fisheye = new QWidget;
    auto* ptzWidget = new QWidget;
    fisheye->setFixedSize(400, 300);
    ptzWidget->setFixedSize(400, 300);
    layout->addWidget(fisheye);
    layout->addWidget(ptzWidget);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.isVisible() && ptzWidget->isVisible(); }));

    int port = -1;
    ASSERT_TRUE(Lumora_GetPort(&port));
    ORBNET_DEVICEINFO_V30 info{};
    const int login = ORBNET_Login_V30("192.0.2.71", 8000, "admin", "pw", &info);
    ASSERT_GE(login, 0);
    ORBNET_CLIENTINFO client{};
    client.lChannel = 1;
    const int handle = ORBNET_RealPlay_V30(login, &client, LiveData, &port, 1);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(WaitFor([&] { return Lumora_GetSourceBufferRemain(port) > 0 || Shown(port) > 0; }));
    // Decoded without a window of its own: both panes are sub-views.
    ASSERT_TRUE(Lumora_Play(port, nullptr));

    CFishEyeControllerSoft whole;
    whole.SetParam(FEC_CORRECT_FISHEYE, FEC_PLACE_CEILING, fisheye, port);
    CFishEyeControllerSoft ptz;
    ptz.SetParam(FEC_CORRECT_PTZ, FEC_PLACE_CEILING, ptzWidget, port);
    ASSERT_TRUE(ptz.FishEyeEnable());
    ASSERT_TRUE(whole.SetPlaceType(FEC_PLACE_CEILING, true));
    ASSERT_TRUE(ptz.SetPlaceType(FEC_PLACE_CEILING, true));
    ASSERT_TRUE(ptz.SetPTZPosition(0.3f, 0.3f));
    ASSERT_TRUE(ptz.SetPTZZoom(0.4f));

    const bool onScreen = QGuiApplication::platformName() == "xcb";
    auto shot = [&]
    {
        // The real screen under a display server; the widgets' own drawing offscreen.
        return onScreen ? window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32)
                        : window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QRect left(0, 0, 400, 300);
    const QRect right(404, 0, 400, 300);
    // Some frames, then paused: the last one stays.
    const uint32_t at = Shown(port);
    ASSERT_TRUE(WaitFor([&] { return Shown(port) > at + 3; }));
    ASSERT_TRUE(Lumora_Pause(port, 1));
    uint32_t paused = Shown(port);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_LE(Shown(port), paused + 1); // a frame in flight at the pause
    paused = Shown(port);
    const QImage before = shot();
    ASSERT_EQ(QSize(804, 300), before.size());
    // Something is drawn on both sides: not a black window.
    int lit = 0;
    for (int x = 420; x < 790; x += 10)
        lit += qGray(before.pixel(x, 150)) > 20;
    EXPECT_GT(lit, 10) << "the dewarped view shows the picture";
    lit = 0;
    for (int x = 60; x < 340; x += 10)
        lit += qGray(before.pixel(x, 150)) > 20;
    EXPECT_GT(lit, 10) << "the fisheye view shows the picture";

    // The PTZ move, with the stream still paused: the view turns round the
    // ceiling mount's axis and is drawn again from the last picture.
    float x = 0, y = 0;
    ASSERT_TRUE(ptz.ScanPTZPos(120, x, y));
    ASSERT_TRUE(ptz.SetPTZPosition(x, y));
    QImage after;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            after = shot();
            return Changed(before, after, right) > 0.3;
        }))
        << "the dewarped view follows the move";
    ASSERT_EQ(paused, Shown(port)) << "no new frame came meanwhile";

    const QString dir = QString::fromLocal8Bit(CORVANE_BIN_DIR) + "/screenshots";
    QDir().mkpath(dir);
    const QString tag = QGuiApplication::platformName();
    EXPECT_TRUE(before.save(dir + "/fisheye_ptz_before_" + tag + ".png"));
    EXPECT_TRUE(after.save(dir + "/fisheye_ptz_after_" + tag + ".png"));

    // The outline on the fisheye picture moved with it; nothing else there.
    const double outline = Changed(before, after, left);
    EXPECT_GT(outline, 0.002);
    EXPECT_LT(outline, 0.1);

    // The view's picture as a file, at the size of its window.
    const std::string jpeg = cache.path() + "/ptz.jpg";
    ASSERT_TRUE(ptz.Capture(jpeg.c_str()));
    EXPECT_EQ(QSize(400, 300) * ptzWidget->devicePixelRatioF(), QImage(QString::fromStdString(jpeg)).size());

    ASSERT_TRUE(ptz.StopPlay());
    ASSERT_TRUE(whole.StopPlay());
    ASSERT_TRUE(ptz.FishEyeDisable());
    EXPECT_TRUE(ORBNET_StopRealPlay(handle));
    Lumora_Stop(port);
    Lumora_CloseStream(port);
    Lumora_FreePort(port);
    ORBNET_Logout_V30(login);
    ORBNET_Cleanup();
    OrbNetSim::ClearStreamProfiles();
}
