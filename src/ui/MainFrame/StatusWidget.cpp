/*
 * Draws the clock, the date and two load meters, and offers a popup about the logged-in user. A
 * timer drives ShowStatus, which reads the clock and the sampler, stores the meter levels, raises
 * the date and memory signals and then repaints. Painting uses just those stored levels and the
 * rectangles that resizeEvent derives from the caption labels, so it measures nothing itself. The
 * popup is filled anew each time ShowPopup opens it, whether by hovering or by the detail button.
 */
#include "ui/MainFrame/StatusWidget.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/Public/Common/TextCodec.h"

namespace
{

const char kLabelSheet[] = "border: none; padding: 0px; border-image: transparent; color: rgb(255, 255, 255);";
const char kBackground[] = ":/images/Tab/StatusBk.png";

// The frame's fixed label sizes were drawn for a platform where a point is
// one pixel; at 96 dpi the same point sizes clip the clock and the captions.
QFont ArialFont(int nSize, int nWeight)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(nSize);
    font.setWeight(nWeight);
    return font;
}

QString LevelName(Corvane::tagUserData::UserLevel eLevel)
{
    switch (eLevel)
    {
    case Corvane::tagUserData::SuperAdmin:
        return QObject::tr("Super User");
    case Corvane::tagUserData::Administrator:
        return QObject::tr("Administrator");
    case Corvane::tagUserData::Operator:
        return QObject::tr("Operator");
    }
    // A level outside the three cases gives an empty text.
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------

StatusMoreWidget::StatusMoreWidget(QWidget* pParent) : QFrame(pParent, Qt::Popup)
{
    setStyleSheet(QStringLiteral("border-style: solid; border-width: 1px; border-color: rgb(0, 0, 0); "
                                 "border-radius: 1px; background-color: rgb(33, 33, 33); padding: 0px;"));
    setFont(ArialFont(12, QFont::Normal));
    m_pLayout = new QFormLayout(this);
    m_pLayout->setContentsMargins(5, 10, 5, 10);
    m_pLayout->setHorizontalSpacing(6);
    m_pLayout->setVerticalSpacing(8);
    // QT_TR_NOOP only marks the captions for the translation tools; the tr call in the loop does
    // the lookup at run time.
    const char* const kCaptions[] = {QT_TR_NOOP("User:"), QT_TR_NOOP("User Type:"), QT_TR_NOOP("Login Time:")};
    const QString strSheet =
        QStringLiteral("color: rgb(255, 255, 255); border: none; border-image: none; background: transparent");
    for (int i = 0; i < 3; ++i)
    {
        m_pCaptions[i] = new QLabel(tr(kCaptions[i]), this);
        m_pCaptions[i]->setFixedWidth(80);
        m_pValues[i] = new QLabel(this);
        m_pValues[i]->setFixedWidth(100);
        for (QLabel* pLabel : {m_pCaptions[i], m_pValues[i]})
        {
            pLabel->setStyleSheet(strSheet);
            // A widget's own style sheet drops the font it would inherit.
            pLabel->setFont(font());
        }
        m_pLayout->addRow(m_pCaptions[i], m_pValues[i]);
    }
    // Placeholder that stays until InitUser finds a logged-in user.
    m_pValues[2]->setText(QStringLiteral("08:00 2010-10-28"));
}

void StatusMoreWidget::InitUser()
{
    Corvane::tagUserData user;
    const Corvane::CUserMgr* pUsers = Corvane::CSingleton<Corvane::CUserMgr>::Instance();
    // On failure the labels keep their former texts, so the popup can still be shown.
    if (!pUsers || !pUsers->GetCurrentUserData(user))
        return;
    m_pValues[0]->setText(qCorvane::ConvertToUnicode(user.Name, false));
    m_pValues[1]->setText(LevelName(user.Level));
    m_pValues[2]->setText(
        QDateTime::fromSecsSinceEpoch(user.LastLoginTime).toLocalTime().toString(QStringLiteral("hh:mm yyyy-MM-dd")));
}

QString StatusMoreWidget::ValueText(int nRow) const
{
    return nRow >= 0 && nRow < 3 ? m_pValues[nRow]->text() : QString();
}

bool StatusMoreWidget::event(QEvent* pEvent)
{
    // ShortcutOverride arrives ahead of the normal key press, so the popup closes before the key
    // is tried as a shortcut. Modifiers are not looked at.
    if (pEvent->type() == QEvent::ShortcutOverride)
    {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Escape || nKey == Qt::Key_Return || nKey == Qt::Key_Enter || nKey == Qt::Key_F4)
        {
            hide();
            return true;
        }
    }
    return QFrame::event(pEvent);
}

// An open Qt::Popup window receives mouse presses made outside it too, with positions relative to
// itself, which is why the position is tested against rect().
void StatusMoreWidget::mousePressEvent(QMouseEvent* pEvent)
{
    // A press outside closes the popup and is swallowed, so it does not
    // reach the widget under it.
    if (!rect().contains(pEvent->pos()))
    {
        setAttribute(Qt::WA_NoMouseReplay);
        hide();
        return;
    }
    QFrame::mousePressEvent(pEvent);
}

// ---------------------------------------------------------------------------

StatusWidget::StatusWidget(QWidget* pParent) : QFrame(pParent), m_clock([] { return QDateTime::currentDateTime(); })
{
    // The style sheet selects by this exact name. Without the selector the border picture would
    // also apply to the child labels, since QLabel is a QFrame.
    setObjectName(QStringLiteral("StatueWidget"));
    setStyleSheet(QStringLiteral("QFrame#StatueWidget{border-image: url(:/images/Tab/StatusBk.png) 15; "
                                 "border-width: 15; padding: -15; border-style: none;}"));
    m_pGrid = new QGridLayout(this);
    m_pGrid->setHorizontalSpacing(4);
    m_pGrid->setVerticalSpacing(0);
    m_pGrid->setContentsMargins(14, 6, 8, 6);

    m_pClockLayout = new QVBoxLayout;
    m_pClockLayout->setContentsMargins(0, 0, 3, 0);
    m_pTimeLabel = new QLabel(this);
    m_pTimeLabel->setFixedSize(60, 17);
    m_pTimeLabel->setFont(ArialFont(14, 75));
    m_pDateLabel = new QLabel(this);
    m_pDateLabel->setFixedSize(60, 10);
    m_pDateLabel->setFont(ArialFont(11, 60));
    m_pClockLayout->addWidget(m_pTimeLabel);
    m_pClockLayout->addWidget(m_pDateLabel);
    m_pGrid->addLayout(m_pClockLayout, 0, 0, 2, 1);

    m_pCpuLabel = new QLabel(tr("CPU"), this);
    m_pNetLabel = new QLabel(tr("Network"), this);
    for (QLabel* pLabel : {m_pCpuLabel, m_pNetLabel})
    {
        pLabel->setFixedWidth(43);
        pLabel->setLayoutDirection(Qt::RightToLeft);
        pLabel->setFont(ArialFont(11, 60));
    }
    m_pGrid->addWidget(m_pCpuLabel, 0, 1);
    m_pGrid->addWidget(m_pNetLabel, 1, 1);
    // Keeps the column beside the captions free; no widget sits there, because paintEvent draws
    // the meters into it.
    m_pMeterSpacer = new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pGrid->addItem(m_pMeterSpacer, 0, 2, 2, 1);
    for (QLabel* pLabel : {m_pTimeLabel, m_pDateLabel, m_pCpuLabel, m_pNetLabel})
        pLabel->setStyleSheet(QString::fromLatin1(kLabelSheet));

    m_pMore = new StatusMoreWidget(this);
    m_pMore->hide();

    auto* pTimer = new QTimer(this);
    pTimer->setInterval(kTickMs);
    connect(pTimer, &QTimer::timeout, this, &StatusWidget::ShowStatus);
    pTimer->start();
    // From here the sampler gathers the figures that ShowStatus reads, until StopGetStatus ends
    // it.
    m_sampler.BeginWatch();
}

StatusWidget::~StatusWidget() = default;

// Ends the sampler but not the timer, so the clock and the date signal carry on.
void StatusWidget::StopGetStatus()
{
    m_sampler.EndThread();
}

int StatusWidget::LoadLevel(int nPercent)
{
    // The +9 rounds every started ten percent up: 1..10 light one segment.
    const long long llValue = static_cast<long long>(nPercent) + 9;
    // Widening to long long keeps the addition from overflowing near the top of int. Division
    // truncates toward zero, so sums from -9 to 9 give 0 as well, and a negative load never yields
    // a negative level.
    if (llValue <= -10)
        return 0;
    // 90 percent gives 99 / 10 = 9, while 91 reaches 100 and is capped at 9, so the last of the
    // ten segments stays green even at full load.
    if (llValue >= 100)
        return 9;
    return static_cast<int>(llValue / 10);
}

void StatusWidget::ShowStatus()
{
    const QDateTime now = m_clock();
    m_pTimeLabel->setText(now.time().toString(QStringLiteral("hh:mm:ss")));
    m_pDateLabel->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    // m_nLastDate starts at 0, so the first tick also reports the date; after that the signal
    // comes once per change of day.
    if (now.date().toJulianDay() != m_nLastDate)
    {
        m_nLastDate = now.date().toJulianDay();
        emit SignalCurrentDateChange(now.date());
    }
    m_nCpuLevel = LoadLevel(m_sampler.GetCpuUsage());
    m_nNetLevel = LoadLevel(m_sampler.GetNetUsage());
    // Nothing remembers that the limit was passed, so the signal and the notice come again with
    // every tick while memory stays above it. Receivers must cope with repeats.
    if (m_sampler.GetMemUsage() > kMemoryLimit)
    {
        emit SignalMemNotEnough();
        qCorvane::NoticeAndEvent(tr("System resource not enough, all preview will stopped."), this);
    }
    // Comes after both levels are set, because repaint draws at once instead of queueing the work.
    repaint();
}

void StatusWidget::UpdateMeterRects()
{
    m_rcCpuLabel = m_pCpuLabel->geometry();
    m_rcNetLabel = m_pNetLabel->geometry();
    // Both corners belong to the rectangle: a caption ending at x = 100 gives a meter from 102 to
    // 142, which is 41 pixels wide.
    m_rcCpu = QRect(QPoint(m_rcCpuLabel.right() + 2, m_rcCpuLabel.top()),
                    QPoint(m_rcCpuLabel.right() + 42, m_rcCpuLabel.bottom()));
    m_rcNet = QRect(QPoint(m_rcNetLabel.right() + 2, m_rcNetLabel.top()),
                    QPoint(m_rcNetLabel.right() + 42, m_rcNetLabel.bottom()));
}

void StatusWidget::resizeEvent(QResizeEvent*)
{
    UpdateMeterRects();
}

void StatusWidget::paintEvent(QPaintEvent* pEvent)
{
    // The extra painter lives in this block so that it has ended before the base class paints and
    // the next painter opens; a widget takes one active painter at a time.
    if (!QFile::exists(QString::fromLatin1(kBackground)))
    {
        // Without the frame picture the white texts need a dark ground.
        QPainter background(this);
        background.fillRect(rect(), QColor(40, 40, 40));
    }
    QFrame::paintEvent(pEvent);
    QPainter painter(this);
    // 41 / 10 gives segments 4 pixels wide. The network meter shares this width because
    // UpdateMeterRects makes both meters equally wide.
    const int nWidth = (m_rcCpu.right() - m_rcCpu.left() + 1) / kSegments;
    auto segment = [nWidth](const QRect& rcMeter, int i)
    {
        // With the meter starting at 102, segment 0 spans 102 to 105 and segment 9 spans 138 to
        // 141; 3 pixels stay free above and below.
        return QRect(QPoint(rcMeter.left() + i * nWidth, rcMeter.top() + 3),
                     QPoint(rcMeter.left() + i * nWidth + nWidth - 1, rcMeter.bottom() - 3));
    };
    auto drawRange = [&](int nFrom, int nTo)
    {
        for (int i = nFrom; i < nTo; ++i)
            painter.drawRect(segment(m_rcCpu, i));
    };
    // Lit segments red from the left, the rest green.
    painter.setPen(QColor(5, 6, 1));
    painter.setBrush(QColor(248, 8, 9));
    // At level 4 this draws segments 0 to 3, and the green pass below starts at 4.
    drawRange(0, m_nCpuLevel);
    for (int i = 0; i < m_nNetLevel; ++i)
        painter.drawRect(segment(m_rcNet, i));
    painter.setPen(QColor(20, 38, 6));
    painter.setBrush(QColor(134, 183, 66));
    drawRange(m_nCpuLevel, kSegments);
    for (int i = m_nNetLevel; i < kSegments; ++i)
        painter.drawRect(segment(m_rcNet, i));
}

void StatusWidget::ShowPopup()
{
    m_pMore->InitUser();
    // Shown before it is moved, since the width used for the position is settled only once the
    // popup has been laid out.
    m_pMore->show();
    const QRect rcGeometry = geometry();
    const QPoint point(rcGeometry.right() - m_pMore->width(), rcGeometry.bottom());
    // geometry() is in the parent's coordinates while a popup is placed on the screen, so the
    // parent does the mapping. The popup's right edge lines up with that of the frame.
    m_pMore->move(parentWidget() ? parentWidget()->mapToGlobal(point) : point);
}

void StatusWidget::enterEvent(QEvent*)
{
    if (m_pMore->isVisible())
        return;
    // Without a main window set, this check is skipped and hovering opens the popup.
    if (m_pMainWindow && m_pMainWindow->isMinimized())
        return;
    ShowPopup();
}

void StatusWidget::leaveEvent(QEvent*)
{
    if (m_pMore->isVisible())
        m_pMore->hide();
}

void StatusWidget::OnBtnDetailClick()
{
    if (m_pMore->isVisible())
        m_pMore->hide();
    else
        ShowPopup();
}
