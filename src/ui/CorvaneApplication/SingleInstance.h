// One running client per user: a lock file in the user's runtime folder
// decides, and a local server named like it answers the instances started
// later. The lock is held while this object lives; a lock left by a process
// that no longer runs is taken over. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

class CSingleInstance : public QObject
{
    Q_OBJECT
public:
    // strAppId plus the user id name the lock file and the server.
    // strRuntimeDir: the folder of the lock file; empty takes the user's
    // runtime folder (the temporary folder when there is none).
    explicit CSingleInstance(const QString& strAppId, const QString& strRuntimeDir = QString(),
                             QObject* pParent = nullptr);
    ~CSingleInstance() override;

    // Another instance with the same id holds the lock (or, when the lock
    // cannot be used at all, answers on the server).
    bool isRunning() const { return m_bRunning; }

    QString LockFilePath() const { return m_strLockPath; }
    QString ServerName() const { return m_strServerName; }

    // Longest wait for the running instance to answer, in ms.
    static constexpr int kConnectTimeoutMs = 1000;

private:
    void OnNewConnection();
    bool AnotherAnswers() const;

    QString m_strLockPath;
    QString m_strServerName;
    std::unique_ptr<QLockFile> m_pLock;
    QLocalServer* m_pServer = nullptr;
    bool m_bRunning = false;
};
