// Pages whose own views arrive later: each stands in with its view type, the
// hooks its real page overrides and a label with its page name, so that the
// registry, the tabs and the window layout work with every view type today.
// The live-view container stands in likewise with the open/close bookkeeping
// the tab hosts rely on. GUI thread only.
#pragma once

#include <QDate>
#include <QList>
#include <QSet>

#include <utility>

#include "module/Public/Singleton.h"
#include "ui/MainFrame/BaseFrame.h"

class CStandInPage : public CBaseFrame
{
    Q_OBJECT
public:
    CStandInPage(int nType, QWidget* pParent);
    int GetType() override { return m_nType; }

private:
    int m_nType;
};

#define CORVANE_STAND_IN_PAGE(ClassName, nType)                                                  \
    class ClassName : public CStandInPage                                                        \
    {                                                                                            \
    public:                                                                                      \
        explicit ClassName(QWidget* pParent = nullptr) : CStandInPage(nType, pParent) {}         \
    };

CORVANE_STAND_IN_PAGE(CElectronicMap, 3)
CORVANE_STAND_IN_PAGE(CEventSearch, 4)
CORVANE_STAND_IN_PAGE(CPlayBackWidget, 5)
CORVANE_STAND_IN_PAGE(CImportStream, 6)
CORVANE_STAND_IN_PAGE(CLocalLogWidget, 7)
CORVANE_STAND_IN_PAGE(CUserManagement, 8)
CORVANE_STAND_IN_PAGE(CDeviceManage, 9)
CORVANE_STAND_IN_PAGE(CNVRManage, 10)
CORVANE_STAND_IN_PAGE(CSMSManage, 11)
CORVANE_STAND_IN_PAGE(CStreamConfig, 13)

#undef CORVANE_STAND_IN_PAGE

// A live-view page of type 2, 16, 17 or 18.
class CMainViewMulit : public CStandInPage
{
    Q_OBJECT
public:
    CMainViewMulit(int nType, QWidget* pParent = nullptr) : CStandInPage(nType, pParent) {}
};

// The alarm and event panel with the signals and slots the main window uses.
class CAlarmEvent : public CStandInPage
{
    Q_OBJECT
public:
    explicit CAlarmEvent(QWidget* pParent = nullptr) : CStandInPage(15, pParent) {}
    bool IsRaise() const { return m_bRaise; }

signals:
    void Raise(bool bRaise);
    void ShowMaxSize();
    void ShowAlarmToTab(int nType);

public slots:
    void OnMaxsizeState() { emit ShowMaxSize(); }
    void OnCloseTab() { m_bRaise = true; }

private:
    bool m_bRaise = false;
};

class CMainViewContainer : public Corvane::CSingleton<CMainViewContainer>
{
    friend class Corvane::CSingleton<CMainViewContainer>;

public:
    // Null for a type that is not a live view.
    CBaseFrame* GetMainView(int nType);
    void OpenMainView(int nType);
    void CloseMainView(int nType);
    bool IsMainViewOpen(int nType) const { return m_setOpen.contains(nType); }
    // True when the view is open already; false with the flag set while a
    // cycle preview runs; else true.
    bool CanOpenMainView(int nType, bool& bFlag) const;
    void StopAllCycle() { m_bCycleRunning = false; }
    void SetCycleRunning(bool bRunning) { m_bCycleRunning = bRunning; }
    void SetCurrentDate(const QDate& date) { m_currentDate = date; }
    QDate CurrentDate() const { return m_currentDate; }
    void SetMemNotEnoughStopPlay() { ++m_nMemNotEnough; }
    int MemNotEnoughCount() const { return m_nMemNotEnough; }
    void RestoreState() {}
    void SaveState() { ++m_nSaveState; }
    int SaveStateCount() const { return m_nSaveState; }

    // Control-keyboard operations on the pooled play windows; the stand-in
    // records each call in order for the keyboard's tests.
    struct CKeyboardCall
    {
        enum EKind { MoveSelect, PtzControl } eKind;
        int nIndex;
        int nArg1; // direction, or PTZ command
        int nArg2; // flag (PTZ only)
        int nArg3; // speed or preset number (PTZ only)
        bool operator==(const CKeyboardCall& other) const
        {
            return eKind == other.eKind && nIndex == other.nIndex && nArg1 == other.nArg1 && nArg2 == other.nArg2 &&
                   nArg3 == other.nArg3;
        }
    };
    void MoveSelectPlayWndToNext(int nIndex, int nDirection)
    {
        m_listKeyboardCalls.append({CKeyboardCall::MoveSelect, nIndex, nDirection, 0, 0});
    }
    void SetPtzControl(int nIndex, int nCommand, int nFlag, int nSpeed)
    {
        m_listKeyboardCalls.append({CKeyboardCall::PtzControl, nIndex, nCommand, nFlag, nSpeed});
    }
    QList<CKeyboardCall> TakeKeyboardCalls() { return std::exchange(m_listKeyboardCalls, {}); }

private:
    CMainViewContainer() = default;
    ~CMainViewContainer() = default;

    static int IndexOf(int nType);

    QPointer<CBaseFrame> m_views[4];
    QSet<int> m_setOpen;
    bool m_bCycleRunning = false;
    QDate m_currentDate;
    int m_nMemNotEnough = 0;
    int m_nSaveState = 0;
    QList<CKeyboardCall> m_listKeyboardCalls;
};
