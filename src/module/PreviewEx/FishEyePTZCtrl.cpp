/*
 * Reads and changes the fisheye presets and cruise paths kept on a camera through the ORBNET
 * library, and passes PTZ, drag and status requests to it. Lists are read in two steps: ReadCount
 * fetches the totals, then ReadGroups fetches the entries as raw rows, which GetAllPresets and
 * GetAllCruisePaths copy into the client's own structs. The edits from AddPresetToCruise to
 * RemoveCurisePath share SendCruise, which builds the request, and WrapRemoteControlCruise, which
 * sends it. User ID and channel come from the PTZInfo given to SetPTZCtrlImpl, so set that before
 * reading or changing a camera.
 */
#include "module/PreviewEx/FishEyePTZCtrl.h"

#include "platform/orbnet/OrbNetPTZ.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace PreviewLogical
{

namespace
{

// More entries than a camera keeps: a count record above it is not believed.
const uint32_t kMaxEntries = 4096;

// Returns a record zeroed throughout, with dwSize holding its own size. Clearing raw bytes suits
// plain C structs only, so T must have no virtual functions or owning members.
template <class T> T Sized()
{
    T rec;
    std::memset(&rec, 0, sizeof rec);
    rec.dwSize = sizeof rec;
    return rec;
}

} // namespace

bool CFishEyePTZCtrl::ReadCount(uint32_t dwCommand, ORBNET_FISHEYE_COUNT& struCount) const
{
    // Cleared before the call, so fields the library does not fill read as zero.
    std::memset(&struCount, 0, sizeof struCount);
    uint32_t dwReturned = 0;
    if (ORBNET_GetDVRConfig(m_pInfo->lUserID, dwCommand, 1, &struCount, sizeof struCount, &dwReturned))
        return true;
    ORBNET_GetLastError();
    return false;
}

// Appends rows to vecEntries without clearing it. False can come with rows already added, when a
// later group fails after earlier ones succeeded, and both callers still convert those rows.
bool CFishEyePTZCtrl::ReadGroups(uint32_t dwCountCommand, uint32_t dwCommand, uint32_t dwEntrySize,
                                 std::vector<std::vector<uint8_t>>& vecEntries) const
{
    ORBNET_FISHEYE_COUNT struCount;
    if (!ReadCount(dwCountCommand, struCount))
        return false;
    const uint32_t uTotal = struCount.dwTotal;
    const uint32_t uGroups = struCount.dwGroups;
    // This limit also bounds the reserve and the group buffers below, whose sizes derive from the
    // camera's total.
    if (uTotal > kMaxEntries)
        return false;
    // Each group but the last is taken to hold total / groups + 1 entries: 10 entries in 3 groups
    // give 10 / 3 + 1 = 4, so the requests ask for 4, 4 and 2. With no groups the division is
    // skipped and the loop does not run.
    const uint32_t uPer = uGroups != 0 ? uTotal / uGroups + 1 : uTotal;
    vecEntries.reserve(uTotal);
    for (uint32_t i = 1; i <= uGroups; ++i)
    {
        // The last group holds the rest.
        const int64_t n = i < uGroups ? static_cast<int64_t>(uPer)
                                      : static_cast<int64_t>(uTotal) - static_cast<int64_t>(uPer) * (uGroups - 1);
        // Only the last group can end here, as uPer is at least 1 inside the loop. A total of 0 in
        // 1 group gives 0, and 2 entries in 4 groups give 2 - 1 * 3 = -1; signed 64-bit arithmetic
        // keeps that negative instead of wrapping to a huge size.
        if (n <= 0)
            return true;
        ORBNET_FISHEYE_GROUP_COND struCond = Sized<ORBNET_FISHEYE_GROUP_COND>();
        struCond.dwChannel = static_cast<uint32_t>(m_pInfo->iChannel);
        // Group numbers start at 1, which is why the loop does too.
        struCond.dwGroup = i;
        std::vector<uint32_t> vecStatus(static_cast<size_t>(n), 0);
        std::vector<uint8_t> vecOut(static_cast<size_t>(n) * dwEntrySize, 0);
        if (!ORBNET_GetDeviceConfig(m_pInfo->lUserID, dwCommand, static_cast<uint32_t>(n), &struCond, sizeof struCond,
                                    vecStatus.data(), vecOut.data(), static_cast<uint32_t>(vecOut.size())))
        {
            ORBNET_GetLastError();
            return false;
        }
        // Entries have a status each and only those with status 0 are kept, so there can be fewer
        // rows than dwTotal. Row k covers the bytes from k * dwEntrySize up to (k + 1) *
        // dwEntrySize.
        for (int64_t k = 0; k < n; ++k)
            if (vecStatus[static_cast<size_t>(k)] == 0)
                vecEntries.emplace_back(vecOut.begin() + k * dwEntrySize, vecOut.begin() + (k + 1) * dwEntrySize);
    }
    return true;
}

// Replaces the list. With no PTZInfo the list stays as it was, while with no login it is emptied.
// A false result may still carry the presets read before the failure.
bool CFishEyePTZCtrl::GetAllPresets(std::vector<FishEyePresetInfo>& vecPresets)
{
    if (!m_pInfo)
        return false;
    vecPresets.clear();
    if (m_pInfo->lUserID == -1)
        return false;
    std::vector<std::vector<uint8_t>> vecEntries;
    const bool bOk =
        ReadGroups(ORBNET_GET_FISHEYE_PRESET_NUM, ORBNET_GET_FISHEYE_PRESET, sizeof(ORBNET_FISHEYE_PRESET), vecEntries);
    for (const auto& raw : vecEntries)
    {
        ORBNET_FISHEYE_PRESET entry;
        // Each row has exactly this size, because sizeof the same record was passed to ReadGroups.
        // Copying avoids reading a struct through a byte buffer, where alignment and aliasing
        // rules would get in the way.
        std::memcpy(&entry, raw.data(), sizeof entry);
        FishEyePresetInfo info;
        info.iPresetNum = static_cast<int32_t>(entry.dwPresetNum);
        info.fX = entry.fX;
        info.fY = entry.fY;
        info.wZoom = entry.wZoom;
        vecPresets.push_back(info);
    }
    return bOk;
}

// Clears and fails by the same rules as GetAllPresets. A path without a used slot is still listed,
// with an empty vecPoints.
bool CFishEyePTZCtrl::GetAllCruisePaths(std::vector<FishEyeCruisePathInfo>& vecPaths)
{
    if (!m_pInfo)
        return false;
    vecPaths.clear();
    if (m_pInfo->lUserID == -1)
        return false;
    std::vector<std::vector<uint8_t>> vecEntries;
    const bool bOk = ReadGroups(ORBNET_GET_FISHEYE_CRUISE_NUM, ORBNET_GET_FISHEYE_CRUISE,
                                sizeof(ORBNET_FISHEYE_CRUISE_PATH), vecEntries);
    for (const auto& raw : vecEntries)
    {
        // Kept on the heap so that the record, with its whole array of points, takes no stack
        // space; it is freed at the end of each pass.
        std::unique_ptr<ORBNET_FISHEYE_CRUISE_PATH> pEntry(new ORBNET_FISHEYE_CRUISE_PATH);
        std::memcpy(pEntry.get(), raw.data(), sizeof *pEntry);
        FishEyeCruisePathInfo path;
        path.iPathNum = static_cast<int32_t>(pEntry->dwPathNum);
        for (const ORBNET_FISHEYE_CRUISE_POINT& slot : pEntry->struPoint)
        {
            // A speed of 0 marks an unused slot. Skipping it closes the gaps: if the first and
            // third slots are in use they become vecPoints[0] and vecPoints[1], so an index there
            // is not the slot's position in the camera's record.
            if (slot.bySpeed == 0)
                continue;
            FishEyeCruisePtInfo point;
            point.struPreset.iPresetNum = static_cast<int32_t>(slot.dwPresetNum);
            point.struPreset.fX = slot.fX;
            point.struPreset.fY = slot.fY;
            point.struPreset.wZoom = slot.wZoom;
            point.byDwell = slot.byDwell;
            point.bySpeed = slot.bySpeed;
            path.vecPoints.push_back(point);
        }
        vecPaths.push_back(path);
    }
    return bOk;
}

// With no PTZInfo the request still goes out, with user ID -1 and channel -1 (0xFFFFFFFF once
// unsigned), and the result is the library's answer.
bool CFishEyePTZCtrl::AddPreset(const FishEyePresetInfo& struPreset)
{
    ORBNET_FISHEYE_PRESET_PARAM struReq = Sized<ORBNET_FISHEYE_PRESET_PARAM>();
    struReq.dwChannel = static_cast<uint32_t>(m_pInfo ? m_pInfo->iChannel : -1);
    struReq.dwSubCmd = ORBNET_FISHEYE_SET_PRESET;
    struReq.fX = struPreset.fX;
    struReq.fY = struPreset.fY;
    struReq.iPresetNum = struPreset.iPresetNum;
    struReq.wZoom = struPreset.wZoom;
    return ORBNET_RemoteControl(m_pInfo ? m_pInfo->lUserID : -1, ORBNET_FISHEYE_PRESET_CTRL, &struReq,
                                sizeof struReq) != 0;
}

// Mirrors AddPreset with the clearing sub-command; wZoom stays at the 0 that Sized put there.
bool CFishEyePTZCtrl::RemovePreset(const FishEyePresetInfo& struPreset)
{
    ORBNET_FISHEYE_PRESET_PARAM struReq = Sized<ORBNET_FISHEYE_PRESET_PARAM>();
    struReq.dwChannel = static_cast<uint32_t>(m_pInfo ? m_pInfo->iChannel : -1);
    struReq.dwSubCmd = ORBNET_FISHEYE_CLE_PRESET;
    struReq.fX = struPreset.fX;
    struReq.fY = struPreset.fY;
    struReq.iPresetNum = struPreset.iPresetNum;
    return ORBNET_RemoteControl(m_pInfo ? m_pInfo->lUserID : -1, ORBNET_FISHEYE_PRESET_CTRL, &struReq,
                                sizeof struReq) != 0;
}

// Builds the request shared by the five cruise edits. What wValue means depends on dwSubCmd: a
// preset number, a dwell or a speed, and 0 for the two removals.
bool CFishEyePTZCtrl::SendCruise(uint32_t dwSubCmd, int iPath, int iPoint, uint16_t wValue,
                                 const FishEyePresetInfo* pPreset)
{
    ORBNET_PTZ_CRUISE_PARAM struReq = Sized<ORBNET_PTZ_CRUISE_PARAM>();
    struReq.dwChannel = static_cast<uint32_t>(m_pInfo ? m_pInfo->iChannel : -1);
    struReq.dwSubCmd = dwSubCmd;
    // Path and point keep their low 16 bits, so 65537 would be sent as 1.
    struReq.wPathNum = static_cast<uint16_t>(iPath);
    struReq.wPointNum = static_cast<uint16_t>(iPoint);
    struReq.wValue = wValue;
    // Without a preset the position and zoom stay 0.
    if (pPreset)
    {
        struReq.fX = pPreset->fX;
        struReq.fY = pPreset->fY;
        struReq.wZoom = pPreset->wZoom;
    }
    return WrapRemoteControlCruise(m_pInfo ? m_pInfo->lUserID : -1, struReq);
}

// Sends the preset's number, cut to 16 bits, together with its position and zoom, so the caller
// must supply a filled preset and not just its number.
bool CFishEyePTZCtrl::AddPresetToCruise(int iPath, int iPoint, const FishEyePresetInfo& struPreset)
{
    return SendCruise(ORBNET_FISHEYE_FILL_PRE_SEQ, iPath, iPoint, static_cast<uint16_t>(struPreset.iPresetNum & 0xFFFF),
                      &struPreset);
}

bool CFishEyePTZCtrl::SetCruisePtDwell(int iPath, int iPoint, int iDwell)
{
    return SendCruise(ORBNET_FISHEYE_SET_SEQ_DWELL, iPath, iPoint, static_cast<uint16_t>(iDwell), nullptr);
}

bool CFishEyePTZCtrl::SetCruisePtSpeed(int iPath, int iPoint, int iSpeed)
{
    return SendCruise(ORBNET_FISHEYE_SET_SEQ_SPEED, iPath, iPoint, static_cast<uint16_t>(iSpeed), nullptr);
}

bool CFishEyePTZCtrl::RemovePresetFromCurisePt(int iPath, int iPoint)
{
    return SendCruise(ORBNET_FISHEYE_CLE_PRE_SEQ, iPath, iPoint, 0, nullptr);
}

bool CFishEyePTZCtrl::RemoveCurisePath(int iPath)
{
    // The point is a filler 0 here, as the sub-command addresses the whole path.
    return SendCruise(ORBNET_FISHEYE_DEL_SEQ, iPath, 0, 0, nullptr);
}

// Uses the given user ID rather than m_pInfo and sends the request as it stands, so a direct
// caller must fill in dwSize and the channel itself.
bool CFishEyePTZCtrl::WrapRemoteControlCruise(int lUserID, const ORBNET_PTZ_CRUISE_PARAM& struRequest)
{
    if (ORBNET_RemoteControl(lUserID, ORBNET_FISHEYE_CRUISE_CTRL, &struRequest, sizeof struRequest))
        return true;
    ORBNET_GetLastError();
    return false;
}

// Writes iCount on success only. The total is the camera's own figure, without the status filter
// of ReadGroups, so it can exceed the number of presets GetAllPresets returns.
bool CFishEyePTZCtrl::GetPresertCount(int& iCount)
{
    ORBNET_FISHEYE_COUNT struCount;
    if (!HasLogin() || !ReadCount(ORBNET_GET_FISHEYE_PRESET_NUM, struCount))
        return false;
    iCount = static_cast<int>(struCount.dwTotal);
    return true;
}

bool CFishEyePTZCtrl::GetCruiseCount(int& iCount)
{
    ORBNET_FISHEYE_COUNT struCount;
    if (!HasLogin() || !ReadCount(ORBNET_GET_FISHEYE_CRUISE_NUM, struCount))
        return false;
    iCount = static_cast<int>(struCount.dwTotal);
    return true;
}

bool CFishEyePTZCtrl::GetFishEyeMode(tagFISHEYE_STREAM_OUTPUT_MODE_& eMode)
{
    if (!m_pInfo)
        return false;
    // The library takes the channel by address together with its size, hence the local 32-bit
    // copy.
    const int32_t iChannel = m_pInfo->iChannel;
    uint32_t dwStatus = 0;
    ORBNET_FISHEYE_STREAM_STATUS struStatus;
    std::memset(&struStatus, 0, sizeof struStatus);
    if (!ORBNET_GetDeviceStatus(m_pInfo->lUserID, ORBNET_GET_FISHEYE_STREAM_MODE, 1, &iChannel, sizeof iChannel,
                                &dwStatus, &struStatus, sizeof struStatus))
    {
        ORBNET_GetLastError();
        return false;
    }
    eMode = static_cast<tagFISHEYE_STREAM_OUTPUT_MODE_>(struStatus.byStreamMode);
    return true;
}

// Checks for a PTZInfo but not for a login, so a user ID of -1 is left for the library to judge.
// The same holds for SetPTZPos.
bool CFishEyePTZCtrl::GetPTZPos(tagNET_VCA_POINT& struPoint)
{
    if (!m_pInfo)
        return false;
    uint32_t dwReturned = 0;
    if (ORBNET_GetDVRConfig(m_pInfo->lUserID, ORBNET_GET_FISHEYE_PTZPOS, m_pInfo->iChannel, &struPoint,
                            sizeof struPoint, &dwReturned))
        return true;
    ORBNET_GetLastError();
    return false;
}

bool CFishEyePTZCtrl::SetPTZPos(const tagNET_VCA_POINT& struPoint)
{
    if (!m_pInfo)
        return false;
    if (ORBNET_SetDVRConfig(m_pInfo->lUserID, ORBNET_SET_FISHEYE_PTZPOS, m_pInfo->iChannel, &struPoint,
                            sizeof struPoint))
        return true;
    ORBNET_GetLastError();
    return false;
}

// Opens a status session for the given user ID, independent of m_pInfo. lHandle is overwritten
// even on failure, when it holds -1, the value Drag turns away. Pass the handle to
// UnregisterFishEyeStatus to stop the session.
bool CFishEyePTZCtrl::RegisterFishEyeStatus(int& lHandle, int lUserID, ORBNET_REMOTECONFIG_CB pCallback, void* pUser)
{
    lHandle = ORBNET_StartRemoteConfig(lUserID, ORBNET_FISHEYE_STATUS, nullptr, 0, pCallback, pUser);
    if (lHandle != -1)
        return true;
    ORBNET_GetLastError();
    return false;
}

bool CFishEyePTZCtrl::UnregisterFishEyeStatus(int lHandle)
{
    return ORBNET_StopRemoteConfig(lHandle) != 0;
}

// Sends two points over an open remote-configuration session, so it needs a live handle such as
// the one RegisterFishEyeStatus returns, besides the PTZInfo for the channel.
bool CFishEyePTZCtrl::Drag(int lHandle, const tagNET_VCA_POINT& struFirst, const tagNET_VCA_POINT& struSecond,
                           int iValue)
{
    if (!m_pInfo || lHandle == -1)
        return false;
    ORBNET_FISHEYE_DRAG struDrag;
    std::memset(&struDrag, 0, sizeof struDrag);
    struDrag.dwChannel = static_cast<uint32_t>(m_pInfo->iChannel);
    // A value of -1 is sent as 0; others go out unchanged.
    struDrag.iValue = iValue == -1 ? 0 : iValue;
    struDrag.struFirst = struFirst;
    struDrag.struSecond = struSecond;
    if (ORBNET_SendRemoteConfig(lHandle, ORBNET_FISHEYE_DRAG_DATA, &struDrag, sizeof struDrag))
        return true;
    ORBNET_GetLastError();
    return false;
}

bool CFishEyePTZCtrl::Control(uint32_t dwCommand, bool bStop, int iSpeed)
{
    if (!HasLogin())
        return false;
    // Speed is held to 1..7: 0 becomes 1 and 9 becomes 7.
    const int iClamped = std::max(1, std::min(7, iSpeed));
    if (ORBNET_PTZControlWithSpeed_Other(m_pInfo->lUserID, m_pInfo->iChannel, dwCommand, bStop ? 1 : 0,
                                         static_cast<uint32_t>(iClamped)))
        return true;
    ORBNET_GetLastError();
    return false;
}

bool CFishEyePTZCtrl::Preset(uint32_t dwCommand, uint32_t dwNumber)
{
    if (!HasLogin())
        return false;
    if (ORBNET_PTZPreset_Other(m_pInfo->lUserID, m_pInfo->iChannel, dwCommand, dwNumber))
        return true;
    ORBNET_GetLastError();
    return false;
}

bool CFishEyePTZCtrl::Cruise(uint32_t dwCommand, int iPath, int iPoint, int iValue)
{
    if (!HasLogin())
        return false;
    // Path and point are cut to 8 bits and the value to 16, so path 257 would be sent as 1. The
    // requests built by SendCruise have 16 bits for path and point instead.
    if (ORBNET_PTZCruise_Other(m_pInfo->lUserID, m_pInfo->iChannel, dwCommand, static_cast<uint8_t>(iPath),
                               static_cast<uint8_t>(iPoint), static_cast<uint16_t>(iValue)))
        return true;
    ORBNET_GetLastError();
    return false;
}

} // namespace PreviewLogical
