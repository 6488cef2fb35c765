/*
 * Shows pages as tabs, either inside the main window or in a detached window made when a tab is
 * dragged out. Each tab carries its page type as data, and the page itself comes from
 * CViewStoregeManager by that type. The stack holds just the current page, so a tab change swaps
 * the page. ClientRestoreMgr is told of inserted, moved, removed and current tabs under this
 * window's id, so tab bar and record must change together. Requests to open a page arrive as
 * kEventShowPage and run through ShowPageByType, InsertTab and OnTabChanged.
 */
#include "ui/MainFrame/BaseDragFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QStackedWidget>

#include "ui/MainFrame/BaseFrame.h"
#include "ui/MainFrame/ClientRestoreMgr.h"
#include "ui/MainFrame/CustomEvent.h"
#include "ui/MainFrame/StandInPages.h"
#include "ui/MainFrame/StatusWidget.h"
#include "ui/MainFrame/WindowTitle.h"
#include "ui/Public/Common/UiUtility.h"
#include "ui/Public/Dialogs/WarningDlg.h"
#include "ui/TabBar/TabScene.h"

namespace {

// These types also need OpenMainView and CloseMainView on CMainViewContainer, besides their tab.
bool IsLiveView(int nType)
{
    return nType == 2 || nType == 16 || nType == 17 || nType == 18;
}

FrameType AsFrame(int nType)
{
    return static_cast<FrameType>(nType);
}

} // namespace

CBaseDragFrame::CBaseDragFrame(QWidget* pParent)
    : QFrame(pParent), m_nWndId(CViewStoregeManager::Instance()->TakeNextWindowId())
{
    resize(1024, 768);
    // An accepted close deletes the frame, so a detached window needs no owner. The destructor has
    // to release the page before that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* pLayout = new QGridLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);

    ClientRestoreMgr* pRestore = ClientRestoreMgr::Instance();
    if (IsMainHost()) {
        // The main host records its parent as the window; a detached one has no parent and records
        // itself.
        pRestore->RecordWnd(0, this, pParent);
        m_pTitle = new CWindowTitle(pParent, true);
        connect(m_pTitle, &CWindowTitle::ShowPage, this, &CBaseDragFrame::OnShowPage);
        connect(this, &CBaseDragFrame::SignalCloseWindow, m_pTitle, &CWindowTitle::OnCloseWindow);
        connect(this, &CBaseDragFrame::SignalOpenSystem, m_pTitle, &CWindowTitle::OnOpenSystemOption);
    } else {
        setStyleSheet(QStringLiteral("CBaseDragFrame{border:1px solid black;}"));
        pRestore->RecordWnd(m_nWndId, this, this);
        m_pTitle = new CWindowTitle(this, false);
    }
    connect(this, &CBaseDragFrame::SignalShowSize, m_pTitle, &CWindowTitle::OnShowSize);
    pLayout->addWidget(m_pTitle, 0, 0);

    auto* pTopFrame = new QFrame(this);
    pTopFrame->setObjectName(QStringLiteral("pTopFrame"));
    pTopFrame->setFixedHeight(42);
    pTopFrame->setStyleSheet(QStringLiteral(
        "QGraphicsView,QFrame#pTopFrame{background-image:url(:/images/Tab/tab_bg.png); border:none;}"));
    auto* pTopLayout = new QGridLayout(pTopFrame);
    pTopLayout->setContentsMargins(0, 0, 0, 0);
    m_pTabScene = new CTabScene(this);
    pTopLayout->addWidget(new CTabView(m_pTabScene, pTopFrame), 0, 0);
    if (IsMainHost()) {
        // Hidden, but its tick still raises the date and low-memory signals.
        m_pStatus = new StatusWidget(pTopFrame);
        m_pStatus->setFixedSize(186, 36);
        m_pStatus->SetMainWindow(pParent);
        connect(m_pStatus, &StatusWidget::SignalCurrentDateChange, this, &CBaseDragFrame::OnCurrentDateChange);
        connect(m_pStatus, &StatusWidget::SignalMemNotEnough, this, &CBaseDragFrame::OnMemNotEnough);
        pTopLayout->addWidget(m_pStatus, 0, 1);
        m_pStatus->hide();
    }
    pLayout->addWidget(pTopFrame, 1, 0);

    m_pStacked = new QStackedWidget(this);
    pLayout->addWidget(m_pStacked, 2, 0);

    connect(m_pTabScene, &CTabScene::SignalTabAboutToClose, this, &CBaseDragFrame::OnTabClosed);
    connect(m_pTabScene, &CTabScene::SignalCurrentChanged, this, &CBaseDragFrame::OnTabChanged);
    connect(m_pTabScene, &CTabScene::SignalTabMoved, this, &CBaseDragFrame::OnTabMoved);
    connect(m_pTabScene, &CTabScene::SignalTabDragAdded, this, &CBaseDragFrame::OnDragEnterTabBar);
    connect(m_pTabScene, &CTabScene::SignalDragLeaveTabBar, this, &CBaseDragFrame::OnDragLeaveTabBar);
    connect(m_pTabScene, &CTabScene::SignalDragOutTabBar, this, &CBaseDragFrame::OnDragOutTabBar);
}

CBaseDragFrame::~CBaseDragFrame()
{
    // Pages outlive their window: take the current one out first.
    while (m_pStacked->count() > 0) {
        // removeWidget leaves the page a child of the stack, which would delete it along with
        // itself; clearing the parent prevents that.
        QWidget* pPage = m_pStacked->widget(0);
        m_pStacked->removeWidget(pPage);
        pPage->setParent(nullptr);
    }
    if (ClientRestoreMgr* pRestore = ClientRestoreMgr::Instance())
        pRestore->RemoveWnd(m_nWndId);
}

// The page's visible flag decides: when it is clear a new tab is inserted, when it is set the tab
// is looked up and selected, so a page does not get a second tab. Type 14 has no tab here and is
// passed on as a signal.
void CBaseDragFrame::ShowPageByType(int nType)
{
    if (IsLiveView(nType)) {
        CMainViewContainer::Instance()->OpenMainView(nType);
    } else if (nType == 14) {
        emit SignalOpenSystem(0);
        return;
    }
    CBaseFrame* pPage = CViewStoregeManager::Instance()->CreatViewByType(nType);
    if (!pPage)
        return;
    if (!pPage->GetVisible()) {
        pPage->SetVisibled(true);
        pPage->ShowInTab();
        // A tab of type 1 keeps the first place and new tabs go right behind it: opening 7 on tabs
        // 1, 5 gives 1, 7, 5, while on a lone 5 it gives 7, 5.
        InsertTab(m_pTabScene->TabData(0).toInt() == 1 && m_pTabScene->Count() > 0 ? 1 : 0, nType);
        return;
    }
    for (int i = 0; i < m_pTabScene->Count(); ++i) {
        if (m_pTabScene->TabData(i).toInt() == nType) {
            m_pTabScene->SetCurrentIndex(i);
            return;
        }
    }
}

void CBaseDragFrame::InsertTab(int nIndex, int nType)
{
    // Releases the fixing that FixOrCloseAfterRemoval puts on a lone tab, since another one is
    // about to join it. Type 1 stays fixed.
    if (m_pTabScene->Count() > 0 && m_pTabScene->TabData(0).toInt() != 1)
        m_pTabScene->FixTab(0, false);
    CViewStoregeManager* pRegistry = CViewStoregeManager::Instance();
    // The index the scene returns replaces the requested one, so the restore record matches the
    // tab's real place.
    nIndex = m_pTabScene->InsertTab(nIndex, QIcon(pRegistry->GetTabIconByType(nType)),
                                    pRegistry->GetTabNameByType(nType), QVariant(nType));
    if (nType == 1)
        m_pTabScene->FixTab(nIndex, true);
    ClientRestoreMgr::Instance()->InsertValue(m_nWndId, nIndex, AsFrame(nType));
    ClientRestoreMgr::Instance()->SetCurrentValue(m_nWndId, AsFrame(nType));
    m_pTabScene->SetCurrentIndex(nIndex);
    // SetCurrentIndex does nothing when the number did not change, but the
    // tab at that number is a new one.
    OnTabChanged(m_pTabScene->CurrentIndex());
}

void CBaseDragFrame::OnTabChanged(int nIndex)
{
    if (nIndex < 0)
        return;
    const int nType = m_pTabScene->TabData(nIndex).toInt();
    CBaseFrame* pPage = CViewStoregeManager::Instance()->GetViewByType(nType);
    if (!pPage)
        return;
    ClientRestoreMgr::Instance()->SetCurrentValue(m_nWndId, AsFrame(nType));
    pPage->SetVisibled(true);
    // Makes a repeated call harmless, such as the one at the end of InsertTab.
    if (m_pStacked->currentWidget() == pPage)
        return;
    while (m_pStacked->count() > 0)
        m_pStacked->removeWidget(m_pStacked->widget(0));
    // Adding the page to this stack also reparents it, which is how a page moves from one window
    // to another.
    m_pStacked->addWidget(pPage);
    pPage->show();
    m_pStacked->update();
}

void CBaseDragFrame::OnTabMoved(int nFrom, int nTo)
{
    ClientRestoreMgr::Instance()->MoveValue(m_nWndId, nFrom, nTo);
}

// Call it after a tab has gone. The main host fixes its last tab; a window without tabs closes
// itself, and Qt defers the deletion to the event loop, so the caller may still use its members
// and emit signals.
void CBaseDragFrame::FixOrCloseAfterRemoval()
{
    if (IsMainHost() && m_pTabScene->Count() == 1)
        m_pTabScene->FixTab(0, true);
    if (m_pTabScene->Count() == 0)
        close();
}

void CBaseDragFrame::OnTabClosed(int nIndex)
{
    // The main host does not give up its last tab; closing it asks to close the whole window
    // instead.
    if (IsMainHost() && m_pTabScene->Count() == 1) {
        emit SignalCloseWindow();
        return;
    }
    const int nType = m_pTabScene->TabData(nIndex).toInt();
    CBaseFrame* pPage = CViewStoregeManager::Instance()->CreatViewByType(nType);
    // IsClose lets the page refuse; nothing has been changed by then, so the tab simply stays.
    if (!pPage || !pPage->IsClose())
        return;
    // Without this the next ShowPageByType would search for a tab that is gone instead of
    // inserting one.
    pPage->SetVisibled(false);
    if (IsLiveView(nType))
        CMainViewContainer::Instance()->CloseMainView(nType);
    if (m_pStacked->indexOf(pPage) >= 0)
        m_pStacked->removeWidget(pPage);
    // A detached window may be deleted once its last tab goes, and the page must not go with it.
    if (!IsMainHost())
        pPage->setParent(nullptr);
    pPage->hide();
    ClientRestoreMgr::Instance()->RemoveValue(m_nWndId, AsFrame(nType));
    m_pTabScene->RemoveTab(nIndex);
    FixOrCloseAfterRemoval();
    if (nType == 15)
        emit SignalCloseAlarmFromTab();
}

void CBaseDragFrame::OnDragEnterTabBar(int nIndex)
{
    const int nType = m_pTabScene->TabData(nIndex).toInt();
    ClientRestoreMgr::Instance()->InsertValue(m_nWndId, nIndex, AsFrame(nType));
    if (IsLiveView(nType))
        CMainViewContainer::Instance()->OpenMainView(nType);
    if (m_pTabScene->TabData(0).toInt() != 1)
        m_pTabScene->FixTab(0, false);
}

void CBaseDragFrame::OnDragLeaveTabBar()
{
    // The dragged tab is read from the scene's drag data, not by index, and the page's type comes
    // from there.
    const int nType = m_pTabScene->GetDragOutTabData().toInt();
    CBaseFrame* pPage = CViewStoregeManager::Instance()->CreatViewByType(nType);
    if (!pPage)
        return;
    pPage->SetVisibled(false);
    // The drag picture fits into 600 x 400 with its proportions kept: a page of 1200 x 900 becomes
    // 533 x 400. It is taken while the page still sits in this window.
    m_pTabScene->m_dragPixmap =
        pPage->grab().scaled(600, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!IsMainHost())
        pPage->setParent(nullptr);
    ClientRestoreMgr::Instance()->RemoveValue(m_nWndId, AsFrame(nType));
    FixOrCloseAfterRemoval();
}

void CBaseDragFrame::OnDragOutTabBar()
{
    auto* pWindow = new CBaseDragFrame(nullptr);
    pWindow->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    qCorvane::CCustomEvent event(qCorvane::kEventShowPage);
    event.SetData(m_pTabScene->GetDragOutTabData(), 32);
    // sendEvent runs the handler before it returns, so the event can live on the stack and the tab
    // is in place before the window shows. The page must be flagged not visible by now, as
    // OnDragLeaveTabBar does, or no tab would be inserted.
    QCoreApplication::sendEvent(pWindow, &event);
    const QPoint p1 = qCorvane::GetAvailablePoint(QCursor::pos());
    pWindow->move(qCorvane::GetAvailablePoint(p1 - QPoint(1, 1)));
    pWindow->ShowSize(1024, 768);
    pWindow->show();
    // The main window is known here only as a QWidget, so the slot is found by name at run time;
    // renaming it would not fail the build.
    if (QWidget* pMain = CViewStoregeManager::Instance()->MainWindow())
        connect(pWindow, SIGNAL(SignalCloseAlarmFromTab()), pMain, SLOT(OnCloseAlarmFromTab()));
}

void CBaseDragFrame::OnShowPage(int nType)
{
    // Type 2 stands for the main view and is replaced by the type currently in use. If that view
    // cannot open beside running cycle previews, the user must agree to stop them; otherwise
    // nothing opens.
    if (nType == 2) {
        CViewStoregeManager* pRegistry = CViewStoregeManager::Instance();
        nType = pRegistry->GetRealMainViewType();
        bool bFlag = false;
        CMainViewContainer* pContainer = CMainViewContainer::Instance();
        if (!pContainer->CanOpenMainView(nType, bFlag)) {
            if (CWarningDlg::CheckMessageInfo(
                    tr("Information"), tr("This operation will stop all cycle preview, do you want continue?"),
                    this) != QDialog::Accepted)
                return;
            pContainer->StopAllCycle();
        }
    }
    CViewStoregeManager::Instance()->ShowView(nType);
}

void CBaseDragFrame::CloseDragFrame()
{
    // Only the main host creates the status widget.
    if (m_pStatus)
        m_pStatus->StopGetStatus();
}

void CBaseDragFrame::OnCurrentDateChange(const QDate& date)
{
    CMainViewContainer::Instance()->SetCurrentDate(date);
}

void CBaseDragFrame::OnMemNotEnough()
{
    CMainViewContainer::Instance()->SetMemNotEnoughStopPlay();
}

bool CBaseDragFrame::event(QEvent* pEvent)
{
    // Handled here and reported as done, so this event does not reach customEvent.
    if (pEvent->type() == static_cast<QEvent::Type>(qCorvane::kEventShowPage)) {
        const int nType = static_cast<qCorvane::CCustomEvent*>(pEvent)->GetData(32).toInt();
        if (nType == 15)
            emit SignalShowMaxAlarm();
        ShowPageByType(nType);
        return true;
    }
    return QFrame::event(pEvent);
}

void CBaseDragFrame::customEvent(QEvent* pEvent)
{
    if (pEvent->type() == static_cast<QEvent::Type>(qCorvane::kEventSelectTab)) {
        const QVariant type = static_cast<qCorvane::CCustomEvent*>(pEvent)->GetData(32);
        // Only selects an existing tab; when none has the type, nothing is opened and the event
        // ends here.
        for (int i = 0; i < m_pTabScene->Count(); ++i) {
            if (m_pTabScene->TabData(i) == type) {
                m_pTabScene->SetCurrentIndex(i);
                return;
            }
        }
        return;
    }
    QFrame::customEvent(pEvent);
}

void CBaseDragFrame::closeEvent(QCloseEvent* pEvent)
{
    // The count is taken beforehand because closing shrinks it: testing Count() in the loop would
    // stop after two of four tabs. Index 0 is used each time since the others move up. A tab that
    // remains, through a refusing page or as the main host's last one, makes the close be ignored.
    const int nTabs = m_pTabScene->Count();
    for (int i = 0; i < nTabs; ++i)
        OnTabClosed(0);
    if (m_pTabScene->Count() == 0)
        pEvent->accept();
    else
        pEvent->ignore();
}
