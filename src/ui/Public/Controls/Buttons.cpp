/*
 * Extends Qt's buttons with hover signals, delayed and throttled clicks, a fading icon and a
 * three-step rank selector. The timed buttons each own a QBasicTimer that a mouse release starts
 * and timerEvent ends. That timer repeats until stopped, so every handler stops or restarts it and
 * hands other timers' events to the base class. The rank selector is built from three CPushButtons
 * whose clicks all pass through SetRank.
 */
#include "ui/Public/Controls/Buttons.h"

#include <QGridLayout>
#include <QMouseEvent>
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
    // Starting a running timer restarts it, so releases at 0 and 1500 ms lead to one signal at
    // about 3500 ms. The base class runs first, so a checkable button has already toggled.
    m_timer.start(kDelayMs, this);
}

void CDelayButton::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() != m_timer.timerId())
    {
        CPushButton::timerEvent(pEvent);
        return;
    }
    // While checked, the signal is put off by another full delay, and the state is looked at again
    // then.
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
    // A click leaves the keyboard focus where it was, for example in the line edit beside it.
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

// Animates by property name, so the string must match the Q_PROPERTY in the header; each step goes
// through SetIconOpacity and repaints. Without a start value the fade begins at the current
// opacity. The opacity shows only with auto-hide on, as paintEvent ignores it otherwise.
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
    // The base class does not paint, so only the pixmap appears. In a 24 x 24 button the centre is
    // 11, and a 16 x 16 pixmap starts at 11 - 8 = 3.
    const QPoint centre((width() - 1) / 2, (height() - 1) / 2);
    const QRect rc(QPoint(centre.x() - m_pixmap.width() / 2, centre.y() - m_pixmap.height() / 2), m_pixmap.size());
    painter.drawPixmap(rc, m_pixmap);
}

CRankButton::CRankButton(QWidget* pParent) : QFrame(pParent)
{
    m_pLayout = new QGridLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    const QString texts[3] = {tr("Low"), tr("Middle"), tr("High")};
    for (int i = 0; i < 3; ++i)
    {
        m_pButtons[i] = new CPushButton(texts[i], this);
        m_pButtons[i]->setFocusPolicy(Qt::ClickFocus);
        m_pButtons[i]->setMaximumHeight(9000);
        m_pLayout->addWidget(m_pButtons[i], 0, i);
    }
    setStyleSheet(QStringLiteral(
        "QFrame{border:transparent;} QPushButton{border-image: url(:/images/button/button.png);}"));
    connect(m_pButtons[0], &QPushButton::clicked, this, &CRankButton::ClickRank1Btn);
    connect(m_pButtons[1], &QPushButton::clicked, this, &CRankButton::ClickRank2Btn);
    connect(m_pButtons[2], &QPushButton::clicked, this, &CRankButton::ClickRank3Btn);
    // Rank 0 means not yet set and keeps SetRank from reporting the first rank as a change.
    m_uRank = 0;
    SetRank(1);
    emit ClickRank(1);
}

// Ranks other than 1 to 3 are refused and leave everything as it was. Setting the current rank
// again succeeds without RankChanged.
bool CRankButton::SetRank(unsigned int uRank)
{
    if (uRank == 0 || uRank > 3)
        return false;
    // Sent before m_uRank is written, so a slot has to use the argument; GetRank() still returns
    // the old rank.
    if (uRank != m_uRank && m_uRank != 0)
        emit RankChanged(uRank);
    // Lights all buttons up to the rank: rank 2 highlights the first two.
    for (unsigned int i = 0; i < 3; ++i)
        m_pButtons[i]->setStyleSheet(i < uRank ? QStringLiteral("border-image: url(:/images/button/button_hover.png);")
                                               : QStringLiteral("border-image: url(:/images/button/button.png);"));
    m_uRank = uRank;
    return true;
}

void CRankButton::SetRankText(const QString& strLow, const QString& strMiddle, const QString& strHigh)
{
    m_pButtons[0]->setText(strLow);
    m_pButtons[1]->setText(strMiddle);
    m_pButtons[2]->setText(strHigh);
}

// ClickRank follows every click, even on the current rank, and comes after RankChanged. A call of
// SetRank from code does not send it.
void CRankButton::ClickRank1Btn()
{
    SetRank(1);
    emit ClickRank(1);
}

void CRankButton::ClickRank2Btn()
{
    SetRank(2);
    emit ClickRank(2);
}

void CRankButton::ClickRank3Btn()
{
    SetRank(3);
    emit ClickRank(3);
}

CToolButton::CToolButton(QWidget* pParent) : QToolButton(pParent) {}

void CToolButton::mousePressEvent(QMouseEvent* pEvent)
{
    // The timer runs from the last accepted release. With an interval of 500 ms, a press 300 ms
    // later is dropped and one after 600 ms is taken.
    if (m_bThrottle && m_timer.isActive())
    {
        pEvent->ignore();
        return;
    }
    QToolButton::mousePressEvent(pEvent);
}

void CToolButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (m_bThrottle)
    {
        if (m_timer.isActive())
        {
            pEvent->ignore();
            return;
        }
        // Started before the base class handles the release and emits the click, so slots of that
        // click already run inside the interval.
        m_timer.start(m_nIntervalMs, this);
    }
    QToolButton::mouseReleaseEvent(pEvent);
}

void CToolButton::timerEvent(QTimerEvent* pEvent)
{
    // One expiry ends the interval. The event still goes on to QToolButton, which has timers of
    // its own.
    if (pEvent->timerId() == m_timer.timerId())
        m_timer.stop();
    QToolButton::timerEvent(pEvent);
}
