// Named radio items of the schedule templates: one selectable, renameable
// item, and a radio button whose text is edited in place. GUI thread only.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QRadioButton>
#include <QValidator>

class CLineEdit;
class CValidateLineEdit;
class QHBoxLayout;
class QLabel;

// An item that shows its name as a radio button, an edit or a label, and identifies itself to
// listeners by the id from SetId().
class CRadioEditComb : public QFrame
{
    Q_OBJECT
public:
    // Values start at 1 because m_option uses 0 for no choice made yet.
    enum ShowOption
    {
        ShowRadio = 1,
        ShowEdit = 2,
        ShowLabel = 3
    };

    explicit CRadioEditComb(QWidget* pParent = nullptr);
    CRadioEditComb(const QString& strText, QWidget* pParent = nullptr);

    void SetShowOption(ShowOption option);
    void SetText(const QString& strText);
    QString GetText() const { return m_strText; }
    void SetId(int nId) { m_nId = nId; }
    // bRestyle also sets the background, grey when selected and transparent otherwise; without it
    // just the check mark changes.
    void SetSelected(bool bSelected, bool bRestyle);
    void SetValidator(const QValidator* pValidator);
    const QValidator* Validator() const { return m_pValidator; }
    void ShowTooltip(const QString& strText);

    QRadioButton* Radio() const { return m_pRadio; }
    CValidateLineEdit* Edit() const { return m_pEdit; }
    QLabel* Label() const { return m_pLabel; }

signals:
    // Sent when the radio is clicked or the edit reports focus; nId is -1 until SetId() is called.
    void SignalSelected(int nId);

public slots:
    void OnSetText(const QString& strText);
    void OnSetSelected();

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    void Build();

    int m_option = 0;
    QHBoxLayout* m_pLayout;
    QRadioButton* m_pRadio;
    CValidateLineEdit* m_pEdit;
    QLabel* m_pLabel;
    // The full name; the radio may show a shortened one.
    QString m_strText;
    int m_nId = -1;
    bool m_bSelected = false;
    // Not owned: the pointer turns null when the validator is destroyed elsewhere.
    QPointer<const QValidator> m_pValidator;
    QString m_strTip;
};

class CRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit CRadioButton(QWidget* pParent = nullptr);
    CRadioButton(const QString& strText, QWidget* pParent = nullptr);

    void SetEditable(bool bEditable) { m_bEditable = bEditable; }
    void SetValidator(const QValidator* pValidator) { m_pValidator = pValidator; }
    const QValidator* Validator() const { return m_pValidator; }
    void Init();
    // Null while no edit is in progress.
    CLineEdit* Editor() const { return m_pEditor; }

signals:
    void SignalTextChanged(const QString& strText);

public slots:
    // Sets the text and emits SignalTextChanged, but does nothing when the text is the same.
    void OnSetText(const QString& strText);

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    bool m_bEditable = false;
    QPointer<const QValidator> m_pValidator;
    QPointer<CLineEdit> m_pEditor;
};
