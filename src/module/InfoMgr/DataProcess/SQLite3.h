// Thin layer over the SQLite 3 C interface: one open database file
// (CSQLite3Conn), a forward cursor over one compiled query (CSQLite3Recordset)
// and the exception that carries an SQLite failure (CSQlite3Error).
//
// Values never go into SQL text: every Execute has an overload that takes a
// list of CSQLite3Param, bound in order to the statement's "?" parameters.
//
//     conn.Execute("DELETE FROM TInfo_Group WHERE LSH = ?;", {uiLSH});
//     CSQLite3Recordset rs;
//     conn.Execute("SELECT * FROM TInfo_Device WHERE Name = ?;", rs, {strName});
//     while (!rs.m_bEOF) { ... rs.GetInt(0) ...; rs.Next(); }
//
// A connection keeps the statements it compiled: a text that runs again is
// not compiled again but reset and bound with the new values. A statement
// in use by a cursor is its own; a second cursor on the same text at the
// same time gets a statement of its own.
//
// Every statement of a connection holds the connection's recursive mutex
// while it runs; a cursor holds it for each step. A transaction (see
// CTransactionGuard in BaseProcess.h) holds it from BEGIN to COMMIT or
// ROLLBACK, so statements of other threads wait instead of joining it.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Corvane {

class CSQlite3Error : public std::exception
{
public:
    // Writes one debug line with the code and the message.
    CSQlite3Error(int iErrorCode, const std::string& strErrorMsg);
    ~CSQlite3Error() override;
    const char* what() const noexcept override;

    int m_iErrorCode;            // extended SQLite result code
    std::string m_strErrorMsg;
};

// One value bound to a "?" parameter. Integers of up to 32 bits are bound as
// their signed 32-bit value, so an unsigned key of -1 (all bits set) is stored
// as -1 and read back by GetInt as the same bits. Wider integers are bound as
// 64-bit; enumerations as their integer; bool as 0 or 1; texts as texts.
class CSQLite3Param
{
public:
    enum Kind { Null, Integer, Real, Text };

    CSQLite3Param() : m_eKind(Null), m_i64(0), m_d(0.0) {}
    CSQLite3Param(std::nullptr_t) : CSQLite3Param() {}
    CSQLite3Param(bool b) : m_eKind(Integer), m_i64(b ? 1 : 0), m_d(0.0) {}
    CSQLite3Param(double d) : m_eKind(Real), m_i64(0), m_d(d) {}
    CSQLite3Param(float f) : m_eKind(Real), m_i64(0), m_d(f) {}
    CSQLite3Param(const char* psz) : m_eKind(psz ? Text : Null), m_i64(0), m_d(0.0), m_str(psz ? psz : "") {}
    CSQLite3Param(const std::string& str) : m_eKind(Text), m_i64(0), m_d(0.0), m_str(str) {}
    CSQLite3Param(std::string&& str) : m_eKind(Text), m_i64(0), m_d(0.0), m_str(std::move(str)) {}

    template <typename T,
              typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value, int>::type = 0>
    CSQLite3Param(T v) : m_eKind(Integer), m_i64(Widen(v)), m_d(0.0)
    {
    }

    template <typename T, typename std::enable_if<std::is_enum<T>::value, int>::type = 0>
    CSQLite3Param(T v) : CSQLite3Param(static_cast<typename std::underlying_type<T>::type>(v))
    {
    }

    // A 64-bit value, whatever the width of the argument's type.
    static CSQLite3Param Int64(int64_t v)
    {
        CSQLite3Param p;
        p.m_eKind = Integer;
        p.m_i64 = v;
        return p;
    }

    Kind m_eKind;
    int64_t m_i64;
    double m_d;
    std::string m_str;

private:
    template <typename T>
    static int64_t Widen(T v)
    {
        if (sizeof(T) <= 4)
            return static_cast<int32_t>(v);
        return static_cast<int64_t>(v);
    }
};

typedef std::vector<CSQLite3Param> CSQLite3Params;

class CSQLite3Recordset;

class CSQLite3Conn
{
public:
    CSQLite3Conn();
    // Same as Close; a refused close is given up silently.
    ~CSQLite3Conn();

    CSQLite3Conn(const CSQLite3Conn&) = delete;
    CSQLite3Conn& operator=(const CSQLite3Conn&) = delete;

    // Opens the file read-write, creating it (owner-only) when missing.
    // Closes first when open. Throws CSQlite3Error (and leaves m_pDB null) on failure.
    void Open(const std::string& strPath);
    // Opens an existing file for reading only; a missing file is an error
    // and is never created. A file left with a hot journal (a crash inside a
    // transaction) is first recovered by SQLite, as any open would.
    void OpenReadOnly(const std::string& strPath);

    // Closed: true. A transaction still open is rolled back and the kept
    // statements are finalised. Then closes: true, or false when cursors of
    // this connection are still attached (the connection then stays open).
    bool Close();

    bool IsOpen() const { return m_pDB != nullptr; }

    // Closed: false, nothing runs. Runs every statement of the text in turn;
    // throws CSQlite3Error on failure.
    bool Execute(const std::string& strSql);
    // Runs one statement with its parameters bound, to its end (rows are
    // discarded). Throws CSQlite3Error on a compile, bind or step failure.
    bool Execute(const std::string& strSql, const CSQLite3Params& params);
    // Closed: false, the cursor is untouched. Compiles the first statement,
    // binds the parameters and attaches it to the cursor on its first row.
    bool Execute(const std::string& strSql, CSQLite3Recordset& rs,
                 const CSQLite3Params& params = CSQLite3Params());

    // Whether a transaction is open on this connection.
    bool InTransaction() const;

    // Serialises the statements and transactions of this connection.
    std::recursive_mutex& Mutex() const { return m_mutex; }

    // While held (under the mutex), every statement is refused with an error:
    // a guard whose BEGIN failed must not let its work run outside a
    // transaction, each statement committing on its own.
    void BlockStatements() { ++m_uBlocked; }
    void UnblockStatements() { --m_uBlocked; }

    sqlite3* m_pDB;

private:
    friend class CSQLite3Recordset;

    void OpenWithFlags(const std::string& strPath, int iFlags);
    // A statement of the text, kept or newly compiled, with the values bound;
    // null for a text without a statement. Throws on failure.
    sqlite3_stmt* Prepare(const std::string& strSql, const CSQLite3Params& params);
    // Resets the statement and keeps it for the text, or finalises it when
    // enough are kept. Under the mutex.
    void Release(sqlite3_stmt* pStmt, const std::string& strSql);
    void FinalizeKept();
    CSQlite3Error LastError() const;

    mutable std::recursive_mutex m_mutex;
    // Idle statements by their text; bounded so that generated texts
    // cannot make it grow without end.
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> m_mapKept;
    size_t m_uKept;
    unsigned m_uBlocked;
};

class CSQLite3Recordset
{
public:
    // Called instead of throwing when a step fails, with the error; returns
    // true when the failure was taken (the cursor then ends), or throws.
    typedef bool (*StepErrorHandler)(const CSQlite3Error& err);

    CSQLite3Recordset();
    ~CSQLite3Recordset();

    CSQLite3Recordset(const CSQLite3Recordset&) = delete;
    CSQLite3Recordset& operator=(const CSQLite3Recordset&) = delete;

    // Either null: false. Otherwise finalises the statement held so far,
    // takes both handles and steps to the first row. A step error raises
    // CSQlite3Error (or goes to the handler); the statement is then
    // finalised and the cursor is detached.
    bool Attach(sqlite3* pDB, sqlite3_stmt* pStmt, std::recursive_mutex* pMutex = nullptr,
                StepErrorHandler pfnHandler = nullptr);
    void Detach();
    // Routes later step failures of the attached statement to the handler.
    void SetStepErrorHandler(StepErrorHandler pfnHandler) { m_pfnHandler = pfnHandler; }

    // Restart the query / move to the next row; true when a row is current.
    // Step errors as in Attach.
    bool First();
    bool Next();

    bool GetFieldNames(std::vector<std::string>& vecNames) const;
    std::string GetFieldName(int iIndex) const;
    int GetFieldIndex(const std::string& strName) const;
    int GetFieldType(int iIndex) const;

    std::string GetString(int iIndex) const;
    double GetDouble(int iIndex) const;
    int GetInt(int iIndex) const;
    int64_t GetInt64(int iIndex) const;
    // "%Y-%m-%d %H:%M:%S" local time to seconds since the epoch: 0 when the
    // text is not 19 bytes long, -1 when it does not read or does not fit
    // 32 bits (the placeholder "0000-00-00 00:00:00").
    long GetDateTime(int iIndex) const;
    // "%H:%M:%S" to that local time on 1970-01-04: 0 when the text is not 8
    // bytes long, -1 when it does not read.
    long GetTime(int iIndex) const;

    std::string GetString(const std::string& strName) const;
    double GetDouble(const std::string& strName) const;
    int GetInt(const std::string& strName) const;
    int64_t GetInt64(const std::string& strName) const;
    long GetDateTime(const std::string& strName) const;
    long GetTime(const std::string& strName) const;

    bool m_bEOF;
    int m_iFieldCount;

private:
    friend class CSQLite3Conn;

    // Attach for a statement that goes back to the connection's keeping.
    void AttachKept(CSQLite3Conn* pConn, sqlite3_stmt* pStmt, const std::string& strSql);
    bool Step();
    void CheckIndex(int iIndex) const;
    int IndexOf(const std::string& strName) const;

    CSQLite3Conn* m_pConn;   // owner of a kept statement, else null
    std::string m_strSql;    // its text
    sqlite3* m_pDB;
    sqlite3_stmt* m_pStmt;
    std::recursive_mutex* m_pMutex;
    StepErrorHandler m_pfnHandler;
};

// Seconds since the epoch of a local date and time, as mktime gives them
// with the daylight-saving flag left open (year in full, month 1 to 12,
// fields beyond their range carried over); -1 when the result does not fit
// 32 bits. A local time that occurs twice gives the first; one skipped by a
// change of offset is read with the offset before it. Reads the zone as the
// C library has resolved it, without looking at the zone file again.
long LocalTimeToEpoch(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond);
// Resolves the zone again (tzset) and forgets the offsets learnt so far;
// for a program that changes TZ while it runs.
void LocalZoneChanged();

} // namespace Corvane
