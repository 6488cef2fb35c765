// E-mail through a real SMTP server on 127.0.0.1 started by the test,
// checking what the server received.

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTextCodec>
#include <QTimer>

#include "support/TempDir.h"
#include "ui/BusinessRelated/BusinessFixture.h"
#include "ui/BusinessRelated/Email.h"

using namespace BusinessTest;

namespace {

// Sends mail through the application's e-mail code and checks three results: the text of the mails
// received, the notice shown and the operation-log row written. SetUp starts a Python process as
// the server, reads its port from the first output line and points the e-mail configuration at it,
// so a test can send at once. Mail goes out either as a job, which Wait follows to its end, or by
// a direct call that returns its result. Received then reads back the .eml files from the spool
// folder given to the server process.
class EmailTest : public BusinessSite
{
protected:
    void SetUp() override
    {
        BusinessSite::SetUp();
        // The child's error output goes straight to the test's own, while its standard output
        // stays readable here for the port line.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(CORVANE_SOURCE_DIR "/tests/ui/BusinessRelated/smtp_sink.py"),
                        QString::fromStdString(m_spool.path())});
        ASSERT_TRUE(m_server.waitForStarted(10000));
        // waitForReadyRead may return with only part of a line, so the loop goes on until a
        // complete one is buffered. Each round has its own 20 seconds, and a failed wait ends
        // SetUp at once instead of looping for ever.
        while (!m_server.canReadLine())
            ASSERT_TRUE(m_server.waitForReadyRead(20000)) << "the SMTP server did not start";
        // toUInt gives 0 for text that is not a number, so the check for 0 also catches an error
        // message printed in place of the port.
        m_usPort = static_cast<unsigned short>(m_server.readLine().trimmed().toUInt());
        ASSERT_NE(m_usPort, 0);

        CEmailCfg* pCfg = CSingleton<CSystemCfgMgr>::Instance()->GetEmailCfg();
        ASSERT_NE(pCfg, nullptr);
        ASSERT_TRUE(pCfg->SetSMTPAddr("127.0.0.1"));
        pCfg->SetSMTPPort(m_usPort);
        ASSERT_TRUE(pCfg->SetSMTPUserName("mailer"));
        ASSERT_TRUE(pCfg->SetSMTPPwd("secret"));
        ASSERT_TRUE(pCfg->SetEmailFrom("client@corvane.test"));
        ASSERT_TRUE(pCfg->SetEmailTo("guard@corvane.test"));
        // With both flags off the account is in security mode 0, the plain connection that the
        // EmailMode test also expects for an account with neither flag.
        pCfg->SetSSL(false);
        pCfg->SetSTARTTLS(false);
    }
    void TearDown() override
    {
        // Closing the channel gives the child end-of-file on its standard input. If it is still
        // running after 5 seconds it is killed, and the second wait collects it; when it has
        // already finished, that wait returns at once.
        m_server.closeWriteChannel();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(2000);
        BusinessSite::TearDown();
    }

    // Runs the job to its end; the result it reported.
    static bool Wait(CEmailSendJob* pJob)
    {
        bool bSent = false;
        bool bDone = false;
        QEventLoop loop;
        // The loop is the context object, so the connection ends with it and a late signal cannot
        // write to locals that are gone. Finished must not be emitted before this connect, or the
        // wait runs into its time limit.
        QObject::connect(pJob, &CEmailSendJob::Finished, &loop, [&](bool b) {
            bSent = b;
            bDone = true;
            loop.quit();
        });
        // The limit keeps a job that never reports from hanging the run. bDone tells that case
        // from a reported failure: both return false, but only the timeout adds a test failure.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(bDone) << "the job did not finish";
        return bSent;
    }
    // The files come sorted by name, and one that cannot be opened is left out, so the list's size
    // counts readable mails. Latin-1 turns each byte into one character, which lets tests search
    // mails of whatever encoding.
    QStringList Received() const
    {
        QStringList mails;
        for (const QString& f : QDir(QString::fromStdString(m_spool.path())).entryList({"*.eml"}, QDir::Files,
                                                                                        QDir::Name))
        {
            QFile file(QString::fromStdString(m_spool.path()) + '/' + f);
            if (file.open(QIODevice::ReadOnly))
                mails << QString::fromLatin1(file.readAll());
        }
        return mails;
    }
    // The result has no line breaks, so a match needs the encoded text to stand unbroken in the
    // mail. The short test texts allow that: the 19 attachment bytes become 28 characters.
    static QString Base64Of(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

    // Members are destroyed in reverse order, both folders before the process, so TearDown has to
    // end the process while its spool folder still exists.
    QProcess m_server;
    TestSupport::TempDir m_spool{"uismtp_"};
    TestSupport::TempDir m_files{"uimailfiles_"};
    unsigned short m_usPort = 0;
};

TEST_F(EmailTest, MailWithAttachmentReachesTheServerAuthenticated)
{
    TestSupport::WriteFile(m_files / "shot.jpg", "JPEGDATA-0123456789");
    const QString strSubject = QString::fromUtf8("Alarm 北门");
    const QString strBody = QString::fromUtf8("Motion at the north gate 北门.");
    const QString strCwd = QDir::currentPath();
    CEmailSendJob* pJob = SendEmail(strSubject, strBody, {QString::fromStdString(m_files / "shot.jpg")}, nullptr);
    ASSERT_NE(pJob, nullptr);
    EXPECT_TRUE(Wait(pJob));
    EXPECT_EQ(QDir::currentPath(), strCwd) << "the working directory is never changed";

    const QStringList mails = Received();
    ASSERT_EQ(mails.size(), 1);
    const QString& mail = mails[0];
    // The envelope sender is accepted with or without angle brackets.
    EXPECT_TRUE(mail.contains("X-Envelope-From: <client@corvane.test>") || mail.contains("X-Envelope-From: client@corvane.test"))
        << mail.left(300).toStdString();
    EXPECT_TRUE(mail.contains("guard@corvane.test"));
    EXPECT_TRUE(mail.contains("X-Authenticated: yes"));
    QTextCodec* pGb = QTextCodec::codecForName("GB2312");
    EXPECT_TRUE(mail.contains(Base64Of(pGb->fromUnicode(strSubject)))) << "subject in GB2312";
    EXPECT_TRUE(mail.contains(Base64Of(pGb->fromUnicode(strBody))));
    EXPECT_TRUE(mail.contains(Base64Of("JPEGDATA-0123456789"))) << "the attachment's bytes";
    // The password must not turn up in clear text in the stored mail; the login shows only in the
    // X-Authenticated header.
    EXPECT_FALSE(mail.contains("secret"));

    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    EXPECT_EQ(m_notices.m_vNotices[0].strKind, "notice") << "a success is a notice only";
    EXPECT_EQ(m_notices.m_vNotices[0].strText, "Email send successful.");
    const std::vector<LogRow> rows = Logs();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].nType, 1600);
    EXPECT_EQ(rows[0].strContent, "Email send success");
    // All bits set is the key of an entry that belongs to no camera.
    EXPECT_EQ(rows[0].uStream, 0xFFFFFFFFu);
}

TEST_F(EmailTest, MissingAttachmentStopsTheMailAndReportsTheFailure)
{
    // The missing file stands between two readable ones, so a mail sent with only the files found
    // would show up in Received.
    TestSupport::WriteFile(m_files / "a.txt", "first");
    TestSupport::WriteFile(m_files / "c.txt", "third");
    CEmailSendJob* pJob = SendEmail("subject", "body",
                                    {QString::fromStdString(m_files / "a.txt"),
                                     QString::fromStdString(m_files / "missing.txt"),
                                     QString::fromStdString(m_files / "c.txt")},
                                    nullptr);
    ASSERT_NE(pJob, nullptr);
    EXPECT_FALSE(Wait(pJob));
    EXPECT_TRUE(Received().isEmpty()) << "nothing sent";
    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    const Notice& n = m_notices.m_vNotices[0];
    EXPECT_EQ(n.strKind, "error");
    EXPECT_EQ(n.uModuleCode, CErrorMgr::CreateModuleCode(CErrorMgr::MAIN_EMAIL, CErrorMgr::SUB_SELF));
    EXPECT_EQ(n.uNumber, 3u);
    EXPECT_EQ(n.strPrefix, "");
    const std::vector<LogRow> rows = Logs();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].nType, 1601);
    EXPECT_EQ(rows[0].strContent, "Email send failed");
}

TEST_F(EmailTest, RefusedRightTouchesNeitherTheServerNorTheLog)
{
    OperatorWithGlobal({});
    // A refusal gives a null job, so there is nothing to wait for and the notice is already there.
    EXPECT_EQ(SendEmail("s", "b", {}, nullptr), nullptr);
    ASSERT_EQ(m_notices.m_vNotices.size(), 1u);
    EXPECT_EQ(m_notices.m_vNotices[0].strText, "No email privilege.");
    EXPECT_TRUE(Logs().empty());
    EXPECT_TRUE(Received().isEmpty());
}

TEST_F(EmailTest, WithoutAttachmentsAndWithAWrongPassword)
{
    // This is a copy of the configured account, so the changes below do not reach the
    // configuration.
    tagEmailData account = CSingleton<CSystemCfgMgr>::Instance()->GetEmailCfg()->GetEmailData();
    EXPECT_TRUE(qCorvane::SendEmailNow(account, "no files", "body", {}));
    ASSERT_EQ(Received().size(), 1);
    EXPECT_FALSE(Received()[0].contains("Content-Disposition: attachment"));
    strcpy(account.SMTPPwd, "wrong");
    EXPECT_FALSE(qCorvane::SendEmailNow(account, "refused", "body", {}));
    account.SMTPAddr[0] = '\0';
    EXPECT_FALSE(qCorvane::SendEmailNow(account, "no server", "body", {}));
    // Still the one mail from the first call: neither the wrong password nor the empty server
    // address added another.
    EXPECT_EQ(Received().size(), 1);
}

TEST(EmailMode, SslWinsOverStartTls)
{
    tagEmailData account;
    EXPECT_EQ(qCorvane::EmailSecurityMode(account), 0);
    account.IsSTARTTLS = true;
    EXPECT_EQ(qCorvane::EmailSecurityMode(account), 1);
    // STARTTLS stays on here, so the 2 shows which flag wins: neither gives 0, STARTTLS alone 1,
    // both together 2.
    account.IsSSL = true;
    EXPECT_EQ(qCorvane::EmailSecurityMode(account), 2);
}

} // namespace
