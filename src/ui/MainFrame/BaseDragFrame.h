// The frame that shows pages as tabs: the main window's (window 0) and every
// dragged-out window. It turns tab-strip events into page changes, keeps its
// record in the window layout equal to its tab list, and opens and closes
// live views as their tabs come and go. Pages never belong to a host.
// GUI thread only.
#pragma once

#include <QDate>
#include <QFrame>

class CTabScene;
class CTabView;
class CWindowTitle;
class StatusWidget;
class QStackedWidget;

class CBaseDragFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CBaseDragFrame(QWidget* pParent = nullptr);
    ~CBaseDragFrame() override;

    virtual int GetWndId() { return m_nWndId; }
    Q_INVOKABLE void ShowPageByType(int nType);
    void InsertTab(int nIndex, int nType);
    void ShowSize(int nWidth, int nHeight) { emit SignalShowSize(nWidth, nHeight); }
    void CloseDragFrame();
    CTabScene* TabScene() const { return m_pTabScene; }
    CWindowTitle* Title() const { return m_pTitle; }
    QStackedWidget* StackedArea() const { return m_pStacked; }
    StatusWidget* Status() const { return m_pStatus; }

signals:
    void SignalShowMaxAlarm();
    void SignalOpenSystem(int nPage);
    void SignalCloseWindow();
    void SignalCloseAlarmFromTab();
    void SignalShowSize(int nWidth, int nHeight);

public slots:
    void OnTabClosed(int nIndex);
    void OnTabChanged(int nIndex);
    void OnTabMoved(int nFrom, int nTo);
    void OnDragEnterTabBar(int nIndex);
    void OnDragLeaveTabBar();
    void OnDragOutTabBar();
    void OnShowPage(int nType);
    Q_INVOKABLE void OnOpenSystem(int nPage) { emit SignalOpenSystem(nPage); }
    void OnCurrentDateChange(const QDate& date);
    void OnMemNotEnough();

protected:
    bool event(QEvent* pEvent) override;
    void customEvent(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    bool IsMainHost() const { return m_nWndId == 0; }
    void FixOrCloseAfterRemoval();

    int m_nWndId;
    CTabScene* m_pTabScene = nullptr;
    QStackedWidget* m_pStacked = nullptr;
    CWindowTitle* m_pTitle = nullptr;
    StatusWidget* m_pStatus = nullptr;
};
