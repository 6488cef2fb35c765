// Pictures stored on the simulated recorder: search before parameters, the
// cache reused and deleted, pages of 4000, hostile names kept inside the
// cache folder, and a failed write that leaves no file behind.
#include "module/Playback/PlaybackPicture.h"

#include "module/Playback/PlaybackSite.h"
#include "support/TempDir.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

using namespace Corvane;
namespace fs = std::filesystem;

namespace {

// Counts failed calls as well as successful ones, since it looks at the name alone. The journal
// keeps growing, so a test that wants the calls of one step clears it first.
int Calls(const char* call)
{
    int n = 0;
    for (const auto& e : OrbNetSim::Journal())
        if (e.call == call)
            ++n;
    return n;
}

class PictureTest : public PlaybackSiteTest {
protected:
    void SetUp() override
    {
        PlaybackSiteTest::SetUp();
        // The cache root is static and thus shared by all picture objects. TearDown sets it back
        // so that it does not go on pointing into this fixture's temporary folder.
        CPlaybackPicture::SetCacheRoot(m_root.path());
        m_day = LocalTime(2026, 3, 30, 0);
    }
    void TearDown() override
    {
        CPlaybackPicture::SetCacheRoot(std::string());
        PlaybackSiteTest::TearDown();
    }
    TestSupport::TempDir m_root{"picture_cache_"};
    int32_t m_day = 0;
};

} // namespace

TEST_F(PictureTest, SearchNeedsParametersAndARange)
{
    CPlaybackPicture pictures;
    CPlaybackPicture::PictureList list;
    EXPECT_FALSE(pictures.FindPicFiles(list, m_day, m_day + 3600, 0xFF, ""));
    EXPECT_EQ(pictures.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 0));
    EXPECT_EQ(Calls("ORBNET_FindPicture"), 0) << "the device is not asked";
    pictures.SetParams(m_login, 1);
    // The parameters are set now, so these two refusals come from the range: an end before the
    // begin, and a negative begin.
    EXPECT_FALSE(pictures.FindPicFiles(list, m_day + 10, m_day, 0xFF, ""));
    EXPECT_FALSE(pictures.FindPicFiles(list, -5, m_day, 0xFF, ""));
    std::string path;
    // No search has succeeded, so there is no picture with index 0.
    EXPECT_FALSE(pictures.GetFilePath(path, 0));
    EXPECT_EQ(pictures.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 0));
}

TEST_F(PictureTest, FetchedPicturesAreCachedAndANewSearchDeletesThem)
{
    CPlaybackPicture pictures;
    pictures.SetParams(m_login, 1);
    // Login and channel are both part of the folder name, which keeps the pictures of different
    // sessions apart: login 5 on channel 1 uses "5_1".
    EXPECT_EQ(pictures.GetCacheFolder(), m_root.path() + "/PictureCache/" + std::to_string(m_login) + "_1/");
    CPlaybackPicture::PictureList list;
    ASSERT_TRUE(pictures.FindPicFiles(list, m_day, m_day + 6 * 3600, 0xFF, ""));
    ASSERT_FALSE(list.empty());
    for (const CPictureFile* p : list)
        EXPECT_EQ(p->GetType(), 255);

    std::string path;
    OrbNetSim::ClearJournal();
    ASSERT_TRUE(pictures.GetFilePath(path, 0));
    EXPECT_EQ(path, pictures.GetCacheFolder() + list[0]->GetFileName() + ".jpg");
    EXPECT_EQ(fs::file_size(path), list[0]->GetSize());
    std::string again;
    ASSERT_TRUE(pictures.GetFilePath(again, 0));
    EXPECT_EQ(again, path);
    EXPECT_EQ(Calls("ORBNET_GetPicture_V30"), 1) << "the second time from the cache";

    // A new search gives the indexes a new meaning, and the files fetched for the old list go with
    // it. Paths handed out earlier must not be used afterwards. Clear removes the folder as well.
    ASSERT_TRUE(pictures.FindPicFiles(list, m_day, m_day + 3600, 0xFF, ""));
    EXPECT_FALSE(fs::exists(path));
    pictures.Clear();
    EXPECT_FALSE(fs::exists(pictures.GetCacheFolder()));
}

TEST_F(PictureTest, FullPagesAreAskedAgainFromTheNextSecond)
{
    // One picture a minute: six days give more than one page.
    CPlaybackPicture pictures;
    pictures.SetParams(m_login, 1);
    CPlaybackPicture::PictureList list;
    OrbNetSim::ClearJournal();
    ASSERT_TRUE(pictures.FindPicFiles(list, LocalTime(2026, 3, 25), LocalTime(2026, 3, 31, 12), 0, ""));
    EXPECT_GT(list.size(), 4000u);
    // A full page of 4000 means that there may be more, so the search goes on; a shorter page ends
    // it. Two calls therefore put the total between 4001 and 7999.
    EXPECT_EQ(Calls("ORBNET_FindPicture"), 2);
    // Strictly ascending times rule out a picture repeated at the page edge, which would show up
    // as two equal neighbours.
    for (size_t i = 1; i < list.size(); ++i)
        ASSERT_LT(list[i - 1]->GetTime(), list[i]->GetTime()) << "no picture twice across the page edge";
}

TEST_F(PictureTest, NamesFromTheDeviceStayInsideTheCacheFolder)
{
    const int32_t t = LocalTime(2026, 3, 30, 12, 0, 30);
    OrbNetSim::AddStoredPicture("PB-0001", 1, "../../escape\x01", t, 0);
    CPlaybackPicture pictures;
    pictures.SetParams(m_login, 1);
    CPlaybackPicture::PictureList list;
    // Begin and end are the same second. That is a valid range, and a picture taken in that second
    // is found.
    ASSERT_TRUE(pictures.FindPicFiles(list, t, t, 0xFF, ""));
    ASSERT_EQ(list.size(), 1u);
    std::string path;
    ASSERT_TRUE(pictures.GetFilePath(path, 0));
    // The cache folder ends in a slash, and parent_path strips it: "/a/b/" gives "/a/b", the same
    // as for a file "/a/b/x.jpg".
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(pictures.GetCacheFolder()).parent_path());
    EXPECT_EQ(path.find(".."), std::string::npos);
    EXPECT_TRUE(fs::exists(path));
    // Two steps up from PictureCache and the session's folder lead to the root, so this is where
    // the unchanged name would have ended up.
    EXPECT_FALSE(fs::exists(m_root.path() + "/escape\x01.jpg"));
}

TEST_F(PictureTest, FailedWriteRemovesThePartialFile)
{
    CPlaybackPicture pictures;
    pictures.SetParams(m_login, 1);
    CPlaybackPicture::PictureList list;
    ASSERT_TRUE(pictures.FindPicFiles(list, m_day, m_day + 3600, 0xFF, ""));
    ASSERT_FALSE(list.empty());
    // Files of this process may not grow beyond 100 bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error; by default the signal
    // would end the whole test program.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string path;
    // The result is kept and checked after the limit has been restored, because an assertion that
    // left the test here would keep the limit on for the rest of the process.
    const bool ok = pictures.GetFilePath(path, 0);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    EXPECT_EQ(pictures.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 17));
    // The folder itself stays; just the partly written file is gone, so the next call cannot take
    // it for a cached picture.
    EXPECT_TRUE(fs::is_empty(pictures.GetCacheFolder()));
    ASSERT_TRUE(pictures.GetFilePath(path, 0)) << "the lock was released";
    EXPECT_EQ(fs::file_size(path), list[0]->GetSize());
}
