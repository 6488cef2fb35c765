// PTZ of the simulated cameras: a model per channel that the commands move,
// so that what a camera reports follows what it was told.
#include "platform/orbnet/OrbNetPTZ.h"
#include "platform/orbnet/OrbNetSimPTZ.h"
#include "platform/orbnet/OrbNetState.h"
#include "platform/orbnet/SimEngine.h"
#include "platform/orbnet/SimVideo.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace OrbNetInternal {
namespace {

struct Route {
    ORBNET_CRUISE_POINT points[32] = {};
};

struct ChannelPTZ {
    OrbNetSim::PTZState state;
    std::map<int, Route> routes;
};

struct Registry {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, ChannelPTZ> channels;
    std::map<std::string, std::vector<int>> ptzChannels;   // devices that name their PTZ channels
};

Registry& Reg()
{
    static Registry* r = new Registry;
    return *r;
}

} // namespace

bool IsPTZChannel(const std::string& serial, int channel)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().ptzChannels.find(serial);
    return it == Reg().ptzChannels.end() ||
           std::find(it->second.begin(), it->second.end(), channel) != it->second.end();
}

bool PTZViewOf(const std::string& serial, int channel, View* view)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().channels.find(std::make_pair(serial, channel));
    if (it == Reg().channels.end())
        return false;
    const OrbNetSim::PTZPosition& p = it->second.state.position;
    view->pan = p.pan;
    view->tilt = p.tilt;
    view->zoom = p.zoom;
    return true;
}

namespace {

void Record(const char* name, const std::string& serial, int loginId, int channel, const std::string& args, bool ok,
            uint32_t error)
{
    OrbNetSim::JournalEntry e;
    e.call = name;
    e.serial = serial;
    e.loginId = loginId;
    e.channel = channel;
    e.args = args;
    e.ok = ok;
    e.error = error;
    Engine::Instance().Record(e);
}

// Login, online device, existing channel and no injected fault; the serial
// of the device on success.
bool Begin(const char* name, int loginId, int channel, const std::string& args, std::string* serial)
{
    uint32_t err = 0;
    if (!IsInitialised()) {
        Record(name, "", loginId, channel, args, false, ORBNET_NOINIT);
        Fail(ORBNET_NOINIT);
        return false;
    }
    CallContext ctx;
    if (!Engine::Instance().Resolve(loginId, &ctx, &err)) {
        Record(name, "", loginId, channel, args, false, err);
        Fail(err);
        return false;
    }
    *serial = ctx.device->desc.serial;
    if (Engine::Instance().Inject(name, *serial, 0, &err)) {
        Record(name, *serial, loginId, channel, args, false, err);
        Fail(err);
        return false;
    }
    std::string chName;
    bool online = false;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
        found = Engine::Instance().ChannelInfo(*ctx.device, channel, &chName, &online);
    }
    if (!found || !online || !IsPTZChannel(*serial, channel)) {
        err = !found ? ORBNET_CHANNEL_ERROR : !online ? ORBNET_CHAN_ERRSTATUS : ORBNET_NOSUPPORT;
        Record(name, *serial, loginId, channel, args, false, err);
        Fail(err);
        return false;
    }
    return true;
}

ORBNET_BOOL Finish(const char* name, const std::string& serial, int loginId, int channel, const std::string& args,
                   uint32_t err)
{
    Record(name, serial, loginId, channel, args, err == 0, err);
    return err == 0 ? Succeed() : Fail(err);
}

void Move(OrbNetSim::PTZState& s, uint32_t command, int speed)
{
    int dPan = 0;
    int dTilt = 0;
    switch (command) {
    case ORBNET_TILT_UP: dTilt = 1; break;
    case ORBNET_TILT_DOWN: dTilt = -1; break;
    case ORBNET_PAN_LEFT: dPan = -1; break;
    case ORBNET_PAN_RIGHT: dPan = 1; break;
    case ORBNET_UP_LEFT: dPan = -1; dTilt = 1; break;
    case ORBNET_UP_RIGHT: dPan = 1; dTilt = 1; break;
    case ORBNET_DOWN_LEFT: dPan = -1; dTilt = -1; break;
    case ORBNET_DOWN_RIGHT: dPan = 1; dTilt = -1; break;
    default: break;
    }
    // One start moves by its speed in degrees: a deterministic stand-in for
    // a motion that lasts until the stop.
    s.position.pan = ((s.position.pan + dPan * speed) % 360 + 360) % 360;
    s.position.tilt = std::max(-90, std::min(90, s.position.tilt + dTilt * speed));
}

uint32_t Control(OrbNetSim::PTZState& s, uint32_t command, bool stop, int speed)
{
    switch (command) {
    case ORBNET_LIGHT_PWRON: s.light = !stop; return 0;
    case ORBNET_WIPER_PWRON: s.wiper = !stop; return 0;
    case ORBNET_PAN_AUTO: s.autoPan = !stop; return 0;
    default: break;
    }
    if (command >= ORBNET_ZOOM_IN && command <= ORBNET_IRIS_CLOSE) {
        if (!stop) {
            const int d = (command % 2 == 1) ? 1 : -1;   // odd: in, near, open
            if (command <= ORBNET_ZOOM_OUT)
                s.position.zoom = std::max(1, std::min(32, s.position.zoom + d));
            else if (command <= ORBNET_FOCUS_FAR)
                s.focus += d;
            else
                s.iris += d;
        }
    } else if (command >= ORBNET_TILT_UP && command <= ORBNET_DOWN_RIGHT) {
        if (!stop)
            Move(s, command, speed);
    } else {
        return ORBNET_PARAMETER_ERROR;
    }
    if (stop) {
        if (s.moving == command) {
            s.moving = 0;
            s.movingSpeed = 0;
        }
    } else {
        s.moving = command;
        s.movingSpeed = speed;
    }
    return 0;
}

} // namespace

void LoadPTZChannels(const std::string& json)
{
    std::map<std::string, std::vector<int>> named;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errs;
    std::istringstream in(json);
    if (Json::parseFromStream(builder, in, &root, &errs) && root.isObject() && root["devices"].isArray()) {
        for (const auto& d : root["devices"]) {
            if (!d.isObject() || !d["serial"].isString() || !d["ptzChannels"].isArray())
                continue;
            std::vector<int>& list = named[d["serial"].asString()];
            for (const auto& c : d["ptzChannels"])
                if (c.isInt())
                    list.push_back(c.asInt());
        }
    }
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().ptzChannels = std::move(named);
}

} // namespace OrbNetInternal

using namespace OrbNetInternal;

extern "C" {

ORBNET_BOOL ORBNET_PTZControlWithSpeed_Other(int lUserID, int lChannel, uint32_t dwPTZCommand, uint32_t dwStop,
                                             uint32_t dwSpeed)
{
    const char* name = "ORBNET_PTZControlWithSpeed_Other";
    std::ostringstream args;
    args << "command=" << dwPTZCommand << " stop=" << dwStop << " speed=" << dwSpeed;
    std::string serial;
    if (!Begin(name, lUserID, lChannel, args.str(), &serial))
        return 0;
    uint32_t err = ORBNET_PARAMETER_ERROR;
    if (dwStop <= 1 && dwSpeed >= 1 && dwSpeed <= 7) {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        err = Control(Reg().channels[std::make_pair(serial, lChannel)].state, dwPTZCommand, dwStop == 1,
                      static_cast<int>(dwSpeed));
    }
    return Finish(name, serial, lUserID, lChannel, args.str(), err);
}

ORBNET_BOOL ORBNET_PTZPreset_Other(int lUserID, int lChannel, uint32_t dwPTZPresetCmd, uint32_t dwPresetIndex)
{
    const char* name = "ORBNET_PTZPreset_Other";
    std::ostringstream args;
    args << "command=" << dwPTZPresetCmd << " preset=" << dwPresetIndex;
    std::string serial;
    if (!Begin(name, lUserID, lChannel, args.str(), &serial))
        return 0;
    uint32_t err = 0;
    const int preset = static_cast<int>(dwPresetIndex);
    if (dwPresetIndex < 1 || dwPresetIndex > 255) {
        err = ORBNET_PARAMETER_ERROR;
    } else {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        OrbNetSim::PTZState& s = Reg().channels[std::make_pair(serial, lChannel)].state;
        auto it = s.presets.find(preset);
        switch (dwPTZPresetCmd) {
        case ORBNET_SET_PRESET: s.presets[preset] = s.position; break;
        case ORBNET_CLE_PRESET:
            if (it == s.presets.end())
                err = ORBNET_NOSUPPORT;
            else
                s.presets.erase(it);
            break;
        case ORBNET_GOTO_PRESET:
            if (it == s.presets.end())
                err = ORBNET_NOSUPPORT;
            else
                s.position = it->second;
            break;
        default: err = ORBNET_PARAMETER_ERROR; break;
        }
    }
    return Finish(name, serial, lUserID, lChannel, args.str(), err);
}

ORBNET_BOOL ORBNET_PTZCruise_Other(int lUserID, int lChannel, uint32_t dwPTZCruiseCmd, uint8_t byCruiseRoute,
                                   uint8_t byCruisePoint, uint16_t wInput)
{
    const char* name = "ORBNET_PTZCruise_Other";
    std::ostringstream args;
    args << "command=" << dwPTZCruiseCmd << " route=" << int(byCruiseRoute) << " point=" << int(byCruisePoint)
         << " value=" << wInput;
    std::string serial;
    if (!Begin(name, lUserID, lChannel, args.str(), &serial))
        return 0;
    uint32_t err = 0;
    if (byCruiseRoute < 1 || byCruiseRoute > 32) {
        err = ORBNET_PARAMETER_ERROR;
    } else {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        ChannelPTZ& c = Reg().channels[std::make_pair(serial, lChannel)];
        const bool pointOk = byCruisePoint >= 1 && byCruisePoint <= 32;
        ORBNET_CRUISE_POINT* p = pointOk ? &c.routes[byCruiseRoute].points[byCruisePoint - 1] : nullptr;
        switch (dwPTZCruiseCmd) {
        case ORBNET_FILL_PRE_SEQ:
        case ORBNET_SET_SEQ_DWELL:
        case ORBNET_SET_SEQ_SPEED:
            if (!p || wInput > 255) {
                err = ORBNET_PARAMETER_ERROR;
                break;
            }
            if (dwPTZCruiseCmd == ORBNET_FILL_PRE_SEQ)
                p->presetNum = static_cast<uint8_t>(wInput);
            else if (dwPTZCruiseCmd == ORBNET_SET_SEQ_DWELL)
                p->dwell = static_cast<uint8_t>(wInput);
            else
                p->speed = static_cast<uint8_t>(wInput);
            break;
        case ORBNET_CLE_PRE_SEQ:
            if (!p)
                err = ORBNET_PARAMETER_ERROR;
            else
                *p = ORBNET_CRUISE_POINT{};
            break;
        case ORBNET_RUN_SEQ:
            if (c.routes[byCruiseRoute].points[0].presetNum == 0)
                err = ORBNET_NOSUPPORT;
            else
                c.state.runningRoute = byCruiseRoute;
            break;
        case ORBNET_STOP_SEQ:
            if (c.state.runningRoute == byCruiseRoute)
                c.state.runningRoute = 0;
            break;
        case ORBNET_BEGIN_SEQ_SET:
        case ORBNET_END_SEQ_SET: break;
        default: err = ORBNET_PARAMETER_ERROR; break;
        }
    }
    return Finish(name, serial, lUserID, lChannel, args.str(), err);
}

ORBNET_BOOL ORBNET_PTZTrack_Other(int lUserID, int lChannel, uint32_t dwPTZTrackCmd)
{
    const char* name = "ORBNET_PTZTrack_Other";
    const std::string args = "command=" + std::to_string(dwPTZTrackCmd);
    std::string serial;
    if (!Begin(name, lUserID, lChannel, args, &serial))
        return 0;
    uint32_t err = 0;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        OrbNetSim::PTZState& s = Reg().channels[std::make_pair(serial, lChannel)].state;
        switch (dwPTZTrackCmd) {
        case ORBNET_STA_MEM_CRUISE: s.recordingPattern = true; s.runningPattern = false; break;
        case ORBNET_STO_MEM_CRUISE:
            if (s.recordingPattern)
                s.patternRecorded = true;
            s.recordingPattern = false;
            break;
        case ORBNET_RUN_CRUISE:
            if (!s.patternRecorded)
                err = ORBNET_NOSUPPORT;
            else
                s.runningPattern = true;
            break;
        case ORBNET_STOP_CRUISE: s.runningPattern = false; break;
        default: err = ORBNET_PARAMETER_ERROR; break;
        }
    }
    return Finish(name, serial, lUserID, lChannel, args, err);
}

ORBNET_BOOL ORBNET_GetPTZCruise(int lUserID, int lChannel, int lCruiseRoute, ORBNET_CRUISE_RET* lpCruiseRet)
{
    const char* name = "ORBNET_GetPTZCruise";
    const std::string args = "route=" + std::to_string(lCruiseRoute);
    std::string serial;
    if (!Begin(name, lUserID, lChannel, args, &serial))
        return 0;
    uint32_t err = 0;
    if (!lpCruiseRet || lCruiseRoute < 1 || lCruiseRoute > 32) {
        err = ORBNET_PARAMETER_ERROR;
    } else {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        *lpCruiseRet = ORBNET_CRUISE_RET{};
        const ChannelPTZ& c = Reg().channels[std::make_pair(serial, lChannel)];
        auto it = c.routes.find(lCruiseRoute);
        if (it != c.routes.end()) {
            // The route as the device reports it: points with a preset, in order.
            int n = 0;
            for (const ORBNET_CRUISE_POINT& p : it->second.points)
                if (p.presetNum != 0)
                    lpCruiseRet->struCruisePoint[n++] = p;
        }
    }
    return Finish(name, serial, lUserID, lChannel, args, err);
}

ORBNET_BOOL ORBNET_PTZSelZoomIn_EX(int lUserID, int lChannel, const ORBNET_POINT_FRAME* pStruPointFrame)
{
    const char* name = "ORBNET_PTZSelZoomIn_EX";
    std::ostringstream args;
    if (pStruPointFrame)
        args << "frame=" << pStruPointFrame->xTop << "," << pStruPointFrame->yTop << "," << pStruPointFrame->xBottom
             << "," << pStruPointFrame->yBottom;
    std::string serial;
    if (!Begin(name, lUserID, lChannel, args.str(), &serial))
        return 0;
    uint32_t err = 0;
    if (!pStruPointFrame) {
        err = ORBNET_PARAMETER_ERROR;
    } else {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        OrbNetSim::PTZState& s = Reg().channels[std::make_pair(serial, lChannel)].state;
        const ORBNET_POINT_FRAME& f = *pStruPointFrame;
        // Centre on the frame's middle (a picture spans 60 x 40 degrees at
        // zoom 1); a frame drawn right to left zooms out.
        const int cx = (f.xTop + f.xBottom) / 2 - 128;
        const int cy = (f.yTop + f.yBottom) / 2 - 128;
        s.position.pan = ((s.position.pan + cx * 60 / 256 / s.position.zoom) % 360 + 360) % 360;
        s.position.tilt = std::max(-90, std::min(90, s.position.tilt - cy * 40 / 256 / s.position.zoom));
        const int w = std::abs(f.xBottom - f.xTop);
        if (w > 0)
            s.position.zoom = f.xBottom > f.xTop ? std::min(32, s.position.zoom * 2) : std::max(1, s.position.zoom / 2);
        ++s.zoomFrames;
    }
    return Finish(name, serial, lUserID, lChannel, args.str(), err);
}

} // extern "C"

namespace OrbNetSim {

bool GetPTZState(const std::string& serial, int channel, PTZState* state)
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().channels.find(std::make_pair(serial, channel));
    if (it == Reg().channels.end())
        return false;
    if (state)
        *state = it->second.state;
    return true;
}

void ResetPTZ()
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().channels.clear();
}

} // namespace OrbNetSim
