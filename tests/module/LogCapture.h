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

class CLogCapture
{
public:
    CLogCapture()
    {
        char szTemplate[] = "/tmp/corvane_log_XXXXXX";
        m_strDir = mkdtemp(szTemplate);
        m_strDir += "/";
        StartLogService();
        EnableTarget(LOG_SERVICE_FILE, m_strDir.c_str(), 0, 0);
    }
    ~CLogCapture()
    {
        DisableTarget(LOG_SERVICE_FILE);
        Corvane::DeleteDir(m_strDir.c_str());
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
                std::ifstream in(m_strDir + p->d_name, std::ios::binary);
                std::ostringstream ss;
                ss << in.rdbuf();
                strText += ss.str();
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
    std::string m_strDir;
};
