// Input rules of typed text: forbidden characters in names, byte limits in
// the character set the text is stored or sent in, strict integer ranges.
// GUI thread.
#pragma once

#include <QIntValidator>
#include <QRegularExpressionValidator>
#include <QSpinBox>

class QTextCodec;

namespace qCorvane {

// False when the text holds one of ' \ / : * ? " < > |.
bool IsInputValid(const QString& strText);
// The same without the apostrophe.
bool IsInputValidV2(const QString& strText);

} // namespace qCorvane

// A byte limit and a pattern of forbidden input: a keystroke that breaks
// either is removed at once (the character before the cursor) and the text
// reported Intermediate. The pattern ".*" means no forbidden input.
class CRegExpValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    CRegExpValidator(int nMaxBytes, QObject* pParent);
    CRegExpValidator(const QRegularExpression& re, QObject* pParent);
    CRegExpValidator(int nMaxBytes, const QRegularExpression& re, QObject* pParent);

    // With a codec set, bytes are counted in the device codec of the client
    // settings; without one, in the locale codec.
    void SetTextCodec(QTextCodec* pCodec) { m_pCodec = pCodec; }
    void InitValidator();

    State validate(QString& strInput, int& nPos) const override;

private:
    int m_nMaxBytes;
    QTextCodec* m_pCodec = nullptr;
};

// Every prefix the operator types must itself lie in the range.
class CIntValidator : public QIntValidator
{
    Q_OBJECT

public:
    explicit CIntValidator(QObject* pParent);
    CIntValidator(int nBottom, int nTop, QObject* pParent);

    State validate(QString& strInput, int& nPos) const override;
};

class CIntSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CIntSpinBox(QWidget* pParent = nullptr);

    void SetInputReadOnly(bool bReadOnly);

protected:
    QValidator::State validate(QString& strInput, int& nPos) const override;
};
