/*
 * Tests the search box that selects matching cameras in a tree view, and the plain search edit
 * with its filter and search signals. The tree tests share one model, view and box, which init()
 * refills and resets before each test. Setting the filter text selects the first match at once,
 * and the search button then steps to the next one. Which rows may match depends on the kind
 * stored in each item's kItemKindRole as well as on its text.
 */
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/TreeSearchBox.h"
#include "ui/Public/UiKit.h"

namespace {

// The returned item has no owner until it is appended to a model or to a parent item, which then
// deletes it.
QStandardItem* Item(const QString& strText, int nKind)
{
    auto* pItem = new QStandardItem(strText);
    pItem->setData(nKind, CLocationViewWidget::kItemKindRole);
    return pItem;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }
    void init()
    {
        m_model.clear();
        // Only the items of kind 1 are expected as matches; the kind 3 row also contains "camera",
        // so it shows that the kind is checked too.
        m_model.appendRow(Item(QStringLiteral("Local Clips"), 2));
        auto* pGroup = Item(QStringLiteral("Lobby"), 0);
        pGroup->appendRow(Item(QStringLiteral("Door Camera"), 1));
        pGroup->appendRow(Item(QStringLiteral("Desk camera"), 1));
        pGroup->appendRow(Item(QStringLiteral("Hall Camera"), 1));
        m_model.appendRow(pGroup);
        m_model.appendRow(Item(QStringLiteral("SnapShots camera"), 3));
        m_view.setModel(&m_model);
        m_box.SetView(&m_view);
        // The filter is emptied before the current index is reset, so that a selection made in
        // reaction to the text change cannot survive into the test.
        m_box.FilterEdit()->clear();
        m_view.setCurrentIndex(QModelIndex());
    }

    // Finds a camera by its row under "Lobby", which is row 1 of the root. Qt Test does not run
    // this slot as a test, because it takes a parameter and returns a value.
    QModelIndex Camera(int nRow) { return m_model.index(nRow, 0, m_model.index(1, 0)); }

    void firstMatch()
    {
        // The first keyword ignores case: "hall" finds "Hall Camera".
        m_box.FilterEdit()->setText(QStringLiteral("hall"));
        QCOMPARE(m_view.currentIndex(), Camera(2));
        // Second keyword is case-sensitive.
        m_box.FilterEdit()->setText(QStringLiteral("camera Desk"));
        QCOMPARE(m_view.currentIndex(), Camera(1));
        m_box.FilterEdit()->setText(QStringLiteral("camera desk"));
        QVERIFY(!m_view.currentIndex().isValid());
        m_box.FilterEdit()->setText(QStringLiteral("nothing"));
        QVERIFY(!m_view.currentIndex().isValid());
        // Blanks only: row 0 of the root, a skipped kind, so none.
        m_box.FilterEdit()->setText(QStringLiteral("door"));
        m_box.FilterEdit()->setText(QStringLiteral("   "));
        QVERIFY(!m_view.currentIndex().isValid());
        // Skipped kinds are passed over.
        m_box.FilterEdit()->setText(QStringLiteral("camera"));
        QCOMPARE(m_view.currentIndex(), Camera(0));
    }

    void nextMatchWraps()
    {
        m_box.FilterEdit()->setText(QStringLiteral("camera"));
        QCOMPARE(m_view.currentIndex(), Camera(0));
        m_box.SearchButton()->click();
        QCOMPARE(m_view.currentIndex(), Camera(1));
        m_box.SearchButton()->click();
        QCOMPARE(m_view.currentIndex(), Camera(2));
        // Past the last match: back to the first ("SnapShots camera" skipped).
        m_box.SearchButton()->click();
        QCOMPARE(m_view.currentIndex(), Camera(0));
    }

    void singleMatchStays()
    {
        m_box.FilterEdit()->setText(QStringLiteral("hall"));
        QSignalSpy spy(&m_box, &CLocationViewWidget::SignalSearchFinished);
        // With one match there is nowhere to step to, so the selection stays and no finish is
        // signalled, even after the current index is cleared.
        m_box.SearchButton()->click();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(m_view.currentIndex(), Camera(2));
        m_view.setCurrentIndex(QModelIndex());
        m_box.SearchButton()->click();
        QCOMPARE(spy.count(), 0);
    }

    void filterEditSignals()
    {
        CSearchLineEdit search;
        QSignalSpy filter(&search, &CSearchLineEdit::SignalFilterChanged);
        QSignalSpy pressed(&search, &CSearchLineEdit::SignalSearch);
        QTest::keyClicks(search.FilterEdit(), QStringLiteral("ab"));
        QCOMPARE(filter.count(), 2);
        // While there is text, a right margin of 24 pixels keeps it clear of the button on that
        // side; clearing the field gives the margin back.
        QCOMPARE(search.FilterEdit()->textMargins().right(), 16 + 8);
        search.FilterEdit()->Button(CFancyLineEdit::Right)->click();
        QCOMPARE(filter.count(), 3);
        QVERIFY(filter.last().at(0).toString().isEmpty());
        QCOMPARE(search.FilterEdit()->textMargins().right(), 0);
        search.FilterEdit()->setText(QStringLiteral("x"));
        // Setting the same text again is no change, so the count rises from 3 to 4 only once for
        // the two calls.
        search.FilterEdit()->setText(QStringLiteral("x"));
        QCOMPARE(filter.count(), 4);
        search.SearchButton()->click();
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(search.maximumHeight(), 23);
        QCOMPARE(search.minimumHeight(), 23);
        search.SetMaxLineEditLength(4, &search);
        search.FilterEdit()->clear();
        QTest::keyClicks(search.FilterEdit(), QStringLiteral("abcdef"));
        QCOMPARE(search.GetCurrentFilterText(), QStringLiteral("abcd"));
    }

private:
    // Members are destroyed in reverse order, so the model declared first outlives the view and
    // the box that use it.
    QStandardItemModel m_model;
    QTreeView m_view;
    CLocationViewWidget m_box;
};

QTEST_MAIN(TestSearch)
#include "test_search.moc"
