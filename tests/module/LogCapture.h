// Captures the client log of a test: the file target writes into a fresh
// temporary folder; Text() flushes and returns everything written.
#pragma once

#include <dirent.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "module/Log/LogService.h"
#include "module/Public/Utility.h"
#include "support/TempDir.h"

class CLogCapture
{
public:
    CLogCapture()
    {
        StartLogService();
        EnableTarget(LOG_SERVICE_FILE, m_strDir.c_str(), 0, 0);
    }
    ~CLogCapture()
    {
        DisableTarget(LOG_SERVICE_FILE);
    }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // Writes what is queued, closes the file and returns all log text. The
    // capture ends here.
    std::string Text()
    {
        DisableTarget(LOG_SERVICE_FILE);
        std::string strText;
        if (DIR* pDir = opendir(m_strDir.c_str()))
        {
            while (dirent* p = readdir(pDir))
            {
                if (p->d_name[0] == '.')
                    continue;
                strText += TestSupport::ReadFile(m_strDir + p->d_name);
            }
            closedir(pDir);
        }
        return strText;
    }

    static int Count(const std::string& strText, const std::string& strNeedle)
    {
        int n = 0;
        for (size_t pos = strText.find(strNeedle); pos != std::string::npos; pos = strText.find(strNeedle, pos + 1))
            ++n;
        return n;
    }

private:
    TestSupport::TempDir m_dir{"corvane_log_"};
    const std::string m_strDir = m_dir.dir();
};
