// ".zip" archives of the configuration export and import.
#pragma once

#include <string>

namespace DBTool {

// Writes an archive at strArchive holding the file under its base name.
// An archive path that names the file itself (also through a link, a hard
// link or "." and ".." parts) is refused before anything is written.
// False with a message on failure.
bool CompressFile(const std::string& strFile, const std::string& strArchive, std::string& strError);

// Unpacks every entry of the archive into strFolder, which must be missing
// (it is created, with its missing parents) or an empty real folder. An
// archive with an entry that could land outside the folder (an absolute name,
// a ".." part, a backslash) or that is not a plain file or folder (a symbolic
// link, a device) is refused before anything is written. The entries are
// unpacked into a new folder beside strFolder that takes its place only when
// all are complete; on any failure (two entries of one name, damaged data)
// strFolder and its parents are left as they were.
bool DecompressArchive(const std::string& strArchive, const std::string& strFolder, std::string& strError);

} // namespace DBTool
