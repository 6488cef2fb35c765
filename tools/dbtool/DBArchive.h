// ".zip" archives of the configuration export and import.
#pragma once

#include <string>

namespace DBTool {

// Writes an archive at strArchive holding the file under its base name.
// False with a message on failure.
bool CompressFile(const std::string& strFile, const std::string& strArchive, std::string& strError);

// Unpacks every entry of the archive below strFolder (created when
// missing). An archive with an entry that could land outside the folder (an
// absolute name, a ".." part, a backslash) or that is not a plain file or
// folder (a symbolic link, a device) is refused before anything is written.
// Existing files are never overwritten.
bool DecompressArchive(const std::string& strArchive, const std::string& strFolder, std::string& strError);

} // namespace DBTool
