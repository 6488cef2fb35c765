// The configuration window opened through CRemoteConfigMgr for a simulated
// recorder: what it shows, what a save writes back, where exports go.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <vector>

#include "module/InfoMgr/config/RemoteConfigMgr.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/qorm/QormSim.h"

namespace {

// Opens the configuration window through CRemoteConfigMgr for one simulated recorder and works it
// as a user would, by filling fields and clicking buttons. Values travel from this site
// description through the login and the device records into the widgets, and a save takes them
// back into the records held by OrbNetSim. The tests read those stored records directly, so a
// wrong write cannot be hidden by the window's own display. Each test logs in anew, but the export
// folder belongs to the test object and is shared.
const char* kSite = R"({
  "devices": [
    { "serial": "WIN-REC-01", "name": "Lobby recorder", "typeCode": 2201, "typeName": "REC-16",
      "address": "192.0.2.91", "port": 8000, "user": "admin", "password": "pw", "analog": 4,
      "softwareVersion": 50397189, "softwareBuildDate": 1574149 }
  ]
})";

} // namespace

class TestRemoteConfigWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. The site must be loaded before the login, which
    // needs its address and account, and the login gives the user ID the windows are opened with.
    void init()
    {
        std::string strError;
        QVERIFY2(OrbNetSim::LoadSite(kSite, &strError), strError.c_str());
        QVERIFY(ORBNET_Init());
        ORBNET_DEVICEINFO_V30 struInfo{};
        m_lUserID = ORBNET_Login_V30("192.0.2.91", 8000, "admin", "pw", &struInfo);
        QVERIFY(m_lUserID >= 0);
        QormSim::Reset();
        m_vecNotices.clear();
        m_mgr.SetNoticeHandler([this](const QString& s, QWidget*) { m_vecNotices << s; });
        QVERIFY(m_dir.isValid());
        QVERIFY(m_mgr.InitRemoteConfig(0, m_dir.path().toStdString()));
    }
    void cleanup()
    {
        // Torn down in reverse: the configuration layer is released before the ORBNET library it
        // was set up on.
        m_mgr.UninitRemoteConfig();
        QormSim::Reset();
        ORBNET_Cleanup();
    }

    void showsTheDeviceAndSavesEditedValues()
    {
        QWidget parent;
        // The window becomes a child of the local parent widget, so Qt destroys it with the parent
        // when this function ends and w must not be used after that.
        QVERIFY(m_mgr.ShowEncodeDeviceRemoteConfig(m_lUserID, "Lobby recorder", &parent));
        const std::vector<QWidget*> windows = QormSim::Windows();
        QCOMPARE(windows.size(), size_t(1));
        QWidget* w = windows[0];
        QCOMPARE(w->parentWidget(), &parent);
        QCOMPARE(w->size(), QSize(850, 650));
        // Widgets are found by object name. Renaming one in the window makes findChild return null
        // here.
        QCOMPARE(w->findChild<QLineEdit*>("deviceName")->text(), QString("Lobby recorder"));
        QCOMPARE(w->findChild<QLabel*>("serial")->text(), QString("WIN-REC-01"));
        // The version number 50397189 is 0x03010005, read as 3, 1 and 5; the build date 1574149 is
        // 0x180505, whose bytes 24, 5 and 5 give 240505.
        QCOMPARE(w->findChild<QLabel*>("softwareVersion")->text(), QString("V3.1.5 build 240505"));
        QCOMPARE(w->findChild<QLineEdit*>("ipv4")->text(), QString("192.0.2.91"));
        QCOMPARE(w->findChild<QSpinBox*>("port")->value(), 8000);

        std::vector<uint8_t> netBefore;
        // Taken before the edit, as the reference for the comparison of the whole network record
        // below.
        QVERIFY(OrbNetSim::StoredRecord("WIN-REC-01", 1000, -1, &netBefore));
        w->findChild<QLineEdit*>("deviceName")->setText("Front desk");
        w->findChild<QSpinBox*>("port")->setValue(8010);
        QTest::mouseClick(w->findChild<QPushButton*>("save"), Qt::LeftButton);
        QVERIFY(w->findChild<QLabel*>("status")->text().startsWith("Saved"));

        std::vector<uint8_t> device, net;
        QVERIFY(OrbNetSim::StoredRecord("WIN-REC-01", 1100, -1, &device));
        QCOMPARE(QString::fromLatin1(reinterpret_cast<const char*>(device.data()) + 4), QString("Front desk"));
        QVERIFY(OrbNetSim::StoredRecord("WIN-REC-01", 1000, -1, &net));
        uint16_t port = 0;
        // The port is the two bytes at offset 296. From 8000 (0x1F40) to 8010 (0x1F4A) just the
        // low byte changes.
        std::memcpy(&port, net.data() + 296, 2);
        QCOMPARE(port, uint16_t(8010));
        // With the old port put back, the saved record must equal the earlier one byte for byte,
        // so a save that rebuilds the record and drops other fields fails here.
        net[296] = netBefore[296];
        net[297] = netBefore[297];
        QVERIFY2(net == netBefore, "only the port changed in the network record");

        // A second window shows what was saved.
        QVERIFY(m_mgr.ShowEncodeDeviceRemoteConfig(m_lUserID, "Front desk", &parent));
        QCOMPARE(QormSim::Windows().back()->findChild<QLineEdit*>("deviceName")->text(), QString("Front desk"));

        // Saving an image does not create folders, so the path is made first.
        QDir().mkpath(CORVANE_SCREENSHOT_DIR);
        QVERIFY(w->grab().save(QString(CORVANE_SCREENSHOT_DIR) + "/remote_config_window.png"));
    }

    void exportsIntoTheConfigurationFolder()
    {
        QVERIFY(m_mgr.ShowEncodeDeviceRemoteConfig(m_lUserID, "Lobby recorder", nullptr));
        QWidget* w = QormSim::Windows().at(0);
        QTest::mouseClick(w->findChild<QPushButton*>("export"), Qt::LeftButton);
        const QStringList files = QDir(m_dir.path()).entryList({"WIN-REC-01_*.cfg"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // The export has the length of the device record and the network record together, with
        // nothing added; the contents are not compared.
        QCOMPARE(QFileInfo(QDir(m_dir.path()).filePath(files[0])).size(),
                 qint64(sizeof(ORBNET_DEVICECFG_V40) + sizeof(ORBNET_NETCFG_V30)));
    }

    void failuresAreShown()
    {
        // Refuses one read of the device record (command 1100), so opening must fail before a
        // window exists.
        OrbNetSim::FailCall("ORBNET_GetDVRConfig", 1, ORBNET_NOENOUGHPRI, "", 1100);
        QVERIFY(!m_mgr.ShowEncodeDeviceRemoteConfig(m_lUserID, "Lobby recorder", nullptr));
        QVERIFY(QormSim::Windows().empty());
        QCOMPARE(m_vecNotices.size(), 1);
        QVERIFY(m_vecNotices[0].contains("(2)"));
        // An invalid user ID is reported as well, which brings the notices to two.
        QVERIFY(!m_mgr.ShowEncodeDeviceRemoteConfig(-1, "x", nullptr));
        QCOMPARE(m_vecNotices.size(), 2);

        // A refused save keeps the window open and says why.
        QVERIFY(m_mgr.ShowEncodeDeviceRemoteConfig(m_lUserID, "Lobby recorder", nullptr));
        // Index 0 is the window just opened, because the two refused attempts left none behind.
        QWidget* w = QormSim::Windows().at(0);
        // Just the first write is refused. A save that went on to its next record would leave that
        // one in Writes(), so the empty list below shows that it stops at the first refusal.
        OrbNetSim::FailCall("ORBNET_SetDVRConfig", 1, ORBNET_NOENOUGHPRI);
        QTest::mouseClick(w->findChild<QPushButton*>("save"), Qt::LeftButton);
        QVERIFY(w->findChild<QLabel*>("status")->text().startsWith("Saving failed"));
        QVERIFY(OrbNetSim::Writes().empty());
    }

private:
    CRemoteConfigMgr m_mgr;
    QStringList m_vecNotices;
    QTemporaryDir m_dir;
    int m_lUserID = -1;
};

QTEST_MAIN(TestRemoteConfigWindow)
#include "test_remote_config_window.moc"
