/*
 * Puts the database files in place in one pass through Run, which stops at the first step that
 * fails. InstallRepairedDB goes first because it can change the main database that the branches
 * after it test. Those branches exclude each other, so one start either installs, replaces or
 * upgrades the main database; the resource database follows once that part has succeeded.
 * PrepareDatabaseFiles wraps Run and collects the notices after a failure too.
 */
#include "ui/Public/DBMaintain/DBStartup.h"

#include <QCoreApplication>

#include "module/Log/LogService.h"
#include "ui/Public/DBMaintain/DBImportThread.h"
#include "ui/Public/DBMaintain/DBMaintainEnv.h"
#include "ui/Public/DBMaintain/DBProcess.h"

namespace DBMaintain {

namespace {

bool Run(StartupResult& result, const UpgradeRunner& runUpgrade)
{
    QString& strError = result.strError;
    if (!VovUzoProcess::InstallRepairedDB(strError))
        return false;

    if (!VovUzoProcess::IsDBExisted())
    {
        // A fresh installation or an unusable file: no replacement check or
        // upgrade follows in this start.
        if (!VovUzoProcess::Replace(strError) && !VovUzoProcess::CopyBenchmarkDB(strError))
            return false;
    }
    else if (!VovUzoProcess::IsDBWriteable())
    {
        strError = QCoreApplication::translate("CCorvaneApplication", "Database is not existed or read only.") +
                   QString::fromLocal8Bit((ProgramDir() + "VovUzo.db").c_str());
        return false;
    }
    else if (VovUzoProcess::IsNeedToReplace())
    {
        if (!VovUzoProcess::Replace(strError))
            return false;
    }
    else if (VovUzoProcess::IsDBExpired())
    {
        CUpdateZuzAduThread thread;
        if (runUpgrade)
            runUpgrade(thread);
        else
            thread.start();
        // IsSuccess and GetError are read only after the thread has ended. When the runner has
        // already waited for it, this returns at once.
        thread.wait();
        if (!thread.IsSuccess())
        {
            strError = thread.GetError();
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CCorvaneApplication::LoadDataBase]Update db error, [%s]",
                        strError.toLocal8Bit().constData());
            return false;
        }
    }

    if (TransportResource::ResourceProcess::IsNeedToReplace() && !TransportResource::ResourceProcess::Replace(strError))
        return false;
    return true;
}

} // namespace

StartupResult PrepareDatabaseFiles(const UpgradeRunner& runUpgrade)
{
    StartupResult result;
    result.bOk = Run(result, runUpgrade);
    if (result.bOk)
        result.strError.clear(); // a step tried first may have failed on the way
    result.lstNotices = VovUzoProcess::TakeNotices();
    return result;
}

} // namespace DBMaintain
