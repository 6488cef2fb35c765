#include "ui/CorvaneApplication/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// Blanks and separators do not belong in a socket or file name.
QString SafeName(const QString& strAppId)
{
    QString strName;
    for (const QChar c : strAppId)
        strName += c.isLetterOrNumber() ? c : QChar('_');
    return strName + QStringLiteral("-") + QString::number(getuid());
}

} // namespace

CSingleInstance::CSingleInstance(const QString& strAppId, const QString& strRuntimeDir, QObject* pParent)
    : QObject(pParent), m_strServerName(SafeName(strAppId))
{
    QString strDir = strRuntimeDir;
    if (strDir.isEmpty())
        strDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (strDir.isEmpty())
        strDir = QDir::tempPath();
    m_strLockPath = QDir(strDir).filePath(m_strServerName + QStringLiteral(".lock"));

    m_pLock.reset(new QLockFile(m_strLockPath));
    // Only a dead holder makes a lock stale, never its age: a client may run
    // for months.
    m_pLock->setStaleLockTime(0);
    if (!m_pLock->tryLock(0))
    {
        const QLockFile::LockError eError = m_pLock->error();
        m_pLock.reset();
        if (eError == QLockFile::LockFailedError)
        {
            m_bRunning = true;
            return;
        }
        // The folder is not usable: the server alone decides.
        if (AnotherAnswers())
        {
            m_bRunning = true;
            return;
        }
    }

    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed holder would block listen().
    QLocalServer::removeServer(m_strServerName);
    m_pServer->listen(m_strServerName);
    connect(m_pServer, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
}

CSingleInstance::~CSingleInstance()
{
    if (m_pServer)
        m_pServer->close();
    if (m_pLock)
        m_pLock->unlock();
}

bool CSingleInstance::AnotherAnswers() const
{
    QLocalSocket socket;
    socket.connectToServer(m_strServerName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection())
    {
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        pSocket->disconnectFromServer();
    }
}
