#include "module/Public/GenericDS.h"

#include <QDomDocument>
#include <QFile>

bool CGenericDS::LoadXML(const QString& strPath)
{
    m_element = QDomElement();
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    if (!document.setContent(&file))
        return false;
    // The element keeps its document alive.
    m_element = document.documentElement();
    return !m_element.isNull();
}

int CGenericDS::GetNumberOfChildren() const
{
    int nCount = 0;
    for (QDomElement child = m_element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        ++nCount;
    return nCount;
}

CGenericDS CGenericDS::GetChild(int nIndex) const
{
    if (nIndex < 0)
        return CGenericDS();
    QDomElement child = m_element.firstChildElement();
    for (int i = 0; i < nIndex && !child.isNull(); ++i)
        child = child.nextSiblingElement();
    return CGenericDS(child);
}

QString CGenericDS::GetName() const
{
    return m_element.isNull() ? QString() : m_element.tagName();
}

bool CGenericDS::GetValue(QString& strValue) const
{
    for (QDomNode node = m_element.firstChild(); !node.isNull(); node = node.nextSibling())
    {
        if (node.isText())
        {
            strValue = node.toText().data();
            return true;
        }
    }
    strValue.clear();
    return false;
}
