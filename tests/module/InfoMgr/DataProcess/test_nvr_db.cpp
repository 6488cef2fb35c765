/*
 * Drives the recorder and stream server tables through their static calls, writing records and
 * then reading them back. The calls take no connection, so a test creates its TempDb before the
 * first of them. InsertInto writes the new key into the record's LSH, and the later steps use that
 * key to update, delete, or link channels, guards and streams to the row. Deleting a recorder or a
 * stream server must also cut the links that other tables hold to it, which is checked by reading
 * those tables again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/AlarmGuardDataProcess.h"
#include "module/InfoMgr/DataProcess/ChannelDataProcess.h"
#include "module/InfoMgr/DataProcess/NVRDataProcess.h"
#include "module/InfoMgr/DataProcess/SMSDataProcess.h"
#include "module/InfoMgr/DataProcess/StreamDataProcess.h"
#include "support/TempDb.h"

using namespace Corvane;

namespace {

const unsigned int kNoKey = static_cast<unsigned int>(-1);

// Gives column 0 of the first row only, as the database holds it. This goes around the decoding
// done by SelectAll, so a test can look at the stored form of a credential.
std::string Text(const std::string& sql)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute(sql, rs);
    return rs.GetString(0);
}

// The texts are copied without a length check, so arguments must fit their fields. LSH keeps its
// "no key" default until InsertInto fills it in.
tagNVRData MakeNVR(const char* name, const char* identifier)
{
    tagNVRData n;
    std::strcpy(n.Name, name);
    std::strcpy(n.Address, "192.168.1.9");
    std::strcpy(n.UserName, "admin");
    std::strcpy(n.Identifier, identifier);
    return n;
}

} // namespace

TEST(NVRTable, RoundTripWithEncodedCredentials)
{
    TempDb db;
    tagNVRData fresh;
    EXPECT_EQ(fresh.LSH, kNoKey);
    EXPECT_EQ(fresh.Port, 8000);
    EXPECT_EQ(fresh.LoginType, LoginType::IPAddress);

    tagNVRData n = MakeNVR("Store", "NVR-1");
    // memset writes no terminator, so index 64 is set by hand. The field must therefore hold at
    // least 65 bytes.
    std::memset(n.UserPwd, 'q', 64);
    n.UserPwd[64] = '\0';
    // The largest 16-bit port. Read back through a signed 16-bit type it would turn into -1.
    n.Port = 65535;
    std::strcpy(n.IPServerAddr, "ips");
    n.LoginType = LoginType::IPServer;
    std::strcpy(n.IDForLoginIPServer, "store-reg");
    CNVRDataProcess::InsertInto(n);
    ASSERT_NE(n.LSH, kNoKey);
    EXPECT_EQ(Text("SELECT UserPwd FROM TInfo_NVR;").find("qqqq"), std::string::npos);
    EXPECT_NE(Text("SELECT UserName FROM TInfo_NVR;"), "admin");

    // Starts with two blank entries, so a size of 1 afterwards proves that SelectAll empties the
    // vector before filling it.
    std::vector<tagNVRData> all(2);
    CNVRDataProcess::SelectAll(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].LSH, n.LSH);
    EXPECT_STREQ(all[0].Name, "Store");
    EXPECT_STREQ(all[0].Address, "192.168.1.9");
    EXPECT_STREQ(all[0].UserName, "admin");
    EXPECT_STREQ(all[0].UserPwd, n.UserPwd);
    EXPECT_EQ(all[0].Port, 65535);
    EXPECT_STREQ(all[0].Identifier, "NVR-1");
    EXPECT_STREQ(all[0].IPServerAddr, "ips");
    EXPECT_EQ(all[0].LoginType, LoginType::IPServer);
    EXPECT_STREQ(all[0].IDForLoginIPServer, "store-reg");

    // The copy carries the key read back from the table, so Update is given the existing row's
    // LSH.
    tagNVRData u = all[0];
    std::strcpy(u.Identifier, "NVR-2");
    std::strcpy(u.UserPwd, "changed");
    CNVRDataProcess::Update(u);
    CNVRDataProcess::SelectAll(all);
    EXPECT_STREQ(all[0].Identifier, "NVR-2");
    EXPECT_STREQ(all[0].UserPwd, "changed");

    // No row has this key, so the delete must neither fail nor touch the stored row.
    CNVRDataProcess::Delete(n.LSH + 100);
    CNVRDataProcess::SelectAll(all);
    EXPECT_EQ(all.size(), 1u);
    CNVRDataProcess::DeleteAll();
    CNVRDataProcess::SelectAll(all);
    EXPECT_TRUE(all.empty());
}

TEST(NVRTable, IdentifierTest)
{
    TempDb db;
    tagNVRData a = MakeNVR("A", "SN-A");
    tagNVRData b = MakeNVR("B", "");
    CNVRDataProcess::InsertInto(a);
    CNVRDataProcess::InsertInto(b);
    // The row with the given key is left out of the search. SN-A belongs to a, so asking on behalf
    // of a finds nobody else, while asking on behalf of b finds a.
    EXPECT_FALSE(CNVRDataProcess::IsIdentifierExistWithoutLSH("SN-A", a.LSH));
    EXPECT_TRUE(CNVRDataProcess::IsIdentifierExistWithoutLSH("SN-A", b.LSH));
    // An NVR that never logged in has an empty identifier.
    EXPECT_TRUE(CNVRDataProcess::IsIdentifierExistWithoutLSH("", a.LSH));
    // No row carries kNoKey, so nothing is left out here and the answer covers the whole table.
    EXPECT_FALSE(CNVRDataProcess::IsIdentifierExistWithoutLSH("SN-B", kNoKey));
}

TEST(NVRTable, DeletingAnNVRDisarmsAndUnlinksIt)
{
    TempDb db;
    tagNVRData gone = MakeNVR("gone", "1");
    tagNVRData kept = MakeNVR("kept", "2");
    CNVRDataProcess::InsertInto(gone);
    CNVRDataProcess::InsertInto(kept);
    tagChannelData c;
    c.DeviceLSH = 1;
    c.NVRLSH = gone.LSH;
    CChannelDataProcess::InsertInto(c);
    // The copy includes the key c got from its insert. The second insert still adds a row, as the
    // two channels read back below show.
    tagChannelData c2 = c;
    c2.NVRLSH = kept.LSH;
    CChannelDataProcess::InsertInto(c2);
    tagAlarmGuardData g1, g2;
    g1.NVRLSH = static_cast<int>(gone.LSH);
    g2.NVRLSH = static_cast<int>(kept.LSH);
    CAlarmGuardDataProcess::InsertInto(g1);
    CAlarmGuardDataProcess::InsertInto(g2);

    CNVRDataProcess::Delete(gone.LSH);

    std::vector<tagChannelData> channels;
    CChannelDataProcess::SelectByDeviceLSH(channels, 1);
    // Both channels survive and only the link of the first is reset to kNoKey. The guard of the
    // deleted recorder, in contrast, is removed as a row.
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].NVRLSH, kNoKey);
    EXPECT_EQ(channels[1].NVRLSH, kept.LSH);
    std::vector<tagAlarmGuardData> guards;
    CAlarmGuardDataProcess::Select(guards);
    ASSERT_EQ(guards.size(), 1u);
    EXPECT_EQ(guards[0].NVRLSH, static_cast<int>(kept.LSH));
}

TEST(SMSTable, RoundTripAndRemoval)
{
    TempDb db;
    tagSMSData fresh;
    EXPECT_EQ(fresh.LSH, kNoKey);
    EXPECT_EQ(fresh.Port, 554);
    EXPECT_EQ(fresh.Protocol, 0);

    std::vector<tagSMSData> all(3);
    CSMSDataProcess::SelectAll(all);
    EXPECT_TRUE(all.empty());

    tagSMSData s = fresh;
    // The apostrophe would end a quoted SQL literal early if the name were pasted into the
    // statement.
    std::strcpy(s.Name, "Relay's");
    std::strcpy(s.Address, "10.1.1.1");
    s.Port = 65535;
    CSMSDataProcess::InsertInto(s);
    tagSMSData other = fresh;
    std::strcpy(other.Name, "Other");
    CSMSDataProcess::InsertInto(other);
    EXPECT_EQ(other.LSH, s.LSH + 1);

    s.Port = 8554;
    std::strcpy(s.Address, "10.1.1.2");
    CSMSDataProcess::Update(s);
    CSMSDataProcess::SelectAll(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0].Name, "Relay's");
    EXPECT_STREQ(all[0].Address, "10.1.1.2");
    EXPECT_EQ(all[0].Port, 8554);
    EXPECT_EQ(all[1].Port, 554);

    // Cameras relayed by a removed server take the device's stream again.
    tagStreamData cam;
    cam.GroupLSH = 1;
    cam.SMSLSH = s.LSH;
    CStreamDataProcess::InsertInto(cam);
    CSMSDataProcess::Delete(s.LSH);
    tagStreamData back;
    // Read again from the table, because cam in memory still holds the key of the removed server.
    ASSERT_TRUE(CStreamDataProcess::SelectByLSH(back, cam.LSH));
    EXPECT_EQ(back.SMSLSH, kNoKey);
    CSMSDataProcess::SelectAll(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].LSH, other.LSH);
    CSMSDataProcess::DeleteAll();
    CSMSDataProcess::SelectAll(all);
    EXPECT_TRUE(all.empty());
}
