/*
 * Moves encoding devices between tagDeviceData and the table TInfo_Device. ReadDevice and
 * DeviceValues are the two halves of the mapping and must change together with the table and the
 * SQL texts, since both work by column position. Lookups report a missing row by returning false,
 * and the duplicate checks count rows that have other keys. Deletions go through DependentRows, so
 * channels, arming rows and rights go with the device.
 */
#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"

#include "module/InfoMgr/DataProcess/DependentRows.h"
#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

namespace {

// Expects rs to stand on a row of "SELECT *" from TInfo_Device. Column 0 is the key, and columns 1
// to 18 match the values of DeviceValues in the same order.
void ReadDevice(const CSQLite3Recordset& rs, tagDeviceData& d)
{
    d.LSH = static_cast<unsigned int>(rs.GetInt(0));
    CopyToField(d.Name, rs.GetString(1));
    CopyToField(d.Address, rs.GetString(2));
    CopyToField(d.UserName, Gateway::Decoded(rs.GetString(3)));
    CopyToField(d.UserPwd, Gateway::Decoded(rs.GetString(4)));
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
    return {d.Name,         d.Address,        Gateway::Encoded(d.UserName), Gateway::Encoded(d.UserPwd), d.Port,
            d.Identifier,   d.IPServerAddr,   d.MulticastAddr,     d.LoginType,        d.InputChanNum,
            d.InputIpChanNum, d.RealChanNum,  d.RealIpChanNum,     d.ZeroChanNum,      d.StarChanNo,
            d.DVRType,      d.IDForLoginIPServer, d.ServerPort};
}

} // namespace

tagDeviceData::tagDeviceData()
{
    // Must come first, as it would wipe the defaults set below.
    ZeroRecord(*this);
    LSH = Gateway::kNoKey;
    Port = 8000;
    // The member and the namespace share the name LoginType. Before "::" the compiler looks only
    // for namespaces and types, so the right side means the enum value.
    LoginType = LoginType::IPAddress;
    StarChanNo = 1;
    DVRType = -1;
    ServerPort = 80;
}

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

// Check the result, not the key, to learn whether a row was found: a miss leaves LSH at 0, not at
// Gateway::kNoKey.
bool CDeviceDataProcess::SelectByLSH(tagDeviceData& data, unsigned int uiLSH)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_Device WHERE LSH = ?;", rs, {uiLSH});
    if (rs.m_bEOF)
    {
        ZeroRecord(data);
        return false;
    }
    // Starts again from the defaults, so that nothing from the caller's earlier record remains in
    // bytes the text copies may not touch.
    data = tagDeviceData();
    ReadDevice(rs, data);
    return true;
}

// Address and port must both match. If several devices share them, the first row the query yields
// decides.
bool CDeviceDataProcess::SelectLSHByAddressPort(unsigned int& uiLSH, const char* pszAddress, unsigned short usPort)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT LSH FROM TInfo_Device WHERE Address = ? AND Port = ?;", rs, {pszAddress, usPort});
    if (rs.m_bEOF)
    {
        uiLSH = Gateway::kNoKey;
        return false;
    }
    uiLSH = static_cast<unsigned int>(rs.GetInt(0));
    return true;
}

// Leaving out the device's own key lets an edited device keep its name. For a new device pass
// Gateway::kNoKey, so that stored rows are compared.
bool CDeviceDataProcess::IsNameExistWithoutLSH(const char* pszName, unsigned int uiLSH)
{
    return Gateway::ScalarInt("SELECT COUNT(*) FROM TInfo_Device WHERE Name = ? AND LSH != ?;", {pszName, uiLSH}) != 0;
}

bool CDeviceDataProcess::IsAddressPortExistWithoutLSH(const char* pszAddress, unsigned short usPort,
                                                       unsigned int uiLSH)
{
    return Gateway::ScalarInt("SELECT COUNT(*) FROM TInfo_Device WHERE Address = ? AND Port = ? AND LSH != ?;",
                  {pszAddress, usPort, uiLSH}) != 0;
}

bool CDeviceDataProcess::IsIdentifierExistWithoutLSH(const char* pszIdentifier, unsigned int uiLSH)
{
    return Gateway::ScalarInt("SELECT COUNT(*) FROM TInfo_Device WHERE Identifier = ? AND LSH != ?;", {pszIdentifier, uiLSH}) != 0;
}

// The key that RETURNING yields is written straight into data.LSH; the key the record held before
// plays no part in the statement.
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
    // The 19th value, for the WHERE clause, must follow the 18 column values.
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
    // The condition is fixed text and the key is bound as a parameter, as DependentRows requires.
    // For key 7, channels are found by "DeviceLSH IN (SELECT LSH FROM TInfo_Device WHERE LSH = ?)"
    // with 7 bound.
    DependentRows::DeleteDevices("LSH = ?", {uiLSH});
}

void CDeviceDataProcess::DeleteAll()
{
    // DeleteDevices puts its condition after WHERE, so an empty text would not be valid SQL; "1 =
    // 1" matches each row and has no placeholder, hence the empty list.
    DependentRows::DeleteDevices("1 = 1", {});
}

} // namespace Corvane
