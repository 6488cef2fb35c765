// Geometry, icon and small helpers shared by many widgets. The geometry,
// icon and pixmap helpers run on the GUI thread; the pure functions
// (sorting, sizes, texts, checks) on any thread.
#pragma once

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

#include "platform/kivo/Kivo.h"

class QMimeData;
class QWidget;

namespace qCorvane {

QRegion RoundedRect(const QRect& rect, int nRadius);
QRegion RoundedLeftRect(const QRect& rect, int nRadius);
QRegion RoundedRightRect(const QRect& rect, int nRadius);
QRegion RoundedTopRect(const QRect& rect, int nRadius);

// The point unchanged when an available area holds it, else clamped into
// the area of the nearest screen. The overloads with areas are the pure
// rule; the others ask the screens of the application.
QPoint GetAvailablePoint(const QPoint& point);
QPoint GetAvailablePoint(const QPoint& point, const QList<QRect>& listAreas);
// Where a pop-up of that size goes beside the anchor: below it, or above
// when it does not fit below but fits above, kept inside the area.
QRect GetBorderAvailableGeometry(const QRect& rcAnchor, QWidget* pPopup);
QRect GetBorderAvailableGeometry(const QRect& rcAnchor, const QSize& size, const QRect& rcArea);

void GetShowWindowsSize(int nPicWidth, int nPicHeight, int nAreaWidth, int nAreaHeight, int& nWidth, int& nHeight);
QWidget* GetIndependentWindow(QWidget* pWidget);
QIcon CreateIconSet(const QString& strName);
QPixmap QStringCovertPixmap(const QString& strPath);
QStringList GetDragFiles(const QMimeData* pData);

bool SortIndexByRow(const QModelIndex& a, const QModelIndex& b);
bool SortRectByX(const QRect* a, const QRect* b);
bool SortRectByY(const QRect* a, const QRect* b);

QString GetFileSize(uint64_t ullBytes);
QString GetEventName(int nType);
bool ParseMonthValid(int nMonth, int nDay);
bool IsCustomSplitType(int nType);
bool IsConfigurableCustomSplitType(int nType);

} // namespace qCorvane

// Values by integer role, at most one per role, in insertion order. No lock.
class CUserDataInterface
{
public:
    struct CUserData
    {
        int nRole;
        QVariant value;
    };

    // An invalid value removes the role's entry; an equal value of the same
    // type leaves it; any other replaces it.
    void SetData(const QVariant& value, int nRole);
    QVariant GetData(int nRole) const;

private:
    std::vector<CUserData> m_vData;
};
Q_DECLARE_METATYPE(CUserDataInterface)
Q_DECLARE_METATYPE(QList<CUserDataInterface>)

// A freeze switch kept for its callers; it does nothing.
class CMultiThreadControl
{
public:
    CMultiThreadControl();
    ~CMultiThreadControl();
    CMultiThreadControl(const CMultiThreadControl&) = delete;
    CMultiThreadControl& operator=(const CMultiThreadControl&) = delete;

    void Freeze() {}
    void Unfreeze() {}
    void CheckFreeze() {}

private:
    int m_nCount1 = 0;
    int m_nCount2 = 0;
    int m_nFlag = 1;
    KIVO_MUTEX_T m_mutex;
};
