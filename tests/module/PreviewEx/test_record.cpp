// Local recording: record IDs, a start the storage refuses, and the
// storage library's messages.
#include "module/PreviewEx/Record.h"

#include "platform/storvane/LocalStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Corvane;

namespace {

// Needs no lock, unlike an observer of a live stream: the tests call the record object and its
// callback directly on their own thread.
struct States : CObserver {
    explicit States(CRecord* r) : rec(r) { RegisterWith(r); }
    ~States() override { UnregisterWith(rec); }
    void Update() override { seen.push_back(rec->GetState()); }
    CRecord* rec;
    std::vector<int> seen;
};

} // namespace

TEST(Record, RecordIdsFollowTheParameters)
{
    RecordParam p;
    p.strDeviceAddr = "192.0.2.10";
    p.wDevicePort = 8000;
    p.iChannel = 3;
    p.iStreamLSH = 17;
    // The fields are joined by underscores, and an iSMSLSH that was not set shows up as -1.
    EXPECT_EQ("192.0.2.10_8000_3_17_-1", CRecord::MakeRecordID(p));
    p.strDeviceAddr = "2001:db8::7";
    p.iSMSLSH = 2;
    // Each colon of the address becomes #, so 2001:db8::7 turns into 2001#db8##7.
    EXPECT_EQ("2001#db8##7_8000_3_17_2", CRecord::MakeRecordID(p));
}

TEST(Record, StartWithoutAStorageFolderIsRefusedWithTheLibraryError)
{
    // No settings object in this process: the storage has no folder.
    CRecord r;
    States s(&r);
    RecordParam p;
    p.strDeviceAddr = "192.0.2.10";
    const uint8_t header[40] = {0xC5};
    EXPECT_FALSE(r.StartRecord(p, header, 40));
    EXPECT_EQ(8u, r.GetLastErrorSource());
    EXPECT_EQ(static_cast<uint32_t>(STORVANE_ERR_PARAM), r.GetLastErrorDetail());
    EXPECT_FALSE(r.IsRecording());
    EXPECT_TRUE(s.seen.empty());
    r.StopRecord();
    EXPECT_TRUE(s.seen.empty()) << "nothing to stop";
}

TEST(Record, LibraryMessagesBecomeStates)
{
    CRecord r;
    States s(&r);
    // The zero fill ends the path copied in below, and the size covers the whole path field.
    std::vector<char> closed(STORVANE_CLOSED_PATH_OFFSET + STORVANE_PATH_SIZE, 0);
    std::strcpy(closed.data() + STORVANE_CLOSED_PATH_OFFSET, "/video/a.cvs");
    EXPECT_EQ(1, CRecord::RecordMsgCallBack(STORVANE_MSG_FILE_CLOSED, closed.data(),
                                            static_cast<uint32_t>(closed.size()), &r));
    EXPECT_EQ("/video/a.cvs", r.GetLastFileName());
    EXPECT_EQ(1, CRecord::RecordMsgCallBack(STORVANE_MSG_DISK_FULL, nullptr, 0, &r));
    // An unknown message is still answered with 1 but adds no state, so only two states are
    // expected.
    EXPECT_EQ(1, CRecord::RecordMsgCallBack(77, nullptr, 0, &r));
    EXPECT_EQ((std::vector<int>{CRecord::FileClosed, CRecord::DiskFull}), s.seen);
    // A short message is not read beyond its length.
    std::vector<char> shortMsg(STORVANE_CLOSED_PATH_OFFSET, 'x');
    // The length ends exactly where the path would begin, so no path byte is present and no state
    // is reported.
    CRecord::RecordMsgCallBack(STORVANE_MSG_FILE_CLOSED, shortMsg.data(), static_cast<uint32_t>(shortMsg.size()), &r);
    EXPECT_EQ(2u, s.seen.size());
}
