/*
 * Loads the translators, locale and splash image of the language types up front and picks the set
 * matching the client settings. The constructor tries the types in order and keeps those that
 * loaded, English in any case; lookups then search the kept list by type number. Types from
 * LanguageCount upward reuse the same language rows. The settings must be loaded before the
 * current language is asked for, and since pixmaps are created here, a QGuiApplication has to
 * exist before construction.
 */
#include "ui/Shell/ClientPropertyMgr.h"

#include "module/Public/Singleton.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Shell/ClientConfigMgr.h"

namespace {

struct LanguageRow
{
    QLocale::Language eLanguage;
    QLocale::Country eCountry;
    const char* pszApp;
    const char* pszQt;
};

// Row order matters: the row index is the Translator setting, and SplashPath and FontFamily use
// the same numbers, so 1 is Chinese and 9 Korean.
const LanguageRow kLanguages[ClientPropertyMgr::LanguageCount] = {
    {QLocale::English, QLocale::UnitedStates, "translations/Corvane_en.qm", "translations/qt_en_CN.qm"},
    {QLocale::Chinese, QLocale::China, "translations/Corvane_zh.qm", "translations/qt_zh_CN.qm"},
    {QLocale::Greek, QLocale::Greece, "translations/Corvane_gr.qm", "translations/qt_gr.qm"},
    {QLocale::Dutch, QLocale::Netherlands, "translations/Corvane_du.qm", "translations/qt_du.qm"},
    {QLocale::Czech, QLocale::CzechRepublic, "translations/Corvane_cz.qm", "translations/qt_cz.qm"},
    {QLocale::Slovak, QLocale::Slovakia, "translations/Corvane_sl.qm", "translations/qt_sl.qm"},
    {QLocale::French, QLocale::France, "translations/Corvane_fr.qm", "translations/qt_fr.qm"},
    {QLocale::Italian, QLocale::Italy, "translations/Corvane_it.qm", "translations/qt_it.qm"},
    {QLocale::Russian, QLocale::RussianFederation, "translations/Corvane_ru.qm", "translations/qt_ru.qm"},
    {QLocale::Korean, QLocale::RepublicOfKorea, "translations/Corvane_ko.qm", "translations/qt_ko.qm"},
    {QLocale::Thai, QLocale::Thailand, "translations/Corvane_th.qm", "translations/qt_th.qm"},
    {QLocale::Chinese, QLocale::Taiwan, "translations/Corvane_zh_TW.qm", "translations/qt_zh_TW.qm"},
};

} // namespace

ClientLanguageProperty::~ClientLanguageProperty()
{
    delete m_pTranslator.data();
    delete m_pQtTranslator.data();
}

ClientPropertyMgr::ClientPropertyMgr()
{
    InitTranslator();
}

ClientPropertyMgr::~ClientPropertyMgr()
{
    Clear();
}

void ClientPropertyMgr::InitTranslator()
{
    for (int nType = 0; nType < TypeCount; ++nType)
        LoadTranslator(nType);
}

bool ClientPropertyMgr::LoadTranslator(LanguageType nType)
{
    if (nType < 0 || nType >= TypeCount)
        return false;
    const LanguageRow& row = kLanguages[nType % LanguageCount];
    auto* pProperty = new ClientLanguageProperty;
    pProperty->SetKey(nType);
    auto* pTranslator = new QTranslator;
    auto* pQtTranslator = new QTranslator;
    // No separator is added below, so this path has to end in one.
    const QString strBase = qCorvane::GetResources();

    bool bKeep = true;
    // English is kept even when its files do not load, which keeps type 0 available as the
    // fallback; other languages need the application file, while the Qt file may be missing.
    if (nType % LanguageCount == 0)
    {
        pTranslator->load(strBase + QLatin1String(row.pszApp));
        pQtTranslator->load(strBase + QLatin1String(row.pszQt));
        pProperty->SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    else if (pTranslator->load(strBase + QLatin1String(row.pszApp)))
    {
        pQtTranslator->load(strBase + QLatin1String(row.pszQt));
        pProperty->SetLocale(QLocale(row.eLanguage, row.eCountry));
    }
    else
    {
        bKeep = false;
    }
    LoadPixmap(nType, pProperty);
    // Handing the translators over before the bKeep test lets deleting the property free them as
    // well.
    pProperty->SetTranslator(pTranslator);
    pProperty->SetQtTranslator(pQtTranslator);
    if (!bKeep)
    {
        delete pProperty;
        return false;
    }
    m_listProperty.append(pProperty);
    return true;
}

QString ClientPropertyMgr::SplashPath(LanguageType nType)
{
    if (nType == 1)
        return QStringLiteral(":images/Loading_bg_Chinese.png");
    // 13 is 1 + 12, Chinese in the second group, and has to be tested before the wider range
    // below.
    if (nType == 13)
        return QStringLiteral(":images/Loading_bg_Chinese_Velmora.png");
    if (nType >= 12)
        return QStringLiteral(":images/Loading_bg_English_Velmora.png");
    return QStringLiteral(":images/Loading_bg_English.png");
}

void ClientPropertyMgr::LoadPixmap(LanguageType nType, ClientLanguageProperty* pProperty)
{
    if (pProperty)
        pProperty->SetSplashPixmap(QPixmap(SplashPath(nType)));
}

const ClientLanguageProperty* ClientPropertyMgr::GetClientLanguageProperty(LanguageType nType) const
{
    for (const ClientLanguageProperty* p : m_listProperty)
        if (p->GetKey() == nType)
            return p;
    return nullptr;
}

ClientPropertyMgr::LanguageType ClientPropertyMgr::WantedType()
{
    const ClientConfigMgr* pConfig = Corvane::CSingleton<ClientConfigMgr>::Instance();
    const int nLanguage = pConfig->GetIntValue(ClientConfigMgr::Translator);
    const int nVariant = pConfig->GetIntValue(ClientConfigMgr::VersionType);
    // A VersionType of 0, or a missing one, selects the second group: Translator 1 then gives 13,
    // but stays 1 when VersionType is 2. Values outside the range pass through and, when no
    // property matches, end at type 0.
    if (nLanguage >= 0 && nLanguage < LanguageCount)
        return nVariant != 0 ? nLanguage : nLanguage + LanguageCount;
    return nLanguage;
}

const ClientLanguageProperty* ClientPropertyMgr::GetClientCurLanguageProperty() const
{
    if (const ClientLanguageProperty* p = GetClientLanguageProperty(WantedType()))
        return p;
    return GetClientLanguageProperty(0);
}

QString ClientPropertyMgr::FontFamily(int nLanguage)
{
    // Both groups share a font: type 21 leaves 9 and gives Batang.
    switch (nLanguage % LanguageCount)
    {
    case 9:
        return QStringLiteral("Batang");
    case 10:
        return QStringLiteral("Tahoma");
    default:
        return QStringLiteral("Arial");
    }
}

// Deletes the properties with their translators, so pointers from the getters must not be used
// afterwards.
void ClientPropertyMgr::Clear()
{
    qDeleteAll(m_listProperty);
    m_listProperty.clear();
}
