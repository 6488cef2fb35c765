// The About window and its logging switch, and the snapshot viewer with its
// operation-log entries, as the Help and File menus open them.
#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "ui/MainFrame/AboutWnd.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/MainFrame/ClientRestoreMgr.h"
#include "ui/MainFrame/MainWindow.h"
#include "ui/MainFrame/ShellSite.h"
#include "ui/MainFrame/SnapShotDialog.h"
#include "ui/MainFrame/WindowTitle.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Public/Controls/PathComboBox.h"
#include "ui/Public/Dialogs/InformationDlg.h"
#include "ui/Public/UiKit.h"
#include "ui/Shell/ClientConfigMgr.h"

using ShellTest::ShellSite;

namespace
{

// Writes strBody between the root tags into Setup.xml and loads that file into a new config, which
// the caller owns. An empty strBody leaves a bare root element, which is how a test gets a config
// without the setting. Each call with the same dir overwrites the file of the call before.
std::unique_ptr<ClientConfigMgr> ConfigWith(const QTemporaryDir& dir, const QString& strBody)
{
    const QString strPath = dir.filePath(QStringLiteral("Setup.xml"));
    QFile file(strPath);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(("<Corvane>" + strBody + "</Corvane>").toUtf8());
    // Closing flushes the buffered bytes; without it the load below could read an empty or cut-off
    // file.
    file.close();
    std::unique_ptr<ClientConfigMgr> pConfig(new ClientConfigMgr);
    pConfig->LoadConfigXml(strPath);
    return pConfig;
}

// Fills a picture of the given size with one colour and returns its path. QImage::save picks the
// format from the suffix of strName, and a repeated name replaces the earlier picture.
QString WritePicture(const QTemporaryDir& dir, const QString& strName, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString strPath = dir.filePath(strName);
    image.save(strPath);
    return strPath;
}

// Reduces the operation log to its type numbers in log order, so one comparison checks the number
// of entries, their order and their kind.
std::vector<int> LogTypes()
{
    std::vector<int> v;
    for (const ShellTest::LogRow& row : ShellSite::Logs())
        v.push_back(row.nType);
    return v;
}

} // namespace

// Tests of the dialogs behind the title strip's menus, each run on a CWindowTitle or a viewer
// built for that one test. Modal dialogs are answered from a timer, since the menu call does not
// return until they close. Viewers delete themselves on close, so tests that close one flush the
// deferred deletes before they look at what is left.
class TestShellDialogs : public QObject
{
    Q_OBJECT

private:
    // Holds the Setup.xml and the pictures of all tests and also serves as the target path; the
    // directory is removed with the test object.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        UiKit::InstallClientStyle();
        // QTemporaryDir::path() ends without a slash, so one is added here.
        qCorvane::SetTargetPathForTest(m_dir.path() + QStringLiteral("/"));
    }

    void aboutWindowSizeFollowsVersionType_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("rights");
        // Without the setting the window is expected to look as it does for value 2: 200 high,
        // with the rights label.
        QTest::newRow("absent") << QString() << 200 << true;
        QTest::newRow("1") << QStringLiteral("<VersionType><Value>1</Value></VersionType>") << 180 << false;
        QTest::newRow("2") << QStringLiteral("<VersionType><Value>2</Value></VersionType>") << 200 << true;
    }
    void aboutWindowSizeFollowsVersionType()
    {
        QFETCH(QString, setting);
        QFETCH(int, height);
        QFETCH(bool, rights);
        CWindowTitle title(nullptr, true);
        const auto pConfig = ConfigWith(m_dir, setting);
        // The dialog is declared after the title and the config, so it is destroyed before both of
        // them.
        std::unique_ptr<CBaseDialog> pDialog(CWindowTitle::BuildAboutDialog(&title, pConfig.get()));
        QCOMPARE(pDialog->size(), QSize(520, height));
        // isVisible() is true only once the window itself is shown, so the rights label cannot be
        // checked before this.
        pDialog->show();
        QCOMPARE(pDialog->findChild<QLabel*>(QStringLiteral("m_pRightsLabel"))->isVisible(), rights);
        // The placeholders give way to the product's own title and version.
        QCOMPARE(pDialog->findChild<QLabel*>(QStringLiteral("label_6"))->text(), qCorvane::GetWindowTitle());
        QCOMPARE(pDialog->findChild<QLabel*>(QStringLiteral("label_8"))->text(), qCorvane::GetSoftwareVersion());
        QCOMPARE(pDialog->findChild<QLabel*>(QStringLiteral("label_10"))->text(), QStringLiteral("256"));
        // One data row is enough for the gallery picture; the other rows would overwrite it.
        if (setting.isEmpty())
        {
            QDir().mkpath(QStringLiteral(CORVANE_GALLERY_DIR));
            pDialog->grab().save(QStringLiteral(CORVANE_GALLERY_DIR "/about_window.png"));
        }
        // OK closes the window.
        QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("m_pOkBtn")), Qt::LeftButton);
        QCOMPARE(pDialog->result(), int(QDialog::Accepted));
    }

    // The menu call blocks in the dialog's own event loop, so the timer started beforehand has to
    // find the dialog, note its title and press OK from inside that loop.
    void helpMenuRunsTheAboutWindowModally()
    {
        CWindowTitle title(nullptr, true);
        QString strSeen;
        QTimer poll;
        connect(&poll, &QTimer::timeout,
                [&]
                {
                    // The cast gives null as long as no such dialog is active, so early ticks do
                    // nothing.
                    if (auto* pDialog = qobject_cast<CBaseDialog*>(QApplication::activeModalWidget()))
                    {
                        // Read before the click, because the click ends the dialog.
                        strSeen = pDialog->GetTitle();
                        pDialog->findChild<QPushButton*>(QStringLiteral("m_pOkBtn"))->click();
                    }
                });
        poll.start(10);
        // Returns after the timer has pressed OK, so strSeen is already filled for the check
        // below.
        title.SelectMenu(title.ActionById(1027));
        QCOMPARE(strSeen, QStringLiteral("About"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // ToggleDeviceLogging is expected to return -1 and change nothing for an operator, 3 when it
    // switches on and 0 when it switches off. The state is read back through a static call, so it
    // belongs to no single dialog.
    void loggingSwitchTogglesForTheSuperUserOnlyAndIsLogged()
    {
        ShellSite site;
        QVERIFY(site.LoginOperator());
        QCOMPARE(CWindowTitle::ToggleDeviceLogging(), -1);
        QVERIFY(!CWindowTitle::DeviceLoggingOn());

        QVERIFY(site.LoginRoot());
        CWindowTitle title(nullptr, true);
        std::unique_ptr<CBaseDialog> pDialog(CWindowTitle::BuildAboutDialog(&title, nullptr));
        auto* pLogo = pDialog->findChild<CDoubleClickLabel*>(QStringLiteral("label"));
        QTest::mouseDClick(pLogo, Qt::LeftButton);
        QVERIFY(CWindowTitle::DeviceLoggingOn());
        // A second opening keeps the state: the next double click turns it off.
        pDialog.reset(CWindowTitle::BuildAboutDialog(&title, nullptr));
        QTest::mouseDClick(pDialog->findChild<CDoubleClickLabel*>(QStringLiteral("label")), Qt::LeftButton);
        QVERIFY(!CWindowTitle::DeviceLoggingOn());
        // The second double click left logging off, so this call turns it on and the next one
        // turns it off again.
        QCOMPARE(CWindowTitle::ToggleDeviceLogging(), 3);
        QCOMPARE(CWindowTitle::ToggleDeviceLogging(), 0);

        const auto logs = ShellSite::Logs();
        // Two double clicks and two direct calls make four entries; the operator's refused attempt
        // leaves none.
        QCOMPARE(logs.size(), size_t(4));
        for (const auto& row : logs)
        {
            QCOMPARE(row.nType, int(Corvane::tagOperationLog::SaveLocalParameters));
            QCOMPARE(row.uUser, site.m_pRoot->GetLSH());
        }
        QCOMPARE(logs[0].strContent, QStringLiteral("Device library file logging on"));
        QCOMPARE(logs[1].strContent, QStringLiteral("Device library file logging off"));
    }

    // Each side is limited on its own, and smaller pictures are not enlarged. 360x300 becomes
    // 200x150, whereas keeping its proportions would give 180x150.
    void viewerShowsPicturesAtMostTheLabelSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        // Pictures under 2^17 pixels: Qt scales larger ones smoothly on its own
        // thread pool, whose futex hand-over the thread checker cannot see.
        QTest::newRow("larger, distorted") << QSize(360, 300) << QSize(200, 150);
        QTest::newRow("smaller") << QSize(160, 120) << QSize(160, 120);
        // Only the width exceeds the 200x150 label: 350 is cut to 200 while the height stays 50.
        QTest::newRow("wide only") << QSize(350, 50) << QSize(200, 50);
    }
    void viewerShowsPicturesAtMostTheLabelSize()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        ShellSite site;
        // Allocated on the heap because the viewer deletes itself when closed.
        auto* pViewer = new SnapShotDialog;
        // Set before the picture is loaded, since the label size is the limit for scaling.
        pViewer->ImageLabel()->setFixedSize(200, 150);
        pViewer->SetSnapFile(WritePicture(m_dir, QStringLiteral("shot.png"), picture, Qt::blue));
        QCOMPARE(pViewer->ImageLabel()->pixmap(Qt::ReturnByValue).size(), shown);
        QCOMPARE(LogTypes(), std::vector<int>{900});
        QCOMPARE(ShellSite::Logs()[0].strContent, QStringLiteral("Preview Snapshot File"));
        pViewer->close();
        // The close only posts the delete, and no event loop runs here to deliver it. Flushing it
        // makes the viewer go before site does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void folderOrUnreadableFileShowsAndLogsNothing()
    {
        ShellSite site;
        QPointer<SnapShotDialog> pViewer = new SnapShotDialog;
        // A folder is taken over into the path box although there is no picture to show.
        pViewer->SetSnapFile(m_dir.path());
        QCOMPARE(pViewer->PathBox()->currentText(), m_dir.path());
        // Returned by value, a label without a picture gives a null pixmap, so there is no pointer
        // to check first.
        QVERIFY(pViewer->ImageLabel()->pixmap(Qt::ReturnByValue).isNull());
        QFile junk(m_dir.filePath(QStringLiteral("junk.png")));
        junk.open(QIODevice::WriteOnly);
        // The suffix promises a picture but the content cannot be decoded, so the load has to fail
        // on the data.
        junk.write("not a picture");
        junk.close();
        pViewer->SetSnapFile(junk.fileName());
        QVERIFY(ShellSite::Logs().empty());
        pViewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pViewer.isNull()); // deleted on close
    }

    void dropsTakeLocalFilesOnlyAndShowTheLast()
    {
        ShellSite site;
        std::unique_ptr<SnapShotDialog> pViewer(new SnapShotDialog);
        // The unique_ptr owns this viewer; with the attribute left on, a close would delete it a
        // second time.
        pViewer->setAttribute(Qt::WA_DeleteOnClose, false);
        // Larger than both pictures, so the size checked at the end is the unscaled 60x40 of
        // b.png.
        pViewer->ImageLabel()->setFixedSize(700, 500);

        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/a.png"))});
        QDragEnterEvent enterWeb(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
        // Starts from not accepted, so the check below sees the handler's decision and not the
        // state the event was built with.
        enterWeb.ignore();
        QApplication::sendEvent(pViewer->ImageLabel(), &enterWeb);
        QVERIFY(!enterWeb.isAccepted());

        QMimeData files;
        // The order matters: b.png comes last and is the one expected to stay on show.
        files.setUrls({QUrl::fromLocalFile(WritePicture(m_dir, QStringLiteral("a.png"), QSize(100, 80), Qt::red)),
                       QUrl::fromLocalFile(WritePicture(m_dir, QStringLiteral("b.png"), QSize(60, 40), Qt::green))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(pViewer->ImageLabel(), &enter); // as a drag over the picture arrives
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pViewer->ImageLabel(), &drop);
        // The box keeps a single entry for the last file, although two files were dropped.
        QCOMPARE(pViewer->PathBox()->count(), 1);
        QCOMPARE(pViewer->PathBox()->currentText(), m_dir.filePath(QStringLiteral("b.png")));
        QCOMPARE(pViewer->ImageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(60, 40));
        // Two entries show that both files were previewed in turn, not just the one that remains
        // visible.
        QCOMPARE(LogTypes(), (std::vector<int>{900, 900}));
    }

    void fileMenuReusesTheOpenViewerWithTheCaptureFolder()
    {
        ShellSite site;
        CWindowTitle title(nullptr, true);
        title.SelectMenu(title.ActionById(1));
        SnapShotDialog* pViewer = CWindowTitle::SnapshotViewer();
        QVERIFY(pViewer);
        QVERIFY(pViewer->isVisible());
        const QString strCapture = pViewer->PathBox()->currentText();
        QVERIFY(!strCapture.isEmpty());
        // Emptied so that the later comparison proves the second menu call fills in the folder
        // again.
        pViewer->PathBox()->clear();
        title.SelectMenu(title.ActionById(1));
        // The same pointer means the open viewer was reused and no second one was built.
        QCOMPARE(CWindowTitle::SnapshotViewer(), pViewer);
        QCOMPARE(pViewer->PathBox()->currentText(), strCapture);
        pViewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // SnapshotViewer() must give null once the viewer is deleted, so that no caller is left
        // with a dangling pointer.
        QVERIFY(!CWindowTitle::SnapshotViewer());
    }

    void snapshotNoticeOpensAViewerOnItsFile()
    {
        ShellSite site;
        // Has to precede the main window, whose tab host takes its window id while it is being
        // built.
        CViewStoregeManager::Instance()->ResetWindowIdsForTest();
        CMainWindow window;
        CSnapshotInfoWnd notice(&window);
        const QString strPath = WritePicture(m_dir, QStringLiteral("notice.png"), QSize(40, 30), Qt::yellow);
        notice.SetFilePath(strPath);
        notice.show();
        QTest::mouseDClick(&notice, Qt::LeftButton);
        // findChild searches descendants only, so a hit also proves that the viewer belongs to the
        // main window.
        auto* pViewer = window.findChild<SnapShotDialog*>();
        QVERIFY(pViewer);
        QVERIFY(pViewer->isVisible());
        QCOMPARE(pViewer->PathBox()->currentText(), strPath);
        QVERIFY(!notice.isVisible());
        pViewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both managers are singletons that outlive the window, so what it registered is dropped
        // here for later tests.
        ClientRestoreMgr::Instance()->Clear();
        CViewStoregeManager::Instance()->Clear();
    }

    // Takes the path set in initTestCase back before the directory behind it is removed.
    void cleanupTestCase() { qCorvane::SetTargetPathForTest(QString()); }
};

QTEST_MAIN(TestShellDialogs)
#include "test_shell_dialogs.moc"
