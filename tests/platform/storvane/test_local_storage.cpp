// The local storage library: recordings into container files it names
// itself, messages on its own thread, and the stream analysis that reads
// them back packet by packet.
#include "platform/storvane/LocalStorage.h"

#include "platform/container/StreamFormat.h"
#include "platform/parsora/Parsora.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace SF = StreamFormat;

namespace {

// One callback as the library made it. The path is copied out of the message data, and the thread
// is kept so a test can tell who called.
struct Msg {
    int type;
    std::string path;
    void* user;
    std::thread::id thread;
};
// Guards g_msgs while the library's thread appends to it. The tests read the list only after
// StorvaneWaitMessages has returned.
std::mutex g_mutex;
std::vector<Msg> g_msgs;

// Records every message. For a closed file the path follows at a fixed offset in the data, and the
// length check makes sure something lies there; for a removed file the data is the path itself.
// Other types are kept with an empty path, so an unexpected message still shows in the count.
int OnMessage(int type, char* data, uint32_t length, void* user)
{
    std::string path;
    if (type == STORVANE_MSG_FILE_CLOSED && length > STORVANE_CLOSED_PATH_OFFSET)
        path = data + STORVANE_CLOSED_PATH_OFFSET;
    else if (type == STORVANE_MSG_FILE_REMOVED && data)
        path = data;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_msgs.push_back({type, path, user, std::this_thread::get_id()});
    return 1;
}

// A valid stream header for a 64 x 48 picture; the tests hand its 40 bytes to Input as type 1
// before any packet.
std::vector<uint8_t> Header()
{
    SF::StreamHeader h;
    h.width = 64;
    h.height = 48;
    return SF::HeaderBytes(h);
}

// Builds one packet whose body repeats the low byte of the timestamp, so 320 fills it with 64. The
// timestamp is in milliseconds and the wall clock advances by its whole seconds: 360 adds none,
// 1000 adds one.
std::vector<uint8_t> Packet(uint8_t type, uint32_t ts, size_t size)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> body(size, static_cast<uint8_t>(ts));
    SF::AppendPacket(&out, type, ts, SF::LocalTime::FromTime(1700000000 + ts / 1000), body.data(),
                     static_cast<uint32_t>(body.size()));
    return out;
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is global and outlives a test, so it is emptied before the new library can send
        // messages.
        g_msgs.clear();
        m_storage = NewLocalStorageClass();
        tagStoreInfo info;
        info.pfnMsgCallBack = OnMessage;
        info.dwReserveMB = 0;
        info.pFolders = new char[1][STORVANE_PATH_SIZE]();
        std::snprintf(info.pFolders[0], STORVANE_PATH_SIZE, "%s", (m_dir / "video").c_str());
        info.dwFolderCount = 1;
        // A limit of 1 MB lets a few large packets force a change of file.
        info.dwFileLimitMB = 1;
        ASSERT_TRUE(m_storage->Init(&info));
    }
    // Runs before m_dir is destroyed, so the library is gone before the folder it writes to.
    void TearDown() override { DelLocalStorageClass(m_storage); }
    TestSupport::TempDir m_dir{"storvane_"};
    CLocalStorage* m_storage = nullptr;
    tagRecFileInfo m_info = {{0, 0, 0, 0, 1, 0}};
};

} // namespace

TEST_F(StorageTest, RecordingBecomesAFileReportedWhenClosed)
{
    // Only the address matters: it must come back unchanged with the message.
    int user = 0;
    const char* id = "192.0.2.10_8000_1_5_-1";
    ASSERT_TRUE(m_storage->Start(id, &user, &m_info));
    EXPECT_FALSE(m_storage->Start(id, &user, &m_info)) << "one recording per ID";
    const std::vector<uint8_t> h = Header();
    ASSERT_TRUE(m_storage->Input(id, 1, h.data(), 40, &m_info));
    for (uint32_t i = 0; i < 10; ++i) {
        // Packets 0 and 5 are key frames; the timestamps run from 0 to 360 in steps of 40.
        const std::vector<uint8_t> p = Packet(i % 5 == 0 ? SF::kPacketKey : SF::kPacketFrame, i * 40, 100);
        ASSERT_TRUE(m_storage->Input(id, 2, p.data(), static_cast<uint32_t>(p.size()), &m_info));
    }
    ASSERT_TRUE(m_storage->Stop(id, &m_info));
    // The closing message arrives on another thread, so reading g_msgs straight after Stop would
    // be a race.
    ASSERT_TRUE(StorvaneWaitMessages(m_storage, 5000));
    ASSERT_EQ(1u, g_msgs.size());
    EXPECT_EQ(STORVANE_MSG_FILE_CLOSED, g_msgs[0].type);
    EXPECT_EQ(&user, g_msgs[0].user);
    EXPECT_NE(std::this_thread::get_id(), g_msgs[0].thread) << "messages come from the library's thread";
    // rfind with position 0 tests for a prefix: the name begins with the record ID, and the
    // library adds the rest.
    EXPECT_EQ(0u, g_msgs[0].path.rfind(m_dir / "video/192.0.2.10_8000_1_5_-1_", 0)) << g_msgs[0].path;
    std::vector<SF::OwnedPacket> packets;
    ASSERT_TRUE(SF::ReadFile(g_msgs[0].path, nullptr, &packets));
    EXPECT_EQ(10u, packets.size());

    // The stream analysis cuts the same file into its packets, split anywhere.
    std::ifstream in(g_msgs[0].path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int a = ParsoraGetSafeHandle();
    ASSERT_GE(a, 0);
    EXPECT_FALSE(ParsoraInputData(a, bytes.data(), 10)) << "not opened";
    // Opening takes the stream header from the start of the file, so the packets are fed from byte
    // 40 on.
    ASSERT_TRUE(ParsoraOpenStreamEx(a, bytes.data()));
    PARSORA_PACKET pk;
    int got = 0;
    uint32_t lastTs = 0;
    // Pieces of 33 bytes are shorter than any packet here, so each packet arrives in several parts
    // and the parser has to join them. The last piece is cut to what remains.
    for (size_t at = 40; at < bytes.size(); at += 33) {
        ASSERT_TRUE(ParsoraInputData(a, bytes.data() + at, static_cast<uint32_t>(std::min<size_t>(33, bytes.size() - at))));
        // A return of 0 means a packet was delivered; the loop drains what is complete before more
        // input goes in.
        while (ParsoraGetPacketEx(a, &pk) == 0) {
            ++got;
            lastTs = pk.dwTimeStamp;
            EXPECT_EQ(SF::kPacketHeaderSize + 100u, pk.dwLength);
        }
    }
    EXPECT_EQ(10, got);
    EXPECT_EQ(360u, lastTs);
    const uint8_t* tail = nullptr;
    // Starts at 99 so that the 0 expected below must have been written by the call.
    uint32_t tailLen = 99;
    ASSERT_TRUE(ParsoraGetTail(a, &tail, &tailLen));
    EXPECT_EQ(0u, tailLen);
    ParsoraClose(a);
    EXPECT_NE(0, ParsoraGetPacketEx(a, &pk));
}

// Three packets make about 900 KB, and the fourth would pass the 1 MB limit. It is a key frame, so
// a new file can begin there. Nine packets thus give three files of three, the last one closed by
// Stop.
TEST_F(StorageTest, LongRecordingsContinueInANewFileAtAKeyFrame)
{
    const char* id = "rec";
    ASSERT_TRUE(m_storage->Start(id, nullptr, &m_info));
    const std::vector<uint8_t> h = Header();
    m_storage->Input(id, 1, h.data(), 40, &m_info);
    // 1 MB limit: 300 KB packets, a key every third.
    for (uint32_t i = 0; i < 9; ++i) {
        const std::vector<uint8_t> p = Packet(i % 3 == 0 ? SF::kPacketKey : SF::kPacketFrame, i * 40, 300 * 1024);
        ASSERT_TRUE(m_storage->Input(id, 2, p.data(), static_cast<uint32_t>(p.size()), &m_info));
    }
    m_storage->Stop(id, &m_info);
    ASSERT_TRUE(StorvaneWaitMessages(m_storage, 5000));
    ASSERT_EQ(3u, g_msgs.size());
    for (const Msg& m : g_msgs) {
        std::vector<SF::OwnedPacket> packets;
        ASSERT_TRUE(SF::ReadFile(m.path, nullptr, &packets)) << m.path;
        EXPECT_EQ(3u, packets.size());
        EXPECT_EQ(SF::kPacketKey, packets.front().type) << "every file starts at a key frame";
    }
}

// Covers a recording that ends without packets, input that must be refused, a record ID with path
// characters, and a library that was never initialised.
TEST_F(StorageTest, EmptyRecordingIsRemovedAndRefusals)
{
    ASSERT_TRUE(m_storage->Start("a", nullptr, &m_info));
    const std::vector<uint8_t> h = Header();
    m_storage->Input("a", 1, h.data(), 40, &m_info);
    const std::vector<uint8_t> p = Packet(SF::kPacketKey, 0, 10);
    // No recording "b" was started, so the ID itself is the wrong parameter.
    EXPECT_FALSE(m_storage->Input("b", 2, p.data(), static_cast<uint32_t>(p.size()), &m_info));
    EXPECT_EQ(STORVANE_ERR_PARAM, m_storage->GetLastError());
    ASSERT_TRUE(m_storage->Stop("a", &m_info));
    ASSERT_TRUE(StorvaneWaitMessages(m_storage, 5000));
    EXPECT_TRUE(g_msgs.empty()) << "no file was opened without packets";
    // Data before any header is refused; a bad header too.
    ASSERT_TRUE(m_storage->Start("c", nullptr, &m_info));
    EXPECT_FALSE(m_storage->Input("c", 2, p.data(), static_cast<uint32_t>(p.size()), &m_info));
    EXPECT_EQ(STORVANE_ERR_FRAME, m_storage->GetLastError());
    // Spoils a copy, because the intact header is used again below.
    std::vector<uint8_t> bad = h;
    bad[0] = 0;
    EXPECT_FALSE(m_storage->Input("c", 1, bad.data(), 40, &m_info));
    // A record ID naming other folders stays inside the storage folder.
    ASSERT_TRUE(m_storage->Start("../../escape", nullptr, &m_info));
    m_storage->Input("../../escape", 1, h.data(), 40, &m_info);
    m_storage->Input("../../escape", 2, p.data(), static_cast<uint32_t>(p.size()), &m_info);
    m_storage->Stop("../../escape", &m_info);
    ASSERT_TRUE(StorvaneWaitMessages(m_storage, 5000));
    // Only the escape recording leaves a file: "c" is still open but never received a header or
    // packet that was accepted.
    ASSERT_EQ(1u, g_msgs.size());
    // Each of the six dots and slashes in front of the name becomes an underscore, so the file
    // stays in the video folder.
    EXPECT_EQ(0u, g_msgs[0].path.rfind(m_dir / "video/______escape_", 0)) << g_msgs[0].path;
    // Not initialised.
    CLocalStorage* fresh = NewLocalStorageClass();
    EXPECT_FALSE(fresh->Start("x", nullptr, &m_info));
    EXPECT_EQ(STORVANE_ERR_NOT_INIT, fresh->GetLastError());
    DelLocalStorageClass(fresh);
}
