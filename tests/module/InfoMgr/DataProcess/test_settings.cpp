// Settings, e-mail account and record-schedule tables against real temporary databases.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/EmailDataProcess.h"
#include "module/InfoMgr/DataProcess/RecordScheduleDataProcess.h"
#include "module/InfoMgr/DataProcess/RecordScheduleTemplateDataProcess.h"
#include "module/InfoMgr/DataProcess/RecordingTimeDataProcess.h"
#include "module/InfoMgr/DataProcess/SystemParamDataProcess.h"
#include "module/Public/Encrypt.h"
#include "module/Public/Error.h"
#include "support/TempDb.h"
#include "DataProcessFixture.h"

using namespace Corvane;
using TempDb = Corvane::Test::TempDb;

namespace {

using DataProcessTest::Count;
using DataProcessTest::LocalTime;
using DataProcessTest::TakingSink;

// A time of day as the period reader gives it back.
int TimeOfDay(int h, int mi, int s)
{
    // The date part is 4 January 1970. That keeps midnight positive even far east of Greenwich: at
    // UTC+14 it is 3 * 86400 - 50400 = 208800.
    return LocalTime(1970, 1, 4, h, mi, s);
}

// Gives values that a round trip can tell apart. The seven paths differ from one another, so two
// swapped columns would show, and flags such as EnableRuleShow and EnableHighlight are the reverse
// of a new record's defaults, so a column that is not saved would show too.
tagSystemParamData CustomSettings()
{
    tagSystemParamData d;
    d.TVWallCycleTime = 120;
    d.LogRetentionTime = 7;
    d.PictureQuality = tagSystemParamData::PicQualityLow;
    d.ePlaybackPriority = tagSystemParamData::PlaybackPriorityNVR;
    d.IsEnableToolBar = false;
    d.IsAutoStart = true;
    d.IsAutoLogin = true;
    // The apostrophe checks that the path reaches the table as a value and not as part of the SQL
    // text.
    CopyToField(d.VideoFile, "/v/it's/");
    CopyToField(d.CaptureFile, "/c/");
    CopyToField(d.DeviceConfigFile, "/d/");
    CopyToField(d.MotionSoundFile, "/s/motion.wav");
    CopyToField(d.VideoAbnormalSoundFile, "/s/video.wav");
    CopyToField(d.AlarmInputSoundFile, "/s/alarm.wav");
    CopyToField(d.DeviceAbnormalSoundFile, "/s/device.wav");
    d.eConfigType = tagSystemParamData::DefaultConfig;   // not used by the save
    d.NetworkPerformance = tagSystemParamData::PicQualityLow;
    d.PlayPerformance = tagSystemParamData::PicQualityMedium;
    d.eDisplayScale = tagSystemParamData::Display16To9;
    d.IsAutoSyncTime = true;
    CopyToField(d.SyncTime, "23:10:05");
    d.IsResumePreview = true;
    d.InstantPlaybackTime = 600;
    d.eCOMJoystick = static_cast<tagSystemParamData::COMJoystick>(2);
    d.EnableHighlight = true;
    d.EnableRuleShow = false;
    d.EnableAutoChangeStreamType = false;
    return d;
}

} // namespace

// These are the values of a record no Select has touched. The two times start at 0xFFFFFFFF, not
// 0, which differs from what a Select without a matching row leaves behind.
TEST(SystemParamDataProcess, NewRecordDefaults)
{
    tagSystemParamData d;
    EXPECT_EQ(d.TVWallCycleTime, 0xFFFFFFFFu);
    EXPECT_EQ(d.LogRetentionTime, 0xFFFFFFFFu);
    EXPECT_STREQ(d.SyncTime, "00:00:00");
    EXPECT_TRUE(d.EnableRuleShow);
    EXPECT_TRUE(d.EnableAutoChangeStreamType);
    EXPECT_FALSE(d.EnableHighlight);
    EXPECT_EQ(d.InstantPlaybackTime, 0u);
}

TEST(SystemParamDataProcess, DefaultRowAndMissingCustomisedRow)
{
    TempDb db;
    tagSystemParamData d;
    // A new database already contains the default row, so this Select succeeds without any save
    // before it. The 300 seconds and the video path come from that row, as a new record has 0 for
    // InstantPlaybackTime.
    ASSERT_TRUE(CSystemParamDataProcess::Select(d, tagSystemParamData::DefaultConfig));
    EXPECT_EQ(d.eConfigType, tagSystemParamData::DefaultConfig);
    EXPECT_STREQ(d.SyncTime, "00:00:00");
    EXPECT_STREQ(d.VideoFile, "File/video/");
    EXPECT_EQ(d.InstantPlaybackTime, 300u);
    EXPECT_TRUE(d.EnableRuleShow);

    tagSystemParamData none;
    // A Select that finds no row still overwrites the record. EnableRuleShow goes from true to
    // false, SyncTime from "00:00:00" to empty and the two times from 0xFFFFFFFF to 0. A caller
    // that gets false must not go on as if the constructor's defaults were still there.
    EXPECT_FALSE(CSystemParamDataProcess::Select(none, tagSystemParamData::CustomizeConfig));
    EXPECT_EQ(none.TVWallCycleTime, 0u);
    EXPECT_EQ(none.LogRetentionTime, 0u);
    EXPECT_STREQ(none.SyncTime, "");
    EXPECT_FALSE(none.EnableRuleShow);
    EXPECT_FALSE(none.EnableAutoChangeStreamType);
}

TEST(SystemParamDataProcess, CustomisedRowIsInsertedOnceThenUpdated)
{
    TempDb db;
    tagSystemParamData in = CustomSettings();
    // No row with ConfigType 1 exists yet, so this call has to insert one. The second call further
    // down finds it and must change it in place, which is why the row count is checked after both.
    CSystemParamDataProcess::UpdateCustomize(in);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TCfg_SystemParam WHERE ConfigType = 1"), 1);

    tagSystemParamData out;
    ASSERT_TRUE(CSystemParamDataProcess::Select(out, tagSystemParamData::CustomizeConfig));
    // The input said DefaultConfig, yet the row comes back as customised. The kind is decided by
    // UpdateCustomize and not by the record passed in.
    EXPECT_EQ(out.eConfigType, tagSystemParamData::CustomizeConfig);
    EXPECT_EQ(out.TVWallCycleTime, 120u);
    EXPECT_EQ(out.LogRetentionTime, 7u);
    EXPECT_EQ(out.PictureQuality, tagSystemParamData::PicQualityLow);
    EXPECT_EQ(out.ePlaybackPriority, tagSystemParamData::PlaybackPriorityNVR);
    EXPECT_FALSE(out.IsEnableToolBar);
    EXPECT_TRUE(out.IsAutoStart);
    EXPECT_TRUE(out.IsAutoLogin);
    EXPECT_STREQ(out.VideoFile, "/v/it's/");
    EXPECT_STREQ(out.CaptureFile, "/c/");
    EXPECT_STREQ(out.DeviceConfigFile, "/d/");
    EXPECT_STREQ(out.MotionSoundFile, "/s/motion.wav");
    EXPECT_STREQ(out.VideoAbnormalSoundFile, "/s/video.wav");
    EXPECT_STREQ(out.AlarmInputSoundFile, "/s/alarm.wav");
    EXPECT_STREQ(out.DeviceAbnormalSoundFile, "/s/device.wav");
    EXPECT_EQ(out.NetworkPerformance, tagSystemParamData::PicQualityLow);
    EXPECT_EQ(out.PlayPerformance, tagSystemParamData::PicQualityMedium);
    EXPECT_EQ(out.eDisplayScale, tagSystemParamData::Display16To9);
    EXPECT_TRUE(out.IsAutoSyncTime);
    EXPECT_STREQ(out.SyncTime, "23:10:05");
    EXPECT_TRUE(out.IsResumePreview);
    EXPECT_EQ(out.InstantPlaybackTime, 600u);
    EXPECT_EQ(out.eCOMJoystick, 2);
    EXPECT_TRUE(out.EnableHighlight);
    EXPECT_FALSE(out.EnableRuleShow);
    EXPECT_FALSE(out.EnableAutoChangeStreamType);

    // One number and one text are changed in the same input record, and the rest is saved again
    // with its old values.
    in.InstantPlaybackTime = 180;
    CopyToField(in.CaptureFile, "/other/");
    CSystemParamDataProcess::UpdateCustomize(in);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TCfg_SystemParam WHERE ConfigType = 1"), 1);
    ASSERT_TRUE(CSystemParamDataProcess::Select(out, tagSystemParamData::CustomizeConfig));
    EXPECT_EQ(out.InstantPlaybackTime, 180u);
    EXPECT_STREQ(out.CaptureFile, "/other/");

    // The default row and its version are never written.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TCfg_SystemParam WHERE ConfigType = 0 AND DatabaseVersion = 100020000 "
                    "AND InstantPlaybackTime = 300"),
              1);

    // Removes the customised row alone. The default row must survive, since it is what remains to
    // be read afterwards.
    CSystemParamDataProcess::DeleteCustomize();
    EXPECT_FALSE(CSystemParamDataProcess::Select(out, tagSystemParamData::CustomizeConfig));
    EXPECT_TRUE(CSystemParamDataProcess::Select(out, tagSystemParamData::DefaultConfig));
}

TEST(SystemParamDataProcess, OverlongTextsAreCutOnReading)
{
    TempDb db;
    // Creates the customised row first, because the UPDATE below changes an existing row and would
    // otherwise match nothing.
    CSystemParamDataProcess::UpdateCustomize(CustomSettings());
    // Writes straight to the table, because the record's own fields have no room for texts this
    // long.
    CBaseProcess::Execute("UPDATE TCfg_SystemParam SET SyncTime = ?, VideoFile = ? WHERE ConfigType = 1",
                          {std::string("12:34:56.789"), std::string(300, 'v')});
    tagSystemParamData out;
    ASSERT_TRUE(CSystemParamDataProcess::Select(out, tagSystemParamData::CustomizeConfig));
    // Of the 12 stored characters the first 8 are kept, which drops the milliseconds.
    EXPECT_STREQ(out.SyncTime, "12:34:56");
    // Of 300 characters 256 remain, and the terminator must follow them, or building the string
    // would run past the field.
    EXPECT_EQ(std::string(out.VideoFile), std::string(256, 'v'));
}

TEST(EmailDataProcess, EmptyInsertUpdateAndDelete)
{
    TempDb db;
    tagEmailData out;
    // Port and address are filled with leftovers on purpose. Select on the empty table must return
    // false and also put the defaults back, so port 1 becomes 25 and "stale" becomes empty.
    out.SMTPPort = 1;
    CopyToField(out.SMTPAddr, "stale");
    EXPECT_FALSE(CEmailDataProcess::Select(out));
    EXPECT_EQ(out.SMTPPort, 25);
    EXPECT_STREQ(out.SMTPAddr, "");

    tagEmailData in;
    CopyToField(in.SMTPAddr, "smtp.example.org");
    in.SMTPPort = 465;
    CopyToField(in.SMTPUserName, "mailer");
    CopyToField(in.SMTPPwd, "p'w");
    CopyToField(in.EmailFrom, "a@example.org");
    CopyToField(in.EmailTo, "b@example.org;c@example.org");
    in.IsSSL = true;
    // There is no separate insert call in this test: Update on an empty table creates the account
    // row, and a later Update must reuse it so that the count stays at 1.
    CEmailDataProcess::Update(in);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TCfg_Email"), 1);

    // Reads the columns directly, since CEmailDataProcess::Select would hand back decoded text and
    // hide how it is stored.
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT SMTPUserName, SMTPPwd FROM TCfg_Email", rs);
    std::string storedName, storedPwd;
    // The comparison works only because encoding the same text twice gives the same result. An
    // encoding with a random part would have to be checked by decoding instead.
    Encrypt::Base64AESEncode(storedName, "mailer");
    Encrypt::Base64AESEncode(storedPwd, "p'w");
    EXPECT_EQ(rs.GetString(0), storedName);
    EXPECT_EQ(rs.GetString(1), storedPwd);
    // Lets go of the query before the table is read and written again through the data layer.
    rs.Detach();

    ASSERT_TRUE(CEmailDataProcess::Select(out));
    EXPECT_STREQ(out.SMTPAddr, "smtp.example.org");
    EXPECT_EQ(out.SMTPPort, 465);
    EXPECT_STREQ(out.SMTPUserName, "mailer");
    EXPECT_STREQ(out.SMTPPwd, "p'w");
    EXPECT_STREQ(out.EmailFrom, "a@example.org");
    EXPECT_STREQ(out.EmailTo, "b@example.org;c@example.org");
    EXPECT_TRUE(out.IsSSL);
    EXPECT_FALSE(out.IsSTARTTLS);

    // Port 0 is a value that could be mistaken for "not set". It must come back as 0, while the
    // default of 25 appears only when there is no row.
    in.SMTPPort = 0;
    in.IsSSL = false;
    in.IsSTARTTLS = true;
    CEmailDataProcess::Update(in);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TCfg_Email"), 1);
    ASSERT_TRUE(CEmailDataProcess::Select(out));
    EXPECT_EQ(out.SMTPPort, 0);   // a stored 0 stays 0
    EXPECT_TRUE(out.IsSTARTTLS);

    CEmailDataProcess::DeleteAll();
    EXPECT_FALSE(CEmailDataProcess::Select(out));
    EXPECT_EQ(out.SMTPPort, 25);
}

TEST(RecordSchedule, ShippedTemplatesDaysAndBuiltInPeriods)
{
    TempDb db;
    std::vector<tagRecordScheduleTemplate> templates;
    CRecordScheduleTemplateDataProcess::SelectAll(templates);
    // A new database ships with 66 templates of 8 days, which makes 528 day rows.
    ASSERT_EQ(templates.size(), 66u);
    for (unsigned int t = 1; t <= 66; ++t)
    {
        EXPECT_EQ(templates[t - 1].No, t);
        std::vector<tagRecordScheduleData> days;
        CRecordScheduleDataProcess::SelectByTemplateNo(days, t);
        ASSERT_EQ(days.size(), 8u);
        for (unsigned int d = 0; d < 8; ++d)
        {
            EXPECT_EQ(days[d].DayOfWeek, static_cast<int>(d));
            EXPECT_EQ(days[d].TemplateNo, t);
            // Day keys run without gaps in template order. Template 1 has 1 to 8, template 2 has 9
            // to 16, and template 66 has 521 to 528. Changing the order in which the shipped rows
            // are created would break this.
            EXPECT_EQ(days[d].LSH, 8 * t - 7 + d);   // layout the version import relies on
        }
    }

    // Built-in periods: first template of a kind all day, every day; second
    // Monday to Friday; third (record and capture) on events.
    struct Case
    {
        unsigned int uiTemplate;
        // Counts from 0 for Monday, so 4 is Friday and 5 is Saturday. Template 2 shows the edge
        // between them, with one period on day 4 and none on day 5.
        unsigned int uiDay;
        // Either 0 or 1 in these cases. With 0 the record type beside it is a filler that is not
        // compared.
        size_t count;
        int iType;
    } cases[] = {
        {1, 0, 1, tagRecordingTimeData::RecordContinuous},  {1, 7, 1, tagRecordingTimeData::RecordContinuous},
        {2, 4, 1, tagRecordingTimeData::RecordContinuous},  {2, 5, 0, 0},
        {3, 2, 1, tagRecordingTimeData::RecordEvent},       {4, 0, 0, 0},
        {12, 6, 1, tagRecordingTimeData::RecordMotion},     {13, 1, 1, tagRecordingTimeData::RecordMotion},
        {14, 0, 0, 0},                                      {23, 0, 1, tagRecordingTimeData::RecordTamper},
        {34, 0, 1, tagRecordingTimeData::RecordVideoLoss},  {45, 0, 1, tagRecordingTimeData::RecordAlarm},
        {56, 3, 1, tagRecordingTimeData::RecordContinuous}, {58, 3, 1, tagRecordingTimeData::RecordEvent},
        {66, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The trace number joins both values, so 25 means template 2, day 5. Days stay below 10,
        // which keeps the numbers distinct.
        SCOPED_TRACE(c.uiTemplate * 10 + c.uiDay);
        std::vector<tagRecordingTimeData> periods;
        // Works out the day's key from the layout checked above. Template 13, day 1 gives 8 * 13 -
        // 7 + 1 = 98.
        CRecordingTimeDataProcess::SelectByScheduleLSH(periods, 8 * c.uiTemplate - 7 + c.uiDay);
        ASSERT_EQ(periods.size(), c.count);
        // Empty days have no first entry, so periods[0] may be read only when a period is
        // expected.
        if (c.count)
        {
            EXPECT_EQ(periods[0].eRecordType, c.iType);
            EXPECT_EQ(periods[0].BeginTime, TimeOfDay(0, 0, 0));
            EXPECT_EQ(periods[0].EndTime, TimeOfDay(23, 59, 59));
        }
    }
}

TEST(RecordSchedule, RenameTemplate)
{
    TempDb db;
    CRecordScheduleTemplateDataProcess::Update("Night's watch", 5);
    std::vector<tagRecordScheduleTemplate> templates;
    CRecordScheduleTemplateDataProcess::SelectAll(templates);
    ASSERT_EQ(templates.size(), 66u);
    // Numbers start at 1 and the list is in number order, so template 5 sits at index 4. Its
    // neighbour at index 5 must keep its empty name, which shows that the rename reached no
    // further than the given number.
    EXPECT_STREQ(templates[4].Name, "Night's watch");
    EXPECT_STREQ(templates[5].Name, "");
}

TEST(RecordSchedule, DaySchedulesInsertUpdateDelete)
{
    TempDb db;
    tagRecordScheduleData a, b;
    a.DayOfWeek = tagRecordScheduleData::Holiday;
    // Number 70 lies above the 66 shipped templates, so the two days inserted here are the only
    // ones it has.
    a.TemplateNo = 70;
    b.DayOfWeek = tagRecordScheduleData::Monday;
    b.TemplateNo = 70;
    CRecordScheduleDataProcess::InsertInto(a);
    CRecordScheduleDataProcess::InsertInto(b);
    // The shipped days use the keys 1 to 528, so a new row must get a higher one.
    EXPECT_GT(a.LSH, 8u * 66);
    EXPECT_EQ(b.LSH, a.LSH + 1);
    std::vector<tagRecordScheduleData> days;
    CRecordScheduleDataProcess::SelectByTemplateNo(days, 70);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].LSH, b.LSH);   // by day, not by key

    // Sunday still sorts after Monday, so the changed row stays at index 1 and can be checked
    // there.
    a.DayOfWeek = tagRecordScheduleData::Sunday;
    CRecordScheduleDataProcess::Update(a);
    CRecordScheduleDataProcess::SelectByTemplateNo(days, 70);
    EXPECT_EQ(days[1].DayOfWeek, tagRecordScheduleData::Sunday);
    CRecordScheduleDataProcess::DeleteByTemplateNo(70);
    CRecordScheduleDataProcess::SelectByTemplateNo(days, 70);
    EXPECT_TRUE(days.empty());
}

TEST(RecordingTime, ReplacingTheDaysPeriods)
{
    TempDb db;
    // Comes to 27 by the key layout of the shipped days. The day has no periods at the start, so
    // the counts below include only what this test adds.
    const unsigned int day = 8 * 4 - 7 + 2;   // template 4, Wednesday: empty
    // The periods are listed out of order, evening first, to show that reading sorts them. Their
    // date in 2010 is not kept: the reader returns the same times of day on 4 January 1970.
    struct
    {
        int begin, end, type;
    } in[] = {
        {LocalTime(2010, 1, 2, 18, 0, 0), LocalTime(2010, 1, 2, 23, 59, 59), tagRecordingTimeData::RecordMotion},
        {-5, LocalTime(2010, 1, 2, 6, 0, 0), tagRecordingTimeData::RecordContinuous},
        {LocalTime(2010, 1, 2, 8, 30, 0), LocalTime(2010, 1, 2, 12, 0, 0), tagRecordingTimeData::RecordOther},
    };
    std::vector<unsigned int> keys;
    for (auto& p : in)
    {
        tagRecordingTimeData d;
        d.BeginTime = p.begin;
        d.EndTime = p.end;
        d.eRecordType = static_cast<tagRecordingTimeData::RecordType>(p.type);
        d.RecordScheduleLSH = day;
        // InsertInto reports success and stores the new key in d. The keys are collected in
        // insertion order, so keys[0] belongs to the evening period.
        EXPECT_TRUE(CRecordingTimeDataProcess::InsertInto(d));
        EXPECT_NE(d.LSH, 0xFFFFFFFFu);
        keys.push_back(d.LSH);
    }
    // A negative begin is stored as midnight.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TCfg_RecordingTime WHERE BeginTime = '00:00:00' AND RecordScheduleLSH = " +
                    std::to_string(day)),
              1);

    std::vector<tagRecordingTimeData> out;
    CRecordingTimeDataProcess::SelectByScheduleLSH(out, day);
    ASSERT_EQ(out.size(), 3u);   // sorted by time of day
    EXPECT_EQ(out[0].BeginTime, TimeOfDay(0, 0, 0));
    EXPECT_EQ(out[0].EndTime, TimeOfDay(6, 0, 0));
    EXPECT_EQ(out[0].eRecordType, tagRecordingTimeData::RecordContinuous);
    EXPECT_EQ(out[1].BeginTime, TimeOfDay(8, 30, 0));
    EXPECT_EQ(out[1].eRecordType, tagRecordingTimeData::RecordOther);
    EXPECT_EQ(out[2].BeginTime, TimeOfDay(18, 0, 0));
    EXPECT_EQ(out[2].EndTime, TimeOfDay(23, 59, 59));
    EXPECT_EQ(out[2].RecordScheduleLSH, day);
    // The evening period was inserted first but is read last, and its key must have moved with it.
    EXPECT_EQ(out[2].LSH, keys[0]);

    // Only the end changes. The begin still holds the 1970 value from the reader, so times on two
    // different dates are passed to Update together, which works because just the time of day
    // counts.
    out[1].EndTime = LocalTime(2010, 1, 2, 13, 0, 0);
    CRecordingTimeDataProcess::Update(out[1]);
    CRecordingTimeDataProcess::Delete(keys[0]);
    CRecordingTimeDataProcess::SelectByScheduleLSH(out, day);
    // With the evening period gone, the midnight and 08:30 periods remain in that order, so index
    // 1 is still the one whose end was moved to 13:00.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].EndTime, TimeOfDay(13, 0, 0));

    CRecordingTimeDataProcess::DeleteByScheduleLSH(day);
    CRecordingTimeDataProcess::SelectByScheduleLSH(out, day);
    EXPECT_TRUE(out.empty());
    CRecordingTimeDataProcess::SelectByScheduleLSH(out, 1);   // other days untouched
    EXPECT_EQ(out.size(), 1u);
}

TEST(RecordingTime, FailedInsertGivesMinusOneWhenTaken)
{
    TempDb db;
    // Without its table the insert is certain to fail.
    TempDb::Exec("DROP TABLE TCfg_RecordingTime;");
    tagRecordingTimeData d;
    // A recognisable key that shows whether the failed insert writes to it. When the error is
    // thrown, the 5 stays.
    d.LSH = 5;
    EXPECT_THROW(CRecordingTimeDataProcess::InsertInto(d), CError);
    EXPECT_EQ(d.LSH, 5u);
    // While this object exists the same failure is no longer thrown to the caller. InsertInto
    // returns false instead and sets the key to 0xFFFFFFFF, so the old 5 cannot be taken for the
    // key of a stored period.
    TakingSink sink;
    EXPECT_FALSE(CRecordingTimeDataProcess::InsertInto(d)) << "a span that was not stored";
    EXPECT_EQ(d.LSH, 0xFFFFFFFFu);
}
