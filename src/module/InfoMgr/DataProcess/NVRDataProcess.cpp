/*
 * Stores the PC-based NVRs in TInfo_NVR. Credentials are encoded in NVRValues on the way in, which
 * both insert and update use, and decoded in SelectAll on the way out, so callers handle plain
 * text only. Deletes go through DependentRows because arming rows and channels refer to an NVR.
 */
#include "module/InfoMgr/DataProcess/NVRDataProcess.h"

#include "module/InfoMgr/DataProcess/DependentRows.h"
#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

namespace {

// The nine non-key columns in table order.
CSQLite3Params NVRValues(const tagNVRData& d)
{
    // Records must carry plain credentials; a value that is already encoded would be encoded a
    // second time.
    return {d.Name,       d.Address,      Gateway::Encoded(d.UserName), Gateway::Encoded(d.UserPwd), d.Port,
            d.Identifier, d.IPServerAddr, d.LoginType,                  d.IDForLoginIPServer};
}

} // namespace

tagNVRData::tagNVRData()
{
    // Clears the text fields in one go; the fields that need a set default follow, so this has to
    // come first.
    ZeroRecord(*this);
    LSH = Gateway::kNoKey;
    Port = 8000;
    // The left side is the member. Before :: the compiler looks up only namespaces and types, so
    // the right side finds Corvane::LoginType despite the equal name.
    LoginType = LoginType::IPAddress;
}

void CNVRDataProcess::SelectAll(std::vector<tagNVRData>& vecData)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_NVR;", rs);
    while (!rs.m_bEOF)
    {
        tagNVRData d;
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(d.Name, rs.GetString(1));
        CopyToField(d.Address, rs.GetString(2));
        // A credential that does not decode arrives as an empty field; the row is still listed.
        CopyToField(d.UserName, Gateway::Decoded(rs.GetString(3)));
        CopyToField(d.UserPwd, Gateway::Decoded(rs.GetString(4)));
        d.Port = static_cast<unsigned short>(rs.GetInt(5));
        CopyToField(d.Identifier, rs.GetString(6));
        CopyToField(d.IPServerAddr, rs.GetString(7));
        d.LoginType = static_cast<LoginType::Type>(rs.GetInt(8));
        CopyToField(d.IDForLoginIPServer, rs.GetString(9));
        vecData.push_back(d);
        rs.Next();
    }
}

bool CNVRDataProcess::IsIdentifierExistWithoutLSH(const char* pszIdentifier, unsigned int uiLSH)
{
    // Leaving out the record's own row lets an NVR keep its identifier when edited. If NVR 4 has
    // identifier A, asking for A with key 4 gives false and with key 5 gives true.
    return Gateway::ScalarInt("SELECT COUNT(*) FROM TInfo_NVR WHERE Identifier = ? AND LSH != ?;",
                              {pszIdentifier, uiLSH}) != 0;
}

void CNVRDataProcess::InsertInto(tagNVRData& data)
{
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_NVR (Name, Address, UserName, UserPwd, Port, Identifier, "
                                "IPServerAddr, LoginType, IDForLoginIPServer) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                "RETURNING LSH;",
                                NVRValues(data), data.LSH);
}

void CNVRDataProcess::Update(const tagNVRData& data)
{
    CSQLite3Params params = NVRValues(data);
    // The key is the tenth value, after the nine columns of the SET list.
    params.push_back(data.LSH);
    CBaseProcess::Execute("UPDATE TInfo_NVR SET Name = ?, Address = ?, UserName = ?, UserPwd = ?, Port = ?, "
                          "Identifier = ?, IPServerAddr = ?, LoginType = ?, IDForLoginIPServer = ? WHERE LSH = ?;",
                          params);
}

void CNVRDataProcess::Delete(unsigned int uiLSH)
{
    DependentRows::DeleteNVRs("LSH = ?", {uiLSH});
}

void CNVRDataProcess::DeleteAll()
{
    DependentRows::DeleteNVRs("1 = 1", {});
}

} // namespace Corvane
