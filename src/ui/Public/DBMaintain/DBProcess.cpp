/*
 * Creates, checks, upgrades, repairs and imports the client's main database, and imports its
 * resource database. Imports and upgrades first build a prepared file, and repairs a rebuilt one;
 * a separate step then puts it in place of the live file. A version of zero stands for a file that
 * cannot be read, and the template's version decides whether a database is current. File
 * operations take their paths from Prog, version reads and external programs from DBDir. Before a
 * name is reused, the main database's journal and log files are moved or deleted with it.
 */
#include "ui/Public/DBMaintain/DBProcess.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

#include "module/InfoMgr/DataProcess/DBVersion.h"
#include "module/InfoMgr/DataProcess/SQLite3.h"
#include "module/Log/LogService.h"
#include "platform/kivo/Kivo.h"
#include "ui/Public/DBMaintain/DBMaintainEnv.h"
#include "ui/Public/DBMaintain/DBToolRunner.h"
#include "ui/Public/DBMaintain/TextCodec.h"

using Corvane::CVovUzoParser;
using Corvane::CVovUzoVersion;

const std::string VovUzoProcess::strRepairDBName = "VovUzo.db.repair.bak";
const std::string VovUzoProcess::strRepairScript = "VovUzo.db.repair.sql";

namespace {

const std::string strBenchmarkDB = "VovUzo.db.benchmark";
const std::string strMaintain = "maintain/";
const char* const kMainDB = "VovUzo.db";

// Guards s_lstNotices, which Notice fills and TakeNotices empties, possibly on different threads.
QMutex s_noticeMutex;
QStringList s_lstNotices;

QString Tr(const char* pszText)
{
    return QCoreApplication::translate("VovUzoProcess", pszText);
}

std::string Prog(const std::string& strName)
{
    return DBMaintain::ProgramDir() + strName;
}

std::string DBDir(const std::string& strName)
{
    return DBMaintain::DatabaseDir() + strName;
}

QString Local(const std::string& strPath)
{
    return QString::fromLocal8Bit(strPath.c_str());
}

bool Exists(const std::string& strPath)
{
    return Kivo_AccessFile(strPath.c_str(), KIVO_ACCESS_EXIST) == 0;
}

void Notice(const QString& strText)
{
    CORVANE_LOG(LOG_LEVEL_ERR, "[XUB][VovUzoProcess]%s", strText.toLocal8Bit().constData());
    QMutexLocker lock(&s_noticeMutex);
    s_lstNotices.append(strText);
}

// An installed main database holds credentials: owner only.
void MakePrivate(const std::string& strPath)
{
    if (chmod(strPath.c_str(), S_IRUSR | S_IWUSR) != 0)
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[XUB][VovUzoProcess::CopyBenchmarkDB] Unable to chmod the database file--VovUzo.db.");
}

// SQLite keeps part of a database's state in files beside it: the rollback
// journal of a transaction that did not end (the file itself may hold its
// uncommitted pages) and the write-ahead log with its index. They belong to
// that file alone: left behind, they are replayed into whatever file takes
// the name next.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// A journal or log without its database counts as well, because it would be applied to the next
// file of that name.
bool AnyDBFileExists(const std::string& strPath)
{
    if (Exists(strPath))
        return true;
    for (const char* pszSuffix : kCompanions)
        if (Exists(strPath + pszSuffix))
            return true;
    return false;
}

// Renames a database file together with each of its companions that
// exists, the file first; stops at the first failure. The target names must
// be free.
bool MoveDB(const std::string& strFrom, const std::string& strTo)
{
    // The empty suffix stands for the database itself. Missing files are skipped, so a path with
    // nothing at it succeeds. After a failure the files already renamed keep their new names.
    for (const char* pszSuffix : {"", "-journal", "-wal", "-shm"})
    {
        const std::string strSource = strFrom + pszSuffix;
        if (Exists(strSource) && Kivo_RenameFile(strSource.c_str(), (strTo + pszSuffix).c_str()) != 0)
        {
            CORVANE_LOG(LOG_LEVEL_ERR, "[XUB][VovUzoProcess]Cannot move %s to %s%s.", strSource.c_str(), strTo.c_str(),
                        pszSuffix);
            return false;
        }
    }
    return true;
}

// Deletes a database file and its companions.
void DeleteDB(const std::string& strPath)
{
    Kivo_DeleteFile(strPath.c_str());
    for (const char* pszSuffix : kCompanions)
        Kivo_DeleteFile((strPath + pszSuffix).c_str());
}

// Renames the database file with its companions to "<path>.<tag>.<time>"
// (with a number when that name or a companion's is taken); the new path, or
// "" when it could not be moved.
std::string MoveAside(const std::string& strPath, const char* pszTag)
{
    const std::string strBase =
        strPath + "." + pszTag + "." + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss").toStdString();
    std::string strNew = strBase;
    // If "<path>.<tag>.<time>" is taken, "-1" is appended to it, then "-2", until neither the
    // database nor a companion of that name exists. MoveDB needs the whole set of names to be
    // free.
    for (int i = 1; AnyDBFileExists(strNew); ++i)
        strNew = strBase + "-" + std::to_string(i);
    return MoveDB(strPath, strNew) ? strNew : std::string();
}

// A main database file without a readable version is set aside before any
// file takes its place. False when it is there and could not be moved.
bool SetAsideUnreadableMain()
{
    const std::string strMain = Prog(kMainDB);
    // Nothing to do when the file is missing or its version can be read; both count as success, so
    // callers can go on to write the main file.
    if (!Exists(strMain) || !CVovUzoParser::GetVersion(DBDir(kMainDB)).IsZero())
        return true;
    const std::string strReason = CVovUzoParser::m_strLastErrorMsg;
    const std::string strAside = MoveAside(strMain, "unreadable");
    if (strAside.empty())
        return false;
    Notice(Tr("The database file could not be read (%1); it was kept as %2.")
               .arg(Local(strReason), Local(strAside)));
    return true;
}

CVovUzoVersion BenchmarkVersion()
{
    // Callers must handle a version of zero, which means that the template is missing or
    // unreadable; the reason goes to the log here.
    CVovUzoVersion version = CVovUzoParser::GetVersion(DBDir(strMaintain + strBenchmarkDB));
    if (version.IsZero())
        CORVANE_LOG(LOG_LEVEL_ERR, "[XUB][VovUzoProcess]The benchmark database cannot be read: %s",
                    CVovUzoParser::m_strLastErrorMsg.c_str());
    return version;
}

// "ok" from PRAGMA integrity_check and a readable version.
bool IsSoundDatabase(const std::string& strPath)
{
    // Declared outside the try block so that the handler can close it; the record set inside the
    // block has been destroyed by then.
    Corvane::CSQLite3Conn conn;
    try
    {
        conn.OpenReadOnly(strPath);
        Corvane::CSQLite3Recordset rs;
        conn.Execute("PRAGMA integrity_check", rs);
        // SQLite answers with the single row "ok" for an intact file and with a list of problems
        // otherwise, so the first row decides.
        const bool bOk = !rs.m_bEOF && rs.GetString(0) == "ok";
        rs.Detach();
        conn.Close();
        // The version is read too because an empty but intact SQLite file also passes the
        // integrity check.
        return bOk && !CVovUzoParser::GetVersion(strPath).IsZero();
    }
    catch (const Corvane::CSQlite3Error& err)
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[XUB][VovUzoProcess]Check of %s failed: %s", strPath.c_str(), err.what());
        conn.Close();
        return false;
    }
}

// A path as one argument of a dot-command of the sqlite3 shell.
bool QuoteShellArg(const std::string& strPath, std::string& strQuoted)
{
    // The shell reads its input line by line, so a line break in the path would end the command
    // and turn the rest into another one.
    if (strPath.find_first_of("\r\n") != std::string::npos)
        return false;
    strQuoted = "\"";
    for (char c : strPath)
    {
        // Within double quotes the shell treats a backslash as an escape, so both characters get
        // one in front: a"b becomes "a\"b".
        if (c == '"' || c == '\\')
            strQuoted += '\\';
        strQuoted += c;
    }
    strQuoted += "\"";
    return true;
}

// A shell that did not start is told apart from one that failed, because the repair shows a
// different message for it. Only SHELL_FAILED comes with a text in strDetail.
enum ShellResult
{
    SHELL_OK,
    SHELL_NOT_STARTED,
    SHELL_FAILED
};

// Runs the sqlite3 shell on the database with one dot-command line.
ShellResult RunShell(const std::string& strDatabase, const std::string& strInput, QString& strDetail)
{
    const int iTimeout = DBMaintain::ProcessTimeoutMs();
    QProcess process;
    process.start(DBMaintain::SQLiteShell(), QStringList() << Local(strDatabase), QIODevice::ReadWrite);
    if (!process.waitForStarted(iTimeout))
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[XUB][VovUzoProcess::RepairDBDiskImage]Cannot start %s: %s",
                    DBMaintain::SQLiteShell().toLocal8Bit().constData(),
                    process.errorString().toLocal8Bit().constData());
        return SHELL_NOT_STARTED;
    }
    process.write(strInput.c_str(), static_cast<qint64>(strInput.size()));
    // The end of input makes the shell quit after the last command; without it the wait below
    // would run into the time-out.
    process.closeWriteChannel();
    if (!process.waitForFinished(iTimeout))
    {
        // The second wait collects the killed process, so that the QProcess is not destroyed while
        // its program still runs.
        process.kill();
        process.waitForFinished(iTimeout);
        strDetail = Tr("the sqlite3 shell did not finish in time");
        return SHELL_FAILED;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    {
        // A crashed shell has no meaningful exit code, so -1 is shown for it. The error output is
        // cut to 500 bytes to keep the message short.
        strDetail = Tr("the sqlite3 shell failed, exit code %1: %2")
                        .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)
                        .arg(QString::fromLocal8Bit(process.readAllStandardError().left(500)).trimmed());
        return SHELL_FAILED;
    }
    return SHELL_OK;
}

} // namespace

QStringList VovUzoProcess::TakeNotices()
{
    QMutexLocker lock(&s_noticeMutex);
    QStringList lst;
    // Swapping under the lock empties the shared list, so each notice is handed out once.
    lst.swap(s_lstNotices);
    return lst;
}

// True needs a readable version and a file in the program directory. An unreadable file is moved
// aside as a side effect, which frees the name for a fresh copy of the template; the answer is
// false even if that move fails.
bool VovUzoProcess::IsDBExisted()
{
    if (!CVovUzoParser::GetVersion(DBDir(kMainDB)).IsZero())
        return Exists(Prog(kMainDB));
    SetAsideUnreadableMain();
    return false;
}

bool VovUzoProcess::IsDBWriteable()
{
    return Kivo_AccessFile(Prog(kMainDB).c_str(), KIVO_ACCESS_WRITE) == 0;
}

bool VovUzoProcess::CopyBenchmarkDB(QString& strError)
{
    // The template is checked first, so that an unreadable main database is not moved away when
    // there is nothing to put in its place.
    if (BenchmarkVersion().IsZero())
    {
        strError = Tr("Failed to copy benchmark database, benchmark database is not existed.");
        return false;
    }
    if (!SetAsideUnreadableMain() ||
        Kivo_CopyFile(Prog(strMaintain + strBenchmarkDB).c_str(), Prog(kMainDB).c_str(), 0) != 0)
    {
        strError = Tr("Failed to copy benchmark database, unable to copy database.");
        return false;
    }
    MakePrivate(Prog(kMainDB));
    return true;
}

bool VovUzoProcess::IsNeedToReplace()
{
    const CVovUzoVersion bench = BenchmarkVersion();
    const CVovUzoVersion prepared = CVovUzoParser::GetVersion(DBDir(strMaintain + kMainDB));
    // An unreadable prepared file is useless and is removed with its companions. The template must
    // also be readable for a true result, since two unreadable files would both have version zero
    // and compare as equal.
    if (prepared.IsZero())
        DeleteDB(Prog(strMaintain + kMainDB));
    // An unreadable template stays: it is shipped, not made here.
    return !bench.IsZero() && prepared == bench;
}

bool VovUzoProcess::Replace(QString& strError)
{
    const std::string strPrepared = Prog(strMaintain + kMainDB);
    // A damaged or partial prepared file is never installed (the template
    // takes its place when there is no main database).
    const bool bUnreadable = Exists(strPrepared) && CVovUzoParser::GetVersion(DBDir(strMaintain + kMainDB)).IsZero();
    if (bUnreadable)
        DeleteDB(strPrepared);
    // The order matters: the main database is set aside only once a readable prepared file is
    // known to exist. bUnreadable is tested by itself so that a damaged file is refused even if
    // its deletion failed. After a failed copy the prepared file stays for another try.
    if (bUnreadable || !Exists(strPrepared) || !SetAsideUnreadableMain() ||
        Kivo_CopyFile(strPrepared.c_str(), Prog(kMainDB).c_str(), 0) != 0)
    {
        strError = Tr("Failed to replace database, unable to copy database.");
        return false;
    }
    DeleteDB(strPrepared);
    MakePrivate(Prog(kMainDB));
    return true;
}

// The same comparison is repeated in UpdateDB before it converts anything.
bool VovUzoProcess::IsDBExpired()
{
    const CVovUzoVersion bench = BenchmarkVersion();
    return CVovUzoParser::GetVersion(DBDir(kMainDB)) < bench;
}

bool VovUzoProcess::IsDB(const QString& strPath)
{
    return !CVovUzoParser::GetVersion(strPath.toUtf8().toStdString()).IsZero();
}

// Dumps the damaged database into an SQL script and builds a new database from that script. The
// main database stays in place; success only means that a sound rebuilt file is ready, and
// InstallRepairedDB has to put it into use. A path that cannot be quoted ends the repair before
// any program runs.
bool VovUzoProcess::RepairDBDiskImage(QString& strError)
{
    const std::string strMain = DBDir(kMainDB);
    const std::string strScript = DBDir(strRepairScript);
    const std::string strRebuilt = DBDir(strRepairDBName);
    std::string strQuotedScript;
    if (!QuoteShellArg(strScript, strQuotedScript))
    {
        strError = Tr("Failed to repair the database, the database folder cannot be used: %1").arg(Local(strScript));
        return false;
    }

    QString strDetail;
    // Two commands: the first redirects the output to the script file, the second writes the whole
    // database there as SQL.
    ShellResult result = RunShell(strMain, ".output " + strQuotedScript + "\n.dump\n", strDetail);
    if (result == SHELL_NOT_STARTED)
    {
        strError = Tr("Requires the application to repair a database.");
        return false;
    }
    // The script is tested for as well, because the exit code alone does not prove that it was
    // written. A partial script is removed.
    if (result == SHELL_FAILED || !Exists(strScript))
    {
        Kivo_DeleteFile(strScript.c_str());
        strError = Tr("Failed to repair the database, the database could not be dumped: %1").arg(strDetail);
        return false;
    }
    // The script contains the database's whole content as plain text, credentials included.
    chmod(strScript.c_str(), S_IRUSR | S_IWUSR);

    // A rebuilt file of an earlier attempt must not mix with this one.
    DeleteDB(strRebuilt);
    result = RunShell(strRebuilt, ".read " + strQuotedScript + "\n", strDetail);
    if (result == SHELL_NOT_STARTED)
    {
        strError = Tr("Requires the application to repair a database.");
        return false;
    }
    Kivo_DeleteFile(strScript.c_str());
    chmod(strRebuilt.c_str(), S_IRUSR | S_IWUSR);
    // A shell without an error is not enough: the rebuilt file must also pass the integrity check
    // and have a version, otherwise it is deleted and never offered for installation.
    if (result == SHELL_FAILED || !IsSoundDatabase(strRebuilt))
    {
        DeleteDB(strRebuilt);
        strError = result == SHELL_FAILED
                       ? Tr("Failed to repair the database, the database could not be rebuilt: %1").arg(strDetail)
                       : Tr("Failed to repair the database, the rebuilt database is not valid.");
        return false;
    }
    return true;
}

// Having no rebuilt file is the normal case and counts as success, and so does dropping an invalid
// one; the main database then stays as it is. False is returned only when a sound file could not
// be put in place.
bool VovUzoProcess::InstallRepairedDB(QString& strError)
{
    const std::string strRebuilt = Prog(strRepairDBName);
    if (!Exists(strRebuilt))
        return true;
    if (!IsSoundDatabase(DBDir(strRepairDBName)))
    {
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[XUB][VovUzoProcess::InstallRepairedDB]The rebuilt database %s is not valid; dropped.",
                    strRebuilt.c_str());
        DeleteDB(strRebuilt);
        return true;
    }
    // The damaged file keeps its journal or log: they would be replayed into
    // the rebuilt file.
    const std::string strMain = Prog(kMainDB);
    std::string strAside;
    // With no main file and no companion there is nothing to keep and strAside stays empty. An
    // empty result from MoveAside means the old files could not be moved, and the installation
    // stops before it touches the rebuilt one.
    if (AnyDBFileExists(strMain) && (strAside = MoveAside(strMain, "damaged")).empty())
    {
        strError = Tr("Failed to replace database, unable to copy database.");
        return false;
    }
    // The names are tested again because MoveDB requires free targets, and a journal still lying
    // there would be applied to the rebuilt file.
    if (AnyDBFileExists(strMain) || !MoveDB(strRebuilt, strMain))
    {
        strError = Tr("Failed to replace database, unable to copy database.");
        return false;
    }
    MakePrivate(strMain);
    // Only a journal or log without its file: nothing the user could open.
    if (!strAside.empty() && Exists(strAside))
        Notice(Tr("The repaired database was installed; the damaged database was kept as %1.").arg(Local(strAside)));
    return true;
}

// Converts the main database into a copy of the template under maintain/, then swaps the two.
// Until the conversion has succeeded the main database keeps its name, so a failure up to there
// costs only the working copy.
bool VovUzoProcess::UpdateDB(QString& strError)
{
    const std::string strWork = Prog(strMaintain + kMainDB);
    // Remains of an earlier run go first, above all a journal that would be applied to the new
    // copy.
    DeleteDB(strWork);
    if (Kivo_CopyFile(Prog(strMaintain + strBenchmarkDB).c_str(), strWork.c_str(), 1) != 0)
    {
        strError = Tr("Failed to upgrade database, unable to copy database.");
        return false;
    }
    // The working copy receives the credentials of the main database.
    MakePrivate(strWork);
    const CVovUzoVersion bench = BenchmarkVersion();
    const CVovUzoVersion current = CVovUzoParser::GetVersion(DBDir(kMainDB));
    // The upgrade runs only from an older version to the template's; for an equal or newer main
    // database the working copy is dropped again.
    if (!(current < bench))
    {
        DeleteDB(strWork);
        return false;
    }

    const int iCode = DBMaintain::RunDBTool(QStringList() << "-update"
                                                          << "-level=1" << Local(DBDir(kMainDB))
                                                          << Local(DBDir(strMaintain + kMainDB)));
    // The tool reports success with 1, so 0 is a failure here too. The partly filled working copy
    // must go, or it could be taken for a finished one at the next start.
    if (iCode != 1)
    {
        strError = Tr("Failed to upgrade database, error code:") + QString(" %1").arg(iCode);
        DeleteDB(strWork);
        return false;
    }

    // The old database stays as a backup beside the new one.
    const std::string strMain = Prog(kMainDB);
    // A backup of an earlier upgrade from the same version stays too.
    const std::string strBackupBase = Prog(std::string(kMainDB) + "." + current.ToString());
    std::string strBackup = strBackupBase + ".bak";
    // The first free name is used: "VovUzo.db.<version>.bak", then "VovUzo.db.<version>-1.bak",
    // then "-2.bak" and so on.
    for (int i = 1; AnyDBFileExists(strBackup); ++i)
        strBackup = strBackupBase + "-" + std::to_string(i) + ".bak";
    // The upgraded file may be copied in only when the database and its companions have all left
    // the main name.
    if (!MoveDB(strMain, strBackup) || AnyDBFileExists(strMain))
    {
        strError = Tr("Failed to upgrade database, unable to copy database.");
        DeleteDB(strWork);
        return false;
    }
    if (Kivo_CopyFile(strWork.c_str(), strMain.c_str(), 1) != 0)
    {
        // The upgraded copy stays and is installed at the next start.
        strError = Tr("Failed to upgrade database, unable to copy database.");
        return false;
    }
    MakePrivate(strMain);
    DeleteDB(strWork);
    return true;
}

// Prepares the file that Replace installs later. The source's version selects the way: with a
// template of version 3, a source of version 4 is refused, one of version 3 is copied as it is,
// and one of version 2 is converted by the tool into a copy of the template.
bool VovUzoProcess::Import(QString& strError, const QString& strSource)
{
    const CVovUzoVersion source = CVovUzoParser::GetVersion(strSource.toUtf8().toStdString());
    const CVovUzoVersion bench = BenchmarkVersion();
    if (source.IsZero())
    {
        strError = Tr("Failed to import database, the database version is NOT valid. The database pathe: ") + strSource +
                   ".";
        return false;
    }
    if (source > bench)
    {
        strError = Tr("Failed to import database, the database version is higher than the benchmark database.");
        return false;
    }
    const std::string strPrepared = Prog(strMaintain + kMainDB);
    // A journal of an earlier prepared file would be replayed into this one.
    DeleteDB(strPrepared);
    if (source == bench)
    {
        if (Kivo_CopyFile(qCorvane::ConvertFromUnicodeQString(strSource, false).c_str(), strPrepared.c_str(), 0) != 0)
        {
            strError = Tr("Failed to import database, unable to copy database.");
            // A partial copy must not stay under the prepared name, where the next start would
            // look for it.
            DeleteDB(strPrepared);
            return false;
        }
        MakePrivate(strPrepared);
        return true;
    }
    if (Kivo_CopyFile(Prog(strMaintain + strBenchmarkDB).c_str(), strPrepared.c_str(), 1) != 0)
    {
        strError = Tr("Failed to import database, unable to copy database.");
        return false;
    }
    MakePrivate(strPrepared);
    const int iCode = DBMaintain::RunDBTool(QStringList() << "-update"
                                                          << "-level=1" << strSource
                                                          << Local(DBDir(strMaintain + kMainDB)));
    if (iCode != 1)
    {
        strError = Tr("Failed to import database, error code:") + QString(" %1").arg(iCode);
        // The file already has the template's content at this point, so if left behind it could
        // pass for a finished import.
        DeleteDB(strPrepared);
        return false;
    }
    return true;
}

// Works like the conversion in Import, but without a version test on the source: the tool fills a
// copy of the template from the older format. It writes the same prepared file, so a later import
// replaces the result of an earlier one.
bool VovUzoProcess::ImportMDB(QString& strError, const QString& strSource)
{
    const std::string strPrepared = Prog(strMaintain + kMainDB);
    DeleteDB(strPrepared);
    if (Kivo_CopyFile(Prog(strMaintain + strBenchmarkDB).c_str(), strPrepared.c_str(), 1) != 0)
    {
        strError = Tr("Failed to import database, unable to copy database.");
        return false;
    }
    MakePrivate(strPrepared);
    const int iCode =
        DBMaintain::RunDBTool(QStringList() << "-fromjr" << strSource << Local(DBDir(strMaintain + kMainDB)));
    if (iCode != 1)
    {
        strError = Tr("Failed to import database, error code:") + QString(" %1").arg(iCode);
        DeleteDB(strPrepared);
        return false;
    }
    return true;
}

namespace TransportResource {

namespace {

// On this platform the backslash is part of the file name: both files lie
// directly in the program directory.
const std::string g_cstrResourceMaintain = "maintain\\";
const std::string g_cstrResourceBackDB = "ResourceSys_Back.db";
const std::string g_cstrResourceTempDB = "ResourceSys_Temp.db";

} // namespace

// The check opens a copy, so the prepared file itself is not touched by SQLite. If that copy
// cannot be made, the prepared file stays for a later try; if it is no resource database, the
// prepared file is deleted and will not be offered again.
bool ResourceProcess::IsNeedToReplace()
{
    const std::string strPrepared = Prog(g_cstrResourceMaintain + g_cstrResourceBackDB);
    if (!Exists(strPrepared))
        return false;
    if (Kivo_CopyFile(strPrepared.c_str(), Prog(g_cstrResourceMaintain + g_cstrResourceTempDB).c_str(), 0) != 0)
        return false;
    if (IsDB(DBDir(g_cstrResourceMaintain + g_cstrResourceTempDB)))
        return true;
    Kivo_DeleteFile(strPrepared.c_str());
    return false;
}

// Does not check the content itself, so IsNeedToReplace has to be asked first. The prepared file
// is deleted only after a successful copy; otherwise the replacement can be tried again.
bool ResourceProcess::Replace(QString& strError)
{
    const std::string strPrepared = Prog(g_cstrResourceMaintain + g_cstrResourceBackDB);
    if (Kivo_CopyFile(strPrepared.c_str(), Prog("ResourceSys.db").c_str(), 0) != 0)
    {
        strError = Tr("Failed to replace database, unable to copy database.");
        return false;
    }
    Kivo_DeleteFile(strPrepared.c_str());
    return true;
}

// Only copies the file; the caller is expected to have recognized it with IsDB. Any earlier
// prepared file is given up, and after a failed copy none is left.
bool ResourceProcess::Import(QString& strError, const QString& strSource)
{
    const std::string strPrepared = Prog(g_cstrResourceMaintain + g_cstrResourceBackDB);
    if (Kivo_CopyFile(qCorvane::ConvertFromUnicodeQString(strSource, false).c_str(), strPrepared.c_str(), 0) != 0)
    {
        strError = Tr("Failed to import database, unable to copy database.");
        Kivo_DeleteFile(strPrepared.c_str());
        return false;
    }
    return true;
}

bool ResourceProcess::IsDB(const QString& strPath)
{
    return IsDB(strPath.toUtf8().toStdString());
}

// A resource database is recognized by an entry named TMatrix in SQLite's schema table. A file
// that cannot be opened or read is logged and counts as not being one.
bool ResourceProcess::IsDB(const std::string& strPath)
{
    Corvane::CSQLite3Conn conn;
    try
    {
        conn.OpenReadOnly(strPath);
        bool bFound = false;
        Corvane::CSQLite3Recordset rs;
        conn.Execute("select name from sqlite_master", rs);
        while (!rs.m_bEOF)
        {
            // The comparison is exact and case-sensitive, and takes in every kind of schema entry,
            // not only tables.
            if (rs.GetString(0) == "TMatrix")
                bFound = true;
            rs.Next();
        }
        rs.Detach();
        conn.Close();
        return bFound;
    }
    catch (const Corvane::CSQlite3Error& err)
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[XUB][ResourceProcess::IsDB]Cannot read %s: %s", strPath.c_str(), err.what());
        conn.Close();
        return false;
    }
}

} // namespace TransportResource
