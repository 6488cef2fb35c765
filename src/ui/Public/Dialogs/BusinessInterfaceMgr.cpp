/*
 * Each request for a widget goes through three stages: a public method filters and packs the
 * arguments, a signal carries them, and a private slot of the same object unwraps the guarded
 * pointer and calls the static show or hide function of the dialog class. Event-list entries take
 * a shorter path: they skip the signals and run the registered target directly on the calling
 * thread. The target is the one piece of state shared across threads here, so a mutex guards it.
 * Error texts are composed first and then sent down both paths.
 */
#include "ui/Public/Dialogs/BusinessInterfaceMgr.h"

#include <mutex>

#include "ui/Public/Common/ErrorInfoMgr.h"
#include "ui/Public/Dialogs/InformationDlg.h"
#include "ui/Public/Dialogs/WarningDlg.h"

namespace qCorvane {

namespace {
std::mutex g_targetMutex;
EventListTarget g_eventTarget;
} // namespace

void SetEventListTarget(EventListTarget target)
{
    std::lock_guard<std::mutex> lock(g_targetMutex);
    // An empty function unregisters the target, after which event entries are dropped.
    g_eventTarget = std::move(target);
}

} // namespace qCorvane

CBusinessInterfaceMgr::CBusinessInterfaceMgr(QObject* pParent) : QObject(pParent)
{
    // A queued signal stores copies of its arguments, which Qt can do only for registered types.
    // Without this, calls from other threads would not reach the slots.
    qRegisterMetaType<QPointer<QWidget>>("QPointer<QWidget>");
    // The default connection type decides at emit time: on this object's own thread the slot runs
    // before the emit returns, from another thread it is queued to this object's event loop.
    connect(this, &CBusinessInterfaceMgr::SignalShowInformationAtScreenRightBottom, this,
            &CBusinessInterfaceMgr::OnShowInformationAtScreenRightBottom);
    connect(this, &CBusinessInterfaceMgr::SignalHideInformation, this, &CBusinessInterfaceMgr::OnHideInformation);
    connect(this, &CBusinessInterfaceMgr::SignalShowSnapshotAtScreenRightBottom, this,
            &CBusinessInterfaceMgr::OnShowSnapshotAtScreenRightBottom);
    connect(this, &CBusinessInterfaceMgr::SignalShowMessageInfo, this,
            &CBusinessInterfaceMgr::OnSignalShowMessageInfo);
    qCorvane::SetBusinessNoticeSink(this);
}

CBusinessInterfaceMgr::~CBusinessInterfaceMgr()
{
    // Both registrations are cleared only while they still point here, so destroying an old
    // instance does not unhook a newer one.
    if (qCorvane::GetBusinessNoticeSink() == this)
        qCorvane::SetBusinessNoticeSink(nullptr);
    if (m_sInstance == this)
        m_sInstance = nullptr;
}

void CBusinessInterfaceMgr::ShowInformationAtScreenRightBottom(const QString& strText, QWidget* pWidget,
                                                               bool bOpenLinks)
{
    if (strText.isEmpty())
        return;
    emit SignalShowInformationAtScreenRightBottom(strText, QPointer<QWidget>(pWidget), bOpenLinks);
}

void CBusinessInterfaceMgr::ShowInfoAtRightBottomANDAddEvent(const QString& strText, QWidget* pWidget)
{
    if (strText.isEmpty())
        return;
    // The entry is added before the notice is requested, so it is made even when the notice has to
    // wait in the queue.
    ShowEventInformation(strText);
    emit SignalShowInformationAtScreenRightBottom(strText, QPointer<QWidget>(pWidget), false);
}

void CBusinessInterfaceMgr::ShowEventInformation(const QString& strText)
{
    if (strText.isEmpty())
        return;
    qCorvane::EventListTarget target;
    {
        // Only the copy is made under the lock. The target runs after it is released, so a slow
        // target blocks nobody and one that calls SetEventListTarget does not deadlock. In return,
        // a target replaced at this moment may still receive one late call.
        std::lock_guard<std::mutex> lock(qCorvane::g_targetMutex);
        target = qCorvane::g_eventTarget;
    }
    // Before the event model exists there is no list to add to.
    if (target)
        target(strText, QDateTime::currentDateTime());
}

void CBusinessInterfaceMgr::HideInformation()
{
    emit SignalHideInformation();
}

void CBusinessInterfaceMgr::ShowSnapshotAtScreenRightBottom(const QString& strPath, QWidget* pWidget)
{
    if (strPath.isEmpty())
        return;
    emit SignalShowSnapshotAtScreenRightBottom(strPath, QPointer<QWidget>(pWidget));
}

void CBusinessInterfaceMgr::ShowMessageInfo(const QString& strTitle, const QString& strText, QWidget* pWidget)
{
    emit SignalShowMessageInfo(strTitle, strText, QPointer<QWidget>(pWidget));
}

// Both additions go in front of the error text, each followed by a space: prefix "A" and suffix
// "B" give "A B " and then the text.
QString CBusinessInterfaceMgr::GetLastErrorInfo(unsigned int uModuleCode, unsigned int uNumber, QString strPrefix,
                                                QString strSuffix)
{
    QString strText;
    if (!strPrefix.isEmpty())
        strText += strPrefix + QLatin1Char(' ');
    if (!strSuffix.isEmpty())
        strText += strSuffix + QLatin1Char(' ');
    strText += CErrorInfoMgr().GetErrorInfo(uModuleCode, uNumber);
    return strText;
}

void CBusinessInterfaceMgr::ShowLastErrorInfo(uint32_t uModuleCode, uint32_t uNumber, const QString& strPrefix,
                                              const QString& strSuffix, QWidget* pWidget)
{
    const QString strText = GetLastErrorInfo(uModuleCode, uNumber, strPrefix, strSuffix);
    // Empty only when the prefix, the suffix and the looked-up text are all empty. With a prefix,
    // the operator gets a message even if the lookup finds no text.
    if (strText.isEmpty())
        return;
    ShowEventInformation(strText);
    // Links stay off because link mode would treat the error text as a file path.
    emit SignalShowInformationAtScreenRightBottom(strText, QPointer<QWidget>(pWidget), false);
}

void CBusinessInterfaceMgr::OnShowInformationAtScreenRightBottom(const QString& strText, QPointer<QWidget> pWidget,
                                                                 bool bOpenLinks)
{
    CInformationDlg::ShowInformationAtScreenRightBottom(strText, pWidget.data(), bOpenLinks);
}

void CBusinessInterfaceMgr::OnHideInformation()
{
    // Reaches the plain notice only; a snapshot notice stays until its own timer or a double click
    // hides it.
    CInformationDlg::HideInformation();
}

void CBusinessInterfaceMgr::OnShowSnapshotAtScreenRightBottom(const QString& strPath, QPointer<QWidget> pWidget)
{
    CSnapshotInfoWnd::ShowInformationAtScreenRightBottom(strPath, pWidget.data());
}

void CBusinessInterfaceMgr::OnSignalShowMessageInfo(const QString& strTitle, const QString& strText,
                                                    QPointer<QWidget> pWidget)
{
    CWarningDlg::ShowMessageInfo(strTitle, strText, pWidget.data());
}
