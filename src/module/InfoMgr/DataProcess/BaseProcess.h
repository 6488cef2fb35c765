// Base of every table gateway: the process-wide connections to "VovUzo.db"
// and "ResourceSys.db", the Execute operations with the database error rule,
// the transaction guard, and the string conversion templates.
//
// Error rule of every CBaseProcess::Execute (and of cursor steps of a cursor
// it filled): an SQLite failure becomes CError(3, SQLite message, extended
// SQLite result code) and is offered to the error sinks. When a sink takes
// it, Execute returns false (a later step failure ends the cursor); otherwise
// the CError is thrown.
//
// Gateways bind every value:
//
//     CBaseProcess::Execute("UPDATE TInfo_Group SET Name = ? WHERE LSH = ?;", {data.Name, data.LSH});
//
//     CSQLite3Recordset rs;
//     CBaseProcess::Execute("SELECT * FROM TInfo_Group WHERE LSH = ?;", rs, {uiLSH});
//     while (!rs.m_bEOF) { ...; rs.Next(); }
//
//     unsigned int uiKey;   // -1 when the insert failed
//     CBaseProcess::ExecuteInsert("INSERT INTO TInfo_Group(Name, GroupIndex) VALUES(?, ?) RETURNING LSH;",
//                                 {data.Name, data.GroupIndex}, uiKey);
//
// Many writes at once go into one transaction; statements of other threads
// on the shared connection wait until it ends:
//
//     CTransactionGuard trans;          // BEGIN IMMEDIATE on the main connection
//     ... gateway calls ...
//     trans.Commit();                   // without it (or on an exception): ROLLBACK
//
// Inside a guard, do not wait for another thread that uses the database: it
// waits for the guard.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "module/InfoMgr/DataProcess/SQLite3.h"

namespace Corvane {

class CBaseProcess
{
public:
    // The shared connection to the database folder + "VovUzo.db", opened on
    // first use. A failed open throws CError(3, message, code) to that caller
    // only; the connection then stays closed and every Execute returns false.
    static CSQLite3Conn* GetSQLite3Conn();
    // The same for "ResourceSys.db".
    static CSQLite3Conn* GetSQLite3ConnEx();
    static bool IsConnectDB();

    // Closes and forgets both shared connections; the next use opens them
    // again from the database folder. For the start-up code that replaces
    // database files and for tests; no other thread may be using them.
    static void ResetSharedConnections();

    // Runs every statement of the text (no parameters).
    static bool Execute(const std::string& strSql);
    // Runs one statement with bound parameters.
    static bool Execute(const std::string& strSql, const CSQLite3Params& params);
    // Compiles one statement with bound parameters onto the cursor, on its
    // first row.
    static bool Execute(const std::string& strSql, CSQLite3Recordset& rs,
                        const CSQLite3Params& params = CSQLite3Params());
    // Runs an "INSERT ... RETURNING LSH" statement to its end and stores the
    // key of the new row; uiKey is -1 (all bits set) and the result false
    // when no row was inserted and the failure was taken by a sink.
    static bool ExecuteInsert(const std::string& strSql, const CSQLite3Params& params, unsigned int& uiKey);

    // The error rule: offers the failure as CError to the error sinks; true
    // when a sink took it, otherwise throws the CError.
    static bool OfferError(const CSQlite3Error& err);
    // How many failures the calling thread has offered so far; a transaction
    // guard compares it to know whether its work is complete.
    static unsigned long ReportedFailures();

    // Grows whenever rows of the rights table (TInfo_UserPermission) are
    // written on the shared connection, by any statement, and when the
    // shared connections are reset. A copy of rights read at one value is
    // the table's as long as the value stays (and the copy was not read
    // inside a transaction that may still be rolled back).
    static unsigned long PermissionChanges();
    // For a write the connection does not report row by row (a DELETE of
    // every row).
    static void NotePermissionChange();

private:
    static CSQLite3Conn* SharedConn(int iWhich, const char* pszFile);
};

// One transaction on a connection (the shared main connection by default),
// from BEGIN IMMEDIATE to Commit or Rollback. The guard holds the
// connection's mutex for its whole life, so statements of other threads wait
// until it ends instead of joining it. A guard made while the same thread's
// guard is open joins that transaction: its Commit does nothing, and leaving
// it without Commit rolls the whole transaction back. Failures of BEGIN,
// COMMIT and ROLLBACK follow the error rule.
//
// A database failure offered by this thread while the guard is open means
// that some of its work is missing, also when a sink took it and the gateway
// went on: Commit then rolls the whole transaction back and gives false (a
// joined guard gives false and its outer guard rolls back).
class CTransactionGuard
{
public:
    explicit CTransactionGuard(CSQLite3Conn* pConn = nullptr);
    ~CTransactionGuard();

    CTransactionGuard(const CTransactionGuard&) = delete;
    CTransactionGuard& operator=(const CTransactionGuard&) = delete;

    // True when the work is committed (or, for a joined guard, still part of
    // the open transaction). A failed commit, or a failure reported since the
    // guard was made, rolls back and gives false.
    bool Commit();
    void Rollback();
    // Whether the guard's transaction is open.
    bool IsActive() const;

private:
    void End(const char* pszSql);

    CSQLite3Conn* m_pConn;
    bool m_bOwner;   // began the transaction (not joined)
    bool m_bDone;
    bool m_bBlocking; // BEGIN failed: statements are refused while the guard lives
    unsigned long m_ulFailuresAtStart;
};

// Local time text of a time value: "%Y-%m-%d %H:%M:%S", or the placeholder
// "0000-00-00 00:00:00" for a negative value.
std::string FormatDateTime(long lTime);
// "%H:%M:%S" of the local time of day; "00:00:00" for a negative value.
std::string FormatTimeOfDay(long lTime);

// Sets every byte of a plain record to 0 (numbers 0, texts empty).
template <class T>
void ZeroRecord(T& record)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain records only");
    std::memset(static_cast<void*>(&record), 0, sizeof(T));
}

// Copies at most N - 1 bytes of the text into a fixed field and terminates it.
template <size_t N>
void CopyToField(char (&szField)[N], const std::string& strText)
{
    size_t n = strText.size() < N - 1 ? strText.size() : N - 1;
    strText.copy(szField, n);
    szField[n] = '\0';
}

// The value written through a string stream with default formatting;
// enumerations as their integer.
template <class T>
std::string StringCast(const T& value)
{
    std::ostringstream os;
    if constexpr (std::is_enum<T>::value)
        os << static_cast<typename std::underlying_type<T>::type>(value);
    else
        os << value;
    return os.str();
}

// One value read from the text with stream extraction (leading blanks
// skipped, reading stops at the first character that does not fit); a text
// that does not start with a value, or a number beyond the range of T, gives
// 0. For text: the first blank-delimited word.
template <class T>
T ConvertFromString(const std::string& strText)
{
    std::istringstream is(strText);
    if constexpr (std::is_same<T, std::string>::value)
    {
        std::string word;
        is >> word;
        return word;
    }
    else if constexpr (std::is_unsigned<T>::value && std::is_integral<T>::value)
    {
        // Stream extraction would wrap a negative number into a large one.
        is >> std::ws;
        if (is.peek() == '-')
            return T();
        T value{};
        is >> value;
        return is.fail() ? T() : value;
    }
    else
    {
        T value{};
        is >> value;
        return is.fail() ? T() : value;
    }
}

// Splits the text at every separator, skips empty pieces and appends each
// piece converted with ConvertFromString<T>. The vector is cleared first.
template <class T>
void StringToArray(std::vector<T>& vecOut, const std::string& strText, char cSeparator)
{
    vecOut.clear();
    size_t start = 0;
    while (start <= strText.size())
    {
        size_t end = strText.find(cSeparator, start);
        if (end == std::string::npos)
            end = strText.size();
        if (end > start)
            vecOut.push_back(ConvertFromString<T>(strText.substr(start, end - start)));
        start = end + 1;
    }
}

} // namespace Corvane
