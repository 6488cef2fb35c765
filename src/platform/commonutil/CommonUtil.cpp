/*
 * Imitates network mounts with symbolic links: AddShare registers a folder under a share name, and
 * mounting replaces an empty local folder with a link to it. The share table, the mount table and
 * the count of forced failures live in one State guarded by one mutex. A share must be registered
 * before it can be mounted.
 */
#include "platform/commonutil/CommonUtil.h"
#include "platform/commonutil/CommonUtilSim.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

namespace {

struct Share {
    std::string folder, account, password;
};

struct State {
    std::mutex mutex;
    // Keyed by host, a slash and the remote path, the form in which MapNetworkDriveToLocal looks a
    // share up.
    std::map<std::string, Share> shares;
    std::map<std::string, std::string> mounts;   // local folder -> share folder
    int failMounts = 0;
};

// Never deleted, so it stays usable while other static objects are destroyed at exit.
State& St()
{
    static State* s = new State;
    return *s;
}

// Drops trailing slashes so that "/a/b/" and "/a/b" name the same mount; "/" itself stays, and
// null becomes the empty text.
std::string Key(const char* folder)
{
    std::string k = folder ? folder : "";
    while (k.size() > 1 && k.back() == '/')
        k.pop_back();
    return k;
}

} // namespace

int GetLocalDriveSpace(const char* path, uint64_t* totalBytes, uint64_t* freeBytes)
{
    if (!path)
        return -1;
    const std::string key = Key(path);
    std::string target = key;
    if (key != "/") {
        std::lock_guard<std::mutex> lock(St().mutex);
        auto it = St().mounts.find(key);
        if (it == St().mounts.end())
            return -1;
        // Copied out, because the lock ends before the file system is queried.
        target = it->second;
    }
    struct statvfs v;
    if (statvfs(target.c_str(), &v) != 0)
        return -1;
    if (totalBytes)
        *totalBytes = static_cast<uint64_t>(v.f_blocks) * v.f_frsize;
    // f_bavail counts the blocks open to unprivileged users, so blocks reserved for root are not
    // included.
    if (freeBytes)
        *freeBytes = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
    return 0;
}

int MapNetworkDriveToLocal(int kind, const char* host, const char* remotePath, const char* localFolder,
                           const char* account, const char* password)
{
    if (kind != 10 || !host || !remotePath || !localFolder)
        return -1;
    const std::string key = Key(localFolder);
    std::lock_guard<std::mutex> lock(St().mutex);
    if (St().failMounts > 0) {
        // Calls refused for bad arguments above do not use up a forced failure.
        --St().failMounts;
        return -1;
    }
    auto it = St().shares.find(std::string(host) + "/" + remotePath);
    // A null account or password compares as empty text, and a folder that is already mounted is
    // refused.
    if (it == St().shares.end() || it->second.account != (account ? account : "") ||
        it->second.password != (password ? password : "") || St().mounts.count(key))
        return -1;
    // The mount point must be an empty folder; the share appears in its place.
    if (rmdir(key.c_str()) != 0 || symlink(it->second.folder.c_str(), key.c_str()) != 0) {
        // rmdir may have succeeded before symlink failed, so the folder is put back.
        mkdir(key.c_str(), 0755);
        return -1;
    }
    St().mounts[key] = it->second.folder;
    return 0;
}

int MapCancelLocalTarget(const char* localFolder, int /*force*/)
{
    const std::string key = Key(localFolder);
    std::lock_guard<std::mutex> lock(St().mutex);
    if (!St().mounts.erase(key))
        return -1;
    // Removes only the link; the share's folder and its contents stay.
    unlink(key.c_str());
    mkdir(key.c_str(), 0755);
    return 0;
}

namespace CommonUtilSim {

void AddShare(const std::string& share, const std::string& folder, const std::string& account,
              const std::string& password)
{
    std::lock_guard<std::mutex> lock(St().mutex);
    St().shares[share] = Share{folder, account, password};
}

// Existing mounts are left in place and still count in MountCount.
void ClearShares()
{
    std::lock_guard<std::mutex> lock(St().mutex);
    St().shares.clear();
    St().failMounts = 0;
}

int MountCount()
{
    std::lock_guard<std::mutex> lock(St().mutex);
    return static_cast<int>(St().mounts.size());
}

void FailMounts(int times)
{
    std::lock_guard<std::mutex> lock(St().mutex);
    St().failMounts = times;
}

} // namespace CommonUtilSim
