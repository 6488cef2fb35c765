/*
 * Moves user records between TInfo_User and memory, encoding name and password on each write and
 * decoding them on each read. As the name is stored encoded, no statement filters by it: a lookup
 * by name has to go through SelectAll, and single rows are addressed by LSH.
 */
#include "module/InfoMgr/DataProcess/UserDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"
#include "module/Public/Encrypt.h"

namespace Corvane {

namespace {
std::string EncodeSecret(const std::string& strPlain)
{
    std::string strOut;
    Encrypt::Base64AESEncode(strOut, strPlain);
    return strOut;
}

// Must stay the inverse of EncodeSecret, or names and passwords already stored could no longer be
// read back.
std::string DecodeSecret(const std::string& strStored)
{
    std::string strOut;
    Encrypt::AESBase64Decode(strOut, strStored);
    return strOut;
}
} // namespace

tagUserData::tagUserData()
    : LSH(0xFFFFFFFFu), Level(SuperAdmin), LoginTimes(0), LastLoginTime(0)
{
    Name[0] = '\0';
    Password[0] = '\0';
}

void CUserDataProcess::SelectAll(std::vector<tagUserData>& vecData)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_User;", rs);
    while (!rs.m_bEOF)
    {
        tagUserData data;
        data.LSH = static_cast<unsigned int>(rs.GetInt(0));
        // Decoding comes before the copy: the field is sized for plain text, and an encoded text
        // cut to 65 bytes could not be decoded.
        CopyToField(data.Name, DecodeSecret(rs.GetString(1)));
        CopyToField(data.Password, DecodeSecret(rs.GetString(2)));
        // Position 3 is the column that the write statements call Type.
        data.Level = static_cast<tagUserData::UserLevel>(rs.GetInt(3));
        data.LoginTimes = rs.GetInt(4);
        data.LastLoginTime = static_cast<int>(rs.GetDateTime(5));
        vecData.push_back(data);
        rs.Next();
    }
}

void CUserDataProcess::InsertInto(tagUserData& data)
{
    data.LSH = InsertReturningKey(
        "INSERT INTO TInfo_User(Name, Password, Type, LoginTimes, LastLoginTime) VALUES(?, ?, ?, ?, ?) RETURNING LSH",
        {EncodeSecret(data.Name), EncodeSecret(data.Password),
         static_cast<int>(data.Level), data.LoginTimes, FormatDateTime(data.LastLoginTime)});
}

void CUserDataProcess::Update(const tagUserData& data)
{
    CBaseProcess::Execute(
        "UPDATE TInfo_User SET Name = ?, Password = ?, Type = ?, LoginTimes = ?, LastLoginTime = ? WHERE LSH = ?",
        {EncodeSecret(data.Name), EncodeSecret(data.Password),
         static_cast<int>(data.Level), data.LoginTimes, FormatDateTime(data.LastLoginTime),
         (data.LSH)});
}

void CUserDataProcess::DeleteByLSH(unsigned int uiLSH)
{
    // The user and its rights go together or not at all.
    CTransactionGuard guard;
    // Without an active transaction nothing is deleted, since the two statements could then take
    // effect separately.
    if (!guard.IsActive())
        return;
    // The rights go first, and || skips the second statement when the first fails, so Commit is
    // reached only after both succeeded.
    if (!CBaseProcess::Execute("DELETE FROM TInfo_UserPermission WHERE UserLSH = ?", {uiLSH}) ||
        !CBaseProcess::Execute("DELETE FROM TInfo_User WHERE LSH = ?", {uiLSH}))
        return;
    guard.Commit();
}

void CUserDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TInfo_User;");
}

} // namespace Corvane
