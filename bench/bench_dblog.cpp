// Local log tables at scale: gateway inserts in batches (one transaction per
// batch, as the local log writer does) and searches by time span and type
// over 1,000,000 rows of each of the alarm and operation logs. Beside each
// search: the bare figure (the same statement through the plain SQLite C
// API in the same process, every column read) and the ratio.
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
#include "BareSqlite.h"

using namespace Corvane;

namespace {

typedef std::chrono::steady_clock Clock;

// Takes the earlier point first; swapped arguments give a negative time. Fractions of a
// millisecond are kept.
double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Local midnight of the day that many days after 1 January 2016. mktime carries an overlong day of
// the month forward: day 31 is set as 32 January and becomes 1 February.
int DayStart(int day)
{
    std::tm tm{};
    tm.tm_year = 2016 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1 + day;
    // Leaves it to mktime to find out whether summer time applies. A fixed 0 would shift midnight
    // by an hour on summer days.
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
    // n must be at least 1, or this reads from an empty vector. For an even n it is the upper of
    // the two middle values.
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Must be larger than 20,000, because the timed inserts put that many rows into each table and
    // the fill adds only the rest.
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
            // One second per row: batch 2, row 5 lies 205 s after midnight. The 10,000 rows stay
            // within the first three hours of day 0, well away from day 10, where the searches
            // look.
            o.HappenTime = DayStart(0) + b * kBatch + i;
            o.eLogType = tagOperationLog::StartPreview;
            o.CurrentUserLSH = 1;
            snprintf(o.Content, sizeof o.Content, "Start Preview %d", i);
            COperationLogDataProcess::InsertInto(o);
        }
        trans.Commit();
    }
    // Taken after the last commit, so the figure includes writing the transactions and not just
    // the inserts.
    double insertMs = Ms(t0, Clock::now());
    sqlite3* pDB = CBaseProcess::GetSQLite3Conn()->m_pDB;
    // The bare inserts: one statement compiled once, bound per row.
    auto BareInserts = [&](const char* pszSql, auto bind) {
        const Clock::time_point start = Clock::now();
        sqlite3_stmt* pStmt = nullptr;
        // Inside the timed part, but done once for 10,000 rows, so compiling hardly shows in the
        // figure per row.
        sqlite3_prepare_v2(pDB, pszSql, -1, &pStmt, nullptr);
        for (int b = 0; b < kInserts / kBatch; ++b)
        {
            sqlite3_exec(pDB, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
            for (int i = 0; i < kBatch; ++i)
            {
                // The caller's function has to bind every question mark in its statement. Bindings
                // survive a reset, so a forgotten one would silently repeat the value of the row
                // before.
                bind(pStmt, b, i);
                sqlite3_step(pStmt);
                // Needed before the next bind; SQLite rejects binding to a statement that was
                // stepped and not reset.
                sqlite3_reset(pStmt);
            }
            sqlite3_exec(pDB, "COMMIT;", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(pStmt);
        return Ms(start, Clock::now());
    };
    double bareInsertMs = BareInserts(
        "INSERT INTO TLog_Operation(DeviceLSH, GroupLSH, StreamLSH, HappenTime, LogType, Content, CurrentUserLSH, "
        "IsSnapshot, SnapShotFileLSH, IsClip, ClipFileLSH) VALUES(?, ?, ?, ?, 200, ?, 1, 0, -1, 0, -1)",
        [&](sqlite3_stmt* pStmt, int b, int i) {
            char content[64];
            snprintf(content, sizeof content, "Start Preview %d", i);
            // The time is formatted per row, as a text of the same form as the client's rows, so
            // the same row times go in on both sides.
            const std::string when = FormatDateTime(DayStart(0) + b * kBatch + i);
            sqlite3_bind_int(pStmt, 1, 1 + i % 16);
            sqlite3_bind_int(pStmt, 2, 1 + i % 4);
            sqlite3_bind_int(pStmt, 3, 1 + i % 64);
            // The copy is essential: when and content are gone once this function returns, and
            // sqlite3_step runs only after that.
            sqlite3_bind_text(pStmt, 4, when.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(pStmt, 5, content, -1, SQLITE_TRANSIENT);
        });
    printf("operation log: %d inserts in batches of %d: client %.1f ms, bare %.1f ms, ratio %.1fx (%.1f us per "
           "insert)\n",
           kInserts, kBatch, insertMs, bareInsertMs, insertMs / bareInsertMs, insertMs * 1000.0 / kInserts);

    t0 = Clock::now();
    for (int b = 0; b < kInserts / kBatch; ++b)
    {
        CTransactionGuard trans;
        for (int i = 0; i < kBatch; ++i)
        {
            tagALarmLog a;
            a.DeviceLSH = 1 + i % 16;
            // Channels 100 to 163, the same range the fill below uses and the searches list.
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
    // The literal 3 takes the place of the type the client passes as MotionDetectionAlarm. The
    // result overwrites the operation log's figure, which has been printed by now.
    bareInsertMs = BareInserts(
        "INSERT INTO TLog_Alarm(DeviceLSH, ChannelLSH, NVRLSH, DecoderLSH, HappenTime, LogType, Content, Details, "
        "CurrentUserLSH, Comment) VALUES(?, ?, -1, -1, ?, 3, ?, '', 1, '')",
        [&](sqlite3_stmt* pStmt, int b, int i) {
            char content[64];
            snprintf(content, sizeof content, "Motion Detection Alarm %d", i);
            const std::string when = FormatDateTime(DayStart(0) + b * kBatch + i);
            sqlite3_bind_int(pStmt, 1, 1 + i % 16);
            sqlite3_bind_int(pStmt, 2, 100 + i % 64);
            sqlite3_bind_text(pStmt, 3, when.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(pStmt, 4, content, -1, SQLITE_TRANSIENT);
        });
    printf("alarm log:     %d inserts in batches of %d: client %.1f ms, bare %.1f ms, ratio %.1fx (%.1f us per "
           "insert)\n",
           kInserts, kBatch, insertMs, bareInsertMs, insertMs / bareInsertMs, insertMs * 1000.0 / kInserts);

    // 2. Fill both tables to kRows rows spread over kDays days, 12 types.
    t0 = Clock::now();
    {
        // One transaction for both fills, so that neither statement pays for a commit of its own.
        CTransactionGuard trans;
        const std::string begin = FormatDateTime(DayStart(0));
        // Adds kRows - 20,000 rows, as client and bare inserts have already put 10,000 each into
        // the table. The offset i * span / kRows spreads them evenly: with 1,000,000 rows, i =
        // 500,000 gives 1,296,000 s, exactly 15 days. The product passes 32 bits, so the values
        // are bound as 64-bit. A day holds about 33,333 rows.
        CBaseProcess::Execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO TLog_Alarm(DeviceLSH, ChannelLSH, NVRLSH, DecoderLSH, HappenTime, LogType, Content, Details, "
            "CurrentUserLSH, Comment) "
            "SELECT 1 + i % 16, 100 + i % 64, -1, -1, datetime(?, '+' || (i * ? / ?) || ' seconds'), i % 12, "
            "'Motion Detection Alarm', 'camera ' || (i % 64), 1 + i % 3, '' FROM n",
            {CSQLite3Param::Int64(kRows - 2 * kInserts), begin, CSQLite3Param::Int64(kDays * 86400LL),
             CSQLite3Param::Int64(kRows)});
        // The type is a category times 100 plus a detail from 0 to 4: i = 14 gives 2 * 100 + 4 =
        // 204. One row in twelve falls into the 200s, about 2,778 a day.
        CBaseProcess::Execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO TLog_Operation(DeviceLSH, GroupLSH, StreamLSH, HappenTime, LogType, Content, CurrentUserLSH, "
            "IsSnapshot, SnapShotFileLSH, IsClip, ClipFileLSH) "
            "SELECT 1 + i % 16, 1 + i % 4, 1 + i % 64, datetime(?, '+' || (i * ? / ?) || ' seconds'), "
            "(i % 12) * 100 + i % 5, 'Operation', 1 + i % 3, 0, -1, 0, -1 FROM n",
            {CSQLite3Param::Int64(kRows - 2 * kInserts), begin, CSQLite3Param::Int64(kDays * 86400LL),
             CSQLite3Param::Int64(kRows)});
        trans.Commit();
    }
    // Gives the query planner statistics on the filled tables before the searches. Client and bare
    // share the connection, so both plan with them. Its time is part of the fill figure.
    CBaseProcess::Execute("ANALYZE;");
    printf("fill: %lld rows in each of TLog_Alarm and TLog_Operation: %.0f ms\n", kRows, Ms(t0, Clock::now()));

    // 3. Searches of the log page: one day, one type, the users, every
    // device and channel, limit 10000.
    std::vector<unsigned int> users = {1, 2, 3}, devices, channels;
    // Both lists hold exactly the ids the fill writes, so these conditions drop no filled row but
    // still have to be evaluated, as for a user who may see everything.
    for (unsigned int i = 1; i <= 16; ++i)
        devices.push_back(i);
    for (unsigned int i = 100; i < 164; ++i)
        channels.push_back(i);
    // The bounds are inclusive, so one second is taken off to keep midnight of day 11 out.
    const int dayBegin = DayStart(10), dayEnd = DayStart(11) - 1;

    // The %s is the place for the optional type condition that WithType puts in. Any other percent
    // sign added here would have to be doubled.
    const std::string alarmSql =
        "SELECT * FROM TLog_Alarm WHERE HappenTime >= ? AND HappenTime <= ?%s AND CurrentUserLSH IN (SELECT value FROM "
        "json_each(?)) AND DeviceLSH IN (SELECT value FROM json_each(?)) AND (ChannelLSH = -1 OR "
        "ChannelLSH IN (SELECT value FROM json_each(?))) LIMIT ?";
    // Ends without a LIMIT, so that a caller can add further conditions before appending it.
    const std::string opSql = "SELECT * FROM TLog_Operation WHERE HappenTime >= ? AND HappenTime <= ? AND LogType IN "
                              "(SELECT value FROM json_each(?)) AND CurrentUserLSH IN (SELECT value FROM json_each(?))";
    const std::string textBegin = FormatDateTime(dayBegin), textEnd = FormatDateTime(dayEnd);
    const std::string jsonUsers = "[1,2,3]", jsonTypes = "[200,201,202,203,204,205,206]";
    std::string jsonDevices = "[", jsonChannels = "[";
    // A size above 1 means an id already follows the bracket, so the comma comes before every id
    // but the first.
    for (unsigned int d : devices)
        jsonDevices += (jsonDevices.size() > 1 ? "," : "") + std::to_string(d);
    for (unsigned int c : channels)
        jsonChannels += (jsonChannels.size() > 1 ? "," : "") + std::to_string(c);
    jsonDevices += "]";
    jsonChannels += "]";
    auto WithType = [&](const char* pszTypeCondition) {
        char buf[1024];
        // The finished statement must fit into 1024 bytes; snprintf would cut a longer one without
        // any sign here.
        snprintf(buf, sizeof buf, alarmSql.c_str(), pszTypeCondition);
        return std::string(buf);
    };
    // Captured by Print by reference, so a search has to run before its line is printed.
    size_t bareRows = 0;
    // Client and bare in turns, the median of each.
    auto Both = [&](auto client, auto bare, double& clientMs, double& bareMs) {
        std::vector<double> c, b;
        // Seven turns, an odd number, so index 3 after sorting is the true median. Median(1, ...)
        // serves here just to time a single run.
        for (int i = 0; i < 7; ++i)
        {
            c.push_back(Median(1, client));
            b.push_back(Median(1, bare));
        }
        std::sort(c.begin(), c.end());
        std::sort(b.begin(), b.end());
        clientMs = c[c.size() / 2];
        bareMs = b[b.size() / 2];
    };
    auto Print = [&](const char* pszWhat, size_t rows, double ms, double bareMs) {
        printf("%s: %zu rows (bare %zu), client %.2f ms, bare %.2f ms, ratio %.1fx\n", pszWhat, rows, bareRows, ms,
               bareMs, bareMs > 0 ? ms / bareMs : 0.0);
    };

    std::vector<tagALarmLog> alarms;
    double ms = 0, bareMs = 0;
    Both([&] {
        // Type 3 is one row in twelve, about 2,778 for the day, so the limit of 10,000 doesn't
        // come into play.
        CAlarmLogDataProcess::Select(alarms, tagALarmLog::MotionDetectionAlarm, users, devices, channels, dayBegin,
                                     dayEnd, 10000);
    }, [&] {
        // The values must follow the order of the question marks; the type comes third because
        // WithType puts its condition right after the time span.
        bareRows = Bare::Query(pDB, WithType(" AND LogType = ?"),
                               {textBegin, textEnd, static_cast<int>(tagALarmLog::MotionDetectionAlarm), jsonUsers,
                                jsonDevices, jsonChannels, 10000});
    }, ms, bareMs);
    Print("alarm search (type 3, one day, 16 devices, 64 channels)", alarms.size(), ms, bareMs);

    Both([&] {
        // The -1 goes with the bare statement that has no type condition. The day holds about
        // 33,333 rows, so here the limit decides the bare count: it stops at 10,000.
        CAlarmLogDataProcess::Select(alarms, -1, users, devices, channels, dayBegin, dayEnd, 10000);
    }, [&] {
        bareRows = Bare::Query(pDB, WithType(""), {textBegin, textEnd, jsonUsers, jsonDevices, jsonChannels, 10000});
    }, ms, bareMs);
    Print("alarm search (all types, one day, limit 10000)", alarms.size(), ms, bareMs);

    std::vector<tagOperationLog> ops;
    Both([&] {
        COperationLogDataProcess::Select(ops, tagOperationLog::NetworkPreview, users, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                         dayBegin, dayEnd, 10000);
    }, [&] {
        // The types 200 to 206 stand for the category on the bare side. The fill writes only 200
        // to 204 of them, again about 2,778 for the day.
        bareRows = Bare::Query(pDB, opSql + " LIMIT ?", {textBegin, textEnd, jsonTypes, jsonUsers, 10000});
    }, ms, bareMs);
    Print("operation search (category 2, one day)", ops.size(), ms, bareMs);

    Both([&] {
        // Group 3 isn't arbitrary. Types in the 200s need i % 12 = 2, which makes i % 4 = 2 and
        // the group 1 + 2 = 3, so any other group would find none of the filled rows. An hour
        // holds about 116 of them.
        COperationLogDataProcess::Select(ops, tagOperationLog::NetworkPreview, users, 3, 0xFFFFFFFFu, dayBegin,
                                         dayBegin + 3600, 10000);
    }, [&] {
        bareRows = Bare::Query(pDB, opSql + " AND GroupLSH = ? LIMIT ?",
                               {textBegin, FormatDateTime(dayBegin + 3600), jsonTypes, jsonUsers, 3, 10000});
    }, ms, bareMs);
    Print("operation search (category 2, one group, one hour)", ops.size(), ms, bareMs);

    // 4. Purge by age: the first week.
    t0 = Clock::now();
    {
        // Both deletes share one transaction whose commit falls inside the timed part. The limit
        // is midnight of 8 January, so the first week covers about 233,000 filled rows per table
        // plus the 20,000 timed inserts.
        CTransactionGuard trans;
        CAlarmLogDataProcess::DeleteBefor(DayStart(7));
        COperationLogDataProcess::DeleteBefor(DayStart(7));
        trans.Commit();
    }
    printf("purge of the first 7 days from both tables: %.0f ms\n", Ms(t0, Clock::now()));
    return 0;
}
