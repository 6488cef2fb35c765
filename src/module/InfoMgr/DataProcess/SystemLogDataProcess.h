#pragma once

#include <vector>

namespace Corvane {

// One row of TLog_System: logins, logouts, locks and unlocks of local users.
struct tagSystemLog
{
    // Fixed type: a stored code this build does not name is still a value.
    enum LogType : int
    {
        AllSystemLog = -1,  // search filter only
        UserLogin = 0,
        UserLogout = 1,
        Lock = 2,
        UnLock = 3
    };

    unsigned int LSH;
    int HappenTime;
    LogType eLogType;
    char Content[257];
    unsigned int CurrentUserLSH;

    tagSystemLog();
};

class CSystemLogDataProcess
{
public:
    static void InsertInto(const tagSystemLog& data);
    // Rows in [begin, end] of the code (-1 any) and one of the users; no limit.
    static void Select(std::vector<tagSystemLog>& vecData, int iType, std::vector<unsigned int> vecUserLSH,
                       int iBeginTime, int iEndTime);
    static void DeleteBefor(int iTime);
    static void DeleteAll();
};

} // namespace Corvane
