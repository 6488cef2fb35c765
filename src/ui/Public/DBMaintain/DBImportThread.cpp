/*
 * Runs the slow database jobs on worker threads: the upgrade at start-up, the import of chosen
 * files and the export to an archive. The base class calls the subclass's Process, which records
 * its outcome through Reset or SetFailure, and only then emits the stop signal. The result fields
 * have no lock and rely on that order, so the starter reads them after the signal or after
 * waiting. The import sorts files by kind and hands each to the matching database class; the
 * export copies, packs and finally renames, working in a temporary folder.
 */
#include "ui/Public/DBMaintain/DBImportThread.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include "module/Log/LogService.h"
#include "module/Public/Utility.h"
#include "platform/kivo/Kivo.h"
#include "ui/Public/DBMaintain/DBMaintainEnv.h"
#include "ui/Public/DBMaintain/DBProcess.h"
#include "ui/Public/DBMaintain/DBToolRunner.h"
#include "ui/Public/DBMaintain/TextCodec.h"

namespace {

// The context is passed as text because a free function has no tr() of its own; import and export
// texts are looked up under different class names.
QString Tr(const char* pszText)
{
    return QCoreApplication::translate("CDBImportThread", pszText);
}

QString TrExport(const char* pszText)
{
    return QCoreApplication::translate("CDBExportThread", pszText);
}

// A new folder beside the given path ("<path>.XXXXXX"), or in the system's
// temporary folder when that is not possible; "" when neither works.
std::string MakeTempDirBeside(const std::string& strPath, const char* pszFallbackPrefix)
{
    // mkdtemp overwrites the six X in place, so it needs a writable buffer. The folder it makes is
    // open to its owner only.
    std::string strTemplate = strPath + ".XXXXXX";
    if (mkdtemp(&strTemplate[0]))
        return strTemplate;
    // The export passes null here: its archive has to lie beside the target, so that the final
    // rename stays on one file system.
    if (!pszFallbackPrefix)
        return std::string();
    strTemplate = QDir::tempPath().toLocal8Bit().toStdString() + "/" + pszFallbackPrefix + "XXXXXX";
    return mkdtemp(&strTemplate[0]) ? strTemplate : std::string();
}

// Copies the database with SQLite's backup API, so that a database being
// written while it is copied gives a consistent copy.
bool BackupDatabase(const std::string& strSource, const std::string& strCopy, std::string& strDetail)
{
    sqlite3* pSource = nullptr;
    sqlite3* pCopy = nullptr;
    bool bOk = false;
    // If the source does not open, the copy is not tried and pCopy stays null. SQLite hands out a
    // handle even for a failed open, which is why the error text can still be read and both
    // handles are closed below.
    if (sqlite3_open_v2(strSource.c_str(), &pSource, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_open_v2(strCopy.c_str(), &pCopy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
    {
        // Done before any page is written, so that the copied data is at no time readable by
        // others.
        chmod(strCopy.c_str(), S_IRUSR | S_IWUSR);
        // Each step waits up to 200 ms for a lock by itself, before the loop below sleeps and
        // tries again.
        sqlite3_busy_timeout(pSource, 200);
        sqlite3_backup* pBackup = sqlite3_backup_init(pCopy, "main", pSource, "main");
        if (pBackup)
        {
            QElapsedTimer timer;
            timer.start();
            int rc;
            // A writer holding the file makes a step busy; try again until
            // the time-out.
            while ((rc = sqlite3_backup_step(pBackup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
            {
                // The limit, 30000 ms by default, is tested only between steps. Leaving here keeps
                // rc at busy or locked, which counts as a failure below.
                if (timer.elapsed() > DBMaintain::ProcessTimeoutMs())
                    break;
                Kivo_Sleep(20);
            }
            // Both tests are needed: sqlite3_backup_finish does not report a busy or locked step
            // as an error, so only SQLITE_DONE proves that all pages were copied. Finish must run
            // in either case, since it frees the backup.
            bOk = sqlite3_backup_finish(pBackup) == SQLITE_OK && rc == SQLITE_DONE;
        }
    }
    // SQLite stores backup errors in the target connection, so that one is asked first; the source
    // serves when the target was not opened. The text must be fetched before the handles are
    // closed.
    if (!bOk)
        strDetail = sqlite3_errmsg(pCopy ? pCopy : pSource);
    sqlite3_close(pSource);
    sqlite3_close(pCopy);
    return bOk;
}

} // namespace

// ---------------------------------------------------------------------------

CBaseProcessThread::CBaseProcessThread() : m_bSuccess(false) {}

CBaseProcessThread::~CBaseProcessThread()
{
    // A QThread must not be destroyed while it runs. Subclasses have to wait in their own
    // destructors too, because their members and their Process are already gone when this one
    // runs.
    wait();
}

void CBaseProcessThread::Reset() const
{
    if (!m_strError.isEmpty())
        m_strError = QString();
    m_bSuccess = true;
}

void CBaseProcessThread::SetFailure(const QString& strError)
{
    m_strError = strError;
    m_bSuccess = false;
}

void CBaseProcessThread::run()
{
    Process();
    // Emitted after a failure as well, so that the starter's busy indication ends in both cases.
    emit SignalStopThread();
}

// Each subclass waits before its own members go: the worker may still use
// them until Process returns.
CUpdateZuzAduThread::~CUpdateZuzAduThread()
{
    wait();
}

bool CUpdateZuzAduThread::Process()
{
    QString strError;
    if (VovUzoProcess::UpdateDB(strError))
        Reset();
    else
        SetFailure(strError);
    return m_bSuccess;
}

// ---------------------------------------------------------------------------

CDBImportThread::CDBImportThread(const std::vector<QString>& vecFiles) : m_vecFiles(vecFiles) {}

// Leaves the file list empty. Process chooses its way by m_strArchive, so an empty archive path
// ends in the message for an empty list.
CDBImportThread::CDBImportThread(const QString& strArchive) : m_strArchive(strArchive) {}

CDBImportThread::~CDBImportThread()
{
    wait();
}

bool CDBImportThread::Process()
{
    std::vector<QString> vecFiles;
    std::string strFolder;
    if (m_strArchive.isEmpty())
    {
        if (m_vecFiles.empty())
        {
            SetFailure(Tr("No imported database. "));
            return false;
        }
        vecFiles = m_vecFiles;
    }
    else
    {
        // The comparison is case-sensitive: "a.zip" passes, "a.ZIP" is refused.
        if (!m_strArchive.endsWith(QLatin1String(".zip"), Qt::CaseSensitive))
        {
            SetFailure(Tr("Invalid parameters: ") + m_strArchive);
            return false;
        }
        // A folder of our own: only what is made here is removed afterwards.
        strFolder = MakeTempDirBeside(qCorvane::ConvertFromUnicodeQString(m_strArchive, false), "corvane-import-");
        // Without a folder the tool is not started and the code is 0, which the next test reports
        // like a failure of the tool; only 1 counts as success.
        const int iCode = strFolder.empty() ? 0
                                            : DBMaintain::RunDBTool(QStringList() << "-decompress" << m_strArchive
                                                                                  << QString::fromLocal8Bit(strFolder.c_str()));
        if (iCode != 1)
        {
            if (!strFolder.empty())
                Corvane::DeleteDir(strFolder.c_str());
            SetFailure(Tr("Failed to import the database, failed to decompress database files. Error Code: ") +
                       QString::number(iCode));
            return false;
        }
        // Only files directly in the folder are taken, and links are left out. Sorting by name
        // fixes the order, which matters because the first database of a kind wins.
        const QFileInfoList lstFiles =
            QDir(QString::fromLocal8Bit(strFolder.c_str()))
                .entryInfoList(QStringList() << "*.db"
                                             << "*.mdb",
                               QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& info : lstFiles)
            vecFiles.push_back(info.absoluteFilePath());
    }

    QString strError;
    if (ImportDatabaseFromFiles(strError, vecFiles))
        Reset();
    else
        SetFailure(strError);

    // The folder goes only now because the paths in vecFiles lie in it and the import reads from
    // them.
    if (!strFolder.empty())
        Corvane::DeleteDir(strFolder.c_str());
    return m_bSuccess;
}

// A file that fails does not stop the loop: the messages add up in strError and the result is true
// only when no file failed. Surplus files are merely logged. With two main databases a.db and
// b.db, a.db is imported, b.db is listed in the log, and the result is still true.
bool CDBImportThread::ImportDatabaseFromFiles(QString& strError, const std::vector<QString>& vecFiles) const
{
    strError.clear();
    bool bOk = true;
    bool bMainTaken = false;
    bool bResourceTaken = false;
    std::vector<QString> vecNotImported;

    if (vecFiles.empty())
    {
        strError = Tr("No files can be imported.");
        bOk = false;
    }
    for (const QString& strPath : vecFiles)
    {
        // "x.y.mdb" gives "mdb"; a path without a dot is compared as a whole. Only the lower-case
        // extension selects the older kind, and other files are recognized by their content.
        const int iDot = strPath.lastIndexOf(QLatin1Char('.'));
        const QString strExt = iDot < 0 ? strPath : strPath.mid(iDot + 1);
        bool bResource = false;
        bool bOlderKind = false;
        if (strExt == QLatin1String("mdb"))
            bOlderKind = true;
        else if (VovUzoProcess::IsDB(strPath))
            ;
        else if (TransportResource::ResourceProcess::IsDB(strPath))
            bResource = true;
        else
        {
            vecNotImported.push_back(strPath);
            strError += Tr("Unrecognized database: ") + strPath + ". ";
            bOk = false;
            continue;
        }

        // An .mdb file and a main database share one flag because both imports write the same
        // prepared file; a second one would overwrite the first.
        bool& bTaken = bResource ? bResourceTaken : bMainTaken;
        if (bTaken)
        {
            vecNotImported.push_back(strPath);
            continue;
        }
        // Set before the import, so a file that fails still uses up the place of its kind.
        bTaken = true;
        QString strOneError;
        const bool bDone = bResource    ? TransportResource::ResourceProcess::Import(strOneError, strPath)
                           : bOlderKind ? VovUzoProcess::ImportMDB(strOneError, strPath)
                                        : VovUzoProcess::Import(strOneError, strPath);
        if (!bDone)
        {
            vecNotImported.push_back(strPath);
            strError += strOneError;
            bOk = false;
        }
    }

    if (!vecNotImported.empty())
    {
        std::string strLine = "[qz][CDBImportThread::Process]Threse files are not imported: ";
        for (const QString& strPath : vecNotImported)
            strLine += qCorvane::ConvertFromUnicodeQString(strPath, false) + ";";
        CORVANE_LOG(LOG_LEVEL_INF, "%s", strLine.c_str());
    }
    return bOk;
}

// ---------------------------------------------------------------------------

CDBExportThread::CDBExportThread(const QString& strExportFile) : m_strExportFile(strExportFile) {}

CDBExportThread::~CDBExportThread()
{
    wait();
}

bool CDBExportThread::Process()
{
    const std::string strExport = qCorvane::ConvertFromUnicodeQString(m_strExportFile, false);
    // An existing export file is replaced only by a complete archive.
    KIVO_FILE_INFO info;
    // A file cannot be renamed onto a folder, so this case is refused before any work is done.
    if (Kivo_PathStat(strExport.c_str(), &info) == 0 && info.type == KIVO_FILE_TYPE_DIR)
    {
        SetFailure(TrExport("Failed to export the database, can not operate file. ") + m_strExportFile);
        return false;
    }
    const std::string strFolder = MakeTempDirBeside(strExport, nullptr);
    if (strFolder.empty())
    {
        SetFailure(TrExport("Failed to export the database, can not operate dir. ") +
                   QString::fromLocal8Bit((strExport + ".XXXXXX").c_str()));
        return false;
    }

    const QString strSource = DBMaintain::ToolDir() + "/VovUzo.db";
    const std::string strCopy = strFolder + "/VovUzo.db";
    const std::string strArchive = strFolder + "/VovUzo.zip";
    std::string strDetail;
    if (!QFileInfo::exists(strSource))
        SetFailure(TrExport("Failed to export the database, database file does not exist. ") + strSource);
    else if (!BackupDatabase(qCorvane::ConvertFromUnicodeQString(strSource, false), strCopy, strDetail))
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CDBExportThread::Process]Copy of the database failed: %s", strDetail.c_str());
        SetFailure(TrExport("Failed to export the database, database file are not operated. ") +
                   QString::fromLocal8Bit(strCopy.c_str()));
    }
    else
    {
        // The tool packs the finished copy, so it never reads a database that the client may be
        // writing.
        const int iCode = DBMaintain::RunDBTool(QStringList() << "-compress" << QString::fromLocal8Bit(strCopy.c_str())
                                                              << QString::fromLocal8Bit(strArchive.c_str()));
        if (iCode != 1)
            SetFailure(TrExport("Failed to export the database, failed to compress database files. Error code: ") +
                       QString::number(iCode));
        else if (Kivo_RenameFile(strArchive.c_str(), strExport.c_str()) != 0)
            SetFailure(TrExport("Failed to export the database, can not operate file. ") + m_strExportFile);
        else
            Reset();
    }
    // Removes the database copy, and the archive if it was not moved out, after success and
    // failure alike.
    Corvane::DeleteDir(strFolder.c_str());
    return m_bSuccess;
}
