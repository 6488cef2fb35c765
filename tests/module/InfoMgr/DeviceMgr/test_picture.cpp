/*
 * Checks how a channel's thumbnail is obtained: which picture sizes are tried in which order, when
 * the file on disk is reused and which channels get no capture. SetUp loads one simulated
 * recorder, moves the database's key counters and logs in. The tests then set the recorder's
 * picture sizes, clear the journal, ask for a picture and read the attempted sizes back from the
 * journal. The keys matter because they name the folders and files, and because the size cache
 * outlives a single test.
 */
#include "test_device_fixture.h"

#include <unistd.h>

#include "module/InfoMgr/DeviceMgr/ChannelPicture.h"
#include "module/Public/Utility.h"

using namespace Corvane;

namespace {

// Index 0 to 2 are the analog channels A, B and C, and index 3 is the zero channel. B's resolution
// has no matching picture size and C is offline, which the fallback and offline tests rely on.
const char* kPictureSite = R"({
  "devices": [
    { "serial": "PIC-1", "typeCode": 2201, "address": "192.0.2.60", "port": 8000, "user": "admin",
      "password": "pw", "analog": [{"name": "A"}, {"name": "B", "resolution": 3}, {"name": "C", "online": false}],
      "zeroChannels": 1 }
  ]
})";

class ChannelPictures : public DeviceTest::Fixture
{
protected:
    // The counters must be moved before the device is created, since the keys are given out then.
    // SQLite continues after the stored number: process ID 12345 gives 12345 * 16 = 197520, so the
    // first device key is 197521 and 16 keys are left before the next process ID's range.
    void SetUp() override
    {
        DeviceTest::Fixture::SetUp();
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kPictureSite, &error)) << error;
        // Picture folders are per device key under the shared program
        // folder: keep the keys of parallel test processes apart.
        Corvane::Test::TempDb::Exec("INSERT OR REPLACE INTO sqlite_sequence(name, seq) VALUES('TInfo_Device', " +
                                    std::to_string((getpid() % 100000) * 16) + ");");
        // The size cache lives for the process: new channel keys per test.
        static int s_iTest = 0;
        // The first test's channel keys start at 1001, the second's at 2001, so a size cached by
        // one test is not found by the next.
        Corvane::Test::TempDb::Exec("INSERT OR REPLACE INTO sqlite_sequence(name, seq) VALUES('TInfo_Channel', " +
                                    std::to_string(++s_iTest * 1000) + ");");
        m_hDevice = Mgr().CreateDeviceByIP("pic", "192.0.2.60", 8000, "admin", "pw", "");
        ASSERT_TRUE(m_hDevice->Login());
    }
    void TearDown() override
    {
        // Needs the device's key, so it runs before the base class tears down.
        CChanelPicture::DeleteDir(m_hDevice->GetLSH());
        DeviceTest::Fixture::TearDown();
    }

    // Picture sizes asked for in the captures since the last ClearJournal.
    static std::vector<int> CapturedSizes()
    {
        std::vector<int> vec;
        for (const OrbNetSim::JournalEntry& e : OrbNetSim::Journal()) {
            if (e.call != "ORBNET_CaptureJPEGPicture")
                continue;
            size_t pos = e.args.find("sizeCode=");
            // Skips the nine characters of "sizeCode=". An entry without that text yields -99,
            // which matches no expected list and so fails the comparison.
            vec.push_back(pos == std::string::npos ? -99 : std::atoi(e.args.c_str() + pos + 9));
        }
        return vec;
    }

    CHandle<CDevice> m_hDevice;
};

TEST_F(ChannelPictures, RefusedSizeFallsBackToTheAdvertisedOneAndIsCached)
{
    // The first list holds the sizes the recorder will capture, the second those it advertises.
    // Size 0, which is tried first, is refused here.
    ASSERT_TRUE(OrbNetSim::SetJpegSizes("PIC-1", {2}, {2}));
    CHandle<CChannel> hChannel = m_hDevice->GetChannel(0);
    OrbNetSim::ClearJournal();
    const std::string strPath = CChanelPicture::GetPicturePath(hChannel, true);
    const std::string strDevice = std::to_string(m_hDevice->GetLSH());
    EXPECT_EQ(GetCurExeDir() + "ChannelPicture/" + strDevice + "/" + strDevice + "_1_" +
                  std::to_string(hChannel->GetLSH()) + ".jpg",
              strPath);
    EXPECT_EQ(0, Kivo_AccessFile(strPath.c_str(), KIVO_ACCESS_EXIST));
    EXPECT_EQ(strPath, hChannel->GetChannelData().PicturePath);
    EXPECT_EQ(std::vector<int>({0, 2}), CapturedSizes());

    OrbNetSim::ClearJournal();
    EXPECT_EQ(strPath, CChanelPicture::GetPicturePath(hChannel, true));
    // Size 0 is tried first again in spite of the cache, which only replaces the question for the
    // advertised sizes.
    EXPECT_EQ(std::vector<int>({0, 2}), CapturedSizes());
    EXPECT_EQ(0, OrbNetSim::CountCalls("ORBNET_GetDeviceAbility")); // the cache spared the query

    // Without refresh the stored file is used; a deleted file is captured again.
    OrbNetSim::ClearJournal();
    EXPECT_EQ(strPath, CChanelPicture::GetPicturePath(hChannel, false));
    EXPECT_TRUE(CapturedSizes().empty());
    ASSERT_EQ(0, Kivo_DeleteFile(strPath.c_str()));
    EXPECT_EQ(strPath, CChanelPicture::GetPicturePath(hChannel, false));
    EXPECT_EQ(std::vector<int>({0, 2}), CapturedSizes());

    CChanelPicture::DeleteDir(m_hDevice->GetLSH());
    EXPECT_NE(0, Kivo_AccessFile(strPath.c_str(), KIVO_ACCESS_EXIST));
}

TEST_F(ChannelPictures, CachedSizeListedAgainAfterARefusalGivesUp)
{
    ASSERT_TRUE(OrbNetSim::SetJpegSizes("PIC-1", {2}, {2}));
    CHandle<CChannel> hChannel = m_hDevice->GetChannel(0);
    ASSERT_FALSE(CChanelPicture::GetPicturePath(hChannel, true).empty());
    // Size 2 is cached by now and still advertised, but only size 5 would be captured.
    ASSERT_TRUE(OrbNetSim::SetJpegSizes("PIC-1", {5}, {2}));
    OrbNetSim::ClearJournal();
    EXPECT_EQ("", CChanelPicture::GetPicturePath(hChannel, true));
    // After 0 and the cached 2 are refused, the recorder is asked and lists 2 again. As that was
    // just refused, there is no third capture and the main stream's resolution is not read either.
    EXPECT_EQ(std::vector<int>({0, 2}), CapturedSizes());
    EXPECT_EQ(0, OrbNetSim::CountCalls("ORBNET_GetDVRConfig", ORBNET_GET_COMPRESSCFG_V30));
    // The path stored by the earlier success is cleared as well.
    EXPECT_STREQ("", hChannel->GetChannelData().PicturePath);
}

TEST_F(ChannelPictures, MainStreamResolutionIsTheLastFallback)
{
    // Nothing is advertised, which leaves the main stream's resolution as the source of a size.
    ASSERT_TRUE(OrbNetSim::SetJpegSizes("PIC-1", {9}, {}));
    OrbNetSim::ClearJournal();
    // Resolution index 27 of channel A maps to picture size 9.
    EXPECT_FALSE(CChanelPicture::GetPicturePath(m_hDevice->GetChannel(0), true).empty());
    EXPECT_EQ(std::vector<int>({0, 9}), CapturedSizes());
    // Index 3 of channel B has no picture size: no thumbnail.
    OrbNetSim::ClearJournal();
    EXPECT_EQ("", CChanelPicture::GetPicturePath(m_hDevice->GetChannel(1), true));
    EXPECT_EQ(std::vector<int>({0}), CapturedSizes());

    // Preset to zero, so a non-zero value afterwards was set by the failing call.
    unsigned int uiError = 0;
    ORBNET_JPEGPARA struPara{};
    EXPECT_FALSE(CChanelPicture::SnapshotFromDevice(uiError, m_hDevice->GetUserID(), 2, 999, struPara, "/nonexistent/x.jpg"));
    EXPECT_NE(0u, uiError);
}

TEST_F(ChannelPictures, ZeroAndOfflineChannels)
{
    CHandle<CChannel> hZero = m_hDevice->GetChannel(3);
    const std::string strExample = GetCurExeDir() + "ChannelPicture/example_pic.png";
    EXPECT_EQ(strExample, CChanelPicture::GetPicturePath(hZero, false));
    // A refresh makes no difference: the zero channel keeps the fixed example picture.
    EXPECT_EQ(strExample, CChanelPicture::GetPicturePath(hZero, true));
    EXPECT_EQ("", CChanelPicture::GetPicturePath(m_hDevice->GetChannel(2), true)); // offline
    EXPECT_EQ("", CChanelPicture::GetPicturePath(CHandle<CChannel>(), true));
}

TEST_F(ChannelPictures, LargestAdvertisedSizeByPixels)
{
    ASSERT_TRUE(OrbNetSim::SetJpegSizes("PIC-1", {9, 3}, {3, 9, 2}));
    unsigned int uiError = 0;
    const std::string strPath = GetCurExeDir() + "ChannelPicture/" + std::to_string(m_hDevice->GetLSH()) + ".jpg";
    // The snapshot is called directly with a path of its own, so the folder is created here first.
    Kivo_MakeDir((GetCurExeDir() + "ChannelPicture").c_str());
    OrbNetSim::ClearJournal();
    EXPECT_TRUE(CChanelPicture::SnapshotFromDeviceByAbility(uiError, m_hDevice->GetUserID(), 1, 0, strPath));
    // Size 9 is neither first nor last in the advertised list, so it was chosen by pixel count.
    // This method also does not try size 0 first.
    EXPECT_EQ(std::vector<int>({9}), CapturedSizes()); // 2073600 pixels beat 1920000
    // The file lies beside the device's folder, not in it, so it is deleted here rather than left
    // to TearDown.
    Kivo_DeleteFile(strPath.c_str());
}

} // namespace
