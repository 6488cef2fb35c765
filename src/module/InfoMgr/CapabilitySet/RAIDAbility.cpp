/*
 * Turns the XML text of the RAID capability document into a RAID record. Two tables, each built
 * once, pair element names with the fields that receive them, and the Parse methods hand their
 * table to the shared parser: the migration record through ParseRecord, the whole document through
 * ParseDocument with the root name "RAID". The constructors run the same Parse, so building a
 * record from text and parsing into an existing one take one path.
 */
#include "module/InfoMgr/CapabilitySet/RAIDAbility.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

// A limit holds its number in a "Value" child, read with a reader of its own.
Step<RAID> Value(const char* szName, int RAID::*pMember)
{
    // The step sits in a static table and runs after this function has returned, so the name and
    // the member pointer are captured by value; the name must be a literal or live as long as the
    // table.
    return [=](RAID& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            CMarkup value(xml.x_GetElemContent());
            if (value.FindElem("Value"))
            {
                // Without the element or its "Value" child this line is not reached and the field
                // keeps its number, 0 in a new record.
                rec.*pMember = ToInt(value.x_GetData());
            }
        }
    };
}

const Table<MigrateArrayType>& MigrateTable()
{
    using R = MigrateArrayType;
    static const Table<R> table = {
        Child("RAID0", &R::m_RAID0),
        Child("RAID1", &R::m_RAID1),
        Child("RAID10", &R::m_RAID10),
        Child("RAID1E", &R::m_RAID1E),
        Child("RAID5", &R::m_RAID5),
        Child("RAID6", &R::m_RAID6),
        Child("RAID50", &R::m_RAID50),
        Child("JBOD", &R::m_JBOD),
        Child("RAID60", &R::m_RAID60),
    };
    return table;
}

const Table<RAID>& RAIDTable()
{
    using R = RAID;
    static const Table<R> table = {
        Child("RaidType", &R::m_RaidType),
        Child("RaidAutoRebuild", &R::m_RaidAutoRebuild),
        Child("AdapterUpgrade", &R::m_AdapterUpgrade),
        Value("MaxPdCount", &R::m_MaxPdCount),
        Value("MaxArrayCount", &R::m_MaxArrayCount),
        Value("MaxVdCount", &R::m_MaxVdCount),
        Value("MaxCreateVdCount", &R::m_MaxCreateVdCount),
        Child("SpareType", &R::m_SpareType),
        Child("RaidMode", &R::m_RaidMode),
        Child("RebuildArray", &R::m_RebuildArray),
        Child("MigrateArray", &R::m_MigrateArray),
        Child("MigrateArrayType", &R::m_MigrateArrayType),
        Child("ScanArray", &R::m_ScanArray),
        Child("StopArray", &R::m_StopArray),
        Child("ArrayInitType", &R::m_ArrayInitType),
        Child("VdInitType", &R::m_VdInitType),
        Value("MinVdSize", &R::m_MinVdSize),
    };
    return table;
}

} // namespace

MigrateArrayType::MigrateArrayType(const std::string& strXml)
{
    Parse(strXml);
}

void MigrateArrayType::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, MigrateTable());
}

RAID::RAID(const std::string& strXml)
{
    Parse(strXml);
}

void RAID::Parse(const std::string& strXml)
{
    ParseDocument(*this, strXml, "RAID", RAIDTable());
}

} // namespace Corvane
