// The login dialog: the start-up login, the user switch and the lock of the
// client, or, while the client holds no user, the registration of the super
// user. Each use builds one dialog, runs it modally and destroys it. The
// result is Accepted after a registration, login, switch or unlock, and
// Rejected after Cancel or, at start-up only, a close request. GUI thread.
#pragma once

#include "ui/Public/Dialogs/BaseDialog.h"
#include "ui/UserMgr/UserLoginWidget.h"

class QCompleter;

class CUserLoginDialog : public CBaseDialog
{
    Q_OBJECT
public:
    enum LoginType
    {
        StartupLogin = 0,
        SwitchUser = 1,
        LockUser = 2
    };

    CUserLoginDialog(LoginType eType, QWidget* pParent = nullptr);
    ~CUserLoginDialog() override;

public slots:
    void OnLogin();
    void OnCancle();
    void OnCurrentUserChanged(int nIndex);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void InitSuperAdmin();
    void InitAdminOrOperator();
    bool RegisterSuperAdmin();
    bool LoginUser();
    void LoadUser();

    // Every user for a login or switch; the super user and the locked user
    // for an unlock.
    void FillUsers(bool bLock);
    bool StopPagesForSwitch();

    LoginType m_eLoginType;
    CorvaneUiForMac::Ui_UserLoginWidget m_form;
    QCompleter* m_pCompleter = nullptr;
    bool m_bAutoLogin = false;
};
