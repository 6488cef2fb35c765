// Fisheye records of the simulated cameras: presets and patrol paths read
// in groups as the count records announce them, edited by the preset and
// patrol requests; the output mode; the status channel that takes drags.
#include "platform/orbnet/OrbNetSimFishEye.h"
#include "platform/orbnet/OrbNetState.h"
#include "platform/orbnet/SimEngine.h"
#include "platform/orbnet/SimFishEye.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

namespace OrbNetInternal
{
namespace
{

// Keeps the fisheye records in one process-wide registry, keyed by device serial and channel and
// guarded by a single mutex. LoadFishEye fills it from the site text or the test functions write
// it directly, and later reads, edits and drags work on those same entries. Calls that carry a
// login pass Begin first, then check their buffers, lock the registry and leave through Finish,
// which journals the outcome. Calls on a status channel find their device through the handle that
// ORBNET_StartRemoteConfig gave out. The mutex is not recursive and Finish often runs while it is
// held, so nothing reached from Journal, Succeed or Fail may lock the registry again.
struct Registry
{
    std::mutex mutex;
    // Keyed by (serial, channel). Lookups with operator[] add a default entry for a new key, while
    // those with find leave the map as it is.
    std::map<std::pair<std::string, int>, OrbNetSim::FishEyeRecords> channels;
    std::map<int, std::pair<std::string, int>> handles; // status channel -> (serial, login)
    // Counts up from 1 and is not set back when the handles are cleared, so a handle from before a
    // reload does not come to name a newer status channel.
    int nextHandle = 1;
};

Registry& Reg()
{
    // Allocated once and never deleted, so the mutex and maps stay valid for calls that arrive
    // while static objects are being destroyed at exit.
    static Registry* r = new Registry;
    return *r;
}

// The entry's ok flag is derived from err, so 0 must mean success. Several callers get here
// holding the registry mutex.
void Journal(const char* name, const std::string& serial, int loginId, uint32_t command, const std::string& args,
             uint32_t err)
{
    OrbNetSim::JournalEntry e;
    e.call = name;
    e.serial = serial;
    e.loginId = loginId;
    e.command = command;
    e.args = args;
    e.ok = err == 0;
    e.error = err;
    Engine::Instance().Record(e);
}

// Login resolved and no injected fault; the device's serial.
bool Begin(const char* name, int loginId, uint32_t command, const std::string& args, std::string* serial)
{
    // The order matters: the login must be resolved before Inject, because a fault can be narrowed
    // to a serial and the serial comes from the resolved device. A failure on the way is
    // journalled and passed to Fail here, so the caller must return its failure value at once;
    // calling Finish as well would journal the call twice.
    uint32_t err = 0;
    if (!IsInitialised())
    {
        Journal(name, "", loginId, command, args, ORBNET_NOINIT);
        Fail(ORBNET_NOINIT);
        return false;
    }
    CallContext ctx;
    if (!Engine::Instance().Resolve(loginId, &ctx, &err))
    {
        Journal(name, "", loginId, command, args, err);
        Fail(err);
        return false;
    }
    *serial = ctx.device->desc.serial;
    if (Engine::Instance().Inject(name, *serial, command, &err))
    {
        Journal(name, *serial, loginId, command, args, err);
        Fail(err);
        return false;
    }
    return true;
}

// Journals first, then turns err into the return value of the C call: 0 goes to Succeed, anything
// else to Fail. Callers that return a handle ignore the result and use it just for these effects.
ORBNET_BOOL Finish(const char* name, const std::string& serial, int loginId, uint32_t command, const std::string& args,
                   uint32_t err)
{
    Journal(name, serial, loginId, command, args, err);
    return err == 0 ? Succeed() : Fail(err);
}

// badPresets is not read from the site text; it arrives through SetFishEyeRecords and makes single
// entries of a group read fail.
bool Bad(const OrbNetSim::FishEyeRecords& r, uint32_t number)
{
    return std::find(r.badPresets.begin(), r.badPresets.end(), number) != r.badPresets.end();
}

// Members read by type: a missing member or one of another type gives the
// default (a site file is outside input; the fuzzer feeds it anything).
uint32_t UIntOr(const Json::Value& v, const char* key, uint32_t def)
{
    // The const operator[] yields a null value for a missing key instead of adding one, but v
    // itself must be an object or null, which callers check first. A negative number is not a
    // UInt, so -1 gives def.
    const Json::Value& m = v[key];
    return m.isUInt() ? m.asUInt() : def;
}

int IntOr(const Json::Value& v, const char* key, int def)
{
    const Json::Value& m = v[key];
    return m.isInt() ? m.asInt() : def;
}

float FloatOr(const Json::Value& v, const char* key, float def)
{
    const Json::Value& m = v[key];
    if (!m.isNumeric())
        return def;
    const double d = m.asDouble();
    // The bound keeps the narrowing to float defined and drops infinities. It does not clamp to
    // the picture: 5 is stored as 5, although a preset request accepts just 0 to 1.
    return std::isfinite(d) && std::fabs(d) <= 1e6 ? static_cast<float>(d) : def;
}

} // namespace

// Builds the new map without the lock and swaps it in at the end, so other threads see either the
// old site or the new one. Text that does not parse, or has no "devices" array, leaves the new map
// empty and thereby clears the records of the previous site.
void LoadFishEye(const std::string& json)
{
    std::map<std::pair<std::string, int>, OrbNetSim::FishEyeRecords> channels;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errs;
    std::istringstream in(json);
    if (Json::parseFromStream(builder, in, &root, &errs) && root.isObject() && root["devices"].isArray())
    {
        for (const auto& d : root["devices"])
        {
            if (!d.isObject() || !d["serial"].isString() || !d["fisheye"].isObject())
                continue;
            const Json::Value& f = d["fisheye"];
            OrbNetSim::FishEyeRecords r;
            r.presetGroups = UIntOr(f, "presetGroups", 1);
            r.pathGroups = UIntOr(f, "pathGroups", 1);
            r.outputMode = static_cast<uint8_t>(UIntOr(f, "outputMode", ORBNET_FISHEYE_STREAM_MODE_FISHEYE));
            for (const auto& p : f["presets"])
            {
                // Number 0 is left out because a patrol point with preset 0 counts as empty. The
                // remaining presets keep their file order, which decides the group each one is
                // read in.
                if (!p.isObject() || !p["number"].isUInt() || p["number"].asUInt() == 0)
                    continue;
                ORBNET_FISHEYE_PRESET e{};
                e.dwSize = sizeof e;
                e.dwPresetNum = p["number"].asUInt();
                e.fX = FloatOr(p, "x", 0.5f);
                e.fY = FloatOr(p, "y", 0.5f);
                e.wZoom = static_cast<uint16_t>(UIntOr(p, "zoom", 0));
                r.presets.push_back(e);
            }
            for (const auto& p : f["paths"])
            {
                // A path with more than 32 points is dropped whole rather than cut, which also
                // bounds the writes to struPoint below.
                if (!p.isObject() || !p["number"].isUInt() || !p["points"].isArray() || p["points"].size() > 32)
                    continue;
                ORBNET_FISHEYE_CRUISE_PATH e{};
                e.dwSize = sizeof e;
                e.dwPathNum = p["number"].asUInt();
                Json::ArrayIndex i = 0;
                for (const auto& pt : p["points"])
                {
                    // The index advances before the type check, so a malformed point still uses up
                    // its slot and later points keep their positions. With points A, 7, B, A lands
                    // in slot 0, slot 1 stays zeroed and B lands in slot 2.
                    ORBNET_FISHEYE_CRUISE_POINT& s = e.struPoint[i++];
                    if (!pt.isObject())
                        continue;
                    s.dwPresetNum = UIntOr(pt, "preset", 0);
                    s.fX = FloatOr(pt, "x", 0.5f);
                    s.fY = FloatOr(pt, "y", 0.5f);
                    s.wZoom = static_cast<uint16_t>(UIntOr(pt, "zoom", 0));
                    s.byDwell = static_cast<uint8_t>(UIntOr(pt, "dwell", 0));
                    s.bySpeed = static_cast<uint8_t>(UIntOr(pt, "speed", 0));
                }
                r.paths.push_back(e);
            }
            // A later device entry with the same serial and channel replaces the earlier one. The
            // channel defaults to 1.
            channels[{d["serial"].asString(), IntOr(f, "channel", 1)}] = std::move(r);
        }
    }
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().channels = std::move(channels);
    // Status channels opened against the previous site end here; a later send on one is refused as
    // an unknown handle.
    Reg().handles.clear();
}

// FishEyeGetDeviceConfig treats whatever is not the preset command as the patrol path command, so
// other commands must be kept away from it by this test.
bool IsFishEyeGroupCommand(uint32_t command)
{
    return command == ORBNET_GET_FISHEYE_PRESET || command == ORBNET_GET_FISHEYE_CRUISE;
}

// Guards FishEyeRemoteControl in the same way: there, a command other than the preset one is
// decoded as a patrol request.
bool IsFishEyeControl(uint32_t command)
{
    return command == ORBNET_FISHEYE_PRESET_CTRL || command == ORBNET_FISHEYE_CRUISE_CTRL;
}

// Rewrites the stored count record from the registry, so that a read of it reflects presets and
// paths edited since. Other commands, and channels without fisheye records, leave the store
// untouched. The store is guarded by the engine lock, which the caller should hold; the lock order
// is then engine first, registry second, and code holding the registry mutex must not take the
// engine lock.
void FishEyeRefreshStore(DeviceState& dev, uint32_t command, int channel)
{
    if (command != ORBNET_GET_FISHEYE_PRESET_NUM && command != ORBNET_GET_FISHEYE_CRUISE_NUM)
        return;
    // Filled inside the inner block so that the registry mutex is released before the store is
    // written.
    ORBNET_FISHEYE_COUNT count{};
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto it = Reg().channels.find({dev.desc.serial, channel});
        if (it == Reg().channels.end())
            return;
        const bool presets = command == ORBNET_GET_FISHEYE_PRESET_NUM;
        count.dwTotal = static_cast<uint32_t>(presets ? it->second.presets.size() : it->second.paths.size());
        count.dwGroups = presets ? it->second.presetGroups : it->second.pathGroups;
    }
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&count);
    dev.store[std::make_pair(command, static_cast<int64_t>(channel))].assign(b, b + sizeof count);
}

// Reads one group of presets or paths into dwCount fixed-size slots. A slot that cannot be filled
// is zeroed and gets status 1 while the call itself still succeeds, so callers must look at the
// status list and not just the return value. lpStatusList must have room for dwCount entries; its
// size is not passed and cannot be checked.
ORBNET_BOOL FishEyeGetDeviceConfig(int lUserID, uint32_t dwCommand, uint32_t dwCount, const void* lpInBuffer,
                                   uint32_t dwInBufferSize, uint32_t* lpStatusList, void* lpOutBuffer,
                                   uint32_t dwOutBufferSize)
{
    const char* name = "ORBNET_GetDeviceConfig";
    const std::string args = "count=" + std::to_string(dwCount);
    std::string serial;
    if (!Begin(name, lUserID, dwCommand, args, &serial))
        return 0;
    const bool presets = dwCommand == ORBNET_GET_FISHEYE_PRESET;
    const uint32_t entry = presets ? sizeof(ORBNET_FISHEYE_PRESET) : sizeof(ORBNET_FISHEYE_CRUISE_PATH);
    if (dwCount == 0 || !lpInBuffer || dwInBufferSize != sizeof(ORBNET_FISHEYE_GROUP_COND) || !lpStatusList ||
        !lpOutBuffer)
        return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
    // Multiplied in 64 bits, since a large dwCount could wrap a 32-bit product to a small number
    // and pass the check.
    if (dwOutBufferSize < static_cast<uint64_t>(dwCount) * entry)
        return Finish(name, serial, lUserID, dwCommand, args, ORBNET_INSUFFICIENT_BUFFER);
    ORBNET_FISHEYE_GROUP_COND cond;
    // Copied out rather than cast, because the caller's buffer need not be aligned for the
    // structure.
    std::memcpy(&cond, lpInBuffer, sizeof cond);
    if (cond.dwSize != sizeof cond || cond.dwGroup == 0)
        return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(Reg().mutex);
    // An unknown channel gets a default entry here, which FishEyeRefreshStore will find from then
    // on.
    const OrbNetSim::FishEyeRecords& r = Reg().channels[{serial, static_cast<int>(cond.dwChannel)}];
    const uint32_t total = static_cast<uint32_t>(presets ? r.presets.size() : r.paths.size());
    const uint32_t groups = presets ? r.presetGroups : r.pathGroups;
    // Groups hold total / groups + 1 entries each, the last one the rest.
    const uint32_t per = groups ? total / groups + 1 : total;
    if (groups == 0 || cond.dwGroup > groups)
        return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
    uint8_t* out = static_cast<uint8_t*>(lpOutBuffer);
    std::memset(out, 0, static_cast<size_t>(dwCount) * entry);
    for (uint32_t i = 0; i < dwCount; ++i)
    {
        // Groups count from 1. In the case of 10 presets, reading group 3 with dwCount 4 gives 8
        // to 11: the first two are copied, the last two keep status 1.
        const uint64_t at = static_cast<uint64_t>(cond.dwGroup - 1) * per + i;
        // Set to failed first, so each continue below leaves the slot marked; it becomes 0 once
        // the entry has been copied.
        lpStatusList[i] = 1;
        if (at >= total)
            continue;
        if (presets)
        {
            const ORBNET_FISHEYE_PRESET& p = r.presets[at];
            if (Bad(r, p.dwPresetNum))
                continue;
            std::memcpy(out + i * entry, &p, entry);
        }
        else
        {
            std::memcpy(out + i * entry, &r.paths[at], entry);
        }
        lpStatusList[i] = 0;
    }
    return Finish(name, serial, lUserID, dwCommand, args, 0);
}

// Edits the stored presets or paths. Both branches check the size, copy the request, check its
// fields and then hold the lock to the end, so finding an entry and changing it are one step for
// other threads.
ORBNET_BOOL FishEyeRemoteControl(int lUserID, uint32_t dwCommand, const void* lpInBuffer, uint32_t dwInBufferSize)
{
    const char* name = "ORBNET_RemoteControl";
    // Extended once the request has been decoded; a request of the wrong size is therefore
    // journalled with its size alone.
    std::string args = "size=" + std::to_string(dwInBufferSize);
    std::string serial;
    if (!Begin(name, lUserID, dwCommand, args, &serial))
        return 0;
    if (dwCommand == ORBNET_FISHEYE_PRESET_CTRL)
    {
        ORBNET_FISHEYE_PRESET_PARAM req;
        if (!lpInBuffer || dwInBufferSize != sizeof req)
            return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
        std::memcpy(&req, lpInBuffer, sizeof req);
        args += " sub=" + std::to_string(req.dwSubCmd) + " preset=" + std::to_string(req.iPresetNum);
        // Written as a negated range so that NaN is refused too, since its comparisons are false.
        // The coordinates must be in range even when a preset is being cleared.
        if (req.dwSize != sizeof req || req.iPresetNum < 1 || !(req.fX >= 0 && req.fX <= 1) ||
            !(req.fY >= 0 && req.fY <= 1))
            return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto& list = Reg().channels[{serial, static_cast<int>(req.dwChannel)}].presets;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const ORBNET_FISHEYE_PRESET& p)
                               { return p.dwPresetNum == static_cast<uint32_t>(req.iPresetNum); });
        if (req.dwSubCmd == ORBNET_FISHEYE_SET_PRESET)
        {
            ORBNET_FISHEYE_PRESET p{};
            p.dwSize = sizeof p;
            p.dwPresetNum = static_cast<uint32_t>(req.iPresetNum);
            p.fX = req.fX;
            p.fY = req.fY;
            p.wZoom = req.wZoom;
            // Overwriting keeps the preset's place in the list, while a new number goes to the
            // end. Either way, the grouping seen by FishEyeGetDeviceConfig follows the list order.
            if (it != list.end())
                *it = p;
            else
                list.push_back(p);
        }
        else if (req.dwSubCmd == ORBNET_FISHEYE_CLE_PRESET)
        {
            // Clearing a preset that does not exist is an error, so a second clear of the same
            // number fails.
            if (it == list.end())
                return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
            list.erase(it);
        }
        else
        {
            return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
        }
        return Finish(name, serial, lUserID, dwCommand, args, 0);
    }
    ORBNET_PTZ_CRUISE_PARAM req;
    if (!lpInBuffer || dwInBufferSize != sizeof req)
        return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
    std::memcpy(&req, lpInBuffer, sizeof req);
    args += " sub=" + std::to_string(req.dwSubCmd) + " path=" + std::to_string(req.wPathNum) +
            " point=" + std::to_string(req.wPointNum) + " value=" + std::to_string(req.wValue);
    // Point numbers run from 1 to 32 and become array indexes below. Deleting a whole path uses no
    // point, so its point number is not checked.
    if (req.dwSize != sizeof req || req.wPathNum < 1 ||
        (req.dwSubCmd != ORBNET_FISHEYE_DEL_SEQ && (req.wPointNum < 1 || req.wPointNum > 32)))
        return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto& paths = Reg().channels[{serial, static_cast<int>(req.dwChannel)}].paths;
    auto it = std::find_if(paths.begin(), paths.end(),
                           [&](const ORBNET_FISHEYE_CRUISE_PATH& p) { return p.dwPathNum == req.wPathNum; });
    if (req.dwSubCmd == ORBNET_FISHEYE_DEL_SEQ)
    {
        if (it == paths.end())
            return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
        paths.erase(it);
        return Finish(name, serial, lUserID, dwCommand, args, 0);
    }
    if (it == paths.end())
    {
        // Filling a point is the one request that creates a path; setting dwell or speed, or
        // clearing a point, needs an existing one.
        if (req.dwSubCmd != ORBNET_FISHEYE_FILL_PRE_SEQ)
            return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
        ORBNET_FISHEYE_CRUISE_PATH path{};
        path.dwSize = sizeof path;
        path.dwPathNum = req.wPathNum;
        paths.push_back(path);
        // push_back may move the vector's storage and invalidate the old iterator, so it is taken
        // again.
        it = paths.end() - 1;
    }
    ORBNET_FISHEYE_CRUISE_POINT& pt = it->struPoint[req.wPointNum - 1];
    switch (req.dwSubCmd)
    {
    case ORBNET_FISHEYE_FILL_PRE_SEQ:
        // For this request wValue carries the preset number. Refilling a slot leaves its dwell as
        // it was, and its speed too unless that was 0.
        pt.dwPresetNum = req.wValue;
        pt.fX = req.fX;
        pt.fY = req.fY;
        pt.wZoom = req.wZoom;
        if (pt.bySpeed == 0)
            pt.bySpeed = 1; // a filled slot is no longer empty
        break;
    case ORBNET_FISHEYE_SET_SEQ_DWELL:
    case ORBNET_FISHEYE_SET_SEQ_SPEED:
        // Dwell and speed apply to a filled slot, recognised by a nonzero preset number. The value
        // must fit in one byte, and speed 0 is refused because a filled slot is kept at 1 or more;
        // dwell 0 is allowed.
        if (pt.dwPresetNum == 0 || req.wValue > 255 ||
            (req.dwSubCmd == ORBNET_FISHEYE_SET_SEQ_SPEED && req.wValue == 0))
            return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
        (req.dwSubCmd == ORBNET_FISHEYE_SET_SEQ_DWELL ? pt.byDwell : pt.bySpeed) = static_cast<uint8_t>(req.wValue);
        break;
    case ORBNET_FISHEYE_CLE_PRE_SEQ:
        // Empties the slot without shifting the others. The path stays in the list even when its
        // last point is cleared.
        pt = ORBNET_FISHEYE_CRUISE_POINT{};
        break;
    default:
        return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
    }
    return Finish(name, serial, lUserID, dwCommand, args, 0);
}

} // namespace OrbNetInternal

using namespace OrbNetInternal;

namespace OrbNetSim
{

// Replaces the whole entry, so drags recorded so far and the list of bad presets are overwritten
// too. Open status channels are not affected.
void SetFishEyeRecords(const std::string& serial, int channel, const FishEyeRecords& records)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().channels[{serial, channel}] = records;
}

// Returns a copy taken under the lock, which stays unchanged by later calls. An unknown channel
// gives default records and is not added. Drags sent over a status channel can be read back here.
FishEyeRecords GetFishEyeRecords(const std::string& serial, int channel)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().channels.find({serial, channel});
    return it == Reg().channels.end() ? FishEyeRecords() : it->second;
}

// Forgets the records and closes the open status channels, but handle numbers continue from where
// they were.
void ResetFishEye()
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().channels.clear();
    Reg().handles.clear();
}

} // namespace OrbNetSim

extern "C"
{

    ORBNET_BOOL ORBNET_GetDeviceStatus(int lUserID, uint32_t dwCommand, uint32_t dwCount, const void* lpInBuffer,
                                       uint32_t dwInBufferSize, uint32_t* lpStatusList, void* lpOutBuffer,
                                       uint32_t dwOutBufferSize)
    {
        const char* name = "ORBNET_GetDeviceStatus";
        const std::string args = "count=" + std::to_string(dwCount);
        std::string serial;
        if (!Begin(name, lUserID, dwCommand, args, &serial))
            return 0;
        if (dwCommand != ORBNET_GET_FISHEYE_STREAM_MODE)
            return Finish(name, serial, lUserID, dwCommand, args, ORBNET_NOSUPPORT);
        // The input is a single 32-bit channel number, so one entry of exactly 4 bytes is
        // accepted. The status list is optional here, unlike in the group read.
        if (dwCount != 1 || !lpInBuffer || dwInBufferSize != 4 || !lpOutBuffer)
            return Finish(name, serial, lUserID, dwCommand, args, ORBNET_PARAMETER_ERROR);
        if (dwOutBufferSize < sizeof(ORBNET_FISHEYE_STREAM_STATUS))
            return Finish(name, serial, lUserID, dwCommand, args, ORBNET_INSUFFICIENT_BUFFER);
        int32_t channel = 0;
        std::memcpy(&channel, lpInBuffer, 4);
        ORBNET_FISHEYE_STREAM_STATUS status{};
        status.dwSize = sizeof status;
        {
            std::lock_guard<std::mutex> lock(Reg().mutex);
            auto it = Reg().channels.find({serial, channel});
            // A channel without records reports the fisheye mode, the same default LoadFishEye
            // uses when "outputMode" is missing.
            status.byStreamMode =
                it == Reg().channels.end() ? uint8_t(ORBNET_FISHEYE_STREAM_MODE_FISHEYE) : it->second.outputMode;
        }
        std::memcpy(lpOutBuffer, &status, sizeof status);
        if (lpStatusList)
            lpStatusList[0] = 0;
        return Finish(name, serial, lUserID, dwCommand, args, 0);
    }

    // Opens a status channel and returns its handle, or -1 on failure; 0 is not used as a handle.
    // The input buffer and callback are ignored, so the callback is never called.
    int ORBNET_StartRemoteConfig(int lUserID, uint32_t dwCommand, const void* /*lpInBuffer*/,
                                 uint32_t /*dwInBufferSize*/, ORBNET_REMOTECONFIG_CB /*cbStateCallback*/,
                                 void* /*pUserData*/)
    {
        const char* name = "ORBNET_StartRemoteConfig";
        std::string serial;
        if (!Begin(name, lUserID, dwCommand, "", &serial))
            return -1;
        if (dwCommand != ORBNET_FISHEYE_STATUS)
        {
            Finish(name, serial, lUserID, dwCommand, "", ORBNET_NOSUPPORT);
            return -1;
        }
        int handle = 0;
        {
            std::lock_guard<std::mutex> lock(Reg().mutex);
            handle = Reg().nextHandle++;
            // Keeps the serial and login, because later sends pass just the handle.
            Reg().handles[handle] = {serial, lUserID};
        }
        Finish(name, serial, lUserID, dwCommand, "handle=" + std::to_string(handle), 0);
        return handle;
    }

    ORBNET_BOOL ORBNET_SendRemoteConfig(int lHandle, uint32_t dwDataType, const void* pSendBuf, uint32_t dwBufSize)
    {
        const char* name = "ORBNET_SendRemoteConfig";
        const std::string args = "handle=" + std::to_string(lHandle) + " type=" + std::to_string(dwDataType);
        // Begin is not used here: the handle stands in for the login, and neither a login lookup
        // nor an injected fault takes place. The lock is held to the end because the iterator is
        // still used for the journal entries.
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto it = Reg().handles.find(lHandle);
        if (it == Reg().handles.end())
            return Finish(name, "", -1, 0, args, ORBNET_PARAMETER_ERROR);
        const std::string serial = it->second.first;
        if (dwDataType != ORBNET_FISHEYE_DRAG_DATA || !pSendBuf || dwBufSize != sizeof(ORBNET_FISHEYE_DRAG))
            return Finish(name, serial, it->second.second, 0, args, ORBNET_PARAMETER_ERROR);
        ORBNET_FISHEYE_DRAG drag;
        std::memcpy(&drag, pSendBuf, sizeof drag);
        // The channel comes from the drag itself, so one handle can serve several channels of its
        // device. Drags are appended in the order they arrive and their values are not checked.
        Reg().channels[{serial, static_cast<int>(drag.dwChannel)}].drags.push_back(drag);
        return Finish(name, serial, it->second.second, 0, args, 0);
    }

    ORBNET_BOOL ORBNET_StopRemoteConfig(int lHandle)
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        // erase returns the number of entries removed, so stopping a handle twice fails the second
        // time. The entry is gone before journalling, and the call is recorded without serial or
        // login.
        const bool known = Reg().handles.erase(lHandle) > 0;
        return Finish("ORBNET_StopRemoteConfig", "", -1, 0, "handle=" + std::to_string(lHandle),
                      known ? 0 : ORBNET_PARAMETER_ERROR);
    }

} // extern "C"
