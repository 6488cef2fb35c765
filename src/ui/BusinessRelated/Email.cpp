/*
 * Sends one mail by SMTP on a worker thread and reports the outcome on the job's own thread.
 * SendEmail checks the permission, copies the account and starts a job, whose thread runs the
 * blocking SendEmailNow and stores the result in an atomic flag. The thread's finished signal then
 * brings control back to OnWorkerDone, which shows the notice, writes the log entry, emits
 * Finished and schedules the job's deletion. The flag is the only member the worker touches, so
 * the job has to outlive its thread.
 */
#include "ui/BusinessRelated/Email.h"

#include <QFileInfo>
#include <QTextCodec>
#include <QThread>

#include <cstring>
#include <ctime>

#include "module/InfoMgr/DataProcess/OperationLogDataProcess.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"
#include "platform/orbmail/OrbMail.h"
#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/BusinessRelated/OperationLog.h"
#include "ui/Public/Common/TextCodec.h"

using namespace Corvane;

namespace {

constexpr unsigned int kNone = 0xFFFFFFFFu;
constexpr uint32_t kSendFailed = 3;

QTextCodec* MailCodec()
{
    return QTextCodec::codecForName("gb2312");
}

// codecForName returns null when Qt has no such codec; the text then goes out as UTF-8.
QByteArray Gb2312(const QString& strText)
{
    QTextCodec* pCodec = MailCodec();
    return pCodec ? pCodec->fromUnicode(strText) : strText.toUtf8();
}

// Cuts the text to N - 1 bytes and terminates it: 40 bytes for a field of 32 keep the first 31. N
// comes from the array type, so a plain pointer does not compile as the target.
template <size_t N>
void CopyField(char (&field)[N], const QByteArray& bytes)
{
    const size_t uCopy = qMin(static_cast<size_t>(bytes.size()), N - 1);
    memcpy(field, bytes.constData(), uCopy);
    field[uCopy] = '\0';
}

template <size_t N>
void CopyField(char (&field)[N], const char* psz)
{
    CopyField(field, QByteArray(psz, static_cast<int>(strnlen(psz, 4096))));
}

void LogOutcome(bool bSent)
{
    CSingleton<CLocalLogMgr>::Instance()->AddOperationLog(
        kNone, kNone, kNone, static_cast<long>(time(nullptr)),
        bSent ? tagOperationLog::EmailSendSuccess : tagOperationLog::EmailSendFailed,
        qCorvane::ConvertFromUnicodeQString(bSent ? QObject::tr("Email send success") : QObject::tr("Email send failed"),
                                            false),
        qCorvane::GetCurrentUserLSH(), false, kNone, false, kNone);
}

} // namespace

namespace qCorvane {

int EmailSecurityMode(const tagEmailData& account)
{
    return account.IsSSL ? 2 : (account.IsSTARTTLS ? 1 : 0);
}

bool SendEmailNow(const tagEmailData& account, const QString& strSubject, const QString& strBody,
                  const QStringList& listFiles)
{
    ORBUTIL_SMTP_PARAM param;
    // Fields not set below reach the mail library as zero.
    memset(&param, 0, sizeof(param));
    param.dwSecurity = static_cast<uint32_t>(EmailSecurityMode(account));
    param.dwMailType = 2;
    CopyField(param.szServer, account.SMTPAddr);
    param.wPort = account.SMTPPort;
    CopyField(param.szFrom, account.EmailFrom);
    CopyField(param.szSubject, Gb2312(strSubject));
    CopyField(param.szUserName, account.SMTPUserName);
    CopyField(param.szPassword, account.SMTPPwd);
    param.dwRes1168 = 1;
    CopyField(param.szAccount, account.SMTPUserName);

    const int hMail = ORBMAIL_Create(&param);
    // Wiped before the handle is tested, so the record's copy of the password is cleared on the
    // failure path too.
    memset(param.szPassword, 0, sizeof(param.szPassword));
    if (hMail == -1)
        return false;
    // bSent links the steps: after the first failure the later ones are skipped, but control still
    // reaches ORBMAIL_Destroy, so the handle is released either way.
    bool bSent = ORBMAIL_AddRecipient(hMail, 0, account.EmailTo, account.EmailTo) != 0;
    for (int i = 0; bSent && i < listFiles.size(); ++i)
    {
        const QByteArray path = Gb2312(QFileInfo(listFiles.at(i)).absoluteFilePath());
        bSent = ORBMAIL_AddAttachment(hMail, 0, path.constData(), nullptr, 0) != 0;
    }
    // Declared outside the block so that the text bytes stay valid until the mail is sent and the
    // handle destroyed.
    const QByteArray body = Gb2312(strBody);
    if (bSent)
    {
        // The length includes the terminating zero that QByteArray keeps after its data: a body of
        // 5 bytes is passed as 6.
        SMTP_MAIL_BODY mailBody = {0, body.constData(), static_cast<uint32_t>(body.size() + 1)};
        bSent = ORBMAIL_SetMailBody(hMail, &mailBody) != 0;
    }
    if (bSent)
        bSent = ORBMAIL_SendMail(hMail, 0, 0) != 0;
    ORBMAIL_Destroy(hMail);
    return bSent;
}

} // namespace qCorvane

CEmailSendJob::CEmailSendJob(const tagEmailData& account, const QString& strSubject, const QString& strBody,
                             const QStringList& listFiles, QWidget* pWidget)
    : m_account(account), m_strSubject(strSubject), m_strBody(strBody), m_listFiles(listFiles), m_pWidget(pWidget)
{
}

CEmailSendJob::~CEmailSendJob()
{
    if (m_pThread)
    {
        // The worker writes through a pointer to m_bSent, and a QThread must not be deleted while
        // it runs. Destroying a job early therefore blocks until the SMTP exchange ends.
        m_pThread->wait();
        delete m_pThread;
    }
    memset(m_account.SMTPPwd, 0, sizeof(m_account.SMTPPwd));
}

bool CEmailSendJob::IsRunning() const
{
    return m_pThread && m_pThread->isRunning();
}

void CEmailSendJob::Start()
{
    // The pointer is not reset after the run, so a job sends once and later calls do nothing.
    if (m_pThread)
        return;
    // Not const, because a captured copy of a const object would be const as well and the lambda
    // could not wipe the password in it.
    tagEmailData account = m_account;
    const QString strSubject = m_strSubject, strBody = m_strBody;
    const QStringList listFiles = m_listFiles;
    std::atomic<bool>* pSent = &m_bSent;
    // The job waits for this thread before it goes, so the flag outlives it.
    m_pThread = QThread::create([account, strSubject, strBody, listFiles, pSent]() mutable {
        pSent->store(qCorvane::SendEmailNow(account, strSubject, strBody, listFiles));
        memset(account.SMTPPwd, 0, sizeof(account.SMTPPwd));
    });
    // Queued to the job's thread. Nothing posted from the worker is shared
    // with it: the connection and its functor live and die on this thread.
    connect(
        m_pThread, &QThread::finished, this, [this] { OnWorkerDone(m_bSent.load()); }, Qt::QueuedConnection);
    m_pThread->setObjectName(QStringLiteral("EmailSend"));
    // Started last: the finished signal is already connected, so even a send that fails at once
    // reaches OnWorkerDone.
    m_pThread->start();
}

// The widget may have been closed during the send; the QPointer is then null. deleteLater keeps
// the job alive until control is back in the event loop, since this runs in a call on the job
// itself and receivers of Finished may still use it.
void CEmailSendJob::OnWorkerDone(bool bSent)
{
    if (bSent)
        qCorvane::NoticeOnly(QObject::tr("Email send successful."), m_pWidget);
    else
        qCorvane::NoticeLastError(CErrorMgr::CreateModuleCode(CErrorMgr::MAIN_EMAIL, CErrorMgr::SUB_SELF),
                                  kSendFailed, QString(), QString(), m_pWidget);
    LogOutcome(bSent);
    emit Finished(bSent);
    deleteLater();
}

// The job belongs to itself, so a caller must not keep a plain pointer beyond Finished. The
// outcome arrives through the event loop, so a caller on the GUI thread can still connect to
// Finished right after this returns.
CEmailSendJob* SendEmail(const QString& strSubject, const QString& strBody, const QStringList& listFiles,
                         QWidget* pWidget)
{
    const CUserMgr* pUsers = CSingleton<CUserMgr>::Instance();
    if (!pUsers || !pUsers->VerifyCurUserPermis(tagPermissionData::SendEmail, kNone))
    {
        qCorvane::NoticeAndEvent(QObject::tr("No email privilege."), pWidget);
        return nullptr;
    }
    const CEmailCfg* pCfg = CSingleton<CSystemCfgMgr>::Instance()->GetEmailCfg();
    // Without a configuration a default account is used, and the job still runs and reports its
    // outcome.
    const tagEmailData account = pCfg ? pCfg->GetEmailData() : tagEmailData();
    auto* pJob = new CEmailSendJob(account, strSubject, strBody, listFiles, pWidget);
    pJob->Start();
    return pJob;
}
