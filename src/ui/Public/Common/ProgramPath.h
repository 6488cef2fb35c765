// Program and resource folders of the bundle, the product title, version and
// cloud-service name, and directory creation. The path functions are pure
// and callable from any thread.
#pragma once

#include <QString>

namespace qCorvane {

// The program folder followed by "/".
QString GetTargetPath();
// An absolute path unchanged; a relative one appended to GetTargetPath().
QString GetTargetPathFile(const QString& strPath);
// GetTargetPath() followed by "../Resources/".
QString GetResources();
// Every non-overlapping "//" replaced by "/" in one pass.
QString ParsePathName(QString strPath);

QString GetWindowTitle();
QString GetSoftwareVersion();
QString GetVelmoraConnectName();

// The base folder of the default media folders: the per-user data folder
// (created owner-only when missing), followed by "/".
QString GetDefaultMediaBase();

// Replaces the program folder (tests run outside the bundle); an empty text
// restores the folder of the running executable.
void SetTargetPathForTest(const QString& strPath);

} // namespace qCorvane

class CDir
{
public:
    // Creates the single directory with the process umask. False when it
    // cannot be created (also when it exists).
    static bool MkDir(const QString& strPath);
    // Creates every missing level from left to right; false at the first
    // level that cannot be created.
    static bool MkPath(const QString& strPath);
};
