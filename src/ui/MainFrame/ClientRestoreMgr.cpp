/*
 * Keeps two separate sets of window records: readers, filled from the saved layout file, and
 * writers, which follow the open windows and are what gets saved. Hosts record themselves as
 * writers and report each tab insertion, removal and move, and page lookups by type go through
 * those same records. Inserting a type takes it out of every other window first, so a lookup finds
 * one holder. Both sets are owned here as raw pointers and freed in Clear, while a single writer
 * can go earlier through RemoveWnd.
 */
#include "ui/MainFrame/ClientRestoreMgr.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

#include "ui/Public/Common/ScreenAdapter.h"

bool CClientReaderProperty::IsHasValue(FrameType e) const
{
    return std::find(m_vValues.begin(), m_vValues.end(), e) != m_vValues.end();
}

// Deletes a host that has no parent; one with a parent is left to that parent. RemoveWnd clears
// the pointer first so that a host already being destroyed is not deleted again.
CClientWriterProperty::~CClientWriterProperty()
{
    if (m_pHost && !m_pHost->parent())
        delete m_pHost;
}

void CClientWriterProperty::SetWnd(int nId, QWidget* pHost, QWidget* pWindow)
{
    m_nWndId = nId;
    m_pHost = pHost;
    m_pWindow = pWindow;
}

void CClientWriterProperty::InsertValue(int nIndex, FrameType e)
{
    // QList::insert needs an index from 0 to the size. With three entries, 9 becomes 3 and
    // appends, and -1 becomes 0.
    m_listValues.insert(std::clamp(nIndex, 0, m_listValues.size()), e);
}

void CClientWriterProperty::RemoveValue(FrameType e)
{
    m_listValues.removeOne(e);
}

void CClientWriterProperty::MoveValue(int nFrom, int nTo)
{
    const int nCount = m_listValues.size();
    // QList::move needs two existing positions, so anything else is ignored. In [2, 5, 7] a move
    // from 0 to 2 gives [5, 7, 2].
    if (nFrom < 0 || nFrom >= nCount || nTo < 0 || nTo >= nCount)
        return;
    m_listValues.move(nFrom, nTo);
}

ClientRestoreMgr::~ClientRestoreMgr()
{
    Clear();
}

// Gives null for an unknown id, and the methods built on it then do nothing or return an empty
// result.
CClientWriterProperty* ClientRestoreMgr::Writer(int nId) const
{
    for (CClientWriterProperty* pWriter : m_vWriters)
        if (pWriter->m_nWndId == nId)
            return pWriter;
    return nullptr;
}

// Does not look for an earlier record with this id. The id must be new, because Writer returns the
// first match and a second record would stay hidden.
void ClientRestoreMgr::RecordWnd(int nId, QWidget* pHost, QWidget* pWindow)
{
    auto* pWriter = new CClientWriterProperty;
    pWriter->SetWnd(nId, pHost, pWindow);
    m_vWriters.push_back(pWriter);
}

void ClientRestoreMgr::RemoveWnd(int nId)
{
    for (auto it = m_vWriters.begin(); it != m_vWriters.end(); ++it) {
        if ((*it)->m_nWndId == nId) {
            // Dropped without touching its windows: the host is going already.
            (*it)->m_pHost = nullptr;
            delete *it;
            // The erase invalidates the iterator, so the loop has to be left at once.
            m_vWriters.erase(it);
            return;
        }
    }
}

QWidget* ClientRestoreMgr::GetWndById(int nId) const
{
    CClientWriterProperty* pWriter = Writer(nId);
    return pWriter ? pWriter->m_pHost : nullptr;
}

QWidget* ClientRestoreMgr::GetParentWndById(int nId) const
{
    CClientWriterProperty* pWriter = Writer(nId);
    return pWriter ? pWriter->m_pWindow : nullptr;
}

QWidget* ClientRestoreMgr::GetWndByValue(FrameType e) const
{
    for (CClientWriterProperty* pWriter : m_vWriters)
        if (pWriter->IsHasValue(e))
            return pWriter->m_pHost;
    return nullptr;
}

QWidget* ClientRestoreMgr::GetParentWndByValue(FrameType e) const
{
    for (CClientWriterProperty* pWriter : m_vWriters)
        if (pWriter->IsHasValue(e))
            return pWriter->m_pWindow;
    return nullptr;
}

// Returns the window id, or -1 when no window holds the type. CViewStoregeManager relies on that
// -1 to tell an unplaced page from one in the main window, whose id is 0.
int ClientRestoreMgr::FindValue(FrameType e) const
{
    for (CClientWriterProperty* pWriter : m_vWriters)
        if (pWriter->IsHasValue(e))
            return pWriter->m_nWndId;
    return -1;
}

// Only notes the type as current; it does not add it to the window's list.
void ClientRestoreMgr::SetCurrentValue(int nId, FrameType e)
{
    if (CClientWriterProperty* pWriter = Writer(nId))
        pWriter->SetCurrentValue(e);
}

int ClientRestoreMgr::GetCurrentValue(int nId) const
{
    CClientWriterProperty* pWriter = Writer(nId);
    return pWriter ? pWriter->m_eCurrent : -1;
}

void ClientRestoreMgr::InsertValue(int nId, int nIndex, FrameType e)
{
    // Looked up before anything is removed, so an unknown window id leaves the type where it is.
    CClientWriterProperty* pTarget = Writer(nId);
    if (!pTarget)
        return;
    // Covers the target window too, so nIndex counts positions after the removal. With [1, 2, 5],
    // inserting 1 at index 2 first leaves [2, 5] and ends as [2, 5, 1].
    for (CClientWriterProperty* pWriter : m_vWriters)
        pWriter->RemoveValue(e);
    pTarget->InsertValue(nIndex, e);
}

void ClientRestoreMgr::RemoveValue(int nId, FrameType e)
{
    if (CClientWriterProperty* pWriter = Writer(nId))
        pWriter->RemoveValue(e);
}

void ClientRestoreMgr::MoveValue(int nId, int nFrom, int nTo)
{
    if (CClientWriterProperty* pWriter = Writer(nId))
        pWriter->MoveValue(nFrom, nTo);
}

// Returns a copy, so a caller can walk it while tabs are being inserted or removed.
QList<FrameType> ClientRestoreMgr::Values(int nId) const
{
    CClientWriterProperty* pWriter = Writer(nId);
    return pWriter ? pWriter->m_listValues : QList<FrameType>();
}

namespace {

// Missing or empty: -1; not a number: 0.
int ReadAttribute(const QDomElement& element, const QString& strName)
{
    const QString strValue = element.attribute(strName);
    if (strValue.isEmpty())
        return -1;
    return strValue.toInt();
}

} // namespace

bool ClientRestoreMgr::LoadXml(const QString& strPath)
{
    // Reset first, so a file that cannot be opened or parsed leaves the manager marked as not
    // loaded.
    m_bLoaded = false;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The declaration names the encoding: files of earlier runs are GB2312.
    QDomDocument doc;
    if (!doc.setContent(&file))
        return false;

    const QDomElement root = doc.documentElement();
    for (QDomElement views = root.firstChildElement(); !views.isNull(); views = views.nextSiblingElement()) {
        // Other elements below the root are skipped, not treated as an error.
        if (views.tagName() != QLatin1String("Views"))
            continue;
        auto* pReader = new CClientReaderProperty;
        pReader->SetScreenNumber(ReadAttribute(views, QStringLiteral("Screen")));
        pReader->SetCurrentValue(static_cast<FrameType>(ReadAttribute(views, QStringLiteral("ViewType"))));
        pReader->SetWindowFullScreen(ReadAttribute(views, QStringLiteral("WindowFullScreen")) != 0);
        pReader->SetWindowMaximized(ReadAttribute(views, QStringLiteral("WindowMaximized")) != 0);
        pReader->SetXPos(ReadAttribute(views, QStringLiteral("X")));
        // Needs the screen number set above, because the height of that screen decides whether the
        // saved Y is kept.
        pReader->SetYPos(GetYByScreenNum(pReader->m_nScreen, ReadAttribute(views, QStringLiteral("Y"))));
        pReader->SetWidth(ReadAttribute(views, QStringLiteral("Width")));
        pReader->SetHeight(ReadAttribute(views, QStringLiteral("Height")));
        for (QDomElement view = views.firstChildElement(); !view.isNull(); view = view.nextSiblingElement()) {
            const QString strText = view.text();
            const auto eType = static_cast<FrameType>(strText.isEmpty() ? -1 : strText.toInt());
            // Asks the readers stored so far, and this one is stored only after the loop. A type
            // that an earlier window already lists is dropped here: if two windows name 5, the
            // first keeps it.
            if (!IsHasValue(eType))
                pReader->AddValue(eType);
        }
        m_vReaders.push_back(pReader);
    }
    m_bLoaded = true;
    return true;
}

bool ClientRestoreMgr::SaveXml(const QString& strPath)
{
    QDomDocument doc;
    // toByteArray() below writes UTF-8, so the declaration must name it; LoadXml decodes by what
    // the declaration says.
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Corvane"));
    doc.appendChild(root);
    for (const CClientWriterProperty* pWriter : m_vWriters) {
        QDomElement views = doc.createElement(QStringLiteral("Views"));
        const QWidget* pWindow = pWriter->m_pWindow;
        // A record without a window is still written, with zeros for its state and geometry, so
        // its page list is kept.
        const Qt::WindowStates state = pWindow ? pWindow->windowState() : Qt::WindowNoState;
        // A negative screen index is stored as 0.
        views.setAttribute(QStringLiteral("Screen"), pWindow ? std::max(0, qCorvane::Screens().ScreenOf(pWindow)) : 0);
        views.setAttribute(QStringLiteral("ViewType"), static_cast<int>(pWriter->m_eCurrent));
        views.setAttribute(QStringLiteral("WindowFullScreen"), state.testFlag(Qt::WindowFullScreen) ? 1 : 0);
        views.setAttribute(QStringLiteral("WindowMaximized"), state.testFlag(Qt::WindowMaximized) ? 1 : 0);
        views.setAttribute(QStringLiteral("X"), pWindow ? pWindow->x() : 0);
        views.setAttribute(QStringLiteral("Y"), pWindow ? pWindow->y() : 0);
        views.setAttribute(QStringLiteral("Width"), pWindow ? pWindow->width() : 0);
        views.setAttribute(QStringLiteral("Height"), pWindow ? pWindow->height() : 0);
        // Written in list order, which is the tab order LoadXml reads back.
        for (FrameType eType : pWriter->m_listValues) {
            QDomElement view = doc.createElement(QStringLiteral("View"));
            view.appendChild(doc.createTextNode(QString::number(static_cast<int>(eType))));
            views.appendChild(view);
        }
        root.appendChild(views);
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so an interrupted
    // save leaves the previous layout intact.
    QSaveFile file(strPath);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(doc.toByteArray(4));
        file.commit();
    }
    return true;
}

const CClientReaderProperty* ClientRestoreMgr::GetReaderProperty(int nIndex) const
{
    if (nIndex < 0 || nIndex >= ReaderCount())
        return nullptr;
    return m_vReaders[nIndex];
}

// Corrects the stored record itself, so later readers of the same entry see the new position too.
// On a single 1920 pixel wide screen, a window saved at X 1920 no longer touches it and is moved
// to 0, 0 on screen 0.
const CClientReaderProperty* ClientRestoreMgr::GetAvailableReaderProperty(int nIndex)
{
    if (nIndex < 0 || nIndex >= ReaderCount())
        return nullptr;
    CClientReaderProperty* pReader = m_vReaders[nIndex];
    const QRect rcWindow(pReader->m_nX, pReader->m_nY, pReader->m_nWidth, pReader->m_nHeight);
    const QRect rcScreen = qCorvane::Screens().Geometry(pReader->m_nScreen);
    // A missing size attribute was read as -1 and counts as unusable, like a rectangle that lies
    // outside its screen.
    if (pReader->m_nWidth < 0 || pReader->m_nHeight < 0 || !rcWindow.intersects(rcScreen)) {
        pReader->m_nX = 0;
        pReader->m_nY = 0;
        pReader->m_nScreen = 0;
    }
    return pReader;
}

bool ClientRestoreMgr::IsHasValue(FrameType e) const
{
    for (const CClientReaderProperty* pReader : m_vReaders)
        if (pReader->IsHasValue(e))
            return true;
    return false;
}

int ClientRestoreMgr::GetYByScreenNum(int nScreen, int nY) const
{
    const int nCount = qCorvane::Screens().Screens().size();
    // Limits the number to the screens present now: with two screens, 5 becomes index 1. A missing
    // screen, read as -1, ends below zero and is raised to 0.
    int nIndex = std::min(nScreen, nCount) - 1;
    if (nIndex < 0)
        nIndex = 0; // the primary screen
    // On a screen 1080 pixels high, 1079 is kept and 1080 becomes 0.
    return nY < qCorvane::Screens().Geometry(nIndex).height() ? nY : 0;
}

QPoint ClientRestoreMgr::GetPointByScreenNum(int nScreen, QPoint point) const
{
    const int nCount = qCorvane::Screens().Screens().size();
    const int n = std::min(nScreen, nCount);
    const int nIndex = n - 1 < 0 ? 0 : n - 1;
    if (!qCorvane::Screens().Geometry(nIndex).contains(point))
        point = QPoint(0, 0);
    // Adds the widths of the first n screens to X: for n = 2 those of screens 0 and 1. For n of 0
    // or less nothing is added.
    for (int i = 0; i < n; ++i)
        point.rx() += qCorvane::Screens().Geometry(i).width();
    return point;
}

// The lists are emptied before anything is deleted. Deleting a writer can delete its host, and a
// host that calls RemoveWnd while it is destroyed then finds no record; otherwise the record would
// be freed twice and the vector changed during the loop.
void ClientRestoreMgr::Clear()
{
    std::vector<CClientReaderProperty*> vReaders;
    std::vector<CClientWriterProperty*> vWriters;
    vReaders.swap(m_vReaders);
    vWriters.swap(m_vWriters);
    for (CClientReaderProperty* pReader : vReaders)
        delete pReader;
    for (CClientWriterProperty* pWriter : vWriters)
        delete pWriter;
}
