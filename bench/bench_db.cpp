// Database figures of a large site: 1,000 devices with 16,000 channels, 200
// groups with 4,000 cameras, 1,000,000 operation log rows.
//
// Measures (best of a few runs):
//   - loading every table the module start reads, the way the managers read
//     them (devices, channels and presets one ordered query each in one read
//     transaction; per group its cameras; maps; users and rights; settings;
//     the 66 record-schedule templates with their days and periods; arming
//     rows); beside it the device tables read per device and per channel, as
//     they were before, and every read in one read transaction;
//   - a log search by time range and type;
//   - 10,000 log inserts in batches of 100, one transaction per batch.
// Aims: start-up loading well under a second, a log search under 50 ms.
// Beside each figure: the bare one (plain SQLite C API in the same process:
// one query per table for the loading, the same statement for a search, a
// reused insert for the inserts) and the ratio, best of runs taken in turn.
//
// Usage: bench_db [devices]   (default 1000; 16 channels each, 4 cameras
//                              per group placed from the first channels)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/AlarmGuardDataProcess.h"
#include "module/InfoMgr/DataProcess/ChannelDataProcess.h"
#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"
#include "module/InfoMgr/DataProcess/EmailDataProcess.h"
#include "module/InfoMgr/DataProcess/EmapDataProcess.h"
#include "module/InfoMgr/DataProcess/GroupDataProcess.h"
#include "module/InfoMgr/DataProcess/HotSpotDataProcess.h"
#include "module/InfoMgr/DataProcess/HotZoneDataProcess.h"
#include "module/InfoMgr/DataProcess/NVRDataProcess.h"
#include "module/InfoMgr/DataProcess/OperationLogDataProcess.h"
#include "module/InfoMgr/DataProcess/PermissionDataProcess.h"
#include "module/InfoMgr/DataProcess/PresetDataProcess.h"
#include "module/InfoMgr/DataProcess/RecordScheduleDataProcess.h"
#include "module/InfoMgr/DataProcess/RecordScheduleTemplateDataProcess.h"
#include "module/InfoMgr/DataProcess/RecordingTimeDataProcess.h"
#include "module/InfoMgr/DataProcess/SMSDataProcess.h"
#include "module/InfoMgr/DataProcess/StreamDataProcess.h"
#include "module/InfoMgr/DataProcess/SystemParamDataProcess.h"
#include "module/InfoMgr/DataProcess/UserDataProcess.h"
#include "support/TempDb.h"
#include "BareSqlite.h"

using namespace Corvane;

namespace {

const int kChannelsPerDevice = 16;
// 200 groups of 20 streams make the 4,000 cameras.
const int kGroups = 200;
const int kStreamsPerGroup = 20;
const int kLogRows = 1000000;
const int kLogInserts = 10000;
// Should divide kLogInserts evenly: 10,000 / 100 is 100 batches, and the integer division would
// drop a remainder.
const int kBatch = 100;
const long kLogStart = 1700000000; // log rows one every 30 s from here

// Returns the fastest run, the one least disturbed by other load. Work that adds rows is passed
// with runs = 1, since a repeat would insert the rows again.
double Millis(const std::function<void()>& f, int runs = 3)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
    {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms < best)
            best = ms;
    }
    return best;
}

// Inserts parents before children, because the LSH of a device or group is read from its struct
// after InsertInto and written into the channels or streams below it. Needs at least one device.
void FillSite(int devices)
{
    // One transaction around the whole site. Without it SQLite would commit per insert, and the
    // fill would mostly measure commits.
    CTransactionGuard trans;
    std::vector<unsigned int> channels;
    for (int d = 0; d < devices; ++d)
    {
        tagDeviceData dev;
        std::snprintf(dev.Name, sizeof(dev.Name), "Device %04d", d);
        // Spreads the index over three octets so that addresses stay distinct: device 999 becomes
        // 10.0.3.231.
        std::snprintf(dev.Address, sizeof(dev.Address), "10.%d.%d.%d", d / 65536, (d / 256) % 256, d % 256);
        std::strcpy(dev.UserName, "admin");
        std::strcpy(dev.UserPwd, "secret123");
        dev.RealChanNum = kChannelsPerDevice;
        dev.DVRType = 8;
        CDeviceDataProcess::InsertInto(dev);
        for (int c = 0; c < kChannelsPerDevice; ++c)
        {
            tagChannelData ch;
            std::snprintf(ch.Name, sizeof(ch.Name), "Camera%02d", c + 1);
            ch.DeviceLSH = dev.LSH;
            ch.ChannelType = 0;
            ch.ChannelNo = c + 1;
            CChannelDataProcess::InsertInto(ch);
            // Kept in insertion order, so the groups take their cameras from the first devices.
            channels.push_back(ch.LSH);
        }
    }
    for (int g = 0; g < kGroups; ++g)
    {
        tagGroupData grp;
        std::snprintf(grp.Name, sizeof(grp.Name), "Group %03d", g);
        CGroupDataProcess::InsertInto(grp);
        for (int s = 0; s < kStreamsPerGroup; ++s)
        {
            tagStreamData st;
            // Wraps round when the site has fewer than 4,000 channels. With 100 devices there are
            // 1,600, so group 80 starts again at channel 0; from 250 devices on nothing wraps. An
            // empty channel list would mean a division by zero, which main rules out by raising
            // the device count to at least 1.
            size_t idx = static_cast<size_t>(g * kStreamsPerGroup + s) % channels.size();
            std::snprintf(st.Name, sizeof(st.Name), "Device_Camera%02d", s + 1);
            st.GroupLSH = grp.LSH;
            st.ChannelLSH = channels[idx];
            st.Sequence = s;
            CStreamDataProcess::InsertInto(st);
        }
    }
    tagUserData admin;
    std::strcpy(admin.Name, "admin");
    std::strcpy(admin.Password, "Admin12345");
    admin.Level = tagUserData::SuperAdmin;
    CUserDataProcess::InsertInto(admin);
    trans.Commit();
}

// The recursion counts i from 0 to kLogRows - 1. Types cycle through 200, 201, 300 and 802, so
// half the rows are of types 200 and 201. Device numbers run from 1 to 1000 whatever the size of
// the site, and all rows belong to user 1, the user both searches ask for.
void FillLogs()
{
    // One statement generates the rows; the values are bound.
    CBaseProcess::Execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
        "INSERT INTO TLog_Operation (DeviceLSH, GroupLSH, StreamLSH, HappenTime, LogType, Content, CurrentUserLSH, "
        "IsSnapshot, SnapShotFileLSH, IsClip, ClipFileLSH) "
        "SELECT i % 1000 + 1, -1, -1, datetime(? + i * 30, 'unixepoch', 'localtime'), "
        "CASE i % 4 WHEN 0 THEN 200 WHEN 1 THEN 201 WHEN 2 THEN 300 ELSE 802 END, "
        "'Start Preview, device ' || (i % 1000), 1, 0, -1, 0, -1 FROM n;",
        {kLogRows, CSQLite3Param::Int64(kLogStart)});
}

// How the device, channel and preset tables are read.
enum class DeviceReads
{
    PerObject,     // as before: per device its channel counts and channels, per channel its presets
    ReadSnapshot,  // as the device manager reads now: one ordered query per table in one read transaction
    OneQueryEach   // one ordered query per table, inside a transaction the caller holds
};

// What the managers read at start-up.
size_t LoadStartup(DeviceReads eDevices = DeviceReads::ReadSnapshot)
{
    // Counts rows as a check on the work done, but not all of them: maps, settings, mail, rights
    // and templates are read without being added. The count can therefore be lower than the bare
    // one. Vectors are reused between calls and their size added each time, so the sum is right
    // only if a select replaces the old contents.
    size_t rows = 0;
    std::vector<tagNVRData> nvrs;
    CNVRDataProcess::SelectAll(nvrs);
    rows += nvrs.size();

    std::vector<tagDeviceData> devices;
    std::vector<tagChannelData> channels;
    std::vector<tagPresetData> presets;
    // The cost here is the number of calls: with 1,000 devices, one for the devices, two per
    // device and one per channel, which is 1 + 2,000 + 16,000 = 18,001.
    if (eDevices == DeviceReads::PerObject)
    {
        CDeviceDataProcess::SelectAll(devices);
        for (const tagDeviceData& d : devices)
        {
            // The three counts aren't used; the call is made for the time it takes.
            int a, ip, zero;
            CChannelDataProcess::SelectChannelCount(a, ip, zero, d.LSH);
            CChannelDataProcess::SelectByDeviceLSH(channels, d.LSH);
            rows += channels.size();
            for (const tagChannelData& c : channels)
            {
                CPresetDataProcess::SeletByChannelLSH(presets, c.LSH);
                rows += presets.size();
            }
        }
    }
    else
    {
        CSQLite3Conn* pConn = CBaseProcess::GetSQLite3Conn();
        // Held from BEGIN to COMMIT, so that no other thread that respects the mutex puts its
        // statements into this transaction. It must be recursive: for OneQueryEach main already
        // holds it on this thread.
        std::lock_guard<std::recursive_mutex> lock(pConn->Mutex());
        // SQLite refuses a BEGIN inside an open transaction, so with OneQueryEach both BEGIN and
        // COMMIT are left to the caller.
        const bool bOwn = eDevices == DeviceReads::ReadSnapshot;
        if (bOwn)
            sqlite3_exec(pConn->m_pDB, "BEGIN;", nullptr, nullptr, nullptr);
        CDeviceDataProcess::SelectAll(devices);
        CChannelDataProcess::SelectAllByDevice(channels);
        CPresetDataProcess::SelectAllByChannel(presets);
        if (bOwn)
            sqlite3_exec(pConn->m_pDB, "COMMIT;", nullptr, nullptr, nullptr);
        rows += channels.size() + presets.size();
    }
    // Stands after the branches because both of them fill devices.
    rows += devices.size();

    std::vector<tagSMSData> sms;
    CSMSDataProcess::SelectAll(sms);
    rows += sms.size();

    std::vector<tagGroupData> groups;
    CGroupDataProcess::SelectAll(groups);
    rows += groups.size();
    std::vector<tagStreamData> streams;
    // One query per group, 200 for this site, where the bare side reads the stream table in one.
    // This adds to the ratio in all three modes.
    for (const tagGroupData& g : groups)
    {
        CStreamDataProcess::SelectByGroupLSH(streams, g.LSH);
        rows += streams.size();
    }

    std::vector<tagEmapData> maps;
    CEmapDataProcess::SelectAll(maps);
    std::vector<tagHotSpotData> spots;
    std::vector<tagHotZoneData> zones;
    // FillSite inserts no maps, so this loop costs only what the database held beforehand.
    for (const tagEmapData& m : maps)
    {
        CHotSpotDataProcess::SelectByEMapLSH(spots, m.LSH);
        CHotZoneDataProcess::SelectByLocationEMapLSH(zones, m.LSH);
        rows += spots.size() + zones.size();
    }

    tagSystemParamData param;
    // The default settings are read only when the customised ones aren't found, so this takes one
    // or two selects.
    if (!CSystemParamDataProcess::Select(param, tagSystemParamData::CustomizeConfig))
        CSystemParamDataProcess::Select(param, tagSystemParamData::DefaultConfig);
    tagEmailData mail;
    CEmailDataProcess::Select(mail);

    std::vector<tagUserData> users;
    CUserDataProcess::SelectAll(users);
    std::vector<tagPermissionWrap> rights;
    for (const tagUserData& u : users)
        CPermissionDataProcess::SelectByUserLSH(rights, u.LSH);
    rows += users.size();

    std::vector<tagRecordScheduleTemplate> templates;
    CRecordScheduleTemplateDataProcess::SelectAll(templates);
    std::vector<tagRecordScheduleData> days;
    std::vector<tagRecordingTimeData> periods;
    // Three levels deep: one query per template for its days, then one per day for its periods.
    // The number of calls grows with the templates and days and not with the devices.
    for (const tagRecordScheduleTemplate& t : templates)
    {
        CRecordScheduleDataProcess::SelectByTemplateNo(days, t.No);
        for (const tagRecordScheduleData& d : days)
        {
            CRecordingTimeDataProcess::SelectByScheduleLSH(periods, d.LSH);
            rows += periods.size();
        }
        rows += days.size();
    }

    std::vector<tagAlarmGuardData> guards;
    CAlarmGuardDataProcess::Select(guards);
    rows += guards.size();
    return rows;
}

// The tables LoadStartup reads, each in one query.
const std::vector<std::string> kStartupTables = {
    "TInfo_NVR",   "TInfo_Device",       "TInfo_Channel", "TInfo_Preset",          "TInfo_SMS",
    "TInfo_Group", "TInfo_Stream",       "TInfo_Emap",    "TInfo_HotSpot",         "TInfo_HotZone",
    "TCfg_SystemParam", "TCfg_Email",    "TInfo_User",    "TInfo_UserPermission",  "TCfg_RecordScheduleTemplate",
    "TCfg_RecordSchedule", "TCfg_RecordingTime", "TInfo_AlarmGuard"};

// Builds the text bound to json_each: {200, 201} gives "[200,201]", and an empty list gives "[]",
// which matches no row.
std::string JsonList(const std::vector<int>& v)
{
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? "," : "") + std::to_string(v[i]);
    return s + "]";
}

} // namespace

int main(int argc, char** argv)
{
    int devices = argc > 1 ? std::atoi(argv[1]) : 1000;
    // atoi gives 0 for text that isn't a number, so such an argument ends up as one device.
    if (devices < 1)
        devices = 1;
    TempDb db;

    // Both fills run exactly once; a second run would double the rows that the later figures are
    // based on.
    double fillSite = Millis([&] { FillSite(devices); }, 1);
    double fillLogs = Millis(FillLogs, 1);
    std::printf("site: %d devices, %d channels, %d groups, %d cameras, %d log rows\n", devices,
                devices * kChannelsPerDevice, kGroups, kGroups * kStreamsPerGroup, kLogRows);
    std::printf("fill: site %.0f ms, logs %.0f ms\n", fillSite, fillLogs);

    // The bare reads use the client's own connection, so both sides work with the same page cache
    // and settings.
    sqlite3* pDB = CBaseProcess::GetSQLite3Conn()->m_pDB;
    // Overwritten on each run, so what gets printed is the count of the last one.
    size_t rows = 0, bareRows = 0;
    double load = 0, bare = 0;
    Bare::Alternate(5, [&] { rows = LoadStartup(); }, [&] { bareRows = Bare::ReadTables(pDB, kStartupTables); }, load,
                    bare);
    std::printf("start-up loading: %s (%zu rows; bare %zu rows)\n", Bare::Figures(load, bare).c_str(), rows, bareRows);
    // The bare reading is measured again and not taken over from above, so that the ratio compares
    // runs made under the same load.
    Bare::Alternate(
        5, [&] { rows = LoadStartup(DeviceReads::PerObject); },
        [&] { bareRows = Bare::ReadTables(pDB, kStartupTables); }, load, bare);
    std::printf("start-up loading, each device and channel reading its own rows: %s (%zu rows)\n",
                Bare::Figures(load, bare).c_str(), rows);
    // What the start-up would cost with every manager's reads inside one
    // read transaction, which spares each statement taking and dropping the
    // file's lock.
    Bare::Alternate(
        5,
        [&] {
            // Taken before BEGIN and held past COMMIT. LoadStartup locks the same mutex again,
            // which works only because it is recursive and this is the same thread.
            std::lock_guard<std::recursive_mutex> lock(CBaseProcess::GetSQLite3Conn()->Mutex());
            sqlite3_exec(pDB, "BEGIN;", nullptr, nullptr, nullptr);
            // Must be OneQueryEach here: the default mode would issue its own BEGIN inside this
            // transaction, and its COMMIT would end the outer one early.
            rows = LoadStartup(DeviceReads::OneQueryEach);
            sqlite3_exec(pDB, "COMMIT;", nullptr, nullptr, nullptr);
        },
        [&] {
            // The bare side gets a transaction too, so that neither side alone saves the locking
            // per statement.
            sqlite3_exec(pDB, "BEGIN;", nullptr, nullptr, nullptr);
            bareRows = Bare::ReadTables(pDB, kStartupTables);
            sqlite3_exec(pDB, "COMMIT;", nullptr, nullptr, nullptr);
        },
        load, bare);
    std::printf("start-up loading, one query per table in one read transaction: %s (%zu rows)\n",
                Bare::Figures(load, bare).c_str(), rows);

    // One day in the middle of the log, preview starts only.
    const int begin = static_cast<int>(kLogStart + 400000L * 30);
    // Both bounds are inclusive. At one row per 30 s the span holds rows 400,000 to 402,880, which
    // is 2,881 rows; of these 1,441 have type 200 or 201.
    const int end = begin + 86400;
    std::vector<tagOperationLog> found;
    // The lists arrive as one JSON text each, so the statement stays the same however many types
    // or users are asked for.
    const std::string sqlTyped = "SELECT * FROM TLog_Operation WHERE HappenTime >= ? AND HappenTime <= ? AND LogType IN "
                                 "(SELECT value FROM json_each(?)) AND CurrentUserLSH IN (SELECT value FROM json_each(?)) "
                                 "LIMIT ?";
    const std::string sqlAll = "SELECT * FROM TLog_Operation WHERE HappenTime >= ? AND HappenTime <= ? AND "
                               "CurrentUserLSH IN (SELECT value FROM json_each(?)) LIMIT ?";
    // HappenTime is stored as text and compared as text, so the bounds must have the same format
    // as the rows.
    const std::string textBegin = FormatDateTime(begin), textEnd = FormatDateTime(end);
    double search = 0;
    Bare::Alternate(
        5,
        [&] {
            // The two -1 values stand where the bare statement has no condition. The limit of
            // 100,000 is far above the 2,881 rows in the span, so it never cuts the result.
            COperationLogDataProcess::Select(found, tagOperationLog::NetworkPreview, {1u},
                                             static_cast<unsigned int>(-1), static_cast<unsigned int>(-1), begin, end,
                                             100000);
        },
        [&] {
            // The values bind to the question marks in order: begin, end, types, users, limit.
            bareRows = Bare::Query(pDB, sqlTyped,
                                   {textBegin, textEnd, JsonList({200, 201, 202, 203, 204, 205, 206}), "[1]", 100000});
        },
        search, bare);
    std::printf("log search, one day of %d rows, type category 2: %s (%zu rows; bare %zu)\n", kLogRows,
                Bare::Figures(search, bare).c_str(), found.size(), bareRows);
    double searchAll = 0;
    Bare::Alternate(
        5,
        [&] {
            // Same span and user without a type condition, so the bare side reads all 2,881 rows,
            // about twice as many as above.
            COperationLogDataProcess::Select(found, tagOperationLog::AllCategories, {1u},
                                             static_cast<unsigned int>(-1), static_cast<unsigned int>(-1), begin, end,
                                             100000);
        },
        [&] { bareRows = Bare::Query(pDB, sqlAll, {textBegin, textEnd, "[1]", 100000}); }, searchAll, bare);
    std::printf("log search, one day, all types: %s (%zu rows; bare %zu)\n", Bare::Figures(searchAll, bare).c_str(),
                found.size(), bareRows);

    // Runs after the searches, so the rows added here don't change what those found. One run only,
    // as each would add another 10,000 rows.
    double inserts = Millis(
        [&] {
            tagOperationLog log;
            log.eLogType = tagOperationLog::StartPreview;
            log.CurrentUserLSH = 1;
            std::strcpy(log.Content, "Start Preview");
            for (int b = 0; b < kLogInserts / kBatch; ++b)
            {
                // A guard per batch, so one commit is shared by 100 inserts. Moving it out of the
                // loop would leave a single commit and a very different figure.
                CTransactionGuard trans;
                for (int i = 0; i < kBatch; ++i)
                {
                    // The clock is read per row on the bare side as well, which keeps that cost
                    // out of the comparison.
                    log.HappenTime = static_cast<int>(std::time(nullptr));
                    log.DeviceLSH = static_cast<unsigned int>(i + 1);
                    COperationLogDataProcess::InsertInto(log);
                }
                trans.Commit();
            }
        },
        1);
    // Measured after the client and not in turns with it, so the table is already 10,000 rows
    // larger when this starts.
    double bareInserts = Millis(
        [&] {
            sqlite3_stmt* pStmt = nullptr;
            // Compiled once for all 10,000 rows. Only device and time vary; the rest are literals
            // that need no binding.
            sqlite3_prepare_v2(pDB,
                               "INSERT INTO TLog_Operation(DeviceLSH, GroupLSH, StreamLSH, HappenTime, LogType, Content, "
                               "CurrentUserLSH, IsSnapshot, SnapShotFileLSH, IsClip, ClipFileLSH) "
                               "VALUES(?, -1, -1, ?, 200, 'Start Preview', 1, 0, -1, 0, -1)",
                               -1, &pStmt, nullptr);
            for (int b = 0; b < kLogInserts / kBatch; ++b)
            {
                // IMMEDIATE takes the write lock at once instead of at the first insert.
                sqlite3_exec(pDB, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
                for (int i = 0; i < kBatch; ++i)
                {
                    const std::string when = FormatDateTime(static_cast<long>(std::time(nullptr)));
                    sqlite3_bind_int(pStmt, 1, i + 1);
                    // SQLite makes its own copy. Bindings survive sqlite3_reset, so a plain
                    // pointer would outlast the string, which dies at the end of the iteration.
                    sqlite3_bind_text(pStmt, 2, when.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(pStmt);
                    // A stepped statement must be reset before it can be bound again; otherwise
                    // the next bind fails with a misuse error.
                    sqlite3_reset(pStmt);
                }
                sqlite3_exec(pDB, "COMMIT;", nullptr, nullptr, nullptr);
            }
            sqlite3_finalize(pStmt);
        },
        1);
    // Milliseconds times 1000 over the number of rows: 250 ms would print as 25.0 us. This last
    // figure is the client's, not the bare one.
    std::printf("%d log inserts in batches of %d: %s (%.1f us per row)\n", kLogInserts, kBatch,
                Bare::Figures(inserts, bareInserts).c_str(), inserts * 1000.0 / kLogInserts);
    return 0;
}
