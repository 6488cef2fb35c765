// Live preview cost: N simulated cameras streaming real H.264 at their frame
// rate, each decoded by a player port and drawn into its own off-screen tile
// (Qt offscreen platform), against libavcodec alone decoding the same
// streams in this process. Prints CPU seconds per second of video for both,
// their ratio, frames dropped and the median latency from a packet leaving
// the simulator to its frame being shown.
//
//   bench_live [seconds per case, default 5] [headless]
// "headless" decodes without drawing, to tell decoding from drawing.
#include "platform/container/StreamFormat.h"
#include "platform/lumora/Lumora.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimVideo.h"
#include "platform/orbnet/SimVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGridLayout>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Each case runs the whole client path and then the bare decoder on the same stream loop. The
// simulator calls SendHook as a packet leaves and Data as it arrives; Data feeds the tile's player
// port, and Display matches the shown frame back to its leaving time by handle and timestamp.
// RunCase owns the order: load the site, log in, start the previews, warm up, measure, stop, then
// run FfmpegCpuPerSecond. The globals under g_mutex link the callbacks to RunCase, which clears
// them before each case starts its previews.
double CpuSeconds()
{
    // RUSAGE_SELF adds up all threads of the process, so decoder threads are counted, and so is
    // whatever the simulator spends here while streaming.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// One preview. Its address is passed as the user pointer of Data, so it must stay put and outlive
// the stream. The widget belongs to the window, not to the tile.
struct Tile {
    int port = -1;
    int handle = -1;
    QWidget* widget = nullptr;
    bool opened = false;
};

// Guards the latency maps, the samples, g_packetsSent and g_measure, which the callbacks share
// with RunCase.
std::mutex g_mutex;
// Entries go when their frame is shown. Those whose frame never appears stay until the next case
// clears the map.
std::map<std::pair<int, uint32_t>, Clock::time_point> g_sent;   // (handle, ts) -> leaving time
std::map<int, int> g_handleOfPort;
std::set<int> g_measured;   // handles whose latency is measured
std::vector<double> g_latencyMs;
uint64_t g_packetsSent = 0;
bool g_measure = false;
bool g_headless = false;
// The handle the next case expects for its first preview; RunCase alone uses it.
int g_nextHandle = 0;

void SendHook(int handle, uint32_t ts, void*)
{
    // Packets of every handle are counted, measuring or not, because RunCase subtracts two
    // readings of the counter. Only leaving times are limited to measured handles.
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_packetsSent;
    if (g_measure && g_measured.count(handle))
        g_sent[{handle, ts}] = Clock::now();
}

void Display(int port, char*, int, int, int, int stamp, int, int)
{
    // Taken before the lock, so waiting for g_mutex doesn't add to the latency.
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(g_mutex);
    auto h = g_handleOfPort.find(port);
    if (h == g_handleOfPort.end())
        return;
    // The cast gives back the unsigned timestamp SendHook stored, so values above INT_MAX still
    // match.
    auto it = g_sent.find({h->second, static_cast<uint32_t>(stamp)});
    if (it != g_sent.end()) {
        g_latencyMs.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
        // Erasing makes a packet yield one sample at most, even if its frame is displayed again.
        g_sent.erase(it);
    }
}

void Data(int handle, uint32_t type, uint8_t* data, uint32_t length, void* user)
{
    Tile* t = static_cast<Tile*>(user);
    if (type == ORBNET_SYSHEAD) {
        // A repeated header must not reopen a port that is already playing.
        if (t->opened)
            return;
        Lumora_SetStreamOpenMode(t->port, LUMORA_STREAM_REALTIME);
        Lumora_OpenStream(t->port, data, length, 2 * 1024 * 1024);
        Lumora_SetDisplayBuf(t->port, 5);
        bool measured = false;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            // The handle argument is used rather than t->handle, which RunCase sets only once
            // ORBNET_RealPlay_V30 has returned; the header may arrive before that.
            measured = g_measured.count(handle) > 0;
        }
        if (measured) {
            std::lock_guard<std::mutex> lock(g_mutex);
            // The port is entered before the callback is set, so Display can resolve it from the
            // first frame on.
            g_handleOfPort[t->port] = handle;
            Lumora_SetDisplayCallBack(t->port, Display);
        }
        // Starts without a window; RunCase plays the port again with the tile's window after the
        // warm-up, unless headless.
        Lumora_Play(t->port, nullptr);
        t->opened = true;
        return;
    }
    Lumora_InputData(t->port, data, length);
}

// Runs the event loop for ms milliseconds without spinning.
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Result {
    double clientCpuPerSec = 0;
    double ffmpegCpuPerSec = 0;
    uint64_t dropped = 0;
    uint64_t sent = 0;
    double medianLatencyMs = 0;
};

// libavcodec alone: the same loop, N decoders, `seconds` of video each.
double FfmpegCpuPerSecond(const OrbNetInternal::VideoLoop& loop, int n, double seconds)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    std::vector<AVCodecContext*> ctx;
    // The limit is 405,504 pixels: a 1920x1080 stream gets two slice threads, a 704x576 one stays
    // single-threaded.
    const bool big = loop.profile.width * loop.profile.height > 704 * 576;
    for (int i = 0; i < n; ++i) {
        AVCodecContext* c = avcodec_alloc_context3(codec);
        // Slice threads split one picture and add no frame delay, unlike frame threads.
        c->thread_type = FF_THREAD_SLICE;
        c->thread_count = big ? 2 : 1;
        avcodec_open2(c, codec, nullptr);
        ctx.push_back(c);
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int frames = static_cast<int>(seconds * loop.profile.frameRate);
    std::vector<std::vector<uint8_t>> padded;
    for (const auto& f : loop.frames) {
        std::vector<uint8_t> b(f.au);
        // libavcodec may read past the end of a packet, so each access unit gets zeroed padding.
        // The copies are made before the clock starts.
        b.resize(f.au.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        padded.push_back(std::move(b));
    }
    const double cpu0 = CpuSeconds();
    for (int k = 0; k < frames; ++k)
        for (AVCodecContext* c : ctx) {
            // Wraps round the loop: with 50 frames in it, k = 120 decodes frame 20.
            const size_t i = static_cast<size_t>(k) % loop.frames.size();
            // The packet only borrows these bytes; padded owns them and must outlive the decoding.
            // The size leaves the padding out.
            pkt->data = padded[i].data();
            pkt->size = static_cast<int>(loop.frames[i].au.size());
            avcodec_send_packet(c, pkt);
            // Takes every frame that is ready before the next packet is sent, and releases its
            // buffers for reuse.
            while (avcodec_receive_frame(c, frame) == 0)
                av_frame_unref(frame);
        }
    const double cpu = CpuSeconds() - cpu0;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    for (AVCodecContext* c : ctx)
        avcodec_free_context(&c);
    return cpu / seconds;
}

Result RunCase(int n, int streamType, double seconds)
{
    Result r;
    OrbNetSim::GeneratorOptions g;
    g.channelsPerDevice = 16;
    // Rounds up to whole devices of 16 channels: 1 and 16 tiles need one device, 64 need four.
    g.devices = (n + 15) / 16;
    std::string error;
    OrbNetSim::LoadSite(OrbNetSim::GenerateSiteJson(g), &error);
    ORBNET_Init();
    const OrbNetSim::VideoProfile profile = OrbNetSim::StreamProfile("", 1, streamType);
    auto loop = OrbNetInternal::LoopFor(profile, &error);
    if (!loop) {
        std::fprintf(stderr, "no loop: %s\n", error.c_str());
        return r;
    }

    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The smallest square grid that holds n tiles: 16 give 4 columns, 64 give 8, so each tile is
    // about 240x135 in the 1920x1080 window.
    const int cols = static_cast<int>(std::ceil(std::sqrt(n)));
    window.resize(1920, 1080);
    std::vector<std::unique_ptr<Tile>> tiles;
    for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<Tile>();
        t->widget = new QWidget(&window);
        grid->addWidget(t->widget, i / cols, i % cols);
        Lumora_GetPort(&t->port);
        tiles.push_back(std::move(t));
    }
    window.show();
    QApplication::processEvents();

    std::vector<int> logins;
    for (int d = 0; d < g.devices; ++d) {
        char address[32];
        // Must give the same addresses as the generated site. Device 0 ends in .0.2, device 248 in
        // .0.250 and device 249 in .1.1.
        std::snprintf(address, sizeof address, "%s.%d.%d", g.addressPrefix.c_str(), (d + 1) / 250, (d + 1) % 250 + 1);
        ORBNET_DEVICEINFO_V30 info{};
        logins.push_back(ORBNET_Login_V30(address, 8000, "admin", "Admin12345", &info));
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_sent.clear();
        g_latencyMs.clear();
        g_handleOfPort.clear();
        g_measured.clear();
        g_packetsSent = 0;
    }
    for (int i = 0; i < n; ++i) {
        Tile* t = tiles[static_cast<size_t>(i)].get();
        ORBNET_CLIENTINFO client{};
        // Tile 17 is channel 2 of the second device, matching the login index i / 16 below.
        client.lChannel = 1 + i % 16;
        // The stream type goes into the top bit, so 1 selects the sub stream. The shift is done
        // unsigned because 1 << 31 doesn't fit a signed int.
        client.lLinkMode = static_cast<int32_t>(static_cast<uint32_t>(streamType) << 31);
        // Handles are handed out in order: the first four tiles are measured.
        if (i == 0) {
            std::lock_guard<std::mutex> lock(g_mutex);
            // Entered before the first preview starts, since Data looks the handle up when the
            // header arrives. With one tile the other three numbers match nothing.
            for (int k = 0; k < 4; ++k)
                g_measured.insert(g_nextHandle + k);
        }
        t->handle = ORBNET_RealPlay_V30(logins[static_cast<size_t>(i / 16)], &client, Data, t, 1);
        // If the prediction was wrong, the set is rebuilt from the real first handle.
        if (i == 0 && t->handle != g_nextHandle) {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_measured.clear();
            for (int k = 0; k < 4; ++k)
                g_measured.insert(t->handle + k);
        }
    }
    g_nextHandle = tiles.back()->handle + 1;
    // Warm up, then give every port its window.
    Spin(500);
    if (!g_headless)
        for (auto& t : tiles)
            Lumora_Play(t->port, reinterpret_cast<void*>(t->widget->winId()));
    // Lets the switch to real windows settle, so its cost stays out of the measurement.
    Spin(300);

    uint64_t shown0 = 0, lost0 = 0, sent0 = 0;
    for (auto& t : tiles) {
        uint32_t s = 0, l = 0;
        // The counts run on from the start of the port, so these readings are the baseline to
        // subtract later.
        Lumora_GetFrameCounts(t->port, nullptr, &s, &l);
        shown0 += s;
        lost0 += l;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sent0 = g_packetsSent;
        g_measure = true;
    }
    const double cpu0 = CpuSeconds();
    QElapsedTimer timer;
    timer.start();
    Spin(static_cast<int>(seconds * 1000));
    // The event loop may run longer than asked, so CPU time is divided by the time that really
    // passed.
    const double wall = timer.elapsed() / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    uint64_t sent1 = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_measure = false;
        sent1 = g_packetsSent;
    }
    // Let what is in flight arrive before counting.
    Spin(200);
    uint64_t shown1 = 0, lost1 = 0;
    for (auto& t : tiles) {
        // All previews stop before the first port is closed, as Data would otherwise go on feeding
        // it.
        ORBNET_StopRealPlay(t->handle);
        uint32_t s = 0, l = 0;
        Lumora_GetFrameCounts(t->port, nullptr, &s, &l);
        shown1 += s;
        lost1 += l;
    }
    for (auto& t : tiles) {
        Lumora_Stop(t->port);
        Lumora_CloseStream(t->port);
        Lumora_FreePort(t->port);
    }
    ORBNET_Cleanup();

    r.sent = sent1 - sent0;
    const uint64_t shown = shown1 - shown0;
    // Previews keep running during the last 200 ms, so shown can exceed sent. The test then gives
    // 0 instead of wrapping the unsigned difference: 2000 sent and 2010 shown count as none
    // missing.
    r.dropped = (r.sent > shown ? r.sent - shown : 0) + (lost1 - lost0);
    r.clientCpuPerSec = cpu / wall;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_latencyMs.empty()) {
            // Only the middle element has to be in place, so no full sort. With an even count this
            // is the upper of the two middle values.
            std::nth_element(g_latencyMs.begin(), g_latencyMs.begin() + g_latencyMs.size() / 2, g_latencyMs.end());
            r.medianLatencyMs = g_latencyMs[g_latencyMs.size() / 2];
        }
    }
    // Runs after the previews are shut down, because CpuSeconds would count their work as well.
    r.ffmpegCpuPerSec = FfmpegCpuPerSecond(*loop, n, seconds);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    // Text that isn't a number reads as 0 and is raised to one second.
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    g_headless = argc > 2 && std::string(argv[2]) == "headless";
    OrbNetSim::SetSendHook(SendHook, nullptr);
    struct Case {
        int n;
        int streamType;
    } cases[] = {{1, 1}, {16, 1}, {64, 1}, {16, 0}};
    std::printf("%-26s %12s %12s %7s %9s %9s %12s\n", "case", "client cpu/s", "ffmpeg cpu/s", "ratio", "sent",
                "dropped", "latency ms");
    for (const Case& c : cases) {
        const OrbNetSim::VideoProfile p = OrbNetSim::StreamProfile("", 1, c.streamType);
        char name[64];
        std::snprintf(name, sizeof name, "%2d x %s %dx%d", c.n, c.streamType ? "sub " : "main", p.width, p.height);
        const Result r = RunCase(c.n, c.streamType, seconds);
        // A case that returned early has zero decoder time; its ratio prints as 0 instead of
        // dividing by zero.
        std::printf("%-26s %12.3f %12.3f %7.2f %9llu %9llu %12.1f\n", name, r.clientCpuPerSec, r.ffmpegCpuPerSec,
                    r.ffmpegCpuPerSec > 0 ? r.clientCpuPerSec / r.ffmpegCpuPerSec : 0.0,
                    static_cast<unsigned long long>(r.sent), static_cast<unsigned long long>(r.dropped),
                    r.medianLatencyMs);
        std::fflush(stdout);
    }
    OrbNetSim::SetSendHook(nullptr, nullptr);
    return 0;
}
