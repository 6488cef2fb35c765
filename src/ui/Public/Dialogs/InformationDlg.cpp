/*
 * Shows small tooltip-style windows in the corner of a screen and hides them again after a delay.
 * Each static show function fetches or creates its shared notice, places it, fills in the content,
 * shows it and restarts the hide timer, in that order. The notices are hidden rather than closed,
 * so the same object serves the next message until its parent window is destroyed. The snapshot
 * notice reuses the plain one's form, timer and link handling, and adds a picture and a double
 * click that opens a viewer. The pointers and openers at the top are shared without a lock.
 */
#include "ui/Public/Dialogs/InformationDlg.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>

#include "ui/Public/Common/ScreenAdapter.h"
#include "ui/Public/Common/UiUtility.h"
#include "ui/Public/Controls/UiResources.h"

namespace {

// These are guarded pointers because a notice is a child of the window it was last shown for and
// is deleted with it. The pointer then reads null and the next call creates a new notice.
QPointer<CInformationDlg> g_pNotice;
QPointer<CSnapshotInfoWnd> g_pSnapshot;
std::function<bool(const QUrl&)> g_urlOpener;
std::function<void(QWidget*, const QString&)> g_viewerOpener;

template <class T>
T* SharedNotice(QPointer<T>& guard, QWidget* pWidget)
{
    QWidget* pWindow = qCorvane::GetIndependentWindow(pWidget);
    if (guard)
    {
        // Moves the existing notice to the new window. Passing the flags again keeps it a
        // frameless tooltip instead of an embedded child, and since setParent hides a widget, the
        // callers must call show() afterwards.
        guard->setParent(pWindow, qCorvane::GetWindowFlags());
    }
    else
    {
        guard = new T(pWindow);
        guard->setAttribute(Qt::WA_DeleteOnClose);
    }
    return guard.data();
}

} // namespace

namespace qCorvane {

Qt::WindowFlags GetWindowFlags()
{
    return Qt::ToolTip | Qt::FramelessWindowHint;
}

} // namespace qCorvane

namespace CorvaneUiForMac {

void Ui_CUiSnapshotInfoWnd::setupUi(QWidget* pWidget)
{
    // The style sheet below selects by this exact object name, so a widget that already has
    // another name would not get the dark background.
    if (pWidget->objectName().isEmpty())
        pWidget->setObjectName(QStringLiteral("CorvaneUiForMac__CUiSnapshotInfoWnd"));
    pWidget->resize(200, 150);
    pWidget->setStyleSheet(QStringLiteral(
        "QWidget#CorvaneUiForMac__CUiSnapshotInfoWnd{background: rgb(15, 15, 15); border: 2px;}"));
    gridLayout = new QGridLayout(pWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setVerticalSpacing(3);
    const QMargins m = gridLayout->contentsMargins();
    // Side margins of 20 leave 200 - 2 * 20 = 160 pixels, exactly the fixed width of the path
    // browser below.
    gridLayout->setContentsMargins(20, m.top(), 20, 2);
    m_pLabelPic = new QLabel(pWidget);
    m_pLabelPic->setObjectName(QStringLiteral("m_pLabelPic"));
    m_pLabelPic->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pLabelPic->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    // The picture is stretched to fill the label, without keeping its proportions.
    m_pLabelPic->setScaledContents(true);
    gridLayout->addWidget(m_pLabelPic, 0, 0);
    m_pLabelPath = new QTextBrowser(pWidget);
    m_pLabelPath->setObjectName(QStringLiteral("m_pLabelPath"));
    m_pLabelPath->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_pLabelPath->setMinimumSize(160, 0);
    m_pLabelPath->setMaximumSize(160, 25);
    m_pLabelPath->setStyleSheet(QStringLiteral("background: rgb(15, 15, 15);\ncolor: rgb(255, 255, 255);"));
    m_pLabelPath->setFrameShape(QFrame::NoFrame);
    // With both link options off, the browser does not navigate by itself; a click only emits
    // anchorClicked, and OnAnchorClicked decides what happens.
    m_pLabelPath->setOpenLinks(false);
    m_pLabelPath->setOpenExternalLinks(false);
    m_pLabelPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pLabelPath->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridLayout->addWidget(m_pLabelPath, 1, 0);
}

} // namespace CorvaneUiForMac

CInformationDlg::CInformationDlg(QWidget* pParent) : QFrame(pParent, qCorvane::GetWindowFlags())
{
    qCorvane::InitUiResources();
    m_form.setupUi(this);
    connect(m_form.m_pLabelPath, &QTextBrowser::anchorClicked, this, &CInformationDlg::OnAnchorClicked);
    // The plain notice has no picture; CSnapshotInfoWnd turns the label on again in its
    // constructor.
    m_form.m_pLabelPic->hide();
    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, &CInformationDlg::OnClose);
    setFixedSize(200, 150);
}

CInformationDlg* CInformationDlg::Instance()
{
    return g_pNotice.data();
}

void CInformationDlg::PlaceAtCorner(QWidget* pNotice, QWidget* pWidget)
{
    qCorvane::CScreenAdapter& screens = qCorvane::Screens();
    // Without a widget, screen 0 is used.
    const QRect area = screens.AvailableGeometry(pWidget ? screens.ScreenOf(pWidget) : 0);
    // QRect::right() is left + width - 1. On a 1920 x 1040 area at the origin, a 200 x 150 notice
    // moves to 1919 - 200 = 1719 and 1039 - 150 = 889, leaving one pixel free at each edge.
    pNotice->move(area.right() - pNotice->width(), area.bottom() - pNotice->height());
}

void CInformationDlg::ShowInformationAtScreenRightBottom(const QString& strText, QWidget* pWidget, bool bOpenLinks)
{
    CInformationDlg* pNotice = SharedNotice(g_pNotice, pWidget);
    PlaceAtCorner(pNotice, pWidget);
    // Must be set before SetText, which reads it to choose between plain text and a folder link.
    pNotice->m_bOpenLinks = bOpenLinks;
    pNotice->SetText(strText);
    pNotice->show();
    pNotice->ReStartTime();
}

void CInformationDlg::HideInformation()
{
    if (g_pNotice)
        g_pNotice->hide();
}

void CInformationDlg::SetFolderLink(const QString& strPath, const QString& strShown)
{
    // Cuts the path at its last slash: "/data/pics/a.png" gives "/data/pics". "/a.png" and a name
    // without any slash both give an empty folder, which becomes "/" below.
    const QString strFolder = strPath.left(qMax(0, strPath.lastIndexOf(QLatin1Char('/'))));
    m_folderUrl = QUrl::fromLocalFile(strFolder.isEmpty() ? QStringLiteral("/") : strFolder);
    // The href is only a marker: the click opens m_folderUrl, never the text.
    m_form.m_pLabelPath->setHtml(QStringLiteral("<a href=\"file:///%1\" style='background-color:transparent;"
                                                "border:none;color: rgb(255, 255, 255);'>%2</a>")
                                     .arg(strFolder.toHtmlEscaped(), strShown.toHtmlEscaped()));
}

void CInformationDlg::SetText(const QString& strText)
{
    // Lifts the 25 pixel limit set in setupUi so that longer messages have room. The snapshot
    // notice does not come through here and keeps its one-line height.
    m_form.m_pLabelPath->setMaximumHeight(QWIDGETSIZE_MAX);
    if (!m_bOpenLinks)
    {
        // Drops the link of an earlier message, so OnAnchorClicked has nothing to open in plain
        // mode.
        m_folderUrl.clear();
        m_form.m_pLabelPath->setTextCursor(QTextCursor());
        m_form.m_pLabelPath->setPlainText(strText);
        return;
    }
    m_form.m_pLabelPath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // In link mode the whole text is taken as a file path, and its folder becomes the link.
    SetFolderLink(strText, strText);
}

void CInformationDlg::SetPixLabelVisible(bool bVisible)
{
    m_form.m_pLabelPic->setVisible(bVisible);
}

void CInformationDlg::ReStartTime()
{
    m_pTimer->start(kShowMs);
}

void CInformationDlg::OnClose()
{
    // While the mouse is over the notice it gets another full period, so it does not vanish while
    // being read or clicked.
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        ReStartTime();
    else
        hide();
}

void CInformationDlg::OnAnchorClicked(const QUrl& url)
{
    // A click counts only in link mode, with a stored folder and a file link.
    if (!m_bOpenLinks || m_folderUrl.isEmpty() || url.scheme() != QLatin1String("file"))
        return;
    if (g_urlOpener)
        g_urlOpener(m_folderUrl);
    else
        QDesktopServices::openUrl(m_folderUrl);
}

void CInformationDlg::SetUrlOpener(std::function<bool(const QUrl&)> opener)
{
    g_urlOpener = std::move(opener);
}

CSnapshotInfoWnd::CSnapshotInfoWnd(QWidget* pParent) : CInformationDlg(pParent)
{
    SetPixLabelVisible(true);
    m_bOpenLinks = true;
}

CSnapshotInfoWnd* CSnapshotInfoWnd::Instance()
{
    return g_pSnapshot.data();
}

void CSnapshotInfoWnd::ShowInformationAtScreenRightBottom(const QString& strPath, QWidget* pWidget)
{
    CSnapshotInfoWnd* pNotice = SharedNotice(g_pSnapshot, pWidget);
    PlaceAtCorner(pNotice, pWidget);
    pNotice->SetFilePath(strPath);
    pNotice->show();
    pNotice->ReStartTime();
}

void CSnapshotInfoWnd::SetFilePath(const QString& strPath)
{
    m_strFilePath = strPath;
    const QFontMetrics fm(font());
    // The browser is 160 pixels wide without a frame, so the text may take 160 - 8 = 152. A longer
    // path loses its end, but the link is still built from the full path.
    const int nWidth = m_form.m_pLabelPath->contentsRect().width() - 8;
    const QString strShown = fm.elidedText(strPath, Qt::ElideRight, nWidth, Qt::TextShowMnemonic);
    SetFolderLink(strPath, strShown);
    // A file that does not exist gets a stock picture. One that exists but cannot be read as an
    // image yields a null pixmap, and the label stays empty.
    if (QFileInfo::exists(strPath))
        m_form.m_pLabelPic->setPixmap(QPixmap(strPath));
    else
        m_form.m_pLabelPic->setPixmap(QPixmap(QStringLiteral(":/images/Import/importStream.png")));
}

void CSnapshotInfoWnd::SetViewerOpener(std::function<void(QWidget*, const QString&)> opener)
{
    g_viewerOpener = std::move(opener);
}

void CSnapshotInfoWnd::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // The viewer gets the window the notice currently belongs to and the full path, not the
    // shortened one. The notice is hidden only after the opener returns.
    if (g_viewerOpener)
        g_viewerOpener(parentWidget(), m_strFilePath);
    hide();
    CInformationDlg::mouseDoubleClickEvent(pEvent);
}
