/*
 * Checks the corner notices, the snapshot notice, the event list and the message box, as the GUI
 * thread and worker threads drive them. One manager is registered as the shared instance, and an
 * event-list target records each text with its calling thread in a locked log. Before each test
 * function the log is emptied and the cursor is parked off screen; afterwards both notice
 * instances are deleted, so every function starts without a notice. Timer expiry is fired by hand
 * and screens are faked where positions matter. Worker tests look at the state before and after
 * they process events, because widget work has to wait for the GUI thread.
 */
#include <atomic>
#include <mutex>

#include <QSignalSpy>
#include <QTextBrowser>
#include <QThread>
#include <QtTest>

#include "ui/Public/Dialogs/BusinessInterfaceMgr.h"
#include "ui/Public/Dialogs/InformationDlg.h"
#include "ui/Public/Dialogs/WarningDlg.h"
#include "ui/Public/UiKit.h"

namespace {

// Event-list entries as the event model would receive them.
struct CEventLog
{
    std::mutex mutex; // not QMutex: its futexes are invisible to the thread sanitizer
    // The two lists are filled together under the mutex, so an index in one belongs to the same
    // index in the other.
    QStringList texts;
    QList<QThread*> threads;
};

// QTimer::timeout is a private signal that outside code cannot emit directly, so it is invoked by
// name through the meta-object. The connected slots run before this returns, with no waiting. The
// timer itself is neither stopped nor restarted by the call.
void Expire(CInformationDlg* pNotice)
{
    QMetaObject::invokeMethod(pNotice->HideTimer(), "timeout");
}

} // namespace

class TestNoticesFacade : public QObject
{
    Q_OBJECT
private slots:
    // Besides Qt Test's own call before the first test, eventWithoutModel calls this again to
    // restore the event target. Each call makes a new manager and points both m_pMgr and
    // m_sInstance at it; qApp owns them as children, so no test deletes one.
    void initTestCase()
    {
        UiKit::InstallClientStyle();
        m_pMgr = new CBusinessInterfaceMgr(qApp);
        CBusinessInterfaceMgr::m_sInstance = m_pMgr;
        // The target runs on whichever thread reports the event. That is why it takes the lock and
        // why the current thread is worth recording.
        qCorvane::SetEventListTarget([this](const QString& strText, const QDateTime&) {
            std::lock_guard<std::mutex> lock(m_log.mutex);
            m_log.texts << strText;
            m_log.threads << QThread::currentThread();
        });
    }
    void init()
    {
        std::lock_guard<std::mutex> lock(m_log.mutex);
        m_log.texts.clear();
        m_log.threads.clear();
        // A pointer resting over a notice keeps it open when its timer expires (see
        // cursorKeepsNotice), so the cursor must start away from every notice.
        QCursor::setPos(-500, -500);
    }
    // Instance() may be null here, and deleting null does nothing. hideWithoutNotice and
    // emptyTextsDoNothing expect a null Instance() when they start, so a notice left over from an
    // earlier test would fail them.
    void cleanup()
    {
        delete CInformationDlg::Instance();
        delete CSnapshotInfoWnd::Instance();
    }

    void reuseAndRestart()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        CInformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("First"), nullptr, false);
        QPointer<CInformationDlg> first = CInformationDlg::Instance();
        QVERIFY(first && first->isVisible());
        // QRect::right() is left + width - 1. The available area is 1920 by 1040, so its last
        // pixel is (1919, 1039), and the notice starts 200 left of and 150 above it, at (1719,
        // 889). The full screen height of 1080 would give a different y.
        QCOMPARE(first->pos(), QPoint(1919 - 200, 1039 - 150));
        // Cuts the running time to 500 ms. A remaining time above 2500 after the second call can
        // then only come from a restart, and the interval has to be back at kShowMs.
        first->HideTimer()->start(500);
        CInformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("Second"), nullptr, false);
        QCOMPARE(CInformationDlg::Instance(), first.data());
        QCOMPARE(first->TextBrowser()->toPlainText(), QStringLiteral("Second"));
        QVERIFY(first->HideTimer()->remainingTime() > 2500);
        QCOMPARE(first->HideTimer()->interval(), CInformationDlg::kShowMs);
        QVERIFY(first->HideTimer()->isSingleShot());
    }

    void cursorKeepsNotice()
    {
        CInformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("Saved."), nullptr, false);
        CInformationDlg* pNotice = CInformationDlg::Instance();
        QCursor::setPos(pNotice->geometry().center());
        // With the timer stopped first, an active timer after the expiry proves that the expiry
        // handler started it again because the cursor was over the notice.
        pNotice->HideTimer()->stop();
        Expire(pNotice);
        QVERIFY(pNotice->isVisible());
        QVERIFY(pNotice->HideTimer()->isActive());
        QCursor::setPos(-500, -500);
        Expire(pNotice);
        QVERIFY(!pNotice->isVisible());
        // Hidden, not deleted: the next call reuses it.
        CInformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("Again"), nullptr, false);
        QCOMPARE(CInformationDlg::Instance(), pNotice);
        QVERIFY(pNotice->isVisible());
        CInformationDlg::HideInformation();
        QVERIFY(!pNotice->isVisible());
    }

    void hideWithoutNotice()
    {
        // Hiding must not create a notice as a side effect, so Instance() is null both before and
        // after the call.
        QVERIFY(!CInformationDlg::Instance());
        CInformationDlg::HideInformation();
        QVERIFY(!CInformationDlg::Instance());
    }

    void plainTextIsNotMarkup()
    {
        CInformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("<b>Cam</b> <img src=x>"), nullptr, false);
        QTextBrowser* pText = CInformationDlg::Instance()->TextBrowser();
        // Had the text been read as HTML, the tags would be missing from the plain text. Getting
        // the same characters back shows that they were inserted literally.
        QCOMPARE(pText->toPlainText(), QStringLiteral("<b>Cam</b> <img src=x>"));
        QVERIFY(CInformationDlg::Instance()->FolderUrl().isEmpty());
    }

    void linkModeOpensOnlyItsFolder()
    {
        QList<QUrl> opened;
        // The opener holds a reference to the local list, so it is removed at the end of the
        // function, before the list goes away.
        CInformationDlg::SetUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        // The folder name contains markup characters and a quote, which would break a link built
        // without escaping. The visible text must still equal the path, and the folder is the path
        // without its last part, clip.mp4.
        const QString strPath = QStringLiteral("/tmp/rec/<b>x\"y/clip.mp4");
        CInformationDlg::ShowInformationAtScreenRightBottom(strPath, nullptr, true);
        CInformationDlg* pNotice = CInformationDlg::Instance();
        QTextBrowser* pText = pNotice->TextBrowser();
        QCOMPARE(pText->toPlainText(), strPath);
        QCOMPARE(pNotice->FolderUrl(), QUrl::fromLocalFile(QStringLiteral("/tmp/rec/<b>x\"y")));
        // Whatever URL the click reports, the notice opens its own folder.
        emit pText->anchorClicked(QUrl(QStringLiteral("file:///etc")));
        emit pText->anchorClicked(QUrl(QStringLiteral("http://example.invalid/")));
        // Two clicks were reported with two foreign URLs, yet exactly one opening is expected, and
        // it is the notice's own folder.
        QCOMPARE(opened, QList<QUrl>{pNotice->FolderUrl()});
        // Back in plain mode a click opens nothing.
        CInformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("Plain"), nullptr, false);
        emit pText->anchorClicked(QUrl(QStringLiteral("file:///tmp")));
        QCOMPARE(opened.size(), 1);
        CInformationDlg::SetUrlOpener(nullptr);
    }

    void placementFollowsWidgetScreen()
    {
        UiKit::ScopedScreens screens(UiKit::TwoSmallScreens());
        QWidget window;
        // The window starts at x = 900, on the second screen, which covers x from 800 to 1599. The
        // notice therefore goes to (1399, 449). Without a widget the first screen is used, which
        // gives (599, 449).
        window.setGeometry(900, 100, 300, 200);
        window.show();
        CInformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("Right screen"), &window, false);
        QCOMPARE(CInformationDlg::Instance()->pos(), QPoint(1599 - 200, 599 - 150));
        QCOMPARE(CInformationDlg::Instance()->parentWidget(), &window);
        CInformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("First screen"), nullptr, false);
        QCOMPARE(CInformationDlg::Instance()->pos(), QPoint(799 - 200, 599 - 150));
    }

    void plainAndSnapshotTogether()
    {
        QStringList viewed;
        CSnapshotInfoWnd::SetViewerOpener([&](QWidget*, const QString& strPath) { viewed << strPath; });
        CInformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("Saved."), nullptr, false);
        // The file does not exist, but the notice must still appear and keep the path as it was
        // given.
        CSnapshotInfoWnd::ShowInformationAtScreenRightBottom(QStringLiteral("/no/such/snap.jpg"), nullptr);
        QVERIFY(CInformationDlg::Instance()->isVisible());
        CSnapshotInfoWnd* pSnap = CSnapshotInfoWnd::Instance();
        QVERIFY(pSnap && pSnap->isVisible());
        // The cast gives both pointers one type for the comparison. The snapshot notice has an
        // instance of its own, so showing it neither replaces nor hides the plain one.
        QVERIFY(static_cast<CInformationDlg*>(pSnap) != CInformationDlg::Instance());
        QCOMPARE(pSnap->FilePath(), QStringLiteral("/no/such/snap.jpg"));
        // A double click anywhere in the notice, here near its top left corner, hands the path to
        // the viewer and hides the notice.
        QTest::mouseDClick(pSnap, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(viewed, QStringList{QStringLiteral("/no/such/snap.jpg")});
        QVERIFY(!pSnap->isVisible());
        CSnapshotInfoWnd::SetViewerOpener(nullptr);
    }

    void emptyTextsDoNothing()
    {
        // Each entry point is tried with an empty text; none may create a notice or add an
        // event-list entry.
        m_pMgr->ShowInformationAtScreenRightBottom(QString(), nullptr, false);
        m_pMgr->ShowInfoAtRightBottomANDAddEvent(QString(), nullptr);
        m_pMgr->ShowSnapshotAtScreenRightBottom(QString(), nullptr);
        CBusinessInterfaceMgr::ShowEventInformation(QString());
        QVERIFY(!CInformationDlg::Instance());
        QVERIFY(!CSnapshotInfoWnd::Instance());
        QVERIFY(m_log.texts.isEmpty());
    }

    void errorTextComposition()
    {
        // The text with empty device and message serves as the base for the later comparisons, so
        // only its beginning is fixed here. Non-empty parts go in front, each followed by one
        // space; an empty device name leaves no stray space behind.
        const QString strCatalogue = CBusinessInterfaceMgr::GetLastErrorInfo(0, 5, QString(), QString());
        QVERIFY(strCatalogue.startsWith(QStringLiteral("Error code is 5.")));
        QCOMPARE(CBusinessInterfaceMgr::GetLastErrorInfo(0, 5, QStringLiteral("Cam 1"),
                                                         QStringLiteral("Start remote playback failed!")),
                 QStringLiteral("Cam 1 Start remote playback failed! ") + strCatalogue);
        QCOMPARE(CBusinessInterfaceMgr::GetLastErrorInfo(0, 5, QString(), QStringLiteral("Failed!")),
                 QStringLiteral("Failed! ") + strCatalogue);
        // One call must both log the text and show it, with the same wording in each place.
        m_pMgr->ShowLastErrorInfo(0, 5, QString(), QStringLiteral("Failed!"), nullptr);
        QCOMPARE(m_log.texts, QStringList{QStringLiteral("Failed! ") + strCatalogue});
        QCOMPARE(CInformationDlg::Instance()->TextBrowser()->toPlainText(), QStringLiteral("Failed! ") + strCatalogue);
        // The business helpers reach the facade through the notice sink.
        QCOMPARE(qCorvane::GetBusinessNoticeSink(), static_cast<CBusinessNoticeSink*>(m_pMgr));
    }

    void eventWithoutModel()
    {
        // With no target set, the entry has nowhere to go and the call must simply return. The
        // set-up is then repeated so that later tests log again.
        qCorvane::SetEventListTarget(nullptr);
        CBusinessInterfaceMgr::ShowEventInformation(QStringLiteral("No list yet"));
        initTestCase();
    }

    void fromWorkerThread()
    {
        QWidget* pWindow = new QWidget;
        pWindow->show();
        QPointer<QWidget> gone = new QWidget;
        QThread* pWorker = QThread::create([&]() {
            m_pMgr->ShowInfoAtRightBottomANDAddEvent(QStringLiteral("From worker"), pWindow);
            m_pMgr->ShowSnapshotAtScreenRightBottom(QStringLiteral("/x/y.jpg"), gone.data());
        });
        pWorker->start();
        // wait() blocks the GUI thread without processing events, so anything the worker queued is
        // still pending afterwards. If the worker's calls waited for the GUI thread, neither side
        // could go on and this would time out.
        QVERIFY(pWorker->wait(5000));
        // The event-list entry was added on the worker; no widget work yet.
        // Read under the log's lock: QThread::wait() orders nothing that the
        // thread sanitizer can see.
        QStringList texts;
        QThread* pLogged = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_log.mutex);
            texts = m_log.texts;
            // value(0) yields null for an empty list, so a missing entry shows up as a failed
            // comparison and not as an out-of-range access.
            pLogged = m_log.threads.value(0);
        }
        // The snapshot call adds no event-list entry, so the log holds just the one text.
        QCOMPARE(texts, QStringList{QStringLiteral("From worker")});
        QCOMPARE(pLogged, pWorker);
        QVERIFY(!CInformationDlg::Instance());
        // A widget destroyed before the queued call runs counts as none.
        delete gone.data();
        QCoreApplication::processEvents();
        QVERIFY(CInformationDlg::Instance() && CInformationDlg::Instance()->isVisible());
        QCOMPARE(CInformationDlg::Instance()->parentWidget(), pWindow);
        QVERIFY(CSnapshotInfoWnd::Instance() && !CSnapshotInfoWnd::Instance()->parentWidget());
        delete pWorker;
        // The plain notice is a child of pWindow. It is deleted first, through its instance, and
        // the window after it; the regular cleanup that follows then finds no notice left.
        cleanup();
        delete pWindow;
    }

    void messageBoxFromWorkerDoesNotWait()
    {
        std::atomic<bool> bReturned{false}; // QThread::wait() orders nothing the sanitizer sees
        QThread* pWorker = QThread::create([&]() {
            m_pMgr->ShowMessageInfo(QStringLiteral("Information"), QStringLiteral("From worker"), nullptr);
            bReturned = true;
        });
        pWorker->start();
        QVERIFY(pWorker->wait(5000));
        QVERIFY(bReturned);
        QVERIFY(!QApplication::activeModalWidget());
        // On the GUI thread the queued call opens the box and waits for it.
        QString strSeen;
        // Must be armed before events are processed: the queued call does not return until the box
        // is closed, so the key press has to come from a timer that fires inside the box's own
        // event loop.
        UiKit::OnNextModal([&](QWidget* p) {
            strSeen = static_cast<CWarningDlg*>(p)->GetTitle();
            UiKit::SendKey(p, Qt::Key_Return);
        });
        QCoreApplication::processEvents();
        QCOMPARE(strSeen, QStringLiteral("Information"));
        delete pWorker;
        // From the GUI thread the call returns after the box is closed.
        bool bClosed = false;
        UiKit::OnNextModal([&](QWidget* p) {
            bClosed = true;
            UiKit::SendKey(p, Qt::Key_Return);
        });
        m_pMgr->ShowMessageInfo(QStringLiteral("Information"), QStringLiteral("GUI"), nullptr);
        // The flag is set inside the box's event loop. Finding it true right after the call shows
        // that the box was open in the meantime and that the call waited for it.
        QVERIFY(bClosed);
    }

private:
    // Owned by qApp; the pointer moves to the newest manager whenever initTestCase runs.
    CBusinessInterfaceMgr* m_pMgr = nullptr;
    CEventLog m_log;
};

QTEST_MAIN(TestNoticesFacade)
#include "test_notices_facade.moc"
