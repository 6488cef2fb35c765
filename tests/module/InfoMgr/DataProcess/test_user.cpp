// Users, rights and the protected-values table against real temporary databases.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/PermissionDataProcess.h"
#include "module/InfoMgr/DataProcess/SpencialTablePassword.h"
#include "module/InfoMgr/DataProcess/UserDataProcess.h"
#include "module/Public/Encrypt.h"
#include "module/Public/Error.h"
#include "support/TempDb.h"
#include "DataProcessFixture.h"

using namespace Corvane;
using TempDb = Corvane::Test::TempDb;

namespace {

using DataProcessTest::Count;
using DataProcessTest::LocalTime;

// Takes every error offered while it lives.
class TakingSink : public CErrorImpl
{
public:
    // The manager is handed this raw pointer, so the destructor must take it out again; otherwise
    // later errors would be offered to a dead object.
    TakingSink() { CSingleton<CErrorImplMgr>::Instance()->AddErrorImpl(this); }
    ~TakingSink() { CSingleton<CErrorImplMgr>::Instance()->DelErrorImpl(this); }
    bool Receive(const CError* error) override
    {
        // Returning true marks the error as taken. That decides how a failing database call ends:
        // with a sink alive it returns its failure value, without one it throws CError.
        ++m_iCount;
        m_iSecond = error->m_nSecondLevelCode;
        return true;
    }
    int m_iCount = 0;
    int m_iSecond = 0;
};

// Builds the expected column text by running the real encoder. The tests compare it for equality,
// so the encoder has to give the same text for the same input each time.
std::string Stored(const std::string& strPlain)
{
    std::string s;
    Encrypt::Base64AESEncode(s, strPlain);
    return s;
}

// Leaves LSH alone, because InsertInto writes the new key into the record it is given.
tagUserData MakeUser(const std::string& name, const std::string& pwd, tagUserData::UserLevel level)
{
    tagUserData u;
    CopyToField(u.Name, name);
    CopyToField(u.Password, pwd);
    u.Level = level;
    u.LoginTimes = 3;
    // Built from local time, so the column text reads 2014-05-06 07:08:09 in whatever time zone
    // the test runs.
    u.LastLoginTime = LocalTime(2014, 5, 6, 7, 8, 9);
    return u;
}

} // namespace

TEST(UserDataProcess, RoundTripInKeyOrderWithEncodedCredentials)
{
    TempDb db;
    std::vector<tagUserData> users;
    CUserDataProcess::SelectAll(users);
    EXPECT_TRUE(users.empty());

    tagUserData admin = MakeUser("admin", "pa'ss", tagUserData::SuperAdmin);
    // 64 characters is the longest name that comes back whole, so this record sits right on the
    // limit for both name and password.
    tagUserData op = MakeUser(std::string(64, 'n'), std::string(64, 'p'), tagUserData::Operator);
    op.LastLoginTime = -1;
    CUserDataProcess::InsertInto(admin);
    CUserDataProcess::InsertInto(op);
    // A refused insert leaves 0xFFFFFFFF in LSH, so any other value shows that a real key was
    // handed out.
    EXPECT_NE(admin.LSH, 0xFFFFFFFFu);
    EXPECT_GT(op.LSH, admin.LSH);

    // At rest only the stored-secret form; the time as local text.
    CSQLite3Recordset rs;
    // Reads the columns with plain SQL, because SelectAll would decode them and hide what is
    // really stored.
    CBaseProcess::Execute("SELECT Name, Password, LastLoginTime FROM TInfo_User WHERE LSH = ?", rs, {admin.LSH});
    ASSERT_FALSE(rs.m_bEOF);
    EXPECT_EQ(rs.GetString(0), Stored("admin"));
    EXPECT_EQ(rs.GetString(1), Stored("pa'ss"));
    EXPECT_EQ(rs.GetString(2), "2014-05-06 07:08:09");
    rs.Detach();

    CUserDataProcess::SelectAll(users);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].LSH, admin.LSH);
    EXPECT_STREQ(users[0].Name, "admin");
    EXPECT_STREQ(users[0].Password, "pa'ss");
    EXPECT_EQ(users[0].Level, tagUserData::SuperAdmin);
    EXPECT_EQ(users[0].LoginTimes, 3);
    EXPECT_EQ(users[0].LastLoginTime, admin.LastLoginTime);
    EXPECT_EQ(users[1].Name, std::string(64, 'n'));
    EXPECT_EQ(users[1].Password, std::string(64, 'p'));
    EXPECT_EQ(users[1].LastLoginTime, -1);   // placeholder round trip

    // Changes fields on the record that already carries its key from InsertInto; Update finds the
    // row by that key.
    op.LoginTimes = 9;
    op.Level = tagUserData::Administrator;
    // Zero is a real point in time and must stay distinct from -1, the placeholder for no login
    // time.
    op.LastLoginTime = 0;
    // Replaces a password of 64 characters with one of three, so a leftover tail of the old value
    // would show up below.
    CopyToField(op.Password, "new");
    CUserDataProcess::Update(op);
    // The vector still holds the two users read before. The size stays 2, not 4, because SelectAll
    // replaces the contents instead of appending.
    CUserDataProcess::SelectAll(users);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_STREQ(users[1].Password, "new");
    EXPECT_EQ(users[1].Level, tagUserData::Administrator);
    EXPECT_EQ(users[1].LoginTimes, 9);
    EXPECT_EQ(users[1].LastLoginTime, 0);
}

TEST(UserDataProcess, LongDecodedNameIsCutTo64)
{
    TempDb db;
    // Plain SQL gets a name of 70 characters into the table, longer than the record would give
    // back, so the cut has to happen while reading. The all-zero date is the stored text that
    // reads back as -1.
    CBaseProcess::Execute("INSERT INTO TInfo_User(Name, Password, Type, LoginTimes, LastLoginTime) "
                          "VALUES(?, ?, 0, 1, '0000-00-00 00:00:00')",
                          {Stored(std::string(70, 'x')), Stored("p")});
    std::vector<tagUserData> users;
    CUserDataProcess::SelectAll(users);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].Name, std::string(64, 'x'));
    EXPECT_EQ(users[0].LastLoginTime, -1);
}

TEST(UserDataProcess, KeysAreNeverReusedAfterDelete)
{
    TempDb db;
    tagUserData a = MakeUser("a", "1", tagUserData::SuperAdmin);
    tagUserData b = MakeUser("b", "2", tagUserData::Operator);
    CUserDataProcess::InsertInto(a);
    CUserDataProcess::InsertInto(b);
    // b holds the highest key when it goes. This is the case where a plain SQLite rowid, largest
    // plus one, would give the same number to the next row. Rights rows name their user by LSH, so
    // a key must not pass to somebody else.
    CUserDataProcess::DeleteByLSH(b.LSH);
    tagUserData c = MakeUser("c", "3", tagUserData::Operator);
    CUserDataProcess::InsertInto(c);
    EXPECT_GT(c.LSH, b.LSH);
}

TEST(UserDataProcess, DeleteRemovesTheUsersRightsToo)
{
    TempDb db;
    tagUserData keep = MakeUser("keep", "1", tagUserData::Operator);
    tagUserData gone = MakeUser("gone", "2", tagUserData::Operator);
    CUserDataProcess::InsertInto(keep);
    CUserDataProcess::InsertInto(gone);
    CPermissionDataProcess::InsertPermis(keep.LSH, tagPermissionData::SendEmail);
    CPermissionDataProcess::InsertPermis(gone.LSH, tagPermissionData::SendEmail);
    // The user to be deleted has one right without a key and one tied to a stream, so both kinds
    // of row have to disappear. Of the three rights rows, the one left is that of the other user.
    CPermissionDataProcess::InsertPermisWithStreamLSH(gone.LSH, tagPermissionData::Preview, 5);

    CUserDataProcess::DeleteByLSH(gone.LSH);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_User"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_UserPermission"), 1);
    EXPECT_TRUE(CPermissionDataProcess::HasPermis(keep.LSH, tagPermissionData::SendEmail));
}

TEST(UserDataProcess, DeleteIsAllOrNothing)
{
    TempDb db;
    tagUserData u = MakeUser("u", "1", tagUserData::Operator);
    CUserDataProcess::InsertInto(u);
    CPermissionDataProcess::InsertPermis(u.LSH, tagPermissionData::SendEmail);
    // The user row cannot go: the rights must stay as well.
    TempDb::Exec("CREATE TRIGGER KeepUser BEFORE DELETE ON TInfo_User BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    EXPECT_THROW(CUserDataProcess::DeleteByLSH(u.LSH), CError);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_User"), 1);
    EXPECT_TRUE(CPermissionDataProcess::HasPermis(u.LSH, tagPermissionData::SendEmail));
}

TEST(UserDataProcess, FailedInsertThrowsOrGivesMinusOne)
{
    TempDb db;
    TempDb::Exec("CREATE TRIGGER NoUser BEFORE INSERT ON TInfo_User BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    tagUserData u = MakeUser("u", "1", tagUserData::SuperAdmin);
    // A marker that no step of this test would produce, so the check after the catch can tell an
    // untouched record from a rewritten one.
    u.LSH = 77;
    // Written out instead of EXPECT_THROW because the first-level code of the error is checked
    // too.
    try
    {
        CUserDataProcess::InsertInto(u);
        FAIL() << "no error";
    }
    catch (const CError& e)
    {
        EXPECT_EQ(e.m_nFirstLevelCode, 3);
    }
    EXPECT_EQ(u.LSH, 77u);   // thrown: record untouched

    // From here the same refused insert is reported to the sink, so InsertInto returns normally
    // and the caller can see the failure only from LSH.
    TakingSink sink;
    CUserDataProcess::InsertInto(u);
    EXPECT_EQ(u.LSH, 0xFFFFFFFFu);
    EXPECT_EQ(sink.m_iCount, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_User"), 0);
}

TEST(PermissionDataProcess, LevelsOfCodes)
{
    std::vector<int> camera, device;
    // Scans well past the highest known code, so the gaps are tested as well as the members: 0, 6
    // and 11 are not camera rights, and nothing above 101 belongs to either level.
    for (int i = 0; i <= 600; ++i)
    {
        if (tagPermissionData::IsCameraLevel(i))
            camera.push_back(i);
        if (tagPermissionData::IsDeviceLevel(i))
            device.push_back(i);
    }
    EXPECT_EQ(camera, (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14}));
    EXPECT_EQ(device, (std::vector<int>{100, 101}));
    EXPECT_FALSE(tagPermissionData::IsCameraLevel(-1));
}

TEST(PermissionDataProcess, InsertRulesAndGrouping)
{
    TempDb db;
    // The raw INSERT below spells this user as 4, so the two have to change together.
    const unsigned int user = 4;
    EXPECT_TRUE(CPermissionDataProcess::InsertPermis(user, tagPermissionData::CloseSoftware));
    // No sink is registered here, so a plain false means the double was refused as an ordinary
    // result and not as a database error.
    EXPECT_FALSE(CPermissionDataProcess::InsertPermis(user, tagPermissionData::CloseSoftware));
    EXPECT_TRUE(CPermissionDataProcess::InsertPermis(user, tagPermissionData::SendEmail));
    EXPECT_TRUE(CPermissionDataProcess::InsertPermisWithDeviceLSH(user, tagPermissionData::AudioBroadcast, 9));
    // Doubles are judged by user, type and device together: device 9 is refused the second time,
    // while device 2 is still accepted.
    EXPECT_FALSE(CPermissionDataProcess::InsertPermisWithDeviceLSH(user, tagPermissionData::AudioBroadcast, 9));
    EXPECT_TRUE(CPermissionDataProcess::InsertPermisWithDeviceLSH(user, tagPermissionData::AudioBroadcast, 2));
    // Camera rights are not checked for doubles.
    EXPECT_TRUE(CPermissionDataProcess::InsertPermisWithStreamLSH(user, tagPermissionData::Preview, 30));
    EXPECT_TRUE(CPermissionDataProcess::InsertPermisWithStreamLSH(user, tagPermissionData::Preview, 30));
    EXPECT_TRUE(CPermissionDataProcess::InsertPermisWithStreamLSH(user, tagPermissionData::Preview, 10));
    EXPECT_TRUE(CPermissionDataProcess::InsertPermisWithStreamLSH(user, tagPermissionData::PTZControl, 10));
    CPermissionDataProcess::InsertPermis(user + 1, tagPermissionData::DeviceManagement);   // another user
    // Type 0 goes in with plain SQL so that the grouping below can be seen to leave it out.
    TempDb::Exec("INSERT INTO TInfo_UserPermission(UserLSH, PermissionType) VALUES(4, 0);");

    EXPECT_TRUE(CPermissionDataProcess::HasPermisWithStreamLSH(user, tagPermissionData::Preview, 30));
    EXPECT_FALSE(CPermissionDataProcess::HasPermisWithStreamLSH(user, tagPermissionData::Preview, 31));
    EXPECT_TRUE(CPermissionDataProcess::HasPermisWithDeviceLSH(user, tagPermissionData::AudioBroadcast, 2));
    // This right was given to the next user only, so a lookup that ignored the user would return
    // true.
    EXPECT_FALSE(CPermissionDataProcess::HasPermis(user, tagPermissionData::DeviceManagement));

    // Starts with three empty entries to show that the select clears its output first; appending
    // would give eight.
    std::vector<tagPermissionWrap> wraps(3);
    CPermissionDataProcess::SelectByUserLSH(wraps, user);
    // The user's nine rows fold into one entry per type. The order does not follow insertion:
    // stream keys went in as 30, 30, 10 and come out as 10, 30, 30, and CloseSoftware was inserted
    // first but comes last. Rights without a key keep an empty list.
    ASSERT_EQ(wraps.size(), 5u);   // type 0 never appears
    EXPECT_EQ(wraps[0].Type, tagPermissionData::Preview);
    EXPECT_EQ(wraps[0].vecLSH, (std::vector<unsigned int>{10, 30, 30}));
    EXPECT_EQ(wraps[1].Type, tagPermissionData::PTZControl);
    EXPECT_EQ(wraps[1].vecLSH, (std::vector<unsigned int>{10}));
    EXPECT_EQ(wraps[2].Type, tagPermissionData::AudioBroadcast);
    EXPECT_EQ(wraps[2].vecLSH, (std::vector<unsigned int>{2, 9}));
    EXPECT_EQ(wraps[3].Type, tagPermissionData::SendEmail);
    EXPECT_TRUE(wraps[3].vecLSH.empty());
    EXPECT_EQ(wraps[4].Type, tagPermissionData::CloseSoftware);
    EXPECT_TRUE(wraps[4].vecLSH.empty());
}

TEST(PermissionDataProcess, FailureTakenBySinkGivesFalse)
{
    TempDb db;
    // With the table gone, any statement on it fails, which drives each of the six calls below
    // into its error path.
    TempDb::Exec("DROP TABLE TInfo_UserPermission;");
    // Without the sink the first call would throw and the others would never run.
    TakingSink sink;
    EXPECT_FALSE(CPermissionDataProcess::HasPermis(4, tagPermissionData::SendEmail));
    EXPECT_FALSE(CPermissionDataProcess::HasPermisWithStreamLSH(4, tagPermissionData::Preview, 30));
    EXPECT_FALSE(CPermissionDataProcess::HasPermisWithDeviceLSH(4, tagPermissionData::AudioBroadcast, 2));
    EXPECT_FALSE(CPermissionDataProcess::InsertPermis(4, tagPermissionData::SendEmail));
    EXPECT_FALSE(CPermissionDataProcess::InsertPermisWithStreamLSH(4, tagPermissionData::Preview, 30));
    EXPECT_FALSE(CPermissionDataProcess::InsertPermisWithDeviceLSH(4, tagPermissionData::AudioBroadcast, 2));
    // A lower bound, because six calls fail but one call may report more than one error, for
    // example when it looks for a double before inserting.
    EXPECT_GE(sink.m_iCount, 6);
}

TEST(PermissionDataProcess, Deletes)
{
    TempDb db;
    CPermissionDataProcess::InsertPermisWithStreamLSH(1, tagPermissionData::Preview, 10);
    CPermissionDataProcess::InsertPermisWithStreamLSH(1, tagPermissionData::Preview, 11);
    CPermissionDataProcess::InsertPermisWithDeviceLSH(1, tagPermissionData::DeviceParameterConfiguration, 3);
    CPermissionDataProcess::InsertPermisWithDeviceLSH(1, tagPermissionData::DeviceParameterConfiguration, 4);
    CPermissionDataProcess::InsertPermis(1, tagPermissionData::DeviceManagement);
    CPermissionDataProcess::InsertPermis(2, tagPermissionData::DeviceManagement);

    // The two keyed deletes take out one key each; the other key of the same type has to survive,
    // as the lists 11 and 3 show.
    CPermissionDataProcess::DeletePermisWithStreamLSH(1, tagPermissionData::Preview, 10);
    CPermissionDataProcess::DeletePermisWithDeviceLSH(1, tagPermissionData::DeviceParameterConfiguration, 4);
    std::vector<tagPermissionWrap> wraps;
    CPermissionDataProcess::SelectByUserLSH(wraps, 1);
    // Preview, DeviceParameterConfiguration and DeviceManagement are left, the first two with one
    // key each.
    ASSERT_EQ(wraps.size(), 3u);
    EXPECT_EQ(wraps[0].vecLSH, (std::vector<unsigned int>{11}));
    EXPECT_EQ(wraps[1].vecLSH, (std::vector<unsigned int>{3}));

    // DeletePermis removes every row of the type, whatever its key columns.
    CPermissionDataProcess::DeletePermis(1, tagPermissionData::Preview);
    CPermissionDataProcess::DeletePermis(1, tagPermissionData::DeviceManagement);
    CPermissionDataProcess::SelectByUserLSH(wraps, 1);
    // Only DeviceParameterConfiguration with device 3 remains for user 1.
    ASSERT_EQ(wraps.size(), 1u);
    // User 2 holds the same type that was just deleted for user 1, which shows that the delete is
    // limited to one user.
    EXPECT_TRUE(CPermissionDataProcess::HasPermis(2, tagPermissionData::DeviceManagement));

    CPermissionDataProcess::Delete(1);
    CPermissionDataProcess::SelectByUserLSH(wraps, 1);
    EXPECT_TRUE(wraps.empty());
    EXPECT_TRUE(CPermissionDataProcess::HasPermis(2, tagPermissionData::DeviceManagement));
    CPermissionDataProcess::DeleteAll();
    EXPECT_FALSE(CPermissionDataProcess::HasPermis(2, tagPermissionData::DeviceManagement));
}

TEST(SpencialTablePassword, CreateSelectInsertUpdate)
{
    TempDb db;
    // A new database does not contain this table, so CreateTable has to run before anything reads
    // or writes values.
    EXPECT_FALSE(CSpencialTablePassword::IsTableCreate());
    CSpencialTablePassword::CreateTable();
    EXPECT_TRUE(CSpencialTablePassword::IsTableCreate());
    EXPECT_FALSE(CSpencialTablePassword::HasValues());

    // Non-empty start values reveal whether Select touches its outputs when there is no row to
    // read.
    std::string first = "keep", second = "these";
    EXPECT_FALSE(CSpencialTablePassword::Select(first, second));
    EXPECT_EQ(first, "keep");
    EXPECT_EQ(second, "these");

    // An empty pair still makes a row: empty text and size 0 for each value. HasValues therefore
    // tells whether a row exists, not whether the values are filled.
    EXPECT_EQ(CSpencialTablePassword::InsertInto("", ""), 0);
    EXPECT_TRUE(CSpencialTablePassword::HasValues());
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TSpecial1", rs);
    EXPECT_EQ(rs.m_iFieldCount, 4);
    EXPECT_EQ(rs.GetString(0), "");
    EXPECT_EQ(rs.GetInt(1), 0);
    EXPECT_EQ(rs.GetString(2), "");
    EXPECT_EQ(rs.GetInt(3), 0);
    rs.Detach();
    EXPECT_TRUE(CSpencialTablePassword::Select(first, second));
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");

    CSpencialTablePassword::Update("operator", "s3cr'et");
    EXPECT_TRUE(CSpencialTablePassword::Select(first, second));
    EXPECT_EQ(first, "operator");
    EXPECT_EQ(second, "s3cr'et");
    // Neither value, nor its stored-secret form, is readable at rest.
    CBaseProcess::Execute("SELECT Symbol1, Size1, Symbol2 FROM TSpecial1", rs);
    EXPECT_EQ(rs.GetString(0).find("operator"), std::string::npos);
    EXPECT_EQ(rs.GetString(0).find(Stored("operator")), std::string::npos);
    // The size column holds the length of the stored-secret form, not that of the plain value or
    // of the text beside it. DecryptStored takes this number together with the text.
    EXPECT_EQ(rs.GetInt(1), static_cast<int>(Stored("operator").size()));
    EXPECT_EQ(rs.GetString(2).find("s3cr'et"), std::string::npos);
    rs.Detach();

    // A second creation is an error and not a silent no-op, so callers need IsTableCreate first.
    EXPECT_THROW(CSpencialTablePassword::CreateTable(), CError);
}

// The stored text is Base64 in lines of 80 characters with the trailing '=' removed, and its
// length follows from the form size. 56 bytes give 76 characters, less one '=', so 75. 60 bytes
// fill the line exactly, and the line break is added although nothing follows: 82. 64 bytes give
// 88 characters, plus 2 for the break, less 2 for the padding: 88.
TEST(SpencialTablePassword, LineBreaksAndPaddingOfTheStoredText)
{
    struct Case
    {
        size_t plain;     // plain length
        size_t formSize;  // length of the stored-secret form
        size_t stored;    // characters in the table
        bool lineBreak;
    } cases[] = {
        {30, 56, 75, false},   // 76 characters, one '=' removed
        {33, 60, 82, true},    // exactly 80 characters, then CR LF
        {36, 64, 88, true},    // 80, CR LF, 8 more with "==" removed
        {1, 8, 11, false},
    };
    TempDb db;
    CSpencialTablePassword::CreateTable();
    // Creates the single row that each pass of the loop then overwrites through Update.
    CSpencialTablePassword::InsertInto("", "");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plain);
        std::string plain(c.plain, 'q');
        std::string text;
        // If the call left this unset, -1 would turn into a huge size_t below and fail the
        // comparison.
        int iSize = -1;
        CSpencialTablePassword::EncryptAndGetSql(plain, text, iSize);
        EXPECT_EQ(static_cast<size_t>(iSize), c.formSize);
        EXPECT_EQ(text.size(), c.stored);
        EXPECT_EQ(text.find("\r\n") != std::string::npos, c.lineBreak);
        EXPECT_NE(text.back(), '=');
        // Text and size belong together: the text has lost its padding and may contain a line
        // break, and the plain value must still come back exactly.
        EXPECT_EQ(CSpencialTablePassword::DecryptStored(text, iSize), plain);

        // Repeats the round trip through the table, to show that line breaks and missing padding
        // also survive being written and read as a column.
        CSpencialTablePassword::Update(plain, "x");
        std::string first, second;
        ASSERT_TRUE(CSpencialTablePassword::Select(first, second));
        EXPECT_EQ(first, plain);
        EXPECT_EQ(second, "x");
    }
    // A size below 1 gives the empty value whatever the text.
    EXPECT_EQ(CSpencialTablePassword::DecryptStored("QUJD", 0), "");
}
