// The remote playback session on the simulated recorder and NVR: binding,
// the merged device and NVR search, refusals while busy, playback and
// download states relayed with their thread, motion-segment navigation and
// the size of a span.
#include "module/Playback/PlaybackRemote.h"

#include "module/Playback/PlaybackLocal.h"
#include "module/Playback/RemoteSite.h"

#include <algorithm>

using namespace Corvane;
using namespace RemoteTest;

namespace {

// Records what the session relays: state, value and thread. It must be declared after the session,
// so that it is destroyed first and can unregister.
struct SessionLog : CObserver {
    explicit SessionLog(CPlaybackRemote* s) : session(s) { RegisterWith(s); }
    ~SessionLog() override { UnregisterWith(session); }
    void Update() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(session->GetState());
        values.push_back(session->GetValue());
        // The session's data holds the id of the notifying thread, which must be the one running
        // this method. One mismatch keeps threadOk false, so a single check at the end of a test
        // covers the notifications before it.
        threadOk = threadOk &&
                   session->GetData() == reinterpret_cast<void*>(static_cast<intptr_t>(Kivo_Thread_GetSelfId()));
    }
    std::vector<int> Get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    bool Has(int s)
    {
        // Works on the copy from Get and takes no lock itself: std::mutex is not recursive, and
        // locking it twice on one thread would be an error.
        auto v = Get();
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    CPlaybackRemote* session;
    std::mutex mutex;
    std::vector<int> states;
    std::vector<uint32_t> values;
    bool threadOk = true;
};

// Counts successful calls on one device only, so that searches on the recorder and on the NVR can
// be told apart.
int CountCalls(const char* call, const std::string& serial)
{
    int n = 0;
    for (const auto& e : OrbNetSim::Journal())
        if (e.call == call && e.serial == serial && e.ok)
            ++n;
    return n;
}

class PlaybackRemoteTest : public RemoteSiteTest {};

} // namespace

TEST(PlaybackRemoteSize, SpanSizeCountsCutFilesInProportion)
{
    // Both ends of a file belong to it: 0 to 99 is 100 seconds, so this file counts 10 bytes a
    // second, as does b with 500 bytes for 50 seconds.
    CDVRContinuousFile a("a", 1000, 0, 99, 0, false);
    CDVRContinuousFile b("b", 500, 100, 149, 0, false);
    CDVRContinuousFile overlapping("c", 1000, 50, 149, 0, false);
    struct Case {
        CPlaybackFile::FileList files;
        int32_t begin, end;
        uint64_t size;
        const char* why;
    };
    // Cut at 120, b keeps the seconds 100 to 120, 21 of 50, which is 210 bytes. The overlapping
    // file is counted from 99, the end of the first, to 120: 22 of 100 seconds, or 220 bytes. In
    // the last row b starts at 100, after the span's end, and adds nothing.
    const Case cases[] = {
        {{&a}, 0, 50, 510, "51 of 100 seconds"},
        {{&a, &b}, 0, 200, 1500, "both whole"},
        {{&a, &b}, 0, 120, 1000 + 210, "the second cut at the end"},
        {{&a, &overlapping}, 0, 120, 1000 + 220, "an overlap counted from the first file's end"},
        {{&b}, 0, 99, 0, "the file begins at the end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(details::CalculateTotalSize(c.files, c.begin, c.end), c.size) << c.why;
    CPlaybackRemote session;
    EXPECT_EQ(session.CalculateTotalSize(10, 5), 0u);
}

TEST_F(PlaybackRemoteTest, ZeroChannelCannotBeBound)
{
    CPlaybackRemote session;
    // The type has to be set before SetStream, which looks at it when binding. SetStream returns
    // no result, so the refusal shows in the empty stream and in IsEnable.
    m_hStream2->GetChannel()->SetChannelType(CChannel::CHANNEL_ZERO);
    session.SetStream(m_hStream2);
    EXPECT_TRUE(session.GetStream().IsEmpty());
    EXPECT_FALSE(session.IsEnable());
    CPlaybackFile::FileList files;
    EXPECT_FALSE(session.FindRocordFiles(files, m_dayBegin, m_dayEnd));
    EXPECT_EQ(session.GetLastDetailCode(), 2u);
    EXPECT_FALSE(session.StartPlayback(kWindow, m_dayBegin));
    EXPECT_EQ(session.GetLastDetailCode(), 2u);

    // A refused camera does not spoil the session; a proper one can be bound afterwards.
    session.SetStream(m_hStream);
    EXPECT_FALSE(session.GetStream().IsEmpty());
    EXPECT_TRUE(session.IsEnable());
}

TEST_F(PlaybackRemoteTest, DeviceAndNVRFilesAreMergedByBeginTime)
{
    CPlaybackRemote session;
    session.SetStream(m_hStream);
    int32_t nvrUser = 0, nvrChannel = 0;
    bool pcNvr = false;
    ASSERT_TRUE(session.GetNVRInfo(nvrUser, nvrChannel, pcNvr, m_hStream));
    EXPECT_EQ(nvrUser, m_hNVR->GetUserID());
    EXPECT_EQ(nvrChannel, 33);

    CPlaybackFile::FileList files;
    ASSERT_TRUE(session.FindRocordFiles(files, m_dayBegin, m_dayEnd)) << session.GetLastErrorCode();
    size_t device = 0, nvr = 0;
    for (const CPlaybackFile* f : files)
        (f->GetFileType() == CPlaybackFile::TYPE_NVR_CONTINUOUS ? nvr : device) += 1;
    EXPECT_GT(device, 0u);
    EXPECT_GT(nvr, 0u);
    // is_sorted accepts equal begin times, so a device file and an NVR file may start in the same
    // second.
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end(), BegTimeLessFunctor()));
    EXPECT_EQ(CountCalls("ORBNET_FindFile_V30", "REC-1"), 1);
    EXPECT_EQ(CountCalls("ORBNET_FindFile_V30", "NVR-1"), 1);
    int32_t b = 0, e = 0;
    int type = 0;
    // This value and the "x" below differ from what is expected, so the checks fail if
    // GetFindRecordCondition leaves its arguments alone. The search with three arguments stands
    // for type 255, locked and unlocked files, and no card number.
    LockedType::Type locked = LockedType::UNLOCKED;
    std::string card = "x";
    session.GetFindRecordCondition(b, e, type, locked, card);
    EXPECT_EQ(b, m_dayBegin);
    EXPECT_EQ(e, m_dayEnd);
    EXPECT_EQ(type, 255);
    EXPECT_EQ(locked, LockedType::ALL);
    EXPECT_EQ(card, "");

    // Logged out, the NVR is not asked.
    m_hNVR->Logout();
    // Drops the NVR search counted above, so that the 0 expected below speaks for the next search
    // alone.
    OrbNetSim::ClearJournal();
    ASSERT_TRUE(session.FindRocordFiles(files, m_dayBegin, m_dayEnd));
    EXPECT_EQ(files.size(), device);
    for (const CPlaybackFile* f : files)
        EXPECT_NE(f->GetFileType(), CPlaybackFile::TYPE_NVR_CONTINUOUS);
    EXPECT_EQ(CountCalls("ORBNET_FindFile_V30", "NVR-1"), 0);

    // The other camera is recorded on no NVR and finds its own files only.
    CPlaybackRemote other;
    other.SetStream(m_hStream2);
    // nvrUser still holds the NVR's id from the first session; the failed query has to reset it to
    // -1.
    EXPECT_FALSE(other.GetNVRInfo(nvrUser, nvrChannel, pcNvr, m_hStream2));
    EXPECT_EQ(nvrUser, -1);
    EXPECT_TRUE(other.FindRocordFiles(files, m_dayBegin, m_dayEnd));
    EXPECT_FALSE(files.empty());
}

TEST_F(PlaybackRemoteTest, PlaybackStatesAreRelayedAndSearchIsRefusedWhilePlaying)
{
    // Gives 0 when no common time is found, which is why the tests check it before use.
    const int32_t t = InsideBothRecordings();
    ASSERT_NE(t, 0);
    CPlaybackRemote session;
    SessionLog log(&session);
    // The camera is checked before the found files: without a camera the code is 2, and with a
    // camera but no search it is 6.
    EXPECT_FALSE(session.StartPlayback(kWindow, t));
    EXPECT_EQ(session.GetLastDetailCode(), 2u) << "no camera";
    session.SetStream(m_hStream);
    EXPECT_FALSE(session.StartPlayback(kWindow, t));
    EXPECT_EQ(session.GetLastDetailCode(), 6u) << "nothing searched yet";
    CPlaybackFile::FileList files;
    ASSERT_TRUE(session.FindRocordFiles(files, m_dayBegin, m_dayEnd));
    const uint64_t size = session.CalculateTotalSize(m_dayBegin, m_dayEnd);
    EXPECT_GT(size, 0u);

    ASSERT_TRUE(session.StartPlayback(kWindow, t)) << session.GetLastErrorCode();
    EXPECT_EQ(log.Get(), (std::vector<int>{1}));
    // The list starts with one null entry to show that a refused search still empties the caller's
    // list. The session's own lists stay, as the unchanged total size proves.
    CPlaybackFile::FileList refused{nullptr};
    EXPECT_FALSE(session.FindRocordFiles(refused, m_dayBegin, m_dayBegin + 3600));
    EXPECT_EQ(session.GetLastDetailCode(), 0u);
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(session.CalculateTotalSize(m_dayBegin, m_dayEnd), size) << "the found lists stay";
    EXPECT_TRUE(session.Pause(true));
    EXPECT_TRUE(session.Pause(false));
    session.StopPlayback();
    // Start is 1, pause 8, its release 9 and stop 5. The list is complete when StopPlayback
    // returns, without a wait.
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 8, 9, 5}));

    // The camera going offline stops the player with its exception state.
    ASSERT_TRUE(session.StartPlayback(kWindow, t));
    // Sends the camera's notification directly. The session observes its stream and must have
    // stopped the player by the time this returns.
    m_hStream->NotifyObservers(CObservableStream::StateDisabled);
    EXPECT_FALSE(session.m_player.IsPlayback());
    EXPECT_EQ(log.Get().back(), 7);

    // Disabling clears the lists once.
    session.Disable();
    EXPECT_EQ(log.Get().back(), 28);
    const size_t n = log.Get().size();
    session.Disable();
    // The lists are already empty, so the second call sends no state.
    EXPECT_EQ(log.Get().size(), n);
    EXPECT_FALSE(session.StartPlayback(kWindow, t));
    // The code is 6 and not 2: the camera is still bound, and it is the found files that are gone.
    EXPECT_EQ(session.GetLastDetailCode(), 6u);
    EXPECT_TRUE(log.threadOk);
}

TEST_F(PlaybackRemoteTest, DownloadByTimeIsRelayedAndTheFilePlays)
{
    const int32_t t = InsideBothRecordings();
    ASSERT_NE(t, 0);
    CPlaybackRemote session;
    SessionLog log(&session);
    session.SetStream(m_hStream);
    EXPECT_FALSE(session.StartDownloadByTime(t, t + 2));
    EXPECT_EQ(session.GetLastDetailCode(), 0u) << "nothing found yet";
    CPlaybackFile::FileList files;
    ASSERT_TRUE(session.FindRocordFiles(files, m_dayBegin, m_dayEnd));
    // Begin and end are equal, and an empty span is refused.
    EXPECT_FALSE(session.StartDownloadByTime(t + 2, t + 2));
    EXPECT_EQ(session.GetLastDetailCode(), 0u);

    ASSERT_TRUE(session.StartDownloadByTime(t, t + 2)) << session.GetLastErrorCode();
    // Waiting for 24 as well ends the wait when the download fails; the comparison below then
    // shows the states that came instead of the expected ones.
    ASSERT_TRUE(WaitFor([&] { return log.Has(23) || log.Has(24); }));
    EXPECT_EQ(log.Get(), (std::vector<int>{21, 26, 23}));
    EXPECT_TRUE(log.threadOk);
    const std::string path = session.m_downloader.GetFinalPath();
    ASSERT_FALSE(path.empty());
    CPlaybackLocal local;
    ASSERT_TRUE(local.StartPlay(path, nullptr)) << path;
    EXPECT_GE(local.m_iStartTime, t);
    // The clip may run up to one second past the requested end of t + 2.
    EXPECT_LE(local.m_iEndTime, t + 3);
    local.StopPlay();
    const tagClipFileData& clip = session.m_downloader.GetClip();
    EXPECT_EQ(clip.ChannelLSH, m_hChannel->GetLSH());
    EXPECT_EQ(clip.StreamLSH, m_hStream->GetLSH());
}

TEST_F(PlaybackRemoteTest, MotionSegmentNavigation)
{
    CPlaybackRemote session;
    session.SetStream(m_hStream);
    uint8_t mask[CRemoteFindSmartFile::MASK_ROWS][CRemoteFindSmartFile::MASK_COLUMNS];
    // sizeof gives the whole grid because mask is an array here and not a pointer, so every cell
    // is marked.
    std::memset(mask, 1, sizeof mask);
    CPlaybackFile::FileList segments;
    ASSERT_TRUE(session.FindSmartFiles(segments, m_dayBegin, m_dayEnd, mask, 2));
    ASSERT_GE(segments.size(), 2u);
    CPlaybackFile::FileList files;
    // The motion segments give the targets, but the playback runs on record files, so those have
    // to be searched too.
    ASSERT_TRUE(session.FindRocordFiles(files, m_dayBegin, m_dayEnd));

    EXPECT_EQ(session.PlaybackToNextSmartFile(), -1);
    EXPECT_EQ(session.GetLastDetailCode(), 0u) << "no time on display";
    EXPECT_FALSE(session.HasNextSmartFile(-1));

    const int32_t first = segments[0]->GetBegTime();
    ASSERT_TRUE(session.StartPlayback(kWindow, first + 20));
    // The comparison also waits out the -1 shown before the first picture.
    ASSERT_TRUE(WaitFor([&] { return session.m_player.GetOSDTime() >= first + 20; }));
    // The pause holds the displayed time still, so osd is the same time that the navigation calls
    // below start from.
    session.Pause(true);
    const int32_t osd = session.m_player.GetOSDTime();
    session.ClearLastErrorCode();
    EXPECT_EQ(session.PlaybackToPrevSmartFile(), -1) << "inside the first segment";
    // Having no segment to go to is not an error. The code was cleared just before, so -1 together
    // with 0 tells this case from a failed call.
    EXPECT_EQ(session.GetLastErrorCode(), 0u);
    EXPECT_FALSE(session.HasPrevSmartFile(osd));
    EXPECT_TRUE(session.HasNextSmartFile(osd));
    EXPECT_EQ(session.PlaybackToNextSmartFile(), segments[1]->GetStreamBegTime());
    ASSERT_NE(session.m_player.GetCurPlayFile(), nullptr);
    // The player works on a record file cut to start at the target, so the current file begins
    // exactly there and not at its recorded begin.
    EXPECT_EQ(session.m_player.GetCurPlayFile()->GetBegTime(), segments[1]->GetStreamBegTime());
    session.StopPlayback();
}

TEST_F(PlaybackRemoteTest, DownloadByFilesRelaysTheInterruptedClip)
{
    const int32_t t = InsideBothRecordings();
    ASSERT_NE(t, 0);
    CPlaybackRemote session;
    SessionLog log(&session);
    session.SetStream(m_hStream);
    CPlaybackFile::FileList none;
    EXPECT_FALSE(session.StartDownload(none, {}, {}));
    EXPECT_EQ(session.GetLastDetailCode(), 0u) << "nothing found yet";
    CPlaybackFile::FileList files;
    ASSERT_TRUE(session.FindRocordFiles(files, m_dayBegin, m_dayEnd));

    // A long device file, slowed down so that it is still coming when the
    // camera goes offline.
    OrbNetSim::SetPlaybackRate(1);
    CDVRContinuousFile file("long", 1000000, t, t + 600, 0, false);
    ASSERT_TRUE(session.StartDownload({&file}, {}, {})) << session.GetLastErrorCode();
    // A download by files sends 25 before the start state 21; a download by time begins with 21.
    EXPECT_EQ(log.Get(), (std::vector<int>{25, 21}));
    EXPECT_FALSE(session.FindRocordFiles(files, m_dayBegin, m_dayEnd)) << "refused while downloading";
    m_hStream->NotifyObservers(CObservableStream::StateDisabled);
    EXPECT_FALSE(session.m_downloader.IsDownloading());
    ASSERT_EQ(log.Get().back(), 24);
    std::lock_guard<std::mutex> lock(log.mutex);
    // An interrupted download still keeps what has arrived as a clip, and state 24 carries that
    // clip's key. 0xFFFFFFFF would mean that there is none. The lock is taken by hand because
    // values is read directly; Get must not be called while it is held.
    EXPECT_EQ(log.values.back(), session.m_downloader.GetClip().LSH) << "the kept clip's key";
    EXPECT_NE(log.values.back(), 0xFFFFFFFFu);
}

TEST_F(PlaybackRemoteTest, RecordDaysJoinDeviceAndNVRDays)
{
    CPlaybackRemote session;
    // The planted entry shows that the refused call empties the list.
    std::vector<int32_t> days{1};
    EXPECT_FALSE(session.FindFileExistedDates(days, m_dayBegin - 2 * 86400, m_windowEnd, 255, LockedType::ALL, ""));
    EXPECT_EQ(session.GetLastDetailCode(), 2u);
    EXPECT_TRUE(days.empty());
    session.SetStream(m_hStream);
    ASSERT_TRUE(session.FindFileExistedDates(days, m_dayBegin - 2 * 86400, m_windowEnd, 255, LockedType::ALL, ""));
    // Days with files on both the recorder and the NVR must be merged into one entry, since the
    // whole list is compared.
    EXPECT_EQ(days, (std::vector<int32_t>{LocalTime(2026, 3, 29), LocalTime(2026, 3, 30), LocalTime(2026, 3, 31)}))
        << "each day once, ascending";
    EXPECT_GE(CountCalls("ORBNET_FindFile_V30", "NVR-1"), 1) << "the NVR was asked too";
}

TEST_F(PlaybackRemoteTest, TagsNeedAPlayingTime)
{
    const int32_t t = InsideBothRecordings();
    ASSERT_NE(t, 0);
    CPlaybackRemote session;
    session.SetStream(m_hStream);
    EXPECT_EQ(session.InsertLabelFile("door"), nullptr);
    EXPECT_EQ(session.GetLastDetailCode(), 24u) << "no time on display";
    CPlaybackFile::FileList files;
    ASSERT_TRUE(session.FindRocordFiles(files, m_dayBegin, m_dayEnd));
    // Device files first, so that the tag lands on the recorder's stream.
    CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetPlaybackPriority(
        static_cast<tagSystemParamData::PlaybackPriority>(0));
    ASSERT_TRUE(session.StartPlayback(kWindow, t));
    // A tag is set at the displayed time, so there has to be a picture first; otherwise
    // InsertLabelFile fails with 24 as above.
    ASSERT_TRUE(WaitFor([&] { return session.m_player.GetOSDTime() != -1; }));
    CDVRLabelFile* tag = session.InsertLabelFile("door");
    ASSERT_NE(tag, nullptr) << session.GetLastErrorCode();
    session.StopPlayback();
    CPlaybackFile::FileList tags;
    ASSERT_TRUE(session.FindLabelFiles(tags, m_dayBegin, m_dayEnd, ""));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]->GetFileName(), "door");
    // Tags are addressed by their begin time. A new name does not move the tag, so the same time
    // also finds it for the deletion.
    EXPECT_TRUE(session.ModifyLabelFile("gate", tags[0]->GetBegTime()));
    EXPECT_TRUE(session.DeleteLabelFiles(tags[0]->GetBegTime()));
}
