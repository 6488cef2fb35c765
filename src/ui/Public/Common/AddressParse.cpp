/*
 * Checks and rewrites typed network addresses as plain text, without any network access.
 * ParseIp4() is the base for normalising, padding, the unicast range test and the dotted tail of
 * an IPv6 address, so its refusal of a last part of 0 applies there too. FullStringToIP() stands
 * apart: it undoes the padding without validating.
 */
#include "ui/Public/Common/AddressParse.h"

#include <QRegularExpression>
#include <QStringList>

namespace qCorvane {

namespace {

bool ExactMatch(const QString& strPattern, const QString& strText)
{
    // anchoredPattern() wraps the whole pattern in a group, so each alternative of the netmask
    // pattern has to match the full text, not just the first and last one.
    const QRegularExpression re(QRegularExpression::anchoredPattern(strPattern));
    return re.match(strText).hasMatch();
}

} // namespace

bool ParseIp4(const QString& strText)
{
    // Empty parts are kept so that "1..2.3" yields four parts and then fails on the empty one in
    // toUInt().
    const QStringList parts = strText.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    for (const QString& strPart : parts)
    {
        bool bOk = false;
        const uint uValue = strPart.toUInt(&bOk, 10);
        if (!bOk || uValue > 255)
            return false;
    }
    return parts.at(3).toUInt(nullptr, 10) != 0;
}

QString NormaliseIp4(const QString& strText)
{
    if (!ParseIp4(strText))
        return QString();
    QStringList parts = strText.split(QLatin1Char('.'));
    for (QString& strPart : parts)
        strPart = QString::number(strPart.toUInt(nullptr, 10));
    return parts.join(QLatin1Char('.'));
}

bool IsAvailableIpv4(const QString& strText)
{
    if (!ParseIp4(strText))
        return false;
    const uint uFirst = strText.section(QLatin1Char('.'), 0, 0).toUInt(nullptr, 10);
    // Leaves out first parts of 0 and from 224 up, where multicast begins; 127 is accepted.
    return uFirst >= 1 && uFirst <= 223;
}

// Drops a zone suffix, checks the part count and the "::" rules, then checks the parts from last
// to first. "fe80::1%eth0" becomes "fe80", "" and "1" and passes.
bool ParseIpv6(const QString& strText)
{
    QString strCopy = strText;
    const int nZone = strCopy.lastIndexOf(QLatin1Char('%'));
    if (nZone >= 0)
        strCopy.truncate(nZone);
    const QStringList parts = strCopy.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    const int n = parts.size();
    if (n < 3 || n > 8)
        return false;
    int nDouble = 0;
    // Overlapping pairs count separately, so ":::" gives 2 and is refused.
    for (int i = 0; i + 1 < strCopy.size(); ++i)
        if (strCopy.at(i) == QLatin1Char(':') && strCopy.at(i + 1) == QLatin1Char(':'))
            ++nDouble;
    if (nDouble > 1)
        return false;
    // Without "::" all eight groups are needed, or six groups plus a dotted IPv4 tail, which makes
    // seven parts.
    if (nDouble == 0 && n != 8 && !(n == 7 && strCopy.contains(QLatin1Char('.'))))
        return false;
    for (int i = n - 1; i >= 0; --i)
    {
        const QString& strPart = parts.at(i);
        if (i == 0)
        {
            // The loop runs downwards, so the other parts are already checked here. A leading
            // empty part is valid only as half of "::", as in "::1".
            if (strPart.isEmpty())
                return parts.at(1).isEmpty();
        }
        else if (strPart.isEmpty())
        {
            // A trailing empty part needs an empty one before it: "1::" passes, "1::2:" fails.
            if (i == n - 1 && !parts.at(i - 1).isEmpty())
                return false;
            continue;
        }
        bool bOk = false;
        const uint uValue = strPart.toUInt(&bOk, 16);
        if (bOk && uValue <= 0xFFFF)
            continue;
        if (i == n - 1 && ParseIp4(strPart))
            continue;
        return false;
    }
    return true;
}

QString IPToFullString(const QString& strText)
{
    if (!ParseIp4(strText))
        return QString();
    QStringList parts = strText.split(QLatin1Char('.'));
    for (QString& strPart : parts)
        strPart = QString::asprintf("%03u", strPart.toUInt(nullptr, 10));
    return parts.join(QLatin1Char('.'));
}

QString FullStringToIP(const QString& strText)
{
    QStringList parts = strText.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return strText;
    for (QString& strPart : parts)
    {
        int i = 0;
        // Stops before the last character, so "000" becomes "0" and "010" becomes "10".
        while (i < strPart.size() - 1 && strPart.at(i) == QLatin1Char('0'))
            ++i;
        strPart = strPart.mid(i);
    }
    return parts.join(QLatin1Char('.'));
}

bool IsNetMask(const QString& strText)
{
    static const QString kPattern = QStringLiteral(
        "(254|252|248|240|224|192|128|0)\\.0\\.0\\.0|"
        "255\\.(254|252|248|240|224|192|128|0)\\.0\\.0|"
        "255\\.255\\.(254|252|248|240|224|192|128|0)\\.0|"
        "255\\.255\\.255\\.(252|248|240|224|192|128|0)");
    return ExactMatch(kPattern, strText);
}

bool ParseIpv4Multicast(const QString& strText)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)(\\.)(\\d+)(\\.)(\\d+)(\\.)(\\d+)"));
    const QRegularExpressionMatch m = re.match(strText);
    if (!m.hasMatch())
        return false;
    // Groups 1, 3, 5 and 7 hold the numbers, the even ones the dots. A number too long for uint
    // fails through bOk.
    for (int nGroup : {1, 3, 5, 7})
    {
        bool bOk = false;
        const uint uValue = m.captured(nGroup).toUInt(&bOk, 10);
        if (!bOk || uValue >= 256)
            return false;
    }
    const uint uFirst = m.captured(1).toUInt(nullptr, 10);
    return uFirst >= 224 && uFirst <= 239;
}

bool ParseIpv6Multicast(const QString& strText)
{
    return ParseIpv6(strText);
}

bool IsMulticast(const QString& strText)
{
    return ParseIpv6Multicast(strText) || ParseIpv4Multicast(strText);
}

bool ParseMacAddress(const QString& strText)
{
    return ExactMatch(QStringLiteral("[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:"
                                     "[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}"),
                      strText);
}

QString ParseUrl(const QString& strText)
{
    // The text is inserted before the replacement, so "&quot;" inside strText becomes a quote as
    // well.
    return QStringLiteral("&quot;%1&quot;").arg(strText).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
}

} // namespace qCorvane
