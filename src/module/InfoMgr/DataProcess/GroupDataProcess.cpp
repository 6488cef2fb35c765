/*
 * Stores the camera groups and lists them in display order. A new group is inserted without a
 * position and gets one later through UpdateSequence, apart from the name and index text that
 * Update rewrites. Deletes go through DependentRows so that a group's cameras and map are removed
 * with it.
 */
#include "module/InfoMgr/DataProcess/GroupDataProcess.h"

#include "module/InfoMgr/DataProcess/DependentRows.h"
#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

namespace {

void ReadGroup(const CSQLite3Recordset& rs, tagGroupData& g)
{
    g.LSH = static_cast<unsigned int>(rs.GetInt(0));
    CopyToField(g.Name, rs.GetString(1));
    CopyToField(g.GroupIndex, rs.GetString(2));
    g.Sequence = rs.GetInt(3);
}

} // namespace

tagGroupData::tagGroupData() : LSH(Gateway::kNoKey), Name(), GroupIndex(), Sequence(-1) {}

// ---------------------------------------------------------------------------
// CGroupDataProcess

bool CGroupDataProcess::IsGroupIndexExist(const char* pszIndex)
{
    // COUNT yields a row even when nothing matches, so 0 means the index text is free.
    return Gateway::ScalarInt("SELECT COUNT(*) FROM TInfo_Group WHERE GroupIndex = ?;", {pszIndex}) != 0;
}

void CGroupDataProcess::SelectAll(std::vector<tagGroupData>& vecData)
{
    vecData.clear();
    // The SQL sorts -1 before the real positions, so those groups are set aside and appended at
    // the end. With keys 1 to 4 at positions 2, -1, 0, -1 the rows arrive as 2, 4, 3, 1 and are
    // returned as 3, 1, 2, 4.
    std::vector<tagGroupData> unpositioned;
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Group ORDER BY Sequence, LSH;", rs);
    while (!rs.m_bEOF)
    {
        tagGroupData g;
        ReadGroup(rs, g);
        (g.Sequence == -1 ? unpositioned : vecData).push_back(g);
        rs.Next();
    }
    vecData.insert(vecData.end(), unpositioned.begin(), unpositioned.end());
}

bool CGroupDataProcess::SelectByLSH(tagGroupData& data, unsigned int uiLSH)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Group WHERE LSH = ?;", rs, {uiLSH});
    if (rs.m_bEOF)
    {
        // Here LSH becomes 0, not the -1 of a fresh record, so test the result and not the key.
        ZeroRecord(data);
        return false;
    }
    data = tagGroupData();
    ReadGroup(rs, data);
    return true;
}

void CGroupDataProcess::InsertInto(tagGroupData& data)
{
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Group (Name, GroupIndex) VALUES (?, ?) RETURNING LSH;",
                                {data.Name, data.GroupIndex}, data.LSH);
}

void CGroupDataProcess::Update(const tagGroupData& data)
{
    // The position is left out on purpose of the statement's scope: saving an edited name from an
    // older copy of the record does not move the group.
    CBaseProcess::Execute("UPDATE TInfo_Group SET Name = ?, GroupIndex = ? WHERE LSH = ?;",
                          {data.Name, data.GroupIndex, data.LSH});
}

void CGroupDataProcess::UpdateSequence(int iSequence, unsigned int uiLSH)
{
    // Positions are not checked for duplicates; groups that share one are listed by key.
    CBaseProcess::Execute("UPDATE TInfo_Group SET Sequence = ? WHERE LSH = ?;", {iSequence, uiLSH});
}

void CGroupDataProcess::DeleteByLSH(unsigned int uiLSH)
{
    DependentRows::DeleteGroups("LSH = ?", {uiLSH});
}

void CGroupDataProcess::DeleteAll()
{
    DependentRows::DeleteGroups("1 = 1", {});
}

} // namespace Corvane
