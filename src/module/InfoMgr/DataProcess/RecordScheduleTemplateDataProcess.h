#pragma once

#include <string>
#include <vector>

namespace Corvane {

// One row of TCfg_RecordScheduleTemplate.
struct tagRecordScheduleTemplate
{
    unsigned int No;
    char Name[65];

    tagRecordScheduleTemplate();
};

class CRecordScheduleTemplateDataProcess
{
public:
    // Every template in ascending number.
    static void SelectAll(std::vector<tagRecordScheduleTemplate>& vecData);
    static void Update(const std::string& strName, unsigned int uiTemplateNo);
};

} // namespace Corvane
