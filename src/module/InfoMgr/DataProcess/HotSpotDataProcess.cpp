/*
 * Stores the camera icons of the maps in TInfo_HotSpot and reads them back one map at a time.
 * Insert and update share one list of bound values, and reads take the columns by position with
 * the key first. The deletes here touch this one table only.
 */
#include "module/InfoMgr/DataProcess/HotSpotDataProcess.h"

#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

namespace {

// The seven non-key columns in the placeholder order of InsertInto and Update; the key is left out
// because an insert has none yet.
CSQLite3Params HotSpotValues(const tagHotSpotData& d)
{
    return {d.Name, d.EmapLSH, d.StreamLSH, d.XPos, d.YPos, d.Color, d.PicIndex};
}

} // namespace

tagHotSpotData::tagHotSpotData()
    : LSH(Gateway::kNoKey), Name(), EmapLSH(Gateway::kNoKey), StreamLSH(Gateway::kNoKey), XPos(0), YPos(0),
      Color(0xFFFFFFFFu), PicIndex(0)
{
}

void CHotSpotDataProcess::SelectByEMapLSH(std::vector<tagHotSpotData>& vecData, unsigned int uiEmapLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    // A map without hot spots, or a key that no map has, gives an empty list and not an error.
    CBaseProcess::Execute("SELECT * FROM TInfo_HotSpot WHERE EmapLSH = ?;", rs, {uiEmapLSH});
    while (!rs.m_bEOF)
    {
        tagHotSpotData d;
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(d.Name, rs.GetString(1));
        d.EmapLSH = static_cast<unsigned int>(rs.GetInt(2));
        d.StreamLSH = static_cast<unsigned int>(rs.GetInt(3));
        d.XPos = rs.GetInt(4);
        d.YPos = rs.GetInt(5);
        // The cast keeps the bit pattern: an opaque colour has its top bit set and reads as a
        // negative int, so -1 becomes 0xFFFFFFFF.
        d.Color = static_cast<unsigned int>(rs.GetInt(6));
        d.PicIndex = rs.GetInt(7);
        vecData.push_back(d);
        rs.Next();
    }
}

void CHotSpotDataProcess::InsertInto(tagHotSpotData& data)
{
    // EmapLSH must name the owning map by now, since SelectByEMapLSH finds a spot only through it
    // and a fresh record carries -1.
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_HotSpot (Name, EmapLSH, StreamLSH, XPos, YPos, Color, PicIndex) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING LSH;",
                                HotSpotValues(data), data.LSH);
}

void CHotSpotDataProcess::Update(const tagHotSpotData& data)
{
    CSQLite3Params params = HotSpotValues(data);
    // The key fills the eighth placeholder, the one in the WHERE clause.
    params.push_back(data.LSH);
    CBaseProcess::Execute("UPDATE TInfo_HotSpot SET Name = ?, EmapLSH = ?, StreamLSH = ?, XPos = ?, YPos = ?, "
                          "Color = ?, PicIndex = ? WHERE LSH = ?;",
                          params);
}

void CHotSpotDataProcess::Delete(unsigned int uiLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_HotSpot WHERE LSH = ?;", {uiLSH});
}

void CHotSpotDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TInfo_HotSpot;");
}

} // namespace Corvane
