/*
 * Checks a combo box whose drop-down is a separate container holding a tree view and a search box.
 * Tests place the combo box on faked screens, open the container and compare its geometry with
 * values worked out from the combo box and the row height. Others close it by key, arrow or
 * outside press, swap its view or the whole container, and look up typed text in the tree. The
 * faked screens are created before the widgets, so they are still in place when the widgets are
 * destroyed.
 */
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QtTest>

#include "ui/Public/Controls/LocationComboBox.h"
#include "ui/Public/Controls/TreeSearchBox.h"
#include "ui/Public/UiKit.h"

namespace
{

void Fill(QStandardItemModel& model, int nRows)
{
    model.clear();
    for (int i = 0; i < nRows; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("Site %1").arg(i)));
}

// A global point on the arrow of the combo box.
QPoint ArrowPoint(QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.subControls = QStyle::SC_All;
    // The rectangle is relative to the combo box, which is what QTest::mouseClick expects for a
    // click on it. Its place can depend on whether the box is editable, hence the copied flag.
    const QRect arrow = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo);
    return arrow.center();
}

} // namespace

class TestLocationCombo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }

    void placementOnFakedScreens_data()
    {
        // Qt Test runs placementOnFakedScreens once for each row added here; QFETCH finds the
        // columns by these names, so both sides must agree.
        QTest::addColumn<bool>("bTwoScreens");
        QTest::addColumn<QPoint>("pos"); // the combo box's global top-left
        QTest::addColumn<int>("nRows");
        QTest::addColumn<int>("nExpectX");
        QTest::addColumn<QString>("strVertical"); // below, above, cutAbove

        QTest::newRow("large screen, room below") << false << QPoint(300, 200) << 5 << 300 << "below";
        // 1850 + 200 would reach 2050 on a screen 1920 wide, so x becomes 1920 - 200 = 1720.
        QTest::newRow("large screen, near right edge") << false << QPoint(1850, 200) << 5 << 1720 << "below";
        QTest::newRow("left small screen, near bottom") << true << QPoint(100, 500) << 10 << 100 << "above";
        // The right edge of the right screen, not of the left one, clamps it.
        QTest::newRow("right small screen, near its right edge") << true << QPoint(1500, 500) << 10 << 1400 << "above";
        QTest::newRow("right small screen, near its left edge") << true << QPoint(810, 100) << 5 << 810 << "below";
        // 40 rows fit neither into the 300 pixels above the combo box nor into the 276 below it,
        // so the larger side is used and the list is cut.
        QTest::newRow("small screen, too high for either side") << true << QPoint(100, 300) << 40 << 100 << "cutAbove";
    }

    void placementOnFakedScreens()
    {
        QFETCH(bool, bTwoScreens);
        QFETCH(QPoint, pos);
        QFETCH(int, nRows);
        QFETCH(int, nExpectX);
        QFETCH(QString, strVertical);
        UiKit::ScopedScreens screens(bTwoScreens ? UiKit::TwoSmallScreens() : UiKit::OneLargeScreen());
        // Repeats the geometry of the faked screens. With two of them, x = 800 is where the right
        // one begins.
        const QRect rcScreen = bTwoScreens ? QRect(pos.x() < 800 ? 0 : 800, 0, 800, 600) : QRect(0, 0, 1920, 1040);
        QStandardItemModel model;
        Fill(model, nRows);
        CLocationComboBox combo(nullptr, true);
        combo.setModel(&model);
        // Without this the limit on visible rows could shorten the list before the screen does.
        combo.setMaxVisibleItems(nRows);
        combo.setGeometry(QRect(pos, QSize(200, 24)));
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.showPopup();
        CFilterViewContainer* pPopup = combo.ViewContainer();
        QVERIFY(pPopup->isVisible());
        const QRect rc = pPopup->geometry();
        // Full height: one row's height times the number of rows, plus 6 pixels.
        const int nWanted = combo.view()->sizeHintForRow(0) * nRows + 6;

        QCOMPARE(rc.x(), nExpectX);
        QCOMPARE(rc.width(), 200);
        QCOMPARE(combo.view()->width(), 200);
        QVERIFY(rcScreen.contains(rc));
        const int nComboTop = pos.y();
        if (strVertical == QLatin1String("below"))
        {
            // The combo box is 24 high, so the pop-up overlaps its lower edge by 2 pixels.
            QCOMPARE(rc.top(), nComboTop + 22);
            QCOMPARE(rc.height(), nWanted);
        }
        else if (strVertical == QLatin1String("above"))
        {
            QCOMPARE(rc.height(), nWanted);
            // QRect::bottom() is the last row inside the rectangle, so the pop-up ends right above
            // the combo box without overlapping it.
            QCOMPARE(rc.bottom(), nComboTop - 1);
        }
        else
        {
            // Cut to the room above: from the top of the screen down to the combo box.
            QVERIFY(nWanted > nComboTop);
            QCOMPARE(rc.top(), rcScreen.top());
            QCOMPARE(rc.height(), nComboTop);
        }
    }

    void preferredSizeAndEmptyModel()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QStandardItemModel model;
        CLocationComboBox combo(nullptr, false);
        combo.setModel(&model);
        // A width of -1 means the width of the combo box, which is why the pop-up is 180 wide at
        // first and 260 after the resize. The height of 500 holds even though three rows need
        // less.
        combo.SetViewSize(-1, 500);
        combo.setGeometry(100, 100, 180, 24);
        combo.show();
        // Nothing to show: no pop-up.
        combo.showPopup();
        QVERIFY(!combo.ViewContainer()->isVisible());
        Fill(model, 3);
        combo.showPopup();
        QCOMPARE(combo.ViewContainer()->size(), QSize(180, 500));
        // Closed and opened again because the size is checked as worked out by showPopup.
        combo.hidePopup();
        combo.resize(260, 24);
        combo.showPopup();
        QCOMPARE(combo.ViewContainer()->size(), QSize(260, 500));
        // Without the follow flag the combo box keeps its own items.
        QCOMPARE(combo.count(), 0);
        QCOMPARE(combo.model(), &model);
    }

    void closingKeysAndArrow()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QStandardItemModel model;
        Fill(model, 3);
        CLocationComboBox combo;
        combo.setModel(&model);
        combo.setGeometry(100, 100, 200, 24);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // The pop-up is opened again for each key, so each one is tested on its own; on failure
        // the message names the key.
        for (int nKey : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter)})
        {
            combo.showPopup();
            QVERIFY(combo.ViewContainer()->isVisible());
            // The key goes to the combo box, not to the pop-up, so the combo box itself has to
            // close it.
            UiKit::SendKey(&combo, nKey);
            QVERIFY2(!combo.ViewContainer()->isVisible(), qPrintable(QString::number(nKey)));
        }
        // A press on the arrow opens it, the next one closes it for good.
        const QPoint arrow = ArrowPoint(combo);
        QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, arrow);
        QVERIFY(combo.ViewContainer()->isVisible());
        QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, arrow);
        QVERIFY(!combo.ViewContainer()->isVisible());
        // The text field of the editable box does not open it.
        QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
        QVERIFY(!combo.ViewContainer()->isVisible());
    }

    void popupPressOutside()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QStandardItemModel model;
        Fill(model, 3);
        CLocationComboBox combo;
        combo.setEditable(false);
        // A Qt::Popup window also receives presses outside its own area, which this test depends
        // on. The combo box is passed as parent because the container looks at its parent when
        // such a press arrives.
        combo.SetViewContainer(new CFilterViewContainer(new CComboBoxTreeView, false, &combo, Qt::Popup));
        combo.setModel(&model);
        combo.setGeometry(100, 100, 200, 24);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        CFilterViewContainer* pPopup = combo.ViewContainer();
        // Sends the press straight to the pop-up, with the position in both local and global
        // coordinates, so the result does not depend on the window system.
        auto press = [&](const QPoint& global)
        {
            QMouseEvent event(QEvent::MouseButtonPress, pPopup->mapFromGlobal(global), global, Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pPopup, &event);
        };
        // Elsewhere on the screen: closed, and the press may reach what lies there.
        combo.showPopup();
        press(QPoint(900, 900));
        QVERIFY(!pPopup->isVisible());
        QVERIFY(!pPopup->testAttribute(Qt::WA_NoMouseReplay));
        // On the combo box: closed, and the press is not replayed to reopen it.
        combo.showPopup();
        press(combo.mapToGlobal(QPoint(50, 12)));
        QVERIFY(!pPopup->isVisible());
        // Qt can replay the press that closed a pop-up to the widget beneath it. On the combo box
        // that would open the pop-up again at once, so the attribute has to be set here and left
        // unset for a press elsewhere.
        QVERIFY(pPopup->testAttribute(Qt::WA_NoMouseReplay));

        // A container whose parent is no combo box stays open.
        QWidget other;
        // Declared after its parent, so it is destroyed first and leaves the parent's child list;
        // in the other order the parent would delete an object on the stack.
        CFilterViewContainer orphan(new CComboBoxTreeView, false, &other, Qt::Popup);
        orphan.setGeometry(0, 0, 100, 100);
        orphan.show();
        QMouseEvent event(QEvent::MouseButtonPress, QPoint(500, 500), QPoint(500, 500), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&orphan, &event);
        QVERIFY(orphan.isVisible());
        orphan.hide();
    }

    void followFlagSelection()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QStandardItemModel model;
        Fill(model, 4);
        CLocationComboBox combo(nullptr, true);
        combo.setModel(&model);
        combo.setGeometry(100, 100, 200, 24);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // With the follow flag set, the model also fills the combo box itself, so a click in the
        // pop-up can change currentIndex and currentText.
        QCOMPARE(combo.count(), 4);
        combo.showPopup();
        QAbstractItemView* pView = combo.view();
        // Row rectangles can be relied on once the pop-up is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(combo.ViewContainer()));
        const QRect item = pView->visualRect(model.index(2, 0));
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        QCOMPARE(combo.currentIndex(), 2);
        QCOMPARE(combo.currentText(), QStringLiteral("Site 2"));
        QVERIFY(!combo.ViewContainer()->isVisible());
    }

    void viewReplacementAndSearch()
    {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("North")));
        model.item(0)->appendRow(new QStandardItem(QStringLiteral("Hall door")));
        model.item(0)->appendRow(new QStandardItem(QStringLiteral("Yard")));
        model.appendRow(new QStandardItem(QStringLiteral("South")));

        // A QPointer turns null when its object is deleted. It shows below that SetView deletes
        // the old view immediately, while a null view is ignored and leaves the old one in place.
        QPointer<CComboBoxTreeView> pFirst = new CComboBoxTreeView;
        CFilterViewContainer container(pFirst, true, nullptr, Qt::ToolTip);
        QCOMPARE(container.View(), pFirst.data());
        container.SetView(nullptr);
        QCOMPARE(container.View(), pFirst.data());
        // The spy watches the container rather than a view, so it stays connected when the view is
        // replaced.
        QSignalSpy pressed(&container, &CFilterViewContainer::SignalPressed);
        auto* pSecond = new CComboBoxTreeView;
        pSecond->setModel(&model);
        container.SetView(pSecond);
        QVERIFY(pFirst.isNull());
        // Replacing the view keeps the one search box and puts the new view beneath it, in the old
        // one's place.
        QCOMPARE(container.findChildren<CLocationViewWidget*>().size(), 1);
        auto* pLayout = container.layout();
        QCOMPARE(pLayout->itemAt(0)->widget(), container.SearchBox());
        QCOMPARE(pLayout->itemAt(1)->widget(), pSecond);
        emit pSecond->pressed(model.index(1, 0));
        // Exactly one signal: the new view is connected, and connected only once.
        QCOMPARE(pressed.count(), 1);

        // The search box drives the current view, through the whole tree.
        container.show();
        QVERIFY(!container.SearchBox()->isHidden());
        QTest::keyClicks(container.SearchBox()->FilterEdit(), QStringLiteral("yard"));
        QCOMPARE(pSecond->currentIndex(), model.index(1, 0, model.index(0, 0)));
        container.hide();

        CLocationComboBox combo(nullptr, false);
        QVERIFY(combo.ViewContainer()->SearchBox()->isHidden());
        QPointer<CFilterViewContainer> pOld = combo.ViewContainer();
        // Containers follow the same rule as views: null is ignored, and a replacement deletes the
        // old one.
        combo.SetViewContainer(nullptr);
        QCOMPARE(combo.ViewContainer(), pOld.data());
        combo.SetViewContainer(new CFilterViewContainer(new CComboBoxTreeView, false, nullptr, Qt::ToolTip));
        QVERIFY(pOld.isNull());

        // Locating the typed text: depth first, case-sensitive.
        combo.setModel(&model);
        // "door" matches part of "Hall door", a child of "North". "Door" differs in case and
        // matches nothing, which clears the current index instead of keeping the previous hit.
        combo.setEditText(QStringLiteral("door"));
        combo.OnLocationViewItem();
        QCOMPARE(combo.view()->currentIndex(), model.index(0, 0, model.index(0, 0)));
        combo.setEditText(QStringLiteral("Door"));
        combo.OnLocationViewItem();
        QVERIFY(!combo.view()->currentIndex().isValid());
        combo.setEditText(QStringLiteral("South"));
        combo.OnLocationViewItem();
        QCOMPARE(combo.view()->currentIndex(), model.index(1, 0));
        // Empty text counts as no match and clears the current index as well.
        combo.setEditText(QString());
        combo.OnLocationViewItem();
        QVERIFY(!combo.view()->currentIndex().isValid());
    }
};

QTEST_MAIN(TestLocationCombo)
#include "test_location_combo.moc"
