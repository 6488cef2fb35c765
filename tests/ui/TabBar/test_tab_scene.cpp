// The tab strip: layout against the width from the font, hidden tabs behind
// the arrow and its menu, fixed tabs, selection by wheel, removal, and
// reordering by dragging.
#include <QAction>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "ui/TabBar/TabScene.h"

namespace {

// Expected width of a tab: the advance of its text in the item's own font plus 80, so an empty
// text gives 80. Positions are computed from it because the advance depends on the fonts
// installed.
int TabWidth(const QString& strText)
{
    return QFontMetrics(CTabItem::TabFont()).horizontalAdvance(strText) + 80;
}

// A text whose tab is at least the given width.
QString TextOfWidth(int nMinWidth, QChar ch)
{
    // Grows one character at a time, so the result passes nMinWidth by about one character at
    // most. A minimum of 80 or less returns an empty string.
    QString strText;
    while (TabWidth(strText) < nMinWidth)
        strText += ch;
    return strText;
}

void SendMouse(CTabScene& scene, QEvent::Type type, const QPointF& pos, const QPointF& lastPos,
               Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(pos);
    event.setLastScenePos(lastPos);
    // No button causes a move, so button() is NoButton there and a held button shows only in
    // buttons().
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    QCoreApplication::sendEvent(&scene, &event);
}

} // namespace

class TestTabScene : public QObject
{
    Q_OBJECT

private slots:
    void layoutHidesWhatDoesNotFit()
    {
        CTabScene scene;
        scene.setSceneRect(0, 0, 300, 39);
        const QString strA = TextOfWidth(120, 'a');
        const QString strB = TextOfWidth(100, 'b');
        const QString strC = TextOfWidth(90, 'c');
        for (const QString& s : {strA, strB, strC})
            scene.AddTab(s);
        // 300 - 17 - 15 leaves 268. Texts of at least 120 and 100 fit with up to 48 to spare,
        // while a third of 90 brings the sum to 310 or more.
        const int nSpace = 300 - 17 - 15;
        const bool bBothFit = TabWidth(strA) + TabWidth(strB) <= nSpace;
        const bool bAllFit = bBothFit && TabWidth(strA) + TabWidth(strB) + TabWidth(strC) <= nSpace;
        // Checks the font-dependent premise first: with two tabs wider than 268 the counts below
        // would fail for another reason.
        QVERIFY(bBothFit && !bAllFit);
        QCOMPARE(scene.VisibleCount(), 2);
        QVERIFY(!scene.m_tabItems[2]->isVisible());
        QCOMPARE(scene.m_tabItems[1]->pos(), QPointF(5 + TabWidth(strA), 2));
        QVERIFY(scene.ArrowItem()->isVisible());
        QCOMPARE(scene.ArrowItem()->pos(), QPointF(278, 2));
        QCOMPARE(scene.Menu()->actions().size(), 3);
    }

    // No scene rectangle is set here. The visible count is then expected to be -1 rather than 0,
    // and no tab becomes current.
    void narrowSceneLaysOutNothing()
    {
        CTabScene scene;
        scene.AddTab(QStringLiteral("x"));
        QCOMPARE(scene.VisibleCount(), -1);
        QCOMPARE(scene.CurrentIndex(), -1);
    }

    void hiddenTabComesForwardBehindFixedOnes()
    {
        CTabScene scene;
        scene.setSceneRect(0, 0, 300, 39);
        for (const QString& s : {TextOfWidth(120, 'a'), TextOfWidth(100, 'b'), TextOfWidth(90, 'c')})
            scene.InsertTab(-1, QIcon(), s, QVariant(s.size()));
        // Leaves one fixed tab at index 0, so 1 is the foremost index open to the others. The
        // spies are made afterwards and record nothing from this call.
        scene.FixTab(0, true);
        QSignalSpy moved(&scene, &CTabScene::SignalTabMoved);
        QSignalSpy current(&scene, &CTabScene::SignalCurrentChanged);
        // Action 2 belongs to the third tab, which does not fit. Choosing it moves the tab from 2
        // to 1, directly behind the fixed one, and selects it there.
        scene.Menu()->actions()[2]->trigger();
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved[0], (QVariantList{2, 1}));
        QCOMPARE(scene.CurrentIndex(), 1);
        QVERIFY(scene.m_tabItems[1]->isVisible());
        QCOMPARE(current.last()[0].toInt(), 1);
    }

    void fixingMovesToTheFixedEnd()
    {
        CTabScene scene;
        scene.setSceneRect(0, 0, 2000, 39);
        for (int i = 0; i < 4; ++i)
            scene.InsertTab(-1, QIcon(), QString::number(i), QVariant(i));
        QSignalSpy moved(&scene, &CTabScene::SignalTabMoved);
        // With nothing fixed yet the fixed end is index 0, so the tab goes from 3 to 0 and takes
        // its data along.
        scene.FixTab(3, true);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved[0], (QVariantList{3, 0}));
        QCOMPARE(scene.TabData(0).toInt(), 3);
        scene.FixTab(0, true); // no change
        QCOMPARE(moved.size(), 1);
        // Releasing the tab lowers the fixed count but leaves the tab where it stands.
        scene.FixTab(0, false);
        QCOMPARE(scene.FixedCount(), 0);
        QCOMPARE(scene.TabData(0).toInt(), 3);
        QVERIFY(!scene.TabData(9).isValid());
        QVERIFY(scene.TabText(-1).isNull());
    }

    void wheelStopsAtTheLastVisibleTab()
    {
        CTabScene scene;
        scene.setSceneRect(0, 0, 300, 39);
        for (const QString& s : {TextOfWidth(120, 'a'), TextOfWidth(100, 'b'), TextOfWidth(90, 'c')})
            scene.AddTab(s);
        scene.SetCurrentIndex(1);
        QSignalSpy current(&scene, &CTabScene::SignalCurrentChanged);
        QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
        wheel.setDelta(-120);
        QCoreApplication::sendEvent(&scene, &wheel);
        // A negative delta asks for the next tab, but index 2 is hidden, so the selection stays at
        // 1. The signal is still emitted once.
        QCOMPARE(current.size(), 1);
        QCOMPARE(scene.CurrentIndex(), 1);
        wheel.setDelta(120);
        QCoreApplication::sendEvent(&scene, &wheel);
        QCOMPARE(scene.CurrentIndex(), 0);
    }

    void removingTheCurrentLastTab()
    {
        CTabScene scene;
        scene.setSceneRect(0, 0, 2000, 39);
        for (int i = 0; i < 3; ++i)
            scene.InsertTab(-1, QIcon(), QString::number(i), QVariant(i));
        scene.SetCurrentIndex(2);
        QSignalSpy current(&scene, &CTabScene::SignalCurrentChanged);
        scene.RemoveTab(2);
        // Index 2 is gone, so the selection falls back to the new last tab, and the item's own
        // selected flag must agree.
        QCOMPARE(scene.CurrentIndex(), 1);
        QCOMPARE(current.last()[0].toInt(), 1);
        QVERIFY(scene.m_tabItems[1]->IsSelected());
        scene.RemoveTab(7);
        QCOMPARE(scene.Count(), 2);
    }

    void draggingReordersButNeverPastFixedTabs()
    {
        CTabScene scene;
        scene.setSceneRect(0, 0, 2000, 39);
        for (int i = 0; i < 3; ++i)
            scene.InsertTab(-1, QIcon(), QStringLiteral("Tab %1").arg(i), QVariant(i));
        scene.FixTab(0, true);
        QSignalSpy moved(&scene, &CTabScene::SignalTabMoved);

        // Tab 2 dragged left onto tab 1 swaps them.
        const QPointF start = scene.m_tabItems[2]->pos() + QPointF(10, 20);
        SendMouse(scene, QEvent::GraphicsSceneMousePress, start, start, Qt::LeftButton);
        QCOMPARE(scene.CurrentIndex(), 2);
        QPointF pos = start;
        // Forty moves of 5 carry the pointer 200 to the left, each passing the previous position
        // as the last one. The whole drag must give a single signal, from 2 to 1.
        for (int i = 0; i < 40; ++i) {
            const QPointF next = pos - QPointF(5, 0);
            SendMouse(scene, QEvent::GraphicsSceneMouseMove, next, pos, Qt::LeftButton);
            pos = next;
        }
        SendMouse(scene, QEvent::GraphicsSceneMouseRelease, pos, pos, Qt::NoButton);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved[0], (QVariantList{2, 1}));
        QCOMPARE(scene.TabData(0).toInt(), 0);
        QCOMPARE(scene.TabData(1).toInt(), 2);
        QCOMPARE(scene.CurrentIndex(), 1);

        // The fixed tab does not move.
        const QPointF fixedStart = scene.m_tabItems[0]->pos() + QPointF(10, 20);
        SendMouse(scene, QEvent::GraphicsSceneMousePress, fixedStart, fixedStart, Qt::LeftButton);
        // One jump of 200 to the right with the button held: index 0 keeps its tab, and the signal
        // count stays at 1 from the first drag.
        SendMouse(scene, QEvent::GraphicsSceneMouseMove, fixedStart + QPointF(200, 0), fixedStart, Qt::LeftButton);
        SendMouse(scene, QEvent::GraphicsSceneMouseRelease, fixedStart, fixedStart, Qt::NoButton);
        QCOMPARE(scene.TabData(0).toInt(), 0);
        QCOMPARE(moved.size(), 1);
    }

    void closeButtonAsksAndKeepsTheTab()
    {
        CTabScene scene;
        scene.setSceneRect(0, 0, 2000, 39);
        scene.AddTab(QStringLiteral("One"));
        scene.AddTab(QStringLiteral("Two"));
        QSignalSpy closing(&scene, &CTabScene::SignalTabAboutToClose);
        CTabItem* pItem = scene.m_tabItems[1];
        const QPointF closePoint = pItem->pos() + QPointF(pItem->boundingRect().width() - 15, 10);
        QVERIFY(pItem->IsClickCloseBtn(closePoint));
        SendMouse(scene, QEvent::GraphicsSceneMousePress, closePoint, closePoint, Qt::LeftButton);
        // The press alone emits the signal, without a release. The scene only announces the index;
        // the tab is still there afterwards.
        QCOMPARE(closing.size(), 1);
        QCOMPARE(closing[0][0].toInt(), 1);
        QCOMPARE(scene.Count(), 2);
    }
};

QTEST_MAIN(TestTabScene)
#include "test_tab_scene.moc"
