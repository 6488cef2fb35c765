// One client per user and id: the lock decides, a dead holder's lock is taken
// over, and the running instance's server answers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <filesystem>
#include <memory>

#include "ui/CorvaneApplication/SingleInstance.h"
#include "ui/UiTestApp.h"

namespace fs = std::filesystem;

namespace {

// Starts several CSingleInstance objects within one process and checks which of them see another
// one running. The first holder for an id gets false from isRunning(), and later ones with that id
// get true until the holder is destroyed. Start() supplies the fixture's folder and id. An object
// it returns without being stored lives only to the end of its statement.
class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strTempl = fs::temp_directory_path().string() + "/corvane-single-XXXXXX";
        ASSERT_NE(mkdtemp(&strTempl[0]), nullptr);
        m_strDir = QString::fromStdString(strTempl);
        // Each test has an id of its own, so parallel runs never meet.
        m_strId = QStringLiteral("Corvane Test ") + QString::fromStdString(strTempl.substr(strTempl.size() - 6));
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_strDir.toStdString(), ec);
    }
    std::unique_ptr<CSingleInstance> Start(const QString& strId = QString())
    {
        return std::unique_ptr<CSingleInstance>(new CSingleInstance(strId.isEmpty() ? m_strId : strId, m_strDir));
    }

    QString m_strDir;
    QString m_strId;
};

TEST_F(SingleInstance, SecondOfTheSameIdIsRefusedUntilTheFirstEnds)
{
    std::unique_ptr<CSingleInstance> pFirst = Start();
    EXPECT_FALSE(pFirst->isRunning());
    EXPECT_TRUE(pFirst->LockFilePath().startsWith(m_strDir));
    // The user id at the end keeps the servers of different users apart.
    EXPECT_TRUE(pFirst->ServerName().endsWith("-" + QString::number(getuid())));
    EXPECT_FALSE(pFirst->ServerName().contains(' '));

    // The refused object is destroyed on this line, and the first one must still answer
    // afterwards.
    EXPECT_TRUE(Start()->isRunning());
    EXPECT_FALSE(Start(m_strId + " other")->isRunning()) << "another id is another client";

    QLocalSocket socket;
    socket.connectToServer(pFirst->ServerName());
    EXPECT_TRUE(socket.waitForConnected(CSingleInstance::kConnectTimeoutMs)) << "the running one answers";
    socket.abort();

    pFirst.reset();
    EXPECT_FALSE(Start()->isRunning());
}

TEST_F(SingleInstance, LockOfADeadProcessIsTakenOver)
{
    // A process id that surely is not running any more.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(0);
    int nStatus = 0;
    // Collects the child. Until then it would remain as a zombie, and its id would still count as
    // existing.
    waitpid(pid, &nStatus, 0);

    // The temporary object is gone after this statement, so the file written next belongs to no
    // live holder.
    const QString strPath = Start()->LockFilePath();
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Process id, application name and host name, one per line. The host has to be this one, since
    // a process id means something only on its own machine.
    file.write(QByteArray::number(pid) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    file.close();

    std::unique_ptr<CSingleInstance> pNew = Start();
    EXPECT_FALSE(pNew->isRunning()) << "a crash must not keep the client from starting";
    EXPECT_TRUE(Start()->isRunning()) << "and the new holder's lock counts";
}

TEST_F(SingleInstance, UnusableLockFolderFallsBackToTheServer)
{
    // A folder below a regular file can never be created, not even by root.
    const QString strFile = m_strDir + "/plain-file";
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString strLocked = strFile + "/locks";
    std::unique_ptr<CSingleInstance> pFirst(new CSingleInstance(m_strId, strLocked));
    EXPECT_FALSE(pFirst->isRunning());
    // No lock file can exist here, so only the first object's server can reveal it.
    std::unique_ptr<CSingleInstance> pSecond(new CSingleInstance(m_strId, strLocked));
    EXPECT_TRUE(pSecond->isRunning()) << "the first one's server answers";
    pFirst.reset();
    pSecond.reset();
    // With both gone no server answers, so the id is free again.
    EXPECT_FALSE(std::unique_ptr<CSingleInstance>(new CSingleInstance(m_strId, strLocked))->isRunning());
}

} // namespace
