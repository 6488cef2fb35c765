// TempDb: a fresh client database for one test.
//
//     #include "support/TempDb.h"
//
//     TEST(MyGateway, RoundTrip)
//     {
//         Corvane::TempDb db;           // new VovUzo.db, shared connection on it
//         ... gateway calls (CBaseProcess::GetSQLite3Conn() now opens db.Path()) ...
//     }                                  // connection closed, folder removed
//
// The constructor makes a folder with mkdtemp, builds "VovUzo.db" in it from
// the shipped schema script (CORVANE_SCHEMA_SQL: every table and the seed
// rows), sets the database folder of the module's fixed texts to it and
// drops the shared connections, so that the next CBaseProcess call opens the
// new file. The destructor drops the shared connections again and deletes
// the folder (symbolic links are not followed).
//
// One TempDb at a time per process: the shared connections are process-wide.
// Close every cursor before the TempDb goes. Exec() runs SQL on the test
// database through the shared connection (throws on failure), for fixtures
// that need rows the gateways cannot write.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/Public/StringResource.h"

#ifndef CORVANE_SCHEMA_SQL
#error "CORVANE_SCHEMA_SQL must name the schema script"
#endif

namespace Corvane {

class TempDb
{
public:
    // With bCreate false the folder is made but no database file: the first
    // shared connection then creates an empty one.
    explicit TempDb(bool bCreate = true)
    {
        const char* tmp = getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-db-XXXXXX";
        if (!mkdtemp(&templ[0]))
            throw std::runtime_error("mkdtemp failed for " + templ);
        m_strDir = templ + "/";
        if (bCreate)
            BuildFromSchema(Path());
        g_struStrResource.strDBDir = m_strDir;
        CBaseProcess::ResetSharedConnections();
    }

    ~TempDb()
    {
        CBaseProcess::ResetSharedConnections();
        std::error_code ec;
        std::filesystem::remove_all(m_strDir, ec);
    }

    TempDb(const TempDb&) = delete;
    TempDb& operator=(const TempDb&) = delete;

    // The folder, ending with "/".
    const std::string& Dir() const { return m_strDir; }
    // The database file "VovUzo.db" in it.
    std::string Path() const { return m_strDir + "VovUzo.db"; }

    // Runs SQL on the shared connection; throws CSQlite3Error on failure.
    static void Exec(const std::string& strSql)
    {
        CBaseProcess::GetSQLite3Conn()->Execute(strSql);
    }

    // Builds a database from the schema script at strPath (which must not
    // exist yet).
    static void BuildFromSchema(const std::string& strPath)
    {
        std::ifstream in(CORVANE_SCHEMA_SQL);
        if (!in)
            throw std::runtime_error("cannot read " + std::string(CORVANE_SCHEMA_SQL));
        std::stringstream ss;
        ss << in.rdbuf();
        sqlite3* pDB = nullptr;
        if (sqlite3_open(strPath.c_str(), &pDB) != SQLITE_OK)
        {
            sqlite3_close(pDB);
            throw std::runtime_error("cannot create " + strPath);
        }
        char* pszErr = nullptr;
        int rc = sqlite3_exec(pDB, ss.str().c_str(), nullptr, nullptr, &pszErr);
        std::string msg = pszErr ? pszErr : "";
        sqlite3_free(pszErr);
        sqlite3_close(pDB);
        if (rc != SQLITE_OK)
            throw std::runtime_error("schema script failed: " + msg);
    }

private:
    std::string m_strDir;
};

// Older spelling. Inside a test body prefer Corvane::TempDb: there "Test"
// names the test base class.
namespace Test {
using TempDb = ::Corvane::TempDb;
} // namespace Test

} // namespace Corvane
