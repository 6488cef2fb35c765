/*
 * Runs the import and the export of the client database as a chain of steps on the GUI thread,
 * each of which can end the flow: right check, file choice and, for an import, the plan for the
 * chosen path. What remains goes to a worker thread through RunWorker, which blocks the caller
 * behind a modal dialog until the thread has finished, and then an operation-log entry is added.
 * The replaceable file chooser is the state both flows share.
 */
#include "ui/MainFrame/ClientConfigTransfer.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <ctime>
#include <memory>
#include <vector>

#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/User.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/BusinessRelated/OperationLog.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/Public/Common/TextCodec.h"
#include "ui/Public/DBMaintain/DBImportThread.h"
#include "ui/Public/DBMaintain/DBMaintainEnv.h"
#include "ui/Public/Dialogs/WaitDialogs.h"

namespace ClientConfigTransfer
{

namespace
{

// Empty means the standard Qt file dialog is used.
FileChooser g_chooser;

QString TrTitle(const char* pszText)
{
    return QCoreApplication::translate("CWindowTitle", pszText);
}

QString Choose(QWidget* pParent, const QString& strCaption, const QString& strFilter, bool bSave)
{
    if (g_chooser)
        return g_chooser(pParent, strCaption, QStringLiteral("."), strFilter, bSave);
    return bSave ? QFileDialog::getSaveFileName(pParent, strCaption, QStringLiteral("."), strFilter)
                 : QFileDialog::getOpenFileName(pParent, strCaption, QStringLiteral("."), strFilter);
}

// One right covers both directions. Without a user manager the answer is no.
bool HasTransferRight()
{
    const Corvane::CUserMgr* pUsers = Corvane::CSingleton<Corvane::CUserMgr>::Instance();
    return pUsers && pUsers->VerifyCurUserPermis(Corvane::tagPermissionData::ImportExportConfigurationFile,
                                                 Corvane::CUser::s_uNoneParam);
}

QWidget* MainWindow()
{
    return CViewStoregeManager::Instance()->MainWindow();
}

// Runs the worker behind a modal busy dialog that its end signal closes;
// the notice tells the result.
void RunWorker(CBaseProcessThread& worker, const QString& strBusyText, const QString& strSuccess, QWidget* pTitle)
{
    {
        // The inner scope destroys the busy dialog before the result notice appears.
        ChaseDialog dialog(nullptr, QStringLiteral(":/images/Loading.gif"), strBusyText, false);
        dialog.setWindowFlags(Qt::SplashScreen);
        // Connected before the thread starts, so even a very short run cannot end unnoticed. The
        // queued call waits in the GUI thread's event queue until exec() below processes it; a
        // direct call would touch the dialog from the wrong thread.
        QObject::connect(&worker, &CBaseProcessThread::SignalStopThread, &dialog, &ChaseDialog::OnImmediatelyStopChase,
                         Qt::QueuedConnection);
        worker.start(QThread::InheritPriority);
        dialog.exec();
    }
    // The end signal can arrive while the thread is still returning from its work. Waiting makes
    // the result final before it is read and lets the caller destroy the worker, since destroying
    // a running QThread aborts the program.
    worker.wait();
    if (worker.IsSuccess())
        qCorvane::NoticeOnly(strSuccess, pTitle);
    else
        qCorvane::NoticeOnly(worker.GetError(), nullptr);
}

void WriteLog(Corvane::tagOperationLog::LogType eType, const char* pszContent)
{
    // Without a log manager no entry is written. The text is stored already translated into the
    // current language.
    if (Corvane::CLocalLogMgr* pLogs = Corvane::CSingleton<Corvane::CLocalLogMgr>::Instance())
        pLogs->AddOperationLog(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, static_cast<long>(time(nullptr)), eType,
                               qCorvane::ConvertFromUnicodeQString(TrTitle(pszContent), false),
                               qCorvane::GetCurrentUserLSH(), false, 0xFFFFFFFFu, false, 0xFFFFFFFFu);
}

// strCanonical must already be canonical. canonicalFilePath() is empty for a file that does not
// exist, and an empty path must not count as a match.
bool SameFile(const QString& strCanonical, const QString& strOther)
{
    const QString strOtherCanonical = QFileInfo(strOther).canonicalFilePath();
    return !strOtherCanonical.isEmpty() && strCanonical == strOtherCanonical;
}

} // namespace

void SetFileChooser(FileChooser chooser)
{
    g_chooser = std::move(chooser);
}

bool IsClientDatabase(const QString& strPath)
{
    // A path that does not exist has no canonical form and so is not one of the client's files.
    const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
    if (strCanonical.isEmpty())
        return false;
    for (const std::string& strDir : {DBMaintain::ProgramDir(), DBMaintain::DatabaseDir()})
    {
        // The name is appended without a separator, so both directory strings must end in one. Two
        // folders and two names make four candidates.
        const QString strFolder = QString::fromLocal8Bit(strDir.c_str());
        for (const char* pszName : {"VovUzo.db", "ResourceSys.db"})
            if (SameFile(strCanonical, strFolder + QLatin1String(pszName)))
                return true;
    }
    return false;
}

ImportPlan PlanImport(const QString& strPath)
{
    // The ending alone decides for an archive, before the look at the client's own files.
    // "backup.ZIP" does not match and continues as a database file.
    if (strPath.endsWith(QLatin1String(".zip")))
        return {ImportWay::Archive, TrTitle("Being Imported Into The Database")};
    if (IsClientDatabase(strPath))
        return {ImportWay::Refused, QString()};
    return {ImportWay::DatabaseFile, TrTitle("Being imported into the database.")};
}

// "cfg" becomes "cfg.zip" and "cfg.db" becomes "cfg.db.zip"; "cfg.zip" stays as it is.
QString ExportTarget(const QString& strChosen)
{
    return strChosen.endsWith(QLatin1String(".zip")) ? strChosen : strChosen + QStringLiteral(".zip");
}

void ImportConfigFile(QWidget* pTitle)
{
    if (!HasTransferRight())
    {
        qCorvane::NoticeOnly(QObject::tr("No import Configuration File privilege."), MainWindow());
        return;
    }
    const QString strPath = Choose(pTitle, TrTitle("Please Select A Database File"),
                                   TrTitle("Database Files") + QStringLiteral("(*.zip *.db)"), false);
    // An empty path means the operator cancelled; the flow ends without a notice.
    if (strPath.isEmpty())
        return;
    const ImportPlan plan = PlanImport(strPath);
    // Must return before the worker is built: a refused plan has no busy text and the file must
    // stay untouched.
    if (plan.eWay == ImportWay::Refused)
    {
        qCorvane::NoticeAndEvent(TrTitle("Filed to Import the database, not allowed to import this file. ") + strPath,
                                 pTitle);
        return;
    }
    // The constructor overload selects the work: a plain path is an archive, a vector of paths is
    // a list of database files.
    std::unique_ptr<CDBImportThread> pWorker;
    if (plan.eWay == ImportWay::Archive)
        pWorker.reset(new CDBImportThread(strPath));
    else
        pWorker.reset(new CDBImportThread(std::vector<QString>{strPath}));
    RunWorker(*pWorker, plan.strBusyText, TrTitle("Import databases successful. Please restart the software."), pTitle);
    WriteLog(Corvane::tagOperationLog::ImportConfigFile, "Import Client Config File");
}

void ExportConfigFile(QWidget* pTitle)
{
    if (!HasTransferRight())
    {
        qCorvane::NoticeOnly(QObject::tr("No Export Configuration File privilege."), MainWindow());
        return;
    }
    const QString strChosen =
        Choose(pTitle, TrTitle("Export Database File"), TrTitle("Config Files") + QStringLiteral("(*.zip)"), true);
    if (strChosen.isEmpty())
        return;
    // The worker can live on the stack because RunWorker returns only after the thread has ended.
    CDBExportThread worker(ExportTarget(strChosen));
    RunWorker(worker, TrTitle("Being Exported Database"), TrTitle("Export databases successful."), pTitle);
    WriteLog(Corvane::tagOperationLog::ExportConfigFile, "Export Client Config File");
}

} // namespace ClientConfigTransfer
