/*
 * Builds a frameless dialog with a self-painted title row, a content frame and a button row, and a
 * frame widget that shows itself inside such a dialog. setupUi creates the rows; the CBaseDialog
 * constructor then sets visibility, texts and connections. Clicks on confirm, cancel and close
 * reach slots that, by a flag each, either end the dialog or emit a signal for the receiver to act
 * on. CMutiroleDialog gets its host dialog from PrepareHost at the first showing and reuses it for
 * later ones.
 */
#include "ui/Public/Dialogs/BaseDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

#include "ui/Public/Common/UiUtility.h"
#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/UiResources.h"

// ---------------------------------------------------------------- title

CTitleWidget::CTitleWidget(QWidget* pParent) : QWidget(pParent) {}

void CTitleWidget::SetTitle(const QString& strTitle)
{
    if (strTitle == m_strTitle)
        return;
    m_strTitle = strTitle;
    update();
}

// Keeps only the low byte of the flags, so AlignBaseline (0x100) is dropped. AlignLeft with
// AlignVCenter is stored as 0x81.
void CTitleWidget::SetAlignment(Qt::Alignment alignment)
{
    const quint16 uLow = quint16(alignment) & 0xFF;
    if (uLow == m_uAlignment)
        return;
    m_uAlignment = uLow;
    update();
}

// The values are stored in 16 bits and must lie within -32768 to 32767. LayoutTitle reads them at
// the next paint.
void CTitleWidget::SetTextMargins(int nLeft, int nTop, int nRight, int nBottom)
{
    m_nLeft = qint16(nLeft);
    m_nTop = qint16(nTop);
    m_nRight = qint16(nRight);
    m_nBottom = qint16(nBottom);
}

void CTitleWidget::SetTextMargins(const QMargins& margins)
{
    SetTextMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
}

void CTitleWidget::GetTextMargins(int* pLeft, int* pTop, int* pRight, int* pBottom) const
{
    if (pLeft)
        *pLeft = m_nLeft;
    if (pTop)
        *pTop = m_nTop;
    if (pRight)
        *pRight = m_nRight;
    if (pBottom)
        *pBottom = m_nBottom;
}

QMargins CTitleWidget::TextMargins() const
{
    return QMargins(m_nLeft, m_nTop, m_nRight, m_nBottom);
}

// Tiles the pixmap over the leftmost 34 pixels at full height. LayoutTitle does not take this
// strip into account.
void CTitleWidget::PaintTitle(QPainter* pPainter)
{
    if (m_titlePixmap.isNull())
        return;
    pPainter->drawTiledPixmap(QRect(0, 0, 34, height()), m_titlePixmap, QPoint(0, 0));
}

// Works out text, flags and rectangle without painting. A title that fits keeps the whole
// rectangle; a left-aligned or centred one that does not is elided within the rectangle reduced by
// the margins. With neither alignment set, the full title is returned unshortened. An empty title
// gives empty text, for which PaintText draws nothing.
CTitleWidget::CTitleLayout CTitleWidget::LayoutTitle(const QRect& rcIn) const
{
    CTitleLayout layout{QString(), int(m_uAlignment), rcIn};
    if (m_strTitle.isEmpty())
        return layout;
    const QFontMetrics fm(font());
    const int nWidth = fm.horizontalAdvance(m_strTitle);
    // With a width of 200 and side margins of 0 and 22, a title of up to 178 pixels fits.
    const bool bFits = rcIn.width() - m_nLeft - m_nRight >= nWidth;
    const QRect rcShrunk = rcIn.adjusted(m_nLeft, m_nTop, -m_nRight, -m_nBottom);
    layout.strText = m_strTitle;
    if (m_uAlignment & Qt::AlignLeft)
    {
        if (!bFits)
        {
            layout.rect = rcShrunk;
            layout.strText = fm.elidedText(m_strTitle, Qt::ElideRight, rcShrunk.width());
        }
    }
    else if (m_uAlignment & Qt::AlignHCenter)
    {
        if (bFits)
        {
            const int nHalf = rcIn.width() / 2;
            // A centred title spreads equally from the middle, so it can fit by its total width
            // and still run into the right margin. With a width of 200, a right margin of 22 and a
            // title of 160, the half title of 80 exceeds the 78 pixels available right of the
            // middle.
            if (nHalf - m_nRight < nWidth / 2)
            {
                // Tried from long to short: the title with one dot, then the title cut by one more
                // character each time with two dots, down to the dots alone. The first whose half
                // width is below the limit is taken; with a limit of 78 that means at most 155
                // pixels. If none qualifies, the full title stays.
                QStringList candidates;
                candidates << m_strTitle + QLatin1Char('.');
                for (int n = 1; n <= m_strTitle.size(); ++n)
                    candidates << m_strTitle.left(m_strTitle.size() - n) + QStringLiteral("..");
                for (const QString& strCandidate : candidates)
                {
                    if (fm.horizontalAdvance(strCandidate) / 2 < nHalf - m_nRight)
                    {
                        layout.strText = strCandidate;
                        break;
                    }
                }
            }
        }
        else
        {
            layout.rect = rcShrunk;
            layout.strText = fm.elidedText(m_strTitle, Qt::ElideRight, rcShrunk.width());
            layout.nFlags |= Qt::AlignLeft;
        }
    }
    return layout;
}

void CTitleWidget::PaintText(QPainter* pPainter, const QRect& rect)
{
    const CTitleLayout layout = LayoutTitle(rect);
    if (layout.strText.isEmpty())
        return;
    pPainter->save();
    pPainter->setPen(m_textColor);
    pPainter->drawText(layout.rect, layout.nFlags, layout.strText);
    pPainter->restore();
}

// The colour goes first, so that the pixmap lies over it. An invalid colour or a null pixmap skips
// its own layer only. With empty margins the whole pixmap is stretched over the widget.
void CTitleWidget::PaintBackground(QPainter* pPainter)
{
    if (m_bgColor.isValid())
        pPainter->fillRect(rect(), QBrush(m_bgColor));
    if (!m_bgPixmap.isNull() && pPainter->paintEngine())
        qDrawBorderPixmap(pPainter, rect(), QMargins(), m_bgPixmap, m_bgPixmap.rect(), QMargins(),
                          QTileRules(Qt::StretchTile));
}

// The order matters, as each layer covers the one before it and the text must end up on top.
void CTitleWidget::paintEvent(QPaintEvent* pEvent)
{
    QWidget::paintEvent(pEvent);
    QPainter painter(this);
    PaintBackground(&painter);
    PaintTitle(&painter);
    PaintText(&painter, contentsRect());
}

// ---------------------------------------------------------------- form

namespace CorvaneUiForMac {

// Lays out one column: title in row 0, content frame in row 1, button frame in row 2. The widgets
// get Qt parents below the dialog and are deleted with it. retranslateUi comes last because it
// needs the buttons to exist.
void Ui_CBaseDialogClass::setupUi(QDialog* pDialog)
{
    if (pDialog->objectName().isEmpty())
        pDialog->setObjectName(QStringLiteral("CorvaneUiForMac__CBaseDialogClass"));
    pDialog->resize(436, 327);
    pDialog->setMinimumHeight(150);

    m_pgridBaseDialog = new QGridLayout(pDialog);
    m_pgridBaseDialog->setObjectName(QStringLiteral("m_pgridBaseDialog"));
    m_pgridBaseDialog->setVerticalSpacing(0);
    m_pgridBaseDialog->setContentsMargins(4, 3, 4, 4);

    m_pTitleWidget = new CTitleWidget(pDialog);
    m_pTitleWidget->setObjectName(QStringLiteral("m_pTitleWidget"));
    m_pTitleWidget->setMinimumHeight(30);
    gridLayout = new QGridLayout(m_pTitleWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // The expanding spacer comes before the buttons and so pushes them to the right end of the
    // title row.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // The buttons stand from left to right in the order of these calls. NoFocus keeps a click on
    // them from taking the keyboard focus away from the content.
    auto titleButton = [&](QPushButton* pButton, const char* pszName, QSize minimum, QSize maximum) {
        pButton->setObjectName(QString::fromLatin1(pszName));
        pButton->setMinimumSize(minimum);
        pButton->setMaximumSize(maximum);
        pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->setIconSize(QSize(20, 20));
        horizontalLayout->addWidget(pButton);
    };
    m_pCifBtn = new CPushButton(m_pTitleWidget);
    titleButton(m_pCifBtn, "m_pCifBtn", QSize(30, 20), QSize(34, 20));
    m_p4CifBtn = new CPushButton(m_pTitleWidget);
    titleButton(m_p4CifBtn, "m_p4CifBtn", QSize(20, 20), QSize(34, 20));
    m_pMaxBtn = new QPushButton(m_pTitleWidget);
    titleButton(m_pMaxBtn, "m_pMaxBtn", QSize(20, 20), QSize(20, 20));
    m_pMaxBtn->setIcon(QIcon(QStringLiteral(":/images/title/full-screen.png")));
    m_pCloseBtn = new CPushButton(m_pTitleWidget);
    titleButton(m_pCloseBtn, "m_pCloseBtn", QSize(20, 20), QSize(20, 20));
    gridLayout->addLayout(horizontalLayout, 0, 0);
    m_pgridBaseDialog->addWidget(m_pTitleWidget, 0, 0);

    m_pContentFrame = new QFrame(pDialog);
    m_pContentFrame->setObjectName(QStringLiteral("m_pContentFrame"));
    m_pContentFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pContentFrame->setMinimumWidth(100);
    m_pContentFrame->setFocusPolicy(Qt::NoFocus);
    m_pContentFrame->setFrameShape(QFrame::NoFrame);
    m_pContentFrame->setFrameShadow(QFrame::Plain);
    m_pgridBaseDialog->addWidget(m_pContentFrame, 1, 0);

    m_pBottomFrame = new QFrame(pDialog);
    m_pBottomFrame->setObjectName(QStringLiteral("m_pBottomFrame"));
    m_pBottomFrame->setMaximumHeight(52);
    m_pBottomFrame->setFrameShape(QFrame::StyledPanel);
    m_pBottomFrame->setFrameShadow(QFrame::Raised);
    gridLayout_2 = new QGridLayout(m_pBottomFrame);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    m_pLeftBtn = new CPushButton(m_pBottomFrame);
    m_pLeftBtn->setObjectName(QStringLiteral("m_pLeftBtn"));
    m_pLeftBtn->setMinimumSize(101, 24);
    gridLayout_2->addWidget(m_pLeftBtn, 0, 0);
    gridLayout_2->addItem(new QSpacerItem(10, 25, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    m_pConfirmBtn = new CPushButton(m_pBottomFrame);
    m_pConfirmBtn->setObjectName(QStringLiteral("m_pConfirmBtn"));
    m_pConfirmBtn->setMinimumSize(80, 24);
    gridLayout_2->addWidget(m_pConfirmBtn, 0, 2);
    m_pCancelBtn = new CPushButton(m_pBottomFrame);
    m_pCancelBtn->setObjectName(QStringLiteral("m_pCancelBtn"));
    m_pCancelBtn->setMinimumSize(80, 24);
    gridLayout_2->addWidget(m_pCancelBtn, 0, 3);
    m_pgridBaseDialog->addWidget(m_pBottomFrame, 2, 0);

    retranslateUi(pDialog);
}

// The constructor replaces the confirm and cancel texts afterwards unless bKeepFormTexts is set,
// so calling this again brings the form's own texts back.
void Ui_CBaseDialogClass::retranslateUi(QDialog* pDialog)
{
    const char* pszContext = "CorvaneUiForMac::CBaseDialogClass";
    pDialog->setWindowTitle(QCoreApplication::translate(pszContext, "Dialog"));
    m_pLeftBtn->setText(QCoreApplication::translate(pszContext, "Online Devices"));
    m_pConfirmBtn->setText(QCoreApplication::translate(pszContext, "Confirm"));
    m_pCancelBtn->setText(QCoreApplication::translate(pszContext, "Cancel"));
}

} // namespace CorvaneUiForMac

// ---------------------------------------------------------------- dialog

CBaseDialog::CBaseDialog(QWidget* pParent, bool bBottomVisible, bool bConfirmVisible, bool bCancelVisible,
                         bool bLeftVisible, bool bKeepFormTexts)
    : QDialog(pParent, Qt::Dialog | Qt::FramelessWindowHint)
{
    qCorvane::InitUiResources();
    ui.setupUi(this);
    ui.m_pCloseBtn->hide();
    // These three settings show only while the bottom frame is visible, since hiding the frame
    // hides its buttons whatever their own state.
    ui.m_pConfirmBtn->setVisible(bConfirmVisible);
    ui.m_pCancelBtn->setVisible(bCancelVisible);
    ui.m_pLeftBtn->setVisible(bLeftVisible);
    SetBottomVisible(bBottomVisible);
    if (!bKeepFormTexts)
    {
        ui.m_pConfirmBtn->setText(tr("Yes"));
        ui.m_pCancelBtn->setText(tr("No"));
    }
    connect(ui.m_pLeftBtn, &QPushButton::clicked, this, &CBaseDialog::SignalLeftBtnClicked);
    connect(ui.m_pConfirmBtn, &QPushButton::clicked, this, &CBaseDialog::OnConfirmBtnClicked);
    connect(ui.m_pCloseBtn, &QPushButton::clicked, this, &CBaseDialog::OnCloseBtnClicked);
    connect(ui.m_pCancelBtn, &QPushButton::clicked, this, &CBaseDialog::OnCancleBtnClicked);
    connect(ui.m_pMaxBtn, &QPushButton::clicked, this, &CBaseDialog::OnMaxBtnClicked);
    ui.m_pCifBtn->hide();
    ui.m_p4CifBtn->hide();
    ui.m_pMaxBtn->hide();
    ui.m_pMaxBtn->setIcon(QIcon(QStringLiteral(":/images/title/full-screen.png")));
    // The right margin of 22 pixels keeps a long title away from the end of the row where the
    // title buttons sit.
    ui.m_pTitleWidget->SetTextMargins(0, 0, 22, 0);
}

CBaseDialog::~CBaseDialog() = default;

void CBaseDialog::SetTitle(const QString& strTitle)
{
    ui.m_pTitleWidget->SetTitle(strTitle);
}

QString CBaseDialog::GetTitle() const
{
    return ui.m_pTitleWidget->GetTitle();
}

QWidget* CBaseDialog::GetSetUpUiWidget()
{
    return ui.m_pContentFrame;
}

// The content frame becomes the widget's Qt parent and deletes it unless it is taken out before.
// The layout is made at the first widget; a further one is added to it and does not replace the
// earlier. Null returns false and changes nothing.
bool CBaseDialog::SetContentWnd(QWidget* pWidget)
{
    if (!pWidget)
        return false;
    if (!m_pContentLayout)
    {
        m_pContentLayout = new QGridLayout(ui.m_pContentFrame);
        m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    }
    m_pContentLayout->addWidget(pWidget);
    return true;
}

void CBaseDialog::SetShowCloseBtn(bool bShow)
{
    ui.m_pCloseBtn->setVisible(bShow);
}

void CBaseDialog::SetMaxBtnVisible(bool bShow)
{
    ui.m_pMaxBtn->setVisible(bShow);
}

void CBaseDialog::SetBottomVisible(bool bVisible)
{
    // The new name must be set before the style is applied again below, or the rules would be
    // matched against the old one.
    ui.m_pBottomFrame->setVisible(bVisible);
    setObjectName(bVisible ? QStringLiteral("CBaseDialogClass2") : QStringLiteral("CBaseDialogClass1"));
    // The style sheet picks the frame picture by object name.
    style()->unpolish(this);
    style()->polish(this);
}

void CBaseDialog::SetShowOKBtn(bool bShow)
{
    ui.m_pConfirmBtn->setVisible(bShow);
}

void CBaseDialog::SetShowCancelBtn(bool bShow)
{
    ui.m_pCancelBtn->setVisible(bShow);
}

void CBaseDialog::SetShowLeftBtn(bool bShow)
{
    ui.m_pLeftBtn->setVisible(bShow);
}

void CBaseDialog::SetConfirmBtnText(const QString& strText)
{
    ui.m_pConfirmBtn->setText(strText);
}

void CBaseDialog::SetCancelBtnText(const QString& strText)
{
    ui.m_pCancelBtn->setText(strText);
}

void CBaseDialog::SetLeftBtnText(const QString& strText)
{
    ui.m_pLeftBtn->setText(strText);
}

CPushButton* CBaseDialog::GetConfirmBtn() const
{
    return ui.m_pConfirmBtn;
}

// Removes every connection of the signal first, including those to other receivers; for the
// clicked signal of one of the dialog's own buttons that cuts off the handler connected in the
// constructor. When the new connect fails, the result is false and the old connections stay
// removed.
bool CBaseDialog::ReConnect(const QObject* pSender, const char* pszSignal, const QObject* pReceiver,
                            const char* pszMethod, Qt::ConnectionType type)
{
    QObject::disconnect(pSender, pszSignal, nullptr, nullptr);
    return bool(QObject::connect(pSender, pszSignal, pReceiver, pszMethod, type));
}

// Disabling also stops the Enter key, because keyPressEvent uses click(), which does nothing on a
// disabled button.
void CBaseDialog::SetOkBtnEnable(bool bEnable)
{
    ui.m_pConfirmBtn->setEnabled(bEnable);
}

// accept() ends exec() with Accepted. In the other case the dialog stays open until a receiver of
// the signal closes it.
void CBaseDialog::OnConfirmBtnClicked()
{
    if (m_bConfirmAccepts)
        accept();
    else
        emit ClickedOKBtnSig();
}

void CBaseDialog::OnCancleBtnClicked()
{
    if (m_bCancelRejects)
        reject();
    else
        emit ClickedCancleBtnSig();
}

void CBaseDialog::OnCloseBtnClicked()
{
    if (m_bCloseCloses)
        close();
    else
        emit ClickedCloseBtnSig();
}

// Changes the state and the icon only; the dialog's size is left to the receiver of the signal.
// From false, a click shows back.png and emits true.
void CBaseDialog::OnMaxBtnClicked()
{
    m_bMaximised = !m_bMaximised;
    ui.m_pMaxBtn->setIcon(QIcon(m_bMaximised ? QStringLiteral(":/images/title/back.png")
                                             : QStringLiteral(":/images/title/full-screen.png")));
    emit SignalMaxBtnClicked(m_bMaximised);
}

// Escape is swallowed here, where QDialog would reject. Enter takes the same path as a mouse click
// on the confirm button, and click() works on a hidden button too.
void CBaseDialog::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key())
    {
    case Qt::Key_Escape:
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        ui.m_pConfirmBtn->click();
        return;
    default:
        QDialog::keyPressEvent(pEvent);
    }
}

void CBaseDialog::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->pos().y() <= kDragZoneBottom)
        m_nDragging = 1;
    // Kept relative to the dialog, as the offset that mouseMoveEvent subtracts.
    m_pressPos = pEvent->pos();
    pEvent->accept();
}

void CBaseDialog::mouseMoveEvent(QMouseEvent* pEvent)
{
    // Keeps the grabbed point under the cursor: after a press at (50, 10), an available point of
    // (400, 300) moves the dialog's corner to (350, 290).
    if (m_nDragging)
        move(qCorvane::GetAvailablePoint(pEvent->globalPos()) - m_pressPos);
    pEvent->accept();
}

void CBaseDialog::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_nDragging = 0;
    pEvent->accept();
}

void CBaseDialog::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
}

// ---------------------------------------------------------------- multi-role

CMutiroleDialog::CMutiroleDialog(QWidget* pParent) : QFrame(pParent), m_pParent(pParent)
{
    // The style sheet set in PrepareHost selects this name; with another one the transparent
    // background would not apply.
    setObjectName(QStringLiteral("CMutiroleDialog"));
}

CMutiroleDialog::~CMutiroleDialog()
{
    if (m_pHost)
    {
        // This widget sits inside the host as a Qt child, so deleting the host would delete it a
        // second time. Detaching it first prevents that.
        setParent(nullptr);
        delete m_pHost;
    }
}

// Makes the host once, with confirm and cancel shown, the left button hidden and the form's texts
// kept, then fits it to the current call. The size is the host's outer size, so the title and
// button rows take their share of it.
void CMutiroleDialog::PrepareHost(QWidget* pParent, const QString& strTitle, const QSize& size)
{
    if (!m_pHost)
        m_pHost = new CBaseDialog(nullptr, true, true, true, false, true);
    connect(m_pHost, &CBaseDialog::ClickedCloseBtnSig, this, &CMutiroleDialog::DialogCloseSlot);
    m_pHost->SetCloseBtnBehavior(false);
    m_pHost->resize(size);
    // setParent replaces the window flags. Without passing them again the host would become a
    // plain child inside pParent instead of a window of its own.
    m_pHost->setParent(pParent, Qt::Dialog | Qt::FramelessWindowHint);
    m_pHost->SetContentWnd(this);
    setStyleSheet(QStringLiteral("QFrame#CMutiroleDialog{background-color: transparent;}"));
    m_pHost->SetTitle(strTitle);
}

// Blocks until the host ends and returns its result code. A null pParent is allowed here, unlike
// in ShowDialog and ShowWnd, and gives a host without a parent.
int CMutiroleDialog::ExecDialog(QWidget* pParent, QString strTitle)
{
    PrepareHost(pParent, strTitle, size());
    return m_pHost->exec();
}

void CMutiroleDialog::ShowDialog(QWidget* pParent, QString& strTitle)
{
    if (!pParent)
        return;
    PrepareHost(pParent, strTitle, size());
    m_pHost->exec();
}

// Returns at once instead of running a modal loop. With the bottom row hidden there is no confirm
// or cancel button, so the close button, hidden by the host's constructor, is shown.
void CMutiroleDialog::ShowWnd(QWidget* pParent, QString& strTitle, int nWidth, int nHeight)
{
    if (!pParent)
        return;
    PrepareHost(pParent, strTitle, QSize(nWidth, nHeight));
    m_pHost->SetShowCloseBtn(true);
    m_pHost->SetBottomVisible(false);
    m_pHost->show();
}

void CMutiroleDialog::MoveWnd(int nX, int nY)
{
    if (m_pHost)
        m_pHost->move(nX, nY);
    else
        move(nX, nY);
}

// Gives the widget's own width until a host exists, then the host's outer width.
int CMutiroleDialog::GetWidth() const
{
    return m_pHost ? m_pHost->width() : width();
}

int CMutiroleDialog::GetHeight() const
{
    return m_pHost ? m_pHost->height() : height();
}

// Closing a visible QDialog rejects it, so a running ExecDialog returns Rejected.
void CMutiroleDialog::DialogCloseSlot()
{
    if (m_pHost)
        m_pHost->close();
}

// Without a host, keys are dropped. Escape ends here and does not reach the host. Enter accepts
// the host first; the base call then leaves the event unaccepted, so Qt passes it on through the
// parent widgets up to the host.
void CMutiroleDialog::keyPressEvent(QKeyEvent* pEvent)
{
    if (!m_pHost)
        return;
    switch (pEvent->key())
    {
    case Qt::Key_Escape:
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        m_pHost->accept();
        QFrame::keyPressEvent(pEvent);
        return;
    default:
        QFrame::keyPressEvent(pEvent);
    }
}
