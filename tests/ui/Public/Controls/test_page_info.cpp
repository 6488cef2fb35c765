/*
 * Drives a pager that shows page numbers in groups of ten buttons, with next and prior buttons
 * that move between groups. Each slot sets a page count first, then selects pages through
 * ShowSelectedPage or real clicks, and reads the result from the buttons, CurrentPage and
 * SignalShowPage. The pagers whose button visibility is checked are shown first, because
 * isVisible() is false for a child of a hidden parent.
 */
#include <QSignalSpy>
#include <QtTest>

#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/PageInfo.h"
#include "ui/Public/UiKit.h"

class TestPageInfo : public QObject
{
    Q_OBJECT
private slots:
    void groups()
    {
        CPageInfo pages;
        pages.show();
        QSignalSpy shown(&pages, &CPageInfo::SignalShowPage);
        pages.SetPageInfo(25);
        QCOMPARE(pages.ShowSelectedPage(1), 0);
        QCOMPARE(pages.PageButton(0)->text(), QStringLiteral("1"));
        QCOMPARE(pages.PageButton(9)->text(), QStringLiteral("10"));
        QVERIFY(pages.NextButton()->isVisible());
        QVERIFY(!pages.PriorButton()->isVisible());
        QCOMPARE(shown.last().at(0).toUInt(), 1u);
        // Page 23 of 25 falls in the group 21 to 25, so five buttons remain visible and the
        // highlighted index is 23 - 21 = 2.
        QCOMPARE(pages.ShowSelectedPage(23), 0);
        QCOMPARE(pages.PageButton(0)->text(), QStringLiteral("21"));
        QVERIFY(pages.PageButton(4)->isVisible());
        QVERIFY(!pages.PageButton(5)->isVisible());
        QVERIFY(pages.PriorButton()->isVisible());
        QVERIFY(!pages.NextButton()->isVisible());
        QCOMPARE(pages.HighlightedIndex(), 2);
        QVERIFY(pages.PageButton(2)->styleSheet().contains(QStringLiteral("button_hover.png); color")));
        // Pages outside 1 to 25 return -1 and leave the current page at 23.
        QCOMPARE(pages.ShowSelectedPage(26), -1);
        QCOMPARE(pages.ShowSelectedPage(0), -1);
        QCOMPARE(pages.CurrentPage(), 23u);
    }

    void nextAndPrevious()
    {
        CPageInfo pages;
        pages.show();
        pages.SetPageInfo(25);
        pages.ShowSelectedPage(7);
        // Next goes to the first page of the following group, not to page 8; likewise prior from
        // 14 lands on 1.
        pages.NextButton()->click();
        QCOMPARE(pages.CurrentPage(), 11u);
        pages.ShowSelectedPage(14);
        pages.PriorButton()->click();
        QCOMPARE(pages.CurrentPage(), 1u);
        QSignalSpy shown(&pages, &CPageInfo::SignalShowPage);
        // Clicking the page that is already current emits nothing.
        pages.PageButton(0)->click();
        QCOMPARE(shown.count(), 0);
        pages.PageButton(3)->click();
        QCOMPARE(shown.count(), 1);
        QCOMPARE(pages.CurrentPage(), 4u);
    }

    void edges()
    {
        CPageInfo ten;
        ten.show();
        // Ten pages fill one group exactly, so the eleventh is what brings up the next button.
        ten.SetPageInfo(10);
        ten.ShowSelectedPage(1);
        QVERIFY(!ten.NextButton()->isVisible());
        CPageInfo eleven;
        eleven.show();
        eleven.SetPageInfo(11);
        eleven.ShowSelectedPage(1);
        QVERIFY(eleven.NextButton()->isVisible());
        CPageInfo none;
        none.SetPageInfo(0);
        QCOMPARE(none.ShowSelectedPage(1), -1);
    }
};

QTEST_MAIN(TestPageInfo)
#include "test_page_info.moc"
