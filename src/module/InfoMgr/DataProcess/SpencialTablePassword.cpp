/*
 * Keeps a pair of texts encrypted in the table TSpecial1, each as a text column and a size column.
 * A value is encrypted to a text form, which is Base64-encoded once more and stored without its
 * trailing '=' signs; the size is the length of that form before the second encoding. Select
 * reverses these steps. The table must exist before values are written, and a first pair needs
 * InsertInto, since Update changes only existing rows.
 */
#include "module/InfoMgr/DataProcess/SpencialTablePassword.h"

#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/Public/Encrypt.h"

namespace Corvane {

// Leaves an empty text and size 0 when either encoding yields nothing; DecryptStored turns that
// pair back into an empty value.
void CSpencialTablePassword::EncryptAndGetSql(const std::string& strValue, std::string& strStored, int& iSize)
{
    strStored.clear();
    iSize = 0;
    std::string strForm;
    Encrypt::Base64AESEncode(strForm, strValue);
    const int n = static_cast<int>(strForm.size());
    if (n == 0)
        return;
    // 4 characters per started group of three, CR LF per 80 characters, NUL.
    const int iChars = 4 * ((n + 2) / 3);
    // For a form of 44 bytes, 60 characters, 2 for a line break and 1 for the NUL make 63.
    std::vector<char> buf(iChars + 2 * (iChars / 80 + 1) + 1, '\0');
    int iWritten = Encrypt_Base64(reinterpret_cast<const unsigned char*>(strForm.data()), n, buf.data());
    if (iWritten <= 0)
        return;
    strStored.assign(buf.data(), iWritten);
    while (!strStored.empty() && strStored.back() == '=')
        strStored.pop_back();
    iSize = n;
}

std::string CSpencialTablePassword::DecryptStored(const std::string& strStored, int iSize)
{
    if (iSize < 1)
        return std::string();
    std::string strText = strStored;
    std::size_t uiSignificant = 0;
    for (char c : strText)
        if (c != '\r' && c != '\n')
            ++uiSignificant;
    // Puts back the '=' signs removed before storing, as Base64 works in groups of four. Line
    // breaks are not counted: 59 stored characters get one '=' to make 60.
    while (uiSignificant % 4 != 0)
    {
        strText += '=';
        ++uiSignificant;
    }
    // Decoding writes at most 3 bytes per group and a terminator.
    std::vector<unsigned char> buf(static_cast<std::size_t>(iSize) + 1 + uiSignificant / 4 * 3 + 1, 0);
    int iBytes = Decrypt_Base64(strText.c_str(), buf.data(), static_cast<int>(strText.size()));
    if (iBytes < 0)
        return std::string();
    // The stored size caps the result: if the decoder reports 45 bytes for a form of 44, the last
    // one is dropped.
    std::size_t uiLen = static_cast<std::size_t>(iBytes) < static_cast<std::size_t>(iSize) ? iBytes : iSize;
    std::string strForm(reinterpret_cast<const char*>(buf.data()), uiLen);
    strForm = strForm.c_str();  // up to the first NUL byte
    std::string strValue;
    Encrypt::AESBase64Decode(strValue, strForm);
    return strValue;
}

void CSpencialTablePassword::CreateTable()
{
    // Without IF NOT EXISTS the statement fails on an existing table, so ask IsTableCreate first.
    CBaseProcess::Execute(
        "CREATE TABLE TSpecial1(Symbol1 VARCHAR(256), Size1 INTEGER, Symbol2 VARCHAR(256), Size2 INTEGER)");
}

bool CSpencialTablePassword::IsTableCreate()
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM sqlite_master WHERE (type = 'table' and name = 'TSpecial1')", rs);
    return !rs.m_bEOF;
}

bool CSpencialTablePassword::HasValues()
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TSpecial1", rs);
    return !rs.m_bEOF;
}

int CSpencialTablePassword::InsertInto(const std::string& strFirst, const std::string& strSecond)
{
    std::string s1, s2;
    int n1 = 0, n2 = 0;
    EncryptAndGetSql(strFirst, s1, n1);
    EncryptAndGetSql(strSecond, s2, n2);
    CBaseProcess::Execute("INSERT INTO TSpecial1(Symbol1, Size1, Symbol2, Size2) VALUES(?, ?, ?, ?)",
                          {s1, n1, s2, n2});
    return 0;
}

void CSpencialTablePassword::Update(const std::string& strFirst, const std::string& strSecond)
{
    std::string s1, s2;
    int n1 = 0, n2 = 0;
    EncryptAndGetSql(strFirst, s1, n1);
    EncryptAndGetSql(strSecond, s2, n2);
    // There is no WHERE clause: every row gets the same pair.
    CBaseProcess::Execute("UPDATE TSpecial1 SET Symbol1 = ?, Size1 = ?, Symbol2 = ?, Size2 = ?", {s1, n1, s2, n2});
}

bool CSpencialTablePassword::Select(std::string& strFirst, std::string& strSecond)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TSpecial1", rs);
    // Without a row both outputs keep their old values.
    if (rs.m_bEOF)
        return false;
    strFirst = DecryptStored(rs.GetString(0), rs.GetInt(1));
    strSecond = DecryptStored(rs.GetString(2), rs.GetInt(3));
    return true;
}

} // namespace Corvane
