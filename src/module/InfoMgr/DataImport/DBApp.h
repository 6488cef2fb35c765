// Maintenance of database files by path: version reads and comparison, the
// default media folders, and the import of all data of one client database
// into a database of the same or a later schema version (the database tool's
// "-update").
//
//     Corvane::CDBApp app;
//     if (!app.ImportData(strOld, strNewCopyOfTemplate, 1))
//         fprintf(stderr, "%s\n", app.m_strErrorInfo.c_str());
//
// Every operation opens connections of its own on the paths it is given.
// The import runs in one transaction on the target: when it fails, the
// target is left as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/Public/Error.h"

namespace Corvane {

class CSQLite3Conn;

class CDBApp : public CBaseErrorCode
{
public:
    // Detail numbers of the last error (main module 1, source 0).
    enum
    {
        ERR_IMPORT = 65538,
        ERR_COMPARE = 65539,
        ERR_VERSION = 65540
    };

    // DatabaseVersion of the default settings row; -1 on failure.
    int GetDBVersion(const std::string& strPath);
    // The same over an open connection; no row gives -1, an SQLite failure
    // is thrown as CSQlite3Error.
    int GetDBVersion(CSQLite3Conn& conn);
    // Both files open and carry the same version integer.
    bool Compare(const std::string& strPath1, const std::string& strPath2);
    // Points the default row's video, capture and configuration folders at
    // base + "video/", "capture/", "config/".
    bool ChangeDefaultSysPath(const std::string& strPath, const std::string& strBase);
    // Copies all data of the source into the target (whose own version must
    // not be lower). Level 1 leaves the alarm and system logs of the target
    // as they are.
    bool ImportData(const std::string& strSource, const std::string& strTarget, uint32_t uiLevel);

    void GetTableNames(std::vector<std::string>& vecNames, CSQLite3Conn& conn);
    void ExcludedByLevel(std::vector<std::string>& vecNames, uint32_t uiLevel);
    // Deletes every row of the named tables that the target has; 0 (SQLITE_OK).
    int ClearDataOfTables(CSQLite3Conn& target, const std::vector<std::string>& vecTables);
    // Copies the named tables; 0 (SQLITE_OK).
    int ImportDataOfTables(CSQLite3Conn& source, CSQLite3Conn& target, const std::vector<std::string>& vecTables);
    // Copies the rows of the source query into the target table, by column
    // name, each value with its own storage class. Only columns the target
    // table has are copied; a table the target lacks is skipped. The target's
    // key counter is raised to the source's, so that no key the source gave
    // is given again.
    void ImportDataOfSingle(CSQLite3Conn& source, CSQLite3Conn& target, const std::string& strTable,
                            const std::string& strQuery);

    // Migration steps of the tables whose meaning changed between versions.
    bool ImportSystemParam(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer);
    // False when the schedule templates of a 1.0.0 source cannot be
    // converted (their count is not a multiple of 11).
    bool ImportRecordSchedule(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer);
    bool ImportSnapshotFiles(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer);
    bool ImportClipFiles(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer);
    bool ImportLogOperation(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer);
    bool ImportUserPermission(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer);

    // Message of the last failure.
    std::string m_strErrorInfo;

private:
    void Fail(uint32_t uiDetail, const std::string& strMessage);
    void ImportFileTable(CSQLite3Conn& source, CSQLite3Conn& target, const char* pszTable, int iSourceVer,
                         int iTargetVer);
};

} // namespace Corvane
