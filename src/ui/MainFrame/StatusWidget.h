// The status frame at the right of the main window's tab strip: clock and
// date, the CPU and network meters over the system status sampler, and the
// half-second tick that raises the date-change and low-memory signals even
// while the frame is hidden. Hovering opens a popup with the logged-in user.
// GUI thread; the sampler measures on its own thread and the tick reads its
// atomic figures.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QRect>

#include <cstdint>
#include <functional>

#include "module/SystemStatusOpr.h"

class QGridLayout;
class QFormLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

class StatusMoreWidget : public QFrame
{
    Q_OBJECT
public:
    explicit StatusMoreWidget(QWidget* pParent = nullptr);
    // The logged-in user's name, level and last login; nothing changes
    // while nobody is logged in.
    void InitUser();
    QString ValueText(int nRow) const;

protected:
    bool event(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    QLabel* m_pCaptions[3] = {};
    QLabel* m_pValues[3] = {};
    QFormLayout* m_pLayout = nullptr;
};

class StatusWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 500;
    // Process memory above this many bytes stops every live preview.
    static constexpr uint64_t kMemoryLimit = 1449132031ULL;
    static constexpr int kSegments = 10;

    using Clock = std::function<QDateTime()>;

    explicit StatusWidget(QWidget* pParent = nullptr);
    ~StatusWidget() override;

    void SetMainWindow(QWidget* pWindow) { m_pMainWindow = pWindow; }
    void StopGetStatus();

    // Lit segments (0..9) for a load in percent.
    static int LoadLevel(int nPercent);

    // Tests replace the clock and set the sampler's figures directly.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    SystemStatusOpr& Sampler() { return m_sampler; }
    int CpuLevel() const { return m_nCpuLevel; }
    int NetLevel() const { return m_nNetLevel; }
    QRect CpuMeterRect() const { return m_rcCpu; }
    QRect NetMeterRect() const { return m_rcNet; }
    StatusMoreWidget* Popup() const { return m_pMore; }

signals:
    void SignalCurrentDateChange(const QDate& date);
    void SignalMemNotEnough();

public slots:
    void ShowStatus();
    void OnBtnDetailClick();

protected:
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void ShowPopup();
    void UpdateMeterRects();

    QLabel* m_pTimeLabel = nullptr;
    QLabel* m_pDateLabel = nullptr;
    QLabel* m_pCpuLabel = nullptr;
    QLabel* m_pNetLabel = nullptr;
    QSpacerItem* m_pMeterSpacer = nullptr;
    QGridLayout* m_pGrid = nullptr;
    QVBoxLayout* m_pClockLayout = nullptr;
    int m_nCpuLevel = 0;
    int m_nNetLevel = 0;
    QRect m_rcCpu;
    QRect m_rcNet;
    QRect m_rcCpuLabel;
    QRect m_rcNetLabel;
    StatusMoreWidget* m_pMore = nullptr;
    SystemStatusOpr m_sampler;
    QWidget* m_pMainWindow = nullptr;
    qint64 m_nLastDate = 0;
    Clock m_clock;
};
