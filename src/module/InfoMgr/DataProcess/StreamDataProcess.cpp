/*
 * Reads and writes TInfo_Stream rows as tagStreamData records, binding the varying values as
 * parameters. List reads walk the recordset until m_bEOF. Full rows come in through ReadStream and
 * both full writes take their values from StreamValues, so these two helpers hold the column order
 * for the whole class. Deletes are handed to DependentRows instead of running a plain DELETE here,
 * because other rows depend on a stream. No state is kept between calls.
 */
#include "module/InfoMgr/DataProcess/StreamDataProcess.h"

#include <climits>
#include <cstddef>
#include <new>
#include "module/InfoMgr/DataProcess/DependentRows.h"
#include "module/InfoMgr/DataProcess/GatewayCommon.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

// An element count for a "%d" of the log, capped at the largest int.
int LogCount(std::size_t n)
{
    // On 64-bit builds a vector's max_size() lies far above INT_MAX, so a bare cast would log a
    // meaningless number: 5000000000 is logged as 2147483647, while 12 stays 12.
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// Reads by position from SELECT *, so the table must keep its column order from LSH at 0 to
// Sequence at 9; a column inserted in between would shift every later field.
void ReadStream(const CSQLite3Recordset& rs, tagStreamData& s)
{
    s.LSH = static_cast<unsigned int>(rs.GetInt(0));
    CopyToField(s.Name, rs.GetString(1));
    s.GroupLSH = static_cast<unsigned int>(rs.GetInt(2));
    s.ChannelLSH = static_cast<unsigned int>(rs.GetInt(3));
    s.StreamType = static_cast<enum tagStreamData::StreamType>(rs.GetInt(4));
    s.Protocol = static_cast<tagStreamData::ProtocolType>(rs.GetInt(5));
    s.SMSLSH = static_cast<unsigned int>(rs.GetInt(6));
    CopyToField(s.StreamIndex, rs.GetString(7));
    s.IsInAlarm = rs.GetInt(8) != 0;
    s.Sequence = rs.GetInt(9);
}

// The order must match the nine placeholders of both InsertInto and Update. The key is left out
// because an insert gets it back from the database and an update binds it last.
CSQLite3Params StreamValues(const tagStreamData& s)
{
    return {s.Name, s.GroupLSH, s.ChannelLSH, s.StreamType, s.Protocol, s.SMSLSH, s.StreamIndex, s.IsInAlarm,
            s.Sequence};
}

} // namespace

tagStreamData::tagStreamData()
    : LSH(Gateway::kNoKey), Name(), GroupLSH(Gateway::kNoKey), ChannelLSH(Gateway::kNoKey), StreamType(MainStream), Protocol(TCP),
      SMSLSH(Gateway::kNoKey), StreamIndex(), IsInAlarm(false), Sequence(-1)
{
}

// ---------------------------------------------------------------------------
// CStreamDataProcess

bool CStreamDataProcess::IsStreamIndexExist(const char* pszIndex)
{
    return Gateway::ScalarInt("SELECT COUNT(*) FROM TInfo_Stream WHERE StreamIndex = ?;", {pszIndex}) != 0;
}

void CStreamDataProcess::SelectByGroupLSH(std::vector<tagStreamData>& vecData, unsigned int uiGroupLSH)
{
    vecData.clear();
    try
    {
        // ORDER BY Sequence alone would list -1 ahead of 0, so these rows are held back and
        // appended after the loop. Positions -1, 0, 2 arrive in that order and end up as 0, 2, -1.
        std::vector<tagStreamData> unpositioned;
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT * FROM TInfo_Stream WHERE GroupLSH = ? ORDER BY Sequence, LSH;", rs,
                              {uiGroupLSH});
        while (!rs.m_bEOF)
        {
            tagStreamData s;
            ReadStream(rs, s);
            (s.Sequence == -1 ? unpositioned : vecData).push_back(s);
            rs.Next();
        }
        vecData.insert(vecData.end(), unpositioned.begin(), unpositioned.end());
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory is logged and not rethrown; the caller keeps the rows already in
        // vecData.
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CStreamDataProcess::SelectByGroupLSH]Vector exceeds the maximum limit, max size: %d, real "
                    "size: %d",
                    LogCount(vecData.max_size()), LogCount(vecData.size()));
    }
}

void CStreamDataProcess::SelectBySMSLSH(std::vector<unsigned int>& vecLSH, unsigned int uiSMSLSH)
{
    vecLSH.clear();
    try
    {
        // Done inside the try, so that a failed reservation is logged too.
        vecLSH.reserve(128);
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT LSH FROM TInfo_Stream WHERE SMSLSH = ?;", rs, {uiSMSLSH});
        while (!rs.m_bEOF)
        {
            vecLSH.push_back(static_cast<unsigned int>(rs.GetInt(0)));
            rs.Next();
        }
    }
    catch (const std::bad_alloc&)
    {
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CStreamDataProcess::SelectBySMSLSH]Vector exceeds the maximum limit, max size: %d, real "
                    "size: %d",
                    LogCount(vecLSH.max_size()), LogCount(vecLSH.size()));
    }
}

bool CStreamDataProcess::SelectByLSH(tagStreamData& data, unsigned int uiLSH)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Stream WHERE LSH = ?;", rs, {uiLSH});
    if (rs.m_bEOF)
    {
        ZeroRecord(data);
        return false;
    }
    data = tagStreamData();
    ReadStream(rs, data);
    return true;
}

void CStreamDataProcess::InsertInto(tagStreamData& data)
{
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Stream (Name, GroupLSH, ChannelLSH, StreamType, Protocol, SMSLSH, "
                                "StreamIndex, IsInAlarm, Sequence) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING LSH;",
                                StreamValues(data), data.LSH);
}

void CStreamDataProcess::Update(const tagStreamData& data)
{
    CSQLite3Params params = StreamValues(data);
    // The key becomes the tenth value, for the WHERE placeholder after the nine columns.
    params.push_back(data.LSH);
    CBaseProcess::Execute("UPDATE TInfo_Stream SET Name = ?, GroupLSH = ?, ChannelLSH = ?, StreamType = ?, "
                          "Protocol = ?, SMSLSH = ?, StreamIndex = ?, IsInAlarm = ?, Sequence = ? WHERE LSH = ?;",
                          params);
}

void CStreamDataProcess::UpdateSequence(int iSequence, unsigned int uiLSH)
{
    CBaseProcess::Execute("UPDATE TInfo_Stream SET Sequence = ? WHERE LSH = ?;", {iSequence, uiLSH});
}

void CStreamDataProcess::DeleteByLSH(unsigned int uiLSH)
{
    DependentRows::DeleteStreams("LSH = ?", {uiLSH});
}

void CStreamDataProcess::DeleteAll()
{
    // The condition holds for every row, so a full delete takes the same dependent-row path as
    // DeleteByLSH.
    DependentRows::DeleteStreams("1 = 1", {});
}

} // namespace Corvane
