/*
 * Runs one modal dialog for registering the first user, logging in, switching user and unlocking.
 * The constructor builds the form and LoadUser() shapes it: with no user known it becomes the
 * registration form, otherwise a list of the names that the login type allows. Return or the login
 * button leads to OnLogin(), which asks again whether a user exists and runs RegisterSuperAdmin()
 * or LoginUser(). Both return true once the dialog is accepted and false to keep it open, and the
 * automatic login choice is saved only after true.
 */
#include "ui/UserMgr/UserLoginDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <ctime>
#include <string>
#include <vector>

#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/Public/Common/TextCodec.h"
#include "ui/Public/Common/Validator.h"
#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/ComboBoxes.h"
#include "ui/Public/Controls/LineEdits.h"
#include "ui/Public/Controls/ToolTip.h"
#include "ui/Public/Dialogs/WarningDlg.h"
#include "ui/SerialKB/KBCmdReceverMgr.h"

using Corvane::CLocalLogMgr;
using Corvane::CSingleton;
using Corvane::CSystemCfg;
using Corvane::CSystemCfgMgr;
using Corvane::CUser;
using Corvane::CUserMgr;
using Corvane::tagPermissionData;
using Corvane::tagSystemLog;
using Corvane::tagUserData;

namespace
{

constexpr int kNameAndPasswordMaxBytes = 16;
// The tip shown by RegisterSuperAdmin() spells out the number 6, so the two have to change
// together.
constexpr int kMinPasswordLength = 6;
constexpr int kDialogWidth = 350;
// The dialog has a fixed size, so each form needs its own height. Unlocking is the lowest because
// it hides the check box and the Cancel button.
constexpr int kRegisterHeight = 240;
constexpr int kLoginHeight = 230;
constexpr int kUnlockHeight = 210;

CUserMgr* Users()
{
    return CSingleton<CUserMgr>::Instance();
}

// May yield null; both callers test for it and then leave the automatic login setting alone.
CSystemCfg* SystemCfg()
{
    return CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg();
}

// Asks the manager anew on each call. LoadUser() and OnLogin() both branch on it, so that the form
// on show and the action behind its button agree.
bool HasNoUser()
{
    std::vector<CUser*> vUsers;
    Users()->GetAllUsers(vUsers);
    return vUsers.empty();
}

QString LocalText(const char* pszText)
{
    return qCorvane::ConvertToUnicode(pszText, false);
}

// Counterpart of LocalText() with the same flag. A name picked from the list has to go back
// through the matching conversion, or FindUserByName() would be given other bytes.
std::string LocalBytes(const QString& strText)
{
    return qCorvane::ConvertFromUnicodeQString(strText, false);
}

// Passwords are stored as Latin-1 bytes.
std::string PasswordBytes(const QString& strPassword)
{
    return strPassword.toLatin1().toStdString();
}

// Callers pass text from tr(), so an entry is written in the language active at that moment.
void AddSystemLog(tagSystemLog::LogType eType, const QString& strContent, unsigned int uUserLSH)
{
    CSingleton<CLocalLogMgr>::Instance()->AddSystemLog(static_cast<long>(time(nullptr)), eType, LocalBytes(strContent),
                                                       uUserLSH);
}

void ShowTip(QWidget* pField, const QString& strText)
{
    CToolTip::showText(pField->mapToGlobal(QPoint(0, 0)), strText, pField);
}

// The pages as the registry holds them now; a hook may delete a page.
std::vector<QPointer<CBaseFrame>> Pages()
{
    return CViewStoregeManager::Instance()->m_vViews;
}

// Walks a copy of the registry list, so fn may change the registry during the loop. The pointer is
// tested just before each call because an earlier call may have deleted that page.
template <class Fn> void ForEachPage(Fn fn)
{
    for (const QPointer<CBaseFrame>& pPage : Pages())
        if (pPage)
            fn(pPage.data());
}

} // namespace

// setupUi() has to come first, since it fills the pointers in m_form that all later steps use.
CUserLoginDialog::CUserLoginDialog(LoginType eType, QWidget* pParent)
    : CBaseDialog(pParent, false, false, false, false, true), m_eLoginType(eType)
{
    m_form.setupUi(GetSetUpUiWidget());
    QFont tipFont = m_form.m_pLabelTip->font();
    tipFont.setPixelSize(13);
    m_form.m_pLabelTip->setFont(tipFont);

    // lineEdit() is not null here because setupUi() makes the combo box editable. Each validator
    // belongs to its edit; when the lock form makes the box read-only, Qt deletes that edit and
    // the validator with it.
    for (QLineEdit* pEdit : {m_form.pUserComboBox->lineEdit(), static_cast<QLineEdit*>(m_form.m_pEditUserName),
                             static_cast<QLineEdit*>(m_form.pPassword), static_cast<QLineEdit*>(m_form.pVerPassword)})
        pEdit->setValidator(new CRegExpValidator(kNameAndPasswordMaxBytes, pEdit));

    connect(m_form.pLoginBtn, &QPushButton::clicked, this, &CUserLoginDialog::OnLogin);
    connect(m_form.pCacelBtn, &QPushButton::clicked, this, &CUserLoginDialog::OnCancle);
    connect(m_form.pUserComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserLoginDialog::OnCurrentUserChanged);

    // The index signal is already connected, so filling the list can run OnCurrentUserChanged()
    // while m_bAutoLogin is still false. The setChecked() call below puts the stored value in
    // afterwards.
    LoadUser();

    if (CSystemCfg* pCfg = SystemCfg())
        m_bAutoLogin = pCfg->IsAutoLogin();
    m_form.m_pChkAutoLogin->setChecked(m_bAutoLogin);
}

CUserLoginDialog::~CUserLoginDialog() = default;

void CUserLoginDialog::LoadUser()
{
    if (HasNoUser())
        InitSuperAdmin();
    else
        InitAdminOrOperator();
}

void CUserLoginDialog::InitSuperAdmin()
{
    const QString strTitle = tr("Register Administrator");
    SetTitle(strTitle);
    setWindowTitle(strTitle);
    setFixedSize(kDialogWidth, kRegisterHeight);

    // Takes row 1 out of the grid, leaving the name edit of row 2. The widgets stay children of
    // the form, so their pointers in m_form remain valid.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_form.m_pLabelName), static_cast<QWidget*>(m_form.pUserComboBox)})
    {
        m_form.gridLayout_2->removeWidget(pWidget);
        pWidget->hide();
    }
    m_form.pLoginBtn->setText(tr("Register"));
}

// Shapes the form for existing users. For LockUser this is also the act of locking: it writes the
// log entry and sets the locked state, so building the dialog already has these effects.
void CUserLoginDialog::InitAdminOrOperator()
{
    SetTitle(tr("Login"));
    setWindowTitle(tr("Login"));
    setFixedSize(kDialogWidth, kLoginHeight);
    m_form.pUserComboBox->clear();
    m_form.pUserComboBox->setFocus();
    m_form.m_pLabelTip->clear();

    for (QWidget* pWidget :
         {static_cast<QWidget*>(m_form.pVerPasswordLabel), static_cast<QWidget*>(m_form.pVerPassword),
          static_cast<QWidget*>(m_form.m_pLabelAdminName), static_cast<QWidget*>(m_form.m_pEditUserName)})
    {
        m_form.gridLayout_2->removeWidget(pWidget);
        pWidget->hide();
    }

    if (m_eLoginType == LockUser)
    {
        m_form.m_pChkAutoLogin->hide();
        m_form.pCacelBtn->hide();
        SetTitle(tr("Unlock"));
        setFixedHeight(kUnlockHeight);
        // The entry needs the user's LSH, so none is written when there is no current user.
        tagUserData current;
        if (Users()->GetCurrentUserData(current))
            AddSystemLog(tagSystemLog::Lock, tr("User Lock"), current.LSH);
        m_form.pUserComboBox->setEditable(false);
        FillUsers(true);
        // Set here and cleared in LoginUser() once the unlock has gone through.
        CKBCmdReceverMgr::Instance()->SetLocked(true);
    }
    else
    {
        m_form.m_pChkAutoLogin->show();
        m_form.pCacelBtn->show();
        SetTitle(m_eLoginType == SwitchUser ? tr("User Switch") : tr("Login"));
        FillUsers(false);
    }

    // Preselects the last user. If that name is not in the list, as can happen with the short
    // unlock list, findText() gives -1 and no entry is selected.
    if (CUser* pLast = Users()->FindLastLogin())
    {
        const QString strName = LocalText(pLast->GetName().c_str());
        m_form.pUserComboBox->setCurrentIndex(
            m_form.pUserComboBox->findText(strName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

void CUserLoginDialog::FillUsers(bool bLock)
{
    std::vector<CUser*> vUsers;
    Users()->GetAllUsers(vUsers);
    if (bLock)
    {
        tagUserData current;
        const bool bHasCurrent = Users()->GetCurrentUserData(current);
        // Say the user with LSH 7 holds the lock. If 7 is an ordinary user, the list gets 7 and
        // the super user; if 7 is the super user, it gets 7 alone. Without a current user only
        // super users are listed.
        const bool bSuperLocked = bHasCurrent && current.Level == tagUserData::SuperAdmin;
        for (CUser* pUser : vUsers)
        {
            const tagUserData data = pUser->GetUserData();
            const bool bSuper = data.Level == tagUserData::SuperAdmin;
            const bool bLocked = bHasCurrent && data.LSH == current.LSH;
            if (bSuperLocked ? bLocked : (bSuper || bLocked))
                m_form.pUserComboBox->AddItem(LocalText(data.Name), QString());
        }
        return;
    }

    QStringList listNames;
    for (CUser* pUser : vUsers)
    {
        const tagUserData data = pUser->GetUserData();
        // Decides whether this user may change the automatic login setting. OnCurrentUserChanged()
        // enables the check box from the entry's data.
        const bool bLocalSettings =
            data.Level == tagUserData::SuperAdmin ||
            pUser->VerifyPermis(tagPermissionData::LocalParametersSettings, CUser::s_uNoneParam);
        const QString strName = LocalText(data.Name);
        m_form.pUserComboBox->AddItem(strName, QString(), bLocalSettings);
        listNames.append(strName);
    }
    // The dialog is the completer's parent, so an old one would otherwise live until the dialog is
    // destroyed. On the first fill the pointer is null and delete does nothing.
    delete m_pCompleter;
    m_pCompleter = new QCompleter(listNames, this);
    m_pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_form.pUserComboBox->setCompleter(m_pCompleter);
}

// Resets the box to the stored value on each change of entry, so a tick made for one user is not
// carried over to another who may not set it. For index -1 itemData() is invalid, toBool() gives
// false and the box is disabled.
void CUserLoginDialog::OnCurrentUserChanged(int nIndex)
{
    m_form.m_pChkAutoLogin->setEnabled(m_form.pUserComboBox->itemData(nIndex, Qt::UserRole).toBool());
    m_form.m_pChkAutoLogin->setChecked(m_bAutoLogin);
}

void CUserLoginDialog::OnLogin()
{
    const bool bDone = HasNoUser() ? RegisterSuperAdmin() : LoginUser();
    if (!bDone)
        return;
    CSystemCfg* pCfg = SystemCfg();
    // The dialog is already accepted here, but its widgets still exist, as exec() returns only
    // after this slot. The file is written only when the choice differs from the stored one.
    const bool bChecked = m_form.m_pChkAutoLogin->isChecked();
    if (pCfg && bChecked != pCfg->IsAutoLogin())
    {
        pCfg->SetIsAutoLogin(bChecked);
        pCfg->Save();
    }
}

bool CUserLoginDialog::RegisterSuperAdmin()
{
    const QString strName = m_form.m_pEditUserName->text().trimmed();
    const QString strPassword = m_form.pPassword->text();
    if (strName.isEmpty())
    {
        m_form.m_pEditUserName->setFocus();
        ShowTip(m_form.m_pEditUserName, tr("Please register super user."));
        return false;
    }
    // Moved before the checks, so that either password refusal below leaves the cursor in this
    // field.
    m_form.pPassword->setFocus();
    if (strPassword.isEmpty())
    {
        ShowTip(m_form.pPassword, tr("Password cannot be empty."));
        return false;
    }
    // Five characters are refused and six pass. The password is not trimmed, unlike the name, so
    // spaces count.
    if (strPassword.length() < kMinPasswordLength)
    {
        ShowTip(m_form.pPassword, tr("The length of password cannot be less than 6."));
        return false;
    }
    if (m_form.pVerPassword->text() != strPassword)
    {
        ShowTip(m_form.pVerPassword, tr("Password you typed do not match."));
        m_form.pVerPassword->setFocus();
        return false;
    }
    CUser* pUser = Users()->RegisterSuperAdmin(LocalBytes(strName), PasswordBytes(strPassword));
    if (!pUser)
    {
        // The user table refused the row: nobody is logged in, so stay.
        ShowTip(m_form.pLoginBtn, tr("Failed to register super user."));
        return false;
    }
    AddSystemLog(tagSystemLog::UserLogin, tr("User Login"), pUser->GetLSH());
    accept();
    return true;
}

// Returns true if the switch may go on. The first pass only looks, so that the user is asked once
// however many pages are busy, and nothing is stopped if the answer is no.
bool CUserLoginDialog::StopPagesForSwitch()
{
    bool bAllFree = true;
    for (const QPointer<CBaseFrame>& pPage : Pages())
        if (pPage && !pPage->IsEnableSwitch())
        {
            bAllFree = false;
            break;
        }
    if (bAllFree)
        return true;
    if (CWarningDlg::CheckMessageInfo(tr("Information"),
                                      tr("There is some camera at preview or playback, do you want to stop it."),
                                      this) != QDialog::Accepted)
        return false;
    // Fetches the pages again, because the registry may have changed while the question was open.
    ForEachPage(
        [](CBaseFrame* pPage)
        {
            if (!pPage->IsEnableSwitch())
                pPage->StopWorking();
        });
    return true;
}

bool CUserLoginDialog::LoginUser()
{
    const QString strName = m_form.pUserComboBox->currentText().trimmed();
    const QString strPassword = m_form.pPassword->text();
    if (strName.isEmpty())
    {
        m_form.pUserComboBox->setFocus();
        ShowTip(m_form.pUserComboBox, tr("User name cannot be empty."));
        return false;
    }
    CUser* pUser = Users()->FindUserByName(LocalBytes(strName));
    if (!pUser)
    {
        ShowTip(m_form.pUserComboBox, tr("User does not exist."));
        return false;
    }
    if (strPassword.isEmpty())
    {
        m_form.pPassword->setFocus();
        ShowTip(m_form.pPassword, tr("Password cannot be empty."));
        return false;
    }
    const tagUserData user = pUser->GetUserData();
    // Compared as the bytes the manager stores and checks, so that a
    // character outside Latin-1 means the same at registration and login.
    if (PasswordBytes(strPassword) != std::string(user.Password))
    {
        m_form.pPassword->clear();
        m_form.pPassword->setFocus();
        ShowTip(m_form.pPassword, tr("Password is incorrect."));
        return false;
    }

    tagUserData current;
    const bool bHasCurrent = Users()->GetCurrentUserData(current);
    const bool bSameUser = bHasCurrent && std::string(current.Name) == std::string(user.Name);
    bool bChange = false;
    switch (m_eLoginType)
    {
    case LockUser:
        AddSystemLog(tagSystemLog::UnLock, tr("User Unlock"), user.LSH);
        // The super user may unlock in place of the locked user. That changes the current user, so
        // the pages have to be told; an unlock by the same user leaves them alone.
        bChange = !bSameUser;
        break;
    case SwitchUser:
        if (bSameUser)
        {
            accept();
            return true;
        }
        // Asked before anything is logged, so a refusal leaves the old user, the log and the pages
        // as they were.
        if (!StopPagesForSwitch())
            return false;
        if (bHasCurrent)
            AddSystemLog(tagSystemLog::UserLogout, tr("User Logout"), current.LSH);
        AddSystemLog(tagSystemLog::UserLogin, tr("User Login"), user.LSH);
        bChange = true;
        break;
    case StartupLogin:
        AddSystemLog(tagSystemLog::UserLogin, tr("User Login"), user.LSH);
        bChange = true;
        break;
    }

    // Runs while the old user is still the current one. OnUpdate() follows after Login(), when
    // pages can read the new user.
    if (bChange)
        ForEachPage([](CBaseFrame* pPage) { pPage->OnUpdateBeforeSwitchUser(); });
    const bool bLoggedIn = Users()->Login(std::string(user.Name), PasswordBytes(strPassword));
    if (bLoggedIn && bChange)
        ForEachPage([](CBaseFrame* pPage) { pPage->OnUpdate(); });
    if (m_eLoginType == LockUser)
        CKBCmdReceverMgr::Instance()->SetLocked(false);
    accept();
    return true;
}

void CUserLoginDialog::OnCancle()
{
    if (m_eLoginType == LockUser)
        m_form.pPassword->clear();
    reject();
}

void CUserLoginDialog::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key())
    {
    // Not passed on to the base class, since QDialog answers Return by clicking its default
    // button, which could run the login a second time.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        OnLogin();
        return;
    default:
        CBaseDialog::keyPressEvent(pEvent);
    }
}

void CUserLoginDialog::closeEvent(QCloseEvent* pEvent)
{
    if (m_eLoginType != StartupLogin)
    {
        pEvent->ignore();
        return;
    }
    CBaseDialog::closeEvent(pEvent);
}
