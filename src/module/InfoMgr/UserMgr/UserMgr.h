#pragma once

// The local users of the client and the logged-in user. The user-interface
// thread changes the list while worker threads check permissions, so the
// list and the logged-in position are guarded by a reader/writer lock.
//
// The rights of the logged-in user are held in memory, so that a check asks
// the database only after the rights table changed (or another user logged
// in). Lock order: the list lock, then a user's lock, then the rights copy's
// lock; the database is never used under the last one.

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/UserMgr/User.h"
#include "module/Public/Singleton.h"

namespace Corvane {

class CUserMgr : public CSingleton<CUserMgr> {
public:
    CUserMgr();
    virtual ~CUserMgr();

    void InitUserMgr();
    void UninitUserMgr();

    bool Login(const std::string& strName, const std::string& strPassword);
    bool VerifyCurUserPermis(tagPermissionData::PermissionType enumType, unsigned int uTarget) const;
    bool GetCurrentUserData(tagUserData& data) const;
    bool SetCurUserName(const std::string& strName);
    bool SetCurUserPassword(const std::string& strPassword);

    void GetAllUsers(std::vector<CUser*>& vUsers) const;
    CUser* RegisterSuperAdmin(const std::string& strName, const std::string& strPassword);
    CUser* RegisterUser(const std::string& strName, const std::string& strPassword, tagUserData::UserLevel enumLevel);
    bool UnregisterUser(const std::string& strName);

    CUser* FindUserByName(const std::string& strName) const;
    CUser* FindUserByLSH(unsigned int uLSH) const;
    CUser* FindLastLogin() const;

    // True when a user other than pExcept has the name (over 64 characters).
    bool IsNameUsed(const std::string& strName, const CUser* pExcept) const;

private:
    struct Rights;

    // The user's right as the table holds it, from the copy when it is
    // current, else read again.
    bool HasRight(unsigned int uUserLSH, tagPermissionData::PermissionType enumType, unsigned int uTarget) const;
    void ForgetRights() const;

    CUser* CreateUser(const std::string& strName, const std::string& strPassword, tagUserData::UserLevel enumLevel);
    CUser* FindUserByNameLocked(const std::string& strName) const;

    mutable std::shared_mutex m_lock;
    std::vector<CUser*> m_vUsers;
    int m_iCurUser = -1;

    mutable std::mutex m_rightsMutex;
    mutable std::shared_ptr<const Rights> m_pRights;
};

}  // namespace Corvane
