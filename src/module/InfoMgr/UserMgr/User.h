#pragma once

// A local user of the client with its permission rows, and the password
// strength rating used when a device password is chosen.

#include <mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/PermissionDataProcess.h"
#include "module/InfoMgr/DataProcess/UserDataProcess.h"
#include "module/Public/Error.h"

namespace Corvane {

class CUser : public CBaseErrorCode {
public:
    // Target of a check of a global permission.
    static constexpr unsigned int s_uNoneParam = 0xFFFFFFFFu;

    explicit CUser(const tagUserData& data);

    // A copy of the record.
    tagUserData GetUserData() const;
    unsigned int GetLSH() const;
    std::string GetName() const;
    tagUserData::UserLevel GetUserLevel() const;

    // Both refuse an empty text and the current value; SetName also a name
    // another user has (bNameTaken, decided by the manager).
    bool SetName(const std::string& strName);
    bool SetPassword(const std::string& strPassword);
    bool SetUserLevel(tagUserData::UserLevel enumLevel);
    void SetLastLoginTime(long lNow, bool bCount);

    bool VerifyPermis(tagPermissionData::PermissionType enumType, unsigned int uTarget) const;
    void GetAssignedPermises(std::vector<tagPermissionWrap>& vWraps) const;
    // Replaces all rows of the user in one transaction; the commit's result
    // code (0 on success). On a failure nothing of the user's rows changes.
    int SetAssignedPermises(const std::vector<tagPermissionWrap>& vWraps);
    bool SetPermis(tagPermissionData::PermissionType enumType, unsigned int uTarget);
    bool DelPermis(tagPermissionData::PermissionType enumType, unsigned int uTarget);
    void DelAllPermises();
    // Grant every allowed type of the level on every target, on top of the
    // rows that exist; 0, or the database's result code after a rollback.
    int SetAllPermises();
    // Replace the rows by the level's default grants; 0, or the database's
    // result code after a rollback (the old rows stay).
    int SetDefaultPermises();

    static std::vector<tagPermissionData::PermissionType> DefaultPermisTypes(tagUserData::UserLevel enumLevel);
    static std::vector<tagPermissionData::PermissionType> DefaultGivenPermisTypes(tagUserData::UserLevel enumLevel);
    // True when the level may hold the type; CError 2 for an unknown level.
    static bool HasDefaultPermises(tagUserData::UserLevel enumLevel, int iType);
    // Check of a user given by key and level (the manager checks on copies).
    static bool VerifyPermisOf(unsigned int uUserLSH, tagUserData::UserLevel enumLevel,
                               tagPermissionData::PermissionType enumType, unsigned int uTarget);

private:
    friend class CUserMgr;
    int GrantAll(const std::vector<tagPermissionData::PermissionType>& vTypes, bool bReplace);

    mutable std::mutex m_mutex;
    tagUserData m_data;
};

namespace EncryptLevel {
// 0 (no rating) to 3 (strong).
int GetEnCryptLevel(const std::string& strUserName, const std::string& strPassword);
}  // namespace EncryptLevel

}  // namespace Corvane
