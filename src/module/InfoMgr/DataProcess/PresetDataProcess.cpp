/*
 * Maps rows of TInfo_Preset to tagPresetData and back. Both selects clear the caller's vector, run
 * their query and share ReadPresets, which drains the cursor. Update and DeleteByLSH find their
 * row by the key that InsertInto obtains through its RETURNING clause.
 */
#include "module/InfoMgr/DataProcess/PresetDataProcess.h"

#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

tagPresetData::tagPresetData()
{
    // ZeroRecord is given the whole record, so it has to run before the defaults that are not zero
    // are set.
    ZeroRecord(*this);
    LSH = Gateway::kNoKey;
    ChannelLSH = Gateway::kNoKey;
    PresetNo = -1;
}

// ---------------------------------------------------------------------------
// CPresetDataProcess

namespace {

void ReadPresets(CSQLite3Recordset& rs, std::vector<tagPresetData>& vecData)
{
    while (!rs.m_bEOF)
    {
        // Columns are read by position from SELECT *, so the table must keep the order key, name,
        // channel, number. A fresh record per row keeps values from leaking from one preset into
        // the next.
        tagPresetData p;
        p.LSH = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(p.Name, rs.GetString(1));
        p.ChannelLSH = static_cast<unsigned int>(rs.GetInt(2));
        p.PresetNo = rs.GetInt(3);
        vecData.push_back(p);
        rs.Next();
    }
}

} // namespace

void CPresetDataProcess::SeletByChannelLSH(std::vector<tagPresetData>& vecData, unsigned int uiChannelLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Preset WHERE ChannelLSH = ? ORDER BY PresetNo;", rs, {uiChannelLSH});
    ReadPresets(rs, vecData);
}

void CPresetDataProcess::SelectAllByChannel(std::vector<tagPresetData>& vecData)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Preset ORDER BY ChannelLSH, PresetNo;", rs);
    ReadPresets(rs, vecData);
}

void CPresetDataProcess::InsertInto(tagPresetData& data)
{
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Preset (Name, ChannelLSH, PresetNo) VALUES (?, ?, ?) RETURNING LSH;",
                                {data.Name, data.ChannelLSH, data.PresetNo}, data.LSH);
}

void CPresetDataProcess::Update(const tagPresetData& data)
{
    CBaseProcess::Execute("UPDATE TInfo_Preset SET Name = ?, ChannelLSH = ?, PresetNo = ? WHERE LSH = ?;",
                          {data.Name, data.ChannelLSH, data.PresetNo, data.LSH});
}

void CPresetDataProcess::DeleteByLSH(unsigned int uiLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_Preset WHERE LSH = ?;", {uiLSH});
}

void CPresetDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TInfo_Preset;");
}

} // namespace Corvane
