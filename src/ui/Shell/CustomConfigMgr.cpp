/*
 * Turns the XML elements into two lookups: names give key numbers, and key numbers give decoded
 * bytes. The constructor fills the name table first because LoadCustomXml skips every element
 * whose name is not in it.
 */
#include "ui/Shell/CustomConfigMgr.h"

#include <QByteArray>

#include "module/Public/GenericDS.h"
#include "ui/Public/Common/ProgramPath.h"

CCustomConfigMgr::CCustomConfigMgr()
{
    // The order must match CustomKey, since the numbers are counted up from CUSTOM_LOGOCHNETU (1):
    // "version" is fifth and gets 5, the last name gets 16.
    static const char* const kNames[] = {"logochnetu", "eye", "abouticon", "appname", "version", "helpdoc",
                                         "maxusers", "maxgroups", "maxgroupstreams", "maxstreams", "maxmedias",
                                         "maxrecvanes", "maxdecodes", "maxencodes", "maxmemry",
                                         "maxroadtrafficdevice"};
    int nKey = CUSTOM_LOGOCHNETU;
    for (const char* pszName : kNames)
        m_mapNames.insert(QString::fromLatin1(pszName), nKey++);
    // The result is not checked; without a readable file the value map stays empty.
    LoadCustomXml(qCorvane::GetTargetPath() + QStringLiteral("CustomizeTool.xml"));
}

bool CCustomConfigMgr::LoadCustomXml(const QString& strPath)
{
    CGenericDS root;
    if (!root.LoadXML(strPath))
        return false;
    for (int i = 0; i < root.GetNumberOfChildren(); ++i)
    {
        const CGenericDS child = root.GetChild(i);
        const QString strName = QString::fromStdString(child.GetName());
        if (strName.isEmpty())
            continue;
        std::string strText;
        if (!child.GetValue(strText))
            continue;
        const int nKey = GetCustomKey(strName);
        if (nKey == CUSTOM_NONE)
            continue;
        const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(strText));
        // The check runs on the decoded bytes, so the text "MA==" (a Base64 "0") is skipped too,
        // and an earlier value of the same key then stays.
        if (decoded.isEmpty() || decoded == "0")
            continue;
        m_mapValues.insert(nKey, QVariant(decoded));
    }
    return true;
}

int CCustomConfigMgr::GetCustomKey(const QString& strName) const
{
    return m_mapNames.value(strName, CUSTOM_NONE);
}

QVariant CCustomConfigMgr::GetCustomValue(int nKey) const
{
    return m_mapValues.value(nKey);
}
