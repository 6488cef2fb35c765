// Buttons the forms use in place of Qt's own. GUI thread only.
#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QPushButton>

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
