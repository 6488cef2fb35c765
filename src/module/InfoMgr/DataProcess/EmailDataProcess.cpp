/*
 * Keeps the mail-server settings as a single row of TCfg_Email. A read fetches the row and decodes
 * the user name and password; a write encodes them first and then uses a read to choose between
 * UPDATE and INSERT. Columns are taken by position, so the code depends on the table's column
 * order.
 */
#include "module/InfoMgr/DataProcess/EmailDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/Public/Encrypt.h"

namespace Corvane {

tagEmailData::tagEmailData()
    : SMTPPort(25), IsSSL(false), IsSTARTTLS(false)
{
    SMTPAddr[0] = SMTPUserName[0] = SMTPPwd[0] = EmailFrom[0] = EmailTo[0] = '\0';
}

bool CEmailDataProcess::Select(tagEmailData& data)
{
    // Resetting first means that a caller who gets false holds the defaults, not leftovers from an
    // earlier use of the record.
    data = tagEmailData();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TCfg_Email", rs);
    if (rs.m_bEOF)
        return false;
    std::string strName, strPwd;
    Encrypt::AESBase64Decode(strName, rs.GetString(2));
    Encrypt::AESBase64Decode(strPwd, rs.GetString(3));
    CopyToField(data.SMTPAddr, rs.GetString(0));
    data.SMTPPort = static_cast<unsigned short>(rs.GetInt(1));
    CopyToField(data.SMTPUserName, strName);
    CopyToField(data.SMTPPwd, strPwd);
    CopyToField(data.EmailFrom, rs.GetString(4));
    CopyToField(data.EmailTo, rs.GetString(5));
    data.IsSSL = rs.GetInt(6) != 0;
    data.IsSTARTTLS = rs.GetInt(7) != 0;
    return true;
}

void CEmailDataProcess::Update(const tagEmailData& data)
{
    std::string strName, strPwd;
    Encrypt::Base64AESEncode(strName, data.SMTPUserName);
    Encrypt::Base64AESEncode(strPwd, data.SMTPPwd);
    // This order serves both statements below: it follows the SET list and, because the INSERT
    // names no columns, the table's own column order.
    CSQLite3Params values = {data.SMTPAddr, static_cast<int>(data.SMTPPort), strName, strPwd,
                         data.EmailFrom, data.EmailTo,
                         data.IsSSL ? 1 : 0, data.IsSTARTTLS ? 1 : 0};
    tagEmailData scratch;
    // Only the result counts; the row read into scratch is dropped. The UPDATE has no WHERE clause
    // and relies on the table holding one row, which this branch keeps true by inserting only into
    // an empty table.
    if (Select(scratch))
        CBaseProcess::Execute("UPDATE TCfg_Email SET SMTPAddr = ?, SMTPPort = ?, SMTPUserName = ?, SMTPPwd = ?, "
                              "EmailFrom = ?, EmailTo = ?, IsSSL = ?, IsSTARTTLS = ?",
                              values);
    else
        CBaseProcess::Execute("INSERT INTO TCfg_Email VALUES(?, ?, ?, ?, ?, ?, ?, ?)", values);
}

void CEmailDataProcess::DeleteAll()
{
    CBaseProcess::Execute("DELETE FROM TCFG_Email;");
}

} // namespace Corvane
