// Busy, progress and name dialogs on the dialog base. A worker reports to the
// busy and progress dialogs through queued signals; their end, never a key,
// closes them. GUI thread only.
#pragma once

#include <QMetaType>

#include "ui/Public/Dialogs/BaseDialog.h"

class CPathComboBox;
class CValidateLineEdit;
class QLabel;
class QMovie;
class QProgressBar;
class QTimer;

// The busy dialog: an animation under a title while a worker runs.
class ChaseDialog : public CBaseDialog
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 500;

    ChaseDialog(QWidget* pParent, const QString& strAnimation, const QString& strTitle, bool bCancellable);
    ~ChaseDialog() override;

signals:
    void SignalCancel();

public slots:
    void SetStopChase();
    void OnSlotRejectChase();
    void OnImmediatelyStopChase();
    void UpdateInfo();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    QTimer* m_pTimer;
    int m_nPending = -1;
};

struct ProgressInfo
{
    int nDone = 0;
    int nTotal = 0;
};
Q_DECLARE_METATYPE(ProgressInfo)

namespace CorvaneUiForMac {

class Ui_ProgressUi
{
public:
    QLabel* pProgressLabel;
    QProgressBar* pProgressBar;

    void setupUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac

class CProgress : public CBaseDialog
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 100;

    explicit CProgress(QWidget* pParent = nullptr);
    void SetProgressText(const QString& strText);
    int Percentage() const { return m_nPercentage; }
    QProgressBar* ProgressBar() const { return m_form.pProgressBar; }
    // Whole percent of done over total, truncated; -1 when total is 0.
    static int PercentOf(int nDone, int nTotal);

signals:
    void SignalCancel();

public slots:
    void OnProgressChanged(ProgressInfo info);
    void OnProgressChanged(int nDone, int nTotal);

protected slots:
    void OnUpdateBar();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    CorvaneUiForMac::Ui_ProgressUi m_form;
    QTimer* m_pTimer;
    int m_nPercentage = 0;
};

namespace CorvaneUiForMac {

class Ui_CInputInfoClass
{
public:
    QWidget* layoutWidget;
    QLabel* labelName;
    CValidateLineEdit* m_pEditName;

    void setupUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac

// The name dialog: reports the typed name; the owner checks it and accepts.
class CInputInfoDlg : public CBaseDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxNameBytes = 64;

    explicit CInputInfoDlg(QWidget* pParent = nullptr);
    QString GetName() const;
    virtual void SetName(QString strName);
    CValidateLineEdit* NameEdit() const { return m_form.m_pEditName; }

signals:
    void ClickedOKSig(QString strName, QPoint pos);

public slots:
    void ClickedOKBtn();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    CorvaneUiForMac::Ui_CInputInfoClass m_form;
};

namespace CorvaneUiForMac {

class Ui_UiLogBackup
{
public:
    QGridLayout* gridLayout;
    QLabel* label_2;
    CPathComboBox* pBackcBox;

    void setupUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac

// The file chooser for the XML file local logs are backed up into.
class CLogBackup : public CBaseDialog
{
    Q_OBJECT
public:
    explicit CLogBackup(QWidget* pParent = nullptr);
    CPathComboBox* PathBox() const { return m_form.pBackcBox; }

signals:
    void SignalAccepted(QString strPath);

private slots:
    void OnAccepted();

private:
    CorvaneUiForMac::Ui_UiLogBackup m_form;
};
