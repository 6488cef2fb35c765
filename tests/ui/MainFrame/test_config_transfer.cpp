// Client configuration import and export from the System menu: which way a
// chosen file goes, the refusal of the open database however it is named,
// the export name, and the flows' notices and operation-log entries.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "ui/MainFrame/ClientConfigTransfer.h"
#include "ui/MainFrame/ShellSite.h"
#include "ui/MainFrame/WindowTitle.h"
#include "ui/Public/DBMaintain/DBMaintainEnv.h"

using namespace ClientConfigTransfer;
using ShellTest::ShellSite;

namespace
{

// What one dialog was asked. The parent widget and the third string argument of the chooser are
// not kept.
struct ChooserCall
{
    QString strCaption;
    QString strFilter;
    // False when a file is picked for import, true when a name is picked for export.
    bool bSave;
};

// Answers every file dialog with the given path and records what was asked.
struct FakeChooser
{
    // The chooser is global and the lambda holds this, so the object must not be copied or moved
    // while installed. A second FakeChooser takes over from the first. An empty answer stands for
    // a cancelled dialog.
    explicit FakeChooser(const QString& strAnswer)
    {
        SetFileChooser(
            [this, strAnswer](QWidget*, const QString& strCaption, const QString&, const QString& strFilter, bool bSave)
            {
                calls.push_back({strCaption, strFilter, bSave});
                return strAnswer;
            });
    }
    // Removes the lambda before calls is destroyed; a later dialog would otherwise write into a
    // dead object.
    ~FakeChooser() { SetFileChooser(nullptr); }
    std::vector<ChooserCall> calls;
};

} // namespace

// Each test builds its own ShellSite first, so the database and the notice recorder outlive the
// title and the chooser. The flow tests then drive CWindowTitle and read the outcome in three
// places: the chooser's calls, the site's notices and the operation log.
class TestConfigTransfer : public QObject
{
    Q_OBJECT

private:
    // A member, so that the directory exists for as long as the tests run.
    QTemporaryDir m_programDir;

private slots:
    // Runs once before the tests. QTemporaryDir::path() has no slash at its end, so one is added
    // here.
    void initTestCase()
    {
        // An empty program directory: its databases do not exist, so the
        // workers fail quickly and touch nothing.
        DBMaintain::SetProgramDir(m_programDir.path().toStdString() + "/");
    }

    void chosenFileSelectsTheWay()
    {
        ShellSite site;
        QTemporaryDir dir;
        // The suffix check is case-sensitive: "backup.ZIP" is taken as a database file and only
        // "backup.zip" as an archive. Neither file exists, so the name alone decides.
        const QString strUpper = dir.filePath(QStringLiteral("backup.ZIP"));
        const ImportPlan upper = PlanImport(strUpper);
        // The casts let a failing QCOMPARE print the values as numbers.
        QCOMPARE(int(upper.eWay), int(ImportWay::DatabaseFile));
        QCOMPARE(upper.strBusyText, QStringLiteral("Being imported into the database."));
        const ImportPlan zip = PlanImport(dir.filePath(QStringLiteral("backup.zip")));
        QCOMPARE(int(zip.eWay), int(ImportWay::Archive));
        QCOMPARE(zip.strBusyText, QStringLiteral("Being Imported Into The Database"));
    }

    void openDatabaseIsRefusedHoweverItIsNamed()
    {
        ShellSite site;
        const QString strDb = QString::fromStdString(site.DbPath());
        const QString strDir = QString::fromStdString(site.DbDir()); // ends with "/"
        QTemporaryDir other;
        const QString strLink = other.filePath(QStringLiteral("innocent.db"));
        QVERIFY(QFile::link(strDb, strLink));
        const QString strSub = strDir + QStringLiteral("sub");
        // The directory must exist, or the file system could not resolve "sub/../VovUzo.db".
        QVERIFY(QDir().mkpath(strSub));
        // Five names for one file: its own path, a symbolic link, a "./" step, a detour through
        // "sub/..", and a doubled slash, because strDir already ends with one.
        const QStringList refused = {strDb, strLink, strDir + QStringLiteral("./VovUzo.db"),
                                     strSub + QStringLiteral("/../VovUzo.db"), strDir + QStringLiteral("/VovUzo.db")};
        for (const QString& strPath : refused)
        {
            // The message names the path, since a line number alone would not tell which round
            // failed.
            QVERIFY2(IsClientDatabase(strPath), qPrintable(strPath));
            QCOMPARE(int(PlanImport(strPath).eWay), int(ImportWay::Refused));
        }
        // A copy is another file; a missing file is not the database either.
        const QString strCopy = other.filePath(QStringLiteral("VovUzo.db"));
        // Same file name and same content, yet another file: neither of the two makes it the open
        // database.
        QVERIFY(QFile::copy(strDb, strCopy));
        QVERIFY(!IsClientDatabase(strCopy));
        QVERIFY(!IsClientDatabase(other.filePath(QStringLiteral("missing.db"))));
        // The comparison is case-sensitive: another name is another file here.
        QFile other2(strDir + QStringLiteral("vovuzo.DB"));
        // Opening creates the file, so the check meets one that exists. This needs a file system
        // that tells upper from lower case; elsewhere the call would open and truncate VovUzo.db
        // itself.
        QVERIFY(other2.open(QIODevice::WriteOnly));
        other2.close();
        QVERIFY(!IsClientDatabase(other2.fileName()));
    }

    void exportNameGetsOneZip()
    {
        QCOMPARE(ExportTarget(QStringLiteral("/tmp/config")), QStringLiteral("/tmp/config.zip"));
        QCOMPARE(ExportTarget(QStringLiteral("/tmp/config.zip")), QStringLiteral("/tmp/config.zip"));
        // Only a lower-case ".zip" counts as already there, so ".ZIP" gets a second suffix.
        QCOMPARE(ExportTarget(QStringLiteral("/tmp/config.ZIP")), QStringLiteral("/tmp/config.ZIP.zip"));
    }

    void refusedImportShowsThePathAndWritesNoLog()
    {
        ShellSite site;
        QVERIFY(site.LoginRoot());
        QTemporaryDir other;
        const QString strLink = other.filePath(QStringLiteral("link.db"));
        QVERIFY(QFile::link(QString::fromStdString(site.DbPath()), strLink));
        // Must be in place before the menu entry is selected, because the file is asked for within
        // that call.
        FakeChooser chooser(strLink);
        CWindowTitle title(nullptr, true);
        // Entry 262 is the import. This test goes through the menu, while
        // failedImportStillWritesItsLog() calls the slot directly.
        title.SelectMenu(title.ActionById(262));
        QCOMPARE(chooser.calls.size(), size_t(1));
        QCOMPARE(chooser.calls[0].strCaption, QStringLiteral("Please Select A Database File"));
        QCOMPARE(chooser.calls[0].strFilter, QStringLiteral("Database Files(*.zip *.db)"));
        QVERIFY(!chooser.calls[0].bSave);
        QCOMPARE(site.m_notices.m_vNotices.size(), size_t(1));
        QCOMPARE(site.m_notices.m_vNotices[0].strKind, QStringLiteral("event"));
        // The text is compared letter by letter, so the literal follows the program's wording as
        // it stands. The path shown is the chosen link, not the database behind it.
        QCOMPARE(site.m_notices.m_vNotices[0].strText,
                 QStringLiteral("Filed to Import the database, not allowed to import this file. ") + strLink);
        // Logs() first writes what is queued, so an empty result means that no entry was even
        // queued.
        QVERIFY(ShellSite::Logs().empty());
    }

    void failedImportStillWritesItsLog()
    {
        ShellSite site;
        QVERIFY(site.LoginRoot());
        QTemporaryDir dir;
        // The upper-case suffix sends this junk down the database way, where it fails on its
        // content.
        QFile junk(dir.filePath(QStringLiteral("backup.ZIP")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
        // Flushes the text to disk before the import reads it.
        junk.close();
        FakeChooser chooser(junk.fileName());
        CWindowTitle title(nullptr, true);
        title.OnImportConfigFile();
        QCOMPARE(site.m_notices.m_vNotices.size(), size_t(1));
        QCOMPARE(site.m_notices.m_vNotices[0].strKind, QStringLiteral("notice"));
        QVERIFY(site.m_notices.m_vNotices[0].pParent == nullptr);
        QVERIFY(!site.m_notices.m_vNotices[0].strText.isEmpty());
        // Only success is ruled out; the exact wording of the failure is left open.
        QVERIFY(site.m_notices.m_vNotices[0].strText !=
                QStringLiteral("Import databases successful. Please restart the software."));
        const auto logs = ShellSite::Logs();
        // The entry records that an import was run, not that it succeeded.
        QCOMPARE(logs.size(), size_t(1));
        QCOMPARE(logs[0].nType, int(Corvane::tagOperationLog::ImportConfigFile));
        QCOMPARE(logs[0].strContent, QStringLiteral("Import Client Config File"));
        QCOMPARE(logs[0].uUser, site.m_pRoot->GetLSH());
    }

    void exportRunsTheWorkerOnTheZipNameAndLogs()
    {
        ShellSite site;
        QVERIFY(site.LoginRoot());
        QTemporaryDir dir;
        // Chosen without a suffix; the export itself works on "config.zip", as ExportTarget()
        // makes it.
        FakeChooser chooser(dir.filePath(QStringLiteral("config")));
        CWindowTitle title(nullptr, true);
        title.SelectMenu(title.ActionById(263));
        QCOMPARE(chooser.calls.size(), size_t(1));
        QCOMPARE(chooser.calls[0].strCaption, QStringLiteral("Export Database File"));
        QCOMPARE(chooser.calls[0].strFilter, QStringLiteral("Config Files(*.zip)"));
        QVERIFY(chooser.calls[0].bSave);
        // The empty program directory has no database to export.
        QCOMPARE(site.m_notices.m_vNotices.size(), size_t(1));
        QVERIFY(site.m_notices.m_vNotices[0].strText.contains(QStringLiteral("database file does not exist")));
        QCOMPARE(ShellSite::Logs().size(), size_t(1));
        // Reading the log does not use it up, so the second Logs() call returns the same row.
        QCOMPARE(ShellSite::Logs()[0].nType, int(Corvane::tagOperationLog::ExportConfigFile));
        // A failed export must leave no archive behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("config.zip"))));
    }

    void withoutTheRightOrAFileNothingRuns()
    {
        ShellSite site;
        QVERIFY(site.LoginOperator());
        FakeChooser chooser(QStringLiteral("/tmp/never.db"));
        CWindowTitle title(nullptr, true);
        title.OnImportConfigFile();
        title.OnExportConfigFile();
        // The right is checked before the dialog opens, so the path above is never handed out.
        QVERIFY(chooser.calls.empty());
        QCOMPARE(site.m_notices.m_vNotices.size(), size_t(2));
        QCOMPARE(site.m_notices.m_vNotices[0].strText, QStringLiteral("No import Configuration File privilege."));
        QCOMPARE(site.m_notices.m_vNotices[1].strText, QStringLiteral("No Export Configuration File privilege."));

        // The same title object serves both users, which shows that the right is looked up at each
        // call and not when the title is made.
        QVERIFY(site.LoginRoot());
        // Braces are needed: with round brackets this line would declare a function. From here on
        // this chooser replaces the first one.
        FakeChooser cancel{QString()};
        title.OnImportConfigFile();
        title.OnExportConfigFile();
        QCOMPARE(cancel.calls.size(), size_t(2));
        // Still the two notices from the operator: a cancelled dialog adds none.
        QCOMPARE(site.m_notices.m_vNotices.size(), size_t(2));
        QVERIFY(ShellSite::Logs().empty());
    }

    // Takes the setting back while m_programDir still exists, so that it does not outlast the
    // directory.
    void cleanupTestCase() { DBMaintain::SetProgramDir(std::string()); }
};

QTEST_MAIN(TestConfigTransfer)
#include "test_config_transfer.moc"
