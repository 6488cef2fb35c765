/*
 * Loads and saves TInfo_TVWall rows. Select resets the record before it queries, so the
 * constructor's defaults remain when the table is empty. Update and DeleteByLSH find their row by
 * the key that Select or InsertInto left in the record.
 */
#include "module/InfoMgr/DataProcess/TVWallDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"

namespace Corvane {

tagTVWallData::tagTVWallData() : LSH(0xFFFFFFFFu), CurOutputCfg(0) {}

bool CTVWallDataProcess::Select(tagTVWallData& data)
{
    data = tagTVWallData();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_TVWall ORDER BY LSH;", rs);
    // Rows arrive in key order, so the first is the one wanted; later ones are not read.
    if (rs.m_bEOF)
        return false;
    data.LSH = static_cast<unsigned int>(rs.GetInt(0));
    data.CurOutputCfg = rs.GetInt(1);
    return true;
}

void CTVWallDataProcess::InsertInto(tagTVWallData& data)
{
    data.LSH = InsertReturningKey("INSERT INTO TInfo_TVWall(CurOutputCfg) VALUES(?) RETURNING LSH", {data.CurOutputCfg});
}

void CTVWallDataProcess::Update(const tagTVWallData& data)
{
    CBaseProcess::Execute("UPDATE TInfo_TVWall SET CurOutputCfg = ? WHERE LSH = ?",
                          {data.CurOutputCfg, static_cast<int>(data.LSH)});
}

void CTVWallDataProcess::DeleteByLSH(unsigned int uiLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_TVWall WHERE LSH = ?", {static_cast<int>(uiLSH)});
}

} // namespace Corvane
