/*
 * Reads, adds and removes rows of TInfo_AlarmGuard through CBaseProcess; with no key column, a row
 * is identified by its three values together.
 */
#include "module/InfoMgr/DataProcess/AlarmGuardDataProcess.h"

#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

tagAlarmGuardData::tagAlarmGuardData() : DeviceLSH(-1), NVRLSH(-1), DecoderLSH(-1) {}

// ---------------------------------------------------------------------------
// CAlarmGuardDataProcess

void CAlarmGuardDataProcess::Select(std::vector<tagAlarmGuardData>& vecData)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_AlarmGuard", rs);
    while (!rs.m_bEOF)
    {
        tagAlarmGuardData g;
        // Columns are read by position, so this order must match the table's, as must the insert
        // below, which names no columns.
        g.DeviceLSH = rs.GetInt(0);
        g.NVRLSH = rs.GetInt(1);
        g.DecoderLSH = rs.GetInt(2);
        vecData.push_back(g);
        rs.Next();
    }
}

void CAlarmGuardDataProcess::InsertInto(const tagAlarmGuardData& data)
{
    CBaseProcess::Execute("INSERT INTO TInfo_AlarmGuard VALUES (?, ?, ?);",
                          {data.DeviceLSH, data.NVRLSH, data.DecoderLSH});
}

void CAlarmGuardDataProcess::Delete(const tagAlarmGuardData& data)
{
    // All three values must match: {5, -1, -1} leaves a row {5, -1, 2} in place, so unused keys
    // must be passed as they were stored.
    CBaseProcess::Execute("DELETE FROM TInfo_AlarmGuard WHERE DeviceLSH = ? AND NVRLSH = ? AND DecoderLSH = ?;",
                          {data.DeviceLSH, data.NVRLSH, data.DecoderLSH});
}

} // namespace Corvane
