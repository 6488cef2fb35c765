// The control keyboard: the driver callback, the receiver state and the
// action table that turns keyboard messages into live-view calls.
#include <QtTest>

#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/MainFrame/CustomEvent.h"
#include "ui/MainFrame/StandInPages.h"
#include "ui/SerialKB/KBCmdReceverMgr.h"
#include "ui/SerialKB/KBMsgProcThread.h"
#include "ui/SerialKB/SerialKB.h"

using Call = CMainViewContainer::CKeyboardCall;
using Calls = QList<Call>;
using Keys = QList<QPair<int, int>>; // action, number
// Registers the list types so that the data table can store them in QVariant columns and QFETCH
// can read them back. The aliases are needed because the comma inside QPair<int, int> would split
// the macro's argument.
Q_DECLARE_METATYPE(Calls)
Q_DECLARE_METATYPE(Keys)

namespace QTest
{
// QCOMPARE uses this to print calls that differ and frees the result with delete[], which is why
// the text is copied by qstrdup. Every kind other than MoveSelect is printed as "Ptz".
template <> char* toString(const Call& call)
{
    return qstrdup(QStringLiteral("%1(%2, %3, %4, %5)")
                       .arg(call.eKind == Call::MoveSelect ? "Move" : "Ptz")
                       .arg(call.nIndex)
                       .arg(call.nArg1)
                       .arg(call.nArg2)
                       .arg(call.nArg3)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// Takes the place of the real notice sink and records instead of showing. Event entries get the
// prefix "event:", so a notice sent by the wrong route fails the comparison with the expected
// texts. Parents are kept for plain notices only, so the two lists can differ in length.
class CRecordingSink : public CBusinessNoticeSink
{
public:
    QStringList m_listNotices;
    QList<QWidget*> m_listParents;
    void ShowInfoAtRightBottomANDAddEvent(const QString& strText, QWidget*) override
    {
        m_listNotices.append("event:" + strText);
    }
    void ShowInformationAtScreenRightBottom(const QString& strText, QWidget* pWidget, bool) override
    {
        m_listNotices.append(strText);
        m_listParents.append(pWidget);
    }
    void ShowLastErrorInfo(uint32_t, uint32_t, const QString&, const QString&, QWidget*) override {}
};

// Records the keyboard events posted to it.
class CEventRecorder : public QObject
{
public:
    QList<QVector<QVariant>> m_listEvents;

protected:
    void customEvent(QEvent* pEvent) override
    {
        // A failed QCOMPARE returns from the function, so the cast below is reached only for the
        // expected event type. Data slots 33 to 37 are stored as indexes 0 to 4.
        QCOMPARE(int(pEvent->type()), 1106);
        const auto* p = static_cast<qCorvane::CCustomEvent*>(pEvent);
        m_listEvents.append({p->GetData(33), p->GetData(34), p->GetData(35), p->GetData(36), p->GetData(37)});
    }
};

// Differs from the receiver's initial index of -1, so setting it counts as selecting a window.
constexpr int kWnd = 7;
const QString kSwitchMode = QStringLiteral("The keyboard is currently switch window mode.");
const QString kPtzMode = QStringLiteral("The keyboard is currently PTZ control mode.");

class TestSerialKB : public QObject
{
    Q_OBJECT

    CRecordingSink m_sink;

    // Plays the driver's part: it calls the callback with message 1324 and the processor as its
    // receiver. The callback merely posts an event, so the posted events are delivered here, and
    // the caller sees the full effect as soon as Press returns.
    static void Press(CKBMsgProcThread& proc, int nAction, int nNumber)
    {
        char code[] = "K";
        char param[] = "";
        QCOMPARE(g_MsgCallBack_VELMORA(1324, nAction, nNumber, 0, code, param, &proc), 1);
        QCoreApplication::sendPostedEvents(&proc);
    }
    static CMainViewContainer* Container() { return CMainViewContainer::Instance(); }

private slots:
    // The sink is registered by address and is a member of the test object, so it outlives every
    // test function. It is unregistered again at the end.
    void initTestCase() { qCorvane::SetBusinessNoticeSink(&m_sink); }
    void cleanupTestCase() { qCorvane::SetBusinessNoticeSink(nullptr); }
    void init()
    {
        m_sink.m_listNotices.clear();
        m_sink.m_listParents.clear();
        // Taking the calls and dropping the result empties the container's record, which is shared
        // by all tests.
        Container()->TakeKeyboardCalls();
    }

    // Runs first: the receiver state is process-wide.
    void dropsEverythingBeforeAWindowIsSelected()
    {
        // Qt Test runs the slots in the order of their declaration, so this function must stay
        // ahead of those that select a window.
        CKBCmdReceverMgr* pReceiver = CKBCmdReceverMgr::Instance();
        pReceiver->SetCurPreviewWndIndex(-1); // equal to the initial index: still no receiver
        QCOMPARE(pReceiver->GetCurPreviewWndIndex(), -1);
        CKBMsgProcThread proc;
        // The codes are a direction, stop, the mode switch and a preset. The mode switch must be
        // dropped as well, so the processor stays in PTZ mode.
        for (int nAction : {3021, 3041, 3044, 5000})
            Press(proc, nAction, 3);
        QVERIFY(Container()->TakeKeyboardCalls().isEmpty());
        QVERIFY(m_sink.m_listNotices.isEmpty());
        QVERIFY(!proc.IsWindowSwitchMode());

        pReceiver->SetCurPreviewWndIndex(kWnd);
        pReceiver->SetCurPreviewWndIndex(kWnd);
        QCOMPARE(pReceiver->GetCurPreviewWndIndex(), kWnd);
    }

    void callbackPostsOnlyKeyboardMessages()
    {
        CEventRecorder recorder;
        char code[] = "Jx";
        // The two bytes after the p form one character in UTF-8, so the decoded text has two
        // characters, not three.
        char param[] = "p\xc3\xa9"; // UTF-8 locale text
        // Only message 1324 is accepted. Other messages return 0 and post nothing, while 1324
        // returns 1 even when there is no receiver.
        QCOMPARE(g_MsgCallBack_VELMORA(1323, 3021, 1, 2, code, param, &recorder), 0);
        QCOMPARE(g_MsgCallBack_VELMORA(0, 3021, 1, 2, code, param, &recorder), 0);
        QCoreApplication::sendPostedEvents(&recorder);
        QVERIFY(recorder.m_listEvents.isEmpty());

        QCOMPARE(g_MsgCallBack_VELMORA(1324, 3021, 5, 9, code, param, &recorder), 1);
        QCOMPARE(g_MsgCallBack_VELMORA(1324, 1, 2, 3, nullptr, nullptr, nullptr), 1); // no receiver: nothing
        QVERIFY(recorder.m_listEvents.isEmpty());                                     // posted, not sent
        QCoreApplication::sendPostedEvents(&recorder);
        QCOMPARE(recorder.m_listEvents.size(), 1);
        const QVector<QVariant>& values = recorder.m_listEvents.first();
        QCOMPARE(values[0], QVariant(3021u));
        QCOMPARE(values[1], QVariant(5u));
        QCOMPARE(values[2], QVariant(9u));
        QCOMPARE(values[3].toString(), QStringLiteral("Jx"));
        QCOMPARE(values[4].toString(), QString::fromUtf8("p\xc3\xa9"));
    }

    void callbackFromAnotherThreadIsHandledOnTheProcessorsThread()
    {
        CEventRecorder recorder;
        // The callback runs on the driver's thread, while the recorder belongs to the test's
        // thread and gets the event when that thread delivers its posted events. By then the
        // driver's stack buffer is gone, so the event has to carry its own copy of the text.
        QThread* pDriver = QThread::create(
            [&recorder]()
            {
                char code[] = "";
                g_MsgCallBack_VELMORA(1324, 3022, 1, 0, code, code, &recorder);
            });
        pDriver->start();
        pDriver->wait();
        delete pDriver;
        QCoreApplication::sendPostedEvents(&recorder);
        QCOMPARE(recorder.m_listEvents.size(), 1);
    }

    void mapsActionCodes_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("command");
        // Each pair is an action code and the expected command, where -1 means none. Commands in
        // the 3000 and 4000 ranges are the code without its thousands, so 3021 and 4021 both give
        // 21. The exceptions are 3052, which gives 29 like 3029, and 5000, which gives 39. Many
        // rows sit just outside a mapped range, such as 3020 and 3025 around 3021 to 3024.
        const QList<QPair<int, int>> rows = {
            {3001, -1}, {3002, 2},  {3003, 3},  {3004, -1}, {3010, -1}, {3011, 11}, {3013, 13}, {3016, 16}, {3017, -1},
            {3020, -1}, {3021, 21}, {3024, 24}, {3025, -1}, {3028, -1}, {3029, 29}, {3030, -1}, {3041, -1}, {3044, -1},
            {3052, 29}, {4020, -1}, {4021, 21}, {4024, 24}, {4025, -1}, {4999, -1}, {5000, 39}, {5001, -1}, {0, -1},
        };
        for (const auto& row : rows)
            QTest::addRow("%d", row.first) << row.first << row.second;
    }
    void mapsActionCodes()
    {
        QFETCH(int, action);
        QFETCH(int, command);
        QCOMPARE(CKBMsgProcThread::MapActionToPtzCommand(action), command);
    }

    void actionTable_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<Calls>("calls");
        QTest::addColumn<QStringList>("notices");
        // Builds an expected call as command, flag and speed. Flag 0 starts a movement and 1 stops
        // it; a preset call carries its number there instead.
        auto ptz = [](int nCmd, int nFlag, int nSpeed) { return Call{Call::PtzControl, kWnd, nCmd, nFlag, nSpeed}; };
        auto move = [](int nDirection) { return Call{Call::MoveSelect, kWnd, nDirection, 0, 0}; };

        // Stop names no movement itself, so the processor has to remember the last one: 3021 sends
        // command 21 with flag 0, and 3041 repeats 21 with flag 1. The key's number is passed on
        // as the speed, here 5 and then 0.
        QTest::newRow("up at speed 5, then stop")
            << Keys{{3021, 5}, {3041, 0}} << Calls{ptz(21, 0, 5), ptz(21, 1, 0)} << QStringList{};
        // With nothing remembered, stop still reaches the container, with command -1 and its own
        // number as the speed.
        QTest::newRow("stop with nothing started") << Keys{{3041, 2}} << Calls{ptz(-1, 1, 2)} << QStringList{};
        QTest::newRow("lens and light keep their number as speed")
            << Keys{{3002, 1}, {3011, 4}, {3016, 6}, {3029, 2}, {3052, 3}, {4023, 7}}
            << Calls{ptz(2, 0, 1), ptz(11, 0, 4), ptz(16, 0, 6), ptz(29, 0, 2), ptz(29, 0, 3), ptz(23, 0, 7)}
            << QStringList{};
        // The preset number fills both the flag and the speed, so 12 appears twice.
        QTest::newRow("preset 12") << Keys{{5000, 12}} << Calls{ptz(39, 12, 12)} << QStringList{};
        // Preset command 39 does not replace the remembered 22, so the following stop still ends
        // the movement.
        QTest::newRow("preset call is not what stop stops")
            << Keys{{3022, 3}, {5000, 4}, {3041, 0}} << Calls{ptz(22, 0, 3), ptz(39, 4, 4), ptz(22, 1, 0)}
            << QStringList{};
        // An unmapped code is passed on as command -1 and also overwrites the remembered 21, so
        // the stop after it carries -1.
        QTest::newRow("unmapped 3005 passes none, stop stops none")
            << Keys{{3021, 5}, {3005, 1}, {3041, 0}} << Calls{ptz(21, 0, 5), ptz(-1, 0, 1), ptz(-1, 1, 0)}
            << QStringList{};
        // The first 3044 shows a notice and makes no call. The second shows the other notice and
        // also passes on a start call with command -1 and speed 0.
        QTest::newRow("mode toggles twice") << Keys{{3044, 0}, {3023, 1}, {3044, 0}} << Calls{move(2), ptz(-1, 0, 0)}
                                            << QStringList{kSwitchMode, kPtzMode};
        // The direction is the action code minus 3021, so 3021 to 3024 give 0 to 3. The key's
        // number plays no part.
        QTest::newRow("window-switch mode moves in four directions")
            << Keys{{3044, 0}, {3021, 1}, {3022, 1}, {3023, 1}, {3024, 1}} << Calls{move(0), move(1), move(2), move(3)}
            << QStringList{kSwitchMode};
        // 4021 means command 21 in PTZ mode but is no direction key here, so it is dropped like
        // stop, presets and lens codes.
        QTest::newRow("window-switch mode ignores the rest")
            << Keys{{3044, 0}, {3041, 0}, {4021, 1}, {5000, 3}, {3002, 1}, {3011, 1}} << Calls{}
            << QStringList{kSwitchMode};
        // The call with command -1 made on returning to PTZ mode replaces the remembered 21, so
        // stop then sends -1.
        QTest::newRow("stop after returning to PTZ mode stops none")
            << Keys{{3021, 5}, {3044, 0}, {3044, 0}, {3041, 0}} << Calls{ptz(21, 0, 5), ptz(-1, 0, 0), ptz(-1, 1, 0)}
            << QStringList{kSwitchMode, kPtzMode};
    }
    void actionTable()
    {
        QFETCH(Keys, keys);
        QFETCH(Calls, calls);
        QFETCH(QStringList, notices);
        CKBCmdReceverMgr::Instance()->SetCurPreviewWndIndex(kWnd);
        QWidget parent;
        CSerialKB::Instance()->SetParentWnd(&parent);
        // A new processor for each row starts in PTZ mode with no remembered command. The receiver
        // and the container are shared between rows, which is why the window index is set again
        // each time.
        CKBMsgProcThread proc;
        for (const auto& key : keys)
            Press(proc, key.first, key.second);
        QCOMPARE(Container()->TakeKeyboardCalls(), calls);
        QCOMPARE(m_sink.m_listNotices, notices);
        for (QWidget* pParent : m_sink.m_listParents)
            QCOMPARE(pParent, &parent);
    }

    void lockedClientDropsEvents()
    {
        CKBCmdReceverMgr* pReceiver = CKBCmdReceverMgr::Instance();
        pReceiver->SetCurPreviewWndIndex(kWnd);
        CKBMsgProcThread proc;
        pReceiver->SetLocked(true);
        Press(proc, 3021, 5);
        // The mode switch is dropped while locked and not made up for later: after unlocking, 3021
        // gives a PTZ call and not a window move.
        Press(proc, 3044, 0);
        QVERIFY(Container()->TakeKeyboardCalls().isEmpty());
        QVERIFY(m_sink.m_listNotices.isEmpty());
        QVERIFY(!proc.IsWindowSwitchMode());
        // The lock belongs to the process-wide receiver; left on, it would make the tests that
        // follow drop their keys.
        pReceiver->SetLocked(false);
        Press(proc, 3021, 5);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(Container()->TakeKeyboardCalls(), (Calls{{Call::PtzControl, kWnd, 21, 0, 5}}));
    }

    void otherEventTypesAreIgnored()
    {
        CKBCmdReceverMgr::Instance()->SetCurPreviewWndIndex(kWnd);
        CKBMsgProcThread proc;
        qCorvane::CCustomEvent event(qCorvane::kEventShowPage);
        // The event carries a valid action code in the slot used by keyboard events, so its type
        // is the only thing that can get it ignored.
        event.SetData(3021u, 33);
        QCoreApplication::sendEvent(&proc, &event);
        QVERIFY(Container()->TakeKeyboardCalls().isEmpty());
    }

    void keyboardObjectOpensNothing()
    {
        CSerialKB* pKB = CSerialKB::Instance();
        // -1 is the one number here that reports success; 0 and 3 both fail, and none of the calls
        // shows a notice.
        QVERIFY(pKB->OpenSerialKB(-1));
        QVERIFY(!pKB->OpenSerialKB(0));
        QVERIFY(!pKB->OpenSerialKB(3));
        pKB->CloseSerialKB();
        pKB->ShowKBMsg(QString());
        QVERIFY(m_sink.m_listNotices.isEmpty());
        // Without a parent window the message is still shown, with a null parent; an empty message
        // is dropped.
        pKB->SetParentWnd(nullptr);
        pKB->ShowKBMsg(QStringLiteral("x"));
        QCOMPARE(m_sink.m_listNotices, QStringList{QStringLiteral("x")});
        QCOMPARE(m_sink.m_listParents.first(), nullptr);
    }
};

QTEST_MAIN(TestSerialKB)
#include "test_serialkb.moc"
