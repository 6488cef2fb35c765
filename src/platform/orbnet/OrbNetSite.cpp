// The C interface of the device network library over the simulator.
#include "platform/orbnet/OrbNetState.h"
#include "platform/orbnet/SimEngine.h"
#include "platform/orbnet/SimFishEye.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

namespace OrbNetInternal {

bool SiteStart()
{
    // Reached from ORBNET_Init when the count rises from 0; returning false makes Init take its
    // count back and fail.
    return Engine::Instance().EnsureLoaded();
}

void SiteStop()
{
    // Released with the library: pending reports and every login.
    Engine::Instance().Stop();
    // The engine is stopped before its logins are dropped; ORBNET_Cleanup has already ended the
    // live streams by then.
    Engine::Instance().DropLogins();
}

namespace {

// One journal entry per call, written when the call returns.
class Call {
public:
    // The login id defaults to -1 for calls made without a login, such as ORBNET_Login_V30, which
    // journals its new id as an argument instead.
    Call(const char* name, int loginId = -1, uint32_t command = 0, int channel = 0)
    {
        m_entry.call = name;
        m_entry.loginId = loginId;
        m_entry.command = command;
        m_entry.channel = channel;
    }
    ~Call() { Engine::Instance().Record(m_entry); }

    // Appends name=value to the entry's arguments, with a space between pairs: Arg("size",
    // 268).Arg("port", 80) gives "size=268 port=80". Any type that streams to an ostream will do,
    // but a null C string must be replaced by the caller first, as the functions below do with "".
    template <typename T>
    Call& Arg(const char* name, const T& value)
    {
        std::ostringstream ss;
        ss << value;
        if (!m_entry.args.empty())
            m_entry.args += ' ';
        m_entry.args += name;
        m_entry.args += '=';
        m_entry.args += ss.str();
        return *this;
    }
    void Serial(const std::string& s) { m_entry.serial = s; }

    // Ok and Err settle both the journal entry and the thread's last error, so a function ends
    // through one of them; the destructor then records whatever was set last.
    ORBNET_BOOL Ok()
    {
        m_entry.ok = true;
        m_entry.error = 0;
        return Succeed();
    }
    ORBNET_BOOL Err(uint32_t err)
    {
        m_entry.ok = false;
        m_entry.error = err;
        Log(3, m_entry.call + " failed: " + std::to_string(err));
        return Fail(err);
    }

    // Common start of a call on a login: library initialised, login live,
    // injected faults. False: the call failed with the error already set.
    bool Begin(CallContext* ctx, bool requireOnline = true)
    {
        uint32_t err = 0;
        if (!IsInitialised()) {
            Err(ORBNET_NOINIT);
            return false;
        }
        if (!Engine::Instance().Resolve(m_entry.loginId, ctx, &err, requireOnline)) {
            // Resolve can fail with the device already found, for instance when it must be online;
            // the serial is then still journalled, so the failure can be traced to a device.
            if (ctx->device)
                m_entry.serial = ctx->device->desc.serial;
            Err(err);
            return false;
        }
        m_entry.serial = ctx->device->desc.serial;
        // Faults are injected after the login resolved, because the match needs the device's
        // serial besides the call name and command.
        if (Engine::Instance().Inject(m_entry.call.c_str(), m_entry.serial, m_entry.command, &err)) {
            Err(err);
            return false;
        }
        return true;
    }

private:
    OrbNetSim::JournalEntry m_entry;
};

// Reads a fixed-size text field that may lack a terminator: it stops at the first zero byte or
// after len bytes. A 32-byte field holding "abc" and zeros gives 3 characters; a completely filled
// one gives 32.
std::string Text(const unsigned char* p, uint16_t len)
{
    if (!p || len == 0)
        return std::string();
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, len));
}

// Maps the request's quality code to the encoder's quality: 0 gives 90, 1 gives 75, and every
// other code, valid or not, gives 60.
int QualityOf(uint16_t code)
{
    switch (code) {
    case 0: return 90;
    case 1: return 75;
    default: return 60;
    }
}

} // namespace
} // namespace OrbNetInternal

using namespace OrbNetInternal;

extern "C" {

ORBNET_BOOL ORBNET_SetExceptionCallBack_V30(uint32_t nMessage, void* /*hWnd*/,
                                           ORBNET_EXCEPTION_CALLBACK fExceptionCallBack, void* pUser)
{
    Call call("ORBNET_SetExceptionCallBack_V30");
    call.Arg("message", nMessage).Arg("callback", fExceptionCallBack ? "set" : "none");
    Engine::Instance().SetExceptionCallback(fExceptionCallBack, pUser);
    return call.Ok();
}

int ORBNET_Login_V30(const char* sDVRIP, uint16_t wDVRPort, const char* sUserName, const char* sPassword,
                     ORBNET_DEVICEINFO_V30* lpDeviceInfo)
{
    const std::string address = sDVRIP ? sDVRIP : "";
    const std::string user = sUserName ? sUserName : "";
    Call call("ORBNET_Login_V30");
    call.Arg("address", address).Arg("port", wDVRPort).Arg("user", user);   // never the password
    // Begin cannot be used here because no login exists yet, so its initialisation check and fault
    // injection are repeated by hand.
    if (!IsInitialised()) {
        call.Err(ORBNET_NOINIT);
        return -1;
    }
    if (address.empty() || lpDeviceInfo == nullptr) {
        call.Err(ORBNET_PARAMETER_ERROR);
        return -1;
    }
    uint32_t err = 0;
    // Without a login the serial has to be looked up from address and port, so that a fault set
    // for one device can hit its login.
    if (Engine::Instance().Inject("ORBNET_Login_V30", Engine::Instance().SerialAt(address, wDVRPort), 0, &err)) {
        call.Err(err);
        return -1;
    }
    std::string serial;
    int id = Engine::Instance().Login(address, wDVRPort, user, sPassword ? sPassword : "", lpDeviceInfo, &err,
                                      &serial);
    // Set before the result is checked, so a refused login is journalled with the serial too, if
    // the engine found one.
    call.Serial(serial);
    if (id < 0) {
        call.Err(err);
        return -1;
    }
    call.Arg("loginId", id);
    Log(2, "login " + std::to_string(id) + " to " + address + ":" + std::to_string(wDVRPort));
    // The return value is the login id, not Ok's 1; Ok is called for the journal entry and to
    // clear the last error.
    call.Ok();
    return id;
}

ORBNET_BOOL ORBNET_Logout_V30(int lUserID)
{
    Call call("ORBNET_Logout_V30", lUserID);
    CallContext ctx;
    // An offline device is accepted here, so that a client can still release its login after the
    // connection has gone.
    if (!call.Begin(&ctx, false))
        return 0;
    Engine::Instance().Logout(lUserID);
    return call.Ok();
}

// Shared body of both resolve functions, which differ in the name used for journal and fault
// injection and in whether a port is wanted. The device can be given by name, serial or both; a
// missing one is passed on as an empty string.
static ORBNET_BOOL ResolveSvr(const char* name, const char* sServerIP, uint16_t wServerPort,
                              const unsigned char* sDVRName, uint16_t wDVRNameLen,
                              const unsigned char* sDVRSerialNumber, uint16_t wDVRSerialLen, char* sGetIP,
                              uint32_t* dwPort)
{
    const std::string server = sServerIP ? sServerIP : "";
    const std::string devName = Text(sDVRName, wDVRNameLen);
    const std::string serial = Text(sDVRSerialNumber, wDVRSerialLen);
    Call call(name);
    call.Arg("server", server).Arg("port", wServerPort).Arg("name", devName).Arg("serial", serial);
    if (!IsInitialised())
        return call.Err(ORBNET_NOINIT);
    if (server.empty() || sGetIP == nullptr)
        return call.Err(ORBNET_PARAMETER_ERROR);
    uint32_t err = 0;
    if (Engine::Instance().Inject(name, Engine::Instance().SerialAtServer(server, wServerPort, devName, serial), 0,
                                  &err))
        return call.Err(err);
    std::string address, found;
    uint16_t port = 0;
    if (!Engine::Instance().ResolveByServer(server, wServerPort, devName, serial, &address, &port, &err, &found))
        return call.Err(err);
    call.Serial(found);
    // The caller's buffer must hold at least 65 bytes. At most 64 are copied, so the last zero
    // always remains as terminator and a longer address is cut. On failure the buffer is not
    // touched.
    std::memset(sGetIP, 0, 65);
    std::memcpy(sGetIP, address.data(), address.size() < 64 ? address.size() : 64);
    // The port is optional: ORBNET_GetDVRIPByResolveSvr passes null and gets the address alone.
    if (dwPort)
        *dwPort = port;
    return call.Ok();
}

ORBNET_BOOL ORBNET_GetDVRIPByResolveSvr_EX(const char* sServerIP, uint16_t wServerPort, const unsigned char* sDVRName,
                                          uint16_t wDVRNameLen, const unsigned char* sDVRSerialNumber,
                                          uint16_t wDVRSerialLen, char* sGetIP, uint32_t* dwPort)
{
    return ResolveSvr("ORBNET_GetDVRIPByResolveSvr_EX", sServerIP, wServerPort, sDVRName, wDVRNameLen,
                      sDVRSerialNumber, wDVRSerialLen, sGetIP, dwPort);
}

ORBNET_BOOL ORBNET_GetDVRIPByResolveSvr(const char* sServerIP, uint16_t wServerPort, const unsigned char* sDVRName,
                                       uint16_t wDVRNameLen, const unsigned char* sDVRSerialNumber,
                                       uint16_t wDVRSerialLen, char* sGetIP)
{
    return ResolveSvr("ORBNET_GetDVRIPByResolveSvr", sServerIP, wServerPort, sDVRName, wDVRNameLen, sDVRSerialNumber,
                      wDVRSerialLen, sGetIP, nullptr);
}

ORBNET_BOOL ORBNET_GetDVRConfig(int lUserID, uint32_t dwCommand, int lChannel, void* lpOutBuffer,
                               uint32_t dwOutBufferSize, uint32_t* lpBytesReturned)
{
    Call call("ORBNET_GetDVRConfig", lUserID, dwCommand, lChannel);
    call.Arg("size", dwOutBufferSize);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    uint32_t err = 0;
    // Taken after Begin and held until the answer is written. As call was declared earlier, it is
    // destroyed later, so the journal entry is recorded after the lock is released.
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    // Must come before GetConfig and under the same lock, so that the read sees the refreshed
    // fisheye records.
    FishEyeRefreshStore(*ctx.device, dwCommand, lChannel);
    if (!Engine::Instance().GetConfig(*ctx.device, dwCommand, lChannel, lpOutBuffer, dwOutBufferSize,
                                      lpBytesReturned, &err))
        return call.Err(err);
    return call.Ok();
}

ORBNET_BOOL ORBNET_SetDVRConfig(int lUserID, uint32_t dwCommand, int lChannel, const void* lpInBuffer,
                               uint32_t dwInBufferSize)
{
    Call call("ORBNET_SetDVRConfig", lUserID, dwCommand, lChannel);
    call.Arg("size", dwInBufferSize);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    uint32_t err = 0;
    // Same pattern as the read above: the device is changed under the engine's lock, and the
    // journal entry follows once it is released.
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    if (!Engine::Instance().SetConfig(*ctx.device, dwCommand, lChannel, lpInBuffer, dwInBufferSize, &err))
        return call.Err(err);
    return call.Ok();
}

ORBNET_BOOL ORBNET_GetDVRWorkState_V30(int lUserID, ORBNET_WORKSTATE_V30* lpWorkState)
{
    Call call("ORBNET_GetDVRWorkState_V30", lUserID);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    // Checked after Begin, so a bad login is reported ahead of a null buffer.
    if (!lpWorkState)
        return call.Err(ORBNET_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
    Engine::Instance().WorkState(*ctx.device, lpWorkState);
    return call.Ok();
}

ORBNET_BOOL ORBNET_GetDeviceAbility(int lUserID, uint32_t dwAbilityType, const char* pInBuf, uint32_t dwInLength,
                                   char* pOutBuf, uint32_t dwOutLength)
{
    // Built from pointer and length, since the request may be binary and contain zero bytes.
    std::string request = pInBuf && dwInLength > 0 ? std::string(pInBuf, dwInLength) : std::string();
    Call call("ORBNET_GetDeviceAbility", lUserID, dwAbilityType);
    // For these two types the request is a binary channel number, not text, so it is journalled as
    // a number. The bytes are copied rather than cast because the buffer need not be aligned; a
    // request under 4 bytes shows as channel 0.
    if (dwAbilityType == ORBNET_ABILITY_PICTURE_CAPTURE || dwAbilityType == ORBNET_ABILITY_COMPRESSION_RECORD) {
        int channel = 0;
        if (request.size() >= 4)
            std::memcpy(&channel, request.data(), 4);
        call.Arg("channel", channel);
    } else {
        call.Arg("request", request);
    }
    call.Arg("size", dwOutLength);
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    if (!pOutBuf)
        return call.Err(ORBNET_PARAMETER_ERROR);
    std::vector<char> answer;
    uint32_t err = 0;
    {
        std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
        // A device may demand a minimum buffer for an ability, however short the answer: with a
        // minimum of 2048, a buffer of 1024 fails here even if the answer has 300 bytes.
        auto min = ctx.device->abilityMinBuffer.find(dwAbilityType);
        if (min != ctx.device->abilityMinBuffer.end() && dwOutLength < min->second)
            return call.Err(ORBNET_INSUFFICIENT_BUFFER);
        if (!Engine::Instance().Ability(*ctx.device, dwAbilityType, request, &answer, &err))
            return call.Err(err);
    }
    // The answer is a local copy, so size check and copy need no lock. It is delivered whole or
    // not at all, and bytes behind it keep their old content.
    if (answer.size() > dwOutLength)
        return call.Err(ORBNET_INSUFFICIENT_BUFFER);
    std::memcpy(pOutBuf, answer.data(), answer.size());
    return call.Ok();
}

ORBNET_BOOL ORBNET_CaptureJPEGPicture(int lUserID, int lChannel, const ORBNET_JPEGPARA* lpJpegPara,
                                     const char* sPicFileName)
{
    Call call("ORBNET_CaptureJPEGPicture", lUserID, 0, lChannel);
    if (lpJpegPara)
        call.Arg("sizeCode", lpJpegPara->wPicSize).Arg("quality", lpJpegPara->wPicQuality);
    call.Arg("file", sPicFileName ? sPicFileName : "");
    CallContext ctx;
    if (!call.Begin(&ctx))
        return 0;
    // The path may have at most 259 characters. The pointer tests come first, as strlen and the
    // later uses need valid pointers.
    if (!lpJpegPara || !sPicFileName || !*sPicFileName || std::strlen(sPicFileName) > 259)
        return call.Err(ORBNET_PARAMETER_ERROR);
    std::string name;
    bool online = false;
    bool accepted = false;
    int64_t clockOffset = 0;
    {
        // What the picture needs from the device is copied out under the lock; encoding and
        // writing the file happen after its release, so a slow disk does not hold up other calls.
        std::lock_guard<std::mutex> lock(Engine::Instance().Lock());
        if (!Engine::Instance().ChannelInfo(*ctx.device, lChannel, &name, &online))
            return call.Err(ORBNET_CHANNEL_ERROR);
        // The size code must be in the device's own list and also be known to PictureSize below;
        // failing either gives ORBNET_NOSUPPORT.
        for (int code : ctx.device->JpegAccepted())
            accepted = accepted || code == lpJpegPara->wPicSize;
        clockOffset = ctx.device->clockOffset;
    }
    if (!online)
        return call.Err(ORBNET_CHAN_ERRSTATUS);
    int width = 0, height = 0;
    if (!accepted || !PictureSize(lpJpegPara->wPicSize, &width, &height))
        return call.Err(ORBNET_NOSUPPORT);
    // The stamp shows the device's clock, not the host's: an offset of 3600 seconds puts it one
    // hour ahead.
    std::time_t now = std::time(nullptr) + static_cast<std::time_t>(clockOffset);
    std::tm tmNow{};
    localtime_r(&now, &tmNow);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmNow);
    if (!WriteJpeg(sPicFileName, width, height, {name, stamp}, QualityOf(lpJpegPara->wPicQuality)))
        return call.Err(ORBNET_WRITEFILE_FAILED);
    return call.Ok();
}

} // extern "C"
