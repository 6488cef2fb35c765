// Record-schedule templates: loading, editing and matching a week of spans.

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "module/InfoMgr/DataProcess/RecordScheduleTemplateDataProcess.h"
#include "module/InfoMgr/DataProcess/RecordingTimeDataProcess.h"
#include "module/InfoMgr/UserMgr/RecordSchedule.h"
#include "module/Public/Error.h"
#include "support/TempDb.h"
#include "module/InfoMgr/DataProcess/DataProcessFixture.h"

using namespace Corvane;

namespace {

using RT = tagRecordingTimeData::RecordType;

// A local time on some day; only the time of day matters to the spans.
long At(int iDay, int iHour, int iMin, int iSec = 0) {
    struct tm t = {};
    // tm_year counts from 1900 and tm_mon from 0, so day 0 is 2 March 2020 and iDay 5 gives 7
    // March.
    t.tm_year = 120;
    t.tm_mon = 2;
    t.tm_mday = 2 + iDay;
    t.tm_hour = iHour;
    t.tm_min = iMin;
    t.tm_sec = iSec;
    // A negative value makes mktime work out daylight saving itself, so the given hour stays the
    // local wall-clock hour.
    t.tm_isdst = -1;
    return static_cast<long>(mktime(&t));
}

// Both ends fall on the same day and on full hours, so Span(1, 2) runs from 01:00:00 to 02:00:00.
CRecordingTime Span(int iBeginHour, int iEndHour, RT eType = tagRecordingTimeData::RecordContinuous, int iDay = 0) {
    return CRecordingTime(At(iDay, iBeginHour, 0), At(iDay, iEndHour, 0), eType);
}

// A week whose every day holds the given spans.
RecordingWeek Week(size_t uDays, const std::vector<CRecordingTime>& vDay) { return RecordingWeek(uDays, vDay); }

// One database serves the whole suite, and edited templates are not put back. The tests therefore
// write to different templates; a new test should pick an index no other test uses.
class ScheduleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pDb.reset(new Corvane::TempDb()); }
    static void TearDownTestSuite() { s_pDb.reset(); }
    static CRecordScheduleMgr* Mgr() { return CSingleton<CRecordScheduleMgr>::Instance(); }

    // Gives template uIndex the week's spans on all of its days.
    static void Store(unsigned int uIndex, const RecordingWeek& week) {
        CRecordSchedule* p = Mgr()->GetRecordSchedule(uIndex);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(p, nullptr);
        // Days beyond the end of the given week are set to an empty list, so spans from an earlier
        // use of the template cannot survive and disturb a match.
        for (unsigned int d = 0; d < CRecordSchedule::DaysOfWeek; ++d)
            p->SetRecordingTimes(d < week.size() ? week[d] : std::vector<CRecordingTime>(), d);
    }

    static std::unique_ptr<Corvane::TempDb> s_pDb;
};

std::unique_ptr<Corvane::TempDb> ScheduleTest::s_pDb;

TEST(RecordingTime, OnlyTimeOfDayAndTypeCount) {
    const CRecordingTime a(At(0, 8, 0), At(0, 12, 0), tagRecordingTimeData::RecordMotion);
    const CRecordingTime b(At(5, 8, 0), At(5, 12, 0), tagRecordingTimeData::RecordMotion);
    const CRecordingTime c(At(0, 8, 0), At(0, 12, 0), tagRecordingTimeData::RecordAlarm);
    // One second more at the end is enough to make two spans different.
    const CRecordingTime d(At(0, 8, 0), At(0, 12, 0, 1), tagRecordingTimeData::RecordMotion);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == d);
    // Negative times count as midnight. A plain conversion of -5 and -1 would end in 55 and 59
    // seconds and could not equal 00:00:00.
    EXPECT_TRUE(CRecordingTime(-5, -1, tagRecordingTimeData::RecordContinuous) ==
                CRecordingTime(At(3, 0, 0), At(3, 0, 0), tagRecordingTimeData::RecordContinuous));
}

TEST_F(ScheduleTest, LoadsTheShippedTemplates) {
    std::vector<CRecordSchedule*> vAll;
    Mgr()->GetRecordSchedule(vAll);
    ASSERT_EQ(vAll.size(), 66u);
    // Index and number differ by one: indexes 0 to 65 hold the templates numbered 1 to 66, so
    // index 66 is already past the end.
    EXPECT_EQ(vAll[0]->GetTemplateNo(), 1u);
    EXPECT_EQ(vAll[65]->GetTemplateNo(), 66u);
    EXPECT_EQ(Mgr()->GetRecordSchedule(66u), nullptr);
    // "Day Template": all day, every day including holidays.
    std::vector<CRecordingTime> vSpans;
    // Days run from 0 to 7, and day 7 is the holiday entry.
    vAll[0]->GetRecordingTimes(vSpans, 7);
    ASSERT_EQ(vSpans.size(), 1u);
    EXPECT_EQ(CRecordingTime::TimeOfDay(vSpans[0].GetBeginTime()), "00:00:00");
    EXPECT_EQ(CRecordingTime::TimeOfDay(vSpans[0].GetEndTime()), "23:59:59");
}

TEST_F(ScheduleTest, RewrittenTemplateIsStoredAndFoundWithinItsBlockOnly) {
    const RecordingWeek week = Week(8, {Span(1, 2, tagRecordingTimeData::RecordEvent), Span(3, 4)});
    Store(4, week);

    // The second argument is the first index to try and the third is how many to try. Starting at
    // 0 covers indexes 0 to 10 and finds 4; starting at 11 covers 11 to 21 and misses it.
    EXPECT_EQ(Mgr()->MathRecordSchedule(week, 0, 11, 0), 4u);
    EXPECT_EQ(Mgr()->MathRecordSchedule(week, 11, 11, 0), CRecordScheduleMgr::s_uNoMatch);

    // The rows follow the held copy: day rows are 8 * number - 7 + day.
    std::vector<tagRecordingTimeData> vRows;
    // Index 4 is template number 5, so day 3 has the row 8 * 5 - 7 + 3 = 36.
    CRecordingTimeDataProcess::SelectByScheduleLSH(vRows, 8 * 5 - 7 + 3);
    ASSERT_EQ(vRows.size(), 2u);
    EXPECT_EQ(vRows[0].eRecordType, tagRecordingTimeData::RecordEvent);

    Mgr()->GetRecordSchedule(4u)->DelRecordingTimes(3);
    CRecordingTimeDataProcess::SelectByScheduleLSH(vRows, 8 * 5 - 7 + 3);
    EXPECT_TRUE(vRows.empty());
    // One emptied day is enough to stop the whole week from matching.
    EXPECT_EQ(Mgr()->MathRecordSchedule(week, 0, 11, 0), CRecordScheduleMgr::s_uNoMatch);
}

TEST_F(ScheduleTest, MatchOnFirstSpansServesDevicesWithFewerSpans) {
    const std::vector<CRecordingTime> vSix = {Span(0, 1), Span(2, 3), Span(4, 5), Span(6, 7), Span(8, 9), Span(10, 11)};
    Store(20, Week(8, vSix));
    CRecordSchedule* p = Mgr()->GetRecordSchedule(20u);

    std::vector<CRecordingTime> vFirstFour(vSix.begin(), vSix.begin() + 4);
    std::vector<CRecordingTime> vOtherTail = vFirstFour;
    // The fifth span differs from the template's 08:00 to 09:00, but a comparison limited to four
    // spans does not reach it. The full comparison below does.
    vOtherTail.push_back(Span(20, 21));
    EXPECT_TRUE(p->Compare(Week(8, vOtherTail), 4));
    EXPECT_TRUE(p->Compare(Week(8, vFirstFour), 4));
    // Three spans are fewer than the four compared, while the template has a fourth, so the days
    // differ.
    EXPECT_FALSE(p->Compare(Week(8, {vSix.begin(), vSix.begin() + 3}), 4));
    EXPECT_FALSE(*p == Week(8, vOtherTail));

    // A template day shorter than the span count must match exactly.
    const std::vector<CRecordingTime> vTwo = {Span(0, 1), Span(2, 3)};
    Store(21, Week(8, vTwo));
    p = Mgr()->GetRecordSchedule(21u);
    EXPECT_TRUE(p->Compare(Week(8, vTwo), 4));
    std::vector<CRecordingTime> vThree = vTwo;
    vThree.push_back(Span(4, 5));
    // The first two spans agree, yet the template has nothing to set against the third one, which
    // still lies within the limit of four.
    EXPECT_FALSE(p->Compare(Week(8, vThree), 4));
    // The block covers indexes 11 to 21, so the match sits on its last entry. Template 20 begins
    // with the same two spans but goes on after them, so it must be passed over.
    EXPECT_EQ(Mgr()->MathRecordSchedule(Week(8, vTwo), 11, 11, 4), 21u);
}

TEST_F(ScheduleTest, SevenDayWeekIgnoresHolidaysAndOtherSizesNeverMatch) {
    RecordingWeek week = Week(8, {Span(5, 6)});
    Store(30, week);
    // Only the holiday entry changes; days 0 to 6 keep the span from 05:00 to 06:00.
    Mgr()->GetRecordSchedule(30u)->SetRecordingTimes({Span(7, 8)}, 7);
    CRecordSchedule* p = Mgr()->GetRecordSchedule(30u);
    EXPECT_FALSE(*p == week);
    // A week of seven days is compared with days 0 to 6 only, so the changed holiday does not
    // count. Weeks of six or nine days are refused whatever they hold.
    EXPECT_TRUE(*p == Week(7, {Span(5, 6)}));
    EXPECT_FALSE(*p == Week(6, {Span(5, 6)}));
    EXPECT_FALSE(p->Compare(Week(9, {Span(5, 6)}), 1));
}

TEST_F(ScheduleTest, SearchStopsAtTheLastTemplate) {
    const RecordingWeek week = Week(8, {Span(13, 14, tagRecordingTimeData::RecordTamper)});
    Store(65, week);
    // The block would run from 60 to 70, but the last index is 65, so the search has to end there
    // and still report the match on it.
    EXPECT_EQ(Mgr()->MathRecordSchedule(week, 60, 11, 0), 65u);
    EXPECT_EQ(Mgr()->MathRecordSchedule(week, 66, 11, 0), CRecordScheduleMgr::s_uNoMatch);
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps round to 0x10, so an end computed by plain addition would
    // lie before the start. The result must still be no match.
    EXPECT_EQ(Mgr()->MathRecordSchedule(week, 0xFFFFFFF0u, 0x20u, 0), CRecordScheduleMgr::s_uNoMatch);
}

TEST_F(ScheduleTest, RenameIsStored) {
    CRecordSchedule* p = Mgr()->GetRecordSchedule(2u);
    EXPECT_TRUE(p->SetTemplateName("Night"));
    // Storing the same name again also counts as success.
    EXPECT_TRUE(p->SetTemplateName("Night"));
    std::vector<tagRecordScheduleTemplate> vRows;
    CRecordScheduleTemplateDataProcess::SelectAll(vRows);
    ASSERT_GE(vRows.size(), 3u);
    EXPECT_STREQ(vRows[2].Name, "Night");
    EXPECT_EQ(p->GetTemplateName(), "Night");
}

TEST_F(ScheduleTest, SpanThatIsNotStoredIsNotHeldAndTheRestOfTheDayIs) {
    // The database refuses the span that begins at 05:00.
    Corvane::TempDb::Exec(
        "CREATE TEMP TRIGGER RefuseFive BEFORE INSERT ON TCfg_RecordingTime WHEN NEW.BeginTime = '05:00:00' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::vector<CRecordingTime> vGiven = {Span(1, 2), Span(5, 6), Span(7, 8)};
    const std::vector<CRecordingTime> vStored = {Span(1, 2), Span(7, 8)};
    // Index 50 is template number 51, so the row for day 2 is 8 * 51 - 7 + 2 = 403.
    const unsigned int uDay = 2, uDayRow = 8 * 51 - 7 + uDay;
    CRecordSchedule* p = Mgr()->GetRecordSchedule(50u);
    ASSERT_NE(p, nullptr);
    // The refused insert is tried without and with an error sink, as the way the failure is
    // reported must not change what is kept. The second pass starts from the two rows of the
    // first, so two rows at its end also show that the day is replaced and not extended.
    for (bool bSink : {false, true}) {
        std::unique_ptr<DataProcessTest::TakingSink> pSink(bSink ? new DataProcessTest::TakingSink : nullptr);
        p->SetRecordingTimes(vGiven, uDay);
        std::vector<CRecordingTime> vHeld;
        p->GetRecordingTimes(vHeld, uDay);
        EXPECT_EQ(vHeld, vStored) << (bSink ? "with a sink" : "without a sink");
        std::vector<tagRecordingTimeData> vRows;
        CRecordingTimeDataProcess::SelectByScheduleLSH(vRows, uDayRow);
        EXPECT_EQ(vRows.size(), 2u);
    }
    // The suite shares its database, so a trigger left behind would refuse spans at 05:00 in other
    // tests.
    Corvane::TempDb::Exec("DROP TRIGGER RefuseFive;");
}

TEST_F(ScheduleTest, TemplateWithoutEightDaysIsInconsistent) {
    Corvane::TempDb::Exec("DELETE FROM TCfg_RecordSchedule WHERE TemplateNo = 40 AND DayOfWeek = 7;");
    try {
        // The template is built directly from the database, which leaves the copies held by the
        // manager alone.
        CRecordSchedule schedule(40, "");
        FAIL() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.m_nFirstLevelCode, 4);
    }
    // Puts the row back under the id the day formula expects: 8 * 40 - 7 + 7 is 8 * 40, or 320.
    Corvane::TempDb::Exec("INSERT INTO TCfg_RecordSchedule (LSH, DayOfWeek, TemplateNo) VALUES (8 * 40, 7, 40);");
}

}  // namespace
