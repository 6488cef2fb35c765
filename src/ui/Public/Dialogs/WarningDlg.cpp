/*
 * Builds one message box out of an icon and a text label and runs it modally, either as
 * information or as a question. The static entry points create the dialog on the stack, let
 * Prepare set title, text and buttons, and return what exec yields. Showing the box triggers the
 * size calculation, so the text has to be set first or UpdateSize called again afterwards.
 */
#include "ui/Public/Dialogs/WarningDlg.h"

#include <QGridLayout>
#include <QLabel>

namespace CorvaneUiForMac {

void Ui_CWarnDlgClass::setupUi(QWidget* pWidget)
{
    pWidget->resize(298, 151);
    gridLayout = new QGridLayout(pWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    const QMargins m = gridLayout->contentsMargins();
    gridLayout->setContentsMargins(52, m.top(), 52, m.bottom());
    m_pIconLabel = new QLabel(pWidget);
    m_pIconLabel->setObjectName(QStringLiteral("m_pIconLabel"));
    m_pIconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    gridLayout->addWidget(m_pIconLabel, 0, 0);
    m_pInfoLabel = new QLabel(pWidget);
    m_pInfoLabel->setObjectName(QStringLiteral("m_pInfoLabel"));
    gridLayout->addWidget(m_pInfoLabel, 0, 1);
}

} // namespace CorvaneUiForMac

CWarningDlg::CWarningDlg(QWidget* pParent) : CBaseDialog(pParent, true, true, true, false, true)
{
    m_form.setupUi(GetSetUpUiWidget());
    m_form.m_pIconLabel->setPixmap(QPixmap(QStringLiteral(":/images/Dialog/Info.png")));
}

void CWarningDlg::SetText(const QString& strText)
{
    m_form.m_pInfoLabel->setText(strText);
}

void CWarningDlg::Prepare(const QString& strTitle, const QString& strText, bool bQuestion)
{
    SetTitle(strTitle);
    SetText(strText);
    SetShowCloseBtn(true);
    SetBottomVisible(bQuestion);
}

int CWarningDlg::ShowMessageInfo(const QString& strTitle, const QString& strText, QWidget* pParent)
{
    CWarningDlg dlg(pParent);
    dlg.Prepare(strTitle, strText, false);
    return dlg.exec();
}

int CWarningDlg::CheckMessageInfo(const QString& strTitle, const QString& strText, QWidget* pParent)
{
    CWarningDlg dlg(pParent);
    dlg.Prepare(strTitle, strText, true);
    return dlg.exec();
}

void CWarningDlg::UpdateSize()
{
    // Called before the box is shown this does nothing; showEvent repeats the call once Qt already
    // reports the widget visible.
    if (!isVisible())
        return;
    const QMargins margins = ui.m_pgridBaseDialog->contentsMargins();
    m_form.m_pInfoLabel->setWordWrap(false);
    m_form.gridLayout->activate();
    const QSize minimum = m_form.gridLayout->totalMinimumSize();
    // The layout minimum already holds the 52 pixel side margins; 50 more are spare room. With
    // zero base margins and a minimum of 200, nWidth is 250 and the final width is kMinWidth, 302.
    const int nWidth = margins.left() + minimum.width() + margins.right() + 50;
    const int nContent = m_form.gridLayout->hasHeightForWidth() ? m_form.gridLayout->totalHeightForWidth(nWidth)
                                                                 : minimum.height();
    const int nHeight = margins.top() + margins.bottom() + nContent;
    setFixedSize(qMax(nWidth, kMinWidth), qMax(nHeight, kMinHeight));
}

void CWarningDlg::showEvent(QShowEvent* pEvent)
{
    UpdateSize();
    CBaseDialog::showEvent(pEvent);
}
