/*
 * Fills the dynamic channel records from XML by running tables of steps, one table per record. The
 * constructors only call Parse, which hands the record and its table to ParseRecord, or to
 * ParseDocument with the root name for the whole document.
 */
#include "module/InfoMgr/CapabilitySet/DynChannelAbility.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

const Table<chanNICConfig>& NICConfigTable()
{
    using R = chanNICConfig;
    static const Table<R> table = {
        [](R& rec, CMarkup& xml) {
            if (xml.FindElem("NICSelect"))
            {
                // A 0 gives false but still marks the record, which sets it apart from a missing
                // element.
                rec.m_NICSelect = ToUInt(xml.x_GetElemContent()) != 0;
                rec.m_bPresent = true;
            }
        },
        OptAttr("NICType", &R::m_NICType),
    };
    return table;
}

const Table<DynChannelAbility>& DynChannelTable()
{
    using R = DynChannelAbility;
    static const Table<R> table = {
        [](R& rec, CMarkup& xml) {
            if (xml.FindElem("channelNO"))
            {
                // Without the element a new record keeps its starting value of -1.
                rec.m_channelNO = static_cast<int>(ToUInt(xml.x_GetElemContent()));
                rec.m_bPresent = true;
            }
        },
        Child("chanNICConfig", &R::m_chanNICConfig),
    };
    return table;
}

} // namespace

chanNICConfig::chanNICConfig(const std::string& strXml)
{
    Parse(strXml);
}

void chanNICConfig::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, NICConfigTable());
}

DynChannelAbility::DynChannelAbility(const std::string& strXml)
{
    Parse(strXml);
}

void DynChannelAbility::Parse(const std::string& strXml)
{
    ParseDocument(*this, strXml, "DynChannelAbility", DynChannelTable());
}

} // namespace Corvane
