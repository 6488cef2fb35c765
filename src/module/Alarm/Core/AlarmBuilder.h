// Alarm builders: one raw alarm message of a found device or NVR becomes a
// list of typed alarm objects. Run on the factory's worker thread only.
//
// A builder first empties the vector it is given. A dereference of an empty
// device or channel handle raises CHandleException with the objects already
// built left in the vector (the factory discards it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/Alarm/Core/AlarmInfo.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/NVRMgr/NVR.h"
#include "module/Public/Handle.h"
#include "platform/orbnet/OrbNetAlarm.h"

namespace Corvane {
namespace details {

using AlarmVector = std::vector<std::shared_ptr<CAlarmInfo>>;

// Message type 0x1100: finds the device by the header's serial itself,
// logged in or not.
void CreateCommAlarms(AlarmVector& vecAlarms, const ORBNET_ALARMER* pAlarmer, const ORBNET_ALARMINFO* pInfo);
// Message type 0x4000 from a found, logged-in encoding device.
void CreateCommAlarmsV30ForDevice(AlarmVector& vecAlarms, const CHandle<CDevice>& hDevice,
                                  const ORBNET_ALARMINFO_V30* pInfo);
// Message type 0x4000 from a logged-in NVR: disk and device-wide kinds only.
void CreateCommAlarmsV30ForNVR(AlarmVector& vecAlarms, const CHandle<CNVR>& hNVR, const ORBNET_ALARMINFO_V30* pInfo);
// Smart-analysis messages (0x1102, 0x1112, 0x1130, 0x1150, 0x1151) from a
// logged-in device; at most one object.
void CreateSmartAlarms(AlarmVector& vecAlarms, const CHandle<CDevice>& hDevice, int iMsgType, const void* pPayload);

// Enabled, non-zero channels whose flag (at channel number - start) is
// exactly 1, in the device's order; names parallel to the keys.
template <class Flag, size_t N>
std::vector<unsigned int> GetAlarmChannelForDevice(std::vector<std::string>& vecNames,
                                                   const CHandle<CDevice>& hDevice, const Flag (&flags)[N]);
// The first enabled, non-zero channel whose number equals the byte.
std::vector<unsigned int> GetAlarmChannelInfo(std::vector<std::string>& vecNames, const CHandle<CDevice>& hDevice,
                                              unsigned char byChannel);
// " HDD1 HDD3" for flags at indexes 0 and 2.
template <class Flag, size_t N>
std::string HDDsToString(const Flag (&flags)[N]);
// " A1".." A32" for inputs 0-31, " D1".." D128" for 32-159, else empty.
std::string AlarmInputToString(unsigned int uiInput);

extern const char* const g_szUndefinedAlarmType;

} // namespace details
} // namespace Corvane
