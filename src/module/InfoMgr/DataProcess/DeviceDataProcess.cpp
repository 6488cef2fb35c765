#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"

#include <cstring>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DependentRows.h"
#include "module/Public/Encrypt.h"

namespace Corvane {

namespace {

const unsigned int kNoKey = static_cast<unsigned int>(-1);

std::string Encoded(const char* pszPlain)
{
    std::string out;
    Encrypt::Base64AESEncode(out, pszPlain);
    return out;
}

std::string Decoded(const std::string& strStored)
{
    std::string out;
    Encrypt::AESBase64Decode(out, strStored);
    return out;
}

void ReadDevice(const CSQLite3Recordset& rs, tagDeviceData& d)
{
    d.LSH = static_cast<unsigned int>(rs.GetInt(0));
    CopyToField(d.Name, rs.GetString(1));
    CopyToField(d.Address, rs.GetString(2));
    CopyToField(d.UserName, Decoded(rs.GetString(3)));
    CopyToField(d.UserPwd, Decoded(rs.GetString(4)));
    d.Port = static_cast<unsigned short>(rs.GetInt(5));
    CopyToField(d.Identifier, rs.GetString(6));
    CopyToField(d.IPServerAddr, rs.GetString(7));
    CopyToField(d.MulticastAddr, rs.GetString(8));
    d.LoginType = static_cast<LoginType::Type>(rs.GetInt(9));
    d.InputChanNum = rs.GetInt(10);
    d.InputIpChanNum = rs.GetInt(11);
    d.RealChanNum = rs.GetInt(12);
    d.RealIpChanNum = rs.GetInt(13);
    d.ZeroChanNum = rs.GetInt(14);
    d.StarChanNo = rs.GetInt(15);
    d.DVRType = rs.GetInt(16);
    CopyToField(d.IDForLoginIPServer, rs.GetString(17));
    d.ServerPort = static_cast<unsigned short>(rs.GetInt(18));
}

// The 18 non-key columns in table order.
CSQLite3Params DeviceValues(const tagDeviceData& d)
{
    return {d.Name,         d.Address,        Encoded(d.UserName), Encoded(d.UserPwd), d.Port,
            d.Identifier,   d.IPServerAddr,   d.MulticastAddr,     d.LoginType,        d.InputChanNum,
            d.InputIpChanNum, d.RealChanNum,  d.RealIpChanNum,     d.ZeroChanNum,      d.StarChanNo,
            d.DVRType,      d.IDForLoginIPServer, d.ServerPort};
}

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

CSQLite3Params ChannelValues(const tagChannelData& c)
{
    return {c.Name, c.DeviceLSH, c.ChannelType, c.ChannelNo, c.PicturePath, c.NVRLSH};
}

bool Exists(const std::string& strSql, const CSQLite3Params& params)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute(strSql, rs, params);
    return !rs.m_bEOF && rs.GetInt(0) != 0;
}

int Count(const std::string& strSql, const CSQLite3Params& params)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute(strSql, rs, params);
    return rs.m_bEOF ? 0 : rs.GetInt(0);
}

} // namespace

tagDeviceData::tagDeviceData()
{
    std::memset(this, 0, sizeof(*this));
    LSH = kNoKey;
    Port = 8000;
    LoginType = LoginType::IPAddress;
    StarChanNo = 1;
    DVRType = -1;
    ServerPort = 80;
}

tagChannelData::tagChannelData()
{
    std::memset(this, 0, sizeof(*this));
    LSH = kNoKey;
    DeviceLSH = kNoKey;
    ChannelNo = -1;
    NVRLSH = kNoKey;
}

tagPresetData::tagPresetData()
{
    std::memset(this, 0, sizeof(*this));
    LSH = kNoKey;
    ChannelLSH = kNoKey;
    PresetNo = -1;
}

tagAlarmGuardData::tagAlarmGuardData() : DeviceLSH(-1), NVRLSH(-1), DecoderLSH(-1) {}

// ---------------------------------------------------------------------------
// CDeviceDataProcess

void CDeviceDataProcess::SelectAll(std::vector<tagDeviceData>& vecData)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Device;", rs);
    while (!rs.m_bEOF)
    {
        tagDeviceData d;
        ReadDevice(rs, d);
        vecData.push_back(d);
        rs.Next();
    }
}

bool CDeviceDataProcess::SelectByLSH(tagDeviceData& data, unsigned int uiLSH)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Device WHERE LSH = ?;", rs, {uiLSH});
    if (rs.m_bEOF)
    {
        ZeroRecord(data);
        return false;
    }
    data = tagDeviceData();
    ReadDevice(rs, data);
    return true;
}

bool CDeviceDataProcess::SelectLSHByAddressPort(unsigned int& uiLSH, const char* pszAddress, unsigned short usPort)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT LSH FROM TInfo_Device WHERE Address = ? AND Port = ?;", rs, {pszAddress, usPort});
    if (rs.m_bEOF)
    {
        uiLSH = kNoKey;
        return false;
    }
    uiLSH = static_cast<unsigned int>(rs.GetInt(0));
    return true;
}

bool CDeviceDataProcess::IsNameExistWithoutLSH(const char* pszName, unsigned int uiLSH)
{
    return Exists("SELECT COUNT(*) FROM TInfo_Device WHERE Name = ? AND LSH != ?;", {pszName, uiLSH});
}

bool CDeviceDataProcess::IsAddressPortExistWithoutLSH(const char* pszAddress, unsigned short usPort,
                                                       unsigned int uiLSH)
{
    return Exists("SELECT COUNT(*) FROM TInfo_Device WHERE Address = ? AND Port = ? AND LSH != ?;",
                  {pszAddress, usPort, uiLSH});
}

bool CDeviceDataProcess::IsIdentifierExistWithoutLSH(const char* pszIdentifier, unsigned int uiLSH)
{
    return Exists("SELECT COUNT(*) FROM TInfo_Device WHERE Identifier = ? AND LSH != ?;", {pszIdentifier, uiLSH});
}

void CDeviceDataProcess::InsertInto(tagDeviceData& data)
{
    CBaseProcess::ExecuteInsert(
        "INSERT INTO TInfo_Device (Name, Address, UserName, UserPwd, Port, Identifier, IPServerAddr, MulticastAddr, "
        "LoginType, InputChanNum, InputIpChanNum, RealChanNum, RealIpChanNum, ZeroChanNum, StarChanNo, DVRType, "
        "IDForLoginIPServer, ServerPort) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING LSH;",
        DeviceValues(data), data.LSH);
}

void CDeviceDataProcess::Update(const tagDeviceData& data)
{
    CSQLite3Params params = DeviceValues(data);
    params.push_back(data.LSH);
    CBaseProcess::Execute(
        "UPDATE TInfo_Device SET Name = ?, Address = ?, UserName = ?, UserPwd = ?, Port = ?, Identifier = ?, "
        "IPServerAddr = ?, MulticastAddr = ?, LoginType = ?, InputChanNum = ?, InputIpChanNum = ?, RealChanNum = ?, "
        "RealIpChanNum = ?, ZeroChanNum = ?, StarChanNo = ?, DVRType = ?, IDForLoginIPServer = ?, ServerPort = ? "
        "WHERE LSH = ?;",
        params);
}

void CDeviceDataProcess::DeleteByLSH(unsigned int uiLSH)
{
    DependentRows::DeleteDevices("LSH = ?", {uiLSH});
}

void CDeviceDataProcess::DeleteAll()
{
    DependentRows::DeleteDevices("1 = 1", {});
}

// ---------------------------------------------------------------------------
// CChannelDataProcess

void CChannelDataProcess::SelectByDeviceLSH(std::vector<tagChannelData>& vecData, unsigned int uiDeviceLSH)
{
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

bool CChannelDataProcess::SelectByLSH(tagChannelData& data, unsigned int uiLSH)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Channel WHERE LSH = ?;", rs, {uiLSH});
    if (rs.m_bEOF)
    {
        ZeroRecord(data);
        return false;
    }
    data = tagChannelData();
    ReadChannel(rs, data);
    return true;
}

void CChannelDataProcess::SelectChannelCount(int& iAnalog, int& iIP, int& iZero, unsigned int uiDeviceLSH)
{
    const char* sql = "SELECT COUNT(*) FROM TInfo_Channel WHERE DeviceLSH = ? AND ChannelType = ?;";
    iAnalog = Count(sql, {uiDeviceLSH, tagChannelData::Analog});
    iIP = Count(sql, {uiDeviceLSH, tagChannelData::IP});
    iZero = Count(sql, {uiDeviceLSH, tagChannelData::Zero});
}

void CChannelDataProcess::InsertInto(tagChannelData& data)
{
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Channel (Name, DeviceLSH, ChannelType, ChannelNo, PicturePath, "
                                "NVRLSH) VALUES (?, ?, ?, ?, ?, ?) RETURNING LSH;",
                                ChannelValues(data), data.LSH);
}

void CChannelDataProcess::Update(const tagChannelData& data)
{
    CSQLite3Params params = ChannelValues(data);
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
    DependentRows::DeleteChannels("1 = 1", {});
}

// ---------------------------------------------------------------------------
// CPresetDataProcess

void CPresetDataProcess::SeletByChannelLSH(std::vector<tagPresetData>& vecData, unsigned int uiChannelLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Preset WHERE ChannelLSH = ? ORDER BY PresetNo;", rs, {uiChannelLSH});
    while (!rs.m_bEOF)
    {
        tagPresetData p;
        p.LSH = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(p.Name, rs.GetString(1));
        p.ChannelLSH = static_cast<unsigned int>(rs.GetInt(2));
        p.PresetNo = rs.GetInt(3);
        vecData.push_back(p);
        rs.Next();
    }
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
    CBaseProcess::Execute("DELETE FROM TInfo_AlarmGuard WHERE DeviceLSH = ? AND NVRLSH = ? AND DecoderLSH = ?;",
                          {data.DeviceLSH, data.NVRLSH, data.DecoderLSH});
}

} // namespace Corvane
