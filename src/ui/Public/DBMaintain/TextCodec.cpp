/*
 * Encodes a QString with the locale's codec, or as Latin-1 when there is none, up to the first
 * zero byte.
 */
#include "ui/Public/DBMaintain/TextCodec.h"

#include <QTextCodec>

namespace qCorvane {

std::string ConvertFromUnicodeQString(const QString& strText, bool /*bDeviceCodec*/)
{
    QTextCodec* pCodec = QTextCodec::codecForLocale();
    const QByteArray bytes = pCodec ? pCodec->fromUnicode(strText) : strText.toLatin1();
    return std::string(bytes.constData());
}

} // namespace qCorvane
