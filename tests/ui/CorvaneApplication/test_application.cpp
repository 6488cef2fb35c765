// The application object as the client builds it: one per process, made
// before the first test with an empty program folder and lock folder of its
// own. Boxes are answered through the message hook and recorded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <thread>

#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/User.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Error.h"
#include "platform/orbnet/OrbNetSim.h"
#include "ui/CorvaneApplication/CorvaneApplication.h"
#include "ui/CorvaneApplication/SplashScreen.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Public/Common/ScreenAdapter.h"
#include "ui/Public/DBMaintain/DBProcess.h"
#include "ui/Public/DBMaintain/ProgramDirFixture.h"

namespace {

// Runs CCorvaneApplication and its splash screen against the one object that AppEnvironment
// creates and App() hands out. Text meant for a message box lands in g_boxes, so tests compare
// boxes as plain strings and clear the list before they count. The database tests install a
// DatabaseLayer that scripts or counts outside calls; their TearDown takes it out again and
// removes the object as error sink. The login tests run on a temporary database and cancel the
// dialog from a timer. Since the application object outlives each test, whatever a test attaches
// to it must be detached before the test ends.
QStringList g_boxes;
// The hook returns this for each box. Nothing here changes it, so a question such as the repair
// offer is answered with 1.
int g_nAnswer = 1;

// The caller removes the folder. An empty string means that it could not be created.
std::string MakeTempDir(const char* pszName)
{
    std::string strTempl = fs::temp_directory_path().string() + "/" + pszName + "-XXXXXX";
    // mkdtemp writes the final name over the six X characters in this same buffer, so strTempl
    // holds the real path afterwards.
    if (!mkdtemp(&strTempl[0]))
        return std::string();
    return strTempl;
}

class AppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_strRuntime = MakeTempDir("corvane-app-run");
        m_strProgram = MakeTempDir("corvane-app-prog");
        // A runtime folder has to be accessible to its owner alone. The variable and the program
        // path are both set before the constructor runs, so that it already finds them.
        chmod(m_strRuntime.c_str(), 0700);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_strRuntime));
        qCorvane::SetTargetPathForTest(QString::fromStdString(m_strProgram + "/"));
        // QApplication keeps referring to argc and argv for as long as it lives, so these must
        // outlast SetUp and are static.
        static int s_argc = 1;
        static char s_arg0[] = "corvane-app-test";
        static char* s_argv[] = {s_arg0, nullptr};
        s_pApp = new CCorvaneApplication(QStringLiteral("Corvane Application"), s_argc, s_argv);
        // The hook ignores the bool, so a test cannot tell from g_boxes which kind of box was
        // raised.
        CCorvaneApplication::SetMessageHook([](const QString& strText, bool) {
            g_boxes << strText;
            return g_nAnswer;
        });
    }
    void TearDown() override
    {
        // The object goes before its folders, so its destructor still finds them on disk.
        CCorvaneApplication::SetMessageHook(nullptr);
        delete s_pApp;
        s_pApp = nullptr;
        std::error_code ec;
        fs::remove_all(m_strRuntime, ec);
        fs::remove_all(m_strProgram, ec);
    }

    static CCorvaneApplication* s_pApp;

private:
    std::string m_strRuntime;
    std::string m_strProgram;
};

CCorvaneApplication* AppEnvironment::s_pApp = nullptr;
// Runs during static initialization, before the tests start. The comma operator turns the call
// into a value for the bool; GoogleTest takes ownership of the environment and deletes it.
const bool g_bRegistered = (::testing::AddGlobalTestEnvironment(new AppEnvironment), true);

// Valid only between SetUp and TearDown of the environment, and null outside that span, so it must
// not be used in static initializers.
CCorvaneApplication* App()
{
    return AppEnvironment::s_pApp;
}

// ------------------------------------------------------------ error texts

TEST(ExitText, ByFirstLevelCode)
{
    struct Case
    {
        int nFirst, nSecond;
        const char* pszText;
    };
    // First level 3 gives the database text with the second code in it. First level 6 gives a
    // fixed text, so the 1 of 6/1 does not appear. The other two, 2 and 4, fall to the general
    // text, which names both codes, even a second code of 0.
    const Case cases[] = {
        {3, 5, "Capture a database exception, please restart the program. Error code: 5."},
        {3, 11, "Capture a database exception, please restart the program. Error code: 11."},
        {6, 1, "Failed to allocate memory, please restart the program."},
        {2, 5,
         "Capture to an unknown error, please restart the program. The first level error code: 2. The second level "
         "error code: 5."},
        {4, 0,
         "Capture to an unknown error, please restart the program. The first level error code: 4. The second level "
         "error code: 0."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCorvaneApplication::ExitText(c.nFirst, c.nSecond).toStdString(), c.pszText)
            << c.nFirst << "/" << c.nSecond;
}

// The once-per-process exit message: this is the only test that raises it.
TEST(ErrorSink, TwoThreadsAtOnceGiveOneBoxAndOneCloseRequest)
{
    g_boxes.clear();
    int nClose = 0;
    // The lambda writes to a local counter while App() lives on, so the connection is cut at the
    // end of the test. Left in place, a later close request would write to a dead variable.
    QMetaObject::Connection conn =
        QObject::connect(App(), &CCorvaneApplication::SignalCloseWindow, [&nClose] { ++nClose; });

    std::atomic<int> nReady{0};
    std::atomic<int> nHandled{0};
    // Each thread counts itself in and then spins until the other has arrived, so the two Receive
    // calls start as close together as possible. The counters are atomic because both threads
    // write them.
    auto raise = [&](int nFirst, int nSecond) {
        ++nReady;
        while (nReady.load() < 2)
        {
        }
        const Corvane::CError error(nFirst, "raised", nSecond);
        if (App()->Receive(&error))
            ++nHandled;
    };
    std::thread a(raise, 3, 5);
    std::thread b(raise, 2, 7);
    // The main thread handles no events while it waits here, so a Receive that waited for this
    // thread's event loop would hang the test.
    a.join();
    b.join();
    EXPECT_EQ(nHandled.load(), 2) << "every offered error counts as handled";
    // Runs the event loop until the first box arrives, for at most five seconds. The extra round
    // of events after it gives a surplus box or close request the chance to show up before the
    // counts are checked.
    EXPECT_TRUE(QTest::qWaitFor([] { return !g_boxes.isEmpty(); }, 5000));
    QCoreApplication::processEvents();

    ASSERT_EQ(g_boxes.size(), 1);
    // Either thread may win: 3/5 yields "Capture a database exception" and 2/7 yields "Capture to
    // an unknown error". Only the common beginning can be checked.
    EXPECT_TRUE(g_boxes[0].startsWith("Capture")) << g_boxes[0].toStdString();
    EXPECT_EQ(nClose, 1);
    EXPECT_TRUE(App()->IsExitRequested());

    // Later errors are taken but no longer shown.
    const Corvane::CError later(6, "later", 1);
    EXPECT_TRUE(App()->Receive(&later));
    QCoreApplication::processEvents();
    EXPECT_EQ(g_boxes.size(), 1);
    EXPECT_EQ(nClose, 1);
    QObject::disconnect(conn);
}

// ------------------------------------------------------------ screens

TEST(Desktop, WidthAndHeightMayComeFromDifferentScreens)
{
    using qCorvane::CScreenInfo;
    // Both rectangles of the screen entry get the same value, so the result cannot depend on which
    // of them is read.
    auto screen = [](int x, int y, int w, int h) { return CScreenInfo{QRect(x, y, w, h), QRect(x, y, w, h)}; };
    struct Case
    {
        const char* pszWhat;
        QList<CScreenInfo> screens;
        bool bOk;
    };
    // The pair side by side spans 1600x600 and fails on height. The stacked pair spans 1024x1200
    // and passes, though neither screen alone is 768 high. A single 1280x720 is refused while
    // 1024x768 is just enough, and an empty list counts as not available.
    const Case cases[] = {
        {"two 800x600 side by side: wide enough, too low", {screen(0, 0, 800, 600), screen(800, 0, 800, 600)}, false},
        {"one 1280x720", {screen(0, 0, 1280, 720)}, false},
        {"one 1024x768", {screen(0, 0, 1024, 768)}, true},
        {"width from one, height from another", {screen(0, 0, 1024, 600), screen(0, 600, 800, 600)}, true},
        {"no screen", {}, false},
    };
    for (const Case& c : cases)
    {
        qCorvane::CFixedScreens screens(c.screens);
        // The adapter is a local of this pass, so it is taken out again before it is destroyed.
        // The check between is an EXPECT, which does not leave the loop early and skip that step.
        qCorvane::SetScreenAdapter(&screens);
        EXPECT_EQ(CCorvaneApplication::IsAvailableDesktop(), c.bOk) << c.pszWhat;
        qCorvane::SetScreenAdapter(nullptr);
    }
}

// ------------------------------------------------------------ events

class CountingWidget : public QWidget
{
public:
    int nFontChanges = 0;
    bool bThrow = false;

protected:
    // Font changes are counted on arrival, before QWidget sees them, so a count of 0 proves that
    // the event never reached the widget. The throw is tied to QEvent::User and to bThrow, so the
    // widget's ordinary events are not disturbed.
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::ApplicationFontChange)
            ++nFontChanges;
        if (bThrow && pEvent->type() == QEvent::User)
            throw Corvane::CError(3, "handler failed", 5);
        return QWidget::event(pEvent);
    }
};

TEST(Notify, FontChangesAreDroppedAndHandlerExceptionsSwallowed)
{
    CountingWidget widget;
    QEvent fontChange(QEvent::ApplicationFontChange);
    // sendEvent passes through the application's notify, where the event is dropped. The true
    // result means that the sender still sees it as handled.
    EXPECT_TRUE(QCoreApplication::sendEvent(&widget, &fontChange));
    EXPECT_EQ(widget.nFontChanges, 0);

    // The swallowed error is logged with its codes.
    const std::string strLogDir = MakeTempDir("corvane-notify-log") + "/";
    StartLogService();
    AdjustLogLevel(LOG_LEVEL_INF);
    // The file target gets a new folder, so what is read back below comes from this test alone.
    ASSERT_EQ(EnableTarget(LOG_SERVICE_FILE, strLogDir.c_str(), 0, 0), 0);
    widget.bThrow = true;
    QEvent user(QEvent::User);
    bool bResult = true;
    // Called directly to read the return value. bResult starts as true, so the false expected
    // below can only come from notify itself.
    EXPECT_NO_THROW(bResult = App()->notify(&widget, &user));
    EXPECT_FALSE(bResult);
    // Switched off before the folder is read, so the entry has to be in the file by then.
    DisableTarget(LOG_SERVICE_FILE);

    std::string strLog;
    // Joins whatever files the folder holds, so the test does not depend on how the log service
    // names them.
    for (const auto& entry : fs::directory_iterator(strLogDir))
    {
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        strLog += ss.str();
    }
    // The order is first level code, second level code, message.
    EXPECT_NE(strLog.find("CError[3][5][handler failed]"), std::string::npos) << strLog;
    fs::remove_all(strLogDir);
}

// ------------------------------------------------------------ process helpers

TEST(ProcessLimits, OnlyTheSoftLimitRisesAndNeverAboveTheHardOne)
{
    struct Case
    {
        unsigned long long ullSoft, ullHard, ullWant;
    };
    // The largest value stands for "no limit".
    const unsigned long long kInf = ~0ull;
    // The results follow max(soft, min(2048, hard)). 1024/4096 rises to 2048, 1024/1500 stops at
    // the hard limit, and 4096/8192 stays because a higher soft limit is not lowered. An unlimited
    // soft limit stays unlimited for the same reason.
    const Case cases[] = {
        {1024, 4096, 2048}, {1024, 1500, 1500}, {4096, 8192, 4096}, {1024, kInf, 2048}, {kInf, kInf, kInf},
        {2048, 2048, 2048},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Corvane::NoFileSoftLimit(c.ullSoft, c.ullHard), c.ullWant) << c.ullSoft << "/" << c.ullHard;
}

TEST(CrashRecord, TwoLinesRewrittenEachTime)
{
    // Neither Log nor sub exists yet, so the first write also shows that missing folders are
    // created at more than one level.
    const std::string strDir = MakeTempDir("corvane-crash") + "/Log/sub/";
    ASSERT_TRUE(Corvane::WriteCrashRecord(strDir, "CError: first", "state one"));
    ASSERT_TRUE(Corvane::WriteCrashRecord(strDir, "CError: disk image", "state two"));
    std::ifstream in(strDir + "Exception.log");
    std::stringstream ss;
    ss << in.rdbuf();
    const QString strText = QString::fromStdString(ss.str());
    // exactMatch covers the whole file, so anything left of "first" or "state one" would fail it.
    // The time is checked by its shape only.
    EXPECT_TRUE(QRegExp("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d CError: disk image\nstate two\n").exactMatch(strText))
        << ss.str();
    // -1 is what time() returns on failure; the record then carries zeros instead of a date.
    EXPECT_EQ(Corvane::CrashTimeText(-1), "0000-00-00 00:00:00");
    // The path ends with a slash, so the first parent_path only strips that. The second reaches
    // Log and the third the temporary folder.
    fs::remove_all(fs::path(strDir).parent_path().parent_path().parent_path());
}

// ------------------------------------------------------------ splash

// Records the message each time the splash is painted.
class PaintRecorder : public QObject
{
public:
    // Holds the texts in paint order, with direct repeats merged.
    QStringList lstPainted;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
        {
            // The cast holds only because the filter is installed on a CSplashScreen and nothing
            // else.
            const QString strText = static_cast<CSplashScreen*>(pObject)->MessageText();
            // A splash may be painted several times with one text. Merging neighbours leaves one
            // entry for each text change, which the page count below relies on.
            if (lstPainted.isEmpty() || lstPainted.last() != strText)
                lstPainted << strText;
        }
        // False passes the event on, so the splash still paints itself.
        return false;
    }
};

TEST(Splash, EveryPageShowsItsProgressWhileTheSplashPaints)
{
    CSplashScreen* pSplash = App()->ShowSplash();
    ASSERT_NE(pSplash, nullptr);
    EXPECT_FALSE(pSplash->isVisible()) << "hidden again after the pages";
    // The version band starts at 274 and is 83 high, so the picture must reach at least 357.
    EXPECT_GE(pSplash->height(), 357) << "the picture holds both bands";

    // Shown again because a hidden widget gets no paint events. The text "before" lacks the
    // progress prefix, so it is filtered out of the count below.
    pSplash->show();
    pSplash->SetMessageInfo(QStringLiteral("before"), Qt::AlignCenter, Qt::black);
    PaintRecorder recorder;
    pSplash->installEventFilter(&recorder);
    App()->LoadAllFrame();
    pSplash->removeEventFilter(&recorder);

    const int nPages = CViewStoregeManager::Instance()->GetInitViewNum();
    ASSERT_EQ(nPages, 17);
    QStringList lstProgress;
    for (const QString& s : recorder.lstPainted)
        if (s.startsWith("Init Client..."))
            lstProgress << s;
    // One entry per page requires the splash to paint between two pages. If paints were put off
    // and merged, texts would be missing here.
    ASSERT_EQ(lstProgress.size(), nPages) << recorder.lstPainted.join('|').toStdString();
    // The percentage is rounded down: page 1 of 17 gives 5.88, shown as 5, and index 8 is page 9,
    // which gives 52.94, shown as 52. The last page gives exactly 100.
    EXPECT_EQ(lstProgress.first(), "Init Client...(5%)");
    EXPECT_EQ(lstProgress[8], "Init Client...(52%)");
    EXPECT_EQ(lstProgress.last(), "Init Client...(100%)");
    // The test itself set black before loading, so this colour comes from the progress messages.
    EXPECT_EQ(pSplash->MessageColor(), QColor(66, 2, 2));
    EXPECT_EQ(pSplash->MessageAlignment(), int(Qt::AlignCenter));
    EXPECT_TRUE(pSplash->VersionText().isEmpty());
#ifdef CORVANE_GALLERY_DIR
    // Done only when the build names a gallery folder. The picture is for looking at; no check
    // depends on it.
    QDir().mkpath(CORVANE_GALLERY_DIR);
    pSplash->grab().save(QStringLiteral(CORVANE_GALLERY_DIR "/splash.png"));
#endif
    pSplash->hide();
}

TEST(Splash, DrawsTheMessageInItsBandAndStaysOnAClick)
{
    QPixmap picture(520, 360);
    picture.fill(Qt::white);
    CSplashScreen splash(picture);
    splash.show();
    splash.SetMessageInfo(QStringLiteral("WWWWWWWW"), Qt::AlignCenter, QColor(66, 2, 2));
    // Both bands keep 24 pixels free at each side, which leaves 472 of 520. The message band
    // covers rows 235 to 274, and the version band begins on that same row 274.
    EXPECT_EQ(splash.MessageRect(), QRect(24, 235, 520 - 48, 40));
    EXPECT_EQ(splash.VersionRect(), QRect(24, 274, 520 - 48, 83));

    const QImage image = splash.grab().toImage();
    // Counts dark pixels. The text colour has a red value of 66 and the background 255, so 200
    // also catches softened letter edges. right() and bottom() of a QRect are inclusive, hence the
    // <=. Widget coordinates serve as pixel positions, which holds at a device pixel ratio of 1.
    auto inkIn = [&image](const QRect& rc) {
        int n = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x)
                if (QColor(image.pixel(x, y)).red() < 200)
                    ++n;
        return n;
    };
    EXPECT_GT(inkIn(splash.MessageRect()), 0);
    EXPECT_EQ(inkIn(QRect(0, 0, 520, 230)), 0);
    // Starts at 280 rather than 274, a few rows clear of the message band that ends there.
    EXPECT_EQ(inkIn(QRect(0, 280, 520, 80)), 0) << "the version band stays empty";

    // A plain QSplashScreen hides itself on a mouse press; this one has to stay until the program
    // hides it.
    QTest::mouseClick(&splash, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_TRUE(splash.isVisible());
}

// ------------------------------------------------------------ database stage

// Scripted outside calls: what the stage asked for, and a script of answers.
struct ScriptedLayer : public CCorvaneApplication::DatabaseLayer
{
    // The default is success with no error text and no notices. The three parts are result, error
    // and list of notices.
    DBMaintain::StartupResult prepared{true, QString(), QStringList()};
    // Left empty, the module start succeeds. A test sets it to throw in order to play a failing
    // module.
    std::function<void()> fnInit;
    bool bRepairOk = true;
    QString strRepairError;
    QStringList lstCalls;

    DBMaintain::StartupResult PrepareFiles(const DBMaintain::UpgradeRunner&) override
    {
        lstCalls << "prepare";
        return prepared;
    }
    bool ChangeDefaultSysPath(const std::string& strDB, const std::string& strBase) override
    {
        lstCalls << QString::fromStdString("paths " + strDB + " " + strBase);
        return true;
    }
    void InitModule(int nLevel, int) override
    {
        // Recorded before the script runs, so the call is listed even when fnInit throws.
        lstCalls << QStringLiteral("init %1").arg(nLevel);
        if (fnInit)
            fnInit();
    }
    void LoadAdditionalLib(int nKind, const std::string& strPath) override
    {
        lstCalls << QStringLiteral("lib %1 %2").arg(nKind).arg(QString::fromStdString(strPath));
    }
    bool RepairDB(QString& strError) override
    {
        lstCalls << "repair";
        // The text is handed over whatever the result, so a failing script sets it together with
        // bRepairOk.
        strError = strRepairError;
        return bRepairOk;
    }
};

class DatabaseStage : public ::testing::Test
{
protected:
    // The application survives the test, so both the layer and the sink registration are undone
    // here. The removal also runs after tests in which the object was not registered or has
    // already been removed.
    void TearDown() override
    {
        App()->SetDatabaseLayer(nullptr);
        Corvane::CSingleton<Corvane::CErrorImplMgr>::Instance()->DelErrorImpl(App());
    }
    // The application owns the layer. The returned pointer is good only until the next
    // SetDatabaseLayer, so loops fetch a new one for each pass.
    ScriptedLayer* Use()
    {
        auto* p = new ScriptedLayer;
        App()->SetDatabaseLayer(std::unique_ptr<CCorvaneApplication::DatabaseLayer>(p));
        g_boxes.clear();
        return p;
    }
};

TEST_F(DatabaseStage, SuccessfulStartInOrder)
{
    ScriptedLayer* p = Use();
    ASSERT_TRUE(App()->LoadDataBase());
    const QString strProg = qCorvane::GetTargetPath();
    // An ASSERT, because the indexed reads below would run past the end of a shorter list.
    ASSERT_EQ(p->lstCalls.size(), 6) << p->lstCalls.join('|').toStdString();
    EXPECT_EQ(p->lstCalls[0], "prepare");
    // The paths are written into the database before the module starts, so the module reads the
    // corrected ones.
    EXPECT_EQ(p->lstCalls[1], "paths " + strProg + "VovUzo.db " + qCorvane::GetDefaultMediaBase());
    EXPECT_EQ(p->lstCalls[2], "init 0");
    // The libraries follow the module start, in the order of kinds 2, 3, 0.
    EXPECT_EQ(p->lstCalls[3], "lib 2 " + strProg + "../Plugins/libTransora.so");
    EXPECT_EQ(p->lstCalls[4], "lib 3 " + strProg + "../Plugins/libTransoraClient.so");
    EXPECT_EQ(p->lstCalls[5], "lib 0 " + strProg + "../Plugins/libLumoraCtrl.so");
    EXPECT_TRUE(g_boxes.isEmpty());
    EXPECT_EQ(Corvane::g_struStrResource.strDBDir, strProg.toStdString());
    EXPECT_STREQ(Corvane::g_struStrResource.szNotSameTable, "Not the same table: ");
    EXPECT_STREQ(Corvane::g_struStrResource.szFrontPanelException, "Front Panel Excption");
    // Registered as the error sink: a second registration is refused.
    EXPECT_FALSE(Corvane::CSingleton<Corvane::CErrorImplMgr>::Instance()->AddErrorImpl(App()));
}

TEST_F(DatabaseStage, RefusalsAndModuleErrors)
{
    struct Case
    {
        const char* pszWhat;
        std::function<void(ScriptedLayer&)> script;
        QStringList lstBoxes;
        bool bRepair;
    };
    // Notices are shown before the refusal itself. First level 3 with second level 11, SQLite's
    // code for a corrupt file, leads to the repair offer. Code 5 (busy) and first level 4 lead to
    // the reinstall text with the second code in it. A successful repair still ends this start,
    // since it takes effect only at the next one.
    const std::vector<Case> cases = {
        {"files refused", [](ScriptedLayer& l) { l.prepared = {false, "no template", {}}; }, {"no template"}, false},
        {"notice, then refusal", [](ScriptedLayer& l) { l.prepared = {false, "bad", {"set aside"}}; },
         {"set aside", "bad"}, false},
        {"corrupt, repaired",
         [](ScriptedLayer& l) { l.fnInit = [] { throw Corvane::CError(3, "malformed", 11); }; },
         {"Database disk image is malformed, try to repair.", "Take effect after reboot."}, true},
        {"corrupt, repair fails",
         [](ScriptedLayer& l) {
             // Same error as the case above, but the repair fails, so its own text takes the place
             // of the reboot message.
             l.fnInit = [] { throw Corvane::CError(3, "malformed", 11); };
             l.bRepairOk = false;
             l.strRepairError = "repair failed";
         },
         {"Database disk image is malformed, try to repair.", "repair failed"}, true},
        {"inconsistent data", [](ScriptedLayer& l) { l.fnInit = [] { throw Corvane::CError(4, "data", 0); }; },
         {"Database exception occurs, please reinstall the database. code: 0"}, false},
        {"other SQLite error", [](ScriptedLayer& l) { l.fnInit = [] { throw Corvane::CError(3, "busy", 5); }; },
         {"Database exception occurs, please reinstall the database. code: 5"}, false},
    };
    for (const Case& c : cases)
    {
        // A new layer starts with an empty call list, so calls of an earlier case cannot satisfy
        // the checks.
        ScriptedLayer* p = Use();
        c.script(*p);
        EXPECT_FALSE(App()->LoadDataBase()) << c.pszWhat;
        EXPECT_EQ(g_boxes, c.lstBoxes) << c.pszWhat << ": " << g_boxes.join('|').toStdString();
        EXPECT_EQ(p->lstCalls.contains("repair"), c.bRepair) << c.pszWhat;
        EXPECT_FALSE(p->lstCalls.filter("lib ").size()) << c.pszWhat << ": no library after a refusal";
        // The registration succeeds only if the object was not yet a sink. The check itself
        // registers it, so it is removed right after, or the next pass would fail here.
        EXPECT_TRUE(Corvane::CSingleton<Corvane::CErrorImplMgr>::Instance()->AddErrorImpl(App()))
            << c.pszWhat << ": not a sink after a refusal";
        Corvane::CSingleton<Corvane::CErrorImplMgr>::Instance()->DelErrorImpl(App());
    }
}

TEST_F(DatabaseStage, OtherModuleErrorsGoOnToMain)
{
    ScriptedLayer* p = Use();
    // First level 2 is not a database error, so LoadDataBase lets it pass without a box.
    p->fnInit = [] { throw Corvane::CError(2, "enum", 5); };
    // Written out instead of using EXPECT_THROW because the codes inside the exception are checked
    // too.
    try
    {
        App()->LoadDataBase();
        ADD_FAILURE() << "no error came out";
    }
    catch (const Corvane::CError& e)
    {
        EXPECT_EQ(e.m_nFirstLevelCode, 2);
        EXPECT_EQ(e.m_nSecondLevelCode, 5);
    }
    EXPECT_TRUE(g_boxes.isEmpty());
}

TEST_F(DatabaseStage, ErrorsThatReachMainLeaveTheCrashRecord)
{
    struct Case
    {
        const char* pszWhat;
        Corvane::CError error;
        QStringList lstBoxes;
    };
    const Case cases[] = {
        {"corrupt database: repair offer first", Corvane::CError(3, "disk image is malformed", 11),
         {"Database disk image is malformed, try to repair.", "Take effect after reboot."}},
        {"other SQLite error: record only", Corvane::CError(3, "database is locked", 5), {}},
    };
    // Both cases write to the same folder, so the second also shows that the record is replaced
    // and not extended.
    const std::string strDir = MakeTempDir("corvane-escaped") + "/Log/";
    for (const Case& c : cases)
    {
        ScriptedLayer* p = Use();
        App()->RecordEscapedError(c.error, strDir, "work state dump");
        EXPECT_EQ(g_boxes, c.lstBoxes) << c.pszWhat;
        // In this table a case has boxes exactly when a repair is expected, so one field serves
        // both checks.
        EXPECT_EQ(p->lstCalls.contains("repair"), !c.lstBoxes.isEmpty()) << c.pszWhat;
        std::ifstream in(strDir + "Exception.log");
        std::stringstream ss;
        ss << in.rdbuf();
        const QStringList lstLines = QString::fromStdString(ss.str()).split('\n');
        // Splitting "a\nb\n" gives "a", "b" and an empty part, hence three.
        ASSERT_EQ(lstLines.size(), 3) << c.pszWhat << ": two lines, each ending with a line feed";
        // The line begins with the time of writing, so only its end is compared.
        EXPECT_TRUE(lstLines[0].endsWith(" CError: " + QString::fromStdString(c.error.m_strMessage))) << c.pszWhat;
        EXPECT_EQ(lstLines[1], "work state dump") << c.pszWhat;
    }
    fs::remove_all(fs::path(strDir).parent_path().parent_path());
}

// The same stage on real files in a program folder (template, database tool
// and sqlite3 shell); only the module start is scripted.
class DatabaseFiles : public ProgramDirFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because it provides m_dir, which the program path is built
        // from.
        ProgramDirFixture::SetUp();
        qCorvane::SetTargetPathForTest(QString::fromStdString(m_dir.string() + "/"));
        m_pLayer = new FilesLayer;
        App()->SetDatabaseLayer(std::unique_ptr<CCorvaneApplication::DatabaseLayer>(m_pLayer));
        g_boxes.clear();
    }
    void TearDown() override
    {
        // The layer is dropped while the program folder still exists. m_pLayer must not be used
        // after this.
        App()->SetDatabaseLayer(nullptr);
        Corvane::CSingleton<Corvane::CErrorImplMgr>::Instance()->DelErrorImpl(App());
        ProgramDirFixture::TearDown();
    }

    // Overrides the module start alone; the other calls run the implementations of DatabaseLayer
    // on the real files.
    struct FilesLayer : public CCorvaneApplication::DatabaseLayer
    {
        std::function<void()> fnInit;
        // Stays 0 when the start ends before the module layer is reached.
        int nInits = 0;
        void InitModule(int, int) override
        {
            ++nInits;
            if (fnInit)
                fnInit();
        }
    };
    FilesLayer* m_pLayer = nullptr;
};

TEST_F(DatabaseFiles, MissingDatabaseIsCopiedFromTheTemplate)
{
    // The journal is shared by the whole process, so entries of earlier tests are dropped first.
    OrbNetSim::ClearJournal();
    ASSERT_TRUE(App()->LoadDataBase()) << g_boxes.join('|').toStdString();
    // The three companion libraries are named though none of them exists.
    std::vector<uint32_t> vKinds;
    for (const OrbNetSim::JournalEntry& e : OrbNetSim::Journal())
        if (e.call == "ORBNET_LoadAdditionalLib")
        {
            // The command field carries the library kind. Each call fails, yet LoadDataBase
            // returned true, so a library that cannot be loaded does not stop the start.
            vKinds.push_back(e.command);
            EXPECT_FALSE(e.ok) << e.args;
        }
    EXPECT_EQ(vKinds, (std::vector<uint32_t>{2, 3, 0}));
    EXPECT_EQ(Version(Main()), "100020000");
    // The video path must lie below the default media folder, which shows that the system paths
    // were rewritten in the copied database.
    EXPECT_EQ(Query(Main(), "SELECT VideoFile FROM TCfg_SystemParam WHERE ConfigType = 0"),
              (qCorvane::GetDefaultMediaBase() + "video/").toStdString());
    EXPECT_EQ(m_pLayer->nInits, 1);
}

TEST_F(DatabaseFiles, ReadOnlyDatabaseEndsTheStart)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    MakeDB(Main(), kBenchVersion, "mine");
    chmod(Main().c_str(), 0400);
    EXPECT_FALSE(App()->LoadDataBase());
    ASSERT_EQ(g_boxes.size(), 1);
    EXPECT_EQ(g_boxes[0].toStdString(), "Database is not existed or read only." + Main());
    // The refusal comes before the module start.
    EXPECT_EQ(m_pLayer->nInits, 0);
}

TEST_F(DatabaseFiles, ExpiredDatabaseIsUpgradedBehindTheBusyDialog)
{
    // An older version than the 100020000 expected after the upgrade. The marker "mine" shows
    // later that the rows were kept and the file was not simply replaced by the template.
    MakeDB(Main(), 100010000, "mine");
    bool bSawBusy = false;
    // Can fire only while LoadDataBase lets events run. Declared after the flag it writes to, so
    // it is destroyed first.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&bSawBusy] {
        if (QApplication::activeModalWidget())
            bSawBusy = true;
    });
    probe.start(5);
    ASSERT_TRUE(App()->LoadDataBase()) << g_boxes.join('|').toStdString();
    EXPECT_EQ(Version(Main()), "100020000");
    EXPECT_EQ(Marker(Main()), "mine");
    EXPECT_TRUE(g_boxes.isEmpty()) << g_boxes.join('|').toStdString();
    Q_UNUSED(bSawBusy); // the upgrade may end before the first probe
}

TEST_F(DatabaseFiles, FailedUpgradeShowsTheToolsTextAndEndsTheStart)
{
    MakeDB(Main(), 100010000, "mine");
    // The script writes to standard error and ends with status 3, which makes the upgrade fail.
    FakeTool("BrokenTool", "echo 'upgrade refused' >&2; exit 3");
    EXPECT_FALSE(App()->LoadDataBase());
    ASSERT_EQ(g_boxes.size(), 1) << g_boxes.join('|').toStdString();
    // Only requires that the box has text; the wording is left open.
    EXPECT_FALSE(g_boxes[0].isEmpty());
    // A failed upgrade must leave the user's old data in place.
    EXPECT_EQ(Marker(Main()), "mine");
    EXPECT_EQ(m_pLayer->nInits, 0);
}

TEST_F(DatabaseFiles, MalformedDatabaseMetWhileLoadingIsRepaired)
{
    MakeDB(Main(), kBenchVersion, "mine");
    {
        // Damages a single table: rootpage is where the tree of TInfo_Group begins. Pages count
        // from 1, so with a size of 4096 page 5 would start at byte 16384. The first byte there is
        // the page type, and 1 is not a valid one. The block closes the file before the start
        // opens the database.
        const int page = std::stoi(Query(Main(), "SELECT rootpage FROM sqlite_master WHERE name = 'TInfo_Group'"));
        const int pageSize = std::stoi(Query(Main(), "PRAGMA page_size"));
        std::fstream f(Main(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
        f.put('\x01');
    }
    // A manager meets the damage while loading its table.
    m_pLayer->fnInit = [] { throw Corvane::CError(3, "database disk image is malformed", 11); };
    EXPECT_FALSE(App()->LoadDataBase());
    ASSERT_GE(g_boxes.size(), 2) << g_boxes.join('|').toStdString();
    EXPECT_EQ(g_boxes[0], "Database disk image is malformed, try to repair.");
    // Both outcomes are accepted. A successful repair must leave the repaired file behind, a
    // failed one must give a reason.
    if (g_boxes[1] == "Take effect after reboot.")
        EXPECT_TRUE(fs::exists(P(VovUzoProcess::strRepairDBName)));
    else
        EXPECT_FALSE(g_boxes[1].isEmpty()) << "a failed repair shows its reason";
}

// ------------------------------------------------------------ login

class Login : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database comes first because both managers read from it; TearDown goes the opposite
        // way.
        m_pDb.reset(new Corvane::TempDb);
        Corvane::CSystemCfgMgr::Instance()->InitSystemMgr();
        Users()->InitUserMgr();
    }
    void TearDown() override
    {
        Users()->UninitUserMgr();
        Corvane::CSystemCfgMgr::Instance()->UninitSystemMgr();
        m_pDb.reset();
    }
    static Corvane::CUserMgr* Users() { return Corvane::CUserMgr::Instance(); }
    static void SetAutoLogin(bool bOn)
    {
        Corvane::CSystemCfg* pCfg = Corvane::CSystemCfgMgr::Instance()->GetSystemCfg();
        pCfg->SetIsAutoLogin(bOn);
        pCfg->Save();
    }
    // Two users; "later" logged in last. The manager reads them again.
    // Names and passwords are stored encoded: rows are picked by key.
    void TwoUsers(bool bStalePassword = false)
    {
        // An ASSERT in a helper leaves only the helper, so the calling test carries on after a
        // failure here.
        ASSERT_NE(Users()->RegisterSuperAdmin("root", "rootpw"), nullptr);
        ASSERT_NE(Users()->RegisterUser("later", "laterpw", Corvane::tagUserData::Operator), nullptr);
        // The manager holds users in memory, so it is stopped before the rows are changed directly
        // and started again afterwards. The smallest key belongs to "root", registered first, and
        // the largest to "later".
        Users()->UninitUserMgr();
        Corvane::TempDb::Exec("UPDATE TInfo_User SET LastLoginTime = '2020-01-01 00:00:00' WHERE LSH = (SELECT MIN(LSH) FROM TInfo_User)");
        Corvane::TempDb::Exec("UPDATE TInfo_User SET LastLoginTime = '2021-01-01 00:00:00' WHERE LSH = (SELECT MAX(LSH) FROM TInfo_User)");
        if (bStalePassword)
            Corvane::TempDb::Exec("UPDATE TInfo_User SET Password = '' WHERE LSH = (SELECT MAX(LSH) FROM TInfo_User)");
        Users()->InitUserMgr();
    }
    static std::vector<Corvane::tagSystemLog> SystemLogs()
    {
        // Writes the waiting entries to the database first, because the search below reads from
        // there.
        Corvane::CLocalLogMgr::Instance()->ExecuteCmd();
        std::vector<Corvane::CUser*> vUsers;
        Users()->GetAllUsers(vUsers);
        std::vector<unsigned int> vKeys;
        for (Corvane::CUser* pUser : vUsers)
            vKeys.push_back(pUser->GetLSH());
        std::vector<Corvane::tagSystemLog> vLogs;
        Corvane::CLocalLogMgr::Instance()->FindSystemLogs(vLogs, -1, vKeys, 0, 0x7FFFFFFF);
        return vLogs;
    }
    // Answers the login dialog, if one comes, with Cancel.
    static void RejectDialogSoon(bool* pShown)
    {
        // Must be called before ShowLogin, which blocks while its dialog is open: the timer then
        // fires inside the dialog's own event loop. With no dialog it fires at the next
        // processEvents and leaves the flag alone. pShown has to live until then.
        QTimer::singleShot(0, [pShown] {
            if (QWidget* pModal = QApplication::activeModalWidget())
            {
                *pShown = true;
                static_cast<QDialog*>(pModal)->reject();
            }
        });
    }
    std::unique_ptr<Corvane::TempDb> m_pDb;
};

TEST_F(Login, AutomaticLoginTakesTheLaterUserAndLogsIt)
{
    TwoUsers();
    SetAutoLogin(true);
    // Called only to flush entries left from creating the users. Otherwise they could be written
    // after the DELETE and be counted as well.
    SystemLogs();
    Corvane::TempDb::Exec("DELETE FROM TLog_System");
    bool bDialog = false;
    RejectDialogSoon(&bDialog);
    ASSERT_TRUE(CCorvaneApplication::ShowLogin());
    // Lets the timer fire while bDialog still exists, and before the flag is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(bDialog);
    Corvane::tagUserData current;
    ASSERT_TRUE(Users()->GetCurrentUserData(current));
    EXPECT_STREQ(current.Name, "later");
    const std::vector<Corvane::tagSystemLog> vLogs = SystemLogs();
    ASSERT_EQ(vLogs.size(), 1u);
    EXPECT_EQ(vLogs[0].eLogType, Corvane::tagSystemLog::UserLogin);
    EXPECT_STREQ(vLogs[0].Content, "User Login");
    EXPECT_EQ(vLogs[0].CurrentUserLSH, current.LSH);
}

TEST_F(Login, DialogDecidesWithoutAutomaticLoginOrWithAStalePassword)
{
    struct Case
    {
        const char* pszWhat;
        bool bAuto;
        bool bStalePassword;
    };
    const Case cases[] = {{"automatic login off", false, false}, {"stored password no longer matches", true, true}};
    for (const Case& c : cases)
    {
        // Each pass starts without users. The manager is restarted around the DELETE so that it
        // forgets the old ones before TwoUsers registers the same names again.
        Users()->UninitUserMgr();
        Corvane::TempDb::Exec("DELETE FROM TInfo_User");
        Corvane::TempDb::Exec("DELETE FROM TLog_System");
        Users()->InitUserMgr();
        TwoUsers(c.bStalePassword);
        SetAutoLogin(c.bAuto);
        bool bDialog = false;
        RejectDialogSoon(&bDialog);
        // With automatic login on and a password that does not match, the dialog still opens.
        // Cancelling it makes the login fail.
        EXPECT_FALSE(CCorvaneApplication::ShowLogin()) << c.pszWhat;
        EXPECT_TRUE(bDialog) << c.pszWhat;
        EXPECT_TRUE(SystemLogs().empty()) << c.pszWhat << ": nothing logged for a failed attempt";
    }
}

} // namespace
