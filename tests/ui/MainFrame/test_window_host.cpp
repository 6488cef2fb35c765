// The tab host and the main window: tabs follow the pages shown, the control
// panel stays fixed at the left, the last tab of the main window is never
// closed by itself, a dragged-out window goes with its last tab, the layout
// file restores windows and tabs, and the close needs its right.
#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/MainFrame/BaseDragFrame.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/MainFrame/ClientRestoreMgr.h"
#include "ui/MainFrame/CustomEvent.h"
#include "ui/MainFrame/MainWindow.h"
#include "ui/MainFrame/StandInPages.h"
#include "ui/MainFrame/WindowTitle.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Public/Dialogs/BusinessInterfaceMgr.h"
#include "ui/Public/UiKit.h"
#include "ui/Shell/ClientConfigMgr.h"
#include "ui/TabBar/TabScene.h"

#include <memory>

namespace {

// Lists the page types from left to right, as stored in each tab's data, so one comparison covers
// number, kind and order of the tabs.
QList<int> TabTypes(CBaseDragFrame* pHost)
{
    QList<int> list;
    for (int i = 0; i < pHost->TabScene()->Count(); ++i)
        list << pHost->TabScene()->TabData(i).toInt();
    return list;
}

// Gives the page types the restore manager holds for a window, in their stored order. Comparing it
// with TabTypes shows whether the layout to be saved follows the tabs.
QList<int> Values(int nId)
{
    QList<int> list;
    for (FrameType e : ClientRestoreMgr::Instance()->Values(nId))
        list << e;
    return list;
}

} // namespace

// Most tests build a CMainWindow, act on its host or title strip and compare the tabs with what
// the restore manager recorded. The managers and the main view container are singletons shared by
// all tests. A layout has to be loaded before the window is built, since the window sets up its
// tabs from it during construction.
class TestWindowHost : public QObject
{
    Q_OBJECT

private:
    // Serves as the target path, so the layout file written on closing lands here.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        UiKit::InstallClientStyle();
        qCorvane::SetTargetPathForTest(m_dir.path() + QStringLiteral("/"));
        // Owned by the application object, so it lives through all tests.
        new CBusinessInterfaceMgr(qApp);
    }

    // Clears the restore manager first, which deletes dragged-out windows still open, then the
    // stored views. The ids restart last, so the next main window gets id 0 again.
    void cleanup()
    {
        ClientRestoreMgr::Instance()->Clear();
        CViewStoregeManager::Instance()->Clear();
        CViewStoregeManager::Instance()->ResetWindowIdsForTest();
    }

    void firstStartShowsOnlyTheControlPanelCentred()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        CMainWindow window;
        CBaseDragFrame* pHost = window.MainHost();
        QCOMPARE(pHost->GetWndId(), 0);
        QCOMPARE(TabTypes(pHost), QList<int>{1});
        // Centred across the width: (1920 - 1024) / 2 = 448. Downwards, 2 * 156 + 768 = 1080, so
        // centring goes by a height of 1080.
        QCOMPARE(window.pos(), QPoint(448, 156));
        QCOMPARE(window.size(), QSize(1024, 768));
        QCOMPARE(Values(0), QList<int>{1});
        QCOMPARE(pHost->TabScene()->FixedCount(), 1);
    }

    // A new page goes directly behind the fixed control panel and not to the end: showing 5 and
    // then 9 gives 1, 9, 5. The new tab becomes the current one, here index 1, and the restore
    // manager records the same order and the same current page.
    void pagesGoBehindTheFixedControlPanel()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        CMainWindow window;
        window.show();
        CBaseDragFrame* pHost = window.MainHost();
        pHost->ShowPageByType(5);
        pHost->ShowPageByType(9);
        QCOMPARE(TabTypes(pHost), (QList<int>{1, 9, 5}));
        QCOMPARE(Values(0), (QList<int>{1, 9, 5}));
        QCOMPARE(pHost->TabScene()->CurrentIndex(), 1);
        QCOMPARE(ClientRestoreMgr::Instance()->GetCurrentValue(0), 9);
        // The host shows the very widget the view manager holds for type 9, not a second one.
        QCOMPARE(pHost->StackedArea()->currentWidget(), CViewStoregeManager::Instance()->GetViewByType(9));
        // Already a tab: selected, not added again.
        pHost->ShowPageByType(5);
        QCOMPARE(pHost->TabScene()->Count(), 3);
        QCOMPARE(pHost->TabScene()->CurrentIndex(), 2);
        // No page for 12; 14 opens the options instead of a tab.
        QSignalSpy options(pHost, &CBaseDragFrame::SignalOpenSystem);
        pHost->ShowPageByType(12);
        pHost->ShowPageByType(14);
        // Neither call may add a tab, and only 14 sends the signal.
        QCOMPARE(pHost->TabScene()->Count(), 3);
        QCOMPARE(options.size(), 1);
        // A live view opens in the container and closes with its tab.
        pHost->ShowPageByType(2);
        QVERIFY(CMainViewContainer::Instance()->IsMainViewOpen(2));
        // Looked up by type, because the place of a tab depends on what was opened after it.
        pHost->OnTabClosed(TabTypes(pHost).indexOf(2));
        QVERIFY(!CMainViewContainer::Instance()->IsMainViewOpen(2));
        QVERIFY(!CViewStoregeManager::Instance()->GetViewByType(2)->GetVisible());
        // The recorded layout is back to the state before the live view was opened.
        QCOMPARE(Values(0), (QList<int>{1, 9, 5}));
        QImage picture = window.grab().toImage();
        picture.save(UiKit::GalleryPath(QStringLiteral("main_window")));
    }

    // Closing the only tab of the main window is turned into one request to close the window, and
    // the tab itself stays until that is decided.
    void lastTabOfTheMainWindowAsksToClose()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        CMainWindow window;
        CBaseDragFrame* pHost = window.MainHost();
        QSignalSpy closing(pHost, &CBaseDragFrame::SignalCloseWindow);
        pHost->OnTabClosed(0);
        QCOMPARE(closing.size(), 1);
        QCOMPARE(TabTypes(pHost), QList<int>{1});
    }

    void closingTheAlarmTabDocksThePanel()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        CMainWindow window;
        window.show();
        CBaseDragFrame* pHost = window.MainHost();
        // Opens the page through an event sent to the host, another way in besides ShowPageByType.
        qCorvane::CCustomEvent event(qCorvane::kEventShowPage);
        event.SetData(15, 32);
        QCoreApplication::sendEvent(pHost, &event);
        QVERIFY(window.BottomStrip()->isHidden());
        QCOMPARE(TabTypes(pHost), (QList<int>{1, 15}));
        // Index 1 is the alarm tab, behind the control panel at 0.
        pHost->OnTabClosed(1);
        // isHidden() reports the strip's own state, so the check does not depend on whether its
        // parents are on screen.
        QVERIFY(!window.BottomStrip()->isHidden());
        QVERIFY(window.AlarmPanel()->IsRaise());
    }

    void draggedOutWindowGoesWithItsLastTab()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        CMainWindow window;
        // The window deletes itself after its last tab, so the test only watches it through a
        // QPointer.
        QPointer<CBaseDragFrame> pOther = new CBaseDragFrame(nullptr);
        const int nId = pOther->GetWndId();
        // Id 0 belongs to the main window built above.
        QVERIFY(nId > 0);
        pOther->ShowPageByType(7);
        QCOMPARE(ClientRestoreMgr::Instance()->FindValue(FrameType(7)), nId);
        pOther->OnTabClosed(0);
        // The delete is deferred, so this keeps the event loop running until the pointer turns
        // null.
        QTRY_VERIFY(!pOther);
        QVERIFY(!ClientRestoreMgr::Instance()->GetWndById(nId));
        // The view has to be detached before the window goes; as a child it would be deleted along
        // with it, while the view manager still hands it out.
        QVERIFY(!CViewStoregeManager::Instance()->GetViewByType(7)->parent());
    }

    void restoresWindowsAndTabs()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        const QString strPath = m_dir.filePath(QStringLiteral("layout.xml"));
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first Views element goes to the main window and the second to a dragged-out window
        // with id 1. ViewType names the page to be current: 4 is at index 1 of 1, 4, 3, and 8 is
        // at index 1 of 6, 8.
        file.write("<Corvane>"
                   "<Views Screen=\"0\" ViewType=\"4\" WindowFullScreen=\"0\" WindowMaximized=\"0\" X=\"10\" Y=\"20\""
                   " Width=\"1100\" Height=\"800\"><View>1</View><View>4</View><View>3</View></Views>"
                   "<Views Screen=\"0\" ViewType=\"8\" WindowFullScreen=\"0\" WindowMaximized=\"0\" X=\"300\""
                   " Y=\"200\" Width=\"700\" Height=\"500\"><View>6</View><View>8</View></Views></Corvane>");
        file.close();
        // Loaded before the main window exists, because its constructor restores both windows from
        // this data.
        QVERIFY(ClientRestoreMgr::Instance()->LoadXml(strPath));
        CMainWindow window;
        QCOMPARE(TabTypes(window.MainHost()), (QList<int>{1, 4, 3}));
        QCOMPARE(window.size(), QSize(1100, 800));
        QCOMPARE(window.pos(), QPoint(10, 20));
        auto* pOther = qobject_cast<CBaseDragFrame*>(ClientRestoreMgr::Instance()->GetWndById(1));
        QVERIFY(pOther);
        QVERIFY(pOther->isWindow());
        QVERIFY(pOther->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(TabTypes(pOther), (QList<int>{6, 8}));
        // Lets queued events run before the current tabs and the second window's geometry are
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(window.MainHost()->TabScene()->CurrentIndex(), 1);
        QCOMPARE(pOther->TabScene()->CurrentIndex(), 1);
        QCOMPARE(pOther->geometry(), QRect(300, 200, 700, 500));
        ClientRestoreMgr::Instance()->Clear(); // deletes the open dragged-out window
    }

    // A layout file that was loaded but names no windows counts as a saved state without tabs. It
    // differs from a start without any file, where the control panel is shown.
    void emptyLayoutLeavesNoTabs()
    {
        const QString strPath = m_dir.filePath(QStringLiteral("empty.xml"));
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<Corvane/>");
        file.close();
        QVERIFY(ClientRestoreMgr::Instance()->LoadXml(strPath));
        CMainWindow window;
        QCOMPARE(window.MainHost()->TabScene()->Count(), 0);
    }

    void sizeActions_data()
    {
        QTest::addColumn<int>("nScreenWidth");
        QTest::addColumn<bool>("bMaximises");
        // A screen narrower than 1024 must refuse the maximise action and leave the action
        // unticked.
        QTest::newRow("1000x768") << 1000 << false;
        QTest::newRow("1280x1024") << 1280 << true;
    }
    void sizeActions()
    {
        QFETCH(int, nScreenWidth);
        QFETCH(bool, bMaximises);
        const int nHeight = nScreenWidth == 1280 ? 1024 : 768;
        // Both rectangles of the screen are the same, so a maximised window has to cover the whole
        // of it.
        UiKit::ScopedScreens screens({{QRect(0, 0, nScreenWidth, nHeight), QRect(0, 0, nScreenWidth, nHeight)}});
        CMainWindow window;
        window.show();
        CWindowTitle* pTitle = window.MainHost()->Title();
        pTitle->ChangSizeTo1024();
        QCOMPARE(window.size(), QSize(1024, 768));
        pTitle->SizeAction(2)->trigger();
        QCOMPARE(pTitle->SizeAction(2)->isChecked(), bMaximises);
        // Covers both rows at once: the geometry must equal the screen when maximising is allowed
        // and must differ from it when it is not.
        QCOMPARE(window.geometry() == QRect(0, 0, nScreenWidth, nHeight), bMaximises);
        if (bMaximises) {
            // From the maximised state this goes back to the last normal size, 1024x768.
            pTitle->ChaneMaxSizeOrRestore();
            QCOMPARE(window.size(), QSize(1024, 768));
        }
        // A size of its own is applied as given, ticks action 2 and leaves the remembered normal
        // size at 1024, whichever branch was taken before.
        pTitle->OnShowSize(800, 600);
        QCOMPARE(window.size(), QSize(800, 600));
        QVERIFY(pTitle->SizeAction(2)->isChecked());
        QCOMPARE(pTitle->CurrentNormalSize(), CWindowTitle::kSize1024);
    }

    void menuDispatchById_data()
    {
        QTest::addColumn<int>("nId");
        QTest::addColumn<int>("nType");
        // Each pair is a menu entry id and the page type it must open.
        const int kTable[][2] = {{516, 1}, {520, 3}, {518, 4}, {519, 5}, {778, 6}, {774, 13},
                                 {769, 8}, {770, 9}, {772, 10}, {771, 11}};
        for (const auto& row : kTable)
            QTest::newRow(QByteArray::number(row[0]).constData()) << row[0] << row[1];
    }
    void menuDispatchById()
    {
        QFETCH(int, nId);
        QFETCH(int, nType);
        CMainWindow window;
        CWindowTitle* pTitle = window.MainHost()->Title();
        QVERIFY(pTitle->MenuBar());
        QCOMPARE(pTitle->MenuBar()->parentWidget(), pTitle);
        QAction* pAction = pTitle->ActionById(nId);
        QVERIFY(pAction);
        // Set up before the entry is chosen, since the signal is sent during that call.
        QSignalSpy pages(pTitle, &CWindowTitle::ShowPage);
        pTitle->SelectMenu(pAction);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0][0].toInt(), nType);
        // The tab is only searched for, because the control panel may stand beside it; for 516 the
        // page is the panel itself.
        QVERIFY(TabTypes(window.MainHost()).contains(nType));
    }

    void menuTree()
    {
        CMainWindow window;
        CWindowTitle* pTitle = window.MainHost()->Title();
        QStringList listMenus;
        // The texts still contain the ampersands that mark the access keys.
        for (QAction* pTop : pTitle->MenuBar()->actions())
            listMenus << pTop->text();
        QCOMPARE(listMenus, (QStringList{"&File", "&System", "&View", "&Tools", "&Help"}));
        // Checks that an action exists for each of these ids; the message names the missing one.
        for (int nId : {1, 2, 3, 4, 257, 259, 261, 262, 263, 513, 514, 515, 517, 779, 1025, 1027, 1028, 1029})
            QVERIFY2(pTitle->ActionById(nId), qPrintable(QString::number(nId)));
        QVERIFY(!pTitle->ActionById(777));
        QCOMPARE(pTitle->ActionById(1028)->shortcut(), QKeySequence(Qt::Key_F1));
        // The window without menus offers its sizes from the size button.
        CBaseDragFrame other(nullptr);
        QVERIFY(!other.Title()->MenuBar());
    }

    // Without a config and with Translator 0 the plain file name is expected, while value 3 adds
    // _ch before the suffix.
    void userManualName()
    {
        const QString strTitle = qCorvane::GetWindowTitle();
        QCOMPARE(CWindowTitle::UserManualName(nullptr), strTitle + " User Manual.pdf");
        QTemporaryDir dir;
        // Writes a Setup.xml with the given setting, loads it and hands the config over to the
        // caller. The same file is rewritten on every call.
        const auto load = [&](const QByteArray& value) {
            const QString strPath = dir.filePath("Setup.xml");
            QFile file(strPath);
            file.open(QIODevice::WriteOnly);
            file.write("<Corvane>" + value + "</Corvane>");
            file.close();
            auto* pConfig = new ClientConfigMgr;
            pConfig->LoadConfigXml(strPath);
            return std::unique_ptr<ClientConfigMgr>(pConfig);
        };
        // The temporary config lives until the end of the full expression, so the raw pointer
        // stays valid during the call.
        QCOMPARE(CWindowTitle::UserManualName(load("<Translator><Value>0</Value></Translator>").get()), strTitle + " User Manual.pdf");
        QCOMPARE(CWindowTitle::UserManualName(load("<Translator><Value>3</Value></Translator>").get()),
                 strTitle + " User Manual_ch.pdf");
    }

    void closeWithoutTheRightKeepsTheClientRunning()
    {
        CMainWindow window;
        window.show();
        // Nobody has logged in, so the close is refused: close() gives false and the window stays
        // up.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        // A refused close must not write the layout either.
        QVERIFY(!QFile::exists(qCorvane::GetTargetPathFile(QStringLiteral("ClientRestore.xml"))));
    }

    void forcedCloseSavesTheLayoutWithoutAsking()
    {
        CMainWindow window;
        // The counter belongs to a singleton, so it is compared with its value before the close.
        const int nSaves = CMainViewContainer::Instance()->SaveStateCount();
        // This path needs no login: it writes the layout file at once but does not have the
        // container save its state.
        window.OnCloseWindow();
        QVERIFY(QFile::exists(qCorvane::GetTargetPathFile(QStringLiteral("ClientRestore.xml"))));
        QCOMPARE(CMainViewContainer::Instance()->SaveStateCount(), nSaves);
        // The target directory is shared by all tests of this class, so the file is removed again.
        QFile::remove(qCorvane::GetTargetPathFile(QStringLiteral("ClientRestore.xml")));
    }

    void cleanupTestCase()
    {
        // Resets the path before m_dir is removed.
        qCorvane::SetTargetPathForTest(QString());
    }
};

QTEST_MAIN(TestWindowHost)
#include "test_window_host.moc"
