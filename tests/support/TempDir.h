// TempDir: a fresh folder for one test, removed with everything in it.
//
//     #include "support/TempDir.h"
//
//     TestSupport::TempDir dir("mytest_");
//     TestSupport::WriteFile(dir / "a.txt", "text");
//     EXPECT_EQ("text", TestSupport::ReadFile(dir / "a.txt"));
//
// The folder is made with mkdtemp under TMPDIR (or /tmp), so tests running in
// parallel never share one. The destructor first gives the owner write and
// search rights on every folder inside (a test may have made one read-only),
// then removes the tree; symbolic links are removed, never followed.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace TestSupport {

class TempDir
{
public:
    explicit TempDir(const std::string& strPrefix = "corvane_test_")
    {
        const char* pszTmp = getenv("TMPDIR");
        std::string strTemplate = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/" + strPrefix + "XXXXXX";
        if (!mkdtemp(&strTemplate[0]))
            throw std::runtime_error("mkdtemp failed for " + strTemplate);
        m_strPath = strTemplate;
    }

    ~TempDir() { Remove(m_strPath); }

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing "/".
    const std::string& path() const { return m_strPath; }
    // The folder with a trailing "/", for callers that append names.
    std::string dir() const { return m_strPath + "/"; }
    // A name inside the folder.
    std::string operator/(const std::string& strName) const { return m_strPath + "/" + strName; }

    // Removes a tree without following symbolic links, restoring the owner's
    // rights on folders first so that read-only ones go too. Errors are ignored.
    static void Remove(const std::string& strPath)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!fs::is_directory(fs::symlink_status(strPath, ec)))
        {
            fs::remove(strPath, ec);
            return;
        }
        fs::permissions(strPath, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(strPath, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        {
            std::error_code ecEntry;
            if (it->is_directory(ecEntry) && !it->is_symlink(ecEntry))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ecEntry);
        }
        fs::remove_all(strPath, ec);
    }

private:
    std::string m_strPath;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes the bytes, replacing the file.
inline void WriteFile(const std::string& strPath, const std::string& strText)
{
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strText;
}

} // namespace TestSupport
