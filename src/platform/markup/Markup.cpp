#include "platform/markup/Markup.h"

#include <fstream>
#include <iterator>

#include <pugixml.hpp>

namespace
{

// Position just after the '>' that closes the tag whose text starts at pos
// (anywhere inside the tag); quoted attribute values may hold '>'.
std::size_t SkipTag(const std::string& text, std::size_t pos, bool* pbSelfClosing)
{
    char quote = 0;
    for (std::size_t i = pos; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '>')
        {
            if (pbSelfClosing != nullptr)
            {
                *pbSelfClosing = i > pos && text[i - 1] == '/';
            }
            return i + 1;
        }
    }
    if (pbSelfClosing != nullptr)
    {
        *pbSelfClosing = false;
    }
    return text.size();
}

std::size_t SkipPast(const std::string& text, std::size_t pos, const char* terminator, std::size_t len)
{
    const std::size_t found = text.find(terminator, pos);
    return found == std::string::npos ? text.size() : found + len;
}

// Start of the end tag that closes the element whose content starts at
// begin; the end of the text when the element is never closed.
std::size_t FindContentEnd(const std::string& text, std::size_t begin)
{
    int depth = 0;
    std::size_t pos = begin;
    while (true)
    {
        pos = text.find('<', pos);
        if (pos == std::string::npos)
        {
            return text.size();
        }
        if (text.compare(pos, 4, "<!--") == 0)
        {
            pos = SkipPast(text, pos + 4, "-->", 3);
        }
        else if (text.compare(pos, 9, "<![CDATA[") == 0)
        {
            pos = SkipPast(text, pos + 9, "]]>", 3);
        }
        else if (text.compare(pos, 2, "<?") == 0)
        {
            pos = SkipPast(text, pos + 2, "?>", 2);
        }
        else if (text.compare(pos, 2, "<!") == 0)
        {
            pos = SkipTag(text, pos + 2, nullptr);
        }
        else if (text.compare(pos, 2, "</") == 0)
        {
            if (depth == 0)
            {
                return pos;
            }
            --depth;
            pos = SkipTag(text, pos + 2, nullptr);
        }
        else
        {
            bool bSelfClosing = false;
            pos = SkipTag(text, pos + 1, &bSelfClosing);
            if (!bSelfClosing)
            {
                ++depth;
            }
        }
    }
}

} // namespace

struct CMarkup::Impl
{
    std::string text;
    pugi::xml_document doc;
    pugi::xml_node level;   // the node whose children are searched
    pugi::xml_node current; // the element found last at this level, or none
    bool wellFormed = false;
};

CMarkup::CMarkup()
    : m_pImpl(new Impl)
{
    SetDoc(std::string());
}

CMarkup::CMarkup(const std::string& strDoc)
    : m_pImpl(new Impl)
{
    SetDoc(strDoc);
}

CMarkup::~CMarkup() = default;

bool CMarkup::SetDoc(const std::string& strDoc)
{
    Impl& d = *m_pImpl;
    d.text = strDoc;
    // The parser works on its own copy; node offsets refer to d.text, which
    // is kept unchanged so that inner markup can be cut from it verbatim.
    const pugi::xml_parse_result result = d.doc.load_buffer(
        d.text.data(), d.text.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    d.wellFormed = static_cast<bool>(result) && !d.text.empty();
    ResetPos();
    return d.wellFormed;
}

bool CMarkup::Load(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
    {
        SetDoc(std::string());
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        SetDoc(std::string());
        return false;
    }
    return SetDoc(text);
}

bool CMarkup::IsWellFormed() const
{
    return m_pImpl->wellFormed;
}

const std::string& CMarkup::GetDoc() const
{
    return m_pImpl->text;
}

void CMarkup::ResetPos()
{
    m_pImpl->level = m_pImpl->doc;
    m_pImpl->current = pugi::xml_node();
}

bool CMarkup::FindElem(const std::string& strName)
{
    Impl& d = *m_pImpl;
    pugi::xml_node node = d.current ? d.current.next_sibling() : d.level.first_child();
    for (; node; node = node.next_sibling())
    {
        if (node.type() == pugi::node_element && (strName.empty() || strName == node.name()))
        {
            d.current = node;
            return true;
        }
    }
    return false;
}

bool CMarkup::IntoElem()
{
    Impl& d = *m_pImpl;
    if (!d.current)
    {
        return false;
    }
    d.level = d.current;
    d.current = pugi::xml_node();
    return true;
}

bool CMarkup::OutOfElem()
{
    Impl& d = *m_pImpl;
    if (d.level == d.doc)
    {
        return false;
    }
    d.current = d.level;
    d.level = d.level.parent();
    return true;
}

std::string CMarkup::GetTagName() const
{
    return m_pImpl->current ? std::string(m_pImpl->current.name()) : std::string();
}

std::string CMarkup::x_GetData() const
{
    std::string data;
    for (pugi::xml_node child = m_pImpl->current.first_child(); child; child = child.next_sibling())
    {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
        {
            data += child.value();
        }
    }
    return data;
}

std::string CMarkup::x_GetElemContent() const
{
    const Impl& d = *m_pImpl;
    if (!d.current)
    {
        return std::string();
    }
    const std::ptrdiff_t nameOffset = d.current.offset_debug();
    if (nameOffset < 0 || static_cast<std::size_t>(nameOffset) >= d.text.size())
    {
        return std::string();
    }
    bool bSelfClosing = false;
    const std::size_t begin = SkipTag(d.text, static_cast<std::size_t>(nameOffset), &bSelfClosing);
    if (bSelfClosing)
    {
        return std::string();
    }
    const std::size_t end = FindContentEnd(d.text, begin);
    return d.text.substr(begin, end - begin);
}

std::string CMarkup::x_GetAttrib(const std::string& strName) const
{
    const pugi::xml_attribute attr = m_pImpl->current.attribute(strName.c_str());
    return attr ? std::string(attr.value()) : std::string();
}
