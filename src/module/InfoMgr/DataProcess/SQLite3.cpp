#include "module/InfoMgr/DataProcess/SQLite3.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/kivo/Kivo.h"

namespace Corvane {

// ---------------------------------------------------------------------------
// CSQlite3Error

CSQlite3Error::CSQlite3Error(int iErrorCode, const std::string& strErrorMsg)
    : m_iErrorCode(iErrorCode), m_strErrorMsg(strErrorMsg)
{
    Kivo_OutputDebug(" ======= sqlite error, code[%d], message[%s] ======= ", m_iErrorCode, m_strErrorMsg.c_str());
}

CSQlite3Error::~CSQlite3Error() = default;

const char* CSQlite3Error::what() const noexcept
{
    return m_strErrorMsg.c_str();
}

// ---------------------------------------------------------------------------
// CSQLite3Conn

namespace {

// Kept statements per connection: more than the gateways' distinct texts.
const size_t kMaxKeptStatements = 256;

} // namespace

CSQLite3Conn::CSQLite3Conn() : m_pDB(nullptr), m_uKept(0) {}

CSQLite3Conn::~CSQLite3Conn()
{
    Close();
}

void CSQLite3Conn::Open(const std::string& strPath)
{
    OpenWithFlags(strPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

namespace {

// A journal left beside the file by a crash inside a transaction is "hot":
// SQLite reads the file only after rolling the journal back, which a
// read-only connection cannot do. Such a file is opened once for writing
// (never created) and read, so that SQLite recovers it.
void RecoverHotJournal(const std::string& strPath)
{
    struct stat st;
    if (stat((strPath + "-journal").c_str(), &st) != 0 || st.st_size == 0)
        return;
    sqlite3* pDB = nullptr;
    if (sqlite3_open_v2(strPath.c_str(), &pDB, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(pDB, "SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    sqlite3_close(pDB);
}

} // namespace

void CSQLite3Conn::OpenReadOnly(const std::string& strPath)
{
    RecoverHotJournal(strPath);
    OpenWithFlags(strPath, SQLITE_OPEN_READONLY);
}

void CSQLite3Conn::OpenWithFlags(const std::string& strPath, int iFlags)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Close();
    // A database holds credentials: a file made here is for its owner only.
    const bool bNew = (iFlags & SQLITE_OPEN_CREATE) && access(strPath.c_str(), F_OK) != 0;
    sqlite3* pDB = nullptr;
    int rc = sqlite3_open_v2(strPath.c_str(), &pDB, iFlags, nullptr);
    if (rc != SQLITE_OK)
    {
        int code = pDB ? sqlite3_extended_errcode(pDB) : rc;
        std::string msg = pDB ? sqlite3_errmsg(pDB) : sqlite3_errstr(rc);
        sqlite3_close(pDB);
        throw CSQlite3Error(code, msg);
    }
    sqlite3_extended_result_codes(pDB, 1);
    if (bNew)
        chmod(strPath.c_str(), S_IRUSR | S_IWUSR);
    m_pDB = pDB;
}

bool CSQLite3Conn::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pDB)
        return true;
    // A transaction left open is incomplete work: it is undone, not kept.
    if (!sqlite3_get_autocommit(m_pDB))
        sqlite3_exec(m_pDB, "ROLLBACK;", nullptr, nullptr, nullptr);
    FinalizeKept();
    if (sqlite3_close(m_pDB) != SQLITE_OK)
        return false;
    m_pDB = nullptr;
    return true;
}

bool CSQLite3Conn::InTransaction() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_pDB && !sqlite3_get_autocommit(m_pDB);
}

CSQlite3Error CSQLite3Conn::LastError() const
{
    const char* msg = sqlite3_errmsg(m_pDB);
    return CSQlite3Error(sqlite3_extended_errcode(m_pDB), msg ? msg : "");
}

bool CSQLite3Conn::Execute(const std::string& strSql)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pDB)
        return false;
    char* pszErr = nullptr;
    int rc = sqlite3_exec(m_pDB, strSql.c_str(), nullptr, nullptr, &pszErr);
    if (rc != SQLITE_OK)
    {
        std::string msg = pszErr ? pszErr : "";
        sqlite3_free(pszErr);
        throw CSQlite3Error(sqlite3_extended_errcode(m_pDB), msg);
    }
    return true;
}

void CSQLite3Conn::FinalizeKept()
{
    for (auto& entry : m_mapKept)
        for (sqlite3_stmt* pStmt : entry.second)
            sqlite3_finalize(pStmt);
    m_mapKept.clear();
    m_uKept = 0;
}

void CSQLite3Conn::Release(sqlite3_stmt* pStmt, const std::string& strSql)
{
    // A reset statement holds no lock on the file and no values.
    sqlite3_reset(pStmt);
    sqlite3_clear_bindings(pStmt);
    if (!m_pDB || m_uKept >= kMaxKeptStatements)
    {
        sqlite3_finalize(pStmt);
        return;
    }
    m_mapKept[strSql].push_back(pStmt);
    ++m_uKept;
}

sqlite3_stmt* CSQLite3Conn::Prepare(const std::string& strSql, const CSQLite3Params& params)
{
    sqlite3_stmt* pStmt = nullptr;
    auto it = m_mapKept.find(strSql);
    if (it != m_mapKept.end() && !it->second.empty())
    {
        pStmt = it->second.back();
        it->second.pop_back();
        --m_uKept;
    }
    else
    {
        if (sqlite3_prepare_v3(m_pDB, strSql.c_str(), static_cast<int>(strSql.size()), SQLITE_PREPARE_PERSISTENT,
                               &pStmt, nullptr) != SQLITE_OK)
            throw LastError();
        if (!pStmt)
        {
            if (!params.empty())
                throw CSQlite3Error(SQLITE_RANGE, "parameters given for a text without a statement");
            return nullptr;
        }
    }
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(pStmt))
    {
        std::string msg = "statement takes " + std::to_string(sqlite3_bind_parameter_count(pStmt)) +
                          " parameters, " + std::to_string(params.size()) + " given";
        sqlite3_finalize(pStmt);
        throw CSQlite3Error(SQLITE_RANGE, msg);
    }
    for (size_t i = 0; i < params.size(); ++i)
    {
        const CSQLite3Param& p = params[i];
        int idx = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        switch (p.m_eKind)
        {
        case CSQLite3Param::Null: rc = sqlite3_bind_null(pStmt, idx); break;
        case CSQLite3Param::Integer: rc = sqlite3_bind_int64(pStmt, idx, p.m_i64); break;
        case CSQLite3Param::Real: rc = sqlite3_bind_double(pStmt, idx, p.m_d); break;
        case CSQLite3Param::Text:
            rc = sqlite3_bind_text(pStmt, idx, p.m_str.data(), static_cast<int>(p.m_str.size()), SQLITE_TRANSIENT);
            break;
        }
        if (rc != SQLITE_OK)
        {
            CSQlite3Error err = LastError();
            sqlite3_finalize(pStmt);
            throw err;
        }
    }
    return pStmt;
}

bool CSQLite3Conn::Execute(const std::string& strSql, const CSQLite3Params& params)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pDB)
        return false;
    sqlite3_stmt* pStmt = Prepare(strSql, params);
    if (!pStmt)
        return true;
    int rc;
    while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW)
    {
    }
    if (rc != SQLITE_DONE)
    {
        CSQlite3Error err = LastError();
        Release(pStmt, strSql);
        throw err;
    }
    Release(pStmt, strSql);
    return true;
}

bool CSQLite3Conn::Execute(const std::string& strSql, CSQLite3Recordset& rs, const CSQLite3Params& params)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pDB)
        return false;
    sqlite3_stmt* pStmt = Prepare(strSql, params);
    if (pStmt)
        rs.AttachKept(this, pStmt, strSql);
    return true;
}

// ---------------------------------------------------------------------------
// CSQLite3Recordset

CSQLite3Recordset::CSQLite3Recordset()
    : m_bEOF(true), m_iFieldCount(0), m_pConn(nullptr), m_pDB(nullptr), m_pStmt(nullptr), m_pMutex(nullptr),
      m_pfnHandler(nullptr)
{
}

CSQLite3Recordset::~CSQLite3Recordset()
{
    Detach();
}

bool CSQLite3Recordset::Attach(sqlite3* pDB, sqlite3_stmt* pStmt, std::recursive_mutex* pMutex,
                               StepErrorHandler pfnHandler)
{
    if (!pDB || !pStmt)
        return false;
    Detach();
    m_pDB = pDB;
    m_pStmt = pStmt;
    m_pMutex = pMutex;
    m_pfnHandler = pfnHandler;
    m_iFieldCount = sqlite3_column_count(pStmt);
    Step();
    return true;
}

void CSQLite3Recordset::AttachKept(CSQLite3Conn* pConn, sqlite3_stmt* pStmt, const std::string& strSql)
{
    Detach();
    m_strSql = strSql;
    m_pConn = pConn;
    // Attach detaches first as well; nothing is attached by now.
    m_pDB = pConn->m_pDB;
    m_pStmt = pStmt;
    m_pMutex = &pConn->m_mutex;
    m_pfnHandler = nullptr;
    m_iFieldCount = sqlite3_column_count(pStmt);
    Step();
}

void CSQLite3Recordset::Detach()
{
    if (m_pDB && m_pStmt)
    {
        if (m_pConn)
        {
            std::lock_guard<std::recursive_mutex> lock(m_pConn->m_mutex);
            m_pConn->Release(m_pStmt, m_strSql);
        }
        else if (m_pMutex)
        {
            std::lock_guard<std::recursive_mutex> lock(*m_pMutex);
            sqlite3_finalize(m_pStmt);
        }
        else
        {
            sqlite3_finalize(m_pStmt);
        }
    }
    m_pConn = nullptr;
    m_pDB = nullptr;
    m_pStmt = nullptr;
    m_pMutex = nullptr;
    m_pfnHandler = nullptr;
    m_iFieldCount = 0;
    m_bEOF = true;
}

bool CSQLite3Recordset::Step()
{
    std::unique_lock<std::recursive_mutex> lock;
    if (m_pMutex)
        lock = std::unique_lock<std::recursive_mutex>(*m_pMutex);
    int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW)
    {
        m_bEOF = false;
        return true;
    }
    m_bEOF = true;
    if (rc == SQLITE_DONE)
        return false;

    // A failed step is an error, not the end of the data.
    const char* msg = sqlite3_errmsg(m_pDB);
    int code = sqlite3_extended_errcode(m_pDB);
    if (code == SQLITE_OK)
        code = rc;
    std::string strMsg = msg ? msg : "";
    StepErrorHandler pfnHandler = m_pfnHandler;
    if (lock.owns_lock())
        lock.unlock();
    Detach();
    CSQlite3Error err(code, strMsg);
    if (pfnHandler && pfnHandler(err))
        return false;
    throw err;
}

bool CSQLite3Recordset::First()
{
    if (!m_pDB || !m_pStmt)
        return false;
    {
        std::unique_lock<std::recursive_mutex> lock;
        if (m_pMutex)
            lock = std::unique_lock<std::recursive_mutex>(*m_pMutex);
        sqlite3_reset(m_pStmt);
    }
    return Step();
}

bool CSQLite3Recordset::Next()
{
    if (!m_pDB || !m_pStmt)
        return false;
    return Step();
}

void CSQLite3Recordset::CheckIndex(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_iFieldCount)
        throw std::out_of_range("CSQLite3Recordset, iIndex out of range");
}

bool CSQLite3Recordset::GetFieldNames(std::vector<std::string>& vecNames) const
{
    if (!m_pStmt)
        return false;
    vecNames.resize(m_iFieldCount);
    for (int i = 0; i < m_iFieldCount; ++i)
    {
        const char* name = sqlite3_column_name(m_pStmt, i);
        vecNames[i] = name ? name : "";
    }
    return true;
}

std::string CSQLite3Recordset::GetFieldName(int iIndex) const
{
    CheckIndex(iIndex);
    const char* name = sqlite3_column_name(m_pStmt, iIndex);
    return name ? name : "";
}

int CSQLite3Recordset::GetFieldIndex(const std::string& strName) const
{
    if (!m_pStmt || strName.empty())
        return -1;
    for (int i = 0; i < m_iFieldCount; ++i)
    {
        const char* name = sqlite3_column_name(m_pStmt, i);
        if (name && strName == name)
            return i;
    }
    return -1;
}

int CSQLite3Recordset::GetFieldType(int iIndex) const
{
    CheckIndex(iIndex);
    return sqlite3_column_type(m_pStmt, iIndex);
}

std::string CSQLite3Recordset::GetString(int iIndex) const
{
    CheckIndex(iIndex);
    const unsigned char* text = sqlite3_column_text(m_pStmt, iIndex);
    if (!text)
        return std::string();
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_pStmt, iIndex));
}

double CSQLite3Recordset::GetDouble(int iIndex) const
{
    CheckIndex(iIndex);
    return sqlite3_column_double(m_pStmt, iIndex);
}

int CSQLite3Recordset::GetInt(int iIndex) const
{
    CheckIndex(iIndex);
    return sqlite3_column_int(m_pStmt, iIndex);
}

int64_t CSQLite3Recordset::GetInt64(int iIndex) const
{
    CheckIndex(iIndex);
    return sqlite3_column_int64(m_pStmt, iIndex);
}

namespace {

long LocalToTime(struct tm& t)
{
    t.tm_isdst = -1;
    time_t v = mktime(&t);
    if (v == static_cast<time_t>(-1) || v < INT32_MIN || v > INT32_MAX)
        return -1;
    return static_cast<long>(v);
}

} // namespace

long CSQLite3Recordset::GetDateTime(int iIndex) const
{
    std::string text = GetString(iIndex);
    if (text.size() != 19)
        return 0;
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                        &t.tm_min, &t.tm_sec);
    if (n <= 0)
        return -1;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return LocalToTime(t);
}

long CSQLite3Recordset::GetTime(int iIndex) const
{
    std::string text = GetString(iIndex);
    if (text.size() != 8)
        return 0;
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    int n = std::sscanf(text.c_str(), "%02d:%02d:%02d", &t.tm_hour, &t.tm_min, &t.tm_sec);
    if (n <= 0)
        return -1;
    t.tm_year = 70;
    t.tm_mon = 0;
    t.tm_mday = 4;
    return LocalToTime(t);
}

int CSQLite3Recordset::IndexOf(const std::string& strName) const
{
    int i = GetFieldIndex(strName);
    if (i == -1)
        throw std::invalid_argument("Invalid filed name");
    return i;
}

std::string CSQLite3Recordset::GetString(const std::string& strName) const { return GetString(IndexOf(strName)); }
double CSQLite3Recordset::GetDouble(const std::string& strName) const { return GetDouble(IndexOf(strName)); }
int CSQLite3Recordset::GetInt(const std::string& strName) const { return GetInt(IndexOf(strName)); }
int64_t CSQLite3Recordset::GetInt64(const std::string& strName) const { return GetInt64(IndexOf(strName)); }
long CSQLite3Recordset::GetDateTime(const std::string& strName) const { return GetDateTime(IndexOf(strName)); }
long CSQLite3Recordset::GetTime(const std::string& strName) const { return GetTime(IndexOf(strName)); }

} // namespace Corvane
