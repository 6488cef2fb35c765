/*
 * Fills the small value kinds from inner markup, from attribute values or from a plain word list.
 * Each XML Parse sets up its own reader over the text it is handed and searches forward, so
 * elements must stand in the order they are looked for. After construction the present flags are
 * only ever set, never cleared, and a default read earlier stays in place, so a new value needs a
 * fresh object.
 */
#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

DefaultElement::DefaultElement()
    : m_bPresent(false)
    , m_Value(0)
{
}

MinMaxElement::MinMaxElement(const std::string& strXml)
    : m_bPresent(false)
    , m_Min(0)
    , m_Max(0)
    , m_bHasDefault(false)
    , m_Default(0)
{
    if (!strXml.empty())
    {
        Parse(strXml);
    }
}

void MinMaxElement::Parse(const std::string& strXml)
{
    if (strXml.empty())
    {
        return;
    }
    CMarkup xml(strXml);
    const bool bMin = xml.FindElem("Min");
    if (bMin)
    {
        m_Min = ToUInt(xml.x_GetData());
    }
    // The search goes on from "Min", so a "Max" written in front of it is missed: the element
    // stays not present although m_Min has already been stored.
    const bool bMax = xml.FindElem("Max");
    if (bMax)
    {
        m_Max = ToUInt(xml.x_GetData());
    }
    // "Default" is looked for only behind both bounds. Min 1, Max 25 and Default 12 give a present
    // element with default 12; Min 1 and Default 12 alone set neither flag.
    if (bMin && bMax)
    {
        if (xml.FindElem("Default"))
        {
            m_Default = ToUInt(xml.x_GetData());
            m_bHasDefault = true;
        }
        m_bPresent = true;
    }
}

void MinMaxElement::SetValue(unsigned int nMin, unsigned int nMax)
{
    m_Min = nMin;
    m_Max = nMax;
    if (nMin != 0 || nMax != 0)
    {
        m_bPresent = true;
    }
}

template <>
void ParseRangeElem<std::vector<int>>(std::vector<int>& list, CMarkup& xml)
{
    if (xml.FindElem("Range"))
    {
        StringToArray<int>(list, xml.x_GetData(), ',');
    }
}

RangeElement::RangeElement(const std::string& strXml)
    : m_bPresent(false)
    , m_bHasDefault(false)
    , m_Default(0)
{
    if (!strXml.empty())
    {
        Parse(strXml);
    }
}

void RangeElement::Parse(const std::string& strXml)
{
    if (strXml.empty())
    {
        return;
    }
    CMarkup xml(strXml);
    ParseRangeElem(m_Range, xml);
    if (!m_Range.empty())
    {
        if (xml.FindElem("Default"))
        {
            m_Default = ToUInt(xml.x_GetData());
            m_bHasDefault = true;
        }
        m_bPresent = true;
    }
}

void RangeElement::SetValue(const std::vector<int>& vecRange)
{
    m_Range = vecRange;
    if (!m_Range.empty())
    {
        m_bPresent = true;
    }
}

MinMaxOrRangeElement::MinMaxOrRangeElement(const std::string& strXml)
    : m_bPresent(false)
{
    if (!strXml.empty())
    {
        Parse(strXml);
    }
}

void MinMaxOrRangeElement::Parse(const std::string& strXml)
{
    // Once bounds are found the list is not read at all, so callers must test the flag of the part
    // they use.
    m_MinMax.Parse(strXml);
    if (m_MinMax.m_bPresent)
    {
        m_bPresent = true;
        return;
    }
    m_Range.Parse(strXml);
    if (m_Range.m_bPresent)
    {
        m_bPresent = true;
    }
}

OptElement::OptElement(const std::string& strText)
    : m_bPresent(false)
{
    Parse(strText);
}

void OptElement::Parse(const std::string& strText)
{
    StringToArray<std::string>(m_Opt, strText, ',');
    if (!m_Opt.empty())
    {
        m_bPresent = true;
    }
}

} // namespace Corvane
