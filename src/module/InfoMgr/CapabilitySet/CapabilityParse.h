#pragma once

// Internal to the capability documents: the walker that reads one record's
// elements in their fixed lookup order, and the reading rules its tables are
// made of. Every rule is one step: it looks for its element with a forward
// search at the reader's current level (so an element standing before one
// found earlier is not seen) and, when found, fills one member and, by its
// marking, the record's present flag.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"
#include "module/InfoMgr/DataProcess/BaseProcess.h" // ConvertFromString, StringToArray
#include "platform/markup/Markup.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Corvane
{
namespace CapabilityParse
{

// When a found element sets the record's present flag.
enum class Mark
{
    No,        // never
    Yes,       // whenever the element is found
    IfPresent, // when the member (kind, record or list) is present afterwards
    IfNonZero, // numbers: when the value read is not 0
};

// Where a value is read from.
enum class From
{
    Data,    // the element's text, references decoded
    Content, // the element's inner markup as written
};

// Which entries a repeated element adds to its list.
enum class Keep
{
    All,       // every entry, present or not
    IfPresent, // only entries whose present flag is set
};

template <class R>
using Step = std::function<void(R&, CMarkup&)>;

template <class R>
using Table = std::vector<Step<R>>;

inline std::string Read(const CMarkup& xml, From from)
{
    return from == From::Data ? xml.x_GetData() : xml.x_GetElemContent();
}

inline unsigned int ToUInt(const std::string& strText)
{
    return ConvertFromString<unsigned int>(strText);
}

inline int ToInt(const std::string& strText)
{
    return ConvertFromString<int>(strText);
}

// An attribute read as a number: 0 when missing or empty.
inline unsigned int AttribUInt(const CMarkup& xml, const char* szName)
{
    const std::string strValue = xml.x_GetAttrib(szName);
    return strValue.empty() ? 0 : ToUInt(strValue);
}

template <class R>
void Walk(R& rec, CMarkup& xml, const Table<R>& table)
{
    for (const Step<R>& step : table)
    {
        step(rec, xml);
    }
}

// A record handed the inner markup of its element.
template <class R>
void ParseRecord(R& rec, const std::string& strXml, const Table<R>& table)
{
    if (strXml.empty())
    {
        return;
    }
    CMarkup xml(strXml);
    Walk(rec, xml, table);
}

// A document record: steps into its root when the text has it at the top
// level, and searches the top level otherwise.
template <class R>
void ParseDocument(R& rec, const std::string& strXml, const char* szRoot, const Table<R>& table)
{
    if (strXml.empty())
    {
        return;
    }
    CMarkup xml(strXml);
    if (xml.FindElem(szRoot))
    {
        xml.IntoElem();
    }
    Walk(rec, xml, table);
}

template <class R>
void MarkIf(R& rec, bool bCondition)
{
    if (bCondition)
    {
        rec.m_bPresent = true;
    }
}

// ---- numbers, flags and texts -------------------------------------------

template <class R>
Step<R> Count(const char* szName, unsigned int R::*pMember, Mark mark = Mark::Yes, From from = From::Data)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            rec.*pMember = ToUInt(Read(xml, from));
            MarkIf(rec, mark == Mark::Yes || (mark == Mark::IfNonZero && rec.*pMember != 0));
        }
    };
}

template <class R>
Step<R> Signed(const char* szName, int R::*pMember, Mark mark = Mark::Yes, From from = From::Data)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            rec.*pMember = ToInt(Read(xml, from));
            MarkIf(rec, mark == Mark::Yes || (mark == Mark::IfNonZero && rec.*pMember != 0));
        }
    };
}

// A yes/no value that is true exactly when the text reads 1.
template <class R>
Step<R> Flag(const char* szName, bool R::*pMember, Mark mark = Mark::Yes)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            rec.*pMember = ToInt(xml.x_GetData()) == 1;
            MarkIf(rec, mark == Mark::Yes);
        }
    };
}

// A yes/no value that is true exactly when the text is "true".
template <class R>
Step<R> TrueText(const char* szName, bool R::*pMember, From from = From::Data)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            rec.*pMember = Read(xml, from) == "true";
            rec.m_bPresent = true;
        }
    };
}

template <class R>
Step<R> Text(const char* szName, std::string R::*pMember, Mark mark, From from)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            rec.*pMember = Read(xml, from);
            MarkIf(rec, mark == Mark::Yes);
        }
    };
}

// Comma-separated numbers; present when the list is not empty.
template <class R>
Step<R> IntList(const char* szName, std::vector<int> R::*pMember, From from)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            StringToArray<int>(rec.*pMember, Read(xml, from), ',');
            MarkIf(rec, !(rec.*pMember).empty());
        }
    };
}

// ---- element kinds and child records in element form ---------------------

// The element's inner markup goes to the member's own Parse.
template <class R, class K>
Step<R> Child(const char* szName, K R::*pMember, Mark mark = Mark::IfPresent)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            (rec.*pMember).Parse(xml.x_GetElemContent());
            MarkIf(rec, mark == Mark::Yes || (mark == Mark::IfPresent && (rec.*pMember).m_bPresent));
        }
    };
}

// ---- attribute form -----------------------------------------------------

// Attribute "opt" as a list of words.
template <class R>
Step<R> OptAttr(const char* szName, OptElement R::*pMember, Mark mark = Mark::IfPresent)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            (rec.*pMember).Parse(xml.x_GetAttrib("opt"));
            MarkIf(rec, mark == Mark::Yes || (mark == Mark::IfPresent && (rec.*pMember).m_bPresent));
        }
    };
}

// Attributes "min" and "max" as bounds.
template <class R>
Step<R> MinMaxAttr(const char* szName, MinMaxElement R::*pMember, Mark mark)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            (rec.*pMember).SetValue(AttribUInt(xml, "min"), AttribUInt(xml, "max"));
            MarkIf(rec, mark == Mark::Yes || (mark == Mark::IfPresent && (rec.*pMember).m_bPresent));
        }
    };
}

// Attributes "min" and "max" into the bounds part and "opt" into the list
// part; the element's own present flag and the record's are left alone.
template <class R>
Step<R> IntervalAttr(const char* szName, MinMaxOrRangeElement R::*pMember)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            MinMaxOrRangeElement& element = rec.*pMember;
            element.m_MinMax.SetValue(AttribUInt(xml, "min"), AttribUInt(xml, "max"));
            std::vector<int> values;
            StringToArray<int>(values, xml.x_GetAttrib("opt"), ',');
            element.m_Range.SetValue(values);
        }
    };
}

// ---- repeated elements --------------------------------------------------

// Appends an entry built from one element's inner markup.
template <class E>
void AddEntry(std::vector<E>& list, const std::string& strXml, bool bSkipEmpty, Keep keep)
{
    if (bSkipEmpty && strXml.empty())
    {
        return;
    }
    E entry(strXml);
    if (keep == Keep::All || entry.m_bPresent)
    {
        list.push_back(entry);
    }
}

// Every further element of that name at the current level; the position
// stays on the last one, so later lookups continue behind the list.
template <class R, class E>
Step<R> Repeated(const char* szName, std::vector<E> R::*pMember, bool bSkipEmpty, Keep keep, Mark mark = Mark::IfPresent)
{
    return [=](R& rec, CMarkup& xml) {
        while (xml.FindElem(szName))
        {
            AddEntry(rec.*pMember, xml.x_GetElemContent(), bSkipEmpty, keep);
        }
        MarkIf(rec, mark == Mark::IfPresent && !(rec.*pMember).empty());
    };
}

// Reads every entry element inside the current element and returns to it.
template <class E>
void ReadEntries(CMarkup& xml, const char* szEntry, std::vector<E>& list, bool bSkipEmpty, Keep keep)
{
    xml.IntoElem();
    while (xml.FindElem(szEntry))
    {
        AddEntry(list, xml.x_GetElemContent(), bSkipEmpty, keep);
    }
    xml.OutOfElem();
}

// A list element holding repeated entry elements: the entries are read
// inside it and the search goes on after the list element.
template <class R, class E>
Step<R> EntryList(const char* szList, const char* szEntry, std::vector<E> R::*pMember, bool bSkipEmpty, Keep keep)
{
    return [=](R& rec, CMarkup& xml) {
        if (xml.FindElem(szList))
        {
            ReadEntries(xml, szEntry, rec.*pMember, bSkipEmpty, keep);
            MarkIf(rec, !(rec.*pMember).empty());
        }
    };
}

} // namespace CapabilityParse
} // namespace Corvane
