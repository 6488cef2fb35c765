/*
 * Answers screen questions from the list that the adapter in use returns. Each query fetches that
 * list anew, so an index holds only while the screen layout stays the same.
 */
#include "ui/Public/Common/ScreenAdapter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qCorvane {

namespace {

class CRealScreens : public CScreenAdapter
{
public:
    QList<CScreenInfo> Screens() const override
    {
        QList<CScreenInfo> list;
        for (const QScreen* pScreen : QGuiApplication::screens())
            list << CScreenInfo{pScreen->geometry(), pScreen->availableGeometry()};
        return list;
    }
};

CRealScreens g_realScreens;
// Not owned; null selects g_realScreens.
CScreenAdapter* g_pAdapter = nullptr;

} // namespace

int CScreenAdapter::ScreenAt(const QPoint& point) const
{
    const QList<CScreenInfo> list = Screens();
    // Where screens overlap, as when mirrored, the lowest index wins.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].rcGeometry.contains(point))
            return i;
    return -1;
}

int CScreenAdapter::ScreenOf(const QWidget* pWidget) const
{
    if (Screens().isEmpty())
        return -1;
    if (!pWidget)
        return 0;
    const QWidget* pWindow = pWidget->window();
    const QPoint centre = pWidget->mapToGlobal(pWidget->rect().center());
    int n = ScreenAt(centre);
    // The widget's own centre may lie on no screen, so the window's centre is tried next.
    if (n < 0 && pWindow)
        n = ScreenAt(pWindow->geometry().center());
    // With at least one screen present, the caller gets a valid index even for a widget outside
    // them all.
    return n < 0 ? 0 : n;
}

QRect CScreenAdapter::AvailableGeometry(int nScreen) const
{
    const QList<CScreenInfo> list = Screens();
    return nScreen >= 0 && nScreen < list.size() ? list[nScreen].rcAvailable : QRect();
}

QRect CScreenAdapter::Geometry(int nScreen) const
{
    const QList<CScreenInfo> list = Screens();
    return nScreen >= 0 && nScreen < list.size() ? list[nScreen].rcGeometry : QRect();
}

QList<QRect> CScreenAdapter::AvailableAreas() const
{
    QList<QRect> areas;
    for (const CScreenInfo& info : Screens())
        areas << info.rcAvailable;
    return areas;
}

CScreenAdapter& Screens()
{
    return g_pAdapter ? *g_pAdapter : g_realScreens;
}

void SetScreenAdapter(CScreenAdapter* pAdapter)
{
    g_pAdapter = pAdapter;
}

} // namespace qCorvane
