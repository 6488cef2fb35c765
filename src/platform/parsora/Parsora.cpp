/*
 * Cuts a byte stream into packets with one StreamFormat::Reader per handle. A handle is created,
 * opened with a valid stream header, fed with bytes and then asked for packets until it has none;
 * feeding or asking before the open fails. The mutex guards the table of handles and not the
 * readers.
 */
#include "platform/parsora/Parsora.h"

#include "platform/container/StreamFormat.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

struct Analyser {
    StreamFormat::Reader reader{false};
    bool open = false;
};

std::mutex g_mutex;
std::map<int, std::shared_ptr<Analyser>> g_handles;
int g_next = 0;

// The caller gets a share in the analyser, so closing the handle meanwhile does not destroy it in
// the middle of a call.
std::shared_ptr<Analyser> Find(int h)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find(h);
    return it == g_handles.end() ? nullptr : it->second;
}

} // namespace

int ParsoraGetSafeHandle(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const int h = g_next++;
    g_handles[h] = std::make_shared<Analyser>();
    return h;
}

int ParsoraOpenStreamEx(int hHandle, const uint8_t* pHeader)
{
    auto a = Find(hHandle);
    if (!a || !StreamFormat::ReadHeader(pHeader, StreamFormat::kHeaderSize, nullptr))
        return 0;
    a->reader.Reset(false);
    a->open = true;
    return 1;
}

int ParsoraInputData(int hHandle, const uint8_t* pData, uint32_t dwLength)
{
    auto a = Find(hHandle);
    if (!a || !a->open || (!pData && dwLength))
        return 0;
    a->reader.Input(pData, dwLength);
    return 1;
}

int ParsoraGetPacketEx(int hHandle, PARSORA_PACKET* pPacket)
{
    auto a = Find(hHandle);
    if (!a || !a->open || !pPacket)
        return -1;
    // Noted before Next moves on, so that it marks the packet's own header. A payload of 100 bytes
    // then gives a dwLength of kPacketHeaderSize + 100.
    const uint8_t* start = a->reader.PendingData();
    StreamFormat::Packet p;
    if (a->reader.Next(&p) != StreamFormat::Reader::kPacket)
        return 1;
    pPacket->dwType = p.type;
    pPacket->dwTimeStamp = p.timestampMs;
    pPacket->dwLocalTime = StreamFormat::PackTime(p.local);
    pPacket->pData = start;
    pPacket->dwLength = StreamFormat::kPacketHeaderSize + p.length;
    pPacket->pPayload = p.data;
    pPacket->dwPayloadLength = p.length;
    return 0;
}

int ParsoraGetTail(int hHandle, const uint8_t** ppData, uint32_t* pLength)
{
    auto a = Find(hHandle);
    if (!a || !a->open || !ppData || !pLength)
        return 0;
    *ppData = a->reader.PendingData();
    *pLength = static_cast<uint32_t>(a->reader.Pending());
    return 1;
}

void ParsoraClose(int hHandle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_handles.erase(hHandle);
}
