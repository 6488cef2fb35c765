/*
 * Checks typed text against forbidden characters, byte limits and integer ranges. The name checks
 * build one regular expression from a list of characters. CRegExpValidator measures the encoded
 * text through TextCodec and edits the input when a rule is broken, while the integer classes only
 * judge it. The codec pointer in CRegExpValidator acts as a switch between two character sets and
 * is not used for encoding itself.
 */
#include "ui/Public/Common/Validator.h"

#include <QLineEdit>

#include "ui/Public/Common/TextCodec.h"

namespace qCorvane {

namespace {

bool ContainsAny(const QString& strText, const QString& strChars)
{
    // Each character is escaped, since *, ? and | would otherwise act as operators, and the
    // results are joined as alternatives. strChars must not be empty: the pattern "()" matches any
    // text.
    QStringList alternatives;
    for (const QChar c : strChars)
        alternatives << QRegularExpression::escape(QString(c));
    const QRegularExpression re(QLatin1Char('(') + alternatives.join(QLatin1Char('|')) + QLatin1Char(')'));
    return re.match(strText).hasMatch();
}

} // namespace

bool IsInputValid(const QString& strText)
{
    return !ContainsAny(strText, QStringLiteral("'\\/:*?\"<>|"));
}

bool IsInputValidV2(const QString& strText)
{
    return !ContainsAny(strText, QStringLiteral("\\/:*?\"<>|"));
}

} // namespace qCorvane

namespace {
// Also compared by text in validate(), where exactly this pattern means that nothing is forbidden.
const QString kAnything = QStringLiteral(".*");
}

CRegExpValidator::CRegExpValidator(int nMaxBytes, QObject* pParent)
    : QRegularExpressionValidator(QRegularExpression(kAnything), pParent), m_nMaxBytes(nMaxBytes)
{
}

// -1 switches the byte limit off.
CRegExpValidator::CRegExpValidator(const QRegularExpression& re, QObject* pParent)
    : QRegularExpressionValidator(re, pParent), m_nMaxBytes(-1)
{
}

CRegExpValidator::CRegExpValidator(int nMaxBytes, const QRegularExpression& re, QObject* pParent)
    : QRegularExpressionValidator(re, pParent), m_nMaxBytes(nMaxBytes)
{
}

// Reads the GUI codec once, so it belongs after InitGuiTextCodec; a later change is not picked up.
void CRegExpValidator::InitValidator()
{
    m_pCodec = qCorvane::GetGuiTextCodec();
}

QValidator::State CRegExpValidator::validate(QString& strInput, int& nPos) const
{
    const int nBytes = qCorvane::ConvertFromUnicodeByteArray(strInput, m_pCodec != nullptr).size();
    if (m_nMaxBytes == -1 || nBytes <= m_nMaxBytes)
    {
        if (regularExpression().pattern() == kAnything)
            return QRegularExpressionValidator::validate(strInput, nPos);
        // The pattern describes forbidden input, so finding no match is the good case, the reverse
        // of Qt's own validator.
        if (!regularExpression().match(strInput).hasMatch())
            return Acceptable;
    }
    // Removes the character just typed; the field shows the shortened text.
    if (nPos > 0)
    {
        --nPos;
        strInput.remove(nPos, 1);
    }
    return Intermediate;
}

CIntValidator::CIntValidator(QObject* pParent) : QIntValidator(pParent) {}

CIntValidator::CIntValidator(int nBottom, int nTop, QObject* pParent) : QIntValidator(nBottom, nTop, pParent) {}

QValidator::State CIntValidator::validate(QString& strInput, int& /*nPos*/) const
{
    // Has to be tested first, because toInt() ignores spaces around a number.
    if (strInput.contains(QLatin1Char(' ')))
        return Invalid;
    if (strInput.isEmpty())
        return Intermediate;
    if (bottom() < 0 && strInput == QLatin1String("-"))
        return Intermediate;
    bool bOk = false;
    const int nValue = strInput.toInt(&bOk, 10);
    // Out of range is Invalid, not Intermediate: with a range of 10 to 99, a first digit 5 is
    // refused. A number too large for int fails in toInt() and is refused too.
    return bOk && nValue >= bottom() && nValue <= top() ? Acceptable : Invalid;
}

CIntSpinBox::CIntSpinBox(QWidget* pParent) : QSpinBox(pParent) {}

// Locks only the text field, so the arrows still change the value.
void CIntSpinBox::SetInputReadOnly(bool bReadOnly)
{
    lineEdit()->setReadOnly(bReadOnly);
}

QValidator::State CIntSpinBox::validate(QString& strInput, int& nPos) const
{
    if (strInput == QLatin1String("+") || strInput == QLatin1String("00"))
        return QValidator::Invalid;
    return QSpinBox::validate(strInput, nPos);
}
