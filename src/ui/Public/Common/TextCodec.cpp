/*
 * Converts text between byte strings and QString in the character set that the client settings
 * name. The conversion functions ask ChooseCodec on every call, so they follow the settings and
 * not the codec held in g_pGuiTextCodec. That codec and the locale are plain process-wide values,
 * which the two Init functions replace and the two getters return. ParseGBK stands apart and only
 * looks at byte values.
 */
#include "ui/Public/Common/TextCodec.h"

#include <QTextCodec>

#include <cstring>

#include "module/Public/Singleton.h"
#include "ui/Shell/ClientConfigMgr.h"

namespace qCorvane {

namespace {

QTextCodec* g_pGuiTextCodec = QTextCodec::codecForLocale();
QLocale g_guiLocale = QLocale::system();

QTextCodec* ChooseCodec(bool bDeviceCodec)
{
    // The result may be null, either with no settings object or from the settings themselves, so
    // each caller has its own fallback.
    const ClientConfigMgr* pConfig = Corvane::CSingleton<ClientConfigMgr>::Instance();
    if (!pConfig)
        return nullptr;
    return bDeviceCodec ? pConfig->GetDeviceCodec() : pConfig->GetLocaleCodec();
}

} // namespace

void InitGuiTextCodec(QTextCodec* pCodec)
{
    g_pGuiTextCodec = pCodec;
}

QTextCodec* GetGuiTextCodec()
{
    return g_pGuiTextCodec;
}

void InitGuiLocale(const QLocale& locale)
{
    g_guiLocale = locale;
}

QLocale GetGuiLocale()
{
    return g_guiLocale;
}

QString ConvertToUnicode(const char* pszText, bool bDeviceCodec)
{
    if (!pszText)
        return QString();
    QTextCodec* pCodec = ChooseCodec(bDeviceCodec);
    if (!pCodec)
        return QString::fromUtf8(pszText);
    return pCodec->toUnicode(pszText, static_cast<int>(strlen(pszText)));
}

std::string ConvertFromUnicodeQString(const QString& strText, bool bDeviceCodec)
{
    QTextCodec* pCodec = ChooseCodec(bDeviceCodec);
    if (!pCodec)
    {
        const QByteArray bytes = strText.toUtf8();
        return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    const QByteArray bytes = pCodec->fromUnicode(strText);
    return std::string(bytes.constData());
}

QByteArray ConvertFromUnicodeByteArray(const QString& strText, bool bDeviceCodec)
{
    QTextCodec* pCodec = ChooseCodec(bDeviceCodec);
    // Returning the QByteArray itself keeps its size, so callers such as CRegExpValidator can
    // count the encoded bytes.
    return pCodec ? pCodec->fromUnicode(strText) : strText.toLocal8Bit();
}

bool ParseGBK(const char* pszText)
{
    if (!pszText)
        return false;
    const size_t n = strlen(pszText);
    // Writing i + 1 < n instead of i < n - 1 keeps an empty string from wrapping the unsigned
    // length. The window moves one byte at a time: for 41 D6 D0 (hex) the pair 41 D6 fails, then
    // D6 D0 matches.
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const unsigned char lead = static_cast<unsigned char>(pszText[i]);
        const unsigned char trail = static_cast<unsigned char>(pszText[i + 1]);
        if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA0 && trail <= 0xFE)
            return true;
        if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE)
            return true;
    }
    return false;
}

} // namespace qCorvane
