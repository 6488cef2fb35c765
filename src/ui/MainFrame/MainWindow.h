// The client's main window: a frameless main window whose central area holds
// the tab host of window 0 above the 30-pixel strip where the alarm and event
// panel sits while it is not a tab. It rebuilds the windows and tabs of the
// last run, and closes with the close right, a confirmation and saving.
// GUI thread only.
#pragma once

#include <QMainWindow>

class CAlarmEvent;
class CBaseDragFrame;
class QFrame;
class QLabel;
class QGridLayout;
class QVBoxLayout;

namespace CorvaneUiForMac {

class Ui_CQuitClass
{
public:
    QGridLayout* gridLayout;
    QLabel* label;

    void setupUi(QWidget* pWidget);
    void retranslateUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac

class CMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kOpenGuideDelayMs = 100;
    static constexpr int kCloseSoftwareRight = 400;

    explicit CMainWindow(QWidget* pParent = nullptr);
    ~CMainWindow() override;

    CBaseDragFrame* MainHost() const { return m_pMainHost; }
    CAlarmEvent* AlarmPanel() const { return m_pAlarmPanel; }
    QFrame* BottomStrip() const { return m_pBottomFrame; }
    void StopVoiceTalk();

public slots:
    void OnRaiseAlarm(bool bRaise);
    void OnHideAlarmErea();
    void OnCloseAlarmFromTab();
    void OnOpenGuide();
    void OnCloseWindow();

protected:
    bool event(QEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    void RestoreWindows();
    void SaveLayoutAndClosePages();

    CBaseDragFrame* m_pMainHost = nullptr;
    CAlarmEvent* m_pAlarmPanel = nullptr;
    QFrame* m_pBottomFrame = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
};
