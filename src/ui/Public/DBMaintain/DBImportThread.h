// Worker threads of the database upgrade, import and export. The starter
// connects SignalStopThread() (emitted on the worker when the work is done)
// to its busy indication, starts the thread, waits, then reads IsSuccess()
// and GetError().
//
//     CDBExportThread thread(strZipPath);
//     QObject::connect(&thread, &CBaseProcessThread::SignalStopThread, &dialog, &ChaseDialog::OnImmediatelyStopChase);
//     thread.start();
//     dialog.exec();
//     if (!thread.IsSuccess()) ShowMessage(thread.GetError());
#pragma once

#include <QString>
#include <QThread>
#include <vector>

class CBaseProcessThread : public QThread
{
    Q_OBJECT

public:
    CBaseProcessThread();
    // Waits for the thread to finish.
    ~CBaseProcessThread() override;

    // Marks the last run successful: empty error text, success true.
    void Reset() const;

    bool IsSuccess() const { return m_bSuccess; }
    const QString& GetError() const { return m_strError; }

    // The work; runs on the thread.
    virtual bool Process() = 0;

signals:
    void SignalStopThread();

protected:
    void run() override;
    void SetFailure(const QString& strError);

    mutable bool m_bSuccess;
    mutable QString m_strError;
};

// The upgrade of the main database at start-up.
class CUpdateZuzAduThread : public CBaseProcessThread
{
    Q_OBJECT

public:
    ~CUpdateZuzAduThread() override;
    bool Process() override;
};

// Import of database files chosen by the user, given directly or packed in
// a ".zip" archive. A successful import leaves prepared files that the next
// start installs; the running client's databases are not touched.
class CDBImportThread : public CBaseProcessThread
{
    Q_OBJECT

public:
    explicit CDBImportThread(const std::vector<QString>& vecFiles);
    explicit CDBImportThread(const QString& strArchive);
    ~CDBImportThread() override;

    bool Process() override;
    // Imports at most one main and one resource database, in list order.
    bool ImportDatabaseFromFiles(QString& strError, const std::vector<QString>& vecFiles) const;

private:
    std::vector<QString> m_vecFiles;
    QString m_strArchive;
};

// Export of the main database into a ".zip" archive. The live database is
// copied with SQLite's backup API; the archive is written under a temporary
// name and takes the place of the target only when complete.
class CDBExportThread : public CBaseProcessThread
{
    Q_OBJECT

public:
    explicit CDBExportThread(const QString& strExportFile);
    ~CDBExportThread() override;

    bool Process() override;

private:
    QString m_strExportFile;
};
