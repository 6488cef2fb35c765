/*
 * Measures the free space of the file system that would take a new file, compares it with a
 * minimum, and finds the configured media folders. A check given an empty path first takes the
 * configured folder. The path is then walked up to a folder that exists, converted to bytes and
 * handed to statvfs or to a substitute query. That substitute is the only state kept here, and a
 * mutex guards it. A failed query has its own result code, so it is not mistaken for a full disk.
 */
#include "ui/BusinessRelated/DiskSpace.h"

#include <QDir>
#include <QFileInfo>

#include <sys/statvfs.h>

#include <mutex>

#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Public/Singleton.h"
#include "ui/Public/Common/TextCodec.h"

using namespace Corvane;

namespace qCorvane {

namespace {

std::mutex g_queryMutex;
std::function<int(const std::string&, uint64_t&, uint64_t&)> g_fnQuery;

// The folder itself, or the nearest ancestor that exists.
std::string ExistingFolder(const QString& strPath)
{
    if (strPath.isEmpty())
        return std::string();
    QString strFolder = QDir::cleanPath(QFileInfo(strPath).absoluteFilePath());
    // statvfs fails on a missing path, so missing folders are dropped from the end: with only
    // /data present, /data/rec/day1 becomes /data/rec, then /data. The root is its own parent,
    // which ends the walk.
    while (!QFileInfo::exists(strFolder))
    {
        const QString strParent = QFileInfo(strFolder).path();
        if (strParent == strFolder)
            break;
        strFolder = strParent;
    }
    return ConvertFromUnicodeQString(strFolder, false);
}

int Query(const QString& strPath, uint64_t& ullTotal, uint64_t& ullFree)
{
    const std::string strFolder = ExistingFolder(strPath);
    if (strFolder.empty())
        return -1;
    // Copied under the lock and called after its release, so a slow query does not block the
    // setter, and a replacement does not destroy a function that is still running.
    std::function<int(const std::string&, uint64_t&, uint64_t&)> fnQuery;
    {
        std::lock_guard<std::mutex> lock(g_queryMutex);
        fnQuery = g_fnQuery;
    }
    return fnQuery ? fnQuery(strFolder, ullTotal, ullFree) : GetLocalDriveSpace(strFolder, ullTotal, ullFree);
}

QString ConfiguredFolder(bool bRecord)
{
    const CSystemCfgMgr* pMgr = CSingleton<CSystemCfgMgr>::Instance();
    const CSystemCfg* pCfg = pMgr ? pMgr->GetSystemCfg() : nullptr;
    // Without a configuration the path stays empty, and the checks then return DiskSpaceUnknown.
    if (!pCfg)
        return QString();
    return ConvertToUnicode((bRecord ? pCfg->GetVideoFile() : pCfg->GetCaptureFile()).c_str(), false);
}

} // namespace

int GetLocalDriveSpace(const std::string& strPath, uint64_t& ullTotal, uint64_t& ullFree)
{
    struct statvfs st = {};
    if (strPath.empty() || statvfs(strPath.c_str(), &st) != 0)
        return -1;
    // Block counts are in units of f_frsize. Widening before the product matters where the fields
    // are 32 bits: 2000000 blocks of 4096 bytes are 8192000000 bytes.
    ullTotal = static_cast<uint64_t>(st.f_blocks) * st.f_frsize;
    // What an unprivileged writer can use.
    ullFree = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    return 0;
}

void SetDriveSpaceQueryForTest(std::function<int(const std::string&, uint64_t&, uint64_t&)> fnQuery)
{
    std::lock_guard<std::mutex> lock(g_queryMutex);
    g_fnQuery = std::move(fnQuery);
}

} // namespace qCorvane

QString GetRecordPath()
{
    return qCorvane::ConfiguredFolder(true);
}

QString GetSnapshotPicPath()
{
    return qCorvane::ConfiguredFolder(false);
}

int CheckHDSpace(const QString& strPath, uint64_t ullMinFree)
{
    uint64_t ullTotal = 0, ullFree = 0;
    if (qCorvane::Query(strPath, ullTotal, ullFree) != 0)
        return qCorvane::DiskSpaceUnknown;
    return ullFree < ullMinFree ? qCorvane::DiskSpaceNotEnough : qCorvane::DiskSpaceEnough;
}

int CheckSnapshotSpace(const QString& strPath)
{
    return CheckHDSpace(strPath.isEmpty() ? GetSnapshotPicPath() : strPath, qCorvane::kSnapshotMinFree);
}

int CheckVedioSpace(const QString& strPath)
{
    return CheckHDSpace(strPath.isEmpty() ? GetRecordPath() : strPath, qCorvane::kRecordMinFree);
}

bool GetHDSpace(const QString& strPath, uint64_t& ullTotal, uint64_t& ullFree)
{
    // Locals take the query's output, since a substitute may write to it before it fails.
    uint64_t ullT = 0, ullF = 0;
    if (qCorvane::Query(strPath, ullT, ullF) != 0)
        return false;
    ullTotal = ullT;
    ullFree = ullF;
    return true;
}
