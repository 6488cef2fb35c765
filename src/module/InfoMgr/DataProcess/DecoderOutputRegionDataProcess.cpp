/*
 * Stores the regions of decoder outputs in TInfo_DecoderOutputRegion. Rows have no key of their
 * own, so an output key together with a region number picks the rows to update or delete. Nothing
 * is therefore handed back by an insert, and the caller must choose the region number beforehand.
 */
#include "module/InfoMgr/DataProcess/DecoderOutputRegionDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"

namespace Corvane {

// Output key and region number start with all bits set, and both must be given real values before
// InsertInto, since later calls find the row by them.
tagDecoderOutputRegionData::tagDecoderOutputRegionData()
    : DecoderOutputLSH(0xFFFFFFFFu), RegionNo(0xFFFFFFFFu), Usage(UsageNone)
{
    RegionIndex[0] = '\0';
}

// Replaces the content of vecData; an output without regions leaves it empty.
void CDecoderOutputRegionDataProcess::SelectByOutputLSH(std::vector<tagDecoderOutputRegionData>& vecData,
                                                        unsigned int uiOutputLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_DecoderOutputRegion WHERE DecoderOutputLSH = ?",
                          rs, {static_cast<int>(uiOutputLSH)});
    while (!rs.m_bEOF)
    {
        tagDecoderOutputRegionData d;
        // Column numbers follow the table order: output key, region number, index text, usage.
        // Unsigned numbers pass through int both ways, so 0xFFFFFFFF is written as -1 and read
        // back as 0xFFFFFFFF.
        d.DecoderOutputLSH = static_cast<unsigned int>(rs.GetInt(0));
        d.RegionNo = static_cast<unsigned int>(rs.GetInt(1));
        CopyToField(d.RegionIndex, rs.GetString(2));
        d.Usage = static_cast<tagDecoderOutputRegionData::UsageType>(rs.GetInt(3));
        vecData.push_back(d);
        rs.Next();
    }
}

void CDecoderOutputRegionDataProcess::InsertInto(const tagDecoderOutputRegionData& data)
{
    CBaseProcess::Execute(
        "INSERT INTO TInfo_DecoderOutputRegion(DecoderOutputLSH, RegionNo, RegionIndex, Usage) VALUES(?, ?, ?, ?)",
        {static_cast<int>(data.DecoderOutputLSH), static_cast<int>(data.RegionNo),
         data.RegionIndex, static_cast<int>(data.Usage)});
}

// Only the index text and usage change; the pair that names the region stays. If several rows
// share the pair, all of them are changed, and if none has it, nothing is inserted.
void CDecoderOutputRegionDataProcess::UpdateByOutputAndRegNo(const std::string& strRegionIndex,
                                                             tagDecoderOutputRegionData::UsageType eUsage,
                                                             unsigned int uiOutputLSH, unsigned int uiRegionNo)
{
    CBaseProcess::Execute("UPDATE TInfo_DecoderOutputRegion SET RegionIndex = ?, Usage = ? "
                          "WHERE DecoderOutputLSH = ? AND RegionNo = ?",
                          {strRegionIndex, static_cast<int>(eUsage), static_cast<int>(uiOutputLSH),
                           static_cast<int>(uiRegionNo)});
}

void CDecoderOutputRegionDataProcess::DeleteByOutputAndRegNo(unsigned int uiOutputLSH, unsigned int uiRegionNo)
{
    CBaseProcess::Execute("DELETE FROM TInfo_DecoderOutputRegion WHERE DecoderOutputLSH = ? AND RegionNo = ?",
                          {static_cast<int>(uiOutputLSH), static_cast<int>(uiRegionNo)});
}

void CDecoderOutputRegionDataProcess::DeleteAllOutputRegions()
{
    CBaseProcess::Execute("DELETE FROM TInfo_DecoderOutputRegion;");
}

} // namespace Corvane
