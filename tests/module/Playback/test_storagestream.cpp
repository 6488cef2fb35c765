// Storage streams: new files with their final names, and continuing an
// interrupted stream file after the last packet it holds.
#include "module/Playback/StorageStream.h"

#include "platform/container/StreamFormat.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace Corvane;

namespace {

// A file that can't be opened gives an empty vector, not an error, so a missing file shows up as a
// mismatch with the expected bytes. Exists tells a missing file from an empty one.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Packets with time stamps first, first + 40, ... each of `payload` bytes.
std::vector<uint8_t> Packets(uint32_t first, int count, uint32_t payload = 1000)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> data(payload, 0x5A);
    // Packet 0 is a key packet and so is every 25th after it: 50 packets carry keys at 0 and 1000
    // ms.
    for (int i = 0; i < count; ++i)
        StreamFormat::AppendPacket(&out, i % 25 == 0 ? StreamFormat::kPacketKey : StreamFormat::kPacketFrame,
                                   first + 40u * static_cast<uint32_t>(i), StreamFormat::LocalTime::FromTime(0),
                                   data.data(), payload);
    return out;
}

std::vector<uint8_t> Header()
{
    StreamFormat::StreamHeader h;
    h.width = 352;
    h.height = 288;
    return StreamFormat::HeaderBytes(h);
}

// Opening this way cuts an existing file to zero length first. The temporary stream closes at the
// end of the statement, so the bytes are on file before the caller opens it again.
void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

class StorageStreamTest : public ::testing::Test {
protected:
    TestSupport::TempDir m_dir;
    std::string Path(const std::string& name) const { return m_dir / name; }
};

} // namespace

TEST_F(StorageStreamTest, WritesAndRenamesOnlyWhenAskedTo)
{
    CStorageStream s;
    ASSERT_TRUE(s.StartStorage(Path("a.tmp")));
    const uint8_t block[3] = {1, 2, 3};
    s.InputData(block, 3);
    s.InputData(block, 3);
    EXPECT_EQ(s.GetWrittenBytes(), 6u);
    Write(Path("a.mp4"), {9});   // an older file of the final name is replaced
    s.StopStorage(Path("a.mp4"));
    EXPECT_FALSE(Exists(Path("a.tmp")));
    EXPECT_EQ(ReadAll(Path("a.mp4")), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(s.GetFilePath(), Path("a.tmp")) << "the path opened last is kept";

    // A final name equal to the open path must close the file without losing it.
    ASSERT_TRUE(s.StartStorage(Path("b.tmp")));
    s.StopStorage(Path("b.tmp"));
    EXPECT_TRUE(Exists(Path("b.tmp")));
    ASSERT_TRUE(s.StartStorage(Path("c.tmp")));
    // An empty name closes without renaming, so the file stays c.tmp and the next stop finds
    // nothing open.
    s.StopStorage("");
    s.StopStorage(Path("c.mp4"));   // no file open: nothing happens
    EXPECT_TRUE(Exists(Path("c.tmp")));
    EXPECT_FALSE(Exists(Path("c.mp4")));
    s.InputData(block, 3);          // closed: ignored
}

TEST_F(StorageStreamTest, FailuresAreReported)
{
    CStorageStream s;
    EXPECT_FALSE(s.StartStorage(Path("missing/x.tmp")));
    EXPECT_EQ(s.GetLastErrorCode(), CErrorMgr::CreateErrorCode(3, 0, 17));

    ASSERT_TRUE(s.StartStorage(Path("r.tmp")));
    // Opening reports failure by its return value, but a rename that fails at the end comes as an
    // exception.
    EXPECT_THROW(s.StopStorage(Path("missing/r.mp4")), CStorageException);
    EXPECT_TRUE(Exists(Path("r.tmp"))) << "kept under its old name";

    // On Linux this device opens normally and then refuses writes as a full disk does. Systems
    // without it skip the block.
    if (Exists("/dev/full")) {
        ASSERT_TRUE(s.StartStorage("/dev/full"));
        const uint8_t block[4096] = {};
        try {
            s.InputData(block, sizeof block);
            ADD_FAILURE() << "no exception";
        } catch (const CStorageException& e) {
            EXPECT_STREQ(e.what(), "Write file exception.");
        }
        // A block counts as written after its write succeeds, so the failed 4096 bytes leave the
        // count at 0.
        EXPECT_EQ(s.GetWrittenBytes(), 0u);
        s.StopStorage("");
    }
}

TEST_F(StorageStreamTest, ContinuesAfterTheLastPacketOfTheFile)
{
    std::vector<uint8_t> file = Header();
    const std::vector<uint8_t> held = Packets(0, 50);   // last time stamp 1960
    file.insert(file.end(), held.begin(), held.end());
    Write(Path("d.cvs"), file);

    CStorageStreamEx s;
    ASSERT_TRUE(s.StartStorage(Path("d.cvs"), true));
    EXPECT_TRUE(s.IsContinuing());
    EXPECT_EQ(s.GetLastTime(), 1960u);
    // The count starts at the size already held, header included, not at 0.
    EXPECT_EQ(s.GetWrittenBytes(), file.size());

    // The device sends the stream again from 1000 ms: nothing before 1960 is written.
    const std::vector<uint8_t> early = Packets(1000, 20);   // 1000 .. 1760
    // The result is the number of bytes written. The newest packet here is 1760, before 1960, so
    // the whole block is dropped and the search goes on.
    EXPECT_EQ(s.InputData(early.data(), static_cast<uint32_t>(early.size())), 0u);
    // The packets 1800, 1840, 1880 and 1920 are skipped. 1960 itself is written again, so the file
    // ends up holding that time stamp twice.
    const std::vector<uint8_t> later = Packets(1800, 10);   // 1800 .. 2160, from 1960 on: 6 packets
    const uint32_t tail = s.InputData(later.data(), static_cast<uint32_t>(later.size()));
    const size_t packet = later.size() / 10;
    EXPECT_EQ(tail, 6 * packet);
    EXPECT_FALSE(s.IsContinuing());
    // These 100 bytes are older than 1960 and end inside a packet. They pass because time stamps
    // are compared only until the joining point is found.
    EXPECT_EQ(s.InputData(early.data(), 100), 100u) << "after the tail every block is written";
    s.StopStorage("");

    std::vector<uint8_t> want = file;
    want.insert(want.end(), later.end() - static_cast<std::ptrdiff_t>(tail), later.end());
    want.insert(want.end(), early.begin(), early.begin() + 100);
    EXPECT_EQ(ReadAll(Path("d.cvs")), want);
}

TEST_F(StorageStreamTest, ContinuingALargeFileReadsOnlyItsLastMegabyte)
{
    std::vector<uint8_t> file = Header();
    const std::vector<uint8_t> held = Packets(0, 3000, 1024);   // about 3.1 MiB
    file.insert(file.end(), held.begin(), held.end());
    file.resize(3145728 - 1000);   // cut inside a packet, as an interrupted download is
    Write(Path("e.cvs"), file);
    CStorageStreamEx s;
    ASSERT_TRUE(s.StartStorage(Path("e.cvs"), true));
    EXPECT_EQ(s.GetWrittenBytes(), file.size());
    // Time stamps run up to 2999 * 40 = 119960, so a value above 100000 comes from packet 2501 or
    // later. The exact last stamp isn't checked because the cut removes the end of the file.
    EXPECT_GT(s.GetLastTime(), 100000u) << "found the packets of the last megabyte";
}

TEST_F(StorageStreamTest, ContinuingAnEmptyOrMissingFileWritesFromTheStart)
{
    for (const char* name : {"empty.cvs", "new.cvs"}) {
        if (std::string(name) == "empty.cvs")
            Write(Path(name), {});
        CStorageStreamEx s;
        ASSERT_TRUE(s.StartStorage(Path(name), true)) << name;
        // With no last packet to join on, continuing must be off from the start, or the first
        // packets would be held back while searching.
        EXPECT_FALSE(s.IsContinuing());
        EXPECT_EQ(s.GetWrittenBytes(), 0u);
        const std::vector<uint8_t> data = Packets(0, 3);
        EXPECT_EQ(s.InputData(data.data(), static_cast<uint32_t>(data.size())), data.size());
        s.StopStorage("");
        // The file equals the input exactly: the stream adds no header of its own.
        EXPECT_EQ(ReadAll(Path(name)), data);
    }
}
