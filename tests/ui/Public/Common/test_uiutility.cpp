// Geometry, sizes, sorting helpers, paths and values by role.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>

#include "support/TempDir.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Public/Common/UiUtility.h"
#include "ui/UiTestApp.h"

using namespace qCorvane;

namespace {

TEST(UiUtility, FileSizeTexts)
{
    // The default locale is process-wide and decides the decimal separator, so it is fixed before
    // any text is compared.
    QLocale::setDefault(QLocale::c());
    // The unit changes at each power of 1024, and the larger the unit the more decimals: none for
    // KB, one for MB, two for GB, three for TB. KB is cut, not rounded: 1048575 / 1024 is 1023.999
    // and shows as 1023.
    const struct
    {
        uint64_t ullBytes;
        const char* pszText;
    } cases[] = {{0, "0 bytes"},
                 {1023, "1023 bytes"},
                 {1024, "1 KB"},
                 {1048575, "1023 KB"},
                 {1048576, "1.0 MB"},
                 {1610612736ull, "1.50 GB"},
                 {1099511627776ull, "1.000 TB"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetFileSize(c.ullBytes).toStdString(), c.pszText);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(GetFileSize(1048576), "1,0 MB") << "the locale's decimal separator";
    // Restores the C locale so that later tests do not inherit the German one.
    QLocale::setDefault(QLocale::c());
}

TEST(UiUtility, AspectCorrectVideoSize)
{
    int w = 0, h = 0;
    // Width is the limit here: 400 * 1080 / 1920 = 225.
    GetShowWindowsSize(1920, 1080, 400, 400, w, h);
    EXPECT_EQ(QSize(w, h), QSize(400, 225));
    // Height is the limit here: 100 * 1920 / 1080 = 177.8, cut to 177.
    GetShowWindowsSize(1920, 1080, 400, 100, w, h);
    EXPECT_EQ(QSize(w, h), QSize(177, 100));
    // A zero source dimension gives no ratio, so the whole target area is used.
    GetShowWindowsSize(0, 1080, 400, 100, w, h);
    EXPECT_EQ(QSize(w, h), QSize(400, 100));
}

TEST(UiUtility, PointsAndPopupsStayInsideTheAvailableAreas)
{
    // The first area is 570 high, leaving a strip below it that belongs to no area. QRect edges
    // are inclusive, so the last usable row is 569 and the last column of the second area is 1599.
    const QList<QRect> twoScreens = {QRect(0, 0, 800, 570), QRect(800, 0, 800, 600)};
    EXPECT_EQ(GetAvailablePoint(QPoint(790, 560), twoScreens), QPoint(790, 560)) << "on a screen: unchanged";
    EXPECT_EQ(GetAvailablePoint(QPoint(100, 590), twoScreens), QPoint(100, 569)) << "into the taskbar-less area";
    EXPECT_EQ(GetAvailablePoint(QPoint(-50, -20), twoScreens), QPoint(0, 0));
    EXPECT_EQ(GetAvailablePoint(QPoint(2000, 300), twoScreens), QPoint(1599, 300));
    // With no areas to clamp to, the point comes back as it was.
    EXPECT_EQ(GetAvailablePoint(QPoint(-5, 7), {}), QPoint(-5, 7));

    const QRect area(0, 0, 1920, 1040);
    // The popup starts on the last row of the anchor: 100 + 20 - 1 = 119.
    EXPECT_EQ(GetBorderAvailableGeometry(QRect(100, 100, 80, 20), QSize(200, 150), area), QRect(100, 119, 200, 150));
    // Below, the popup would run from 1019 to past 1040, so it moves above the anchor: 1000 - 150
    // = 850.
    EXPECT_EQ(GetBorderAvailableGeometry(QRect(100, 1000, 80, 20), QSize(200, 150), area), QRect(100, 850, 200, 150))
        << "above the anchor near the bottom";
    EXPECT_EQ(GetBorderAvailableGeometry(QRect(100, 100, 80, 20), QSize(200, 1000), area).top(), 119)
        << "stays below when it does not fit above either";
    // 1850 + 200 passes the right edge, so the popup shifts left to 1920 - 200 - 1 = 1719.
    EXPECT_EQ(GetBorderAvailableGeometry(QRect(1850, 100, 60, 20), QSize(200, 150), area).left(), 1719)
        << "right edge one pixel inside";
}

TEST(UiUtility, RoundedRegions)
{
    const QRect rect(0, 0, 20, 10);
    // Only the corner pixels are cut away; the edges between them stay, so the bounding rectangle
    // is still the full one.
    const QRegion all = RoundedRect(rect, 2);
    EXPECT_FALSE(all.contains(QPoint(0, 0)));
    EXPECT_FALSE(all.contains(QPoint(19, 9)));
    EXPECT_TRUE(all.contains(QPoint(10, 5)));
    EXPECT_TRUE(all.contains(QPoint(0, 5)));
    EXPECT_EQ(all.boundingRect(), rect);
    const QRegion top = RoundedTopRect(rect, 2);
    EXPECT_FALSE(top.contains(QPoint(0, 0)));
    EXPECT_TRUE(top.contains(QPoint(0, 9))) << "bottom corners square";
    // The left and right forms round two corners each and keep the opposite side square.
    EXPECT_TRUE(RoundedLeftRect(rect, 2).contains(QPoint(19, 0)));
    EXPECT_FALSE(RoundedLeftRect(rect, 2).contains(QPoint(0, 9)));
    EXPECT_TRUE(RoundedRightRect(rect, 2).contains(QPoint(0, 0)));
    EXPECT_FALSE(RoundedRightRect(rect, 2).contains(QPoint(19, 0)));
}

TEST(UiUtility, SmallChecksAndTexts)
{
    // No year is passed, so 29 February counts as valid.
    EXPECT_TRUE(ParseMonthValid(2, 29));
    EXPECT_FALSE(ParseMonthValid(2, 30));
    EXPECT_FALSE(ParseMonthValid(4, 31));
    EXPECT_TRUE(ParseMonthValid(13, 31));
    EXPECT_TRUE(IsCustomSplitType(205));
    EXPECT_TRUE(IsCustomSplitType(400));
    EXPECT_FALSE(IsCustomSplitType(304));
    EXPECT_FALSE(IsConfigurableCustomSplitType(300));
    EXPECT_EQ(GetEventName(129), "HoverMove");
    // A number without a known name is returned as decimal text.
    EXPECT_EQ(GetEventName(15), "15");
}

TEST(UiUtility, ValuesByRole)
{
    CUserDataInterface data;
    data.SetData(5, 32);
    EXPECT_EQ(data.GetData(32), QVariant(5));
    // A second value for the same role replaces the first.
    data.SetData(QStringLiteral("x"), 32);
    EXPECT_EQ(data.GetData(32).toString(), "x");
    // Storing an invalid QVariant makes the role read like one that was never set.
    data.SetData(QVariant(), 32);
    EXPECT_FALSE(data.GetData(32).isValid());
    EXPECT_FALSE(data.GetData(33).isValid());
    QVariant carried = QVariant::fromValue(data);
    EXPECT_TRUE(carried.canConvert<CUserDataInterface>());
}

TEST(UiUtility, WindowsFilesAndPixmaps)
{
    // Declared parent first: locals are destroyed in reverse order, so each child detaches before
    // its parent, which would otherwise delete an object on the stack.
    QWidget window;
    QWidget child(&window);
    QWidget grandChild(&child);
    EXPECT_EQ(GetIndependentWindow(&grandChild), &window);
    EXPECT_EQ(GetIndependentWindow(nullptr), nullptr);

    QMimeData mime;
    // Only local files are returned, in their original order; the web address is dropped.
    mime.setUrls({QUrl::fromLocalFile("/tmp/a.jpg"), QUrl("http://example.invalid/b"), QUrl::fromLocalFile("/c")});
    EXPECT_EQ(GetDragFiles(&mime), QStringList({"/tmp/a.jpg", "/c"}));

    TestSupport::TempDir dir("uipix_");
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString strPath = QString::fromStdString(dir / "p.png");
    ASSERT_TRUE(image.save(strPath));
    EXPECT_EQ(QStringCovertPixmap(strPath).size(), QSize(4, 4));
    // With the file gone, only a copy remembered under the path can supply the second pixmap. A
    // path not loaded before still gives a null one.
    QFile::remove(strPath);
    EXPECT_EQ(QStringCovertPixmap(strPath).size(), QSize(4, 4)) << "from the cache";
    EXPECT_TRUE(QStringCovertPixmap(strPath + "x").isNull());
    EXPECT_TRUE(CreateIconSet("none.png").isNull());
}

TEST(ProgramPaths, RelativePathsAreBesideTheProgram)
{
    const QString strTarget = GetTargetPath();
    EXPECT_TRUE(strTarget.endsWith('/'));
    // /proc/self/exe links to the running binary on Linux. Finding its file name under the target
    // path shows that this is the program's own folder.
    EXPECT_TRUE(QFileInfo(strTarget + QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName()).exists());
    EXPECT_EQ(GetTargetPathFile("Setup.xml"), strTarget + "Setup.xml");
    EXPECT_EQ(GetTargetPathFile("/etc/x.xml"), "/etc/x.xml");
    EXPECT_EQ(GetResources(), strTarget + "../Resources/");
    // Each pair of slashes becomes one in a single pass, so three slashes leave two.
    EXPECT_EQ(ParsePathName("a//b///c"), "a/b//c");
}

TEST(ProgramPaths, MkPathCreatesOnlyMissingLevelsWithTheUmask)
{
    TestSupport::TempDir dir("uimkdir_");
    // The umask belongs to the process and decides the mode of new folders. It is fixed at 022 to
    // give known modes and put back at the end.
    const mode_t old = umask(022);
    const QString strBase = QString::fromStdString(dir.path());
    ASSERT_TRUE(QDir().mkpath(strBase + "/a"));
    EXPECT_TRUE(CDir::MkPath(strBase + "/a/b/c"));
    EXPECT_TRUE(QFileInfo(strBase + "/a/b/c").isDir());
    struct stat st = {};
    ASSERT_EQ(stat(QFile::encodeName(strBase + "/a/b").constData(), &st), 0);
    // 0777 with the 022 bits removed is 0755.
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "no rights added for group or others";
    EXPECT_TRUE(CDir::MkPath(strBase + "/a/b/c")) << "existing: true";
    EXPECT_FALSE(CDir::MkDir(strBase + "/a")) << "MkDir of an existing folder";
    TestSupport::WriteFile(dir / "file", "x");
    // A regular file in the middle of the path cannot hold a folder, so the call fails.
    EXPECT_FALSE(CDir::MkPath(strBase + "/file/sub"));
    umask(old);
}

TEST(ProgramPaths, DefaultMediaBaseIsAnOwnerOnlyUserFolder)
{
    TestSupport::TempDir dir("uimedia_");
    // Must be set before the call: Qt takes the user data location from this variable on Linux,
    // which keeps the test out of the real home folder.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.path()));
    const QString strBase = GetDefaultMediaBase();
    EXPECT_TRUE(strBase.startsWith(QString::fromStdString(dir.path())));
    struct stat st = {};
    // stat succeeding shows that GetDefaultMediaBase creates the folder as well as naming it.
    ASSERT_EQ(stat(QFile::encodeName(strBase).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
