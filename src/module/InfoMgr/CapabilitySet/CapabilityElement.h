#pragma once

// The small element kinds that hold one capability value each, shared by
// every capability document record. A kind starts with its present flag:
// callers test it before they read the values.

#include <sstream>
#include <string>
#include <vector>

class CMarkup;

namespace Corvane
{

// A plain number with a present flag; no document fills one by itself.
class DefaultElement
{
public:
    DefaultElement();

    bool m_bPresent;
    int m_Value;
};

// Bounds read from "Min" and "Max" children, with an optional "Default".
class MinMaxElement
{
public:
    explicit MinMaxElement(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);
    // Bounds taken from attributes: present when either is non-zero, and
    // never cleared.
    void SetValue(unsigned int nMin, unsigned int nMax);

    bool m_bPresent;
    unsigned int m_Min;
    unsigned int m_Max;
    bool m_bHasDefault;
    unsigned int m_Default;
};

// Allowed values read from the comma-separated text of a "Range" child,
// with an optional "Default".
class RangeElement
{
public:
    explicit RangeElement(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);
    // Values taken from an attribute: present when not empty, never cleared.
    void SetValue(const std::vector<int>& vecRange);

    bool m_bPresent;
    std::vector<int> m_Range;
    bool m_bHasDefault;
    unsigned int m_Default; // unsigned although the values are signed, as devices send it
};

// Either bounds or a list of values; the bounds win when both are given.
class MinMaxOrRangeElement
{
public:
    explicit MinMaxOrRangeElement(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent;
    MinMaxElement m_MinMax;
    RangeElement m_Range;
};

// A list of words from a comma-separated text (not XML).
class OptElement
{
public:
    explicit OptElement(const std::string& strText = std::string());
    void Parse(const std::string& strText);

    bool m_bPresent;
    std::vector<std::string> m_Opt;
};

// Splits the text of the next "Range" element at the reader's level into the
// list (cleared first); leaves the list alone when there is no "Range".
template <typename List>
void ParseRangeElem(List& list, CMarkup& xml);

template <>
void ParseRangeElem<std::vector<int>>(std::vector<int>& list, CMarkup& xml);

// Writes the values in decimal, joined by the separator, with none at either
// end; an empty list gives an empty text.
template <typename T>
void ArrayToString(std::string& strText, const std::vector<T>& values, char cSeparator)
{
    strText.clear();
    strText.reserve(values.size() * 3);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        if (i != 0)
        {
            strText += cSeparator;
        }
        std::ostringstream os;
        os << values[i];
        strText += os.str();
    }
}

} // namespace Corvane
