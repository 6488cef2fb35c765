/*
 * Exercises two editable radio controls: a composite item that holds a radio, a label and an edit
 * for the same text, and a radio button that opens an editor over itself on a double click. Both
 * are driven with key and mouse events, and the tests compare the committed text with the signals
 * sent. The client style is installed once before the tests run.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "ui/Public/Controls/LineEdits.h"
#include "ui/Public/Controls/RadioButtons.h"
#include "ui/Public/UiKit.h"

class TestRadio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }

    void templateItem()
    {
        CRadioEditComb item;
        item.SetId(4);
        item.show();
        const QString strLong = QStringLiteral("Weekday schedule with a long name");
        item.SetText(strLong);
        QCOMPARE(item.Label()->text(), strLong);
        QCOMPARE(item.Edit()->text(), strLong);
        QCOMPARE(item.Radio()->toolTip(), strLong);
        // The radio shows a shortened text ending in an ellipsis (U+2026), so the full name is
        // available there only through the tooltip.
        QVERIFY(item.Radio()->text() != strLong);
        QVERIFY(item.Radio()->text().endsWith(QChar(0x2026)));
        item.SetShowOption(CRadioEditComb::ShowRadio);
        QVERIFY(item.Edit()->isHidden() && item.Label()->isHidden() && !item.Radio()->isHidden());
        // Clearing the tooltip by hand makes a rewrite detectable: choosing the option that is
        // already set must not fill it in again.
        item.Radio()->setToolTip(QString());
        item.SetShowOption(CRadioEditComb::ShowRadio);
        QVERIFY(item.Radio()->toolTip().isEmpty());
        QSignalSpy selected(&item, &CRadioEditComb::SignalSelected);
        item.Radio()->click();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 4);
        // Return with a changed text renames the item; unchanged does nothing.
        item.SetShowOption(CRadioEditComb::ShowEdit);
        // Edits are normally followed live, so the signals are blocked to leave Return as the one
        // thing that can commit the new text.
        item.Edit()->blockSignals(true);
        item.Edit()->setText(QStringLiteral("Weekend"));
        item.Edit()->blockSignals(false);
        UiKit::SendKey(item.Edit(), Qt::Key_Return);
        QCOMPARE(item.GetText(), QStringLiteral("Weekend"));
        QCOMPARE(item.Label()->text(), QStringLiteral("Weekend"));
        // Typing follows live until Escape blocks the field.
        QTest::keyClicks(item.Edit(), QStringLiteral("s"));
        QCOMPARE(item.GetText(), QStringLiteral("Weekends"));
        UiKit::SendKey(item.Edit(), Qt::Key_Escape);
        QTest::keyClicks(item.Edit(), QStringLiteral("x"));
        QCOMPARE(item.GetText(), QStringLiteral("Weekends"));
        item.SetSelected(true, true);
        QVERIFY(item.Radio()->isChecked());
        QVERIFY(item.styleSheet().contains(QStringLiteral("127")));
    }

    void inPlaceEdit()
    {
        CRadioButton radio(QStringLiteral("Day"));
        radio.resize(120, 24);
        radio.show();
        // Without SetEditable(true) a double click creates no editor.
        QTest::mouseDClick(&radio, Qt::LeftButton);
        QVERIFY(!radio.Editor());
        radio.SetEditable(true);
        QSignalSpy changed(&radio, &CRadioButton::SignalTextChanged);
        QTest::mouseDClick(&radio, Qt::LeftButton);
        // The editor belongs to the radio and may be deleted when editing ends; QPointer then
        // turns null instead of dangling.
        QPointer<CLineEdit> editor = radio.Editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Day"));
        QCOMPARE(editor->selectedText(), QStringLiteral("Day"));
        editor->setText(QStringLiteral("Night"));
        // Escape drops the typed text: the radio keeps "Day" and no change is signalled.
        UiKit::SendKey(editor, Qt::Key_Escape);
        QCOMPARE(radio.text(), QStringLiteral("Day"));
        QCOMPARE(changed.count(), 0);
        QTest::mouseDClick(&radio, Qt::LeftButton);
        editor = radio.Editor();
        editor->setText(QStringLiteral("Night"));
        // Emitting editingFinished directly commits the text without depending on keyboard focus.
        emit editor->editingFinished();
        QCOMPARE(radio.text(), QStringLiteral("Night"));
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_MAIN(TestRadio)
#include "test_radio.moc"
