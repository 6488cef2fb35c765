/*
 * Implements a slider that moves freely or snaps to named levels, a playback slider whose mouse
 * input can be switched off, and a speed control built from that slider and a row of labels.
 * LevelValue() and NearValue() hold the level arithmetic for both the snapping slider and the
 * speed control. In the snapping slider a press records the starting value and the part that was
 * hit, a move drags the handle without snapping, and a release snaps it and clears that state.
 * Signals about a level are sent before the slider moves to it.
 */
#include "ui/Public/Controls/Sliders.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include "ui/Public/Controls/ToolTip.h"

CSlider::CSlider(QWidget* pParent) : QSlider(Qt::Vertical, pParent) {}

CSlider::CSlider(Qt::Orientation orientation, QWidget* pParent) : QSlider(orientation, pParent) {}

void CSlider::InitSlider()
{
    m_pressedControl = QStyle::SC_None;
    m_clickOffset = 0;
    m_bShowTicks = false;
    m_bShowToolTip = false;
    m_pressValue = -1;
}

void CSlider::SetTickStrings(const QStringList& listStrings)
{
    // Makes the slider reserve room below the groove, where paintEvent() puts the strings.
    setTickPosition(QSlider::TicksBelow);
    m_tickStrings = listStrings;
}

int CSlider::LevelValue(int nMin, int nMax, int nLevels, int i)
{
    // Spreads the levels evenly, rounding toward zero: 0 to 100 with four levels gives 0, 33, 66
    // and 100. nLevels has to be at least 2 because of the division, and the 64-bit product keeps
    // wide ranges from overflowing.
    return nMin + int(qint64(i) * (qint64(nMax) - nMin) / (nLevels - 1));
}

// Looks for the first level above nValue and compares it with the one below. With levels 16 apart,
// 7 goes to 0 while 8, halfway, goes up to 16. Values outside the range end at the first or last
// level.
int CSlider::NearValue(int nMin, int nMax, int nLevels, int nValue)
{
    for (int i = 0; i < nLevels; ++i)
    {
        const int nLevel = LevelValue(nMin, nMax, nLevels, i);
        if (nLevel > nValue)
        {
            if (i == 0)
                return nLevel;
            const int nLower = LevelValue(nMin, nMax, nLevels, i - 1);
            return nValue - nLower < nLevel - nValue ? nLower : nLevel;
        }
    }
    return LevelValue(nMin, nMax, nLevels, nLevels - 1);
}

int CSlider::GetValueByLevel(int nLevel) const
{
    // Levels outside the list are clamped to the ends of the range.
    if (nLevel < 0)
        return minimum();
    if (nLevel < m_tickStrings.size())
        return LevelValue(minimum(), maximum(), m_tickStrings.size(), nLevel);
    return maximum();
}

int CSlider::GetNearValue(int nValue) const
{
    if (!HasLevels())
        return nValue;
    return NearValue(minimum(), maximum(), m_tickStrings.size(), nValue);
}

// Needs an exact level value, so callers snap with GetNearValue() first; other values give -1. If
// a narrow range puts two levels on one value, the lower index is returned.
int CSlider::GetLevelByValue(int nValue) const
{
    for (int i = 0; i < m_tickStrings.size() && HasLevels(); ++i)
        if (LevelValue(minimum(), maximum(), m_tickStrings.size(), i) == nValue)
            return i;
    return -1;
}

int CSlider::GetPick(const QPoint& point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

QRect CSlider::SubRect(QStyle::SubControl subControl) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, subControl, this);
}

// nPos is where the top or left edge of the handle should be, not the pointer itself. Callers
// therefore subtract half the handle or the grab offset first.
int CSlider::PixelPosToRangeValue(int nPos) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = SubRect(QStyle::SC_SliderGroove);
    const QRect handle = SubRect(QStyle::SC_SliderHandle);
    int nMin, nMax;
    if (orientation() == Qt::Horizontal)
    {
        nMin = groove.x();
        // The handle's edge can travel the groove less the handle's own size: a groove from 0 to
        // 199 with a handle 11 wide gives 0 to 189.
        nMax = groove.right() - handle.width() + 1;
    }
    else
    {
        nMin = groove.y();
        nMax = groove.bottom() - handle.height() + 1;
    }
    // upsideDown lets a vertical slider have its maximum at the top.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), nPos - nMin, nMax - nMin, option.upsideDown);
}

QString CSlider::ToolTipText(int nValue) const
{
    if (!HasLevels())
        return QString::number(nValue);
    // value() gives an empty string for an index of -1, so a failed lookup shows no text.
    return m_tickStrings.value(GetLevelByValue(GetNearValue(nValue)));
}

void CSlider::OnSetLevel(int nLevel)
{
    if (!HasLevels())
        return;
    const int nTarget = GetNearValue(GetValueByLevel(nLevel));
    if (nTarget == value())
        return;
    // Receivers still read the old value() here, since the position changes on the next line.
    emit SignalLevelChanged(nLevel);
    setSliderPosition(nTarget);
}

void CSlider::mousePressEvent(QMouseEvent* pEvent)
{
    // Refuses an empty range, a press while another button is held, and buttons the style does not
    // use for jumping to a position.
    if (maximum() == minimum() || (pEvent->buttons() ^ pEvent->button()) ||
        !(style()->styleHint(QStyle::SH_Slider_PageSetButtons) & pEvent->button()))
    {
        pEvent->ignore();
        return;
    }
    // Remembered so that the release can tell whether the value really changed.
    m_pressValue = value();
    QStyleOptionSlider option;
    initStyleOption(&option);
    m_pressedControl = style()->hitTestComplexControl(QStyle::CC_Slider, &option, pEvent->pos(), this);
    if (m_pressedControl == QStyle::SC_SliderGroove)
    {
        const QRect handle = SubRect(QStyle::SC_SliderHandle);
        // Offset from the handle's corner to its middle, so that the middle lands under the
        // pointer.
        const QPoint centre = handle.center() - handle.topLeft();
        int nTarget = PixelPosToRangeValue(GetPick(pEvent->pos() - centre));
        QString strTip;
        if (!HasLevels())
        {
            strTip = QString::number(nTarget);
        }
        else
        {
            nTarget = GetNearValue(nTarget);
            // Pressing near the current level sends no level signal.
            if (nTarget != value())
            {
                const int nLevel = GetLevelByValue(nTarget);
                emit SignalLevelChanged(nLevel);
                strTip = m_tickStrings.value(nLevel);
            }
        }
        setSliderPosition(nTarget);
        if (m_bShowToolTip)
            CToolTip::showText(pEvent->globalPos(), strTip, this);
    }
    else if (m_pressedControl == QStyle::SC_SliderHandle)
    {
        setRepeatAction(SliderNoAction);
        // Where the handle was grabbed; subtracting it during the drag keeps the handle from
        // jumping to the pointer.
        m_clickOffset = GetPick(pEvent->pos() - SubRect(QStyle::SC_SliderHandle).topLeft());
        update();
        setSliderDown(true);
    }
    pEvent->accept();
}

void CSlider::mouseMoveEvent(QMouseEvent* pEvent)
{
    // Dragging works just from the handle; after a press on the groove, moves go on to the parent.
    if (m_pressedControl != QStyle::SC_SliderHandle)
    {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    // Not snapped, so the handle follows the mouse smoothly and settles on a level at release.
    setSliderPosition(PixelPosToRangeValue(GetPick(pEvent->pos()) - m_clickOffset));
    if (m_bShowToolTip)
    {
        CToolTip::HideTipImmediately();
        CToolTip::showText(pEvent->globalPos(), ToolTipText(value()), this);
    }
}

void CSlider::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Comes before the snapping below, so after a drag it carries the value as dragged.
    if (value() != m_pressValue)
        emit SignalSliderChangedReleased(value());
    // Without a press of its own, or with another button still down, the release is passed on and
    // the pressed control is kept.
    if (m_pressedControl == QStyle::SC_None || pEvent->buttons())
    {
        pEvent->ignore();
        m_pressValue = -1;
        return;
    }
    pEvent->accept();
    const int nReleased = m_pressedControl;
    m_pressedControl = QStyle::SC_None;
    if (nReleased == QStyle::SC_SliderHandle)
    {
        setSliderDown(false);
        if (HasLevels())
        {
            const int nTarget = GetNearValue(PixelPosToRangeValue(GetPick(pEvent->pos()) - m_clickOffset));
            // Compared with the value at the press, so dragging away and back to the same level
            // sends nothing.
            if (nTarget != m_pressValue)
                emit SignalLevelChanged(GetLevelByValue(nTarget));
            setSliderPosition(nTarget);
        }
    }
    if (m_bShowToolTip)
        CToolTip::showText(pEvent->globalPos(), ToolTipText(value()), this);
    update();
    m_pressValue = -1;
}

void CSlider::enterEvent(QEvent* pEvent)
{
    if (m_bShowToolTip)
        CToolTip::showText(QCursor::pos(), ToolTipText(value()), this);
    QSlider::enterEvent(pEvent);
}

void CSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int n = m_tickStrings.size();
    // The strings are drawn for three or more levels and when m_bShowTicks is set. They come
    // before the groove and handle, which therefore lie on top.
    if (n > 2)
    {
        painter.save();
        painter.setPen(QColor(119, 119, 119));
        const QRect g = SubRect(QStyle::SC_SliderGroove);
        const QFontMetrics fm(font());
        for (int i = 0; i < n && m_bShowTicks; ++i)
        {
            const QString& s = m_tickStrings[i];
            QRect r(QPoint(0, 0), fm.size(0, s));
            if (orientation() == Qt::Horizontal)
            {
                // Whole pixels per level: a groove 200 wide with four strings gives 66. The last
                // string is placed from the groove's right end instead, so the remainder does not
                // shift it.
                const int step = g.width() / (n - 1);
                r.moveTopLeft(QPoint(g.left() + i * step, g.bottom()));
                if (i == 0)
                    r.translate(2, 0);
                else if (i == n - 1)
                    r.moveRight(g.right() - 4);
                else
                    r.moveLeft(g.left() + i * step - 1 - r.width() / 2);
            }
            else
            {
                const int step = g.height() / (n - 1);
                // Level 0 sits at the bottom, and higher levels go up.
                r.moveTopLeft(QPoint(g.right(), g.bottom() - i * step));
                if (i == 0)
                    r.moveBottom(g.bottom());
                else if (i != n - 1)
                    r.moveLeft(g.right() - r.width() / 2);
            }
            painter.drawText(r, Qt::AlignLeft, s);
        }
        painter.restore();
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Leaves out the style's own tick marks, since the strings stand in for them.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (m_pressedControl != QStyle::SC_None)
    {
        option.activeSubControls = QStyle::SubControl(m_pressedControl);
        // Draws the pressed part as sunken until the release resets m_pressedControl.
        option.state |= QStyle::State_Sunken;
    }
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

CVideoSlider::CVideoSlider(QWidget* pParent) : QSlider(Qt::Horizontal, pParent)
{
    setTickPosition(QSlider::NoTicks);
}

bool CVideoSlider::event(QEvent* pEvent)
{
    if (!m_bMouseRespond)
    {
        switch (pEvent->type())
        {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Ignored and not handled, so the press reaches the parent widget. Keys and the wheel
            // still work.
            pEvent->ignore();
            return false;
        default:
            break;
        }
    }
    return QSlider::event(pEvent);
}

void CVideoSlider::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The base class finishes the drag first, so receivers of SliderRelease read the final value.
    QSlider::mouseReleaseEvent(pEvent);
    emit SliderRelease();
}

CIntervalLabel::CIntervalLabel(QWidget* pParent) : QLabel(pParent) {}

void CIntervalLabel::SetTickLabel(const QStringList& listLabels)
{
    // Shorter lists are dropped and the old labels kept, because paintEvent() divides by the count
    // less one.
    if (listLabels.size() > 1)
        m_listLabels = listLabels;
}

void CIntervalLabel::paintEvent(QPaintEvent*)
{
    const int n = m_listLabels.size();
    if (n < 2)
        return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics fm(font());
    const int w = width(), h = height();
    for (int i = 0; i < n; ++i)
    {
        const QSize size = fm.size(0, m_listLabels[i]);
        QRect r(QPoint(0, 0), size);
        if (i == n - 1)
            r.moveRight(w - 1);
        else if (i > 0)
        {
            // Inner labels are centred at equal steps: seven labels over 180 pixels put the third
            // at 60. The outer two are set flush with the edges so they are not cut off.
            r.moveCenter(QPoint(i * w / (n - 1), h / 2));
            if (i == 1)
                r.translate(2, 0);
        }
        painter.drawText(r, Qt::AlignTop | (i == n - 1 ? Qt::AlignRight : Qt::AlignLeft), m_listLabels[i]);
    }
}

CIntervalSlider::CIntervalSlider(QWidget* pParent) : QFrame(pParent)
{
    setMaximumHeight(46);
    auto* pGrid = new QGridLayout(this);
    pGrid->setObjectName(QStringLiteral("pGridLayout"));
    pGrid->setContentsMargins(0, 6, 0, 0);
    pGrid->setHorizontalSpacing(6);
    pGrid->setVerticalSpacing(8);
    auto* pVLayout = new QVBoxLayout();
    pVLayout->setObjectName(QStringLiteral("pVLayout"));
    m_pSlider = new CVideoSlider(this);
    m_pSlider->setObjectName(QStringLiteral("m_pSlider"));
    // 96 divides evenly by the six gaps between the seven labels, so the stops are exactly 16
    // apart.
    m_pSlider->setRange(0, 96);
    m_pSlider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{height:4px;margin:2px 0;border-radius:2px;border-left:none;"
        "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgb(50,50,50),stop:0.2 rgb(88,88,88),"
        "stop:0.21 rgb(118,118,118),stop:0.8 rgb(118,118,118),stop:0.81 rgb(88,88,88),stop:1 rgb(50,50,50));}"
        "QSlider::handle:horizontal{width:11px;margin:-1px 0;border-radius:5px;border:none;"
        "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 white,stop:1 rgb(122,122,122));}"));
    connect(m_pSlider, &CVideoSlider::SliderRelease, this, &CIntervalSlider::OnSliderReleased);
    m_pLabel = new CIntervalLabel(this);
    m_pLabel->setObjectName(QStringLiteral("m_pLabel"));
    m_pLabel->SetTickLabel({QStringLiteral("1/8x"), QStringLiteral("1/4x"), QStringLiteral("1/2x"),
                            QStringLiteral("1x"), QStringLiteral("2x"), QStringLiteral("4x"), QStringLiteral("8x")});
    m_pLabel->setStyleSheet(QStringLiteral("QLabel#m_pLabel{border:transparent;}"));
    pVLayout->addWidget(m_pSlider);
    pVLayout->addWidget(m_pLabel);
    pGrid->addLayout(pVLayout, 0, 0);
}

void CIntervalSlider::Reset()
{
    // The middle, 48, is the fourth stop, labelled "1x". Setting it from code does not send
    // SetMultiple.
    m_pSlider->setValue((m_pSlider->minimum() + m_pSlider->maximum()) / 2);
}

void CIntervalSlider::OnSliderReleased()
{
    const int n = m_pLabel->GetTickCount();
    const int nMin = m_pSlider->minimum(), nMax = m_pSlider->maximum();
    // A release at 40 is halfway between 32 and 48 and goes up to 48, so SetMultiple carries 3,
    // the index of "1x".
    const int nTarget = CSlider::NearValue(nMin, nMax, n, m_pSlider->value());
    m_pSlider->setValue(nTarget);
    // Uses the same formula as NearValue(), so the snapped value matches a stop exactly; the break
    // keeps it to one signal.
    for (int i = 0; i < n; ++i)
        if (CSlider::LevelValue(nMin, nMax, n, i) == nTarget)
        {
            emit SetMultiple(i);
            break;
        }
}
