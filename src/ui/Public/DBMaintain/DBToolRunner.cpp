/*
 * Runs the configured tool as a child process, blocks the calling thread until it ends and reduces
 * the outcome to one int. RunDBTool takes its program from DBToolPath and starts nothing when that
 * path is empty. Failures are logged with the first argument as the command name.
 */
#include "ui/Public/DBMaintain/DBToolRunner.h"

#include <QProcess>

#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"
#include "ui/Public/DBMaintain/ClientConfigMgr.h"
#include "ui/Public/DBMaintain/DBMaintainEnv.h"

namespace DBMaintain {

QString DBToolPath()
{
    const QString strName = Corvane::CSingleton<ClientConfigMgr>::Instance()->GetDBToolName();
    // The setting names a program beside the client, nothing else.
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String("..") ||
        strName.contains(QLatin1Char('/')) || strName.contains(QLatin1Char('\\')) || strName.contains(QChar(0)))
        return QString();
    return ToolDir() + QLatin1Char('/') + strName;
}

int RunDBTool(const QStringList& args)
{
    const QString strProgram = DBToolPath();
    const QByteArray cmd = args.value(0).toLocal8Bit();
    if (strProgram.isEmpty())
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[DBMaintain::RunDBTool]The database tool name \"%s\" is not a plain file name.",
                    Corvane::CSingleton<ClientConfigMgr>::Instance()->GetDBToolName().toLocal8Bit().constData());
        return 0;
    }
    // The limit applies to the start and to the run separately: with 1000 ms a call can take about
    // two seconds, plus the wait after a kill.
    const int iTimeout = ProcessTimeoutMs();
    QProcess process;
    process.start(strProgram, args, QIODevice::ReadWrite);
    if (!process.waitForStarted(iTimeout))
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[DBMaintain::RunDBTool]Cannot start %s %s: %s",
                    strProgram.toLocal8Bit().constData(), cmd.constData(),
                    process.errorString().toLocal8Bit().constData());
        return 0;
    }
    // Gives the tool end-of-file on its standard input, so that a read there does not block until
    // the time-out.
    process.closeWriteChannel();
    if (!process.waitForFinished(iTimeout))
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[DBMaintain::RunDBTool]%s %s did not finish within %d ms; stopped.",
                    strProgram.toLocal8Bit().constData(), cmd.constData(), iTimeout);
        process.kill();
        // Lets the killed process end before the QProcess object is destroyed.
        process.waitForFinished(iTimeout);
        return 0;
    }
    if (process.exitStatus() != QProcess::NormalExit)
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[DBMaintain::RunDBTool]%s %s crashed.", strProgram.toLocal8Bit().constData(),
                    cmd.constData());
        return 0;
    }
    const int iCode = process.exitCode();
    // Codes other than 1 are logged with at most 2000 bytes of error output and returned
    // unchanged.
    if (iCode != 1)
    {
        const QByteArray err = process.readAllStandardError().left(2000);
        CORVANE_LOG(LOG_LEVEL_ERR, "[DBMaintain::RunDBTool]%s %s exited with %d: %s",
                    strProgram.toLocal8Bit().constData(), cmd.constData(), iCode, err.constData());
    }
    return iCode;
}

} // namespace DBMaintain
