// The window layout: the live records that follow the tab hosts, and the
// file "ClientRestore.xml" with its read rules, encodings and atomic save.
#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <unistd.h>

#include "ui/Public/UiKit.h"
#include "ui/MainFrame/ClientRestoreMgr.h"

namespace {

// WriteOnly truncates, so earlier content is replaced as a whole. The local QFile flushes and
// closes when the function ends, which is why a LoadXml() right after the call sees all the data.
// A QVERIFY that fails in here records the failure but returns only from this helper.
void WriteFile(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Turns the values into plain numbers so that tests can compare them with lists such as {1, 15,
// 15}. Order and duplicates are kept.
QList<int> Types(const CClientReaderProperty* pReader)
{
    QList<int> list;
    for (FrameType e : pReader->m_vValues)
        list << e;
    return list;
}

} // namespace

// Records leave the window layout before their widgets go.
struct CClearAtEnd
{
    // Declare it after the widgets: locals die in reverse order, so Clear() then runs while the
    // widgets still exist, even when a failed check leaves the test early. cleanup() alone would
    // be too late, as it runs after the test function has returned.
    ~CClearAtEnd() { ClientRestoreMgr::Instance()->Clear(); }
};

// The tests share one ClientRestoreMgr and one directory. cleanup() empties the manager between
// tests, but the file stays until WriteFile() or SaveXml() replaces it, so a test that loads must
// first write its own content.
class TestClientRestore : public QObject
{
    Q_OBJECT

private:
    ClientRestoreMgr* Mgr() { return ClientRestoreMgr::Instance(); }
    QTemporaryDir m_dir;
    QString Path() const { return m_dir.filePath(QStringLiteral("ClientRestore.xml")); }

private slots:
    void cleanup() { Mgr()->Clear(); }

    void liveRecordsKeepOneWindowPerType()
    {
        QWidget owner;
        // Both hosts need a parent, because Clear() deletes a recorded host that has none, and
        // these live on the stack.
        QWidget a(&owner), b(&owner);
        CClearAtEnd clear;
        Mgr()->RecordWnd(0, &a, &a);
        Mgr()->RecordWnd(1, &b, &b);
        Mgr()->InsertValue(0, 0, FrameType(1));
        Mgr()->InsertValue(0, 5, FrameType(5)); // index lowered to the count
        Mgr()->InsertValue(0, -3, FrameType(3)); // raised to 0
        // Traced: {1}, then 5 at index 1 gives {1, 5}, then 3 at index 0 gives {3, 1, 5}.
        QCOMPARE(Mgr()->Values(0), (QList<FrameType>{FrameType(3), FrameType(1), FrameType(5)}));
        // Type 5 is still in window 0. Inserting it into window 1 takes it out there, since a type
        // belongs to one window at a time.
        Mgr()->InsertValue(1, 0, FrameType(5));
        QCOMPARE(Mgr()->FindValue(FrameType(5)), 1);
        QCOMPARE(Mgr()->Values(0), (QList<FrameType>{FrameType(3), FrameType(1)}));
        QCOMPARE(Mgr()->GetWndByValue(FrameType(5)), &b);
        Mgr()->InsertValue(7, 0, FrameType(9)); // no such window
        QCOMPARE(Mgr()->FindValue(FrameType(9)), -1);

        // Indexes are not adjusted here as in InsertValue(): with two entries, target 2 and source
        // -1 are out of range and leave the order alone.
        Mgr()->MoveValue(0, 0, 2);
        Mgr()->MoveValue(0, -1, 0);
        QCOMPARE(Mgr()->Values(0), (QList<FrameType>{FrameType(3), FrameType(1)}));
        Mgr()->MoveValue(0, 1, 0);
        QCOMPARE(Mgr()->Values(0), (QList<FrameType>{FrameType(1), FrameType(3)}));

        // Window 4 was never recorded, which reads as -1, no current type.
        QCOMPARE(Mgr()->GetCurrentValue(4), -1);
        // The types of a removed window go with its record, so 5 is found nowhere afterwards.
        Mgr()->RemoveWnd(1);
        QVERIFY(!Mgr()->GetWndById(1));
        QCOMPARE(Mgr()->FindValue(FrameType(5)), -1);
    }

    void clearDeletesOpenDraggedOutHosts()
    {
        // QPointer turns null when its widget is destroyed, which makes the deletion visible
        // without touching freed memory.
        QPointer<QWidget> pLoose = new QWidget;
        QWidget parent;
        QPointer<QWidget> pChild = new QWidget(&parent);
        Mgr()->RecordWnd(1, pLoose, pLoose);
        // This host has a parent that owns it, so Clear() drops only the record.
        Mgr()->RecordWnd(0, pChild, &parent);
        Mgr()->Clear();
        QVERIFY(!pLoose);
        QVERIFY(pChild);
    }

    void readRules()
    {
        // The result for Y depends on the screen size, so the test sets its own screens instead of
        // using those of the machine.
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        // The root may have any name, and a foreign element beside Views is passed over, so two
        // windows come out of this text.
        WriteFile(Path(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Anything>"
                          "<Views Screen=\"0\" ViewType=\"15\" WindowMaximized=\"0\" X=\"10\" Y=\"5000\""
                          " Width=\"800\" Height=\"600\"><View>1</View><View>15</View><View>15</View></Views>"
                          "<Other/>"
                          "<Views Screen=\"0\" ViewType=\"2\" WindowFullScreen=\"0\" WindowMaximized=\"x\" X=\"20\""
                          " Y=\"30\" Width=\"\"><View>15</View><Item>2</Item><View/></Views></Anything>");
        QVERIFY(Mgr()->LoadXml(Path()));
        QVERIFY(Mgr()->IsLoaded());
        QCOMPARE(Mgr()->ReaderCount(), 2);
        const CClientReaderProperty* pFirst = Mgr()->GetReaderProperty(0);
        // A type repeated within one window is kept; only a type already taken by an earlier
        // window is dropped.
        QCOMPARE(Types(pFirst), (QList<int>{1, 15, 15}));
        QVERIFY(pFirst->m_bFullScreen); // a missing attribute counts as set
        QVERIFY(!pFirst->m_bMaximized);
        QCOMPARE(pFirst->m_nY, 0);      // 5000 is below the 1080-high screen
        QCOMPARE(pFirst->m_eCurrent, FrameType(15));
        const CClientReaderProperty* pSecond = Mgr()->GetReaderProperty(1);
        // The names of the children are not checked: Item yields 2 just as View would, and the
        // empty View yields -1.
        QCOMPARE(Types(pSecond), (QList<int>{2, -1})); // 15 belongs to the first window
        QVERIFY(!pSecond->m_bFullScreen);
        QVERIFY(!pSecond->m_bMaximized); // not a number reads as 0
        QCOMPARE(pSecond->m_nY, 30);
        // An empty number reads as -1, unlike the "x" above, which reads as 0.
        QCOMPARE(pSecond->m_nWidth, -1);
        QVERIFY(!Mgr()->GetReaderProperty(2));
        QVERIFY(Mgr()->IsHasValue(FrameType(2)));
    }

    void badFilesAreNotLoaded()
    {
        QVERIFY(!Mgr()->LoadXml(m_dir.filePath(QStringLiteral("missing.xml"))));
        // Both elements stay open, so the document is not well formed and must be refused as a
        // whole.
        WriteFile(Path(), "<Corvane><Views>");
        QVERIFY(!Mgr()->LoadXml(Path()));
        QVERIFY(!Mgr()->IsLoaded());
    }

    void readsTheOlderEncoding()
    {
        QTextCodec* pGbk = QTextCodec::codecForName("GB2312");
        QVERIFY(pGbk);
        // The character in the first View makes the bytes differ from UTF-8, so the declared
        // encoding has to be honoured for the file to parse.
        const QString strText = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Corvane>"
                                               "<Views Screen=\"0\" X=\"1\" Y=\"2\"><View>\u89c6</View>"
                                               "<View>4</View></Views></Corvane>");
        WriteFile(Path(), pGbk->fromUnicode(strText));
        QVERIFY(Mgr()->LoadXml(Path()));
        // Text that is not a number becomes 0, and reading goes on to the 4.
        QCOMPARE(Types(Mgr()->GetReaderProperty(0)), (QList<int>{0, 4}));
    }

    void placementCheck()
    {
        UiKit::ScopedScreens screens(UiKit::TwoSmallScreens());
        // The first two entries differ only in X. Both name screen 1, but only the point at 900
        // lies on it.
        WriteFile(Path(), "<Corvane>"
                          "<Views Screen=\"1\" X=\"900\" Y=\"100\" Width=\"300\" Height=\"200\"/>"
                          "<Views Screen=\"1\" X=\"100\" Y=\"100\" Width=\"300\" Height=\"200\"/>"
                          "<Views Screen=\"0\" X=\"100\" Y=\"100\"/></Corvane>");
        QVERIFY(Mgr()->LoadXml(Path()));
        const CClientReaderProperty* pOn = Mgr()->GetAvailableReaderProperty(0);
        QCOMPARE(QPoint(pOn->m_nX, pOn->m_nY), QPoint(900, 100));
        QCOMPARE(pOn->m_nScreen, 1);
        // A position off its named screen falls back to the origin of screen 0.
        const CClientReaderProperty* pOff = Mgr()->GetAvailableReaderProperty(1);
        QCOMPARE(QPoint(pOff->m_nX, pOff->m_nY), QPoint(0, 0));
        QCOMPARE(pOff->m_nScreen, 0);
        // Without Width and Height the entry gets the origin too, although it names screen 0.
        const CClientReaderProperty* pNoSize = Mgr()->GetAvailableReaderProperty(2);
        QCOMPARE(QPoint(pNoSize->m_nX, pNoSize->m_nY), QPoint(0, 0));
        QVERIFY(!Mgr()->GetAvailableReaderProperty(3));
    }

    void roundTrip()
    {
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QWidget mainWindow, dragged;
        QWidget host(&mainWindow);
        QWidget draggedHost(&dragged);
        CClearAtEnd clear;
        mainWindow.setGeometry(100, 50, 1024, 768);
        dragged.setGeometry(300, 200, 640, 480);
        Mgr()->RecordWnd(0, &host, &mainWindow);
        Mgr()->RecordWnd(1, &draggedHost, &dragged);
        // Index 99 is lowered to the current count each time, so the types are appended as 1, 2,
        // 15.
        for (int nType : {1, 2, 15})
            Mgr()->InsertValue(0, 99, FrameType(nType));
        Mgr()->SetCurrentValue(0, FrameType(2));
        Mgr()->InsertValue(1, 0, FrameType(5));
        Mgr()->SetCurrentValue(1, FrameType(5));
        // An existing file makes the save replace something rather than just create it.
        WriteFile(Path(), "old");
        QVERIFY(Mgr()->SaveXml(Path()));

        QFile file(Path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QVERIFY(data.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QCOMPARE(data.count("<Views "), 2);
        // Only the target may remain; a temporary file left behind by the save would show up here.
        // Subdirectories are not listed.
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files) == QStringList{QStringLiteral("ClientRestore.xml")});

        // Empties the live records, so that what is checked below can come only from the file.
        Mgr()->Clear();
        QVERIFY(Mgr()->LoadXml(Path()));
        QCOMPARE(Mgr()->ReaderCount(), 2);
        const CClientReaderProperty* pMain = Mgr()->GetReaderProperty(0);
        QCOMPARE(Types(pMain), (QList<int>{1, 2, 15}));
        QCOMPARE(pMain->m_eCurrent, FrameType(2));
        // The saved rectangle is that of the window, the third argument of RecordWnd(), not that
        // of the host inside it.
        QCOMPARE(QRect(pMain->m_nX, pMain->m_nY, pMain->m_nWidth, pMain->m_nHeight), QRect(100, 50, 1024, 768));
        QVERIFY(!pMain->m_bFullScreen);
        QVERIFY(!pMain->m_bMaximized);
        const CClientReaderProperty* pDragged = Mgr()->GetReaderProperty(1);
        QCOMPARE(Types(pDragged), QList<int>{5});
        QCOMPARE(pDragged->m_nWidth, 640);
    }

    void unwritableTargetKeepsTheOldFile()
    {
        if (geteuid() == 0)
            QSKIP("permissions do not bind the super user");
        const QString strDir = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(strDir));
        const QString strPath = strDir + QStringLiteral("/ClientRestore.xml");
        WriteFile(strPath, "previous");
        // Without write permission on the directory no file can be created or renamed in it, while
        // the old file stays readable.
        QFile::setPermissions(strDir, QFile::ReadOwner | QFile::ExeOwner);
        QWidget window;
        QWidget host(&window);
        CClearAtEnd clear;
        Mgr()->RecordWnd(0, &host, &window);
        QVERIFY(Mgr()->SaveXml(strPath));
        // Write permission must come back, or QTemporaryDir could not remove the directory at the
        // end.
        QFile::setPermissions(strDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("previous"));
    }
};

QTEST_MAIN(TestClientRestore)
#include "test_client_restore.moc"
