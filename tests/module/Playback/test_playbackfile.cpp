// Record files: spans per kind, copies from a time, and locating a time in
// a list.
#include "module/Playback/PlaybackFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace Corvane;

TEST(PlaybackFile, FindFileAndPosTable)
{
    // The files leave a gap from 200 to 300 and touch at 400, so a time can fall before, inside,
    // between, on a shared edge or after them. A file covers its begin but not its end.
    CDVRContinuousFile a("a", 0, 100, 200, 0, false), b("b", 0, 300, 400, 0, false), c("c", 0, 400, 500, 0, false);
    const CPlaybackFile::FileList list{&a, &b, &c};
    struct Case {
        int32_t t;
        bool found;
        uint32_t index;
        int32_t pos;
    } cases[] = {
        {50, true, 0, 100},   // before the first file: its begin
        {100, true, 0, 100},
        {150, true, 0, 150},  // inside: the time itself
        {200, true, 1, 300},  // a file's end selects the next one, in the gap: its begin
        {250, true, 1, 300},
        {400, true, 2, 400},  // touching files: the later one at t
        {499, true, 2, 499},
        {500, false, static_cast<uint32_t>(-1), -1},   // the last end
        {900, false, static_cast<uint32_t>(-1), -1},
    };
    for (const Case& k : cases) {
        // The start value 7 shows that a failed lookup writes -1 into both members and does not
        // leave the caller's position as it was.
        CPlaybackFile::FilePos pos(7, 7);
        EXPECT_EQ(CPlaybackFile::FindFileAndPos(pos, list, k.t), k.found) << k.t;
        EXPECT_EQ(pos.first, k.index) << k.t;
        EXPECT_EQ(pos.second, k.pos) << k.t;
    }
    CPlaybackFile::FilePos pos;
    EXPECT_FALSE(CPlaybackFile::FindFileAndPos(pos, CPlaybackFile::FileList(), 0));
    EXPECT_EQ(pos, CPlaybackFile::FilePos(static_cast<uint32_t>(-1), -1));
    // The range overload counts from its first element.
    ASSERT_TRUE(CPlaybackFile::FindFileAndPos(pos, list.begin() + 1, list.end(), 450));
    // Index 1 is counted from list.begin() + 1 and so means c, which is 2 in the whole list. A
    // caller that passes a part of a list has to add the offset itself.
    EXPECT_EQ(pos, CPlaybackFile::FilePos(1, 450));
}

TEST(PlaybackFile, StreamSpansWidenEventTagAndMotion)
{
    // An event's stream reaches 30 s beyond both ends: 1000 - 30 = 970 and 2000 + 30 = 2030. A
    // begin set by hand replaces the derived one and is not widened again.
    CDVREventFile event(1000, 2000);
    EXPECT_EQ(event.GetStreamBegTime(), 970);
    EXPECT_EQ(event.GetStreamEndTime(), 2030);
    event.SetStreamBegTime(1500);
    EXPECT_EQ(event.GetStreamBegTime(), 1500);

    // A tag has just a moment, counted as one second: 1000 to 1001. The margin of 30 s is then
    // added on both sides, which gives 970 and 1031.
    CDVRLabelFile tag("name", "id", 1000);
    EXPECT_EQ(tag.GetEndTime(), 1001);
    EXPECT_EQ(tag.GetStreamBegTime(), 970);
    EXPECT_EQ(tag.GetStreamEndTime(), 1031);

    // Motion segments get one second more at the end and nothing at the begin.
    CDVRSmartFile motion(900, 1000);
    EXPECT_EQ(motion.GetStreamBegTime(), 900);
    EXPECT_EQ(motion.GetStreamEndTime(), 1001);

    CNVRContinuousFile nvr("n", 5, 10, 20, 3, true, true);
    EXPECT_EQ(nvr.GetStreamBegTime(), 10);
    EXPECT_EQ(nvr.GetStreamEndTime(), 20);
    EXPECT_EQ(nvr.GetFileType(), CPlaybackFile::TYPE_NVR_CONTINUOUS);
}

TEST(PlaybackFile, DuplicateCopiesKindAndMembers)
{
    CDVRContinuousFile dvr("ch01", 1234, 100, 200, 6, true);
    // An end of -1 keeps the file's own end, here 200. The copy belongs to the caller, hence the
    // unique_ptr.
    std::unique_ptr<CPlaybackFile> d(dvr.Duplicate(150, -1));
    // Duplicate returns the base type; the cast shows that the copy kept the kind of its source.
    auto* dc = dynamic_cast<CDVRContinuousFile*>(d.get());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetBegTime(), 150);
    EXPECT_EQ(dc->GetEndTime(), 200);
    EXPECT_EQ(dc->GetSize(), 1234u);
    EXPECT_EQ(dc->GetRecordType(), 6);
    EXPECT_TRUE(dc->HasCardNumber());
    std::unique_ptr<CPlaybackFile> d2(dvr.Duplicate(150, 170));
    EXPECT_EQ(d2->GetEndTime(), 170);

    CDVRLabelFile tag("t", "id1", 1000);
    // The end passed in has no effect on a tag: its length stays one second, so 1005 gives 1006
    // and not 5000.
    std::unique_ptr<CPlaybackFile> t(tag.Duplicate(1005, 5000));
    EXPECT_EQ(t->GetBegTime(), 1005);
    EXPECT_EQ(t->GetEndTime(), 1006);
    EXPECT_EQ(static_cast<CDVRLabelFile*>(t.get())->GetLabelId(), "id1");

    CDVREventFile ev(100, 200);
    ev.SetStreamBegTime(130);
    std::unique_ptr<CPlaybackFile> e(ev.Duplicate(150, -1));
    EXPECT_EQ(e->GetStreamBegTime(), 120) << "the override is dropped: 150 - 30";

    // The channel number is read from the file name, "ch07_x" giving 7. A name too short to hold
    // one, such as "c" below, makes the constructor throw, so no object comes into being.
    CNASContinuousFile nas("ch07_x", 10, "host/share", 100, 200, 0, false);
    EXPECT_EQ(nas.GetNASChannel(), 7);
    std::unique_ptr<CPlaybackFile> n(nas.Duplicate(120, -1));
    EXPECT_EQ(static_cast<CNASContinuousFile*>(n.get())->GetNASChannel(), 7);
    EXPECT_EQ(static_cast<CNASContinuousFile*>(n.get())->GetSharePath(), "host/share");
    EXPECT_THROW(CNASContinuousFile("c", 0, "h/s", 0, 1, 0, false), std::out_of_range);
}
