/*
 * Reads the client's XML settings and keeps the name of the database tool, which starts with a
 * built-in default. LoadConfigXml replaces it only when the file opens, parses and has a
 * DBToolName element directly under the root; otherwise the earlier name stays.
 */
#include "ui/Public/DBMaintain/ClientConfigMgr.h"

#include <QDomDocument>
#include <QFile>

ClientConfigMgr::ClientConfigMgr() : m_strDBToolName(QStringLiteral("VovUzoApp")) {}

bool ClientConfigMgr::LoadConfigXml(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return false;
    // The first setting of that name wins.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    {
        if (e.tagName() != QLatin1String("DBToolName"))
            continue;
        // The first text node of the first Value element becomes the name; with no Value or no
        // text in it, the name becomes empty.
        QString strValue;
        QDomElement value = e.elementsByTagName(QStringLiteral("Value")).item(0).toElement();
        for (QDomNode n = value.firstChild(); !n.isNull(); n = n.nextSibling())
        {
            if (n.isText())
            {
                strValue = n.nodeValue();
                break;
            }
        }
        m_strDBToolName = strValue;
        break;
    }
    return true;
}

const QString& ClientConfigMgr::GetDBToolName() const
{
    return m_strDBToolName;
}
