/*
 * Overrides single steps of the base style and hands the rest back to it. The query methods change
 * sizes and rectangles, and the draw methods ask those same queries for their layout, so a number
 * changed in one moves what the other paints. For a horizontal slider, subControlRect places
 * groove and handle, drawComplexControl paints them, and SliderTicks works out the marks as plain
 * data first. No state is kept between calls: pixmaps are loaded by resource path at the moment of
 * drawing.
 */
#include "ui/Public/Controls/CorvaneStyle.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QSlider>
#include <QStyleOption>

#include "ui/Public/Controls/UiResources.h"

CCorvaneStyle::CCorvaneStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
{
    qCorvane::InitUiResources();
}

CCorvaneStyle::~CCorvaneStyle() = default;

int CCorvaneStyle::pixelMetric(PixelMetric metric, const QStyleOption* pOption, const QWidget* pWidget) const
{
    switch (metric)
    {
    // The handle's width along the groove. The base style places the handle with it, and
    // drawComplexControl passes it on to SliderTicks, where half of it, 13 / 2 = 6, shifts each
    // mark to the handle's centre.
    case PM_SliderLength:
        return 13;
    case PM_MenuButtonIndicator:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, pOption, pWidget);
    }
}

int CCorvaneStyle::styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                             QStyleHintReturn* pReturnData) const
{
    if (hint == SH_EtchDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, pOption, pWidget, pReturnData);
}

QSize CCorvaneStyle::sizeFromContents(ContentsType type, const QStyleOption* pOption, const QSize& size,
                                      const QWidget* pWidget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, pOption, size, pWidget);
    // The height of 10 equals the ten rows subControlRect gives the handle, so the two must change
    // together.
    if (type == CT_Slider)
        result.setHeight(10);
    else if (type == CT_RadioButton)
        result.setWidth(result.width() + 20);
    return result;
}

void CCorvaneStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* pOption, QPainter* pPainter,
                                  const QWidget* pWidget) const
{
    switch (element)
    {
    case PE_FrameFocusRect:
        return;
    // Replaces the base panel completely: unselected items reach the return below as well, so
    // nothing is painted for them here, not even a background brush set by the model.
    case PE_PanelItemViewItem:
        if (const auto* pItem = qstyleoption_cast<const QStyleOptionViewItem*>(pOption))
        {
            if (pItem->version >= 4 && (pItem->state & State_Selected))
            {
                const QRect rc = subElementRect(SE_ItemViewItemFocusRect, pItem, pWidget);
                pPainter->drawPixmap(rc, QPixmap(QStringLiteral(":/images/ControlPanel/ListView-hover.png")));
            }
        }
        return;
    default:
        QProxyStyle::drawPrimitive(element, pOption, pPainter, pWidget);
    }
}

void CCorvaneStyle::drawControl(ControlElement element, const QStyleOption* pOption, QPainter* pPainter,
                                const QWidget* pWidget) const
{
    switch (element)
    {
    case CE_ShapedFrame:
        if (const auto* pFrame = qstyleoption_cast<const QStyleOptionFrame*>(pOption))
        {
            if (pFrame->version < 3)
                return;
            // The option is const and belongs to the caller, so the border is switched off in a
            // copy; other frame shapes pass through unchanged.
            QStyleOptionFrame copy = *pFrame;
            if (copy.frameShape == QFrame::StyledPanel)
            {
                copy.frameShape = QFrame::NoFrame;
                copy.lineWidth = 0;
            }
            QProxyStyle::drawControl(element, &copy, pPainter, pWidget);
        }
        return;
    // The groove step below already paints the filled part, and the base style's own chunks would
    // land on top of it.
    case CE_ProgressBarContents:
        return;
    case CE_ProgressBarGroove:
    {
        const auto* pBar = qstyleoption_cast<const QStyleOptionProgressBar*>(pOption);
        if (!pBar)
            return;
        const QPixmap left(QStringLiteral(":/images/public/ProgressBar/ProgressBarLeft.png"));
        const QPixmap middle(QStringLiteral(":/images/public/ProgressBar/ProgressBar.png"));
        const QPixmap right(QStringLiteral(":/images/public/ProgressBar/ProgressBarRight.png"));
        const int nLeft = pBar->rect.left(), nTop = pBar->rect.top(), nRight = pBar->rect.right();
        const int nWidth = nRight - nLeft + 1;
        pPainter->drawPixmap(nLeft, nTop, left);
        pPainter->drawPixmap(QRect(nLeft + left.width(), nTop, nWidth - right.width() - left.width(), middle.height()),
                             middle);
        pPainter->drawPixmap(nRight - right.width() + 1, nTop, right);
        // An empty bar, and a busy one whose minimum equals its maximum, show the bare track. The
        // range test also keeps the division below from dividing by zero.
        if (pBar->maximum > pBar->minimum && pBar->progress > pBar->minimum &&
            pixelMetric(PM_ProgressBarChunkWidth, pBar, pWidget) != 0)
        {
            const QPixmap leftChunk(QStringLiteral(":/images/public/ProgressBar/ProgressBarLeftChunk.png"));
            const QPixmap chunk(QStringLiteral(":/images/public/ProgressBar/ProgressBarChunk.png"));
            const QPixmap rightChunk(QStringLiteral(":/images/public/ProgressBar/ProgressBarRightChunk.png"));
            // The fill grows linearly: with 190 pixels to fill, a range of 0 to 100 and progress
            // 50, it is 190 * 50 / 100 = 95. In int arithmetic the product, or maximum minus
            // minimum, could overflow for wide ranges.
            const qint64 llFilled = qint64(nWidth - leftChunk.width() - right.width()) *
                                    (qint64(pBar->progress) - pBar->minimum) /
                                    (qint64(pBar->maximum) - pBar->minimum);
            const int nFilled = int(llFilled);
            pPainter->drawPixmap(nLeft, nTop, leftChunk);
            pPainter->drawPixmap(QRect(nLeft + left.width(), nTop, nFilled, middle.height()), chunk);
            if (pBar->progress == pBar->maximum)
                pPainter->drawPixmap(leftChunk.width() + nFilled, nTop, rightChunk);
        }
        return;
    }
    default:
        QProxyStyle::drawControl(element, pOption, pPainter, pWidget);
    }
}

QRect CCorvaneStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* pOption,
                                    SubControl subControl, const QWidget* pWidget) const
{
    QRect rc = QProxyStyle::subControlRect(control, pOption, subControl, pWidget);
    if (control != CC_Slider)
        return rc;
    const auto* pSlider = qstyleoption_cast<const QStyleOptionSlider*>(pOption);
    if (!pSlider || pSlider->orientation != Qt::Horizontal)
        return rc;
    // Only the rows are replaced; the columns stay as the base style computed them, so the handle
    // still follows the slider's value. For a height of 20, c is 10: the groove takes rows 8 to 11
    // and the handle rows 6 to 15.
    const int c = rc.height() / 2;
    if (subControl == SC_SliderGroove)
    {
        rc.setTop(c - 2);
        rc.setBottom(c + 1);
    }
    else if (subControl == SC_SliderHandle)
    {
        rc.setTop(c - 4);
        rc.setBottom(c + 5);
    }
    return rc;
}

QVector<CCorvaneStyle::CTick> CCorvaneStyle::SliderTicks(int nMin, int nMax, int nTickInterval, int nSingleStep,
                                                         int nPageStep, int nAvailable, int nSliderLength)
{
    int nInterval = nTickInterval;
    if (nInterval <= 0)
    {
        nInterval = nSingleStep;
        // A single step that moves the handle by two pixels or less would crowd the marks, so the
        // page step takes over.
        if (sliderPositionFromValue(nMin, nMax, nInterval, nAvailable) -
                sliderPositionFromValue(nMin, nMax, 0, nAvailable) <=
            2)
            nInterval = nPageStep;
    }
    if (nInterval <= 0)
        nInterval = 1;
    QVector<CTick> ticks;
    // Counts in 64 bits because nMax + 1 can pass the int range. A step landing one past nMax
    // still gets a mark, placed at nMax by the qMin: for 0 to 9 in steps of 5, the step at 10 is
    // drawn where 9 lies. With interval 1, nMax already has its mark, so the loop stops.
    for (qint64 v = nMin; v <= qint64(nMax) + 1; v += nInterval)
    {
        if (nInterval == 1 && v == qint64(nMax) + 1)
            break;
        const int nValue = int(qMin<qint64>(v, nMax));
        // With nMin + 1 as the lower bound, nMin itself gets position 0 and no mark. For 0 to 10
        // in steps of 5, 100 available pixels and a 13-pixel handle, 5 lies at 44 and is drawn at
        // x 50, and 10 at x 106.
        int nPos = sliderPositionFromValue(nMin + 1, nMax, nValue, nAvailable);
        if (nPos == 0)
            continue;
        ticks.append(CTick{int(v), nPos + nSliderLength / 2});
    }
    return ticks;
}

void CCorvaneStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption,
                                       QPainter* pPainter, const QWidget* pWidget) const
{
    if (control != CC_Slider)
    {
        QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
        return;
    }
    const auto* pSlider = qstyleoption_cast<const QStyleOptionSlider*>(pOption);
    if (!pSlider)
        return;
    if (pSlider->orientation != Qt::Horizontal)
    {
        QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
        return;
    }
    const QRect groove = subControlRect(CC_Slider, pSlider, SC_SliderGroove, pWidget);
    const QRect handle = subControlRect(CC_Slider, pSlider, SC_SliderHandle, pWidget);
    if (groove.isValid() && (pSlider->subControls & SC_SliderGroove))
    {
        // For a groove from 0 to 99 this is 99 - 0 - 5 = 94 wide and covers 3 to 96, leaving 3
        // pixels free at each end. The order matters: the left part is painted over it and the
        // handle over both.
        pPainter->drawPixmap(QRect(groove.left() + 3, groove.top(), groove.right() - groove.left() - 5, groove.height()),
                             QPixmap(QStringLiteral(":/images/public/Slider/RightSlider.png")));
        pPainter->drawPixmap(QRect(groove.left() + 3, groove.top(), handle.left(), groove.height()),
                             QPixmap(QStringLiteral(":/images/public/Slider/LeftSlider.png")));
    }
    if (handle.isValid() && (pSlider->subControls & SC_SliderHandle))
        pPainter->drawPixmap(handle.topLeft(), QPixmap(QStringLiteral(":/images/public/Slider/RadiobtnOff.png")));
    if (pSlider->subControls & SC_SliderTickmarks)
    {
        const int nTickOffset = pixelMetric(PM_SliderTickmarkOffset, pSlider, pWidget);
        const int nThickness = pixelMetric(PM_SliderControlThickness, pSlider, pWidget);
        const int nLength = pixelMetric(PM_SliderLength, pSlider, pWidget);
        const int nAvailable = pixelMetric(PM_SliderSpaceAvailable, pSlider, pWidget);
        pPainter->save();
        pPainter->translate(pSlider->rect.topLeft());
        pPainter->setPen(pSlider->palette.color(QPalette::WindowText));
        const QVector<CTick> ticks =
            SliderTicks(pSlider->minimum, pSlider->maximum, pSlider->tickInterval, pSlider->singleStep,
                        pSlider->pageStep, nAvailable, nLength);
        for (const CTick& tick : ticks)
        {
            // The tick position is a bit mask; TicksBothSides has both bits set and draws both
            // lines.
            if (pSlider->tickPosition & QSlider::TicksAbove)
                pPainter->drawLine(tick.nX, 10, tick.nX, nTickOffset);
            if (pSlider->tickPosition & QSlider::TicksBelow)
                pPainter->drawLine(tick.nX, nTickOffset + nThickness - 4, tick.nX, nTickOffset + nThickness + 1);
        }
        pPainter->restore();
    }
}
