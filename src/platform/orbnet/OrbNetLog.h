// A library's own log file: one file per day in a folder, written only up
// to the configured level (0 off, 1 errors, 2 information, 3 debug).
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETLOG_H
#define CORVANE_PLATFORM_ORBNET_ORBNETLOG_H

#include <mutex>
#include <string>

namespace OrbNetInternal {

class LogFile {
public:
    explicit LogFile(std::string prefix) : m_prefix(std::move(prefix)) {}
    // False when the level is out of range or the folder cannot be made.
    bool Configure(int level, const std::string& dir);
    void Write(int level, const std::string& line);
    std::string CurrentFile() const;

private:
    std::string FileForToday() const;

    mutable std::mutex m_mutex;
    std::string m_prefix;
    int m_level = 0;
    std::string m_dir;
};

} // namespace OrbNetInternal

#endif
