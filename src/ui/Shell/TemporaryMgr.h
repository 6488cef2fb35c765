// Values that dialogs remember from one use to the next within a run (the
// last device user name typed, ...). Kept in process memory only, so nothing
// typed (a password neither) reaches the disk and nothing outlives the
// process, also after an abnormal end. Any thread; one lock.
#pragma once

#include <QMap>
#include <QMutex>
#include <QString>
#include <QVariant>

class CTemporaryMgr
{
public:
    CTemporaryMgr();
    // Empties the store.
    virtual ~CTemporaryMgr();
    CTemporaryMgr(const CTemporaryMgr&) = delete;
    CTemporaryMgr& operator=(const CTemporaryMgr&) = delete;

    void SetValue(const QString& strKey, const QVariant& value);
    // The stored value, or exactly the default when the key is absent.
    QVariant GetValue(const QString& strKey, const QVariant& defaultValue = QVariant()) const;
    // Removes every key of the store (of the current names only).
    void Clear();
    // Later operations use the store of these names.
    void SetOrganizationAppName(const QString& strOrganization, const QString& strApplication);

private:
    QString StoreName() const;

    mutable QMutex m_mutex;
    QString m_strOrganization;
    QString m_strApplication;
    QMap<QString, QMap<QString, QVariant>> m_mapStores;
};
