/*
 * Maps TInfo_StreamOnWall rows to tagStreamOnWall records. One pair of output and region can hold
 * several rows, so reading and clearing work on the pair, while Delete removes a single row by the
 * key that InsertInto left in the record. There is no update, so changing a row means deleting and
 * inserting it.
 */
#include "module/InfoMgr/DataProcess/StreamOnWallDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"

namespace Corvane {

tagStreamOnWall::tagStreamOnWall()
    : LSH(0xFFFFFFFFu), DecoderOutputLSH(0xFFFFFFFFu), RegionNo(0xFFFFFFFFu), GroupLSH(0xFFFFFFFFu),
      StreamLSH(0xFFFFFFFFu), StreamEnable(false)
{
}

void CStreamOnWallDataProcess::SelectByOutputAndRegNo(std::vector<tagStreamOnWall>& vecData,
                                                      unsigned int uiOutputLSH, unsigned int uiRegionNo)
{
    vecData.clear();
    CSQLite3Recordset rs;
    // Keys are bound as int here and in InsertInto, so both sides use the same form: 0xFFFFFFFF is
    // written as -1 and looked up as -1.
    CBaseProcess::Execute("SELECT * FROM TInfo_StreamOnWall WHERE DecoderOutputLSH = ? AND RegionNo = ?",
                          rs, {static_cast<int>(uiOutputLSH), static_cast<int>(uiRegionNo)});
    while (!rs.m_bEOF)
    {
        tagStreamOnWall d;
        // The positions follow the table's column order because of SELECT *. The cast back to
        // unsigned turns a stored -1 into 0xFFFFFFFF again.
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        d.DecoderOutputLSH = static_cast<unsigned int>(rs.GetInt(1));
        d.RegionNo = static_cast<unsigned int>(rs.GetInt(2));
        d.GroupLSH = static_cast<unsigned int>(rs.GetInt(3));
        d.StreamLSH = static_cast<unsigned int>(rs.GetInt(4));
        d.StreamEnable = rs.GetInt(5) != 0;
        vecData.push_back(d);
        rs.Next();
    }
}

void CStreamOnWallDataProcess::InsertInto(tagStreamOnWall& data)
{
    data.LSH = InsertReturningKey(
        "INSERT INTO TInfo_StreamOnWall(DecoderOutputLSH, RegionNo, GroupLSH, StreamLSH, StreamEnable) "
        "VALUES(?, ?, ?, ?, ?) RETURNING LSH",
        {static_cast<int>(data.DecoderOutputLSH), static_cast<int>(data.RegionNo), static_cast<int>(data.GroupLSH),
         static_cast<int>(data.StreamLSH), data.StreamEnable ? 1 : 0});
}

void CStreamOnWallDataProcess::DeleteByOutputAndRegNo(unsigned int uiOutputLSH, unsigned int uiRegionNo)
{
    CBaseProcess::Execute("DELETE FROM TInfo_StreamOnWall WHERE DecoderOutputLSH = ? AND RegionNo = ?",
                          {static_cast<int>(uiOutputLSH), static_cast<int>(uiRegionNo)});
}

void CStreamOnWallDataProcess::Delete(unsigned int uiLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_StreamOnWall WHERE LSH = ?", {static_cast<int>(uiLSH)});
}

void CStreamOnWallDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TInfo_StreamOnWall;");
}

} // namespace Corvane
