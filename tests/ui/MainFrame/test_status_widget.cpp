// The status frame: the meter level table, the meters' segment colours as
// painted, the low-memory limit, the date signal across midnight on an
// injected clock, and the user popup.
#include <QDir>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

#include "ui/MainFrame/BaseDragFrame.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/MainFrame/ClientRestoreMgr.h"
#include "ui/MainFrame/MainWindow.h"
#include "ui/MainFrame/ShellSite.h"
#include "ui/MainFrame/StandInPages.h"
#include "ui/MainFrame/StatusWidget.h"

namespace
{

// Compared for exact equality with grabbed pixels, so a change to the painted colours has to be
// repeated here.
const QColor kRed(248, 8, 9);
const QColor kGreen(134, 183, 66);

// A stopped sampler whose figures the test sets.
struct StatusFixture
{
    // Stops the sampler first, so that no real reading replaces the figures a test stores before
    // it calls ShowStatus. The clock reads the member now on each call, so a test moves time by
    // assigning to it.
    StatusFixture()
    {
        // Fixes the layout that the pixel checks rely on, such as the meter width of 41.
        widget.setFixedSize(186, 36);
        widget.StopGetStatus();
        widget.SetClock([this] { return now; });
        qCorvane::SetBusinessNoticeSink(&notices);
    }
    // The sink points at the member notices, so it is unset before that member is destroyed.
    ~StatusFixture() { qCorvane::SetBusinessNoticeSink(nullptr); }

    StatusWidget widget;
    // Noon, far from midnight, so tests that do not set a time stay within one day.
    QDateTime now{QDate(2026, 3, 14), QTime(12, 0, 0)};
    ShellTest::NoticeRecorder notices;
};

} // namespace

// Each test stores figures in the sampler, calls ShowStatus by hand as one tick, and then checks
// levels, pixels, signals or notices. The popup tests send events straight to the widgets and do
// not depend on a real mouse. Tests that build a main window leave entries in singletons, which
// cleanup() removes after every test.
class TestStatusWidget : public QObject
{
    Q_OBJECT

private slots:
    void levelTable_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("level");
        // Percentages round up to tens: 10 gives 1, 11 gives 2 and 55 gives 6. Zero and below give
        // 0, and from 81 on the level stays at 9. The extreme values guard against overflow, since
        // a sum such as percent + 9 would overflow for INT_MAX.
        const int kCases[][2] = {{INT_MIN, 0}, {-19, 0}, {-5, 0}, {0, 0},  {1, 1},   {5, 1},   {10, 1},     {11, 2},
                                 {55, 6},      {80, 8},  {81, 9}, {90, 9}, {100, 9}, {250, 9}, {INT_MAX, 9}};
        for (const auto& c : kCases)
            QTest::addRow("%d%%", c[0]) << c[0] << c[1];
    }
    void levelTable()
    {
        QFETCH(int, percent);
        QFETCH(int, level);
        QCOMPARE(StatusWidget::LoadLevel(percent), level);
    }

    void metersPaintLitSegmentsRedFromTheLeft()
    {
        StatusFixture f;
        f.widget.Sampler().m_nCpuUsage.store(35);    // 4 segments
        f.widget.Sampler().m_nNetUsage[2].store(95); // the busiest adapter: 9 segments
        // A lower figure on the first adapter shows that the meter does not simply take that one,
        // which would give level 2.
        f.widget.Sampler().m_nNetUsage[0].store(20);
        // The stored figures reach the levels and the painting only through this tick.
        f.widget.ShowStatus();
        QCOMPARE(f.widget.CpuLevel(), 4);
        QCOMPARE(f.widget.NetLevel(), 9);
        const QImage image = f.widget.grab().toImage();
        QDir().mkpath(QStringLiteral(CORVANE_GALLERY_DIR));
        image.save(QStringLiteral(CORVANE_GALLERY_DIR "/status_widget.png"));

        const QRect rcCpu = f.widget.CpuMeterRect();
        QCOMPARE(rcCpu.width(), 41);
        // Integer division: with ten segments 41 / 10 gives 4 pixels each, and the one left over
        // stays unpainted.
        const int nSegment = rcCpu.width() / StatusWidget::kSegments;
        struct Meter
        {
            QRect rc;
            int nLevel;
        };
        for (const Meter& meter : {Meter{rcCpu, 4}, Meter{f.widget.NetMeterRect(), 9}})
        {
            const int y = (meter.rc.top() + 3 + meter.rc.bottom() - 3) / 2;
            for (int i = 0; i < StatusWidget::kSegments; ++i)
            {
                // Samples the middle of a segment, away from its edges. With 4-pixel segments the
                // points lie at 2, 6, 10 and 14 for the four red ones of level 4, and the first
                // green one lies at 18.
                const QPoint centre(meter.rc.left() + i * nSegment + nSegment / 2, y);
                QCOMPARE(image.pixelColor(centre), i < meter.nLevel ? kRed : kGreen);
            }
            // Nothing is painted past the tenth segment.
            const QPoint beyond(meter.rc.left() + 10 * nSegment + 2, y);
            QVERIFY(image.pixelColor(beyond) != kRed && image.pixelColor(beyond) != kGreen);
        }
    }

    // The limit itself is still allowed; one above it raises the signal and an event notice.
    // Nothing remembers that the warning was given, so two ticks give two of each.
    void memoryAboveTheLimitRaisesTheSignalOnEveryTick()
    {
        StatusFixture f;
        QSignalSpy spy(&f.widget, &StatusWidget::SignalMemNotEnough);
        f.widget.Sampler().m_ullMemUsage.store(StatusWidget::kMemoryLimit);
        f.widget.ShowStatus();
        QCOMPARE(spy.count(), 0);
        QVERIFY(f.notices.m_vNotices.empty());

        f.widget.Sampler().m_ullMemUsage.store(StatusWidget::kMemoryLimit + 1);
        f.widget.ShowStatus();
        f.widget.ShowStatus();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(f.notices.m_vNotices.size(), size_t(2));
        QCOMPARE(f.notices.m_vNotices[0].strKind, QStringLiteral("event"));
        QCOMPARE(f.notices.m_vNotices[0].strText,
                 QStringLiteral("System resource not enough, all preview will stopped."));
        QCOMPARE(f.notices.m_vNotices[0].pParent, &f.widget);
    }

    // The first tick reports the date because none was reported before; later ticks report only a
    // change of day.
    void dateSignalAtTheFirstTickAndAtMidnight()
    {
        StatusFixture f;
        QSignalSpy spy(&f.widget, &StatusWidget::SignalCurrentDateChange);
        f.now = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 500));
        f.widget.ShowStatus();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDate(), QDate(2026, 12, 31));
        // Same date as the tick before, so the count stays at 1.
        f.widget.ShowStatus();
        QCOMPARE(spy.count(), 1);
        f.now = QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0));
        f.widget.ShowStatus();
        // One tick past midnight is still January 1, so the two ticks after the change add a
        // single signal.
        f.now = f.now.addMSecs(StatusWidget::kTickMs);
        f.widget.ShowStatus();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toDate(), QDate(2027, 1, 1));
    }

    void popupFollowsTheCursorUnlessTheMainWindowIsMinimised()
    {
        QWidget mainWindow;
        mainWindow.resize(400, 300);
        // A child of mainWindow, which deletes it.
        auto* pStatus = new StatusWidget(&mainWindow);
        pStatus->StopGetStatus();
        pStatus->setGeometry(200, 10, 186, 36);
        pStatus->SetMainWindow(&mainWindow);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

        // Entering the frame while the main window is minimised must not bring up a popup for a
        // window that is out of sight.
        mainWindow.showMinimized();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(pStatus, &enter);
        QVERIFY(!pStatus->Popup()->isVisible());

        mainWindow.showNormal();
        QApplication::sendEvent(pStatus, &enter);
        QVERIFY(pStatus->Popup()->isVisible());
        // Nobody is logged in: the first values stay.
        QCOMPARE(pStatus->Popup()->ValueText(2), QStringLiteral("08:00 2010-10-28"));
        QCOMPARE(pStatus->Popup()->ValueText(0), QString());
        QDir().mkpath(QStringLiteral(CORVANE_GALLERY_DIR));
        pStatus->Popup()->grab().save(QStringLiteral(CORVANE_GALLERY_DIR "/status_popup.png"));
        // The popup's corner is worked out in main window coordinates. QRect::right() is 200 + 186
        // - 1 = 385 and bottom() is 10 + 36 - 1 = 45, so the popup starts at 385 minus its own
        // width and at y 45.
        const QPoint corner = mainWindow.mapToGlobal(
            QPoint(pStatus->geometry().right() - pStatus->Popup()->width(), pStatus->geometry().bottom()));
        QCOMPARE(pStatus->Popup()->pos(), corner);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(pStatus, &leave);
        QVERIFY(!pStatus->Popup()->isVisible());

        // The detail button toggles: the first click shows the popup and the second hides it,
        // without any enter or leave event.
        pStatus->OnBtnDetailClick();
        QVERIFY(pStatus->Popup()->isVisible());
        pStatus->OnBtnDetailClick();
        QVERIFY(!pStatus->Popup()->isVisible());
    }

    void pressOutsideThePopupClosesItAndIsSwallowed()
    {
        QWidget host;
        StatusMoreWidget popup(&host);
        popup.show();
        // In popup coordinates, 10 pixels beyond its lower right corner.
        const QPoint outside(popup.width() + 10, popup.height() + 10);
        QMouseEvent press(QEvent::MouseButtonPress, outside, popup.mapToGlobal(outside), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&popup, &press);
        QVERIFY(!popup.isVisible());
        // With this attribute Qt does not pass the closing press on to the widget under the
        // cursor, so the click does nothing but close the popup.
        QVERIFY(popup.testAttribute(Qt::WA_NoMouseReplay));

        popup.show();
        // Escape is sent as a shortcut override, the event Qt delivers ahead of the key press, and
        // that alone has to close the popup.
        QKeyEvent escape(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&popup, &escape);
        QVERIFY(!popup.isVisible());
    }

    void mainWindowKeepsItHiddenAndPassesItsSignalsOn()
    {
        CViewStoregeManager::Instance()->ResetWindowIdsForTest();
        CMainWindow window;
        StatusWidget* pStatus = window.MainHost()->Status();
        QVERIFY(pStatus);
        QCOMPARE(pStatus->size(), QSize(186, 36));
        window.show();
        // The window is shown, so only the status frame's own hidden state can make this false.
        QVERIFY(!pStatus->isVisible());
        pStatus->StopGetStatus();
        pStatus->SetClock([] { return QDateTime(QDate(2027, 2, 3), QTime(8, 0)); });
        pStatus->Sampler().m_ullMemUsage.store(StatusWidget::kMemoryLimit + 1);
        CMainViewContainer* pContainer = CMainViewContainer::Instance();
        // The container is a singleton and its counter may carry over from earlier tests, so only
        // the difference is checked.
        const int nStops = pContainer->MemNotEnoughCount();
        // A single tick raises both the date and the memory signal, and the container must receive
        // each.
        pStatus->ShowStatus();
        QCOMPARE(pContainer->CurrentDate(), QDate(2027, 2, 3));
        QCOMPARE(pContainer->MemNotEnoughCount(), nStops + 1);
        // A dragged-out window has no status frame.
        CBaseDragFrame other(nullptr);
        QVERIFY(!other.Status());
    }

    // Runs after each test, also a failed one, so that no windows, views or ids leak into the
    // next.
    void cleanup()
    {
        ClientRestoreMgr::Instance()->Clear();
        CViewStoregeManager::Instance()->Clear();
        CViewStoregeManager::Instance()->ResetWindowIdsForTest();
    }

    void popupShowsTheLoggedInUser()
    {
        ShellTest::ShellSite site;
        QVERIFY(site.LoginOperator());
        StatusMoreWidget popup;
        popup.InitUser();
        QCOMPARE(popup.ValueText(0), QStringLiteral("otto"));
        QCOMPARE(popup.ValueText(1), QStringLiteral("Operator"));
        // The time comes from the login and is not fixed by the test, so only its format is
        // checked.
        QVERIFY(QDateTime::fromString(popup.ValueText(2), QStringLiteral("hh:mm yyyy-MM-dd")).isValid());
    }
};

QTEST_MAIN(TestStatusWidget)
#include "test_status_widget.moc"
