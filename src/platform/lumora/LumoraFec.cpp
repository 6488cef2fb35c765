// Fisheye correction: each decoded frame of a port with correction on is
// kept as an RGB picture and re-projected into the views of its sub ports.
// A view is a widget laid over the window given to Lumora_FEC_SetWnd (a
// sibling when the window has a parent, so that the window may switch its
// own painting off while the view still paints).
#include "platform/lumora/LumoraFec.h"
#include "platform/lumora/LumoraInternal.h"

// The FFmpeg headers declare C functions without linkage guards of their own, so without this
// block the linker would look for C++ mangled names.
extern "C"
{
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

// Angles are kept in radians throughout; degrees appear in the comments and in the step given to
// Lumora_FEC_Scan.
const double kPi = 3.14159265358979323846;
// Size a view is drawn at while its sub port has no window, or a window whose size is still zero;
// see WindowSize.
const int kDefaultWidth = 640;
const int kDefaultHeight = 360;

// Runs fn on the GUI thread and returns once it has finished, so callers may capture locals by
// reference. Returns false without running fn when the process has no QApplication. The caller
// must not hold a lock that the GUI thread may be waiting for, or both threads stop.
bool OnGuiThread(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !qobject_cast<QApplication*>(app))
        return false;
    // A blocking queued call to the thread it is made from would wait for itself, so on the GUI
    // thread fn is called directly.
    if (QThread::currentThread() == app->thread())
        fn();
    else
        QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
    return true;
}

// ---- Geometry ----------------------------------------------------------------

struct Vec
{
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(Vec a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector is returned unchanged instead of being divided by zero.
Vec Unit(Vec a)
{
    const double n = std::sqrt(Dot(a, a));
    return n > 0 ? a * (1.0 / n) : a;
}

// Camera frame: x right, y down (as the picture), z along the lens axis.
struct Frame
{
    int width = 1;
    int height = 1;
    // The image circle is taken to be centred and to touch the shorter sides: a 1920x1080 frame
    // gives a radius of 540 pixels.
    double Radius() const { return std::min(width, height) / 2.0; }
};

// Fisheye picture point (0..1) to a viewing direction; points beyond the
// circle are taken on its rim.
Vec FishToRay(const Frame& f, double fx, double fy)
{
    const double R = f.Radius();
    const double u = (fx * f.width - f.width / 2.0) / R;
    // Offsets are measured in pixels before they are divided by the radius, so the circle stays
    // round on a frame that is not square. In a 1920x1080 frame the point (0.5, 0.25) gives u = 0
    // and v = (270 - 540) / 540 = -0.5.
    const double v = (fy * f.height - f.height / 2.0) / R;
    const double r = std::min(1.0, std::hypot(u, v));
    // Equidistant lens model: the angle from the axis grows linearly with the distance from the
    // centre, reaching 90 degrees on the rim. A distance of 0.5 is therefore 45 degrees.
    const double theta = r * kPi / 2;
    const double phi = std::atan2(v, u);
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

// Direction to fisheye picture point; false behind the lens.
bool RayToFish(const Frame& f, Vec ray, double* fx, double* fy)
{
    ray = Unit(ray);
    // Rounding can leave a unit vector's z slightly beyond 1, for which acos would return NaN.
    const double theta = std::acos(std::clamp(ray.z, -1.0, 1.0));
    // The small slack keeps rim points, which lie at exactly 90 degrees, from being lost to
    // rounding.
    if (theta > kPi / 2 + 1e-9)
        return false;
    const double r = theta / (kPi / 2) * f.Radius();
    const double phi = std::atan2(ray.y, ray.x);
    *fx = (f.width / 2.0 + r * std::cos(phi)) / f.width;
    *fy = (f.height / 2.0 + r * std::sin(phi)) / f.height;
    return true;
}

// Direction of "up" in the scene, in camera coordinates. A ceiling camera looks down, so up is
// against its axis; a floor camera looks up along it; a wall camera has up at the top of its
// picture, which is negative y.
Vec WorldUp(int place)
{
    switch (place)
    {
    case FEC_PLACE_CEILING:
        return {0, 0, -1};
    case FEC_PLACE_FLOOR:
        return {0, 0, 1};
    default:
        return {0, -1, 0};
    }
}

struct SubPort;

// Meeting point of the drawing side and one FecView. The sub port and the view each hold it by
// shared pointer, so either may go first without leaving the other with a dangling pointer.
struct Surface
{
    // Guards the other members. WindowSize takes it while g_mutex is held, so code holding this
    // mutex must not go on to take g_mutex.
    std::mutex mutex;
    QWidget* view = nullptr; // cleared by the view's destructor
    // Size of the view in device pixels, written by the view when it follows its window and read
    // by WindowSize.
    int width = 0;
    int height = 0;
    QImage image;
    bool fresh = false; // a picture the view has not drawn yet
};

// Settings of one view plus its cached pixel map. Guarded by g_mutex, except for what the surface
// protects with its own mutex.
struct SubPort
{
    int place = FEC_PLACE_WALL;
    int correct = FEC_CORRECT_PTZ;
    // Centre of a PTZ view as a point of the fisheye picture, 0..1 on both axes.
    float x = 0.5f;
    float y = 0.5f;
    // 0 is the widest PTZ view and 1 the narrowest; PTZBasis turns it into an opening angle.
    float zoom = 0.3f;
    // Start of a widescan view as a fraction of a full turn: 0.25 begins it 90 degrees further
    // round.
    float offset = 0.0f;
    // Handle of the window last attached, kept so that Lumora_FEC_SetWnd can recognise a repeated
    // call. It is compared but not used to reach the widget.
    void* window = nullptr;
    std::shared_ptr<Surface> surface;
    // Source pixel of every view pixel (-1 none), for the key below.
    std::vector<int32_t> map;
    // Inputs the map was built from. Any new setting that affects the projection must be added to
    // the key in Render, or views will keep showing the old geometry.
    std::vector<double> mapKey;
};

// A PTZ view's basis: forward, right and down.
struct Basis
{
    Vec f, r, d;
    double tanHalf = 1;
};

// Builds the viewing axes from the view's centre and the mounting place, so that the horizon stays
// level however the view is turned.
Basis PTZBasis(const Frame& fr, const SubPort& s)
{
    Basis b;
    b.f = Unit(FishToRay(fr, s.x, s.y));
    const Vec up = WorldUp(s.place);
    // Removes from "up" its part along the forward axis; what is left is perpendicular to the view
    // and points to its top edge.
    Vec u = up + b.f * -Dot(up, b.f);
    // Looking straight along the vertical leaves nothing to point upwards, as for a ceiling view
    // centred at (0.5, 0.5). The top of the fisheye picture is used as up instead.
    if (Dot(u, u) < 1e-10)
    {
        const Vec alt{0, -1, 0};
        u = alt + b.f * -Dot(alt, b.f);
    }
    b.d = Unit(u) * -1.0;
    b.r = Cross(b.d, b.f);
    // The horizontal opening angle runs from 100 degrees at zoom 0 to 10 degrees at zoom 1; the
    // default zoom of 0.3 gives 100 - 27 = 73 degrees.
    const double fov = (100.0 - 90.0 * std::clamp(static_cast<double>(s.zoom), 0.0, 1.0)) * kPi / 180.0;
    b.tanHalf = std::tan(fov / 2);
    return b;
}

// Panorama rows: the angle from the lens axis of row t (0..1).
double PanoTheta(int place, double t)
{
    return place == FEC_PLACE_FLOOR ? kPi / 2 * (0.2 + 0.8 * t) : kPi / 2 * (1.0 - 0.8 * t);
}

// Inverse of PanoTheta, false for angles outside the rows. On the ceiling 54 degrees gives (1 -
// 0.6) / 0.8 = 0.5, the middle row. The two formulas must be changed together.
bool PanoRowOf(int place, double theta, double* t)
{
    *t = place == FEC_PLACE_FLOOR ? (theta / (kPi / 2) - 0.2) / 0.8 : (1.0 - theta / (kPi / 2)) / 0.8;
    return *t >= 0 && *t <= 1;
}

// View point (0..1 of a w x h window) to a direction; false when the view
// shows nothing there.
bool WindowToRay(const Frame& fr, const SubPort& s, int w, int h, double px, double py, Vec* ray)
{
    switch (s.correct)
    {
    case FEC_CORRECT_FISHEYE:
    {
        const double R = fr.Radius();
        // FishToRay pulls outside points to the rim, so without this test the corners around the
        // circle would be filled with smeared rim pixels instead of staying black.
        if (std::hypot(px * fr.width - fr.width / 2.0, py * fr.height - fr.height / 2.0) > R)
            return false;
        *ray = FishToRay(fr, px, py);
        return true;
    }
    case FEC_CORRECT_PTZ:
    {
        const Basis b = PTZBasis(fr, s);
        // Maps 0..1 to -1..1 and scales it to the image plane at distance 1 in front of the
        // viewer.
        const double a = (2 * px - 1) * b.tanHalf;
        // The vertical extent follows from the window's shape, so pixels stay square: at 640x360
        // with 73 degrees, the half width is 0.74 and the half height 0.74 * 360 / 640 = 0.42.
        const double c = (2 * py - 1) * b.tanHalf * h / std::max(1, w);
        *ray = b.f + b.r * a + b.d * c;
        return true;
    }
    default:
    {
        const bool half = s.correct == FEC_CORRECT_WIDESCAN;
        if (s.place == FEC_PLACE_WALL)
        {
            // Equirectangular half sphere in front of the wall.
            const double lambda = (px - 0.5) * kPi;
            // Rows span 120 degrees of latitude, from 60 above the horizon at the top to 60 below
            // it at the bottom, while the columns span 180 degrees.
            const double lat = (0.5 - py) * kPi * 2 / 3;
            *ray = {std::cos(lat) * std::sin(lambda), -std::sin(lat), std::cos(lat) * std::cos(lambda)};
            return true;
        }
        // A widescan view covers half a turn starting at the offset; the full panorama covers a
        // whole turn starting at the picture's right-hand side, where phi is 0.
        const double phi = (half ? kPi * px + 2 * kPi * s.offset : 2 * kPi * px);
        const double theta = PanoTheta(s.place, py);
        *ray = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        return true;
    }
    }
}

// Finds where a direction appears in a view. Outside the fisheye case, px and py may already be
// written when the result is false, so callers must look at the result first.
bool RayToWindow(const Frame& fr, const SubPort& s, int w, int h, Vec ray, double* px, double* py)
{
    ray = Unit(ray);
    switch (s.correct)
    {
    case FEC_CORRECT_FISHEYE:
        return RayToFish(fr, ray, px, py);
    case FEC_CORRECT_PTZ:
    {
        const Basis b = PTZBasis(fr, s);
        const double depth = Dot(ray, b.f);
        // Points at or behind the viewer's plane would be divided by zero or come out mirrored
        // into the view.
        if (depth <= 1e-9)
            return false;
        *px = (Dot(ray, b.r) / depth / b.tanHalf + 1) / 2;
        *py = (Dot(ray, b.d) / depth / (b.tanHalf * h / std::max(1, w)) + 1) / 2;
        break;
    }
    default:
    {
        const bool half = s.correct == FEC_CORRECT_WIDESCAN;
        if (s.place == FEC_PLACE_WALL)
        {
            // The wall panorama shows the half sphere in front of the camera and nothing behind
            // it.
            if (ray.z < 0)
                return false;
            const double lat = std::asin(std::clamp(-ray.y, -1.0, 1.0));
            const double lambda = std::atan2(ray.x, ray.z);
            *px = lambda / kPi + 0.5;
            *py = 0.5 - lat / (kPi * 2 / 3);
            break;
        }
        const double theta = std::acos(std::clamp(ray.z, -1.0, 1.0));
        if (!PanoRowOf(s.place, theta, py))
            return false;
        double phi = std::atan2(ray.y, ray.x);
        if (half)
            phi -= 2 * kPi * s.offset;
        // fmod keeps the sign of its input, so negative angles get a full turn added: -90 degrees
        // becomes 270.
        phi = std::fmod(phi, 2 * kPi);
        if (phi < 0)
            phi += 2 * kPi;
        *px = phi / (half ? kPi : 2 * kPi);
        break;
    }
    }
    // This also rejects the half turn a widescan view does not show: phi of 270 degrees gives px =
    // 1.5.
    return *px >= 0 && *px <= 1 && *py >= 0 && *py <= 1;
}

// The border of a PTZ view of a w x h window on the fisheye picture (0..1
// coordinates).
QPolygonF Outline(const Frame& fr, const SubPort& s, const QSize& size)
{
    QPolygonF poly;
    const int n = 12;
    auto add = [&](double px, double py)
    {
        Vec ray;
        double fx = 0, fy = 0;
        if (WindowToRay(fr, s, size.width(), size.height(), px, py, &ray) && RayToFish(fr, ray, &fx, &fy))
            poly << QPointF(fx, fy);
    };
    // Each edge leaves out its last corner, since the next edge begins with it.
    for (int i = 0; i < n; ++i)
        add(double(i) / n, 0);
    for (int i = 0; i < n; ++i)
        add(1, double(i) / n);
    for (int i = n; i > 0; --i)
        add(double(i) / n, 1);
    for (int i = n; i > 0; --i)
        add(0, double(i) / n);
    return poly;
}

// ---- Ports -------------------------------------------------------------------

struct FecPort
{
    int mode = FEC_OUTLINE_ALL;
    // Sub port of the selected PTZ view; 0 means none, as sub port numbers start at 1.
    int current = 0;
    std::map<int, SubPort> subs;
    QImage picture; // last frame, RGB32
    Frame frame;
    // Scaler kept from frame to frame; owned here and freed by LumoraInternal::FecRelease.
    SwsContext* sws = nullptr;
};

std::mutex g_mutex; // every FecPort; never held across a blocking GUI call
std::map<int, FecPort> g_ports;

LUMORA_BOOL Err(int port, uint32_t error)
{
    return LumoraInternal::SetError(port, error);
}

// The port with correction on, or null with the error recorded. g_mutex held.
FecPort* Find(int port)
{
    if (!LumoraInternal::PortOpen(port))
    {
        Err(port, LUMORA_PORT_ERROR);
        return nullptr;
    }
    auto it = g_ports.find(port);
    // An open port without an entry has not had correction enabled, which is reported as a wrong
    // order of calls and not as a bad port.
    if (it == g_ports.end())
    {
        Err(port, LUMORA_ORDER_ERROR);
        return nullptr;
    }
    return &it->second;
}

// Returns a pointer into the port's map, valid while g_mutex is held and the sub port is not
// erased. On failure the error is already recorded, so callers just return.
SubPort* FindSub(int port, int sub, FecPort** out = nullptr)
{
    FecPort* p = Find(port);
    if (!p)
        return nullptr;
    auto it = p->subs.find(sub);
    if (it == p->subs.end())
    {
        Err(port, LUMORA_PARA_OVER);
        return nullptr;
    }
    if (out)
        *out = p;
    return &it->second;
}

// NaN fails both comparisons and is refused too. This matters for Render's key, as a NaN in it
// would never compare equal and the map would be rebuilt for every picture.
bool Unit01(float v)
{
    return v >= 0.0f && v <= 1.0f;
}

// Takes the surface's mutex, so it must not be called with that mutex held.
QSize WindowSize(const SubPort& s)
{
    if (s.surface)
    {
        std::lock_guard<std::mutex> lock(s.surface->mutex);
        if (s.surface->width > 0 && s.surface->height > 0)
            return QSize(s.surface->width, s.surface->height);
    }
    return QSize(kDefaultWidth, kDefaultHeight);
}

// Outlines are computed in 0..1 picture coordinates and scaled to w x h here. The caller holds
// g_mutex, because the sub ports are read.
void DrawOutlines(const FecPort& p, QPainter& painter, double w, double h)
{
    if (p.mode == FEC_OUTLINE_NONE)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& e : p.subs)
    {
        if (e.second.correct != FEC_CORRECT_PTZ)
            continue;
        const bool current = e.first == p.current;
        if (p.mode == FEC_OUTLINE_CURRENT && !current)
            continue;
        // The outlined view's own window size is used, since its shape decides how tall the
        // outline is.
        QPolygonF poly = Outline(p.frame, e.second, WindowSize(e.second));
        for (QPointF& pt : poly)
            pt = QPointF(pt.x() * w, pt.y() * h);
        painter.setPen(QPen(current ? QColor(255, 64, 64) : QColor(64, 255, 64), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(poly);
    }
}

// Draws a sub port's view of the last picture at w x h. g_mutex held.
QImage Render(FecPort& p, SubPort& s, int w, int h)
{
    QImage out(w, h, QImage::Format_RGB32);
    // Pixels that have no source keep this black.
    out.fill(Qt::black);
    if (p.picture.isNull())
        return out;
    const std::vector<double> key{double(w),
                                  double(h),
                                  double(p.frame.width),
                                  double(p.frame.height),
                                  double(s.place),
                                  double(s.correct),
                                  s.x,
                                  s.y,
                                  s.zoom,
                                  s.offset};
    // The projection needs trigonometry for each pixel, so it is worked out once per change of
    // settings or size. With an unchanged key, a frame costs one table lookup per pixel.
    if (key != s.mapKey)
    {
        s.map.assign(static_cast<size_t>(w) * h, -1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                Vec ray;
                double fx = 0, fy = 0;
                // The half pixel samples at pixel centres, which keeps the picture from shifting
                // towards the top left.
                if (!WindowToRay(p.frame, s, w, h, (x + 0.5) / w, (y + 0.5) / h, &ray) ||
                    !RayToFish(p.frame, ray, &fx, &fy))
                    continue;
                const int sx = static_cast<int>(fx * p.frame.width);
                const int sy = static_cast<int>(fy * p.frame.height);
                // A coordinate of exactly 1.0 would land one past the last column or row; such a
                // pixel stays black.
                if (sx >= 0 && sy >= 0 && sx < p.frame.width && sy < p.frame.height)
                    s.map[static_cast<size_t>(y) * w + x] = sy * p.frame.width + sx;
            }
        s.mapKey = key;
    }
    const QRgb* src = reinterpret_cast<const QRgb*>(p.picture.constBits());
    // Map entries count pixels by frame width, while rows in memory are a stride apart, so the
    // entry is split again below. With a width of 640, entry 1285 is row 2, column 5.
    const int stride = p.picture.bytesPerLine() / 4;
    for (int y = 0; y < h; ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int32_t* m = &s.map[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x)
            if (m[x] >= 0)
                line[x] = src[(m[x] / p.frame.width) * stride + m[x] % p.frame.width];
    }
    // Outlines go onto the output and not onto the kept picture, so they do not show up in the PTZ
    // views or remain after a change.
    if (s.correct == FEC_CORRECT_FISHEYE)
    {
        QPainter painter(&out);
        DrawOutlines(p, painter, w, h);
    }
    return out;
}

// The widget that shows a Surface. It is made, moved, painted and deleted on the GUI thread and
// meets other threads just through the surface's mutex. Its Qt parent owns it, though DropViews
// may delete it earlier.
class FecView : public QWidget
{
public:
    static constexpr int kPollMs = 40;

    FecView(QWidget* target, std::shared_ptr<Surface> surface)
        : QWidget(target->parentWidget() ? target->parentWidget() : target), m_target(target),
          m_surface(std::move(surface))
    {
        // Mouse events pass through to the window beneath, so the application still gets its
        // clicks and drags.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // paintEvent covers the whole rectangle, so Qt need not erase the background first, which
        // would flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        target->installEventFilter(this);
        if (parentWidget() != target)
        {
            // A view laid beside its window does not outlive it.
            QObject::connect(target, &QObject::destroyed, this,
                             [this]
                             {
                                 m_target = nullptr;
                                 hide();
                                 deleteLater();
                             });
        }
        {
            std::lock_guard<std::mutex> lock(m_surface->mutex);
            m_surface->view = this;
        }
        // The view looks for a new picture on its own thread instead of
        // being sent an event from the decoding thread: one frame time.
        auto* pPoll = new QTimer(this);
        QObject::connect(pPoll, &QTimer::timeout, this,
                         [this]
                         {
                             bool bFresh = false;
                             {
                                 std::lock_guard<std::mutex> lock(m_surface->mutex);
                                 // Takes the flag and clears it in one step under the lock, so a
                                 // picture presented just afterwards sets it again and is not
                                 // missed.
                                 std::swap(bFresh, m_surface->fresh);
                             }
                             if (bFresh)
                                 update();
                         });
        pPoll->start(kPollMs);
        Follow();
    }
    ~FecView() override
    {
        // Once this has run, DropViews finds a null view, even when Qt deleted the widget together
        // with its parent.
        std::lock_guard<std::mutex> lock(m_surface->mutex);
        m_surface->view = nullptr;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (m_target && o == m_target)
        {
            switch (e->type())
            {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange:
                Follow();
                break;
            default:
                break;
            }
        }
        // The events are watched and not consumed; the window must still handle them itself.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QImage image;
        {
            // A deep copy: the picture's data stays with the decoding thread,
            // which frees it; a shared copy would hand its lifetime to Qt's
            // reference count across the two threads.
            std::lock_guard<std::mutex> lock(m_surface->mutex);
            image = m_surface->image.copy();
        }
        // The picture is stretched to the widget, so after a resize the old one fills the view
        // until one of the new size is presented.
        QPainter painter(this);
        if (image.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), image);
    }

private:
    void Follow()
    {
        // A child uses its parent's own coordinates, starting at 0,0; a sibling uses the window's
        // place within the shared parent.
        setGeometry(parentWidget() == m_target ? m_target->rect() : m_target->geometry());
        // Sizes are stored in device pixels so that views stay sharp on scaled screens: 640 wide
        // at a ratio of 1.5 is drawn 960 wide.
        const qreal ratio = devicePixelRatioF();
        {
            std::lock_guard<std::mutex> lock(m_surface->mutex);
            m_surface->width = std::max(0, static_cast<int>(std::lround(width() * ratio)));
            m_surface->height = std::max(0, static_cast<int>(std::lround(height() * ratio)));
        }
        // A child is hidden and shown by Qt along with its parent, but a sibling has to copy the
        // window's state.
        setVisible(m_target->isVisible() || parentWidget() == m_target);
        raise();
    }
    QWidget* m_target;
    std::shared_ptr<Surface> m_surface;
};

// Deletes the widgets of the given surfaces on the GUI thread and waits for it. Must be called
// without g_mutex.
void DropViews(std::vector<std::shared_ptr<Surface>> surfaces)
{
    if (surfaces.empty())
        return;
    OnGuiThread(
        [&surfaces]
        {
            for (auto& s : surfaces)
            {
                QWidget* view = nullptr;
                {
                    std::lock_guard<std::mutex> lock(s->mutex);
                    view = s->view;
                }
                // Deleted after the lock is released, because the view's destructor takes the same
                // mutex. The pointer cannot go stale in between, as views are destroyed on this
                // same thread.
                delete view;
            }
        });
}

// Replaces the picture and leaves repainting to the view's timer. If two pictures arrive within
// one poll, the later one is shown.
void Present(const std::shared_ptr<Surface>& surface, QImage image)
{
    std::lock_guard<std::mutex> lock(surface->mutex);
    surface->image = std::move(image);
    surface->fresh = true;
}

using Pictures = std::vector<std::pair<std::shared_ptr<Surface>, QImage>>;

// Every view of the port drawn from its last picture, so that a change is
// seen also while no frame comes (a paused stream). g_mutex held.
void RenderAll(FecPort& p, Pictures* out)
{
    if (p.picture.isNull())
        return;
    for (auto& e : p.subs)
    {
        // Sub ports without a surface have nowhere to show a picture, so no time is spent on them.
        if (!e.second.surface)
            continue;
        const QSize size = WindowSize(e.second);
        out->emplace_back(e.second.surface, Render(p, e.second, size.width(), size.height()));
    }
}

// Hands the pictures to their views; no lock held.
void PresentAll(Pictures& pictures)
{
    for (auto& e : pictures)
        Present(e.first, std::move(e.second));
}

} // namespace

namespace LumoraInternal
{

bool FecEnabled(int nPort)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_ports.count(nPort) > 0;
}

void FecFrame(int nPort, const uint8_t* const* planes, const int* strides, int width, int height, int format)
{
    // Collected under g_mutex and handed over after it is released; the shared pointers keep the
    // surfaces alive even if a sub port is deleted in between.
    Pictures shown;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_ports.find(nPort);
        if (it == g_ports.end() || width < 2 || height < 2)
            return;
        FecPort& p = it->second;
        // Reuses the context while size and format stay the same, and replaces it when they
        // change. The output has the input's size, so this is a colour conversion without scaling.
        p.sws = sws_getCachedContext(p.sws, width, height, static_cast<AVPixelFormat>(format), width, height,
                                     AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!p.sws)
            return;
        if (p.picture.width() != width || p.picture.height() != height)
            p.picture = QImage(width, height, QImage::Format_RGB32);
        uint8_t* dst[1] = {p.picture.bits()};
        // The rows are written straight into the QImage, so the scaler must use the image's own
        // row length.
        int dstStride[1] = {static_cast<int>(p.picture.bytesPerLine())};
        sws_scale(p.sws, planes, strides, 0, height, dst, dstStride);
        p.frame.width = width;
        p.frame.height = height;
        RenderAll(p, &shown);
    }
    PresentAll(shown);
}

// Draws the outlines with a painter of the caller's, for a fisheye picture shown at width x
// height. Does nothing for a port without correction. It waits for g_mutex, which is one reason
// that lock must not be held during a blocking GUI call.
void FecPaintOutlines(int nPort, QPainter* painter, int width, int height)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_ports.find(nPort);
    if (it != g_ports.end() && painter)
        DrawOutlines(it->second, *painter, width, height);
}

void FecRelease(int nPort)
{
    std::vector<std::shared_ptr<Surface>> surfaces;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_ports.find(nPort);
        if (it == g_ports.end())
            return;
        // The surfaces are gathered before the entry is erased, so that their views can still be
        // found and deleted once the lock is gone.
        for (auto& e : it->second.subs)
            if (e.second.surface)
                surfaces.push_back(e.second.surface);
        sws_freeContext(it->second.sws);
        g_ports.erase(it);
    }
    DropViews(std::move(surfaces));
}

} // namespace LumoraInternal

LUMORA_BOOL Lumora_FEC_Enable(int nPort)
{
    if (!LumoraInternal::PortOpen(nPort))
        return Err(nPort, LUMORA_PORT_ERROR);
    std::lock_guard<std::mutex> lock(g_mutex);
    // Creates the entry with its defaults, or leaves an existing one as it is, so enabling twice
    // keeps the sub ports.
    g_ports[nPort];
    return LUMORA_TRUE;
}

LUMORA_BOOL Lumora_FEC_Disable(int nPort)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!Find(nPort))
            return LUMORA_FALSE;
    }
    // Called after the block above has ended because FecRelease locks g_mutex itself, and
    // std::mutex cannot be locked twice by one thread.
    LumoraInternal::FecRelease(nPort);
    return LUMORA_TRUE;
}

LUMORA_BOOL Lumora_FEC_GetPort(int nPort, int* pSubPort, tagFECPlaceType emPlaceType, tagFECCorrectType emCorrectType)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FecPort* p = Find(nPort);
    if (!p)
        return LUMORA_FALSE;
    const int place = static_cast<int>(emPlaceType);
    const int correct = static_cast<int>(emCorrectType);
    if (!pSubPort || place < FEC_PLACE_WALL || place > FEC_PLACE_CEILING ||
        (correct != FEC_CORRECT_FISHEYE && correct != FEC_CORRECT_PTZ && correct != FEC_CORRECT_WIDESCAN &&
         correct != FEC_CORRECT_360))
        return Err(nPort, LUMORA_PARA_OVER);
    // Takes the lowest free number from 1 up, so the number of a deleted sub port is given out
    // again.
    int sub = 1;
    while (sub <= FEC_MAX_SUBPORT && p->subs.count(sub))
        ++sub;
    if (sub > FEC_MAX_SUBPORT)
        return Err(nPort, LUMORA_NO_FREE_PORT);
    SubPort& s = p->subs[sub];
    s.place = place;
    s.correct = correct;
    // A new PTZ view looks half-way out from the axis, at the top of the picture.
    s.x = 0.5f;
    s.y = place == FEC_PLACE_WALL ? 0.5f : 0.25f;
    // The first PTZ view becomes the current one when none is selected.
    if (p->current == 0 && correct == FEC_CORRECT_PTZ)
        p->current = sub;
    *pSubPort = sub;
    return LUMORA_TRUE;
}

LUMORA_BOOL Lumora_FEC_DelPort(int nPort, int nSubPort)
{
    std::shared_ptr<Surface> surface;
    Pictures shown;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        FecPort* p = nullptr;
        SubPort* s = FindSub(nPort, nSubPort, &p);
        if (!s)
            return LUMORA_FALSE;
        // Taken before the erase, which destroys the sub port and leaves s dangling.
        surface = s->surface;
        p->subs.erase(nSubPort);
        if (p->current == nSubPort)
            p->current = 0;
        RenderAll(*p, &shown); // its outline goes
    }
    if (surface)
        DropViews({surface});
    PresentAll(shown);
    return LUMORA_TRUE;
}

namespace
{

// Checks and stores the parameters under the lock and leaves the redrawn pictures in shown, for
// the caller to present once the lock is released.
bool SetParamLocked(int nPort, int nSubPort, const FECParam* pPara, Pictures* shown)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FecPort* port = nullptr;
    SubPort* s = FindSub(nPort, nSubPort, &port);
    if (!s)
        return false;
    if (!pPara)
    {
        Err(nPort, LUMORA_PARA_OVER);
        return false;
    }
    // The flags say which fields are meant; the others are neither checked nor stored.
    const uint32_t flags = pPara->nUpDateType;
    // Everything is checked before anything is stored, so a refused call leaves the view as it
    // was. Unknown flag bits are refused as well.
    if ((flags & ~uint32_t(FEC_UPDATE_ZOOM | FEC_UPDATE_WIDESCAN | FEC_UPDATE_PTZ)) != 0 ||
        ((flags & FEC_UPDATE_ZOOM) && !Unit01(pPara->fZoom)) ||
        ((flags & FEC_UPDATE_WIDESCAN) && !Unit01(pPara->fWideScanOffset)) ||
        ((flags & FEC_UPDATE_PTZ) &&
         (!Unit01(pPara->stPTZParam.fPTZPositionX) || !Unit01(pPara->stPTZParam.fPTZPositionY))))
    {
        Err(nPort, LUMORA_PARA_OVER);
        return false;
    }
    if (flags & FEC_UPDATE_ZOOM)
        s->zoom = pPara->fZoom;
    if (flags & FEC_UPDATE_WIDESCAN)
        s->offset = pPara->fWideScanOffset;
    if (flags & FEC_UPDATE_PTZ)
    {
        s->x = pPara->stPTZParam.fPTZPositionX;
        s->y = pPara->stPTZParam.fPTZPositionY;
    }
    // All views are redrawn and not just this one, since moving a PTZ view also moves its outline
    // on the fisheye views. Zero flags succeed and change nothing.
    if (flags != 0)
        RenderAll(*port, shown);
    return true;
}

} // namespace

LUMORA_BOOL Lumora_FEC_SetParam(int nPort, int nSubPort, const FECParam* pPara)
{
    Pictures shown;
    if (!SetParamLocked(nPort, nSubPort, pPara, &shown))
        return LUMORA_FALSE;
    PresentAll(shown);
    return LUMORA_TRUE;
}

LUMORA_BOOL Lumora_FEC_GetParam(int nPort, int nSubPort, FECParam* pPara)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    SubPort* s = FindSub(nPort, nSubPort);
    if (!s)
        return LUMORA_FALSE;
    if (!pPara)
        return Err(nPort, LUMORA_PARA_OVER);
    *pPara = FECParam{};
    // Place goes in the upper 16 bits and correction type in the lower 16: a place of 2 with a
    // type of 3 would read 0x00020003.
    pPara->nPlaceAndCorrect = static_cast<uint32_t>(s->place) << 16 | static_cast<uint32_t>(s->correct);
    pPara->stPTZParam.fPTZPositionX = s->x;
    pPara->stPTZParam.fPTZPositionY = s->y;
    pPara->fZoom = s->zoom;
    pPara->fWideScanOffset = s->offset;
    return LUMORA_TRUE;
}

// Works in three steps: detach the old view under the lock, make the new widget without it, then
// take the lock again and attach. A null handle stops after the first step.
LUMORA_BOOL Lumora_FEC_SetWnd(int nPort, int nSubPort, void* hWnd)
{
    std::shared_ptr<Surface> old;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        SubPort* s = FindSub(nPort, nSubPort);
        if (!s)
            return LUMORA_FALSE;
        // The same window again keeps its view, and a null handle with nothing attached needs no
        // work.
        if (s->window == hWnd && (s->surface || !hWnd))
            return LUMORA_TRUE;
        old = std::move(s->surface);
        s->surface.reset();
        s->window = nullptr;
    }
    if (old)
        DropViews({old});
    if (!hWnd)
        return LUMORA_TRUE;
    // The view is made without the lock: the GUI thread may be painting.
    auto surface = std::make_shared<Surface>();
    bool found = false;
    const bool gui = OnGuiThread(
        [&]
        {
            QWidget* w = QWidget::find(static_cast<WId>(reinterpret_cast<uintptr_t>(hWnd)));
            if (!w)
                return;
            // Not a leak: the constructor gives the widget a parent, which owns it. The
            // constructor also stores the size in the surface, so WindowSize is right for the
            // first picture below.
            new FecView(w, surface);
            found = true;
        });
    // An unknown handle is an error just when there is a GUI to search. Without a QApplication the
    // surface is attached without a widget and drawn at the default size.
    if (gui && !found)
        return Err(nPort, LUMORA_PARA_OVER);
    bool attached = false;
    Pictures shown;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        FecPort* p = nullptr;
        SubPort* s = FindSub(nPort, nSubPort, &p);
        // The sub port is looked up again because it may have been deleted, or given another
        // window, while the lock was released. In that case the new view is dropped below.
        if (s && !s->surface)
        {
            s->surface = surface;
            s->window = hWnd;
            attached = true;
            // Draws the last picture at once, so that a paused stream does not leave the new view
            // black.
            if (!p->picture.isNull())
            {
                const QSize size = WindowSize(*s);
                shown.emplace_back(surface, Render(*p, *s, size.width(), size.height()));
            }
        }
    }
    if (!attached)
    {
        DropViews({surface});
        return LUMORA_FALSE;
    }
    PresentAll(shown);
    return LUMORA_TRUE;
}

// Computes the next centre of a PTZ view that moves round, and returns it without storing it;
// Lumora_FEC_SetParam applies it. The place given here, not the sub port's own, chooses the path.
LUMORA_BOOL Lumora_FEC_Scan(int nPort, int nSubPort, int nStep, float* pX, float* pY, tagFECPlaceType emPlaceType)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FecPort* p = nullptr;
    SubPort* s = FindSub(nPort, nSubPort, &p);
    if (!s)
        return LUMORA_FALSE;
    const int place = static_cast<int>(emPlaceType);
    if (!pX || !pY || nStep < -360 || nStep > 360 || place < FEC_PLACE_WALL || place > FEC_PLACE_CEILING ||
        s->correct != FEC_CORRECT_PTZ)
        return Err(nPort, LUMORA_PARA_OVER);
    if (place == FEC_PLACE_WALL)
    {
        // Across the picture and round again.
        double x = s->x + nStep / 360.0;
        // Wraps in both directions: 0.9 with a step of 72 gives 1.1 and so 0.1, and -0.1 becomes
        // 0.9.
        x -= std::floor(x);
        *pX = static_cast<float>(x);
        *pY = s->y;
        return LUMORA_TRUE;
    }
    const Frame& f = p->frame;
    double u = s->x * f.width - f.width / 2.0;
    double v = s->y * f.height - f.height / 2.0;
    // A view at the centre would turn on the spot, so it starts from half-way up the circle
    // instead.
    if (std::hypot(u, v) < 1e-3 * f.Radius())
        v = -f.Radius() / 2;
    const double a = nStep * kPi / 180.0;
    // Rotates about the picture's centre in pixels; with y pointing down, positive steps go
    // clockwise. In a 1000x1000 frame, (0.5, 0.25) with a step of 90 goes from (0, -250) to (250,
    // 0), which is (0.75, 0.5).
    const double nu = u * std::cos(a) - v * std::sin(a);
    const double nv = u * std::sin(a) + v * std::cos(a);
    *pX = static_cast<float>(std::clamp((nu + f.width / 2.0) / f.width, 0.0, 1.0));
    *pY = static_cast<float>(std::clamp((nv + f.height / 2.0) / f.height, 0.0, 1.0));
    return LUMORA_TRUE;
}

LUMORA_BOOL Lumora_FEC_Capture(int nPort, int nSubPort, int nPicType, const char* sFileName)
{
    QImage image;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        FecPort* p = nullptr;
        SubPort* s = FindSub(nPort, nSubPort, &p);
        if (!s)
            return LUMORA_FALSE;
        if (nPicType != FEC_CAPTURE_JPEG || !sFileName || !*sFileName)
            return Err(nPort, LUMORA_PARA_OVER);
        if (p->picture.isNull())
            return Err(nPort, LUMORA_NO_PICTURE);
        const QSize size = WindowSize(*s);
        // Drawn at the view's own size, so the file matches the screen and the cached map is
        // reused.
        image = Render(*p, *s, size.width(), size.height());
    }
    // Encoding and writing happen after the lock is released, so a slow disk does not hold up
    // decoding.
    if (!image.save(QString::fromLocal8Bit(sFileName), "JPG", 90))
        return Err(nPort, LUMORA_WRITE_ERROR);
    return LUMORA_TRUE;
}

LUMORA_BOOL Lumora_FEC_SetPTZOutLineShowMode(int nPort, tagFECShowMode emShowMode)
{
    Pictures shown;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        FecPort* p = Find(nPort);
        if (!p)
            return LUMORA_FALSE;
        const int mode = static_cast<int>(emShowMode);
        if (mode < FEC_OUTLINE_NONE || mode > FEC_OUTLINE_ALL)
            return Err(nPort, LUMORA_PARA_OVER);
        // Setting the same mode again skips the redraw.
        if (p->mode != mode)
        {
            p->mode = mode;
            RenderAll(*p, &shown);
        }
    }
    PresentAll(shown);
    return LUMORA_TRUE;
}

// Has two uses. With the same sub port twice, it turns a mouse drag in a PTZ view into that view's
// new centre on the fisheye picture. With two different ones, it finds where the point pOrigin of
// view A appears in view B, and fails if B does not show it. All three points must be in range in
// both cases.
LUMORA_BOOL Lumora_FEC_PTZ2WindowEx(int nPort, int nSubPortA, int nSubPortB, const PTZParam* pOrigin,
                                    const PTZParam* pLast, const PTZParam* pCurrent, float* pX, float* pY)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FecPort* p = nullptr;
    SubPort* a = FindSub(nPort, nSubPortA, &p);
    SubPort* b = a ? FindSub(nPort, nSubPortB) : nullptr;
    if (!a || !b)
        return LUMORA_FALSE;
    if (!pOrigin || !pLast || !pCurrent || !pX || !pY)
        return Err(nPort, LUMORA_PARA_OVER);
    for (const PTZParam* pt : {pOrigin, pLast, pCurrent})
        if (!Unit01(pt->fPTZPositionX) || !Unit01(pt->fPTZPositionY))
            return Err(nPort, LUMORA_PARA_OVER);
    const QSize sa = WindowSize(*a);
    const QSize sb = WindowSize(*b);
    Vec ray;
    double x = 0, y = 0;
    if (nSubPortA == nSubPortB)
    {
        if (a->correct != FEC_CORRECT_PTZ)
            return Err(nPort, LUMORA_PARA_OVER);
        // The picture follows the mouse: the new centre is the point that
        // now lies where the mouse came from.
        const double px = std::clamp(0.5 + pLast->fPTZPositionX - pCurrent->fPTZPositionX, 0.0, 1.0);
        const double py = std::clamp(0.5 + pLast->fPTZPositionY - pCurrent->fPTZPositionY, 0.0, 1.0);
        if (!WindowToRay(p->frame, *a, sa.width(), sa.height(), px, py, &ray) || !RayToFish(p->frame, ray, &x, &y))
            return Err(nPort, LUMORA_PARA_OVER);
        x = std::clamp(x, 0.0, 1.0);
        y = std::clamp(y, 0.0, 1.0);
    }
    else if (!WindowToRay(p->frame, *a, sa.width(), sa.height(), pOrigin->fPTZPositionX, pOrigin->fPTZPositionY,
                          &ray) ||
             !RayToWindow(p->frame, *b, sb.width(), sb.height(), ray, &x, &y))
    {
        return Err(nPort, LUMORA_PARA_OVER);
    }
    *pX = static_cast<float>(x);
    *pY = static_cast<float>(y);
    return LUMORA_TRUE;
}

// Finds the PTZ view whose outline contains a point of the fisheye picture, given as 0..1. If
// several overlap, the current one wins, then the lowest number. No hit is reported as an error.
LUMORA_BOOL Lumora_FEC_GetCurrentPTZPort(int nPort, float fX, float fY, int* pSubPort)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FecPort* p = Find(nPort);
    if (!p)
        return LUMORA_FALSE;
    if (!pSubPort || !Unit01(fX) || !Unit01(fY))
        return Err(nPort, LUMORA_PARA_OVER);
    // The current view first: it is drawn on top.
    std::vector<int> order;
    if (p->subs.count(p->current))
        order.push_back(p->current);
    for (const auto& e : p->subs)
        if (e.first != p->current)
            order.push_back(e.first);
    for (int sub : order)
    {
        const SubPort& s = p->subs[sub];
        if (s.correct == FEC_CORRECT_PTZ &&
            Outline(p->frame, s, WindowSize(s)).containsPoint(QPointF(fX, fY), Qt::OddEvenFill))
        {
            *pSubPort = sub;
            return LUMORA_TRUE;
        }
    }
    return Err(nPort, LUMORA_PARA_OVER);
}

LUMORA_BOOL Lumora_FEC_SetCurrentPTZPort(int nPort, int nSubPort)
{
    Pictures shown;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        FecPort* p = nullptr;
        SubPort* s = FindSub(nPort, nSubPort, &p);
        if (!s)
            return LUMORA_FALSE;
        // Just PTZ views have an outline, so another type cannot be made current.
        if (s->correct != FEC_CORRECT_PTZ)
            return Err(nPort, LUMORA_PARA_OVER);
        if (p->current != nSubPort)
        {
            p->current = nSubPort;
            // The current outline has its own colour, and in one mode is the sole one drawn, so
            // the views are redrawn.
            RenderAll(*p, &shown);
        }
    }
    PresentAll(shown);
    return LUMORA_TRUE;
}
