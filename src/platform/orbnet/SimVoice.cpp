// Voice talk and broadcast of the simulated devices: one talk per device,
// members that join and leave a running broadcast.
#include "platform/orbnet/OrbNetSimVoice.h"
#include "platform/orbnet/OrbNetState.h"
#include "platform/orbnet/OrbNetVoice.h"
#include "platform/orbnet/SimEngine.h"

#include <map>
#include <mutex>
#include <string>

namespace OrbNetInternal {
namespace {

// State shared by the calls below and guarded by its mutex. The two counters only go up, so a
// handle or index that has been closed is not given to a later talk or member.
struct Registry {
    std::mutex mutex;
    std::map<int, std::string> talks;       // handle -> serial
    int nextTalk = 0;
    bool broadcast = false;
    std::map<int, std::string> members;     // index -> serial
    int nextMember = 0;
};

// Allocated once and never deleted, so that a call made while static objects are being destroyed
// still finds a live mutex and live maps.
Registry& Reg()
{
    static Registry* r = new Registry;
    return *r;
}

// The functions below call this after their lock on the registry has ended, so the engine is not
// entered with that mutex held.
void Record(const char* name, const std::string& serial, int loginId, const std::string& args, bool ok, uint32_t error)
{
    OrbNetSim::JournalEntry e;
    e.call = name;
    e.serial = serial;
    e.loginId = loginId;
    e.args = args;
    e.ok = ok;
    e.error = error;
    Engine::Instance().Record(e);
}

// The serial of a live login, or an error recorded for the call.
bool Device(const char* name, int loginId, const std::string& args, std::string* serial)
{
    uint32_t err = 0;
    if (!IsInitialised()) {
        Record(name, "", loginId, args, false, ORBNET_NOINIT);
        Fail(ORBNET_NOINIT);
        return false;
    }
    CallContext ctx;
    if (!Engine::Instance().Resolve(loginId, &ctx, &err)) {
        // No device is known yet, so the entry carries the login but an empty serial.
        Record(name, "", loginId, args, false, err);
        Fail(err);
        return false;
    }
    *serial = ctx.device->desc.serial;
    // Asked only after the login is resolved, because an injected failure is looked up by call
    // name and serial.
    if (Engine::Instance().Inject(name, *serial, 0, &err)) {
        Record(name, *serial, loginId, args, false, err);
        Fail(err);
        return false;
    }
    return true;
}

} // namespace
} // namespace OrbNetInternal

using namespace OrbNetInternal;

extern "C" {

// A talk belongs to the device, not to the login: a second login to the same serial is refused
// while the first one's talk is open.
int ORBNET_StartVoiceCom_V30(int lUserID, uint32_t dwVoiceChan, ORBNET_BOOL /*bNeedCBNoEncData*/,
                             ORBNET_VOICEDATA_CALLBACK /*fVoiceDataCallBack*/, void* /*pUser*/)
{
    const char* name = "ORBNET_StartVoiceCom_V30";
    const std::string args = "channel=" + std::to_string(dwVoiceChan);
    std::string serial;
    if (!Device(name, lUserID, args, &serial))
        return -1;
    uint32_t err = 0;
    int handle = -1;
    {
        // The search and the insertion share one lock, so two threads cannot both find the device
        // free.
        std::lock_guard<std::mutex> lock(Reg().mutex);
        bool busy = false;
        for (const auto& t : Reg().talks)
            busy = busy || t.second == serial;
        // The channel is tested before the device's state, so channel 2 on a busy device gives
        // ORBNET_PARAMETER_ERROR, not ORBNET_OPERNOPERMIT. A refused call uses up no number: the
        // first talk that opens gets handle 0 and the next one 1.
        if (dwVoiceChan != 1)
            err = ORBNET_PARAMETER_ERROR;
        else if (busy)
            err = ORBNET_OPERNOPERMIT;
        else
            Reg().talks[handle = Reg().nextTalk++] = serial;
    }
    Record(name, serial, lUserID, args, err == 0, err);
    if (err != 0) {
        Fail(err);
        return -1;
    }
    Succeed();
    return handle;
}

// Needs no login. An empty serial after the search means that the handle was not found, as when a
// talk is stopped a second time.
ORBNET_BOOL ORBNET_StopVoiceCom(int lVoiceComHandle)
{
    const std::string args = "handle=" + std::to_string(lVoiceComHandle);
    std::string serial;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto it = Reg().talks.find(lVoiceComHandle);
        if (it != Reg().talks.end()) {
            serial = it->second;
            Reg().talks.erase(it);
        }
    }
    Record("ORBNET_StopVoiceCom", serial, -1, args, !serial.empty(), serial.empty() ? ORBNET_PARAMETER_ERROR : 0);
    return serial.empty() ? Fail(ORBNET_PARAMETER_ERROR) : Succeed();
}

// Starting a broadcast that already runs succeeds and keeps its members.
ORBNET_BOOL ORBNET_ClientAudioStart_V30(ORBNET_VOICEDATA_CALLBACK /*fVoiceDataCallBack*/, void* /*pUser*/)
{
    const char* name = "ORBNET_ClientAudioStart_V30";
    uint32_t err = 0;
    if (!IsInitialised()) {
        err = ORBNET_NOINIT;
    } else if (!Engine::Instance().Inject(name, "", 0, &err)) {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Reg().broadcast = true;
    }
    Record(name, "", -1, "", err == 0, err);
    return err == 0 ? Succeed() : Fail(err);
}

ORBNET_BOOL ORBNET_ClientAudioStop(void)
{
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Reg().broadcast = false;
        // Members go together with the flag, so none outlasts its broadcast. nextMember is left
        // alone, so an old index cannot hit a member of the next broadcast.
        Reg().members.clear();
    }
    Record("ORBNET_ClientAudioStop", "", -1, "", true, 0);
    return Succeed();
}

int ORBNET_AddDVR_V30(int lUserID, uint32_t dwVoiceChan)
{
    const char* name = "ORBNET_AddDVR_V30";
    const std::string args = "channel=" + std::to_string(dwVoiceChan);
    std::string serial;
    if (!Device(name, lUserID, args, &serial))
        return -1;
    uint32_t err = 0;
    int index = -1;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        // A member can only join a running broadcast, and this is tested first: without one, even
        // a wrong channel reports ORBNET_OPERATION_FAILED.
        if (!Reg().broadcast)
            err = ORBNET_OPERATION_FAILED;
        else if (dwVoiceChan != 1)
            err = ORBNET_PARAMETER_ERROR;
        else
            Reg().members[index = Reg().nextMember++] = serial;
    }
    Record(name, serial, lUserID, args, err == 0, err);
    if (err != 0) {
        Fail(err);
        return -1;
    }
    Succeed();
    return index;
}

// Success is 0 and failure is -1, the reverse sense of ORBNET_StopVoiceCom, so a caller must not
// test the result as a boolean.
int ORBNET_DelDVR_V30(int lVoiceHandle)
{
    std::string serial;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        auto it = Reg().members.find(lVoiceHandle);
        if (it != Reg().members.end()) {
            serial = it->second;
            Reg().members.erase(it);
        }
    }
    const bool ok = !serial.empty();
    Record("ORBNET_DelDVR_V30", serial, -1, "index=" + std::to_string(lVoiceHandle), ok,
           ok ? 0 : ORBNET_PARAMETER_ERROR);
    if (!ok) {
        Fail(ORBNET_PARAMETER_ERROR);
        return -1;
    }
    Succeed();
    return 0;
}

} // extern "C"

namespace OrbNetSim {

// Copies the serials in handle order, which is the order in which the talks were opened.
std::vector<std::string> OpenTalks()
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    std::vector<std::string> v;
    for (const auto& t : Reg().talks)
        v.push_back(t.second);
    return v;
}

bool BroadcastRunning()
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    return Reg().broadcast;
}

// The serials in the order of joining, copied so that the caller needs no lock.
std::vector<std::string> BroadcastMembers()
{
    std::lock_guard<std::mutex> lock(Reg().mutex);
    std::vector<std::string> v;
    for (const auto& m : Reg().members)
        v.push_back(m.second);
    return v;
}

} // namespace OrbNetSim
