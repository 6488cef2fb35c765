/*
 * Reads, checks and edits the rows of TInfo_UserPermission, where one row is one right of one
 * user, optionally tied to a stream or a device key. The calls keep no state and go through
 * CBaseProcess::Execute with bound parameters. SelectByUserLSH folds the rows into one record per
 * type, while the Has functions share CountRows and guard two of the three inserts.
 */
#include "module/InfoMgr/DataProcess/PermissionDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"

namespace Corvane {

bool tagPermissionData::IsCameraLevel(int iType)
{
    // The range test comes first because shifting an int by a negative count or by its full width
    // is undefined, and codes such as 100 do arrive here. For code 5 the shift leaves 0x3BD, whose
    // lowest bit is 1, so it is camera level; for code 6 it leaves 0x1DE, whose lowest bit is 0,
    // so it is not.
    return iType >= 0 && iType <= 14 && ((0x77BE >> iType) & 1) != 0;
}

bool tagPermissionData::IsDeviceLevel(int iType)
{
    return iType == DeviceParameterConfiguration || iType == AudioBroadcast;
}

namespace {
int CountRows(const char* pSql, const CSQLite3Params& params)
{
    CSQLite3Recordset rs;
    // A failure that a sink took leaves the cursor without a row.
    CBaseProcess::Execute(pSql, rs, params);
    return rs.m_bEOF ? 0 : rs.GetInt(0);
}
// Keys are unsigned in memory but are bound as signed values: 0xFFFFFFFF is bound as -1, and the
// cast after GetInt in SelectByUserLSH turns -1 back into 0xFFFFFFFF.
int Key(unsigned int ui) { return static_cast<int>(ui); }
} // namespace

void CPermissionDataProcess::SelectByUserLSH(std::vector<tagPermissionWrap>& vecData, unsigned int uiUserLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute(
        "SELECT UserLSH, DeviceLSH, StreamLSH, PermissionType FROM TInfo_UserPermission WHERE UserLSH = ? "
        "ORDER BY PermissionType, DeviceLSH, StreamLSH",
        rs, {Key(uiUserLSH)});
    // Collects the rows of the type being read. It starts as NoPermission, which means that
    // nothing has been collected yet.
    tagPermissionWrap current;
    while (!rs.m_bEOF)
    {
        unsigned int uiDevice = static_cast<unsigned int>(rs.GetInt(1));
        unsigned int uiStream = static_cast<unsigned int>(rs.GetInt(2));
        int iType = rs.GetInt(3);
        // Grouping relies on the ORDER BY: rows of one type must be adjacent, or a type would
        // yield several records. Rows (type 1, stream 7), (1, 9), (300) give a record of type 1
        // with keys 7 and 9, then one of type 300 without keys.
        if (iType != current.Type)
        {
            if (current.Type != tagPermissionData::NoPermission)
                vecData.push_back(current);
            current = tagPermissionWrap();
            current.Type = static_cast<tagPermissionData::PermissionType>(iType);
        }
        if (tagPermissionData::IsCameraLevel(iType))
            current.vecLSH.push_back(uiStream);
        else if (tagPermissionData::IsDeviceLevel(iType))
            current.vecLSH.push_back(uiDevice);
        rs.Next();
    }
    // The loop pushes a record only when the type changes, so the last one is still pending here.
    // With no rows the type is still NoPermission and the result stays empty.
    if (current.Type != tagPermissionData::NoPermission)
        vecData.push_back(current);
}

bool CPermissionDataProcess::HasPermis(unsigned int uiUserLSH, int iType)
{
    return CountRows("SELECT COUNT(*) FROM TInfo_UserPermission WHERE UserLSH = ? AND PermissionType = ?",
                     {Key(uiUserLSH), iType}) != 0;
}

bool CPermissionDataProcess::HasPermisWithStreamLSH(unsigned int uiUserLSH, int iType, unsigned int uiStreamLSH)
{
    return CountRows("SELECT COUNT(*) FROM TInfo_UserPermission WHERE UserLSH = ? AND PermissionType = ? "
                     "AND StreamLSH = ?",
                     {Key(uiUserLSH), iType, Key(uiStreamLSH)}) != 0;
}

bool CPermissionDataProcess::HasPermisWithDeviceLSH(unsigned int uiUserLSH, int iType, unsigned int uiDeviceLSH)
{
    return CountRows("SELECT COUNT(*) FROM TInfo_UserPermission WHERE UserLSH = ? AND PermissionType = ? "
                     "AND DeviceLSH = ?",
                     {Key(uiUserLSH), iType, Key(uiDeviceLSH)}) != 0;
}

bool CPermissionDataProcess::InsertPermis(unsigned int uiUserLSH, int iType)
{
    // HasPermis ignores the stream and device columns, so a row of this type that is tied to a
    // camera or device also blocks the insert.
    if (HasPermis(uiUserLSH, iType))
        return false;
    return CBaseProcess::Execute("INSERT INTO TInfo_UserPermission(UserLSH, PermissionType) VALUES(?, ?)",
                                 {Key(uiUserLSH), iType});
}

bool CPermissionDataProcess::InsertPermisWithStreamLSH(unsigned int uiUserLSH, int iType, unsigned int uiStreamLSH)
{
    return CBaseProcess::Execute(
        "INSERT INTO TInfo_UserPermission(UserLSH, PermissionType, StreamLSH) VALUES(?, ?, ?)",
        {Key(uiUserLSH), iType, Key(uiStreamLSH)});
}

bool CPermissionDataProcess::InsertPermisWithDeviceLSH(unsigned int uiUserLSH, int iType, unsigned int uiDeviceLSH)
{
    if (HasPermisWithDeviceLSH(uiUserLSH, iType, uiDeviceLSH))
        return false;
    return CBaseProcess::Execute(
        "INSERT INTO TInfo_UserPermission(UserLSH, PermissionType, DeviceLSH) VALUES(?, ?, ?)",
        {Key(uiUserLSH), iType, Key(uiDeviceLSH)});
}

void CPermissionDataProcess::DeletePermis(unsigned int uiUserLSH, int iType)
{
    CBaseProcess::Execute("DELETE FROM TInfo_UserPermission WHERE UserLSH = ? AND PermissionType = ?",
                          {Key(uiUserLSH), iType});
}

void CPermissionDataProcess::DeletePermisWithStreamLSH(unsigned int uiUserLSH, int iType, unsigned int uiStreamLSH)
{
    CBaseProcess::Execute(
        "DELETE FROM TInfo_UserPermission WHERE UserLSH = ? AND PermissionType = ? AND StreamLSH = ?",
        {Key(uiUserLSH), iType, Key(uiStreamLSH)});
}

void CPermissionDataProcess::DeletePermisWithDeviceLSH(unsigned int uiUserLSH, int iType, unsigned int uiDeviceLSH)
{
    CBaseProcess::Execute(
        "DELETE FROM TInfo_UserPermission WHERE UserLSH = ? AND PermissionType = ? AND DeviceLSH = ?",
        {Key(uiUserLSH), iType, Key(uiDeviceLSH)});
}

void CPermissionDataProcess::Delete(unsigned int uiUserLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_UserPermission WHERE UserLSH = ?", {Key(uiUserLSH)});
}

void CPermissionDataProcess::DeleteAll()
{
    // SQLite empties a table at once without reporting its rows.
    CBaseProcess::Execute("DELETE FROM TInfo_UserPermission;");
    // For the same reason the change is announced by hand here; the deletes with a WHERE clause
    // make no such call.
    CBaseProcess::NotePermissionChange();
}

} // namespace Corvane
