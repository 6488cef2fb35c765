/*
 * Reads and writes the electronic maps in TInfo_Emap. Insert and update share one list of bound
 * values, while reads take the columns by position with the key first. Both deletes go through
 * DependentRows, so the rows that hang on a map go with it.
 */
#include "module/InfoMgr/DataProcess/EmapDataProcess.h"

#include "module/InfoMgr/DataProcess/DependentRows.h"
#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

namespace {

// The seven non-key columns, in the order of the placeholders in both InsertInto and Update. A new
// column has to be added here, in both statements and in SelectAll together.
CSQLite3Params EmapValues(const tagEmapData& d)
{
    return {d.Name, d.GroupLSH, d.MapFilePath, d.ViewXPos, d.ViewYPos, d.IsLockScale, d.Scale};
}

} // namespace

tagEmapData::tagEmapData()
    : LSH(Gateway::kNoKey), Name(), GroupLSH(Gateway::kNoKey), MapFilePath(), ViewXPos(0), ViewYPos(0),
      IsLockScale(false), Scale(1.0)
{
}

void CEmapDataProcess::SelectAll(std::vector<tagEmapData>& vecData)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Emap;", rs);
    while (!rs.m_bEOF)
    {
        tagEmapData d;
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(d.Name, rs.GetString(1));
        // The cast turns a -1 into 4294967295, which is the value of Gateway::kNoKey.
        d.GroupLSH = static_cast<unsigned int>(rs.GetInt(2));
        CopyToField(d.MapFilePath, rs.GetString(3));
        d.ViewXPos = rs.GetInt(4);
        d.ViewYPos = rs.GetInt(5);
        d.IsLockScale = rs.GetInt(6) != 0;
        d.Scale = rs.GetDouble(7);
        vecData.push_back(d);
        rs.Next();
    }
}

void CEmapDataProcess::InsertInto(tagEmapData& data)
{
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Emap (Name, GroupLSH, MapFilePath, ViewXPos, ViewYPos, "
                                "IsLockScale, Scale) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING LSH;",
                                EmapValues(data), data.LSH);
}

void CEmapDataProcess::Update(const tagEmapData& data)
{
    CSQLite3Params params = EmapValues(data);
    // The key goes in last because the WHERE placeholder is the eighth and final one.
    params.push_back(data.LSH);
    CBaseProcess::Execute("UPDATE TInfo_Emap SET Name = ?, GroupLSH = ?, MapFilePath = ?, ViewXPos = ?, "
                          "ViewYPos = ?, IsLockScale = ?, Scale = ? WHERE LSH = ?;",
                          params);
}

void CEmapDataProcess::Delete(unsigned int uiLSH)
{
    DependentRows::DeleteEmaps("LSH = ?", {uiLSH});
}

void CEmapDataProcess::DeleteAll()
{
    // A condition that holds for every row sends the full clear down the same path as a single
    // delete.
    DependentRows::DeleteEmaps("1 = 1", {});
}

} // namespace Corvane
