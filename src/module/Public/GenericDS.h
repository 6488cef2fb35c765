// Element wrapper over one process-wide DOM document, for the client's small
// XML files: a CGenericDS is an element of the document that CXMLManager
// holds, with typed getters and setters. Loading a file or starting a new root
// replaces that document, so the usage is one file at a time: load, read into
// plain values, discard; or create a root, build, save. No lock: all users
// run on one thread (the GUI thread, or the module start before it).
//
// 8-bit strings are UTF-8, the process's C-string codec. Files are written
// in UTF-8 with a matching declaration, because they hold names that
// operators type; files declared GB2312/GBK are still read.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <string>

class CXMLManager
{
public:
    CXMLManager() = default;
    ~CXMLManager();
    CXMLManager(const CXMLManager&) = delete;
    CXMLManager& operator=(const CXMLManager&) = delete;

    // Replaces the document by an empty one, then parses the file into it.
    // False when the file cannot be opened or parsed; the previous document
    // is gone in every case.
    bool LoadXML(const QString& strPath);
    // Deletes the current document and starts an empty one.
    void CreatDomDocument();
    // Writes the current document (no indentation); false only when the file
    // cannot be opened. An empty document is created first if none exists.
    bool SaveXML(const QString& strPath);
    // The current document; null until the first load or root creation.
    QDomDocument* GetDomDocument() const { return m_pDocument; }

    static CXMLManager m_sInstance;

private:
    QDomDocument* m_pDocument = nullptr;
};

class CGenericDS : public QDomElement
{
public:
    // A null element.
    CGenericDS() = default;
    CGenericDS(const QDomElement& element) : QDomElement(element) {}

    bool IsNull() const { return isNull(); }

    // Loads the file into the shared document and becomes its root; false
    // leaves this element unchanged.
    bool LoadXML(const QString& strPath);
    // Saves the shared document, whatever it holds now.
    bool SaveXML(const QString& strPath);
    // Starts a new shared document with the "xml" declaration and a root of
    // that name, and becomes the root. Always true.
    bool CreateASRoot(const std::string& strName);
    // Appends a new element of that name; null (and nothing appended) on a
    // null element.
    CGenericDS CreateChild(const std::string& strName);

    // Element children only.
    int GetNumberOfChildren() const;
    // The index-th element child from 0; null when out of range.
    CGenericDS GetChild(int nIndex) const;
    // The first element of that name anywhere below this one, in document
    // order; null when none.
    CGenericDS GetChildByName(const std::string& strName) const;
    std::string GetName() const;

    // Removes the first element of that name below this one when it is a
    // direct child (a deeper match stays). True in every case.
    bool RemoveChild(const QString& strName);
    // Removes the index-th element child; false when out of range.
    bool RemoveChild(int nIndex);

    // Sets the first text child's data, or appends a text node. False for a
    // null element.
    bool SetValue(const std::string& strValue);
    bool SetAttribute(const QString& strName, const QString& strValue);

    QString GetAttribute(const QString& strName, const QString& strDefault) const;
    // The attribute in the locale codec; true when it is not empty. A null
    // element leaves the out string untouched.
    bool GetAttribute(const std::string& strName, std::string& strValue) const;
    // Absent or empty: false, out untouched; otherwise the decimal reading
    // (0 when not a number) and true.
    bool GetAttribute(const QString& strName, int& iValue) const;
    bool GetAttribute(const QString& strName, double& dValue) const;

    // The getters below read the first child node that is a text node
    // (elements before it are skipped).
    QString GetValue() const;
    // False when there is no text child (out untouched).
    bool GetValue(QString& strValue) const;
    // Emptied first; false when there is no text child.
    bool GetValue(std::string& strValue) const;
    // No text child: -1 and false. Not a number reads as 0.
    bool GetValue(int& iValue) const;
    // No text child: false and false; otherwise the number is not 0.
    bool GetValue(bool& bValue) const;
    // No text child: -1.0 and false.
    bool GetValue(double& dValue) const;
    // Read as a signed number stored into 32 unsigned bits ("-1" gives
    // 4294967295); no text child: 4294967295 and false.
    bool GetValue(unsigned long& ulValue) const;

private:
    // The first text child, or a null node.
    QDomText FirstText() const;
};
