// Turns control-keyboard events into live-view calls: PTZ control of the
// selected play window, or, in window-switch mode, moving the selection.
// The object lives on the GUI thread and receives the posted keyboard
// events there; the thread itself is never started (no driver feeds it).
#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class CKBMsgProcThread : public QThread
{
    Q_OBJECT
public:
    explicit CKBMsgProcThread(QObject* pParent = nullptr);
    ~CKBMsgProcThread() override;

    void StartNow();
    void stop();

    bool IsWindowSwitchMode() const { return m_bWindowSwitchMode; }

    // PTZ commands of the panel for a keyboard action; -1 for none.
    static int MapActionToPtzCommand(int nAction);

protected:
    void run() override;
    void customEvent(QEvent* pEvent) override;

private:
    bool m_bStop = false;
    QWaitCondition m_waitCondition;
    QMutex m_mutex;
    int m_nCurPtzCmd = -1;
    int m_nLastPtzCmd = -1;
    bool m_bWindowSwitchMode = false;
};
