// The page base every tab of the client derives from, and the registry of
// pages: it creates the page of a view type at most once, holds the table of
// page texts and pictures, and shows a page in the window that holds it.
// GUI thread only.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

#include <vector>

#include "module/Public/Singleton.h"

namespace qCorvane {
struct struFrameTypeData
{
    enum FrameType
    {
        Frame_None = -1,
        Frame_ControlPanel = 1,
        Frame_MainView = 2,
        Frame_EMap = 3,
        Frame_EventSearch = 4,
        Frame_PlayBack = 5,
        Frame_ImportStream = 6,
        Frame_LocalLog = 7,
        Frame_UserManage = 8,
        Frame_DeviceManage = 9,
        Frame_NVRManage = 10,
        Frame_SMSManage = 11,
        Frame_StreamConfig = 13,
        Frame_SystemOption = 14,
        Frame_AlarmEvent = 15,
        Frame_MainView2 = 16,
        Frame_MainView3 = 17,
        Frame_MainView4 = 18
    };
};
} // namespace qCorvane

struct FieldInfo
{
    const char* pszItemText;
    const char* pszItemIcon;
    const char* pszItemHoverIcon;
    const char* pszTabName;
    const char* pszTabIcon;
    int nType;
};

// The 17 page rows in table order, then a row with empty texts and type -1.
extern const FieldInfo struView_Fields[];

class CBaseFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CBaseFrame(QWidget* pParent = nullptr);
    ~CBaseFrame() override;

    // The page is a tab of some window.
    void SetVisibled(bool bVisible) { m_bVisible = bVisible; }
    bool GetVisible() const { return m_bVisible; }

    virtual int GetType() = 0;
    virtual void ShowInTab() {}
    virtual bool IsClose() { return true; }
    virtual bool IsEnableSwitch() { return true; }
    virtual void OnUpdateBeforeSwitchUser() {}
    virtual void OnUpdate() {}
    virtual void OnClose() {}
    virtual void StopWorking() {}

private:
    bool m_bVisible = false;
};

class CViewStoregeManager : public Corvane::CSingleton<CViewStoregeManager>
{
    friend class Corvane::CSingleton<CViewStoregeManager>;

public:
    static constexpr int kViewNum = 17;

    void StoreView(CBaseFrame* pView);
    // Compares pointers, not types.
    void RemoveViewByType(CBaseFrame* pView);
    CBaseFrame* GetViewByType(int nType) const;
    CBaseFrame* CreatViewByType(int nType);

    int GetInitViewNum() const { return kViewNum; }
    void InitAView(int nIndex);
    void InitViews();

    const FieldInfo* GetFieldInfos(int nIndex) const;
    QString GetTabNameByType(int nType) const;
    QString GetTabIconByType(int nType) const;
    QString GetItemIconByType(int nType) const;
    QString GetItemHoverIconByType(int nType) const;

    void ShowView(int nType);
    void ShowSystemOptionWidget(int nPage);
    void SetMainWindow(QWidget* pWindow) { m_pMainWindow = pWindow; }
    QWidget* MainWindow() const { return m_pMainWindow; }
    int GetRealMainViewType() const;

    // Every new window host takes the current value and increments it.
    int TakeNextWindowId() { return m_nNextWndId++; }
    // Tests build several main windows in one process; each starts the ids
    // again so that its host is window 0.
    void ResetWindowIdsForTest() { m_nNextWndId = 0; }
    void Clear();

    // The pages in registration order; the main window and the user switch
    // walk it to call the page hooks.
    std::vector<QPointer<CBaseFrame>> m_vViews;
    QWidget* m_pMainWindow = nullptr;

private:
    CViewStoregeManager() = default;
    ~CViewStoregeManager();

    int m_nNextWndId = 0;
};
