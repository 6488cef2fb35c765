/*
 * Tests a text frame that the user drags within a border, and a small speed label. The border is
 * given by two corner points, and a frame released outside it springs back to one pixel inside. A
 * press colours the text and starts the drag, moves shift the frame while it is within the border,
 * and the release corrects the position, restores the colour and reports number and position.
 */
#include <QSignalSpy>
#include <QtTest>

#include "ui/Public/Controls/TextFrame.h"
#include "ui/Public/UiKit.h"

class TestTextFrame : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this first and then runs springBack() once for each row.
    void springBack_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("expected");
        // Border (100, 100) to (500, 400).
        QTest::newRow("inside") << QRect(200, 200, 80, 30) << QPoint(200, 200);
        QTest::newRow("left by 5") << QRect(95, 200, 80, 30) << QPoint(101, 200);
        QTest::newRow("top") << QRect(200, 90, 80, 30) << QPoint(200, 101);
        // The frame would end at 450 + 80 = 530, past 500, so its left edge goes to 500 - 80 - 1 =
        // 419.
        QTest::newRow("right") << QRect(450, 200, 80, 30) << QPoint(500 - 80 - 1, 200);
        QTest::newRow("bottom") << QRect(200, 380, 80, 30) << QPoint(200, 400 - 30 - 1);
        // Only one side is corrected per call: x becomes 101, while y stays 380 although 380 + 30
        // = 410 is past 400.
        QTest::newRow("left and bottom: left only") << QRect(95, 380, 80, 30) << QPoint(101, 380);
    }
    void springBack()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, expected);
        QCOMPARE(CTextFrame::SpringBack(frame, QRect(QPoint(100, 100), QPoint(500, 400))), expected);
    }

    void releaseReportsPosition()
    {
        CTextFrame frame;
        frame.SetNumber(3);
        frame.SetBorder(QPoint(100, 100), QPoint(500, 400));
        frame.setGeometry(95, 200, 80, 30);
        frame.show();
        QSignalSpy released(&frame, &CTextFrame::SignalMouseRelease);
        QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(frame.TextLabel()->styleSheet().contains(QStringLiteral("0, 0, 255")));
        QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(frame.pos(), QPoint(101, 200));
        QCOMPARE(released.at(0).at(0).toInt(), 3);
        // The signal carries the corrected position, not the one at which the button was released.
        QCOMPARE(released.at(0).at(1).toPoint(), QPoint(101, 200));
        QVERIFY(frame.TextLabel()->styleSheet().contains(QStringLiteral("255, 255, 255")));
    }

    void dragStopsAtTheEdge()
    {
        CTextFrame frame;
        frame.SetBorder(QPoint(100, 100), QPoint(500, 400));
        frame.setGeometry(421, 200, 80, 30);
        frame.show();
        QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(10, 10));
        // The move events are built by hand to set the global position and the held left button,
        // on which the drag depends.
        QMouseEvent move(QEvent::MouseMove, QPoint(5, 10), QPoint(425, 210), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&frame, &move);
        // The frame one pixel larger is no longer inside the border.
        QCOMPARE(frame.pos(), QPoint(421, 200));
        frame.move(300, 200);
        QMouseEvent inside(QEvent::MouseMove, QPoint(30, 10), QPoint(330, 210), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&frame, &inside);
        // The press offset of (10, 10) still applies: 330 - 10 = 320 and 210 - 10 = 200.
        QCOMPARE(frame.pos(), QPoint(320, 200));
        QMouseEvent outside(QEvent::MouseMove, QPoint(40, 10), QPoint(600, 210), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&frame, &outside);
        // A move too far out is ignored altogether; the frame is not pushed up to the edge.
        QCOMPARE(frame.pos(), QPoint(320, 200));
    }

    void textAndSpeedLabel()
    {
        CTextFrame frame;
        frame.SetShowText(QStringLiteral("Gate 1"));
        QCOMPARE(frame.TextLabel()->text(), QStringLiteral("Gate 1"));
        QCOMPARE(frame.TextLabel()->font().family(), QStringLiteral("Arial"));
        frame.resize(100, 40);
        frame.show();
        // A margin of 2 on each side leaves 100 - 4 by 40 - 4. A hidden widget receives its resize
        // event when it is shown, so this is read after show().
        QCOMPARE(frame.TextLabel()->geometry(), QRect(2, 2, 96, 36));
        CSpeedLabel speed(nullptr, Qt::FramelessWindowHint);
        speed.setText(QStringLiteral("2x"));
        QCOMPARE(speed.Label()->text(), QStringLiteral("2x"));
        QCOMPARE(speed.size(), QSize(108, 44));
    }
};

QTEST_MAIN(TestTextFrame)
#include "test_text_frame.moc"
