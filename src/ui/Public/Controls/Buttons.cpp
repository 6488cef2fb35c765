#include "ui/Public/Controls/Buttons.h"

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
