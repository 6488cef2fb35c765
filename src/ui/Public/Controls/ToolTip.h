// The client's own tool tips: the explanation next to a refused input stays
// while the operator clicks or types, and goes on a Leave anywhere, on a
// change of the active window, or when it expires. One tip window at most.
// GUI thread only.
#pragma once

#include <QBasicTimer>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPoint>
#include <QRect>

class CToolTip
{
public:
    static constexpr int kExpireBaseMs = 8000;
    static constexpr int kExpirePerCharMs = 40;
    static constexpr int kExpireFreeChars = 100;
    static constexpr int kHideDelayMs = 300;

    // How long a tip with that many characters stays.
    static int ExpireMs(int nTextLength);
    // Where a tip of that size goes for the global position on that
    // available screen area.
    static QPoint TipPosition(const QPoint& pos, const QSize& size, const QRect& rcScreen);

    static void showText(const QPoint& pos, const QString& strText, QWidget* pWidget, const QRect& rect);
    static void showText(const QPoint& pos, const QString& strText, QWidget* pWidget = nullptr);
    static void ShowTextUpdatabel(const QPoint& pos, const QString& strText, QWidget* pWidget);
    static void HideTipImmediately();
    static bool isVisible();
    static QString text();
    static QPalette palette();
    static void setPalette(const QPalette& palette);
    static QFont font();
    static void setFont(const QFont& font);

private:
    static void Show(const QPoint& pos, const QString& strText, QWidget* pWidget, const QRect& rect,
                     const char* pszName);
};

class CToolLabel : public QLabel
{
    Q_OBJECT
public:
    CToolLabel(const QString& strText, QWidget* pParent);
    ~CToolLabel() override;

    static CToolLabel* s_pInstance;

    void reuseTip(const QString& strText);
    void restartExpireTimer();
    void hideTip();
    void hideTipImmediately();
    void setTipRect(QWidget* pWidget, const QRect& rect);
    bool tipChanged(const QPoint& pos, const QString& strText, QObject* pObject) const;
    void placeTip(const QPoint& pos, QWidget* pWidget);
    static int getTipScreen(const QPoint& pos, QWidget* pWidget);

    // For tests: whether the hide timer runs.
    bool IsHiding() const { return m_hideTimer.isActive(); }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;

private:
    QBasicTimer m_hideTimer;
    QBasicTimer m_expireTimer;
    QWidget* m_pWidget = nullptr;
    QRect m_rect;
};
