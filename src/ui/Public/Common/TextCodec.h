// Text crossing between byte strings (module records, device library,
// database) and QString: one rule decides the character set. The flag is
// false for local text (locale codec) and true for text exchanged with
// devices (device codec of the client settings). Callable from any thread;
// the two globals are written only during start-up.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <string>

class QTextCodec;

namespace qCorvane {

void InitGuiTextCodec(QTextCodec* pCodec);
QTextCodec* GetGuiTextCodec();
void InitGuiLocale(const QLocale& locale);
QLocale GetGuiLocale();

// The bytes up to the NUL, decoded with the chosen codec.
QString ConvertToUnicode(const char* pszText, bool bDeviceCodec);
// The encoded text up to its first NUL byte.
std::string ConvertFromUnicodeQString(const QString& strText, bool bDeviceCodec);
// The encoded text, every byte kept.
QByteArray ConvertFromUnicodeByteArray(const QString& strText, bool bDeviceCodec);
// True when the bytes hold a GBK (or GB2312) double-byte character.
bool ParseGBK(const char* pszText);

} // namespace qCorvane
