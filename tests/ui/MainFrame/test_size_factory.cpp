// Normal, maximised-by-geometry and full-screen sizes of windows.
#include <QtTest>

#include "ui/Public/UiKit.h"
#include "ui/MainFrame/WidgetSizeFactory.h"

// Drives CWidgetSizeFactory and CFullScreenWidget through their size changes and checks the
// resulting geometry and window flags. The factory treats a window as maximised by comparing
// geometry, so one factory has to see both the maximise and the restore of a window.
// CFullScreenWidget turns from a child into a window of its own and back again.
class TestSizeFactory : public QObject
{
    Q_OBJECT

private slots:
    void normalWithoutSavedGeometryIsTheStandardOne()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QWidget window;
        window.setGeometry(100, 100, 400, 300);
        window.showMaximized();
        CWidgetSizeFactory factory;
        factory.ShowNormal(&window);
        QVERIFY(!window.isMaximized());
    }

    void maximiseTwiceRestoresTheFirstGeometry()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QWidget window;
        window.setGeometry(100, 100, 400, 300);
        window.show();
        CWidgetSizeFactory factory;
        QVERIFY(!factory.IsMaximized(&window));
        factory.ShowMaximized(&window);
        // The window fills 1920x1040 by plain geometry.
        QCOMPARE(window.geometry(), QRect(0, 0, 1920, 1040));
        QVERIFY(factory.IsMaximized(&window));
        // A second call must not save the already maximised rectangle as the normal one, or
        // ShowNormal would restore 1920x1040.
        factory.ShowMaximized(&window);
        QCOMPARE(factory.SavedNormalGeometry(), QRect(100, 100, 400, 300));
        factory.ShowNormal(&window);
        QCOMPARE(window.geometry(), QRect(100, 100, 400, 300));
    }

    void movedByHandIsNoLongerMaximised()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QWidget window;
        window.setGeometry(100, 100, 400, 300);
        window.show();
        CWidgetSizeFactory factory;
        factory.ShowMaximized(&window);
        window.resize(1900, 1000);
        QVERIFY(!factory.IsMaximized(&window));
        factory.ShowNormal(&window);
        // After the resize the window no longer counts as maximised, so ShowNormal leaves
        // 1900x1000 alone and does not bring back 400x300.
        QCOMPARE(window.size(), QSize(1900, 1000));
    }

    void fullScreenWidgetSwitchesItsWindowType()
    {
        QWidget parent;
        auto* pChild = new CFullScreenWidget(&parent);
        // The mask covers three flag bits: all are clear while embedded and all are set in full
        // screen.
        QCOMPARE(static_cast<int>(pChild->windowFlags()) & 0x13, 0);
        pChild->ExitFullScreen(); // not full screen: nothing
        QVERIFY(pChild->parentWidget() == &parent);
        QVERIFY(!pChild->isWindow());
        pChild->EnterFullScreen();
        QVERIFY(pChild->isFullScreen());
        QCOMPARE(static_cast<int>(pChild->windowFlags()) & 0x13, 0x13);
        // Escape leaves full screen only without a modifier.
        QTest::keyClick(pChild, Qt::Key_Escape, Qt::ShiftModifier);
        QVERIFY(pChild->isFullScreen());
        QTest::keyClick(pChild, Qt::Key_Escape);
        QVERIFY(!pChild->isFullScreen());
        QCOMPARE(static_cast<int>(pChild->windowFlags()) & 0x13, 0);
        QVERIFY(!pChild->isWindow());
        pChild->OnChangeScreen();
        QVERIFY(pChild->isFullScreen());
    }
};

QTEST_MAIN(TestSizeFactory)
#include "test_size_factory.moc"
