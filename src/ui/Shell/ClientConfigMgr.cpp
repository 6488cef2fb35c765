/*
 * Reads the children of an XML root into a list of owned key and value entries and answers lookups
 * by setting number. A number is first turned into its key name, then the list is searched from
 * the front, and the typed getters apply their defaults when nothing is found. LoadConfigXml has
 * to run before the lookups.
 */
#include "ui/Shell/ClientConfigMgr.h"

#include <QTextCodec>

#include "module/Public/GenericDS.h"

namespace {
const char* const kDefaultDBTool = "VovUzoApp";
}

ClientConfigMgr::ClientConfigMgr() : m_pLocaleCodec(QTextCodec::codecForLocale()) {}

ClientConfigMgr::~ClientConfigMgr()
{
    Clear();
}

// Entries are appended without clearing, so after a second load the values of the first still win
// for repeated keys.
bool ClientConfigMgr::LoadConfigXml(const QString& strPath)
{
    CGenericDS root;
    if (!root.LoadXML(strPath))
        return false;
    for (int i = 0; i < root.GetNumberOfChildren(); ++i)
    {
        const CGenericDS child = root.GetChild(i);
        auto* pConfig = new ClientConfig;
        pConfig->SetKey(QString::fromStdString(child.GetName()));
        std::string strValue;
        child.GetChildByName("Value").GetValue(strValue);
        pConfig->SetValue(QString::fromStdString(strValue));
        m_listConfig.append(pConfig);
    }
    return true;
}

QString ClientConfigMgr::GetKey(int nKey)
{
    switch (nKey)
    {
    case Translator:
        return QStringLiteral("Translator");
    case LogLevel:
        return QStringLiteral("LogLevel");
    case VersionType:
        return QStringLiteral("VersionType");
    case DBToolName:
        return QStringLiteral("DBToolName");
    default:
        return QString();
    }
}

const ClientConfig* ClientConfigMgr::GetClientConfig(int nKey) const
{
    const QString strKey = GetKey(nKey);
    if (strKey.isEmpty())
        return nullptr;
    for (const ClientConfig* pConfig : m_listConfig)
        if (pConfig->GetKey() == strKey)
            return pConfig;
    return nullptr;
}

int ClientConfigMgr::GetIntValue(int nKey, bool* pFound) const
{
    const ClientConfig* pConfig = GetClientConfig(nKey);
    // Lets a caller tell a stored 0 from a missing entry, since the result is 0 for both.
    if (pFound)
        *pFound = pConfig != nullptr;
    return pConfig ? pConfig->GetValue().toInt(nullptr, 10) : 0;
}

QTextCodec* ClientConfigMgr::GetDeviceCodec() const
{
    bool bFound = false;
    // As unsigned, -1 becomes 4294967295 and picks the locale codec; 0, 1 and text that is no
    // number pick GBK.
    const unsigned int uLanguage = static_cast<unsigned int>(GetIntValue(Translator, &bFound));
    if (bFound && uLanguage > 1)
        return m_pLocaleCodec;
    return QTextCodec::codecForName("GBK");
}

QString ClientConfigMgr::GetDBToolName() const
{
    const ClientConfig* pConfig = GetClientConfig(DBToolName);
    return pConfig ? pConfig->GetValue() : QString::fromLatin1(kDefaultDBTool);
}

void ClientConfigMgr::Clear()
{
    // Pointers handed out by GetClientConfig dangle after this.
    qDeleteAll(m_listConfig);
    m_listConfig.clear();
}
