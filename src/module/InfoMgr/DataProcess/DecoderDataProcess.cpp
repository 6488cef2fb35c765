/*
 * Moves decoder records between tagDecoderData and the table TInfo_Decoder. The functions are
 * static and keep no state, so each call is one SQL statement of its own. User name and password
 * are plain in the record and AES-encrypted Base64 text in the table: ColumnValues encodes them
 * for both insert and update, and SelectAll decodes them.
 */
#include "module/InfoMgr/DataProcess/DecoderDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"
#include "module/Public/Encrypt.h"

namespace Corvane {

// The key starts with all bits set, which marks a record without a row; InsertInto replaces it.
tagDecoderData::tagDecoderData()
    : LSH(0xFFFFFFFFu), Port(8000), LoginType(0), BNCOutputNum(0), VGAOutputNum(0), HDMIOutputNum(0),
      DVIOutputNum(0), DivideNum{1, 9, 25, 29}, DecodingResolution(1), ReservedKey{-1, -1}, ReservedPort(0),
      ReservedValue{0, 0, 0, 0}, ReservedFlag{1, 0, 1}
{
    Name[0] = Address[0] = UserName[0] = UserPwd[0] = Identifier[0] = Reserved[0] = IPServerAddr[0] = '\0';
}

namespace {
// Gives the 13 stored values without the key. Their order must match the column list of the INSERT
// and the SET list of the UPDATE, because the placeholders are bound by position.
CSQLite3Params ColumnValues(const tagDecoderData& d)
{
        std::string strUser, strPwd;
    Encrypt::Base64AESEncode(strUser, d.UserName);
    Encrypt::Base64AESEncode(strPwd, d.UserPwd);
    return {d.Name, d.Address, strUser, strPwd, static_cast<int>(d.Port),
            d.Identifier, d.IPServerAddr, d.LoginType, d.BNCOutputNum, d.VGAOutputNum,
            d.HDMIOutputNum, d.DVIOutputNum, d.DecodingResolution};
}
} // namespace

void CDecoderDataProcess::SelectAll(std::vector<tagDecoderData>& vecData)
{
    vecData.clear();
    CSQLite3Recordset rs;
    // The column numbers below rely on the table order that "SELECT *" gives: 0 is the key and 1
    // to 13 follow the order of ColumnValues. A column added in the middle of the table would
    // shift the later reads.
    CBaseProcess::Execute("SELECT * FROM TInfo_Decoder;", rs);
    while (!rs.m_bEOF)
    {
        tagDecoderData d;
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(d.Name, rs.GetString(1));
        CopyToField(d.Address, rs.GetString(2));
        std::string strUser, strPwd;
        Encrypt::AESBase64Decode(strUser, rs.GetString(3));
        Encrypt::AESBase64Decode(strPwd, rs.GetString(4));
        CopyToField(d.UserName, strUser);
        CopyToField(d.UserPwd, strPwd);
        d.Port = static_cast<unsigned short>(rs.GetInt(5));
        CopyToField(d.Identifier, rs.GetString(6));
        CopyToField(d.IPServerAddr, rs.GetString(7));
        d.LoginType = rs.GetInt(8);
        d.BNCOutputNum = rs.GetInt(9);
        d.VGAOutputNum = rs.GetInt(10);
        d.HDMIOutputNum = rs.GetInt(11);
        d.DVIOutputNum = rs.GetInt(12);
        d.DecodingResolution = rs.GetInt(13);
        vecData.push_back(d);
        // Without this step the loop would read the same row again and never end.
        rs.Next();
    }
}

void CDecoderDataProcess::InsertInto(tagDecoderData& data)
{
    data.LSH = InsertReturningKey(
        "INSERT INTO TInfo_Decoder(Name, Address, UserName, UserPwd, Port, Identifier, IPServerAddr, LoginType, "
        "BNCOutputNum, VGAOutputNum, HDMIOutputNum, DVIOutputNum, DecodingResolution) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING LSH",
        ColumnValues(data));
}

// For a record not stored yet, pass 0xFFFFFFFF: it is bound as -1, so no row with a normal key is
// left out of the check.
bool CDecoderDataProcess::IsIdentifierExistWithoutLSH(const std::string& strIdentifier, unsigned int uiLSH)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT LSH FROM TInfo_Decoder WHERE Identifier = ? AND LSH != ?",
                          rs, {strIdentifier, static_cast<int>(uiLSH)});
    return !rs.m_bEOF;
}

void CDecoderDataProcess::Update(const tagDecoderData& data)
{
    CSQLite3Params values = ColumnValues(data);
    // The key becomes the 14th value and fills the last placeholder, the one in the WHERE clause.
    values.push_back(static_cast<int>(data.LSH));
    CBaseProcess::Execute(
        "UPDATE TInfo_Decoder SET Name = ?, Address = ?, UserName = ?, UserPwd = ?, Port = ?, Identifier = ?, "
        "IPServerAddr = ?, LoginType = ?, BNCOutputNum = ?, VGAOutputNum = ?, HDMIOutputNum = ?, DVIOutputNum = ?, "
        "DecodingResolution = ? WHERE LSH = ?",
        values);
}

// Removes the decoder row alone. Rows of its outputs are deleted through
// CDecoderOutputDataProcess::DeleteByDecoderLSH.
void CDecoderDataProcess::Delete(unsigned int uiLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_Decoder WHERE LSH = ?", {static_cast<int>(uiLSH)});
}

void CDecoderDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TInfo_Decoder;");
}

} // namespace Corvane
