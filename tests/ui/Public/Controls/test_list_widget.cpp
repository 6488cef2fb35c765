/*
 * Checks a list that answers to the left mouse button but not to keys, and that paints an item's
 * background behind its icon only. Input is sent straight to the widgets, and painting is judged
 * by grabbing the viewport and reading single pixels.
 */
#include <QSignalSpy>
#include <QtTest>

#include "ui/Public/Controls/ListWidget.h"
#include "ui/Public/UiKit.h"

class TestListWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qCorvane::InitUiResources(); }

    void mouseOnly()
    {
        CListWidget list;
        list.addItems({QStringLiteral("Preview"), QStringLiteral("Playback"), QStringLiteral("Log")});
        list.resize(200, 120);
        list.show();
        list.setCurrentRow(0);
        QSignalSpy clicked(&list, &QListWidget::itemClicked);
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(list.currentRow(), 0);
        // Item rectangles are in viewport coordinates, and the viewport is also what receives an
        // item view's mouse events.
        const QPoint centre = list.visualItemRect(list.item(1)).center();
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, centre);
        QCOMPARE(clicked.count(), 0);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(clicked.count(), 1);
        QSignalSpy left(&list, &CListWidget::LeaveWidget);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(list.viewport(), &leave);
        QCOMPARE(left.count(), 1);
    }

    void backgroundOnlyBehindIcon()
    {
        CListWidget list;
        list.setViewMode(QListView::IconMode);
        list.setSelectionMode(QAbstractItemView::MultiSelection);
        QPixmap icon(32, 32);
        // A transparent icon lets the background show through where the pixels are read.
        icon.fill(Qt::transparent);
        auto* pItem = new QListWidgetItem(QIcon(icon), QStringLiteral("Preview"), &list);
        pItem->setBackground(QColor(128, 128, 128));
        auto* pPlain = new QListWidgetItem(QIcon(icon), QStringLiteral("Log"), &list);
        list.resize(300, 120);
        list.show();
        // Both items are selected, so the plain one proves that the grey does not come from the
        // selection colour.
        pItem->setSelected(true);
        pPlain->setSelected(true);
        const QImage img = list.viewport()->grab().toImage();
        const QRect r = list.visualItemRect(pItem);
        const QRect p = list.visualItemRect(pPlain);
        // 10 pixels below the top lies within the 32-pixel icon; 2 pixels above the bottom lies in
        // the text.
        QCOMPARE(img.pixelColor(r.center().x(), r.top() + 10), QColor(128, 128, 128));
        QVERIFY(img.pixelColor(p.center().x(), p.top() + 10) != QColor(128, 128, 128));
        QVERIFY(img.pixelColor(r.center().x(), r.bottom() - 2) != QColor(128, 128, 128));
    }
};

QTEST_MAIN(TestListWidget)
#include "test_list_widget.moc"
