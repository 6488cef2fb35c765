// Cost of the simulated device network library on a large site: loading
// 500 devices with 8,000 channels, logging all of them in, reading every
// channel's picture configuration, and capturing a thumbnail.
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each benchmark loads the generated site afresh, so it gives the same result whichever others
// were selected to run. Those that need sessions go through LoginAll, which finds the devices by
// rebuilding their addresses with Address. Setup stays outside the timed loops, and housekeeping
// within them is done with the clock paused.
const OrbNetSim::GeneratorOptions& Options()
{
    static OrbNetSim::GeneratorOptions o;   // 500 devices, 16 channels each
    return o;
}

std::string Address(int i)
{
    // Has to follow the numbering of the generated site. The last part runs from 1 to 250: index 0
    // gives .0.2, 248 gives .0.250, 249 gives .1.1 and 499 gives .2.1.
    const int host = i + 1;
    return Options().addressPrefix + "." + std::to_string(host / 250) + "." + std::to_string(host % 250 + 1);
}

std::vector<int> LoginAll()
{
    std::vector<int> ids;
    for (int i = 0; i < Options().devices; ++i) {
        ORBNET_DEVICEINFO_V30 info{};
        ids.push_back(ORBNET_Login_V30(Address(i).c_str(), 8000, "admin", "Admin12345", &info));
    }
    return ids;
}

void BM_LoadGeneratedSite(benchmark::State& state)
{
    // Generated once outside the loop, so only the loading is timed.
    const std::string json = OrbNetSim::GenerateSiteJson(Options());
    for (auto _ : state)
        benchmark::DoNotOptimize(OrbNetSim::LoadSite(json));
    state.SetItemsProcessed(state.iterations() * Options().devices);
}
BENCHMARK(BM_LoadGeneratedSite)->Unit(benchmark::kMillisecond);

void BM_LoginAllDevices(benchmark::State& state)
{
    OrbNetSim::LoadSite(OrbNetSim::GenerateSiteJson(Options()));
    ORBNET_Init();
    for (auto _ : state) {
        std::vector<int> ids = LoginAll();
        // Logging out and clearing the journal prepare the next round and stay out of the login
        // time.
        state.PauseTiming();
        for (int id : ids)
            ORBNET_Logout_V30(id);
        OrbNetSim::ClearJournal();
        state.ResumeTiming();
    }
    ORBNET_Cleanup();
    state.SetItemsProcessed(state.iterations() * Options().devices);
}
BENCHMARK(BM_LoginAllDevices)->Unit(benchmark::kMillisecond);

void BM_ReadEveryChannelName(benchmark::State& state)
{
    OrbNetSim::LoadSite(OrbNetSim::GenerateSiteJson(Options()));
    ORBNET_Init();
    std::vector<int> ids = LoginAll();
    // One buffer serves all reads, so no allocation falls inside the loop.
    std::vector<char> rec(sizeof(ORBNET_PICCFG_V30));
    for (auto _ : state) {
        for (int id : ids)
            for (int ch = 1; ch <= Options().channelsPerDevice; ++ch) {
                // Reached 8,000 times per iteration, 500 devices by 16 channels, which is also the
                // item count reported.
                uint32_t returned = 0;
                benchmark::DoNotOptimize(
                    ORBNET_GetDVRConfig(id, 1002, ch, rec.data(), static_cast<uint32_t>(rec.size()), &returned));
            }
        state.PauseTiming();
        OrbNetSim::ClearJournal();
        state.ResumeTiming();
    }
    ORBNET_Cleanup();
    state.SetItemsProcessed(state.iterations() * Options().devices * Options().channelsPerDevice);
}
BENCHMARK(BM_ReadEveryChannelName)->Unit(benchmark::kMillisecond);

void BM_CaptureThumbnail(benchmark::State& state)
{
    OrbNetSim::LoadSite(OrbNetSim::GenerateSiteJson(Options()));
    ORBNET_Init();
    std::vector<int> ids = LoginAll();
    char dir[] = "/tmp/bench-orbnet-XXXXXX";
    // mkdtemp fills in the name inside dir itself, which is why rmdir can use dir at the end.
    const std::string path = std::string(::mkdtemp(dir)) + "/thumb.jpg";
    ORBNET_JPEGPARA para{0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(ORBNET_CaptureJPEGPicture(ids[0], 1, &para, path.c_str()));
    // The picture goes first, since rmdir only removes an empty directory.
    std::remove(path.c_str());
    ::rmdir(dir);
    ORBNET_Cleanup();
}
BENCHMARK(BM_CaptureThumbnail)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
