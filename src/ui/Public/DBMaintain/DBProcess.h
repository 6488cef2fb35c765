// The database files of the client at start-up and their maintenance: the
// main database "VovUzo.db" and the resource database "ResourceSys.db" in
// the program directory, the template "maintain/VovUzo.db.benchmark", the
// prepared database "maintain/VovUzo.db" left by an import (installed at the
// next start), the upgrade and imports through the database tool, and the
// repair of a malformed database with the sqlite3 shell.
//
// All operations are static and run one at a time (start-up on the GUI
// thread, imports on the import thread behind a modal dialog). Operations
// that can fail for a reason the user must see fill the error text.
//
// A main database whose version cannot be read is never overwritten: it is
// moved aside ("VovUzo.db.unreadable.<time>") and the move is reported (log
// and TakeNotices). An upgrade keeps the old file as
// "VovUzo.db.<version>.bak" ("-<n>" before ".bak" when that name is taken).
// Installed main databases are owner-only.
//
// A database file is always moved or deleted together with the files SQLite
// keeps beside it ("-journal", "-wal", "-shm"), so that a journal left by a
// crash is never replayed into another file put under the same name.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

class VovUzoProcess
{
public:
    static const std::string strRepairDBName; // "VovUzo.db.repair.bak"
    static const std::string strRepairScript; // "VovUzo.db.repair.sql"

    // The main database exists and has a readable version. One that exists
    // without a readable version is moved aside first.
    static bool IsDBExisted();
    static bool IsDBWriteable();
    // Copies the template to the main database.
    static bool CopyBenchmarkDB(QString& strError);
    // A prepared database with the template's version waits. A prepared file
    // without a readable version is deleted.
    static bool IsNeedToReplace();
    // Installs the prepared database as the main database; one without a
    // readable version is deleted instead, and the call fails.
    static bool Replace(QString& strError);
    // The main database's version is lower than the template's.
    static bool IsDBExpired();
    // The file has a readable version, i.e. is a main database.
    static bool IsDB(const QString& strPath);

    // Rebuilds the main database through an SQL dump into strRepairDBName
    // and checks the result (integrity and version). True only when the
    // rebuilt database is sound; it is installed at the next start.
    static bool RepairDBDiskImage(QString& strError);
    // Start-up: installs a database rebuilt in the previous run in place of
    // the main database, which is kept aside ("VovUzo.db.damaged.<time>").
    // True when nothing waits, when an unusable rebuilt file was dropped, or
    // when it was installed.
    static bool InstallRepairedDB(QString& strError);

    // Upgrade at start: the template's copy receives the main database's
    // data through the tool and replaces the main database.
    static bool UpdateDB(QString& strError);
    // Makes a prepared database from a main database file of the user.
    static bool Import(QString& strError, const QString& strSource);
    // The same for a database of the older kind (".mdb").
    static bool ImportMDB(QString& strError, const QString& strSource);

    // Messages about files set aside since the last call, for the user.
    static QStringList TakeNotices();
};

namespace TransportResource {

class ResourceProcess
{
public:
    // A prepared resource database waits and holds the table "TMatrix"; an
    // invalid one is deleted.
    static bool IsNeedToReplace();
    static bool Replace(QString& strError);
    // Copies the file to the prepared resource database.
    static bool Import(QString& strError, const QString& strSource);
    // The file is an SQLite database with a table named exactly "TMatrix".
    static bool IsDB(const QString& strPath);
    static bool IsDB(const std::string& strPath);
};

} // namespace TransportResource
