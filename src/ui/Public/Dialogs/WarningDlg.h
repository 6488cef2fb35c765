// The one message dialog: an information box with only the close button, or
// a question box with Confirm and Cancel. Both run modally and return the
// dialog result (1 accepted). GUI thread only; workers use the facade.
#pragma once

#include "ui/Public/Dialogs/BaseDialog.h"

class QLabel;

namespace CorvaneUiForMac {

class Ui_CWarnDlgClass
{
public:
    QGridLayout* gridLayout;
    QLabel* m_pIconLabel;
    QLabel* m_pInfoLabel;

    void setupUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac

class CWarningDlg : public CBaseDialog
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 302;
    static constexpr int kMinHeight = 227;

    explicit CWarningDlg(QWidget* pParent = nullptr);
    void SetText(const QString& strText);
    void UpdateSize();

    static int ShowMessageInfo(const QString& strTitle, const QString& strText, QWidget* pParent);
    static int CheckMessageInfo(const QString& strTitle, const QString& strText, QWidget* pParent);

    // Sets the box up as ShowMessageInfo (false) or CheckMessageInfo (true)
    // does before running it.
    void Prepare(const QString& strTitle, const QString& strText, bool bQuestion);

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    CorvaneUiForMac::Ui_CWarnDlgClass m_form;
};
