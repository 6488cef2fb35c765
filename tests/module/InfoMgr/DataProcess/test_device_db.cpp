/*
 * Checks the device, channel, preset and alarm guard tables through the static calls of their data
 * process classes, each test on a temporary database that it opens first. InsertInto puts the new
 * key into the record's LSH, and the tests use those keys to hang channels, presets, streams and
 * permissions on their owners. Results are read back through the classes, or by raw SQL where the
 * stored form or a neighbouring table matters. Triggers force failures, which leave a call as
 * CError unless a TakingSink is alive to take them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/AlarmGuardDataProcess.h"
#include "module/InfoMgr/DataProcess/ChannelDataProcess.h"
#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"
#include "module/InfoMgr/DataProcess/GroupDataProcess.h"
#include "module/InfoMgr/DataProcess/HotSpotDataProcess.h"
#include "module/InfoMgr/DataProcess/PresetDataProcess.h"
#include "module/InfoMgr/DataProcess/StreamDataProcess.h"
#include "module/Public/Encrypt.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"
#include "support/TempDb.h"
#include "DataProcessFixture.h"

using namespace Corvane;

namespace {

using DataProcessTest::Count;

// Converting -1 to unsigned gives the largest value, 4294967295 for 32 bits. It is the key of a
// record not yet stored, and also what a failed insert or a failed key lookup gives back.
const unsigned int kNoKey = static_cast<unsigned int>(-1);

// Takes errors for as long as it lives. The constructor hands the object's own address to the
// shared error manager, so the destructor must withdraw it before the object is gone. Returning
// true from Receive marks the error as taken, and the failing call then returns normally instead
// of throwing.
class TakingSink : public CErrorImpl
{
public:
    TakingSink() { CSingleton<CErrorImplMgr>::Instance()->AddErrorImpl(this); }
    ~TakingSink() { CSingleton<CErrorImplMgr>::Instance()->DelErrorImpl(this); }
    bool Receive(const CError*) override
    {
        ++m_count;
        return true;
    }
    // Lets a test check that one failing call reports exactly one error, not a second one from its
    // clean-up.
    int m_count = 0;
};

// Returns the first column of the first row as stored, with no decoding, so the query has to yield
// a row.
std::string Text(const std::string& sql)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute(sql, rs);
    return rs.GetString(0);
}

// The password holds both a single and a double quote, so it also tests quoting on the way into
// the database. Fields not set here keep their new-record values.
tagDeviceData MakeDevice(const char* name, const char* address, unsigned short port)
{
    tagDeviceData d;
    std::strcpy(d.Name, name);
    std::strcpy(d.Address, address);
    d.Port = port;
    std::strcpy(d.UserName, "admin");
    std::strcpy(d.UserPwd, "pa'ss\"word");
    return d;
}

// Stores a channel under the given device and returns its key. The number is padded to two digits,
// so 1 gives Camera01 and 33 gives Camera33.
unsigned int AddChannel(unsigned int device, int type, int no)
{
    tagChannelData c;
    std::snprintf(c.Name, sizeof(c.Name), "Camera%02d", no);
    c.DeviceLSH = device;
    c.ChannelType = type;
    c.ChannelNo = no;
    CChannelDataProcess::InsertInto(c);
    return c.LSH;
}

} // namespace

TEST(DeviceTable, RoundTripWithEncodedCredentials)
{
    TempDb db;
    // 65535 is the largest port an unsigned short can hold; a read through a signed 16-bit value
    // would bring it back as -1.
    tagDeviceData d = MakeDevice("Lobby", "10.0.0.5", 65535);
    // Fills 64 characters and ends the text by hand, since memset writes no terminator. The long
    // run of one letter also makes plain text easy to spot in the stored column.
    std::memset(d.UserPwd, 'p', 64);
    d.UserPwd[64] = '\0';
    std::strcpy(d.Identifier, "DS-0001");
    std::strcpy(d.IPServerAddr, "ipserver.local");
    std::strcpy(d.MulticastAddr, "239.1.1.1");
    d.LoginType = LoginType::IPServer;
    d.InputChanNum = 4;
    d.InputIpChanNum = 2;
    d.RealChanNum = 8;
    d.RealIpChanNum = 16;
    d.ZeroChanNum = 1;
    d.StarChanNo = 33;
    d.DVRType = -1;
    std::strcpy(d.IDForLoginIPServer, "lobby-reg");
    d.ServerPort = 7071;
    CDeviceDataProcess::InsertInto(d);
    ASSERT_NE(d.LSH, kNoKey);

    // The stored credentials are the stored-secret form, never the plain text.
    const std::string storedUser = Text("SELECT UserName FROM TInfo_Device;");
    const std::string storedPwd = Text("SELECT UserPwd FROM TInfo_Device;");
    EXPECT_NE(storedUser, "admin");
    // Searching for a short piece of the password catches plain text embedded in a longer value,
    // which a comparison of the whole text would miss.
    EXPECT_EQ(storedPwd.find("pppp"), std::string::npos);
    std::string plain;
    ASSERT_TRUE(Encrypt::AESBase64Decode(plain, storedUser));
    EXPECT_EQ(plain, "admin");

    // Starts with three blank records, so a size of 1 shows that SelectAll clears the vector
    // first.
    std::vector<tagDeviceData> all(3);
    CDeviceDataProcess::SelectAll(all);
    ASSERT_EQ(all.size(), 1u);
    // Refers into the vector and is valid until SelectAll refills it; the record changed for the
    // update is therefore a copy.
    const tagDeviceData& r = all[0];
    EXPECT_EQ(r.LSH, d.LSH);
    EXPECT_STREQ(r.Name, "Lobby");
    EXPECT_STREQ(r.Address, "10.0.0.5");
    EXPECT_STREQ(r.UserName, "admin");
    EXPECT_STREQ(r.UserPwd, d.UserPwd);
    EXPECT_EQ(r.Port, 65535);
    EXPECT_STREQ(r.Identifier, "DS-0001");
    EXPECT_STREQ(r.IPServerAddr, "ipserver.local");
    EXPECT_STREQ(r.MulticastAddr, "239.1.1.1");
    EXPECT_EQ(r.LoginType, LoginType::IPServer);
    EXPECT_EQ(r.InputChanNum, 4);
    EXPECT_EQ(r.InputIpChanNum, 2);
    EXPECT_EQ(r.RealChanNum, 8);
    EXPECT_EQ(r.RealIpChanNum, 16);
    EXPECT_EQ(r.ZeroChanNum, 1);
    EXPECT_EQ(r.StarChanNo, 33);
    EXPECT_EQ(r.DVRType, -1);
    EXPECT_STREQ(r.IDForLoginIPServer, "lobby-reg");
    EXPECT_EQ(r.ServerPort, 7071);

    // Update rewrites every column.
    tagDeviceData u = r;
    std::strcpy(u.Address, "10.0.0.6");
    std::strcpy(u.UserPwd, "new");
    u.DVRType = 202;
    CDeviceDataProcess::Update(u);
    tagDeviceData back;
    ASSERT_TRUE(CDeviceDataProcess::SelectByLSH(back, d.LSH));
    EXPECT_STREQ(back.Address, "10.0.0.6");
    EXPECT_STREQ(back.UserPwd, "new");
    EXPECT_EQ(back.DVRType, 202);
    // Still one row, so Update changed the existing one and did not add another.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Device;"), 1);

    CDeviceDataProcess::DeleteAll();
    CDeviceDataProcess::SelectAll(all);
    EXPECT_TRUE(all.empty());
}

// Covers what callers get when nothing is found, and how rows not written by these classes are
// read.
TEST(DeviceTable, DefaultsMissesAndCutTexts)
{
    TempDb db;
    tagDeviceData fresh;
    EXPECT_EQ(fresh.LSH, kNoKey);
    EXPECT_EQ(fresh.Port, 8000);
    EXPECT_EQ(fresh.StarChanNo, 1);
    EXPECT_EQ(fresh.DVRType, -1);
    EXPECT_EQ(fresh.ServerPort, 80);
    EXPECT_EQ(fresh.LoginType, LoginType::IPAddress);
    EXPECT_STREQ(fresh.Name, "");

    // The copy carries values such as port 8000 and type -1, so the zeros checked below must have
    // been written by the failed read. After a miss LSH is 0, not kNoKey, so callers have to go by
    // the return value.
    tagDeviceData d = fresh;
    EXPECT_FALSE(CDeviceDataProcess::SelectByLSH(d, 42));
    EXPECT_EQ(d.LSH, 0u);
    EXPECT_EQ(d.Port, 0);
    EXPECT_EQ(d.DVRType, 0);
    EXPECT_STREQ(d.Name, "");

    // Unlike SelectByLSH, this lookup sets the key to kNoKey on a miss. The starting value 5 makes
    // the change visible.
    unsigned int key = 5;
    EXPECT_FALSE(CDeviceDataProcess::SelectLSHByAddressPort(key, "10.0.0.5", 8000));
    EXPECT_EQ(key, kNoKey);

    // Texts written by another writer: a long name is cut, and a credential
    // that does not decode does not fail the read.
    TempDb::Exec("INSERT INTO TInfo_Device (Name, Address, UserName, UserPwd, Port) VALUES ('" +
                 std::string(70, 'n') + "', 'a', '***not encoded***', '', 8000);");
    std::vector<tagDeviceData> all;
    CDeviceDataProcess::SelectAll(all);
    ASSERT_EQ(all.size(), 1u);
    // The stored name has 70 characters and 64 of them are kept, with the text still properly
    // terminated.
    EXPECT_EQ(std::string(all[0].Name), std::string(64, 'n'));
    EXPECT_TRUE(CDeviceDataProcess::SelectLSHByAddressPort(key, "a", 8000));
    EXPECT_EQ(key, all[0].LSH);
}

// The key passed in names the row to leave out, so a device being edited does not clash with
// itself. kNoKey matches no stored row and suits a device that has not been inserted yet.
TEST(DeviceTable, ExistenceTestsIgnoreTheGivenRow)
{
    TempDb db;
    tagDeviceData a = MakeDevice("A", "10.0.0.1", 8000);
    tagDeviceData b = MakeDevice("B", "10.0.0.2", 8000);
    std::strcpy(a.Identifier, "SN-A");
    CDeviceDataProcess::InsertInto(a);
    CDeviceDataProcess::InsertInto(b);

    EXPECT_FALSE(CDeviceDataProcess::IsNameExistWithoutLSH("A", a.LSH));
    EXPECT_TRUE(CDeviceDataProcess::IsNameExistWithoutLSH("A", b.LSH));
    EXPECT_TRUE(CDeviceDataProcess::IsNameExistWithoutLSH("A", kNoKey));
    EXPECT_FALSE(CDeviceDataProcess::IsNameExistWithoutLSH("C", kNoKey));
    EXPECT_FALSE(CDeviceDataProcess::IsAddressPortExistWithoutLSH("10.0.0.1", 8000, a.LSH));
    EXPECT_TRUE(CDeviceDataProcess::IsAddressPortExistWithoutLSH("10.0.0.1", 8000, b.LSH));
    // Address and port must match together: the address is in use, but with port 8000.
    EXPECT_FALSE(CDeviceDataProcess::IsAddressPortExistWithoutLSH("10.0.0.1", 8001, b.LSH));
    EXPECT_FALSE(CDeviceDataProcess::IsIdentifierExistWithoutLSH("SN-A", a.LSH));
    EXPECT_TRUE(CDeviceDataProcess::IsIdentifierExistWithoutLSH("SN-A", b.LSH));
    // A quote in a value is a value, not SQL.
    EXPECT_FALSE(CDeviceDataProcess::IsNameExistWithoutLSH("x' OR '1'='1", kNoKey));
}

TEST(DeviceTable, FailedInsertGivesNoKey)
{
    TempDb db;
    // Gives the connection a last inserted row id. SQLite keeps that id when a later insert fails,
    // so code that asked for it without checking would hand the first device's key to the second.
    tagDeviceData first = MakeDevice("first", "a", 1);
    CDeviceDataProcess::InsertInto(first);
    // Created after the first device is stored, because it refuses every insert into the table
    // from here on.
    TempDb::Exec("CREATE TRIGGER refuse BEFORE INSERT ON TInfo_Device BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    tagDeviceData d = MakeDevice("second", "b", 2);
    EXPECT_THROW(CDeviceDataProcess::InsertInto(d), CError);
    EXPECT_EQ(d.LSH, kNoKey);

    TakingSink sink;
    // The thrown failure above already left kNoKey in the record. Planting another value makes the
    // next check prove that the taken failure resets the key too.
    d.LSH = 12345;
    CDeviceDataProcess::InsertInto(d);
    EXPECT_EQ(d.LSH, kNoKey) << "a failed insert must not report another row's key";
    EXPECT_EQ(sink.m_count, 1);
}

// Builds the same kinds of rows below two devices, deletes one device and expects the other's rows
// to remain. The chain is several levels deep: a hot spot hangs on a stream, the stream on a
// channel and the channel on the device.
TEST(DeviceTable, DeletingADeviceDeletesWhatHangsOffIt)
{
    TempDb db;
    tagDeviceData dev = MakeDevice("gone", "10.0.0.1", 8000);
    tagDeviceData keep = MakeDevice("kept", "10.0.0.2", 8000);
    CDeviceDataProcess::InsertInto(dev);
    CDeviceDataProcess::InsertInto(keep);
    unsigned int ch1 = AddChannel(dev.LSH, 0, 1);
    unsigned int ch2 = AddChannel(dev.LSH, 1, 33);
    unsigned int chKeep = AddChannel(keep.LSH, 0, 1);
    for (unsigned int ch : {ch1, chKeep})
    {
        tagPresetData p;
        p.ChannelLSH = ch;
        p.PresetNo = 1;
        CPresetDataProcess::InsertInto(p);
    }
    tagGroupData g;
    std::strcpy(g.Name, "G");
    CGroupDataProcess::InsertInto(g);
    unsigned int streams[3];
    // Fixes the meaning of the indexes used below: streams[0] and streams[1] belong to the deleted
    // device, streams[2] to the kept one.
    const unsigned int channels[3] = {ch1, ch2, chKeep};
    for (int i = 0; i < 3; ++i)
    {
        tagStreamData s;
        s.GroupLSH = g.LSH;
        s.ChannelLSH = channels[i];
        CStreamDataProcess::InsertInto(s);
        streams[i] = s.LSH;
    }
    // Hot spot h shows a stream that goes away, k one that stays.
    TempDb::Exec("INSERT INTO TInfo_HotSpot (Name, EmapLSH, StreamLSH) VALUES ('h', 1, " + std::to_string(streams[1]) +
                 "), ('k', 1, " + std::to_string(streams[2]) + ");");
    tagAlarmGuardData guard;
    // The guard record keeps its owner keys as signed numbers, with -1 for none, hence the cast.
    guard.DeviceLSH = static_cast<int>(dev.LSH);
    CAlarmGuardDataProcess::InsertInto(guard);
    guard.DeviceLSH = static_cast<int>(keep.LSH);
    CAlarmGuardDataProcess::InsertInto(guard);
    TempDb::Exec("INSERT INTO TInfo_UserPermission (UserLSH, DeviceLSH, PermissionType) VALUES (2, " +
                 std::to_string(dev.LSH) + ", 100), (2, " + std::to_string(keep.LSH) + ", 100);");
    // Together with the two device permissions this makes five rows. The last one names neither a
    // device nor a stream, so the cascade must not touch it.
    TempDb::Exec("INSERT INTO TInfo_UserPermission (UserLSH, StreamLSH, PermissionType) VALUES (2, " +
                 std::to_string(streams[0]) + ", 1), (2, " + std::to_string(streams[2]) + ", 1), (2, NULL, 300);");
    // A camera's places on the wall and its saved preview state.
    for (unsigned int uStream : {streams[0], streams[1], streams[2]})
    {
        TempDb::Exec("INSERT INTO TInfo_StreamOnWall (DecoderOutputLSH, RegionNo, GroupLSH, StreamLSH, StreamEnable) "
                     "VALUES (1, 0, " + std::to_string(g.LSH) + ", " + std::to_string(uStream) + ", 1);");
        TempDb::Exec("INSERT INTO TState_Stream (ModuleNo, StreamLSH, Param1) VALUES (1, " + std::to_string(uStream) +
                     ", 0);");
    }

    CDeviceDataProcess::DeleteByLSH(dev.LSH);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Device;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Channel;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Preset;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Stream;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_HotSpot;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_AlarmGuard;"), 1);
    // Of the five rows, those for the deleted device and for streams[0] go, which leaves three:
    // the kept device, streams[2] and the row tied to neither.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_UserPermission;"), 3);
    // A count of one does not tell which row survived, so this and the similar checks below also
    // ask for the kept device's own keys.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Stream WHERE ChannelLSH = " + std::to_string(chKeep) + ";"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_StreamOnWall WHERE StreamLSH = " + std::to_string(streams[2]) + ";"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_StreamOnWall;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TState_Stream WHERE StreamLSH = " + std::to_string(streams[2]) + ";"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TState_Stream;"), 1);
    // A transaction left open would swallow later writes on this shared connection until something
    // ended it.
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());
}

// Deleting a device is all or nothing, whether the error is thrown or taken by a sink.
TEST(DeviceTable, AFailingCascadeLeavesEverything)
{
    TempDb db;
    tagDeviceData dev = MakeDevice("d", "a", 1);
    CDeviceDataProcess::InsertInto(dev);
    AddChannel(dev.LSH, 0, 1);
    // Refuses just the device row, not its channels. ABORT undoes only the refused statement, so
    // channel rows deleted earlier in the cascade come back only through a rollback.
    TempDb::Exec("CREATE TRIGGER refuse BEFORE DELETE ON TInfo_Device BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(CDeviceDataProcess::DeleteByLSH(dev.LSH), CError);
    {
        TakingSink sink;
        CDeviceDataProcess::DeleteByLSH(dev.LSH);
        // One error for the whole cascade: the rollback must not report another.
        EXPECT_EQ(sink.m_count, 1);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Channel;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Device;"), 1);
    EXPECT_FALSE(CBaseProcess::GetSQLite3Conn()->InTransaction());
}

TEST(ChannelTable, RoundTripCountsAndDeletes)
{
    TempDb db;
    tagDeviceData dev = MakeDevice("d", "a", 1);
    CDeviceDataProcess::InsertInto(dev);
    // Starts at -1, so the zeros show that the counts are written even for a device without
    // channels.
    int a = -1, ip = -1, zero = -1;
    CChannelDataProcess::SelectChannelCount(a, ip, zero, dev.LSH);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(ip, 0);
    EXPECT_EQ(zero, 0);

    tagChannelData fresh;
    EXPECT_EQ(fresh.DeviceLSH, kNoKey);
    EXPECT_EQ(fresh.NVRLSH, kNoKey);
    EXPECT_EQ(fresh.ChannelNo, -1);

    // Two channels of type 0, one of type 1 and one of type 2 give the counts 2, 1 and 1 below.
    // The types map to the three output arguments in that order.
    unsigned int c1 = AddChannel(dev.LSH, 0, 1);
    AddChannel(dev.LSH, 0, 2);
    unsigned int c3 = AddChannel(dev.LSH, 1, 33);
    AddChannel(dev.LSH, 2, 1);
    CChannelDataProcess::SelectChannelCount(a, ip, zero, dev.LSH);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(ip, 1);
    EXPECT_EQ(zero, 1);

    tagChannelData c;
    ASSERT_TRUE(CChannelDataProcess::SelectByLSH(c, c3));
    EXPECT_EQ(c.ChannelType, 1);
    EXPECT_EQ(c.ChannelNo, 33);
    EXPECT_EQ(c.NVRLSH, kNoKey);
    std::strcpy(c.PicturePath, "ChannelPicture/3.jpg");
    c.NVRLSH = 7;
    CChannelDataProcess::Update(c);

    // Five blank records go in and four channels come out, so the list is replaced. The channel
    // changed above was added third and is expected at index 2.
    std::vector<tagChannelData> list(5);
    CChannelDataProcess::SelectByDeviceLSH(list, dev.LSH);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].LSH, c1);
    EXPECT_STREQ(list[2].PicturePath, "ChannelPicture/3.jpg");
    EXPECT_EQ(list[2].NVRLSH, 7u);
    // A miss clears the record, as it does for devices: LSH becomes 0, not kNoKey.
    EXPECT_FALSE(CChannelDataProcess::SelectByLSH(c, 999));
    EXPECT_EQ(c.LSH, 0u);

    // Deleting a channel takes its presets and cameras along.
    tagPresetData p;
    p.ChannelLSH = c1;
    p.PresetNo = 3;
    CPresetDataProcess::InsertInto(p);
    tagStreamData s;
    // No group is stored in this test; the stream is cleaned up through its channel key alone.
    s.GroupLSH = 1;
    s.ChannelLSH = c1;
    CStreamDataProcess::InsertInto(s);
    CChannelDataProcess::DeleteByLSH(c1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Preset;"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Stream;"), 0);
    // Removes the three channels that are left but not the device itself, which the last count
    // confirms.
    CChannelDataProcess::DeleteByDeviceLSH(dev.LSH);
    CChannelDataProcess::SelectByDeviceLSH(list, dev.LSH);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Device;"), 1);
}

TEST(PresetTable, OrderedByNumber)
{
    TempDb db;
    // Inserted as 3, 1, 256, 2 and expected as 1, 2, 3, 256. Sorted as text, 256 would come before
    // 3, so this also shows that the order is numeric.
    for (int no : {3, 1, 256, 2})
    {
        tagPresetData p;
        std::snprintf(p.Name, sizeof(p.Name), "P%d", no);
        p.ChannelLSH = 9;
        p.PresetNo = no;
        CPresetDataProcess::InsertInto(p);
        EXPECT_NE(p.LSH, kNoKey);
    }
    std::vector<tagPresetData> list;
    CPresetDataProcess::SeletByChannelLSH(list, 9);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].PresetNo, 1);
    EXPECT_EQ(list[3].PresetNo, 256);
    EXPECT_STREQ(list[3].Name, "P256");

    tagPresetData renamed = list[0];
    std::strcpy(renamed.Name, "Door's view");
    CPresetDataProcess::Update(renamed);
    // list[1] is preset 2, so 1, 3 and 256 remain and the renamed preset keeps index 0.
    CPresetDataProcess::DeleteByLSH(list[1].LSH);
    CPresetDataProcess::SeletByChannelLSH(list, 9);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].Name, "Door's view");
    // A channel without presets gives an empty list, not the three rows left from the previous
    // read.
    CPresetDataProcess::SeletByChannelLSH(list, 10);
    EXPECT_TRUE(list.empty());
    CPresetDataProcess::DeleteAll();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_Preset;"), 0);
}

// The reads of a whole table must give the same rows in the same order as reading owner by owner
// in rising key order, so that one can stand in for the other.
TEST(StartupReads, OneReadGivesWhatThePerKeyReadsGive)
{
    TempDb db;
    // Rows of several owners, written interleaved.
    std::vector<unsigned int> devices;
    for (const char* name : {"b", "a", "c"})
    {
        tagDeviceData d = MakeDevice(name, name, 8000);
        CDeviceDataProcess::InsertInto(d);
        devices.push_back(d.LSH);
    }
    // Walks the devices backwards in each round, so neighbouring rows have different owners. The
    // device at index 1 takes part in round 0 only, which gives it one channel and the other two
    // three each, seven in all.
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < devices.size(); ++i)
            if (i != 1 || round == 0)
                AddChannel(devices[2 - i], round % 3, round + 1);
    // Numbers and channels are both unsorted, so the read has to order by channel first and number
    // second. The result should begin with channel 3 and its presets 2, 5, 7. Sorted as text,
    // channel 12 would come before 3.
    for (int no : {7, 2, 5})
        for (unsigned int channel : {12u, 3u, 40u})
        {
            tagPresetData p;
            p.ChannelLSH = channel;
            p.PresetNo = no;
            std::snprintf(p.Name, sizeof(p.Name), "%u-%d", channel, no);
            CPresetDataProcess::InsertInto(p);
        }

    std::vector<tagChannelData> all, one, expected;
    CChannelDataProcess::SelectAllByDevice(all);
    std::vector<unsigned int> sorted = devices;
    // Sorting the keys keeps the expected order independent of the order in which the devices were
    // inserted.
    std::sort(sorted.begin(), sorted.end());
    for (unsigned int device : sorted)
    {
        CChannelDataProcess::SelectByDeviceLSH(one, device);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    // Stops the test on a mismatch, because the loop uses the size of one vector to index the
    // other.
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(all[i].LSH, expected[i].LSH) << i;
        EXPECT_EQ(all[i].DeviceLSH, expected[i].DeviceLSH) << i;
        EXPECT_STREQ(all[i].Name, expected[i].Name) << i;
    }

    std::vector<tagPresetData> presets, channelPresets;
    CPresetDataProcess::SelectAllByChannel(presets);
    std::vector<tagPresetData> expectedPresets;
    for (unsigned int channel : {3u, 12u, 40u})
    {
        CPresetDataProcess::SeletByChannelLSH(channelPresets, channel);
        expectedPresets.insert(expectedPresets.end(), channelPresets.begin(), channelPresets.end());
    }
    // Three numbers for each of three channels make nine presets.
    ASSERT_EQ(presets.size(), 9u);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ(presets[i].LSH, expectedPresets[i].LSH) << i;
        EXPECT_STREQ(presets[i].Name, expectedPresets[i].Name) << i;
    }
}

// Guard rows are deleted by matching their owner, not by their own key, and the same owner may be
// stored more than once.
TEST(AlarmGuardTable, DuplicatesAndDeletes)
{
    TempDb db;
    tagAlarmGuardData device;
    device.DeviceLSH = 4;
    tagAlarmGuardData nvr;
    // Uses the same number as the device above, so a delete that ignored which kind of owner the
    // number belongs to would take this row too.
    nvr.NVRLSH = 4;
    CAlarmGuardDataProcess::InsertInto(device);
    CAlarmGuardDataProcess::InsertInto(device);
    CAlarmGuardDataProcess::InsertInto(nvr);

    std::vector<tagAlarmGuardData> rows;
    CAlarmGuardDataProcess::Select(rows);
    ASSERT_EQ(rows.size(), 3u);
    // Owner fields that were not set read back as -1, not as 0.
    EXPECT_EQ(rows[2].DeviceLSH, -1);
    EXPECT_EQ(rows[2].NVRLSH, 4);
    EXPECT_EQ(rows[2].DecoderLSH, -1);

    // One call removes both equal device rows, taking the table from three rows to one.
    CAlarmGuardDataProcess::Delete(device);
    CAlarmGuardDataProcess::Select(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].NVRLSH, 4);
    tagAlarmGuardData absent;
    absent.DeviceLSH = 77;
    // Deleting a guard that is not stored counts as success and leaves the remaining row alone.
    EXPECT_NO_THROW(CAlarmGuardDataProcess::Delete(absent));
    CAlarmGuardDataProcess::Select(rows);
    EXPECT_EQ(rows.size(), 1u);
}
