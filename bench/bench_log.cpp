// Caller-side cost of WriteLog with the file target on: one formatting and
// one copy into the ring; the file is written by the writer thread. Lines
// refused because the ring is full are counted, not waited for.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <string>

#include "module/Log/LogService.h"

namespace
{
std::string g_dir;
std::atomic<long long> g_dropped{0};

void BM_WriteLogToFile(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        char tmpl[] = "/tmp/bench_log_XXXXXX";
        const char* dir = mkdtemp(tmpl);
        g_dir = dir ? dir : "/tmp";
        g_dropped = 0;
        StartLogService();
        EnableTarget(LOG_SERVICE_FILE, g_dir.c_str(), 0, 0);
    }
    long long n = 0;
    for (auto _ : state)
    {
        if (WriteLog(LOG_LEVEL_INF, __FILE__, __LINE__, "[bench][BM_WriteLogToFile]line %lld value %d", n++, 42) != 0)
            ++g_dropped;
    }
    if (state.thread_index() == 0)
    {
        DisableTarget(LOG_SERVICE_FILE);
        state.counters["dropped"] = static_cast<double>(g_dropped.load());
        system(("rm -rf '" + g_dir + "'").c_str());
    }
}
} // namespace

BENCHMARK(BM_WriteLogToFile)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_MAIN();
