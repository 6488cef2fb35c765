#pragma once

// A small forward-searching XML navigator with the reading calls of the
// classic markup reader: the capability documents and the module debug
// configuration are read through it.
//
// Loading is lenient: a text may hold several elements side by side at the
// top level, and a text that is not well formed keeps every element that
// stood before the first fault. Navigation is by level: FindElem searches the
// siblings after the current element (from the first one when nothing was
// found yet at this level), IntoElem makes the current element the level and
// OutOfElem returns to the parent with the element that was left current.

#include <memory>
#include <string>

class CMarkup
{
public:
    CMarkup();
    explicit CMarkup(const std::string& strDoc);
    ~CMarkup();
    CMarkup(const CMarkup&) = delete;
    CMarkup& operator=(const CMarkup&) = delete;

    // Loads a text as the document; the position is reset to before the first
    // top-level element. Returns true when the whole text was well formed.
    bool SetDoc(const std::string& strDoc);
    // Loads a file as the document; false when the file cannot be read (the
    // document is then empty) or is not well formed.
    bool Load(const std::string& strPath);
    bool IsWellFormed() const;
    const std::string& GetDoc() const;

    // Finds the next element of that exact name at the current level; with an
    // empty name, the next element of any name. A failed search leaves the
    // position unchanged.
    bool FindElem(const std::string& strName = std::string());
    // Steps into the current element; false when there is none.
    bool IntoElem();
    // Returns to the parent level; false at the top level.
    bool OutOfElem();
    // Back to before the first top-level element.
    void ResetPos();

    // Of the current element (empty when there is none):
    std::string GetTagName() const;
    // Its text, character and entity references decoded.
    std::string x_GetData() const;
    // Everything between its start and end tags, exactly as written.
    std::string x_GetElemContent() const;
    // The decoded value of the attribute, empty when the attribute is absent.
    std::string x_GetAttrib(const std::string& strName) const;

    std::string GetData() const { return x_GetData(); }
    std::string GetElemContent() const { return x_GetElemContent(); }
    std::string GetAttrib(const std::string& strName) const { return x_GetAttrib(strName); }

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
