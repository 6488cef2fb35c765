// Every question about screens (how many, their areas, which one holds a
// point or a widget) goes through this adapter, so that tests can give the
// client screens the offscreen platform does not have. GUI thread only.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

namespace qCorvane {

struct CScreenInfo
{
    QRect rcGeometry;
    QRect rcAvailable;
};

class CScreenAdapter
{
public:
    virtual ~CScreenAdapter() = default;
    virtual QList<CScreenInfo> Screens() const = 0;

    // Index of the screen that holds the point, else -1.
    int ScreenAt(const QPoint& point) const;
    // The screen of the widget's centre (the top-level window's when the
    // widget is not placed yet), else screen 0; -1 without screens.
    int ScreenOf(const QWidget* pWidget) const;
    // Available area of screen n; an empty rectangle for a bad index.
    QRect AvailableGeometry(int nScreen) const;
    QRect Geometry(int nScreen) const;
    QList<QRect> AvailableAreas() const;
};

// The adapter in use: the real screens unless a test set its own.
CScreenAdapter& Screens();
// Replaces the adapter (null restores the real screens). The caller keeps
// ownership and resets it before the object goes.
void SetScreenAdapter(CScreenAdapter* pAdapter);

// Fixed screens for tests.
class CFixedScreens : public CScreenAdapter
{
public:
    explicit CFixedScreens(QList<CScreenInfo> listScreens) : m_listScreens(std::move(listScreens)) {}
    QList<CScreenInfo> Screens() const override { return m_listScreens; }

private:
    QList<CScreenInfo> m_listScreens;
};

} // namespace qCorvane
