/*
 * Drives the button controls through direct calls, simulated clicks and hand-made events, then
 * checks the signals, style sheets and pixels that result. Each test builds its own widgets on the
 * stack, so only the style installed by initTestCase is shared. Signal spies are attached after
 * construction, which keeps anything emitted while a control is built out of the counts.
 */
#include <QSignalSpy>
#include <QtTest>

#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/UiKit.h"

class TestButtons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }

    void rankSelector()
    {
        CRankButton rank;
        QCOMPARE(rank.GetRank(), 1u);
        QVERIFY(rank.Button(0)->styleSheet().contains(QStringLiteral("button_hover")));
        QVERIFY(!rank.Button(1)->styleSheet().contains(QStringLiteral("button_hover")));
        QSignalSpy changed(&rank, &CRankButton::RankChanged);
        QSignalSpy clicked(&rank, &CRankButton::ClickRank);
        // Ranks run from 1 to 3, so 0 and 4 are refused with false, leaving both the rank and the
        // signal count as they were.
        QVERIFY(!rank.SetRank(0));
        QVERIFY(!rank.SetRank(4));
        QCOMPARE(rank.GetRank(), 1u);
        QCOMPARE(changed.count(), 0);
        QVERIFY(rank.SetRank(2));
        QCOMPARE(changed.count(), 1);
        // Setting the rank it already has returns true but emits nothing.
        QVERIFY(rank.SetRank(2));
        QCOMPARE(changed.count(), 1);
        QVERIFY(rank.Button(1)->styleSheet().contains(QStringLiteral("button_hover")));
        QVERIFY(!rank.Button(2)->styleSheet().contains(QStringLiteral("button_hover")));
        // Button indexes start at 0 and ranks at 1, so button 1 reports rank 2. That rank is
        // already current, hence a ClickRank without a RankChanged.
        rank.Button(1)->click();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toUInt(), 2u);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rank.Button(0)->text(), QStringLiteral("Low"));
    }

    void enterAndLeave()
    {
        CPushButton button(QStringLiteral("Apply"));
        QSignalSpy enter(&button, &CPushButton::SignalMouseEnter);
        QSignalSpy leave(&button, &CPushButton::SignalMouseLeave);
        QEvent e(QEvent::Enter);
        QApplication::sendEvent(&button, &e);
        QEvent l(QEvent::Leave);
        QApplication::sendEvent(&button, &l);
        QCOMPARE(enter.count(), 1);
        QCOMPARE(leave.count(), 1);
    }

    void throttledToolButton()
    {
        CToolButton button;
        button.SetClickIntervalEnable(true);
        button.SetClickInterval(100);
        button.resize(30, 30);
        button.show();
        QSignalSpy clicked(&button, &QToolButton::clicked);
        // Both clicks fall within the 100 ms interval, so only the first one counts; the 300 ms
        // wait below lets the interval run out.
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QTest::qWait(300);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 2);
        CUserToolButton user;
        user.SetData(7);
        QCOMPARE(user.GetData().toInt(), 7);
    }

    void iconButtonOpacity()
    {
        CIconButton button;
        QPixmap pixmap(10, 10);
        pixmap.fill(Qt::red);
        button.SetPixmap(pixmap);
        button.resize(20, 20);
        button.SetIconOpacity(0.0f);
        // Auto-hide off: full opacity whatever the property holds.
        QImage img = button.grab().toImage();
        QCOMPARE(img.pixelColor(9, 9), QColor(Qt::red));
        button.SetAutoHide(true);
        img = button.grab().toImage();
        QVERIFY(img.pixelColor(9, 9) != QColor(Qt::red));
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    }
};

QTEST_MAIN(TestButtons)
#include "test_buttons.moc"
