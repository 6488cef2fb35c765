/*
 * Builds the title strip and turns its buttons, menus and mouse input into actions on the target
 * window. A menu choice travels as the integer id in its QAction's data to SelectMenu(), which
 * calls a slot or emits ShowPage() for the host to act on. Size requests end in ApplyFixedSize(),
 * ChangSizeToFull() or a plain resize, and CheckSizeAction() keeps the checkable size actions in
 * step. The client configuration pointer, the logging flag and the snapshot viewer are file-level
 * state shared by every strip of the process, so SetClientConfig() has to run before the Help menu
 * can follow the settings.
 */
#include "ui/MainFrame/WindowTitle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QUrl>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>

#include <ctime>
#include <memory>

#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "module/PreviewEx/VoiceIntercom.h"
#include "module/Public/Utility.h"
#include "platform/orbnet/OrbNet.h"
#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/BusinessRelated/OperationLog.h"
#include "ui/MainFrame/AboutWnd.h"
#include "ui/MainFrame/ClientConfigTransfer.h"
#include "ui/MainFrame/CustomEvent.h"
#include "ui/MainFrame/SnapShotDialog.h"
#include "ui/Public/Common/TextCodec.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Public/Common/ScreenAdapter.h"
#include "ui/Public/Common/UiUtility.h"
#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Dialogs/BusinessInterfaceMgr.h"
#include "ui/Shell/ClientConfigMgr.h"
#include "ui/UserMgr/UserLoginDialog.h"

namespace {
// Borrowed, not owned: SetClientConfig() stores the pointer, and the manual and About slots read
// it much later. Null is allowed and selects the defaults.
const ClientConfigMgr* g_pClientConfig = nullptr;
// Flipped by ToggleDeviceLogging() after its user check; it holds what was last asked of the
// device library, not an answer from it.
bool g_bDeviceLogging = false;
// The viewer is a child of the strip that first opened it. QPointer turns null when that parent
// deletes it, so the next open builds a new one instead of using a dangling pointer.
QPointer<SnapShotDialog> g_pSnapshotViewer;

struct CMenuEntry
{
    const char* pszText; // null: separator
    const char* pszIcon;
    // Copied into QAction::data() and matched in SelectMenu() and ActionById(). Separator rows
    // carry 0, which is not used because addEntries skips them first.
    int nId;
};
} // namespace

// The order matters: the size actions must exist before BuildMenus() or the size popup adds them,
// and the size button must exist before RefreshSizeButton() touches it. With menus the size button
// toggles between maximised and fixed size; without them it opens a popup of the size actions.
CWindowTitle::CWindowTitle(QWidget* pTarget, bool bWithMenus)
    : CTitleWidget(pTarget), m_pTarget(pTarget), m_bWithMenus(bWithMenus)
{
    setFixedHeight(30);
    SetBackgroundPixmap(QPixmap(QStringLiteral(":/images/title/title_bg.png")));
    SetTitle(qCorvane::GetWindowTitle());
    SetTitlePixmap(QPixmap(QStringLiteral(":/images/title/Eye.png")));
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(38, 1, 4, 1);
    pLayout->setSpacing(1);

    // A QActionGroup is exclusive by default, so checking one size action unchecks the other two.
    auto* pGroup = new QActionGroup(this);
    const char* const kTexts[] = {"1024*768", "1280*1024", "Maximum Screen"};
    for (int i = 0; i < 3; ++i) {
        m_pSizeActions[i] = new QAction(tr(kTexts[i]), pGroup);
        m_pSizeActions[i]->setCheckable(true);
        // Gives 513, 514 and 515. ActionById() can find them by these ids, while SelectMenu() has
        // no case for them, so a size choice from the menu bar does not run twice.
        m_pSizeActions[i]->setData(kSize1024 + i);
    }
    connect(m_pSizeActions[0], &QAction::triggered, this, &CWindowTitle::ChangSizeTo1024);
    connect(m_pSizeActions[1], &QAction::triggered, this, &CWindowTitle::ChangSizeTo1280);
    connect(m_pSizeActions[2], &QAction::triggered, this, &CWindowTitle::ChangSizeToFull);

    if (m_bWithMenus) {
        // Inside the strip: a menu bar without parent is a stray window here.
        m_pMenuBar = new QMenuBar(this);
        m_pMenuBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        // QMenuBar::triggered reports actions of all its menus, so this one connection serves
        // every entry BuildMenus() adds.
        connect(m_pMenuBar, &QMenuBar::triggered, this, &CWindowTitle::SelectMenu);
        BuildMenus();
        pLayout->addWidget(m_pMenuBar);
    }
    // The expanding spacer takes the free width and keeps the buttons at the right end.
    pLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* pLockBtn = new CPushButton(this);
    pLockBtn->setObjectName(QStringLiteral("m_pLockBtn"));
    pLockBtn->setFixedSize(20, 20);
    m_pMinimizeBtn = new CPushButton(this);
    m_pMinimizeBtn->setObjectName(QStringLiteral("m_pMinimizeBtn"));
    m_pMinimizeBtn->setFixedSize(20, 20);
    m_pFullSizeBtn = new CPushButton(this);
    m_pFullSizeBtn->setFixedSize(18, 20);
    auto* pCloseBtn = new CPushButton(this);
    pCloseBtn->setObjectName(QStringLiteral("m_pCloseBtn"));
    pCloseBtn->setFixedSize(20, 20);
    for (CPushButton* pBtn : {m_pMinimizeBtn, m_pFullSizeBtn, pCloseBtn})
        pBtn->setFocusPolicy(Qt::ClickFocus);
    for (CPushButton* pBtn : {pLockBtn, m_pMinimizeBtn, m_pFullSizeBtn, pCloseBtn})
        pLayout->addWidget(pBtn);

    connect(pCloseBtn, &QPushButton::clicked, this, &CWindowTitle::OnCloseWindow);
    connect(pLockBtn, &QPushButton::clicked, this, &CWindowTitle::OnLockUser);
    connect(m_pMinimizeBtn, &QPushButton::clicked, this, &CWindowTitle::showSmall);
    if (m_bWithMenus) {
        connect(m_pFullSizeBtn, &QPushButton::clicked, this, &CWindowTitle::ChaneMaxSizeOrRestore);
    } else {
        m_pSizeMenu = new QMenu(this);
        // These are the same QAction objects the group owns; the menu only shows them, so the
        // check mark follows every size change.
        for (QAction* pAction : m_pSizeActions)
            m_pSizeMenu->addAction(pAction);
        m_pFullSizeBtn->setMenu(m_pSizeMenu);
    }
    m_pFullSizeBtn->setObjectName(QStringLiteral("m_pFullSizeBtn"));
    RefreshSizeButton();
}

void CWindowTitle::SetSmallBtnVisible(bool bVisible)
{
    m_pMinimizeBtn->setVisible(bVisible);
}

// Unpolishing and polishing again makes the style evaluate its rules for the button anew; a
// repaint alone would keep the look already resolved. Called after each size change.
void CWindowTitle::RefreshSizeButton()
{
    if (!m_pTarget)
        return;
    m_pFullSizeBtn->setObjectName(QStringLiteral("m_pFullSizeBtn"));
    style()->unpolish(m_pFullSizeBtn);
    style()->polish(m_pFullSizeBtn);
    m_pFullSizeBtn->update();
}

// One short side is enough: a 1280x720 screen is too small because 720 < 768, while 1024x768
// exactly passes. It needs a non-null m_pTarget, which both callers test first.
bool CWindowTitle::ScreenTooSmall() const
{
    qCorvane::CScreenAdapter& screens = qCorvane::Screens();
    const QRect rcScreen = screens.Geometry(screens.ScreenOf(m_pTarget));
    return rcScreen.width() < 1024 || rcScreen.height() < 768;
}

// The common path for both fixed sizes and for restoring from maximised. An id other than
// kSize1280 is treated as 1024x768. The id is remembered at the end, so ChaneMaxSizeOrRestore()
// can come back to it.
void CWindowTitle::ApplyFixedSize(int nId)
{
    if (!m_pTarget)
        return;
    // Comes before resize(), since the window may still be maximised when the restore button leads
    // here.
    ShowNormal(m_pTarget);
    if (nId == kSize1280)
        m_pTarget->resize(1280, 1024);
    else
        m_pTarget->resize(1024, 768);
    CheckSizeAction(nId == kSize1280 ? 1 : 0);
    RefreshSizeButton();
    m_nCurrentNormalSize = nId;
}

void CWindowTitle::ChangSizeTo1024()
{
    ApplyFixedSize(kSize1024);
}

void CWindowTitle::ChangSizeTo1280()
{
    ApplyFixedSize(kSize1280);
}

void CWindowTitle::ChangSizeToFull()
{
    if (!m_pTarget || ScreenTooSmall()) {
        // Triggering a checkable action checks it before this runs.
        if (m_nCheckedAction >= 0)
            m_pSizeActions[m_nCheckedAction]->setChecked(true);
        else
            m_pSizeActions[2]->setChecked(false);
        return;
    }
    // m_nCurrentNormalSize stays as it was, which is what lets a later restore find the earlier
    // fixed size.
    CheckSizeAction(2);
    ShowMaximized(m_pTarget);
    RefreshSizeButton();
}

// Choosing 1280*1024, then clicking twice, maximises and returns to 1280x1024. If no fixed size
// was applied yet, the member still holds its initial kSize1024 and the restore gives 1024x768.
void CWindowTitle::ChaneMaxSizeOrRestore()
{
    if (!m_pTarget || ScreenTooSmall())
        return;
    if (!IsMaximized(m_pTarget)) {
        ChangSizeToFull();
        return;
    }
    if (m_nCurrentNormalSize == kSize1024 || m_nCurrentNormalSize == kSize1280)
        ApplyFixedSize(m_nCurrentNormalSize);
}

// Only exact pairs select a fixed size, and -1 with -1 asks for maximised. Other values, such as
// 1280x768, go straight to resize() and are not remembered as the normal size for a later restore.
void CWindowTitle::OnShowSize(int nWidth, int nHeight)
{
    if (nWidth == 1024 && nHeight == 768) {
        ChangSizeTo1024();
    } else if (nWidth == 1280 && nHeight == 1024) {
        ChangSizeTo1280();
    } else if (nWidth == -1 && nHeight == -1) {
        ChangSizeToFull();
    } else if (m_pTarget) {
        m_pTarget->resize(nWidth, nHeight);
        RefreshSizeButton();
        CheckSizeAction(2);
    }
}

// The index must be 0 to 2, as it is used unchecked. Recording it here is what allows a refused
// maximise to put the mark back.
void CWindowTitle::CheckSizeAction(int nIndex)
{
    m_pSizeActions[nIndex]->setChecked(true);
    m_nCheckedAction = nIndex;
}

void CWindowTitle::showSmall()
{
    if (!m_pTarget)
        return;
    qCorvane::CCustomEvent event(qCorvane::kEventAboutToMinimise);
    // sendEvent() is synchronous, so the target has finished handling the event before it is
    // minimised. It also takes no ownership, which is why a stack object works here; postEvent()
    // would need one from the heap.
    QApplication::sendEvent(m_pTarget, &event);
    m_pTarget->showMinimized();
}

void CWindowTitle::OnCloseWindow()
{
    // close() sends a close event, so the target can still refuse.
    if (m_pTarget)
        m_pTarget->close();
}

void CWindowTitle::OnOpenSystemOption(int)
{
    // The local options dialog arrives with its own page set.
}

void CWindowTitle::mousePressEvent(QMouseEvent* pEvent)
{
    if (!m_pTarget || m_pTarget->isFullScreen())
        return;
    m_nDragging = 1;
    // The grab offset is kept in the parent's coordinates. Pressing at (100, 10) and moving the
    // cursor to (500, 300) puts the target at (400, 290), if GetAvailablePoint() leaves the point
    // as it is.
    m_pressPos = parentWidget() ? mapTo(parentWidget(), pEvent->pos()) : pEvent->pos();
}

void CWindowTitle::mouseMoveEvent(QMouseEvent*)
{
    if (!m_nDragging || !m_pTarget)
        return;
    // The global cursor position is used because the strip moves along with the window, which
    // would shift positions relative to the strip during the drag.
    const QPoint point = qCorvane::GetAvailablePoint(QCursor::pos());
    m_pTarget->move(point - m_pressPos);
}

void CWindowTitle::mouseReleaseEvent(QMouseEvent*)
{
    m_nDragging = 0;
}

// Qt delivers the second press of a double click here and not to mousePressEvent(), so no new drag
// begins while the window is being minimised.
void CWindowTitle::mouseDoubleClickEvent(QMouseEvent*)
{
    showSmall();
}

// Needs m_pMenuBar and the size actions to be set. The ids in these tables are the contract with
// SelectMenu(): a new entry does something only once its id has a case there.
void CWindowTitle::BuildMenus()
{
    static const CMenuEntry kFile[] = {{"Open Snapshot File", "SnapShot.png", 1},
                                       {"Open Video File", "Video.png", 2},
                                       {"Open Log File", "Log.png", 3},
                                       {nullptr, nullptr, 0},
                                       {"Exit", "Exit.png", 4}};
    static const CMenuEntry kSystem[] = {{"Lock", "LockUser.png", 257},
                                         {"Switch User", "SwitchUser.png", 259},
                                         {nullptr, nullptr, 0},
                                         {"System Option", "ico_System-Option.png", 261},
                                         {nullptr, nullptr, 0},
                                         {"Import Client Config File", "ImportSql.png", 262},
                                         {"Export Client Config File", "ExportSql.png", 263}};
    // Starts with a separator because the size actions are put into the View menu before this
    // table.
    static const CMenuEntry kView[] = {{nullptr, nullptr, 0},
                                       {"Control Panel", "ico_Control-Panel.png", 516},
                                       {"Main View", "ico_Main-View.png", 517},
                                       {"Emap View", "ico_Map-View.png", 520},
                                       {"Event Search", "ico_Event-Search.png", 518},
                                       {"Playback", "PlayBackTab.png", 519}};
    static const CMenuEntry kTools[] = {{"Camera Import", "ico_Stream-Import.png", 778},
                                        {"Camera Config", "ico_Stream-Config.png", 774},
                                        {nullptr, nullptr, 0},
                                        {"User Management", "ico_User-Management.png", 769},
                                        {"DVR Management", "ico_DVR-Management.png", 770},
                                        {"NVR Management", "ico_NVR-Management.png", 772},
                                        {"Stream Media Server", "ico_Stream-media-servers.png", 771},
                                        {nullptr, nullptr, 0},
                                        {"Device Setalarm", "Alarm.png", 779}};
    static const CMenuEntry kHelp[] = {{"Open Guide", "Guide.png", 1025},
                                       {"User Manual", "Help.png", 1028},
                                       {"About", "About.png", 1027}};

    auto addEntries = [this](QMenu* pMenu, const CMenuEntry* pEntries, size_t nCount) {
        for (size_t i = 0; i < nCount; ++i) {
            // Tested first, since separator rows have null for both the text and the icon.
            if (!pEntries[i].pszText) {
                pMenu->addSeparator();
                continue;
            }
            QAction* pAction =
                pMenu->addAction(qCorvane::CreateIconSet(QString::fromLatin1(pEntries[i].pszIcon)), tr(pEntries[i].pszText));
            pAction->setData(pEntries[i].nId);
            if (pEntries[i].nId == 1028)
                pAction->setShortcut(QKeySequence(Qt::Key_F1));
        }
    };
    QMenu* pFile = m_pMenuBar->addMenu(tr("&File"));
    addEntries(pFile, kFile, std::size(kFile));
    QMenu* pSystem = m_pMenuBar->addMenu(tr("&System"));
    addEntries(pSystem, kSystem, std::size(kSystem));
    QMenu* pView = m_pMenuBar->addMenu(tr("&View"));
    for (QAction* pAction : m_pSizeActions)
        pView->addAction(pAction);
    addEntries(pView, kView, std::size(kView));
    QMenu* pTools = m_pMenuBar->addMenu(tr("&Tools"));
    addEntries(pTools, kTools, std::size(kTools));
    QMenu* pHelp = m_pMenuBar->addMenu(tr("&Help"));
    addEntries(pHelp, kHelp, std::size(kHelp));
    // Added outside the table because its icon is a plain QIcon from a full resource path, while
    // table rows pass through CreateIconSet().
    QAction* pLicences = pHelp->addAction(QIcon(QStringLiteral(":/images/MenuBar/OpenSourceSoftwareLicenses.png")),
                                          tr("Open Source Software Licenses"));
    pLicences->setData(1029);
}

// Searches the entries directly inside each top-level menu, not deeper ones. Separators are
// skipped because their empty data converts to 0 and would match a search for id 0. A strip built
// without menus returns null.
QAction* CWindowTitle::ActionById(int nId) const
{
    if (!m_pMenuBar)
        return nullptr;
    for (QAction* pTop : m_pMenuBar->actions())
        if (QMenu* pMenu = pTop->menu())
            for (QAction* pAction : pMenu->actions())
                if (!pAction->isSeparator() && pAction->data().toInt() == nId)
                    return pAction;
    return nullptr;
}

void CWindowTitle::SelectMenu(QAction* pAction)
{
    if (!pAction)
        return;
    // Missing data also converts to 0, which has no case. The ShowPage() numbers are a separate
    // numbering and do not follow the ids: 520 gives page 3 but 518 gives page 4.
    switch (pAction->data().toInt()) {
    case 1: OnOpenSnapshotFile(); break;
    case 4: OnCloseWindow(); break;
    case 257: OnLockUser(); break;
    case 259: OnSwitchUser(); break;
    case 262: OnImportConfigFile(); break;
    case 263: OnExportConfigFile(); break;
    // The size actions run through their own triggered() connections.
    case 516: emit ShowPage(1); break;
    case 517: emit ShowPage(2); break;
    case 520: emit ShowPage(3); break;
    case 518: emit ShowPage(4); break;
    case 519: emit ShowPage(5); break;
    case 778: emit ShowPage(6); break;
    case 774: emit ShowPage(13); break;
    case 769: emit ShowPage(8); break;
    case 770: emit ShowPage(9); break;
    case 772: emit ShowPage(10); break;
    case 771: emit ShowPage(11); break;
    case 1027: OnAbout(); break;
    case 1028: OnOpenUserManual(); break;
    case 1029: OnOpenSourceSoftwareLicenses(); break;
    default:
        // The video and log viewers, options, arming and the wizard arrive
        // with their own dialogs.
        break;
    }
}

// The object is not copied, so it must outlive its use by the strips, or be replaced by null
// first.
void CWindowTitle::SetClientConfig(const ClientConfigMgr* pConfig)
{
    g_pClientConfig = pConfig;
}

QString CWindowTitle::UserManualName(const ClientConfigMgr* pConfig)
{
    bool bFound = false;
    // Without a configuration nothing is looked up and bFound stays false, so the plain manual
    // name is chosen, as it is for a stored 0.
    const int nTranslator = pConfig ? pConfig->GetIntValue(ClientConfigMgr::Translator, &bFound) : 0;
    return qCorvane::GetWindowTitle() +
           (bFound && nTranslator != 0 ? QStringLiteral(" User Manual_ch.pdf") : QStringLiteral(" User Manual.pdf"));
}

void CWindowTitle::OnOpenUserManual()
{
    const QString strPath = qCorvane::GetTargetPathFile(UserManualName(g_pClientConfig));
    // A missing file and a refused open both fall through to the notice below, which appears only
    // if the facade instance exists.
    if (QFileInfo::exists(strPath) && QDesktopServices::openUrl(QUrl::fromLocalFile(strPath)))
        return;
    if (CBusinessInterfaceMgr* pFacade = CBusinessInterfaceMgr::m_sInstance)
        pFacade->ShowInformationAtScreenRightBottom(QObject::tr("Cannot find the user manual."), this, false);
}

void CWindowTitle::OnOpenSourceSoftwareLicenses()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(qCorvane::GetTargetPathFile(QStringLiteral("Open Source Software Licenses"))));
}

void CWindowTitle::OnOpenSnapshotFile()
{
    if (!g_pSnapshotViewer)
        g_pSnapshotViewer = new SnapShotDialog(this);
    std::string strFolder;
    // Read at each opening, so a capture folder changed since then reaches a viewer that already
    // exists. Without a system configuration an empty folder name is passed on.
    if (Corvane::CSystemCfg* pCfg = Corvane::CSingleton<Corvane::CSystemCfgMgr>::Instance()->GetSystemCfg())
        strFolder = pCfg->GetCaptureFile();
    g_pSnapshotViewer->SetSnapFile(qCorvane::ConvertToUnicode(strFolder.c_str(), false));
    g_pSnapshotViewer->show();
}

SnapShotDialog* CWindowTitle::SnapshotViewer()
{
    return g_pSnapshotViewer.data();
}

// The caller gets a dialog to run and delete; OnAbout() holds it in a unique_ptr. Deleting it
// early is fine although pTitle is its parent, because a QObject removes itself from its parent.
// pTitle and pConfig may both be null.
CBaseDialog* CWindowTitle::BuildAboutDialog(CWindowTitle* pTitle, const ClientConfigMgr* pConfig)
{
    auto* pDialog = new CBaseDialog(pTitle, false, true, true, false, true);
    pDialog->SetTitle(tr("About"));
    pDialog->SetShowCloseBtn(true);
    int nHeight = 200;
    if (QWidget* pContent = pDialog->GetSetUpUiWidget()) {
        const int nVersionType = pConfig ? pConfig->GetIntValue(ClientConfigMgr::VersionType) : 0;
        auto* pForm = new CorvaneUiForMac::Ui_pAboutWnd;
        pForm->setupUi(pContent);
        // The form object is freed by hand, tied to destroyed() so that it lasts as long as the
        // dialog whose widgets it points to.
        QObject::connect(pDialog, &QObject::destroyed, [pForm] { delete pForm; });
        if (nVersionType == 1) {
            pForm->m_pRightsLabel->hide();
            nHeight = 180;
        }
        pForm->label_8->setText(qCorvane::GetSoftwareVersion());
        pForm->label_6->setText(qCorvane::GetWindowTitle());
        QObject::connect(pForm->m_pOkBtn, &QPushButton::clicked, pDialog, &QDialog::accept);
        // Both branches end in ToggleDeviceLogging(). With a strip the slot is bound to that
        // object and the connection ends with it; without one a lambda calls the static method
        // directly.
        if (pTitle)
            QObject::connect(pForm->label, &CDoubleClickLabel::SignalDoubleClicked, pTitle,
                             &CWindowTitle::OnDoubleClickedAboutLogo);
        else
            QObject::connect(pForm->label, &CDoubleClickLabel::SignalDoubleClicked, [] { ToggleDeviceLogging(); });
    }
    pDialog->resize(520, nHeight);
    return pDialog;
}

void CWindowTitle::OnAbout()
{
    std::unique_ptr<CBaseDialog> pDialog(BuildAboutDialog(this, g_pClientConfig));
    pDialog->exec();
}

void CWindowTitle::OnDoubleClickedAboutLogo()
{
    ToggleDeviceLogging();
}

bool CWindowTitle::DeviceLoggingOn()
{
    return g_bDeviceLogging;
}

int CWindowTitle::ToggleDeviceLogging()
{
    // Full device logging fills the disk and shows the devices' traffic:
    // only a super user may turn it on or off, and it is recorded.
    Corvane::tagUserData user;
    const Corvane::CUserMgr* pUsers = Corvane::CSingleton<Corvane::CUserMgr>::Instance();
    // The order of the tests matters: Level is read only after GetCurrentUserData() has succeeded
    // in filling the record. A refusal leaves the flag, the library and the log untouched.
    if (!pUsers || !pUsers->GetCurrentUserData(user) || user.Level != Corvane::tagUserData::SuperAdmin)
        return -1;
    // Flipped first because the level and the log text below are both chosen from the new value.
    g_bDeviceLogging = !g_bDeviceLogging;
    const std::string strFolder = Corvane::GetCurExeDir() + "log/orbnetsdk/";
    // The folder is prepared before the library is given its path.
    Corvane::MakeFullPathDir(strFolder.c_str());
    const int nLevel = g_bDeviceLogging ? 3 : 0;
    ORBNET_SetLogToFile(nLevel, strFolder.c_str(), 1);
    if (Corvane::CLocalLogMgr* pLogs = Corvane::CSingleton<Corvane::CLocalLogMgr>::Instance())
        pLogs->AddOperationLog(
            0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, static_cast<long>(time(nullptr)),
            Corvane::tagOperationLog::SaveLocalParameters,
            qCorvane::ConvertFromUnicodeQString(g_bDeviceLogging ? tr("Device library file logging on")
                                                                 : tr("Device library file logging off"),
                                                false),
            user.LSH, false, 0xFFFFFFFFu, false, 0xFFFFFFFFu);
    return nLevel;
}

void CWindowTitle::OnImportConfigFile()
{
    ClientConfigTransfer::ImportConfigFile(this);
}

void CWindowTitle::OnExportConfigFile()
{
    ClientConfigTransfer::ExportConfigFile(this);
}

// Runs the modal dialog to its end and ignores the result, unlike OnSwitchUser(), which acts on
// it.
void CWindowTitle::OnLockUser()
{
    CUserLoginDialog dialog(CUserLoginDialog::LockUser, this);
    dialog.exec();
}

void CWindowTitle::OnSwitchUser()
{
    Corvane::CStreamVoiceIntercom* pVoice = Corvane::CSingleton<Corvane::CStreamVoiceIntercom>::Instance();
    Corvane::CBroadcastCtrl* pBroadcast = Corvane::CSingleton<Corvane::CBroadcastCtrl>::Instance();
    // Checked before the dialog opens, so a running talk or broadcast keeps the current user. A
    // singleton that returns null counts as inactive.
    if ((pVoice && pVoice->IsAnyVoice()) || (pBroadcast && pBroadcast->IsBroadcasting())) {
        qCorvane::NoticeOnly(
            QObject::tr("Some device is proceeding voice talk broadcast or voice talk, please stop first."), this);
        return;
    }
    CUserLoginDialog dialog(CUserLoginDialog::SwitchUser, this);
    // On cancel the previous user stays and so does the open viewer.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Nothing the previous user opened stays open.
    if (SnapShotDialog* pViewer = findChild<SnapShotDialog*>())
        pViewer->close();
}
