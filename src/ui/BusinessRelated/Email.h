// Sending one e-mail with optional attachments through the SMTP client of
// the device library's utilities, with the SMTP account of the local e-mail
// settings. The SMTP exchange runs on a worker thread, never on the GUI
// thread; the outcome is shown as a notice and recorded in the operation log
// on the GUI thread, then Finished is emitted. The password is never logged.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>

#include "module/InfoMgr/DataProcess/EmailDataProcess.h"

class QThread;

namespace qCorvane {

// The security mode of the mail record: 2 SSL, else 1 STARTTLS, else 0.
int EmailSecurityMode(const Corvane::tagEmailData& account);
// The whole SMTP exchange, blocking its caller; any thread. Attachment paths
// are absolute; the working directory is left alone.
bool SendEmailNow(const Corvane::tagEmailData& account, const QString& strSubject, const QString& strBody,
                  const QStringList& listFiles);

} // namespace qCorvane

// One mail on its way. Lives on the GUI thread; deletes itself after
// Finished.
class CEmailSendJob : public QObject
{
    Q_OBJECT

public:
    CEmailSendJob(const Corvane::tagEmailData& account, const QString& strSubject, const QString& strBody,
                  const QStringList& listFiles, QWidget* pWidget);
    ~CEmailSendJob() override;

    void Start();
    bool IsRunning() const;

signals:
    // After the notice and the log entry.
    void Finished(bool bSent);

private:
    void OnWorkerDone(bool bSent);

    Corvane::tagEmailData m_account;
    QString m_strSubject;
    QString m_strBody;
    QStringList m_listFiles;
    QPointer<QWidget> m_pWidget;
    QThread* m_pThread = nullptr;
    // Written by the worker before it ends, read once it has finished.
    std::atomic<bool> m_bSent{false};
};

// Checks right 200 (refused: "No email privilege." as notice and event, no
// log entry, null) and starts the mail with the configured account.
CEmailSendJob* SendEmail(const QString& strSubject, const QString& strBody, const QStringList& listFiles,
                         QWidget* pWidget);
