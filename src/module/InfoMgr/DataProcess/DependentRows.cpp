/*
 * Deletes rows together with what refers to them by nesting SELECTs of keys inside DELETE
 * statements, so no keys are fetched into the program. The public functions wrap their work in
 * InTransaction, while the Body functions open no transaction and can thus be combined: devices
 * use the channel part, which uses the stream part. Child rows go first and the parent row last,
 * because each statement looks the parents up again. The && chains stop at the first statement
 * that fails.
 */
#include "module/InfoMgr/DataProcess/DependentRows.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"

namespace Corvane {
namespace DependentRows {

namespace {

// The parts below build SQL only from fixed texts of this file and the
// caller's fixed condition; values are parameters.
bool Run(const std::string& strSql, const CSQLite3Params& params)
{
    return CBaseProcess::Execute(strSql, params);
}

// Returns a subquery without a closing semicolon, for use inside IN (...). It contains the
// caller's condition once, so each use of it needs one full set of the parameters.
std::string Keys(const char* pszTable, const std::string& strWhere)
{
    return std::string("SELECT LSH FROM ") + pszTable + " WHERE " + strWhere;
}

// Runs the body and commits if it returned true, otherwise rolls back. The result of Commit is
// returned, so true means more than that the statements ran.
template <class F>
bool InTransaction(F body)
{
    CTransactionGuard trans;
    if (!body())
    {
        trans.Rollback();
        return false;
    }
    return trans.Commit();
}

// Four dependent tables are cleared before TInfo_Stream itself. Were the stream rows deleted
// first, the subquery would find no keys and the dependent rows would stay.
bool StreamsBody(const std::string& strWhere, const CSQLite3Params& params)
{
    const std::string keys = Keys("TInfo_Stream", strWhere);
    return Run("DELETE FROM TInfo_HotSpot WHERE StreamLSH IN (" + keys + ");", params) &&
           Run("DELETE FROM TInfo_UserPermission WHERE StreamLSH IN (" + keys + ");", params) &&
           Run("DELETE FROM TInfo_StreamOnWall WHERE StreamLSH IN (" + keys + ");", params) &&
           Run("DELETE FROM TState_Stream WHERE StreamLSH IN (" + keys + ");", params) &&
           Run("DELETE FROM TInfo_Stream WHERE " + strWhere + ";", params);
}

bool ChannelsBody(const std::string& strWhere, const CSQLite3Params& params)
{
    const std::string keys = Keys("TInfo_Channel", strWhere);
    return Run("DELETE FROM TInfo_Preset WHERE ChannelLSH IN (" + keys + ");", params) &&
           StreamsBody("ChannelLSH IN (" + keys + ")", params) &&
           Run("DELETE FROM TInfo_Channel WHERE " + strWhere + ";", params);
}

bool EmapsBody(const std::string& strWhere, const CSQLite3Params& params)
{
    const std::string keys = Keys("TInfo_Emap", strWhere);
    return Run("DELETE FROM TInfo_HotSpot WHERE EmapLSH IN (" + keys + ");", params) &&
           Run("DELETE FROM TInfo_HotZone WHERE LocationEMapLSH IN (" + keys + ") OR AssociatedEMapLSH IN (" + keys +
                   ");",
               [&] {
                   // This statement holds the subquery twice, so the values are needed twice in a
                   // row: {7} becomes {7, 7}.
                   CSQLite3Params twice(params);
                   twice.insert(twice.end(), params.begin(), params.end());
                   return twice;
               }()) &&
           Run("DELETE FROM TInfo_Emap WHERE " + strWhere + ";", params);
}

} // namespace

bool DeleteStreams(const std::string& strWhere, const CSQLite3Params& params)
{
    return InTransaction([&] { return StreamsBody(strWhere, params); });
}

bool DeleteChannels(const std::string& strWhere, const CSQLite3Params& params)
{
    return InTransaction([&] { return ChannelsBody(strWhere, params); });
}

bool DeleteEmaps(const std::string& strWhere, const CSQLite3Params& params)
{
    return InTransaction([&] { return EmapsBody(strWhere, params); });
}

// Channels go first because their condition looks up the device rows, which must still exist.
// Permissions are cleared twice over: by stream in the nested part and by device here.
bool DeleteDevices(const std::string& strWhere, const CSQLite3Params& params)
{
    return InTransaction([&] {
        const std::string keys = Keys("TInfo_Device", strWhere);
        return ChannelsBody("DeviceLSH IN (" + keys + ")", params) &&
               Run("DELETE FROM TInfo_AlarmGuard WHERE DeviceLSH IN (" + keys + ");", params) &&
               Run("DELETE FROM TInfo_UserPermission WHERE DeviceLSH IN (" + keys + ");", params) &&
               Run("DELETE FROM TInfo_Device WHERE " + strWhere + ";", params);
    });
}

// Maps and streams are both found through GroupLSH, so the group rows must outlive both parts.
bool DeleteGroups(const std::string& strWhere, const CSQLite3Params& params)
{
    return InTransaction([&] {
        const std::string keys = Keys("TInfo_Group", strWhere);
        return EmapsBody("GroupLSH IN (" + keys + ")", params) && StreamsBody("GroupLSH IN (" + keys + ")", params) &&
               Run("DELETE FROM TInfo_Group WHERE " + strWhere + ";", params);
    });
}

bool DeleteNVRs(const std::string& strWhere, const CSQLite3Params& params)
{
    return InTransaction([&] {
        const std::string keys = Keys("TInfo_NVR", strWhere);
        return Run("DELETE FROM TInfo_AlarmGuard WHERE NVRLSH IN (" + keys + ");", params) &&
               Run("UPDATE TInfo_Channel SET NVRLSH = -1 WHERE NVRLSH IN (" + keys + ");", params) &&
               Run("DELETE FROM TInfo_NVR WHERE " + strWhere + ";", params);
    });
}

bool DeleteSMSs(const std::string& strWhere, const CSQLite3Params& params)
{
    return InTransaction([&] {
        const std::string keys = Keys("TInfo_SMS", strWhere);
        return Run("UPDATE TInfo_Stream SET SMSLSH = -1 WHERE SMSLSH IN (" + keys + ");", params) &&
               Run("DELETE FROM TInfo_SMS WHERE " + strWhere + ";", params);
    });
}

} // namespace DependentRows
} // namespace Corvane
