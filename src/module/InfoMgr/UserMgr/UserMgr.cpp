/*
 * Keeps the local users in memory beside their database rows and answers permission checks for the
 * one who is logged in. InitUserMgr loads the list and must run before stored users can be found;
 * Login or RegisterSuperAdmin then sets m_iCurUser, a position in m_vUsers that is either -1 or
 * valid. Registering and unregistering change the database first and the list second. A permission
 * check copies the user's number and level under the locks, then lets HasRight answer from a
 * cached copy of the rights rows. The manager owns the CUser objects, so the pointers it hands out
 * last only until that user is unregistered or the list is reloaded or emptied.
 */
#include "module/InfoMgr/UserMgr/UserMgr.h"

#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "module/InfoMgr/DataProcess/BaseProcess.h"

namespace Corvane {

// One user's rows of the rights table, by type: whether the type has any
// row (what a global check asks), and the camera and device keys of its
// rows (NULL targets are no keys).
struct CUserMgr::Rights {
    struct OfType {
        bool bAnyRow = false;
        std::unordered_set<int64_t> setStreams;
        std::unordered_set<int64_t> setDevices;
    };
    unsigned int uUserLSH = 0;
    unsigned long ulChanges = 0;   // CBaseProcess::PermissionChanges() when read
    std::unordered_map<int, OfType> mapTypes;

    // A type without rows has no right at all. For a type that is neither camera nor device level
    // the target is ignored, and one row of that type is enough.
    bool Has(int iType, unsigned int uTarget) const {
        auto it = mapTypes.find(iType);
        if (it == mapTypes.end()) return false;
        // Targets are compared as the gateways bind them: as 32-bit values.
        const int64_t iKey = static_cast<int>(uTarget);
        if (tagPermissionData::IsCameraLevel(iType)) return it->second.setStreams.count(iKey) != 0;
        if (tagPermissionData::IsDeviceLevel(iType)) return it->second.setDevices.count(iKey) != 0;
        return it->second.bAnyRow;
    }

    // The caller passes the change count it took before the query, so the copy is never stamped
    // newer than its rows.
    static std::shared_ptr<Rights> Read(unsigned int uUserLSH, unsigned long ulChanges) {
        auto pRights = std::make_shared<Rights>();
        pRights->uUserLSH = uUserLSH;
        pRights->ulChanges = ulChanges;
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT PermissionType, DeviceLSH, StreamLSH FROM TInfo_UserPermission WHERE UserLSH = ?",
                              rs, {static_cast<int>(uUserLSH)});
        while (!rs.m_bEOF) {
            // The entry is created by the type's first row, which is why Has can take a missing
            // entry as no right.
            OfType& type = pRights->mapTypes[rs.GetInt(0)];
            type.bAnyRow = true;
            if (rs.GetFieldType(1) != SQLITE_NULL) type.setDevices.insert(rs.GetInt64(1));
            if (rs.GetFieldType(2) != SQLITE_NULL) type.setStreams.insert(rs.GetInt64(2));
            rs.Next();
        }
        return pRights;
    }
};

namespace {

// Names count as equal when their first 64 characters agree, so a difference from the 65th on is
// not seen.
bool NameEquals(const CUser* pUser, const std::string& strName) {
    const std::string strOwn = pUser->GetName();
    return strncmp(strOwn.c_str(), strName.c_str(), 64) == 0;
}

// Cuts the text to the field and always terminates it: 70 characters into a field of 64 leave 63
// and the terminator. uSize must be at least 1, because uSize - 1 would wrap around for 0.
void CopyText(char* pField, size_t uSize, const std::string& strText) {
    const size_t n = strText.size() < uSize - 1 ? strText.size() : uSize - 1;
    memcpy(pField, strText.data(), n);
    pField[n] = '\0';
}

}  // namespace

CUserMgr::CUserMgr() = default;

CUserMgr::~CUserMgr() {
    for (CUser* p : m_vUsers) delete p;
    m_vUsers.clear();
}

void CUserMgr::InitUserMgr() {
    std::vector<tagUserData> vRows;
    CUserDataProcess::SelectAll(vRows);
    // An empty table passes, since RegisterSuperAdmin needs an empty list to create the first
    // user. The check comes before the lock and the deletes, so a throw leaves the current list
    // and login as they were.
    if (!vRows.empty() && vRows.front().Level != tagUserData::SuperAdmin) {
        // "Database data abnormal, ...", GBK.
        throw CError(4, "\xca\xfd\xbe\xdd\xbf\xe2\xca\xfd\xbe\xdd\xd2\xec\xb3\xa3\xa3\xac" "enumLevel == USER_DATA::SuperAdmin", 0);
    }
    std::unique_lock<std::shared_mutex> lock(m_lock);
    for (CUser* p : m_vUsers) delete p;
    m_vUsers.clear();
    for (const auto& row : vRows) m_vUsers.push_back(new CUser(row));
    // The old position belongs to the deleted list, so a reload also logs the user out.
    m_iCurUser = -1;
    ForgetRights();
}

void CUserMgr::UninitUserMgr() {
    std::vector<CUser*> vUsers;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        // The list is swapped out under the lock and the users are deleted after it, when no
        // lookup can reach them any more.
        vUsers.swap(m_vUsers);
        m_iCurUser = -1;
    }
    ForgetRights();
    for (CUser* p : vUsers) delete p;
}

// The caller must hold m_lock, shared or exclusive. This method can't take it itself, as
// CreateUser calls it with the lock already held.
CUser* CUserMgr::FindUserByNameLocked(const std::string& strName) const {
    if (strName.empty()) return nullptr;
    for (CUser* p : m_vUsers) {
        if (NameEquals(p, strName)) return p;
    }
    return nullptr;
}

bool CUserMgr::Login(const std::string& strName, const std::string& strPassword) {
    if (strName.empty() || strPassword.empty()) return false;
    CUser* pUser = nullptr;
    {
        // The lock is exclusive because m_iCurUser is written below.
        std::unique_lock<std::shared_mutex> lock(m_lock);
        for (size_t i = 0; i < m_vUsers.size(); ++i) {
            if (!NameEquals(m_vUsers[i], strName)) continue;
            const tagUserData data = m_vUsers[i]->GetUserData();
            // A wrong password ends the search and leaves an earlier login in place.
            if (strncmp(data.Password, strPassword.c_str(), 64) != 0) return false;
            // The rights copy needs no reset here: HasRight compares the user's number and reads
            // again for another user.
            m_iCurUser = static_cast<int>(i);
            pUser = m_vUsers[i];
            break;
        }
    }
    if (pUser == nullptr) return false;
    pUser->SetLastLoginTime(static_cast<long>(time(nullptr)), true);
    return true;
}

bool CUserMgr::VerifyCurUserPermis(tagPermissionData::PermissionType enumType, unsigned int uTarget) const {
    unsigned int uLSH = 0;
    tagUserData::UserLevel enumLevel;
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        if (m_iCurUser < 0 || static_cast<size_t>(m_iCurUser) >= m_vUsers.size()) return false;
        const CUser* pUser = m_vUsers[static_cast<size_t>(m_iCurUser)];
        // Number and level are taken under one hold of the user's lock, so they belong together.
        // Both locks are released before HasRight, which may query the database.
        std::lock_guard<std::mutex> userLock(pUser->m_mutex);
        uLSH = pUser->m_data.LSH;
        enumLevel = pUser->m_data.Level;
    }
    // The same decision as CUser::VerifyPermisOf, the rows taken from the copy.
    if (enumLevel == tagUserData::SuperAdmin) return true;
    // The level sets the upper bound: a row in the rights table can't grant a type that the level
    // doesn't have by default.
    if (!CUser::HasDefaultPermises(enumLevel, enumType)) return false;
    return HasRight(uLSH, enumType, uTarget);
}

bool CUserMgr::HasRight(unsigned int uUserLSH, tagPermissionData::PermissionType enumType,
                        unsigned int uTarget) const {
    // The count has to be taken before the query. If it is 7 here and a change makes it 8 during
    // the read, the comparison below fails and the rows are not kept.
    const unsigned long ulChanges = CBaseProcess::PermissionChanges();
    {
        std::lock_guard<std::mutex> lock(m_rightsMutex);
        if (m_pRights && m_pRights->uUserLSH == uUserLSH && m_pRights->ulChanges == ulChanges)
            return m_pRights->Has(enumType, uTarget);
    }
    // Read without the copy's lock: the database lock is the innermost one.
    // Rows read inside this thread's own transaction may still be rolled
    // back, and a change during the read makes them old: such a copy
    // answers this check only, as does one whose read failed.
    // A failure that a sink took leaves the rows incomplete.
    const bool bInTransaction = CBaseProcess::GetSQLite3Conn()->InTransaction();
    const unsigned long ulFailures = CBaseProcess::ReportedFailures();
    std::shared_ptr<const Rights> pRights = Rights::Read(uUserLSH, ulChanges);
    if (!bInTransaction && CBaseProcess::PermissionChanges() == ulChanges &&
        CBaseProcess::ReportedFailures() == ulFailures) {
        std::lock_guard<std::mutex> lock(m_rightsMutex);
        // Two threads may read at the same time and each store a copy; the later one stays. The
        // answer below comes from this thread's own pointer and needs no lock.
        m_pRights = pRights;
    }
    return pRights->Has(enumType, uTarget);
}

// Takes only the innermost lock, so it may be called with the list lock held, as InitUserMgr does,
// or without it.
void CUserMgr::ForgetRights() const {
    std::lock_guard<std::mutex> lock(m_rightsMutex);
    m_pRights.reset();
}

// Hands out a copy; data is left untouched when nobody is logged in.
bool CUserMgr::GetCurrentUserData(tagUserData& data) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (m_iCurUser < 0 || static_cast<size_t>(m_iCurUser) >= m_vUsers.size()) return false;
    data = m_vUsers[static_cast<size_t>(m_iCurUser)]->GetUserData();
    return true;
}

bool CUserMgr::SetCurUserName(const std::string& strName) {
    CUser* pUser = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        if (m_iCurUser < 0) return false;
        pUser = m_vUsers[static_cast<size_t>(m_iCurUser)];
    }
    // The list lock is released before the call, so code under SetName may take it again, as
    // IsNameUsed does; locking a std::shared_mutex twice in one thread is undefined.
    return pUser->SetName(strName);
}

bool CUserMgr::SetCurUserPassword(const std::string& strPassword) {
    CUser* pUser = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        if (m_iCurUser < 0) return false;
        pUser = m_vUsers[static_cast<size_t>(m_iCurUser)];
    }
    return pUser->SetPassword(strPassword);
}

// Copies the pointers, not the users: the manager still owns and deletes them.
void CUserMgr::GetAllUsers(std::vector<CUser*>& vUsers) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    vUsers = m_vUsers;
}

// Passing the user being renamed as pExcept keeps its own name from counting as taken; with null
// every user is compared.
bool CUserMgr::IsNameUsed(const std::string& strName, const CUser* pExcept) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (CUser* p : m_vUsers) {
        if (p != pExcept && NameEquals(p, strName)) return true;
    }
    return false;
}

CUser* CUserMgr::CreateUser(const std::string& strName, const std::string& strPassword,
                            tagUserData::UserLevel enumLevel) {
    // The caller holds the exclusive lock.
    if (strName.empty() || strPassword.empty() || FindUserByNameLocked(strName) != nullptr) return nullptr;
    tagUserData data;
    // The value -1 marks a row without a number. If it is still there after InsertInto, the insert
    // counts as failed and the list is not changed.
    data.LSH = static_cast<unsigned int>(-1);
    CopyText(data.Name, sizeof(data.Name), strName);
    CopyText(data.Password, sizeof(data.Password), strPassword);
    data.Level = enumLevel;
    data.LoginTimes = 0;
    data.LastLoginTime = 0;
    CUserDataProcess::InsertInto(data);
    if (data.LSH == static_cast<unsigned int>(-1)) return nullptr;
    CUser* pUser = new CUser(data);
    m_vUsers.push_back(pUser);
    return pUser;
}

CUser* CUserMgr::RegisterSuperAdmin(const std::string& strName, const std::string& strPassword) {
    CUser* pUser = nullptr;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        // Works only while there are no users, so the new one gets position 0 and is logged in at
        // once.
        if (!m_vUsers.empty()) return nullptr;
        pUser = CreateUser(strName, strPassword, tagUserData::SuperAdmin);
        if (pUser == nullptr) return nullptr;
        m_iCurUser = static_cast<int>(m_vUsers.size()) - 1;
    }
    pUser->SetLastLoginTime(static_cast<long>(time(nullptr)), true);
    return pUser;
}

CUser* CUserMgr::RegisterUser(const std::string& strName, const std::string& strPassword,
                              tagUserData::UserLevel enumLevel) {
    // A super administrator can't be created this way, only through RegisterSuperAdmin.
    if (enumLevel != tagUserData::Administrator && enumLevel != tagUserData::Operator) return nullptr;
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (m_iCurUser < 0) return nullptr;
    // The new user is appended at the end, so m_iCurUser stays correct.
    return CreateUser(strName, strPassword, enumLevel);
}

// Refuses the logged-in user, the super administrator and an unknown name. m_iCurUser therefore
// never points at the removed entry.
bool CUserMgr::UnregisterUser(const std::string& strName) {
    CUser* pUser = nullptr;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        if (m_iCurUser < 0) return false;
        if (NameEquals(m_vUsers[static_cast<size_t>(m_iCurUser)], strName)) return false;
        size_t i = 0;
        for (; i < m_vUsers.size(); ++i) {
            if (NameEquals(m_vUsers[i], strName)) break;
        }
        if (i == m_vUsers.size()) return false;
        if (m_vUsers[i]->GetUserLevel() == tagUserData::SuperAdmin) return false;
        // The row and the user's rights go in one transaction.
        CUserDataProcess::DeleteByLSH(m_vUsers[i]->GetLSH());
        pUser = m_vUsers[i];
        m_vUsers.erase(m_vUsers.begin() + static_cast<long>(i));
        // Entries behind the removed one move up: with position 3 logged in and position 1
        // removed, the same user is now at 2.
        if (static_cast<int>(i) < m_iCurUser) --m_iCurUser;
    }
    delete pUser;
    return true;
}

CUser* CUserMgr::FindUserByName(const std::string& strName) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return FindUserByNameLocked(strName);
}

CUser* CUserMgr::FindUserByLSH(unsigned int uLSH) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (CUser* p : m_vUsers) {
        if (p->GetLSH() == uLSH) return p;
    }
    return nullptr;
}

// Returns null for an empty list. The first user is taken whatever its time, and a tie keeps the
// earlier one: times 0, 50, 50 give the second user.
CUser* CUserMgr::FindLastLogin() const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    CUser* pBest = nullptr;
    int iBest = 0;
    for (CUser* p : m_vUsers) {
        const int iTime = p->GetUserData().LastLoginTime;
        if (pBest == nullptr || iTime > iBest) {
            pBest = p;
            iBest = iTime;
        }
    }
    return pBest;
}

}  // namespace Corvane
