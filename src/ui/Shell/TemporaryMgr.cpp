/*
 * Keeps one key-value map per "organization/application" name, and each public operation works on
 * the map of the current names under the mutex.
 */
#include "ui/Shell/TemporaryMgr.h"

#include <QMutexLocker>

CTemporaryMgr::CTemporaryMgr() : m_strOrganization(QStringLiteral("Temporary")) {}

CTemporaryMgr::~CTemporaryMgr()
{
    Clear();
}

// The caller must already hold m_mutex, which is not recursive, so locking here would deadlock.
// Before any names are set the result is "Temporary/".
QString CTemporaryMgr::StoreName() const
{
    return m_strOrganization + QLatin1Char('/') + m_strApplication;
}

void CTemporaryMgr::SetValue(const QString& strKey, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    m_mapStores[StoreName()].insert(strKey, value);
}

QVariant CTemporaryMgr::GetValue(const QString& strKey, const QVariant& defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    const auto store = m_mapStores.constFind(StoreName());
    if (store == m_mapStores.constEnd())
        return defaultValue;
    return store->value(strKey, defaultValue);
}

void CTemporaryMgr::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_mapStores.remove(StoreName());
}

void CTemporaryMgr::SetOrganizationAppName(const QString& strOrganization, const QString& strApplication)
{
    QMutexLocker lock(&m_mutex);
    m_strOrganization = strOrganization;
    m_strApplication = strApplication;
}
