/*
 * Stores the clickable regions that lead from one map to another in TInfo_HotZone. Each row holds
 * two map keys, the map it lies on and the map it opens, and reads filter on the first. Insert and
 * update share one list of bound values; the deletes touch this table only.
 */
#include "module/InfoMgr/DataProcess/HotZoneDataProcess.h"

#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

namespace {

// The two map keys come last here, unlike in the hot spot table where the map key follows the
// name. The order has to match the placeholders of both InsertInto and Update.
CSQLite3Params HotZoneValues(const tagHotZoneData& d)
{
    return {d.Name, d.XPos, d.YPos, d.Color, d.PicIndex, d.LocationEMapLSH, d.AssociatedEMapLSH};
}

} // namespace

tagHotZoneData::tagHotZoneData()
    : LSH(Gateway::kNoKey), Name(), XPos(0), YPos(0), Color(0xFFFFFFFFu), PicIndex(0),
      LocationEMapLSH(Gateway::kNoKey), AssociatedEMapLSH(Gateway::kNoKey)
{
}

void CHotZoneDataProcess::SelectByLocationEMapLSH(std::vector<tagHotZoneData>& vecData, unsigned int uiEmapLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    // A region on map 3 that leads to map 5 is returned for key 3 and not for key 5.
    CBaseProcess::Execute("SELECT * FROM TInfo_HotZone WHERE LocationEMapLSH = ?;", rs, {uiEmapLSH});
    while (!rs.m_bEOF)
    {
        tagHotZoneData d;
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(d.Name, rs.GetString(1));
        d.XPos = rs.GetInt(2);
        d.YPos = rs.GetInt(3);
        d.Color = static_cast<unsigned int>(rs.GetInt(4));
        d.PicIndex = rs.GetInt(5);
        // Column 6 is the map the region lies on and column 7 the one it leads to. Both are plain
        // keys of the same type, so the compiler would not notice a swap.
        d.LocationEMapLSH = static_cast<unsigned int>(rs.GetInt(6));
        d.AssociatedEMapLSH = static_cast<unsigned int>(rs.GetInt(7));
        vecData.push_back(d);
        rs.Next();
    }
}

void CHotZoneDataProcess::InsertInto(tagHotZoneData& data)
{
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_HotZone (Name, XPos, YPos, Color, PicIndex, LocationEMapLSH, "
                                "AssociatedEMapLSH) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING LSH;",
                                HotZoneValues(data), data.LSH);
}

void CHotZoneDataProcess::Update(const tagHotZoneData& data)
{
    CSQLite3Params params = HotZoneValues(data);
    // The key is the eighth value, for the WHERE clause that follows the seven assignments.
    params.push_back(data.LSH);
    CBaseProcess::Execute("UPDATE TInfo_HotZone SET Name = ?, XPos = ?, YPos = ?, Color = ?, PicIndex = ?, "
                          "LocationEMapLSH = ?, AssociatedEMapLSH = ? WHERE LSH = ?;",
                          params);
}

void CHotZoneDataProcess::Delete(unsigned int uiLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_HotZone WHERE LSH = ?;", {uiLSH});
}

void CHotZoneDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TInfo_HotZone;");
}

} // namespace Corvane
