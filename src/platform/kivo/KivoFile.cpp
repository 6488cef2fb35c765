// Files, folders and the executable path.
#include "platform/kivo/Kivo.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace
{
unsigned int TypeOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return KIVO_FILE_TYPE_REGULAR;
    if (S_ISDIR(mode))
        return KIVO_FILE_TYPE_DIR;
    if (S_ISLNK(mode))
        return KIVO_FILE_TYPE_LINK;
    return KIVO_FILE_TYPE_OTHER;
}

void FillInfo(const struct stat& st, KIVO_FILE_INFO* info)
{
    info->size = static_cast<uint64_t>(st.st_size);
    info->modifyTime = static_cast<int64_t>(st.st_mtime);
    // Keeps the permission, set-id and sticky bits and drops the file type, which is reported
    // separately in type.
    info->mode = static_cast<unsigned int>(st.st_mode & 07777);
    info->type = TypeOfMode(st.st_mode);
}

// PRIVATE is tested first, so it wins when combined with READONLY; no attribute at all gives 0644.
// The process umask can still remove bits when the file is created.
mode_t CreateMode(unsigned int attribute)
{
    if (attribute & KIVO_ATTR_PRIVATE)
        return 0600;
    if (attribute & KIVO_ATTR_READONLY)
        return 0444;
    return 0644;
}

// Loops because write may accept only part of the data: with 10 bytes and a first result of 4, the
// next call writes 6 bytes from p + 4. On failure done still receives the number of bytes that got
// out.
int WriteAll(int fd, const void* buffer, size_t size, size_t* done)
{
    const char* p = static_cast<const char*>(buffer);
    size_t total = 0;
    while (total < size)
    {
        ssize_t n = ::write(fd, p + total, size - total);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            if (done)
                *done = total;
            return -1;
        }
        total += static_cast<size_t>(n);
    }
    if (done)
        *done = total;
    return 0;
}
} // namespace

KIVO_FILE Kivo_OpenFile(const char* path, unsigned int flags, unsigned int attribute)
{
    if (path == nullptr || *path == '\0')
        return KIVO_INVALID_FILE;
    int oflags = O_CLOEXEC;
    bool rd = (flags & KIVO_FILE_READ) != 0;
    // APPEND implies write access, so it works without the WRITE flag.
    bool wr = (flags & (KIVO_FILE_WRITE | KIVO_FILE_APPEND)) != 0;
    if (rd && wr)
        oflags |= O_RDWR;
    else if (wr)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & KIVO_FILE_CREATE)
        oflags |= O_CREAT;
    // O_EXCL is defined only together with O_CREAT, so EXCL without CREATE is ignored.
    if ((flags & KIVO_FILE_EXCL) && (flags & KIVO_FILE_CREATE))
        oflags |= O_EXCL;
    // Truncating through a read-only open is unspecified in POSIX, so the flag counts only with
    // write access.
    if ((flags & KIVO_FILE_TRUNCATE) && wr)
        oflags |= O_TRUNC;
    if (flags & KIVO_FILE_APPEND)
        oflags |= O_APPEND;
    int fd;
    do
    {
        fd = ::open(path, oflags, CreateMode(attribute));
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? KIVO_INVALID_FILE : fd;
}

int Kivo_CloseFile(KIVO_FILE file)
{
    if (file < 0)
        return -1;
    // Not retried after EINTR: Linux has released the descriptor by then, and a second close could
    // hit a file another thread has just opened under the same number.
    return ::close(file) == 0 ? 0 : -1;
}

int Kivo_WriteFile(KIVO_FILE file, const void* buffer, unsigned int size, unsigned int* written)
{
    // Cleared before the checks so the caller finds a defined count even when the call is
    // rejected.
    if (written)
        *written = 0;
    if (file < 0 || (buffer == nullptr && size != 0))
        return -1;
    size_t done = 0;
    int rc = WriteAll(file, buffer, size, &done);
    if (written)
        *written = static_cast<unsigned int>(done);
    return rc;
}

int Kivo_ReadFile(KIVO_FILE file, void* buffer, unsigned int size, unsigned int* read)
{
    if (read)
        *read = 0;
    if (file < 0 || (buffer == nullptr && size != 0))
        return -1;
    ssize_t n;
    do
    {
        // One successful read only, which may return fewer bytes than asked for before the end of
        // the file; a caller that needs them all must loop until the count is 0.
        n = ::read(file, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    if (read)
        *read = static_cast<unsigned int>(n);
    return 0;
}

int Kivo_FileSeek(KIVO_FILE file, int64_t offset, int whence, int64_t* newPosition)
{
    if (file < 0)
        return -1;
    // An unknown whence value is treated as a seek from the start.
    int w = whence == KIVO_SEEK_CUR ? SEEK_CUR : whence == KIVO_SEEK_END ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(file, static_cast<off_t>(offset), w);
    if (pos < 0)
        return -1;
    if (newPosition)
        *newPosition = static_cast<int64_t>(pos);
    return 0;
}

int Kivo_FileStat(KIVO_FILE file, KIVO_FILE_INFO* info)
{
    if (file < 0 || info == nullptr)
        return -1;
    struct stat st;
    if (::fstat(file, &st) != 0)
        return -1;
    FillInfo(st, info);
    return 0;
}

int Kivo_PathStat(const char* path, KIVO_FILE_INFO* info)
{
    if (path == nullptr || info == nullptr)
        return -1;
    struct stat st;
    if (::lstat(path, &st) != 0)
        return -1;
    FillInfo(st, info);
    return 0;
}

int Kivo_AccessFile(const char* path, int mode)
{
    if (path == nullptr)
        return -1;
    // F_OK is 0, so EXIST alone tests presence, while WRITE and READ can be combined and must then
    // both hold.
    int m = F_OK;
    if (mode & KIVO_ACCESS_WRITE)
        m |= W_OK;
    if (mode & KIVO_ACCESS_READ)
        m |= R_OK;
    return ::access(path, m) == 0 ? 0 : -1;
}

int Kivo_CopyFile(const char* source, const char* destination, int keepExisting)
{
    if (source == nullptr || destination == nullptr)
        return -1;
    // An early way out that saves the copying; the link step below settles the case where the
    // destination appears later.
    if (keepExisting != 0 && ::access(destination, F_OK) == 0)
        return -1;
    int in = ::open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    struct stat st;
    // Folders, devices and pipes are refused; reading a pipe, for instance, might never end.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(in);
        return -1;
    }
    // Copy into a temporary beside the destination and rename it into place,
    // so a reader never sees a half-written file.
    std::string tmp = std::string(destination) + ".kivotmp.XXXXXX";
    // mkstemp writes the generated name into tmp, which the later link, rename and unlink calls
    // use. Being in the destination's folder, the file can normally be renamed without crossing
    // file systems.
    int out = ::mkstemp(&tmp[0]);
    if (out < 0)
    {
        ::close(in);
        return -1;
    }
    ::fchmod(out, st.st_mode & 0777);
    char buffer[65536];
    bool ok = true;
    for (;;)
    {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (WriteAll(out, buffer, static_cast<size_t>(n), nullptr) != 0)
        {
            ok = false;
            break;
        }
    }
    ::close(in);
    // Some file systems report a delayed write error only at close, so this result must be known
    // before the copy is put in place.
    if (::close(out) != 0)
        ok = false;
    if (ok)
    {
        if (keepExisting != 0)
        {
            // link() fails when the destination appeared in the meantime;
            // file systems without hard links fall back to a checked rename.
            if (::link(tmp.c_str(), destination) == 0)
            {
                ::unlink(tmp.c_str());
                return 0;
            }
            // Either the destination exists by now, which keepExisting forbids replacing, or link
            // is not usable here and control goes on to the rename.
            if (errno == EEXIST || ::access(destination, F_OK) == 0)
            {
                ::unlink(tmp.c_str());
                return -1;
            }
        }
        ok = ::rename(tmp.c_str(), destination) == 0;
    }
    // Covers read, write, close and rename failures alike, so no temporary is left beside the
    // destination.
    if (!ok)
        ::unlink(tmp.c_str());
    return ok ? 0 : -1;
}

int Kivo_DeleteFile(const char* path)
{
    if (path == nullptr)
        return -1;
    return ::unlink(path) == 0 ? 0 : -1;
}

int Kivo_RenameFile(const char* source, const char* destination)
{
    if (source == nullptr || destination == nullptr)
        return -1;
    // Fails when the two paths lie on different file systems; nothing is copied instead.
    return ::rename(source, destination) == 0 ? 0 : -1;
}

int Kivo_MakeDir(const char* path)
{
    if (path == nullptr || *path == '\0')
        return -1;
    return ::mkdir(path, 0755) == 0 ? 0 : -1;
}

int Kivo_RemoveDir(const char* path)
{
    if (path == nullptr)
        return -1;
    return ::rmdir(path) == 0 ? 0 : -1;
}

namespace
{
// Opens the descriptor first because opendir takes no flags. O_DIRECTORY rejects anything but a
// folder, and O_NOFOLLOW in extra checks only the last part of the path.
KIVO_DIR OpenDirFlags(const char* path, int extra)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra);
    if (fd < 0)
        return nullptr;
    DIR* dir = ::fdopendir(fd);
    // Until fdopendir succeeds the descriptor is still ours to close; afterwards it belongs to the
    // DIR and goes with closedir.
    if (dir == nullptr)
    {
        ::close(fd);
        return nullptr;
    }
    return dir;
}
} // namespace

KIVO_DIR Kivo_OpenDir(const char* path)
{
    return OpenDirFlags(path, 0);
}

KIVO_DIR Kivo_OpenDirNoFollow(const char* path)
{
    return OpenDirFlags(path, O_NOFOLLOW);
}

int Kivo_FindFileInDir(KIVO_DIR handle, KIVO_FIND_INFO* info)
{
    if (handle == nullptr || info == nullptr)
        return -1;
    DIR* dir = static_cast<DIR*>(handle);
    errno = 0;
    struct dirent* entry = ::readdir(dir);
    // The end of the listing and a read error both come back as -1.
    if (entry == nullptr)
        return -1;
    snprintf(info->name, sizeof info->name, "%s", entry->d_name);
    switch (entry->d_type)
    {
    case DT_REG: info->type = KIVO_FILE_TYPE_REGULAR; break;
    case DT_DIR: info->type = KIVO_FILE_TYPE_DIR; break;
    case DT_LNK: info->type = KIVO_FILE_TYPE_LINK; break;
    // Some file systems do not fill in d_type, so the entry is looked up relative to the open
    // folder, without following a link. If it has vanished meanwhile, the type stays UNKNOWN but
    // the name is still returned.
    case DT_UNKNOWN:
    {
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            info->type = TypeOfMode(st.st_mode);
        else
            info->type = KIVO_FILE_TYPE_UNKNOWN;
        break;
    }
    default: info->type = KIVO_FILE_TYPE_OTHER; break;
    }
    return 0;
}

int Kivo_CloseDir(KIVO_DIR handle)
{
    if (handle == nullptr)
        return -1;
    return ::closedir(static_cast<DIR*>(handle)) == 0 ? 0 : -1;
}

int Kivo_GetCurExePath(char* buffer, unsigned int size)
{
    if (buffer == nullptr || size == 0)
        return -1;
    ssize_t n = ::readlink("/proc/self/exe", buffer, size);
    // readlink adds no terminator and cuts silently, so a result that fills the buffer counts as
    // too long: with size 16, at most 15 characters are accepted, leaving room for the NUL.
    if (n <= 0 || static_cast<size_t>(n) >= size)
    {
        buffer[0] = '\0';
        return -1;
    }
    buffer[n] = '\0';
    return 0;
}
