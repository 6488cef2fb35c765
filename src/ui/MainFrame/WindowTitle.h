// The 30-pixel title strip of every tab host window: title and logo,
// minimise, size and close buttons, dragging the window by the strip, and the
// two fixed sizes and the maximised state. GUI thread only.
#pragma once

#include "ui/MainFrame/WidgetSizeFactory.h"
#include "ui/Public/Dialogs/BaseDialog.h"

class ClientConfigMgr;
class CPushButton;
class QAction;
class QMenu;
class QMenuBar;
class SnapShotDialog;

class CWindowTitle : public CTitleWidget, public CWidgetSizeFactory
{
    Q_OBJECT
public:
    static constexpr int kSize1024 = 513;
    static constexpr int kSize1280 = 514;

    CWindowTitle(QWidget* pTarget, bool bWithMenus);
    void SetSmallBtnVisible(bool bVisible);
    int CurrentNormalSize() const { return m_nCurrentNormalSize; }
    QAction* SizeAction(int nIndex) const { return m_pSizeActions[nIndex]; }
    QMenuBar* MenuBar() const { return m_pMenuBar; }
    // The action carrying a menu id; null when no entry has it.
    QAction* ActionById(int nId) const;

    // The client settings the Help menu reads (set once at start-up).
    static void SetClientConfig(const ClientConfigMgr* pConfig);
    // The user manual's file name: the title followed by " User Manual_ch.pdf"
    // when "Translator" is present and not 0, else " User Manual.pdf".
    static QString UserManualName(const ClientConfigMgr* pConfig);

    // The About window, built but not yet run: 520 wide, 180 high when
    // "VersionType" is 1 (rights line hidden), else 200.
    static CBaseDialog* BuildAboutDialog(CWindowTitle* pTitle, const ClientConfigMgr* pConfig);
    // The hidden switch of the device library's file logging: only a super
    // user may turn it, and each turn is written to the operation log.
    // Returns the level asked of the library (3 on, 0 off), -1 when refused.
    static int ToggleDeviceLogging();
    static bool DeviceLoggingOn();
    // The one snapshot viewer of the process; null while none is open.
    static SnapShotDialog* SnapshotViewer();

signals:
    void ShowPage(int nType);

public slots:
    void showSmall();
    void OnShowSize(int nWidth, int nHeight);
    void OnCloseWindow();
    void OnOpenSystemOption(int nPage);
    void ChangSizeTo1024();
    void ChangSizeTo1280();
    void ChangSizeToFull();
    void ChaneMaxSizeOrRestore();
    void SelectMenu(QAction* pAction);
    void OnOpenUserManual();
    void OnOpenSourceSoftwareLicenses();
    void OnOpenSnapshotFile();
    void OnAbout();
    void OnDoubleClickedAboutLogo();
    void OnLockUser();
    void OnSwitchUser();
    void OnImportConfigFile();
    void OnExportConfigFile();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;

private:
    void BuildMenus();
    void ApplyFixedSize(int nId);
    bool ScreenTooSmall() const;
    void RefreshSizeButton();
    void CheckSizeAction(int nIndex);

    // The action last checked by a size change (-1: none); a refused
    // maximise puts the check mark back there.
    int m_nCheckedAction = -1;

    CPushButton* m_pMinimizeBtn = nullptr;
    CPushButton* m_pFullSizeBtn = nullptr;
    int m_nDragging = 0;
    QPoint m_pressPos;
    QAction* m_pSizeActions[3] = {};
    QMenu* m_pSizeMenu = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
    QWidget* m_pTarget;
    bool m_bWithMenus;
    int m_nCurrentNormalSize = kSize1024;
};
