// Snapshot and clip file tables against real temporary databases.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/ClipFileDataProcess.h"
#include "module/InfoMgr/DataProcess/SnapshotFileDataProcess.h"
#include "module/Public/Error.h"
#include "support/TempDb.h"
#include "DataProcessFixture.h"

using namespace Corvane;
using TempDb = Corvane::Test::TempDb;

namespace {

using DataProcessTest::TakingSink;

// The key value of a record that has no row; selects that find nothing also put it in the key
// fields.
const unsigned int kNone = 0xFFFFFFFFu;

// Turns a local time on 1 July 2016 into epoch seconds. tm_mon counts from 0, so 6 is July, and
// tm_isdst = -1 lets mktime work out daylight saving. The result, about 1.47 billion, fits a
// 32-bit int.
int At(int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = 2016 - 1900;
    tm.tm_mon = 6;
    tm.tm_mday = 1;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<int>(std::mktime(&tm));
}

// The channel is derived from the stream, so stream 7 gets channel 107 and swapped columns would
// show in a round trip. The key is left for InsertInto to fill.
tagSnapshotFileData Snapshot(unsigned int stream, int time, const std::string& name)
{
    tagSnapshotFileData s;
    s.ChannelLSH = 100 + stream;
    s.StreamLSH = stream;
    s.CreateTime = time;
    CopyToField(s.FileName, name);
    CopyToField(s.FilePath, "/snap/" + name);
    s.FileSize = 4321;
    return s;
}

// Creation time and recorded span are separate arguments because the two stream selects filter on
// different ones.
tagClipFileData Clip(unsigned int stream, int created, int start, int stop, const std::string& path)
{
    tagClipFileData c;
    c.ChannelLSH = 100 + stream;
    c.StreamLSH = stream;
    c.eFileType = tagClipFileData::DownloadFile;
    c.CreateTime = created;
    CopyToField(c.FileName, "clip.mp4");
    CopyToField(c.Picture, "clip.jpg");
    CopyToField(c.FilePath, path);
    c.FileStartTime = start;
    c.FileStopTime = stop;
    c.FileSize = 123;
    return c;
}

// Keeps the order of the rows, so comparing the result with a list of keys checks sorting as well
// as membership. Works for both file record types, as it touches nothing but LSH.
template <class T>
std::vector<unsigned int> Keys(const std::vector<T>& v)
{
    std::vector<unsigned int> k;
    for (const T& r : v)
        k.push_back(r.LSH);
    return k;
}

} // namespace

TEST(SnapshotFileDataProcess, InsertSelectUpdateDelete)
{
    TempDb db;
    tagSnapshotFileData a = Snapshot(7, At(10, 0, 0), "it's.jpg");
    CSnapshotFileDataProcess::InsertInto(a);
    // The first row in a new database gets key 1.
    EXPECT_EQ(a.LSH, 1u);

    tagSnapshotFileData out;
    ASSERT_TRUE(CSnapshotFileDataProcess::SelectByLSH(out, a.LSH));
    EXPECT_EQ(out.LSH, a.LSH);
    EXPECT_EQ(out.ChannelLSH, 107u);
    EXPECT_EQ(out.StreamLSH, 7u);
    EXPECT_EQ(out.CreateTime, At(10, 0, 0));
    EXPECT_STREQ(out.FileName, "it's.jpg");
    EXPECT_STREQ(out.FilePath, "/snap/it's.jpg");
    EXPECT_EQ(out.FileSize, 4321u);

    // The record still carries the key it was loaded with, and that key tells Update which row to
    // change.
    out.FileSize = 99;
    CopyToField(out.FilePath, "/moved.jpg");
    CSnapshotFileDataProcess::Update(out);
    ASSERT_TRUE(CSnapshotFileDataProcess::SelectByLSH(out, a.LSH));
    EXPECT_EQ(out.FileSize, 99u);
    EXPECT_STREQ(out.FilePath, "/moved.jpg");

    CSnapshotFileDataProcess::DeleteByLSH(a.LSH);
    // A failed lookup must also reset the record. It still holds size 99 and "/moved.jpg" from the
    // previous select, and a caller ignoring the return value would otherwise take them for a live
    // row.
    EXPECT_FALSE(CSnapshotFileDataProcess::SelectByLSH(out, a.LSH));
    EXPECT_EQ(out.LSH, kNone);
    EXPECT_EQ(out.ChannelLSH, kNone);
    EXPECT_EQ(out.StreamLSH, kNone);
    EXPECT_EQ(out.CreateTime, 0);
    EXPECT_STREQ(out.FileName, "");
    EXPECT_EQ(out.FileSize, 0u);
}

TEST(SnapshotFileDataProcess, SpanSelects)
{
    TempDb db;
    tagSnapshotFileData rows[] = {Snapshot(1, At(9, 0, 0), "a"), Snapshot(1, At(10, 0, 0), "b"),
                                  Snapshot(2, At(10, 0, 0), "c"), Snapshot(3, At(11, 0, 0), "d")};
    for (tagSnapshotFileData& r : rows)
        CSnapshotFileDataProcess::InsertInto(r);
    std::vector<tagSnapshotFileData> out(2);
    // Both ends of the span are inclusive: rows at exactly 9:00:00 and 10:00:00 match. Moving the
    // begin to 9:00:01 in the next call drops the first one.
    CSnapshotFileDataProcess::SelectByStreamLSH(out, At(9, 0, 0), At(10, 0, 0), 1);
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{rows[0].LSH, rows[1].LSH}));
    CSnapshotFileDataProcess::SelectByStreamLSH(out, At(9, 0, 1), At(10, 0, 0), 1);
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{rows[1].LSH}));
    // A begin of -1 serves as an open start, and the row at 11:00 is found.
    CSnapshotFileDataProcess::SelectByStreamLSH(out, -1, At(12, 0, 0), 3);
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{rows[3].LSH}));

    // Stream 1 also has a row at 9:00, which falls outside the span. The other three come back in
    // key order across streams.
    CSnapshotFileDataProcess::SelectByStreamLSHs(out, At(10, 0, 0), At(11, 0, 0), {1, 2, 3});
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{rows[1].LSH, rows[2].LSH, rows[3].LSH}));
    // An empty stream list selects nothing; it does not mean "every stream".
    CSnapshotFileDataProcess::SelectByStreamLSHs(out, -1, At(12, 0, 0), {});
    EXPECT_TRUE(out.empty());

    CSnapshotFileDataProcess::DeleteAll();
    CSnapshotFileDataProcess::SelectByStreamLSHs(out, -1, At(12, 0, 0), {1, 2, 3});
    EXPECT_TRUE(out.empty());
}

TEST(ClipFileDataProcess, InsertSelectSizeAndDelete)
{
    TempDb db;
    tagClipFileData c = Clip(4, At(10, 31, 0), At(10, 0, 0), At(10, 30, 0), "/rec/o'clock.mp4");
    // Cut to 32 bits, this size would come back as 705032704.
    c.FileSize = 5000000000ull;   // beyond 4 GiB
    CClipFileDataProcess::InsertInto(c);
    ASSERT_NE(c.LSH, kNone);

    tagClipFileData out;
    ASSERT_TRUE(CClipFileDataProcess::SelectByLSH(out, c.LSH));
    EXPECT_EQ(out.ChannelLSH, 104u);
    EXPECT_EQ(out.StreamLSH, 4u);
    EXPECT_EQ(out.eFileType, tagClipFileData::DownloadFile);
    EXPECT_EQ(out.CreateTime, At(10, 31, 0));
    EXPECT_STREQ(out.FileName, "clip.mp4");
    EXPECT_STREQ(out.Picture, "clip.jpg");
    EXPECT_STREQ(out.FilePath, "/rec/o'clock.mp4");
    EXPECT_EQ(out.FileStartTime, At(10, 0, 0));
    EXPECT_EQ(out.FileStopTime, At(10, 30, 0));
    EXPECT_EQ(out.FileSize, 5000000000ull);

    // The size comes first and the key second. 8589934593 is 2^33 + 1, so a 32-bit column or
    // parameter would turn it into 1.
    CClipFileDataProcess::UpdateFileSize(8589934593ull, c.LSH);
    ASSERT_TRUE(CClipFileDataProcess::SelectByLSH(out, c.LSH));
    EXPECT_EQ(out.FileSize, 8589934593ull);

    // The type is stored as a plain number and must come back as 3. The stop time of -1 must
    // likewise survive instead of turning into 0 or a real date.
    out.eFileType = static_cast<tagClipFileData::FileType>(3);
    out.FileStopTime = -1;
    CClipFileDataProcess::Update(out);
    ASSERT_TRUE(CClipFileDataProcess::SelectByLSH(out, c.LSH));
    EXPECT_EQ(out.eFileType, 3);
    EXPECT_EQ(out.FileStopTime, -1);

    // Same stream but another path, so DeleteByPath has to pick its row by the path alone,
    // including the quote in it.
    tagClipFileData other = Clip(4, At(11, 0, 0), At(11, 0, 0), At(11, 5, 0), "/rec/other.mp4");
    CClipFileDataProcess::InsertInto(other);
    CClipFileDataProcess::DeleteByPath("/rec/o'clock.mp4");
    EXPECT_FALSE(CClipFileDataProcess::SelectByLSH(out, c.LSH));
    EXPECT_EQ(out.StreamLSH, kNone);
    EXPECT_EQ(out.FileSize, 0u);
    EXPECT_TRUE(CClipFileDataProcess::SelectByLSH(out, other.LSH));
    CClipFileDataProcess::DeleteByLSH(other.LSH);
    EXPECT_FALSE(CClipFileDataProcess::SelectByLSH(out, other.LSH));
}

// The clip was recorded from 10:00 to 10:30 but created at 10:31. The single-stream select matches
// clips whose recorded span overlaps the asked one, while the list select asks whether the
// creation time lies inside it. Swapping one for the other changes results.
TEST(ClipFileDataProcess, OneCameraByRecordedSpanCameraListByCreation)
{
    TempDb db;
    tagClipFileData c = Clip(4, At(10, 31, 0), At(10, 0, 0), At(10, 30, 0), "/rec/a.mp4");
    CClipFileDataProcess::InsertInto(c);
    std::vector<tagClipFileData> out(1);

    // 10:20 to 11:00 overlaps the recording and also contains 10:31, so both selects agree.
    CClipFileDataProcess::SelectByStreamLSH(out, At(10, 20, 0), At(11, 0, 0), 4);
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{c.LSH}));
    CClipFileDataProcess::SelectByStreamLSHs(out, At(10, 20, 0), At(11, 0, 0), {4});
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{c.LSH}));

    // 10:00 to 10:25 overlaps the recording but ends before 10:31, so only the single-stream
    // select finds the clip.
    CClipFileDataProcess::SelectByStreamLSH(out, At(10, 0, 0), At(10, 25, 0), 4);
    EXPECT_EQ(Keys(out), (std::vector<unsigned int>{c.LSH}));
    CClipFileDataProcess::SelectByStreamLSHs(out, At(10, 0, 0), At(10, 25, 0), {4});
    EXPECT_TRUE(out.empty());

    // One second after the recording stopped. The creation time does lie in this span, which shows
    // that the single-stream select ignores it.
    CClipFileDataProcess::SelectByStreamLSH(out, At(10, 30, 1), At(11, 0, 0), 4);
    EXPECT_TRUE(out.empty());
    CClipFileDataProcess::SelectByStreamLSH(out, At(10, 20, 0), At(11, 0, 0), 5);
    EXPECT_TRUE(out.empty());
    CClipFileDataProcess::SelectByStreamLSHs(out, -1, At(23, 0, 0), {});
    EXPECT_TRUE(out.empty());
    // Stream 3 has no clips; it adds nothing and does not hinder the match for stream 4.
    CClipFileDataProcess::SelectByStreamLSHs(out, -1, At(23, 0, 0), {3, 4});
    EXPECT_EQ(out.size(), 1u);

    CClipFileDataProcess::DeleteAll();
    CClipFileDataProcess::SelectByStreamLSHs(out, -1, At(23, 0, 0), {3, 4});
    EXPECT_TRUE(out.empty());
}

// Each InsertInto must return the key of its own row even while other threads insert. If a thread
// picked up a key produced by another, two clips would share it and the set would end up smaller
// than 4 * 50 = 200.
TEST(ClipFileDataProcess, ConcurrentInsertsGetTheirOwnKeys)
{
    TempDb db;
    const int kThreads = 4, kEach = 50;
    // Sized before the threads start, so the outer vector does not move while they run. Each
    // thread appends only to its own made[t], which is why no lock is needed.
    std::vector<std::vector<tagClipFileData>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &made] {
            for (int i = 0; i < kEach; ++i)
            {
                // Thread and index make the path unique, for example "/rec/2_7", so a row can be
                // traced to the thread that inserted it.
                tagClipFileData c = Clip(t, At(10, 0, 0), At(10, 0, 0), At(10, 1, 0),
                                         "/rec/" + std::to_string(t) + "_" + std::to_string(i));
                CClipFileDataProcess::InsertInto(c);
                made[t].push_back(c);
            }
        });
    // All threads have to finish before the lists are read below.
    for (std::thread& th : threads)
        th.join();
    std::set<unsigned int> keys;
    for (const auto& list : made)
        for (const tagClipFileData& c : list)
        {
            tagClipFileData out;
            ASSERT_TRUE(CClipFileDataProcess::SelectByLSH(out, c.LSH));
            EXPECT_STREQ(out.FilePath, c.FilePath);   // the key names this thread's row
            keys.insert(c.LSH);
        }
    EXPECT_EQ(keys.size(), static_cast<size_t>(kThreads * kEach));
}

// With the tables dropped, both inserts fail. The outcome for the key depends on how the error is
// reported: an exception leaves the caller's old key alone, whereas with a TakingSink in place the
// call returns normally and the key becomes kNone.
TEST(MediaFileDataProcess, FailedInsertKeepsOrResetsTheKey)
{
    TempDb db;
    TempDb::Exec("DROP TABLE TInfo_ClipFile; DROP TABLE TInfo_SnapshotFile;");
    tagClipFileData c = Clip(1, 0, 0, 0, "/x");
    // Recognisable old keys, so that "kept" and "reset" can be told apart.
    c.LSH = 8;
    tagSnapshotFileData s = Snapshot(1, 0, "x");
    s.LSH = 9;
    EXPECT_THROW(CClipFileDataProcess::InsertInto(c), CError);
    EXPECT_THROW(CSnapshotFileDataProcess::InsertInto(s), CError);
    EXPECT_EQ(c.LSH, 8u);
    EXPECT_EQ(s.LSH, 9u);
    // Has to be declared after the throwing checks, since it changes how the same two calls behave
    // until the end of the test.
    TakingSink sink;
    CClipFileDataProcess::InsertInto(c);
    CSnapshotFileDataProcess::InsertInto(s);
    EXPECT_EQ(c.LSH, kNone);
    EXPECT_EQ(s.LSH, kNone);
}
