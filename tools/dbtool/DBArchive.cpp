/*
 * Packs one file into a zip archive and unpacks an archive into a folder, both through libzip.
 * Unpacking first checks each entry and turns its name into a cleaned relative path, then writes
 * the contents into a temporary folder beside the target, and last renames that folder onto the
 * target. The path and folder-flag lists made by the check are indexed by entry number, so they
 * must stay in archive order for the writing step. Failures come back as false with a text in
 * strError, and the unpacking code undoes the folders it made.
 */
#include "DBArchive.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace DBTool {

namespace {

std::string ZipErrorText(int iCode)
{
    // A failed zip_open leaves no archive handle to ask, only this code. The text belongs to err,
    // so it is copied before err is released.
    zip_error_t err;
    zip_error_init_with_code(&err, iCode);
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    return text;
}

std::string BaseName(const std::string& strPath)
{
    // "/a/b.db" gives "b.db" and "b.db" stays as it is, while "a/" gives an empty string.
    std::string::size_type pos = strPath.find_last_of('/');
    return pos == std::string::npos ? strPath : strPath.substr(pos + 1);
}

bool IsRealDir(const std::string& strPath)
{
    struct stat st;
    // lstat looks at the link itself, so a link to a folder does not count as one.
    return lstat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates strPath (and its missing parents) as real folders, never through
// a symbolic link. The folders made are added to pMade, parents first.
bool MakeDirs(const std::string& strPath, std::vector<std::string>* pMade = nullptr)
{
    std::string::size_type pos = 0;
    for (;;)
    {
        // Searching from pos + 1 steps over a leading slash: "/a/b" is handled as "/a", then
        // "/a/b". At the last part pos is npos and substr takes the whole path.
        pos = strPath.find('/', pos + 1);
        const std::string strPart = strPath.substr(0, pos);
        if (!strPart.empty() && !IsRealDir(strPart))
        {
            if (mkdir(strPart.c_str(), 0700) == 0)
            {
                if (pMade)
                    pMade->push_back(strPart);
            }
            else if (errno != EEXIST)
                return false;
            // EEXIST may mean a file, a link or a folder made by another process in the meantime;
            // only a real folder lets the walk go on.
            if (!IsRealDir(strPart))
                return false;
        }
        if (pos == std::string::npos)
            return true;
    }
}

int RemoveEntry(const char* pszPath, const struct stat*, int, struct FTW*)
{
    // remove() deletes files and empty folders alike. A nonzero result stops the walk and becomes
    // the result of nftw.
    return remove(pszPath) == 0 ? 0 : -1;
}

// Deletes a folder tree of our own, depth first, never following a link.
bool RemoveTree(const std::string& strPath)
{
    return nftw(strPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

// Takes back the folders MakeDirs made, innermost first (each only while it
// is empty).
void RemoveMadeDirs(const std::vector<std::string>& vecMade)
{
    for (auto it = vecMade.rbegin(); it != vecMade.rend(); ++it)
        rmdir(it->c_str());
}

bool IsEmptyDir(const std::string& strPath)
{
    DIR* pDir = opendir(strPath.c_str());
    // A folder that cannot be read counts as not empty, so the caller refuses it.
    if (!pDir)
        return false;
    bool bEmpty = true;
    while (dirent* p = readdir(pDir))
    {
        if (strcmp(p->d_name, ".") != 0 && strcmp(p->d_name, "..") != 0)
        {
            bEmpty = false;
            break;
        }
    }
    closedir(pDir);
    return bEmpty;
}

// The file the path names once links and "." or ".." parts are resolved;
// for a path that does not exist, its resolved folder and its name.
std::string CanonicalPath(const std::string& strPath)
{
    char szReal[PATH_MAX];
    if (realpath(strPath.c_str(), szReal))
        return szReal;
    const std::string::size_type pos = strPath.find_last_of('/');
    // The folder is "." for "new.zip", "/" for "/new.zip" and "out" for "out/new.zip".
    const std::string strDir = pos == std::string::npos ? "." : pos == 0 ? "/" : strPath.substr(0, pos);
    if (!realpath(strDir.c_str(), szReal))
        return strPath;
    // szReal[1] is zero only when the folder is the root, where another slash would give
    // "//new.zip".
    return std::string(szReal) + (szReal[1] ? "/" : "") + BaseName(strPath);
}

// True when both paths name one file: the same canonical path, or the same
// file reached through another name (a hard link).
bool IsSameFile(const std::string& strA, const std::string& strB)
{
    // This comparison also works for an archive that does not exist yet; the device and inode
    // comparison below needs both files.
    if (CanonicalPath(strA) == CanonicalPath(strB))
        return true;
    struct stat a, b;
    return stat(strA.c_str(), &a) == 0 && stat(strB.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Splits an entry name into its parts; false when it is not a plain relative
// name.
bool SafeParts(const char* pszName, std::vector<std::string>& vecParts, bool& bDir)
{
    vecParts.clear();
    if (!pszName || !*pszName || pszName[0] == '/' || strchr(pszName, '\\'))
        return false;
    std::string strName = pszName;
    bDir = strName.back() == '/';
    std::string::size_type start = 0;
    while (start <= strName.size())
    {
        std::string::size_type end = strName.find('/', start);
        if (end == std::string::npos)
            end = strName.size();
        const std::string strPart = strName.substr(start, end - start);
        // Refused wherever it stands, even in "a/../b", which would stay inside the folder.
        if (strPart == "..")
            return false;
        // Empty and "." parts are dropped: "a//./b/" becomes "a" and "b", with bDir set by the
        // final slash.
        if (!strPart.empty() && strPart != ".")
            vecParts.push_back(strPart);
        start = end + 1;
    }
    // A name such as "./" leaves no parts and is refused.
    return !vecParts.empty();
}

bool WriteAll(int fd, const char* p, zip_int64_t n)
{
    // write() may take only part of the data, so the loop goes on with the rest. A zero result
    // counts as failure, which keeps the loop from running forever.
    while (n > 0)
    {
        ssize_t w = write(fd, p, static_cast<size_t>(n));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= w;
    }
    return true;
}

bool UnpackEntries(zip_t* za, const std::vector<std::string>& vecPaths, const std::vector<bool>& vecDirs,
                   const std::string& strRoot, std::string& strError)
{
    for (size_t i = 0; i < vecPaths.size(); ++i)
    {
        // The stored paths begin with a slash so that they can be appended to strRoot; messages
        // show them without it.
        const std::string strEntry = vecPaths[i].substr(1);
        const std::string strPath = strRoot + vecPaths[i];
        if (vecDirs[i])
        {
            if (!MakeDirs(strPath))
            {
                strError = "cannot create the folder " + strEntry;
                return false;
            }
            continue;
        }
        // An archive need not list a folder before the files in it, or at all.
        if (!MakeDirs(strPath.substr(0, strPath.find_last_of('/'))))
        {
            strError = "cannot create the folder of " + strEntry;
            return false;
        }
        // Exclusive: a second entry of the same name is an error.
        int fd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            strError = "cannot create " + strEntry + ": " + strerror(errno);
            return false;
        }
        zip_file_t* zf = zip_fopen_index(za, i, 0);
        // An empty strWhy means no failure so far; the first reason found ends the loop and is the
        // one reported.
        std::string strWhy = zf ? "" : zip_strerror(za);
        char buffer[65536];
        while (zf && strWhy.empty())
        {
            zip_int64_t got = zip_fread(zf, buffer, sizeof buffer);
            if (got < 0)
                strWhy = zip_file_strerror(zf);
            else if (got == 0)
                break;
            else if (!WriteAll(fd, buffer, got))
                strWhy = strerror(errno);
        }
        if (zf)
            zip_fclose(zf);
        // close() can report a write error that came late, but it must not hide an earlier reason.
        if (close(fd) != 0 && strWhy.empty())
            strWhy = strerror(errno);
        if (!strWhy.empty())
        {
            strError = "cannot unpack " + strEntry + ": " + strWhy;
            return false;
        }
    }
    return true;
}

} // namespace

bool CompressFile(const std::string& strFile, const std::string& strArchive, std::string& strError)
{
    struct stat st;
    if (stat(strFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        strError = "not a readable file: " + strFile;
        return false;
    }
    // The archive is written in the file's place only at the end: the file
    // would be gone.
    if (IsSameFile(strFile, strArchive))
    {
        strError = "the archive would replace the file it packs: " + strArchive;
        return false;
    }
    int iErr = 0;
    zip_t* za = zip_open(strArchive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &iErr);
    if (!za)
    {
        strError = "cannot create " + strArchive + ": " + ZipErrorText(iErr);
        return false;
    }
    // Offset 0 and length 0 take the whole file. Its data is read only in zip_close, so read
    // errors can appear there.
    zip_source_t* src = zip_source_file(za, strFile.c_str(), 0, 0);
    if (!src || zip_file_add(za, BaseName(strFile).c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0)
    {
        strError = std::string("cannot add the file: ") + zip_strerror(za);
        // A successful zip_file_add takes over the source; after a failure it is still ours to
        // free.
        if (src)
            zip_source_free(src);
        zip_discard(za);
        return false;
    }
    if (zip_close(za) != 0)
    {
        strError = std::string("cannot write ") + strArchive + ": " + zip_strerror(za);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(za);
        return false;
    }
    // The archive carries the encoded credentials of the database.
    if (chmod(strArchive.c_str(), S_IRUSR | S_IWUSR) != 0)
    {
        strError = std::string("cannot restrict ") + strArchive + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool DecompressArchive(const std::string& strArchive, const std::string& strFolder, std::string& strError)
{
    int iErr = 0;
    zip_t* za = zip_open(strArchive.c_str(), ZIP_RDONLY, &iErr);
    if (!za)
    {
        strError = "cannot open " + strArchive + ": " + ZipErrorText(iErr);
        return false;
    }
    struct Closer
    {
        zip_t* za;
        // Frees the handle on every return below; discarding writes nothing back to the archive.
        ~Closer() { zip_discard(za); }
    } closer{za};

    const zip_int64_t n = zip_get_num_entries(za, 0);
    std::vector<std::string> vecPaths(static_cast<size_t>(n > 0 ? n : 0));
    std::vector<bool> vecDirs(vecPaths.size());
    // Every entry is checked before anything is written.
    for (zip_int64_t i = 0; i < n; ++i)
    {
        const char* pszName = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        std::vector<std::string> vecParts;
        bool bDir = false;
        if (!SafeParts(pszName, vecParts, bDir))
        {
            strError = std::string("unsafe entry name in the archive: ") + (pszName ? pszName : "");
            return false;
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys, &attr) == 0 &&
            opsys == ZIP_OPSYS_UNIX)
        {
            // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF,
            // whose type bits 0xA000 mark a symbolic link, refused below. A type of 0 means none
            // was recorded and is accepted.
            const mode_t mode = static_cast<mode_t>(attr >> 16) & S_IFMT;
            if (mode != 0 && mode != S_IFREG && mode != S_IFDIR)
            {
                strError = std::string("entry is not a plain file: ") + pszName;
                return false;
            }
            if (mode == S_IFDIR)
                bDir = true;
        }
        std::string strPath;
        // Rebuilt from the cleaned parts, so "a/b" and "a//b" give the same path and the second
        // file fails on the exclusive open.
        for (const std::string& part : vecParts)
            strPath += "/" + part;
        vecPaths[static_cast<size_t>(i)] = strPath;
        vecDirs[static_cast<size_t>(i)] = bDir;
    }

    std::string strRoot = strFolder;
    // "out//" becomes "out", but a lone "/" is kept; its base name is empty and it is refused
    // below.
    while (strRoot.size() > 1 && strRoot.back() == '/')
        strRoot.pop_back();
    const std::string strName = BaseName(strRoot);
    if (strName.empty() || strName == "." || strName == "..")
    {
        strError = "not a folder name: " + strFolder;
        return false;
    }
    // Only a missing or an empty folder becomes the archive's folder: it is
    // filled beside it and put in its place when complete, so that a failure
    // leaves it as it was.
    struct stat st;
    const bool bExists = lstat(strRoot.c_str(), &st) == 0;
    if (bExists && !S_ISDIR(st.st_mode))
    {
        strError = "not a folder: " + strFolder;
        return false;
    }
    if (bExists && !IsEmptyDir(strRoot))
    {
        strError = "the folder is not empty: " + strFolder;
        return false;
    }
    std::vector<std::string> vecMade;
    const std::string::size_type posParent = strRoot.find_last_of('/');
    // "out" and "/out" need no parents made: theirs are the current folder and the root.
    if (posParent != std::string::npos && posParent > 0 && !MakeDirs(strRoot.substr(0, posParent), &vecMade))
    {
        RemoveMadeDirs(vecMade);
        strError = "cannot create the folder of " + strFolder;
        return false;
    }
    // The folder must lie beside the target because rename() works only within one file system.
    // mkdtemp replaces the X characters in this string, so strTemp then holds the real name.
    std::string strTemp = strRoot + ".unpack-XXXXXX";
    if (!mkdtemp(&strTemp[0]))
    {
        // The message is built before the cleanup, whose rmdir calls could change errno.
        strError = "cannot create a folder beside " + strFolder + ": " + strerror(errno);
        RemoveMadeDirs(vecMade);
        return false;
    }
    bool bOk = UnpackEntries(za, vecPaths, vecDirs, strTemp, strError);
    // mkdtemp creates the folder with mode 0700; it takes over the permissions of the empty folder
    // it is about to replace.
    if (bOk && bExists)
        chmod(strTemp.c_str(), st.st_mode & 07777);
    // Replaces an empty folder only; a folder filled meanwhile makes it fail.
    if (bOk && rename(strTemp.c_str(), strRoot.c_str()) != 0)
    {
        strError = "cannot put the unpacked files in place at " + strFolder + ": " + strerror(errno);
        bOk = false;
    }
    if (!bOk)
    {
        // The temporary folder goes first: it lies inside the parents made above, which can be
        // removed only when empty.
        if (!RemoveTree(strTemp))
            fprintf(stderr, "VovUzoApp: cannot remove %s: %s\n", strTemp.c_str(), strerror(errno));
        RemoveMadeDirs(vecMade);
    }
    return bOk;
}

} // namespace DBTool
