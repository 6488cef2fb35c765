// The page registry: one page per view type, the view-type table, which live
// view counts as the main view, and routing a page to the window holding it;
// the control panel built from the same table.
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QtTest>

#include "ui/Public/UiKit.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/MainFrame/ClientRestoreMgr.h"
#include "ui/MainFrame/ControlPanelFrame.h"
#include "ui/MainFrame/StandInPages.h"
#include "ui/Public/Controls/ListWidget.h"

// A window host that records the pages it is asked to show.
class CRecordingHost : public QWidget
{
    Q_OBJECT
public:
    QList<int> m_listShown;
    // Q_INVOKABLE makes the method callable by name through the meta-object, so a caller need not
    // know this class.
    Q_INVOKABLE void ShowPageByType(int nType) { m_listShown.append(nType); }
};

using Placements = QList<QPair<int, int>>;
// Lets Qt Test carry the type in a data column. The alias is needed because the comma inside QPair
// would split the macro's argument.
Q_DECLARE_METATYPE(Placements)

// Window hosts that belong to an owner widget (a record deletes a host
// without parent) and leave the window layout before they go.
struct CHosts
{
    // Destroyed after the destructor body has run, and deletes the four hosts with it.
    QWidget owner;
    CRecordingHost* p[4];
    CHosts()
    {
        for (int i = 0; i < 4; ++i) {
            p[i] = new CRecordingHost;
            // Without a parent, Clear() would delete the hosts itself.
            p[i]->setParent(&owner);
            // The window number equals the index, so p[0] is window 0. Each host also serves as
            // its own window.
            ClientRestoreMgr::Instance()->RecordWnd(i, p[i], p[i]);
        }
    }
    // Runs before owner goes, so no record is left pointing at a deleted host.
    ~CHosts() { ClientRestoreMgr::Instance()->Clear(); }
};

// The registry and the window layout are single instances shared by the tests. cleanup() empties
// both after each one, so a test starts without pages or records and the page counts below hold.
class TestPageRegistry : public QObject
{
    Q_OBJECT

private:
    CViewStoregeManager* Registry() { return CViewStoregeManager::Instance(); }
    ClientRestoreMgr* Restore() { return ClientRestoreMgr::Instance(); }

private slots:
    void cleanup()
    {
        Restore()->Clear();
        Registry()->Clear();
    }

    void createsOnePagePerType()
    {
        CBaseFrame* pFirst = Registry()->CreatViewByType(5);
        QVERIFY(pFirst);
        QCOMPARE(pFirst->GetType(), 5);
        // A second request returns the existing page instead of making another.
        QCOMPARE(Registry()->CreatViewByType(5), pFirst);
        QCOMPARE(Registry()->GetViewByType(5), pFirst);
        // Type 12 has no table row, 14 is the options dialog and so has no page, and -1 is the
        // mark that ends the table.
        QVERIFY(!Registry()->CreatViewByType(12));
        QVERIFY(!Registry()->CreatViewByType(14));
        QVERIFY(!Registry()->CreatViewByType(-1));
        QVERIFY(!Registry()->GetViewByType(12));
    }

    void everyTableRowGetsItsPageInOrder()
    {
        // The argument of InitAView() is a row index, not a view type.
        for (int i = 0; i < Registry()->GetInitViewNum(); ++i)
            Registry()->InitAView(i);
        const size_t nPages = Registry()->m_vViews.size();
        QCOMPARE(nPages, size_t(16)); // every row but the options dialog
        // Row 17 is the end mark and -1 lies before the table; neither may add a page.
        Registry()->InitAView(17);
        Registry()->InitAView(-1);
        QCOMPARE(Registry()->m_vViews.size(), nPages);
        // The pages follow the table rows, not the numbers: 16, 17 and 18 come right after 2, and
        // 14 is absent between 13 and 15.
        const int kExpected[] = {1, 2, 16, 17, 18, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15};
        for (size_t i = 0; i < nPages; ++i)
            QCOMPARE(Registry()->m_vViews[i]->GetType(), kExpected[i]);
        // A stand-in page shows its page name.
        auto* pLabel = Registry()->GetViewByType(9)->findChild<QLabel*>(QStringLiteral("pPageNameLabel"));
        QVERIFY(pLabel);
        QCOMPARE(pLabel->text(), QStringLiteral("Device Management"));
    }

    void deletedPageLeavesTheList()
    {
        QPointer<CBaseFrame> pPage = Registry()->CreatViewByType(7);
        // The page has to take itself out of the registry when destroyed, or GetViewByType() would
        // return a dangling pointer.
        delete pPage.data();
        QVERIFY(!Registry()->GetViewByType(7));
        CBaseFrame* pNew = Registry()->CreatViewByType(7);
        QVERIFY(pNew);
        // One entry, not two: the old page's slot did not stay beside the new one.
        QCOMPARE(Registry()->m_vViews.size(), size_t(1));
    }

    void tableTexts()
    {
        QCOMPARE(Registry()->GetTabNameByType(6), QStringLiteral("Group Management"));
        QCOMPARE(Registry()->GetTabIconByType(5), QStringLiteral(":images/Tab/PlayBackTab.png"));
        QCOMPARE(Registry()->GetItemIconByType(11), QStringLiteral("Streaming-Media-Servers.png"));
        // An unknown type gives a null string, not a placeholder text.
        QVERIFY(Registry()->GetTabNameByType(12).isNull());
        QVERIFY(Registry()->GetTabIconByType(-1).isNull());
        QVERIFY(Registry()->GetFieldInfos(0));
        QVERIFY(!Registry()->GetFieldInfos(1));
        // The rows are 0 to 16, with the end mark at index 17.
        QCOMPARE(Registry()->GetFieldInfos(0)[17].nType, -1);
    }

    void realMainViewType_data()
    {
        QTest::addColumn<Placements>("placements"); // (window, type) in tab order
        QTest::addColumn<int>("expected");
        // A type in window 0 wins, and among several there 2 goes before 16, although 16 is the
        // first tab.
        QTest::newRow("16 and 2 in window 0") << Placements{{0, 16}, {0, 2}, {3, 17}} << 2;
        QTest::newRow("18 alone in window 0") << Placements{{1, 2}, {2, 16}, {0, 18}} << 18;
        // Window 0 has none of the types here. Type 2 is held by window 1, so the choice falls on
        // 16, which no window holds.
        QTest::newRow("16 in no window") << Placements{{1, 2}} << 16;
        // With all four types in other windows, the answer is 2 again.
        QTest::newRow("all elsewhere") << Placements{{1, 2}, {1, 16}, {2, 17}, {3, 18}} << 2;
    }
    void realMainViewType()
    {
        QFETCH(Placements, placements);
        QFETCH(int, expected);
        CHosts hosts;
        // Index 99 is lowered to the count, so each type is appended and the row's order becomes
        // the tab order.
        for (const auto& placement : placements)
            Restore()->InsertValue(placement.first, 99, static_cast<FrameType>(placement.second));
        QCOMPARE(Registry()->GetRealMainViewType(), expected);
    }

    void showViewGoesToTheHoldingWindow()
    {
        CHosts hosts;
        CRecordingHost& main = *hosts.p[0];
        CRecordingHost& other = *hosts.p[1];
        Restore()->InsertValue(1, 0, FrameType(5));
        // Window 1 holds type 5, so the request goes there and not to window 0.
        Registry()->ShowView(5);
        QCOMPARE(other.m_listShown, QList<int>{5});
        QCOMPARE(Restore()->GetCurrentValue(1), 5);
        // No window holds 14, so window 0 is asked. It becomes the current value there, although
        // no page is created.
        Registry()->ShowView(14);
        QCOMPARE(main.m_listShown, QList<int>{14});
        QCOMPARE(Restore()->GetCurrentValue(0), 14);
        QVERIFY(!Registry()->GetViewByType(14));
    }

    void controlPanelEntries()
    {
        CControlPanelFrame panel;
        auto* pOperation = panel.findChild<CListWidget*>(QStringLiteral("pOperationLWidget"));
        auto* pManagement = panel.findChild<CListWidget*>(QStringLiteral("pManagementLWidget"));
        auto* pConfig = panel.findChild<CListWidget*>(QStringLiteral("pConfigLWidget"));
        QVERIFY(pOperation && pManagement && pConfig);
        QCOMPARE(pOperation->count(), 6);
        QCOMPARE(pManagement->count(), 4);
        QCOMPARE(pConfig->count(), 2);
        QList<int> listTypes;
        for (QListWidget* pList : {static_cast<QListWidget*>(pOperation), static_cast<QListWidget*>(pManagement),
                                   static_cast<QListWidget*>(pConfig)})
            for (int i = 0; i < pList->count(); ++i)
                listTypes << pList->item(i)->data(Qt::UserRole).toInt();
        // The three lists joined in order. Type 14 has an entry although it has no page, while 1
        // and 15 to 18 have none.
        QCOMPARE(listTypes, (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14}));
        // Index 4 is type 6, whose tab is called "Group Management": the panel's text and the tab
        // name are separate.
        QCOMPARE(pOperation->item(4)->text(), QStringLiteral("Camera\nImport"));
    }

    void controlPanelDescriptions()
    {
        CControlPanelFrame panel;
        auto* pOperation = panel.findChild<CListWidget*>(QStringLiteral("pOperationLWidget"));
        auto* pConfig = panel.findChild<CListWidget*>(QStringLiteral("pConfigLWidget"));
        auto* pTip = panel.findChild<QLabel*>(QStringLiteral("pTipLabel"));
        // Index 3 is type 5. Its tip has one paragraph, that of Camera Config two.
        panel.OnItemEntered(pOperation->item(3)); // Playback
        QCOMPARE(pTip->text().count(QStringLiteral("<p ")), 1);
        QVERIFY(pTip->text().contains(QStringLiteral("Playback: Search and play back remote record files")));
        panel.OnItemEntered(pConfig->item(0)); // Camera Config
        QCOMPARE(pTip->text().count(QStringLiteral("<p ")), 2);
        // Entering an item resets the one entered before, even when that is in another list.
        QCOMPARE(pOperation->item(3)->background().color(), QColor(43, 45, 50));
        QCOMPARE(pConfig->item(0)->background().color(), QColor(58, 62, 70));
        // Leaving the lists keeps the last highlight and its description.
        panel.OnLeveWidget();
        QCOMPARE(pConfig->item(0)->background().color(), QColor(58, 62, 70));
        QVERIFY(pTip->text().contains(QStringLiteral("Camera Config")));
    }

    void controlPanelOptionsOpensNoTab()
    {
        CHosts hosts;
        CRecordingHost& main = *hosts.p[0];
        CControlPanelFrame panel;
        auto* pConfig = panel.findChild<CListWidget*>(QStringLiteral("pConfigLWidget"));
        // Index 1 of this list is type 14. Window 0 is told to show it, but the layout gets no
        // entry, so no tab would be saved for it.
        panel.ItemClicked(pConfig->item(1));
        QCOMPARE(main.m_listShown, QList<int>{14});
        QVERIFY(Restore()->Values(0).isEmpty());
    }

    void mainViewAsksBeforeStoppingCycle()
    {
        CHosts hosts;
        CRecordingHost& main = *hosts.p[0];
        CControlPanelFrame panel;
        auto* pOperation = panel.findChild<CListWidget*>(QStringLiteral("pOperationLWidget"));
        CMainViewContainer::Instance()->SetCycleRunning(true);
        // The handler has to be set before the click, because the question blocks inside
        // ItemClicked() until it is answered.
        UiKit::OnNextModal([](QWidget* pModal) { static_cast<QDialog*>(pModal)->reject(); });
        panel.ItemClicked(pOperation->item(0));
        // Rejecting the question leaves the main view unopened; accepting it below lets type 2
        // through.
        QVERIFY(main.m_listShown.isEmpty());
        UiKit::OnNextModal([](QWidget* pModal) { static_cast<QDialog*>(pModal)->accept(); });
        panel.ItemClicked(pOperation->item(0));
        QCOMPARE(main.m_listShown, QList<int>{2});
        bool bFlag = false;
        QVERIFY(CMainViewContainer::Instance()->CanOpenMainView(16, bFlag));
    }

    // The cycle flag is reset only here, as cleanup() does not touch it.
    void cleanupTestCase()
    {
        Restore()->Clear();
        Registry()->Clear();
        CMainViewContainer::Instance()->SetCycleRunning(false);
    }
};

QTEST_MAIN(TestPageRegistry)
#include "test_page_registry.moc"
