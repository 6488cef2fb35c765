// Local log writer: 10,000 logs queued from 4 threads, then written by one
// batch (one transaction). Reports the time of the queueing and of the batch.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "support/TempDb.h"

using namespace Corvane;

namespace {

// Producer threads fill the queue of the log manager singleton while the benchmark clock is
// paused, then ExecuteCmd drains it with the clock running. Both phases are also timed by hand
// with steady_clock and reported as averages per iteration. The temporary database and the system
// configuration are set up before the first log and serve all iterations.
constexpr int kThreads = 4;
constexpr int kLogs = 10000;
constexpr unsigned int kNone = 0xFFFFFFFFu;

void BM_LocalLogBatch(benchmark::State& state) {
    TempDb db;
    CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
    CLocalLogMgr* pMgr = CSingleton<CLocalLogMgr>::Instance();
    pMgr->ClearExpiredLog();
    const long lNow = static_cast<long>(time(nullptr));
    double dQueueMs = 0, dBatchMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> vThreads;
        for (int t = 0; t < kThreads; ++t) {
            vThreads.emplace_back([pMgr, t, lNow] {
                // Each thread queues 2,500 logs. kLogs must divide evenly by kThreads, or the item
                // count reported below would be too high.
                for (int i = 0; i < kLogs / kThreads; ++i) {
                    // Odd numbers make operation logs and even ones alarm logs, so a batch holds
                    // 5,000 of each.
                    if (i % 2)
                        pMgr->AddOperationLog(kNone, kNone, kNone, lNow, tagOperationLog::StartPreview,
                                              "preview " + std::to_string(i), 1u, false, kNone, false, kNone);
                    else
                        pMgr->AddAlarmLog(1u + t, 10u + i % 16, kNone, kNone, lNow, tagALarmLog::MotionDetectionAlarm,
                                          "motion", "channel", 1u);
                }
            });
        }
        // All producers must be done before t1; otherwise logs could still be arriving while the
        // batch is written.
        for (auto& th : vThreads) th.join();
        const auto t1 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        pMgr->ExecuteCmd();
        const auto t2 = std::chrono::steady_clock::now();
        dQueueMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        dBatchMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLogs);
    state.counters["queue_ms"] = dQueueMs / n;
    state.counters["batch_ms"] = dBatchMs / n;
    CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
}
// The fixed count makes a run write 50,000 logs.
BENCHMARK(BM_LocalLogBatch)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
