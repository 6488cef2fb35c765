// Configuration calls beside ORBNET_GetDVRConfig/SetDVRConfig: remote
// controls, reboot and reset, and the records with calls of their own. Their
// records live in the device's store under private keys, so that a get
// returns what the last set stored and a reset forgets it.
#include "platform/orbnet/OrbNetState.h"
#include "platform/orbnet/SimEngine.h"
#include "platform/orbnet/SimFishEye.h"

#include <cstring>
#include <sstream>

namespace OrbNetInternal {
namespace {

// Store keys of the records that have no command number of their own.
enum : uint32_t {
    // The keys count up from here, to 0x7F00000C for kKeySpaceAlloc. They share the store with
    // records kept under their command number, so a new key must not equal a command in use.
    kKeyRtsp = 0x7F000001,
    kKeyScale,
    kKeyIpcProto,
    kKeyNatState,
    kKeyAtmFrame,
    kKeyAtmProtocol,
    kKeyPtzProtocol,
    kKeyVideoEffect,
    kKeyPdList,
    kKeyArrayList,
    kKeyVdList,
    kKeySpaceAlloc
};

const uint32_t kDefaultColour = 128;

// Carries one API call from its first check to its journal entry. The destructor records the
// entry, so each return path is journalled without further code. Callers declare it before they
// take the engine lock, so the lock is released before the entry is recorded. A call has to end in
// Ok, in Err or in a failed Begin; otherwise the entry keeps its initial outcome.
class CfgCall {
public:
    CfgCall(const char* name, int loginId, uint32_t command = 0, int channel = 0)
    {
        m_entry.call = name;
        m_entry.loginId = loginId;
        m_entry.command = command;
        m_entry.channel = channel;
    }
    ~CfgCall() { Engine::Instance().Record(m_entry); }

    // Joins the arguments with blanks, as in "count=1 outSize=24"; returning the object lets calls
    // be chained.
    CfgCall& Arg(const char* name, uint64_t value)
    {
        if (!m_entry.args.empty())
            m_entry.args += ' ';
        m_entry.args += std::string(name) + "=" + std::to_string(value);
        return *this;
    }
    ORBNET_BOOL Ok()
    {
        m_entry.ok = true;
        return Succeed();
    }
    ORBNET_BOOL Err(uint32_t err)
    {
        m_entry.ok = false;
        m_entry.error = err;
        Log(3, m_entry.call + " failed: " + std::to_string(err));
        return Fail(err);
    }
    // Common entry checks in fixed order: library initialised, login valid, no failure injected
    // for this call, device and command. When it returns false, Err has already run and the caller
    // only returns 0.
    bool Begin(CallContext* ctx)
    {
        uint32_t err = 0;
        if (!IsInitialised()) {
            Err(ORBNET_NOINIT);
            return false;
        }
        if (!Engine::Instance().Resolve(m_entry.loginId, ctx, &err)) {
            // A login that fails may still have given a device; its serial then goes into the
            // entry.
            if (ctx->device)
                m_entry.serial = ctx->device->desc.serial;
            Err(err);
            return false;
        }
        m_entry.serial = ctx->device->desc.serial;
        if (Engine::Instance().Inject(m_entry.call.c_str(), m_entry.serial, m_entry.command, &err)) {
            Err(err);
            return false;
        }
        return true;
    }

private:
    OrbNetSim::JournalEntry m_entry;
};

// Replaces the vector's content and size with the bytes of value, so T must be a plain record that
// can be copied bytewise.
template <typename T>
void Put(std::vector<uint8_t>* rec, const T& value)
{
    rec->assign(sizeof value, 0);
    std::memcpy(rec->data(), &value, sizeof value);
}

// Clears the field first and copies at most cap characters; a text of cap characters or more
// leaves no terminator.
void CopyText(char* dst, size_t cap, const char* text)
{
    std::memset(dst, 0, cap);
    std::strncpy(dst, text, cap);
}

// The device's first answer for a record without command number.
std::vector<uint8_t> Synthesise(const DeviceState& dev, uint32_t key, uint32_t size)
{
    // Put later sets the size of the struct itself. That agrees with size because callers pass the
    // size of the same record.
    std::vector<uint8_t> rec(size, 0);
    switch (key) {
    case kKeyRtsp: {
        ORBNET_RTSPCFG cfg{};
        cfg.dwSize = sizeof cfg;
        cfg.wPort = 554;
        Put(&rec, cfg);
        return rec;
    }
    case kKeyIpcProto: {
        ORBNET_IPC_PROTO_LIST list{};
        list.dwSize = sizeof list;
        const char* names[] = {"Native", "Standard", "RTSP"};
        for (uint32_t i = 0; i < 3; ++i) {
            // Protocol types count from 0 here, so "RTSP" is type 2; the PTZ protocols below count
            // from 1, so "RS485-A" is type 1.
            list.struProto[i].dwType = i;
            CopyText(list.struProto[i].sName, sizeof list.struProto[i].sName, names[i]);
        }
        list.dwProtoNum = 3;
        Put(&rec, list);
        return rec;
    }
    case kKeyPtzProtocol: {
        ORBNET_PTZCFG cfg{};
        cfg.dwSize = sizeof cfg;
        const char* names[] = {"RS485-A", "RS485-B", "RS485-C"};
        for (uint32_t i = 0; i < 3; ++i) {
            cfg.struPtz[i].dwType = i + 1;
            CopyText(cfg.struPtz[i].sName, sizeof cfg.struPtz[i].sName, names[i]);
        }
        cfg.dwPtzNum = 3;
        Put(&rec, cfg);
        return rec;
    }
    case kKeyVideoEffect: {
        // Brightness, contrast, saturation and hue, in the order the video effect calls read and
        // write them.
        const uint32_t colours[4] = {kDefaultColour, kDefaultColour, kDefaultColour, kDefaultColour};
        rec.assign(sizeof colours, 0);
        std::memcpy(rec.data(), colours, sizeof colours);
        return rec;
    }
    // These two records have no size word filled in and start as zeros throughout.
    case kKeyNatState:
    case kKeySpaceAlloc:
        return rec;
    default:
        (void)dev;
        // Other records start with their size in the first four bytes and zeros behind it, so a
        // disk or array list is empty at first.
        if (size >= 4)
            std::memcpy(rec.data(), &size, 4);
        return rec;
    }
}

// Finds the record or creates it from Synthesise, so even a get leaves it in the store. size
// matters only on creation. The reference points into the store, which ORBNET_RestoreConfig
// clears, so it may be used only while the engine lock is held. Channel -1 stands for the device
// as a whole.
std::vector<uint8_t>& Stored(DeviceState& dev, uint32_t key, int64_t channel, uint32_t size)
{
    auto k = std::make_pair(key, channel);
    auto it = dev.store.find(k);
    if (it == dev.store.end())
        it = dev.store.emplace(k, Synthesise(dev, key, size)).first;
    return it->second;
}

// Read of a record of its own call: exact size, copied out under the lock.
ORBNET_BOOL GetOwn(const char* name, int user, uint32_t key, int64_t channel, void* out, uint32_t size,
                   uint32_t recSize)
{
    CfgCall call(name, user, 0, static_cast<int>(channel));
    call.Arg("size", size);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    // Tested after Begin, so a bad login is reported before a bad buffer. Where the wrapper passes
    // sizeof twice, only the null test can fail.
    if (!out || size != recSize)
        return call.Err(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    std::memcpy(out, Stored(*ctx.device, key, channel, recSize).data(), recSize);
    return call.Ok();
}

// A RAID list record: the caller's size word must match the record; then the
// device's own stored list.
template <class List>
ORBNET_BOOL GetSizedList(const char* name, int lUserID, uint32_t key, List* pList)
{
    // A wrong size word is refused before Begin, so ahead of the checks for initialisation and
    // login, and the entry has no serial. A null pointer goes on to GetOwn, which refuses it.
    if (pList && pList->dwSize != sizeof *pList) {
        CfgCall call(name, lUserID);
        return call.Err(ORBNET_PARAMETER_ERROR);
    }
    return GetOwn(name, lUserID, key, -1, pList, sizeof *pList, sizeof *pList);
}

ORBNET_BOOL SetOwn(const char* name, int user, uint32_t key, int64_t channel, const void* in, uint32_t size,
                   uint32_t recSize)
{
    CfgCall call(name, user, 0, static_cast<int>(channel));
    call.Arg("size", size);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    if (!in || size != recSize)
        return call.Err(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    const uint8_t* b = static_cast<const uint8_t*>(in);
    // Replaces the whole record; the default that Stored may just have made is overwritten.
    Stored(*ctx.device, key, channel, recSize).assign(b, b + recSize);
    // Also noted as a write under the private key, which is how OrbNetSim::Writes() shows it.
    Engine::Instance().RecordWrite(*ctx.device, key, static_cast<int>(channel), in, recSize);
    return call.Ok();
}

// Buffer size each remote-control command carries; -1 when unknown.
int RemoteControlSize(uint32_t command)
{
    switch (command) {
    case ORBNET_REMOTECONTROL_ARM:
    case ORBNET_REMOTECONTROL_DISARM:
    case ORBNET_DELETE_INVALID_DISK:
        return 40;
    case ORBNET_REMOTECONTROL_STUDY:
    case ORBNET_WIRELESS_ALARM_STUDY:
    case ORBNET_SET_SINGLE_VIDEO_PARAM:
        return 24;
    case ORBNET_WPS_CONNECT:
        return 80;
    case ORBNET_UPDATE_PIN:
        // 0 means a command without a buffer and differs from -1, which ORBNET_RemoteControl
        // answers as not supported.
        return 0;
    default:
        return -1;
    }
}

// Uses only the result of ChannelInfo; name and online state are discarded. Callers hold the
// engine lock.
bool ChannelExists(DeviceState& dev, int channel)
{
    std::string name;
    bool online = false;
    return Engine::Instance().ChannelInfo(dev, channel, &name, &online);
}

} // namespace
} // namespace OrbNetInternal

using namespace OrbNetInternal;

namespace OrbNetSim {

std::vector<WrittenRecord> Writes() { return Engine::Instance().Writes(); }

// Reads through GetConfig like a client, so a record that was never set gives whatever the device
// would answer. False for an unknown serial, a command without a record size or a null bytes.
bool StoredRecord(const std::string& serial, uint32_t command, int channel, std::vector<uint8_t>* bytes)
{
    auto dev = Engine::Instance().Find(serial);
    uint32_t size = RecordSize(command);
    if (!dev || size == 0 || !bytes)
        return false;
    bytes->assign(size, 0);
    // Presets the size word as a client does before a get.
    if (size >= 4)
        std::memcpy(bytes->data(), &size, 4);
    uint32_t returned = 0, error = 0;
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    return Engine::Instance().GetConfig(*dev, command, channel, bytes->data(), size, &returned, &error);
}

// An unknown serial gives 0, the same as a device that was not rebooted.
int RebootCount(const std::string& serial)
{
    auto dev = Engine::Instance().Find(serial);
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    return dev ? dev->reboots : 0;
}

int RestoreCount(const std::string& serial)
{
    auto dev = Engine::Instance().Find(serial);
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    return dev ? dev->restores : 0;
}

} // namespace OrbNetSim

extern "C" {

ORBNET_BOOL ORBNET_RemoteControl(int lUserID, uint32_t dwCommand, const void* lpInBuffer, uint32_t dwInBufferSize)
{
    // Decided before a CfgCall exists, so this function makes no journal entry for these commands.
    if (IsFishEyeControl(dwCommand))
        return FishEyeRemoteControl(lUserID, dwCommand, lpInBuffer, dwInBufferSize);
    CfgCall call("ORBNET_RemoteControl", lUserID, dwCommand);
    call.Arg("size", dwInBufferSize);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    int expected = RemoteControlSize(dwCommand);
    if (expected < 0)
        return call.Err(ORBNET_NOSUPPORT);
    // The size must match exactly. A null buffer passes only for a command that carries none.
    if (static_cast<uint32_t>(expected) != dwInBufferSize || (expected > 0 && !lpInBuffer))
        return call.Err(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    DeviceState& dev = *ctx.device;
    if (dwCommand == ORBNET_SET_SINGLE_VIDEO_PARAM) {
        ORBNET_VIDEOPARA_V40 para;
        std::memcpy(&para, lpInBuffer, sizeof para);
        int channel = static_cast<int>(para.dwChannel);
        if (!ChannelExists(dev, channel))
            return call.Err(ORBNET_CHANNEL_ERROR);
        // The type selects one of the four stored colours: type 2 writes bytes 8 to 11, the
        // saturation that ORBNET_GetVideoEffect returns. Other types are accepted and noted but
        // change no colour.
        if (para.dwVideoParamType < 4) {
            auto& colours = Stored(dev, kKeyVideoEffect, channel, 16);
            std::memcpy(colours.data() + 4 * para.dwVideoParamType, &para.dwVideoParamValue, 4);
        }
    } else if (dwCommand == ORBNET_UPDATE_PIN) {
        // A new PIN in the PIN record, as the device would make one.
        std::vector<uint8_t> pin(RecordSize(3221));
        uint32_t returned = 0, err = 0;
        if (Engine::Instance().GetConfig(dev, 3221, -1, pin.data(), static_cast<uint32_t>(pin.size()), &returned,
                                         &err)) {
            // Derives the new PIN from the first four bytes of the old one, read as a number
            // behind the size word, so repeated updates move on from the current PIN. If those
            // bytes are 0, next becomes 1 and the text is "12345671".
            uint32_t next = 0;
            std::memcpy(&next, pin.data() + 4, 4);
            ++next;
            char text[9];
            // The remainder keeps the text at eight digits, and "%08u" pads a smaller number with
            // zeros. The array's ninth character is the terminator, which is not copied into the
            // record.
            std::snprintf(text, sizeof text, "%08u", (12345670u + next) % 100000000u);
            std::memcpy(pin.data() + 4, text, 8);
            dev.store[std::make_pair(3221u, static_cast<int64_t>(-1))] = pin;
        }
    }
    // Runs for each accepted command. Arming, disarming, the study commands and the others without
    // a branch above have no effect here beyond this note.
    Engine::Instance().RecordWrite(dev, dwCommand, 0, lpInBuffer, dwInBufferSize);
    return call.Ok();
}

ORBNET_BOOL ORBNET_GetDeviceConfig(int lUserID, uint32_t dwCommand, uint32_t dwCount, const void* lpInBuffer,
                                  uint32_t dwInBufferSize, uint32_t* lpStatusList, void* lpOutBuffer,
                                  uint32_t dwOutBufferSize)
{
    if (IsFishEyeGroupCommand(dwCommand))
        return FishEyeGetDeviceConfig(lUserID, dwCommand, dwCount, lpInBuffer, dwInBufferSize, lpStatusList,
                                      lpOutBuffer, dwOutBufferSize);
    CfgCall call("ORBNET_GetDeviceConfig", lUserID, dwCommand);
    call.Arg("count", dwCount).Arg("inSize", dwInBufferSize).Arg("outSize", dwOutBufferSize);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    if (dwCommand != ORBNET_DEFAULT_VIDEO_EFFECT)
        return call.Err(ORBNET_NOSUPPORT);
    // One entry whatever the count says; the output size bounds the write.
    if (!lpInBuffer || dwInBufferSize != sizeof(ORBNET_DEFAULT_VIDEO_COND) || !lpOutBuffer)
        return call.Err(ORBNET_PARAMETER_ERROR);
    // A larger buffer is accepted; only the size of one record is written.
    if (dwOutBufferSize < sizeof(ORBNET_VIDEO_EFFECT))
        return call.Err(ORBNET_INSUFFICIENT_BUFFER);
    ORBNET_DEFAULT_VIDEO_COND cond;
    std::memcpy(&cond, lpInBuffer, sizeof cond);
    {
        // Locked just for the channel lookup, as the answer below uses no device state.
        std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
        if (!ChannelExists(*ctx.device, static_cast<int>(cond.dwChannel)))
            return call.Err(ORBNET_CHANNEL_ERROR);
    }
    // Computed and not read from the store, so colours set through ORBNET_SetVideoEffect do not
    // change these defaults.
    ORBNET_VIDEO_EFFECT effect{};
    // Each mode has its own factory colours.
    uint32_t base = kDefaultColour - 8 * (cond.dwVideoMode % 4);
    // Modes 0 to 3 give 128, 120, 112 and 104, and higher modes repeat them, so mode 5 gives 120.
    // Hue stays at 128 in all modes.
    effect.dwBrightValue = base;
    effect.dwContrastValue = base;
    effect.dwSaturationValue = base;
    effect.dwHueValue = kDefaultColour;
    effect.dwSharpness = 50;
    effect.dwDenoising = 50;
    std::memcpy(lpOutBuffer, &effect, sizeof effect);
    // The status list is optional; 0 marks the single entry as good.
    if (lpStatusList)
        lpStatusList[0] = 0;
    return call.Ok();
}

ORBNET_BOOL ORBNET_RebootDVR(int lUserID)
{
    CfgCall call("ORBNET_RebootDVR", lUserID);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    // A reboot is only counted here; stored records and the login are not touched by this
    // function.
    ++ctx.device->reboots;
    return call.Ok();
}

ORBNET_BOOL ORBNET_RestoreConfig(int lUserID)
{
    CfgCall call("ORBNET_RestoreConfig", lUserID);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    // Factory settings: every record comes from the site description again.
    ctx.device->store.clear();
    // With the store empty, Stored builds the records under private keys afresh on their next use.
    // The reboot count stays.
    ++ctx.device->restores;
    return call.Ok();
}

// The command number is ignored. The buffer size comes from the caller and must equal the
// record's.
ORBNET_BOOL ORBNET_GetRtspConfig(int lUserID, uint32_t /*dwCommand*/, ORBNET_RTSPCFG* lpOutBuffer,
                                uint32_t dwOutBufferSize)
{
    return GetOwn("ORBNET_GetRtspConfig", lUserID, kKeyRtsp, -1, lpOutBuffer, dwOutBufferSize, sizeof(ORBNET_RTSPCFG));
}

ORBNET_BOOL ORBNET_SetRtspConfig(int lUserID, uint32_t /*dwCommand*/, const ORBNET_RTSPCFG* lpInBuffer,
                                uint32_t dwInBufferSize)
{
    return SetOwn("ORBNET_SetRtspConfig", lUserID, kKeyRtsp, -1, lpInBuffer, dwInBufferSize, sizeof(ORBNET_RTSPCFG));
}

ORBNET_BOOL ORBNET_GetScaleCFG_V30(int lUserID, ORBNET_SCALECFG* pScalecfg)
{
    // sizeof does not evaluate its operand, so a null pointer gets as far as GetOwn and is refused
    // there. The wrappers below rely on the same.
    return GetOwn("ORBNET_GetScaleCFG_V30", lUserID, kKeyScale, -1, pScalecfg, sizeof *pScalecfg, sizeof *pScalecfg);
}

ORBNET_BOOL ORBNET_SetScaleCFG_V30(int lUserID, const ORBNET_SCALECFG* pScalecfg)
{
    return SetOwn("ORBNET_SetScaleCFG_V30", lUserID, kKeyScale, -1, pScalecfg, sizeof *pScalecfg, sizeof *pScalecfg);
}

ORBNET_BOOL ORBNET_GetIPCProtoList(int lUserID, ORBNET_IPC_PROTO_LIST* pProtoList)
{
    return GetOwn("ORBNET_GetIPCProtoList", lUserID, kKeyIpcProto, -1, pProtoList, sizeof *pProtoList,
                  sizeof *pProtoList);
}

ORBNET_BOOL ORBNET_GetUpnpNatState(int lUserID, ORBNET_UPNP_NAT_STATE* pState)
{
    return GetOwn("ORBNET_GetUpnpNatState", lUserID, kKeyNatState, -1, pState, sizeof *pState, sizeof *pState);
}

ORBNET_BOOL ORBNET_GetAtmFrameFormat_V30(int lUserID, int lChannel, ORBNET_ATM_FRAMEFORMAT_V30* lpFrameFormat)
{
    // The channel is part of the store key, so each channel keeps a frame format of its own.
    return GetOwn("ORBNET_GetAtmFrameFormat_V30", lUserID, kKeyAtmFrame, lChannel, lpFrameFormat,
                  sizeof *lpFrameFormat, sizeof *lpFrameFormat);
}

ORBNET_BOOL ORBNET_SetAtmFrameFormat_V30(int lUserID, int lChannel, const ORBNET_ATM_FRAMEFORMAT_V30* lpFrameFormat)
{
    return SetOwn("ORBNET_SetAtmFrameFormat_V30", lUserID, kKeyAtmFrame, lChannel, lpFrameFormat,
                  sizeof *lpFrameFormat, sizeof *lpFrameFormat);
}

ORBNET_BOOL ORBNET_GetAtmProtocol(int lUserID, ORBNET_ATM_PROTOCOL* lpAtmProtocol)
{
    return GetOwn("ORBNET_GetAtmProtocol", lUserID, kKeyAtmProtocol, -1, lpAtmProtocol, sizeof *lpAtmProtocol,
                  sizeof *lpAtmProtocol);
}

ORBNET_BOOL ORBNET_GetPTZProtocol(int lUserID, ORBNET_PTZCFG* pPtzcfg)
{
    return GetOwn("ORBNET_GetPTZProtocol", lUserID, kKeyPtzProtocol, -1, pPtzcfg, sizeof *pPtzcfg, sizeof *pPtzcfg);
}

ORBNET_BOOL ORBNET_GetPTZProtocol_Ex(int lUserID, int lChannel, ORBNET_PTZCFG* pPtzcfg)
{
    // Shares the key with ORBNET_GetPTZProtocol but is stored per channel, while that call uses
    // -1. Both start from the same three protocols.
    return GetOwn("ORBNET_GetPTZProtocol_Ex", lUserID, kKeyPtzProtocol, lChannel, pPtzcfg, sizeof *pPtzcfg,
                  sizeof *pPtzcfg);
}

ORBNET_BOOL ORBNET_GetVideoEffect(int lUserID, int lChannel, uint32_t* pBrightValue, uint32_t* pContrastValue,
                                 uint32_t* pSaturationValue, uint32_t* pHueValue)
{
    CfgCall call("ORBNET_GetVideoEffect", lUserID, 0, lChannel);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    // All four pointers are required, and the test comes before anything is written, so a refused
    // call leaves the caller's values alone.
    if (!pBrightValue || !pContrastValue || !pSaturationValue || !pHueValue)
        return call.Err(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    if (!ChannelExists(*ctx.device, lChannel))
        return call.Err(ORBNET_CHANNEL_ERROR);
    uint32_t c[4];
    std::memcpy(c, Stored(*ctx.device, kKeyVideoEffect, lChannel, 16).data(), sizeof c);
    *pBrightValue = c[0];
    *pContrastValue = c[1];
    *pSaturationValue = c[2];
    *pHueValue = c[3];
    return call.Ok();
}

// Stores the four values as given, without a range check, after making sure that the channel
// exists.
ORBNET_BOOL ORBNET_SetVideoEffect(int lUserID, int lChannel, uint32_t dwBrightValue, uint32_t dwContrastValue,
                                 uint32_t dwSaturationValue, uint32_t dwHueValue)
{
    CfgCall call("ORBNET_SetVideoEffect", lUserID, 0, lChannel);
    call.Arg("b", dwBrightValue).Arg("c", dwContrastValue).Arg("s", dwSaturationValue).Arg("h", dwHueValue);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    if (!ChannelExists(*ctx.device, lChannel))
        return call.Err(ORBNET_CHANNEL_ERROR);
    // The order must match ORBNET_GetVideoEffect and the offsets in ORBNET_RemoteControl, which
    // write into the same 16-byte record.
    const uint32_t c[4] = {dwBrightValue, dwContrastValue, dwSaturationValue, dwHueValue};
    auto& rec = Stored(*ctx.device, kKeyVideoEffect, lChannel, 16);
    std::memcpy(rec.data(), c, sizeof c);
    Engine::Instance().RecordWrite(*ctx.device, kKeyVideoEffect, lChannel, c, sizeof c);
    return call.Ok();
}

// The caller must set dwSize before the call, for this list as for the array and virtual disk
// lists below.
ORBNET_BOOL ORBNET_GetPDList(int lUserID, ORBNET_PHY_DISK_LIST* lpPhyDiskList)
{
    return GetSizedList("ORBNET_GetPDList", lUserID, kKeyPdList, lpPhyDiskList);
}

ORBNET_BOOL ORBNET_GetArrayList(int lUserID, ORBNET_ARRAY_LIST* lpArrayList)
{
    return GetSizedList("ORBNET_GetArrayList", lUserID, kKeyArrayList, lpArrayList);
}

ORBNET_BOOL ORBNET_GetVDList(int lUserID, ORBNET_VD_LIST* lpVDList)
{
    return GetSizedList("ORBNET_GetVDList", lUserID, kKeyVdList, lpVDList);
}

ORBNET_BOOL ORBNET_GetArraySpaceAlloc(int lUserID, uint32_t dwArrayID, ORBNET_ARRAY_SPACE_ALLOC_INFO* lpSpaceAlloc)
{
    // The array id takes the place of the channel in the key. It widens to 64 bits without a sign,
    // so even the largest id stays apart from -1, and each array has its own record.
    return GetOwn("ORBNET_GetArraySpaceAlloc", lUserID, kKeySpaceAlloc, dwArrayID, lpSpaceAlloc,
                  sizeof *lpSpaceAlloc, sizeof *lpSpaceAlloc);
}

} // extern "C"
