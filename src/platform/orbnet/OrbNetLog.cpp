/*
 * Appends time-stamped lines to a log file named after the prefix and the local day. Configure
 * sets the level and folder that Write and CurrentFile read under the same mutex. Until it
 * succeeds with a level above 0, Write drops every line.
 */
#include "platform/orbnet/OrbNetLog.h"

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sys/stat.h>

namespace OrbNetInternal {
namespace {

bool MakeDirs(const std::string& path)
{
    if (path.empty())
        return false;
    std::string partial;
    // Runs one step past the end so the last component is made too: "/a/b" creates "/a", then
    // "/a/b".
    for (size_t i = 0; i <= path.size(); ++i) {
        if ((i == path.size() || path[i] == '/') && !partial.empty()) {
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        if (i < path.size())
            partial += path[i];
    }
    struct stat st {};
    // EEXIST also covers a plain file of that name, so the result must be checked as a directory.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool LogFile::Configure(int level, const std::string& dir)
{
    if (level < 0 || level > 3)
        return false;
    if (level > 0 && !MakeDirs(dir))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_level = level;
    m_dir = dir;
    return true;
}

// Reads m_dir without locking; callers already hold m_mutex, which is not recursive.
std::string LogFile::FileForToday() const
{
    std::time_t now = std::time(nullptr);
    std::tm tmNow{};
    localtime_r(&now, &tmNow);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", &tmNow);
    std::string file = m_dir;
    if (!file.empty() && file.back() != '/')
        file += '/';
    return file + m_prefix + "_" + day + ".log";
}

std::string LogFile::CurrentFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dir.empty() ? std::string() : FileForToday();
}

void LogFile::Write(int level, const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With m_level at most 3, this also keeps the kLevels index within 1-3.
    if (level <= 0 || level > m_level || m_dir.empty())
        return;
    std::time_t now = std::time(nullptr);
    std::tm tmNow{};
    localtime_r(&now, &tmNow);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmNow);
    static const char* const kLevels[] = {"", "ERROR", "INFO", "DEBUG"};
    std::ofstream out(FileForToday(), std::ios::app);
    out << stamp << " [" << kLevels[level] << "] " << line << '\n';
}

} // namespace OrbNetInternal
