/*
 * Four dialogs on the common base: a busy animation, a progress bar, a name prompt and a log
 * backup path prompt. The first two wait for work to end: a repeating timer checks a stored state
 * and closes the dialog, while the confirm keys are swallowed. The two prompts switch off the
 * base's own accept on confirm and check the input first, showing a tooltip at the field when it
 * is empty. Each builds its form inside the content widget supplied by the base, and results leave
 * through signals.
 */
#include "ui/Public/Dialogs/WaitDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QTimer>

#include "ui/Public/Common/UiUtility.h"
#include "ui/Public/Common/Validator.h"
#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/LineEdits.h"
#include "ui/Public/Controls/PathComboBox.h"
#include "ui/Public/Controls/ToolTip.h"

namespace {

// The confirm keys would press the hidden confirm button and report the
// work as finished; only the work's end closes these dialogs.
bool IsClosingKey(int nKey)
{
    return nKey == Qt::Key_Return || nKey == Qt::Key_Enter || nKey == Qt::Key_Select || nKey == Qt::Key_Escape;
}

} // namespace

// ---------------------------------------------------------------- busy

ChaseDialog::ChaseDialog(QWidget* pParent, const QString& strAnimation, const QString& strTitle, bool bCancellable)
    : CBaseDialog(pParent, bCancellable, false, bCancellable, false, true)
{
    SetTitle(strTitle);
    auto* pLayout = new QGridLayout(GetSetUpUiWidget());
    auto* pLabel = new QLabel(GetSetUpUiWidget());
    pLabel->setAlignment(Qt::AlignCenter);
    auto* pMovie = new QMovie(strAnimation, QByteArray(), this);
    pLabel->setMovie(pMovie);
    pMovie->start();
    pLayout->addWidget(pLabel, 0, 0);
    // Follows every rejection, so SignalCancel is also emitted when OnSlotRejectChase ends the
    // dialog, not just when the operator cancels.
    connect(this, &QDialog::rejected, this, &ChaseDialog::SignalCancel);
    setFixedSize(280, 190);
    // Changing window flags hides a visible widget, which does no harm here because the dialog has
    // not been shown yet.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &ChaseDialog::UpdateInfo);
    m_pTimer->start(kPollMs);
}

ChaseDialog::~ChaseDialog()
{
    m_pTimer->stop();
}

// Only records the request; UpdateInfo accepts the dialog at the next tick. The field holds a
// single value, so a later OnSlotRejectChase before that tick replaces this request.
void ChaseDialog::SetStopChase()
{
    m_nPending = 1;
}

void ChaseDialog::OnSlotRejectChase()
{
    m_nPending = 0;
}

void ChaseDialog::OnImmediatelyStopChase()
{
    m_nPending = 1;
    // Closes without waiting for a tick, so unlike the two methods above it acts on the widget
    // directly and belongs on the GUI thread.
    accept();
}

void ChaseDialog::UpdateInfo()
{
    // 0 asks for a reject and 1 for an accept. The reset to -1 below means nothing is pending, so
    // one request is not carried out again at every tick.
    if (m_nPending == 0)
        reject();
    else if (m_nPending == 1)
        accept();
    m_nPending = -1;
}

void ChaseDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // Returning without ignore() leaves the event accepted, so it is not passed on to a parent
    // widget either.
    if (IsClosingKey(pEvent->key()))
        return;
    CBaseDialog::keyPressEvent(pEvent);
}

// ---------------------------------------------------------------- progress

namespace CorvaneUiForMac {

void Ui_ProgressUi::setupUi(QWidget* pWidget)
{
    pProgressLabel = new QLabel(pWidget);
    pProgressLabel->setObjectName(QStringLiteral("pProgressLabel"));
    pProgressLabel->setGeometry(20, 25, 181, 16);
    pProgressBar = new QProgressBar(pWidget);
    pProgressBar->setObjectName(QStringLiteral("pProgressBar"));
    pProgressBar->setGeometry(10, 50, 331, 23);
    // No range is set, so the bar keeps Qt's default of 0 to 100. The completion checks compare
    // the percentage with that maximum.
    pProgressBar->setValue(0);
    pProgressBar->setTextVisible(false);
}

} // namespace CorvaneUiForMac

CProgress::CProgress(QWidget* pParent) : CBaseDialog(pParent, true, true, true, false, true)
{
    m_form.setupUi(GetSetUpUiWidget());
    SetTitle(tr("Progress"));
    SetShowOKBtn(false);
    setFixedSize(374, 184);
    // Lets a ProgressInfo travel through a queued connection, as needed when the work reports from
    // another thread.
    qRegisterMetaType<ProgressInfo>("ProgressInfo");
    // Completion goes through accept(), so reaching 100 percent does not emit SignalCancel.
    connect(this, &QDialog::rejected, this, &CProgress::SignalCancel);
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CProgress::OnUpdateBar);
    m_pTimer->start(kPollMs);
}

void CProgress::SetProgressText(const QString& strText)
{
    m_form.pProgressLabel->setText(strText);
}

// Returns whole percents rounded down, or -1 for a total of zero. 199 of 200 is 99.5 and gives 99,
// so 100 appears only when everything is done; 120 of 100 is capped at 100. Working in double
// avoids the overflow that nDone * 100 could cause in int.
int CProgress::PercentOf(int nDone, int nTotal)
{
    if (nTotal == 0)
        return -1;
    const int nPercent = int(double(nDone) / double(nTotal) * 100.0);
    return qMin(nPercent, 100);
}

void CProgress::OnProgressChanged(ProgressInfo info)
{
    OnProgressChanged(info.nDone, info.nTotal);
}

void CProgress::OnProgressChanged(int nDone, int nTotal)
{
    // A zero total has no percentage, so the report is ignored and the bar keeps its last value.
    if (nTotal == 0)
        return;
    m_nPercentage = PercentOf(nDone, nTotal);
    m_form.pProgressBar->setValue(m_nPercentage);
    if (m_nPercentage == m_form.pProgressBar->maximum())
        accept();
}

// Repeats the completion check from the stored percentage at each tick. If the work finishes
// before exec() starts, the accept() made then is lost, and this is what still closes the dialog.
void CProgress::OnUpdateBar()
{
    if (m_nPercentage >= 100)
        m_nPercentage = 100;
    m_form.pProgressBar->setValue(m_nPercentage);
    if (m_nPercentage == m_form.pProgressBar->maximum())
        accept();
}

void CProgress::keyPressEvent(QKeyEvent* pEvent)
{
    if (IsClosingKey(pEvent->key()))
        return;
    CBaseDialog::keyPressEvent(pEvent);
}

void CProgress::resizeEvent(QResizeEvent* pEvent)
{
    // A mask does not follow the widget's size, so it is rebuilt on every resize; an old one would
    // cut off the newly gained area.
    setMask(qCorvane::RoundedRect(QRect(QPoint(0, 0), size()), 2));
    CBaseDialog::resizeEvent(pEvent);
}

// ---------------------------------------------------------------- name

namespace CorvaneUiForMac {

void Ui_CInputInfoClass::setupUi(QWidget* pWidget)
{
    layoutWidget = new QWidget(pWidget);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(30, 20, 251, 22);
    auto* pLayout = new QHBoxLayout(layoutWidget);
    pLayout->setContentsMargins(0, 0, 0, 0);
    labelName = new QLabel(layoutWidget);
    labelName->setObjectName(QStringLiteral("labelName"));
    labelName->setFixedWidth(90);
    pLayout->addWidget(labelName);
    m_pEditName = new CValidateLineEdit(layoutWidget);
    m_pEditName->setObjectName(QStringLiteral("m_pEditName"));
    pLayout->addWidget(m_pEditName);
    labelName->setBuddy(m_pEditName);
    labelName->setText(QCoreApplication::translate("CorvaneUiForMac::CInputInfoClass", "Name:"));
}

} // namespace CorvaneUiForMac

CInputInfoDlg::CInputInfoDlg(QWidget* pParent) : CBaseDialog(pParent, true, true, true, false, true)
{
    m_form.setupUi(GetSetUpUiWidget());
    m_form.m_pEditName->setValidator(new CRegExpValidator(kMaxNameBytes, this));
    setFixedSize(324, 160);
    m_form.m_pEditName->setFocus();
    // Keeps a confirm click from closing the dialog, so an empty name can be corrected.
    // ClickedOKBtn does not close it after a valid name either; that is left to whoever handles
    // ClickedOKSig.
    SetOKBtnBehavior(false);
    connect(this, &CBaseDialog::ClickedOKBtnSig, this, &CInputInfoDlg::ClickedOKBtn);
}

QString CInputInfoDlg::GetName() const
{
    // Trimming turns " cam 1 " into "cam 1" and a name of blanks into an empty one, which
    // ClickedOKBtn refuses.
    return m_form.m_pEditName->text().trimmed();
}

void CInputInfoDlg::SetName(QString strName)
{
    m_form.m_pEditName->setText(strName);
}

void CInputInfoDlg::ClickedOKBtn()
{
    const QString strName = GetName();
    // The field's top left corner in screen coordinates. It places the tooltip here and goes out
    // with the signal, so a receiver can show its own message at the same spot.
    const QPoint pos = m_form.m_pEditName->mapToGlobal(QPoint(0, 0));
    if (!strName.isEmpty())
        emit ClickedOKSig(strName, pos);
    else
        CToolTip::showText(pos, tr("Name cannot be empty."), this);
}

void CInputInfoDlg::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // Handles the key directly and returns before the base sees it. The base would press the
        // confirm button, whose signal also leads to ClickedOKBtn, and the name would be submitted
        // twice.
        ClickedOKBtn();
        return;
    default:
        CBaseDialog::keyPressEvent(pEvent);
    }
}

// ---------------------------------------------------------------- log backup

namespace CorvaneUiForMac {

void Ui_UiLogBackup::setupUi(QWidget* pWidget)
{
    gridLayout = new QGridLayout(pWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    const QMargins m = gridLayout->contentsMargins();
    // Keeps the style's side margins and changes only the top and bottom ones.
    gridLayout->setContentsMargins(m.left(), 20, m.right(), 20);
    label_2 = new QLabel(pWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setSizePolicy(QSizePolicy::Fixed, label_2->sizePolicy().verticalPolicy());
    label_2->setFixedHeight(22);
    gridLayout->addWidget(label_2, 0, 0, 1, 2);
    pBackcBox = new CPathComboBox(pWidget);
    pBackcBox->setObjectName(QStringLiteral("pBackcBox"));
    gridLayout->addWidget(pBackcBox, 1, 0, 1, 2);
    label_2->setText(QCoreApplication::translate("CorvaneUiForMac::UiLogBackup", "File Path:"));
}

} // namespace CorvaneUiForMac

CLogBackup::CLogBackup(QWidget* pParent) : CBaseDialog(pParent, true, true, true, false, true)
{
    m_form.setupUi(GetSetUpUiWidget());
    SetTitle(tr("Backup Log"));
    SetConfirmBtnText(tr("Backup"));
    setFixedSize(300, 180);
    SetShowCloseBtn(true);
    // The base must not accept by itself, because OnAccepted closes the dialog only once a path is
    // present.
    SetOKBtnBehavior(false);
    m_form.pBackcBox->SetPathTitle(tr("Select Log Backup File"));
    // AnyFile also allows a name that does not exist yet, which a new backup file needs.
    m_form.pBackcBox->SetFileMode(QFileDialog::AnyFile);
    m_form.pBackcBox->SetFilter(QStringLiteral("XML(*.xml)"));
    connect(this, &CBaseDialog::ClickedOKBtnSig, this, &CLogBackup::OnAccepted);
}

void CLogBackup::OnAccepted()
{
    const QString strPath = m_form.pBackcBox->currentText();
    if (!strPath.isEmpty())
    {
        // Directly connected receivers run before accept(), so they get the path while the dialog
        // is still open.
        emit SignalAccepted(strPath);
        accept();
        return;
    }
    // With no path the dialog stays open and the hint appears at the path box.
    CToolTip::showText(m_form.pBackcBox->mapToGlobal(QPoint(0, 0)), tr("File path cannot be empty."), this);
}
