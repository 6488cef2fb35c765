/*
 * Wraps the SQLite C library in a connection, a forward cursor and an exception type, and converts
 * stored local times to epoch seconds. A parameterised Execute gets a statement from Prepare,
 * which reuses an idle one with the same text if it can, and Release parks it again afterwards.
 * When a recordset is passed, it owns the statement until Detach hands it back, so it must be
 * detached before its connection goes away. The connection's recursive mutex guards the handle and
 * the kept statements, and recordsets take it again for each step. Failures surface as
 * CSQlite3Error unless a step handler accepts them.
 */
#include "module/InfoMgr/DataProcess/SQLite3.h"

#include <sqlite3.h>

#include <atomic>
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
    // Logging in the constructor leaves a trace of the error even when a handler or a catch block
    // later swallows it.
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

CSQLite3Conn::CSQLite3Conn() : m_pDB(nullptr), m_uKept(0), m_uBlocked(0) {}

namespace
{
CSQlite3Error RefusedOutsideTransaction()
{
    return CSQlite3Error(SQLITE_ABORT, "statement refused: its transaction could not begin");
}
} // namespace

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
    // With no journal, or an empty one, there is nothing to roll back and the extra open is
    // skipped.
    if (stat((strPath + "-journal").c_str(), &st) != 0 || st.st_size == 0)
        return;
    sqlite3* pDB = nullptr;
    // Opening alone doesn't read the file; the SELECT makes SQLite take its lock and roll the
    // journal back. The results are ignored because the read-only open that follows reports its
    // own errors.
    if (sqlite3_open_v2(strPath.c_str(), &pDB, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(pDB, "SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    // Runs after a failed open too, since SQLite usually hands out a handle even then; closing
    // null does nothing.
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
    // bNew had to be worked out before this call, because opening with the create flag makes the
    // file.
    int rc = sqlite3_open_v2(strPath.c_str(), &pDB, iFlags, nullptr);
    if (rc != SQLITE_OK)
    {
        // A failed open mostly still yields a handle, which carries the detailed code and message.
        // Both are copied out before the handle is closed.
        int code = pDB ? sqlite3_extended_errcode(pDB) : rc;
        std::string msg = pDB ? sqlite3_errmsg(pDB) : sqlite3_errstr(rc);
        sqlite3_close(pDB);
        throw CSQlite3Error(code, msg);
    }
    sqlite3_extended_result_codes(pDB, 1);
    if (bNew)
        chmod(strPath.c_str(), S_IRUSR | S_IWUSR);
    // Set last, so a handle that failed to open never reaches the member.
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
    // SQLite refuses to close a connection that still has statements, so the idle ones are
    // finalized first.
    FinalizeKept();
    // A statement still held by a recordset makes this fail. The handle is then kept, and Close
    // can be called again once the recordset is detached.
    if (sqlite3_close(m_pDB) != SQLITE_OK)
        return false;
    m_pDB = nullptr;
    return true;
}

bool CSQLite3Conn::InTransaction() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // SQLite turns autocommit off at BEGIN and on again at COMMIT or ROLLBACK, so autocommit off
    // means a transaction is open.
    return m_pDB && !sqlite3_get_autocommit(m_pDB);
}

CSQlite3Error CSQLite3Conn::LastError() const
{
    // SQLite keeps one last error per connection, so this must be called under the mutex and
    // before another SQLite call replaces it.
    const char* msg = sqlite3_errmsg(m_pDB);
    return CSQlite3Error(sqlite3_extended_errcode(m_pDB), msg ? msg : "");
}

bool CSQLite3Conn::Execute(const std::string& strSql)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pDB)
        return false;
    // While m_uBlocked is not zero, statements are refused rather than run, since outside their
    // transaction each would commit by itself.
    if (m_uBlocked)
        throw RefusedOutsideTransaction();
    char* pszErr = nullptr;
    // sqlite3_exec runs the whole text, which may hold several statements separated by semicolons.
    // Nothing from this path enters the kept statements.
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
    // Only idle statements are in the map; one in use by a recordset was taken out by Prepare and
    // is not touched here.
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
    // At the limit the statement is dropped instead of parked, which costs a new prepare the next
    // time its text is used.
    if (!m_pDB || m_uKept >= kMaxKeptStatements)
    {
        sqlite3_finalize(pStmt);
        return;
    }
    // One text can have several idle statements: two recordsets open on the same text at once each
    // need their own, and both end up in this list.
    m_mapKept[strSql].push_back(pStmt);
    ++m_uKept;
}

sqlite3_stmt* CSQLite3Conn::Prepare(const std::string& strSql, const CSQLite3Params& params)
{
    // Callers hold the mutex and have checked m_pDB. The statement returned belongs to the caller,
    // who must pass it to Release or to a recordset.
    if (m_uBlocked)
        throw RefusedOutsideTransaction();
    sqlite3_stmt* pStmt = nullptr;
    auto it = m_mapKept.find(strSql);
    if (it != m_mapKept.end() && !it->second.empty())
    {
        // Taking the statement out of the map keeps a second user of the same text from resetting
        // it halfway through its rows.
        pStmt = it->second.back();
        it->second.pop_back();
        --m_uKept;
    }
    else
    {
        if (sqlite3_prepare_v3(m_pDB, strSql.c_str(), static_cast<int>(strSql.size()), SQLITE_PREPARE_PERSISTENT,
                               &pStmt, nullptr) != SQLITE_OK)
            throw LastError();
        // SQLite gives a null statement for text that is empty or holds only comments. That counts
        // as success unless parameters came with it.
        if (!pStmt)
        {
            if (!params.empty())
                throw CSQlite3Error(SQLITE_RANGE, "parameters given for a text without a statement");
            return nullptr;
        }
    }
    // SQLite treats a parameter left unbound as NULL, so a wrong count would quietly match or
    // store the wrong thing; it is refused instead.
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
        // SQLite numbers its parameters from 1, the vector from 0.
        int idx = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        switch (p.m_eKind)
        {
        case CSQLite3Param::Null: rc = sqlite3_bind_null(pStmt, idx); break;
        case CSQLite3Param::Integer: rc = sqlite3_bind_int64(pStmt, idx, p.m_i64); break;
        case CSQLite3Param::Real: rc = sqlite3_bind_double(pStmt, idx, p.m_d); break;
        case CSQLite3Param::Text:
            // SQLITE_TRANSIENT makes SQLite copy the text. A recordset goes on stepping after
            // Execute has returned, when the caller's parameters may be gone.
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
    // Rows, such as those of a RETURNING clause, are discarded, but stepping has to go on until
    // SQLITE_DONE for the statement to finish.
    while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW)
    {
    }
    if (rc != SQLITE_DONE)
    {
        // The error is taken before Release, whose calls on the same connection could replace it.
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
    // The first row is already fetched when this returns, so callers loop on m_bEOF and call Next
    // at the end of each pass. For a text without a statement rs is left as it was.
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
    // On this refusal the statement stays with the caller. Past this point the recordset owns it
    // and finalizes it in Detach, also when the first step fails.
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
    // Must follow Detach, which uses the old text to park the old statement; set earlier, that
    // statement would be filed under the wrong SQL.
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
    // A statement from a connection's store goes back there; one given to Attach is finalized,
    // under the mutex if one was supplied. Clearing the members afterwards makes a second call
    // harmless.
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
    // Without a mutex the lock stays empty, and serialising access is left to whoever called
    // Attach.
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
    // Some failures, such as misuse of a statement, may not be recorded on the connection; the
    // step's own result then keeps the error from carrying the success code.
    if (code == SQLITE_OK)
        code = rc;
    std::string strMsg = msg ? msg : "";
    // Copied because Detach clears the member. The lock taken here is released before the handler
    // runs, so this call doesn't hold it while the handler works.
    StepErrorHandler pfnHandler = m_pfnHandler;
    if (lock.owns_lock())
        lock.unlock();
    Detach();
    CSQlite3Error err(code, strMsg);
    // A handler that returns true has taken the error, and the caller sees an empty, detached
    // recordset. Without a handler, as after AttachKept, the error is thrown.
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
        // A reset keeps the bound values and makes the next step run the query from the start, so
        // rows changed in the meantime can show up.
        sqlite3_reset(m_pStmt);
    }
    return Step();
}

bool CSQLite3Recordset::Next()
{
    if (!m_pDB || !m_pStmt)
        return false;
    // Stop at m_bEOF: stepping a finished statement makes SQLite run the query again from its
    // first row.
    return Step();
}

void CSQLite3Recordset::CheckIndex(int iIndex) const
{
    // A detached recordset has a field count of 0, so each index throws and the column calls never
    // get a null statement.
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
    // The comparison is case-sensitive, and the first of several equal names wins.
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
    // The text must be fetched before its byte count, since the fetch may convert the value and
    // change its length. NULL becomes an empty string, and the explicit length keeps embedded zero
    // bytes.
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
    // SQLite returns the low 32 bits of a larger integer, so a stored 4294967295 reads as -1, the
    // same as a stored -1.
    return sqlite3_column_int(m_pStmt, iIndex);
}

int64_t CSQLite3Recordset::GetInt64(int iIndex) const
{
    CheckIndex(iIndex);
    return sqlite3_column_int64(m_pStmt, iIndex);
}

// ---------------------------------------------------------------------------
// Local time to seconds since the epoch

namespace {

// The C library's mktime checks the zone file on every call; a log search
// converts thousands of rows. The offsets come from localtime_r instead,
// which uses the zone as resolved, and the answer of each local hour that
// lies away from any change of offset is kept per thread.

std::atomic<unsigned int> g_uZoneGeneration{1};

const int64_t kDay = 86400;
// Wider than any offset from UTC, so that a probe this far off lies outside
// a change of offset near the local time asked for.
const int64_t kProbe = 2 * kDay;

int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division rounds towards zero; this rounds down, as times before 1970 need. For -1 and
    // 3600, q is 0 and the result is -1, the hour before the epoch.
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
    // 719468 gives 0.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool OffsetAt(int64_t t, int64_t& offset)
{
    time_t v = static_cast<time_t>(t);
    struct tm tmLocal;
    if (!localtime_r(&v, &tmLocal))
        return false;
    // Seconds east of UTC, so UTC = local - offset; two hours ahead is 7200.
    offset = tmLocal.tm_gmtoff;
    return true;
}

struct HourEntry
{
    int64_t hour = 0;        // local hour as counted in UTC seconds / 3600
    int64_t offset = 0;
    // The global generation starts at 1, so an untouched slot with 0 doesn't pass for a valid
    // entry for hour 0.
    unsigned int generation = 0;
};

// Being per thread, the slots need no lock. Hours that are a multiple of 16 apart share a slot,
// and the later one replaces the earlier.
thread_local HourEntry t_hours[16];

long FitOrMinusOne(int64_t v)
{
    // Results are held to 32 bits even where long is wider, with -1 for anything outside.
    return (v < INT32_MIN || v > INT32_MAX) ? -1 : static_cast<long>(v);
}

// What mktime gives with tm_isdst -1, when the probes do not decide.
long ByMktime(int y, int mo, int d, int h, int mi, int s)
{
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // A negative value lets mktime work out for itself whether daylight saving time applies.
    t.tm_isdst = -1;
    time_t v = mktime(&t);
    return v == static_cast<time_t>(-1) ? -1 : FitOrMinusOne(v);
}

} // namespace

long LocalTimeToEpoch(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond)
{
    // Fields out of range carry over as in mktime.
    const int64_t month0 = static_cast<int64_t>(iMonth) - 1;
    // Month 14 of 2023 has month0 13 and becomes February 2024; month 0 has month0 -1 and becomes
    // December of the year before.
    const int64_t year = iYear + FloorDiv(month0, 12);
    const int64_t month = month0 - FloorDiv(month0, 12) * 12 + 1;
    // The fields are counted as if they were UTC. Only the month needs normalising; days, hours,
    // minutes and seconds out of range simply add up, so day 0 is the last day of the previous
    // month.
    const int64_t local = (DaysFromCivil(year, month, 1) + iDay - 1) * kDay + static_cast<int64_t>(iHour) * 3600 +
                          static_cast<int64_t>(iMinute) * 60 + iSecond;
    // The offset isn't known yet, so the limit is widened by kProbe; FitOrMinusOne applies the
    // exact range to the result.
    if (local < static_cast<int64_t>(INT32_MIN) - kProbe || local > static_cast<int64_t>(INT32_MAX) + kProbe)
        return -1;

    const unsigned int uGeneration = g_uZoneGeneration.load(std::memory_order_relaxed);
    const int64_t hour = FloorDiv(local, 3600);
    // The mask gives a slot from 0 to 15 for negative hours as well.
    HourEntry& entry = t_hours[hour & 15];
    if (entry.generation == uGeneration && entry.hour == hour)
        return FitOrMinusOne(local - entry.offset);

    // The offsets well before and well after: equal unless the offset
    // changes near this time.
    int64_t before = 0, after = 0;
    if (!OffsetAt(local - kProbe, before) || !OffsetAt(local + kProbe, after))
        return ByMktime(iYear, iMonth, iDay, iHour, iMinute, iSecond);
    if (before == after)
    {
        // Equal probes could still hide a change and its reversal between them, so the first and
        // last second of the hour are tested too. Only then does the offset hold for the whole
        // hour and may be cached.
        const int64_t start = hour * 3600;
        int64_t first = 0, last = 0;
        if (OffsetAt(start - before, first) && OffsetAt(start + 3599 - before, last) && first == before &&
            last == before)
        {
            entry.hour = hour;
            entry.offset = before;
            entry.generation = uGeneration;
            return FitOrMinusOne(local - before);
        }
        return ByMktime(iYear, iMonth, iDay, iHour, iMinute, iSecond);
    }
    // Near a change: the time read with the offset before it and with the
    // one after it, each valid when the instant has that offset.
    const int64_t withBefore = local - before;
    const int64_t withAfter = local - after;
    int64_t at = 0;
    // Where clocks jump from 02:00 to 03:00, from UTC+1 to UTC+2, local 02:30 fails both tests:
    // 01:30 UTC already has the later offset and 00:30 UTC still has the earlier one. The last
    // return then gives 01:30 UTC, which is 03:30 local.
    const bool bBefore = OffsetAt(withBefore, at) && at == before;
    const bool bAfter = OffsetAt(withAfter, at) && at == after;
    // Where clocks fall back from 03:00 to 02:00, from UTC+2 to UTC+1, local 02:30 occurs at 00:30
    // and at 01:30 UTC; the result is 00:30.
    if (bBefore && bAfter)
        return FitOrMinusOne(withBefore < withAfter ? withBefore : withAfter); // twice: the first
    if (bBefore)
        return FitOrMinusOne(withBefore);
    if (bAfter)
        return FitOrMinusOne(withAfter);
    // Skipped by the change: read with the offset before it, as mktime does.
    return FitOrMinusOne(withBefore);
}

void LocalZoneChanged()
{
    // The zone is reread before the generation rises; in the opposite order a thread could cache
    // an old offset under the new number. Entries of other threads expire when their generation no
    // longer matches.
    tzset();
    g_uZoneGeneration.fetch_add(1, std::memory_order_relaxed);
}

long CSQLite3Recordset::GetDateTime(int iIndex) const
{
    std::string text = GetString(iIndex);
    // The expected form, YYYY-MM-DD hh:mm:ss, has 19 characters. Other lengths, including NULL
    // read as empty text, give 0, while text of that length that doesn't start with a number gives
    // -1.
    if (text.size() != 19)
        return 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec);
    if (n <= 0)
        return -1;
    return LocalTimeToEpoch(y, mo, d, h, mi, sec);
}

long CSQLite3Recordset::GetTime(int iIndex) const
{
    std::string text = GetString(iIndex);
    if (text.size() != 8)
        return 0;
    int h = 0, mi = 0, sec = 0;
    int n = std::sscanf(text.c_str(), "%02d:%02d:%02d", &h, &mi, &sec);
    if (n <= 0)
        return -1;
    // Three days past the epoch keeps a valid time of day positive in any zone: 00:00:00 at UTC+14
    // is 259200 - 50400 = 208800, distinct from the 0 and -1 returned above.
    return LocalTimeToEpoch(1970, 1, 4, h, mi, sec);
}

int CSQLite3Recordset::IndexOf(const std::string& strName) const
{
    int i = GetFieldIndex(strName);
    // The getters by name turn an unknown name into an exception here; a detached recordset ends
    // here too, since GetFieldIndex finds no names in it.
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
