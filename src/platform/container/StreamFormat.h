// The stream container every video layer shares (device, stream client,
// player, storage, file and analysis layers): a 40-byte stream header
// followed by packets. Live streams deliver the header once and then blocks
// of packets; recordings, downloads and clips are files holding the header
// and the packets one after the other.
//
// All integers are little-endian. Packet payloads of video packets are H.264
// access units in Annex B form (start codes); a key packet starts with the
// parameter sets, so decoding can begin at any key packet.
#ifndef CORVANE_PLATFORM_CONTAINER_STREAMFORMAT_H
#define CORVANE_PLATFORM_CONTAINER_STREAMFORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace StreamFormat {

enum : uint32_t {
    kHeaderSize = 40,
    kPacketHeaderSize = 24,
    // Bounds a packet length read from outside: nothing we write is larger.
    kMaxPayload = 8u * 1024u * 1024u,
};

enum : uint8_t {
    kMagic0 = 0xC5,              // first header byte, never 0
    kVersion = 1,
};

enum CodecId : uint16_t {
    kCodecNone = 0,
    kCodecH264 = 1,
    kCodecPcm = 2,               // audio: 16-bit mono PCM
};

// Packet types. Numbers 1..3 are media; 10 is the non-media type the stream
// analysis reports for private data.
enum PacketType : uint8_t {
    kPacketKey = 1,              // key frame (start of a decodable run)
    kPacketFrame = 2,            // any other video frame
    kPacketAudio = 3,
    kPacketPrivate = 10,         // non-media (analysis data, markers)
};

// Local date and time of a packet, as the camera's clock showed it.
struct LocalTime {
    uint16_t year = 0;           // 0: unknown
    uint8_t month = 0;           // 1-12
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;

    bool Known() const { return year != 0; }
    bool operator==(const LocalTime& o) const;
    // From / to seconds since 1970 through the local time zone.
    static LocalTime FromTime(int64_t seconds, int hundredths = 0);
    int64_t ToTime() const;      // -1 when unknown
};

struct StreamHeader {
    uint16_t videoCodec = kCodecH264;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t frameRate = 25;     // frames per second
    uint32_t bitRateKbps = 0;
    uint16_t keyInterval = 0;    // frames between key frames
    uint16_t audioCodec = kCodecNone;
    uint32_t audioRate = 0;
    uint32_t flags = 0;

    bool operator==(const StreamHeader& o) const;
};

// Fills out[0..39]; the first byte is never 0.
void WriteHeader(const StreamHeader& header, uint8_t out[kHeaderSize]);
std::vector<uint8_t> HeaderBytes(const StreamHeader& header);
// False when the bytes are not a header of this format (length, magic,
// version, codec, zero size or reserved bytes).
bool ReadHeader(const uint8_t* data, size_t length, StreamHeader* header);

struct Packet {
    uint8_t type = kPacketFrame;
    uint32_t timestampMs = 0;    // stream time, wraps after 49 days
    LocalTime local;
    const uint8_t* data = nullptr;   // payload; valid until the owner changes
    uint32_t length = 0;

    bool IsMedia() const { return type == kPacketKey || type == kPacketFrame || type == kPacketAudio; }
    bool IsVideo() const { return type == kPacketKey || type == kPacketFrame; }
};

// Appends one packet (header and payload) to out.
void AppendPacket(std::vector<uint8_t>* out, uint8_t type, uint32_t timestampMs, const LocalTime& local,
                  const uint8_t* payload, uint32_t length);
inline void AppendPacket(std::vector<uint8_t>* out, const Packet& p)
{
    AppendPacket(out, p.type, p.timestampMs, p.local, p.data, p.length);
}

// Reads one packet header (kPacketHeaderSize bytes) without its payload:
// type, time stamp, local time and length (data stays null). False when the
// bytes are not a valid packet header.
bool ReadPacketHeader(const uint8_t* data, size_t length, Packet* packet);

// Reads packets out of a byte stream cut into blocks of any size. Feed
// blocks with Input; Next hands out one whole packet at a time, whose
// payload points into the reader and stays valid until the next Input,
// Next or Reset. Corrupt input (bad packet magic or check, unknown type,
// oversized length) puts the reader into a failed state that only Reset
// leaves; nothing outside the fed bytes is ever read.
class Reader {
public:
    enum Result { kPacket, kNeedMore, kCorrupt };

    // expectHeader: the first 40 bytes are the stream header (files); a
    // live stream hands its header separately and feeds packets only.
    explicit Reader(bool expectHeader = false);

    void Reset(bool expectHeader = false);
    void Input(const uint8_t* data, size_t length);
    Result Next(Packet* packet);

    bool HasHeader() const { return m_hasHeader; }
    const StreamHeader& Header() const { return m_header; }
    const uint8_t* HeaderRaw() const { return m_headerRaw; }
    bool Failed() const { return m_failed; }
    // Bytes fed but not yet handed out (a truncated packet at the end of a file).
    size_t Pending() const { return m_buffer.size() - m_start; }
    // The unconsumed bytes, from the next packet on.
    const uint8_t* PendingData() const { return m_buffer.data() + m_start; }

private:
    void Compact();

    std::vector<uint8_t> m_buffer;
    size_t m_start = 0;
    bool m_expectHeader = false;
    bool m_hasHeader = false;
    bool m_failed = false;
    StreamHeader m_header;
    uint8_t m_headerRaw[kHeaderSize] = {};
};

// Whole-file helpers for tools and tests. ReadFile fails on a missing or
// corrupt header, a corrupt packet or a truncated last packet.
struct OwnedPacket {
    uint8_t type = 0;
    uint32_t timestampMs = 0;
    LocalTime local;
    std::vector<uint8_t> payload;
};
bool ParseAll(const uint8_t* data, size_t length, StreamHeader* header, std::vector<OwnedPacket>* packets);
bool ReadFile(const std::string& path, StreamHeader* header, std::vector<OwnedPacket>* packets);

// Packed local time the player reports for a displayed frame: bits 26-31
// year - 2000, 22-25 month, 17-21 day, 12-16 hour, 6-11 minute, 0-5 second;
// 0xFFFFFFFF when unknown.
uint32_t PackTime(const LocalTime& t);
LocalTime UnpackTime(uint32_t packed);

} // namespace StreamFormat

#endif
