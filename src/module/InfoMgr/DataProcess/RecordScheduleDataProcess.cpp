/*
 * Reads and writes the day rows of a recording template in TCfg_RecordSchedule. A day belongs to
 * its template through TemplateNo, which both the select and the delete filter on, while Update
 * finds a single row by its key.
 */
#include "module/InfoMgr/DataProcess/RecordScheduleDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"

namespace Corvane {

tagRecordScheduleData::tagRecordScheduleData() : LSH(0xFFFFFFFFu), DayOfWeek(Monday), TemplateNo(0xFFFFFFFFu) {}

void CRecordScheduleDataProcess::SelectByTemplateNo(std::vector<tagRecordScheduleData>& vecData,
                                                    unsigned int uiTemplateNo)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TCfg_RecordSchedule WHERE TemplateNo = ? ORDER BY DayOfWeek",
                          rs, {static_cast<int>(uiTemplateNo)});
    while (!rs.m_bEOF)
    {
        // SELECT * is read by position, so the table's columns must stay in the order key, day,
        // template number.
        tagRecordScheduleData data;
        data.LSH = static_cast<unsigned int>(rs.GetInt(0));
        data.DayOfWeek = static_cast<tagRecordScheduleData::Week>(rs.GetInt(1));
        data.TemplateNo = static_cast<unsigned int>(rs.GetInt(2));
        vecData.push_back(data);
        rs.Next();
    }
}

void CRecordScheduleDataProcess::InsertInto(tagRecordScheduleData& data)
{
    // The statement returns the key of the new row, and data.LSH is overwritten whatever the
    // outcome. A key of 0xFFFFFFFF, the constructor's default, therefore means that the record has
    // no row.
    data.LSH = InsertReturningKey("INSERT INTO TCfg_RecordSchedule(DayOfWeek, TemplateNo) VALUES(?, ?) RETURNING LSH",
                                             {static_cast<int>(data.DayOfWeek), static_cast<int>(data.TemplateNo)});
}

void CRecordScheduleDataProcess::Update(const tagRecordScheduleData& data)
{
    CBaseProcess::Execute("UPDATE TCfg_RecordSchedule SET DayOfWeek = ?, TemplateNo = ? WHERE LSH = ?",
                          {static_cast<int>(data.DayOfWeek), static_cast<int>(data.TemplateNo),
                           static_cast<int>(data.LSH)});
}

void CRecordScheduleDataProcess::DeleteByTemplateNo(unsigned int uiTemplateNo)
{
    CBaseProcess::Execute("DELETE FROM TCfg_RecordSchedule WHERE TemplateNo = ?", {static_cast<int>(uiTemplateNo)});
}

} // namespace Corvane
