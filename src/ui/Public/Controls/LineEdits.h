// Single-line text fields of the forms. GUI thread only.
#pragma once

#include <QLineEdit>
#include <QRegularExpression>

// Reports editing-finished with the text, the cursor position after a press
// and focus-in.
class CLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CLineEdit(QWidget* pParent = nullptr);

signals:
    void SignalEditingFinished(const QString& strText);
    void SignalCursorPosition(int nPos);
    void SignalFocusIn();

private slots:
    void OnEditingFinished();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
};

// Refuses forbidden characters: the last valid text comes back and a tool tip
// says why. Reports every accepted change.
class CValidateLineEdit : public CLineEdit
{
    Q_OBJECT
public:
    explicit CValidateLineEdit(QWidget* pParent = nullptr);
    void SetRegExp(const QRegularExpression& re, const QString& strToolTip);

signals:
    void SignalTextChanged(const QString& strText);

private slots:
    void OnTextChanged(const QString& strText);

private:
    QRegularExpression m_regExp;
    QString m_strLastValid;
    QString m_strToolTip;
    bool m_bOwnToolTip = false;
};

// The same with the apostrophe forbidden as well.
class CValidateLineEditEx : public CValidateLineEdit
{
    Q_OBJECT
public:
    explicit CValidateLineEditEx(QWidget* pParent = nullptr);
};

// A password field in which cut, copy and paste by keyboard do nothing.
class CPasswordLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CPasswordLineEdit(QWidget* pParent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
};
