// The database files at client start-up, before any shared connection is
// opened and before the module layer starts:
//   0. a database repaired in the previous run is installed;
//   1. no usable main database: the prepared one, else the template, is
//      installed;
//   2. the main database must be writable;
//   3. a prepared database with the template's version is installed;
//   4. an older main database is upgraded on CUpdateZuzAduThread;
//   5. a prepared resource database is installed.
// The caller shows strError when bOk is false (the client does not start),
// and lstNotices (files set aside) in any case.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class CUpdateZuzAduThread;

namespace DBMaintain {

struct StartupResult
{
    bool bOk = false;
    QString strError;
    QStringList lstNotices;
};

// Starts the upgrade thread and returns once it has finished, showing the
// caller's busy indication meanwhile (connect SignalStopThread before the
// start). Without one the thread is started and waited for.
typedef std::function<void(CUpdateZuzAduThread&)> UpgradeRunner;

StartupResult PrepareDatabaseFiles(const UpgradeRunner& runUpgrade = UpgradeRunner());

} // namespace DBMaintain
