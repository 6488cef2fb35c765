/*
 * Keeps the table of page texts and pictures and the list of existing page objects, and creates,
 * finds, shows and deletes pages by type. A page enters the list in its base constructor and
 * leaves it in its base destructor, so the code that creates a page does not add it. A show
 * request first makes sure the page exists, then asks the window layout which window holds the
 * type, and ends in a call by name into that window's host.
 */
#include "ui/MainFrame/BaseFrame.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "ui/MainFrame/ClientRestoreMgr.h"
#include "ui/MainFrame/ControlPanelFrame.h"
#include "ui/MainFrame/StandInPages.h"
#include "ui/Public/Common/ProgramPath.h"

// Row order is the order in which InitViews creates pages, and the number of rows before the -1
// row must equal kViewNum. The tab name is also the source text for translation, so changing it
// loses its translation. The four live rows share their pictures and differ in tab name and type.
const FieldInfo struView_Fields[] = {
    {"Control\nPanel", "Control-Panel.png", "", "Control Panel", "ico_Control-Panel.png", 1},
    {"Main\nView", "Main-View.png", "Main-View_hover.png", "Main View", "ico_Main-View.png", 2},
    {"Main\nView", "Main-View.png", "Main-View_hover.png", "Main View(2)", "ico_Main-View.png", 16},
    {"Main\nView", "Main-View.png", "Main-View_hover.png", "Main View(3)", "ico_Main-View.png", 17},
    {"Main\nView", "Main-View.png", "Main-View_hover.png", "Main View(4)", "ico_Main-View.png", 18},
    {"Emap\nView", "Map-View.png", "Map-View_hover.png", "Emap View", "ico_Map-View.png", 3},
    {"Event\nSearch", "Event-Search.png", "Event-Search_hover.png", "Event Search", "ico_Event-Search.png", 4},
    {"Playback", "PlayBack.png", "PlayBackHover.png", "Playback", "PlayBackTab.png", 5},
    {"Camera\nImport", "Stream-Import.png", "Stream-Import_hover.png", "Group Management", "ico_Stream-Import.png", 6},
    {"Local\nLog Search", "Local-log-search.png", "Local-log-search_hover.png", "Log Search",
     "ico_Local-log-search.png", 7},
    {"User\nManagement", "User-Management.png", "User-Management_hover.png", "User Management",
     "ico_User-Management.png", 8},
    {"Device\nManagement", "DVR-Management.png", "DVR-Management_hover.png", "Device Management",
     "ico_DVR-Management.png", 9},
    {"NVR\nManagement", "NVR-Management.png", "NVR-Management_hover.png", "NVR Management",
     "ico_NVR-Management.png", 10},
    {"Stream\nMedia Server", "Streaming-Media-Servers.png", "", "Stream Media Server", "ico_Stream-media-servers.png",
     11},
    {"Camera\nConfiguration", "Stream-Config.png", "Stream-Config_hover.png", "Camera Configuration",
     "ico_Stream-Config.png", 13},
    {"System\nOption", "System-Option.png", "System-Option_hover.png", "System Option", "ico_System-Option.png", 14},
    {"Alarm\nEvent", "AlarmEvent.png", "                          ", "Alarm Event", "ico_AlarmEvent.png", 15},
    {"", "", "", "", "", -1},
};

namespace {

// Walks the table up to the -1 row. Type 16 gives the third row; type 12 has no row and gives
// null, which callers must check.
const FieldInfo* RowOf(int nType)
{
    if (nType < 0)
        return nullptr;
    for (const FieldInfo* pRow = struView_Fields; pRow->nType != -1; ++pRow)
        if (pRow->nType == nType)
            return pRow;
    return nullptr;
}

// These types come from CMainViewContainer, not from the switch in CreatViewByType. A further live
// type has to be added here and to the list in GetRealMainViewType.
bool IsLiveView(int nType)
{
    return nType == 2 || nType == 16 || nType == 17 || nType == 18;
}

} // namespace

CBaseFrame::CBaseFrame(QWidget* pParent) : QFrame(pParent)
{
    // Registered before the derived class exists: the registry must not ask
    // for the type now.
    CViewStoregeManager::Instance()->StoreView(this);
}

CBaseFrame::~CBaseFrame()
{
    if (CViewStoregeManager* pMgr = CViewStoregeManager::Instance())
        pMgr->RemoveViewByType(this);
}

CViewStoregeManager::~CViewStoregeManager()
{
    Clear();
}

void CViewStoregeManager::StoreView(CBaseFrame* pView)
{
    // Compares addresses only, because GetType() is still pure virtual while the base constructor
    // runs.
    for (const auto& p : m_vViews)
        if (p == pView)
            return;
    m_vViews.emplace_back(pView);
}

void CViewStoregeManager::RemoveViewByType(CBaseFrame* pView)
{
    for (auto it = m_vViews.begin(); it != m_vViews.end(); ++it) {
        // Called from the page's base destructor, before QWidget's destructor clears guarded
        // pointers, so the entry still compares equal.
        if (it->data() == pView) {
            m_vViews.erase(it);
            return;
        }
    }
}

CBaseFrame* CViewStoregeManager::GetViewByType(int nType) const
{
    // An entry whose page is already destroyed reads as null and is skipped.
    for (const auto& p : m_vViews)
        if (p && p->GetType() == nType)
            return p;
    return nullptr;
}

// Looks for an existing page first, so a second call for a type returns the same object. A new
// page is created without a parent and registers itself through the CBaseFrame constructor. Types
// 12 and 14 reach the default and give null.
CBaseFrame* CViewStoregeManager::CreatViewByType(int nType)
{
    if (CBaseFrame* pView = GetViewByType(nType))
        return pView;
    if (IsLiveView(nType))
        return CMainViewContainer::Instance()->GetMainView(nType);
    switch (nType) {
    case 1: return new CControlPanelFrame(nullptr);
    case 3: return new CElectronicMap(nullptr);
    case 4: return new CEventSearch(nullptr);
    case 5: return new CPlayBackWidget(nullptr);
    case 6: return new CImportStream(nullptr);
    case 7: return new CLocalLogWidget(nullptr);
    case 8: return new CUserManagement(nullptr);
    case 9: return new CDeviceManage(nullptr);
    case 10: return new CNVRManage(nullptr);
    case 11: return new CSMSManage(nullptr);
    case 13: return new CStreamConfig(nullptr);
    case 15: return new CAlarmEvent(nullptr);
    default: return nullptr;
    }
}

void CViewStoregeManager::InitAView(int nIndex)
{
    // The index is a table row, not a type: index 5 creates the page of type 3.
    if (nIndex < 0 || nIndex >= kViewNum)
        return;
    CreatViewByType(struView_Fields[nIndex].nType);
}

void CViewStoregeManager::InitViews()
{
    for (int i = 0; i < kViewNum; ++i)
        InitAView(i);
}

const FieldInfo* CViewStoregeManager::GetFieldInfos(int nIndex) const
{
    // The table is one block under index 0; a caller can walk it to the -1 row.
    return nIndex == 0 ? struView_Fields : nullptr;
}

QString CViewStoregeManager::GetTabNameByType(int nType) const
{
    const FieldInfo* pRow = RowOf(nType);
    if (!pRow)
        return QString();
    // The window title is the translation context. The byte array is a named local so that
    // constData() stays valid during the call.
    const QByteArray context = qCorvane::GetWindowTitle().toLatin1();
    return QCoreApplication::translate(context.constData(), pRow->pszTabName);
}

QString CViewStoregeManager::GetTabIconByType(int nType) const
{
    // Type 5 gives ":images/Tab/PlayBackTab.png"; the two item-icon getters return the bare file
    // name instead.
    const FieldInfo* pRow = RowOf(nType);
    return pRow ? QStringLiteral(":images/Tab/") + QString::fromLatin1(pRow->pszTabIcon) : QString();
}

QString CViewStoregeManager::GetItemIconByType(int nType) const
{
    const FieldInfo* pRow = RowOf(nType);
    return pRow ? QString::fromLatin1(pRow->pszItemIcon) : QString();
}

QString CViewStoregeManager::GetItemHoverIconByType(int nType) const
{
    const FieldInfo* pRow = RowOf(nType);
    return pRow ? QString::fromLatin1(pRow->pszItemHoverIcon) : QString();
}

void CViewStoregeManager::ShowView(int nType)
{
    CreatViewByType(nType);
    ClientRestoreMgr* pRestore = ClientRestoreMgr::Instance();
    // A type that sits in window 2 is shown there; one that sits in no window gives -1 and goes to
    // the main window, 0.
    int nWnd = pRestore->FindValue(static_cast<FrameType>(nType));
    if (nWnd < 0)
        nWnd = 0;
    pRestore->SetCurrentValue(nWnd, static_cast<FrameType>(nType));
    // The layout knows hosts only as QWidget, so the method is called by name and must stay
    // invokable. The direct connection runs it before ShowView returns.
    if (QWidget* pHost = pRestore->GetWndById(nWnd))
        QMetaObject::invokeMethod(pHost, "ShowPageByType", Qt::DirectConnection, Q_ARG(int, nType));
}

void CViewStoregeManager::ShowSystemOptionWidget(int nPage)
{
    if (QWidget* pHost = ClientRestoreMgr::Instance()->GetWndById(0))
        QMetaObject::invokeMethod(pHost, "OnOpenSystem", Qt::DirectConnection, Q_ARG(int, nPage));
}

// Prefers a live view already in the main window, then one that is in no window, and falls back to
// 2. With 2 in window 1 and 16 in window 0 the answer is 16; with all four in dragged-out windows
// it is 2.
int CViewStoregeManager::GetRealMainViewType() const
{
    static const int kLiveViews[] = {2, 16, 17, 18};
    ClientRestoreMgr* pRestore = ClientRestoreMgr::Instance();
    for (int nType : kLiveViews)
        if (pRestore->FindValue(static_cast<FrameType>(nType)) == 0)
            return nType;
    for (int nType : kLiveViews)
        if (pRestore->FindValue(static_cast<FrameType>(nType)) == -1)
            return nType;
    return 2;
}

void CViewStoregeManager::Clear()
{
    // Each deletion takes the page out of the list.
    while (!m_vViews.empty()) {
        // Deleting a page changes the vector, so the loop takes the front entry afresh instead of
        // iterating. An entry whose page is gone is erased by hand, otherwise the loop would not
        // end.
        QPointer<CBaseFrame> p = m_vViews.front();
        if (p)
            delete p.data();
        else
            m_vViews.erase(m_vViews.begin());
    }
    m_vViews.clear();
}
