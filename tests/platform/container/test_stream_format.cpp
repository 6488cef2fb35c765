/*
 * Round-trips the stream container through its writer and reader and checks that damaged input is
 * refused. SmallStream builds a file in memory with HeaderBytes and AppendPacket; the tests then
 * feed it to the incremental Reader in blocks of varying size, or to ParseAll in one piece. A
 * Reader is driven by Input followed by Next until Next stops returning a packet, and once it has
 * reported corruption it needs Reset before it accepts data again. The remaining tests cover the
 * stream header, the time fields and the packed 32-bit time.
 */
#include "platform/container/StreamFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace StreamFormat;

namespace {

StreamHeader SmallHeader()
{
    StreamHeader h;
    h.width = 352;
    h.height = 288;
    h.frameRate = 25;
    h.bitRateKbps = 512;
    h.keyInterval = 50;
    return h;
}

// A small file: header, key, two frames (one empty), audio, private data.
std::vector<uint8_t> SmallStream()
{
    // The packets cover the awkward shapes: payloads of 11, 5, 0, 4 and 1 bytes, start codes
    // inside the data, and a last packet whose local time is unknown.
    std::vector<uint8_t> s = HeaderBytes(SmallHeader());
    LocalTime t = LocalTime::FromTime(1700000000, 40);
    const uint8_t key[] = {0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x65, 0x88};
    const uint8_t frame[] = {0, 0, 1, 0x41, 0x9A};
    const uint8_t audio[] = {1, 2, 3, 4};
    const uint8_t priv[] = {9};
    AppendPacket(&s, kPacketKey, 0, t, key, sizeof key);
    AppendPacket(&s, kPacketFrame, 40, t, frame, sizeof frame);
    AppendPacket(&s, kPacketFrame, 80, t, nullptr, 0);
    AppendPacket(&s, kPacketAudio, 80, t, audio, sizeof audio);
    AppendPacket(&s, kPacketPrivate, 120, LocalTime(), priv, sizeof priv);
    return s;
}

struct Seen {
    uint8_t type;
    uint32_t ts;
    std::vector<uint8_t> payload;
    bool operator==(const Seen& o) const { return type == o.type && ts == o.ts && payload == o.payload; }
};

// Feeds the stream cut at the given positions; collects every packet.
std::vector<Seen> ReadSplit(const std::vector<uint8_t>& s, const std::vector<size_t>& cuts, Reader::Result* last)
{
    // True makes the reader expect the stream header first; false, used further down, starts
    // directly at a packet.
    Reader r(true);
    std::vector<Seen> out;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    // The end of the stream is added as the last cut so that the tail is fed too. Cuts must be in
    // ascending order, since each block runs from the previous cut to the next.
    ends.push_back(s.size());
    *last = Reader::kNeedMore;
    for (size_t to : ends) {
        // Each block is copied, so a reader keeping a pointer to the
        // caller's block would be caught reading freed bytes under ASan.
        std::vector<uint8_t> block(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to));
        r.Input(block.data(), block.size());
        // Overwriting the block also exposes a kept pointer without ASan: the payload would read
        // 0xEE.
        block.assign(block.size(), 0xEE);
        Packet p;
        // Drained after every block, and each payload is copied out at once, so nothing collected
        // depends on memory the reader may reuse.
        while ((*last = r.Next(&p)) == Reader::kPacket)
            out.push_back({p.type, p.timestampMs, std::vector<uint8_t>(p.data, p.data + p.length)});
        from = to;
    }
    return out;
}

} // namespace

TEST(StreamFormat, HeaderRoundTripAndFirstByteNonZero)
{
    StreamHeader h = SmallHeader();
    h.audioCodec = kCodecPcm;
    h.audioRate = 8000;
    uint8_t raw[kHeaderSize];
    WriteHeader(h, raw);
    EXPECT_NE(0, raw[0]);
    StreamHeader back;
    ASSERT_TRUE(ReadHeader(raw, sizeof raw, &back));
    EXPECT_TRUE(back == h);
    EXPECT_FALSE(ReadHeader(raw, kHeaderSize - 1, &back));
}

TEST(StreamFormat, CorruptHeadersAreRefused)
{
    // Byte offset, value: magic, version, codec, zero width, reserved byte.
    const std::pair<int, uint8_t> cases[] = {{0, 0}, {1, 'X'}, {3, 2}, {4, 7}, {6, 0}, {39, 1}};
    for (const auto& c : cases) {
        std::vector<uint8_t> raw = HeaderBytes(SmallHeader());
        raw[static_cast<size_t>(c.first)] = c.second;
        // The width takes two bytes. 352 is 0x0160, so neither byte is zero and clearing just one
        // would leave a valid width.
        if (c.first == 6)
            raw[7] = 0;
        EXPECT_FALSE(ReadHeader(raw.data(), raw.size(), nullptr)) << "offset " << c.first;
    }
}

TEST(StreamFormat, EverySplitGivesTheSamePackets)
{
    const std::vector<uint8_t> s = SmallStream();
    Reader::Result last;
    const std::vector<Seen> whole = ReadSplit(s, {}, &last);
    ASSERT_EQ(5u, whole.size());
    EXPECT_EQ(Reader::kNeedMore, last);
    EXPECT_EQ(kPacketKey, whole[0].type);
    EXPECT_EQ(11u, whole[0].payload.size());
    EXPECT_TRUE(whole[2].payload.empty());
    EXPECT_EQ(kPacketPrivate, whole[4].type);
    // Every single cut and every pair of cuts.
    for (size_t a = 0; a <= s.size(); ++a) {
        // The cuts at 0 and at s.size() feed an empty block, which must change nothing.
        EXPECT_EQ(whole, ReadSplit(s, {a}, &last)) << a;
        // Starting at b = a includes an empty block in the middle. The number of runs grows with
        // the square of the stream size, so SmallStream should stay small.
        for (size_t b = a; b <= s.size(); ++b)
            ASSERT_EQ(whole, ReadSplit(s, {a, b}, &last)) << a << "," << b;
    }
    // One byte at a time.
    std::vector<size_t> bytewise;
    // Cuts at 1 to size - 1, with the end added by ReadSplit, make every block exactly one byte
    // long.
    for (size_t i = 1; i < s.size(); ++i)
        bytewise.push_back(i);
    EXPECT_EQ(whole, ReadSplit(s, bytewise, &last));
}

TEST(StreamFormat, TimesAndLocalDateTravelWithThePacket)
{
    std::vector<uint8_t> s;
    LocalTime t = LocalTime::FromTime(1700000000, 37);
    // A time stamp near the top of the 32-bit range would show a signed or narrowed conversion on
    // the way.
    AppendPacket(&s, kPacketFrame, 0xFFFFFFF0u, t, nullptr, 0);
    Reader r(false);
    r.Input(s.data(), s.size());
    Packet p;
    ASSERT_EQ(Reader::kPacket, r.Next(&p));
    EXPECT_EQ(0xFFFFFFF0u, p.timestampMs);
    EXPECT_TRUE(p.local == t);
    EXPECT_EQ(1700000000, p.local.ToTime());
    // An unset local time has no point in time and converts to -1.
    EXPECT_EQ(-1, LocalTime().ToTime());
}

TEST(StreamFormat, TruncatedFilesAreRejected)
{
    const std::vector<uint8_t> s = SmallStream();
    ASSERT_TRUE(ParseAll(s.data(), s.size(), nullptr, nullptr));
    // Any proper prefix that does not end on a packet boundary fails, and
    // none reads past its end (ASan builds catch that).
    std::vector<OwnedPacket> pk;
    ParseAll(s.data(), s.size(), nullptr, &pk);
    // The list starts at the end of the stream header, not at 0: a header without packets is a
    // valid file, an empty file is not.
    std::vector<size_t> boundaries = {kHeaderSize};
    for (const auto& p : pk)
        boundaries.push_back(boundaries.back() + kPacketHeaderSize + p.payload.size());
    for (size_t n = 0; n < s.size(); ++n) {
        std::vector<uint8_t> cut(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
        bool onBoundary = std::find(boundaries.begin(), boundaries.end(), n) != boundaries.end();
        EXPECT_EQ(onBoundary, ParseAll(cut.data(), cut.size(), nullptr, nullptr)) << n;
    }
}

TEST(StreamFormat, CorruptPacketsFailAndStayFailed)
{
    const std::vector<uint8_t> good = SmallStream();
    const size_t first = kHeaderSize;
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {
        {"magic", first + 1, 'x'},
        {"type", first + 4, 7},
        {"check", first + 5, 0},
        {"reserved", first + 6, 1},
        {"huge length", first + 11, 0x7F},
        {"time stamp (checked)", first + 12, 0x55},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> s = good;
        // XOR guarantees that the byte changes whatever it held; the entry with value 0 flips all
        // eight bits instead.
        s[c.offset] ^= c.value ? c.value : 0xFF;
        Reader r(true);
        r.Input(s.data(), s.size());
        Packet p;
        EXPECT_EQ(Reader::kCorrupt, r.Next(&p)) << c.what;
        EXPECT_TRUE(r.Failed());
        // Good data after a failure must not revive the reader; the Reset below does.
        r.Input(good.data(), good.size());
        EXPECT_EQ(Reader::kCorrupt, r.Next(&p)) << c.what;
        r.Reset(true);
        r.Input(good.data(), good.size());
        EXPECT_EQ(Reader::kPacket, r.Next(&p)) << c.what;
    }
    // Garbage shorter than a packet header fails at once.
    Reader r(false);
    const uint8_t junk[] = {'C', 'X'};
    r.Input(junk, sizeof junk);
    // Two bytes are enough to see that the magic is wrong, so the answer is not kNeedMore. No
    // packet is produced, hence the null pointer.
    EXPECT_EQ(Reader::kCorrupt, r.Next(nullptr));
}

TEST(StreamFormat, PackedPlayerTime)
{
    LocalTime t;
    t.year = 2024;
    t.month = 2;
    t.day = 29;
    t.hour = 23;
    t.minute = 59;
    t.second = 58;
    const uint32_t v = PackTime(t);
    // The year is stored from 2000 in the top six bits and the seconds in the lowest six. The 20
    // bits between are just enough for month (4), day (5), hour (5) and minute (6), so
    // milliseconds have no room.
    EXPECT_EQ(24u, v >> 26);
    EXPECT_EQ(58u, v & 0x3F);
    EXPECT_TRUE(UnpackTime(v) == t);
    // All ones marks an unknown time. It cannot clash with a real one, as its month would be 15.
    EXPECT_EQ(0xFFFFFFFFu, PackTime(LocalTime()));
    EXPECT_FALSE(UnpackTime(0xFFFFFFFFu).Known());
}
