// PTZ commands to the camera behind a stream, addressed by the login of its
// encoding device and its channel number: a command needs a logged-in
// device but no running live stream. Each command is one library call.
#pragma once

#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/Public/Error.h"
#include "module/Public/Handle.h"
#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNetPTZ.h"

#include <cstdint>

namespace Corvane {

// Where a PTZ command goes.
class CPTZCtrlImpl
{
public:
    virtual ~CPTZCtrlImpl() = default;
    // Device login ID, -1 when there is none.
    virtual int GetUserID() = 0;
    // Channel number, -1 when there is none.
    virtual int GetChannelNo() = 0;
};

// The address of the camera of a stream; handle errors read as -1.
class CPTZCtrlImplStream : public CPTZCtrlImpl
{
public:
    CPTZCtrlImplStream() = default;
    ~CPTZCtrlImplStream() override;
    int GetUserID() override;
    int GetChannelNo() override;
    void SetStream(const CHandle<CStream>& hStream);

private:
    CHandle<CStream> m_hStream;
    Kivo_Mutex m_mutex;
};

// The PTZ commands, each one library call on the camera that Derived
// addresses (Derived::Address) with Derived::Refused recording a refusal.
template <class Derived>
class CPTZCommands
{
public:
    // bStop false starts, true stops; the speed is clamped to 1..7.
    bool Control(uint32_t dwCommand, bool bStop, int iSpeed);
    bool Preset(uint32_t dwCommand, uint32_t dwPreset);
    // Route and point are cut to 8 bits, the value to 16.
    bool Cruise(uint32_t dwCommand, uint32_t uRoute, uint32_t uPoint, uint32_t uValue);
    bool Track(uint32_t dwCommand);
    bool GetCruise(ORBNET_CRUISE_RET& ret, int iRoute);
    bool SelZoomIn(const ORBNET_POINT_FRAME& frame);

private:
    // Resolves the channel, runs one SDK call on it and records the SDK error if refused.
    template <class Call>
    bool Issue(Call call, const char* pszDebug);
};

// The controller of the PTZ panel: commands for the stream it is bound to.
// A refused call keeps the library's error (main module 4, source 1) both as
// the last error and as the controller's last library error; a command
// without a login copies that library error into the last error.
class CPTZCtrlStream : public CBaseErrorCode, public CPTZCommands<CPTZCtrlStream>
{
public:
    CPTZCtrlStream();
    void SetStream(const CHandle<CStream>& hStream);

    const CBaseErrorCode& LibraryError() const { return m_libError; }

private:
    friend class CPTZCommands<CPTZCtrlStream>;
    bool Address(int& iUserID, int& iChannel);
    bool Refused(const char* pszDebug);

    CBaseErrorCode m_libError;
    Kivo_Mutex m_mutex;
    CPTZCtrlImpl* m_pImpl = nullptr;
    CPTZCtrlImplStream m_impl;
};

// The same commands over any address source. A command without a login
// fails and leaves the last error as it was.
class CPTZCtrl : public CBaseErrorCode, public CPTZCommands<CPTZCtrl>
{
public:
    void SetPTZCtrlImpl(CPTZCtrlImpl* pImpl);

private:
    friend class CPTZCommands<CPTZCtrl>;
    bool Address(int& iUserID, int& iChannel);
    bool Refused(const char* pszDebug);

    Kivo_Mutex m_mutex;
    CPTZCtrlImpl* m_pImpl = nullptr;
};

} // namespace Corvane
