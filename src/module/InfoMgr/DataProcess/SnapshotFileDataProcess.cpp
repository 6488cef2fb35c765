/*
 * Stores, reads, changes and deletes rows of TInfo_SnapshotFile through shared CBaseProcess calls,
 * holding no state of its own. Writes turn a record into bound values with ColumnValues; reads run
 * a query into a cursor and rebuild records with ReadRow. ReadRow takes the fields of SELECT * by
 * position, so the table's column order must match its indexes 0 to 6.
 */
#include "module/InfoMgr/DataProcess/SnapshotFileDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"

namespace Corvane {

tagSnapshotFileData::tagSnapshotFileData()
    : LSH(0xFFFFFFFFu), ChannelLSH(0xFFFFFFFFu), StreamLSH(0xFFFFFFFFu), CreateTime(0), FileSize(0)
{
    // Only the first byte of each array is set; the rest stays indeterminate, so read them as C
    // strings.
    FileName[0] = FilePath[0] = '\0';
}

namespace {
tagSnapshotFileData ReadRow(const CSQLite3Recordset& rs)
{
    tagSnapshotFileData d;
    d.LSH = static_cast<unsigned int>(rs.GetInt(0));
    d.ChannelLSH = static_cast<unsigned int>(rs.GetInt(1));
    d.StreamLSH = static_cast<unsigned int>(rs.GetInt(2));
    d.CreateTime = static_cast<int>(rs.GetDateTime(3));
    CopyToField(d.FileName, rs.GetString(4));
    CopyToField(d.FilePath, rs.GetString(5));
    // A size above 2147483647 is bound as a negative 32-bit value and the cast restores it:
    // 3000000000 is stored as -1294967296 and comes back as 3000000000.
    d.FileSize = static_cast<unsigned int>(rs.GetInt64(6));
    return d;
}

void ReadRows(CSQLite3Recordset& rs, std::vector<tagSnapshotFileData>& vecData)
{
    while (!rs.m_bEOF)
    {
        vecData.push_back(ReadRow(rs));
        rs.Next();
    }
}

// The order must match the column lists of both INSERT and UPDATE. LSH is left out: the insert
// gets its key from the database, and Update appends it last for the WHERE clause.
CSQLite3Params ColumnValues(const tagSnapshotFileData& d)
{
    return {d.ChannelLSH, d.StreamLSH, FormatDateTime(d.CreateTime), d.FileName, d.FilePath, d.FileSize};
}
} // namespace

void CSnapshotFileDataProcess::InsertInto(tagSnapshotFileData& data)
{
    data.LSH = InsertReturningKey("INSERT INTO TInfo_SnapshotFile(ChannelLSH, StreamLSH, CreateTime, FileName, "
                                  "FilePath, FileSize) VALUES(?, ?, ?, ?, ?, ?) RETURNING LSH",
                                  ColumnValues(data));
}

bool CSnapshotFileDataProcess::SelectByLSH(tagSnapshotFileData& data, unsigned int uiLSH)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_SnapshotFile WHERE LSH = ?", rs, {uiLSH});
    if (rs.m_bEOF)
    {
        data = tagSnapshotFileData();
        return false;
    }
    data = ReadRow(rs);
    return true;
}

void CSnapshotFileDataProcess::SelectByStreamLSH(std::vector<tagSnapshotFileData>& vecData, int iBeginTime,
                                                 int iEndTime, unsigned int uiStreamLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    // Both bounds are formatted the same way as the stored CreateTime, and a snapshot created
    // exactly at either bound is included.
    CBaseProcess::Execute(
        "SELECT * FROM TInfo_SnapshotFile WHERE CreateTime >= ? AND CreateTime <= ? AND StreamLSH = ?", rs,
        {FormatDateTime(iBeginTime), FormatDateTime(iEndTime), uiStreamLSH});
    ReadRows(rs, vecData);
}

void CSnapshotFileDataProcess::SelectByStreamLSHs(std::vector<tagSnapshotFileData>& vecData, int iBeginTime,
                                                  int iEndTime, const std::vector<unsigned int>& vecStreamLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    // The whole key list is one parameter that json_each expands into rows, so the SQL text is the
    // same for one key or a thousand.
    CBaseProcess::Execute("SELECT * FROM TInfo_SnapshotFile WHERE CreateTime >= ? AND CreateTime <= ? "
                          "AND StreamLSH IN (SELECT value FROM json_each(?))",
                          rs, {FormatDateTime(iBeginTime), FormatDateTime(iEndTime), KeyListParam(vecStreamLSH)});
    ReadRows(rs, vecData);
}

void CSnapshotFileDataProcess::Update(const tagSnapshotFileData& data)
{
    CSQLite3Params values = ColumnValues(data);
    values.push_back(data.LSH);
    CBaseProcess::Execute("UPDATE TInfo_SnapshotFile SET ChannelLSH = ?, StreamLSH = ?, CreateTime = ?, FileName = ?, "
                          "FilePath = ?, FileSize = ? WHERE LSH = ?",
                          values);
}

void CSnapshotFileDataProcess::DeleteByLSH(unsigned int uiLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_SnapshotFile WHERE LSH = ?", {uiLSH});
}

void CSnapshotFileDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TInfo_SnapshotFile;");
}

} // namespace Corvane
