/*
 * Checks the combo boxes' tool tips, completion list and placement, and how the sliders turn
 * pixels into values and values into levels. The slider tests first ask the style where the handle
 * lies, then search for a pixel that yields the wanted value, so they hold no fixed pixel
 * positions. Placement is tested twice: as plain arithmetic on rectangles, and with a real window
 * on faked screens. Most expected numbers follow from evenly spaced levels with ties going
 * upwards.
 */
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QtTest>

#include "ui/Public/Controls/ComboBoxes.h"
#include "ui/Public/Controls/Sliders.h"
#include "ui/Public/UiKit.h"

namespace {

QRect HandleRect(CSlider& slider)
{
    // QSlider keeps its own initStyleOption protected, so the option is filled by hand. A field
    // that differs from the slider's real state would move the computed handle away from the
    // painted one.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.value();
    option.sliderValue = slider.value();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

// The x of the first press point whose handle-centred value is v.
int PressXFor(CSlider& slider, int nValue)
{
    // PixelPosToRangeValue takes the left edge of the handle, while a press centres the handle on
    // the mouse. The offset between the two is subtracted from x: a handle 10 pixels wide has its
    // centre 4 pixels right of its left edge.
    const QRect handle = HandleRect(slider);
    const int nCentre = handle.center().x() - handle.left();
    for (int x = 0; x < slider.width(); ++x)
        if (slider.PixelPosToRangeValue(x - nCentre) == nValue)
            return x;
    // No pixel of the slider maps to the value, for instance when the slider is too narrow to
    // reach each value.
    return -1;
}

} // namespace

class TestComboSlider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }

    void comboToolTipAndItems()
    {
        CComboBox combo;
        combo.AddItem(QStringLiteral("Main stream"), QStringLiteral("Full resolution"), 1);
        combo.AddItem(QStringLiteral("Sub stream"), QStringLiteral("Low resolution"), 2);
        // The box shows the current item's text as its tool tip; the longer text given to AddItem
        // belongs to the item and is stored under Qt::ToolTipRole.
        QCOMPARE(combo.toolTip(), QStringLiteral("Main stream"));
        combo.setCurrentIndex(1);
        QCOMPARE(combo.toolTip(), QStringLiteral("Sub stream"));
        QCOMPARE(combo.itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("Full resolution"));
        QCOMPARE(combo.itemData(0).toInt(), 1);
        combo.setEditable(true);
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("x"));
        QCOMPARE(combo.toolTip(), combo.currentText());
    }

    void completionPlacement()
    {
        const QRect screen(0, 0, 800, 600);
        // Room below: under the anchor.
        QCOMPARE(CFilterComboBox::CompletionGeometry(QPoint(100, 120), 24, 200, 206, 0, screen),
                 QRect(100, 120, 200, 206));
        // Near the right edge: pulled left; wider than the screen: cut.
        QCOMPARE(CFilterComboBox::CompletionGeometry(QPoint(700, 120), 24, 200, 100, 0, screen).left(), 600);
        QCOMPARE(CFilterComboBox::CompletionGeometry(QPoint(10, 120), 24, 900, 100, 0, screen).width(), 800);
        // Near the bottom: opens above the anchor.
        const QRect above = CFilterComboBox::CompletionGeometry(QPoint(100, 560), 24, 200, 206, 0, screen);
        // Below the anchor the list would end at 560 + 206 = 766, past 600. Going up by its own
        // height and the 24 of the box, less an overlap of 2, puts its top at 332.
        QCOMPARE(above, QRect(100, 560 - 206 - 24 + 2, 200, 206));
        // Second screen of two: kept inside it.
        QCOMPARE(CFilterComboBox::CompletionGeometry(QPoint(1550, 100), 24, 200, 100, 0, QRect(800, 0, 800, 600))
                     .left(),
                 1400);
    }

    void completionListOnFakedScreens()
    {
        // Declared first so that the faked screens outlast the widgets. The combo box ends up at
        // global (910, 540) on the right screen, which leaves 36 pixels below it.
        UiKit::ScopedScreens screens(UiKit::TwoSmallScreens());
        QWidget window;
        window.setGeometry(900, 480, 300, 100);
        CFilterComboBox combo(&window);
        QStandardItemModel model;
        for (int i = 0; i < 30; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("Camera %1").arg(i)));
        combo.setModel(&model);
        combo.setMaxVisibleItems(10);
        combo.setGeometry(10, 60, 200, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("cam"));
        QListView* pList = combo.CompletionList();

        QVERIFY(pList->isVisible());
        QCOMPARE(combo.Proxy()->rowCount(), 30);
        // All 30 rows match, but the height stops at the 10 visible rows plus 6 pixels.
        QCOMPARE(pList->height(), pList->sizeHintForRow(0) * 10 + 6);
        // Too little room under the combo on the right screen: above it.
        QVERIFY(pList->geometry().bottom() < combo.mapToGlobal(QPoint(0, 0)).y() + 2);
        QVERIFY(pList->geometry().left() >= 800);
        // Up on the first row is swallowed; Escape hides and it stays hidden.
        pList->setCurrentIndex(combo.Proxy()->index(0, 0));
        UiKit::SendKey(pList, Qt::Key_Up);
        QCOMPARE(pList->currentIndex().row(), 0);
        UiKit::SendKey(pList, Qt::Key_Escape);
        QVERIFY(!pList->isVisible());
        // A pattern without matches shows nothing.
        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("zzz"));
        QVERIFY(!pList->isVisible());
        // Return on a chosen row makes it current and reports the source row.
        combo.lineEdit()->clear();
        // This matches "Camera 2" and "Camera 20" to "Camera 29", so proxy row 1 is source row 20.
        // The differing numbers show that the signal carries a source index.
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("Camera 2"));
        QVERIFY(pList->isVisible());
        QSignalSpy activated(&combo, &CFilterComboBox::SignalActivated);
        pList->setCurrentIndex(combo.Proxy()->index(1, 0));
        UiKit::SendKey(pList, Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toModelIndex().row(), 20);
        QCOMPARE(combo.currentIndex(), 20);
        QVERIFY(!pList->isVisible());
    }

    void levelSnapping()
    {
        // Three levels over 0 to 100 lie at 0, 50 and 100. 74 is below the midpoint 75 and goes
        // down to 50, while 75 itself goes up to 100. Seven levels over 0 to 96 are 16 apart, so
        // 40, midway between 32 and 48, gives 48.
        QCOMPARE(CSlider::NearValue(0, 100, 3, 74), 50);
        QCOMPARE(CSlider::NearValue(0, 100, 3, 75), 100);
        QCOMPARE(CSlider::NearValue(0, 100, 3, 25), 50);
        QCOMPARE(CSlider::NearValue(0, 100, 3, 100), 100);
        QCOMPARE(CSlider::NearValue(0, 96, 7, 40), 48);
        QCOMPARE(CSlider::NearValue(0, 96, 7, 8), 16);
    }

    void clickOnGrooveSnaps()
    {
        CSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.SetTickStrings({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        slider.resize(400, 30);
        slider.show();
        QSignalSpy level(&slider, &CSlider::SignalLevelChanged);
        const int y = HandleRect(slider).center().y();
        const int x74 = PressXFor(slider, 74);
        QVERIFY(x74 >= 0);
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(x74, y));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(x74, y));
        QCOMPARE(slider.value(), 50);
        // With value() instead of at(), a missing signal makes the comparison fail rather than
        // trip an assertion.
        QCOMPARE(level.value(0).value(0).toInt(), 1);
        const int x75 = PressXFor(slider, 75);
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(x75, y));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(x75, y));
        QCOMPARE(slider.value(), 100);
        QCOMPARE(level.value(1).value(0).toInt(), 2);
        // Levels by number: beyond the last gives the maximum.
        slider.setValue(0);
        slider.OnSetLevel(5);
        QCOMPARE(slider.value(), 100);
        // The signal repeats the requested level 5, although the last of the three levels is 2.
        QCOMPARE(level.last().value(0).toInt(), 5);
    }

    void dragThenSnapOnRelease()
    {
        CSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.SetTickStrings({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        slider.resize(400, 30);
        slider.show();
        QSignalSpy released(&slider, &CSlider::SignalSliderChangedReleased);
        QSignalSpy level(&slider, &CSlider::SignalLevelChanged);
        const QPoint handle = HandleRect(slider).center();
        const int x30 = PressXFor(slider, 30);
        // Pressing the centre of the handle starts a drag; a press on the groove would snap at
        // once.
        QTest::mousePress(&slider, Qt::LeftButton, {}, handle);
        QMouseEvent move(QEvent::MouseMove, QPoint(x30, handle.y()), slider.mapToGlobal(QPoint(x30, handle.y())),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&slider, &move);
        QCOMPARE(slider.value(), 30);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(x30, handle.y()));
        // The release signal carries the dragged value 30. Only then does the slider snap: 30 is
        // past the midpoint 25, so it lands on 50, level 1.
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.at(0).at(0).toInt(), 30);
        QCOMPARE(level.count(), 1);
        QCOMPARE(level.at(0).at(0).toInt(), 1);
        QCOMPARE(slider.value(), 50);
    }

    void speedSlider()
    {
        CIntervalSlider speed;
        QSignalSpy multiple(&speed, &CIntervalSlider::SetMultiple);
        speed.Reset();
        QCOMPARE(speed.Slider()->value(), 48);
        QCOMPARE(multiple.count(), 0);
        // Setting the value alone does not snap; OnSliderReleased does. 40 becomes 48, reported as
        // 3 steps of 16, and 8 becomes 16, reported as 1.
        speed.Slider()->setValue(40);
        speed.OnSliderReleased();
        QCOMPARE(speed.Slider()->value(), 48);
        QCOMPARE(multiple.last().at(0).toInt(), 3);
        speed.Slider()->setValue(8);
        speed.OnSliderReleased();
        QCOMPARE(speed.Slider()->value(), 16);
        QCOMPARE(multiple.last().at(0).toInt(), 1);
        // Mouse input switched off: presses do nothing.
        speed.Slider()->setMouseRespond(false);
        QSignalSpy release(speed.Slider(), &CVideoSlider::SliderRelease);
        speed.resize(300, 46);
        speed.show();
        QTest::mouseClick(speed.Slider(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(release.count(), 0);
    }
};

QTEST_MAIN(TestComboSlider)
#include "test_combo_slider.moc"
