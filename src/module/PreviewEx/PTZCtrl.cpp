/*
 * Sends PTZ commands to a camera channel through the ORBNET library. The command methods are
 * written once in CPTZCommands and run through Issue, which asks the derived class for the
 * address, makes the library call and hands a refusal back to the derived class. CPTZCtrlStream
 * takes the address from a stream handle it holds, and CPTZCtrl from an implementation object set
 * from outside. A stream or implementation must therefore be set before commands can succeed.
 */
#include "module/PreviewEx/PTZCtrl.h"

#include "module/InfoMgr/DeviceMgr/Channel.h"

#include <mutex>

namespace Corvane {

namespace {

// Holds the speed to 1..7: 0 becomes 1 and 9 becomes 7.
int ClampSpeed(int iSpeed)
{
    return iSpeed < 1 ? 1 : (iSpeed > 7 ? 7 : iSpeed);
}

} // namespace

// ---- CPTZCtrlImplStream ------------------------------------------------------

CPTZCtrlImplStream::~CPTZCtrlImplStream()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Lets go of the stream while the lock is held; the member's own destruction comes after the
    // lock is released.
    m_hStream = CHandle<CStream>();
}

// Follows stream, channel and host device under the lock. An empty handle and a CHandleException
// on the way both end as -1, so callers have one value to test.
int CPTZCtrlImplStream::GetUserID()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    try {
        if (m_hStream.IsEmpty())
            return -1;
        return m_hStream->GetChannel()->GetHostDeviceUserID();
    } catch (const CHandleException&) {
        return -1;
    }
}

int CPTZCtrlImplStream::GetChannelNo()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    try {
        if (m_hStream.IsEmpty())
            return -1;
        return m_hStream->GetChannel()->GetChannelData().ChannelNo;
    } catch (const CHandleException&) {
        return -1;
    }
}

void CPTZCtrlImplStream::SetStream(const CHandle<CStream>& hStream)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_hStream = hStream;
}

// ---- CPTZCtrlStream ----------------------------------------------------------

CPTZCtrlStream::CPTZCtrlStream()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // The implementation is this object's own member, so Address always has one to ask.
    m_pImpl = &m_impl;
}

void CPTZCtrlStream::SetStream(const CHandle<CStream>& hStream)
{
    m_impl.SetStream(hStream);
}

bool CPTZCtrlStream::Address(int& iUserID, int& iChannel)
{
    {
        // The inner block drops the lock before the error is stored.
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        iUserID = m_pImpl->GetUserID();
        iChannel = m_pImpl->GetChannelNo();
    }
    if (iUserID != -1)
        return true;
    // No library call was made, so there is no new error to read; the code last kept in m_libError
    // is reported again.
    SetLastErrorCode(m_libError.GetLastErrorCode());
    return false;
}

// Stores the code twice: as this object's error and in m_libError, where Address finds it when the
// user ID is missing.
bool CPTZCtrlStream::Refused(const char* pszDebug)
{
    // Read before anything else, as a further library call could replace it.
    const uint32_t dwError = ORBNET_GetLastError();
    const uint64_t ullCode = CErrorMgr::CreateErrorCode(CErrorMgr::MAIN_PREVIEW, CErrorMgr::SUB_ORBNET, dwError);
    m_libError.SetLastErrorCode(ullCode);
    SetLastErrorCode(ullCode);
    if (pszDebug)
        Kivo_OutputDebug(pszDebug, static_cast<int>(dwError));
    return false;
}

// ---- CPTZCtrl ----------------------------------------------------------------

void CPTZCtrl::SetPTZCtrlImpl(CPTZCtrlImpl* pImpl)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Only the pointer is kept, so the implementation must stay alive until it is replaced or no
    // more commands are issued.
    m_pImpl = pImpl;
}

// Fails without storing an error code. With no implementation both outputs keep the caller's
// values.
bool CPTZCtrl::Address(int& iUserID, int& iChannel)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (!m_pImpl)
        return false;
    iUserID = m_pImpl->GetUserID();
    iChannel = m_pImpl->GetChannelNo();
    return iUserID != -1;
}

bool CPTZCtrl::Refused(const char* pszDebug)
{
    const uint32_t dwError = ORBNET_GetLastError();
    SetLastErrorCode(CErrorMgr::MAIN_PREVIEW, CErrorMgr::SUB_ORBNET, dwError);
    if (pszDebug)
        Kivo_OutputDebug(pszDebug, static_cast<int>(dwError));
    return false;
}

// ---- commands ----------------------------------------------------------------

template <class Derived>
template <class Call>
bool CPTZCommands<Derived>::Issue(Call call, const char* pszDebug)
{
    // Valid because each Derived inherits from CPTZCommands of itself; this reaches its Address
    // and Refused without virtual calls.
    Derived& self = static_cast<Derived&>(*this);
    int iUserID = -1;
    int iChannel = -1;
    // Refused is skipped here, since the library was not called and its last error would belong to
    // something else.
    if (!self.Address(iUserID, iChannel))
        return false;
    // Address has released its locks by now, so a slow library call does not hold up a change of
    // stream or implementation.
    if (call(iUserID, iChannel))
        return true;
    return self.Refused(pszDebug);
}

// The null text means that a refusal is stored but not traced.
template <class Derived>
bool CPTZCommands<Derived>::Control(uint32_t dwCommand, bool bStop, int iSpeed)
{
    return Issue(
        [&](int iUserID, int iChannel)
        {
            return ORBNET_PTZControlWithSpeed_Other(iUserID, iChannel, dwCommand, bStop ? 1u : 0u,
                                                    static_cast<uint32_t>(ClampSpeed(iSpeed)));
        },
        nullptr);
}

template <class Derived>
bool CPTZCommands<Derived>::Preset(uint32_t dwCommand, uint32_t dwPreset)
{
    return Issue([&](int iUserID, int iChannel)
                 { return ORBNET_PTZPreset_Other(iUserID, iChannel, dwCommand, dwPreset); },
                 "[qz]CPTZCtrl::Preset, ORBNET_PTZPreset error code [%d].");
}

// Route and point are cut to 8 bits and the value to 16: route 300 would be sent as 44.
template <class Derived>
bool CPTZCommands<Derived>::Cruise(uint32_t dwCommand, uint32_t uRoute, uint32_t uPoint, uint32_t uValue)
{
    return Issue(
        [&](int iUserID, int iChannel)
        {
            return ORBNET_PTZCruise_Other(iUserID, iChannel, dwCommand, static_cast<uint8_t>(uRoute),
                                          static_cast<uint8_t>(uPoint), static_cast<uint16_t>(uValue));
        },
        "[qz]CPTZCtrl::Cruise, ORBNET_PTZCruise, error code [%d]");
}

template <class Derived>
bool CPTZCommands<Derived>::Track(uint32_t dwCommand)
{
    return Issue([&](int iUserID, int iChannel) { return ORBNET_PTZTrack_Other(iUserID, iChannel, dwCommand); },
                 "[qz]CPTZCtrl::Track, ORBNET_PTZTrack error code [%d].");
}

// The library fills ret directly. Capturing it by reference works because Issue runs the call
// before returning.
template <class Derived>
bool CPTZCommands<Derived>::GetCruise(ORBNET_CRUISE_RET& ret, int iRoute)
{
    return Issue([&](int iUserID, int iChannel) { return ORBNET_GetPTZCruise(iUserID, iChannel, iRoute, &ret); },
                 "[qz]CPTZCtrl::GetCruise, ORBNET_GetPTZCruise error code [%d].");
}

template <class Derived>
bool CPTZCommands<Derived>::SelZoomIn(const ORBNET_POINT_FRAME& frame)
{
    return Issue([&](int iUserID, int iChannel) { return ORBNET_PTZSelZoomIn_EX(iUserID, iChannel, &frame); },
                 "[qz]CPTZCtrl::SelZoomIn, ORBNET_PTZSelZoomIn error code [%d].");
}

// The template bodies exist in this source file alone, so these lines generate the code that other
// files link to. A further class derived from CPTZCommands needs its own line here.
template class CPTZCommands<CPTZCtrlStream>;
template class CPTZCommands<CPTZCtrl>;

} // namespace Corvane
