/*
 * Finds the program's folders, its product texts and the per-user media folder, and creates
 * directories. The bundle paths are built on GetTargetPath, which prefers a folder set by a test
 * over that of the running executable. Title and version start from a built-in text that
 * CustomText may overwrite, so a missing customisation leaves a usable default.
 * GetDefaultMediaBase relies on CDir::MkPath to create its folder on first use.
 */
#include "ui/Public/Common/ProgramPath.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextCodec>
#include <QVariant>

#include <sys/stat.h>
#include <sys/types.h>

#include <mutex>

#include "module/Public/Singleton.h"
#include "ui/Shell/ClientConfigMgr.h"
#include "ui/Shell/CustomConfigMgr.h"

#ifndef CORVANE_VERSION_TEXT
#define CORVANE_VERSION_TEXT "v01.00.00.00 build 20260101_1"
#endif

namespace qCorvane {

namespace {

std::mutex g_pathMutex;
QString g_strTestPath;

QString ExecutableDir()
{
    // The static is initialised once, even with several threads calling, so later calls need no
    // lock. Resolving the link gives the real binary's folder even when the program was started
    // through a symlink.
    static const QString s_strDir = [] {
        const QFileInfo exe(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
        return exe.absolutePath();
    }();
    return s_strDir;
}

// A customised text: the bytes up to their first NUL, in the locale codec;
// false when the key is not customised.
bool CustomText(int nKey, QString& strText)
{
    const QVariant value = Corvane::CSingleton<CCustomConfigMgr>::Instance()->GetCustomValue(nKey);
    // Returning before strText is touched is what keeps the caller's default. A key customised
    // with empty text still counts and replaces it.
    if (!value.isValid())
        return false;
    QByteArray bytes = value.toByteArray();
    const int nNul = bytes.indexOf('\0');
    if (nNul >= 0)
        bytes.truncate(nNul);
    const ClientConfigMgr* pConfig = Corvane::CSingleton<ClientConfigMgr>::Instance();
    QTextCodec* pCodec = pConfig ? pConfig->GetLocaleCodec() : nullptr;
    strText = pCodec ? pCodec->toUnicode(bytes) : QString::fromUtf8(bytes);
    return true;
}

} // namespace

void SetTargetPathForTest(const QString& strPath)
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_strTestPath = strPath;
}

QString GetTargetPath()
{
    {
        // The lock covers only the test folder. "/tmp/t" and "/tmp/t/" both return "/tmp/t/", so
        // callers can append a name directly.
        std::lock_guard<std::mutex> lock(g_pathMutex);
        if (!g_strTestPath.isEmpty())
            return g_strTestPath.endsWith('/') ? g_strTestPath : g_strTestPath + '/';
    }
    return ExecutableDir() + '/';
}

QString GetTargetPathFile(const QString& strPath)
{
    if (QFileInfo(strPath).isAbsolute())
        return strPath;
    return GetTargetPath() + strPath;
}

QString GetResources()
{
    return GetTargetPath() + QStringLiteral("../Resources/");
}

QString ParsePathName(QString strPath)
{
    return strPath.replace(QStringLiteral("//"), QStringLiteral("/"));
}

QString GetWindowTitle()
{
    QString strTitle = QObject::tr("Corvane");
    bool bFound = false;
    const int nVariant =
        Corvane::CSingleton<ClientConfigMgr>::Instance()->GetIntValue(ClientConfigMgr::VersionType, &bFound);
    // Only variant 1 changes the title, whereas GetVelmoraConnectName treats every non-zero
    // variant alike.
    if (bFound && nVariant == 1)
        strTitle = QStringLiteral("Marivane");
    CustomText(CCustomConfigMgr::CUSTOM_APPNAME, strTitle);
    return strTitle;
}

QString GetSoftwareVersion()
{
    QString strVersion = QStringLiteral(CORVANE_VERSION_TEXT);
    CustomText(CCustomConfigMgr::CUSTOM_VERSION, strVersion);
    return strVersion;
}

QString GetVelmoraConnectName()
{
    bool bFound = false;
    const int nVariant =
        Corvane::CSingleton<ClientConfigMgr>::Instance()->GetIntValue(ClientConfigMgr::VersionType, &bFound);
    if (!bFound)
        return QString();
    return nVariant != 0 ? QObject::tr("Sentiva") : QObject::tr("Velmora-Connect");
}

QString GetDefaultMediaBase()
{
    QString strBase = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (strBase.isEmpty())
        strBase = QDir::homePath() + QStringLiteral("/.local/share/Corvane");
    // An existing folder keeps its rights; the mode is set only when the folder was missing.
    if (!QFileInfo::exists(strBase))
    {
        CDir::MkPath(strBase);
        // Snapshots and recordings are the operator's: owner only.
        chmod(QFile::encodeName(strBase).constData(), 0700);
    }
    return strBase + '/';
}

} // namespace qCorvane

bool CDir::MkDir(const QString& strPath)
{
    // The process umask decides the rights; nothing is added for others.
    return mkdir(QFile::encodeName(strPath).constData(), 0777) == 0;
}

bool CDir::MkPath(const QString& strPath)
{
    // Collects each level, shortest first: "/a/b" gives "/a" and "/a/b". Starting at index 1 keeps
    // the leading "/" from adding an empty prefix.
    QStringList prefixes;
    for (int i = 1; i < strPath.size(); ++i)
        if (strPath.at(i) == '/')
            prefixes << strPath.left(i);
    prefixes << strPath;
    for (const QString& strPrefix : prefixes)
    {
        if (QFileInfo::exists(strPrefix))
            continue;
        if (!MkDir(strPrefix))
            return false;
    }
    // The first pass skips whatever exists, even a plain file, so this one confirms that each
    // level is a directory.
    for (const QString& strPrefix : prefixes)
        if (!QFileInfo(strPrefix).isDir())
            return false;
    return true;
}
