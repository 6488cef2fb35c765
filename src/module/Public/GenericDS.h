// Element reader over an XML document, as the application's configuration
// files are read: a reader stands for one element and hands out readers of
// its child elements. Only what the module layer needs is here; the
// application shell extends it.
#pragma once

#include <QDomElement>
#include <QString>

class CGenericDS
{
public:
    // A null reader (no element).
    CGenericDS() = default;
    explicit CGenericDS(const QDomElement& element) : m_element(element) {}

    // Loads the file and makes its root element this reader's element; false
    // when the file cannot be read or parsed (the reader is then null).
    bool LoadXML(const QString& strPath);

    bool IsNull() const { return m_element.isNull(); }

    // Child elements only (text and other nodes are not counted); 0 for a
    // null or childless element.
    int GetNumberOfChildren() const;
    // The index-th child element from 0, or a null reader when out of range.
    CGenericDS GetChild(int nIndex) const;
    // The element's name; empty for a null element.
    QString GetName() const;
    // The data of the element's first text child, untrimmed; false and the
    // empty text when there is none.
    bool GetValue(QString& strValue) const;

private:
    QDomElement m_element;
};
