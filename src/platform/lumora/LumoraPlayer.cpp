// The video player of the player library. Each playing port has one thread
// that reads packets (from the source buffer or the file), decodes them with
// its own libavcodec decoder, paces them when fed from a file, hands frames
// to the display callback and scales them with libswscale to the size of the
// view it draws into. The view is a child widget of the window registered by
// its WId, living on the GUI thread; the thread only hands it pictures.
#include "platform/lumora/Lumora.h"
#include "platform/lumora/LumoraInternal.h"

#include "platform/container/StreamFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QWidget>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace SF = StreamFormat;

// Limits in bytes: the first two bound the source buffer of a stream, whatever size the caller
// asks for, and kReadChunk caps what the player thread takes from the buffer or the file in one
// go.
enum : uint32_t {
    kMinSourceBuffer = 64 * 1024,
    kMaxSourceBuffer = 64 * 1024 * 1024,
    kReadChunk = 256 * 1024,
};

// Runs fn on the GUI thread and waits for it; false without a widget application.
bool OnGuiThread(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The cast fails for a console or GUI-only application object, which cannot host widgets; fn
    // is then not run at all.
    if (!app || !qobject_cast<QApplication*>(app))
        return false;
    // A blocking queued call to the thread one is already on would wait for itself for ever, so fn
    // runs directly there. Callers must hold no lock that the GUI thread may need, since this
    // waits until fn has finished.
    if (QThread::currentThread() == app->thread())
        fn();
    else
        QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
    return true;
}

// The overlay callback of a port. The Player owns it and each Surface shares it, so a callback
// registered once stays in force when Lumora_Play moves to another window. The mutex is recursive
// so that the callback may itself register a replacement.
struct DrawHook {
    std::recursive_mutex mutex;   // held while the callback runs
    LUMORA_DRAW_CB cb = nullptr;
    void* user = nullptr;
};

// What the player thread and the view share.
struct Surface {
    // Guards the view pointer, the drawn size and the image. The port and the draw hook are set
    // before the view exists and do not change afterwards, so they are read without it.
    std::mutex mutex;
    QWidget* view = nullptr;      // cleared by the view's destructor
    int width = 0;                // drawn size in device pixels
    int height = 0;
    // The picture shown now. The player thread swaps a finished one in, and painting takes a
    // shallow copy.
    QImage image;
    int port = -1;
    std::shared_ptr<DrawHook> draw;
};

// The widget that shows the pictures. Its parent window owns it, so it may go either through
// DropView or together with the window; in both cases the destructor clears the pointer in the
// Surface, which the player thread tests before posting an update.
class View : public QWidget {
public:
    View(QWidget* parent, std::shared_ptr<Surface> surface) : QWidget(parent), m_surface(std::move(surface))
    {
        // Mouse events go to the window underneath, as if the view were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt then does not erase the background before painting, which avoids flicker; in return
        // paintEvent has to cover the whole rectangle, hence its black fill when there is no
        // picture.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(parent->rect());
        // The view has no layout to size it, so it watches its parent's resize events and follows
        // them.
        parent->installEventFilter(this);
        {
            std::lock_guard<std::mutex> lock(m_surface->mutex);
            m_surface->view = this;
        }
        // The size set above on a still hidden widget brings its resize event only later, so the
        // drawn size is measured here for the first frame.
        Measure();
        show();
    }
    ~View() override
    {
        std::lock_guard<std::mutex> lock(m_surface->mutex);
        m_surface->view = nullptr;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == parentWidget() && e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // False lets the window handle its own resize event as usual.
        return false;
    }
    void resizeEvent(QResizeEvent*) override { Measure(); }
    void paintEvent(QPaintEvent*) override
    {
        QImage image;
        {
            std::lock_guard<std::mutex> lock(m_surface->mutex);
            // QImage shares its pixels, so this copy is cheap and the lock is released before
            // drawing. While the copy lives, Present sees its spare picture as shared and
            // allocates another instead of overwriting the one being painted.
            image = m_surface->image;
        }
        QPainter painter(this);
        if (image.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), image);
        // Drawing order matters: picture first, then the correction outlines, and the user's
        // callback last, so that its drawing lies on top.
        LumoraInternal::FecPaintOutlines(m_surface->port, &painter, width(), height());
        // Held during the callback, so that Lumora_RegisterDrawFun on another thread returns only
        // once a running call has ended.
        std::lock_guard<std::recursive_mutex> lock(m_surface->draw->mutex);
        if (m_surface->draw->cb)
            m_surface->draw->cb(m_surface->port, &painter, m_surface->draw->user);
    }

private:
    void Measure()
    {
        // Qt sizes are logical; frames are scaled to device pixels so that they stay sharp. A view
        // 101 wide at a ratio of 1.5 gives 151.5, rounded to 152.
        const qreal ratio = devicePixelRatioF();
        std::lock_guard<std::mutex> lock(m_surface->mutex);
        m_surface->width = std::max(0, static_cast<int>(std::lround(width() * ratio)));
        m_surface->height = std::max(0, static_cast<int>(std::lround(height() * ratio)));
    }
    std::shared_ptr<Surface> m_surface;
};

// One key frame of a file, a point where decoding can start. ScanFile appends them in file order,
// and Lumora_SetPlayPos searches them.
struct KeyEntry {
    uint64_t offset;              // file offset of the packet
    uint32_t ts;
};

// Everything known about an open container file.
struct FileInfo {
    std::string path;
    SF::StreamHeader header;
    std::vector<KeyEntry> keys;
    bool haveVideo = false;
    // Timestamps in milliseconds of the first and last video packets; other packets do not count.
    // Differences are taken unsigned, so a counter that wraps once between the two still gives the
    // right length.
    uint32_t firstTs = 0, lastTs = 0;
    SF::LocalTime firstLocal, lastLocal;
};

// Walks the file from packet header to packet header, seeking over the payloads, to collect the
// key frames and the time range. A packet of 1000 bytes moves the offset on by kPacketHeaderSize +
// 1000. It fails only when the file cannot be opened or its header is not valid; a file without
// video packets passes, with haveVideo left false.
bool ScanFile(const std::string& path, FileInfo* info)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    uint8_t raw[SF::kHeaderSize];
    if (!in.read(reinterpret_cast<char*>(raw), sizeof raw) || !SF::ReadHeader(raw, sizeof raw, &info->header))
        return false;
    info->path = path;
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    uint64_t offset = SF::kHeaderSize;
    uint8_t h[SF::kPacketHeaderSize];
    // Stops at the end, at a truncated last packet (a file still being
    // written) or at corrupt bytes; what came before plays.
    while (offset + SF::kPacketHeaderSize <= size) {
        in.seekg(static_cast<std::streamoff>(offset));
        SF::Packet p;
        if (!in.read(reinterpret_cast<char*>(h), sizeof h) || !SF::ReadPacketHeader(h, sizeof h, &p) ||
            offset + SF::kPacketHeaderSize + p.length > size)
            break;
        // Packets of other kinds are stepped over but leave no trace in the index or the time
        // range.
        if (p.IsVideo()) {
            if (p.type == SF::kPacketKey)
                info->keys.push_back({offset, p.timestampMs});
            if (!info->haveVideo) {
                info->firstTs = p.timestampMs;
                info->firstLocal = p.local;
                info->haveVideo = true;
            }
            info->lastTs = p.timestampMs;
            info->lastLocal = p.local;
        }
        offset += SF::kPacketHeaderSize + p.length;
    }
    return true;
}

// State of one port. API calls change it under m_mutex and signal m_cv; the player thread in Run
// picks the changes up at the top of its loop or inside Pace. The decoder, the scaler and the file
// stream are locals of Run, so that no other thread touches them.
class Player {
public:
    explicit Player(int port) : m_port(port), m_draw(std::make_shared<DrawHook>()) {}
    // Ends a thread that may still be joinable, for instance one whose loop ended by itself
    // because no decoder could be opened; destroying a joinable std::thread would terminate the
    // program.
    ~Player() { Stop(); }

    int m_port;
    std::mutex m_mutex;               // everything below unless noted
    std::condition_variable m_cv;

    // Decides through Paced whether a stream's frames are shown as they come or by their
    // timestamps; it can change only while nothing is open.
    uint32_t m_openMode = LUMORA_STREAM_REALTIME;
    uint32_t m_displayBuf = 5;
    uint32_t m_displayMode = 0;
    bool m_streamOpen = false;
    bool m_fileOpen = false;
    SF::StreamHeader m_header;
    FileInfo m_file;
    LUMORA_FILEEND_CB m_endCb = nullptr;
    void* m_endUser = nullptr;

    // Source buffer of stream mode.
    std::vector<uint8_t> m_source;
    // Bytes of m_source before this index have already been handed to the thread. Taking a chunk
    // just moves the index; the space is reclaimed when the buffer runs empty or in
    // Lumora_InputData.
    size_t m_sourceHead = 0;
    size_t m_capacity = 0;

    // Playing.
    bool m_playing = false;
    // Tells the thread to end. It stays set after Stop until the next Lumora_Play clears it.
    bool m_quit = false;
    std::thread m_thread;
    void* m_window = nullptr;
    // The thread reads this for every frame, so replacing it under m_mutex redirects a running
    // playback to another window.
    std::shared_ptr<Surface> m_surface;
    bool m_paused = false;
    // Single steps still to be shown. While it is above 0 the thread runs although paused, and
    // Pace takes one off for each frame it lets through.
    int m_steps = 0;
    // Power of two of the playing speed, -4 to 4: 2 plays four times as fast, -1 at half speed.
    int m_speed = 0;
    uint32_t m_throwB = 0;
    // Asks Pace to restart its clock at the next frame. Whatever changes the relation between
    // timestamps and wall time (pause, speed, seek) must set it.
    bool m_reanchor = true;
    bool m_seekPending = false;
    // Where reading resumes after a seek, and below it the timestamp from which frames are shown
    // again. Both count only while m_seekPending is set.
    uint64_t m_seekOffset = 0;
    uint32_t m_seekTs = 0;
    // Set when the source buffer was emptied during play: the thread must also drop the bytes and
    // decoder state it already holds.
    bool m_resetPending = false;
    bool m_zoom = false;
    LUMORA_RECT m_zoomRect{};
    int m_private = 0;

    // Results.
    int m_width = 0, m_height = 0;
    bool m_haveFrame = false;
    uint32_t m_curTs = 0;
    // Timestamp of the first frame shown since opening, the zero point of the played time of a
    // stream.
    uint32_t m_startTs = 0;
    bool m_haveStart = false;
    // Packed local time of the last frame shown; all bits set stands for none.
    uint32_t m_special = 0xFFFFFFFFu;
    // Decoded counts every picture out of the decoder, shown those that reached Present. Lost
    // counts refused packets, corrupt stretches (one each, however many packets they held) and a
    // decoder that could not be opened.
    uint32_t m_decoded = 0, m_shown = 0, m_lost = 0;

    // The display callback, held while it runs so that replacing it waits.
    std::recursive_mutex m_cbMutex;
    LUMORA_DISPLAY_CB m_displayCb = nullptr;
    std::shared_ptr<DrawHook> m_draw;

    // At most one of the two is meant to be set: both open calls refuse while this holds.
    bool IsOpen() const { return m_streamOpen || m_fileOpen; }
    // A real-time stream is shown as fast as it is decoded, because its sender sets the pace;
    // files, and streams opened in file mode, are timed by Pace.
    bool Paced() const { return m_fileOpen || m_openMode == LUMORA_STREAM_FILE; }

    // Caller holds m_mutex. It runs on opening and not on stopping or closing, so the last counts
    // and picture size remain readable after the end of play.
    void ResetResults()
    {
        m_width = m_height = 0;
        m_haveFrame = false;
        m_curTs = m_startTs = 0;
        m_haveStart = false;
        m_special = 0xFFFFFFFFu;
        m_decoded = m_shown = m_lost = 0;
    }

    // Caller holds no lock. Ends the thread and drops the view.
    void Stop()
    {
        std::thread t;
        std::shared_ptr<Surface> surface;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Makes a second Stop harmless, and lets one thread alone take over the thread object
            // and the surface.
            if (!m_playing)
                return;
            m_quit = true;
            m_playing = false;
            // Moved out so that joining happens without m_mutex: the thread needs that lock to see
            // m_quit and finish.
            t = std::move(m_thread);
            surface = std::move(m_surface);
            m_window = nullptr;
            m_paused = false;
            m_steps = 0;
            m_speed = 0;
        }
        m_cv.notify_all();
        if (t.joinable()) {
            if (t.get_id() == std::this_thread::get_id())
                t.detach();   // stopped from a callback of its own thread
            else
                t.join();
        }
        DropView(surface);
    }

    static void DropView(const std::shared_ptr<Surface>& surface)
    {
        if (!surface)
            return;
        // The surface is captured by value, so it outlives the view being deleted here.
        OnGuiThread([surface] {
            QWidget* view = nullptr;
            {
                std::lock_guard<std::mutex> lock(surface->mutex);
                // Only read under the lock; the delete has to follow after releasing it, because
                // the view's destructor takes the same non-recursive mutex. If the window was
                // destroyed first, the pointer is already null and the delete does nothing.
                view = surface->view;
            }
            delete view;
        });
    }

    // Makes the view inside the window of hWnd; null surface for no window.
    bool MakeView(void* hWnd, std::shared_ptr<Surface>* out)
    {
        out->reset();
        if (!hWnd)
            return true;
        auto surface = std::make_shared<Surface>();
        // Port and hook must be in place before the view is made, as painting uses them without a
        // check.
        surface->port = m_port;
        surface->draw = m_draw;
        bool found = false;
        const bool gui = OnGuiThread([&] {
            // Finds only widgets of this process that have a native window; an unknown handle
            // makes the call fail.
            QWidget* w = QWidget::find(static_cast<WId>(reinterpret_cast<uintptr_t>(hWnd)));
            if (!w)
                return;
            // Not leaked: the parent window owns it, and the constructor records it in the
            // surface.
            new View(w, surface);
            found = true;
        });
        if (!gui)
            return true;   // no widget application: decode only
        if (!found)
            return false;
        *out = surface;
        return true;
    }

    void Run();

private:
    void Present(AVFrame* frame, uint32_t ts, const SF::LocalTime& local, std::vector<uint8_t>* yv12,
                 SwsContext** sws, QImage* back);
    // Waits for the frame's time; false when it is not to be shown.
    bool Pace(uint32_t ts, Clock::time_point* wall0, uint32_t* ts0, bool* anchored);
};

// Frame times are counted from an anchor, a pair of wall time and timestamp, not from the previous
// frame, so small delays do not add up. A frame that is already overdue is shown at once; none is
// dropped to catch up.
bool Player::Pace(uint32_t ts, Clock::time_point* wall0, uint32_t* ts0, bool* anchored)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The frame belongs to a position that is being left, so it must not flash up.
    if (m_quit || m_seekPending || m_resetPending)
        return false;
    // A step shows its frame without waiting and leaves the port paused. Re-anchoring keeps the
    // time spent stepping out of the clock when play goes on.
    if (m_steps > 0) {
        --m_steps;
        m_paused = true;
        m_reanchor = true;
        return true;
    }
    if (!Paced())
        return true;
    if (!*anchored || m_reanchor) {
        *wall0 = Clock::now();
        *ts0 = ts;
        *anchored = true;
        m_reanchor = false;
        return true;
    }
    // With the anchor at timestamp 1000 and speed 2, the frame at 1400 is due 400 / 4 = 100 ms
    // after the anchor; at speed -1 the same frame is due after 800 ms.
    const double factor = std::pow(2.0, m_speed);
    const auto due = *wall0 + std::chrono::microseconds(
                                  static_cast<int64_t>(static_cast<double>(ts - *ts0) * 1000.0 / factor));
    // Releases m_mutex while waiting, so calls are not held up, and wakes early when one of them
    // makes the computed time meaningless.
    m_cv.wait_until(lock, due, [&] { return m_quit || m_seekPending || m_resetPending || m_reanchor; });
    if (m_quit || m_seekPending || m_resetPending)
        return false;
    // Pause or speed changed during the wait. Unless the port is now paused, this frame is shown
    // at once and becomes the new anchor.
    if (m_reanchor) {
        *wall0 = Clock::now();
        *ts0 = ts;
        m_reanchor = false;
        if (m_paused && m_steps == 0)
            return false;
    }
    return true;
}

// Passes one frame on: results first, then the display callback, the fisheye correction and last
// the view. The picture goes out only as planar 4:2:0; with another pixel format just the results
// are updated.
void Player::Present(AVFrame* f, uint32_t ts, const SF::LocalTime& local, std::vector<uint8_t>* yv12,
                     SwsContext** sws, QImage* back)
{
    std::shared_ptr<Surface> surface;
    bool zoom = false;
    LUMORA_RECT zr{};
    {
        // Copies what is needed and lets go, because the callbacks and the scaling below must run
        // without m_mutex: a callback may call back into the library.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_width = f->width;
        m_height = f->height;
        m_haveFrame = true;
        m_curTs = ts;
        // Only the first frame after opening sets the start; pauses and seeks do not move it.
        if (!m_haveStart) {
            m_startTs = ts;
            m_haveStart = true;
        }
        m_special = SF::PackTime(local);
        ++m_shown;   // counted before the callbacks see it
        surface = m_surface;
        zoom = m_zoom;
        zr = m_zoomRect;
    }
    const bool planar420 = f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cbMutex);
        if (m_displayCb && planar420) {
            // Chroma planes have half the size, rounded up: a picture 5 x 3 has chroma planes of 3
            // x 2, in all 15 + 2 * 6 = 27 bytes.
            const int w = f->width, h = f->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
            yv12->resize(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch);
            uint8_t* dst = yv12->data();
            // Copied row by row, since decoder rows are usually padded (linesize above the width)
            // while the callback gets them packed.
            for (int y = 0; y < h; ++y, dst += w)
                std::memcpy(dst, f->data[0] + y * f->linesize[0], static_cast<size_t>(w));
            for (int plane : {2, 1})   // YV12: V before U
                for (int y = 0; y < ch; ++y, dst += cw)
                    std::memcpy(dst, f->data[plane] + y * f->linesize[plane], static_cast<size_t>(cw));
            // The buffer is reused for the next frame, so the callback has to copy what it wants
            // to keep.
            m_displayCb(m_port, reinterpret_cast<char*>(yv12->data()), static_cast<int>(yv12->size()), w, h,
                        static_cast<int>(ts), LUMORA_T_YV12, 0);
        }
    }
    // Independent of the surface, so corrected views also work when the port plays without a
    // window of its own.
    if (planar420 && LumoraInternal::FecEnabled(m_port))
        LumoraInternal::FecFrame(m_port, f->data, f->linesize, f->width, f->height, f->format);
    if (surface) {
        int dw = 0, dh = 0;
        {
            // A resize may happen at any time on the GUI thread; this frame uses the size read
            // here, and paintEvent stretches it if the view has changed since.
            std::lock_guard<std::mutex> lock(surface->mutex);
            dw = surface->width;
            dh = surface->height;
        }
        if (dw > 0 && dh > 0 && planar420) {
            // Source part shown: the zoom rectangle, on even pixels for the chroma planes.
            int x0 = 0, y0 = 0, sw = f->width, sh = f->height;
            if (zoom) {
                // Lumora_SetDisplayRegion checked the rectangle against an earlier picture size,
                // and the stream may have changed since. On a picture 704 wide, a rectangle from
                // 1000 to 1500 becomes left 702, right 704, so the source is never empty or
                // outside. An odd left of 101 becomes 100.
                x0 = std::clamp(zr.left, 0, f->width - 2) & ~1;
                y0 = std::clamp(zr.top, 0, f->height - 2) & ~1;
                sw = std::clamp(zr.right, x0 + 2, f->width) - x0;
                sh = std::clamp(zr.bottom, y0 + 2, f->height) - y0;
            }
            *sws = sws_getCachedContext(*sws, sw, sh, static_cast<AVPixelFormat>(f->format), dw, dh,
                                        AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
            // The cached call returns the old context while sizes and format are unchanged and
            // otherwise replaces it, which is why its result is stored back. Without a context the
            // view keeps its previous picture.
            if (*sws) {
                // Two pictures per port: one shown, one written; a new one
                // only while the view still holds the previous.
                if (back->width() != dw || back->height() != dh || !back->isDetached())
                    *back = QImage(dw, dh, QImage::Format_RGB32);
                QImage& image = *back;
                // Start of the zoomed part in each plane; chroma offsets are half the luma ones,
                // which is exact because x0 and y0 are even.
                const uint8_t* src[3] = {f->data[0] + y0 * f->linesize[0] + x0,
                                         f->data[1] + (y0 / 2) * f->linesize[1] + x0 / 2,
                                         f->data[2] + (y0 / 2) * f->linesize[2] + x0 / 2};
                // bits() would copy the pixels of a shared image first; the test above has made
                // sure that this one is not shared.
                uint8_t* dst[1] = {image.bits()};
                int dstStride[1] = {static_cast<int>(image.bytesPerLine())};
                sws_scale(*sws, src, f->linesize, 0, sh, dst, dstStride);
                std::lock_guard<std::mutex> lock(surface->mutex);
                // Scaling is done outside the lock and only this exchange inside it, so painting
                // never waits for a conversion. The picture shown until now comes back as the next
                // one to write.
                std::swap(surface->image, image);
                // The view cannot go away while its surface lock is held.
                if (surface->view)
                    QMetaObject::invokeMethod(surface->view, "update", Qt::QueuedConnection);
            }
        }
    }
}

// Body of the player thread. Each round applies pending requests, takes one packet from the reader
// or feeds it more bytes, decodes and shows the resulting frames. It leaves only on m_quit, or at
// once when the decoder or its packet and frame could not be allocated.
void Player::Run()
{
    pthread_setname_np(pthread_self(), "lumora-play");
    int width = 0, height = 0;
    bool file = false;
    FileInfo info;
    {
        // Lumora_Play starts the thread while holding this mutex, so the setup is complete before
        // anything is read here.
        std::lock_guard<std::mutex> lock(m_mutex);
        width = m_header.width;
        height = m_header.height;
        file = m_fileOpen;
        if (file)
            info = m_file;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (c) {
        // Slice threads keep one frame in, one frame out (no added latency);
        // at most two per port, so many ports do not swamp the machine.
        c->thread_type = FF_THREAD_SLICE;
        // Judged by the size in the stream header: 704 x 576 still gets one thread, 1280 x 720
        // two.
        c->thread_count = width * height > 704 * 576 ? 2 : 1;
        if (avcodec_open2(c, codec, nullptr) < 0)
            avcodec_free_context(&c);
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<uint8_t> yv12;
    QImage back;
    std::vector<uint8_t> chunk;
    SF::Reader reader(false);
    std::ifstream in;
    if (file) {
        in.open(info.path, std::ios::binary);
        // The file header was already read by ScanFile; the reader is fed from the first packet
        // on.
        in.seekg(SF::kHeaderSize);
    }
    bool endReported = false;
    // After a seek, decoding begins at a key frame before the target; frames are decoded but not
    // shown until skipUntil is reached.
    bool skipping = false;
    uint32_t skipUntil = 0;
    Clock::time_point wall0;
    uint32_t ts0 = 0;
    bool anchored = false;
    // The decoder passes timestamps through but not the local time, so it is kept here and looked
    // up again when the frame comes out.
    std::deque<std::pair<uint32_t, SF::LocalTime>> locals;   // by pts, for frames out of the decoder
    // The value last applied to the decoder. It starts at 0, so a setting made before play is
    // applied in the first round.
    uint32_t throwB = 0;

    while (c && pkt && frame) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // A paused port sleeps here and takes no more input, so a paused stream's source
            // buffer fills until Lumora_InputData refuses. Seek and reset wake it even then.
            m_cv.wait(lock, [&] {
                return m_quit || m_seekPending || m_resetPending || !m_paused || m_steps > 0;
            });
            if (m_quit)
                break;
            if (m_seekPending || m_resetPending) {
                // Only files can be sought; a reset has no place to go to and just drops the old
                // state.
                if (m_seekPending && file) {
                    // Reading up to the end leaves the stream in a failed state in which seekg
                    // does nothing, so the state is cleared first.
                    in.clear();
                    in.seekg(static_cast<std::streamoff>(m_seekOffset));
                    skipping = true;
                    skipUntil = m_seekTs;
                    // Lets the end callback run again when play reaches the end once more.
                    endReported = false;
                }
                m_seekPending = m_resetPending = false;
                // The position jumps, so half a packet in the reader, reference pictures in the
                // decoder, stored local times and the pacing anchor would all belong to the old
                // place.
                reader.Reset(false);
                avcodec_flush_buffers(c);
                locals.clear();
                anchored = false;
            }
            if (m_throwB != throwB) {
                throwB = m_throwB;
                // 1 and 2 act alike: the decoder skips bidirectionally predicted frames. No other
                // frame depends on them in the usual stream layout, so the rest still decodes.
                c->skip_frame = throwB > 0 ? AVDISCARD_BIDIR : AVDISCARD_DEFAULT;
            }
        }
        SF::Packet p;
        const SF::Reader::Result r = reader.Next(&p);
        if (r == SF::Reader::kCorrupt) {
            // Drop what is buffered and go on with the next block.
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_lost;
            reader.Reset(false);
            continue;
        }
        if (r == SF::Reader::kNeedMore) {
            chunk.clear();
            if (file) {
                chunk.resize(kReadChunk);
                in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
                // The last block is usually shorter than asked for; an empty one means the end.
                chunk.resize(static_cast<size_t>(in.gcount()));
                if (chunk.empty()) {
                    if (!endReported) {
                        endReported = true;
                        LUMORA_FILEEND_CB cb = nullptr;
                        void* user = nullptr;
                        {
                            std::lock_guard<std::mutex> lock(m_mutex);
                            // Copied out so that the callback runs without m_mutex and may call
                            // the library, even Lumora_Stop, which then detaches this thread
                            // instead of joining it.
                            cb = m_endCb;
                            user = m_endUser;
                        }
                        if (cb)
                            cb(m_port, user);
                    }
                    std::unique_lock<std::mutex> lock(m_mutex);
                    // The thread stays alive at the end, so that a seek can resume play without a
                    // new Lumora_Play. It wakes at once for a seek, a reset or the stop.
                    m_cv.wait_for(lock, std::chrono::milliseconds(200),
                                  [&] { return m_quit || m_seekPending || m_resetPending; });
                    continue;
                }
            } else {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [&] {
                    return m_quit || m_resetPending || m_source.size() > m_sourceHead;
                });
                // Handled at the top of the loop, where both are checked first.
                if (m_quit || m_resetPending)
                    continue;
                const size_t n = std::min<size_t>(kReadChunk, m_source.size() - m_sourceHead);
                // Copied under the lock and parsed outside it, so that feeding is not held up by
                // the reader or the decoder.
                chunk.assign(m_source.begin() + static_cast<std::ptrdiff_t>(m_sourceHead),
                             m_source.begin() + static_cast<std::ptrdiff_t>(m_sourceHead + n));
                m_sourceHead += n;
                // With everything taken, the buffer restarts at 0 without moving a byte.
                if (m_sourceHead == m_source.size()) {
                    m_source.clear();
                    m_sourceHead = 0;
                }
            }
            reader.Input(chunk.data(), chunk.size());
            continue;
        }
        // Besides other packet kinds this skips empty ones, since libavcodec can take a packet
        // without data as the signal that the stream has ended.
        if (!p.IsVideo() || p.length == 0)
            continue;
        pkt->data = const_cast<uint8_t*>(p.data);
        pkt->size = static_cast<int>(p.length);
        pkt->pts = p.timestampMs;
        pkt->flags = p.type == SF::kPacketKey ? AV_PKT_FLAG_KEY : 0;
        locals.emplace_back(p.timestampMs, p.local);
        // Bounds the list when timestamps never come back out, for example for skipped frames.
        if (locals.size() > 64)
            locals.pop_front();
        // The packet's bytes belong to the reader; the decoder copies what it keeps.
        AVPacket* ref = av_packet_alloc();
        // av_new_packet also allocates the zeroed padding that the decoder may read past the end
        // of the data.
        bool sent = ref && av_new_packet(ref, pkt->size) == 0;
        if (sent) {
            std::memcpy(ref->data, pkt->data, static_cast<size_t>(pkt->size));
            ref->pts = pkt->pts;
            ref->flags = pkt->flags;
            sent = avcodec_send_packet(c, ref) == 0;
        }
        av_packet_free(&ref);
        if (!sent) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_lost;
            continue;
        }
        // Taking out everything that is ready after each packet keeps the decoder able to accept
        // the next one. One packet may yield no frame or several.
        while (avcodec_receive_frame(c, frame) == 0) {
            const uint32_t ts = static_cast<uint32_t>(frame->best_effort_timestamp != AV_NOPTS_VALUE
                                                          ? frame->best_effort_timestamp
                                                          : frame->pts);
            SF::LocalTime local;
            // Searched from the newest entry, so that a timestamp occurring twice gives the later
            // packet's time. Without a match the local time keeps its default.
            for (auto it = locals.rbegin(); it != locals.rend(); ++it)
                if (it->first == ts) {
                    local = it->second;
                    break;
                }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_decoded;
            }
            // The signed difference keeps the order right when the 32-bit counter wraps: 0x10 -
            // 0xFFFFFFF0 is 0x20, so the frame lies after the target and is shown.
            if (skipping && static_cast<int32_t>(ts - skipUntil) < 0) {
                av_frame_unref(frame);
                continue;
            }
            skipping = false;
            if (Pace(ts, &wall0, &ts0, &anchored))
                Present(frame, ts, local, &yv12, &sws, &back);
            av_frame_unref(frame);
        }
    }
    // Makes the failure visible through Lumora_GetFrameCounts, as Lumora_Play has already returned
    // success by then.
    if (!c) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_lost;
    }
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
}

// Guards the map only and is not held while a player is used. Get hands out a shared pointer, so a
// player outlives its removal from the map until the last call using it returns.
std::mutex g_regMutex;
std::map<int, std::shared_ptr<Player>> g_players;

// The port's player (made on first use); null with LUMORA_PORT_ERROR when
// the port is not open.
std::shared_ptr<Player> Get(int port)
{
    if (!LumoraInternal::PortOpen(port)) {
        LumoraInternal::SetError(port, LUMORA_PORT_ERROR);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_regMutex);
    auto& p = g_players[port];
    if (!p)
        p = std::make_shared<Player>(port);
    return p;
}

// A success leaves the last recorded error of the port as it was.
LUMORA_BOOL Ok(int port)
{
    (void)port;
    return LUMORA_TRUE;
}

LUMORA_BOOL Err(int port, uint32_t error) { return LumoraInternal::SetError(port, error); }

} // namespace

namespace LumoraInternal {

// Erasing the map entry alone would not end playing, because the running thread holds its own
// reference to the player; hence the explicit Stop. It comes after g_regMutex is released, since
// the thread being joined may sit in a callback that needs this mutex in Get.
void ReleasePlayer(int nPort)
{
    std::shared_ptr<Player> p;
    {
        std::lock_guard<std::mutex> lock(g_regMutex);
        auto it = g_players.find(nPort);
        if (it == g_players.end())
            return;
        p = it->second;
        g_players.erase(it);
    }
    p->Stop();
}

} // namespace LumoraInternal

LUMORA_BOOL Lumora_SetStreamOpenMode(int nPort, uint32_t nMode)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    if (nMode > LUMORA_STREAM_FILE)
        return Err(nPort, LUMORA_PARA_OVER);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    if (p->IsOpen())
        return Err(nPort, LUMORA_ORDER_ERROR);
    p->m_openMode = nMode;
    return Ok(nPort);
}

// Prepares the port without starting a thread; data may be fed before Lumora_Play and waits in the
// source buffer.
LUMORA_BOOL Lumora_OpenStream(int nPort, const uint8_t* pFileHeadBuf, uint32_t nSize, uint32_t nBufPoolSize)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    SF::StreamHeader header;
    if (!pFileHeadBuf || !SF::ReadHeader(pFileHeadBuf, nSize, &header))
        return Err(nPort, LUMORA_FILE_FORMAT_ERROR);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    if (p->IsOpen())
        return Err(nPort, LUMORA_ORDER_ERROR);
    p->m_header = header;
    p->m_streamOpen = true;
    // A requested size of 0 gives 64 KiB; requests above 64 MiB are cut to that.
    p->m_capacity = std::clamp<size_t>(nBufPoolSize, kMinSourceBuffer, kMaxSourceBuffer);
    p->m_source.clear();
    p->m_sourceHead = 0;
    p->ResetResults();
    return Ok(nPort);
}

LUMORA_BOOL Lumora_CloseStream(int nPort)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    {
        // Checked in a scope of its own, because Stop takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(p->m_mutex);
        if (!p->m_streamOpen)
            return Err(nPort, LUMORA_ORDER_ERROR);
    }
    p->Stop();
    std::lock_guard<std::mutex> lock(p->m_mutex);
    p->m_streamOpen = false;
    p->m_source.clear();
    // clear() keeps the memory; this returns up to the full buffer of a port that is no longer
    // used.
    p->m_source.shrink_to_fit();
    p->m_sourceHead = 0;
    return Ok(nPort);
}

// Does not wait for room: with a capacity of 65536 and 60000 bytes held, a block of 10000 is
// refused whole with LUMORA_BUF_OVER, and the caller offers it again later.
LUMORA_BOOL Lumora_InputData(int nPort, const uint8_t* pBuf, uint32_t nSize)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    if (!pBuf && nSize)
        return Err(nPort, LUMORA_PARA_OVER);
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        if (!p->m_streamOpen)
            return Err(nPort, LUMORA_ORDER_ERROR);
        const size_t held = p->m_source.size() - p->m_sourceHead;
        // A block larger than the whole buffer is taken into an empty one,
        // so that it cannot be refused for ever.
        if (held + nSize > p->m_capacity && held > 0)
            return Err(nPort, LUMORA_BUF_OVER);
        // Consumed bytes are cut off only once they make up more than half of the vector, so fewer
        // bytes are moved than are dropped and the cost per byte stays low.
        if (p->m_sourceHead > 0 && p->m_sourceHead * 2 > p->m_source.size()) {
            p->m_source.erase(p->m_source.begin(), p->m_source.begin() + static_cast<std::ptrdiff_t>(p->m_sourceHead));
            p->m_sourceHead = 0;
        }
        p->m_source.insert(p->m_source.end(), pBuf, pBuf + nSize);
    }
    p->m_cv.notify_all();
    return Ok(nPort);
}

uint32_t Lumora_GetSourceBufferRemain(int nPort)
{
    auto p = Get(nPort);
    if (!p)
        return 0;
    std::lock_guard<std::mutex> lock(p->m_mutex);
    // Bytes not yet taken by the thread; what it has already read but not decoded is not included.
    return static_cast<uint32_t>(p->m_source.size() - p->m_sourceHead);
}

LUMORA_BOOL Lumora_ResetSourceBuffer(int nPort)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        if (!p->m_streamOpen)
            return Err(nPort, LUMORA_ORDER_ERROR);
        p->m_source.clear();
        p->m_sourceHead = 0;
        // Without a running thread there is no reader or decoder state to drop.
        p->m_resetPending = p->m_playing;
    }
    p->m_cv.notify_all();
    return Ok(nPort);
}

LUMORA_BOOL Lumora_SetDisplayBuf(int nPort, uint32_t nNum)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    if (nNum < 1 || nNum > 50)
        return Err(nPort, LUMORA_PARA_OVER);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    p->m_displayBuf = nNum;
    return Ok(nPort);
}

LUMORA_BOOL Lumora_SetDisplayMode(int nPort, uint32_t nMode)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    std::lock_guard<std::mutex> lock(p->m_mutex);
    p->m_displayMode = nMode;
    return Ok(nPort);
}

LUMORA_BOOL Lumora_OpenFile(int nPort, const char* sFileName)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    if (!sFileName || !*sFileName)
        return Err(nPort, LUMORA_PARA_OVER);
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        if (p->IsOpen())
            return Err(nPort, LUMORA_ORDER_ERROR);
    }
    FileInfo info;
    {
        // ScanFile returns false for both causes; this attempt tells a file that cannot be opened
        // from one with a wrong format.
        std::ifstream probe(sFileName, std::ios::binary);
        if (!probe)
            return Err(nPort, LUMORA_OPEN_FILE_ERROR);
    }
    // Runs without m_mutex, as it visits every packet of the file and may take long.
    if (!ScanFile(sFileName, &info))
        return Err(nPort, LUMORA_FILE_FORMAT_ERROR);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    p->m_file = std::move(info);
    p->m_header = p->m_file.header;
    p->m_fileOpen = true;
    p->ResetResults();
    return Ok(nPort);
}

LUMORA_BOOL Lumora_CloseFile(int nPort)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        if (!p->m_fileOpen)
            return Err(nPort, LUMORA_ORDER_ERROR);
    }
    p->Stop();
    std::lock_guard<std::mutex> lock(p->m_mutex);
    p->m_fileOpen = false;
    p->m_file = FileInfo();
    return Ok(nPort);
}

LUMORA_BOOL Lumora_SetFileEndCallback(int nPort, LUMORA_FILEEND_CB pCallBack, void* pUser)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    std::lock_guard<std::mutex> lock(p->m_mutex);
    p->m_endCb = pCallBack;
    p->m_endUser = pUser;
    return Ok(nPort);
}

LUMORA_BOOL Lumora_GetFileTimeEx(int nPort, uint32_t* pStart, uint32_t* pEnd, uint32_t* pReserved)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    if (!pStart || !pEnd)
        return Err(nPort, LUMORA_PARA_OVER);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    if (!p->m_fileOpen)
        return Err(nPort, LUMORA_ORDER_ERROR);
    if (!p->m_file.haveVideo)
        return Err(nPort, LUMORA_NO_PICTURE);
    *pStart = SF::PackTime(p->m_file.firstLocal);
    *pEnd = SF::PackTime(p->m_file.lastLocal);
    // Optional third value: the length in whole seconds. Timestamps from 1000 to 61500 give 60.
    if (pReserved)
        *pReserved = (p->m_file.lastTs - p->m_file.firstTs) / 1000u;
    return Ok(nPort);
}

// Starts playing, or brings a playing port back to normal speed and, if another window is given,
// moves it there without interrupting the decoder. A null window plays without a view, for the
// callbacks alone.
LUMORA_BOOL Lumora_Play(int nPort, void* hWnd)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    std::shared_ptr<Surface> old;
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        if (!p->IsOpen())
            return Err(nPort, LUMORA_ORDER_ERROR);
        if (p->m_playing) {
            // Back to normal play, possibly into another window.
            p->m_paused = false;
            p->m_steps = 0;
            p->m_speed = 0;
            p->m_reanchor = true;
            if (p->m_window == hWnd) {
                p->m_cv.notify_all();
                return Ok(nPort);
            }
        }
    }
    std::shared_ptr<Surface> surface;
    // Called without m_mutex, since it waits for the GUI thread, which may itself be waiting for
    // that mutex in another call. If it fails, a playing port keeps its old view.
    if (!p->MakeView(hWnd, &surface))
        return Err(nPort, LUMORA_PARA_OVER);
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        old = std::move(p->m_surface);
        p->m_surface = surface;
        p->m_window = hWnd;
        if (!p->m_playing) {
            p->m_playing = true;
            p->m_quit = false;
            p->m_paused = false;
            p->m_steps = 0;
            p->m_speed = 0;
            p->m_reanchor = true;
            p->m_seekPending = p->m_resetPending = false;
            // The captured pointer keeps the player alive for as long as the thread runs, even
            // after a detach.
            p->m_thread = std::thread([p] { p->Run(); });
        }
    }
    // The old view goes only after the new surface is in place, and again outside the lock because
    // of the wait for the GUI thread.
    Player::DropView(old);
    p->m_cv.notify_all();
    return Ok(nPort);
}

LUMORA_BOOL Lumora_Stop(int nPort)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    // Succeeds also when nothing is playing. The port stays open, and a later Lumora_Play reads a
    // file from its beginning.
    p->Stop();
    return Ok(nPort);
}

namespace {

// Common frame of the play controls: f changes the player under m_mutex and returns an error code.
// As the lock is held, f must not call anything that takes it again, such as Stop.
template <typename F>
LUMORA_BOOL WhilePlaying(int nPort, F f)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    uint32_t error = LUMORA_NOERROR;
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        if (!p->m_playing)
            error = LUMORA_ORDER_ERROR;
        else
            error = f(*p);
    }
    // Wakes the thread from its pause or from the wait in Pace, so that the change takes effect at
    // once.
    p->m_cv.notify_all();
    return error == LUMORA_NOERROR ? Ok(nPort) : Err(nPort, error);
}

} // namespace

LUMORA_BOOL Lumora_Pause(int nPort, uint32_t nPause)
{
    return WhilePlaying(nPort, [nPause](Player& p) {
        p.m_paused = nPause != 0;
        // Steps not yet shown are dropped, otherwise they would still run after the pause.
        p.m_steps = 0;
        // Without a new anchor the time spent paused would count as played: after a pause of ten
        // seconds, ten seconds of frames would be overdue and rush by.
        p.m_reanchor = true;
        return static_cast<uint32_t>(LUMORA_NOERROR);
    });
}

LUMORA_BOOL Lumora_Fast(int nPort)
{
    return WhilePlaying(nPort, [](Player& p) {
        // Four doublings are the limit, sixteen times normal speed. On a real-time stream the
        // value is kept but changes nothing, as Pace returns before using it.
        if (p.m_speed >= 4)
            return static_cast<uint32_t>(LUMORA_PARA_OVER);
        ++p.m_speed;
        p.m_paused = false;
        p.m_reanchor = true;
        return static_cast<uint32_t>(LUMORA_NOERROR);
    });
}

LUMORA_BOOL Lumora_Slow(int nPort)
{
    return WhilePlaying(nPort, [](Player& p) {
        // The lower limit is a sixteenth of normal speed.
        if (p.m_speed <= -4)
            return static_cast<uint32_t>(LUMORA_PARA_OVER);
        --p.m_speed;
        p.m_paused = false;
        p.m_reanchor = true;
        return static_cast<uint32_t>(LUMORA_NOERROR);
    });
}

LUMORA_BOOL Lumora_OneByOne(int nPort)
{
    return WhilePlaying(nPort, [](Player& p) {
        p.m_paused = true;
        // Counted, so that calls in quick succession each show a frame.
        ++p.m_steps;
        return static_cast<uint32_t>(LUMORA_NOERROR);
    });
}

LUMORA_BOOL Lumora_ThrowBFrameNum(int nPort, uint32_t nNum)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    if (nNum > 2)
        return Err(nPort, LUMORA_PARA_OVER);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    if (!p->IsOpen())
        return Err(nPort, LUMORA_ORDER_ERROR);
    p->m_throwB = nNum;
    return Ok(nPort);
}

LUMORA_BOOL Lumora_SetPlayPos(int nPort, float fRelativePos)
{
    // Written as a negated range test so that NaN, for which each comparison is false, is refused
    // too.
    if (!(fRelativePos >= 0.0f && fRelativePos <= 1.0f))
        return Err(nPort, LUMORA_PARA_OVER);
    return WhilePlaying(nPort, [fRelativePos](Player& p) {
        if (!p.m_fileOpen || p.m_file.keys.empty())
            return static_cast<uint32_t>(LUMORA_ORDER_ERROR);
        const FileInfo& f = p.m_file;
        // With timestamps from 1000 to 61000, position 0.5 gives 31000. If key frames lie at 29000
        // and 33000, decoding starts at 29000 and the frames before 31000 are not shown.
        const uint32_t target =
            f.firstTs + static_cast<uint32_t>(static_cast<double>(f.lastTs - f.firstTs) * fRelativePos);
        // Decoding starts at the last key frame at or before the target.
        KeyEntry key = f.keys.front();
        for (const KeyEntry& k : f.keys)
            if (static_cast<int32_t>(k.ts - target) <= 0)
                key = k;
        p.m_seekPending = true;
        p.m_seekOffset = key.offset;
        p.m_seekTs = target;
        // Lets Lumora_GetPlayPos report the new position before its first frame is decoded.
        p.m_curTs = target;
        p.m_reanchor = true;
        return static_cast<uint32_t>(LUMORA_NOERROR);
    });
}

float Lumora_GetPlayPos(int nPort)
{
    auto p = Get(nPort);
    if (!p)
        return 0.0f;
    std::lock_guard<std::mutex> lock(p->m_mutex);
    if (!p->m_fileOpen || !p->m_playing)
        return 0.0f;
    const uint32_t span = p->m_file.lastTs - p->m_file.firstTs;
    // A file whose video has a single timestamp has no length to divide by: it is at its start
    // until a picture was shown, then at its end.
    if (span == 0)
        return p->m_haveFrame ? 1.0f : 0.0f;
    const double pos = static_cast<double>(p->m_curTs - p->m_file.firstTs) / span;
    return static_cast<float>(std::clamp(pos, 0.0, 1.0));
}

uint32_t Lumora_GetPlayedTime(int nPort)
{
    auto p = Get(nPort);
    if (!p)
        return 0;
    std::lock_guard<std::mutex> lock(p->m_mutex);
    if (!p->m_haveStart)
        return 0;
    // A file counts from its own beginning, so the time is right after a seek; a stream counts
    // from the first frame shown.
    const uint32_t from = p->m_fileOpen ? p->m_file.firstTs : p->m_startTs;
    return (p->m_curTs - from) / 1000u;
}

uint32_t Lumora_GetSpecialData(int nPort)
{
    auto p = Get(nPort);
    if (!p)
        return 0xFFFFFFFFu;
    std::lock_guard<std::mutex> lock(p->m_mutex);
    return p->m_haveFrame ? p->m_special : 0xFFFFFFFFu;
}

LUMORA_BOOL Lumora_GetPictureSize(int nPort, int32_t* pWidth, int32_t* pHeight)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    if (!pWidth || !pHeight)
        return Err(nPort, LUMORA_PARA_OVER);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    if (!p->IsOpen())
        return Err(nPort, LUMORA_ORDER_ERROR);
    if (p->m_haveFrame) {
        *pWidth = p->m_width;
        *pHeight = p->m_height;
    } else {
        // Before the first picture: the size the stream header announces.
        *pWidth = p->m_header.width;
        *pHeight = p->m_header.height;
    }
    return Ok(nPort);
}

LUMORA_BOOL Lumora_SetDisplayRegion(int nPort, uint32_t nRegionNum, const LUMORA_RECT* pSrcRect, void* /*hDestWnd*/,
                                    LUMORA_BOOL bEnable)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    if (nRegionNum != 0)
        return Err(nPort, LUMORA_PARA_OVER);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    if (!p->IsOpen())
        return Err(nPort, LUMORA_ORDER_ERROR);
    // Either way of saying no rectangle turns the zoom off; the rectangle itself is not looked at.
    if (!pSrcRect || !bEnable) {
        p->m_zoom = false;
        return Ok(nPort);
    }
    const int w = p->m_haveFrame ? p->m_width : p->m_header.width;
    const int h = p->m_haveFrame ? p->m_height : p->m_header.height;
    const LUMORA_RECT& r = *pSrcRect;
    // Right and bottom are exclusive and may equal the picture size. Two pixels each way are the
    // least that hold a chroma sample.
    if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h || r.right - r.left < 2 || r.bottom - r.top < 2)
        return Err(nPort, LUMORA_PARA_OVER);
    p->m_zoom = true;
    // Read by Present for each frame, so the change shows with the next one.
    p->m_zoomRect = r;
    return Ok(nPort);
}

LUMORA_BOOL Lumora_SetDisplayCallBack(int nPort, LUMORA_DISPLAY_CB pCallBack)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    // Waits for a call in progress, so that after clearing it no call runs.
    std::lock_guard<std::recursive_mutex> lock(p->m_cbMutex);
    p->m_displayCb = pCallBack;
    return Ok(nPort);
}

LUMORA_BOOL Lumora_RegisterDrawFun(int nPort, LUMORA_DRAW_CB pCallBack, void* pUser)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    // Callback and user pointer change together, so a paint never combines the new one with the
    // old. The same lock waits for a call in progress, so the caller must hold nothing that the
    // callback needs.
    std::lock_guard<std::recursive_mutex> lock(p->m_draw->mutex);
    p->m_draw->cb = pCallBack;
    p->m_draw->user = pUser;
    return Ok(nPort);
}

LUMORA_BOOL Lumora_RenderPrivateData(int nPort, int nIntelType, LUMORA_BOOL bTrue)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    // The two accepted values are separate bits of m_private, so each is switched without touching
    // the other; 3 is refused instead of meaning both.
    if (nIntelType != 1 && nIntelType != 2)
        return Err(nPort, LUMORA_PARA_OVER);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    if (bTrue)
        p->m_private |= nIntelType;
    else
        p->m_private &= ~nIntelType;
    return Ok(nPort);
}

// Takes the packed YV12 layout that the display callback receives, so that its buffer can be
// passed straight on. The call belongs to no port and records its errors under -1.
LUMORA_BOOL Lumora_ConvertToJpegFile(char* pBuf, int nSize, int nWidth, int nHeight, int nType, const char* sFileName)
{
    if (!pBuf || !sFileName || !*sFileName || nType != LUMORA_T_YV12 || nWidth < 2 || nHeight < 2 ||
        nWidth > 8192 || nHeight > 8192)
        return Err(-1, LUMORA_PARA_OVER);
    const int cw = (nWidth + 1) / 2, ch = (nHeight + 1) / 2;
    // For 1920 x 1080 this is 2073600 + 2 * 518400 = 3110400 bytes; a larger buffer is accepted
    // and its rest ignored.
    const int64_t need = static_cast<int64_t>(nWidth) * nHeight + 2 * static_cast<int64_t>(cw) * ch;
    if (nSize < need)
        return Err(-1, LUMORA_PARA_OVER);
    SwsContext* sws = sws_getContext(nWidth, nHeight, AV_PIX_FMT_YUV420P, nWidth, nHeight, AV_PIX_FMT_BGRA,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws)
        return Err(-1, LUMORA_PARA_OVER);
    const uint8_t* y = reinterpret_cast<const uint8_t*>(pBuf);
    const uint8_t* v = y + static_cast<size_t>(nWidth) * nHeight;
    const uint8_t* u = v + static_cast<size_t>(cw) * ch;
    // The buffer holds V before U, while the scaler's YUV420P wants U first; exchanging the
    // pointers is enough, no data is moved.
    const uint8_t* src[3] = {y, u, v};
    const int srcStride[3] = {nWidth, cw, cw};
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    uint8_t* dst[1] = {image.bits()};
    const int dstStride[1] = {static_cast<int>(image.bytesPerLine())};
    sws_scale(sws, src, srcStride, 0, nHeight, dst, dstStride);
    sws_freeContext(sws);
    if (!image.save(QString::fromLocal8Bit(sFileName), "JPG", 90))
        return Err(-1, LUMORA_WRITE_ERROR);
    return LUMORA_TRUE;
}

LUMORA_BOOL Lumora_GetFrameCounts(int nPort, uint32_t* pDecoded, uint32_t* pShown, uint32_t* pLost)
{
    auto p = Get(nPort);
    if (!p)
        return LUMORA_FALSE;
    std::lock_guard<std::mutex> lock(p->m_mutex);
    // Null pointers are allowed for counts the caller does not want. Shown may stay below decoded,
    // because frames skipped after a seek or turned away by Pace are decoded only.
    if (pDecoded)
        *pDecoded = p->m_decoded;
    if (pShown)
        *pShown = p->m_shown;
    if (pLost)
        *pLost = p->m_lost;
    return Ok(nPort);
}
