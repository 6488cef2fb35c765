#pragma once

// Record sizes, offsets and small helpers shared by the two halves of
// CDevice (Device.cpp: channel set; DeviceLogin.cpp: login and refresh).
// Internal to the device manager library.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "module/Public/Error.h"
#include "module/Public/Handle.h"
#include "platform/orbnet/OrbNet.h"

namespace Corvane {
namespace DeviceDetail {

const unsigned int kIPParamSize = 50792;
const unsigned int kAlarmInCfgSize = 1020;
const unsigned int kIPAlarmInTableSize = 2564;
const unsigned int kZeroChanCfgSize = 48;
const unsigned int kNetDiskCfgSize = 5508;
const unsigned int kNetDiskEntrySize = 344;
const unsigned int kWorkStateSize = 57760;
const unsigned int kChannelStateSize = 892;

const unsigned int kLocalAlarmIns = 32;
const unsigned int kIPAlarmInEntries = 128;
const unsigned int kIPAlarmInEntrySize = 20;
const unsigned int kIPStreamEntriesOffset = 19028;
const unsigned int kIPStreamEntrySize = 496;
const unsigned int kMaxIPChannels = 64;
const int kIPChannelBase = 32;

inline unsigned long long OwnError(unsigned int detail)
{
    return CErrorMgr::CreateErrorCode(2, 0, detail);
}

inline uint32_t ReadU32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::string ErrorText(int iError)
{
    const char* pMsg = ORBNET_GetErrorMsg(&iError);
    return pMsg ? pMsg : "";
}

inline std::string LastErrorText()
{
    return ErrorText(static_cast<int>(ORBNET_GetLastError()));
}

inline bool GetConfig(int lUserID, unsigned int uiCommand, int lChannel, std::vector<unsigned char>& vecBuffer)
{
    std::fill(vecBuffer.begin(), vecBuffer.end(), 0);
    uint32_t uiReturned = 0;
    return ORBNET_GetDVRConfig(lUserID, uiCommand, lChannel, vecBuffer.data(),
                               static_cast<uint32_t>(vecBuffer.size()), &uiReturned) != 0;
}

// Channel numbers an alarm input triggers: start + i for every set flag of
// the 64 record-channel flags at byte 364 of the alarm-input configuration.
inline std::vector<unsigned int> LinkedChannels(const std::vector<unsigned char>& vecCfg, int iStartChan)
{
    std::vector<unsigned int> vecChannels;
    for (unsigned int i = 0; i < 64; ++i) {
        if (vecCfg[364 + i] == 1)
            vecChannels.push_back(static_cast<unsigned int>(iStartChan + static_cast<int>(i)));
    }
    return vecChannels;
}

// Empties the object's shared handle before deleting it, so that no copy of
// the handle reaches a deleted object.
template <class T>
void UnlinkAndDestroy(CRelinkableHandle<T>& hObject)
{
    T* pObject = nullptr;
    try {
        pObject = hObject.CurrentLink();
    } catch (const CHandleException&) {
    }
    hObject.LinkTo(nullptr, true);
    delete pObject;
}

}  // namespace DeviceDetail
}  // namespace Corvane
