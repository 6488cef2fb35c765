/*
 * Lists the recording templates and renames them by number. SelectAll refills the caller's vector,
 * and Update changes the name alone.
 */
#include "module/InfoMgr/DataProcess/RecordScheduleTemplateDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"

namespace Corvane {

tagRecordScheduleTemplate::tagRecordScheduleTemplate() : No(0)
{
    // One terminator is enough to make the name an empty string.
    Name[0] = '\0';
}

void CRecordScheduleTemplateDataProcess::SelectAll(std::vector<tagRecordScheduleTemplate>& vecData)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TCfg_RecordScheduleTemplate ORDER BY No;", rs);
    while (!rs.m_bEOF)
    {
        tagRecordScheduleTemplate data;
        // Positions follow the table's column order, number and then name, because the query
        // selects *.
        data.No = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(data.Name, rs.GetString(1));
        vecData.push_back(data);
        rs.Next();
    }
}

void CRecordScheduleTemplateDataProcess::Update(const std::string& strName, unsigned int uiTemplateNo)
{
    CBaseProcess::Execute("UPDATE TCfg_RecordScheduleTemplate SET Name = ? WHERE No = ?",
                          {strName, static_cast<int>(uiTemplateNo)});
}

} // namespace Corvane
