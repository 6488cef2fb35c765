// A simulated camera's live picture drawn by the player into a Qt window
// found from its WId: the picture moves, the draw callback paints inside the
// window's paint, digital zoom changes what is shown.
#include "platform/lumora/Lumora.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimVideo.h"

#include "support/TempDir.h"

#include <QtTest/QtTest>
#include <QPainter>
#include <QWidget>

#include <atomic>

namespace {

const char* kSite = R"({
  "devices": [
    { "serial": "CAM-0001", "name": "Cam", "typeCode": 31, "address": "192.0.2.10", "port": 8000,
      "user": "admin", "password": "pw", "analog": ["Gate"] }
  ]
})";

std::atomic<int> g_draws{0};
std::atomic<bool> g_drawRed{false};

void Draw(int, void* hDc, void*)
{
    QPainter* painter = static_cast<QPainter*>(hDc);
    if (painter && g_drawRed)
        painter->fillRect(0, 0, 10, 10, Qt::red);
    ++g_draws;
}

void Data(int, uint32_t type, uint8_t* data, uint32_t length, void* user)
{
    const int port = *static_cast<int*>(user);
    if (type == ORBNET_SYSHEAD) {
        Lumora_SetStreamOpenMode(port, LUMORA_STREAM_REALTIME);
        Lumora_OpenStream(port, data, length, 2 * 1024 * 1024);
        Lumora_Play(port, nullptr);   // decode at once; the window comes from the test
    } else {
        Lumora_InputData(port, data, length);
    }
}

uint32_t Shown(int port)
{
    uint32_t shown = 0;
    Lumora_GetFrameCounts(port, nullptr, &shown, nullptr);
    return shown;
}

// Fraction of pixels that differ between two grabs.
double Changed(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    int n = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n / (a.width() / 2.0 * a.height() / 2.0);
}

} // namespace

class LumoraViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        OrbNetSim::SetVideoCacheDir(m_cache.path());
        OrbNetSim::VideoProfile p;
        p.width = 320;
        p.height = 240;
        p.keyInterval = 25;
        OrbNetSim::SetStreamProfile(0, p);
        std::string error;
        QVERIFY2(OrbNetSim::LoadSite(kSite, &error), error.c_str());
        QVERIFY(ORBNET_Init());
    }
    void cleanupTestCase() { ORBNET_Cleanup(); }

    void livePictureMovesInTheWindow()
    {
        QWidget window;
        window.resize(320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int port = -1;
        QVERIFY(Lumora_GetPort(&port));
        QVERIFY(Lumora_RegisterDrawFun(port, Draw, nullptr));
        ORBNET_DEVICEINFO_V30 info{};
        const int login = ORBNET_Login_V30("192.0.2.10", 8000, "admin", "pw", &info);
        QVERIFY(login >= 0);
        ORBNET_CLIENTINFO client{};
        client.lChannel = 1;
        const int handle = ORBNET_RealPlay_V30(login, &client, Data, &port, 1);
        QVERIFY(handle >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(Shown(port) > 0, 5000);
        // Now into the window (Lumora_Play on a playing port switches window).
        QVERIFY(Lumora_Play(port, reinterpret_cast<void*>(window.winId())));
        const uint32_t before = Shown(port);
        QTRY_VERIFY_WITH_TIMEOUT(Shown(port) > before + 3, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(g_draws.load() > 0, 5000);
        QImage first = window.grab().toImage();
        const uint32_t at = Shown(port);
        QTRY_VERIFY_WITH_TIMEOUT(Shown(port) > at + 5, 5000);
        QTest::qWait(50);
        QImage second = window.grab().toImage();
        QVERIFY2(Changed(first, second) > 0.05, "the picture moves between grabs");
        // Not black: the test picture's gradient is drawn across the window.
        QVERIFY(qGray(second.pixel(160, 200)) > 30);

        // The draw callback paints on top, inside the paint.
        g_drawRed = true;
        QTRY_VERIFY_WITH_TIMEOUT(window.grab().toImage().pixel(5, 5) == qRgb(255, 0, 0), 5000);
        g_drawRed = false;

        // Digital zoom on the left half: the window shows it stretched.
        const LUMORA_RECT half{0, 0, 160, 240};
        QVERIFY(Lumora_SetDisplayRegion(port, 0, &half, nullptr, 1));
        const uint32_t z = Shown(port);
        QTRY_VERIFY_WITH_TIMEOUT(Shown(port) > z + 2, 5000);
        QTest::qWait(50);
        QVERIFY(Changed(second, window.grab().toImage()) > 0.05);

        // Resizing the window redraws at the new size.
        window.resize(200, 150);
        const uint32_t r = Shown(port);
        QTRY_VERIFY_WITH_TIMEOUT(Shown(port) > r + 2, 5000);
        QCOMPARE(window.grab().size(), QSize(200, 150));

        QVERIFY(ORBNET_StopRealPlay(handle));
        QVERIFY(Lumora_Stop(port));
        QVERIFY(Lumora_CloseStream(port));
        QVERIFY(Lumora_FreePort(port));
        // The player's view went with the stop.
        QCOMPARE(window.findChildren<QWidget*>().size(), 0);
        ORBNET_Logout_V30(login);
    }

    void unknownWindowIsRefused()
    {
        int port = -1;
        QVERIFY(Lumora_GetPort(&port));
        QVERIFY(Lumora_SetStreamOpenMode(port, LUMORA_STREAM_REALTIME));
        uint8_t header[40] = {0xC5, 'C', 'V', 1, 1, 0, 64, 0, 48, 0, 25, 0};
        QVERIFY(Lumora_OpenStream(port, header, 40, 1 << 20));
        QVERIFY(!Lumora_Play(port, reinterpret_cast<void*>(uintptr_t(0x7fffffff))));
        QCOMPARE(Lumora_GetLastError(port), uint32_t(LUMORA_PARA_OVER));
        QVERIFY(Lumora_FreePort(port));
    }

private:
    TestSupport::TempDir m_cache{"lumora_view_"};
};

QTEST_MAIN(LumoraViewTest)
#include "test_lumora_view.moc"
