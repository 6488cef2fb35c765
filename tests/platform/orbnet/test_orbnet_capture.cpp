/*
 * Asks a simulated recorder for still pictures and judges the result by the files left on disk.
 * The tests log in through the fixture, capture into a temporary folder and load the JPEG back
 * with QImage, so a call that reports success without a readable picture still fails. Refused
 * calls are checked by their error code and by the folder staying empty.
 */
#include "SiteFixture.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// Turns the call's result into a bool. The error code stays with the library, so a caller must
// read ORBNET_GetLastError before making another call.
bool Capture(int id, int channel, uint16_t size, const std::string& path)
{
    ORBNET_JPEGPARA para{size, 0};
    return ORBNET_CaptureJPEGPicture(id, channel, &para, path.c_str()) != 0;
}

// Fraction of white pixels: the name and time are drawn in white.
double WhiteShare(const QImage& img)
{
    // The image must have been loaded: an empty one has no pixels and the division would give no
    // usable share.
    long white = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > 235)
                ++white;
    return static_cast<double>(white) / (img.width() * img.height());
}

} // namespace

TEST_F(OrbNetTest, CaptureWritesAJpegOfTheAcceptedSize)
{
    TempDir dir;
    int id = Login();
    const std::string path = dir.path() + "/1_2_57.jpg";
    ASSERT_TRUE(Capture(id, 2, 2, path)) << ORBNET_GetLastError();
    QImage img;
    ASSERT_TRUE(img.load(QString::fromStdString(path), "JPEG"));
    EXPECT_EQ(720, img.width());
    EXPECT_EQ(576, img.height());
    // For 720 x 576, which is 414720 pixels, the bounds are about 415 and 82944 white pixels, so
    // neither a picture without text nor a mostly white one passes.
    EXPECT_GT(WhiteShare(img), 0.001);   // text is there
    EXPECT_LT(WhiteShare(img), 0.2);

    ASSERT_TRUE(Capture(id, 33, 0, dir.path() + "/ip.jpg"));
    ASSERT_TRUE(img.load(QString::fromStdString(dir.path() + "/ip.jpg"), "JPEG"));
    EXPECT_EQ(352, img.width());
}

TEST_F(OrbNetTest, CaptureRefusals)
{
    TempDir dir;
    int id = Login();
    struct Case {
        int channel;
        uint16_t size;
        std::string path;
        uint32_t error;
    } cases[] = {
        {1, 6, dir.path() + "/a.jpg", 23},              // size not accepted
        {9, 2, dir.path() + "/b.jpg", 4},               // no such channel
        {34, 2, dir.path() + "/c.jpg", 18},             // IP camera offline
        {1, 2, dir.path() + "/missing/d.jpg", 77},      // folder does not exist
        {1, 2, std::string(300, 'x'), 17},              // path too long
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Capture(id, c.channel, c.size, c.path)) << c.channel;
        EXPECT_EQ(c.error, ORBNET_GetLastError()) << c.channel;
    }
    // Checked before the successful capture below, so a file here could only come from a refused
    // call.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // The test control can change what the device accepts.
    ASSERT_TRUE(OrbNetSim::SetJpegSizes("REC4-0001", {6}, {6, 2}));
    // Size 2 was accepted in the first test and is refused now, while size 6, refused above with
    // 23, works.
    EXPECT_FALSE(Capture(id, 1, 2, dir.path() + "/e.jpg"));
    EXPECT_TRUE(Capture(id, 1, 6, dir.path() + "/e.jpg"));
}

TEST_F(OrbNetTest, CapturesFromSeveralThreadsAtOnce)
{
    TempDir dir;
    int id = Login();
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    // Thread t captures channel 1 + t and puts t and i in the file name, so no two captures share
    // a file and 4 x 5 gives the 20 files counted below.
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i)
                if (!Capture(id, 1 + t, 0, dir.path() + "/" + std::to_string(t) + "_" + std::to_string(i) + ".jpg"))
                    ++failures;
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(0, failures.load());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        QImage img;
        EXPECT_TRUE(img.load(QString::fromStdString(e.path().string()), "JPEG")) << e.path();
        ++files;
    }
    EXPECT_EQ(20, files);
}
