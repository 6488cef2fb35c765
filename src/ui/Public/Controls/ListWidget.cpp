/*
 * Gives a list widget its own style and filters its input. The style replaces the item panel with
 * a fill behind the icon alone, while the list swallows keys, passes on only left-button releases
 * and turns the pointer's leaving into a signal.
 */
#include "ui/Public/Controls/ListWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

void CListWidgetStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* pOption, QPainter* pPainter,
                                     const QWidget* pWidget) const
{
    if (element != PE_PanelItemViewItem)
    {
        CCorvaneStyle::drawPrimitive(element, pOption, pPainter, pWidget);
        return;
    }
    const auto* pItem = qstyleoption_cast<const QStyleOptionViewItem*>(pOption);
    if (!pItem || pItem->version < 4)
        return;
    // An item neither selected nor hovered gets no panel at all.
    if (!(pItem->state & (State_Selected | State_MouseOver)))
        return;
    // Only the icon's rectangle is filled, so the text beside it keeps the plain background.
    const QRect rc = subElementRect(SE_ItemViewItemDecoration, pItem, pWidget);
    pPainter->fillRect(rc, pItem->backgroundBrush);
}

CListWidget::CListWidget(QWidget* pParent) : QListWidget(pParent), m_pStyle(std::make_unique<CListWidgetStyle>())
{
    // setStyle takes no ownership, so m_pStyle keeps the style alive.
    setStyle(m_pStyle.get());
}

CListWidget::~CListWidget()
{
    // The widgets must stop using the style before it goes.
    setStyle(nullptr);
}

bool CListWidget::event(QEvent* pEvent)
{
    // Returning true marks the key as handled, so neither the list nor its parent acts on it.
    if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::KeyRelease)
        return true;
    return QListWidget::event(pEvent);
}

void CListWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        QListWidget::mouseReleaseEvent(pEvent);
}

bool CListWidget::viewportEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Leave)
    {
        emit LeaveWidget();
        return true;
    }
    return QListWidget::viewportEvent(pEvent);
}
