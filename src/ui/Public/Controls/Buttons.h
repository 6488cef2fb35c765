// Buttons the forms use in place of Qt's own. GUI thread only.
#pragma once

#include <QBasicTimer>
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
