#include "ui/Public/Controls/Buttons.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QTimerEvent>

CPushButton::CPushButton(QWidget* pParent) : QPushButton(pParent) {}

CPushButton::CPushButton(const QString& strText, QWidget* pParent) : QPushButton(strText, pParent) {}

CPushButton::CPushButton(const QIcon& icon, const QString& strText, QWidget* pParent)
    : QPushButton(icon, strText, pParent)
{
}

void CPushButton::enterEvent(QEvent* pEvent)
{
    emit SignalMouseEnter();
    QPushButton::enterEvent(pEvent);
}

void CPushButton::leaveEvent(QEvent* pEvent)
{
    emit SignalMouseLeave();
    QPushButton::leaveEvent(pEvent);
}

void CDelayButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    CPushButton::mouseReleaseEvent(pEvent);
    m_timer.start(kDelayMs, this);
}

void CDelayButton::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() != m_timer.timerId())
    {
        CPushButton::timerEvent(pEvent);
        return;
    }
    if (isChecked())
    {
        m_timer.start(kDelayMs, this);
        return;
    }
    m_timer.stop();
    emit SignalDelayRelease();
}

CIconButton::CIconButton(QWidget* pParent) : QPushButton(pParent)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CIconButton::SetPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

void CIconButton::SetIconOpacity(float fOpacity)
{
    m_fIconOpacity = fOpacity;
    update();
}

void CIconButton::AnimateShow(bool bVisible)
{
    auto* pAnimation = new QPropertyAnimation(this, "m_fIconOpacity", this);
    pAnimation->setDuration(kFadeMs);
    pAnimation->setEndValue(bVisible ? 1.0f : 0.0f);
    pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_bAutoHide)
        painter.setOpacity(double(m_fIconOpacity));
    const QPoint centre((width() - 1) / 2, (height() - 1) / 2);
    const QRect rc(QPoint(centre.x() - m_pixmap.width() / 2, centre.y() - m_pixmap.height() / 2), m_pixmap.size());
    painter.drawPixmap(rc, m_pixmap);
}
