/*
 * Carries the user data of one SQLite database over into another whose schema is the same or
 * newer. ImportData drives the work: it compares the two versions, clears and copies the ordinary
 * tables by matching column names, then runs one step for each table that needs special treatment
 * or conversion. All of this shares one transaction on the target, which the inner steps join
 * instead of opening their own. Database failures travel as CSQlite3Error up to the entry points
 * that take file paths, where they become a stored message, an error code and a failure result.
 */
#include "module/InfoMgr/DataImport/DBApp.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/SQLite3.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

// Versions at which the meaning of tables changed.
const int VER_1_0_0_LAST = 100009999;
// The version checks come in pairs: the source is tested against the end of an old range and the
// target against the start of the next. A conversion therefore runs only when the import crosses
// that boundary, not between two databases on the same side of it.
const int VER_1_0_1 = 100010000;
const int VER_1_0_1_LAST = 100019999;
const int VER_1_0_2 = 100020000;

// Level 1 takes these out of both the general clearing and the general copy.
const char* const s_arrLevelTables[] = {"TLog_Alarm", "TLog_Operation", "TLog_System"};
// Each of these has an import step of its own and must stay out of the general pass. For
// TCfg_SystemParam this matters most: clearing it there would remove the target's row of
// ConfigType 0, which holds its database version.
const char* const s_arrSpecialTables[] = {"TCfg_SystemParam",   "TCfg_RecordSchedule", "TCfg_RecordingTime",
                                          "TInfo_SnapshotFile", "TInfo_ClipFile",      "TLog_Operation",
                                          "TInfo_UserPermission"};

// Names cannot be bound as SQL parameters, so they are put in double quotes and any quote inside
// is doubled: a"b becomes "a""b".
std::string QuoteIdent(const std::string& strName)
{
    std::string out = "\"";
    for (char c : strName)
    {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// Follows SQLite's own rule for identifiers, where ASCII case does not count: TLog_Alarm and
// tlog_alarm are one table.
bool SameName(const std::string& a, const std::string& b)
{
    return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

// Call it directly after the failed call: SQLite keeps only the state of the latest call on a
// connection, so anything run in between would replace the message.
[[noreturn]] void ThrowLast(sqlite3* pDB)
{
    const char* msg = sqlite3_errmsg(pDB);
    throw CSQlite3Error(sqlite3_extended_errcode(pDB), msg ? msg : "");
}

// Finalizes its statement on every way out, exceptions included; finalizing a null pointer does
// nothing. Pass it by reference only, since a copy would finalize the same statement a second
// time.
struct Stmt
{
    sqlite3_stmt* p = nullptr;
    ~Stmt() { sqlite3_finalize(p); }
};

// Expects an unused Stmt, because the pointer is overwritten without finalizing an earlier
// statement. Only the first statement in the text is compiled; the tail is not looked at.
void Prepare(CSQLite3Conn& conn, const std::string& strSql, Stmt& stmt)
{
    if (!conn.m_pDB)
        throw CSQlite3Error(SQLITE_MISUSE, "database is not open");
    if (sqlite3_prepare_v2(conn.m_pDB, strSql.c_str(), static_cast<int>(strSql.size()), &stmt.p, nullptr) !=
        SQLITE_OK)
        ThrowLast(conn.m_pDB);
}

// Returns SQLite's internal tables as well. KeyCounter relies on that to find sqlite_sequence,
// while Excluded keeps those names out of the copy.
std::vector<std::string> ListTables(CSQLite3Conn& conn)
{
    std::vector<std::string> names;
    CSQLite3Recordset rs;
    conn.Execute("SELECT name FROM sqlite_master WHERE type = 'table'", rs);
    while (!rs.m_bEOF)
    {
        names.push_back(rs.GetString(0));
        rs.Next();
    }
    return names;
}

// The connection's own spelling of a table name, or "" when it has no such
// table.
std::string FindTable(CSQLite3Conn& conn, const std::string& strName)
{
    for (const std::string& name : ListTables(conn))
    {
        if (SameName(name, strName))
            return name;
    }
    return std::string();
}

std::vector<std::string> ListColumns(CSQLite3Conn& conn, const std::string& strTable)
{
    std::vector<std::string> cols;
    CSQLite3Recordset rs;
    conn.Execute("SELECT name FROM pragma_table_info(?)", rs, {strTable});
    while (!rs.m_bEOF)
    {
        cols.push_back(rs.GetString(0));
        rs.Next();
    }
    return cols;
}

// The work of one step in a transaction of its own, or inside the
// transaction already open on the connection (the whole import).
class StepTransaction
{
public:
    explicit StepTransaction(CSQLite3Conn& conn) : m_conn(conn), m_bOwner(false)
    {
        // SQLite does not nest BEGIN, so a step called from a larger import must notice the open
        // transaction and leave its end to whoever began it.
        if (!m_conn.InTransaction())
        {
            // IMMEDIATE takes the write lock at once, so a database that another writer holds is
            // noticed before any work is done.
            m_conn.Execute("BEGIN IMMEDIATE;");
            m_bOwner = true;
        }
    }
    ~StepTransaction()
    {
        // Reached with ownership only if Commit did not succeed. The second test covers errors
        // after which SQLite has already rolled back by itself. The raw call is used because this
        // may run while an exception unwinds, when a second one would end the program; its result
        // is ignored.
        if (m_bOwner && m_conn.InTransaction())
            sqlite3_exec(m_conn.m_pDB, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    // A copy would also believe that it owns the transaction and would end it a second time.
    StepTransaction(const StepTransaction&) = delete;
    StepTransaction& operator=(const StepTransaction&) = delete;

    void Commit()
    {
        if (m_bOwner)
        {
            // Ownership is given up only after this line, so a COMMIT that throws is still
            // followed by the rollback in the destructor. For a joined step Commit does nothing,
            // and its rows last only if the outer transaction commits.
            m_conn.Execute("COMMIT;");
            m_bOwner = false;
        }
    }

private:
    CSQLite3Conn& m_conn;
    bool m_bOwner;
};

// The AUTOINCREMENT counter of a table, or -1 when the connection keeps none.
sqlite3_int64 KeyCounter(CSQLite3Conn& conn, const std::string& strTable)
{
    // SQLite creates this table together with the first AUTOINCREMENT table, so a database without
    // one does not have it and the query below would fail.
    if (FindTable(conn, "sqlite_sequence").empty())
        return -1;
    CSQLite3Recordset rs;
    // MAX makes the query return a row in any case, holding NULL when the table has no counter;
    // that NULL is what becomes -1. NOCASE is needed because the name may be spelled differently
    // from the caller's.
    conn.Execute("SELECT MAX(seq) FROM sqlite_sequence WHERE name = ? COLLATE NOCASE", rs, {strTable});
    const sqlite3_int64 iSeq = (rs.m_bEOF || rs.GetFieldType(0) == SQLITE_NULL) ? -1 : rs.GetInt64(0);
    rs.Detach();
    return iSeq;
}

// The target gives no key that the source has already given, also not that
// of a row the source deleted. The counter is only ever raised, and only for
// tables that have one in the target.
void CarryKeyCounter(CSQLite3Conn& source, CSQLite3Conn& target, const std::string& strSourceTable,
                     const std::string& strTargetTable)
{
    const sqlite3_int64 iSource = KeyCounter(source, strSourceTable);
    if (iSource < 0)
        return;
    CSQLite3Recordset rs;
    // Compared exactly, so the caller must pass the target's own spelling, as FindTable returns
    // it.
    target.Execute("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", rs, {strTargetTable});
    std::string strSql = rs.m_bEOF ? std::string() : rs.GetString(0);
    rs.Detach();
    // SQL keywords may be written in any case. The parameter is unsigned because toupper is
    // undefined for negative character values.
    std::transform(strSql.begin(), strSql.end(), strSql.begin(), [](unsigned char c) { return std::toupper(c); });
    if (strSql.find("AUTOINCREMENT") == std::string::npos)
        return;
    const sqlite3_int64 iTarget = KeyCounter(target, strTargetTable);
    // Example: the source has given keys up to 500 but its highest remaining row is 420. After the
    // copy a fresh target stands at 420 and is raised to 500, so its next row gets 501. A target
    // already at 900 stays there.
    if (iTarget >= iSource)
        return;
    // No row exists for the table yet, so an UPDATE would change nothing. The name is not unique
    // in sqlite_sequence, so an INSERT without this test could leave two counters for one table.
    if (iTarget < 0)
    {
        Stmt insert;
        Prepare(target, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", insert);
        sqlite3_bind_text(insert.p, 1, strTargetTable.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.p, 2, iSource);
        if (sqlite3_step(insert.p) != SQLITE_DONE)
            ThrowLast(target.m_pDB);
        return;
    }
    Stmt update;
    Prepare(target, "UPDATE sqlite_sequence SET seq = ? WHERE name = ?", update);
    sqlite3_bind_int64(update.p, 1, iSource);
    sqlite3_bind_text(update.p, 2, strTargetTable.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(update.p) != SQLITE_DONE)
        ThrowLast(target.m_pDB);
}

// Generic copy of a whole table, skipped when the source has no such table
// (an older schema).
void CopyIfPresent(CDBApp& app, CSQLite3Conn& source, CSQLite3Conn& target, const std::string& strTable)
{
    const std::string strSource = FindTable(source, strTable);
    if (strSource.empty())
        return;
    // The query uses the source's spelling, whereas strTable is looked up again in the target.
    app.ImportDataOfSingle(source, target, strTable, "SELECT * FROM " + QuoteIdent(strSource));
}

bool Excluded(const std::string& strName, const std::vector<std::string>& vecExcluded)
{
    // Internal tables are not ordinary data: the key counters in sqlite_sequence are carried over
    // one by one by CarryKeyCounter. The prefix is tested without regard to case, the list below
    // by exact spelling.
    if (sqlite3_strnicmp(strName.c_str(), "sqlite_", 7) == 0 || SameName(strName, "TSpecial1"))
        return true;
    return std::find(vecExcluded.begin(), vecExcluded.end(), strName) != vecExcluded.end();
}

} // namespace

void CDBApp::Fail(uint32_t uiDetail, const std::string& strMessage)
{
    m_strErrorInfo = strMessage;
    SetLastErrorCode(CErrorMgr::MAIN_DATABASE, CErrorMgr::SUB_SELF, uiDetail);
}

// Reads the version from the row of ConfigType 0. Without that row the error is recorded and -1
// returned, which sorts below any real version; SQL errors are thrown to the caller.
int CDBApp::GetDBVersion(CSQLite3Conn& conn)
{
    CSQLite3Recordset rs;
    conn.Execute("SELECT DatabaseVersion FROM TCfg_SystemParam WHERE ConfigType = 0", rs);
    if (rs.m_bEOF)
    {
        Fail(ERR_VERSION, "no datas in TCfg_SystemParam table.");
        return -1;
    }
    return rs.GetInt(0);
}

// Uses a connection of its own, opened for reading only, and turns database errors into -1, so the
// caller has nothing to catch.
int CDBApp::GetDBVersion(const std::string& strPath)
{
    CSQLite3Conn conn;
    try
    {
        conn.OpenReadOnly(strPath);
        int iVersion = GetDBVersion(conn);
        conn.Close();
        return iVersion;
    }
    catch (const CSQlite3Error& err)
    {
        conn.Close();
        Fail(ERR_VERSION, err.what());
        return -1;
    }
}

// A false result means either that the versions differ or that a database could not be read; in
// the second case ERR_COMPARE is recorded.
bool CDBApp::Compare(const std::string& strPath1, const std::string& strPath2)
{
    CSQLite3Conn conn1, conn2;
    try
    {
        conn1.OpenReadOnly(strPath1);
        conn2.OpenReadOnly(strPath2);
        return GetDBVersion(conn1) == GetDBVersion(conn2);
    }
    catch (const CSQlite3Error& err)
    {
        conn1.Close();
        conn2.Close();
        Fail(ERR_COMPARE, err.what());
        return false;
    }
}

bool CDBApp::ChangeDefaultSysPath(const std::string& strPath, const std::string& strBase)
{
    CSQLite3Conn conn;
    try
    {
        // Opening for writing would create a missing file.
        if (access(strPath.c_str(), F_OK) != 0)
            throw CSQlite3Error(SQLITE_CANTOPEN, "unable to open database file: " + strPath);
        conn.Open(strPath);
        // The folder names are appended directly, so strBase must end with a separator: "/data/"
        // gives "/data/video/". Only the row of ConfigType 0 is changed.
        return conn.Execute(
            "UPDATE TCfg_SystemParam SET VideoFile = ?, CaptureFile = ?, DeviceConfigFile = ? WHERE ConfigType = 0",
            {strBase + "video/", strBase + "capture/", strBase + "config/"});
    }
    catch (const CSQlite3Error& err)
    {
        conn.Close();
        Fail(ERR_COMPARE, err.what());
        return false;
    }
}

void CDBApp::GetTableNames(std::vector<std::string>& vecNames, CSQLite3Conn& conn)
{
    vecNames.clear();
    // A starting capacity, not a limit; the vector grows if there are more tables.
    vecNames.reserve(35);
    std::vector<std::string> names = ListTables(conn);
    vecNames.insert(vecNames.end(), names.begin(), names.end());
}

// Level 1 replaces the list and level 0 empties it; with other levels the caller's list stays as
// it was.
void CDBApp::ExcludedByLevel(std::vector<std::string>& vecNames, uint32_t uiLevel)
{
    if (uiLevel == 1)
        vecNames.assign(std::begin(s_arrLevelTables), std::end(s_arrLevelTables));
    else if (uiLevel == 0)
        vecNames.clear();
}

// The names come from the source, so each is looked up in the target first and skipped if unknown
// there. The result is SQLITE_OK whenever the function returns; failures leave it as exceptions.
int CDBApp::ClearDataOfTables(CSQLite3Conn& target, const std::vector<std::string>& vecTables)
{
    StepTransaction trans(target);
    for (const std::string& name : vecTables)
    {
        const std::string strTable = FindTable(target, name);
        if (!strTable.empty())
            target.Execute("DELETE FROM " + QuoteIdent(strTable) + ";");
    }
    trans.Commit();
    return SQLITE_OK;
}

// Every name must exist in the source, because it goes straight into the query; ImportData takes
// the names from the source's own table list. Tables that may be absent go through CopyIfPresent
// instead.
int CDBApp::ImportDataOfTables(CSQLite3Conn& source, CSQLite3Conn& target, const std::vector<std::string>& vecTables)
{
    StepTransaction trans(target);
    for (const std::string& name : vecTables)
        ImportDataOfSingle(source, target, name, "SELECT * FROM " + QuoteIdent(name));
    trans.Commit();
    return SQLITE_OK;
}

// Copies the rows of strQuery, run on the source, into strTable of the target, matching columns by
// name. Rows are added with a plain INSERT, so a key that already exists stops the import; callers
// clear the table first. It opens no transaction itself, and the callers here hold one so that
// rows written before a failure are undone.
void CDBApp::ImportDataOfSingle(CSQLite3Conn& source, CSQLite3Conn& target, const std::string& strTable,
                                const std::string& strQuery)
{
    // Identifiers come from the source file: only names the target schema
    // has are used, in the target's own spelling.
    const std::string strTarget = FindTable(target, strTable);
    if (strTarget.empty())
    {
        CORVANE_LOG(LOG_LEVEL_INF, "[CDBApp::ImportDataOfSingle]Table %s is not in the target, skipped.",
                    strTable.c_str());
        return;
    }
    const std::vector<std::string> vecTargetCols = ListColumns(target, strTarget);

    // Held for the whole copy, since the statements below use the raw handles of both connections.
    // Keep the order, source before target, in other code that needs both: two threads taking them
    // in opposite order could block each other.
    std::lock_guard<std::recursive_mutex> lockSource(source.Mutex());
    std::lock_guard<std::recursive_mutex> lockTarget(target.Mutex());
    Stmt select;
    Prepare(source, strQuery, select);

    // Position k holds the query column that feeds parameter k + 1. With query columns A, X, C and
    // target columns C, A, the names become "A", "C", the parameters ?, ? and this vector {0, 2};
    // X is dropped.
    std::vector<int> vecSourceIndex;
    std::string strCols, strParams;
    const int iCount = sqlite3_column_count(select.p);
    for (int i = 0; i < iCount; ++i)
    {
        const char* pszName = sqlite3_column_name(select.p, i);
        // SQLite returns no name when it runs out of memory.
        if (!pszName)
            continue;
        auto it = std::find_if(vecTargetCols.begin(), vecTargetCols.end(),
                               [&](const std::string& c) { return SameName(c, pszName); });
        // Target columns that the query does not supply are not named in the INSERT either, so
        // they take their schema default.
        if (it == vecTargetCols.end())
            continue;
        const std::string strQuoted = QuoteIdent(*it);
        // The search includes the quotes, so "ID" is not found inside "ChannelID". Naming a column
        // twice would give it two values.
        if (strCols.find(strQuoted) != std::string::npos)
            continue; // the same column twice in the query
        if (!strCols.empty())
        {
            strCols += ", ";
            strParams += ", ";
        }
        strCols += strQuoted;
        strParams += "?";
        vecSourceIndex.push_back(i);
    }
    // Without a common column there is no valid INSERT to build, so the table is left alone.
    if (vecSourceIndex.empty())
        return;

    Stmt insert;
    Prepare(target, "INSERT INTO " + QuoteIdent(strTarget) + " (" + strCols + ") VALUES (" + strParams + ")", insert);
    for (;;)
    {
        int rc = sqlite3_step(select.p);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            ThrowLast(source.m_pDB);
        // Each value keeps its own storage class: NULL, 64-bit integer,
        // real, text or blob.
        for (size_t k = 0; k < vecSourceIndex.size(); ++k)
        {
            // Parameters count from 1, the vector from 0. Binding copies the value, so it stays
            // valid whatever the source statement does next.
            if (sqlite3_bind_value(insert.p, static_cast<int>(k + 1), sqlite3_column_value(select.p, vecSourceIndex[k])) !=
                SQLITE_OK)
                ThrowLast(target.m_pDB);
        }
        if (sqlite3_step(insert.p) != SQLITE_DONE)
            ThrowLast(target.m_pDB);
        // A statement that has been stepped must be reset before it accepts new values; without
        // this the second row would fail to bind.
        sqlite3_reset(insert.p);
        sqlite3_clear_bindings(insert.p);
    }
    // Comes after the rows because inserting explicit keys already raises the target's counter,
    // and only the remaining difference has to be added.
    CarryKeyCounter(source, target, strTable, strTarget);
}

// Opens both files, refuses a source that is newer than the target, then runs all steps in one
// transaction. Tables that exist only in the target are not touched, since the list of work comes
// from the source.
bool CDBApp::ImportData(const std::string& strSource, const std::string& strTarget, uint32_t uiLevel)
{
    CSQLite3Conn source, target;
    try
    {
        source.OpenReadOnly(strSource);
        // Opening for writing would create an empty database in place of a missing target.
        if (access(strTarget.c_str(), F_OK) != 0)
            throw CSQlite3Error(SQLITE_CANTOPEN, "unable to open database file: " + strTarget);
        target.Open(strTarget);

        const int iSourceVer = GetDBVersion(strSource);
        const int iTargetVer = GetDBVersion(strTarget);
        // Equal versions are accepted; the steps then copy without converting.
        if (iSourceVer > iTargetVer)
        {
            source.Close();
            target.Close();
            Fail(ERR_IMPORT, "The version of source DB  is higher than tagert DB.Source DB version: " +
                                 StringCast<int>(iSourceVer) + ", target DB version: " + StringCast<int>(iTargetVer));
            return false;
        }

        std::vector<std::string> vecTables;
        GetTableNames(vecTables, source);
        std::vector<std::string> vecExcluded;
        if (uiLevel == 1)
            ExcludedByLevel(vecExcluded, uiLevel);
        // Added at every level, after the level list, because ExcludedByLevel replaces the
        // contents of the vector.
        vecExcluded.insert(vecExcluded.end(), std::begin(s_arrSpecialTables), std::end(s_arrSpecialTables));
        vecTables.erase(std::remove_if(vecTables.begin(), vecTables.end(),
                                       [&](const std::string& name) { return Excluded(name, vecExcluded); }),
                        vecTables.end());

        // One transaction: a failed step leaves the target as it was.
        StepTransaction trans(target);
        // The general pass comes before the special steps, and the order matters:
        // ImportUserPermission looks up devices through TInfo_Stream and TInfo_Channel in the
        // target, which must hold the imported rows by then.
        ClearDataOfTables(target, vecTables);
        ImportDataOfTables(source, target, vecTables);
        ImportSystemParam(source, target, iSourceVer, iTargetVer);
        // The one step whose result is tested, as it can refuse data without throwing.
        if (!ImportRecordSchedule(source, target, iSourceVer, iTargetVer))
        {
            Fail(ERR_IMPORT, m_strErrorInfo);
            // Locals are destroyed in reverse order, so trans rolls back before the target
            // connection goes away.
            return false;
        }
        ImportSnapshotFiles(source, target, iSourceVer, iTargetVer);
        ImportClipFiles(source, target, iSourceVer, iTargetVer);
        ImportLogOperation(source, target, iSourceVer, iTargetVer);
        ImportUserPermission(source, target, iSourceVer, iTargetVer);
        trans.Commit();
        source.Close();
        target.Close();
        return true;
    }
    catch (const CSQlite3Error& err)
    {
        // Unwinding has already destroyed trans at this point, so the rollback is done before the
        // connections are closed.
        source.Close();
        target.Close();
        Fail(ERR_IMPORT, err.what());
        return false;
    }
}

bool CDBApp::ImportSystemParam(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer)
{
    StepTransaction trans(target);
    // The row of ConfigType 0 describes the target itself, with its version and folders, and is
    // neither deleted here nor copied below.
    target.Execute("DELETE FROM TCfg_SystemParam WHERE ConfigType != 0");
    if (!FindTable(source, "TCfg_SystemParam").empty())
        ImportDataOfSingle(source, target, "TCfg_SystemParam", "SELECT * FROM TCfg_SystemParam WHERE ConfigType != 0");
    // Crossing into 1.0.2 gives these settings fixed starting values in all the imported rows,
    // whatever the copy put there.
    if (iSourceVer <= VER_1_0_1_LAST && iTargetVer >= VER_1_0_2)
        target.Execute("UPDATE TCfg_SystemParam SET NetworkPerformance = 0, PlayPerformance = 0, DisplayScale = 0, "
                       "IsAutoSyncTime = 0, SyncTime = '00:00:00' WHERE ConfigType != 0");
    trans.Commit();
    return true;
}

bool CDBApp::ImportRecordSchedule(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer)
{
    // Templates with these numbers are not converted; the target's own periods stay in place for
    // them.
    static const int iDefaultTempNos[] = {1, 2, 3, 12, 13, 23, 24, 34, 35, 45, 46};

    StepTransaction trans(target);
    // Only an import from 1.0.0 into 1.0.1 or later needs the conversion further down; any other
    // pair of versions copies both tables as they are.
    if (!(iSourceVer <= VER_1_0_0_LAST && iTargetVer >= VER_1_0_1))
    {
        target.Execute("DELETE FROM TCfg_RecordSchedule");
        target.Execute("DELETE FROM TCfg_RecordingTime");
        CopyIfPresent(*this, source, target, "TCfg_RecordSchedule");
        CopyIfPresent(*this, source, target, "TCfg_RecordingTime");
        trans.Commit();
        return true;
    }

    // 1.0.0 kept its templates in another layout: the periods of days 0 to 6
    // move into the target's own day schedules (8 per template, keys from 1).
    CSQLite3Recordset rsCount;
    source.Execute("SELECT COUNT(DISTINCT(TemplateNo)) FROM TCfg_RecordSchedule", rsCount);
    const int n = rsCount.m_bEOF ? -1 : rsCount.GetInt(0);
    rsCount.Detach();
    // Templates come in groups of eleven. A source with none passes and the loop below does
    // nothing; 22 passes as two groups, while 12 is refused.
    if (n < 0 || n % 11 != 0)
    {
        m_strErrorInfo = "The record schedules of the source DB cannot be converted: " + StringCast<int>(n) +
                         " templates, not a multiple of 11.";
        return false; // rolled back: nothing changed
    }
    // The count is used as the highest number, so the templates are taken to be numbered from 1
    // without gaps.
    for (int t = 1; t <= n; ++t)
    {
        if (std::find(std::begin(iDefaultTempNos), std::end(iDefaultTempNos), t) != std::end(iDefaultTempNos))
            continue;
        // For templates 12 to 55 the group decides the record type, e.g. 3 for template 14.
        // Outside them -1 stays, and each period keeps the type stored in the source.
        int iType = -1;
        if (t >= 12 && t <= 22)
            iType = 3;
        else if (t >= 23 && t <= 33)
            iType = 4;
        else if (t >= 34 && t <= 44)
            iType = 5;
        else if (t >= 45 && t <= 55)
            iType = 6;
        // The holiday schedule (day 7) keeps the target's own periods.
        target.Execute("DELETE FROM TCfg_RecordingTime WHERE RecordScheduleLSH IN "
                       "(SELECT LSH FROM TCfg_RecordSchedule WHERE TemplateNo = ? AND DayOfWeek <= 6)",
                       {t});
        for (int d = 0; d <= 6; ++d)
        {
            CSQLite3Recordset rs;
            source.Execute("SELECT BeginTime, EndTime, RecordType FROM TCfg_RecordingTime WHERE RecordScheduleLSH IN "
                           "(SELECT LSH FROM TCfg_RecordSchedule WHERE DayOfWeek = ? AND TemplateNo = ?) "
                           "ORDER BY BeginTime",
                           rs, {d, t});
            while (!rs.m_bEOF)
            {
                // The schedule key is computed, not looked up: template 4 uses keys 25 to 31 for
                // days 0 to 6, key 32 is its holiday schedule and template 5 starts at 33. The
                // target's TCfg_RecordSchedule must be numbered this way.
                target.Execute("INSERT INTO TCfg_RecordingTime (BeginTime, EndTime, RecordType, RecordScheduleLSH) "
                               "VALUES (?, ?, ?, ?)",
                               {rs.GetString(0), rs.GetString(1), iType >= 0 ? iType : rs.GetInt(2), 8 * t - 7 + d});
                rs.Next();
            }
        }
    }
    trans.Commit();
    return true;
}

// The table name goes into the SQL text unquoted, so pass only fixed names of tables that the
// target has.
void CDBApp::ImportFileTable(CSQLite3Conn& source, CSQLite3Conn& target, const char* pszTable, int iSourceVer,
                             int iTargetVer)
{
    StepTransaction trans(target);
    target.Execute(std::string("DELETE FROM ") + pszTable);
    CopyIfPresent(*this, source, target, pszTable);
    // Rows that arrive without a file size get 0, so that the newer schema's column holds a
    // number.
    if (iSourceVer <= VER_1_0_1_LAST && iTargetVer >= VER_1_0_2)
        target.Execute(std::string("UPDATE ") + pszTable + " SET FileSize = 0 WHERE FileSize is null");
    trans.Commit();
}

bool CDBApp::ImportSnapshotFiles(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer)
{
    ImportFileTable(source, target, "TInfo_SnapshotFile", iSourceVer, iTargetVer);
    return true;
}

bool CDBApp::ImportClipFiles(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer)
{
    ImportFileTable(source, target, "TInfo_ClipFile", iSourceVer, iTargetVer);
    return true;
}

bool CDBApp::ImportLogOperation(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer)
{
    // Old type ranges and what is added: each range starts a new hundred.
    static const int s_arrRenumber[][3] = {
        {15, 20, 85},   {21, 27, 179},  {28, 28, 272},  {29, 30, 371},  {31, 31, 469},
        {32, 41, 568},  {42, 42, 658},  {43, 43, 757},  {50, 50, 850},  {51, 52, 949},
        {53, 56, 1047}, {57, 72, 1143}, {73, 73, 1227}, {74, 74, 1326}, {75, 80, 1425},
        {81, 82, 1519}, {83, 92, 1617}, {93, 93, 1707}, {94, 96, 1806}};

    StepTransaction trans(target);
    target.Execute("DELETE FROM TLog_Operation");
    CopyIfPresent(*this, source, target, "TLog_Operation");
    // The boundary here is the single number 100010000: a source up to and including it is
    // renumbered when the target lies above it.
    if (iSourceVer <= VER_1_0_1 && iTargetVer > VER_1_0_1)
    {
        // The ranges can run one after another because every result is 100 or more while no old
        // range goes beyond 96, so no row is moved twice. Type 15 becomes 100, 21 becomes 200 and
        // 94 becomes 1900. Types in no range, such as 44, keep their number.
        for (const auto& r : s_arrRenumber)
            target.Execute("UPDATE TLog_Operation SET LogType = LogType + ? WHERE (LogType >= ? AND LogType <= ?)",
                           {r[2], r[0], r[1]});
    }
    trans.Commit();
    return true;
}

bool CDBApp::ImportUserPermission(CSQLite3Conn& source, CSQLite3Conn& target, int iSourceVer, int iTargetVer)
{
    StepTransaction trans(target);
    target.Execute("DELETE FROM TInfo_UserPermission");
    CopyIfPresent(*this, source, target, "TInfo_UserPermission");
    // In the UPDATE below SQLite evaluates all new values from the old row, so the lookup still
    // sees StreamLSH although the same statement sets it to NULL. Two rights 11 of one user on two
    // cameras of one device become two equal rows, and the DELETE then keeps the one with the
    // lower rowid. It must follow the UPDATE, as the duplicates arise only there.
    if (iSourceVer <= VER_1_0_1_LAST && iTargetVer >= VER_1_0_2)
    {
        // The camera right 11 becomes the device right 101 of the camera's
        // device, stored as the client stores device rights (no stream), so
        // that removing that camera later does not remove the device right.
        target.Execute("UPDATE TInfo_UserPermission SET PermissionType = 101, StreamLSH = NULL, DeviceLSH = "
                       "(SELECT TInfo_Channel.DeviceLSH FROM TInfo_Channel WHERE TInfo_Channel.LSH = "
                       "(SELECT TInfo_Stream.ChannelLSH FROM TInfo_Stream WHERE TInfo_Stream.LSH = "
                       "TInfo_UserPermission.StreamLSH)) WHERE PermissionType = 11");
        // Several cameras of one device gave one device right each: keep one
        // per user and device; other rights stay.
        target.Execute("DELETE FROM TInfo_UserPermission WHERE PermissionType = 101 AND rowid NOT IN "
                       "(SELECT MIN(rowid) FROM TInfo_UserPermission WHERE PermissionType = 101 "
                       "GROUP BY UserLSH, DeviceLSH)");
    }
    trans.Commit();
    return true;
}

} // namespace Corvane
