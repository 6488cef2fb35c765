// Alarm, operation and system log tables against real temporary databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/AlarmLogDataProcess.h"
#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/OperationLogDataProcess.h"
#include "module/InfoMgr/DataProcess/SystemLogDataProcess.h"
#include "module/Public/Error.h"
#include "support/TempDb.h"
#include "DataProcessFixture.h"

using namespace Corvane;
using TempDb = Corvane::Test::TempDb;

namespace {

using DataProcessTest::Count;

// Marks a key that is not set. The tables hold it as -1.
const unsigned int kNone = 0xFFFFFFFFu;

// Local time on 14 March 2015 as epoch seconds; tm_mon counts from 0, so 2 is March. Tests that
// compare stored text such as '2015-03-14 10:00:00' rely on this date and on local time being used
// both ways.
int At(int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = 2015 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<int>(std::mktime(&tm));
}

// Takes the type as a plain int so that tests can list numbers. The NVR and decoder keys keep
// their defaults, and the content is built from the keys, for example "alarm 3/30".
tagALarmLog Alarm(unsigned int device, unsigned int channel, int time, int type, unsigned int user,
                  const std::string& details = "d")
{
    tagALarmLog a;
    a.DeviceLSH = device;
    a.ChannelLSH = channel;
    a.HappenTime = time;
    a.eLogType = static_cast<tagALarmLog::LogType>(type);
    a.CurrentUserLSH = user;
    CopyToField(a.Content, "alarm " + std::to_string(device) + "/" + std::to_string(channel));
    CopyToField(a.Details, details);
    return a;
}

// Keeps the order and any repeats, which the decoder test needs to see rows that were appended
// twice.
std::vector<unsigned int> Keys(const std::vector<tagALarmLog>& v)
{
    std::vector<unsigned int> keys;
    for (const tagALarmLog& a : v)
        keys.push_back(a.LSH);
    return keys;
}

// The user list for tests that are not about users; helper records mostly carry user 1.
const std::vector<unsigned int> kUsers = {1};

} // namespace

TEST(AlarmLogDataProcess, NewRecordAndRoundTrip)
{
    tagALarmLog fresh;
    EXPECT_EQ(fresh.LSH, kNone);
    EXPECT_EQ(fresh.DecoderLSH, kNone);
    EXPECT_EQ(fresh.eLogType, -1);
    EXPECT_EQ(fresh.HappenTime, 0);

    TempDb db;
    // No channel is set, which makes this an alarm of the device as a whole.
    tagALarmLog in = Alarm(3, kNone, At(10, 0, 0), tagALarmLog::MotionDetectionAlarm, 1, "it's here");
    in.NVRLSH = kNone;
    CopyToField(in.Content, "Motion 'cam'");
    in.LSH = 999;   // not used
    CAlarmLogDataProcess::InsertInto(in);
    // Checks the stored form directly: unset keys are written as -1 and the time as local date
    // text.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TLog_Alarm WHERE LSH = 1 AND ChannelLSH = -1 AND NVRLSH = -1 "
                    "AND Comment = '' AND HappenTime = '2015-03-14 10:00:00'"),
              1);

    std::vector<tagALarmLog> out;
    // The channel list holds only 8, yet the row is found: an alarm without a channel matches
    // whatever channels are asked for, as long as its device is listed.
    CAlarmLogDataProcess::Select(out, -1, kUsers, {3}, {8}, At(0, 0, 0), At(23, 0, 0), 10000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].LSH, 1u);
    EXPECT_EQ(out[0].DeviceLSH, 3u);
    EXPECT_EQ(out[0].ChannelLSH, kNone);
    EXPECT_EQ(out[0].NVRLSH, kNone);
    EXPECT_EQ(out[0].DecoderLSH, kNone);
    EXPECT_EQ(out[0].HappenTime, At(10, 0, 0));
    EXPECT_EQ(out[0].eLogType, tagALarmLog::MotionDetectionAlarm);
    EXPECT_STREQ(out[0].Content, "Motion 'cam'");
    EXPECT_STREQ(out[0].Details, "it's here");
    EXPECT_EQ(out[0].CurrentUserLSH, 1u);
    EXPECT_STREQ(out[0].Comment, "");

    // Texts written by another program are cut to 256 bytes.
    CBaseProcess::Execute("UPDATE TLog_Alarm SET Content = ?", {std::string(300, 'c')});
    CAlarmLogDataProcess::Select(out, -1, kUsers, {3}, {8}, At(0, 0, 0), At(23, 0, 0), 10000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::string(out[0].Content), std::string(256, 'c'));
}

TEST(AlarmLogDataProcess, SearchFilters)
{
    TempDb db;
    // InsertInto accepts temporaries, so it cannot hand a key back. The numbers in the trailing
    // comments are the keys the rows get by insertion order, and the expected lists below use
    // them.
    CAlarmLogDataProcess::InsertInto(Alarm(3, 30, At(9, 0, 0), 3, 1));     // 1
    CAlarmLogDataProcess::InsertInto(Alarm(3, 31, At(10, 0, 0), 3, 1));    // 2
    CAlarmLogDataProcess::InsertInto(Alarm(3, kNone, At(11, 0, 0), 1, 1)); // 3: device-wide
    CAlarmLogDataProcess::InsertInto(Alarm(4, 40, At(12, 0, 0), 3, 2));    // 4: other user
    CAlarmLogDataProcess::InsertInto(Alarm(kNone, kNone, At(12, 0, 0), 3, 1)); // 5: no device
    CAlarmLogDataProcess::InsertInto(Alarm(4, 40, -1, 3, 1));              // 6: no time

    // One search per entry, with the filters in the order of Select's parameters and then the
    // expected keys. Row 5 has no device and is not found even when kNone is listed as a device.
    // Row 6 has time -1, which is stored as a placeholder earlier than the real times: a begin of
    // -1 includes it, and an end of -1 returns it alone.
    struct Case
    {
        const char* name;
        int type;
        std::vector<unsigned int> users, devices, channels;
        int begin, end;
        unsigned int limit;
        std::vector<unsigned int> expected;
    } cases[] = {
        {"all of device 3", -1, {1}, {3}, {30, 31}, At(0, 0, 0), At(23, 0, 0), 100, {1, 2, 3}},
        {"device-wide row for any channel", -1, {1}, {3}, {99}, At(0, 0, 0), At(23, 0, 0), 100, {3}},
        {"type", 3, {1}, {3}, {30, 31}, At(0, 0, 0), At(23, 0, 0), 100, {1, 2}},
        {"span is inclusive", -1, {1}, {3}, {30, 31}, At(9, 0, 0), At(10, 0, 0), 100, {1, 2}},
        {"span excludes", -1, {1}, {3}, {30, 31}, At(9, 0, 1), At(10, 59, 59), 100, {2}},
        {"users", -1, {2}, {3, 4}, {30, 40}, At(0, 0, 0), At(23, 0, 0), 100, {4}},
        {"empty users", -1, {}, {3}, {30}, At(0, 0, 0), At(23, 0, 0), 100, {}},
        {"no device is never found", -1, {1}, {kNone}, {kNone}, At(0, 0, 0), At(23, 0, 0), 100, {}},
        {"limit", -1, {1}, {3}, {30, 31}, At(0, 0, 0), At(23, 0, 0), 2, {1, 2}},
        {"begin -1 from the earliest", -1, {1}, {4}, {40}, -1, At(23, 0, 0), 100, {6}},
        {"end -1 only the placeholder", -1, {1, 2}, {3, 4}, {30, 31, 40}, -1, -1, 100, {6}},
    };
    for (const Case& c : cases)
    {
        // Adds the case name to a failure message, since the checks in the loop share the same
        // source lines.
        SCOPED_TRACE(c.name);
        std::vector<tagALarmLog> out(2);   // emptied first
        CAlarmLogDataProcess::Select(out, c.type, c.users, c.devices, c.channels, c.begin, c.end, c.limit);
        EXPECT_EQ(Keys(out), c.expected);
    }
}

TEST(AlarmLogDataProcess, EmptyDeviceOrChannelListRunsNoStatement)
{
    TempDb db;
    // Without the table, a statement that reaches the database fails. A call that does not throw
    // has therefore returned before running one.
    TempDb::Exec("DROP TABLE TLog_Alarm;");
    std::vector<tagALarmLog> out(1);
    EXPECT_NO_THROW(CAlarmLogDataProcess::Select(out, -1, kUsers, {}, {1}, 0, At(23, 0, 0), 10));
    EXPECT_TRUE(out.empty());
    EXPECT_NO_THROW(CAlarmLogDataProcess::Select(out, -1, kUsers, {1}, {}, 0, At(23, 0, 0), 10));
    // An empty user list still runs the statement.
    EXPECT_THROW(CAlarmLogDataProcess::Select(out, -1, {}, {1}, {1}, 0, At(23, 0, 0), 10), CError);
}

// Both lists run from 1 to 70001, and the row matches on the second-to-last device and the last
// channel. Dropping the tail of either list would lose it, and a search made in several parts must
// still return it once.
TEST(AlarmLogDataProcess, KeyListsLongerThanTheParameterLimit)
{
    TempDb db;
    CAlarmLogDataProcess::InsertInto(Alarm(70000, 70001, At(10, 0, 0), 3, 1));
    std::vector<unsigned int> devices, channels;
    for (unsigned int i = 1; i <= 70001; ++i)
    {
        devices.push_back(i);
        channels.push_back(i);
    }
    std::vector<tagALarmLog> out;
    CAlarmLogDataProcess::Select(out, -1, kUsers, devices, channels, 0, At(23, 0, 0), 10000);
    EXPECT_EQ(out.size(), 1u);
}

// Select empties the vector, but SelectDecoderLog adds to it, so a caller has to run Select first
// and the decoder search second. Reversing the calls would lose the decoder rows.
TEST(AlarmLogDataProcess, DecoderRowsAreAppended)
{
    TempDb db;
    CAlarmLogDataProcess::InsertInto(Alarm(3, 30, At(9, 0, 0), 3, 1));
    // This record is inserted three times with small changes: key 2 for user 1 at 10:00, key 3 for
    // user 2, and key 4 for user 1 at 20:00.
    tagALarmLog dec = Alarm(kNone, kNone, At(10, 0, 0), 8, 1);
    dec.DecoderLSH = 6;
    CAlarmLogDataProcess::InsertInto(dec);
    dec.CurrentUserLSH = 2;
    CAlarmLogDataProcess::InsertInto(dec);
    dec.CurrentUserLSH = 1;
    dec.HappenTime = At(20, 0, 0);
    CAlarmLogDataProcess::InsertInto(dec);

    std::vector<tagALarmLog> out;
    CAlarmLogDataProcess::Select(out, -1, kUsers, {3}, {30}, 0, At(23, 0, 0), 10000);
    ASSERT_EQ(out.size(), 1u);
    // No decoder row has type 3, so the vector keeps just the row from Select.
    CAlarmLogDataProcess::SelectDecoderLog(out, 3, kUsers, 0, At(23, 0, 0));
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{1}));
    // Key 3 belongs to another user and key 4 is later than 12:00, so only key 2 is added.
    CAlarmLogDataProcess::SelectDecoderLog(out, 8, kUsers, 0, At(12, 0, 0));
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{1, 2}));
    // With no type condition and a later end, keys 2 and 4 match. Key 2 appears twice because it
    // was already in the vector and nothing removes repeats.
    CAlarmLogDataProcess::SelectDecoderLog(out, -1, kUsers, 0, At(23, 0, 0));
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{1, 2, 2, 4}));
    EXPECT_EQ(out[1].DecoderLSH, 6u);
}

// Update has no row key to go by; it finds alarms by comparing eight values. Identical alarms
// therefore get the comment together, while a row with different details or a time one second
// later is left alone.
TEST(AlarmLogDataProcess, CommentGoesToEveryRowMatchingAllEightValues)
{
    TempDb db;
    tagALarmLog a = Alarm(3, 30, At(9, 0, 0), 3, 1, "x'y");
    CAlarmLogDataProcess::InsertInto(a);
    CAlarmLogDataProcess::InsertInto(a);                                   // same alarm twice
    CAlarmLogDataProcess::InsertInto(Alarm(3, 30, At(9, 0, 0), 3, 1, "other"));
    CAlarmLogDataProcess::InsertInto(Alarm(3, 30, At(9, 0, 1), 3, 1, "x'y"));

    // The two kNone arguments match the NVR and decoder keys that Alarm leaves at their defaults,
    // so an unset key is compared like any other value.
    CAlarmLogDataProcess::Update("seen, it's ok", 3, 30, kNone, kNone, At(9, 0, 0), 3, "x'y", 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TLog_Alarm WHERE Comment = 'seen, it''s ok'"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TLog_Alarm WHERE Comment = ''"), 2);
    // Values that match no row are not an error; the call simply changes nothing.
    EXPECT_NO_THROW(CAlarmLogDataProcess::Update("none", 9, 9, 9, 9, At(9, 0, 0), 3, "x'y", 1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TLog_Alarm WHERE Comment = 'none'"), 0);
}

// The limit itself is kept: purging before 9:00:00 removes the row at 8:59:59 and leaves those at
// 9:00:00 and 9:00:01. The three log tables must agree on this, so they run through the same
// steps.
TEST(LogDataProcess, PurgeByAgeKeepsTheGivenSecond)
{
    TempDb db;
    for (int t : {At(8, 59, 59), At(9, 0, 0), At(9, 0, 1)})
    {
        CAlarmLogDataProcess::InsertInto(Alarm(1, 1, t, 0, 1));
        tagOperationLog o;
        o.HappenTime = t;
        COperationLogDataProcess::InsertInto(o);
        tagSystemLog s;
        s.HappenTime = t;
        CSystemLogDataProcess::InsertInto(s);
    }
    CAlarmLogDataProcess::DeleteBefor(At(9, 0, 0));
    COperationLogDataProcess::DeleteBefor(At(9, 0, 0));
    CSystemLogDataProcess::DeleteBefor(At(9, 0, 0));
    for (const char* table : {"TLog_Alarm", "TLog_Operation", "TLog_System"})
    {
        SCOPED_TRACE(table);
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table), 2);
        // The comparison inside the query yields 1 when the oldest remaining row is the one at
        // exactly 9:00:00.
        EXPECT_EQ(Count(std::string("SELECT MIN(HappenTime) = '2015-03-14 09:00:00' FROM ") + table), 1);
    }
    CAlarmLogDataProcess::DeleteAll();
    COperationLogDataProcess::DeleteAll();
    CSystemLogDataProcess::DeleteAll();
    EXPECT_EQ(Count("SELECT (SELECT COUNT(*) FROM TLog_Alarm) + (SELECT COUNT(*) FROM TLog_Operation) + "
                    "(SELECT COUNT(*) FROM TLog_System)"),
              0);
}

TEST(OperationLogDataProcess, RoundTrip)
{
    tagOperationLog fresh;
    EXPECT_EQ(fresh.GroupLSH, kNone);
    EXPECT_EQ(fresh.SnapShotFileLSH, kNone);
    EXPECT_EQ(fresh.eLogType, 0);
    EXPECT_FALSE(fresh.IsClip);

    TempDb db;
    // Only the clip half of the file fields is filled, so the snapshot flag and key show how unset
    // values are stored and read back.
    tagOperationLog in;
    in.DeviceLSH = 2;
    in.GroupLSH = 3;
    in.StreamLSH = 4;
    in.HappenTime = At(10, 0, 0);
    in.eLogType = tagOperationLog::StopPreviewRecord;
    CopyToField(in.Content, "Stop 'Preview' Record");
    in.CurrentUserLSH = 1;
    in.IsClip = true;
    in.ClipFileLSH = 12;
    COperationLogDataProcess::InsertInto(in);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TLog_Operation WHERE SnapShotFileLSH = -1 AND IsSnapshot = 0 AND IsClip = 1"),
              1);

    std::vector<tagOperationLog> out;
    // Filters by category, while the record holds a single type. The row is found because
    // StopPreviewRecord falls within NetworkPreview.
    COperationLogDataProcess::Select(out, tagOperationLog::NetworkPreview, kUsers, 3, 4, 0, At(23, 0, 0), 10000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].LSH, 1u);
    EXPECT_EQ(out[0].DeviceLSH, 2u);
    EXPECT_EQ(out[0].GroupLSH, 3u);
    EXPECT_EQ(out[0].StreamLSH, 4u);
    EXPECT_EQ(out[0].HappenTime, At(10, 0, 0));
    EXPECT_EQ(out[0].eLogType, tagOperationLog::StopPreviewRecord);
    EXPECT_STREQ(out[0].Content, "Stop 'Preview' Record");
    EXPECT_EQ(out[0].CurrentUserLSH, 1u);
    EXPECT_FALSE(out[0].IsSnapshot);
    EXPECT_EQ(out[0].SnapShotFileLSH, kNone);
    EXPECT_TRUE(out[0].IsClip);
    EXPECT_EQ(out[0].ClipFileLSH, 12u);
}

TEST(OperationLogDataProcess, CategoriesCoverTheirTypeRanges)
{
    // Category n starts at type 100 * n, so 12 covers 1200 to 1217. Number 7 has no entry. A type
    // added to the log has to lengthen its range here as well as in the search.
    struct Range
    {
        int category, first, last;
    } ranges[] = {{0, 0, 34},      {1, 100, 105},   {2, 200, 206},   {3, 300, 300},   {4, 400, 401},
                  {5, 500, 500},   {6, 600, 609},   {8, 800, 806},   {9, 900, 900},   {10, 1000, 1001},
                  {11, 1100, 1103}, {12, 1200, 1217}, {13, 1300, 1300}, {14, 1400, 1400}, {15, 1500, 1508},
                  {16, 1600, 1601}, {17, 1700, 1718}, {18, 1800, 1800}, {19, 1900, 1902}, {20, 2000, 2000},
                  {21, 2100, 2107}};
    TempDb db;
    // Each category's range plus its two neighbours outside it.
    std::vector<int> types;
    // For category 3, whose range is just 300, this adds 299, 300 and 301. The outer two catch a
    // bound that is off by one on either side.
    for (const Range& r : ranges)
        for (int t = r.first - 1; t <= r.last + 1; ++t)
            types.push_back(t);
    {
        // Puts the inserts into one transaction. The inner block makes sure that it is committed
        // and its guard gone before the selects start.
        CTransactionGuard trans;
        for (int t : types)
        {
            tagOperationLog o;
            o.eLogType = static_cast<tagOperationLog::LogType>(t);
            o.HappenTime = At(10, 0, 0);
            o.CurrentUserLSH = 1;
            COperationLogDataProcess::InsertInto(o);
        }
        trans.Commit();
    }
    for (const Range& r : ranges)
    {
        SCOPED_TRACE(r.category);
        std::vector<tagOperationLog> out;
        // Passing kNone for group and camera leaves both filters off, and the limit is far above
        // the number of rows, so only the category decides what comes back.
        COperationLogDataProcess::Select(out, r.category, kUsers, kNone, kNone, 0, At(23, 0, 0), 100000);
        std::vector<int> got;
        for (const tagOperationLog& o : out)
            got.push_back(o.eLogType);
        // Sorting and removing repeats makes the comparison independent of row order; a missing
        // type or an included neighbour still fails it.
        std::sort(got.begin(), got.end());
        got.erase(std::unique(got.begin(), got.end()), got.end());
        std::vector<int> expected;
        for (int t = r.first; t <= r.last; ++t)
            expected.push_back(t);
        EXPECT_EQ(got, expected);
    }
    std::vector<tagOperationLog> all;
    COperationLogDataProcess::Select(all, -1, kUsers, kNone, kNone, 0, At(23, 0, 0), 100000);
    EXPECT_EQ(all.size(), types.size());   // -1: no type condition
}

TEST(OperationLogDataProcess, UnknownCategoryIsAnEnumerationError)
{
    TempDb db;
    // 7 is the gap between valid categories, 22 is one past the last, and -2 is next to -1, which
    // is valid and means no type condition.
    for (int category : {7, 22, -2})
    {
        SCOPED_TRACE(category);
        std::vector<tagOperationLog> out(3);
        // Caught by hand because the codes and text of the error are checked, not just its type.
        try
        {
            COperationLogDataProcess::Select(out, category, kUsers, kNone, kNone, 0, At(23, 0, 0), 10);
            FAIL() << "no error";
        }
        catch (const CError& e)
        {
            EXPECT_EQ(e.m_nFirstLevelCode, 2);
            EXPECT_EQ(e.m_nSecondLevelCode, 0);
            // "未知的操作日志分类类型", stored in GBK like the other module texts.
            EXPECT_EQ(e.m_strMessage, "\xce\xb4\xd6\xaa\xb5\xc4\xb2\xd9\xd7\xf7\xc8\xd5\xd6\xbe\xb7\xd6\xc0\xe0\xc0\xe0\xd0\xcd");
        }
        // The vector had three elements, so it must have been emptied before the category was
        // rejected; callers do not see old rows after an error.
        EXPECT_TRUE(out.empty());
        // Filled again so that the second function has something to clear.
        out.resize(2);
        EXPECT_THROW(COperationLogDataProcess::SelectWithoutGroup(out, category, kUsers, 0, At(23, 0, 0), 10), CError);
        EXPECT_TRUE(out.empty());
    }
}

TEST(OperationLogDataProcess, GroupCameraUserAndLimitFilters)
{
    TempDb db;
    struct
    {
        // The rows get keys 1 to 6 in this order. 4 and 5 have no group or camera; 5 and 6 belong
        // to user 2.
        unsigned int group, stream, user;
    } rows[] = {{5, 50, 1}, {5, 51, 1}, {6, 60, 1}, {kNone, kNone, 1}, {kNone, kNone, 2}, {5, 50, 2}};
    for (auto& r : rows)
    {
        tagOperationLog o;
        o.GroupLSH = r.group;
        o.StreamLSH = r.stream;
        o.CurrentUserLSH = r.user;
        o.HappenTime = At(10, 0, 0);
        o.eLogType = tagOperationLog::StartPreview;
        COperationLogDataProcess::InsertInto(o);
    }
    auto keys = [](const std::vector<tagOperationLog>& v) {
        std::vector<unsigned int> k;
        for (const tagOperationLog& o : v)
            k.push_back(o.LSH);
        return k;
    };
    std::vector<tagOperationLog> out;
    // Group 5 without a camera takes all its cameras. Key 6 is in the group too but belongs to
    // user 2.
    COperationLogDataProcess::Select(out, -1, kUsers, 5, kNone, 0, At(23, 0, 0), 100);
    EXPECT_EQ(keys(out), (std::vector<unsigned int>{1, 2}));
    COperationLogDataProcess::Select(out, -1, kUsers, 5, 51, 0, At(23, 0, 0), 100);
    EXPECT_EQ(keys(out), (std::vector<unsigned int>{2}));
    // A camera without a group is ignored.
    COperationLogDataProcess::Select(out, -1, kUsers, kNone, 51, 0, At(23, 0, 0), 100);
    // Without a group there is no group condition at all, so user 1's row that has no group (key
    // 4) is included as well.
    EXPECT_EQ(keys(out), (std::vector<unsigned int>{1, 2, 3, 4}));
    COperationLogDataProcess::Select(out, -1, {1, 2}, 5, 50, 0, At(23, 0, 0), 100);
    EXPECT_EQ(keys(out), (std::vector<unsigned int>{1, 6}));
    COperationLogDataProcess::Select(out, -1, {}, kNone, kNone, 0, At(23, 0, 0), 100);
    EXPECT_TRUE(out.empty());
    COperationLogDataProcess::Select(out, -1, kUsers, kNone, kNone, 0, At(23, 0, 0), 3);
    EXPECT_EQ(out.size(), 3u);
    // All the rows are StartPreview, which lies outside this category.
    COperationLogDataProcess::Select(out, tagOperationLog::PTZ, kUsers, kNone, kNone, 0, At(23, 0, 0), 100);
    EXPECT_TRUE(out.empty());

    // Here a missing group is the condition itself: rows 4 and 5 match and those with group 5 or 6
    // do not. This is what Select cannot express, since it reads kNone as "no filter".
    COperationLogDataProcess::SelectWithoutGroup(out, -1, {1, 2}, 0, At(23, 0, 0), 100);
    EXPECT_EQ(keys(out), (std::vector<unsigned int>{4, 5}));
    // The end lies an hour before the 10:00 rows, so the time span applies to this search too.
    COperationLogDataProcess::SelectWithoutGroup(out, tagOperationLog::NetworkPreview, kUsers, 0, At(9, 0, 0), 100);
    EXPECT_TRUE(out.empty());
}

TEST(SystemLogDataProcess, RoundTripAndFilters)
{
    tagSystemLog fresh;
    EXPECT_EQ(fresh.eLogType, -1);
    EXPECT_EQ(fresh.CurrentUserLSH, kNone);

    TempDb db;
    // Keys run from 1 to 4 in this order, with key 3 the only row of user 2.
    struct
    {
        int type, time;
        unsigned int user;
    } rows[] = {{tagSystemLog::UserLogin, At(8, 0, 0), 1},
                {tagSystemLog::Lock, At(9, 0, 0), 1},
                {tagSystemLog::UnLock, At(9, 30, 0), 2},
                {tagSystemLog::UserLogout, At(18, 0, 0), 1}};
    for (auto& r : rows)
    {
        tagSystemLog s;
        s.eLogType = static_cast<tagSystemLog::LogType>(r.type);
        s.HappenTime = r.time;
        s.CurrentUserLSH = r.user;
        CopyToField(s.Content, "user 'admin'");
        CSystemLogDataProcess::InsertInto(s);
    }
    std::vector<tagSystemLog> out(5);
    // Unlike the other two logs, this search takes no limit. Three of the four rows belong to user
    // 1, and the five old elements are replaced.
    CSystemLogDataProcess::Select(out, -1, kUsers, At(0, 0, 0), At(23, 0, 0));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].LSH, 1u);
    EXPECT_EQ(out[0].HappenTime, At(8, 0, 0));
    EXPECT_EQ(out[0].eLogType, tagSystemLog::UserLogin);
    EXPECT_STREQ(out[0].Content, "user 'admin'");
    EXPECT_EQ(out[0].CurrentUserLSH, 1u);
    CSystemLogDataProcess::Select(out, tagSystemLog::Lock, kUsers, At(0, 0, 0), At(23, 0, 0));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].LSH, 2u);
    // Both ends are inclusive, so the rows at exactly 9:00 and 9:30 match, one from each user.
    CSystemLogDataProcess::Select(out, -1, {1, 2}, At(9, 0, 0), At(9, 30, 0));
    EXPECT_EQ(out.size(), 2u);
    // An empty user list finds nothing, as in the alarm and operation logs.
    CSystemLogDataProcess::Select(out, -1, {}, At(0, 0, 0), At(23, 0, 0));
    EXPECT_TRUE(out.empty());
}
