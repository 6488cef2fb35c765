// Small helpers shared by the gateway tests that run on a TempDb.
#pragma once

#include <ctime>
#include <string>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/Public/Error.h"

namespace DataProcessTest {

// The first column of the first row of a query on the shared connection,
// as a number (for "SELECT COUNT(*) ...").
inline int Count(const std::string& strSql)
{
    Corvane::CSQLite3Recordset rs;
    Corvane::CBaseProcess::Execute(strSql, rs);
    return rs.GetInt(0);
}

// Takes every reported error while it lives, so that expected failures do
// not reach the default handler.
class TakingSink : public Corvane::CErrorImpl
{
public:
    TakingSink() { Corvane::CSingleton<Corvane::CErrorImplMgr>::Instance()->AddErrorImpl(this); }
    ~TakingSink() { Corvane::CSingleton<Corvane::CErrorImplMgr>::Instance()->DelErrorImpl(this); }
    bool Receive(const Corvane::CError*) override { return true; }
};

// Seconds since the epoch of a local date and time.
inline int LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<int>(std::mktime(&tm));
}

} // namespace DataProcessTest
