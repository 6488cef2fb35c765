/*
 * Stores clip records in TInfo_ClipFile and finds them again by key, by recorded span or by
 * creation time. ReadRow and ColumnValues are the two directions of one mapping: the first decodes
 * a row by column position, the second lists the same columns without the key for InsertInto and
 * Update. Times are written as local time text, so the search bounds go through FormatDateTime too
 * and are compared as text.
 */
#include "module/InfoMgr/DataProcess/ClipFileDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"

namespace Corvane {

// Only the first byte of each text is set, so treat these fields as terminated strings and do not
// compare records byte by byte.
tagClipFileData::tagClipFileData()
    : LSH(0xFFFFFFFFu), ChannelLSH(0xFFFFFFFFu), StreamLSH(0xFFFFFFFFu), eFileType(PreviewRecordFile), CreateTime(0),
      FileStartTime(0), FileStopTime(0), FileSize(0)
{
    FileName[0] = Picture[0] = FilePath[0] = '\0';
}

namespace {
// The indexes follow the table's column order, with LSH first and then the order of ColumnValues;
// a new column needs a change in both functions and in the SQL texts.
tagClipFileData ReadRow(const CSQLite3Recordset& rs)
{
    tagClipFileData d;
    d.LSH = static_cast<unsigned int>(rs.GetInt(0));
    d.ChannelLSH = static_cast<unsigned int>(rs.GetInt(1));
    d.StreamLSH = static_cast<unsigned int>(rs.GetInt(2));
    d.eFileType = static_cast<tagClipFileData::FileType>(rs.GetInt(3));
    d.CreateTime = static_cast<int>(rs.GetDateTime(4));
    CopyToField(d.FileName, rs.GetString(5));
    CopyToField(d.Picture, rs.GetString(6));
    CopyToField(d.FilePath, rs.GetString(7));
    d.FileStartTime = static_cast<int>(rs.GetDateTime(8));
    d.FileStopTime = static_cast<int>(rs.GetDateTime(9));
    d.FileSize = static_cast<std::uint64_t>(rs.GetInt64(10));
    return d;
}

// Expects the cursor on its first row and appends, so the callers clear the vector beforehand.
void ReadRows(CSQLite3Recordset& rs, std::vector<tagClipFileData>& vecData)
{
    while (!rs.m_bEOF)
    {
        vecData.push_back(ReadRow(rs));
        rs.Next();
    }
}

CSQLite3Params ColumnValues(const tagClipFileData& d)
{
    // A negative time is stored as the placeholder "0000-00-00 00:00:00". The size is bound as a
    // signed 64-bit value, and ReadRow casts it back, which restores even sizes above the signed
    // range.
    return {d.ChannelLSH,
            d.StreamLSH,
            static_cast<int>(d.eFileType),
            FormatDateTime(d.CreateTime),
            d.FileName,
            d.Picture,
            d.FilePath,
            FormatDateTime(d.FileStartTime),
            FormatDateTime(d.FileStopTime),
            CSQLite3Param::Int64(static_cast<int64_t>(d.FileSize))};
}
} // namespace

void CClipFileDataProcess::InsertInto(tagClipFileData& data)
{
    data.LSH = InsertReturningKey("INSERT INTO TInfo_ClipFile(ChannelLSH, StreamLSH, FileType, CreateTime, FileName, "
                                  "Picture, FilePath, FileStartTime, FileStopTime, FileSize) "
                                  "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING LSH",
                                  ColumnValues(data));
}

bool CClipFileDataProcess::SelectByLSH(tagClipFileData& data, unsigned int uiLSH)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_ClipFile WHERE LSH = ?", rs, {uiLSH});
    if (rs.m_bEOF)
    {
        data = tagClipFileData();
        return false;
    }
    data = ReadRow(rs);
    return true;
}

void CClipFileDataProcess::SelectByStreamLSH(std::vector<tagClipFileData>& vecData, int iBeginTime, int iEndTime,
                                             unsigned int uiStreamLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    // Two spans overlap when each starts before the other ends, both ends included. For a search
    // from 10:00 to 11:00, a clip from 09:50 to 10:05 is found, as 10:05 >= 10:00 and 09:50 <=
    // 11:00. The year-first, zero-padded text makes text order follow time order. A clip whose
    // stop time is the placeholder sorts before real dates and is not found.
    CBaseProcess::Execute(
        "SELECT * FROM TInfo_ClipFile WHERE FileStopTime >= ? AND FileStartTime <= ? AND StreamLSH = ?", rs,
        {FormatDateTime(iBeginTime), FormatDateTime(iEndTime), uiStreamLSH});
    ReadRows(rs, vecData);
}

void CClipFileDataProcess::SelectByStreamLSHs(std::vector<tagClipFileData>& vecData, int iBeginTime, int iEndTime,
                                              const std::vector<unsigned int>& vecStreamLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    // Filters on the creation time, not on the recorded span as SelectByStreamLSH does. Keys 3 and
    // 7 are bound as the text "[3,7]"; an empty list becomes "[]" and matches no row.
    CBaseProcess::Execute("SELECT * FROM TInfo_ClipFile WHERE CreateTime >= ? AND CreateTime <= ? "
                          "AND StreamLSH IN (SELECT value FROM json_each(?))",
                          rs, {FormatDateTime(iBeginTime), FormatDateTime(iEndTime), KeyListParam(vecStreamLSH)});
    ReadRows(rs, vecData);
}

void CClipFileDataProcess::Update(const tagClipFileData& data)
{
    CSQLite3Params values = ColumnValues(data);
    // The key is the eleventh value, after the ten columns, and belongs to the WHERE clause.
    values.push_back(data.LSH);
    CBaseProcess::Execute("UPDATE TInfo_ClipFile SET ChannelLSH = ?, StreamLSH = ?, FileType = ?, CreateTime = ?, "
                          "FileName = ?, Picture = ?, FilePath = ?, FileStartTime = ?, FileStopTime = ?, FileSize = ? "
                          "WHERE LSH = ?",
                          values);
}

void CClipFileDataProcess::UpdateFileSize(std::uint64_t ullSize, unsigned int uiLSH)
{
    // Writes this one column, so the other fields of the row need not be loaded first.
    CBaseProcess::Execute("UPDATE TInfo_ClipFile SET FileSize = ? WHERE LSH = ?",
                          {CSQLite3Param::Int64(static_cast<int64_t>(ullSize)), uiLSH});
}

void CClipFileDataProcess::DeleteByLSH(unsigned int uiLSH)
{
    // Removes the row alone; the clip file on disk is not touched here.
    CBaseProcess::Execute("DELETE FROM TInfo_ClipFile WHERE LSH = ?", {uiLSH});
}

void CClipFileDataProcess::DeleteByPath(const std::string& strPath)
{
    // Deletes each row with this path. Paths written from a record hold at most 256 bytes, so a
    // longer text does not match them.
    CBaseProcess::Execute("DELETE FROM TInfo_ClipFile WHERE FilePath = ?", {strPath});
}

void CClipFileDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TInfo_ClipFile;");
}

} // namespace Corvane
