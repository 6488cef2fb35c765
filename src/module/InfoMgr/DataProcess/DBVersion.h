// Version of a client database: the integer DatabaseVersion of the default
// row (ConfigType 0) of TCfg_SystemParam, as four parts.
#pragma once

#include <cstdint>
#include <string>

namespace Corvane {

class CSQLite3Conn;

// 0.0.0.0 stands for an absent or invalid version.
class CVovUzoVersion
{
public:
    CVovUzoVersion() : m_usMajor(0), m_usMinor(0), m_usRevision(0), m_usBuild(0) {}
    // Stored integer: with a second part other than 0
    //   first * 100000000 + second * 1000000 + third * 1000 + fourth,
    // with second part 0
    //   first * 100000000 + third * 10000 + fourth.
    // A negative integer gives 0.0.0.0.
    explicit CVovUzoVersion(int32_t iVersion);
    // Dotted text first.second.third.fourth; anything the integer layouts
    // cannot hold (or a first part above 20) gives 0.0.0.0.
    explicit CVovUzoVersion(const std::string& strVersion);

    bool IsZero() const { return !m_usMajor && !m_usMinor && !m_usRevision && !m_usBuild; }
    std::string ToString() const;

    // Part by part, first to fourth.
    int Compare(const CVovUzoVersion& other) const;
    bool operator==(const CVovUzoVersion& o) const { return Compare(o) == 0; }
    bool operator!=(const CVovUzoVersion& o) const { return Compare(o) != 0; }
    bool operator<(const CVovUzoVersion& o) const { return Compare(o) < 0; }
    bool operator>(const CVovUzoVersion& o) const { return Compare(o) > 0; }
    bool operator<=(const CVovUzoVersion& o) const { return Compare(o) <= 0; }
    bool operator>=(const CVovUzoVersion& o) const { return Compare(o) >= 0; }

    uint16_t m_usMajor;
    uint16_t m_usMinor;
    uint16_t m_usRevision;
    uint16_t m_usBuild;
};

class CVovUzoParser
{
public:
    // Opens the file read-only (a missing file is never created) on a
    // connection of its own. Every failure gives 0.0.0.0 and leaves its text
    // in m_strLastErrorMsg.
    static CVovUzoVersion GetVersion(const std::string& strPath);
    // Reads the version over an open connection; an SQLite failure (such as
    // a missing table) is thrown as CSQlite3Error. No row, or a closed
    // connection: 0.0.0.0 with "no datas in TCfg_SystemParam table.".
    static CVovUzoVersion GetVersion(CSQLite3Conn& conn);

    // The text of the calling thread's last failure: the start-up check and
    // the database tool's worker read versions at the same time.
    static thread_local std::string m_strLastErrorMsg;
};

} // namespace Corvane
