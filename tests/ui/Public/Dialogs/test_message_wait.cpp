/*
 * Tests message boxes, the progress and busy dialogs, the name and log backup dialogs, and the
 * path box that the backup dialog uses. Blocking message boxes are answered by a callback set
 * beforehand, while the other dialogs are opened without blocking and driven step by step. Results
 * are read from signals, the dialog result and the visible state. The tooltip and the file chooser
 * are shared static state, so a test that changes them puts them back before the next one runs.
 */
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/LineEdits.h"
#include "ui/Public/Controls/PathComboBox.h"
#include "ui/Public/Controls/ToolTip.h"
#include "ui/Public/Dialogs/WaitDialogs.h"
#include "ui/Public/Dialogs/WarningDlg.h"
#include "ui/Public/UiKit.h"

class TestMessageWait : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }

    // The box sizes itself to its text when shown. A short text gives 302 x 227, one long word
    // makes it wider at the same height, and many lines make it taller.
    void messageBoxSize()
    {
        CWarningDlg one;
        one.Prepare(QStringLiteral("Information"), QStringLiteral("Saved."), false);
        one.show();
        QCOMPARE(one.size(), QSize(302, 227));

        CWarningDlg wide;
        wide.Prepare(QStringLiteral("Warning"), QString(60, QLatin1Char('W')), false);
        wide.show();
        QVERIFY(wide.width() > 302);
        QCOMPARE(wide.height(), 227);

        QStringList lines;
        for (int i = 0; i < 20; ++i)
            lines << QStringLiteral("Line %1").arg(i);
        CWarningDlg tall;
        tall.Prepare(QStringLiteral("Warning"), lines.join(QLatin1Char('\n')), true);
        tall.show();
        QVERIFY(tall.height() > 227);
        // A hidden box is not measured.
        CWarningDlg hidden;
        hidden.UpdateSize();
        // Before it is shown, the box still has the default size of the base dialog, and
        // UpdateSize leaves it alone.
        QCOMPARE(hidden.size(), QSize(436, 327));
    }

    // The static calls block until the box closes, so the answer is set up before each one.
    // Confirming returns 1; the close and cancel buttons both return 0.
    void messageBoxResults()
    {
        UiKit::OnNextModal([](QWidget* p) { UiKit::SendKey(p, Qt::Key_Return); });
        QCOMPARE(CWarningDlg::ShowMessageInfo(QStringLiteral("Information"), QStringLiteral("Done."), nullptr), 1);

        UiKit::OnNextModal([](QWidget* p) {
            UiKit::SendKey(p, Qt::Key_Escape);
            // Escape must leave the box open, so the 0 returned below comes from the close button
            // and not from the key.
            QVERIFY(p->isVisible());
            p->findChild<CPushButton*>(QStringLiteral("m_pCloseBtn"))->click();
        });
        QCOMPARE(CWarningDlg::ShowMessageInfo(QStringLiteral("Information"), QStringLiteral("Done."), nullptr), 0);

        // The captions are copied out inside the callback, while the box is known to exist; after
        // the call returns there is no pointer to it here.
        QString strConfirm, strCancel;
        UiKit::OnNextModal([&](QWidget* p) {
            strConfirm = p->findChild<CPushButton*>(QStringLiteral("m_pConfirmBtn"))->text();
            strCancel = p->findChild<CPushButton*>(QStringLiteral("m_pCancelBtn"))->text();
            p->findChild<CPushButton*>(QStringLiteral("m_pCancelBtn"))->click();
        });
        QCOMPARE(CWarningDlg::CheckMessageInfo(QStringLiteral("Warning"), QStringLiteral("Delete?"), nullptr), 0);
        QCOMPARE(strConfirm, QStringLiteral("Confirm"));
        QCOMPARE(strCancel, QStringLiteral("Cancel"));
    }

    void progressTable_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("closed");
        QTest::newRow("1/3") << 1 << 3 << 33 << false;
        QTest::newRow("2/3") << 2 << 3 << 66 << false;
        QTest::newRow("3/3") << 3 << 3 << 100 << true;
        QTest::newRow("5/3") << 5 << 3 << 100 << true;
        // The percentage is cut, not rounded, and the division comes first: 29 / 100 in floating
        // point is just under 0.29, times 100 is 28.999..., which becomes 28. Multiplying first
        // would give 29 and break this row.
        QTest::newRow("29/100") << 29 << 100 << 28 << false;
        // A total of 0 is ignored, so there is no division by zero and the bar stays at 0 with the
        // dialog open.
        QTest::newRow("1/0 ignored") << 1 << 0 << 0 << false;
    }
    // Reaching the total closes the dialog as accepted, exactly once. Going past it, as in 5 of 3,
    // is capped at 100 and closes it too.
    void progressTable()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, shown);
        QFETCH(bool, closed);
        CProgress dlg;
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        dlg.open();
        // The extra parentheses keep the comma inside the braces from being read as a macro
        // argument separator. The call runs directly, so the bar can be checked on the next line.
        QMetaObject::invokeMethod(&dlg, "OnProgressChanged", Q_ARG(ProgressInfo, (ProgressInfo{done, total})));
        QCOMPARE(dlg.ProgressBar()->value(), shown);
        QCOMPARE(accepted.count(), closed ? 1 : 0);
        QCOMPARE(dlg.isVisible(), !closed);
    }

    // The base dialog presses its confirm button on Return even when that button is hidden. Here
    // it is hidden as well, yet none of the keys may close the dialog; cancelling goes through the
    // button and emits one signal.
    void progressKeysAndCancel()
    {
        CProgress dlg;
        QSignalSpy cancel(&dlg, &CProgress::SignalCancel);
        dlg.open();
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Select), int(Qt::Key_Escape)})
            UiKit::SendKey(&dlg, key);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.findChild<CPushButton*>(QStringLiteral("m_pConfirmBtn"))->isHidden());
        dlg.findChild<CPushButton*>(QStringLiteral("m_pCancelBtn"))->click();
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(dlg.size(), QSize(374, 184));
    }

    // Stop requests are only stored, and UpdateInfo acts on the stored one. Stop is followed by
    // reject before any poll, so reject replaces it: the result is Rejected with one cancel
    // signal. The poll is called by hand to fix the moment it happens.
    void busyLastValueWins()
    {
        ChaseDialog dlg(nullptr, QStringLiteral(":/images/Loading.gif"), QStringLiteral("Adding..."), true);
        QSignalSpy cancel(&dlg, &ChaseDialog::SignalCancel);
        dlg.open();
        dlg.SetStopChase();
        dlg.OnSlotRejectChase();
        QVERIFY(dlg.isVisible());
        dlg.UpdateInfo();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(cancel.count(), 1);
        // A later report only sets the pending value; the next poll with
        // nothing pending does nothing.
        dlg.open();
        dlg.UpdateInfo();
        QVERIFY(dlg.isVisible());
    }

    // Keys never end the busy dialog. OnImmediatelyStopChase accepts it inside the call itself, so
    // the signal is counted without waiting for a poll.
    void busyIgnoresKeysAndStopsAtOnce()
    {
        ChaseDialog dlg(nullptr, QStringLiteral(":/images/Loading.gif"), QStringLiteral("Search..."), false);
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        dlg.open();
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Select), int(Qt::Key_Escape)})
            UiKit::SendKey(&dlg, key);
        QVERIFY(dlg.isVisible());
        QCOMPARE(accepted.count(), 0);
        dlg.OnImmediatelyStopChase();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dlg.size(), QSize(280, 190));
    }

    void busyClosesWithinOnePoll()
    {
        ChaseDialog dlg(nullptr, QStringLiteral(":/images/Loading.gif"), QStringLiteral("Adding..."), false);
        dlg.open();
        QElapsedTimer timer;
        timer.start();
        dlg.SetStopChase();
        // Here the dialog's own poll has to close it. The macro runs the event loop and returns as
        // soon as the dialog is hidden; 5000 ms is only the upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 5000);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // Confirming emits the trimmed name and leaves the dialog open, so the receiver decides when
    // to close it. A name of spaces is empty after trimming: no signal is emitted and a tooltip
    // gives the reason.
    void nameDialog()
    {
        CInputInfoDlg dlg;
        QSignalSpy ok(&dlg, &CInputInfoDlg::ClickedOKSig);
        dlg.show();
        dlg.SetName(QStringLiteral("  abc  "));
        UiKit::SendKey(&dlg, Qt::Key_Return);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(ok.at(0).at(0).toString(), QStringLiteral("abc"));
        QVERIFY(dlg.isVisible());
        dlg.findChild<CPushButton*>(QStringLiteral("m_pConfirmBtn"))->click();
        QCOMPARE(ok.count(), 2);

        dlg.SetName(QStringLiteral("   "));
        UiKit::SendKey(&dlg, Qt::Key_Enter);
        QCOMPARE(ok.count(), 2);
        QVERIFY(CToolTip::isVisible());
        QCOMPARE(CToolTip::text(), QStringLiteral("Name cannot be empty."));
        // The tooltip is shared by the whole program, so it is removed here to keep it from being
        // seen by a later check.
        CToolTip::HideTipImmediately();
        // 64 bytes at most.
        dlg.NameEdit()->clear();
        // Typed key by key so the text passes through the edit's input limit. Each letter is one
        // byte, so 64 of the 70 remain.
        QTest::keyClicks(dlg.NameEdit(), QString(70, QLatin1Char('a')));
        QCOMPARE(dlg.NameEdit()->text().size(), 64);
    }

    void pathComboModes()
    {
        QStringList answer;
        QList<int> modes;
        // Replaces the real file dialog: the mode is recorded and the current answer returned, so
        // each showPopup acts like a user's choice. An empty answer stands for cancelling.
        CPathComboBox::SetFileChooser([&](QFileDialog::FileMode mode, QWidget*, const QString&, const QString&,
                                          const QString&) {
            modes << int(mode);
            return answer;
        });
        QCOMPARE(CPathComboBox::FilterExtension(QStringLiteral("XML(*.xml)")), QStringLiteral(".xml"));
        QCOMPARE(CPathComboBox::FilterExtension(QStringLiteral("Pictures(*.jpg *.bmp)")), QStringLiteral(".jpg"));
        CPathComboBox box;
        box.SetFileMode(QFileDialog::AnyFile);
        box.SetFilter(QStringLiteral("XML(*.xml)"));
        answer = QStringList{QStringLiteral("/tmp/logs")};
        box.showPopup();
        // The filter's extension is added when the chosen name lacks it. The next answer already
        // ends in .xml and is kept as it is, and it replaces the single entry instead of adding a
        // second.
        QCOMPARE(box.currentText(), QStringLiteral("/tmp/logs.xml"));
        QCOMPARE(box.toolTip(), QStringLiteral("/tmp/logs.xml"));
        answer = QStringList{QStringLiteral("/tmp/other.xml")};
        box.showPopup();
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.currentText(), QStringLiteral("/tmp/other.xml"));
        answer.clear();
        box.showPopup();
        QCOMPARE(box.currentText(), QStringLiteral("/tmp/other.xml"));
        box.SetFileMode(QFileDialog::Directory);
        answer = QStringList{QStringLiteral("/tmp/dir")};
        box.showPopup();
        // In directory mode the path gets a closing slash, and the extension is not added although
        // the filter is still set.
        QCOMPARE(box.currentText(), QStringLiteral("/tmp/dir/"));
        QCOMPARE(box.PathTitle(), QStringLiteral("Select Directory"));
        // Only the right-hand 23 pixels open the chooser.
        box.resize(200, 24);
        box.show();
        const int nBefore = modes.size();
        // With a width of 200 the active strip begins at about x = 177, so a click at x = 20 must
        // not call the chooser.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(20, 12));
        QCOMPARE(modes.size(), nBefore);
        // The chooser is static and holds references to this function's local variables, so it
        // must be reset before they go out of scope.
        CPathComboBox::SetFileChooser(nullptr);
    }

    // Confirming without a path shows a tooltip and keeps the dialog open. Once a path is there,
    // the same button emits it and accepts the dialog.
    void logBackup()
    {
        CLogBackup dlg;
        QSignalSpy accepted(&dlg, &CLogBackup::SignalAccepted);
        dlg.open();
        dlg.findChild<CPushButton*>(QStringLiteral("m_pConfirmBtn"))->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(CToolTip::text(), QStringLiteral("File path cannot be empty."));
        CToolTip::HideTipImmediately();
        // The first item added to an empty combo box becomes the current one, so no separate
        // selection is needed.
        dlg.PathBox()->addItem(QStringLiteral("/tmp/backup.xml"));
        dlg.findChild<CPushButton*>(QStringLiteral("m_pConfirmBtn"))->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.at(0).at(0).toString(), QStringLiteral("/tmp/backup.xml"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.findChild<CPushButton*>(QStringLiteral("m_pConfirmBtn"))->text(), QStringLiteral("Backup"));
    }
};

QTEST_MAIN(TestMessageWait)
#include "test_message_wait.moc"
