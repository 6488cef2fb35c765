// Playback sessions against the simulator:
// - download throughput: a span of recording downloaded while the simulator
//   serves it at a multiple of real time, against the same span served to a
//   consumer that drops the data; the client's share is the difference in
//   process CPU, reported per MB/s of throughput;
// - synchronised playback: four cameras started at one time under the
//   synchronising group, the largest spread of their on-screen times (whole
//   seconds, as the player reports them) over a run of play.
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Playback/PlaybackRemote.h"
#include "module/Playback/StreamDownloader.h"
#include "module/Playback/SynPlaybackRemote.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetPlayback.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimPlayback.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

// One recorder with four recording channels: the download uses channel 1, the synchronised play
// all four. SpanStart looks the recordings up by this serial.
const char* kSite = R"({
  "devices": [
    { "serial": "BENCH-4", "typeCode": 2201, "address": "10.0.0.1", "port": 8000,
      "user": "admin", "password": "Passw0rd",
      "analog": [{"name": "C1", "recording": true}, {"name": "C2", "recording": true},
                 {"name": "C3", "recording": true}, {"name": "C4", "recording": true}] }
  ]
})";

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The simulated recorder, logged in directly and through the model.
struct Site {
    TestSupport::TempDir cache{"bench_session_cache_"};
    TestSupport::TempDir video{"bench_session_video_"};
    std::unique_ptr<ResourceSite> model;
    unsigned int device = 0;
    int login = -1;

    Site()
    {
        OrbNetSim::SetVideoCacheDir(cache.path());
        OrbNetSim::VideoProfile p;
        p.width = 704;
        p.height = 576;
        // 2048 kbit/s is 256 KB for each second of recording, the same figure
        // BM_DownloadThroughput uses to size its file entry.
        p.bitRateKbps = 2048;
        OrbNetSim::SetStreamProfile(0, p);
        std::string error;
        if (!OrbNetSim::LoadSite(kSite, &error) || !ORBNET_Init())
            std::abort();
        OrbNetSim::SetRecordWindow(3, 0);
        model = std::make_unique<ResourceSite>();   // its database first
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg()->SetVideoFile(video.path() + "/");
        device = model->AddDevice("Recorder", 4);
        model->Start();
        CHandle<CDevice> d = ResourceSite::Device(device);
        // Login is tried only when the start has not already logged the device in. The resulting
        // ID is kept because ServeOnly and the downloader address the recorder by it directly.
        if (d.IsEmpty() || !(d->IsLogin() || d->Login()))
            std::abort();
        login = d->GetUserID();
    }
    ~Site()
    {
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
        // Reset by hand: as a member the model would otherwise be destroyed after this body, with
        // the SDK already cleaned up beneath it.
        model.reset();
        ORBNET_Cleanup();
    }
    // The start of a continuous file of channel 1 at least an hour long, a
    // day ago or more.
    int32_t SpanStart() const
    {
        // This is one day ago, and the test below takes off a further day, so files that began
        // more than two days ago are passed over.
        const int64_t before = static_cast<int64_t>(std::time(nullptr)) - 86400;
        for (const auto& f : OrbNetSim::RecordHistory("BENCH-4", 1))
            if (f.begin >= before - 86400 && f.type == 0 && f.end - f.begin >= 3600) {
                // Stays true only if channels 2 to 4 each have a file covering the span. With
                // f.begin = 1000, such a file must begin by 1010 and end after 1200; the result is
                // then 1010, which leaves 190 s common to all four channels, more than the longest
                // run asks for.
                bool all = true;
                for (int c = 2; c <= 4 && all; ++c) {
                    all = false;
                    for (const auto& g : OrbNetSim::RecordHistory("BENCH-4", c))
                        all = all || (g.begin <= f.begin + 10 && f.begin + 200 < g.end);
                }
                if (all)
                    return static_cast<int32_t>(f.begin) + 10;
            }
        // Zero means no suitable span; both benchmarks test for it and skip with an error.
        return 0;
    }
};

Site& TheSite()
{
    static Site* site = new Site;   // kept to the end: the model's threads outlive main's locals
    return *site;
}

// Splits the time in the local time zone. The C library counts years from 1900 and months from 0,
// so tm_year 124 with tm_mon 0 becomes year 2024, month 1.
ORBNET_TIME OrbTime(int32_t t)
{
    const time_t v = t;
    std::tm tm{};
    localtime_r(&v, &tm);
    ORBNET_TIME o{};
    o.dwYear = static_cast<uint32_t>(tm.tm_year + 1900);
    o.dwMonth = static_cast<uint32_t>(tm.tm_mon + 1);
    o.dwDay = static_cast<uint32_t>(tm.tm_mday);
    o.dwHour = static_cast<uint32_t>(tm.tm_hour);
    o.dwMinute = static_cast<uint32_t>(tm.tm_min);
    o.dwSecond = static_cast<uint32_t>(tm.tm_sec);
    return o;
}

// Shared by all ServeOnly runs, which therefore must not overlap. Atomic so that the count holds
// even when the callback runs on another thread than the one polling.
std::atomic<uint64_t> g_dropped{0};
void Drop(int, uint32_t, uint8_t*, uint32_t length, void*) { g_dropped += length; }

// Seconds of wall time and of process CPU the simulator takes to serve the
// span to a consumer that drops it.
void ServeOnly(int login, int32_t begin, int32_t end, double* wall, double* cpu, uint64_t* bytes)
{
    g_dropped = 0;
    const ORBNET_TIME b = OrbTime(begin), e = OrbTime(end);
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const int h = ORBNET_PlayBackByTime(login, 1, &b, &e, nullptr);
    // Set before the play starts, so that no data arrives without a consumer to count it.
    ORBNET_SetPlayDataCallBack(h, &Drop, nullptr);
    ORBNET_PlayBackControl(h, ORBNET_PLAYSTART, 0, nullptr);
    for (;;) {
        // Cleared on each pass, so a call that leaves it untouched reads as not finished. The 20
        // ms sleep limits the CPU the polling adds, at the price of up to about 20 ms more wall
        // time.
        uint32_t pos = 0, len = sizeof pos;
        ORBNET_PlayBackControl_V40(h, ORBNET_PLAYGETPOS, nullptr, 0, &pos, &len);
        if (pos >= 100)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Stopped before the clocks are read: the cost of ending the stream belongs to the figures.
    ORBNET_StopPlayBack(h);
    *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    *cpu = CpuSeconds() - cpu0;
    *bytes = g_dropped.load();
}

// Turns the downloader's state notices into a flag the benchmark can poll. It unregisters in its
// destructor, so it must be destroyed before the downloader; being declared after it in the same
// scope ensures that.
struct Finished : CObserver {
    explicit Finished(CStreamDownloader* d) : dl(d) { RegisterWith(d); }
    ~Finished() override { UnregisterWith(dl); }
    void Update() override
    {
        const int s = dl->GetState();
        // A failed download sets the flag as well, otherwise the waiting loop would never end.
        if (s == CStreamDownloader::StateFinished || s == CStreamDownloader::StateFailed)
            done = true;
    }
    CStreamDownloader* dl;
    std::atomic<bool> done{false};
};

// Args: simulator rate (times real time), seconds of recording.
void BM_DownloadThroughput(benchmark::State& state)
{
    Site& site = TheSite();
    const double rate = static_cast<double>(state.range(0));
    const int32_t seconds = static_cast<int32_t>(state.range(1));
    // The rate belongs to the simulator, not to one session, so each benchmark sets its own before
    // playing.
    OrbNetSim::SetPlaybackRate(rate);
    const int32_t begin = site.SpanStart();
    if (begin == 0) {
        state.SkipWithError("no recording to download");
        return;
    }
    // The size is an estimate from the bit rate: 60 s give 60 x 262,144 = 15,728,640 bytes. The
    // throughput is worked out from the file actually written.
    CDVRContinuousFile file("bench", static_cast<uint32_t>(seconds) * 256 * 1024, begin, begin + seconds, 0, false);
    double wallDl = 0, cpuDl = 0, wallServe = 0, cpuServe = 0;
    uint64_t bytesDl = 0, bytesServe = 0;
    // The first stream encodes the simulator's video loop: not part of either figure.
    ServeOnly(site.login, begin, begin + 2, &wallServe, &cpuServe, &bytesServe);
    for (auto _ : state) {
        ServeOnly(site.login, begin, begin + seconds, &wallServe, &cpuServe, &bytesServe);
        CStreamDownloader dl;
        auto* p = new CStreamDownloaderParam;
        p->m_mapUserID[1] = site.login;
        p->m_mapChannelNo[1] = 1;
        p->m_uChannelLSH = 1;
        p->m_uStreamLSH = 1;
        p->m_strGroupName = "Bench";
        p->m_strCameraName = "C1";
        dl.SetParams(p);
        // Registered before Download is called, so that even a very quick finish is noticed.
        Finished finished(&dl);
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (!dl.Download({&file}, {}, {})) {
            state.SkipWithError("download did not start");
            return;
        }
        while (!finished.done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Both clocks are read before the files are examined and removed, which keeps that disk
        // work out of the figures.
        wallDl = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpuDl = CpuSeconds() - cpu0;
        std::error_code ec;
        bytesDl = std::filesystem::file_size(dl.GetFinalPath(), ec);
        std::filesystem::remove(dl.GetFinalPath(), ec);
        // Replaces a four-character extension to reach the picture beside the recording: "x.mp4"
        // would give "x.jpg". The error code keeps a missing picture from throwing.
        std::filesystem::remove(dl.GetFinalPath().substr(0, dl.GetFinalPath().size() - 4) + ".jpg", ec);
    }
    const double mbps = static_cast<double>(bytesDl) / 1e6 / wallDl;
    const double servedMbps = static_cast<double>(bytesServe) / 1e6 / wallServe;
    // Each CPU time is divided by its own wall time, so runs of different length compare. For
    // example 1.5 s in 3 s (50 %) less 0.6 s in 3 s (20 %) leaves 30 % of one core for the client;
    // at 10 MB/s that is 3 % per MB/s.
    const double clientCpuPct = 100.0 * (cpuDl / wallDl - cpuServe / wallServe);
    state.counters["download_MBps"] = mbps;
    state.counters["served_MBps"] = servedMbps;
    state.counters["client_cpu_pct"] = clientCpuPct;
    state.counters["client_cpu_pct_per_MBps"] = mbps > 0 ? clientCpuPct / mbps : 0;
}
// Nominal serving times are 60 / 20 = 3 s and 120 / 60 = 2 s. The counters hold the last
// iteration's values, which a single iteration makes the only ones.
BENCHMARK(BM_DownloadThroughput)->Args({20, 60})->Args({60, 120})->Iterations(1)->Unit(benchmark::kSecond);

// Arg: seconds of play.
void BM_SyncSkew4Cameras(benchmark::State& state)
{
    Site& site = TheSite();
    OrbNetSim::SetPlaybackRate(1);
    const int32_t begin = site.SpanStart();
    if (begin == 0) {
        state.SkipWithError("no common recording");
        return;
    }
    CHandle<CGroup> group = ResourceSite::Groups()->CreateGroup("Sync");
    std::unique_ptr<CPlaybackRemote> sessions[4];
    for (int i = 0; i < 4; ++i) {
        sessions[i] = std::make_unique<CPlaybackRemote>();
        sessions[i]->SetStream(group->CreateStream(ResourceSite::Channel(site.device, static_cast<unsigned long>(i)),
                                                   static_cast<unsigned long>(i)));
        CPlaybackFile::FileList files;
        // Searches from one hour before the start to two hours after it. The returned list is not
        // read here.
        sessions[i]->FindRocordFiles(files, begin - 3600, begin + 7200);
    }
    int32_t worst = 0;
    int pausedPasses = 0;
    for (auto _ : state) {
        SynPlaybackRemote sync;
        for (auto& s : sessions)
            s->StartPlayback(reinterpret_cast<void*>(uintptr_t{1}), begin);
        // Sessions join once all four have been started at the same second, and the group starts
        // only when it is complete.
        for (auto& s : sessions)
            sync.AddPlaybackRemote(s.get(), reinterpret_cast<void*>(uintptr_t{1}));
        sync.StartSyncPlayback();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(state.range(0));
        while (std::chrono::steady_clock::now() < until) {
            // Opposite extremes, so the first valid time sets both.
            int32_t lo = INT32_MAX, hi = INT32_MIN;
            int paused = 0;
            for (auto& s : sessions) {
                const int32_t t = s->m_player.GetOSDTime();
                // Counted before the time is tested, so a paused camera that has no time yet still
                // counts.
                paused += s->m_player.Decoder().IsPaused() ? 1 : 0;
                if (t == -1)
                    continue;
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
            // When no camera reported a time the extremes are untouched, and hi - lo would
            // overflow. Times 100, 101, 101 and 103 give a skew of 3; a single valid time gives 0.
            if (lo != INT32_MAX)
                worst = std::max(worst, hi - lo);
            // Counts passes, not cameras: two paused cameras in one pass add 1.
            pausedPasses += paused > 0 ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The group is stopped first, since it was given plain pointers to the sessions stopped
        // next.
        sync.StopSyncPlayback();
        for (auto& s : sessions)
            s->StopPlayback();
    }
    state.counters["max_skew_s"] = worst;
    state.counters["samples_with_a_paused_member"] = pausedPasses;
    // The sessions go before their group is deleted, because their streams were created from it.
    for (auto& s : sessions)
        s.reset();
    ResourceSite::Groups()->Delete(group);
}
BENCHMARK(BM_SyncSkew4Cameras)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
