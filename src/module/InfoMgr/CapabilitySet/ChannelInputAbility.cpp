/*
 * Reads the document with two step tables: the outer one takes the channel number and hands the
 * inner markup of "RecordPlan" to the nested record, which has its own table. The channel number
 * alone marks the document present, so test the plan's own flag before using its duration.
 */
#include "module/InfoMgr/CapabilitySet/ChannelInputAbility.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

const Table<RecordPlan>& RecordPlanTable()
{
    static const Table<RecordPlan> table = {
        [](RecordPlan& rec, CMarkup& xml) {
            if (xml.FindElem("recorderDuration"))
            {
                const std::string strMax = xml.x_GetAttrib("max");
                // Only a missing or empty "max" falls back to 60. A "max" of 0 gives bounds 0 to
                // 0, for which SetValue does not set the duration's flag, while the plan is still
                // marked present.
                rec.m_recorderDuration.SetValue(0, strMax.empty() ? 60 : ToUInt(strMax));
                rec.m_bPresent = true;
            }
        },
    };
    return table;
}

const Table<ChannelInputAbility>& ChannelInputTable()
{
    using R = ChannelInputAbility;
    static const Table<R> table = {
        Count("channelNO", &R::m_channelNO, Mark::Yes, From::Content),
        Child("RecordPlan", &R::m_RecordPlan),
    };
    return table;
}

} // namespace

RecordPlan::RecordPlan(const std::string& strXml)
{
    Parse(strXml);
}

void RecordPlan::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, RecordPlanTable());
}

ChannelInputAbility::ChannelInputAbility(const std::string& strXml)
{
    Parse(strXml);
}

void ChannelInputAbility::Parse(const std::string& strXml)
{
    ParseDocument(*this, strXml, "ChannelInputAbility", ChannelInputTable());
}

} // namespace Corvane
