// Free space before snapshots and recordings, and the configured media
// folders. The space is measured on the file system that holds the target
// folder itself (or its nearest existing ancestor), not on "/".
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace qCorvane {

enum DiskSpaceResult
{
    DiskSpaceEnough = 0,
    DiskSpaceNotEnough = 2, // GetUiErrorInfo: "The space of hard drive is not enough."
    DiskSpaceUnknown = 3    // GetUiErrorInfo: "Get hard device information failed."
};

constexpr uint64_t kSnapshotMinFree = 536870912ull;  // 512 MiB
constexpr uint64_t kRecordMinFree = 2147483648ull;   // 2 GiB

// Total and free bytes of the file system holding the path (or its nearest
// existing ancestor); 0 on success.
int GetLocalDriveSpace(const std::string& strPath, uint64_t& ullTotal, uint64_t& ullFree);
// Replaces the query (tests); null restores the real one.
void SetDriveSpaceQueryForTest(std::function<int(const std::string&, uint64_t&, uint64_t&)> fnQuery);

} // namespace qCorvane

QString GetRecordPath();
QString GetSnapshotPicPath();
// A DiskSpaceResult code: fewer free bytes than the minimum is not enough.
int CheckHDSpace(const QString& strPath, uint64_t ullMinFree);
// The given folder, or the configured one when empty.
int CheckSnapshotSpace(const QString& strPath);
int CheckVedioSpace(const QString& strPath);
// True with both values when the file system could be queried; the outputs
// stay as they were otherwise.
bool GetHDSpace(const QString& strPath, uint64_t& ullTotal, uint64_t& ullFree);
