/*
 * Assembles the main window from a tab host and a bottom strip, with the alarm panel placed by
 * hand over that strip. The constructor either rebuilds the windows and tabs held by
 * ClientRestoreMgr or opens the start page at a default size. Pages are requested through custom
 * events that carry the view type under role 32. While the window moves, resizes or reappears, its
 * event handlers keep the alarm panel in step with it. Closing saves the layout, tells the pages,
 * closes the main host and then queues the application's quit.
 */
#include "ui/MainFrame/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "module/InfoMgr/DataProcess/PermissionDataProcess.h"
#include "module/InfoMgr/UserMgr/User.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "ui/MainFrame/BaseDragFrame.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/MainFrame/ClientRestoreMgr.h"
#include "ui/MainFrame/CustomEvent.h"
#include "ui/MainFrame/SnapShotDialog.h"
#include "ui/MainFrame/StandInPages.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Public/Common/ScreenAdapter.h"
#include "ui/Public/Dialogs/BaseDialog.h"
#include "ui/Public/Dialogs/BusinessInterfaceMgr.h"
#include "ui/Public/Dialogs/InformationDlg.h"

namespace CorvaneUiForMac {

// Fills the content area of the exit question that closeEvent shows. The layout and label belong
// to pWidget, so this object may go out of scope without deleting them.
void Ui_CQuitClass::setupUi(QWidget* pWidget)
{
    if (pWidget->objectName().isEmpty())
        pWidget->setObjectName(QStringLiteral("CorvaneUiForMac__CQuitClass"));
    pWidget->resize(266, 55);
    gridLayout = new QGridLayout(pWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    label = new QLabel(pWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(label, 0, 0);
    retranslateUi(pWidget);
}

void Ui_CQuitClass::retranslateUi(QWidget* pWidget)
{
    pWidget->setWindowTitle(QCoreApplication::translate("CorvaneUiForMac::CQuitClass", "CQuit"));
    label->setText(QCoreApplication::translate("CorvaneUiForMac::CQuitClass", "Are you sure you want to exit?"));
}

} // namespace CorvaneUiForMac

CMainWindow::CMainWindow(QWidget* pParent) : QMainWindow(pParent)
{
    CViewStoregeManager* pRegistry = CViewStoregeManager::Instance();
    pRegistry->SetMainWindow(this);
    setWindowTitle(qCorvane::GetWindowTitle());
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    CSnapshotInfoWnd::SetViewerOpener(&SnapShotDialog::Open);

    auto* pCentral = new QWidget(this);
    m_pLayout = new QVBoxLayout(pCentral);
    // One pixel stays free left and right for the border drawn by the style sheet below.
    // OnRaiseAlarm counts on it with its x of 1 and width of width() - 2.
    m_pLayout->setContentsMargins(1, 0, 1, 0);
    m_pLayout->setSpacing(0);

    // Type 15 must yield a CAlarmEvent, because the cast is unchecked and the pointer is used at
    // once.
    m_pAlarmPanel = static_cast<CAlarmEvent*>(pRegistry->CreatViewByType(15));
    // The panel gets a parent but is not added to the layout. m_pBottomFrame reserves the space
    // instead, and OnRaiseAlarm places the panel over it.
    m_pAlarmPanel->setParent(pCentral);
    m_pMainHost = new CBaseDragFrame(this);
    m_pBottomFrame = new QFrame(pCentral);
    m_pAlarmPanel->setFixedHeight(30);
    m_pBottomFrame->setFixedHeight(30);
    m_pLayout->addWidget(m_pMainHost);
    m_pLayout->addWidget(m_pBottomFrame);
    setStyleSheet(QStringLiteral("CMainWindow{border:1px solid black;}"));

    // Queued, so OnRaiseAlarm changes the panel's window flags after the panel's own code has
    // returned, not in the middle of its signal.
    connect(m_pAlarmPanel, &CAlarmEvent::Raise, this, &CMainWindow::OnRaiseAlarm, Qt::QueuedConnection);
    connect(m_pAlarmPanel, &CAlarmEvent::ShowMaxSize, this, &CMainWindow::OnHideAlarmErea);
    connect(m_pAlarmPanel, &CAlarmEvent::ShowAlarmToTab, m_pMainHost, &CBaseDragFrame::OnShowPage);
    connect(m_pMainHost, &CBaseDragFrame::SignalCloseAlarmFromTab, this, &CMainWindow::OnCloseAlarmFromTab);
    connect(m_pMainHost, &CBaseDragFrame::SignalShowMaxAlarm, m_pAlarmPanel, &CAlarmEvent::OnMaxsizeState);
    setCentralWidget(pCentral);

    if (ClientRestoreMgr::Instance()->IsLoaded()) {
        RestoreWindows();
    } else {
        m_pMainHost->ShowSize(1024, 768);
        // View type 1 is the control panel. The event lives on the stack, so it has to be sent
        // synchronously and not posted.
        qCorvane::CCustomEvent event(qCorvane::kEventShowPage);
        event.SetData(1, 32);
        QCoreApplication::sendEvent(m_pMainHost, &event);
        qCorvane::CScreenAdapter& screens = qCorvane::Screens();
        const QRect rcScreen = screens.Geometry(screens.ScreenOf(this));
        move((rcScreen.width() - 1024) / 2, (rcScreen.height() - 768) / 2);
    }
    CMainViewContainer::Instance()->RestoreState();
    // With this as context object, the timer call is dropped if the window is destroyed first.
    QTimer::singleShot(kOpenGuideDelayMs, this, &CMainWindow::OnOpenGuide);
}

CMainWindow::~CMainWindow()
{
    CViewStoregeManager* pRegistry = CViewStoregeManager::Instance();
    // Clears the entry only if it still names this window, so another window registered since then
    // keeps its place.
    if (pRegistry && pRegistry->MainWindow() == this)
        pRegistry->SetMainWindow(nullptr);
}

// Record 0 describes this window and its existing host; each later record gets a host that is a
// window of its own.
void CMainWindow::RestoreWindows()
{
    ClientRestoreMgr* pRestore = ClientRestoreMgr::Instance();
    const int nCount = pRestore->ReaderCount();
    for (int i = 0; i < nCount; ++i) {
        const CClientReaderProperty* pReader = pRestore->GetAvailableReaderProperty(i);
        CBaseDragFrame* pHost = m_pMainHost;
        QWidget* pWindow = this;
        if (i > 0) {
            pHost = new CBaseDragFrame(this);
            // Without a parent the host is a top-level window that this window no longer deletes.
            // The destructor of CClientWriterProperty takes care of such hosts.
            pHost->setParent(nullptr);
            pHost->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
            connect(pHost, &CBaseDragFrame::SignalShowMaxAlarm, m_pAlarmPanel, &CAlarmEvent::OnMaxsizeState);
            connect(pHost, &CBaseDragFrame::SignalCloseAlarmFromTab, this, &CMainWindow::OnCloseAlarmFromTab);
            pWindow = pHost;
        }
        // Pages are requested from last to first: saved values 1, 3, 5 are sent as 5, 3, 1.
        for (auto it = pReader->m_vValues.rbegin(); it != pReader->m_vValues.rend(); ++it) {
            qCorvane::CCustomEvent event(qCorvane::kEventShowPage);
            event.SetData(static_cast<int>(*it), 32);
            QCoreApplication::sendEvent(pHost, &event);
        }
        // Posted, so the tab is selected from the event loop, after the pages above were opened
        // synchronously. postEvent takes ownership, which is why this event is on the heap.
        auto* pSelect = new qCorvane::CCustomEvent(qCorvane::kEventSelectTab);
        pSelect->SetData(static_cast<int>(pReader->m_eCurrent), 32);
        QCoreApplication::postEvent(pHost, pSelect);
        // Here the saved width and height are not used: the window gets the saved position and
        // 1024 by 768 before ShowSize(-1, -1).
        if (pReader->m_bFullScreen || pReader->m_bMaximized) {
            pWindow->move(pReader->m_nX, pReader->m_nY);
            pWindow->resize(1024, 768);
            pHost->ShowSize(-1, -1);
        } else {
            pHost->ShowSize(pReader->m_nWidth, pReader->m_nHeight);
            pWindow->move(pReader->m_nX, pReader->m_nY);
            // The main window is still inside its constructor here, so only the extra windows are
            // shown.
            if (i > 0)
                pWindow->show();
        }
    }
}

void CMainWindow::OnOpenGuide()
{
    // The camera-adding wizard arrives with the device management views.
}

// Switches the panel between a floating tool window in global coordinates and a child in window
// coordinates. In a 1024 by 768 window with a strip of 30, the lowered panel sits at y 737 and is
// 1022 wide. A raised panel 200 high starts at 567, keeping its lower edge one pixel above the
// window's.
void CMainWindow::OnRaiseAlarm(bool bRaise)
{
    const int nStrip = m_pBottomFrame->height();
    if (bRaise) {
        const int nPanel = m_pAlarmPanel->height();
        const QPoint global = mapToGlobal(QPoint(1, height() - nPanel - 1));
        m_pAlarmPanel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        m_pAlarmPanel->move(global);
        m_pAlarmPanel->setGeometry(QRect(global, QSize(width() - 2, nStrip)));
    } else {
        m_pAlarmPanel->setWindowFlags(Qt::FramelessWindowHint);
        m_pAlarmPanel->setGeometry(1, height() - nStrip - 1, width() - 2, nStrip);
        // The panel overlaps its siblings in the window, so it must come to the front to be
        // visible.
        m_pAlarmPanel->raise();
    }
    // Needed in both cases, since setWindowFlags hides the widget.
    m_pAlarmPanel->show();
}

// Hiding the strip lets the layout give its 30 pixels to the tab host.
void CMainWindow::OnHideAlarmErea()
{
    m_pBottomFrame->hide();
}

// Takes the panel back from a tab and brings back the strip hidden by OnHideAlarmErea. setParent
// hides a widget, so show has to follow it.
void CMainWindow::OnCloseAlarmFromTab()
{
    m_pAlarmPanel->setParent(this);
    m_pBottomFrame->show();
    m_pAlarmPanel->show();
    m_pAlarmPanel->raise();
    m_pAlarmPanel->OnCloseTab();
}

bool CMainWindow::event(QEvent* pEvent)
{
    // A raised panel is a window of its own, so it is hidden separately here. showEvent brings it
    // back.
    if (pEvent->type() == static_cast<QEvent::Type>(qCorvane::kEventAboutToMinimise) && m_pAlarmPanel->IsRaise())
        m_pAlarmPanel->hide();
    return QMainWindow::event(pEvent);
}

void CMainWindow::showEvent(QShowEvent* pEvent)
{
    if (m_pAlarmPanel->IsRaise())
        m_pAlarmPanel->show();
    QMainWindow::showEvent(pEvent);
}

void CMainWindow::moveEvent(QMoveEvent* pEvent)
{
    // A raised panel is placed in global coordinates and has to be moved along; a lowered one
    // moves with its parent.
    if (m_pAlarmPanel->IsRaise())
        OnRaiseAlarm(true);
    QMainWindow::moveEvent(pEvent);
}

void CMainWindow::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    // -1 means that no tab holds the alarm page. While a tab does, the panel is left alone,
    // because OnRaiseAlarm would change its flags and geometry.
    if (ClientRestoreMgr::Instance()->FindValue(qCorvane::struFrameTypeData::Frame_AlarmEvent) == -1)
        OnRaiseAlarm(m_pAlarmPanel->IsRaise());
}

// Shared by both ways of closing. The layout comes from live records, so it is written before any
// page receives OnClose.
void CMainWindow::SaveLayoutAndClosePages()
{
    ClientRestoreMgr::Instance()->SaveXml(qCorvane::GetTargetPathFile(QStringLiteral("ClientRestore.xml")));
    for (const auto& pPage : CViewStoregeManager::Instance()->m_vViews)
        if (pPage)
            pPage->OnClose();
}

// Passes two gates, the user's right to close and the exit question; failing either ignores the
// event and the window stays open. Nothing is saved or stopped before both are passed.
void CMainWindow::closeEvent(QCloseEvent* pEvent)
{
    Corvane::CUserMgr* pUsers = Corvane::CUserMgr::Instance();
    // A missing user manager counts as a missing right. The refusal holds even when there is no
    // facade to display the message.
    if (!pUsers || !pUsers->VerifyCurUserPermis(static_cast<Corvane::tagPermissionData::PermissionType>(kCloseSoftwareRight),
                                                Corvane::CUser::s_uNoneParam)) {
        if (CBusinessInterfaceMgr* pFacade = CBusinessInterfaceMgr::m_sInstance)
            pFacade->ShowInfoAtRightBottomANDAddEvent(tr("No close software privilege."), this);
        pEvent->ignore();
        return;
    }
    CBaseDialog dialog(this, true, true, true, false, true);
    dialog.SetTitle(qCorvane::GetWindowTitle());
    CorvaneUiForMac::Ui_CQuitClass quit;
    quit.setupUi(dialog.GetSetUpUiWidget());
    dialog.setFixedSize(270, 183);
    if (dialog.exec() != QDialog::Accepted) {
        pEvent->ignore();
        return;
    }
    CMainViewContainer::Instance()->SaveState();
    SaveLayoutAndClosePages();
    StopVoiceTalk();
    m_pMainHost->CloseDragFrame();
    pEvent->accept();
    // Queued, so quit runs from the event loop once this handler has returned.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Closes without the permission check and the question of closeEvent. A step that both routes need
// belongs in SaveLayoutAndClosePages.
void CMainWindow::OnCloseWindow()
{
    SaveLayoutAndClosePages();
    m_pMainHost->CloseDragFrame();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void CMainWindow::StopVoiceTalk()
{
    // The two-way audio talk arrives with the voice intercom of live preview.
}
