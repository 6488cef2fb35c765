// Local log tables at scale: gateway inserts in batches (one transaction per
// batch, as the local log writer does) and searches by time span and type
// over 1,000,000 rows of each of the alarm and operation logs.
//
// Run: build/bench/bench_dblog [rows]   (default 1000000)
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/AlarmLogDataProcess.h"
#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/OperationLogDataProcess.h"
#include "support/TempDb.h"

using namespace Corvane;

namespace {

typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int DayStart(int day)
{
    std::tm tm{};
    tm.tm_year = 2016 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1 + day;
    tm.tm_isdst = -1;
    return static_cast<int>(std::mktime(&tm));
}

// Median of n runs of f, in ms.
template <class F>
double Median(int n, F f)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
    {
        Clock::time_point t0 = Clock::now();
        f();
        v.push_back(Ms(t0, Clock::now()));
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const long long kRows = argc > 1 ? atoll(argv[1]) : 1000000;
    const int kDays = 30;
    Test::TempDb db;

    // 1. 10,000 gateway inserts in batches of 100.
    const int kInserts = 10000, kBatch = 100;
    Clock::time_point t0 = Clock::now();
    for (int b = 0; b < kInserts / kBatch; ++b)
    {
        CTransactionGuard trans;
        for (int i = 0; i < kBatch; ++i)
        {
            tagOperationLog o;
            o.DeviceLSH = 1 + i % 16;
            o.GroupLSH = 1 + i % 4;
            o.StreamLSH = 1 + i % 64;
            o.HappenTime = DayStart(0) + b * kBatch + i;
            o.eLogType = tagOperationLog::StartPreview;
            o.CurrentUserLSH = 1;
            snprintf(o.Content, sizeof o.Content, "Start Preview %d", i);
            COperationLogDataProcess::InsertInto(o);
        }
        trans.Commit();
    }
    double insertMs = Ms(t0, Clock::now());
    printf("operation log: %d inserts in batches of %d: %.1f ms (%.1f us per insert)\n", kInserts, kBatch, insertMs,
           insertMs * 1000.0 / kInserts);

    t0 = Clock::now();
    for (int b = 0; b < kInserts / kBatch; ++b)
    {
        CTransactionGuard trans;
        for (int i = 0; i < kBatch; ++i)
        {
            tagALarmLog a;
            a.DeviceLSH = 1 + i % 16;
            a.ChannelLSH = 100 + i % 64;
            a.HappenTime = DayStart(0) + b * kBatch + i;
            a.eLogType = tagALarmLog::MotionDetectionAlarm;
            a.CurrentUserLSH = 1;
            snprintf(a.Content, sizeof a.Content, "Motion Detection Alarm %d", i);
            CAlarmLogDataProcess::InsertInto(a);
        }
        trans.Commit();
    }
    insertMs = Ms(t0, Clock::now());
    printf("alarm log:     %d inserts in batches of %d: %.1f ms (%.1f us per insert)\n", kInserts, kBatch, insertMs,
           insertMs * 1000.0 / kInserts);

    // 2. Fill both tables to kRows rows spread over kDays days, 12 types.
    t0 = Clock::now();
    {
        CTransactionGuard trans;
        const std::string begin = FormatDateTime(DayStart(0));
        CBaseProcess::Execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO TLog_Alarm(DeviceLSH, ChannelLSH, NVRLSH, DecoderLSH, HappenTime, LogType, Content, Details, "
            "CurrentUserLSH, Comment) "
            "SELECT 1 + i % 16, 100 + i % 64, -1, -1, datetime(?, '+' || (i * ? / ?) || ' seconds'), i % 12, "
            "'Motion Detection Alarm', 'camera ' || (i % 64), 1 + i % 3, '' FROM n",
            {CSQLite3Param::Int64(kRows - kInserts), begin, CSQLite3Param::Int64(kDays * 86400LL),
             CSQLite3Param::Int64(kRows)});
        CBaseProcess::Execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO TLog_Operation(DeviceLSH, GroupLSH, StreamLSH, HappenTime, LogType, Content, CurrentUserLSH, "
            "IsSnapshot, SnapShotFileLSH, IsClip, ClipFileLSH) "
            "SELECT 1 + i % 16, 1 + i % 4, 1 + i % 64, datetime(?, '+' || (i * ? / ?) || ' seconds'), "
            "(i % 12) * 100 + i % 5, 'Operation', 1 + i % 3, 0, -1, 0, -1 FROM n",
            {CSQLite3Param::Int64(kRows - kInserts), begin, CSQLite3Param::Int64(kDays * 86400LL),
             CSQLite3Param::Int64(kRows)});
        trans.Commit();
    }
    CBaseProcess::Execute("ANALYZE;");
    printf("fill: %lld rows in each of TLog_Alarm and TLog_Operation: %.0f ms\n", kRows, Ms(t0, Clock::now()));

    // 3. Searches of the log page: one day, one type, the users, every
    // device and channel, limit 10000.
    std::vector<unsigned int> users = {1, 2, 3}, devices, channels;
    for (unsigned int i = 1; i <= 16; ++i)
        devices.push_back(i);
    for (unsigned int i = 100; i < 164; ++i)
        channels.push_back(i);
    const int dayBegin = DayStart(10), dayEnd = DayStart(11) - 1;

    std::vector<tagALarmLog> alarms;
    double ms = Median(7, [&] {
        CAlarmLogDataProcess::Select(alarms, tagALarmLog::MotionDetectionAlarm, users, devices, channels, dayBegin,
                                     dayEnd, 10000);
    });
    printf("alarm search (type 3, one day, 16 devices, 64 channels): %zu rows, %.2f ms\n", alarms.size(), ms);

    ms = Median(7, [&] {
        CAlarmLogDataProcess::Select(alarms, -1, users, devices, channels, dayBegin, dayEnd, 10000);
    });
    printf("alarm search (all types, one day, limit 10000): %zu rows, %.2f ms\n", alarms.size(), ms);

    std::vector<tagOperationLog> ops;
    ms = Median(7, [&] {
        COperationLogDataProcess::Select(ops, tagOperationLog::NetworkPreview, users, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                         dayBegin, dayEnd, 10000);
    });
    printf("operation search (category 2, one day): %zu rows, %.2f ms\n", ops.size(), ms);

    ms = Median(7, [&] {
        COperationLogDataProcess::Select(ops, tagOperationLog::NetworkPreview, users, 3, 0xFFFFFFFFu, dayBegin,
                                         dayBegin + 3600, 10000);
    });
    printf("operation search (category 2, one group, one hour): %zu rows, %.2f ms\n", ops.size(), ms);

    // 4. Purge by age: the first week.
    t0 = Clock::now();
    {
        CTransactionGuard trans;
        CAlarmLogDataProcess::DeleteBefor(DayStart(7));
        COperationLogDataProcess::DeleteBefor(DayStart(7));
        trans.Commit();
    }
    printf("purge of the first 7 days from both tables: %.0f ms\n", Ms(t0, Clock::now()));
    return 0;
}
