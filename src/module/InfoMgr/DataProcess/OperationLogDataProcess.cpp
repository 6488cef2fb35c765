/*
 * Writes, queries and purges the log of user operations in TLog_Operation. For a query,
 * CommonFilter lays down the time, category and user conditions, the calling select adds its group
 * condition and row limit, and ReadRows turns the result into records. Placeholders are matched by
 * position, so the SQL text and the parameter list must grow in step.
 */
#include "module/InfoMgr/DataProcess/OperationLogDataProcess.h"

#include <new>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"
#include "module/Log/LogService.h"
#include "module/Public/Error.h"

namespace Corvane {

// Keys start as 0xFFFFFFFF, the unsigned form of -1, so an operation that concerns no device,
// group or file can leave them alone. The type starts as AddDevice, which is a real code, and the
// time as 0, so a caller has to set both.
tagOperationLog::tagOperationLog()
    : LSH(0xFFFFFFFFu), DeviceLSH(0xFFFFFFFFu), GroupLSH(0xFFFFFFFFu), StreamLSH(0xFFFFFFFFu), HappenTime(0),
      eLogType(AddDevice), CurrentUserLSH(0xFFFFFFFFu), IsSnapshot(false), SnapShotFileLSH(0xFFFFFFFFu),
      IsClip(false), ClipFileLSH(0xFFFFFFFFu)
{
    Content[0] = '\0';
}

namespace {
// Type codes of a category: empty for -1 (no type condition); throws CError 2
// for a code that is no category.
std::vector<int> MappingOperatorLogType(int iCategory)
{
    std::vector<int> vecTypes;
    if (iCategory == tagOperationLog::AllCategories)
        return vecTypes;
    // The codes of a category are consecutive from category * 100: category 4 with a count of 2
    // gives 400 and 401.
    int iFirst = iCategory * 100;
    int iCount = 0;
    // The counts cover the whole range of a category, including codes that LogType does not name:
    // category 0 spans 0 to 34 although the last named one is 10. A code added past a count would
    // be stored but found only with category -1. There is no category 7, so it ends in the default
    // branch.
    switch (iCategory)
    {
    case 0: iCount = 35; break;
    case 1: iCount = 6; break;
    case 2: iCount = 7; break;
    case 3: iCount = 1; break;
    case 4: iCount = 2; break;
    case 5: iCount = 1; break;
    case 6: iCount = 10; break;
    case 8: iCount = 7; break;
    case 9: iCount = 1; break;
    case 10: iCount = 2; break;
    case 11: iCount = 4; break;
    case 12: iCount = 18; break;
    case 13: iCount = 1; break;
    case 14: iCount = 1; break;
    case 15: iCount = 9; break;
    case 16: iCount = 2; break;
    case 17: iCount = 19; break;
    case 18: iCount = 1; break;
    case 19: iCount = 3; break;
    case 20: iCount = 1; break;
    case 21: iCount = 8; break;
    default:
        // GBK: "未知的操作日志分类类型"
        throw CError(ERROR_LEVEL1_ENUM, "\xce\xb4\xd6\xaa\xb5\xc4\xb2\xd9\xd7\xf7\xc8\xd5\xd6\xbe\xb7\xd6\xc0\xe0\xc0\xe0\xd0\xcd", 0);
    }
    for (int i = 0; i < iCount; ++i)
        vecTypes.push_back(iFirst + i);
    return vecTypes;
}

// Builds a JSON array, for example [400,401], that json_each expands into rows inside SQLite. One
// bound text thus carries a list of any length and the SQL needs no placeholder per code.
std::string TypeListParam(const std::vector<int>& vecTypes)
{
    std::string s = "[";
    for (size_t i = 0; i < vecTypes.size(); ++i)
    {
        if (i)
            s += ',';
        s += std::to_string(vecTypes[i]);
    }
    return s + "]";
}

// Appends from the current row to the end of the recordset, taking columns by position in table
// order. pszFunction only names the calling select in the log message.
void ReadRows(CSQLite3Recordset& rs, std::vector<tagOperationLog>& vecData, const char* pszFunction)
{
    while (!rs.m_bEOF)
    {
        tagOperationLog d;
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        d.DeviceLSH = static_cast<unsigned int>(rs.GetInt(1));
        d.GroupLSH = static_cast<unsigned int>(rs.GetInt(2));
        d.StreamLSH = static_cast<unsigned int>(rs.GetInt(3));
        d.HappenTime = static_cast<int>(rs.GetDateTime(4));
        d.eLogType = static_cast<tagOperationLog::LogType>(rs.GetInt(5));
        CopyToField(d.Content, rs.GetString(6));
        d.CurrentUserLSH = static_cast<unsigned int>(rs.GetInt(7));
        d.IsSnapshot = rs.GetInt(8) != 0;
        d.SnapShotFileLSH = static_cast<unsigned int>(rs.GetInt(9));
        d.IsClip = rs.GetInt(10) != 0;
        d.ClipFileLSH = static_cast<unsigned int>(rs.GetInt(11));
        // Only the append is guarded. A push_back that fails leaves the vector as it was, so the
        // caller gets the rows read so far and no exception.
        try
        {
            vecData.push_back(d);
        }
        catch (const std::bad_alloc&)
        {
            // max_size can be larger than %d is able to print, so it is capped at 0x7FFFFFFF
            // before the cast.
            CORVANE_LOG(
                LOG_LEVEL_ERR,
                "[qz]COperationLogDataProcess::%s, vector exceeds the maximum limit, max size: %d, real size: %d",
                pszFunction, static_cast<int>(vecData.max_size() > 0x7FFFFFFF ? 0x7FFFFFFF : vecData.max_size()),
                static_cast<int>(vecData.size()));
            return;
        }
        rs.Next();
    }
}

// The conditions both selects share: span, category, users.
void CommonFilter(int iCategory, const std::vector<unsigned int>& vecUserLSH, int iBeginTime, int iEndTime,
                  std::string& strSql, CSQLite3Params& params)
{
    std::vector<int> vecTypes = MappingOperatorLogType(iCategory);
    strSql = "SELECT * FROM TLog_Operation WHERE HappenTime >= ? AND HappenTime <= ?";
    // Both ends are inclusive. The bounds pass through the same FormatDateTime as the times
    // written by InsertInto, so both sides of the comparison have one form.
    params = {FormatDateTime(iBeginTime), FormatDateTime(iEndTime)};
    if (!vecTypes.empty())
    {
        strSql += " AND LogType IN (SELECT value FROM json_each(?))";
        params.push_back(TypeListParam(vecTypes));
    }
    // Unlike the category, the users have no value for all: this condition is always added, so a
    // caller must list each user whose rows it wants.
    strSql += " AND CurrentUserLSH IN (SELECT value FROM json_each(?))";
    params.push_back(KeyListParam(vecUserLSH));
}
} // namespace

void COperationLogDataProcess::InsertInto(const tagOperationLog& data)
{
    // LSH is not among the columns, so the table assigns the key; data is const and the new key is
    // not handed back.
    CBaseProcess::Execute(
        "INSERT INTO TLog_Operation(DeviceLSH, GroupLSH, StreamLSH, HappenTime, LogType, Content, CurrentUserLSH, "
        "IsSnapshot, SnapShotFileLSH, IsClip, ClipFileLSH) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {data.DeviceLSH, data.GroupLSH, data.StreamLSH, FormatDateTime(data.HappenTime),
         static_cast<int>(data.eLogType), data.Content, data.CurrentUserLSH, data.IsSnapshot, data.SnapShotFileLSH,
         data.IsClip, data.ClipFileLSH});
}

void COperationLogDataProcess::Select(std::vector<tagOperationLog>& vecData, int iCategory,
                                      std::vector<unsigned int> vecUserLSH, unsigned int uiGroupLSH,
                                      unsigned int uiStreamLSH, int iBeginTime, int iEndTime, unsigned int uiLimit)
{
    // Cleared before CommonFilter can throw, so an unknown category leaves an empty list and no
    // old rows.
    vecData.clear();
    std::string strSql;
    CSQLite3Params params;
    CommonFilter(iCategory, vecUserLSH, iBeginTime, iEndTime, strSql, params);
    // The camera counts only together with a group: with group -1 and camera 12 the camera is
    // ignored and rows of every group match.
    if (uiGroupLSH != 0xFFFFFFFFu)
    {
        strSql += " AND GroupLSH = ?";
        params.push_back(CSQLite3Param::Int64(uiGroupLSH));
        if (uiStreamLSH != 0xFFFFFFFFu)
        {
            strSql += " AND StreamLSH = ?";
            params.push_back(CSQLite3Param::Int64(uiStreamLSH));
        }
    }
    // LIMIT has to close the statement, so further conditions belong above this line.
    strSql += " LIMIT ?";
    // Bound as 64 bits so that a limit above 2147483647 stays positive; SQLite takes a negative
    // LIMIT as no limit.
    params.push_back(CSQLite3Param::Int64(uiLimit));
    ReserveRows(vecData, uiLimit);
    CSQLite3Recordset rs;
    CBaseProcess::Execute(strSql, rs, params);
    ReadRows(rs, vecData, "Select");
}

void COperationLogDataProcess::SelectWithoutGroup(std::vector<tagOperationLog>& vecData, int iCategory,
                                                  std::vector<unsigned int> vecUserLSH, int iBeginTime, int iEndTime,
                                                  unsigned int uiLimit)
{
    vecData.clear();
    std::string strSql;
    CSQLite3Params params;
    CommonFilter(iCategory, vecUserLSH, iBeginTime, iEndTime, strSql, params);
    // The -1 is written into the text and takes no placeholder, so the limit is the only value
    // added after the common ones.
    strSql += " AND GroupLSH = -1 LIMIT ?";
    params.push_back(CSQLite3Param::Int64(uiLimit));
    ReserveRows(vecData, uiLimit);
    CSQLite3Recordset rs;
    CBaseProcess::Execute(strSql, rs, params);
    ReadRows(rs, vecData, "SelectWithoutGroup");
}

void COperationLogDataProcess::DeleteBefor(int iTime)
{
    // The comparison is strict, so a row logged exactly at iTime stays.
    CBaseProcess::Execute("DELETE FROM TLog_Operation WHERE HappenTime < ?", {FormatDateTime(iTime)});
}

void COperationLogDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TLog_Operation;");
}

} // namespace Corvane
