// The lock and switch-user entries of the title strip: each runs the login
// dialog of its kind; a switch is refused while a broadcast runs, and a
// successful one closes the viewers the previous user opened.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "module/PreviewEx/VoiceIntercom.h"
#include "platform/orbnet/OrbNet.h"
#include "ui/MainFrame/ShellSite.h"
#include "ui/MainFrame/SnapShotDialog.h"
#include "ui/MainFrame/WindowTitle.h"
#include "ui/Public/Controls/ComboBoxes.h"
#include "ui/Public/UiKit.h"
#include "ui/UserMgr/UserLoginDialog.h"

using ShellTest::ShellSite;

namespace
{

// Acts on the next modal dialog as soon as it runs; records its title.
class ModalDriver : public QObject
{
public:
    // Has to be built before the call that opens the dialog, because that call blocks. The timer
    // then fires inside the dialog's event loop, finds it as the active modal widget and hands it
    // to act.
    explicit ModalDriver(std::function<void(CUserLoginDialog*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this,
                [this]
                {
                    if (auto* pDialog = qobject_cast<CUserLoginDialog*>(QApplication::activeModalWidget()))
                    {
                        // Stopped before act runs: a further tick would call it again on the same
                        // dialog, so each driver serves one dialog only.
                        m_timer.stop();
                        // Kept as a copy, since act usually ends the dialog.
                        m_strTitle = pDialog->GetTitle();
                        m_act(pDialog);
                    }
                });
        m_timer.start();
    }
    // Stays empty when no login dialog appeared, which the broadcast test uses as its proof.
    QString m_strTitle;

private:
    std::function<void(CUserLoginDialog*)> m_act;
    QTimer m_timer;
};

// Fills in the login dialog by the object names of its fields and submits it. The user box can be
// either editable or a fixed list, so the name is typed or selected; findText gives -1 for an
// unknown name, which selects nothing.
void LoginAs(CUserLoginDialog* pDialog, const QString& strName, const QString& strPassword)
{
    auto* pCombo = pDialog->findChild<CComboBox*>(QStringLiteral("pUserComboBox"));
    if (pCombo->isEditable())
        pCombo->setEditText(strName);
    else
        pCombo->setCurrentIndex(pCombo->findText(strName));
    pDialog->findChild<QLineEdit*>(QStringLiteral("pPassword"))->setText(strPassword);
    pDialog->OnLogin();
}

} // namespace

// Each test logs a user in, sets up a ModalDriver for the dialog it expects and triggers the
// action, which returns once the driver has ended that dialog. The drivers sit in their own blocks
// so that one is gone before the next starts its timer.
class TestUserSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }

    void switchClosesTheViewerOnlyWhenItSucceeds()
    {
        ShellSite site;
        QVERIFY(site.LoginRoot());
        CWindowTitle title(nullptr, true);
        title.SelectMenu(title.ActionById(1));
        // Turns null when the viewer is deleted, so both outcomes can be checked without touching
        // a dead object.
        QPointer<SnapShotDialog> pViewer = CWindowTitle::SnapshotViewer();
        QVERIFY(pViewer);

        {
            ModalDriver cancel([](CUserLoginDialog* pDialog) { pDialog->OnCancle(); });
            title.SelectMenu(title.ActionById(259));
            QCOMPARE(cancel.m_strTitle, QStringLiteral("User Switch"));
        }
        // Delivers any pending delete, so a viewer that was wrongly closed by the cancelled switch
        // would be noticed in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pViewer && pViewer->isVisible());

        {
            ModalDriver login([](CUserLoginDialog* pDialog) { LoginAs(pDialog, "otto", "ottopw"); });
            title.OnSwitchUser();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The successful switch has closed the viewer, and the flush above has carried out its
        // delete.
        QVERIFY(!pViewer);
        Corvane::tagUserData user;
        QVERIFY(ShellSite::Users()->GetCurrentUserData(user));
        QCOMPARE(QString::fromUtf8(user.Name), QStringLiteral("otto"));
    }

    void switchIsRefusedWhileABroadcastRuns()
    {
        ShellSite site;
        QVERIFY(site.LoginRoot());
        // The library is started before the broadcast and cleaned up after it has stopped.
        QVERIFY(ORBNET_Init());
        Corvane::CBroadcastCtrl* pBroadcast = Corvane::CSingleton<Corvane::CBroadcastCtrl>::Instance();
        QVERIFY(pBroadcast->StartBroadcast());
        CWindowTitle title(nullptr, true);
        // Should a dialog open after all, it is cancelled and the test fails.
        ModalDriver guard([](CUserLoginDialog* pDialog) { pDialog->OnCancle(); });
        title.OnSwitchUser();
        // Stopped before the checks, because a failing check leaves the function at once and would
        // keep the broadcast running for the next test.
        pBroadcast->StopBroadcast();
        ORBNET_Cleanup();
        QVERIFY(guard.m_strTitle.isEmpty());
        // The refusal consists of exactly one notice, with the title strip as its parent.
        QCOMPARE(site.m_notices.m_vNotices.size(), size_t(1));
        QCOMPARE(site.m_notices.m_vNotices[0].strText,
                 QStringLiteral("Some device is proceeding voice talk broadcast or voice talk, please stop first."));
        QCOMPARE(site.m_notices.m_vNotices[0].pParent, &title);
    }

    void lockButtonAndEntryRunTheUnlockDialog()
    {
        ShellSite site;
        QVERIFY(site.LoginOperator());
        CWindowTitle title(nullptr, true);
        {
            ModalDriver unlock([](CUserLoginDialog* pDialog) { LoginAs(pDialog, "otto", "ottopw"); });
            // Blocks until the driver has logged in again, so the title is ready for the
            // comparison.
            title.findChild<QPushButton*>(QStringLiteral("m_pLockBtn"))->click();
            QCOMPARE(unlock.m_strTitle, QStringLiteral("Unlock"));
        }
        {
            // The menu entry is answered with the root account although otto is the one logged in;
            // what is compared is the title of the dialog.
            ModalDriver unlock([](CUserLoginDialog* pDialog) { LoginAs(pDialog, "root", "rootpw"); });
            title.SelectMenu(title.ActionById(257));
            QCOMPARE(unlock.m_strTitle, QStringLiteral("Unlock"));
        }
    }
};

QTEST_MAIN(TestUserSwitch)
#include "test_user_switch.moc"
