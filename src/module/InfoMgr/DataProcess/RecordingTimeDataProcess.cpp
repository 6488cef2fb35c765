/*
 * Stores the recording periods of a day schedule in TCfg_RecordingTime. Times are held as integers
 * in memory but are written as the text that FormatTimeOfDay makes and read back through GetTime,
 * so the date part doesn't survive a round trip. Periods are found by their schedule's key or by
 * their own.
 */
#include "module/InfoMgr/DataProcess/RecordingTimeDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"

namespace Corvane {

tagRecordingTimeData::tagRecordingTimeData()
    : LSH(0xFFFFFFFFu), BeginTime(0), EndTime(0), eRecordType(RecordContinuous), RecordScheduleLSH(0xFFFFFFFFu)
{
}

void CRecordingTimeDataProcess::SelectByScheduleLSH(std::vector<tagRecordingTimeData>& vecData,
                                                    unsigned int uiScheduleLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TCfg_RecordingTime WHERE RecordScheduleLSH = ? ORDER BY BeginTime",
                          rs, {static_cast<int>(uiScheduleLSH)});
    while (!rs.m_bEOF)
    {
        tagRecordingTimeData data;
        data.LSH = static_cast<unsigned int>(rs.GetInt(0));
        // GetTime gives an epoch value within 32 bits, so the cast to int loses nothing. In a UTC
        // zone 08:30:00 reads as 289800, which is three days plus 30600 seconds. Text that is not
        // 8 characters long reads as 0.
        data.BeginTime = static_cast<int>(rs.GetTime(1));
        data.EndTime = static_cast<int>(rs.GetTime(2));
        data.eRecordType = static_cast<tagRecordingTimeData::RecordType>(rs.GetInt(3));
        data.RecordScheduleLSH = static_cast<unsigned int>(rs.GetInt(4));
        vecData.push_back(data);
        rs.Next();
    }
}

bool CRecordingTimeDataProcess::InsertInto(tagRecordingTimeData& data)
{
    data.LSH = InsertReturningKey(
        "INSERT INTO TCfg_RecordingTime(BeginTime, EndTime, RecordType, RecordScheduleLSH) VALUES(?, ?, ?, ?) RETURNING LSH",
        {FormatTimeOfDay(data.BeginTime), FormatTimeOfDay(data.EndTime),
         static_cast<int>(data.eRecordType), static_cast<int>(data.RecordScheduleLSH)});
    // InsertReturningKey marks a failed insert with the all-ones key, so comparing with that value
    // is what tells failure from success.
    return data.LSH != 0xFFFFFFFFu;
}

void CRecordingTimeDataProcess::Update(const tagRecordingTimeData& data)
{
    CBaseProcess::Execute(
        "UPDATE TCfg_RecordingTime SET BeginTime = ?, EndTime = ?, RecordType = ?, RecordScheduleLSH = ? "
        "WHERE LSH = ?",
        {FormatTimeOfDay(data.BeginTime), FormatTimeOfDay(data.EndTime),
         static_cast<int>(data.eRecordType), static_cast<int>(data.RecordScheduleLSH), static_cast<int>(data.LSH)});
}

void CRecordingTimeDataProcess::Delete(unsigned int uiLSH)
{
    CBaseProcess::Execute("DELETE FROM TCfg_RecordingTime WHERE LSH = ?", {static_cast<int>(uiLSH)});
}

void CRecordingTimeDataProcess::DeleteByScheduleLSH(unsigned int uiScheduleLSH)
{
    CBaseProcess::Execute("DELETE FROM TCfg_RecordingTime WHERE RecordScheduleLSH = ?",
                          {static_cast<int>(uiScheduleLSH)});
}

} // namespace Corvane
