/*
 * Builds the configuration records of a simulated device as raw bytes, each addressed by a numeric
 * command. The kCommands table is the common ground: Lookup finds a row by its read or its write
 * number, and the queries for size, scope and direction answer from the same rows.
 * SynthesiseRecord takes the size from there, zero-fills the buffer, puts in the size word where
 * the record has one, and then lets a case write over it what it derives from the device
 * description. Channel and input names pass through Convert on the way. Nothing here keeps state
 * between calls.
 */
#include "platform/orbnet/SimEngine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <iconv.h>

namespace OrbNetInternal {
namespace {

struct CommandInfo {
    uint32_t get;   // 0: write-only
    uint32_t set;   // 0: read-only
    uint32_t size;
    Scope scope;
};

// Read and write numbers are paired explicitly: several writes are not
// read + 1 (306/307, 308/309, 1106/1107, 6111 for both).
const CommandInfo kCommands[] = {
    {100, 101, 132, Scope::Device},
    {0, 119, 24, Scope::Device},
    {128, 129, 68, Scope::Device},
    {134, 135, 108, Scope::Device},
    {224, 225, 80, Scope::Device},
    {230, 231, 1156, Scope::Device},
    {305, 0, 1048, Scope::Device},
    {307, 306, 296, Scope::Device},
    {309, 308, 8, Scope::Device},
    {1000, 1001, 1956, Scope::Device},
    {1002, 1003, 7752, Scope::Channel},
    {1004, 1005, 508, Scope::Channel},
    {1006, 1007, 25348, Scope::Device},
    {1010, 1011, 1900, Scope::Device},
    {1012, 1013, 564, Scope::Device},
    {1024, 1025, 1020, Scope::AlarmIn},
    {1026, 1027, 280, Scope::AlarmOut},
    {1028, 0, 1372, Scope::Device},
    {1030, 1031, 420, Scope::Channel},
    {1034, 1035, 3204, Scope::Device},
    {1036, 1037, 492, Scope::Device},
    {1038, 1039, 5508, Scope::Device},
    {1040, 1041, 116, Scope::Channel},
    {1042, 1043, 784, Scope::Channel},
    {1050, 0, 2564, Scope::Device},
    {1052, 0, 1284, Scope::Device},
    {1054, 1055, 4760, Scope::Device},
    {1056, 1057, 1224, Scope::Device},
    {1058, 1059, 8, Scope::Channel},
    {1060, 1061, 10660, Scope::Device},
    {1062, 1063, 50792, Scope::Device},
    {1067, 1068, 152, Scope::Channel},
    {1100, 1101, 180, Scope::Device},
    {1102, 1103, 48, Scope::Any},
    {1104, 1105, 288, Scope::Device},
    {1107, 1106, 76, Scope::ZeroChannel},
    {1114, 1115, 320, Scope::Device},
    {1134, 1135, 48, Scope::Device},
    {1161, 1162, 3848, Scope::Device},
    {1240, 1241, 2340, Scope::Device},
    {1242, 1243, 276, Scope::Channel},
    {1244, 1245, 276, Scope::Channel},
    {1246, 1247, 276, Scope::Channel},
    {1248, 1249, 276, Scope::AlarmIn},
    {1250, 1251, 276, Scope::AlarmOut},
    {1252, 1253, 92, Scope::Channel},
    {1254, 1255, 1000, Scope::Device},
    {1278, 1279, 160, Scope::Channel},
    {1280, 1281, 1840, Scope::Channel},
    {1282, 1283, 596, Scope::Channel},
    {1286, 1287, 248, Scope::Channel},
    {3201, 3202, 8, Scope::Channel},
    {3209, 3210, 15332, Scope::Any},
    {3211, 3212, 68, Scope::Channel},
    {3218, 3219, 36, Scope::Device},
    {3221, 0, 44, Scope::Device},
    {3226, 0, 20, Scope::Any},
    {3227, 0, 20, Scope::Any},
    {3245, 3246, 8, Scope::Channel},
    {6001, 6002, 40, Scope::Device},
    {6005, 6006, 12, Scope::Device},
    {0, 6008, 68, Scope::Channel},
    {6009, 0, 52, Scope::Device},
    {0, 6012, 276, Scope::Channel},
    {6103, 6104, 108, Scope::Device},
    {6109, 6110, 68, Scope::Device},
    {6111, 6111, 360, Scope::Device},
    {6111, 6112, 360, Scope::Device},
    {6114, 6115, 272, Scope::Device},
    {6116, 6117, 812, Scope::Any},
    {6118, 6119, 36, Scope::Channel},
    {6120, 6121, 148, Scope::Device},
    {6124, 6125, 132, Scope::Channel},
    {6201, 0, 68, Scope::Channel},
    {155649, 155650, 68, Scope::Device},
};

// The first matching row wins, which matters for 6111: it stands in two rows, so 6111 finds the
// one that pairs it with itself and 6112 finds the next. Null means that the number is not in the
// table.
const CommandInfo* Lookup(uint32_t command)
{
    for (const auto& c : kCommands)
        if (c.get == command || c.set == command)
            return &c;
    return nullptr;
}

template <typename T>
void PutSize(std::vector<uint8_t>* rec)
{
    rec->assign(sizeof(T), 0);
    uint32_t size = sizeof(T);
    std::memcpy(rec->data(), &size, 4);
}

// The rest of the field is zero-filled, and a text of cap bytes or more fills it without a
// terminating zero. cap counts bytes, not characters.
void CopyText(char* dst, size_t cap, const std::string& text)
{
    std::memset(dst, 0, cap);
    std::memcpy(dst, text.data(), text.size() < cap ? text.size() : cap);
}

int RelIndex(const SimDevice& d, int channel)
{
    return channel - d.startChannel;
}

// Analog channels are tried first, so they win where the two number ranges overlap. With
// startChannel 1 and four analog channels, 1 to 4 map to analog[0] to analog[3]; other numbers are
// measured from IpStart(). The pointer leads into d, so it lasts only as long as the channel lists
// stay unchanged.
const SimChannel* ChannelByNumber(const SimDevice& d, int channel)
{
    int a = channel - d.startChannel;
    if (a >= 0 && a < static_cast<int>(d.analog.size()))
        return &d.analog[a];
    int i = channel - d.IpStart();
    if (i >= 0 && i < static_cast<int>(d.ip.size()))
        return &d.ip[i];
    return nullptr;
}

// flags[i] stands for channel startChannel + i: with startChannel 1, the list 1, 3 sets flags[0]
// and flags[2]. Numbers outside the 64 slots are dropped silently.
void LinkChannels(const SimDevice& d, const std::vector<int>& channels, uint8_t flags[64])
{
    for (int c : channels) {
        int i = RelIndex(d, c);
        if (i >= 0 && i < 64)
            flags[i] = 1;
    }
}

} // namespace

uint32_t RecordSize(uint32_t command)
{
    const CommandInfo* c = Lookup(command);
    return c ? c->size : 0;
}

// Maps both numbers of a pair to one, so that a record has a single key: 306 and 307 both give
// 307. A write-only command such as 119 has no read number and stands for itself, as does an
// unknown one.
uint32_t ReadCommandOf(uint32_t command)
{
    const CommandInfo* c = Lookup(command);
    if (!c)
        return command;
    return c->get != 0 ? c->get : c->set;
}

Scope ScopeOf(uint32_t command)
{
    const CommandInfo* c = Lookup(command);
    return c ? c->scope : Scope::Any;
}

bool IsWriteOnly(uint32_t command)
{
    const CommandInfo* c = Lookup(command);
    return c && c->get == 0;
}

// Scans the table itself because Lookup also matches write numbers: 101 would be found there
// although it cannot be read.
bool IsGetCommand(uint32_t command)
{
    for (const auto& c : kCommands)
        if (c.get == command)
            return true;
    return false;
}

bool IsSetCommand(uint32_t command)
{
    for (const auto& c : kCommands)
        if (c.set == command)
            return true;
    return false;
}

// Replaces *rec with a record of the table's size. It returns false, with *rec untouched, only for
// a command that is not in the table. A channel that does not exist is no error; the record then
// carries default values.
bool SynthesiseRecord(const DeviceState& dev, uint32_t command, int channel, std::vector<uint8_t>* rec)
{
    const SimDevice& d = dev.desc;
    const CommandInfo* info = Lookup(command);
    if (!info)
        return false;
    rec->assign(info->size, 0);
    // Records whose first bytes are settings, not a size word.
    static const uint32_t kNoSizeWord[] = {224, 1010, 1058, 3201, 3226, 3227, 3245, 6111, 6114};
    bool sizeWord = info->size >= 4;
    // The test uses the read number, so a write number is treated like its partner: 225 gets no
    // size word because 224 is listed.
    for (uint32_t c : kNoSizeWord)
        sizeWord = sizeWord && c != info->get;
    // The size goes in at offset 0 in the machine's own byte order. Records without a case below
    // keep only this word and zeros.
    if (sizeWord)
        std::memcpy(rec->data(), &info->size, 4);

    switch (command) {
    case 100:
    case 1100: {
        // Both commands share one layout cut at different lengths: 100 takes the first 132 bytes
        // of the struct and 1100 takes 180. dwSize therefore holds the table's size and not sizeof
        // cfg.
        ORBNET_DEVICECFG_V40 cfg{};
        cfg.dwSize = info->size;
        CopyText(cfg.sDVRName, sizeof cfg.sDVRName, Utf8ToGb2312(d.name));
        std::memcpy(cfg.sSerialNumber, d.serial.data(), d.serial.size() < 48 ? d.serial.size() : 48);
        cfg.dwSoftwareVersion = d.softwareVersion;
        cfg.dwSoftwareBuildDate = d.softwareBuildDate;
        cfg.byAlarmInPortNum = static_cast<uint8_t>(d.alarmInputs.size());
        cfg.byAlarmOutPortNum = static_cast<uint8_t>(d.alarmOutputs);
        cfg.byDiskNum = static_cast<uint8_t>(d.disks.size());
        cfg.byDVRType = static_cast<uint8_t>(d.typeCode & 0xFF);
        cfg.byChanNum = static_cast<uint8_t>(d.analog.size());
        cfg.byIPChanNum = static_cast<uint8_t>(d.ip.size());
        cfg.byZeroChanNum = static_cast<uint8_t>(d.zeroCount);
        cfg.bySupport1 = d.v40SupportFlags;
        cfg.wDevType = d.typeCode;
        CopyText(cfg.sDevTypeName, sizeof cfg.sDevTypeName, d.typeName);
        std::memcpy(rec->data(), &cfg, info->size);
        break;
    }
    case 1000: {
        // The device's own address, port and a MAC derived from its serial.
        ORBNET_NETCFG_V30 cfg{};
        cfg.dwSize = sizeof cfg;
        std::string v4;
        for (const auto& a : d.addresses)
            if (v4.empty() && a.find(':') == std::string::npos)
                v4 = a;
        CopyText(cfg.struDVRIP.sIpV4, sizeof cfg.struDVRIP.sIpV4, v4);
        CopyText(cfg.struDVRIPMask.sIpV4, sizeof cfg.struDVRIPMask.sIpV4, "255.255.255.0");
        // Cuts v4 at its last dot and appends .1, so a.b.c.d gives a.b.c.1. An empty v4 would give
        // a bare .1, which the test below keeps out of the record.
        std::string gateway = v4.substr(0, v4.rfind('.') == std::string::npos ? 0 : v4.rfind('.')) + ".1";
        if (!v4.empty())
            CopyText(cfg.struGatewayIpAddr.sIpV4, sizeof cfg.struGatewayIpAddr.sIpV4, gateway);
        cfg.dwNetInterface = 5;
        cfg.wDVRPort = d.port;
        // This is 32-bit FNV-1a over the serial and relies on unsigned wrap-around. The same
        // serial gives the same MAC on each run.
        uint32_t hash = 2166136261u;
        for (unsigned char c : d.serial)
            hash = (hash ^ c) * 16777619u;
        // The first byte 0x02 marks the address as unicast and locally administered, which keeps
        // it apart from vendor-assigned ones.
        const uint8_t mac[6] = {0x02, 0x00, static_cast<uint8_t>(hash >> 24), static_cast<uint8_t>(hash >> 16),
                                static_cast<uint8_t>(hash >> 8), static_cast<uint8_t>(hash)};
        std::memcpy(cfg.byMACAddr, mac, sizeof mac);
        std::memcpy(rec->data(), &cfg, sizeof cfg);
        break;
    }
    case 224: {
        ORBNET_NTPPARA ntp{};
        ntp.wInterval = 60;
        ntp.wNtpPort = 123;
        std::memcpy(rec->data(), &ntp, sizeof ntp);
        break;
    }
    case 1006: {
        // The login account as the first user, an administrator.
        const size_t kEntry = 792;
        CopyText(reinterpret_cast<char*>(rec->data() + 4), 32, d.user);
        (*rec)[4 + 774] = 2;
        for (size_t i = 1; i < 32; ++i)
            (*rec)[4 + i * kEntry + 774] = 255;
        break;
    }
    case 1054: {
        const uint32_t count = static_cast<uint32_t>(std::min<size_t>(d.disks.size(), 33));
        std::memcpy(rec->data() + 4, &count, 4);
        for (uint32_t i = 0; i < count; ++i) {
            // Disk i starts at 8 + 144 * i, so the second one is at 152, and 33 disks end exactly
            // at 4760. Number, capacity, free space and state fill bytes 0 to 15 of the entry, and
            // the group goes to byte 20.
            uint8_t* e = rec->data() + 8 + 144 * i;
            const uint32_t fields[4] = {i + 1, d.disks[i].capacityMB, d.disks[i].freeMB, d.disks[i].state};
            std::memcpy(e, fields, sizeof fields);
            const uint32_t group = 1;
            std::memcpy(e + 20, &group, 4);
        }
        break;
    }
    case 1002: {
        const SimChannel* ch = ChannelByNumber(d, channel);
        ORBNET_PICCFG_V30 cfg{};
        cfg.dwSize = sizeof cfg;
        if (ch)
            CopyText(cfg.sChanName, sizeof cfg.sChanName, Utf8ToGb2312(ch->name));
        cfg.dwShowChanName = 1;
        cfg.wShowNameTopLeftX = 512;
        cfg.wShowNameTopLeftY = 512;
        cfg.dwShowOsd = 1;
        cfg.wOSDTopLeftX = 16;
        cfg.wOSDTopLeftY = 16;
        std::memcpy(rec->data(), &cfg, sizeof cfg);
        break;
    }
    case 1024: {
        const SimAlarmIn* in = nullptr;
        // Numbers 0 to 31 are compared with the number of a local input, which may have gaps. From
        // 32 on, channel - 32 is a position in ipAlarmInputs, which ParseDevice sorted by number:
        // IP inputs 3 and 7 are read at 32 and 33. Without a match the record has only its size.
        if (channel >= 0 && channel < 32) {
            for (const auto& a : d.alarmInputs)
                if (a.number == channel)
                    in = &a;
        } else if (channel >= 32 && channel - 32 < static_cast<int>(d.ipAlarmInputs.size())) {
            in = &d.ipAlarmInputs[channel - 32];
        }
        ORBNET_ALARMINCFG_V30 cfg{};
        cfg.dwSize = sizeof cfg;
        if (in) {
            CopyText(cfg.sAlarmInName, sizeof cfg.sAlarmInName, Utf8ToGb2312(in->name));
            LinkChannels(d, in->channels, cfg.byRelRecordChan);
            cfg.byAlarmInHandle = in->channels.empty() ? 0 : 1;
        }
        std::memcpy(rec->data(), &cfg, sizeof cfg);
        break;
    }
    case 1038: {
        ORBNET_NET_DISKCFG cfg{};
        cfg.dwSize = sizeof cfg;
        for (size_t i = 0; i < d.netDisks.size() && i < 16; ++i) {
            CopyText(cfg.struNetDiskParam[i].struNetDiskAddr.sIpV4, 16, d.netDisks[i].address);
            CopyText(cfg.struNetDiskParam[i].sDirectory, 128, d.netDisks[i].path);
        }
        std::memcpy(rec->data(), &cfg, sizeof cfg);
        break;
    }
    case 1040: {
        const SimChannel* ch = ChannelByNumber(d, channel);
        ORBNET_COMPRESSIONCFG_V30 cfg{};
        cfg.dwSize = sizeof cfg;
        cfg.struNormHighRecordPara.byResolution = static_cast<uint8_t>(ch ? ch->resolutionIndex : 27);
        cfg.struNormHighRecordPara.byPicQuality = 2;
        cfg.struNormHighRecordPara.dwVideoBitrate = 23;
        cfg.struNormHighRecordPara.byAudioEncType = 0xFF;
        cfg.struNetPara.byResolution = 1;
        cfg.struNetPara.byPicQuality = 2;
        cfg.struNetPara.dwVideoBitrate = 19;
        cfg.struNetPara.byAudioEncType = 0xFF;
        // The copies come after the main settings are complete, since later changes to those would
        // not reach them.
        cfg.struEventRecordPara = cfg.struNormHighRecordPara;
        cfg.struRes = cfg.struNormHighRecordPara;
        std::memcpy(rec->data(), &cfg, sizeof cfg);
        break;
    }
    case 1050: {
        ORBNET_IPALARMINCFG cfg{};
        cfg.dwSize = sizeof cfg;
        // The slot is the input's own number, not its position: input 7 goes to slot 7 even if it
        // is the only one. This differs from 1024, which counts positions.
        for (const auto& a : d.ipAlarmInputs) {
            if (a.number < 0 || a.number >= 128)
                continue;
            cfg.struIPAlarmInInfo[a.number].byIPID = static_cast<uint8_t>(a.ipDevice);
            cfg.struIPAlarmInInfo[a.number].byAlarmIn = static_cast<uint8_t>(a.input);
        }
        std::memcpy(rec->data(), &cfg, sizeof cfg);
        break;
    }
    case 1062: {
        auto cfg = std::make_unique<ORBNET_IPPARACFG_V40>();
        std::memset(cfg.get(), 0, sizeof *cfg);
        cfg->dwSize = sizeof *cfg;
        cfg->dwAChanNum = static_cast<uint32_t>(d.analog.size());
        cfg->dwDChanNum = static_cast<uint32_t>(d.ip.size());
        cfg->dwStartDChan = static_cast<uint32_t>(d.IpStart());
        for (size_t i = 0; i < d.analog.size() && i < 64; ++i)
            cfg->byAnalogChanEnable[i] = d.analog[i].online ? 1 : 0;
        for (size_t i = 0; i < d.ip.size() && i < 64; ++i) {
            const SimChannel& ch = d.ip[i];
            ORBNET_IPDEVINFO_V31& dev = cfg->struIPDevInfo[i];
            dev.byEnable = 1;
            CopyText(dev.sUserName, sizeof dev.sUserName, ch.user);
            CopyText(dev.struIP.sIpV4, sizeof dev.struIP.sIpV4, ch.address);
            dev.wDVRPort = ch.port;
            ORBNET_STREAM_MODE& mode = cfg->struStreamMode[i];
            mode.byGetStreamType = 0;
            mode.byEnable = ch.online ? 1 : 0;
            // The id is the 1-based place of the device entry filled just above, so channel i and
            // device i belong together: ip[0] gets id 1.
            mode.byIPID = static_cast<uint8_t>(i + 1);
            mode.byChannel = static_cast<uint8_t>(ch.remoteChannel);
        }
        std::memcpy(rec->data(), cfg.get(), sizeof *cfg);
        break;
    }
    case 1060: {
        // Covers the same channels as 1062 but has 32 entries instead of 64, so channels past the
        // 32nd do not appear here.
        auto cfg = std::make_unique<ORBNET_IPPARACFG_V31>();
        std::memset(cfg.get(), 0, sizeof *cfg);
        cfg->dwSize = sizeof *cfg;
        for (size_t i = 0; i < d.analog.size() && i < 32; ++i)
            cfg->byAnalogChanEnable[i] = d.analog[i].online ? 1 : 0;
        for (size_t i = 0; i < d.ip.size() && i < 32; ++i) {
            const SimChannel& ch = d.ip[i];
            ORBNET_IPDEVINFO_V31& dev = cfg->struIPDevInfo[i];
            dev.byEnable = 1;
            CopyText(dev.sUserName, sizeof dev.sUserName, ch.user);
            CopyText(dev.struIP.sIpV4, sizeof dev.struIP.sIpV4, ch.address);
            dev.wDVRPort = ch.port;
            cfg->struIPChanInfo[i].byEnable = ch.online ? 1 : 0;
            cfg->struIPChanInfo[i].byIPID = static_cast<uint8_t>(i + 1);
            cfg->struIPChanInfo[i].byChannel = static_cast<uint8_t>(ch.remoteChannel);
        }
        std::memcpy(rec->data(), cfg.get(), sizeof *cfg);
        break;
    }
    case 1102: {
        ORBNET_ZEROCHANCFG cfg{};
        cfg.dwSize = sizeof cfg;
        cfg.byEnable = d.zeroEnabled ? 1 : 0;
        std::memcpy(rec->data(), &cfg, sizeof cfg);
        break;
    }
    case 1107: {
        ORBNET_ZERO_ZOOMCFG cfg{};
        cfg.dwSize = sizeof cfg;
        cfg.byPreviewNumber = 1;
        std::memcpy(rec->data(), &cfg, sizeof cfg);
        break;
    }
    default:
        break;
    }
    return true;
}

namespace {
// Converts what it can and reports no failure: bytes that cannot be converted are left out, and
// when iconv does not know the conversion the text comes back unchanged. Pure ASCII is the same in
// both encodings and skips iconv.
std::string Convert(const char* to, const char* from, const std::string& text)
{
    bool ascii = true;
    for (unsigned char c : text)
        if (c >= 0x80)
            ascii = false;
    if (ascii)
        return text;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* dst = &out[0];
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // iconv moves in and dst forward and lowers both counters even when it fails, so the next
        // round resumes at the byte that stopped it.
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
            if (inLeft == 0 || outLeft == 0)
                break;
            ++in;   // skip what cannot be converted
            --inLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
} // namespace

std::string Utf8ToGb2312(const std::string& text) { return Convert("GB2312", "UTF-8", text); }
std::string Gb2312ToUtf8(const std::string& text) { return Convert("UTF-8", "GB2312", text); }

} // namespace OrbNetInternal
