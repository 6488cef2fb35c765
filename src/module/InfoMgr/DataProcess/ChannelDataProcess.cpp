/*
 * Reads and writes the rows of TInfo_Channel through the static calls of CBaseProcess and keeps no
 * state between calls. The selects take whole rows, which ReadChannel decodes by column position,
 * while InsertInto and Update bind the list that ChannelValues builds. The deletes hand a WHERE
 * condition with its values to DependentRows::DeleteChannels.
 */
#include "module/InfoMgr/DataProcess/ChannelDataProcess.h"

#include <algorithm>

#include "module/InfoMgr/DataProcess/DependentRows.h"
#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

namespace {

// Columns are read by position because the queries use SELECT *, so a change in the table's column
// order must be followed here. A stored key of -1 becomes 4294967295 in the unsigned fields.
void ReadChannel(const CSQLite3Recordset& rs, tagChannelData& c)
{
    c.LSH = static_cast<unsigned int>(rs.GetInt(0));
    CopyToField(c.Name, rs.GetString(1));
    c.DeviceLSH = static_cast<unsigned int>(rs.GetInt(2));
    c.ChannelType = rs.GetInt(3);
    c.ChannelNo = rs.GetInt(4);
    CopyToField(c.PicturePath, rs.GetString(5));
    c.NVRLSH = static_cast<unsigned int>(rs.GetInt(6));
}

// The order must match the column lists in InsertInto and Update. LSH is left out, since an insert
// has no key yet and Update binds it last.
CSQLite3Params ChannelValues(const tagChannelData& c)
{
    return {c.Name, c.DeviceLSH, c.ChannelType, c.ChannelNo, c.PicturePath, c.NVRLSH};
}

} // namespace

tagChannelData::tagChannelData()
{
    // Must come first, as it would wipe the defaults set below.
    ZeroRecord(*this);
    LSH = Gateway::kNoKey;
    DeviceLSH = Gateway::kNoKey;
    ChannelNo = -1;
    NVRLSH = Gateway::kNoKey;
}

// ---------------------------------------------------------------------------
// CChannelDataProcess

void CChannelDataProcess::SelectByDeviceLSH(std::vector<tagChannelData>& vecData, unsigned int uiDeviceLSH)
{
    // Cleared before the query, so no old rows remain even when Execute throws.
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Channel WHERE DeviceLSH = ?;", rs, {uiDeviceLSH});
    while (!rs.m_bEOF)
    {
        tagChannelData c;
        ReadChannel(rs, c);
        vecData.push_back(c);
        rs.Next();
    }
}

void CChannelDataProcess::SelectAllByDevice(std::vector<tagChannelData>& vecData)
{
    // The count is clamped at 0 before the cast: -1 would turn into a huge size_t and make reserve
    // throw.
    vecData.clear();
    // Room for every row at once: the table holds thousands of large records.
    vecData.reserve(static_cast<size_t>(std::max(0, Gateway::ScalarInt("SELECT COUNT(*) FROM TInfo_Channel;", {}))));
    CSQLite3Recordset rs;
    // The order of the device index, so that no sort is needed.
    CBaseProcess::Execute("SELECT * FROM TInfo_Channel ORDER BY DeviceLSH, ChannelType, LSH;", rs);
    while (!rs.m_bEOF)
    {
        tagChannelData c;
        ReadChannel(rs, c);
        vecData.push_back(c);
        rs.Next();
    }
}

bool CChannelDataProcess::SelectByLSH(tagChannelData& data, unsigned int uiLSH)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Channel WHERE LSH = ?;", rs, {uiLSH});
    if (rs.m_bEOF)
    {
        // Here LSH becomes 0, unlike the kNoKey of a new record, so rely on the return value and
        // not on the key.
        ZeroRecord(data);
        return false;
    }
    // A fresh record also zeroes the bytes behind the text terminators, which CopyToField leaves
    // alone.
    data = tagChannelData();
    ReadChannel(rs, data);
    return true;
}

void CChannelDataProcess::SelectChannelCount(int& iAnalog, int& iIP, int& iZero, unsigned int uiDeviceLSH)
{
    // The three counts are separate reads; a write of another thread can fall between them unless
    // the caller holds a CTransactionGuard.
    const char* sql = "SELECT COUNT(*) FROM TInfo_Channel WHERE DeviceLSH = ? AND ChannelType = ?;";
    iAnalog = Gateway::ScalarInt(sql, {uiDeviceLSH, tagChannelData::Analog});
    iIP = Gateway::ScalarInt(sql, {uiDeviceLSH, tagChannelData::IP});
    iZero = Gateway::ScalarInt(sql, {uiDeviceLSH, tagChannelData::Zero});
}

void CChannelDataProcess::InsertInto(tagChannelData& data)
{
    // The key is written straight into data.LSH, so a failure taken by a sink replaces the old key
    // with -1.
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Channel (Name, DeviceLSH, ChannelType, ChannelNo, PicturePath, "
                                "NVRLSH) VALUES (?, ?, ?, ?, ?, ?) RETURNING LSH;",
                                ChannelValues(data), data.LSH);
}

void CChannelDataProcess::Update(const tagChannelData& data)
{
    CSQLite3Params params = ChannelValues(data);
    // Seventh value, for the last placeholder in the WHERE clause.
    params.push_back(data.LSH);
    CBaseProcess::Execute("UPDATE TInfo_Channel SET Name = ?, DeviceLSH = ?, ChannelType = ?, ChannelNo = ?, "
                          "PicturePath = ?, NVRLSH = ? WHERE LSH = ?;",
                          params);
}

void CChannelDataProcess::DeleteByLSH(unsigned int uiLSH)
{
    DependentRows::DeleteChannels("LSH = ?", {uiLSH});
}

void CChannelDataProcess::DeleteByDeviceLSH(unsigned int uiDeviceLSH)
{
    DependentRows::DeleteChannels("DeviceLSH = ?", {uiDeviceLSH});
}

void CChannelDataProcess::DeleteAll()
{
    // A condition true for each row sends the full wipe through the same dependent-row deletion as
    // the other two.
    DependentRows::DeleteChannels("1 = 1", {});
}

} // namespace Corvane
