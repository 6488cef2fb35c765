// Playback engine: a record search over one month on a 16-channel
// recorder (every channel, all pages) and the day marks of that month;
// the storage stream's write rate against plain writes to the same disk.
#include "module/Playback/RemoteFindFile.h"
#include "module/Playback/StorageStream.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimPlayback.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace Corvane;

namespace {

// Two pairs of benchmarks share this code. The searches use one simulated recorder, which is set
// up on the first call here and kept logged in for the rest of the process. The write tests push
// the same blocks to the same path, once through CStorageStream and once through plain system
// calls, so their byte rates can be compared directly.
int Login()
{
    // A static initialiser runs once, so later calls return the same login without loading the
    // site again.
    static int login = [] {
        std::string json = R"({"devices": [{"serial": "BENCH-16", "typeCode": 2201, "address": "192.0.2.10",
            "user": "admin", "password": "pw", "disks": [{"capacityMB": 1000, "freeMB": 10}], "analog": [)";
        for (int i = 0; i < 16; ++i)
            json += std::string(i ? "," : "") + "{\"name\": \"C" + std::to_string(i) + "\", \"recording\": true}";
        json += "]}]}";
        std::string error;
        // Without a site and a running library the searches would measure nothing, so the program
        // ends here.
        if (!OrbNetSim::LoadSite(json, &error) || !ORBNET_Init())
            std::abort();
        OrbNetSim::SetRecordWindow(31, 0);
        OrbNetSim::SetSearchPaging(4000, 0);
        ORBNET_DEVICEINFO_V30 info{};
        return ORBNET_Login_V30("192.0.2.10", 8000, "admin", "pw", &info);
    }();
    return login;
}

int32_t MonthStart()
{
    // 30 days are 2,592,000 seconds. Start and end are both read from the clock per search, so the
    // span stays a month however long the run takes.
    return static_cast<int32_t>(std::time(nullptr)) - 30 * 86400;
}

void BM_MonthSearch16Channels(benchmark::State& state)
{
    const int login = Login();
    CRemoteFindFile find;
    size_t files = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter shows the files of one month search and not a sum
        // over iterations.
        files = 0;
        for (int ch = 1; ch <= 16; ++ch) {
            CPlaybackFile::FileList list;
            find.FindRocordFiles(list, login, ch, {}, false, MonthStart(), static_cast<int32_t>(std::time(nullptr)),
                                 255, LockedType::ALL, "");
            files += list.size();
        }
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_MonthSearch16Channels)->Unit(benchmark::kMillisecond);

void BM_MonthDayMarks16Channels(benchmark::State& state)
{
    const int login = Login();
    CRemoteFindFileDatas find;
    size_t days = 0;
    for (auto _ : state) {
        // As in the search above, the counter covers one pass: the marked days of all 16 channels
        // added together.
        days = 0;
        for (int ch = 1; ch <= 16; ++ch) {
            std::vector<int32_t> marks;
            find.FindFileExistedDates(marks, login, ch, MonthStart(), static_cast<int32_t>(std::time(nullptr)), 255,
                                      LockedType::ALL, "");
            days += marks.size();
        }
    }
    state.counters["days"] = static_cast<double>(days);
}
BENCHMARK(BM_MonthDayMarks16Channels)->Unit(benchmark::kMillisecond);

constexpr size_t kBlock = 64 * 1024;
// Must be a multiple of kBlock, as both write loops send whole blocks: 2,048 of them per
// iteration.
constexpr size_t kTotal = 128 * 1024 * 1024;

std::string BenchFile()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. The process id keeps runs at the same time
    // apart.
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane_bench_storage_" + std::to_string(getpid());
}

void BM_StorageStreamWrite(benchmark::State& state)
{
    const std::vector<uint8_t> block(kBlock, 0x5A);
    const std::string path = BenchFile();
    for (auto _ : state) {
        // A new stream per iteration puts starting and stopping inside the timed part, like open
        // and close in the plain version.
        CStorageStream s;
        s.StartStorage(path);
        for (size_t n = 0; n < kTotal; n += kBlock)
            s.InputData(block.data(), kBlock);
        s.StopStorage("");
    }
    unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_StorageStreamWrite)->Unit(benchmark::kMillisecond);

void BM_PlainWrite(benchmark::State& state)
{
    const std::vector<uint8_t> block(kBlock, 0x5A);
    const std::string path = BenchFile();
    for (auto _ : state) {
        // O_TRUNC starts each iteration with an empty file. Nothing is synced, so the rate is that
        // of handing data to the kernel.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (size_t n = 0; n < kTotal; n += kBlock)
            if (::write(fd, block.data(), kBlock) < 0)
                break;
        ::close(fd);
    }
    unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
