// Searches against the simulated recorder: what they find agrees with the
// recording history the recorder plays from.
#include "module/Playback/RemoteFindFile.h"

#include "module/Playback/PlaybackSite.h"
#include "platform/orbnet/OrbNetPlayback.h"

#include <cstring>
#include <set>

using namespace Corvane;

namespace {

// Error codes of module 3, as these tests expect them: sub code 1 goes with a failed device call,
// and sub code 0 with errors found without the device, such as a stop or an unknown tag.
uint64_t Code(uint32_t sub, uint32_t detail)
{
    return CErrorMgr::CreateErrorCode(3, sub, detail);
}

// The reference list for the searches. A recording that ends exactly at begin is left out, while
// one that begins exactly at end is included.
std::vector<OrbNetSim::RecordFile> HistoryIn(int channel, int32_t begin, int32_t end)
{
    std::vector<OrbNetSim::RecordFile> out;
    for (const auto& f : OrbNetSim::RecordHistory("PB-0001", channel))
        if (f.end > begin && f.begin <= end)
            out.push_back(f);
    return out;
}

// Names the camera whose recordings are wanted from the PC-based NVR. The identifier is the one
// HistoryIn uses, so both sides speak of the same recordings. The struct starts zeroed, so fields
// not set here are 0.
tagDeviceData Camera()
{
    tagDeviceData d{};
    std::strcpy(d.Address, "192.0.2.10");
    d.Port = 8000;
    std::strcpy(d.Identifier, "PB-0001");
    return d;
}

class RemoteFindTest : public PlaybackSiteTest {
protected:
    // Start of the local day most tests search; m_day + 86399 is its last second, 23:59:59.
    const int32_t m_day = LocalTime(2026, 3, 27);
    CRemoteFindFile m_find;
};

} // namespace

TEST_F(RemoteFindTest, RecordSearchAgreesWithTheHistory)
{
    CPlaybackFile::FileList files;
    // Type 255 takes recordings of every type, and an empty card number means no card filter.
    ASSERT_TRUE(m_find.FindRocordFiles(files, m_login, 1, {}, false, m_day, m_day + 86399, 255, LockedType::ALL, ""));
    const auto want = HistoryIn(1, m_day, m_day + 86399);
    // The loop indexes both lists with the same i, so the sizes must agree before it runs.
    ASSERT_EQ(files.size(), want.size());
    ASSERT_FALSE(files.empty());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i]->GetFileName(), want[i].name);
        EXPECT_EQ(files[i]->GetEndTime(), want[i].end);
        EXPECT_EQ(files[i]->GetFileType(), CPlaybackFile::TYPE_DVR_CONTINUOUS);
        // The static_cast relies on the file type checked on the line before.
        EXPECT_EQ(static_cast<CDVRContinuousFile*>(files[i])->GetRecordType(), want[i].type);
    }
    // The NVR flag gives NVR files of the NVR's own search.
    ASSERT_TRUE(m_find.FindRocordFiles(files, m_login, 1, {}, true, m_day, m_day + 3600, 255, LockedType::ALL, ""));
    ASSERT_FALSE(files.empty());
    // files[0] is now of another class, so a new search replaces the list rather than adding to
    // it. The cast gives null for any other class.
    auto* nvr = dynamic_cast<CNVRContinuousFile*>(files[0]);
    ASSERT_NE(nvr, nullptr);
    EXPECT_FALSE(nvr->IsPcNvr());
    // A channel that does not record, and one of a single type.
    EXPECT_TRUE(m_find.FindRocordFiles(files, m_login, 3, {}, false, m_day, m_day + 86399, 255, LockedType::ALL, ""));
    EXPECT_TRUE(files.empty());
    ASSERT_TRUE(m_find.FindRocordFiles(files, m_login, 1, {}, false, m_day - 3 * 86400, m_day + 86399, 1,
                                       LockedType::ALL, ""));
    // Without this check the loop below would pass on an empty list and prove nothing about the
    // type filter.
    ASSERT_FALSE(files.empty());
    for (auto* f : files)
        EXPECT_EQ(static_cast<CDVRContinuousFile*>(f)->GetRecordType(), 1);
}

TEST_F(RemoteFindTest, SearchStartingInsideAFileClipsItAndItsSize)
{
    const auto history = HistoryIn(1, m_day, m_day + 86399);
    const OrbNetSim::RecordFile* whole = nullptr;
    // Looks for a full hour of type 0 that begins on this day, so that the sizes can be worked out
    // from 3600 seconds.
    for (const auto& f : history)
        if (f.type == 0 && f.begin >= m_day && f.end - f.begin == 3600) {
            whole = &f;
            break;
        }
    ASSERT_NE(whole, nullptr);
    // Starting 900 s into the hour leaves 2700 s of the file.
    const int32_t b = static_cast<int32_t>(whole->begin) + 900;
    CPlaybackFile::FileList files;
    ASSERT_TRUE(m_find.FindRocordFiles(files, m_login, 1, {}, false, b, b + 60, 255, LockedType::ALL, ""));
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0]->GetFileName(), whole->name);
    EXPECT_EQ(files[0]->GetBegTime(), b);
    // The size shrinks with the time left: 2700 / 3600 is three quarters, so 1,000,000 bytes would
    // become 750,000. Only the start is clipped; the search ends 60 s later, yet the size still
    // counts to the end of the file.
    EXPECT_EQ(files[0]->GetSize(), static_cast<uint32_t>(static_cast<double>(whole->size) * 2700 / 3600));
}

TEST_F(RemoteFindTest, FullPagesAreAskedAgainWithoutListingAFileTwice)
{
    OrbNetSim::SetRecordWindow(220, m_windowEnd);
    const auto history = OrbNetSim::RecordHistory("PB-0001", 1);
    // The test means something only if the history does not fit in one page; the page limit must
    // be exceeded before the search starts.
    ASSERT_GT(history.size(), kSearchPageLimit);
    const int32_t b = static_cast<int32_t>(history.front().begin);
    CPlaybackFile::FileList files;
    ASSERT_TRUE(m_find.FindRocordFiles(files, m_login, 1, {}, false, b, m_windowEnd, 255, LockedType::ALL, ""));
    // The first search fills a page and a second one fetches the rest. The checks below show that
    // nothing is lost or doubled where the two meet: as many files as in the history, as many
    // distinct names, and the same last file.
    EXPECT_EQ(OrbNetSim::CountCalls("ORBNET_FindFile_V30"), 2);
    ASSERT_EQ(files.size(), history.size());
    std::set<std::string> names;
    for (auto* f : files)
        names.insert(f->GetFileName());
    EXPECT_EQ(names.size(), files.size());
    EXPECT_EQ(files.back()->GetFileName(), history.back().name);
}

TEST_F(RemoteFindTest, RecordTypesAndCardNumbersAreChecked)
{
    CPlaybackFile::FileList files;
    // Types 8 and 9 are accepted only with a card number, while 7 and 255 do without one. Type 10
    // is refused even with a card, and so is -1.
    struct Case {
        int type;
        const char* card;
        bool ok;
    } cases[] = {{7, "", true}, {8, "", false}, {9, "", false}, {255, "", true}, {8, "1234", true},
                 {9, "1234", true}, {10, "1234", false}, {-1, "", false}};
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to this search alone: one call if it
        // is accepted, none if it is refused.
        OrbNetSim::ClearJournal();
        EXPECT_EQ(m_find.FindRocordFiles(files, m_login, 1, {}, false, m_day, m_day + 3600, c.type, LockedType::ALL,
                                         c.card),
                  c.ok)
            << c.type << " " << c.card;
        EXPECT_EQ(OrbNetSim::CountCalls("ORBNET_FindFile_V30"), c.ok ? 1 : 0);
    }
    // Invalid ranges and logins never reach the device.
    OrbNetSim::ClearJournal();
    EXPECT_FALSE(m_find.FindRocordFiles(files, m_login, 1, {}, false, -1, m_day, 255, LockedType::ALL, ""));
    // Begin and end are equal here: an empty range is refused, not answered with an empty list.
    EXPECT_FALSE(m_find.FindRocordFiles(files, m_login, 1, {}, false, m_day, m_day, 255, LockedType::ALL, ""));
    EXPECT_FALSE(m_find.FindRocordFiles(files, -1, 1, {}, false, m_day, m_day + 1, 255, LockedType::ALL, ""));
    EXPECT_EQ(OrbNetSim::Journal().size(), 0u);

    CRemoteFindFileDatas days;
    // This class throws on bad arguments, because its false already means that the day has no
    // recordings.
    EXPECT_THROW(days.IsFilesExisted(m_login, 1, m_day, 8, LockedType::ALL, ""), CError);
    EXPECT_THROW(days.IsFilesExisted(m_login, 1, m_day, 10, LockedType::ALL, "12"), CError);
}

TEST_F(RemoteFindTest, FailuresAndStopsKeepTheirErrors)
{
    CPlaybackFile::FileList files;
    OrbNetSim::FailCall("ORBNET_FindNextFile_V30", 1, 29);
    EXPECT_FALSE(m_find.FindRocordFiles(files, m_login, 1, {}, false, m_day, m_day + 86399, 255, LockedType::ALL, ""))
        << "a failed search is no empty success";
    EXPECT_EQ(m_find.GetLastErrorCode(), Code(1, 29));

    // Here the opening call itself fails, so there is no search to close and nothing is added to
    // the count of closes below.
    OrbNetSim::FailCall("ORBNET_FindFile_V30", 1, 2);
    EXPECT_FALSE(m_find.FindRocordFiles(files, m_login, 1, {}, false, m_day, m_day + 86399, 255, LockedType::ALL, ""));
    EXPECT_EQ(m_find.GetLastErrorCode(), Code(1, 2));

    // The stop is set before the search begins. The search is still opened, then ended with detail
    // code 22 and closed.
    m_find.SetStop(true);
    EXPECT_FALSE(m_find.FindRocordFiles(files, m_login, 1, {}, false, m_day, m_day + 86399, 255, LockedType::ALL, ""));
    EXPECT_EQ(m_find.GetLastErrorCode(), Code(0, 22));
    EXPECT_EQ(OrbNetSim::CountCalls("ORBNET_FindClose_V30"), 2) << "closed after the failed answer and the stop";
}

TEST_F(RemoteFindTest, DayMarksIncludeTheEndDayAcrossDaylightSaving)
{
    CRemoteFindFileDatas find;
    std::vector<int32_t> days;
    // Each day's 23:00 file runs into the next day: one searched day marks two.
    const int32_t d27 = LocalTime(2026, 3, 27), d28 = LocalTime(2026, 3, 28);
    // Begin and end are both noon, yet the result covers the day: the times only choose the days,
    // and a mark is the local midnight of its day.
    find.FindFileExistedDates(days, m_login, 1, d27 + 43200, d27 + 43200, 255, LockedType::ALL, "");
    EXPECT_EQ(days, (std::vector<int32_t>{d27, d28}));

    // The whole window, over the change to summer time on 29 March.
    days.clear();
    find.FindFileExistedDates(days, m_login, 1, LocalTime(2026, 3, 25), m_windowEnd, 255, LockedType::ALL, "");
    std::vector<int32_t> want;
    // Each midnight is worked out from the calendar. Adding 86400 s per day would be an hour off
    // from 30 March on.
    for (int d = 25; d <= 31; ++d)
        want.push_back(LocalTime(2026, 3, d));
    EXPECT_EQ(days, want);
    // want[4] is 29 March and want[5] is 30 March. That day lasts 23 hours, 23 x 3600 = 82800 s.
    EXPECT_EQ(want[5] - want[4], 82800) << "the short day";

    // Same through the PC-based NVR, which keeps the camera's recordings.
    ORBNET_DEVICEINFO_V30 info{};
    const int nvr = ORBNET_Login_V30("192.0.2.30", 8000, "admin", "secret3", &info);
    ASSERT_GE(nvr, 0);
    days.clear();
    // The login is that of the NVR; the last argument tells it which camera's recordings are
    // meant.
    find.FindFileExistedDates(days, nvr, 1, LocalTime(2026, 3, 25), m_windowEnd, 255, LockedType::ALL, "", Camera());
    EXPECT_EQ(days, want);

    // Any second of the day will do; here it is five seconds past midnight.
    EXPECT_TRUE(find.IsFilesExisted(m_login, 1, d27 + 5, 255, LockedType::ALL, ""));
    EXPECT_FALSE(find.IsFilesExisted(m_login, 1, LocalTime(2026, 3, 1), 255, LockedType::ALL, ""));
    EXPECT_FALSE(find.IsFilesExisted(m_login, 3, d27, 255, LockedType::ALL, ""));
}

TEST_F(RemoteFindTest, PcNvrSearchGivesItsOwnFilesOfTheCamera)
{
    ORBNET_DEVICEINFO_V30 info{};
    const int nvr = ORBNET_Login_V30("192.0.2.30", 8000, "admin", "secret3", &info);
    ASSERT_GE(nvr, 0);
    CPlaybackFile::FileList files;
    // This form takes no NVR flag, and the camera at the end marks it as a search on the PC-based
    // NVR. The expected list comes from the camera's own history, since the names agree.
    ASSERT_TRUE(m_find.FindRocordFiles(files, nvr, 2, m_day, m_day + 86399, 255, LockedType::ALL, "", Camera()));
    const auto want = HistoryIn(2, m_day, m_day + 86399);
    ASSERT_EQ(files.size(), want.size());
    for (size_t i = 0; i < files.size(); ++i) {
        auto* f = dynamic_cast<CNVRContinuousFile*>(files[i]);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->IsPcNvr());
        EXPECT_EQ(f->GetFileName(), want[i].name);
    }
    // The recorder itself does not answer the PC-based NVR form.
    EXPECT_FALSE(m_find.FindRocordFiles(files, m_login, 2, m_day, m_day + 86399, 255, LockedType::ALL, "", Camera()));
    EXPECT_EQ(m_find.GetLastErrorCode(), Code(1, ORBNET_NOSUPPORT));
}

TEST_F(RemoteFindTest, TagsAreInsertedRenamedAndDeleted)
{
    ORBNET_TIME b{2026, 3, 27, 10, 0, 0}, e{2026, 3, 27, 11, 0, 0};
    // Tags are inserted through the handle of a running playback, so it is stopped only after both
    // are in.
    const int play = ORBNET_PlayBackByTime(m_login, 1, &b, &e, nullptr);
    ASSERT_GE(play, 0);
    CRemoteFindLabelFile tags;
    // The later tag, 10:20, goes in before the one at 10:05. That way the order of the search
    // result shows sorting by tag time and not by insertion.
    const int32_t t1 = LocalTime(2026, 3, 27, 10, 20), t2 = LocalTime(2026, 3, 27, 10, 5);
    // An empty name is replaced by "TAG".
    CDVRLabelFile* quick = tags.InsertLabelFile(m_login, t1, play, "");
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->GetFileName(), "TAG");
    ASSERT_NE(tags.InsertLabelFile(m_login, t2, play, "door"), nullptr);
    ORBNET_StopPlayBack(play);

    CPlaybackFile::FileList found;
    ASSERT_TRUE(tags.FindLabelFiles(found, m_login, 1, LocalTime(2026, 3, 27), LocalTime(2026, 3, 28), ""));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->GetFileName(), "door") << "in tag time order";
    EXPECT_EQ(found[1]->GetBegTime(), t1);
    EXPECT_FALSE(static_cast<CDVRLabelFile*>(found[1])->GetLabelId().empty());

    // From here to the journal check nothing may reach the device. Tags are looked up by their
    // exact time among those the object already holds, so an unchanged name succeeds and an
    // unknown time, one second off, fails with detail code 23, both without a call.
    OrbNetSim::ClearJournal();
    EXPECT_TRUE(tags.ModifyLabelFile(m_login, "door", t2)) << "unchanged name";
    EXPECT_EQ(OrbNetSim::CountCalls("ORBNET_ModifyRecordLabel"), 0);
    EXPECT_FALSE(tags.DeleteLabelFiles(m_login, t1 + 1));
    EXPECT_EQ(tags.Error().GetLastErrorCode(), Code(0, 23));
    EXPECT_FALSE(tags.ModifyLabelFile(m_login, "x", t1 + 1));
    EXPECT_EQ(tags.Error().GetLastErrorCode(), Code(0, 23));
    EXPECT_EQ(OrbNetSim::Journal().size(), 0u);

    ASSERT_TRUE(tags.ModifyLabelFile(m_login, "gate", t1));
    ASSERT_TRUE(tags.DeleteLabelFiles(m_login, t2));
    // A fresh search reads the tags back: the one at t1 has its new name and the one at t2 is
    // gone.
    ASSERT_TRUE(tags.FindLabelFiles(found, m_login, 1, LocalTime(2026, 3, 27), LocalTime(2026, 3, 28), ""));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetFileName(), "gate");
    ASSERT_TRUE(tags.FindLabelFiles(found, m_login, 2, LocalTime(2026, 3, 27), LocalTime(2026, 3, 28), ""));
    EXPECT_TRUE(found.empty()) << "tags belong to their channel";
}

TEST_F(RemoteFindTest, MotionSearchFindsTheMotionSegments)
{
    // A static array starts zeroed, so the cell set below is the only one marked.
    static uint8_t mask[64][96];
    mask[10][10] = 1;
    CRemoteFindSmartFile smart;
    CPlaybackFile::FileList found;
    // The last argument is refused at 0 and at 4 before any search is sent, while 2 is accepted
    // further down.
    EXPECT_FALSE(smart.FindSmartFiles(found, m_login, 1, m_day, m_day + 86399, mask, 0));
    EXPECT_FALSE(smart.FindSmartFiles(found, m_login, 1, m_day, m_day + 86399, mask, 4));
    EXPECT_EQ(OrbNetSim::CountCalls("ORBNET_SmartSearch"), 0);

    ASSERT_TRUE(smart.FindSmartFiles(found, m_login, 1, m_day, m_day + 86399, mask, 2));
    std::vector<OrbNetSim::RecordFile> want;
    for (const auto& f : HistoryIn(1, m_day, m_day + 86399))
        if (f.type == 1 || f.type == 3 || f.type == 7)
            want.push_back(f);
    ASSERT_EQ(found.size(), want.size());
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0]->GetBegTime(), want[0].begin);
    // The stream end lies one second after the recorded end.
    EXPECT_EQ(found[0]->GetStreamEndTime(), want[0].end + 1);
}
