/*
 * Verifies the application style, the custom tooltip and several input controls. The style tests
 * either ask the style for metrics and rectangles or render a widget to an image and compare
 * single pixels with the resource pictures. The tooltip tests work on one shared label,
 * CToolLabel::s_pInstance, so the order of calls within a test matters and a leftover tip would be
 * visible to the next step. The remaining tests send keys and clicks to the line edits and the
 * delay button.
 */
#include <QFrame>
#include <QClipboard>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QtTest>

#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/LineEdits.h"
#include "ui/Public/Controls/ToolTip.h"
#include "ui/Public/UiKit.h"

namespace {

// Polishes the widget first so that the style is applied even if it was never shown, and converts
// to one fixed format so that pixel colours compare alike.
QImage Render(QWidget& widget)
{
    widget.ensurePolished();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Returns the centre pixel as a sample of the picture's colour, away from its edges.
QColor PixelOf(const QString& strResource)
{
    return QImage(strResource).pixelColor(QImage(strResource).width() / 2, QImage(strResource).height() / 2);
}

} // namespace

class TestStyleToolTip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qCorvane::InitUiResources();
        // The application takes ownership of the style, so it is not deleted here.
        QApplication::setStyle(new CCorvaneStyle);
    }

    void metricsAndSliderRects()
    {
        QSlider slider(Qt::Horizontal);
        slider.resize(200, 30);
        QCOMPARE(slider.style()->pixelMetric(QStyle::PM_SliderLength), 13);
        QCOMPARE(slider.style()->pixelMetric(QStyle::PM_MenuButtonIndicator), 0);
        QCOMPARE(slider.sizeHint().height(), 10);
        // The option is filled by hand because QSlider's own initStyleOption() is protected.
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = 0;
        option.maximum = 100;
        option.rect = QRect(0, 0, 200, 30);
        const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
        const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove);
        QCOMPARE(handle.width(), 13);
        QCOMPARE(handle.height(), 10);
        QCOMPARE(groove.height(), 4);
        QCOMPARE(groove.top(), handle.top() + 2);
        // Vertical sliders keep the Windows rectangles.
        option.orientation = Qt::Vertical;
        option.rect = QRect(0, 0, 30, 200);
        QVERIFY(slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle).height() != 10);
    }

    void sliderTicks()
    {
        // 187 is the 200 pixel width less the 13 pixel handle. Nine ticks run from value 2 to 10,
        // so 0 and 1 get none, and the last sits at 187 plus half a handle, 13 / 2 = 6.
        const QVector<CCorvaneStyle::CTick> ticks = CCorvaneStyle::SliderTicks(0, 10, 1, 1, 10, 187, 13);
        QCOMPARE(ticks.size(), 9);
        QCOMPARE(ticks.first().nValue, 2);
        QCOMPARE(ticks.last().nValue, 10);
        QCOMPARE(ticks.last().nX, 187 + 6);
        for (int i = 1; i < ticks.size(); ++i)
            QVERIFY(ticks[i].nX > ticks[i - 1].nX);
        // No interval: a single step under 3 pixels falls back to the page step.
        const QVector<CCorvaneStyle::CTick> paged = CCorvaneStyle::SliderTicks(0, 1000, 0, 1, 250, 187, 13);
        QCOMPARE(paged.size(), 4);
        QCOMPARE(paged.first().nValue, 250);
    }

    void styledPanelHasNoBorder()
    {
        QFrame styled;
        styled.setFrameShape(QFrame::StyledPanel);
        styled.resize(40, 40);
        QFrame box;
        box.setFrameShape(QFrame::Box);
        box.resize(40, 40);
        const QImage a = Render(styled);
        const QImage b = Render(box);
        // An edge pixel equal to the centre means no border was drawn. The Box frame is the
        // counter-check that this comparison does detect one.
        QCOMPARE(a.pixelColor(0, 20), a.pixelColor(20, 20));
        QVERIFY(b.pixelColor(0, 20) != b.pixelColor(20, 20));
    }

    void progressBarPieces()
    {
        const QColor groove = PixelOf(QStringLiteral(":/images/public/ProgressBar/ProgressBar.png"));
        const QColor rightChunk = PixelOf(QStringLiteral(":/images/public/ProgressBar/ProgressBarRightChunk.png"));
        QProgressBar bar;
        bar.setTextVisible(false);
        bar.resize(200, 12);
        bar.setRange(0, 100);
        bar.setValue(0);
        QImage img = Render(bar);
        QCOMPARE(img.pixelColor(100, 6), groove);
        bar.setValue(50);
        img = Render(bar);
        // At half value x = 40 lies in the filled part, while 160 and 197 are still groove. Only
        // the full bar reaches the right end piece at 197.
        QVERIFY(img.pixelColor(40, 6) != groove);
        QCOMPARE(img.pixelColor(160, 6), groove);
        QCOMPARE(img.pixelColor(197, 6), groove);
        bar.setValue(100);
        img = Render(bar);
        QCOMPARE(img.pixelColor(197, 6), rightChunk);
        // A range of 0 to 0 puts QProgressBar in its busy state, for which the middle must show
        // the bare groove.
        bar.setRange(0, 0);
        img = Render(bar);
        QCOMPARE(img.pixelColor(100, 6), groove);
    }

    void selectedRowHasHoverPixmap()
    {
        QListWidget list;
        list.resize(150, 80);
        list.addItem(QStringLiteral("Selected"));
        list.addItem(QStringLiteral("Other"));
        list.item(0)->setSelected(true);
        list.show();
        const QImage img = Render(list);
        // visualItemRect() is relative to the viewport, but the image covers the whole list, so
        // the viewport's position is added.
        const QRect r0 = list.visualItemRect(list.item(0)).translated(list.viewport()->pos());
        const QRect r1 = list.visualItemRect(list.item(1)).translated(list.viewport()->pos());
        const QColor hover = QImage(QStringLiteral(":/images/ControlPanel/ListView-hover.png")).pixelColor(8, 8);
        // Sampled near the right end, away from the short item text. The tolerance of 30 allows
        // for the picture being scaled or blended.
        const QColor seen = img.pixelColor(r0.right() - 3, r0.center().y());
        QVERIFY2(qAbs(seen.blue() - hover.blue()) < 30 && qAbs(seen.red() - hover.red()) < 30,
                 qPrintable(seen.name()));
        QCOMPARE(img.pixelColor(r1.right() - 3, r1.center().y()), list.palette().color(QPalette::Base));
    }

    void expiryAndPlacement()
    {
        QCOMPARE(CToolTip::ExpireMs(0), 8000);
        QCOMPARE(CToolTip::ExpireMs(100), 8000);
        // Up to 100 the time stays at 8000 ms; the 50 beyond it add 2000 ms, which is 40 ms each.
        QCOMPARE(CToolTip::ExpireMs(150), 10000);
        const QRect screen(0, 0, 800, 600);
        const QSize size(120, 30);
        // The tip normally sits 2 right of and 16 below the point. At x = 750 it would end at 752
        // + 120 = 872, past 800, so it moves left by 4 + 120; at y = 590 it would end at 636, past
        // 600, so it moves up by 24 + 30.
        QCOMPARE(CToolTip::TipPosition(QPoint(100, 100), size, screen), QPoint(102, 116));
        QCOMPARE(CToolTip::TipPosition(QPoint(750, 100), size, screen), QPoint(752 - 4 - 120, 116));
        QCOMPARE(CToolTip::TipPosition(QPoint(100, 590), size, screen), QPoint(102, 606 - 24 - 30));
        // A screen that starts at x = 800 needs no shift here: its own right edge counts, not just
        // its width.
        QCOMPARE(CToolTip::TipPosition(QPoint(900, 100), size, QRect(800, 0, 800, 600)), QPoint(902, 116));
    }

    void showReuseAndHide()
    {
        QWidget dialog;
        dialog.show();
        CToolTip::showText(QPoint(10, 10), QStringLiteral("First"), &dialog);
        CToolLabel* pFirst = CToolLabel::s_pInstance;
        QVERIFY(CToolTip::isVisible());
        QCOMPARE(pFirst->objectName(), QStringLiteral("ctooltip_label"));
        // Typing and clicking do not hide it.
        QTest::keyClick(&dialog, Qt::Key_A);
        QTest::mouseClick(&dialog, Qt::LeftButton);
        QVERIFY(CToolTip::isVisible());
        // A different text reuses the window.
        CToolTip::showText(QPoint(10, 10), QStringLiteral("Second"), &dialog);
        QCOMPARE(CToolLabel::s_pInstance, pFirst);
        QCOMPARE(CToolTip::text(), QStringLiteral("Second"));
        // An empty text hides it after the delay, not at once.
        CToolTip::showText(QPoint(10, 10), QString(), &dialog);
        QVERIFY(CToolTip::isVisible() && pFirst->IsHiding());
        // A new text within the delay keeps it.
        CToolTip::showText(QPoint(10, 10), QStringLiteral("Third"), &dialog);
        QVERIFY(!pFirst->IsHiding());
        // A Leave anywhere hides it 300 ms later.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&dialog, &leave);
        QVERIFY(pFirst->IsHiding());
        // The guard turns null once the label is deleted, so the wait covers destruction and not
        // merely hiding. After it pFirst must not be used.
        QPointer<CToolLabel> guard = pFirst;
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        QVERIFY(!CToolTip::isVisible());
        QVERIFY(CToolTip::text().isEmpty());
        // An empty text with no tip showing must not create a label.
        CToolTip::showText(QPoint(10, 10), QString(), &dialog);
        QVERIFY(!CToolLabel::s_pInstance);
    }

    void hideImmediatelyThenFresh()
    {
        CToolTip::ShowTextUpdatabel(QPoint(10, 10), QStringLiteral("Info"), nullptr);
        CToolLabel* pFirst = CToolLabel::s_pInstance;
        // The two ways of showing a tip give the label different object names, so a lookup by name
        // has to match the one used.
        QCOMPARE(pFirst->objectName(), QStringLiteral("CTooltipLabel"));
        CToolTip::HideTipImmediately();
        QVERIFY(!CToolTip::isVisible());
        // The guard is built from pFirst after hiding, which requires that hiding leaves the
        // object alive. The next showText() must have deleted it by the time it returns.
        QPointer<CToolLabel> guard = pFirst;
        CToolTip::showText(QPoint(10, 10), QStringLiteral("Info"), nullptr);
        QVERIFY(guard.isNull());
        QVERIFY(CToolTip::isVisible());
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        QVERIFY(!CToolTip::isVisible());
    }

    void validateLineEdit()
    {
        CValidateLineEdit edit;
        QSignalSpy changed(&edit, &CValidateLineEdit::SignalTextChanged);
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        QCOMPARE(changed.count(), 2);
        // A refused character leaves the text alone, sends no change signal and shows a tip that
        // ends with the forbidden characters.
        QTest::keyClick(&edit, Qt::Key_Slash);
        QCOMPARE(edit.text(), QStringLiteral("ab"));
        QCOMPARE(changed.count(), 2);
        QVERIFY(CToolTip::text().endsWith(QStringLiteral("\n / \\ : * ? \" < > |")));
        // The apostrophe separates the two classes: CValidateLineEdit accepts it,
        // CValidateLineEditEx refuses it and lists it in its tip.
        QTest::keyClicks(&edit, QStringLiteral("'"));
        QCOMPARE(edit.text(), QStringLiteral("ab'"));
        // The tip is shared, so it is removed here to make sure the next text checked comes from
        // the next edit.
        CToolTip::HideTipImmediately();

        CValidateLineEditEx ex;
        QTest::keyClicks(&ex, QStringLiteral("a'"));
        QCOMPARE(ex.text(), QStringLiteral("a"));
        QVERIFY(CToolTip::text().endsWith(QStringLiteral("\n ' / \\ : * ? \" < > |")));
        CToolTip::HideTipImmediately();

        CValidateLineEdit pasted;
        // Inserted text with one forbidden character is refused as a whole, not stripped of the
        // colon.
        pasted.insert(QStringLiteral("C:drive"));
        QVERIFY(pasted.text().isEmpty());
        CToolTip::HideTipImmediately();
    }

    void passwordRefusesPaste()
    {
        // The clipboard needs content, or an empty field after Ctrl+V would prove nothing.
        QApplication::clipboard()->setText(QStringLiteral("secret"));
        CPasswordLineEdit edit;
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(edit.text().isEmpty());
        QTest::keyClicks(&edit, QStringLiteral("pw"));
        QCOMPARE(edit.text(), QStringLiteral("pw"));
        QCOMPARE(edit.echoMode(), QLineEdit::Password);
    }

    void delayButtonWaitsWhileChecked()
    {
        CDelayButton button;
        button.setCheckable(true);
        QSignalSpy spy(&button, &CDelayButton::SignalDelayRelease);
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isChecked());
        // 50 ms is far below kDelayMs, so this shows that the signal is not sent right after the
        // click, not that it arrives later.
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(CDelayButton::kDelayMs, 2000);
    }
};

QTEST_MAIN(TestStyleToolTip)
#include "test_style_tooltip.moc"
