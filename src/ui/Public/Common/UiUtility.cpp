/*
 * Supplies geometry, icon, file and text helpers for widgets, plus a small role-to-value store.
 * The region builders join bands and circles, and the placement functions first pick the screen
 * area nearest to a point and then fit a point or pop-up to it. Placement comes in pairs: one
 * overload looks up the screens or the widget size, the other computes from its arguments alone.
 * Apart from Qt's pixmap cache, the free functions share no changing state.
 */
#include "ui/Public/Common/UiUtility.h"
#include "ui/Public/Common/ScreenAdapter.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QPixmapCache>
#include <QUrl>
#include <QWidget>

#include <climits>

namespace qCorvane {

namespace {

// nLeft and nTop are the corner of the square around the circle, not its centre.
QRegion Circle(int nLeft, int nTop, int nRadius)
{
    return QRegion(QRect(nLeft, nTop, 2 * nRadius, 2 * nRadius), QRegion::Ellipse);
}

// Both corners belong to the band, as QRect built from two points includes its right and bottom
// pixels.
QRegion Band(int nLeft, int nTop, int nRight, int nBottom)
{
    return QRegion(QRect(QPoint(nLeft, nTop), QPoint(nRight, nBottom)));
}

QList<QRect> AvailableAreas()
{
    return Screens().AvailableAreas();
}

// Squared distance from a point to a rectangle (0 inside).
long long Distance(const QRect& rect, const QPoint& point)
{
    // At most one side can be overstepped per axis, so each axis gives one gap or 0. Squares are
    // enough to compare distances and need no root; long long gives them room.
    const long long dx = point.x() < rect.left() ? rect.left() - point.x()
                         : point.x() > rect.right() ? point.x() - rect.right() : 0;
    const long long dy = point.y() < rect.top() ? rect.top() - point.y()
                         : point.y() > rect.bottom() ? point.y() - rect.bottom() : 0;
    return dx * dx + dy * dy;
}

// Returns a null rectangle for an empty list. On equal distances the earlier area wins, because
// only a strictly smaller distance replaces it.
QRect NearestArea(const QList<QRect>& listAreas, const QPoint& point)
{
    QRect best;
    long long llBest = LLONG_MAX;
    for (const QRect& area : listAreas)
    {
        const long long d = Distance(area, point);
        if (d < llBest)
        {
            llBest = d;
            best = area;
        }
    }
    return best;
}

} // namespace

// Two crossing bands cover all but the four corners, which the circles then fill. QRect::right()
// is left + width - 1, hence the + 1 for the far circles: with left 0, width 100 and radius 10,
// right is 99, the circle starts at 80 and covers 80 to 99.
QRegion RoundedRect(const QRect& rect, int r)
{
    const int l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    QRegion region = Band(l + r, t, rt - r, b) | Band(l, t + r, rt, b - r);
    region |= Circle(l, t, r) | Circle(rt - 2 * r + 1, t, r) | Circle(l, b - 2 * r + 1, r) |
              Circle(rt - 2 * r + 1, b - 2 * r + 1, r);
    return region;
}

// The first band runs to the right edge at full height, which keeps both right corners square;
// circles round only the left ones.
QRegion RoundedLeftRect(const QRect& rect, int r)
{
    const int l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    return Band(l + r, t, rt, b) | Band(l, t + r, rt, b - r) | Circle(l, t, r) | Circle(l, b - 2 * r + 1, r);
}

QRegion RoundedRightRect(const QRect& rect, int r)
{
    const int l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    return Band(l, t, rt - r, b) | Band(l, t + r, rt, b - r) | Circle(rt - 2 * r + 1, t, r) |
           Circle(rt - 2 * r + 1, b - 2 * r + 1, r);
}

// The first band reaches the bottom edge at full width, so the bottom corners stay square.
QRegion RoundedTopRect(const QRect& rect, int r)
{
    const int l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    return Band(l, t + r, rt, b) | Band(l + r, t, rt - r, b) | Circle(l, t, r) | Circle(rt - 2 * r + 1, t, r);
}

QPoint GetAvailablePoint(const QPoint& point)
{
    return GetAvailablePoint(point, AvailableAreas());
}

QPoint GetAvailablePoint(const QPoint& point, const QList<QRect>& listAreas)
{
    if (listAreas.isEmpty())
        return point;
    for (const QRect& area : listAreas)
        if (area.contains(point))
            return point;
    // The point lies outside every area here. With an area of 0 to 1919 by 0 to 1039, the point
    // (2000, 500) becomes (1919, 500).
    const QRect area = NearestArea(listAreas, point);
    QPoint result = point;
    result.setX(qMin(qMax(result.x(), area.left()), area.right()));
    result.setY(qMin(qMax(result.y(), area.top()), area.bottom()));
    return result;
}

QRect GetBorderAvailableGeometry(const QRect& rcAnchor, QWidget* pPopup)
{
    if (!pPopup)
        return QRect();
    // Must come before size() is read below, so that the placement uses the size the pop-up's
    // content asks for.
    pPopup->adjustSize();
    const QList<QRect> areas = AvailableAreas();
    QRect rcArea = NearestArea(areas, rcAnchor.center());
    return GetBorderAvailableGeometry(rcAnchor, pPopup->size(), rcArea);
}

QRect GetBorderAvailableGeometry(const QRect& rcAnchor, const QSize& size, const QRect& rcArea)
{
    const int w = size.width();
    const int h = size.height();
    // Starts below the anchor and moves above only if it overflows below and fits above. With an
    // area from 0 to 1039, an anchor from 1000 to 1019 and height 200, 1219 is past the bottom and
    // 800 is inside, so the top becomes 800. If neither side has room it stays below.
    int nTop = rcAnchor.bottom();
    if (nTop + h > rcArea.bottom() && rcAnchor.top() - h >= rcArea.top())
        nTop = rcAnchor.top() - h;
    int nLeft = qMax(rcAnchor.left(), rcArea.left());
    if (nLeft + w > rcArea.right())
        nLeft = rcArea.right() - w;
    return QRect(nLeft, nTop, w, h);
}

// Finds the largest size with the picture's proportions that fits the area. It tries the full area
// height first and falls back to the full width. A 1920 x 1080 picture in 800 x 600 would need
// width 1066, so it becomes 800 x 450; a 640 x 480 picture in 1000 x 600 becomes 800 x 600.
// Without a usable picture size the whole area is returned.
void GetShowWindowsSize(int nPicWidth, int nPicHeight, int nAreaWidth, int nAreaHeight, int& nWidth, int& nHeight)
{
    if (nPicWidth < 1 || nPicHeight < 1)
    {
        nWidth = nAreaWidth;
        nHeight = nAreaHeight;
        return;
    }
    // The product is formed in long long, as two large int sizes could overflow before the
    // division.
    const int w = static_cast<int>(static_cast<long long>(nAreaHeight) * nPicWidth / nPicHeight);
    if (w < nAreaWidth)
    {
        nWidth = w;
        nHeight = nAreaHeight;
    }
    else
    {
        nWidth = nAreaWidth;
        nHeight = static_cast<int>(static_cast<long long>(nPicHeight) * nAreaWidth / nPicWidth);
    }
}

// Walks up from the widget itself, which is returned if it is a window. Dialogs and pop-ups count
// too, since their Qt flags include the Qt::Window bit. Null when nothing on the way has it.
QWidget* GetIndependentWindow(QWidget* pWidget)
{
    for (QWidget* p = pWidget; p; p = p->parentWidget())
        if (p->windowFlags() & Qt::Window)
            return p;
    return nullptr;
}

QIcon CreateIconSet(const QString& strName)
{
    // Order matters: a name present in several folders is taken from the first one listed.
    static const char* const kFolders[] = {":/images/", ":/images/public/", ":/images/ControlPanel/",
                                           ":/images/MenuBar/", ":/images/AlarmEvent/", ":/images/Tab/"};
    for (const char* pszFolder : kFolders)
    {
        const QString strPath = QLatin1String(pszFolder) + strName;
        if (QFile::exists(strPath))
            return QIcon(strPath);
    }
    return QIcon();
}

// The path is the cache key, so a file changed under the same path keeps showing the old pixmap
// while its entry lives. A failed load is not cached and is tried again on the next call.
QPixmap QStringCovertPixmap(const QString& strPath)
{
    QPixmap pixmap;
    if (QPixmapCache::find(strPath, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(QImage(strPath), Qt::OrderedDither | Qt::OrderedAlphaDither);
    if (!pixmap.isNull())
        QPixmapCache::insert(strPath, pixmap);
    return pixmap;
}

QStringList GetDragFiles(const QMimeData* pData)
{
    QStringList files;
    if (!pData)
        return files;
    for (const QUrl& url : pData->urls())
    {
        // Empty for URLs that are not local files, which drops web links from the result.
        const QString strPath = url.toLocalFile();
        if (!strPath.isEmpty())
            files << strPath;
    }
    return files;
}

bool SortIndexByRow(const QModelIndex& a, const QModelIndex& b)
{
    return a.row() < b.row();
}

// Takes pointers so that lists of rectangles can be sorted without copying them; neither may be
// null. The strict comparison is what std::sort requires.
bool SortRectByX(const QRect* a, const QRect* b)
{
    return a->left() < b->left();
}

bool SortRectByY(const QRect* a, const QRect* b)
{
    return a->top() < b->top();
}

// Tests the largest unit first. Precision falls with the unit, and kilobytes are cut to whole
// numbers: 1572864 gives 1.5 MB, 1536 gives 1 KB and 1023 gives 1023 bytes. The decimal sign of
// the larger units follows Qt's default locale.
QString GetFileSize(uint64_t ullBytes)
{
    const QLocale locale;
    const uint64_t KB = 1024, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024;
    if (ullBytes >= TB)
        return QStringLiteral("%1 TB").arg(locale.toString(double(ullBytes) / double(TB), 'f', 3));
    if (ullBytes >= GB)
        return QStringLiteral("%1 GB").arg(locale.toString(double(ullBytes) / double(GB), 'f', 2));
    if (ullBytes >= MB)
        return QStringLiteral("%1 MB").arg(locale.toString(double(ullBytes) / double(MB), 'f', 1));
    if (ullBytes >= KB)
        return QStringLiteral("%1 KB").arg(static_cast<qulonglong>(ullBytes / KB));
    return QStringLiteral("%1 bytes").arg(static_cast<qulonglong>(ullBytes));
}

QString GetEventName(int nType)
{
    // The numbers are QEvent::Type values. A type without a row is returned as its number, so 100
    // gives the text "100".
    static const struct
    {
        int nType;
        const char* pszName;
    } kNames[] = {{0, "None"},           {1, "Timer"},           {2, "MouseButtonPress"}, {3, "MouseButtonRelease"},
                  {4, "MouseButtonDblClick"}, {5, "MouseMove"},  {6, "KeyPress"},         {7, "KeyRelease"},
                  {8, "FocusIn"},        {9, "FocusOut"},        {10, "Enter"},           {11, "Leave"},
                  {12, "Paint"},         {13, "Move"},           {14, "Resize"},          {17, "Show"},
                  {18, "Hide"},          {19, "Close"},          {24, "WindowActivate"},  {25, "WindowDeactivate"},
                  {27, "HideToParent"},  {31, "Wheel"},          {60, "DragEnter"},       {61, "DragMove"},
                  {62, "DragLeave"},     {63, "Drop"},           {64, "DragResponse"},    {68, "ChildAdded"},
                  {69, "ChildPolished"}, {77, "UpdateRequest"},  {127, "HoverEnter"},     {128, "HoverLeave"},
                  {129, "HoverMove"}};
    for (const auto& row : kNames)
        if (row.nType == nType)
            return QLatin1String(row.pszName);
    return QString::number(nType);
}

// Rejects only days that a month of 1 to 12 lacks. 29 February passes because no year is given,
// and the ranges of month and day are left to the caller.
bool ParseMonthValid(int nMonth, int nDay)
{
    if (nMonth == 2 && (nDay == 30 || nDay == 31))
        return false;
    if (nDay == 31 && (nMonth == 4 || nMonth == 6 || nMonth == 9 || nMonth == 11))
        return false;
    return true;
}

bool IsCustomSplitType(int nType)
{
    return (nType >= 201 && nType <= 205) || (nType >= 300 && nType <= 303) || nType == 400;
}

// These types are a subset of those IsCustomSplitType accepts, so a change to this range belongs
// in both functions.
bool IsConfigurableCustomSplitType(int nType)
{
    return nType >= 201 && nType <= 205;
}

} // namespace qCorvane

void CUserDataInterface::SetData(const QVariant& value, int nRole)
{
    for (auto it = m_vData.begin(); it != m_vData.end(); ++it)
    {
        if (it->nRole != nRole)
            continue;
        // Erasing invalidates the iterator, which is harmless only because the function returns
        // right after. The types are compared as well because QVariant may convert before
        // comparing, so the number 1 and the text "1" could count as equal.
        if (!value.isValid())
            m_vData.erase(it);
        else if (!(it->value.userType() == value.userType() && it->value == value))
            it->value = value;
        return;
    }
    m_vData.push_back({nRole, value});
}

// An unknown role gives an invalid QVariant.
QVariant CUserDataInterface::GetData(int nRole) const
{
    for (const CUserData& data : m_vData)
        if (data.nRole == nRole)
            return data.value;
    return QVariant();
}

// The mutex lives exactly as long as the object: created here, destroyed in the destructor.
// Copying is deleted, so no second object can destroy the same one.
CMultiThreadControl::CMultiThreadControl()
{
    Kivo_MutexCreate(&m_mutex, 0);
    (void)m_nCount1;
    (void)m_nCount2;
    (void)m_nFlag;
}

CMultiThreadControl::~CMultiThreadControl()
{
    Kivo_MutexDestroy(&m_mutex);
}
