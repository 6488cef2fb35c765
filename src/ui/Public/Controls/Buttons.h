// Buttons the forms use in place of Qt's own. GUI thread only.
#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVariant>

class QGridLayout;

// Reports the mouse entering and leaving, before the standard handling.
class CPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CPushButton(QWidget* pParent = nullptr);
    CPushButton(const QString& strText, QWidget* pParent = nullptr);
    CPushButton(const QIcon& icon, const QString& strText, QWidget* pParent = nullptr);

signals:
    void SignalMouseEnter();
    void SignalMouseLeave();

protected:
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
};

// Reports a release 2000 ms after the last one, held back while checked.
class CDelayButton : public CPushButton
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 2000;
    using CPushButton::CPushButton;

signals:
    void SignalDelayRelease();

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;

private:
    QBasicTimer m_timer;
};

// A pixmap-only button with an opacity that can fade (the side buttons of the
// fancy line edit).
class CIconButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(float m_fIconOpacity READ GetIconOpacity WRITE SetIconOpacity)
    Q_PROPERTY(bool m_bAutoHide READ HasAutoHide WRITE SetAutoHide)
    Q_PROPERTY(QPixmap m_pixmap READ GetPixmap WRITE SetPixmap)
public:
    static constexpr int kFadeMs = 160;

    explicit CIconButton(QWidget* pParent = nullptr);
    void SetPixmap(const QPixmap& pixmap);
    QPixmap GetPixmap() const { return m_pixmap; }
    void SetIconOpacity(float fOpacity);
    float GetIconOpacity() const { return m_fIconOpacity; }
    void SetAutoHide(bool bAutoHide) { m_bAutoHide = bAutoHide; }
    bool HasAutoHide() const { return m_bAutoHide; }
    void AnimateShow(bool bVisible);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    float m_fIconOpacity = 1.0f;
    bool m_bAutoHide = false;
    QPixmap m_pixmap;
};

// Three buttons "Low", "Middle", "High" selecting a rank 1 to 3.
class CRankButton : public QFrame
{
    Q_OBJECT
public:
    explicit CRankButton(QWidget* pParent = nullptr);
    bool SetRank(unsigned int uRank);
    unsigned int GetRank() const { return m_uRank; }
    void SetRankText(const QString& strLow, const QString& strMiddle, const QString& strHigh);
    CPushButton* Button(int n) const { return m_pButtons[n]; }

signals:
    void ClickRank(unsigned int uRank);
    void RankChanged(unsigned int uRank);

private slots:
    void ClickRank1Btn();
    void ClickRank2Btn();
    void ClickRank3Btn();

private:
    CPushButton* m_pButtons[3];
    QGridLayout* m_pLayout;
    unsigned int m_uRank = 1;
};

// Clicks at most once per interval while throttling is on.
class CToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CToolButton(QWidget* pParent = nullptr);
    void SetClickIntervalEnable(bool bEnable) { m_bThrottle = bEnable; }
    void SetClickInterval(int nMs) { m_nIntervalMs = nMs; }

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;

private:
    bool m_bThrottle = false;
    int m_nIntervalMs = 0;
    QBasicTimer m_timer;
};

// A tool button carrying one user value.
class CUserToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CUserToolButton(QWidget* pParent = nullptr) : QToolButton(pParent) {}
    void SetData(const QVariant& value) { m_data = value; }
    QVariant GetData() const { return m_data; }

private:
    QVariant m_data;
};
