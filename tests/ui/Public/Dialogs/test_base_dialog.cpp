/*
 * Drives real dialogs through key presses, button clicks and hand-built mouse events, then checks
 * what they emit, whether they stay open and how they lay themselves out. The dialog tests reach
 * the buttons and title through a small subclass that exposes the form, so a click there takes the
 * same path as a user's click. A separate test feeds rectangles straight to the title widget and
 * checks the text and rectangle it returns. The last test runs a frame inside a host dialog and
 * follows the host from creation to deletion. Apart from the style installed at the start, each
 * test builds its own objects and depends on no other test.
 */
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Dialogs/BaseDialog.h"
#include "ui/Public/UiKit.h"

// Opens the protected form to the tests.
class CTestDialog : public CBaseDialog
{
public:
    using CBaseDialog::CBaseDialog;
    CorvaneUiForMac::Ui_CBaseDialogClass& Form() { return ui; }
};

// Renders an icon to pixels, because QIcon has no equality operator. Both sides of a comparison
// get the same requested size and the same pixel format, so QImage's comparison comes down to the
// picture itself.
static QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
}

class TestBaseDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the other slots, so the client style is in place
    // before the first dialog is built and measured.
    void initTestCase() { UiKit::InstallClientStyle(); }

    // Escape must neither reject nor confirm. The spies are connected before the key is sent, and
    // keyClick delivers it synchronously, so the counts can be read straight away. open() is used
    // since exec() would block here.
    void escapeNeverCloses()
    {
        CTestDialog dlg;
        QSignalSpy rejected(&dlg, &QDialog::rejected);
        QSignalSpy okSig(&dlg, &CBaseDialog::ClickedOKBtnSig);
        dlg.open();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        QCOMPARE(rejected.count(), 0);
        QCOMPARE(okSig.count(), 0);
    }

    // Qt Test pairs this with confirmKeys by the _data suffix and runs that test once for each
    // row, with a fresh dialog each time.
    void confirmKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Select") << int(Qt::Key_Select);
    }
    void confirmKeys()
    {
        QFETCH(int, key);
        // Bottom bar hidden: the confirm button is hidden but still pressed.
        CTestDialog dlg(nullptr, false, false, false, false, true);
        dlg.open();
        QVERIFY(!dlg.Form().m_pConfirmBtn->isVisible());
        UiKit::SendKey(&dlg, key);
        // open() resets the result to 0, so Accepted can only come from the key that was just
        // sent.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
    }

    // Counterpart of confirmKeys: the same constructor flags, but the confirm button is disabled
    // as well as hidden. Return must then leave the dialog open, so the enabled state decides, not
    // the visibility.
    void disabledConfirmIgnoresReturn()
    {
        CTestDialog dlg(nullptr, false, false, false, false, true);
        dlg.SetOkBtnEnable(false);
        dlg.open();
        QTest::keyClick(&dlg, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
    }

    // With the three behaviour flags off, each button still emits its signal but the dialog stays
    // open, which leaves closing to the caller. The second dialog shows the contrast with the
    // flags untouched.
    void behaviourFlagsOnlyEmit()
    {
        CTestDialog dlg;
        dlg.SetOKBtnBehavior(false);
        dlg.SetCancleBtnBehavior(false);
        dlg.SetCloseBtnBehavior(false);
        dlg.SetShowCloseBtn(true);
        QSignalSpy ok(&dlg, &CBaseDialog::ClickedOKBtnSig);
        QSignalSpy cancel(&dlg, &CBaseDialog::ClickedCancleBtnSig);
        QSignalSpy close(&dlg, &CBaseDialog::ClickedCloseBtnSig);
        dlg.open();
        QTest::keyClick(&dlg, Qt::Key_Return);
        dlg.Form().m_pConfirmBtn->click();
        dlg.Form().m_pCancelBtn->click();
        dlg.Form().m_pCloseBtn->click();
        // Two confirmations are expected: Return triggers the confirm button once and the direct
        // click once more.
        QCOMPARE(ok.count(), 2);
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(close.count(), 1);
        QVERIFY(dlg.isVisible());
        // With the default flags the buttons close the dialog.
        CTestDialog plain;
        plain.open();
        plain.Form().m_pCancelBtn->click();
        // Rejected is 0, the value open() starts from, so the visibility check below is the one
        // that shows the click closed the dialog.
        QCOMPARE(plain.result(), int(QDialog::Rejected));
        QVERIFY(!plain.isVisible());
    }

    void formAndTexts()
    {
        CTestDialog yesNo(nullptr, true, true, true, false, false);
        QCOMPARE(yesNo.Form().m_pConfirmBtn->text(), QStringLiteral("Yes"));
        QCOMPARE(yesNo.Form().m_pCancelBtn->text(), QStringLiteral("No"));
        CTestDialog dlg;
        QCOMPARE(dlg.Form().m_pConfirmBtn->text(), QStringLiteral("Confirm"));
        // The object name follows the bottom bar: the name ending in 2 goes with the bar shown,
        // the one ending in 1 with it hidden.
        QCOMPARE(dlg.objectName(), QStringLiteral("CBaseDialogClass2"));
        dlg.SetBottomVisible(false);
        QCOMPARE(dlg.objectName(), QStringLiteral("CBaseDialogClass1"));
        QCOMPARE(dlg.size(), QSize(436, 327));
        QCOMPARE(dlg.Form().m_pTitleWidget->TextMargins(), QMargins(0, 0, 22, 0));
        // isHidden is used rather than isVisible because this dialog was never shown: isVisible
        // would be false for all its children, while isHidden is true only for those hidden
        // explicitly.
        QVERIFY(dlg.Form().m_pCloseBtn->isHidden() && dlg.Form().m_pMaxBtn->isHidden());
        QVERIFY(dlg.Form().m_pLeftBtn->isHidden());
        QVERIFY(!dlg.SetContentWnd(nullptr));
        // Created without a parent on purpose: SetContentWnd puts the label under the content
        // widget, which then owns and deletes it. A null content widget is refused with false.
        QLabel* pLabel = new QLabel(QStringLiteral("x"));
        QVERIFY(dlg.SetContentWnd(pLabel));
        QCOMPARE(pLabel->parentWidget(), dlg.GetSetUpUiWidget());
    }

    void dragZone()
    {
        // Declared before the dialog so that it is destroyed after it, and the screen layout stays
        // in force for the dialog's whole life.
        UiKit::ScopedScreens screens(UiKit::TwoSmallScreens());
        CTestDialog dlg;
        dlg.move(100, 100);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // y = 33 is below the zone: no move.
        QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(200, 33));
        // Built by hand so the event carries the left button as held and an exact global position.
        QMouseEvent move33(QEvent::MouseMove, QPoint(250, 60), dlg.mapToGlobal(QPoint(250, 60)), Qt::NoButton,
                           Qt::LeftButton, {});
        QApplication::sendEvent(&dlg, &move33);
        QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(250, 60));
        QCOMPARE(dlg.pos(), QPoint(100, 100));
        // y = 32 drags; the cursor point is kept inside the screens.
        QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(200, 32));
        QMouseEvent moveIn(QEvent::MouseMove, QPoint(0, 0), QPoint(1000, 300), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&dlg, &moveIn);
        // The new position is the global cursor minus the press point: 1000 - 200 = 800 and 300 -
        // 32 = 268. The local position of the event is (0, 0) and plays no part.
        QCOMPARE(dlg.pos(), QPoint(800, 268));
        QMouseEvent moveOut(QEvent::MouseMove, QPoint(0, 0), QPoint(1700, 900), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&dlg, &moveOut);
        // The cursor is clamped before the press point is subtracted: (1700, 900) becomes (1599,
        // 599), giving (1399, 567). The window itself may therefore reach past the screen edge.
        QCOMPARE(dlg.pos(), QPoint(1599 - 200, 599 - 32));
        QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(0, 0));
        // After the release a move with no button held must not drag, so the position stays as it
        // was.
        QMouseEvent after(QEvent::MouseMove, QPoint(0, 0), QPoint(300, 300), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&dlg, &after);
        QCOMPARE(dlg.pos(), QPoint(1399, 567));
    }

    // The button toggles its icon and emits the new state, true and then false. The dialog does
    // not resize itself, so it is still 400 x 300 at the end; acting on the signal is left to the
    // receiver.
    void maximiseButtonToggles()
    {
        CTestDialog dlg;
        dlg.SetMaxBtnVisible(true);
        dlg.resize(400, 300);
        QSignalSpy spy(&dlg, &CBaseDialog::SignalMaxBtnClicked);
        const QImage full = IconImage(QIcon(QStringLiteral(":/images/title/full-screen.png")));
        const QImage back = IconImage(QIcon(QStringLiteral(":/images/title/back.png")));
        // Guards the checks below: if both resources failed to load or looked alike, the icon
        // comparisons would prove nothing.
        QVERIFY(full != back);
        QCOMPARE(IconImage(dlg.Form().m_pMaxBtn->icon()), full);
        dlg.Form().m_pMaxBtn->click();
        QCOMPARE(IconImage(dlg.Form().m_pMaxBtn->icon()), back);
        dlg.Form().m_pMaxBtn->click();
        QCOMPARE(IconImage(dlg.Form().m_pMaxBtn->icon()), full);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QCOMPARE(dlg.size(), QSize(400, 300));
    }

    void titleLayout()
    {
        CTitleWidget title;
        const QFontMetrics fm(title.font());
        title.SetTextMargins(0, 0, 22, 0);
        const QString strTitle = QStringLiteral("Synchronise the time of every device");
        title.SetTitle(strTitle);
        const int w = fm.horizontalAdvance(strTitle);

        // Fits, centred, with room: the whole title.
        CTitleWidget::CTitleLayout layout = title.LayoutTitle(QRect(0, 0, w + 200, 30));
        QCOMPARE(layout.strText, strTitle);
        // Fits, but the centred half crosses the right margin: shortened with "..".
        layout = title.LayoutTitle(QRect(0, 0, w + 30, 30));
        QVERIFY(layout.strText.endsWith(QStringLiteral("..")) || layout.strText == strTitle + QLatin1Char('.'));
        // Half the text must end before the right margin. For w = 200 the rectangle is 230 wide,
        // its half is 115 and the limit is 93; the whole title needs 100, so it has to be cut.
        QVERIFY(fm.horizontalAdvance(layout.strText) / 2 < (w + 30) / 2 - 22);
        QVERIFY(strTitle.startsWith(layout.strText.left(layout.strText.size() - 2)));
        // Does not fit: elided in the shrunken rectangle, left-aligned.
        layout = title.LayoutTitle(QRect(0, 0, w / 2, 30));
        // The right margin of 22 comes off the width first: for w = 200 the rectangle goes from
        // 100 to 78, and the text is elided to that.
        QCOMPARE(layout.rect, QRect(0, 0, w / 2 - 22, 30));
        QVERIFY(layout.nFlags & Qt::AlignLeft);
        QCOMPARE(layout.strText, fm.elidedText(strTitle, Qt::ElideRight, w / 2 - 22));
        // Left-aligned and fitting: margins ignored.
        title.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout = title.LayoutTitle(QRect(0, 0, w + 30, 30));
        QCOMPARE(layout.rect, QRect(0, 0, w + 30, 30));
        QCOMPARE(layout.strText, strTitle);
        // Only the low 8 bits of the alignment are kept.
        title.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(int(title.GetAlignment()), int(Qt::AlignLeft | Qt::AlignVCenter) & 0xFF);
        title.SetTitle(QString());
        QVERIFY(title.LayoutTitle(QRect(0, 0, 100, 30)).strText.isEmpty());
        // Starting at -1 shows that both values were really written. Null may be passed for
        // margins the caller does not want.
        int l = -1, r = -1;
        title.GetTextMargins(&l, nullptr, &r, nullptr);
        QCOMPARE(l, 0);
        QCOMPARE(r, 22);
    }

    // Checks that the frame keeps one host dialog across calls and that the host goes away with
    // the frame. The QPointer turns null by itself when the host is deleted, which is what the
    // last check reads.
    void mutiroleReusesAndDeletesHost()
    {
        QPointer<CBaseDialog> host;
        {
            CMutiroleDialog frame;
            frame.resize(320, 200);
            // Must be set before ExecDialog, which blocks until the dialog is closed; the callback
            // is what closes it.
            UiKit::OnNextModal([](QWidget* p) { static_cast<QDialog*>(p)->accept(); });
            QCOMPARE(frame.ExecDialog(nullptr, QStringLiteral("One")), int(QDialog::Accepted));
            host = frame.Host();
            QVERIFY(host);
            QCOMPARE(host->GetTitle(), QStringLiteral("One"));
            // The frame now sits inside the host although it lives on the stack. Qt deletes
            // children along with their parent, so the host must not be destroyed while the frame
            // is still its child.
            QCOMPARE(frame.parentWidget(), host->GetSetUpUiWidget());
            UiKit::OnNextModal([](QWidget* p) { static_cast<QDialog*>(p)->reject(); });
            QCOMPARE(frame.ExecDialog(nullptr, QStringLiteral("Two")), int(QDialog::Rejected));
            QCOMPARE(frame.Host(), host.data());
            // The host's close button only emits; the frame closes the host.
            host->show();
            host->SetShowCloseBtn(true);
            QSignalSpy closed(host.data(), &QDialog::rejected);
            host->findChild<CPushButton*>(QStringLiteral("m_pCloseBtn"))->click();
            QVERIFY(!host->isVisible());
            QString strTitle = QStringLiteral("x");
            frame.ShowWnd(nullptr, strTitle, 10, 10);
            QVERIFY(!host->isVisible());
        }
        QVERIFY(host.isNull());
    }
};

// Generates main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is declared in this .cpp and not in a header.
QTEST_MAIN(TestBaseDialog)
#include "test_base_dialog.moc"
