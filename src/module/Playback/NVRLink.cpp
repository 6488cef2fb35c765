/*
 * Locates a camera in a raw binary channel record by fixed byte offsets. FindNVRChannel checks the
 * size once, caps the channel count and hands each source entry to Matches, which picks the fields
 * to compare by the entry's first byte. The first entry that fits wins, so record order decides
 * between duplicates.
 */
#include "module/Playback/NVRLink.h"

#include <cstring>

namespace Corvane {

namespace {

const size_t kCountAt = 12;
const size_t kFirstChannelAt = 16;
// 64 devices of 296 bytes starting at 84 end at 19028, exactly where the source entries begin.
const size_t kDeviceTableAt = 84;
const size_t kDeviceEntrySize = 296;
const size_t kSourceAt = 19028;
const size_t kSourceEntrySize = 496;
const uint32_t kMaxChannels = 64;

uint32_t U32(const uint8_t* p)
{
    // Copying avoids an unaligned read; the bytes are taken in host order.
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint16_t U16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A fixed-size text field equal to the text over its width.
bool TextIs(const uint8_t* field, size_t width, const std::string& text)
{
    if (text.size() > width)
        return false;
    if (std::memcmp(field, text.data(), text.size()) != 0)
        return false;
    return text.size() == width || field[text.size()] == 0;
}

bool AnyAddress(const uint8_t* base, size_t a, size_t b, size_t c, const std::string& address)
{
    return TextIs(base + a, 64, address) || TextIs(base + b, 64, address) || TextIs(base + c, 64, address);
}

bool Matches(const uint8_t* record, const uint8_t* entry, const NVRCameraRef& cam)
{
    switch (entry[0]) {
    case 0: {
        // The link index is 1-based into a table of 64 devices; any other
        // value names no device.
        const uint8_t link = entry[5];
        if (link < 1 || link > kMaxChannels)
            return false;
        const uint8_t* dev = record + kDeviceTableAt + (link - 1u) * kDeviceEntrySize;
        return dev[0] == 1 && U16(dev + 260) == cam.uPort && AnyAddress(dev, 52, 116, 132, cam.strAddress) &&
               entry[6] == cam.uChannel;
    }
    case 1:
        return U16(entry + 372) == cam.uPort && entry[374] == cam.uChannel &&
               AnyAddress(entry, 228, 244, 384, cam.strAddress);
    case 2:
        return TextIs(entry + 194, 256, cam.strIdentifier) && entry[290] == cam.uChannel;
    case 5:
        return TextIs(entry + 112, 256, cam.strIdentifier) && entry[208] == cam.uChannel;
    default:
        return false;
    }
}

} // namespace

int32_t FindNVRChannel(const uint8_t* record, size_t size, const NVRCameraRef& camera)
{
    if (!record || size < NVRIpChannelRecordSize)
        return -1;
    uint32_t n = U32(record + kCountAt);
    // The cap keeps reads inside the record: 19028 + 64 * 496 = 50772, below the size checked
    // above.
    if (n > kMaxChannels)
        n = kMaxChannels;
    for (uint32_t i = 0; i < n; ++i)
        if (Matches(record, record + kSourceAt + i * kSourceEntrySize, camera))
            return static_cast<int32_t>(i + U32(record + kFirstChannelAt));
    return -1;
}

} // namespace Corvane
