/*
 * Holds the settings that tell the database maintenance where to work: program directory, sqlite3
 * shell and time-out. One mutex guards the two texts and an atomic holds the number, so worker
 * threads can read them while another thread sets them. The getters return copies, and look up the
 * executable's folder at each call while no directory is set.
 */
#include "ui/Public/DBMaintain/DBMaintainEnv.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>

#include "module/Public/StringResource.h"
#include "module/Public/Utility.h"

namespace DBMaintain {

namespace {

QMutex s_mutex;
std::string s_strProgramDir;
QString s_strShell = QStringLiteral("/usr/bin/sqlite3");
std::atomic<int> s_iTimeoutMs(30000);

} // namespace

std::string ProgramDir()
{
    QMutexLocker lock(&s_mutex);
    return s_strProgramDir.empty() ? Corvane::GetCurExeDir() : s_strProgramDir;
}

void SetProgramDir(const std::string& strDir)
{
    QMutexLocker lock(&s_mutex);
    s_strProgramDir = strDir;
    if (!s_strProgramDir.empty() && s_strProgramDir.back() != '/')
        s_strProgramDir += '/';
}

std::string DatabaseDir()
{
    const std::string& strDir = Corvane::g_struStrResource.strDBDir;
    // ProgramDir locks s_mutex itself, so it must not be called with that mutex held: a QMutex is
    // not recursive.
    return strDir.empty() ? ProgramDir() : strDir;
}

QString ToolDir()
{
    {
        QMutexLocker lock(&s_mutex);
        // Drops the closing "/": of the 9 characters of "/opt/app/" the first 8 are kept.
        if (!s_strProgramDir.empty())
            return QString::fromLocal8Bit(s_strProgramDir.c_str(), static_cast<int>(s_strProgramDir.size()) - 1);
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const std::string& strExe = Corvane::GetCurExeDir();
    return QString::fromLocal8Bit(strExe.c_str(), strExe.empty() ? 0 : static_cast<int>(strExe.size()) - 1);
}

int ProcessTimeoutMs()
{
    return s_iTimeoutMs.load();
}

void SetProcessTimeoutMs(int iMs)
{
    s_iTimeoutMs.store(iMs);
}

QString SQLiteShell()
{
    QMutexLocker lock(&s_mutex);
    return s_strShell;
}

void SetSQLiteShell(const QString& strPath)
{
    QMutexLocker lock(&s_mutex);
    s_strShell = strPath;
}

} // namespace DBMaintain
