#include "module/InfoMgr/DataProcess/BaseProcess.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "module/Log/LogService.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"
#include "module/Public/StringResource.h"

namespace Corvane {

namespace {

struct SharedSlot
{
    std::atomic<CSQLite3Conn*> pConn{nullptr};
    std::unique_ptr<CSQLite3Conn> owner;
    std::mutex mutex;
};

SharedSlot& Slot(int iWhich)
{
    // Destroyed at process exit; the connection's destructor closes the file.
    static SharedSlot s_slots[2];
    return s_slots[iWhich];
}

// Failures offered by this thread; the guard of a transaction runs on the
// thread that holds the connection, so no other thread's failure counts.
thread_local unsigned long t_ulReportedFailures = 0;

std::atomic<unsigned long> g_ulPermissionChanges{0};

// Called by SQLite for every row written on the main connection; it must
// not use the connection.
void OnRowChange(void*, int, const char*, const char* pszTable, sqlite3_int64)
{
    if (pszTable && std::strcmp(pszTable, "TInfo_UserPermission") == 0)
        g_ulPermissionChanges.fetch_add(1, std::memory_order_release);
}

// Step failures of cursors filled by CBaseProcess::Execute.
bool StepErrorRule(const CSQlite3Error& err)
{
    return CBaseProcess::OfferError(err);
}

} // namespace

CSQLite3Conn* CBaseProcess::SharedConn(int iWhich, const char* pszFile)
{
    SharedSlot& slot = Slot(iWhich);
    CSQLite3Conn* pConn = slot.pConn.load(std::memory_order_acquire);
    if (pConn)
        return pConn;

    std::lock_guard<std::mutex> lock(slot.mutex);
    pConn = slot.pConn.load(std::memory_order_relaxed);
    if (pConn)
        return pConn;
    slot.owner.reset(new CSQLite3Conn);
    pConn = slot.owner.get();
    // Published only once the open has been tried, so that no caller on the
    // unlocked path gets a connection that is still being opened. A failed
    // open is published too: later callers get the closed connection without
    // a second attempt.
    try
    {
        pConn->Open(g_struStrResource.strDBDir + pszFile);
        if (iWhich == 0)
            sqlite3_update_hook(pConn->m_pDB, &OnRowChange, nullptr);
    }
    catch (const CSQlite3Error& err)
    {
        slot.pConn.store(pConn, std::memory_order_release);
        throw CError(ERROR_LEVEL1_SQLITE, err.m_strErrorMsg, err.m_iErrorCode);
    }
    slot.pConn.store(pConn, std::memory_order_release);
    return pConn;
}

CSQLite3Conn* CBaseProcess::GetSQLite3Conn()
{
    return SharedConn(0, "VovUzo.db");
}

CSQLite3Conn* CBaseProcess::GetSQLite3ConnEx()
{
    return SharedConn(1, "ResourceSys.db");
}

bool CBaseProcess::IsConnectDB()
{
    return GetSQLite3Conn()->IsOpen();
}

void CBaseProcess::ResetSharedConnections()
{
    for (int i = 0; i < 2; ++i)
    {
        SharedSlot& slot = Slot(i);
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.pConn.store(nullptr, std::memory_order_release);
        slot.owner.reset();
    }
    NotePermissionChange();
}

unsigned long CBaseProcess::PermissionChanges()
{
    return g_ulPermissionChanges.load(std::memory_order_acquire);
}

void CBaseProcess::NotePermissionChange()
{
    g_ulPermissionChanges.fetch_add(1, std::memory_order_release);
}

unsigned long CBaseProcess::ReportedFailures()
{
    return t_ulReportedFailures;
}

bool CBaseProcess::OfferError(const CSQlite3Error& err)
{
    ++t_ulReportedFailures;
    CError error(ERROR_LEVEL1_SQLITE, err.m_strErrorMsg, err.m_iErrorCode);
    CErrorImplMgr* pMgr = CSingleton<CErrorImplMgr>::Instance();
    if (pMgr && pMgr->Send(&error))
        return true;
    throw error;
}

bool CBaseProcess::Execute(const std::string& strSql)
{
    CSQLite3Conn* pConn = GetSQLite3Conn();
    try
    {
        return pConn->Execute(strSql);
    }
    catch (const CSQlite3Error& err)
    {
        OfferError(err);
        return false;
    }
}

bool CBaseProcess::Execute(const std::string& strSql, const CSQLite3Params& params)
{
    CSQLite3Conn* pConn = GetSQLite3Conn();
    try
    {
        return pConn->Execute(strSql, params);
    }
    catch (const CSQlite3Error& err)
    {
        OfferError(err);
        return false;
    }
}

bool CBaseProcess::Execute(const std::string& strSql, CSQLite3Recordset& rs, const CSQLite3Params& params)
{
    CSQLite3Conn* pConn = GetSQLite3Conn();
    try
    {
        if (!pConn->Execute(strSql, rs, params))
            return false;
    }
    catch (const CSQlite3Error& err)
    {
        OfferError(err);
        return false;
    }
    rs.SetStepErrorHandler(&StepErrorRule);
    return true;
}

bool CBaseProcess::ExecuteInsert(const std::string& strSql, const CSQLite3Params& params, unsigned int& uiKey)
{
    CSQLite3Conn* pConn = GetSQLite3Conn();
    std::lock_guard<std::recursive_mutex> lock(pConn->Mutex());
    CSQLite3Recordset rs;
    if (!Execute(strSql, rs, params) || rs.m_bEOF)
    {
        uiKey = static_cast<unsigned int>(-1);
        return false;
    }
    unsigned int uiNew = static_cast<unsigned int>(rs.GetInt(0));
    // The insert is complete (and, outside a transaction, committed) only
    // when the statement has run to its end.
    while (!rs.m_bEOF)
        rs.Next();
    if (rs.m_iFieldCount == 0)
    {
        // A step failure detached the cursor and a sink took it.
        uiKey = static_cast<unsigned int>(-1);
        return false;
    }
    uiKey = uiNew;
    return true;
}

// ---------------------------------------------------------------------------
// CTransactionGuard

CTransactionGuard::CTransactionGuard(CSQLite3Conn* pConn)
    : m_pConn(pConn ? pConn : CBaseProcess::GetSQLite3Conn()), m_bOwner(false), m_bDone(false),
      m_bBlocking(false), m_ulFailuresAtStart(CBaseProcess::ReportedFailures())
{
    m_pConn->Mutex().lock();
    if (m_pConn->InTransaction())
        return; // joins the transaction this thread already holds
    try
    {
        if (m_pConn->IsOpen())
        {
            m_pConn->Execute("BEGIN IMMEDIATE;");
            m_bOwner = true;
        }
    }
    catch (const CSQlite3Error& err)
    {
        // A sink may let the caller go on: its statements must then fail
        // rather than each commit on its own.
        m_pConn->BlockStatements();
        m_bBlocking = true;
        try
        {
            CBaseProcess::OfferError(err);
        }
        catch (...)
        {
            m_pConn->UnblockStatements();
            m_pConn->Mutex().unlock();
            throw;
        }
    }
}

CTransactionGuard::~CTransactionGuard()
{
    if (!m_bDone)
    {
        try
        {
            Rollback();
        }
        catch (const CError& e)
        {
            // A destructor cannot pass it on; SQLite ends a transaction whose
            // rollback failed by itself when the connection closes.
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CTransactionGuard]Rollback failed: %s", e.m_strMessage.c_str());
        }
        catch (const std::exception& e)
        {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CTransactionGuard]Rollback failed: %s", e.what());
        }
        catch (...)
        {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CTransactionGuard]Rollback failed");
        }
    }
    if (m_bBlocking)
        m_pConn->UnblockStatements();
    m_pConn->Mutex().unlock();
}

bool CTransactionGuard::IsActive() const
{
    return !m_bDone && m_pConn->InTransaction();
}

void CTransactionGuard::End(const char* pszSql)
{
    m_bDone = true;
    if (!m_pConn->InTransaction())
        return;
    try
    {
        m_pConn->Execute(pszSql);
    }
    catch (const CSQlite3Error& err)
    {
        CBaseProcess::OfferError(err);
    }
}

bool CTransactionGuard::Commit()
{
    if (m_bDone)
        return false;
    if (CBaseProcess::ReportedFailures() != m_ulFailuresAtStart)
    {
        // A statement inside failed and a sink let the work go on: what
        // would be committed is only part of it. A joined guard leaves the
        // rollback to the outer one, which sees the same failure, so that
        // the outer guard's later statements stay inside the transaction.
        if (!m_bOwner)
        {
            m_bDone = true;
            return false;
        }
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CTransactionGuard::Commit]Rolled back: %lu database failures inside the transaction",
                    CBaseProcess::ReportedFailures() - m_ulFailuresAtStart);
        End("ROLLBACK;");
        return false;
    }
    if (!m_bOwner)
    {
        // Joined: the outer guard commits.
        m_bDone = true;
        return m_pConn->InTransaction();
    }
    if (!m_pConn->InTransaction())
    {
        m_bDone = true;
        return false; // rolled back inside (by a joined guard or by SQLite)
    }
    try
    {
        m_pConn->Execute("COMMIT;");
        m_bDone = true;
        return true;
    }
    catch (const CSQlite3Error& err)
    {
        m_bDone = true;
        if (m_pConn->InTransaction())
        {
            try
            {
                m_pConn->Execute("ROLLBACK;");
            }
            catch (const CSQlite3Error& rollbackErr)
            {
                // The commit failure is the one reported to the caller.
                CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CTransactionGuard::Commit]Rollback after a failed commit failed: %s",
                            rollbackErr.m_strErrorMsg.c_str());
            }
        }
        CBaseProcess::OfferError(err);
        return false;
    }
}

void CTransactionGuard::Rollback()
{
    if (m_bDone)
        return;
    End("ROLLBACK;");
}

// ---------------------------------------------------------------------------

std::string FormatDateTime(long lTime)
{
    if (lTime < 0)
        return "0000-00-00 00:00:00";
    time_t t = static_cast<time_t>(lTime);
    struct tm tmLocal;
    localtime_r(&t, &tmLocal);
    char buf[32];
    strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &tmLocal);
    return buf;
}

std::string FormatTimeOfDay(long lTime)
{
    if (lTime < 0)
        return "00:00:00";
    time_t t = static_cast<time_t>(lTime);
    struct tm tmLocal;
    localtime_r(&t, &tmLocal);
    char buf[16];
    strftime(buf, sizeof(buf), "%H:%M:%S", &tmLocal);
    return buf;
}

} // namespace Corvane
