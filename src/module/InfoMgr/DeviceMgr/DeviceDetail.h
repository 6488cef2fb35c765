#pragma once

// Record sizes, offsets and small helpers shared by the two halves of
// CDevice (Device.cpp: channel set; DeviceLogin.cpp: login and refresh).
// Internal to the device manager library.

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "module/InfoMgr/NVRMgr/ModelText.h"
#include "module/Log/LogService.h"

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
const unsigned int kMaxIPChannels = 64;
const int kIPChannelBase = 32;

inline unsigned long long OwnError(unsigned int detail)
{
    return CErrorMgr::CreateErrorCode(2, 0, detail);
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

// Reads a configuration into its typed record (zeroed first), so that every
// field is read at its checked offset and never past the record's end.
template <class Record>
bool GetRecord(int lUserID, unsigned int uiCommand, int lChannel, Record& record)
{
    static_assert(std::is_trivially_copyable<Record>::value, "plain records only");
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    uint32_t uiReturned = 0;
    return ORBNET_GetDVRConfig(lUserID, uiCommand, lChannel, &record, static_cast<uint32_t>(sizeof record),
                               &uiReturned) != 0;
}

static_assert(sizeof(ORBNET_IPPARACFG_V40) == kIPParamSize, "IP parameters");
static_assert(sizeof(ORBNET_ALARMINCFG_V30) == kAlarmInCfgSize, "alarm input configuration");
static_assert(sizeof(ORBNET_IPALARMINCFG) == kIPAlarmInTableSize, "IP alarm input table");
static_assert(sizeof(ORBNET_ZEROCHANCFG) == kZeroChanCfgSize, "zero channel configuration");
static_assert(sizeof(ORBNET_NET_DISKCFG) == kNetDiskCfgSize, "network disks");

// The configured name of an alarm input; empty when its first byte is 0.
inline std::string ConfiguredAlarmInName(const ORBNET_ALARMINCFG_V30& struCfg)
{
    if (struCfg.sAlarmInName[0] == 0)
        return std::string();
    return ModelText::FromBytes(struCfg.sAlarmInName, sizeof struCfg.sAlarmInName);
}

// Channel numbers an alarm input triggers: start + i for every set flag of
// its 64 record-channel flags.
inline std::vector<unsigned int> LinkedChannels(const ORBNET_ALARMINCFG_V30& struCfg, int iStartChan)
{
    std::vector<unsigned int> vecChannels;
    for (unsigned int i = 0; i < std::size(struCfg.byRelRecordChan); ++i) {
        if (struCfg.byRelRecordChan[i] == 1)
            vecChannels.push_back(static_cast<unsigned int>(iStartChan + static_cast<int>(i)));
    }
    return vecChannels;
}

// Empties the object's shared handle before deleting it, so that no copy of
// the handle reaches a deleted object. The object goes also when an observer
// of the link fails; that failure is passed on.
template <class T>
void UnlinkAndDestroy(CRelinkableHandle<T>& hObject)
{
    if (hObject.IsEmpty())
        return;
    T* pObject = nullptr;
    try {
        pObject = hObject.CurrentLink();
    } catch (const CHandleException& e) {
        // Emptied meanwhile by the thread that destroys the object.
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CDevice]Object already removed: %s", e.what());
        return;
    }
    try {
        hObject.LinkTo(nullptr, true);
    } catch (...) {
        delete pObject;
        throw;
    }
    delete pObject;
}

}  // namespace DeviceDetail
}  // namespace Corvane
