// Local users, login and the permission checks of the user interface.

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/PermissionDataProcess.h"
#include "module/InfoMgr/DataProcess/StreamDataProcess.h"
#include "module/InfoMgr/DataProcess/UserDataProcess.h"
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

using PT = tagPermissionData::PermissionType;
// Target used for rights that belong to neither a camera nor a device.
constexpr unsigned int kNone = CUser::s_uNoneParam;

// The module layer keeps its Chinese texts in GBK.
std::string ToGbk(const std::string& strUtf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // Twice the input length is more than enough: a Chinese character of three bytes in UTF-8
    // takes two in GBK, and ASCII stays at one byte.
    std::string strOut(strUtf8.size() * 2, '\0');
    // iconv wants a pointer to non-const data but only reads the input.
    char* pIn = const_cast<char*>(strUtf8.data());
    size_t nIn = strUtf8.size();
    char* pOut = &strOut[0];
    size_t nOut = strOut.size();
    iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    // iconv lowers nOut by each byte it writes, so what is left is the unused tail. For six input
    // bytes that become four, the buffer of 12 has 8 left and is cut to 4.
    strOut.resize(strOut.size() - nOut);
    return strOut;
}

// The site is set up before the user manager starts and is destroyed after TearDown has stopped
// it, so users and rights always have a database beneath them. The site has two devices and one
// stream on each; the row counts in the tests depend on these numbers.
class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_uLobby = m_site.AddDevice("Lobby", 2);
        m_uGate = m_site.AddDevice("Gate", 1);
        m_site.Start();
        CHandle<CGroup> hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        m_uCam1 = hGroup->CreateStream(ResourceSite::Channel(m_uLobby, 0), 9)->GetLSH();
        m_uCam2 = hGroup->CreateStream(ResourceSite::Channel(m_uGate, 0), 9)->GetLSH();
        Mgr()->InitUserMgr();
    }
    void TearDown() override { Mgr()->UninitUserMgr(); }

    static CUserMgr* Mgr() { return CSingleton<CUserMgr>::Instance(); }

    // Super user "root" (logged in), administrator "ann", operator "otto".
    void Register() {
        // This also logs root in, which the next two calls need: registering a user is refused
        // while nobody is logged in.
        ASSERT_NE(Mgr()->RegisterSuperAdmin("root", "rootpw"), nullptr);
        m_pAdmin = Mgr()->RegisterUser("ann", "annpw", tagUserData::Administrator);
        m_pOperator = Mgr()->RegisterUser("otto", "ottopw", tagUserData::Operator);
        ASSERT_NE(m_pAdmin, nullptr);
        ASSERT_NE(m_pOperator, nullptr);
    }

    static int Rows(const CUser* pUser) {
        // CountRows takes the table name together with its condition as one text.
        return ResourceSite::CountRows("TInfo_UserPermission WHERE UserLSH = " + std::to_string(pUser->GetLSH()));
    }

    ResourceSite m_site;
    unsigned int m_uLobby = 0, m_uGate = 0, m_uCam1 = 0, m_uCam2 = 0;
    CUser* m_pAdmin = nullptr;
    CUser* m_pOperator = nullptr;
};

TEST_F(UserTest, FirstStartRegistersTheSuperUserOnce) {
    tagUserData data;
    // With nobody logged in there is no current user, and a permission check answers no instead of
    // failing.
    EXPECT_FALSE(Mgr()->GetCurrentUserData(data));
    EXPECT_FALSE(Mgr()->VerifyCurUserPermis(PT::Preview, m_uCam1));
    EXPECT_EQ(Mgr()->RegisterUser("ann", "annpw", tagUserData::Administrator), nullptr) << "nobody logged in";

    CUser* pRoot = Mgr()->RegisterSuperAdmin("root", "rootpw");
    ASSERT_NE(pRoot, nullptr);
    ASSERT_TRUE(Mgr()->GetCurrentUserData(data));
    EXPECT_STREQ(data.Name, "root");
    // Registering the super user counts as the first login.
    EXPECT_EQ(data.LoginTimes, 1);
    EXPECT_EQ(Mgr()->RegisterSuperAdmin("again", "pw"), nullptr);
    // RegisterUser must not create a super user, even when a super user is logged in.
    EXPECT_EQ(Mgr()->RegisterUser("x", "pw", tagUserData::SuperAdmin), nullptr);
    EXPECT_EQ(Mgr()->RegisterUser("root", "pw", tagUserData::Operator), nullptr) << "name in use";
    EXPECT_EQ(Mgr()->RegisterUser("y", "", tagUserData::Operator), nullptr);

    // The stored password is not the plain text.
    EXPECT_EQ(ResourceSite::CountRows("TInfo_User WHERE Password = 'rootpw' OR Name = 'root'"), 0);
}

TEST_F(UserTest, LoginChecksNameAndPasswordAndCountsLogins) {
    Register();
    EXPECT_FALSE(Mgr()->Login("otto", ""));
    EXPECT_FALSE(Mgr()->Login("", "ottopw"));
    EXPECT_FALSE(Mgr()->Login("otto", "wrong"));
    EXPECT_FALSE(Mgr()->Login("nobody", "ottopw"));
    // None of the four failed attempts may be counted.
    EXPECT_EQ(m_pOperator->GetUserData().LoginTimes, 0);
    EXPECT_TRUE(Mgr()->Login("otto", "ottopw"));
    EXPECT_EQ(m_pOperator->GetUserData().LoginTimes, 1);
    // With false the time moves on but the login is not counted. The extra five seconds also place
    // otto clearly after root, who may have logged in within the same second.
    m_pOperator->SetLastLoginTime(m_pOperator->GetUserData().LastLoginTime + 5, false);
    EXPECT_EQ(m_pOperator->GetUserData().LoginTimes, 1);
    EXPECT_EQ(Mgr()->FindLastLogin(), m_pOperator);

    // A clock set back is logged and changes nothing.
    const int iLast = m_pOperator->GetUserData().LastLoginTime;
    // True would count a login, but an earlier time is refused as a whole, so the counter stays
    // too.
    m_pOperator->SetLastLoginTime(iLast - 1, true);
    EXPECT_EQ(m_pOperator->GetUserData().LastLoginTime, iLast);
    EXPECT_EQ(m_pOperator->GetUserData().LoginTimes, 1);

    Mgr()->UninitUserMgr();
    Mgr()->InitUserMgr();
    // The restart replaces the user objects, so otto has to be looked up again; m_pOperator must
    // not be used from here on.
    CUser* pOtto = Mgr()->FindUserByName("otto");
    ASSERT_NE(pOtto, nullptr);
    EXPECT_EQ(pOtto->GetUserData().LoginTimes, 1);
    // The password comes back in its original form after loading, so the stored form must be
    // reversible and not a one-way hash.
    EXPECT_STREQ(pOtto->GetUserData().Password, "ottopw");
}

TEST_F(UserTest, SuperUserPassesEveryCheckWithoutRows) {
    Register();
    // Neither the type nor the target matters for the super user: 9999 and a target that was never
    // created pass too.
    for (int iType : {0, 1, 6, 11, 300, 501, 9999})
        EXPECT_TRUE(Mgr()->VerifyCurUserPermis(static_cast<PT>(iType), 12345u)) << iType;
    CUser* pRoot = Mgr()->FindUserByName("root");
    // Assigning rights to the super user reports success but writes nothing, whereas setting a
    // single right is refused. Neither may leave a row.
    EXPECT_EQ(pRoot->SetAssignedPermises({}), 0);
    EXPECT_FALSE(pRoot->SetPermis(PT::Preview, m_uCam1));
    EXPECT_EQ(Rows(pRoot), 0);
    std::vector<tagPermissionWrap> vWraps;
    pRoot->GetAssignedPermises(vWraps);
    EXPECT_TRUE(vWraps.empty());
}

TEST_F(UserTest, ChecksFollowScopeAndLevel) {
    Register();
    ASSERT_TRUE(m_pOperator->SetPermis(PT::Preview, m_uCam1));
    ASSERT_TRUE(m_pOperator->SetPermis(PT::DeviceParameterConfiguration, m_uLobby));
    ASSERT_TRUE(m_pOperator->SetPermis(PT::SendEmail, kNone));
    EXPECT_FALSE(m_pOperator->SetPermis(PT::DeviceManagement, kNone)) << "not an operator's type";
    // A stray row of a type the level may not hold still does not pass.
    CPermissionDataProcess::InsertPermis(m_pOperator->GetLSH(), PT::CloseSoftware);

    // Camera and device types pass only on the target they were granted for. SendEmail is a global
    // type, so its target is ignored and even 777 passes.
    struct Case {
        PT type;
        unsigned int target;
        bool expected;
    } cases[] = {
        {PT::Preview, m_uCam1, true},     {PT::Preview, m_uCam2, false},
        {PT::PTZControl, m_uCam1, false}, {PT::DeviceParameterConfiguration, m_uLobby, true},
        {PT::DeviceParameterConfiguration, m_uGate, false},
        {PT::SendEmail, 777u, true},      {PT::CloseSoftware, kNone, false},
        {PT::NoPermission, kNone, false},
    };
    // The checks below go through the logged-in user, so otto must be that user.
    ASSERT_TRUE(Mgr()->Login("otto", "ottopw"));
    for (const auto& c : cases)
        EXPECT_EQ(Mgr()->VerifyCurUserPermis(c.type, c.target), c.expected) << c.type << " on " << c.target;
    EXPECT_TRUE(m_pOperator->DelPermis(PT::Preview, m_uCam1));
    EXPECT_FALSE(Mgr()->VerifyCurUserPermis(PT::Preview, m_uCam1));
}

TEST_F(UserTest, LevelDefaultsAndGrantsOnEveryTarget) {
    EXPECT_EQ(CUser::DefaultPermisTypes(tagUserData::Operator).size(), 18u);
    EXPECT_EQ(CUser::DefaultPermisTypes(tagUserData::Administrator).size(), 28u);
    EXPECT_EQ(CUser::DefaultPermisTypes(tagUserData::SuperAdmin).size(), 30u);
    EXPECT_TRUE(CUser::DefaultGivenPermisTypes(tagUserData::Operator).empty());
    EXPECT_EQ(CUser::DefaultGivenPermisTypes(tagUserData::Administrator), CUser::DefaultPermisTypes(tagUserData::Administrator));
    // The levels tested above are the defined ones; the value 3 has no list of types and must
    // throw, not return an empty one.
    EXPECT_THROW(CUser::DefaultPermisTypes(static_cast<tagUserData::UserLevel>(3)), CError);

    Register();
    // Cameras: 12 types on 2 streams; devices: 2 types on 2 devices; 16 global types.
    EXPECT_EQ(m_pAdmin->SetDefaultPermises(), 0);
    // An administrator's 28 types are 12 for cameras, 2 for devices and 14 global ones. That makes
    // 24 + 4 + 14 = 42 rows.
    EXPECT_EQ(Rows(m_pAdmin), 12 * 2 + 2 * 2 + 14);
    EXPECT_EQ(m_pAdmin->SetAllPermises(), 0);
    EXPECT_EQ(Rows(m_pAdmin), 12 * 2 + 2 * 2 + 14) << "granting again adds no duplicates";

    EXPECT_EQ(m_pOperator->SetDefaultPermises(), 0);
    // An operator is given nothing by default, although 18 types are permitted at that level.
    EXPECT_EQ(Rows(m_pOperator), 0);
    EXPECT_EQ(m_pOperator->SetAllPermises(), 0);
    // The 18 types are 12 for cameras, 2 for devices and 4 global ones, which gives 24 + 4 + 4 =
    // 32 rows.
    EXPECT_EQ(Rows(m_pOperator), 12 * 2 + 2 * 2 + 4);
    // The defaults replace what is there, so going back to them empties the operator's rows.
    EXPECT_EQ(m_pOperator->SetDefaultPermises(), 0);
    EXPECT_EQ(Rows(m_pOperator), 0);
}

TEST_F(UserTest, AssignedRightsReplaceTheOldOnesAndSkipForeignTypes) {
    Register();
    // This right is not among those assigned below and must be gone afterwards.
    m_pAdmin->SetPermis(PT::PTZControl, m_uCam2);
    tagPermissionWrap camera;
    camera.Type = PT::Preview;
    camera.vecLSH = {m_uCam1, m_uCam2};
    tagPermissionWrap global;
    // A global type carries no list of targets.
    global.Type = PT::DeviceManagement;
    tagPermissionWrap foreign;
    foreign.Type = PT::OperatorAllLogs;
    // The type an administrator may not hold is skipped without failing the call, so the result is
    // 0 and the other two are stored.
    EXPECT_EQ(m_pAdmin->SetAssignedPermises({camera, global, foreign}), 0);

    std::vector<tagPermissionWrap> vWraps;
    m_pAdmin->GetAssignedPermises(vWraps);
    ASSERT_EQ(vWraps.size(), 2u);
    EXPECT_EQ(vWraps[0].Type, PT::Preview);
    // Compared as sets, because the order of the targets is not part of what is promised.
    EXPECT_EQ(std::set<unsigned int>(vWraps[0].vecLSH.begin(), vWraps[0].vecLSH.end()),
              (std::set<unsigned int>{m_uCam1, m_uCam2}));
    EXPECT_EQ(vWraps[1].Type, PT::DeviceManagement);
    EXPECT_FALSE(m_pAdmin->VerifyPermis(PT::PTZControl, m_uCam2));
}

TEST_F(UserTest, FailedReplacementKeepsTheOldRights) {
    Register();
    m_pAdmin->SetPermis(PT::Preview, m_uCam1);
    m_pAdmin->SetPermis(PT::SendEmail, kNone);
    const int iBefore = Rows(m_pAdmin);
    // Inserts of device rights fail from now on; the deletion before them ran.
    TempDb::Exec(
        "CREATE TRIGGER refuse_device_rights BEFORE INSERT ON TInfo_UserPermission "
        "WHEN NEW.DeviceLSH <> -1 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    tagPermissionWrap device;
    device.Type = PT::DeviceParameterConfiguration;
    device.vecLSH = {m_uLobby};
    EXPECT_NE(m_pAdmin->SetAssignedPermises({device}), 0);
    EXPECT_EQ(Rows(m_pAdmin), iBefore);
    // The administrator's full list contains device types, so these two calls run into the trigger
    // as well.
    EXPECT_NE(m_pAdmin->SetDefaultPermises(), 0);
    EXPECT_EQ(Rows(m_pAdmin), iBefore);
    EXPECT_NE(m_pAdmin->SetAllPermises(), 0);
    EXPECT_EQ(Rows(m_pAdmin), iBefore);
    EXPECT_TRUE(m_pAdmin->VerifyPermis(PT::Preview, m_uCam1));
    // A transaction left open here would swallow later writes into it, so the failure path has to
    // end it.
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());

    // With an error sink that takes database errors nothing is thrown; the
    // replacement must still not commit half of its rows.
    struct TakingSink : CErrorImpl {
        // Returning true tells that the error has been dealt with, so it is not thrown. The
        // replacement then has to notice the failed insert by other means than an exception.
        bool Receive(const CError*) override { return true; }
    } sink;
    CSingleton<CErrorImplMgr>::Instance()->AddErrorImpl(&sink);
    EXPECT_NE(m_pAdmin->SetAssignedPermises({device}), 0);
    EXPECT_NE(m_pAdmin->SetDefaultPermises(), 0);
    // The manager was given the address of a local object, so it must be removed before the test
    // ends.
    CSingleton<CErrorImplMgr>::Instance()->DelErrorImpl(&sink);
    EXPECT_EQ(Rows(m_pAdmin), iBefore);
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());
}

// The logged-in user's answers against the table's, for every type and a
// spread of targets.
void ExpectSameAsTable(const std::string& strWhat, const std::vector<unsigned int>& vTargets) {
    tagUserData cur;
    ASSERT_TRUE(CSingleton<CUserMgr>::Instance()->GetCurrentUserData(cur));
    // The super user's list has all 30 types in it; with NoPermission added there are 31, each
    // checked on every target.
    std::vector<PT> vTypes = CUser::DefaultPermisTypes(tagUserData::SuperAdmin);
    vTypes.push_back(PT::NoPermission);
    int iDifferences = 0, iGranted = 0;
    for (PT type : vTypes)
        for (unsigned int uTarget : vTargets) {
            // Reads the answer from the table, without the rights held for the logged-in user.
            const bool bTable = CUser::VerifyPermisOf(cur.LSH, cur.Level, type, uTarget);
            iGranted += bTable;
            // The counter goes up only on a difference, as the right side of && runs only then.
            // The first three are reported one by one and the rest only through the total below.
            if (CSingleton<CUserMgr>::Instance()->VerifyCurUserPermis(type, uTarget) != bTable && ++iDifferences <= 3)
                ADD_FAILURE() << strWhat << ": type " << type << " on " << uTarget << ", table " << bTable;
        }
    EXPECT_EQ(iDifferences, 0) << strWhat << " (" << iGranted << " granted)";
}

TEST_F(UserTest, HeldRightsEqualTheTableAfterEveryKindOfChange) {
    Register();
    ASSERT_TRUE(Mgr()->Login("otto", "ottopw"));
    // Besides the real cameras and devices there is the value for no target, and two ids that no
    // step grants anything on.
    const std::vector<unsigned int> vTargets = {m_uCam1, m_uCam2, m_uLobby, m_uGate, kNone, 0u, 777u};
    const auto Same = [&](const std::string& strWhat) { ExpectSameAsTable(strWhat, vTargets); };
    tagPermissionWrap camera;
    camera.Type = PT::PTZControl;
    camera.vecLSH = {m_uCam1, m_uCam2};
    tagPermissionWrap device;
    device.Type = PT::AudioBroadcast;
    device.vecLSH = {m_uGate};
    tagPermissionWrap global;
    global.Type = PT::SetRecordSchedule;

    // The steps build on each other: each starts from the rows the one before it left, so their
    // order is part of the test. Between them they change rights through the user, through the
    // table directly and through a different login, and after each one the held rights must equal
    // the table.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"camera right set", [&] { m_pOperator->SetPermis(PT::Preview, m_uCam1); }},
        {"device right set", [&] { m_pOperator->SetPermis(PT::DeviceParameterConfiguration, m_uLobby); }},
        {"global right set", [&] { m_pOperator->SetPermis(PT::SendEmail, kNone); }},
        {"camera right taken", [&] { m_pOperator->DelPermis(PT::Preview, m_uCam1); }},
        {"global right taken", [&] { m_pOperator->DelPermis(PT::SendEmail, kNone); }},
        {"rights assigned", [&] { m_pOperator->SetAssignedPermises({camera, device, global}); }},
        {"all rights granted", [&] { m_pOperator->SetAllPermises(); }},
        {"default rights", [&] { m_pOperator->SetDefaultPermises(); }},
        {"every right taken", [&] { m_pOperator->SetAllPermises(); m_pOperator->DelAllPermises(); }},
        {"rows written by hand",
         [&] {
             // Goes past every method of the user, so the held rights can only be right if they
             // also notice plain SQL writes. One row names a camera; the other has neither camera
             // nor device.
             TempDb::Exec("INSERT INTO TInfo_UserPermission (UserLSH, PermissionType, StreamLSH, DeviceLSH) VALUES (" +
                          std::to_string(m_pOperator->GetLSH()) + ", 1, " + std::to_string(m_uCam2) +
                          ", NULL), (" + std::to_string(m_pOperator->GetLSH()) + ", 200, NULL, NULL);");
         }},
        {"camera deleted", [&] { CStreamDataProcess::DeleteByLSH(m_uCam2); }},
        {"table emptied", [&] { m_pOperator->SetAllPermises(); CPermissionDataProcess::DeleteAll(); }},
        {"promoted", [&] { m_pOperator->SetUserLevel(tagUserData::Administrator); m_pOperator->SetPermis(PT::CloseSoftware, kNone); }},
        {"demoted", [&] { m_pOperator->SetUserLevel(tagUserData::Operator); }},
        {"rolled back",
         [&] {
             // Committed before the transaction starts, so this right must still be answered with
             // yes after the rollback.
             m_pOperator->SetPermis(PT::Preview, m_uCam1);
             // No user lock is taken inside the transaction: the database
             // lock is the innermost one.
             const unsigned int uOtto = m_pOperator->GetLSH();
             CTransactionGuard trans;
             CPermissionDataProcess::Delete(uOtto);
             CPermissionDataProcess::InsertPermis(uOtto, PT::VoiceTalk);
             // Undoes both the deletion and the insert. Rights refreshed in between would be wrong
             // from here on, so the rollback itself has to make them be read again.
             trans.Rollback();
         }},
        {"refused replacement",
         [&] {
             TempDb::Exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON TInfo_UserPermission "
                          "WHEN NEW.PermissionType = 101 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
             m_pOperator->SetAssignedPermises({camera, device});
             // Removed within the same step, because later steps insert rights again.
             TempDb::Exec("DROP TRIGGER refuse;");
         }},
        {"other user logged in", [&] { m_pAdmin->SetPermis(PT::Snapshot, m_uCam1); Mgr()->Login("ann", "annpw"); }},
        {"back to the first user", [&] { Mgr()->Login("otto", "ottopw"); }},
    };
    // Compares once before any change, so a difference that was there from the start is not blamed
    // on the first step.
    Same("at the start");
    for (const auto& change : changes) {
        change.second();
        Same(change.first);
    }

    // Answers come from memory: a check does not reach the table.
    m_pOperator->SetPermis(PT::Record, m_uCam1);
    // Checked once while the table is still there, so the rights are certain to be held before it
    // is moved away.
    ASSERT_TRUE(Mgr()->VerifyCurUserPermis(PT::Record, m_uCam1));
    // With the table renamed, any query for it would fail, so the two answers below can only come
    // from memory.
    TempDb::Exec("ALTER TABLE TInfo_UserPermission RENAME TO Moved;");
    EXPECT_TRUE(Mgr()->VerifyCurUserPermis(PT::Record, m_uCam1));
    // A refusal must come from memory too, not just a granted right.
    EXPECT_FALSE(Mgr()->VerifyCurUserPermis(PT::Record, m_uCam2));
    // The old name is needed again when the fixture shuts down.
    TempDb::Exec("ALTER TABLE Moved RENAME TO TInfo_UserPermission;");
}

TEST_F(UserTest, DemotionDropsAdministratorRowsOnly) {
    Register();
    ASSERT_EQ(m_pAdmin->SetDefaultPermises(), 0);
    // Nobody can be raised to super user, and the super user cannot be lowered.
    EXPECT_FALSE(m_pAdmin->SetUserLevel(tagUserData::SuperAdmin));
    EXPECT_FALSE(Mgr()->FindUserByName("root")->SetUserLevel(tagUserData::Operator));
    // Setting the level already held succeeds and must not touch any rows.
    EXPECT_TRUE(m_pAdmin->SetUserLevel(tagUserData::Administrator));
    EXPECT_TRUE(m_pAdmin->SetUserLevel(tagUserData::Operator));
    // Of the 42 rows the ten global ones reserved for administrators are dropped: 42 - 10 = 32,
    // the same number an operator has with all rights.
    EXPECT_EQ(Rows(m_pAdmin), 12 * 2 + 2 * 2 + 4);
    EXPECT_EQ(ResourceSite::CountRows("TInfo_UserPermission WHERE PermissionType >= 300"), 0);
}

TEST_F(UserTest, RemovalRules) {
    Register();
    m_pOperator->SetPermis(PT::Preview, m_uCam1);
    ASSERT_TRUE(Mgr()->Login("otto", "ottopw"));
    EXPECT_FALSE(Mgr()->UnregisterUser("otto")) << "not oneself";
    EXPECT_FALSE(Mgr()->UnregisterUser("root"));
    EXPECT_FALSE(Mgr()->UnregisterUser("nobody"));
    // Kept now, because the user object is gone once otto has been removed.
    const unsigned int uOtto = m_pOperator->GetLSH();
    // Ann was registered before otto. Removing an entry ahead of the logged-in user must not make
    // the manager point to someone else, which the name check below confirms.
    EXPECT_TRUE(Mgr()->UnregisterUser("ann")) << "listed before the logged-in user";
    tagUserData data;
    ASSERT_TRUE(Mgr()->GetCurrentUserData(data));
    EXPECT_STREQ(data.Name, "otto");

    // Otto cannot be removed while logged in, so another user has to log in first.
    ASSERT_TRUE(Mgr()->Login("root", "rootpw"));
    EXPECT_TRUE(Mgr()->UnregisterUser("otto"));
    // The rights go with the user; rows left behind would belong to nobody.
    EXPECT_EQ(ResourceSite::CountRows("TInfo_UserPermission WHERE UserLSH = " + std::to_string(uOtto)), 0);
    std::vector<CUser*> vUsers;
    Mgr()->GetAllUsers(vUsers);
    EXPECT_EQ(vUsers.size(), 1u);
}

TEST_F(UserTest, RenameAndPasswordRules) {
    Register();
    EXPECT_FALSE(m_pAdmin->SetName(""));
    // A user's present name is refused just like a name taken by someone else.
    EXPECT_FALSE(m_pAdmin->SetName("ann"));
    EXPECT_FALSE(m_pAdmin->SetName("otto"));
    EXPECT_TRUE(m_pAdmin->SetName("anna"));
    // The new password must differ from the present one.
    EXPECT_FALSE(m_pAdmin->SetPassword("annpw"));
    EXPECT_TRUE(m_pAdmin->SetPassword("newpw"));
    // Acts on the logged-in user, who is root here.
    EXPECT_TRUE(Mgr()->SetCurUserName("boss"));
    EXPECT_TRUE(Mgr()->Login("anna", "newpw"));
    // The rename and the new password change the object in place, so pointers to it stay valid.
    EXPECT_EQ(Mgr()->FindUserByLSH(m_pAdmin->GetLSH()), m_pAdmin);
    EXPECT_EQ(Mgr()->FindUserByName(""), nullptr);
}

TEST_F(UserTest, FirstRowThatIsNoSuperUserFailsTheLoad) {
    // Stopped before any user was registered, so the row inserted below is the first one the next
    // start finds.
    Mgr()->UninitUserMgr();
    tagUserData data;
    CopyToField(data.Name, "op");
    CopyToField(data.Password, "pw");
    data.Level = tagUserData::Operator;
    // Written directly to the table, because the manager would not accept an operator as the first
    // user.
    CUserDataProcess::InsertInto(data);
    try {
        Mgr()->InitUserMgr();
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.m_nFirstLevelCode, 4);
        // The message is held in GBK, so the UTF-8 text of this source has to be converted before
        // the bytes can be compared.
        EXPECT_EQ(e.m_strMessage, ToGbk("数据库数据异常，enumLevel == USER_DATA::SuperAdmin"));
    }
}

TEST_F(UserTest, WorkerThreadsCheckWhileUsersChange) {
    Register();
    m_pOperator->SetPermis(PT::Preview, m_uCam1);
    std::atomic<bool> bStop{false};
    std::atomic<int> iBadNames{0};
    std::vector<std::thread> vReaders;
    // Four threads read the current user and check a right without pause, while the main thread
    // changes both the list of users and the login.
    for (int t = 0; t < 4; ++t) {
        vReaders.emplace_back([&] {
            while (!bStop) {
                tagUserData data;
                if (Mgr()->GetCurrentUserData(data)) {
                    // Only root and otto log in during this test, so any other name means that a
                    // reader saw a half-changed or wrong user.
                    const std::string strName = data.Name;
                    if (strName != "root" && strName != "otto") ++iBadNames;
                }
                Mgr()->VerifyCurUserPermis(PT::Preview, m_uCam1);
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        Mgr()->RegisterUser("temp" + std::to_string(i), "pw", tagUserData::Operator);
        // Even rounds log otto in and odd rounds root, so the current user keeps changing under
        // the readers.
        EXPECT_TRUE(Mgr()->Login(i % 2 ? "root" : "otto", i % 2 ? "rootpw" : "ottopw"));
        // Back to root, so that the removal below and the registration in the next round are both
        // made by the super user.
        Mgr()->Login("root", "rootpw");
        EXPECT_TRUE(Mgr()->UnregisterUser("temp" + std::to_string(i)));
    }
    bStop = true;
    // All readers must have ended before TearDown stops the manager they are using.
    for (auto& th : vReaders) th.join();
    EXPECT_EQ(iBadNames.load(), 0);
    std::vector<CUser*> vUsers;
    Mgr()->GetAllUsers(vUsers);
    // Root, ann and otto remain; each of the 40 temporary users was removed again in its own
    // round.
    EXPECT_EQ(vUsers.size(), 3u);
}

TEST(PasswordRating, ClassesAndLength) {
    // The cases show the scale: one class of characters gives 0, letters of one case with digits
    // give 1, the other pairs shown give 2, and three classes give 3. "aB1!xyz" has all four
    // classes but only seven characters, so it gets 0.
    struct Case {
        const char* password;
        int level;
    } cases[] = {
        {"abcd1234", 1}, {"abCD1234", 3}, {"abcdefgh", 0}, {"abcdEFGH", 2},
        {"1234!@#$", 2}, {"aB1!xyz", 0},  {"ABCD1234", 1}, {"ab!@cd#$", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(EncryptLevel::GetEnCryptLevel("admin", c.password), c.level) << c.password;
    // With capitals, small letters and digits this would rate 3, but a password equal to the user
    // name gets 0. The next line does the same with the name written backwards.
    EXPECT_EQ(EncryptLevel::GetEnCryptLevel("Admin1234", "Admin1234"), 0);
    EXPECT_EQ(EncryptLevel::GetEnCryptLevel("Admin1234", "4321nimdA"), 0);
}

}  // namespace
