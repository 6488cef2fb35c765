/*
 * Checks a combo box that chooses a camera from a two-level model of groups and cameras. The
 * choice is made by call or by a press in the pop-up, and must then survive rows being inserted,
 * removed or renamed in the model. Tests change the model directly and read back the text, the
 * index and the count of SignalCurrentIndexChanged. The remaining tests cover the expand state,
 * the group menu and the search in the pop-up.
 */
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include "ui/Public/Controls/GroupComboBox.h"
#include "ui/Public/Controls/TreeSearchBox.h"
#include "ui/Public/UiKit.h"

namespace {

// Groups at the top level with their cameras as children, as model 1 has them.
void Fill(QStandardItemModel& model, const QList<QStringList>& groups)
{
    // Clearing first allows a model to be filled again; group numbers restart at 0.
    model.clear();
    int g = 0;
    for (const QStringList& cameras : groups)
    {
        auto* pGroup = new QStandardItem(QStringLiteral("Group %1").arg(g++));
        for (const QString& strCamera : cameras)
            pGroup->appendRow(new QStandardItem(strCamera));
        model.appendRow(pGroup);
    }
}

QStandardItem* Group(QStandardItemModel& model, int nRow)
{
    return model.item(nRow);
}

} // namespace

class TestGroupCombo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }

    void firstCameraChosenAtStart()
    {
        QStandardItemModel model;
        Fill(model, {{QStringLiteral("Gate"), QStringLiteral("Yard")}, {QStringLiteral("Hall")}});
        // The first camera of group 0 is chosen during construction, so the model has to be filled
        // before this line.
        CGroupComboBox combo(&model);
        QCOMPARE(combo.currentText(), QStringLiteral("Gate"));
        QCOMPARE(combo.GetCurrentIndex(), model.index(0, 0, model.index(0, 0)));

        QStandardItemModel empty;
        Fill(empty, {{}, {QStringLiteral("Hall")}});
        // Only group 0 is looked at: it is empty, so nothing is chosen even though group 1 has a
        // camera.
        CGroupComboBox none(&empty);
        QVERIFY(none.currentText().isEmpty());
        QVERIFY(!none.GetCurrentIndex().isValid());
        // Refused choices change nothing.
        QSignalSpy spy(&combo, &CGroupComboBox::SignalCurrentIndexChanged);
        // Three calls without effect: an index that names a group, a camera row that does not
        // exist, and the camera that is already chosen.
        combo.SetCurrentIndex(model.index(1, 0));
        combo.SetCurrentIndex(0, 99);
        combo.SetCurrentIndex(0, 0);
        QCOMPARE(spy.count(), 0);
        combo.SetCurrentIndex(1, 0);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(combo.currentText(), QStringLiteral("Hall"));
    }

    void pressesInPopup()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QStandardItemModel model;
        Fill(model, {{QStringLiteral("Gate"), QStringLiteral("Yard")}, {QStringLiteral("Hall")}});
        CGroupComboBox combo(&model);
        combo.resize(200, 24);
        combo.show();
        combo.showPopup();
        QVERIFY(combo.Popup()->isVisible());
        QCOMPARE(combo.Popup()->size(), QSize(200, CGroupComboBox::kPopupHeight));
        QSignalSpy pressed(&combo, &CGroupComboBox::SignalPressed);
        // Pressing a group leaves the pop-up open, as a group cannot be chosen.
        combo.OnPressed(model.index(1, 0));
        QVERIFY(combo.Popup()->isVisible());
        // Pressing the camera that is already chosen closes the pop-up without a SignalPressed;
        // the press on "Yard" further down changes the choice and is reported.
        combo.OnPressed(model.index(0, 0, model.index(0, 0)));
        QVERIFY(!combo.Popup()->isVisible());
        QCOMPARE(pressed.count(), 0);
        combo.showPopup();
        combo.OnPressed(model.index(1, 0, model.index(0, 0)));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(combo.currentText(), QStringLiteral("Yard"));
    }

    void choiceFollowsInsertions()
    {
        QStandardItemModel model;
        Fill(model, {{QStringLiteral("A")}, {QStringLiteral("B0"), QStringLiteral("B1")}});
        CGroupComboBox combo(&model);
        // Group row 1 and camera row 1 select "B1". The steps below shift each of the two rows in
        // turn while the camera itself must stay the same.
        combo.SetCurrentIndex(1, 1);
        // A group inserted at the remembered group's row moves it down.
        model.insertRow(1, new QStandardItem(QStringLiteral("New group")));
        QCOMPARE(combo.GroupRow(), 2);
        QCOMPARE(combo.GetCurrentIndex().data().toString(), QStringLiteral("B1"));
        // Two cameras before the chosen one move it by two.
        Group(model, 2)->insertRows(0, {new QStandardItem(QStringLiteral("X")), new QStandardItem(QStringLiteral("Y"))});
        // The camera row goes from 1 to 1 + 2 = 3.
        QCOMPARE(combo.CameraRow(), 3);
        QCOMPARE(combo.GetCurrentIndex().data().toString(), QStringLiteral("B1"));
        // Cameras of another group change nothing.
        Group(model, 0)->appendRow(new QStandardItem(QStringLiteral("A1")));
        QCOMPARE(combo.GetCurrentIndex().data().toString(), QStringLiteral("B1"));
    }

    void choiceFollowsRemovals()
    {
        QStandardItemModel model;
        Fill(model, {{QStringLiteral("A")}, {QStringLiteral("B0"), QStringLiteral("B1"), QStringLiteral("B2")},
                     {QStringLiteral("C")}});
        CGroupComboBox combo(&model);
        // This selects "B2", the last of three cameras, so its removal leaves no camera at row 2
        // to fall back on.
        combo.SetCurrentIndex(1, 2);
        QSignalSpy spy(&combo, &CGroupComboBox::SignalCurrentIndexChanged);
        // The chosen last camera removed: the new last camera.
        Group(model, 1)->removeRow(2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(combo.currentText(), QStringLiteral("B1"));
        // The only camera of a group removed: empty and an invalid index.
        combo.SetCurrentIndex(2, 0);
        // Choosing "C" has emitted a signal of its own, which must not be counted with the
        // removal.
        spy.clear();
        Group(model, 2)->removeRow(0);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!spy.at(0).at(0).toModelIndex().isValid());
        QVERIFY(combo.currentText().isEmpty());
        // The chosen camera's group removed: the first camera of group 0.
        combo.SetCurrentIndex(1, 0);
        // Group 2 lost its only camera above and moves up to row 1 here. The choice therefore
        // cannot stay at row 1 and returns to group 0.
        model.removeRow(1);
        QCOMPARE(combo.currentText(), QStringLiteral("A"));
        QCOMPARE(combo.GetCurrentIndex(), model.index(0, 0, model.index(0, 0)));
        // Renaming the chosen camera renames the box; another camera does not.
        model.item(0)->child(0)->setText(QStringLiteral("A renamed"));
        QCOMPARE(combo.currentText(), QStringLiteral("A renamed"));
        model.item(1)->setText(QStringLiteral("Other"));
        QCOMPARE(combo.currentText(), QStringLiteral("A renamed"));
    }

    void expandIcons()
    {
        QStandardItemModel model;
        Fill(model, {{QStringLiteral("A")}, {QStringLiteral("B")}});
        CGroupComboBox combo(&model);
        // The state is 0 with no group expanded, 2 with all of them expanded and 1 for a mixture,
        // as after collapsing one of the two groups below.
        QCOMPARE(combo.ExpandState(), 0);
        combo.ExpandAction()->trigger();
        QCOMPARE(combo.ExpandState(), 2);
        // QIcon has no comparison operator, so the icons are rendered at the same size and
        // compared as images.
        const QImage checked = QIcon(QStringLiteral(":/images/public/CheckBox/checked.png")).pixmap(13).toImage();
        QCOMPARE(combo.ExpandAction()->icon().pixmap(13).toImage(), checked);
        QVERIFY(combo.ShrinkAction()->icon().pixmap(13).toImage() != checked);
        combo.Tree()->collapse(model.index(0, 0));
        QCOMPARE(combo.ExpandState(), 1);
    }

    void groupContextMenu()
    {
        QStandardItemModel model;
        Fill(model, {{QStringLiteral("A")}, {QStringLiteral("B")}});
        CGroupComboBox combo(&model);
        QStringList listShown;
        // Records the entries before closing the menu. If no menu is open it does nothing, and the
        // list stays empty.
        auto closeMenu = [&listShown]() {
            if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            {
                for (QAction* pAction : pMenu->actions())
                    listShown << pAction->text();
                pMenu->close();
            }
        };
        // The timer is queued before the call because an open menu blocks inside its own event
        // loop; the closer has to run from within that loop.
        QTimer::singleShot(0, closeMenu);
        combo.OnItemRightClicked(model.index(0, 0, model.index(0, 0)));
        // No menu opens for a camera, so the timer is still pending. Running it here keeps it from
        // firing during the second half of the test.
        QCoreApplication::processEvents();
        QVERIFY(listShown.isEmpty());
        QTimer::singleShot(0, closeMenu);
        combo.OnItemRightClicked(model.index(1, 0));
        QCOMPARE(listShown, QStringList({QStringLiteral("All Expand"), QStringLiteral("All Shrink")}));
    }

    void popupSearchesTheTree()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QStandardItemModel model;
        Fill(model, {{QStringLiteral("Gate")}, {QStringLiteral("Hall"), QStringLiteral("Stairs")}});
        CGroupComboBox combo(&model);
        combo.resize(200, 24);
        combo.show();
        combo.showPopup();
        CLocationViewWidget* pSearch = combo.Popup()->SearchBox();
        QVERIFY(pSearch && pSearch->isVisible());
        QVERIFY(pSearch->geometry().bottom() < combo.Tree()->geometry().top());
        // The lower-case text finds "Stairs" in the second group, so the search ignores case and
        // reaches below the top level.
        QTest::keyClicks(pSearch->FilterEdit(), QStringLiteral("stairs"));
        QCOMPARE(combo.Tree()->currentIndex(), model.index(1, 0, model.index(1, 0)));
        // Finding a camera does not choose it; pressing it does.
        QCOMPARE(combo.currentText(), QStringLiteral("Gate"));
        combo.hidePopup();
    }
};

QTEST_MAIN(TestGroupCombo)
#include "test_group_combo.moc"
