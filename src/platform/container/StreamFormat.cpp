/*
 * Writes and reads a byte stream made of one fixed header followed by packets, and packs dates
 * into 32 bits. On the writing side the header bytes come first, then AppendPacket adds each
 * packet to the same buffer. On the reading side Reader takes input in pieces of any size, and
 * Next hands out one complete packet at a time without copying its payload. The first malformed
 * byte sequence it meets makes a Reader fail until Reset. ParseAll and ReadFile run a Reader over
 * a complete stream and copy the payloads out.
 */
#include "platform/container/StreamFormat.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace StreamFormat {
namespace {

// Stream header layout.
//   0 u8 0xC5, 1 'C', 2 'V', 3 version
//   4 u16 video codec, 6 u16 width, 8 u16 height, 10 u16 frame rate,
//  12 u32 bit rate (kbit/s), 16 u16 key interval, 18 u16 audio codec,
//  20 u32 audio rate, 24 u32 flags, 28..39 zero.
// Packet header layout.
//   0 'C' 'V' 'P' 'K', 4 u8 type, 5 u8 check, 6 u16 zero, 8 u32 length,
//  12 u32 time stamp (ms), 16 u16 year, 18 month, 19 day, 20 hour,
//  21 minute, 22 second, 23 hundredths.
const uint8_t kPacketMagic[4] = {'C', 'V', 'P', 'K'};

// Low byte first whatever the host's byte order, and with no alignment demand on p: 0x0102 is
// stored as 02 01.
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p)
{
    // The casts come before the shifts because a plain byte is promoted to int, where a shift by
    // 24 could reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Rolling check over the packet header, modulo 256. The factor 31 makes the order of bytes matter:
// the first step is 165 * 31 + 'C' (67) = 5182, which leaves 62. Byte 5 holds the result and is
// skipped, so the same function serves writing and verifying. The payload is not covered.
uint8_t Check(const uint8_t* h)
{
    uint8_t sum = 0xA5;
    for (uint32_t i = 0; i < kPacketHeaderSize; ++i)
        if (i != 5)
            sum = static_cast<uint8_t>(sum * 31 + h[i]);
    return sum;
}

bool KnownType(uint8_t t)
{
    return t == kPacketKey || t == kPacketFrame || t == kPacketAudio || t == kPacketPrivate;
}

} // namespace

bool LocalTime::operator==(const LocalTime& o) const
{
    return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
           second == o.second && hundredths == o.hundredths;
}

// Negative seconds or a failed conversion return the default value. Hundredths are clamped to 0 to
// 99, so 120 becomes 99.
LocalTime LocalTime::FromTime(int64_t seconds, int hundredths)
{
    LocalTime t;
    if (seconds < 0)
        return t;
    std::time_t tt = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&tt, &tm))
        return t;
    t.year = static_cast<uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<uint8_t>(tm.tm_mon + 1);
    t.day = static_cast<uint8_t>(tm.tm_mday);
    t.hour = static_cast<uint8_t>(tm.tm_hour);
    t.minute = static_cast<uint8_t>(tm.tm_min);
    t.second = static_cast<uint8_t>(tm.tm_sec);
    t.hundredths = static_cast<uint8_t>(hundredths < 0 ? 0 : hundredths > 99 ? 99 : hundredths);
    return t;
}

// The hundredths are dropped, and a time that is not Known gives -1.
int64_t LocalTime::ToTime() const
{
    if (!Known())
        return -1;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out whether daylight saving applies on that date; a fixed 0 would shift
    // summer times by the saving.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

bool StreamHeader::operator==(const StreamHeader& o) const
{
    return videoCodec == o.videoCodec && width == o.width && height == o.height && frameRate == o.frameRate &&
           bitRateKbps == o.bitRateKbps && keyInterval == o.keyInterval && audioCodec == o.audioCodec &&
           audioRate == o.audioRate && flags == o.flags;
}

void WriteHeader(const StreamHeader& h, uint8_t out[kHeaderSize])
{
    // Clears the reserved bytes from 28 on, which ReadHeader requires to be zero.
    std::memset(out, 0, kHeaderSize);
    out[0] = kMagic0;
    out[1] = 'C';
    out[2] = 'V';
    out[3] = kVersion;
    Put16(out + 4, h.videoCodec);
    Put16(out + 6, h.width);
    Put16(out + 8, h.height);
    Put16(out + 10, h.frameRate);
    Put32(out + 12, h.bitRateKbps);
    Put16(out + 16, h.keyInterval);
    Put16(out + 18, h.audioCodec);
    Put32(out + 20, h.audioRate);
    Put32(out + 24, h.flags);
}

std::vector<uint8_t> HeaderBytes(const StreamHeader& header)
{
    std::vector<uint8_t> v(kHeaderSize);
    WriteHeader(header, v.data());
    return v;
}

// Decodes into a local copy and writes *h only after every check has passed, so a refused header
// leaves the caller's value alone. A null h just validates.
bool ReadHeader(const uint8_t* d, size_t length, StreamHeader* h)
{
    if (!d || length < kHeaderSize)
        return false;
    if (d[0] != kMagic0 || d[1] != 'C' || d[2] != 'V' || d[3] != kVersion)
        return false;
    for (uint32_t i = 28; i < kHeaderSize; ++i)
        if (d[i] != 0)
            return false;
    StreamHeader r;
    r.videoCodec = Get16(d + 4);
    r.width = Get16(d + 6);
    r.height = Get16(d + 8);
    r.frameRate = Get16(d + 10);
    r.bitRateKbps = Get32(d + 12);
    r.keyInterval = Get16(d + 16);
    r.audioCodec = Get16(d + 18);
    r.audioRate = Get32(d + 20);
    r.flags = Get32(d + 24);
    // Frame rates from 1 to 240 pass. Bit rate, key interval, audio rate and flags are taken as
    // they are.
    if (r.videoCodec != kCodecH264 || r.width == 0 || r.height == 0 || r.frameRate == 0 || r.frameRate > 240)
        return false;
    if (r.audioCodec != kCodecNone && r.audioCodec != kCodecPcm)
        return false;
    if (h)
        *h = r;
    return true;
}

// The length must stay within kMaxPayload: it is not checked here, and ReadPacketHeader refuses a
// larger one. The payload must not point into *out, which may reallocate while growing; it may be
// null when length is 0.
void AppendPacket(std::vector<uint8_t>* out, uint8_t type, uint32_t timestampMs, const LocalTime& local,
                  const uint8_t* payload, uint32_t length)
{
    uint8_t h[kPacketHeaderSize] = {};
    std::memcpy(h, kPacketMagic, 4);
    h[4] = type;
    Put32(h + 8, length);
    Put32(h + 12, timestampMs);
    Put16(h + 16, local.year);
    h[18] = local.month;
    h[19] = local.day;
    h[20] = local.hour;
    h[21] = local.minute;
    h[22] = local.second;
    h[23] = local.hundredths;
    // Must come after all other header bytes are set, since the check covers them.
    h[5] = Check(h);
    out->insert(out->end(), h, h + kPacketHeaderSize);
    if (length)
        out->insert(out->end(), payload, payload + length);
}

// Judges the packet header alone, so it can run before the payload has arrived. The reported
// length excludes the header.
bool ReadPacketHeader(const uint8_t* p, size_t length, Packet* packet)
{
    if (!p || length < kPacketHeaderSize || std::memcmp(p, kPacketMagic, 4) != 0)
        return false;
    const uint32_t payload = Get32(p + 8);
    // The limit on the payload keeps a damaged length from making Reader wait for and buffer
    // gigabytes.
    if (p[5] != Check(p) || !KnownType(p[4]) || Get16(p + 6) != 0 || payload > kMaxPayload)
        return false;
    if (packet) {
        packet->type = p[4];
        packet->timestampMs = Get32(p + 12);
        packet->local.year = Get16(p + 16);
        packet->local.month = p[18];
        packet->local.day = p[19];
        packet->local.hour = p[20];
        packet->local.minute = p[21];
        packet->local.second = p[22];
        packet->local.hundredths = p[23];
        // The payload's place is not known to be filled yet; Reader::Next sets the pointer once
        // all bytes are there.
        packet->data = nullptr;
        packet->length = payload;
    }
    return true;
}

Reader::Reader(bool expectHeader) { Reset(expectHeader); }

void Reader::Reset(bool expectHeader)
{
    m_buffer.clear();
    m_start = 0;
    m_expectHeader = expectHeader;
    m_hasHeader = false;
    m_failed = false;
    m_header = StreamHeader();
    std::memset(m_headerRaw, 0, sizeof m_headerRaw);
}

// Drops the bytes already consumed. Next only advances m_start, so the remaining bytes are moved
// once per Input and not once per packet.
void Reader::Compact()
{
    if (m_start == 0)
        return;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
}

void Reader::Input(const uint8_t* data, size_t length)
{
    // After a failure input is discarded, so the buffer does not grow while the caller has yet to
    // notice.
    if (m_failed || !data || length == 0)
        return;
    // Bytes handed out by Next stay valid until here.
    Compact();
    m_buffer.insert(m_buffer.end(), data, data + length);
}

// Returns kNeedMore without consuming a partial header or packet, so the caller adds input and
// calls again. kCorrupt repeats on every call until Reset.
Reader::Result Reader::Next(Packet* packet)
{
    if (m_failed)
        return kCorrupt;
    size_t avail = m_buffer.size() - m_start;
    const uint8_t* p = m_buffer.data() + m_start;
    if (m_expectHeader && !m_hasHeader) {
        // A short header is waited for only while its first byte fits. With a wrong first byte
        // ReadHeader runs at once and fails.
        if (avail == 0 || (avail < kHeaderSize && p[0] == kMagic0))
            return kNeedMore;
        if (!ReadHeader(p, avail, &m_header)) {
            m_failed = true;
            return kCorrupt;
        }
        // Keeps the header's original bytes, since a later Compact removes them from the buffer.
        std::memcpy(m_headerRaw, p, kHeaderSize);
        m_hasHeader = true;
        m_start += kHeaderSize;
        avail -= kHeaderSize;
        p += kHeaderSize;
    }
    // Partial packet headers are checked as far as they go, so that garbage
    // fails at once instead of waiting for more input.
    if (avail == 0)
        return kNeedMore;
    // With two bytes at hand, "CV" passes and waits for more, while "CX" fails straight away.
    size_t magicBytes = avail < 4 ? avail : 4;
    if (std::memcmp(p, kPacketMagic, magicBytes) != 0) {
        m_failed = true;
        return kCorrupt;
    }
    if (avail < kPacketHeaderSize)
        return kNeedMore;
    Packet header;
    if (!ReadPacketHeader(p, avail, &header)) {
        m_failed = true;
        return kCorrupt;
    }
    const uint32_t length = header.length;
    // avail is at least the header size here, so the subtraction cannot wrap. m_start has not
    // moved, and the next call reads this packet header again.
    if (avail - kPacketHeaderSize < length)
        return kNeedMore;
    if (packet) {
        *packet = header;
        // Points into m_buffer, so a caller that needs the payload beyond the next Input or Reset
        // must copy it.
        packet->data = p + kPacketHeaderSize;
    }
    m_start += kPacketHeaderSize + length;
    return kPacket;
}

// Packets are appended to *packets as they are read, so a false return can leave the earlier ones
// there; *header is written only on success.
bool ParseAll(const uint8_t* data, size_t length, StreamHeader* header, std::vector<OwnedPacket>* packets)
{
    Reader reader(true);
    reader.Input(data, length);
    Packet p;
    Reader::Result r;
    while ((r = reader.Next(&p)) == Reader::kPacket) {
        if (packets) {
            OwnedPacket o;
            o.type = p.type;
            o.timestampMs = p.timestampMs;
            o.local = p.local;
            // Copied because the reader's buffer goes away when this function returns.
            o.payload.assign(p.data, p.data + p.length);
            packets->push_back(std::move(o));
        }
    }
    // kNeedMore is the normal end of the loop. Bytes still pending then mean a packet was cut
    // short, while a header with no packets is accepted.
    if (r == Reader::kCorrupt || !reader.HasHeader() || reader.Pending() != 0)
        return false;
    if (header)
        *header = reader.Header();
    return true;
}

// An empty file gives false, because ParseAll then finds no header.
bool ReadFile(const std::string& path, StreamHeader* header, std::vector<OwnedPacket>* packets)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseAll(bytes.data(), bytes.size(), header, packets);
}

// From the top bit down: 6 bits of year since 2000, 4 of month, 5 of day, 5 of hour, 6 of minute,
// 6 of second. 2024-03-05 10:20:30 becomes 0x60CAA51E. With the largest unit on top, packed dates
// compare in time order. Six bits hold 0 to 63, hence the years 2000 to 2063; other or unknown
// times give 0xFFFFFFFF. Hundredths are lost.
uint32_t PackTime(const LocalTime& t)
{
    if (!t.Known() || t.year < 2000 || t.year > 2063)
        return 0xFFFFFFFFu;
    return (static_cast<uint32_t>(t.year - 2000) << 26) | (static_cast<uint32_t>(t.month & 0x0F) << 22) |
           (static_cast<uint32_t>(t.day & 0x1F) << 17) | (static_cast<uint32_t>(t.hour & 0x1F) << 12) |
           (static_cast<uint32_t>(t.minute & 0x3F) << 6) | static_cast<uint32_t>(t.second & 0x3F);
}

// Reverses PackTime field by field without a range check, so a value from elsewhere can yield a
// month of 0 or 15. The all-ones value returns the default LocalTime.
LocalTime UnpackTime(uint32_t v)
{
    LocalTime t;
    if (v == 0xFFFFFFFFu)
        return t;
    t.year = static_cast<uint16_t>(2000 + (v >> 26));
    t.month = static_cast<uint8_t>((v >> 22) & 0x0F);
    t.day = static_cast<uint8_t>((v >> 17) & 0x1F);
    t.hour = static_cast<uint8_t>((v >> 12) & 0x1F);
    t.minute = static_cast<uint8_t>((v >> 6) & 0x3F);
    t.second = static_cast<uint8_t>(v & 0x3F);
    return t;
}

} // namespace StreamFormat
