/*
 * Shows the application's tool tip, with one current label at a time in s_pInstance. The static
 * calls that show a tip meet in Show(), which updates a visible label, starts its delayed hiding
 * on an empty text, or creates a new label that deletes its predecessor. The label keeps one timer
 * for its lifetime and one for the delayed hiding, and filters the application's events to learn
 * of a Leave or a change of the active window. These ways out end in hideTipImmediately(), which
 * closes the label and deletes it later.
 */
#include "ui/Public/Controls/ToolTip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextDocument>
#include <QTimerEvent>

#include <memory>

#include "ui/Public/Common/ScreenAdapter.h"

namespace {

// Created at the first call, when the application's palette can be read. It is a copy, so later
// changes to the application's palette do not reach it.
std::unique_ptr<QPalette>& TipPalette()
{
    static std::unique_ptr<QPalette> s_palette;
    if (!s_palette)
        s_palette = std::make_unique<QPalette>(QApplication::palette());
    return s_palette;
}

} // namespace

// Set by the constructor and cleared by the destructor. It can point to a hidden label, which is
// why callers also test isVisible().
CToolLabel* CToolLabel::s_pInstance = nullptr;

// Up to 100 characters give 8000 ms; 150 give 8000 + 40 * 50 = 10000 ms. The qMax keeps short
// texts from lowering the base time.
int CToolTip::ExpireMs(int nTextLength)
{
    return kExpireBaseMs + kExpirePerCharMs * qMax(0, nTextLength - kExpireFreeChars);
}

// Starts right of and below the pointer and flips to the other side where the screen ends. On a
// 1920 by 1080 screen at (0,0), a 100 by 20 tip for (1900,1070) starts at (1902,1086) and flips to
// (1798,1042).
QPoint CToolTip::TipPosition(const QPoint& pos, const QSize& size, const QRect& rcScreen)
{
    QPoint p = pos + QPoint(2, 16);
    // Computed as x + width because QRect::right() is one less than that.
    const int nRight = rcScreen.x() + rcScreen.width();
    const int nBottom = rcScreen.y() + rcScreen.height();
    if (p.x() + size.width() > nRight)
        p.rx() -= 4 + size.width();
    if (p.y() + size.height() > nBottom)
        p.ry() -= 24 + size.height();
    // The order of these limits decides what happens to an oversized tip: one wider than the
    // screen keeps its left edge visible, a taller one its bottom edge.
    if (p.y() < rcScreen.y())
        p.setY(rcScreen.y());
    if (p.x() + size.width() > nRight)
        p.setX(nRight - size.width());
    if (p.x() < rcScreen.x())
        p.setX(rcScreen.x());
    if (p.y() + size.height() > nBottom)
        p.setY(nBottom - size.height());
    return p;
}

void CToolTip::Show(const QPoint& pos, const QString& strText, QWidget* pWidget, const QRect& rect,
                    const char* pszName)
{
    CToolLabel* pLabel = CToolLabel::s_pInstance;
    if (pLabel && pLabel->isVisible())
    {
        if (strText.isEmpty())
        {
            // Starts the short hide delay instead of closing at once.
            pLabel->hideTip();
            return;
        }
        // The tip rectangle is in the widget's coordinates, so the global position is mapped
        // before the comparison.
        const QPoint local = pWidget ? pWidget->mapFromGlobal(pos) : pos;
        // An unchanged tip is left alone: repeated calls neither move it nor extend its time.
        if (pLabel->tipChanged(local, strText, pWidget))
        {
            // Has to come before placeTip(), which positions the label by the size that reuseTip()
            // gives it.
            pLabel->reuseTip(strText);
            pLabel->setTipRect(pWidget, rect);
            pLabel->placeTip(pos, pWidget);
        }
        return;
    }
    if (strText.isEmpty())
        return;
    // A hidden label that still exists is deleted by this constructor.
    pLabel = new CToolLabel(strText, pWidget);
    pLabel->setTipRect(pWidget, rect);
    pLabel->placeTip(pos, pWidget);
    pLabel->setObjectName(QString::fromLatin1(pszName));
    pLabel->show();
}

void CToolTip::showText(const QPoint& pos, const QString& strText, QWidget* pWidget, const QRect& rect)
{
    Show(pos, strText, pWidget, rect, "ctooltip_label");
}

void CToolTip::showText(const QPoint& pos, const QString& strText, QWidget* pWidget)
{
    Show(pos, strText, pWidget, QRect(), "ctooltip_label");
}

void CToolTip::ShowTextUpdatabel(const QPoint& pos, const QString& strText, QWidget* pWidget)
{
    Show(pos, strText, pWidget, QRect(), "CTooltipLabel");
}

void CToolTip::HideTipImmediately()
{
    // Hides without deleting, so text() keeps returning the old text as long as the label exists.
    if (CToolLabel::s_pInstance && CToolLabel::s_pInstance->isVisible())
        CToolLabel::s_pInstance->hide();
}

bool CToolTip::isVisible()
{
    return CToolLabel::s_pInstance && CToolLabel::s_pInstance->isVisible();
}

QString CToolTip::text()
{
    return CToolLabel::s_pInstance ? CToolLabel::s_pInstance->text() : QString();
}

QPalette CToolTip::palette()
{
    return *TipPalette();
}

void CToolTip::setPalette(const QPalette& palette)
{
    *TipPalette() = palette;
    if (CToolLabel::s_pInstance)
        CToolLabel::s_pInstance->setPalette(palette);
}

QFont CToolTip::font()
{
    // Qt looks this font up by class name, so the string has to match the class, here and in
    // setFont().
    return QApplication::font("CToolLabel");
}

void CToolTip::setFont(const QFont& font)
{
    QApplication::setFont(font, "CToolLabel");
}

CToolLabel::CToolLabel(const QString& strText, QWidget* pParent) : QLabel(pParent, Qt::ToolTip)
{
    // The old label's destructor clears s_pInstance, so the new pointer is stored after the
    // delete.
    delete s_pInstance;
    s_pInstance = this;
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(CToolTip::palette());
    // Applies the style first, so that the metrics read below belong to the final look.
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    // A filter on the application object sees the events of all widgets, not just those of this
    // label.
    qApp->installEventFilter(this);
    // The style answers in 0 to 255 while the window takes 0.0 to 1.0.
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setMouseTracking(true);
    // Comes last because the size hint depends on the margin, indent and palette setup above.
    reuseTip(strText);
}

CToolLabel::~CToolLabel()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void CToolLabel::reuseTip(const QString& strText)
{
    setWordWrap(Qt::mightBeRichText(strText));
    setText(strText);
    const QFontMetrics fm(font());
    QSize extra(1, 0);
    if (fm.descent() == 2 && fm.ascent() > 10)
        extra.rheight() += 1;
    resize(sizeHint() + extra);
    restartExpireTimer();
}

void CToolLabel::restartExpireTimer()
{
    // Starting again replaces a running countdown, and stopping the hide timer cancels a hide
    // already requested for the former text. Markup in a rich text counts towards the length.
    m_expireTimer.start(CToolTip::ExpireMs(text().length()), this);
    m_hideTimer.stop();
}

void CToolLabel::hideTip()
{
    // A running delay is not restarted, so a series of Leave events or mouse moves cannot postpone
    // the hiding.
    if (!m_hideTimer.isActive())
        m_hideTimer.start(CToolTip::kHideDelayMs, this);
}

void CToolLabel::hideTipImmediately()
{
    close();
    // Deferred because this runs inside the label's own timer event or event filter.
    deleteLater();
}

void CToolLabel::setTipRect(QWidget* pWidget, const QRect& rect)
{
    if (!m_rect.isNull() && !pWidget)
    {
        qWarning("CToolTip::setTipRect: Cannot pass null widget if rect is set");
        return;
    }
    m_pWidget = pWidget;
    m_rect = rect;
}

bool CToolLabel::tipChanged(const QPoint& pos, const QString& strText, QObject* pObject) const
{
    if (strText != text())
        return true;
    if (pObject != m_pWidget)
        return true;
    // Without a rectangle, a new position alone does not count as a change.
    return !m_rect.isNull() && !m_rect.contains(pos);
}

int CToolLabel::getTipScreen(const QPoint& pos, QWidget* pWidget)
{
    const int n = qCorvane::Screens().ScreenAt(pos);
    // A position on no screen falls back to the screen of the widget.
    return n >= 0 ? n : qCorvane::Screens().ScreenOf(pWidget);
}

void CToolLabel::placeTip(const QPoint& pos, QWidget* pWidget)
{
    const QRect rcScreen = qCorvane::Screens().AvailableGeometry(getTipScreen(pos, pWidget));
    move(CToolTip::TipPosition(pos, size(), rcScreen));
}

bool CToolLabel::eventFilter(QObject* pObject, QEvent* pEvent)
{
    switch (pEvent->type())
    {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        hideTipImmediately();
        break;
    case QEvent::Leave:
        hideTip();
        break;
    default:
        break;
    }
    // The filter just watches; the base class lets the event go on to its target.
    return QLabel::eventFilter(pObject, pEvent);
}

void CToolLabel::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_hideTimer.timerId() || pEvent->timerId() == m_expireTimer.timerId())
    {
        // A QBasicTimer repeats until stopped, so both are stopped before the label goes.
        m_hideTimer.stop();
        m_expireTimer.stop();
        hideTipImmediately();
    }
}

void CToolLabel::paintEvent(QPaintEvent* pEvent)
{
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
    // The painter must end here, since QLabel opens its own on the same widget.
    painter.end();
    QLabel::paintEvent(pEvent);
}

void CToolLabel::resizeEvent(QResizeEvent* pEvent)
{
    QStyleHintReturnMask mask;
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &mask))
        setMask(mask.region);
    QLabel::resizeEvent(pEvent);
}

void CToolLabel::mouseMoveEvent(QMouseEvent* pEvent)
{
    // With no rectangle set, moving the mouse over the tip does not hide it.
    if (m_rect.isNull())
        return;
    QPoint pos = pEvent->globalPos();
    if (m_pWidget)
        pos = m_pWidget->mapFromGlobal(pos);
    if (!m_rect.contains(pos))
        hideTip();
    QLabel::mouseMoveEvent(pEvent);
}
