/*
 * Stores alarm records in TLog_Alarm and reads, annotates and purges them through CBaseProcess.
 * Both queries hand their cursor to ReadRows, which turns rows into fixed-size records. Times are
 * integer seconds in memory but local-time text in the statements, so the range filters compare
 * strings; this works because FormatDateTime writes fixed-width fields from year down to second.
 * Key lists are each bound as one parameter and unpacked by json_each, so the SQL does not grow
 * with them.
 */
#include "module/InfoMgr/DataProcess/AlarmLogDataProcess.h"

#include <new>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"
#include "module/Log/LogService.h"

namespace Corvane {

// 0xFFFFFFFF is -1 as unsigned, the mark for no key. Only the first byte of each text is set,
// which makes it an empty string; the remaining bytes stay uninitialised.
tagALarmLog::tagALarmLog()
    : LSH(0xFFFFFFFFu), DeviceLSH(0xFFFFFFFFu), ChannelLSH(0xFFFFFFFFu), NVRLSH(0xFFFFFFFFu),
      DecoderLSH(0xFFFFFFFFu), HappenTime(0), eLogType(AllAlarm), CurrentUserLSH(0xFFFFFFFFu)
{
    Content[0] = Details[0] = Comment[0] = '\0';
}

namespace {
// Appends the rows; when the list cannot grow, keeps what it has and logs.
void ReadRows(CSQLite3Recordset& rs, std::vector<tagALarmLog>& vecData)
{
    while (!rs.m_bEOF)
    {
        tagALarmLog d;
        // Positions follow the column order of TLog_Alarm, since both queries select *. The cast
        // turns a stored -1 into 0xFFFFFFFF, the constructor's value.
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        d.DeviceLSH = static_cast<unsigned int>(rs.GetInt(1));
        d.ChannelLSH = static_cast<unsigned int>(rs.GetInt(2));
        d.NVRLSH = static_cast<unsigned int>(rs.GetInt(3));
        d.DecoderLSH = static_cast<unsigned int>(rs.GetInt(4));
        d.HappenTime = static_cast<int>(rs.GetDateTime(5));
        d.eLogType = static_cast<tagALarmLog::LogType>(rs.GetInt(6));
        CopyToField(d.Content, rs.GetString(7));
        CopyToField(d.Details, rs.GetString(8));
        d.CurrentUserLSH = static_cast<unsigned int>(rs.GetInt(9));
        CopyToField(d.Comment, rs.GetString(10));
        // A record takes about 800 bytes, so a large result can exhaust memory. push_back leaves
        // the vector unchanged when growing throws, so the rows already read stay usable and the
        // caller gets a shorter list instead of an exception.
        try
        {
            vecData.push_back(d);
        }
        catch (const std::bad_alloc&)
        {
            CORVANE_LOG(
                LOG_LEVEL_ERR,
                "[qz]CAlarmLogDataProcess::Select, vector exceeds the maximum limit, max size: %d, real size: %d",
                static_cast<int>(vecData.max_size() > 0x7FFFFFFF ? 0x7FFFFFFF : vecData.max_size()),
                static_cast<int>(vecData.size()));
            return;
        }
        rs.Next();
    }
}
} // namespace

void CAlarmLogDataProcess::InsertInto(const tagALarmLog& data)
{
    CBaseProcess::Execute(
        "INSERT INTO TLog_Alarm(DeviceLSH, ChannelLSH, NVRLSH, DecoderLSH, HappenTime, LogType, Content, Details, "
        "CurrentUserLSH, Comment) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {data.DeviceLSH, data.ChannelLSH, data.NVRLSH, data.DecoderLSH, FormatDateTime(data.HappenTime),
         static_cast<int>(data.eLogType), data.Content, data.Details, data.CurrentUserLSH, data.Comment});
}

void CAlarmLogDataProcess::Select(std::vector<tagALarmLog>& vecData, int iType, std::vector<unsigned int> vecUserLSH,
                                  const std::vector<unsigned int>& vecDeviceLSH, std::vector<unsigned int> vecChannelLSH,
                                  int iBeginTime, int iEndTime, unsigned int uiLimit)
{
    vecData.clear();
    if (vecDeviceLSH.empty() || vecChannelLSH.empty())
        return;
    std::string strSql = "SELECT * FROM TLog_Alarm WHERE HappenTime >= ? AND HappenTime <= ?";
    CSQLite3Params params = {FormatDateTime(iBeginTime), FormatDateTime(iEndTime)};
    // Placeholders bind by position, so the value must be pushed just when its clause is added:
    // type 3 gives seven parameters with the type third, -1 gives six.
    if (iType != -1)
    {
        strSql += " AND LogType = ?";
        params.push_back(iType);
    }
    // The parentheses confine the OR to the channel test; without them a listed channel alone
    // would let a row pass, whatever its time, user or device.
    strSql += " AND CurrentUserLSH IN (SELECT value FROM json_each(?))"
              " AND DeviceLSH IN (SELECT value FROM json_each(?))"
              " AND (ChannelLSH = -1 OR ChannelLSH IN (SELECT value FROM json_each(?))) LIMIT ?";
    params.push_back(KeyListParam(vecUserLSH));
    params.push_back(KeyListParam(vecDeviceLSH));
    params.push_back(KeyListParam(vecChannelLSH));
    // Bound as 64 bits so that a large limit stays positive: 0xFFFFFFFF as a 32-bit int would be
    // -1, which SQLite takes as no limit.
    params.push_back(CSQLite3Param::Int64(uiLimit));
    ReserveRows(vecData, uiLimit);
    CSQLite3Recordset rs;
    CBaseProcess::Execute(strSql, rs, params);
    ReadRows(rs, vecData);
}

// To combine both kinds of rows, call Select first: it clears the list, while this method only
// adds to it.
void CAlarmLogDataProcess::SelectDecoderLog(std::vector<tagALarmLog>& vecData, int iType,
                                            std::vector<unsigned int> vecUserLSH, int iBeginTime, int iEndTime)
{
    if (iType != tagALarmLog::IllegalAccessAlarm && iType != tagALarmLog::AllAlarm)
        return;
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TLog_Alarm WHERE HappenTime >= ? AND HappenTime <= ? AND DecoderLSH != -1 "
                          "AND CurrentUserLSH IN (SELECT value FROM json_each(?))",
                          rs, {FormatDateTime(iBeginTime), FormatDateTime(iEndTime), KeyListParam(vecUserLSH)});
    ReadRows(rs, vecData);
}

void CAlarmLogDataProcess::Update(const std::string& strComment, unsigned int uiDeviceLSH, unsigned int uiChannelLSH,
                                  unsigned int uiNVRLSH, unsigned int uiDecoderLSH, int iHappenTime, int iType,
                                  const std::string& strDetails, unsigned int uiUserLSH)
{
    // The time matches to the second through its formatted text. Here iType is compared literally,
    // so -1 is no wildcard as it is in Select.
    CBaseProcess::Execute("UPDATE TLog_Alarm SET Comment = ? WHERE DeviceLSH = ? AND ChannelLSH = ? AND NVRLSH = ? "
                          "AND DecoderLSH = ? AND HappenTime = ? AND LogType = ? AND Details = ? "
                          "AND CurrentUserLSH = ?",
                          {strComment, uiDeviceLSH, uiChannelLSH, uiNVRLSH, uiDecoderLSH, FormatDateTime(iHappenTime),
                           iType, strDetails, uiUserLSH});
}

void CAlarmLogDataProcess::DeleteBefor(int iTime)
{
    // A negative time formats as 0000-00-00 00:00:00, which sorts before every real date, so no
    // dated row is deleted.
    CBaseProcess::Execute("DELETE FROM TLog_Alarm WHERE HappenTime < ?", {FormatDateTime(iTime)});
}

void CAlarmLogDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TLog_Alarm;");
}

} // namespace Corvane
