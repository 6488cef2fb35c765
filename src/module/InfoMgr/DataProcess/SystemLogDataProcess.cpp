/*
 * Stores, searches and purges TLog_System rows. Times are int in memory and pass through
 * FormatDateTime for each write and comparison, so stored and bound values have the same form.
 * Select builds its statement in parts and must add parameters in the order of the placeholders.
 */
#include "module/InfoMgr/DataProcess/SystemLogDataProcess.h"

#include <new>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"
#include "module/Log/LogService.h"

namespace Corvane {

tagSystemLog::tagSystemLog()
    : LSH(0xFFFFFFFFu), HappenTime(0), eLogType(AllSystemLog), CurrentUserLSH(0xFFFFFFFFu)
{
    Content[0] = '\0';
}

void CSystemLogDataProcess::InsertInto(const tagSystemLog& data)
{
    CBaseProcess::Execute("INSERT INTO TLog_System(HappenTime, LogType, Content, CurrentUserLSH) VALUES(?, ?, ?, ?)",
                          {FormatDateTime(data.HappenTime), static_cast<int>(data.eLogType), data.Content,
                           data.CurrentUserLSH});
}

void CSystemLogDataProcess::Select(std::vector<tagSystemLog>& vecData, int iType, std::vector<unsigned int> vecUserLSH,
                                   int iBeginTime, int iEndTime)
{
    vecData.clear();
    std::string strSql = "SELECT * FROM TLog_System WHERE HappenTime >= ? AND HappenTime <= ?";
    CSQLite3Params params = {FormatDateTime(iBeginTime), FormatDateTime(iEndTime)};
    // -1 equals AllSystemLog and leaves the type condition out; rows are not compared with -1.
    if (iType != -1)
    {
        strSql += " AND LogType = ?";
        params.push_back(iType);
    }
    // The user keys travel as one bound value that json_each expands into rows, so the statement
    // text does not depend on how many keys there are.
    strSql += " AND CurrentUserLSH IN (SELECT value FROM json_each(?))";
    params.push_back(KeyListParam(vecUserLSH));
    ReserveRows(vecData, 256);
    CSQLite3Recordset rs;
    CBaseProcess::Execute(strSql, rs, params);
    while (!rs.m_bEOF)
    {
        tagSystemLog d;
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        d.HappenTime = static_cast<int>(rs.GetDateTime(1));
        d.eLogType = static_cast<tagSystemLog::LogType>(rs.GetInt(2));
        CopyToField(d.Content, rs.GetString(3));
        d.CurrentUserLSH = static_cast<unsigned int>(rs.GetInt(4));
        try
        {
            vecData.push_back(d);
        }
        catch (const std::bad_alloc&)
        {
            CORVANE_LOG(
                LOG_LEVEL_ERR,
                "[qz]CSystemLogDataProcess::Select, vector exceeds the maximum limit, max size: %d, real size: %d",
                static_cast<int>(vecData.max_size() > 0x7FFFFFFF ? 0x7FFFFFFF : vecData.max_size()),
                static_cast<int>(vecData.size()));
            // Stops at the first failed append and leaves the rows copied so far in the result.
            return;
        }
        rs.Next();
    }
}

void CSystemLogDataProcess::DeleteBefor(int iTime)
{
    // Strictly earlier: a row stamped exactly iTime stays.
    CBaseProcess::Execute("DELETE FROM TLog_System WHERE HappenTime < ?", {FormatDateTime(iTime)});
}

void CSystemLogDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TLog_System;");
}

} // namespace Corvane
