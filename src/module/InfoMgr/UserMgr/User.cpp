/*
 * Decides what a user account may do and keeps its record and permission rows in step with the
 * database. A level maps to a list of permission types, and that list gates both the checks and
 * the writes: a type outside the list is refused even if a row for it exists, while a super
 * administrator passes every check without rows. Changes to the record are made on a copy, written
 * to the database and only then taken over in memory under the user's mutex. Bulk changes of
 * rights run in one transaction that reads the rows back and compares them with the expected set
 * before it commits. The password rating at the end stands apart and uses no user record.
 */
#include "module/InfoMgr/UserMgr/User.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <utility>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/GroupMgr.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

// "Unknown user type", GBK.
const char* const kUnknownLevel = "\xce\xb4\xd6\xaa\xb5\xc4\xd3\xc3\xbb\xa7\xc0\xe0\xd0\xcd";

using PT = tagPermissionData::PermissionType;

const std::vector<PT>& OperatorTypes() {
    // The function-local static is built once on first call, with thread-safe initialisation, so
    // callers may keep the returned reference. The administrator and super administrator lists
    // start from a copy of this one, so a type added here reaches all three levels.
    static const std::vector<PT> v = {
        PT::Preview, PT::PTZControl, PT::Snapshot, PT::Record, PT::CameraConfiguration,
        PT::PlaybackRemoteFile, PT::DownloadRemoteFile, PT::RemoteRecord, PT::VoiceTalk, PT::SynchronizeTime,
        PT::BackupLocalSnapshotFile, PT::BackupLocalRecordFile, PT::DeviceParameterConfiguration,
        PT::AudioBroadcast, PT::SendEmail, PT::Operator201, PT::Operator202, PT::SetRecordSchedule};
    return v;
}

const std::vector<PT>& AdministratorTypes() {
    static const std::vector<PT> v = [] {
        std::vector<PT> r = OperatorTypes();
        // These are the same types as in kAdminOnlyTypes, which SetUserLevel uses to strip a
        // demoted user. A type added to one list belongs in the other too, or a demotion would
        // leave its row behind.
        const PT extra[] = {PT::DeviceManagement, PT::GroupManagement, PT::StreamMediaServerManagement,
                            PT::NVRManagement, PT::Admin304, PT::CloseSoftware, PT::LocalParametersSettings,
                            PT::EmapParameterConfiguration, PT::Admin403, PT::ImportExportConfigurationFile};
        r.insert(r.end(), std::begin(extra), std::end(extra));
        return r;
    }();
    return v;
}

const std::vector<PT>& SuperAdminTypes() {
    static const std::vector<PT> v = [] {
        std::vector<PT> r = AdministratorTypes();
        r.push_back(PT::OperatorAllLogs);
        r.push_back(PT::OperatorAllUsers);
        return r;
    }();
    return v;
}

const std::vector<PT>& AllowedTypes(tagUserData::UserLevel enumLevel) {
    // The switch has no default branch, so a level value outside the three, for example a bad
    // number cast to the enum, falls through to the throw and never yields an empty list.
    switch (enumLevel) {
        case tagUserData::SuperAdmin: return SuperAdminTypes();
        case tagUserData::Administrator: return AdministratorTypes();
        case tagUserData::Operator: return OperatorTypes();
    }
    throw CError(2, kUnknownLevel, 0);
}

// The global types an operator may not hold.
const PT kAdminOnlyTypes[] = {PT::DeviceManagement, PT::GroupManagement, PT::StreamMediaServerManagement,
                              PT::NVRManagement, PT::Admin304, PT::CloseSoftware, PT::LocalParametersSettings,
                              PT::EmapParameterConfiguration, PT::Admin403, PT::ImportExportConfigurationFile};

void CopyText(char* pField, size_t uSize, const std::string& strText) {
    // Text that is too long is cut so the terminator still fits: 70 bytes into a 64-byte field
    // store 63 bytes plus the zero. The field size must be at least 1, because uSize - 1 would
    // wrap around for 0.
    const size_t n = std::min(strText.size(), uSize - 1);
    memcpy(pField, strText.data(), n);
    pField[n] = '\0';
}

bool TextEquals(const char* pField, const std::string& strText) { return strncmp(pField, strText.c_str(), 64) == 0; }

// Result code of a failed transaction: the database's code when known.
std::string ErrorText(const std::exception& e) {
    // The message stored in a CError is preferred; any other exception supplies its what() text.
    if (const auto* pError = dynamic_cast<const CError*>(&e)) return pError->m_strMessage;
    return e.what();
}

// Turns an exception into a result that is never 0, since the callers return 0 for success. A
// CError whose second-level code is 0 falls through to the next test and ends as 1 if no other
// code is found.
int FailureCode(const std::exception& e) {
    if (const auto* pError = dynamic_cast<const CError*>(&e)) {
        const int iCode = pError->m_nSecondLevelCode;
        if (iCode != 0) return iCode;
    }
    if (const auto* pSqlError = dynamic_cast<const CSQlite3Error*>(&e)) {
        if (pSqlError->m_iErrorCode != 0) return pSqlError->m_iErrorCode;
    }
    return 1;  // SQLITE_ERROR
}

using RightSet = std::set<std::pair<int, unsigned int>>;

// The user's rows as (type, camera or device key, or s_uNoneParam).
RightSet HeldRights(unsigned int uUserLSH) {
    // Using a set makes the order and repetition of rows irrelevant, so two sets can be compared
    // directly. A wrap with no keys becomes one entry with s_uNoneParam, and a wrap with keys 5
    // and 7 becomes two entries.
    RightSet setHeld;
    std::vector<tagPermissionWrap> vHeld;
    CPermissionDataProcess::SelectByUserLSH(vHeld, uUserLSH);
    for (const auto& wrap : vHeld) {
        if (wrap.vecLSH.empty()) setHeld.insert({wrap.Type, CUser::s_uNoneParam});
        for (unsigned int uKey : wrap.vecLSH) setHeld.insert({wrap.Type, uKey});
    }
    return setHeld;
}

// Records a right in the same form HeldRights reads it back. For a global type the target is
// dropped, so whatever key the caller passed, the entry is (type, s_uNoneParam); otherwise
// CheckRights would see a difference that is not there.
void AddRight(RightSet& setRights, PT type, unsigned int uTarget) {
    const bool bTarget = tagPermissionData::IsCameraLevel(type) || tagPermissionData::IsDeviceLevel(type);
    setRights.insert({type, bTarget ? uTarget : CUser::s_uNoneParam});
}

// A statement whose failure an error sink took does not throw; the rows are
// compared with what the transaction should have left before it commits.
void CheckRights(unsigned int uUserLSH, const RightSet& setExpected) {
    if (HeldRights(uUserLSH) != setExpected) throw CError(3, "rights were not written completely", 1);
}

}  // namespace

// ---------------------------------------------------------------- levels

std::vector<PT> CUser::DefaultPermisTypes(tagUserData::UserLevel enumLevel) { return AllowedTypes(enumLevel); }

std::vector<PT> CUser::DefaultGivenPermisTypes(tagUserData::UserLevel enumLevel) {
    // An operator starts with no rights at all and gets them granted singly, whereas the other
    // levels start with everything they may hold. Because of this early return, SetDefaultPermises
    // on an operator just removes the existing rows.
    if (enumLevel == tagUserData::Operator) return {};
    return AllowedTypes(enumLevel);
}

bool CUser::HasDefaultPermises(tagUserData::UserLevel enumLevel, int iType) {
    const auto& v = AllowedTypes(enumLevel);
    return std::find(v.begin(), v.end(), static_cast<PT>(iType)) != v.end();
}

bool CUser::VerifyPermisOf(unsigned int uUserLSH, tagUserData::UserLevel enumLevel, PT enumType,
                           unsigned int uTarget) {
    // The order matters: a super administrator passes before any row or type is looked at, and the
    // level's list is tested before the database. A row left over from a higher level therefore
    // grants nothing. An unknown level raises CError 2 in HasDefaultPermises.
    if (enumLevel == tagUserData::SuperAdmin) return true;
    if (!HasDefaultPermises(enumLevel, enumType)) return false;
    // The kind of type decides what uTarget means: a stream key for camera types, a device key for
    // device types. For the remaining global types it is ignored.
    if (tagPermissionData::IsCameraLevel(enumType))
        return CPermissionDataProcess::HasPermisWithStreamLSH(uUserLSH, enumType, uTarget);
    if (tagPermissionData::IsDeviceLevel(enumType))
        return CPermissionDataProcess::HasPermisWithDeviceLSH(uUserLSH, enumType, uTarget);
    return CPermissionDataProcess::HasPermis(uUserLSH, enumType);
}

// ---------------------------------------------------------------- CUser

CUser::CUser(const tagUserData& data) : m_data(data) {}

tagUserData CUser::GetUserData() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data;
}

unsigned int CUser::GetLSH() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.LSH;
}

std::string CUser::GetName() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.Name;
}

tagUserData::UserLevel CUser::GetUserLevel() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.Level;
}

bool CUser::SetName(const std::string& strName) {
    if (strName.empty()) return false;
    {
        // This lock covers only the comparison and is released before the manager is asked. The
        // mutex is not recursive, so if the manager read this user's name through GetName while it
        // was held, the thread would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (TextEquals(m_data.Name, strName)) return false;
    }
    if (CSingleton<CUserMgr>::Instance()->IsNameUsed(strName, this)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The new name goes into a copy first. If Update throws, m_data still holds the old name and
    // memory does not run ahead of the database. The other setters of the record follow the same
    // pattern.
    tagUserData data = m_data;
    CopyText(data.Name, sizeof(data.Name), strName);
    CUserDataProcess::Update(data);
    m_data = data;
    return true;
}

bool CUser::SetPassword(const std::string& strPassword) {
    if (strPassword.empty()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (TextEquals(m_data.Password, strPassword)) return false;
    tagUserData data = m_data;
    CopyText(data.Password, sizeof(data.Password), strPassword);
    CUserDataProcess::Update(data);
    m_data = data;
    return true;
}

bool CUser::SetUserLevel(tagUserData::UserLevel enumLevel) {
    AllowedTypes(enumLevel);  // an unknown level raises CError 2
    unsigned int uLSH;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The super administrator level can be neither given nor taken away here. Asking for the
        // level the user already has counts as success and writes nothing.
        if (m_data.Level == tagUserData::SuperAdmin || enumLevel == tagUserData::SuperAdmin) return false;
        if (m_data.Level == enumLevel) return true;
        tagUserData data = m_data;
        data.Level = enumLevel;
        CUserDataProcess::Update(data);
        m_data = data;
        uLSH = m_data.LSH;
    }
    // Only a demotion to operator removes rows. The types common to both levels keep theirs, and a
    // promotion to administrator adds none, so new rights need a separate grant. The key was
    // copied under the lock because the deletions run after its release.
    if (enumLevel == tagUserData::Operator) {
        for (PT type : kAdminOnlyTypes) CPermissionDataProcess::DeletePermis(uLSH, type);
    }
    return true;
}

void CUser::SetLastLoginTime(long lNow, bool bCount) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A clock set back must not move the stored time backwards, so such a login is only logged and
    // is not counted either. An equal time is accepted.
    if (static_cast<long>(m_data.LastLoginTime) > lNow) {
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][CUser::SetLastLoginTime]Login time error, current time is earlier than the last login time! "
                    "[%d] [%d]",
                    static_cast<int>(lNow), m_data.LastLoginTime);
        return;
    }
    tagUserData data = m_data;
    data.LastLoginTime = static_cast<int>(lNow);
    if (bCount) ++data.LoginTimes;
    CUserDataProcess::Update(data);
    m_data = data;
}

bool CUser::VerifyPermis(PT enumType, unsigned int uTarget) const {
    // One copy supplies both key and level, so they belong to the same state of the record, and
    // the mutex is not held during the database query.
    const tagUserData data = GetUserData();
    return VerifyPermisOf(data.LSH, data.Level, enumType, uTarget);
}

void CUser::GetAssignedPermises(std::vector<tagPermissionWrap>& vWraps) const {
    vWraps.clear();
    const tagUserData data = GetUserData();
    // An empty result for a super administrator does not mean no rights: that level is never
    // checked against rows.
    if (data.Level == tagUserData::SuperAdmin) return;
    CPermissionDataProcess::SelectByUserLSH(vWraps, data.LSH);
}

// Deletes the user's rows, inserts the wanted ones and compares the outcome before committing.
// Types the level may not hold are skipped silently, so the call can return 0 although fewer
// rights were stored than requested. For a super administrator every entry is skipped and only the
// deletion remains.
int CUser::SetAssignedPermises(const std::vector<tagPermissionWrap>& vWraps) {
    const tagUserData data = GetUserData();
    const bool bSuper = data.Level == tagUserData::SuperAdmin;
    try {
        CTransactionGuard guard(CBaseProcess::GetSQLite3Conn());
        CPermissionDataProcess::Delete(data.LSH);
        RightSet setExpected;
        for (const auto& wrap : vWraps) {
            if (bSuper || !HasDefaultPermises(data.Level, wrap.Type)) continue;
            std::vector<unsigned int> vTargets = wrap.vecLSH;
            // A global type arrives without keys; the placeholder makes the loop below run once
            // for it.
            if (vTargets.empty()) vTargets.push_back(s_uNoneParam);
            for (unsigned int uTarget : vTargets) {
                AddRight(setExpected, wrap.Type, uTarget);
                if (tagPermissionData::IsCameraLevel(wrap.Type))
                    CPermissionDataProcess::InsertPermisWithStreamLSH(data.LSH, wrap.Type, uTarget);
                else if (tagPermissionData::IsDeviceLevel(wrap.Type))
                    CPermissionDataProcess::InsertPermisWithDeviceLSH(data.LSH, wrap.Type, uTarget);
                else
                    CPermissionDataProcess::InsertPermis(data.LSH, wrap.Type);
            }
        }
        // The comparison must come before Commit, because its exception leaves the block while the
        // transaction is still open and the old rows can be kept.
        CheckRights(data.LSH, setExpected);
        return guard.Commit() ? 0 : 1;
    } catch (const std::exception& e) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CUser::SetAssignedPermises]Rights of user %u kept: %s", data.LSH,
                    ErrorText(e).c_str());
        return FailureCode(e);
    }
}

bool CUser::SetPermis(PT enumType, unsigned int uTarget) {
    const tagUserData data = GetUserData();
    // Rows for a super administrator would have no effect on the checks, so they are refused along
    // with types outside the level's list.
    if (data.Level == tagUserData::SuperAdmin || !HasDefaultPermises(data.Level, enumType)) return false;
    if (tagPermissionData::IsCameraLevel(enumType))
        CPermissionDataProcess::InsertPermisWithStreamLSH(data.LSH, enumType, uTarget);
    else if (tagPermissionData::IsDeviceLevel(enumType))
        CPermissionDataProcess::InsertPermisWithDeviceLSH(data.LSH, enumType, uTarget);
    else
        CPermissionDataProcess::InsertPermis(data.LSH, enumType);
    return true;
}

bool CUser::DelPermis(PT enumType, unsigned int uTarget) {
    const tagUserData data = GetUserData();
    // The same gate as in SetPermis applies, so a row whose type the current level may not hold
    // cannot be removed here; DelAllPermises has no such limit.
    if (data.Level == tagUserData::SuperAdmin || !HasDefaultPermises(data.Level, enumType)) return false;
    if (tagPermissionData::IsCameraLevel(enumType))
        CPermissionDataProcess::DeletePermisWithStreamLSH(data.LSH, enumType, uTarget);
    else if (tagPermissionData::IsDeviceLevel(enumType))
        CPermissionDataProcess::DeletePermisWithDeviceLSH(data.LSH, enumType, uTarget);
    else
        CPermissionDataProcess::DeletePermis(data.LSH, enumType);
    return true;
}

void CUser::DelAllPermises() { CPermissionDataProcess::Delete(GetLSH()); }

int CUser::SetAllPermises() { return GrantAll(DefaultPermisTypes(GetUserLevel()), false); }

int CUser::SetDefaultPermises() { return GrantAll(DefaultGivenPermisTypes(GetUserLevel()), true); }

int CUser::GrantAll(const std::vector<PT>& vTypes, bool bReplace) {
    const unsigned int uLSH = GetLSH();
    std::vector<unsigned int> vStreams;
    std::vector<unsigned int> vDevices;
    // Targets are collected before the transaction opens, which keeps the walk over groups and
    // devices out of it. With an empty type list no targets are needed and the walk is skipped.
    if (!vTypes.empty()) {
        std::vector<CHandle<CGroup>> vGroups;
        CSingleton<CGroupMgr>::Instance()->GetAllGroups(vGroups);
        for (auto& hGroup : vGroups) {
            try {
                std::vector<CHandle<CStream>> vGroupStreams;
                hGroup->GetAllStreams(vGroupStreams);
                for (auto& hStream : vGroupStreams) vStreams.push_back(hStream->GetStreamData().LSH);
            } catch (const CHandleException&) {
                // A group or stream removed meanwhile has no rows to grant.
                CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CUser::GrantAll]A group went away while its cameras were read");
            }
        }
        std::vector<CHandle<CDevice>> vAllDevices;
        CSingleton<CDeviceMgr>::Instance()->GetAllDevices(vAllDevices);
        for (auto& hDevice : vAllDevices) {
            if (!hDevice.IsEmpty()) vDevices.push_back(hDevice->GetLSH());
        }
    }
    try {
        CTransactionGuard guard(CBaseProcess::GetSQLite3Conn());
        // Rows that exist are not inserted twice.
        RightSet setHeld;
        if (bReplace)
            CPermissionDataProcess::Delete(uLSH);
        else
            setHeld = HeldRights(uLSH);
        // Without replacement the rows already held are part of the expected result. If the user
        // holds Preview on stream 5 and the streams are 5 and 7, only 7 is inserted, yet both must
        // be found by CheckRights. After a replacement setHeld is empty, so every right is
        // inserted.
        RightSet setExpected = setHeld;
        for (PT type : vTypes) {
            if (tagPermissionData::IsCameraLevel(type)) {
                for (unsigned int uKey : vStreams) {
                    if (!setHeld.count({type, uKey})) CPermissionDataProcess::InsertPermisWithStreamLSH(uLSH, type, uKey);
                    setExpected.insert({type, uKey});
                }
            } else if (tagPermissionData::IsDeviceLevel(type)) {
                for (unsigned int uKey : vDevices) {
                    if (!setHeld.count({type, uKey})) CPermissionDataProcess::InsertPermisWithDeviceLSH(uLSH, type, uKey);
                    setExpected.insert({type, uKey});
                }
            } else {
                if (!setHeld.count({type, s_uNoneParam})) CPermissionDataProcess::InsertPermis(uLSH, type);
                setExpected.insert({type, s_uNoneParam});
            }
        }
        CheckRights(uLSH, setExpected);
        return guard.Commit() ? 0 : 1;
    } catch (const std::exception& e) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CUser::GrantAll]Rights of user %u kept: %s", uLSH, ErrorText(e).c_str());
        return FailureCode(e);
    }
}

// ---------------------------------------------------------------- password rating

int EncryptLevel::GetEnCryptLevel(const std::string& strUserName, const std::string& strPassword) {
    // The length is counted in bytes, not characters. A password equal to the user name or to its
    // reverse also rates 0, compared with case respected: for user "operator1", "1rotarepo" gets
    // 0.
    if (strPassword.size() < 8) return 0;
    if (strPassword == strUserName) return 0;
    if (strPassword == std::string(strUserName.rbegin(), strUserName.rend())) return 0;
    bool bDigit = false, bUpper = false, bLower = false, bOther = false;
    for (char ch : strPassword) {
        // The conversion to unsigned char is required: the ctype functions have undefined
        // behaviour for negative values, which a plain char above 0x7F can have.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80 && isdigit(c))
            bDigit = true;
        else if (isupper(c))
            bUpper = true;
        else if (islower(c))
            bLower = true;
        else
            bOther = true;
    }
    const int iClasses = bDigit + bUpper + bLower + bOther;
    if (iClasses <= 1) return 0;
    // Of the two-class mixtures, digits with letters of one case rate lowest: "abcd1234" gives 1,
    // while "Abcdefgh" and "abcdefg!" give 2. Three or more classes, as in "abcd123!", give 3, and
    // a single class has already returned 0.
    if (iClasses == 2) return (bDigit && (bUpper || bLower)) ? 1 : 2;
    return 3;
}

}  // namespace Corvane
