// The camera-side half of fisheye PTZ: the presets and patrol paths a
// fisheye camera keeps for the client's virtual PTZ (positions and zooms of
// the dewarped PTZ view), and the camera's own fisheye functions. GUI thread
// only; no state besides the camera's address.
#pragma once

#include "platform/orbnet/OrbNetFishEye.h"

#include <cstdint>
#include <vector>

namespace PreviewLogical
{

// Address of one camera channel as the library knows it. A user ID of -1 means no login; HasLogin
// looks at that field and not at the channel.
struct PTZInfo
{
    int lUserID = -1;
    int iChannel = -1;
};

// One stored view of the virtual PTZ. A wZoom of 2500 stands for 2.5.
struct FishEyePresetInfo
{
    int32_t iPresetNum = 0;
    float fX = 0;
    float fY = 0;
    uint16_t wZoom = 0; // thousandths
};

// One stop on a cruise path. Points read from a camera have a nonzero bySpeed, because slots with
// speed 0 are dropped as unused.
struct FishEyeCruisePtInfo
{
    FishEyePresetInfo struPreset;
    uint8_t byDwell = 0;
    uint8_t bySpeed = 0;
};

struct FishEyeCruisePathInfo
{
    int32_t iPathNum = 0;
    // Used points in the camera's slot order with the gaps removed; can be empty.
    std::vector<FishEyeCruisePtInfo> vecPoints;
};

// Works on whichever camera its PTZInfo names at the moment of the call. It keeps no copy of
// presets or paths, so each read goes to the camera again.
class CFishEyePTZCtrl
{
public:
    // The PTZInfo is borrowed: it must outlive this object or be replaced first. Null detaches the
    // object, after which methods that check for it return false.
    void SetPTZCtrlImpl(PTZInfo* pInfo) { m_pInfo = pInfo; }

    bool GetAllPresets(std::vector<FishEyePresetInfo>& vecPresets);
    bool AddPreset(const FishEyePresetInfo& struPreset);
    bool RemovePreset(const FishEyePresetInfo& struPreset);
    bool GetAllCruisePaths(std::vector<FishEyeCruisePathInfo>& vecPaths);
    bool AddPresetToCruise(int iPath, int iPoint, const FishEyePresetInfo& struPreset);
    bool SetCruisePtDwell(int iPath, int iPoint, int iDwell);
    bool SetCruisePtSpeed(int iPath, int iPoint, int iSpeed);
    bool RemovePresetFromCurisePt(int iPath, int iPoint);
    bool RemoveCurisePath(int iPath);
    // Public so that a caller can send a ready-made cruise request under a user ID of its own
    // choice.
    bool WrapRemoteControlCruise(int lUserID, const ORBNET_PTZ_CRUISE_PARAM& struRequest);
    bool GetPresertCount(int& iCount);
    bool GetCruiseCount(int& iCount);
    bool GetFishEyeMode(tagFISHEYE_STREAM_OUTPUT_MODE_& eMode);
    bool GetPTZPos(tagNET_VCA_POINT& struPoint);
    bool SetPTZPos(const tagNET_VCA_POINT& struPoint);
    bool RegisterFishEyeStatus(int& lHandle, int lUserID, ORBNET_REMOTECONFIG_CB pCallback, void* pUser);
    bool UnregisterFishEyeStatus(int lHandle);
    // lHandle belongs to the caller, who gets it from RegisterFishEyeStatus; this class does not
    // store it.
    bool Drag(int lHandle, const tagNET_VCA_POINT& struFirst, const tagNET_VCA_POINT& struSecond, int iValue);
    bool Control(uint32_t dwCommand, bool bStop, int iSpeed);
    bool Preset(uint32_t dwCommand, uint32_t dwNumber);
    bool Cruise(uint32_t dwCommand, int iPath, int iPoint, int iValue);

private:
    // True once there is a PTZInfo with a user ID other than -1. Tests the pointer first, so it
    // can be called before SetPTZCtrlImpl.
    bool HasLogin() const { return m_pInfo && m_pInfo->lUserID != -1; }
    // The total of a count record for channel 1.
    bool ReadCount(uint32_t dwCommand, ORBNET_FISHEYE_COUNT& struCount) const;
    // pPreset may be null for edits that carry no position.
    bool SendCruise(uint32_t dwSubCmd, int iPath, int iPoint, uint16_t wValue, const FishEyePresetInfo* pPreset);
    // Reads every group of entries into rows of entrySize bytes.
    bool ReadGroups(uint32_t dwCountCommand, uint32_t dwCommand, uint32_t dwEntrySize,
                    std::vector<std::vector<uint8_t>>& vecEntries) const;

    // Not owned and read afresh on each call, so changes to the PTZInfo take effect at once.
    PTZInfo* m_pInfo = nullptr;
};

// Bundles a CFishEyePTZCtrl with the PTZInfo it points to, so the address lives exactly as long as
// its user. The methods below forward unchanged. As the pointer is set on construction, whether a
// login exists depends on the user ID alone.
class CFishEyePTZCtrlStream
{
public:
    CFishEyePTZCtrlStream() { m_ctrl.SetPTZCtrlImpl(&m_info); }
    // Copying is barred because the copied m_ctrl would still point to the m_info of the source
    // object and would dangle once that was destroyed. Declaring these also rules out implicit
    // moves.
    CFishEyePTZCtrlStream(const CFishEyePTZCtrlStream&) = delete;
    CFishEyePTZCtrlStream& operator=(const CFishEyePTZCtrlStream&) = delete;

    // Changes the address for later calls without contacting a camera. Passing -1 as the user ID
    // returns to the state before login; a status session already registered is not stopped.
    void SetStream(int lUserID, int iChannel)
    {
        m_info.lUserID = lUserID;
        m_info.iChannel = iChannel;
    }

    bool GetAllPresets(std::vector<FishEyePresetInfo>& v) { return m_ctrl.GetAllPresets(v); }
    bool AddPreset(const FishEyePresetInfo& p) { return m_ctrl.AddPreset(p); }
    bool RemovePreset(const FishEyePresetInfo& p) { return m_ctrl.RemovePreset(p); }
    bool GetAllCruisePaths(std::vector<FishEyeCruisePathInfo>& v) { return m_ctrl.GetAllCruisePaths(v); }
    bool AddPresetToCruise(int iPath, int iPoint, const FishEyePresetInfo& p)
    {
        return m_ctrl.AddPresetToCruise(iPath, iPoint, p);
    }
    bool SetCruisePtDwell(int iPath, int iPoint, int iDwell) { return m_ctrl.SetCruisePtDwell(iPath, iPoint, iDwell); }
    bool SetCruisePtSpeed(int iPath, int iPoint, int iSpeed) { return m_ctrl.SetCruisePtSpeed(iPath, iPoint, iSpeed); }
    bool RemovePresetFromCurisePt(int iPath, int iPoint) { return m_ctrl.RemovePresetFromCurisePt(iPath, iPoint); }
    bool RemoveCurisePath(int iPath) { return m_ctrl.RemoveCurisePath(iPath); }
    // Goes out under the lUserID argument, not the one stored by SetStream; RegisterFishEyeStatus
    // does likewise.
    bool WrapRemoteControlCruise(int lUserID, const ORBNET_PTZ_CRUISE_PARAM& r)
    {
        return m_ctrl.WrapRemoteControlCruise(lUserID, r);
    }
    bool GetPresertCount(int& iCount) { return m_ctrl.GetPresertCount(iCount); }
    bool GetCruiseCount(int& iCount) { return m_ctrl.GetCruiseCount(iCount); }
    bool GetFishEyeMode(tagFISHEYE_STREAM_OUTPUT_MODE_& eMode) { return m_ctrl.GetFishEyeMode(eMode); }
    bool GetPTZPos(tagNET_VCA_POINT& p) { return m_ctrl.GetPTZPos(p); }
    bool SetPTZPos(const tagNET_VCA_POINT& p) { return m_ctrl.SetPTZPos(p); }
    bool RegisterFishEyeStatus(int& lHandle, int lUserID, ORBNET_REMOTECONFIG_CB pCallback, void* pUser)
    {
        return m_ctrl.RegisterFishEyeStatus(lHandle, lUserID, pCallback, pUser);
    }
    bool UnregisterFishEyeStatus(int lHandle) { return m_ctrl.UnregisterFishEyeStatus(lHandle); }
    bool Drag(int lHandle, const tagNET_VCA_POINT& a, const tagNET_VCA_POINT& b, int iValue)
    {
        return m_ctrl.Drag(lHandle, a, b, iValue);
    }
    bool Control(uint32_t dwCommand, bool bStop, int iSpeed) { return m_ctrl.Control(dwCommand, bStop, iSpeed); }
    bool Preset(uint32_t dwCommand, uint32_t dwNumber) { return m_ctrl.Preset(dwCommand, dwNumber); }
    bool Cruise(uint32_t dwCommand, int iPath, int iPoint, int iValue)
    {
        return m_ctrl.Cruise(dwCommand, iPath, iPoint, iValue);
    }

private:
    // m_ctrl holds a pointer to this member.
    PTZInfo m_info;
    CFishEyePTZCtrl m_ctrl;
};

} // namespace PreviewLogical
