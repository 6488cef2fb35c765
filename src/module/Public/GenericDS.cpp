/*
 * Reads, builds and saves XML elements on top of one shared DOM document. LoadXML and CreateASRoot
 * replace that document and bind the element to its root; CreateChild, GetChild and GetChildByName
 * then hand out further elements. These refer to nodes of the tree rather than copying them, so a
 * change made through a returned element appears in a later SaveXML. New nodes are made by
 * whichever document is current, so finish with one document before loading or creating the next.
 */
#include "module/Public/GenericDS.h"

#include <QFile>
#include <QTextCodec>
#include <QTextStream>

#include <cstdint>

CXMLManager CXMLManager::m_sInstance;

namespace {

QString FromUtf8(const std::string& str)
{
    return QString::fromUtf8(str.data(), static_cast<int>(str.size()));
}

std::string ToUtf8(const QString& str)
{
    const QByteArray bytes = str.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Creates the document on first use, so callers can dereference the result even before a load. The
// reference is valid until the next CreatDomDocument call deletes the object.
QDomDocument& Document()
{
    CXMLManager& mgr = CXMLManager::m_sInstance;
    if (!mgr.GetDomDocument())
        mgr.CreatDomDocument();
    return *mgr.GetDomDocument();
}

} // namespace

CXMLManager::~CXMLManager()
{
    delete m_pDocument;
}

void CXMLManager::CreatDomDocument()
{
    delete m_pDocument;
    m_pDocument = new QDomDocument();
}

// Namespace processing is off, so a prefix stays part of the tag name: an element written as a:b
// is looked up as "a:b".
bool CXMLManager::LoadXML(const QString& strPath)
{
    CreatDomDocument();
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The parser honours the file's own encoding declaration (GB2312 files
    // of earlier versions included).
    return m_pDocument->setContent(&file, false);
}

bool CXMLManager::SaveXML(const QString& strPath)
{
    if (!m_pDocument)
        CreatDomDocument();
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    m_pDocument->save(stream, 0);
    // Pushes the stream's buffered text into the file while it is still open; closing first would
    // leave that text unwritten.
    stream.flush();
    file.close();
    return true;
}

bool CGenericDS::LoadXML(const QString& strPath)
{
    if (!CXMLManager::m_sInstance.LoadXML(strPath))
        return false;
    QDomElement::operator=(CXMLManager::m_sInstance.GetDomDocument()->documentElement());
    return true;
}

bool CGenericDS::SaveXML(const QString& strPath)
{
    return CXMLManager::m_sInstance.SaveXML(strPath);
}

bool CGenericDS::CreateASRoot(const std::string& strName)
{
    CXMLManager::m_sInstance.CreatDomDocument();
    QDomDocument& doc = Document();
    // The declaration has to precede the root. save() also takes its output encoding from it,
    // which keeps the bytes and the declared encoding in agreement.
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(FromUtf8(strName));
    doc.appendChild(root);
    QDomElement::operator=(root);
    return true;
}

CGenericDS CGenericDS::CreateChild(const std::string& strName)
{
    if (isNull())
        return CGenericDS();
    QDomElement child = Document().createElement(FromUtf8(strName));
    appendChild(child);
    return CGenericDS(child);
}

int CGenericDS::GetNumberOfChildren() const
{
    int nCount = 0;
    for (QDomElement e = firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++nCount;
    return nCount;
}

CGenericDS CGenericDS::GetChild(int nIndex) const
{
    // Without this check a negative index would skip the loop and return the first child. Too
    // large an index ends on null: with two children, index 5 stops after two steps.
    if (nIndex < 0)
        return CGenericDS();
    QDomElement e = firstChildElement();
    for (int i = 0; i < nIndex && !e.isNull(); ++i)
        e = e.nextSiblingElement();
    return CGenericDS(e);
}

// The search covers all descendants, so with <r><a><x/></a><x/></r> asking r for "x" gives the one
// inside a. An empty result list yields a null node, which toElement() keeps null.
CGenericDS CGenericDS::GetChildByName(const std::string& strName) const
{
    if (isNull() || !hasChildNodes())
        return CGenericDS();
    return CGenericDS(elementsByTagName(FromUtf8(strName)).item(0).toElement());
}

std::string CGenericDS::GetName() const
{
    return isNull() ? std::string() : ToUtf8(tagName());
}

bool CGenericDS::RemoveChild(const QString& strName)
{
    if (isNull() || !hasChildNodes())
        return true;
    QDomNode match = elementsByTagName(strName).item(0);
    // removeChild() accepts direct children only, while the search above also finds deeper
    // elements; the comparison tests node identity, not equal content.
    if (!match.isNull() && match.parentNode() == *this)
        removeChild(match);
    return true;
}

bool CGenericDS::RemoveChild(int nIndex)
{
    CGenericDS child = GetChild(nIndex);
    if (child.isNull())
        return false;
    removeChild(child);
    return true;
}

// Later text nodes are left alone, and a new text node goes after any existing element children.
bool CGenericDS::SetValue(const std::string& strValue)
{
    if (isNull())
        return false;
    QDomText text = FirstText();
    if (!text.isNull())
        text.setData(FromUtf8(strValue));
    else
        appendChild(Document().createTextNode(FromUtf8(strValue)));
    return true;
}

bool CGenericDS::SetAttribute(const QString& strName, const QString& strValue)
{
    if (isNull())
        return false;
    setAttribute(strName, strValue);
    return true;
}

QString CGenericDS::GetAttribute(const QString& strName, const QString& strDefault) const
{
    return attribute(strName, strDefault);
}

bool CGenericDS::GetAttribute(const std::string& strName, std::string& strValue) const
{
    if (isNull())
        return false;
    // An absent attribute reads as an empty string here, so strValue is emptied and the result is
    // false, unlike the null element case above.
    const QString strText = attribute(FromUtf8(strName));
    QTextCodec* pCodec = QTextCodec::codecForLocale();
    const QByteArray bytes = pCodec ? pCodec->fromUnicode(strText) : strText.toLocal8Bit();
    strValue.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return !strValue.empty();
}

// A null element yields an empty string too and needs no check of its own. "12.5" is no integer
// and gives 0 here, but 12.5 in the double overload.
bool CGenericDS::GetAttribute(const QString& strName, int& iValue) const
{
    const QString strText = attribute(strName);
    if (strText.isEmpty())
        return false;
    iValue = strText.toInt();
    return true;
}

bool CGenericDS::GetAttribute(const QString& strName, double& dValue) const
{
    const QString strText = attribute(strName);
    if (strText.isEmpty())
        return false;
    dValue = strText.toDouble();
    return true;
}

// On a null element firstChild() is null and the loop never runs, which is why the value getters
// do not test isNull() themselves.
QDomText CGenericDS::FirstText() const
{
    for (QDomNode n = firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isText())
            return n.toText();
    return QDomText();
}

QString CGenericDS::GetValue() const
{
    return FirstText().data();
}

bool CGenericDS::GetValue(QString& strValue) const
{
    const QDomText text = FirstText();
    if (text.isNull())
        return false;
    strValue = text.data();
    return true;
}

bool CGenericDS::GetValue(std::string& strValue) const
{
    strValue.clear();
    const QDomText text = FirstText();
    if (text.isNull())
        return false;
    strValue = ToUtf8(text.data());
    return true;
}

bool CGenericDS::GetValue(int& iValue) const
{
    const QDomText text = FirstText();
    if (text.isNull())
    {
        // A stored "-1" gives the same number, so only the return value tells a missing text from
        // a real one.
        iValue = -1;
        return false;
    }
    iValue = text.data().toInt();
    return true;
}

bool CGenericDS::GetValue(bool& bValue) const
{
    const QDomText text = FirstText();
    if (text.isNull())
    {
        bValue = false;
        return false;
    }
    // The text is read as a number: "2" gives true, while the word "true" reads as 0 and gives
    // false.
    bValue = text.data().toInt() != 0;
    return true;
}

bool CGenericDS::GetValue(double& dValue) const
{
    const QDomText text = FirstText();
    if (text.isNull())
    {
        dValue = -1.0;
        return false;
    }
    dValue = text.data().toDouble();
    return true;
}

bool CGenericDS::GetValue(unsigned long& ulValue) const
{
    const QDomText text = FirstText();
    if (text.isNull())
    {
        ulValue = 0xFFFFFFFFul;
        return false;
    }
    // The 32-bit step stops a negative number from being sign-extended where unsigned long has 64
    // bits. Text beyond the int range, such as "3000000000", reads as 0.
    ulValue = static_cast<uint32_t>(text.data().toInt());
    return true;
}
