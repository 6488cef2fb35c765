/*
 * Implements a text box that floats in its own window and can be dragged within a border, and a
 * small window with one label for the speed text. A press stores the grab point, each move shifts
 * the window by the distance from it, and the release pulls the window back inside through
 * SpringBack() and reports where it ended. SetBorder() has to come before the first drag: the
 * default null rectangle contains no point, and SpringBack() would still measure against it.
 */
#include "ui/Public/Controls/TextFrame.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMouseEvent>

namespace {
// Both selectors go by object name, so the colours apply only while the constructor gives the
// label this same name.
const char* const kWhiteText = "QLabel#m_pTextLabel{color: rgb(255, 255, 255);}";
const char* const kBlueText = "QLabel#m_pTextLabel{color: rgb(0, 0, 255);}";
} // namespace

// Qt::ToolTip makes this a top-level window even with a parent, so pos() is in screen coordinates
// and can be compared with m_border.
CTextFrame::CTextFrame(QWidget* pParent) : QFrame(pParent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    m_pTextLabel = new QLabel(this);
    m_pTextLabel->setAlignment(Qt::AlignCenter);
    m_pTextLabel->setObjectName(QStringLiteral("m_pTextLabel"));
    m_pTextLabel->setStyleSheet(QString::fromLatin1(kWhiteText));
    m_pTextLabel->show();
    setObjectName(QStringLiteral("CTextFrame"));
    // The selector carries the object name because QLabel is a QFrame too; a plain QFrame rule
    // would also draw the red border round the inner label.
    setStyleSheet(
        QStringLiteral("QFrame#CTextFrame{border: 2px solid rgb(255, 0, 0); background-color: rgb(255, 255, 255);}"));
}

void CTextFrame::SetShowText(const QString& strText)
{
    if (strText == m_text)
        return;
    m_text = strText;
    m_pTextLabel->setFont(GetTextFont());
    m_pTextLabel->setText(strText);
}

QFont CTextFrame::GetTextFont()
{
    return QFont(QStringLiteral("Arial"), 12);
}

void CTextFrame::SetBorder(const QPoint& topLeft, const QPoint& bottomRight)
{
    m_border = QRect(topLeft, bottomRight);
}

// Edges are tried in the order left, top, right, bottom. With a border from (0,0) to (99,99), a 20
// by 10 frame at (90,50) gives 99 < 110 and goes to x = 99 - 20 - 1 = 78; one at (-5,-5) goes to
// (1,-5).
QPoint CTextFrame::SpringBack(const QRect& rc, const QRect& border)
{
    const int x = rc.x(), y = rc.y(), w = rc.width(), h = rc.height();
    if (x < border.left())
        return QPoint(border.left() + 1, y);
    if (y < border.top())
        return QPoint(x, border.top() + 1);
    if (border.right() < x + w)
        return QPoint(border.right() - w - 1, y);
    if (border.bottom() < y + h)
        return QPoint(x, border.bottom() - h - 1);
    return rc.topLeft();
}

void CTextFrame::mousePressEvent(QMouseEvent* pEvent)
{
    m_bPressed = true;
    m_pressPos = pEvent->pos();
    setCursor(Qt::ClosedHandCursor);
    emit SignalMousePressed();
    m_pTextLabel->setStyleSheet(QString::fromLatin1(kBlueText));
    QFrame::mousePressEvent(pEvent);
}

void CTextFrame::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bPressed)
    {
        // Outside the border the frame stands still until the pointer comes back in.
        if (!m_border.contains(pEvent->globalPos()))
            return;
        // The added pixel makes this the same limit as in SpringBack(): x + w may reach
        // border.right() but not pass it. It tests the place before the move, so one step can
        // cross an edge; the release then corrects that.
        if (m_border.contains(QRect(pos(), size() + QSize(1, 1))))
            move(pos() + (pEvent->pos() - m_pressPos));
    }
    QFrame::mouseMoveEvent(pEvent);
}

void CTextFrame::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_bPressed = false;
    m_pTextLabel->setStyleSheet(QString::fromLatin1(kWhiteText));
    move(SpringBack(QRect(pos(), size()), m_border));
    setCursor(Qt::ArrowCursor);
    // Sent after the move, so the receiver gets the corrected position.
    emit SignalMouseRelease(m_number, pos());
    QFrame::mouseReleaseEvent(pEvent);
}

void CTextFrame::enterEvent(QEvent* pEvent)
{
    setCursor(Qt::OpenHandCursor);
    QFrame::enterEvent(pEvent);
}

void CTextFrame::leaveEvent(QEvent* pEvent)
{
    setCursor(Qt::ArrowCursor);
    QFrame::leaveEvent(pEvent);
}

void CTextFrame::resizeEvent(QResizeEvent* pEvent)
{
    // Leaves the 2 pixel border of the style sheet uncovered.
    m_pTextLabel->setGeometry(2, 2, width() - 4, height() - 4);
    QFrame::resizeEvent(pEvent);
}

namespace CorvaneUiForMac {

void Ui_CSpeedLabelUi::setupUi(QWidget* pWidget)
{
    if (pWidget->objectName().isEmpty())
        pWidget->setObjectName(QStringLiteral("CorvaneUiForMac__CSpeedLabelUi"));
    pWidget->resize(108, 44);
    gridLayout = new QGridLayout(pWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_pLabel = new QLabel(pWidget);
    m_pLabel->setObjectName(QStringLiteral("m_pLabel"));
    gridLayout->addWidget(m_pLabel, 0, 0);
    retranslateUi(pWidget);
}

void Ui_CSpeedLabelUi::retranslateUi(QWidget* pWidget)
{
    pWidget->setWindowTitle(QCoreApplication::translate("CorvaneUiForMac::CSpeedLabelUi", "Form"));
    // Empties the label, so a text from setText() has to be set again after a retranslation.
    m_pLabel->setText(QString());
}

} // namespace CorvaneUiForMac

CSpeedLabel::CSpeedLabel(QWidget* pParent, Qt::WindowFlags flags) : QWidget(pParent, flags)
{
    m_form.setupUi(this);
}

void CSpeedLabel::setText(const QString& strText)
{
    m_form.m_pLabel->setText(strText);
}

void CSpeedLabel::setAlignment(Qt::Alignment alignment)
{
    m_form.m_pLabel->setAlignment(alignment);
}
