// The module layer's two kinds of failure:
// - CError, thrown for failures that make further work pointless; it may be
//   offered first to the registered error sinks (CErrorImplMgr::Send), and a
//   sink that takes it ends the propagation;
// - the last error code of an object (CBaseErrorCode, CSimpleErrorCode),
//   built by CErrorMgr from a main module, a source and a detail number.
#ifndef CORVANE_MODULE_PUBLIC_ERROR_H
#define CORVANE_MODULE_PUBLIC_ERROR_H

#include <stdint.h>

#include <atomic>
#include <exception>
#include <list>
#include <string>

#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

namespace Corvane
{

// First-level codes of CError.
enum ErrorLevel1
{
    ERROR_LEVEL1_OBSERVER = 1, // an observer failed during a notification
    ERROR_LEVEL1_ENUM = 2,     // an enumeration value that cannot occur
    ERROR_LEVEL1_SQLITE = 3,   // SQLite error; second level = SQLite result code
    ERROR_LEVEL1_DATA = 4,     // the database holds inconsistent data
    ERROR_LEVEL1_MEMORY = 6    // out of memory; second level 1
};

// what() is the standard exception's generic text; handlers print
// m_strMessage.
class CError : public std::exception
{
public:
    CError(int firstLevelCode, const std::string& message, int secondLevelCode = 0)
        : m_nFirstLevelCode(firstLevelCode), m_nSecondLevelCode(secondLevelCode), m_strMessage(message)
    {
    }

    int m_nFirstLevelCode;
    int m_nSecondLevelCode;
    std::string m_strMessage;
};

// An error sink. Receive returns true when it has handled the error, which
// then is not thrown on. The registry never deletes sinks.
class CErrorImpl
{
public:
    virtual bool Receive(const CError* error) = 0;

protected:
    ~CErrorImpl() = default;
};

// Registry of error sinks (process-wide: CSingleton<CErrorImplMgr>).
class CErrorImplMgr
{
public:
    CErrorImplMgr();
    ~CErrorImplMgr();
    CErrorImplMgr(const CErrorImplMgr&) = delete;
    CErrorImplMgr& operator=(const CErrorImplMgr&) = delete;

    // Adds the sink in front (offered first). False for null or a sink
    // already registered.
    bool AddErrorImpl(CErrorImpl* sink);
    // Removes the sink now. Must not be called from inside Receive.
    void DelErrorImpl(CErrorImpl* sink);
    // Requests the removal; safe from inside Receive. From now on the sink is
    // offered no error; it leaves the list at the next Send.
    void DelErrorImplAsyn(CErrorImpl* sink);
    // Applies the requested removals (called by Send).
    void DelErrorImplAsynPrivate();
    // Offers the error to every sink, newest first; true when at least one
    // returned true. An exception from Receive is passed on.
    bool Send(const CError* error);

private:
    bool IsPending(CErrorImpl* sink);

    std::list<CErrorImpl*> m_sinks;
    Kivo_Mutex m_mutex; // recursive: a sink may offer a further error
    std::list<CErrorImpl*> m_pending;
    Kivo_Mutex m_pendingMutex;
};

// Error codes: module code = (main module << 16) + source; full code =
// module code in the high 32 bits, detail number in the low 32 bits.
class CErrorMgr
{
public:
    enum ErrorMgrMainModule
    {
        MAIN_DATABASE = 1,
        MAIN_INFO_MGR = 2,
        MAIN_PLAYBACK = 3,
        MAIN_PREVIEW = 4,
        MAIN_TVWALL = 5,
        MAIN_EMAIL = 6,
        MAIN_DEVICE_CONFIG = 7,
        MAIN_BROADCAST = 8,
        MAIN_RECORD = 9,
        MAIN_VOICE_TALK = 10
    };

    enum ErrorMgrSubModule
    {
        SUB_SELF = 0,          // the main module's own catalogue
        SUB_ORBNET = 1,        // device network library last error
        SUB_FILE = 2,          // file library last error
        SUB_SMS = 3,           // stream media server client result
        SUB_DATABASE = 4,      // database error number
        SUB_PLAYER = 5,        // player library last error
        SUB_LOCAL_STORAGE = 8, // local recorder result
        SUB_OPEN_API = 9       // cloud open API reply code
    };

    CErrorMgr() {}
    ~CErrorMgr() {}

    static uint32_t CreateModuleCode(uint32_t mainModule, uint32_t subModule)
    {
        return (mainModule << 16) + subModule;
    }
    static uint64_t CreateErrorCode(uint32_t mainModule, uint32_t subModule, uint32_t detail)
    {
        return (static_cast<uint64_t>(CreateModuleCode(mainModule, subModule)) << 32) + detail;
    }
};

// Last error of an object as one full code; 0 means none recorded.
class CBaseErrorCode
{
public:
    CBaseErrorCode() : m_ullLastErrorCode(0) {}

    void SetLastErrorCode(uint64_t fullCode) const { m_ullLastErrorCode = fullCode; }
    void SetLastErrorCode(uint32_t mainModule, uint32_t subModule, uint32_t detail) const
    {
        m_ullLastErrorCode = CErrorMgr::CreateErrorCode(mainModule, subModule, detail);
    }
    void ClearLastErrorCode() const { m_ullLastErrorCode = 0; }
    uint64_t GetLastErrorCode() const { return m_ullLastErrorCode; }
    // The two halves, as the error-text catalogue takes them.
    uint32_t GetLastModuleCode() const { return static_cast<uint32_t>(m_ullLastErrorCode >> 32); }
    uint32_t GetLastDetailCode() const { return static_cast<uint32_t>(m_ullLastErrorCode & 0xFFFFFFFFu); }

private:
    mutable uint64_t m_ullLastErrorCode;
};

// Last error as source (CErrorMgr::ErrorMgrSubModule) and detail number; the
// main module is supplied by whoever reports it.
class CSimpleErrorCode
{
public:
    CSimpleErrorCode() : m_ullLastError(0) {}

    // One word for the pair: an engine's own thread sets it while callers on
    // other threads read it, and a reader never sees half of an update.
    void SetLastErrorCode(uint32_t subModule, uint32_t detail) const
    {
        m_ullLastError = (static_cast<uint64_t>(subModule) << 32) | detail;
    }
    uint32_t GetLastErrorSource() const { return static_cast<uint32_t>(m_ullLastError.load() >> 32); }
    uint32_t GetLastErrorDetail() const { return static_cast<uint32_t>(m_ullLastError.load() & 0xFFFFFFFFu); }

private:
    mutable std::atomic<uint64_t> m_ullLastError;
};

} // namespace Corvane

#endif
