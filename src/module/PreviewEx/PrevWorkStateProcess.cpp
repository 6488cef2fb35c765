/*
 * Reads and writes the saved live-view state through CBaseProcess::Execute, with values bound to
 * placeholders. The module text is a single value that is inserted or updated in place, while
 * streams and groups are stored one row per entry. The list inserts add to what is already there,
 * so replacing a list means calling its delete first. Lists travel as parallel vectors in which
 * equal indexes belong together.
 */
#include "module/PreviewEx/PrevWorkStateProcess.h"

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"
#include "module/InfoMgr/DataProcess/BaseProcess.h"

#include <algorithm>

namespace Corvane {

// A failed query and a missing row both give false and leave strParam untouched, so false alone
// does not prove that no row exists.
bool CPrevWorkStateProcess::SelectPrevState(std::string& strParam)
{
    CSQLite3Recordset rs;
    if (!CBaseProcess::Execute("SELECT Param2 FROM TState_Module WHERE ModuleNo = 1;", rs) || rs.m_bEOF)
        return false;
    strParam = rs.GetString(0);
    return true;
}

bool CPrevWorkStateProcess::InsertPrevState(const std::string& strParam)
{
    return CBaseProcess::Execute("INSERT INTO TState_Module (ModuleNo, Param2) VALUES (1, ?);", {strParam});
}

// Changes an existing row only: without a row for module 1 the statement matches nothing, which
// SQL does not treat as an error.
bool CPrevWorkStateProcess::UpdatePrevState(const std::string& strParam)
{
    return CBaseProcess::Execute("UPDATE TState_Module SET Param2 = ? WHERE ModuleNo = 1;", {strParam});
}

bool CPrevWorkStateProcess::SelectStreamState(std::vector<unsigned int>& vecStreams, std::vector<int>& vecWindows)
{
    vecStreams.clear();
    vecWindows.clear();
    CSQLite3Recordset rs;
    if (!CBaseProcess::Execute("SELECT StreamLSH, Param1 FROM TState_Stream WHERE ModuleNo = 1;", rs))
        return false;
    while (!rs.m_bEOF) {
        vecStreams.push_back(static_cast<unsigned int>(rs.GetInt(0)));
        vecWindows.push_back(rs.GetInt(1));
        rs.Next();
    }
    return true;
}

// Pairs by index up to the shorter vector: 3 streams with 2 windows write 2 rows.
bool CPrevWorkStateProcess::InsertStreamState(const std::vector<unsigned int>& vecStreams,
                                              const std::vector<int>& vecWindows)
{
    bool bOk = true;
    const size_t n = std::min(vecStreams.size(), vecWindows.size());
    // Execute stands before bOk in the condition, so a failed row makes the result false but the
    // remaining rows are still tried.
    for (size_t i = 0; i < n; ++i)
        bOk = CBaseProcess::Execute("INSERT INTO TState_Stream (ModuleNo, StreamLSH, Param1) VALUES (1, ?, ?);",
                                    {vecStreams[i], vecWindows[i]}) && bOk;
    return bOk;
}

bool CPrevWorkStateProcess::DeleteStreamState()
{
    return CBaseProcess::Execute("DELETE FROM TState_Stream WHERE ModuleNo = 1;");
}

bool CPrevWorkStateProcess::SelectGroupState(std::vector<unsigned int>& vecGroups,
                                             std::vector<std::vector<int>>& vecValues)
{
    vecGroups.clear();
    vecValues.clear();
    CSQLite3Recordset rs;
    if (!CBaseProcess::Execute("SELECT GroupLSH, Param2 FROM TState_Group WHERE ModuleNo = 1;", rs))
        return false;
    while (!rs.m_bEOF) {
        vecGroups.push_back(static_cast<unsigned int>(rs.GetInt(0)));
        std::vector<int> values;
        StringToArray(values, rs.GetString(1), ',');
        vecValues.push_back(values);
        rs.Next();
    }
    return true;
}

bool CPrevWorkStateProcess::InsertGroupState(const std::vector<unsigned int>& vecGroups,
                                             const std::vector<std::vector<int>>& vecValues)
{
    bool bOk = true;
    const size_t n = std::min(vecGroups.size(), vecValues.size());
    for (size_t i = 0; i < n; ++i) {
        // The values of one group share a single text column, separated by the comma that
        // SelectGroupState splits on.
        std::string strValues;
        ArrayToString(strValues, vecValues[i], ',');
        bOk = CBaseProcess::Execute("INSERT INTO TState_Group (ModuleNo, GroupLSH, Param2) VALUES (1, ?, ?);",
                                    {vecGroups[i], strValues}) && bOk;
    }
    return bOk;
}

bool CPrevWorkStateProcess::DeleteGroupState()
{
    return CBaseProcess::Execute("DELETE FROM TState_Group WHERE ModuleNo = 1;");
}

} // namespace Corvane
