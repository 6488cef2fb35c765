/*
 * Switches windows between normal, maximised and full-screen sizes by setting geometry and window
 * flags. CWidgetSizeFactory saves the normal rectangle before enlarging and ShowNormal puts it
 * back; it holds a single rectangle, so one instance should serve one window. CFullScreenWidget
 * remembers its window type bits instead.
 */
#include "ui/MainFrame/WidgetSizeFactory.h"

#include <QKeyEvent>

#include "ui/Public/Common/ScreenAdapter.h"

namespace {
constexpr int kWindowTypeBits = 0x13;

QRect AvailableOf(QWidget* pWidget)
{
    qCorvane::CScreenAdapter& screens = qCorvane::Screens();
    return screens.AvailableGeometry(screens.ScreenOf(pWidget));
}
} // namespace

QRect CWidgetSizeFactory::GlobalRect(QWidget* pWidget)
{
    return QRect(pWidget->mapToGlobal(QPoint(0, 0)), pWidget->size());
}

bool CWidgetSizeFactory::IsMaximized(QWidget* pWidget) const
{
    return GlobalRect(pWidget) == AvailableOf(pWidget);
}

void CWidgetSizeFactory::ShowMaximized(QWidget* pWidget)
{
    const QRect rcAvailable = AvailableOf(pWidget);
    // Leaving early when already maximised keeps the saved normal rectangle from being overwritten
    // with the maximised one. An area without width or height is refused too.
    if (IsMaximized(pWidget) || rcAvailable.right() < rcAvailable.left() || rcAvailable.bottom() < rcAvailable.top())
        return;
    pWidget->ensurePolished();
    SaveNormalGeometry(pWidget);
    pWidget->setGeometry(rcAvailable);
    pWidget->show();
}

void CWidgetSizeFactory::ShowNormal(QWidget* pWidget)
{
    // Nothing has been saved yet, so Qt's own restore is used.
    if (!m_rcNormal.isValid()) {
        pWidget->showNormal();
        return;
    }
    if (!IsMaximized(pWidget) && !pWidget->isFullScreen())
        return;
    pWidget->ensurePolished();
    if (pWidget->isFullScreen())
        pWidget->setWindowState(pWidget->windowState() & ~Qt::WindowFullScreen);
    pWidget->setGeometry(m_rcNormal);
    pWidget->show();
}

void CWidgetSizeFactory::ShowFullScreen(QWidget* pWidget)
{
    if (pWidget->isFullScreen())
        return;
    SaveNormalGeometry(pWidget);
    pWidget->showFullScreen();
}

CFullScreenWidget::CFullScreenWidget(QWidget* pParent)
    : QWidget(pParent), m_nWindowBits(static_cast<int>(windowFlags()) & kWindowTypeBits)
{
}

void CFullScreenWidget::SetFullScreen(bool bOn)
{
    const int nFlags = static_cast<int>(windowFlags());
    if (bOn) {
        if (isFullScreen())
            return;
        m_nWindowBits = nFlags & kWindowTypeBits;
        // A child with type bits 0x0 becomes 0x13 here; leaving computes (0x13 ^ 0x13) | 0x0 and
        // is back at 0x0.
        setWindowFlags(Qt::WindowFlags((nFlags | 0x1) ^ 0x12));
        setWindowState(windowState() | Qt::WindowFullScreen);
    } else {
        if (!isFullScreen())
            return;
        setWindowFlags(Qt::WindowFlags((nFlags ^ kWindowTypeBits) | m_nWindowBits));
        setWindowState(windowState() ^ Qt::WindowFullScreen);
    }
    // setWindowFlags hides the widget, so it must be shown again in both directions.
    show();
}

void CFullScreenWidget::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
        // Plain Escape is consumed even when the widget is not full screen.
        SetFullScreen(false);
        pEvent->accept();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}
