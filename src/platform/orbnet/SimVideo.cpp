// Encoded loops of the simulated cameras and their cache.
#include "platform/orbnet/SimVideo.h"

#include "platform/orbnet/OrbNetState.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace OrbNetInternal {
namespace {

// Two caches with a lock each: whole loops by profile under g_loopMutex, PTZ views under
// g_viewMutex. Code that needs both takes g_loopMutex first, as ForgetLoops does; taking them the
// other way round could deadlock.
std::mutex g_loopMutex;   // held while a loop is loaded or encoded
// Keyed by ProfileKey. Only finished loops are stored, so a profile that failed is tried again at
// the next request.
std::map<std::string, std::shared_ptr<const VideoLoop>> g_loops;
// Tells a directory set to the empty text, which keeps loops in memory only, from one that was not
// set, where the environment or the default decides.
bool g_cacheDirSet = false;
// Views of PTZ cameras, most recently used first.
std::mutex g_viewMutex;
// A plain list searched from the front; ViewLoopFor trims the back once kViewLoopLimit is passed.
std::list<std::pair<std::string, std::shared_ptr<const VideoLoop>>> g_views;
// Guarded by g_loopMutex, like g_cacheDirSet.
std::string g_cacheDir;

// Caller holds g_loopMutex.
std::string CacheDirLocked();

// Serves as memory key, as file name and as start of the view keys: 640x480 at 25 fps, 512 kbps,
// key interval 50 gives "loop_640x480_25fps_512k_g50_v1". A change to the drawing or the encoding
// needs a new suffix, because LoadCached would accept files holding the old picture.
std::string ProfileKey(const OrbNetSim::VideoProfile& p)
{
    std::ostringstream s;
    s << "loop_" << p.width << 'x' << p.height << '_' << p.frameRate << "fps_" << p.bitRateKbps << "k_g"
      << p.keyInterval << "_v1";
    return s.str();
}

// Even sizes are needed because the 4:2:0 chroma planes have half the width and height. The frame
// rate is a divisor in the clock and in the packet times, and the limits on size, rate and key
// interval keep FillHeader's 16-bit casts exact.
bool ValidProfile(const OrbNetSim::VideoProfile& p)
{
    return p.width >= 16 && p.height >= 16 && p.width <= 4096 && p.height <= 2160 && p.width % 2 == 0 &&
           p.height % 2 == 0 && p.frameRate >= 1 && p.frameRate <= 60 && p.bitRateKbps >= 16 &&
           p.keyInterval >= 1 && p.keyInterval <= 600;
}

std::string ProgramDir()
{
    char buf[4096];
    // readlink does not terminate the text, so its return value gives the length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// ---- The test picture ------------------------------------------------------

// 3x5 digits (and ':' 'x'), one byte per row, bit 2 = leftmost column.
const uint8_t* Digit(char c)
{
    static const uint8_t kDigits[10][5] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
        {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    };
    static const uint8_t kColon[5] = {0, 2, 0, 2, 0};
    static const uint8_t kX[5] = {0, 5, 2, 5, 0};
    if (c >= '0' && c <= '9')
        return kDigits[c - '0'];
    if (c == ':')
        return kColon;
    if (c == 'x')
        return kX;
    return nullptr;
}

// A character cell is 4 units wide, 3 for the glyph and 1 left unpainted as a gap. Unlit glyph
// pixels are written dark, so the text stays readable on a bright background. A character without
// a glyph only advances x, and pixels outside the frame are dropped.
void DrawText(AVFrame* f, int x, int y, int scale, const std::string& text)
{
    for (char c : text) {
        const uint8_t* rows = Digit(c);
        for (int r = 0; rows && r < 5; ++r)
            for (int col = 0; col < 3; ++col) {
                const uint8_t v = (rows[r] & (4 >> col)) ? 235 : 16;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        int px = x + col * scale + dx, py = y + r * scale + dy;
                        if (px >= 0 && py >= 0 && px < f->width && py < f->height)
                            f->data[0][py * f->linesize[0] + px] = v;
                    }
            }
        x += 4 * scale;
    }
}

// A diagonal gradient drifting with time, a bright square sweeping across,
// colour bands, the size and the loop clock (seconds:frames).
void DrawPicture(AVFrame* f, int index, const OrbNetSim::VideoProfile& p)
{
    const int w = f->width, h = f->height;
    for (int y = 0; y < h; ++y) {
        // Rows are addressed through linesize, which may exceed the width because of padding.
        uint8_t* row = f->data[0] + y * f->linesize[0];
        for (int x = 0; x < w; ++x)
            row[x] = static_cast<uint8_t>(40 + ((x + y + index * 4) & 0x7F));
    }
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* u = f->data[1] + y * f->linesize[1];
        uint8_t* v = f->data[2] + y * f->linesize[2];
        for (int x = 0; x < w / 2; ++x) {
            // Eight bands across the picture, moving on by one every 10 frames. At width 640 the
            // chroma plane is 320 wide, so a band covers 40 chroma pixels.
            const int band = (x * 8 / (w / 2 > 0 ? w / 2 : 1) + index / 10) & 7;
            u[x] = static_cast<uint8_t>(64 + band * 16);
            v[x] = static_cast<uint8_t>(192 - band * 16);
        }
    }
    const int frames = LoopFrames(p);
    const int side = h / 4 > 8 ? h / 4 : 8;
    // Goes from the left edge at the first frame to the right edge at the last: for 640x480 and 50
    // frames the side is 120, and index 49 gives 520 * 49 / 49 = 520.
    const int bx = (w - side) * index / (frames > 1 ? frames - 1 : 1);
    const int by = h / 2 - side / 2;
    for (int y = by; y < by + side && y < h; ++y)
        for (int x = bx; x < bx + side && x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = 230;
    const int scale = h >= 480 ? 6 : h >= 200 ? 3 : 2;
    char clock[32];
    // At 25 fps, frame 30 shows "01:05".
    std::snprintf(clock, sizeof clock, "%02d:%02d", index / p.frameRate, index % p.frameRate);
    DrawText(f, 4 * scale, 4 * scale, scale, std::to_string(p.width) + "x" + std::to_string(p.height));
    DrawText(f, 4 * scale, 11 * scale, scale, clock);
}

// Rounds towards minus infinity for a positive b, where plain division rounds towards zero:
// FloorDiv(-3, 2) is -2, not -1. With Mod, which gives 0 to b-1, it keeps patterns even across
// scene coordinate 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int Mod(int a, int b) { return ((a % b) + b) % b; }

// The test picture as a scene all round, seen through a view: a picture
// pixel maps to the scene pixel it shows (scene pixels are those of the
// zoom-1 picture, the home view showing x 0..w-1, y 0..h-1). Horizontally
// the scene repeats every 360 degrees, with its seam behind the home view.
// The OSD (size and clock) stays where the camera draws it. For the home
// view this draws exactly DrawPicture's picture.
void DrawView(AVFrame* f, int index, const OrbNetSim::VideoProfile& p, const View& view)
{
    const int w = f->width, h = f->height;
    const int period = 6 * w;   // 360 degrees at 60 degrees a picture
    // Expects a pan of 0 to 359, as QuantiseView gives it, and turns it into a signed angle: 350
    // becomes -10, a little left of home.
    const int relPan = view.pan > 180 ? view.pan - 360 : view.pan;
    const double panPx = relPan * w / 60.0;
    // A picture is 40 degrees high. Rows count downwards and the offset is subtracted below, so a
    // positive tilt looks up: tilt 40 at height 480 shows scene rows -480 to -1.
    const double tiltPx = view.tilt * h / 40.0;
    const double zoom = view.zoom;
    // The mapping is separable: one scene column per picture column and
    // one scene row per picture row.
    std::vector<int> sxOf(static_cast<size_t>(w)), syOf(static_cast<size_t>(h));
    for (int x = 0; x < w; ++x) {
        // Takes the pixel centre's distance from the picture centre, shrinks it by the zoom and
        // adds the pan. At width 640, pan 0 and zoom 2, columns 0 to 639 show scene columns 159 to
        // 479. The 1e-9 keeps a result that should be whole from falling to the pixel before
        // through rounding.
        const int sx = static_cast<int>(std::floor(panPx + w / 2.0 + (x + 0.5 - w / 2.0) / zoom - 0.5 + 1e-9));
        // Wraps into -5w/2 up to, but not including, 7w/2, three widths either side of the home
        // view's centre at w/2. That puts the seam directly opposite.
        sxOf[static_cast<size_t>(x)] = Mod(sx + 5 * w / 2, period) - 5 * w / 2;
    }
    for (int y = 0; y < h; ++y)
        syOf[static_cast<size_t>(y)] =
            static_cast<int>(std::floor(-tiltPx + h / 2.0 + (y + 0.5 - h / 2.0) / zoom - 0.5 + 1e-9));

    // The square and its timing must match DrawPicture, or the picture would change when a camera
    // leaves home. It exists only in the home part of the scene, so views turned away do not show
    // it.
    const int frames = LoopFrames(p);
    const int side = h / 4 > 8 ? h / 4 : 8;
    const int bx = (w - side) * index / (frames > 1 ? frames - 1 : 1);
    const int by = h / 2 - side / 2;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = f->data[0] + y * f->linesize[0];
        const int sy = syOf[static_cast<size_t>(y)];
        const bool squareRow = sy >= by && sy < by + side;
        for (int x = 0; x < w; ++x) {
            const int sx = sxOf[static_cast<size_t>(x)];
            row[x] = squareRow && sx >= bx && sx < bx + side
                         ? 230
                         : static_cast<uint8_t>(40 + Mod(sx + sy + index * 4, 128));
        }
    }
    const int half = w / 2 > 0 ? w / 2 : 1;
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* u = f->data[1] + y * f->linesize[1];
        uint8_t* v = f->data[2] + y * f->linesize[2];
        for (int x = 0; x < w / 2; ++x) {
            // A chroma column covers two picture columns; the scene column of the left one is
            // halved to get scene chroma. The full circle holds 48 bands, a multiple of 8, so the
            // colours meet at the seam.
            const int sx = FloorDiv(sxOf[static_cast<size_t>(2 * x)], 2);
            const int band = Mod(FloorDiv(sx * 8, half) + index / 10, 8);
            u[x] = static_cast<uint8_t>(64 + band * 16);
            v[x] = static_cast<uint8_t>(192 - band * 16);
        }
    }
    // Drawn in picture pixels after the scene, so pan, tilt and zoom leave the text alone.
    const int scale = h >= 480 ? 6 : h >= 200 ? 3 : 2;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d", index / p.frameRate, index % p.frameRate);
    DrawText(f, 4 * scale, 4 * scale, scale, std::to_string(p.width) + "x" + std::to_string(p.height));
    DrawText(f, 4 * scale, 11 * scale, scale, clock);
}

// NAL types present in an Annex B access unit (bit n = type n).
uint32_t NalTypes(const std::vector<uint8_t>& au)
{
    uint32_t types = 0;
    for (size_t i = 0; i + 3 < au.size(); ++i)
        if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1) {
            types |= 1u << (au[i + 3] & 0x1F);
            i += 2;
        }
    return types;
}

// The parameter-set NAL units (with start codes) of an access unit.
std::vector<uint8_t> ParameterSets(const std::vector<uint8_t>& au)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i + 3 < au.size()) {
        if (!(au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1)) {
            ++i;
            continue;
        }
        // Keeps the extra leading zero of a 4-byte start code: in 00 00 00 01 the match is at i =
        // 1 and the unit starts at 0.
        size_t start = (i > 0 && au[i - 1] == 0) ? i - 1 : i;
        size_t j = i + 3;
        // A unit ends at the next 00 00 01 or 00 00 00; the latter is where a 4-byte start code
        // begins. Without a further start code the unit runs to the end of the data.
        while (j + 2 < au.size() && !(au[j] == 0 && au[j + 1] == 0 && (au[j + 2] == 1 || au[j + 2] == 0)))
            ++j;
        if (j + 2 >= au.size())
            j = au.size();
        const int type = au[i + 3] & 0x1F;
        // In H.264, 7 is a sequence and 8 a picture parameter set.
        if (type == 7 || type == 8)
            out.insert(out.end(), au.begin() + static_cast<std::ptrdiff_t>(start),
                       au.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
    return out;
}

// Needs a valid profile. Starting from a default header leaves the fields not set here alike in
// all loops, which LoadCached's comparison relies on.
void FillHeader(VideoLoop* loop)
{
    const OrbNetSim::VideoProfile& p = loop->profile;
    loop->header = StreamFormat::StreamHeader();
    loop->header.width = static_cast<uint16_t>(p.width);
    loop->header.height = static_cast<uint16_t>(p.height);
    loop->header.frameRate = static_cast<uint16_t>(p.frameRate);
    loop->header.bitRateKbps = static_cast<uint32_t>(p.bitRateKbps);
    loop->header.keyInterval = static_cast<uint16_t>(p.keyInterval);
    StreamFormat::WriteHeader(loop->header, loop->headerRaw);
}

// Accepts a file only if its header matches the profile, it has exactly LoopFrames packets and it
// starts with a key frame. On false the loop may be partly filled; Encode resets it. Packet times
// are not kept.
bool LoadCached(const std::string& path, const OrbNetSim::VideoProfile& p, VideoLoop* loop)
{
    StreamFormat::StreamHeader h;
    std::vector<StreamFormat::OwnedPacket> packets;
    if (!StreamFormat::ReadFile(path, &h, &packets))
        return false;
    loop->profile = p;
    FillHeader(loop);
    if (!(h == loop->header) || packets.size() != static_cast<size_t>(LoopFrames(p)) ||
        packets.front().type != StreamFormat::kPacketKey)
        return false;
    loop->frames.clear();
    for (auto& pk : packets) {
        if (pk.type != StreamFormat::kPacketKey && pk.type != StreamFormat::kPacketFrame)
            return false;
        loop->frames.push_back({pk.type == StreamFormat::kPacketKey, std::move(pk.payload)});
    }
    return true;
}

void StoreCached(const std::string& dir, const std::string& path, const VideoLoop& loop)
{
    std::vector<uint8_t> bytes(loop.headerRaw, loop.headerRaw + StreamFormat::kHeaderSize);
    // Whole milliseconds, rounded down: 30 fps steps by 33, so 30 frames span 990 ms.
    const uint32_t stepMs = 1000u / static_cast<uint32_t>(loop.profile.frameRate);
    uint32_t ts = 0;
    for (const auto& f : loop.frames) {
        StreamFormat::AppendPacket(&bytes, f.key ? StreamFormat::kPacketKey : StreamFormat::kPacketFrame, ts,
                                   StreamFormat::LocalTime(), f.au.data(), static_cast<uint32_t>(f.au.size()));
        ts += stepMs;
    }
    // Written aside and renamed, so that processes sharing the cache only
    // ever see whole files.
    std::string tmpl = dir + "/.loop_XXXXXX";
    int fd = mkstemp(&tmpl[0]);
    if (fd < 0)
        return;
    size_t done = 0;
    bool ok = true;
    // write may take only part of the data, so it is repeated from where it stopped; zero or an
    // error gives up.
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // close comes first in the expression so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(tmpl.c_str(), path.c_str()) != 0)
        unlink(tmpl.c_str());
}

// A directory set by call wins, even an empty one, then a non-empty environment variable, then a
// folder beside the program.
std::string CacheDirLocked()
{
    if (g_cacheDirSet)
        return g_cacheDir;
    const char* env = getenv("CORVANE_VIDEO_CACHE");
    if (env && *env)
        return env;
    return ProgramDir() + "/SimVideoCache";
}

} // namespace

// At least two seconds, rounded up to whole key intervals, so that key frames stay evenly spaced
// when the loop repeats: 25 fps with interval 30 wants 50 and gets 60. The guards against zero
// matter because EncodeLoop calls this before Encode has checked the profile.
int LoopFrames(const OrbNetSim::VideoProfile& p)
{
    const int gop = p.keyInterval > 0 ? p.keyInterval : 1;
    const int want = 2 * (p.frameRate > 0 ? p.frameRate : 1);
    return (want + gop - 1) / gop * gop;
}

namespace {

// Draws and encodes `total` frames in order, calling draw(frame, index) for each. On failure the
// loop may hold part of the result, so callers discard it.
template <typename Draw>
bool Encode(const OrbNetSim::VideoProfile& p, int total, Draw draw, VideoLoop* loop, std::string* error)
{
    auto fail = [error](const std::string& e) {
        if (error)
            *error = e;
        return false;
    };
    if (!ValidProfile(p))
        return fail("invalid stream profile");
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    const bool x264 = codec != nullptr;
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec)
        return fail("no H.264 encoder in libavcodec");

    AVCodecContext* c = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    // Holds the addresses of the pointers and frees them on every return, including when one of
    // the allocations failed: the libav free functions accept a null object.
    struct Cleanup {
        AVCodecContext** c;
        AVFrame** f;
        AVPacket** p;
        ~Cleanup()
        {
            avcodec_free_context(c);
            av_frame_free(f);
            av_packet_free(p);
        }
    } cleanup{&c, &frame, &pkt};
    if (!c || !frame || !pkt)
        return fail("out of memory");
    c->width = p.width;
    c->height = p.height;
    // One tick per frame, so the frame index serves directly as the pts below.
    c->time_base = AVRational{1, p.frameRate};
    c->framerate = AVRational{p.frameRate, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = p.keyInterval;
    c->keyint_min = p.keyInterval;
    // Without B-frames packets come out in display order, so loop->frames follows the order drawn.
    c->max_b_frames = 0;
    c->bit_rate = static_cast<int64_t>(p.bitRateKbps) * 1000;
    // Caps the rate at the average, over a buffer of one second of data.
    c->rc_max_rate = c->bit_rate;
    c->rc_buffer_size = static_cast<int>(c->bit_rate);
    // Four threads on machines with more than four cores; 0 lets libavcodec choose.
    c->thread_count = static_cast<int>(std::thread::hardware_concurrency() > 4 ? 4 : 0);
    if (x264) {
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
        av_opt_set(c->priv_data, "profile", "main", 0);
        // Makes the I-frames forced below IDR frames, which a decoder can start from.
        // repeat-headers puts parameter sets before them, and scenecut=0 prevents extra key frames
        // between.
        av_opt_set_int(c->priv_data, "forced-idr", 1, 0);
        av_opt_set(c->priv_data, "x264-params", "repeat-headers=1:scenecut=0", 0);
    }
    if (avcodec_open2(c, codec, nullptr) < 0)
        return fail(std::string("cannot open encoder ") + codec->name);
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    if (av_frame_get_buffer(frame, 0) < 0)
        return fail("out of memory");

    loop->profile = p;
    FillHeader(loop);
    loop->frames.clear();
    std::vector<uint8_t> paramSets;
    auto drain = [&]() {
        while (avcodec_receive_packet(c, pkt) == 0) {
            VideoLoop::Frame f;
            f.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
            f.au.assign(pkt->data, pkt->data + pkt->size);
            if (f.key) {
                // Every key frame must open a decoder on its own.
                const uint32_t types = NalTypes(f.au);
                // For encoders that send the parameter sets only once: the last ones seen are put
                // in front of later key frames that lack them.
                if (types & (1u << 7))
                    paramSets = ParameterSets(f.au);
                else if (!paramSets.empty())
                    f.au.insert(f.au.begin(), paramSets.begin(), paramSets.end());
            }
            loop->frames.push_back(std::move(f));
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; i < total; ++i) {
        // The encoder may still hold the previous frame's buffer; this gives the drawing a private
        // copy if so. It must come before draw.
        if (av_frame_make_writable(frame) < 0)
            return fail("frame not writable");
        draw(frame, i);
        frame->pts = i;
        frame->pict_type = (i % p.keyInterval == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(c, frame) < 0)
            return fail("encoder refused a frame");
        drain();
    }
    // A null frame tells the encoder that input has ended, so the second drain gets the packets it
    // held back.
    avcodec_send_frame(c, nullptr);
    drain();
    // The size test comes first, so front() is not reached on an empty list.
    if (static_cast<int>(loop->frames.size()) != total || !loop->frames.front().key ||
        !(NalTypes(loop->frames.front().au) & (1u << 7)))
        return fail("encoder gave an unusable loop");
    return true;
}

} // namespace

bool EncodeLoop(const OrbNetSim::VideoProfile& p, VideoLoop* loop, std::string* error)
{
    return Encode(p, LoopFrames(p), [&p](AVFrame* f, int i) { DrawPicture(f, i, p); }, loop, error);
}

bool EncodeViewLoop(const OrbNetSim::VideoProfile& p, const View& view, VideoLoop* loop, std::string* error)
{
    // One second only, to keep view changes quick to encode. The square is still timed by
    // LoopFrames, so it covers less than half its path.
    return Encode(p, p.frameRate, [&p, &view](AVFrame* f, int i) { DrawView(f, i, p, view); }, loop, error);
}

// Rounds views to a grid so that nearby positions share one loop: 2 degrees at zoom 1, 1 degree
// when zoomed in. At zoom 1 a pan of 5 becomes 6, and 359 rounds to 360, which the outer Mod turns
// into 0.
View QuantiseView(const View& v)
{
    View q;
    q.zoom = std::max(1, std::min(32, v.zoom));
    const int step = q.zoom >= 2 ? 1 : 2;
    q.pan = Mod(FloorDiv(Mod(v.pan, 360) + step / 2, step) * step, 360);
    q.tilt = std::max(-90, std::min(90, FloorDiv(v.tilt + step / 2, step) * step));
    return q;
}

// The home view uses LoopFor and its disk cache; other views are kept in memory only. Returns null
// on failure, with the reason in error when given.
std::shared_ptr<const VideoLoop> ViewLoopFor(const OrbNetSim::VideoProfile& p, const View& view, std::string* error)
{
    const View q = QuantiseView(view);
    if (q.Home())
        return LoopFor(p, error);
    std::ostringstream s;
    s << ProfileKey(p) << "_p" << q.pan << "_t" << q.tilt << "_z" << q.zoom;
    const std::string key = s.str();
    // Call with g_viewMutex held, since a hit also moves the entry to the front. splice relinks
    // the node without invalidating `it`, so it can still be read afterwards.
    auto cached = [&key]() -> std::shared_ptr<const VideoLoop> {
        for (auto it = g_views.begin(); it != g_views.end(); ++it)
            if (it->first == key) {
                g_views.splice(g_views.begin(), g_views, it);
                return it->second;
            }
        return nullptr;
    };
    {
        std::lock_guard<std::mutex> lock(g_viewMutex);
        if (auto loop = cached())
            return loop;
    }
    if (!ValidProfile(p)) {
        if (error)
            *error = "invalid stream profile";
        return nullptr;
    }
    // Encoded without the lock, so that streams switching to views already
    // made do not wait; a loop made twice at once is kept once.
    auto loop = std::make_shared<VideoLoop>();
    std::string err;
    if (!EncodeViewLoop(p, q, loop.get(), &err)) {
        Log(1, "video loop " + key + ": " + err);
        if (error)
            *error = err;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_viewMutex);
    // Looks again, because another thread may have added the same view during the encoding; its
    // loop is then returned and this one dropped.
    if (auto other = cached())
        return other;
    g_views.emplace_front(key, loop);
    // Streams still playing a dropped loop keep it alive through their shared_ptr.
    while (g_views.size() > kViewLoopLimit)
        g_views.pop_back();
    return loop;
}

size_t ViewLoopsCached()
{
    std::lock_guard<std::mutex> lock(g_viewMutex);
    return g_views.size();
}

// Looks in memory, then on disk, then encodes. The lock is held throughout, so a second caller for
// the same profile waits and gets the finished loop instead of encoding it again, but callers for
// other profiles wait too.
std::shared_ptr<const VideoLoop> LoopFor(const OrbNetSim::VideoProfile& p, std::string* error)
{
    const std::string key = ProfileKey(p);
    std::lock_guard<std::mutex> lock(g_loopMutex);
    auto it = g_loops.find(key);
    if (it != g_loops.end())
        return it->second;
    if (!ValidProfile(p)) {
        if (error)
            *error = "invalid stream profile";
        return nullptr;
    }
    const std::string dir = CacheDirLocked();
    auto loop = std::make_shared<VideoLoop>();
    const std::string path = dir.empty() ? std::string() : dir + "/" + key + ".cvs";
    // A missing, damaged or mismatched file leads to a new encoding, whose StoreCached replaces
    // it.
    if (path.empty() || !LoadCached(path, p, loop.get())) {
        std::string err;
        if (!EncodeLoop(p, loop.get(), &err)) {
            Log(1, "video loop " + key + ": " + err);
            if (error)
                *error = err;
            return nullptr;
        }
        if (!dir.empty()) {
            // Parents first; failures leave the loop in memory only.
            for (size_t pos = 1; pos != std::string::npos;) {
                // For "/var/cache" this makes "/var", then find returns npos and substr gives the
                // whole path. mkdir failing on a directory that exists does no harm.
                pos = dir.find('/', pos + 1);
                mkdir(dir.substr(0, pos).c_str(), 0755);
            }
            StoreCached(dir, path, *loop);
        }
    }
    g_loops[key] = loop;
    return loop;
}

} // namespace OrbNetInternal

namespace OrbNetSim {

// May wait while a loop is being encoded, as LoopFor holds the same lock. An empty result means
// that nothing is kept on disk.
std::string VideoCacheDir()
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::g_loopMutex);
    return OrbNetInternal::CacheDirLocked();
}

// Applies to loops not yet in memory; those already in g_loops are still served from there.
void SetVideoCacheDir(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::g_loopMutex);
    OrbNetInternal::g_cacheDirSet = true;
    OrbNetInternal::g_cacheDir = dir;
}

// Makes the loop ahead of time, so that a later LoopFor for this profile finds it in memory.
bool PrepareLoop(const VideoProfile& profile, std::string* error)
{
    return OrbNetInternal::LoopFor(profile, error) != nullptr;
}

// Clears memory only: cache files stay and are read again at the next request. Loops in use live
// on with their holders.
void ForgetLoops()
{
    std::lock_guard<std::mutex> lock(OrbNetInternal::g_loopMutex);
    OrbNetInternal::g_loops.clear();
    std::lock_guard<std::mutex> viewLock(OrbNetInternal::g_viewMutex);
    OrbNetInternal::g_views.clear();
}

} // namespace OrbNetSim
