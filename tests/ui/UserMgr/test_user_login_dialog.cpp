// The login dialog on a fresh database: registration of the super user, the
// login refusals, the start-up login, the user switch with the pages' consent,
// the lock and unlock, the automatic-login box, and what Escape and a close
// request do for each login type.
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <tuple>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "support/TempDb.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/Public/Controls/ComboBoxes.h"
#include "ui/Public/Controls/ToolTip.h"
#include "ui/Public/Dialogs/WarningDlg.h"
#include "ui/Public/UiKit.h"
#include "ui/SerialKB/KBCmdReceverMgr.h"
#include "ui/UserMgr/UserLoginDialog.h"

using namespace Corvane;

using LogRow = std::tuple<int, QString, unsigned int>; // type, content, user key
using LogRows = QList<LogRow>;

// A page that records the hooks a user switch calls.
class CHookPage : public CBaseFrame
{
    Q_OBJECT
public:
    // The tests never hand a page to the dialog. They construct it before the dialog, so it
    // outlives the dialog, and then read its counters.
    explicit CHookPage(int nType) : m_nType(nType) {}
    int GetType() override { return m_nType; }
    // Counts the question even when the answer is no, so a test can tell a page that refused from
    // one that was not asked.
    bool IsEnableSwitch() override
    {
        ++m_nAsked;
        return !m_bBusy;
    }
    // Clears the busy flag as well, so a page asked again after being stopped would agree to the
    // switch.
    void StopWorking() override
    {
        ++m_nStopped;
        m_bBusy = false;
    }
    void OnUpdateBeforeSwitchUser() override { ++m_nBefore; }
    void OnUpdate() override { ++m_nUpdated; }

    int m_nType;
    bool m_bBusy = false;
    int m_nAsked = 0, m_nStopped = 0, m_nBefore = 0, m_nUpdated = 0;
};

// The user, configuration and log managers are singletons shared by all tests. init and cleanup
// load and unload them around each test and each data row, so every run begins with an empty
// database.
class TestUserLoginDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDb> m_pDb;
    // Row keys of the registered users, 0 until AddUsers has run. The log checks compare them with
    // the user key in each row.
    unsigned int m_uRoot = 0, m_uAnn = 0, m_uOtto = 0;

    static CUserMgr* Users() { return CSingleton<CUserMgr>::Instance(); }
    static CSystemCfg* Cfg() { return CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg(); }

    // Super user "root", administrator "ann" with right 401, operator "otto"
    // without it; "otto" logged in last.
    void AddUsers()
    {
        // Registration order matters: the combo box is later expected to list root, ann, otto in
        // this order.
        CUser* pRoot = Users()->RegisterSuperAdmin("root", "rootpw");
        QVERIFY(pRoot);
        CUser* pAnn = Users()->RegisterUser("ann", "annpw1", tagUserData::Administrator);
        CUser* pOtto = Users()->RegisterUser("otto", "ottopw", tagUserData::Operator);
        QVERIFY(pAnn && pOtto);
        // Only ann is granted the right explicitly. The automatic-login box is expected to be
        // enabled for her and for root, and disabled for otto.
        QVERIFY(pAnn->SetPermis(tagPermissionData::LocalParametersSettings, CUser::s_uNoneParam));
        m_uRoot = pRoot->GetLSH();
        m_uAnn = pAnn->GetLSH();
        m_uOtto = pOtto->GetLSH();
        // Login times only move forward: set them in the file and load again.
        TempDb::Exec("UPDATE TInfo_User SET LastLoginTime = LSH * 1000;");
        // The UPDATE above changed only the file. Unloading and loading again brings the new times
        // into memory; keys 1, 2 and 3, for example, would give 1000, 2000 and 3000.
        Users()->UninitUserMgr();
        Users()->InitUserMgr();
        // Makes otto both the current user and the latest login, so the dialogs preselect him.
        // This direct login leaves no system-log row, as the empty log at the end of loginForm
        // shows.
        LogIn("otto", "ottopw");
    }
    // QVERIFY returns from this helper only: a failed login marks the test as failed, but the
    // caller carries on.
    static void LogIn(const char* pszName, const char* pszPassword) { QVERIFY(Users()->Login(pszName, pszPassword)); }
    // Gives an empty string when nobody is logged in, so one comparison covers both the name and
    // the fact of a login.
    static QString CurrentUser()
    {
        tagUserData data;
        return Users()->GetCurrentUserData(data) ? QString::fromUtf8(data.Name) : QString();
    }
    // Writes what is queued and takes every system-log row in order.
    static LogRows TakeLogs()
    {
        // Log rows are queued, so they must be written out before the query or it would miss the
        // latest ones.
        CSingleton<CLocalLogMgr>::Instance()->ExecuteCmd();
        LogRows rows;
        {
            // The inner block destroys the recordset before the DELETE below runs on the same
            // table.
            CSQLite3Recordset rs;
            CBaseProcess::Execute("SELECT LogType, Content, CurrentUserLSH FROM TLog_System ORDER BY LSH;", rs);
            for (; !rs.m_bEOF; rs.Next())
                rows.append(
                    {rs.GetInt(0), QString::fromStdString(rs.GetString(1)), static_cast<unsigned int>(rs.GetInt64(2))});
        }
        // Emptying the table means each call returns only what was logged since the previous one.
        // Tests also call it just to discard earlier rows.
        CBaseProcess::Execute("DELETE FROM TLog_System;");
        return rows;
    }

    // Finds a child by its object name, spelled exactly as the dialog sets it. A missing child
    // aborts the whole run, so callers can use the result without a null check.
    template <class T> static T* Child(QWidget& dlg, const char* pszName)
    {
        T* p = dlg.findChild<T*>(QString::fromLatin1(pszName));
        if (!p)
            qFatal("no child %s", pszName);
        return p;
    }
    static CComboBox* Combo(QWidget& dlg) { return Child<CComboBox>(dlg, "pUserComboBox"); }
    static QLineEdit* Password(QWidget& dlg) { return Child<QLineEdit>(dlg, "pPassword"); }
    static QCheckBox* AutoLogin(QWidget& dlg) { return Child<QCheckBox>(dlg, "m_pChkAutoLogin"); }
    // Asks the dialog for its own focus widget, which Qt keeps even while the window is not
    // active, so the result does not depend on window activation. Gives an empty string when no
    // child has had the focus.
    static QString FocusName(QWidget& dlg)
    {
        QWidget* p = dlg.focusWidget();
        // The combo's own line edit stands for the combo.
        if (p && p == Combo(dlg)->lineEdit())
            p = Combo(dlg);
        return p ? p->objectName() : QString();
    }
    // Fills in the form and calls OnLogin directly, so it works on a dialog that was never shown.
    // The unlock form has a fixed list, where the name is selected instead of typed; a name not in
    // it would give index -1 and clear the selection.
    static void Login(CUserLoginDialog& dlg, const QString& strName, const QString& strPassword)
    {
        if (Combo(dlg)->isEditable())
            Combo(dlg)->setEditText(strName);
        else
            Combo(dlg)->setCurrentIndex(Combo(dlg)->findText(strName));
        Password(dlg)->setText(strPassword);
        dlg.OnLogin();
    }
    static QStringList Items(QComboBox* pCombo)
    {
        QStringList list;
        for (int i = 0; i < pCombo->count(); ++i)
            list.append(pCombo->itemText(i));
        return list;
    }

private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }
    void init()
    {
        // The database comes first because both managers load from it.
        m_pDb = std::make_unique<TempDb>();
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        Users()->InitUserMgr();
        // The tip text is global. A tip left by the previous row could satisfy a comparison in the
        // next one.
        CToolTip::HideTipImmediately();
        // The keyboard lock is global too, and lockLists ends with it still set because its dialog
        // is never unlocked.
        CKBCmdReceverMgr::Instance()->SetLocked(false);
    }
    void cleanup()
    {
        CViewStoregeManager::Instance()->Clear();
        // Writes out rows still queued while the database exists; the managers and the database go
        // only after that, in the reverse of the order in init.
        CSingleton<CLocalLogMgr>::Instance()->ExecuteCmd();
        Users()->UninitUserMgr();
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
        m_pDb.reset();
    }

    // Without users there is nobody to log in or unlock, so all three types must show the same
    // registration form, whatever was asked for.
    void everyTypeRegistersWithoutUsers()
    {
        for (auto eType : {CUserLoginDialog::StartupLogin, CUserLoginDialog::SwitchUser, CUserLoginDialog::LockUser})
        {
            CUserLoginDialog dlg(eType);
            dlg.show();
            QCOMPARE(dlg.GetTitle(), QStringLiteral("Register Administrator"));
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Register Administrator"));
            QCOMPARE(dlg.size(), QSize(350, 240));
            QVERIFY(Combo(dlg)->isHidden());
            QVERIFY(Child<QLabel>(dlg, "m_pLabelName")->isHidden());
            for (const char* pszShown : {"m_pLabelTip", "m_pEditUserName", "pPassword", "pVerPassword",
                                         "m_pChkAutoLogin", "pLoginBtn", "pCacelBtn"})
                QVERIFY2(Child<QWidget>(dlg, pszShown)->isVisible(), pszShown);
            QCOMPARE(Child<QLabel>(dlg, "m_pLabelTip")->text(),
                     QStringLiteral("Please create a super user for login."));
            QCOMPARE(Child<QPushButton>(dlg, "pLoginBtn")->text(), QStringLiteral("Register"));
            // This matters for LockUser: with no user registered it must neither lock the keyboard
            // nor, as checked after the loop, write a lock row. The Cancel button, hidden on the
            // unlock form, is shown here as well.
            QVERIFY(!CKBCmdReceverMgr::Instance()->IsLocked());
            QTest::mouseClick(Child<QPushButton>(dlg, "pCacelBtn"), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(!dlg.isVisible());
        }
        QVERIFY(TakeLogs().isEmpty());
    }

    void registration_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("verification");
        QTest::addColumn<QString>("tip");   // empty: registered
        QTest::addColumn<QString>("focus"); // after the attempt
        // Six characters is the shortest password accepted; the row with five shows the other side
        // of the limit.
        QTest::newRow("six characters") << "root"
                                        << "abcdef"
                                        << "abcdef"
                                        << ""
                                        << "";
        // The name is stored as "root", but the password keeps its blanks and counts as seven
        // characters.
        QTest::newRow("name trimmed, password as typed") << "  root "
                                                         << " ab cd "
                                                         << " ab cd "
                                                         << ""
                                                         << "";
        QTest::newRow("five characters") << "root"
                                         << "abcde"
                                         << "abcde"
                                         << "The length of password cannot be less than 6."
                                         << "pPassword";
        QTest::newRow("mismatch") << "root"
                                  << "abcdef"
                                  << "abcdeg"
                                  << "Password you typed do not match."
                                  << "pVerPassword";
        QTest::newRow("blank name") << "   "
                                    << "abcdef"
                                    << "abcdef"
                                    << "Please register super user."
                                    << "m_pEditUserName";
        // Two empty fields match each other and are also shorter than six, so this row shows that
        // the check for an empty password comes before the one for length.
        QTest::newRow("empty password") << "root"
                                        << ""
                                        << ""
                                        << "Password cannot be empty."
                                        << "pPassword";
    }
    void registration()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, verification);
        QFETCH(QString, tip);
        QFETCH(QString, focus);
        CHookPage page(20);
        CUserLoginDialog dlg(CUserLoginDialog::StartupLogin);
        dlg.show();
        Child<QLineEdit>(dlg, "m_pEditUserName")->setText(name);
        Password(dlg)->setText(password);
        Child<QLineEdit>(dlg, "pVerPassword")->setText(verification);
        // Return is sent to the dialog itself rather than to a field, and stands for a click on
        // the Register button.
        UiKit::SendKey(&dlg, Qt::Key_Return);

        if (!tip.isEmpty())
        {
            QCOMPARE(CToolTip::text(), tip);
            QCOMPARE(FocusName(dlg), focus);
            QVERIFY(dlg.isVisible());
            // Rejected is 0, which a QDialog also reports before it has finished. Only together
            // with the visibility check above does this show that the dialog is still open.
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            std::vector<CUser*> vUsers;
            Users()->GetAllUsers(vUsers);
            QVERIFY(vUsers.empty());
            QVERIFY(TakeLogs().isEmpty());
            return;
        }
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        CUser* pUser = Users()->FindUserByName("root");
        QVERIFY(pUser);
        const tagUserData data = pUser->GetUserData();
        QCOMPARE(data.Level, tagUserData::SuperAdmin);
        QCOMPARE(QString::fromLatin1(data.Password), password);
        // A login time above 0 shows that registering also logs the new user in, which the current
        // user and the single login row confirm.
        QVERIFY(data.LastLoginTime > 0);
        QCOMPARE(CurrentUser(), QStringLiteral("root"));
        QCOMPARE(TakeLogs(), (LogRows{{0, "User Login", data.LSH}}));
        // Unlike a login, a registration does not update the open pages.
        QCOMPARE(page.m_nUpdated, 0);
    }

    void fieldsHoldSixteenBytes()
    {
        CUserLoginDialog dlg(CUserLoginDialog::StartupLogin);
        dlg.show();
        for (const char* pszField : {"m_pEditUserName", "pPassword", "pVerPassword"})
        {
            QLineEdit* pEdit = Child<QLineEdit>(dlg, pszField);
            // Twenty letters are typed and the first sixteen, a to p, must remain. Each letter is
            // one byte in UTF-8, so characters and bytes agree here.
            QTest::keyClicks(pEdit, QStringLiteral("abcdefghijklmnopqrst"));
            QCOMPARE(pEdit->text(), QStringLiteral("abcdefghijklmnop"));
        }
        QLineEdit* pName = Child<QLineEdit>(dlg, "m_pEditUserName");
        pName->clear();
        // Typed key by key so that the field's own input handling applies. The slash is dropped
        // and the letters on either side stay.
        QTest::keyClicks(pName, QStringLiteral("a/b"));
        QCOMPARE(pName->text(), QStringLiteral("ab"));
    }

    void loginForm()
    {
        AddUsers();
        CUserLoginDialog dlg(CUserLoginDialog::StartupLogin);
        dlg.show();
        QCOMPARE(dlg.GetTitle(), QStringLiteral("Login"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(dlg.size(), QSize(350, 230));
        QVERIFY(Child<QLabel>(dlg, "m_pLabelTip")->text().isEmpty());
        for (const char* pszHidden : {"m_pLabelAdminName", "m_pEditUserName", "pVerPasswordLabel", "pVerPassword"})
            QVERIFY2(Child<QWidget>(dlg, pszHidden)->isHidden(), pszHidden);
        QCOMPARE(Items(Combo(dlg)), (QStringList{"root", "ann", "otto"}));
        QCOMPARE(Combo(dlg)->currentText(), QStringLiteral("otto")); // latest login
        QCompleter* pCompleter = Combo(dlg)->completer();
        QVERIFY(pCompleter);
        QCOMPARE(pCompleter->caseSensitivity(), Qt::CaseInsensitive);
        // Completion ignores case, so "AN" finds "ann". The login itself does not: loginRefusals
        // expects "OTTO" to be unknown.
        pCompleter->setCompletionPrefix(QStringLiteral("AN"));
        QCOMPARE(pCompleter->currentCompletion(), QStringLiteral("ann"));
        QCOMPARE(Child<QPushButton>(dlg, "pLoginBtn")->text(), QStringLiteral("Login"));

        // The switch form differs in its own title only; the window title stays "Login".
        CUserLoginDialog switchDlg(CUserLoginDialog::SwitchUser);
        QCOMPARE(switchDlg.GetTitle(), QStringLiteral("User Switch"));
        QCOMPARE(switchDlg.windowTitle(), QStringLiteral("Login"));
        QVERIFY(TakeLogs().isEmpty());
    }

    void loginRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("focus"); // empty: unchanged
        // The blanks are trimmed away, so this counts as an empty name although something was
        // typed.
        QTest::newRow("empty name") << "  "
                                    << "ottopw"
                                    << "User name cannot be empty."
                                    << "pUserComboBox";
        QTest::newRow("unknown user") << "nobody"
                                      << "ottopw"
                                      << "User does not exist."
                                      << "";
        QTest::newRow("name case counts") << "OTTO"
                                          << "ottopw"
                                          << "User does not exist."
                                          << "";
        QTest::newRow("empty password") << "ann"
                                        << ""
                                        << "Password cannot be empty."
                                        << "pPassword";
        QTest::newRow("wrong password") << "ann"
                                        << "ottopw"
                                        << "Password is incorrect."
                                        << "pPassword";
        // The leading blank makes the password wrong: names are trimmed before the comparison,
        // passwords are not.
        QTest::newRow("password blanks count") << "ann"
                                               << " annpw1"
                                               << "Password is incorrect."
                                               << "pPassword";
    }
    void loginRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, tip);
        QFETCH(QString, focus);
        AddUsers();
        CHookPage page(20);
        CUserLoginDialog dlg(CUserLoginDialog::StartupLogin);
        dlg.show();
        // Puts the focus where no refusal sends it, so a row with an empty focus value can show
        // that the focus was left alone.
        Child<QWidget>(dlg, "pLoginBtn")->setFocus();
        const int nTimes = Users()->FindUserByName("ann")->GetUserData().LoginTimes;
        Login(dlg, name, password);
        QCOMPARE(CToolTip::text(), tip);
        QCOMPARE(FocusName(dlg), focus.isEmpty() ? QStringLiteral("pLoginBtn") : focus);
        // Only a wrong password clears the field. After the other refusals the typed password
        // stays, so the user can correct the name alone.
        if (tip == QLatin1String("Password is incorrect."))
            QVERIFY(Password(dlg)->text().isEmpty());
        else
            QCOMPARE(Password(dlg)->text(), password);
        QVERIFY(dlg.isVisible());
        // The user from AddUsers stays logged in: a refused attempt must not log anybody out.
        QCOMPARE(CurrentUser(), QStringLiteral("otto"));
        QCOMPARE(Users()->FindUserByName("ann")->GetUserData().LoginTimes, nTimes);
        QVERIFY(TakeLogs().isEmpty());
        // Counters never go below 0, so a sum of 0 proves that both are 0.
        QCOMPARE(page.m_nBefore + page.m_nUpdated, 0);
    }

    void startupLogin()
    {
        AddUsers();
        Users()->UninitUserMgr(); // as at start-up: users loaded, nobody logged in
        Users()->InitUserMgr();
        const int nTimes = Users()->FindUserByName("ann")->GetUserData().LoginTimes;
        CHookPage page(20);
        CUserLoginDialog dlg(CUserLoginDialog::StartupLogin);
        dlg.show();
        // The blanks around the name must be trimmed for ann to be found.
        Combo(dlg)->setEditText(QStringLiteral("  ann  "));
        QTest::keyClicks(Password(dlg), QStringLiteral("annpw1"));
        QTest::keyClick(Password(dlg), Qt::Key_Return); // reaches the dialog from the field
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUser(), QStringLiteral("ann"));
        QCOMPARE(Users()->FindUserByName("ann")->GetUserData().LoginTimes, nTimes + 1);
        // Nobody was logged in before, so there is a login row and no logout row. The page hooks
        // still run, once before and once after.
        QCOMPARE(TakeLogs(), (LogRows{{0, "User Login", m_uAnn}}));
        QCOMPARE(page.m_nBefore, 1);
        QCOMPARE(page.m_nUpdated, 1);
    }

    void switchToTheSameUserAcceptsAtOnce()
    {
        AddUsers();
        CHookPage page(20);
        // A busy page would normally hold up the switch. Since the user does not change, it must
        // not even be asked.
        page.m_bBusy = true;
        const int nTimes = Users()->FindUserByName("otto")->GetUserData().LoginTimes;
        CUserLoginDialog dlg(CUserLoginDialog::SwitchUser);
        dlg.show();
        // The trailing blank is trimmed, so this is the current user. The dialog accepts without a
        // log row, a page hook or a higher login count.
        Login(dlg, QStringLiteral("otto "), QStringLiteral("ottopw"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(TakeLogs().isEmpty());
        QCOMPARE(page.m_nAsked + page.m_nBefore + page.m_nUpdated, 0);
        QCOMPARE(Users()->FindUserByName("otto")->GetUserData().LoginTimes, nTimes);
    }

    void switchAsksThePages_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("confirm");
        // With no busy page no question appears, so the confirm value has no effect in this row.
        QTest::newRow("all free") << false << false;
        QTest::newRow("busy, stop refused") << true << false;
        QTest::newRow("busy, stop confirmed") << true << true;
    }
    void switchAsksThePages()
    {
        QFETCH(bool, busy);
        QFETCH(bool, confirm);
        AddUsers();
        // The busy page stands between two free ones, so the checks can tell whether the dialog
        // stops just that page and updates the pages on both sides.
        CHookPage free1(20), busyPage(21), free2(22);
        busyPage.m_bBusy = busy;
        CUserLoginDialog dlg(CUserLoginDialog::SwitchUser);
        dlg.show();
        QString strQuestion;
        // The answer has to be arranged before Login, because the question is modal and Login does
        // not return until it is closed. A QVERIFY inside the lambda leaves only the lambda, so
        // the title is compared after Login.
        if (busy)
            UiKit::OnNextModal(
                [&](QWidget* p)
                {
                    auto* pBox = qobject_cast<CWarningDlg*>(p);
                    QVERIFY(pBox);
                    strQuestion = pBox->GetTitle();
                    confirm ? pBox->accept() : pBox->reject();
                });
        Login(dlg, QStringLiteral("ann"), QStringLiteral("annpw1"));
        if (busy)
            QCOMPARE(strQuestion, QStringLiteral("Information"));

        if (busy && !confirm)
        {
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QCOMPARE(CurrentUser(), QStringLiteral("otto"));
            QVERIFY(TakeLogs().isEmpty());
            // A refusal has to leave everything as it was: no page is stopped, no page gets a
            // hook, and otto stays logged in without a log row.
            QCOMPARE(busyPage.m_nStopped, 0);
            for (CHookPage* p : {&free1, &busyPage, &free2})
                QCOMPARE(p->m_nBefore + p->m_nUpdated, 0);
            return;
        }
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUser(), QStringLiteral("ann"));
        // The order of the rows counts: the logout carries the key of the old user, and the login
        // after it carries the key of the new one.
        QCOMPARE(TakeLogs(), (LogRows{{1, "User Logout", m_uOtto}, {0, "User Login", m_uAnn}}));
        // Only the page that refused is stopped, and only after the user confirmed.
        QCOMPARE(busyPage.m_nStopped, busy ? 1 : 0);
        QCOMPARE(free1.m_nStopped + free2.m_nStopped, 0);
        for (CHookPage* p : {&free1, &busyPage, &free2})
        {
            QCOMPARE(p->m_nBefore, 1);
            QCOMPARE(p->m_nUpdated, 1);
        }
    }

    void lockLists_data()
    {
        QTest::addColumn<QString>("locked");
        QTest::addColumn<QStringList>("items");
        // The list holds the super user and the locked user, and no third one. When root is locked
        // the two coincide and the name appears once.
        QTest::newRow("operator") << "otto" << QStringList{"root", "otto"};
        QTest::newRow("administrator") << "ann" << QStringList{"root", "ann"};
        QTest::newRow("super user") << "root" << QStringList{"root"};
    }
    void lockLists()
    {
        QFETCH(QString, locked);
        QFETCH(QStringList, items);
        AddUsers();
        // ann's password does not follow the pattern of name plus "pw" that gives "ottopw" and
        // "rootpw". The temporary byte arrays live until the end of this statement, so the
        // pointers stay valid during the call.
        LogIn(locked.toUtf8().constData(), locked == "ann" ? "annpw1" : (locked + "pw").toUtf8().constData());
        const unsigned int uLocked = Users()->FindUserByName(locked.toStdString())->GetLSH();
        CUserLoginDialog dlg(CUserLoginDialog::LockUser);
        dlg.show();
        QCOMPARE(dlg.GetTitle(), QStringLiteral("Unlock"));
        QCOMPARE(dlg.size(), QSize(350, 210));
        QCOMPARE(Items(Combo(dlg)), items);
        QVERIFY(!Combo(dlg)->isEditable());
        QVERIFY(AutoLogin(dlg)->isHidden());
        QVERIFY(Child<QWidget>(dlg, "pCacelBtn")->isHidden());
        QCOMPARE(Combo(dlg)->currentText(), locked); // logged in last
        // The keyboard is locked without any further call, and one row of type 2 carries the key
        // of the user who was locked.
        QVERIFY(CKBCmdReceverMgr::Instance()->IsLocked());
        QCOMPARE(TakeLogs(), (LogRows{{2, "User Lock", uLocked}}));
    }

    void unlock_data()
    {
        QTest::addColumn<QString>("unlocker");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("pagesUpdated");
        // Another user takes over here, so the pages must be updated. In the next row the user
        // stays the same and they are left alone.
        QTest::newRow("super user unlocks an administrator") << "root"
                                                             << "rootpw" << true;
        QTest::newRow("the locked user itself") << "ann"
                                                << "annpw1" << false;
    }
    void unlock()
    {
        QFETCH(QString, unlocker);
        QFETCH(QString, password);
        QFETCH(bool, pagesUpdated);
        AddUsers();
        LogIn("ann", "annpw1");
        CHookPage page(20);
        CUserLoginDialog dlg(CUserLoginDialog::LockUser);
        dlg.show();
        // Discards the lock row, so the later checks see only what the unlock attempts write.
        TakeLogs();
        // A wrong password must change nothing: the dialog stays open, the keyboard stays locked
        // and no row is written.
        Login(dlg, unlocker, QStringLiteral("wrong!"));
        QVERIFY(dlg.isVisible());
        QVERIFY(CKBCmdReceverMgr::Instance()->IsLocked());
        QVERIFY(TakeLogs().isEmpty());

        CUser* pUnlocker = Users()->FindUserByName(unlocker.toStdString());
        // A copy taken before the login, so the count can still be compared afterwards.
        const tagUserData before = pUnlocker->GetUserData();
        Login(dlg, unlocker, password);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!CKBCmdReceverMgr::Instance()->IsLocked());
        QCOMPARE(CurrentUser(), unlocker);
        // One unlock row with the key of the unlocking user is all that is written, even when root
        // takes over from ann: there is no separate logout or login row.
        QCOMPARE(TakeLogs(), (LogRows{{3, "User Unlock", before.LSH}}));
        // An unlock counts as a login for either user, unlike a switch to the same user, which
        // leaves the count alone.
        QCOMPARE(pUnlocker->GetUserData().LoginTimes, before.LoginTimes + 1);
        QCOMPARE(page.m_nBefore, pagesUpdated ? 1 : 0);
        QCOMPARE(page.m_nUpdated, pagesUpdated ? 1 : 0);
    }

    void autoLoginBoxFollowsRight401()
    {
        AddUsers();
        Cfg()->SetIsAutoLogin(true);
        Cfg()->Save();
        {
            CUserLoginDialog dlg(CUserLoginDialog::StartupLogin);
            dlg.show();
            QCOMPARE(Combo(dlg)->currentText(), QStringLiteral("otto"));
            QVERIFY(AutoLogin(dlg)->isVisible());
            // otto may see the setting but not change it: the box is shown, disabled, and ticked
            // as saved.
            QVERIFY(!AutoLogin(dlg)->isEnabled());
            QVERIFY(AutoLogin(dlg)->isChecked());
            Combo(dlg)->setCurrentIndex(Combo(dlg)->findText("ann"));
            QVERIFY(AutoLogin(dlg)->isEnabled());
            Combo(dlg)->setCurrentIndex(Combo(dlg)->findText("root"));
            QVERIFY(AutoLogin(dlg)->isEnabled());
            // Unticks the box while root is selected. Going back to otto must drop this unsaved
            // change and show the saved tick again.
            AutoLogin(dlg)->setChecked(false);
            Combo(dlg)->setCurrentIndex(Combo(dlg)->findText("otto")); // back to the saved state
            QVERIFY(!AutoLogin(dlg)->isEnabled());
            QVERIFY(AutoLogin(dlg)->isChecked());
            Login(dlg, QStringLiteral("otto"), QStringLiteral("ottopw"));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // A login by a user without the right leaves the stored setting on.
            QVERIFY(Cfg()->IsAutoLogin());
        }
        {
            // ann has the right, so her unticked box is stored when she logs in. The dialog is
            // never shown; Login works on it all the same.
            CUserLoginDialog dlg(CUserLoginDialog::SwitchUser);
            Combo(dlg)->setCurrentIndex(Combo(dlg)->findText("ann"));
            AutoLogin(dlg)->setChecked(false);
            Login(dlg, QStringLiteral("ann"), QStringLiteral("annpw1"));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // Saved: a reload from the database sees the change.
        CSingleton<CSystemCfgMgr>::Instance()->UninitSystemMgr();
        CSingleton<CSystemCfgMgr>::Instance()->InitSystemMgr();
        QVERIFY(!Cfg()->IsAutoLogin());
    }

    void escapeAndClose_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("closes");
        // The type travels as an int, which QtTest columns take without registering the enum, and
        // is cast back when the dialog is built.
        QTest::newRow("start-up") << int(CUserLoginDialog::StartupLogin) << true;
        QTest::newRow("switch") << int(CUserLoginDialog::SwitchUser) << false;
        QTest::newRow("lock") << int(CUserLoginDialog::LockUser) << false;
    }
    void escapeAndClose()
    {
        QFETCH(int, type);
        QFETCH(bool, closes);
        AddUsers();
        CUserLoginDialog dlg(static_cast<CUserLoginDialog::LoginType>(type));
        dlg.show();
        UiKit::SendKey(&dlg, Qt::Key_Escape);
        // Escape closes none of the three types. The start-up form differs only in obeying a close
        // request.
        QVERIFY(dlg.isVisible());
        // QWidget::close returns whether the widget was closed, so a dialog that ignores the
        // request gives false.
        QCOMPARE(dlg.close(), closes);
        QCOMPARE(dlg.isVisible(), !closes);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        if (!closes)
        {
            // The password is enough, because otto is preselected as the latest login. For the
            // switch he is also the current user, and for the lock he is the one locked, so both
            // types accept.
            Password(dlg)->setText(QStringLiteral("ottopw"));
            UiKit::SendKey(&dlg, Qt::Key_Enter); // Enter logs in
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(!dlg.isVisible());
        }
    }

    void cancelRejects()
    {
        AddUsers();
        CUserLoginDialog dlg(CUserLoginDialog::SwitchUser);
        dlg.show();
        // The password is correct, so a Cancel button that logged in by mistake would be noticed.
        Password(dlg)->setText(QStringLiteral("ottopw"));
        QTest::mouseClick(Child<QPushButton>(dlg, "pCacelBtn"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
        QVERIFY(TakeLogs().isEmpty());
    }

    void gallery()
    {
        auto save = [](QWidget& dlg, const char* pszName)
        {
            dlg.show();
            // Lets pending layout and paint events run before the picture is taken.
            QCoreApplication::processEvents();
            const QImage img = dlg.grab().toImage();
            QVERIFY(!img.isNull());
            QVERIFY(img.save(UiKit::GalleryPath(QString::fromLatin1(pszName))));
        };
        {
            // The registration form appears only while no user exists, so this picture has to come
            // before AddUsers.
            CUserLoginDialog dlg(CUserLoginDialog::StartupLogin);
            Child<QLineEdit>(dlg, "m_pEditUserName")->setText(QStringLiteral("root"));
            Password(dlg)->setText(QStringLiteral("secret"));
            save(dlg, "login_register");
        }
        AddUsers();
        {
            CUserLoginDialog dlg(CUserLoginDialog::StartupLogin);
            Password(dlg)->setText(QStringLiteral("ottopw"));
            save(dlg, "login_startup");
        }
        {
            CUserLoginDialog dlg(CUserLoginDialog::LockUser);
            save(dlg, "login_unlock");
        }
    }
};

QTEST_MAIN(TestUserLoginDialog)
#include "test_user_login_dialog.moc"
