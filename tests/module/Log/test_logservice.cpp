// The logging service: line format, thresholds, targets, files, shut-down.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "module/Log/LogService.h"
#include "support/TempDir.h"

namespace
{
using TestSupport::ReadFile;
using TestSupport::TempDir;

// Runs LogService on temporary folders and reads back the files it leaves. A line passes the
// parameter, target, closed and level checks, is queued, and is written out by a separate thread,
// so tests that use Write remove the target or stop the service before reading a file. The
// LogFiles tests call InputDataToFile directly, which writes in the calling thread and makes file
// switching predictable. The file in use carries _W in its name and loses it when the next one is
// begun.
std::set<std::string> Files(const std::string& dir)
{
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d))
    {
        if (e->d_name[0] != '.')
            names.insert(e->d_name);
    }
    closedir(d);
    return names;
}

// Lets the compiler check the arguments against the format: the format is parameter 4 and its
// values start at 5, counting the service as 1.
int LogFrom(LogService& service, int level, const char* file, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int LogFrom(LogService& service, int level, const char* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int rc = service.Write(level, file, __LINE__, format, args);
    va_end(args);
    return rc;
}

// Fills in the file name; a test that needs a null one calls LogFrom itself.
#define Log(service, level, ...) LogFrom(service, level, __FILE__, __VA_ARGS__)

std::vector<std::string> Lines(const std::string& text)
{
    // Splits at CR LF: "a\r\nb" gives a and b, and a text that ends in CR LF gives no empty last
    // line.
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos)
        {
            // Kept so that a line cut off at the end still shows in the counts.
            lines.push_back(text.substr(pos)); // unterminated rest
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Accepts just the three levels that can be written; DISABLE and UNK do not match.
const std::regex kHeader(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\]\[(ERR|DBG|INF)\] )");
} // namespace

TEST(LogFormat, HeaderCarriesLocalTimeWithMillisecondsAndLevelText)
{
    char buffer[128];
    struct Case
    {
        int level;
        const char* text;
    } cases[] = {{LOG_LEVEL_DISABLE, "DISABLE"}, {LOG_LEVEL_ERR, "ERR"}, {LOG_LEVEL_DBG, "DBG"},
                 {LOG_LEVEL_INF, "INF"}, {7, "UNK"}, {-1, "UNK"}};
    for (const Case& c : cases)
    {
        // The return value is the header length. The pattern below ends right after the space, so
        // the file name and line number passed in must not appear in the header.
        int n = FormatTimeAndName(buffer, sizeof buffer, c.level, "file", 1);
        ASSERT_GT(n, 0);
        std::string header(buffer, static_cast<size_t>(n));
        EXPECT_TRUE(std::regex_search(header, std::regex(std::string(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\]\[)") +
                                                         c.text + R"(\] $)")))
            << header;
    }
}

TEST(LogService, LinesReachTheFileInOrderWithHeaderAndCrLf)
{
    TempDir dir;
    LogService service;
    EXPECT_EQ(0, service.EnableTarget(LOG_SERVICE_FILE, dir.path().c_str(), 0, 0));
    EXPECT_EQ(0, Log(service, LOG_LEVEL_ERR, "[qz][CDevice]Login device failed, device name: '%s', error code: %d",
                     "cam", 7));
    EXPECT_EQ(0, Log(service, LOG_LEVEL_DBG, "second"));
    EXPECT_EQ(0, Log(service, LOG_LEVEL_INF, "third"));
    EXPECT_TRUE(service.IsRunning());
    // Removing the target writes out the queued lines before it returns, so the file is complete
    // when it is read.
    EXPECT_EQ(0, service.DisableTarget(LOG_SERVICE_FILE));
    EXPECT_FALSE(service.IsRunning()); // no target left

    std::string text = ReadFile(dir / "ClientLog_1_W.log");
    std::vector<std::string> lines = Lines(text);
    // Asserted, because the lines are indexed below.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("\r\n", text.substr(text.size() - 2));
    for (const std::string& l : lines)
        EXPECT_TRUE(std::regex_search(l, kHeader)) << l;
    EXPECT_NE(std::string::npos, lines[0].find("][ERR] [qz][CDevice]Login device failed, device name: 'cam', error code: 7"));
    EXPECT_NE(std::string::npos, lines[1].find("][DBG] second"));
    EXPECT_NE(std::string::npos, lines[2].find("][INF] third"));
    EXPECT_EQ(std::string::npos, text.find("test_logservice")); // no source file in the line
}

TEST(LogService, OverlongMessageIsCutAndStillEndsInCrLf)
{
    TempDir dir;
    LogService service;
    service.EnableTarget(LOG_SERVICE_FILE, dir.path().c_str(), 0, 0);
    std::string big(20000, 'x');
    EXPECT_EQ(0, Log(service, LOG_LEVEL_ERR, "%s", big.c_str()));
    service.DisableTarget(LOG_SERVICE_FILE);
    std::string text = ReadFile(dir / "ClientLog_1_W.log");
    // The limit covers the header too: 10237 bytes are 31 of header and 10206 of the 20000 x, and
    // CR LF comes on top. The call still returns 0, so the cut is not reported to the caller.
    EXPECT_EQ(10237u + 2u, text.size());
    EXPECT_EQ("x\r\n", text.substr(text.size() - 3));
}

TEST(LogService, ThresholdArgumentsAndMissingTargetsAreRefused)
{
    LogService service;
    EXPECT_EQ(LOG_ERR_NO_TARGET, Log(service, LOG_LEVEL_ERR, "nobody listens"));
    EXPECT_FALSE(service.IsRunning()); // no thread without a target
    // No target is enabled yet, so this answer also shows that the parameters are checked before
    // the targets.
    EXPECT_EQ(LOG_ERR_PARAM, LogFrom(service, LOG_LEVEL_ERR, nullptr, "x"));
    EXPECT_EQ(LOG_ERR_PARAM, service.EnableTarget(3, nullptr, 0, 0));
    EXPECT_EQ(LOG_ERR_PARAM, service.DisableTarget(-1));

    TempDir dir;
    service.EnableTarget(LOG_SERVICE_FILE, dir.path().c_str(), 0, 0);
    // The threshold lets its own level through and refuses the more detailed ones.
    service.AdjustLevel(LOG_LEVEL_ERR);
    EXPECT_EQ(LOG_ERR_LEVEL, Log(service, LOG_LEVEL_DBG, "debug"));
    EXPECT_EQ(0, Log(service, LOG_LEVEL_ERR, "error"));
    service.AdjustLevel(LOG_LEVEL_DISABLE);
    for (int level : {LOG_LEVEL_ERR, LOG_LEVEL_DBG, LOG_LEVEL_INF})
        EXPECT_EQ(LOG_ERR_LEVEL, Log(service, level, "none"));
    service.DisableTarget(LOG_SERVICE_FILE);
    // Refused lines must leave no trace: of the five written since the file was enabled, one
    // arrives.
    EXPECT_EQ(1u, Lines(ReadFile(dir / "ClientLog_1_W.log")).size());
}

TEST(LogService, ClosedServiceRefusesUntilStartedAndReenabled)
{
    TempDir dir;
    LogService service;
    service.EnableTarget(LOG_SERVICE_STDOUT, nullptr, 0, 0);
    service.EnableTarget(LOG_SERVICE_FILE, dir.path().c_str(), 0, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, Log(service, LOG_LEVEL_INF, "before close"));
    // Writes out what is queued and closes the service. The file target is cleared, but stdout
    // stays enabled.
    service.Stop(true);
    EXPECT_EQ(LOG_ERR_CLOSED, Log(service, LOG_LEVEL_INF, "lost")); // stdout still enabled
    service.DisableTarget(LOG_SERVICE_STDOUT);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("][INF] before close\r\n"));
    // The service is still closed, yet with the last target gone the missing target is reported
    // first.
    EXPECT_EQ(LOG_ERR_NO_TARGET, Log(service, LOG_LEVEL_INF, "no target"));

    // Re-enabling alone does not reopen a closed service; Start does.
    service.EnableTarget(LOG_SERVICE_FILE, dir.path().c_str(), 0, 0);
    EXPECT_EQ(LOG_ERR_CLOSED, Log(service, LOG_LEVEL_INF, "still closed"));
    // The file target enabled while the service was closed remains in force, so the next line is
    // accepted without enabling it again.
    service.Start();
    EXPECT_EQ(0, Log(service, LOG_LEVEL_INF, "started again"));
    EXPECT_TRUE(service.IsRunning());

    // A stop that does not close: the stop clears the file target, and
    // re-enabling it restarts the writer with the next line.
    service.Stop(false);
    EXPECT_FALSE(service.IsRunning());
    EXPECT_EQ(LOG_ERR_NO_TARGET, Log(service, LOG_LEVEL_INF, "no target after stop"));
    service.EnableTarget(LOG_SERVICE_FILE, dir.path().c_str(), 0, 0);
    EXPECT_EQ(0, Log(service, LOG_LEVEL_INF, "restarted"));
    EXPECT_TRUE(service.IsRunning());
    service.Stop(true);

    // The lines from before and after the stops are in the same file: enabling the folder again
    // continues ClientLog_1_W.log instead of emptying it.
    std::string text = ReadFile(dir / "ClientLog_1_W.log");
    for (const char* kept : {"before close", "started again", "restarted"})
        EXPECT_NE(std::string::npos, text.find(kept)) << kept;
    for (const char* lost : {"lost", "still closed", "no target after stop"})
        EXPECT_EQ(std::string::npos, text.find(lost)) << lost;
}

// Nothing accepted is lost at shut-down: both the file target's removal and
// the stop write out every queued line first.
TEST(LogService, ShutDownWritesEveryAcceptedLine)
{
    // The first round drains the queue through DisableTarget, the second leaves the lines to Stop.
    for (bool disableFirst : {true, false})
    {
        TempDir dir;
        LogService service;
        service.EnableTarget(LOG_SERVICE_FILE, dir.path().c_str(), 0, 0);
        const int kLines = 5000;
        int accepted = 0;
        for (int i = 0; i < kLines; ++i)
            accepted += Log(service, LOG_LEVEL_INF, "line %05d", i) == 0 ? 1 : 0;
        if (disableFirst)
            service.DisableTarget(LOG_SERVICE_FILE);
        service.Stop(true);
        std::vector<std::string> lines = Lines(ReadFile(dir / "ClientLog_1_W.log"));
        EXPECT_EQ(static_cast<size_t>(accepted), lines.size()) << disableFirst;
        // No line may be refused either, even though they are produced without a pause while the
        // writer is at work.
        EXPECT_EQ(kLines, accepted);
        // The size check above does not end the test, and back() on an empty list is undefined.
        if (!lines.empty())
        {
            EXPECT_NE(std::string::npos, lines.back().find("line 04999"));
        }
    }
}

TEST(LogService, LinesFromManyThreadsArriveWholeAndInPerThreadOrder)
{
    TempDir dir;
    LogService service;
    service.EnableTarget(LOG_SERVICE_FILE, dir.path().c_str(), 0, 0);
    const int kThreads = 6;
    const int kPerThread = 400;
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&service, t] {
            for (int i = 0; i < kPerThread; ++i)
                Log(service, LOG_LEVEL_INF, "t%d n%04d end", t, i);
        });
    // The target may go only after the last thread has finished, or late lines would be refused
    // and the count of 2400 missed.
    for (std::thread& th : threads)
        th.join();
    service.DisableTarget(LOG_SERVICE_FILE);

    std::vector<std::string> lines = Lines(ReadFile(dir / "ClientLog_1_W.log"));
    ASSERT_EQ(static_cast<size_t>(kThreads * kPerThread), lines.size());
    // Holds the next number expected from each thread. Lines of different threads may mix freely,
    // but those of one thread must keep their order.
    std::vector<int> next(kThreads, 0);
    // Anchored at both ends, so two lines run together or a torn one do not match.
    const std::regex line(R"(^\[[^\]]+\]\[INF\] t(\d) n(\d{4}) end$)");
    for (const std::string& l : lines)
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        int t = std::stoi(m[1]);
        EXPECT_EQ(next[t], std::stoi(m[2]));
        // Continues from the number read, so a single gap is reported once and not again for each
        // line after it.
        next[t] = std::stoi(m[2]) + 1;
    }
}

TEST(LogFiles, FolderTextIsNormalisedAndTooLongFolderRefused)
{
    TempDir dir;
    LogService service;
    std::string withBackslash = dir.path() + "\\logs";
    EXPECT_EQ(0, service.StartWriteFile(withBackslash.c_str(), 0));
    // The backslash is turned into a slash and a closing slash is added.
    EXPECT_EQ(dir.path() + "/logs/", service.Folder());
    struct stat st;
    EXPECT_EQ(0, stat((dir / "logs").c_str(), &st)); // created, one level

    std::string tooLong(257, 'a');
    EXPECT_EQ(LOG_ERR_PARAM, service.StartWriteFile(tooLong.c_str(), 0));
    EXPECT_EQ(dir.path() + "/logs/", service.Folder()); // unchanged
    // Through EnableTarget the refusal is not passed on.
    EXPECT_EQ(0, service.EnableTarget(LOG_SERVICE_FILE, tooLong.c_str(), 0, 0));

    // A null folder selects the default one, and stopping clears the folder text again.
    EXPECT_EQ(0, service.StartWriteFile(nullptr, 0));
    EXPECT_STREQ("/home/sdklog/", service.Folder());
    service.StopWriteFile();
    EXPECT_STREQ("", service.Folder());
}

TEST(LogFiles, FullFileLosesItsMarkAndTheLineGoesWholeToTheNextNumber)
{
    TempDir dir;
    LogService service;
    // A leftover of an earlier run with the number about to be reused.
    std::ofstream(dir / "ClientLog_2.log") << "earlier run";
    ASSERT_EQ(0, service.StartWriteFile(dir.path().c_str(), 25));
    std::string line10 = "0123456789";
    EXPECT_EQ(0, service.InputDataToFile(line10.c_str(), 10));
    EXPECT_EQ(0, service.InputDataToFile(line10.c_str(), 10)); // 20 <= 25
    EXPECT_EQ(0, service.InputDataToFile("abcdefgh", 8));      // 28 > 25: next file
    // The leftover ClientLog_2.log is gone: an old file with the number being taken into use is
    // removed.
    EXPECT_EQ(std::set<std::string>({"ClientLog_1.log", "ClientLog_2_W.log"}), Files(dir.path()));
    EXPECT_EQ(line10 + line10, ReadFile(dir / "ClientLog_1.log"));
    EXPECT_EQ("abcdefgh", ReadFile(dir / "ClientLog_2_W.log"));
    // The index counts from 0 and the file names from 1, so index 1 belongs to ClientLog_2_W.log.
    EXPECT_EQ(1u, service.FileIndex());
}

TEST(LogFiles, NumberingWrapsAfterOneHundredOnlyWithTheFlag)
{
    for (bool wrap : {true, false})
    {
        TempDir dir;
        LogService service;
        // With a limit of 4 bytes, a second line of 3 would make 6, so each line begins a new
        // file.
        ASSERT_EQ(0, service.SwitchFileService(true, dir.path().c_str(), 4, wrap));
        for (int i = 0; i < 101; ++i)
            ASSERT_EQ(0, service.InputDataToFile("abc", 3)); // one line per file
        ASSERT_EQ(0, service.InputDataToFile("end", 3));
        std::set<std::string> files = Files(dir.path());
        if (wrap)
        {
            EXPECT_EQ(1u, service.FileIndex());
            EXPECT_TRUE(files.count("ClientLog_100.log"));
            EXPECT_TRUE(files.count("ClientLog_1.log")); // 101st line, the first reused number
            EXPECT_TRUE(files.count("ClientLog_2_W.log"));
            EXPECT_FALSE(files.count("ClientLog_101_W.log"));
            EXPECT_EQ(100u, files.size());
        }
        else
        {
            // Without the flag the numbers go on: 101 finished files and the one in use make 102.
            EXPECT_EQ(101u, service.FileIndex());
            EXPECT_TRUE(files.count("ClientLog_101.log"));
            EXPECT_TRUE(files.count("ClientLog_102_W.log"));
            EXPECT_EQ(102u, files.size());
        }
    }
}

TEST(LogFiles, LeftoverWritingFileOfAnEarlierRunIsKept)
{
    TempDir dir;
    // The temporary stream closes at the end of the statement, so the 14 bytes are on disk before
    // the service starts. They count towards the limit of 20.
    std::ofstream(dir / "ClientLog_1_W.log") << "old run tail\r\n";
    LogService service;
    ASSERT_EQ(0, service.StartWriteFile(dir.path().c_str(), 20));
    ASSERT_EQ(0, service.InputDataToFile("new line\r\n", 10)); // 14 + 10 > 20
    EXPECT_EQ("old run tail\r\n", ReadFile(dir / "ClientLog_1.log"));
    EXPECT_EQ("new line\r\n", ReadFile(dir / "ClientLog_2_W.log"));
}

TEST(LogFiles, UnopenableFileDropsTheLineAndTheNextLineRetries)
{
    TempDir dir;
    std::string blocked = dir / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    LogService service;
    // Starting succeeds even though the folder is a plain file, because the log file is opened
    // with the first line.
    ASSERT_EQ(0, service.StartWriteFile(blocked.c_str(), 0));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LOG_ERR_OPEN_FILE, service.InputDataToFile("lost", 4));
    std::string debug = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, debug.find("LogService OpenFile[" + blocked + "/ClientLog_1_W.log] failed"));

    // The obstacle is replaced by a real folder while the service keeps running; the next line
    // must open the file without a new start.
    unlink(blocked.c_str());
    mkdir(blocked.c_str(), 0755);
    EXPECT_EQ(0, service.InputDataToFile("kept", 4));
    // The line that failed was dropped, not kept for later, so it does not appear ahead of this
    // one.
    EXPECT_EQ("kept", ReadFile(blocked + "/ClientLog_1_W.log"));
}

TEST(LogGlobal, FreeFunctionsDriveTheProcessWideService)
{
    TempDir dir;
    EXPECT_EQ(0, StartLogService());
    EXPECT_EQ(LOG_ERR_PARAM, WriteLog(LOG_LEVEL_ERR, nullptr, 1, "x"));
    EXPECT_EQ(LOG_ERR_PARAM, EnableTarget(9, nullptr, 0, 0));
    EXPECT_EQ(0, EnableTarget(LOG_SERVICE_FILE, (dir.path() + "/Log/").c_str(), 0, 0));
    EXPECT_EQ(0, WriteLog(LOG_LEVEL_ERR, __FILE__, __LINE__, "[t][Global]value %d", 42));
    EXPECT_EQ(0, DisableTarget(LOG_SERVICE_FILE));
    EXPECT_EQ(0, StopLogService(true));
    // The file target was removed before the stop, so the answer is the missing target and not the
    // closed service.
    EXPECT_EQ(LOG_ERR_NO_TARGET, WriteLog(LOG_LEVEL_ERR, __FILE__, __LINE__, "after stop"));
    EXPECT_NE(std::string::npos, ReadFile(dir / "Log/ClientLog_1_W.log").find("][ERR] [t][Global]value 42\r\n"));
    // Each call must return the same object, since the free functions share its state across the
    // process.
    EXPECT_EQ(&GetLogService(), &GetLogService());
}
