#include "ui/Public/Controls/LineEdits.h"

#include <QKeyEvent>

#include "ui/Public/Controls/ToolTip.h"

CLineEdit::CLineEdit(QWidget* pParent) : QLineEdit(pParent)
{
    connect(this, &QLineEdit::editingFinished, this, &CLineEdit::OnEditingFinished);
}

void CLineEdit::OnEditingFinished()
{
    emit SignalEditingFinished(text());
}

void CLineEdit::mousePressEvent(QMouseEvent* pEvent)
{
    QLineEdit::mousePressEvent(pEvent);
    emit SignalCursorPosition(cursorPosition());
}

void CLineEdit::focusInEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusInEvent(pEvent);
    emit SignalFocusIn();
}

CValidateLineEdit::CValidateLineEdit(QWidget* pParent)
    : CLineEdit(pParent), m_regExp(QStringLiteral("(\\/|\\\\|\\:|\\*|\\?|\\\"|\\<|\\>|\\|)"))
{
    connect(this, &QLineEdit::textChanged, this, &CValidateLineEdit::OnTextChanged);
}

void CValidateLineEdit::SetRegExp(const QRegularExpression& re, const QString& strToolTip)
{
    m_regExp = re;
    m_strToolTip = strToolTip;
    m_bOwnToolTip = true;
}

void CValidateLineEdit::OnTextChanged(const QString& strText)
{
    if (!m_regExp.match(strText).hasMatch())
    {
        if (strText != m_strLastValid)
        {
            m_strLastValid = strText;
            emit SignalTextChanged(strText);
        }
        return;
    }
    setText(m_strLastValid);
    const QString strTip = m_bOwnToolTip
                               ? m_strToolTip
                               : tr("Input cannot contain any of the following characters:") +
                                     QStringLiteral("\n / \\ : * ? \" < > |");
    CToolTip::showText(mapToGlobal(QPoint(0, 0)), strTip, this);
}

CValidateLineEditEx::CValidateLineEditEx(QWidget* pParent) : CValidateLineEdit(pParent)
{
    SetRegExp(QRegularExpression(QStringLiteral("(\\'|\\/|\\\\|\\:|\\*|\\?|\\\"|\\<|\\>|\\|)")),
              tr("Input cannot contain any of the following characters:") +
                  QStringLiteral("\n ' / \\ : * ? \" < > |"));
}

CPasswordLineEdit::CPasswordLineEdit(QWidget* pParent) : QLineEdit(pParent)
{
    setEchoMode(QLineEdit::Password);
}

void CPasswordLineEdit::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->matches(QKeySequence::Paste) || pEvent->matches(QKeySequence::Copy) ||
        pEvent->matches(QKeySequence::Cut))
        return;
    QLineEdit::keyPressEvent(pEvent);
}
