/*
 * Translates the SDK's alarm messages into pooled alarm objects. Each Create function clears the
 * caller's vector, works out the kind, finds the cameras concerned and appends one object per
 * camera, or one for the whole device. The older and the V30 device layouts meet in
 * BuildDeviceAlarm, which differs between them only in array types and two extra kinds. Smart
 * events name a single channel by number instead of by flags, and alarms of an NVR itself yield
 * device-level objects only.
 */
#include "module/Alarm/Core/AlarmBuilder.h"

#include <cstring>

#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/Log/LogService.h"

namespace Corvane {
namespace details {

// The single %d takes the raw type number, which is why the callers cast it to int.
const char* const g_szUndefinedAlarmType = "[qz]SDK\xce\xb4\xb6\xa8\xd2\xe5\xb5\xc4\xb1\xa8\xbe\xaf\xc0\xe0\xd0\xcd\xa3\xac\xbf\xc9\xc4\xdc\xc0\xb4\xd4\xb4\xd3\xda\xb6\xa8\xd6\xc6\xb5\xc4\xc9\xe8\xb1\xb8\xa3\xac[%d]";

namespace {

// Channel key of an input alarm that no camera is linked to.
const unsigned int kNoChannel = static_cast<unsigned int>(-1);

// A shared pointer whose deleter gives the object back to its class's pool
// (also when the shared pointer itself cannot be made).
template <class T>
std::shared_ptr<CAlarmInfo> Wrap(T* p)
{
    // The deleter remembers T although the vector holds only the base type; the cast back must
    // name the class whose Construct made the object, or it would go to the wrong pool.
    return std::shared_ptr<CAlarmInfo>(p, [](CAlarmInfo* a) { T::Destruct(static_cast<T*>(a)); });
}

template <class T>
void AddDevice(AlarmVector& v, CAlarmInfo::Source eSource, unsigned int uiKey, const std::string& strDetails)
{
    v.push_back(Wrap(T::Construct(eSource, uiKey, strDetails)));
}

template <class T>
void AddChannels(AlarmVector& v, unsigned int uiDeviceKey, const std::string& strDevice,
                 const std::vector<unsigned int>& vecKeys, const std::vector<std::string>& vecNames)
{
    // Keys and names run in parallel and must be of equal length. "Recorder" and "C1" become
    // "Recorder C1"; empty lists add nothing.
    for (size_t i = 0; i < vecKeys.size(); ++i)
        v.push_back(Wrap(T::Construct(CAlarmInfo::SourceDevice, uiDeviceKey, vecKeys[i], strDevice + " " + vecNames[i])));
}

template <class Flag, size_t NLinked>
void AddSemaphore(AlarmVector& v, const CHandle<CDevice>& hDevice, const std::string& strDevice, unsigned int uiKey,
                  unsigned int uiInput, const Flag (&linked)[NLinked])
{
    std::vector<std::string> vecNames;
    const std::vector<unsigned int> vecKeys = GetAlarmChannelForDevice(vecNames, hDevice, linked);
    const std::string strInput = AlarmInputToString(uiInput);
    // An input without a linked camera still yields one alarm, so the event is not lost.
    if (vecKeys.empty()) {
        v.push_back(Wrap(CSemaphoreAlarmInfo::Construct(CAlarmInfo::SourceDevice, uiKey, kNoChannel,
                                                        strDevice + " " + strInput)));
        return;
    }
    // The input text brings its own leading space: input 2 linked to "C1" on "Recorder" reads
    // "Recorder C1 A3".
    for (size_t i = 0; i < vecKeys.size(); ++i)
        v.push_back(Wrap(CSemaphoreAlarmInfo::Construct(CAlarmInfo::SourceDevice, uiKey, vecKeys[i],
                                                        strDevice + " " + vecNames[i] + strInput)));
}

// The objects of one device alarm; both layouts share the rules and differ
// in their arrays. False for a type the layout does not define.
template <class Linked, size_t NL, class Chan, size_t NC, class Disk, size_t ND>
bool BuildDeviceAlarm(AlarmVector& v, const CHandle<CDevice>& hDevice, uint32_t dwType, uint32_t dwInput,
                      const Linked (&linked)[NL], const Chan (&channels)[NC], const Disk (&disks)[ND], bool bV30)
{
    const std::string strDevice = hDevice->GetName();
    const unsigned int uiKey = hDevice->GetLSH();
    const CAlarmInfo::Source eDev = CAlarmInfo::SourceDevice;
    std::vector<std::string> vecNames;
    std::vector<unsigned int> vecKeys;
    switch (dwType) {
    case 0:
        AddSemaphore(v, hDevice, strDevice, uiKey, dwInput, linked);
        return true;
    case 1:
        AddDevice<CHDDFullAlarmInfo>(v, eDev, uiKey, strDevice + HDDsToString(disks));
        return true;
    case 4:
        AddDevice<CHDDNotFormattedAlarmInfo>(v, eDev, uiKey, strDevice + HDDsToString(disks));
        return true;
    case 5:
        AddDevice<CHDDReadAndWriteFailedAlarmInfo>(v, eDev, uiKey, strDevice + HDDsToString(disks));
        return true;
    case 7:
        AddDevice<CVideoStandardNotMatchAlarmInfo>(v, eDev, uiKey, strDevice);
        return true;
    case 8:
        AddDevice<CIllegalAccessAlarmInfo>(v, eDev, uiKey, strDevice);
        return true;
    // Kinds 12 and 13 exist only in the V30 layout; for the older one they are reported back as
    // undefined.
    case 12:
        if (!bV30)
            return false;
        AddDevice<CRaidExceptedAlarmInfo>(v, eDev, uiKey, strDevice + HDDsToString(disks));
        return true;
    case 2: case 3: case 6: case 9: case 10: case 13:
        if (dwType == 13 && !bV30)
            return false;
        // If no enabled camera is flagged, nothing is added but the result is still true: the kind
        // is known, so the caller must not log it as undefined.
        vecKeys = GetAlarmChannelForDevice(vecNames, hDevice, channels);
        switch (dwType) {
        case 2: AddChannels<CSignalLossAlarmInfo>(v, uiKey, strDevice, vecKeys, vecNames); break;
        case 3: AddChannels<CMotionDetectionAlarmInfo>(v, uiKey, strDevice, vecKeys, vecNames); break;
        case 6: AddChannels<CMaskAlarmAlarmInfo>(v, uiKey, strDevice, vecKeys, vecNames); break;
        case 9: AddChannels<CVidoSignalExceptedAlarmInfo>(v, uiKey, strDevice, vecKeys, vecNames); break;
        case 10: AddChannels<CRecordExceptedAlarmInfo>(v, uiKey, strDevice, vecKeys, vecNames); break;
        // Only 13 can arrive here, as the outer case list admits no other value.
        default: AddChannels<CResolutionNotMatchAlarmInfo>(v, uiKey, strDevice, vecKeys, vecNames); break;
        }
        return true;
    default:
        return false;
    }
}

std::string SerialOf(const ORBNET_ALARMER* pAlarmer)
{
    // One byte longer than the 48-byte field, so a serial that fills it completely is still
    // terminated.
    char szSerial[49];
    std::memset(szSerial, 0, sizeof(szSerial));
    std::memcpy(szSerial, pAlarmer->sSerialNumber, 48);
    return szSerial;
}

} // namespace

// Maps the flag array to the enabled cameras. Index 0 stands for the device's first channel
// number, so with a start of 1 channel 3 is looked up at flags[2]. Keys and names are filled
// together and keep the order of the device's channel list.
template <class Flag, size_t N>
std::vector<unsigned int> GetAlarmChannelForDevice(std::vector<std::string>& vecNames,
                                                   const CHandle<CDevice>& hDevice, const Flag (&flags)[N])
{
    vecNames.clear();
    std::vector<unsigned int> vecKeys;
    std::vector<CHandle<CChannel>> vecChannels;
    hDevice->GetEnableChannels(vecChannels);
    if (vecChannels.empty())
        return vecKeys;
    const int iStart = hDevice->GetChannelStartNo();
    for (const CHandle<CChannel>& hChannel : vecChannels) {
        const tagChannelData data = hChannel->GetChannelData();
        if (data.ChannelType == tagChannelData::Zero)
            continue;
        // Calculated in 64 bits so that the subtraction cannot overflow; both bounds are tested
        // before the array is read. Only a flag of exactly 1 counts.
        const long long llIndex = static_cast<long long>(data.ChannelNo) - iStart;
        if (llIndex < 0 || llIndex >= static_cast<long long>(N) || flags[llIndex] != 1)
            continue;
        vecKeys.push_back(data.LSH);
        vecNames.push_back(data.Name);
    }
    return vecKeys;
}

// The template body is in this source file, so other sources can link only against the sizes
// instantiated here: 64 bytes for the V30 layout and 16 integers for the older one.
template std::vector<unsigned int> GetAlarmChannelForDevice<unsigned char, 64>(std::vector<std::string>&,
                                                                              const CHandle<CDevice>&,
                                                                              const unsigned char (&)[64]);
template std::vector<unsigned int> GetAlarmChannelForDevice<unsigned int, 16>(std::vector<std::string>&,
                                                                             const CHandle<CDevice>&,
                                                                             const unsigned int (&)[16]);

std::vector<unsigned int> GetAlarmChannelInfo(std::vector<std::string>& vecNames, const CHandle<CDevice>& hDevice,
                                              unsigned char byChannel)
{
    vecNames.clear();
    std::vector<unsigned int> vecKeys;
    std::vector<CHandle<CChannel>> vecChannels;
    hDevice->GetEnableChannels(vecChannels);
    for (const CHandle<CChannel>& hChannel : vecChannels) {
        const tagChannelData data = hChannel->GetChannelData();
        // The number is compared as it stands, without subtracting the device's start number as
        // the flag lookup does. The first match ends the search, so at most one key is returned.
        if (data.ChannelType == tagChannelData::Zero || data.ChannelNo != static_cast<int>(byChannel))
            continue;
        vecKeys.push_back(data.LSH);
        vecNames.push_back(data.Name);
        break;
    }
    return vecKeys;
}

template <class Flag, size_t N>
std::string HDDsToString(const Flag (&flags)[N])
{
    std::string strText;
    // Disks are numbered from 1: flags 1, 0, 1 give " HDD1 HDD3". The leading space lets callers
    // append the text directly to a name, and no flag set gives an empty string.
    for (size_t i = 0; i < N; ++i)
        if (flags[i] == 1)
            strText += " HDD" + std::to_string(static_cast<unsigned int>(i + 1));
    return strText;
}

template std::string HDDsToString<unsigned char, 33>(const unsigned char (&)[33]);
template std::string HDDsToString<unsigned int, 16>(const unsigned int (&)[16]);

// Inputs 0 to 31 become A1 to A32 and 32 to 159 become D1 to D128, for example 32 - 31 = 1. From
// 160 on the text is empty.
std::string AlarmInputToString(unsigned int uiInput)
{
    if (uiInput < 32)
        return " A" + std::to_string(uiInput + 1);
    if (uiInput < 160)
        return " D" + std::to_string(uiInput - 31);
    return std::string();
}

void CreateCommAlarms(AlarmVector& vecAlarms, const ORBNET_ALARMER* pAlarmer, const ORBNET_ALARMINFO* pInfo)
{
    vecAlarms.clear();
    // Not tested for emptiness: an unknown sender ends in the empty-handle
    // exception, which the factory logs.
    CHandle<CDevice> hDevice = CSingleton<CDeviceMgr>::Instance()->FindDeviceBySN(SerialOf(pAlarmer));
    // Types from 11 up are refused before anything is built. The final false selects the older
    // layout's rules.
    if (pInfo->dwAlarmType >= 11 ||
        !BuildDeviceAlarm(vecAlarms, hDevice, pInfo->dwAlarmType, pInfo->dwAlarmInputNumber,
                          pInfo->dwAlarmRelateChannel, pInfo->dwChannel, pInfo->dwDiskNumber, false))
        CORVANE_LOG(LOG_LEVEL_INF, g_szUndefinedAlarmType, static_cast<int>(pInfo->dwAlarmType));
}

void CreateCommAlarmsV30ForDevice(AlarmVector& vecAlarms, const CHandle<CDevice>& hDevice,
                                  const ORBNET_ALARMINFO_V30* pInfo)
{
    vecAlarms.clear();
    // Type 11 is undefined here while 12 and 13 go through, hence a test for one value rather than
    // a limit.
    if (pInfo->dwAlarmType == 11 ||
        !BuildDeviceAlarm(vecAlarms, hDevice, pInfo->dwAlarmType, pInfo->dwAlarmInputNumber,
                          pInfo->byAlarmRelateChannel, pInfo->byChannel, pInfo->byDiskNumber, true))
        CORVANE_LOG(LOG_LEVEL_INF, g_szUndefinedAlarmType, static_cast<int>(pInfo->dwAlarmType));
}

void CreateCommAlarmsV30ForNVR(AlarmVector& vecAlarms, const CHandle<CNVR>& hNVR, const ORBNET_ALARMINFO_V30* pInfo)
{
    vecAlarms.clear();
    const std::string strName = hNVR->GetNVRData().Name;
    const unsigned int uiKey = hNVR->GetLSH();
    const CAlarmInfo::Source eNVR = CAlarmInfo::SourceNVR;
    switch (pInfo->dwAlarmType) {
    case 1:
        AddDevice<CHDDFullAlarmInfo>(vecAlarms, eNVR, uiKey, strName + HDDsToString(pInfo->byDiskNumber));
        break;
    case 4:
        AddDevice<CHDDNotFormattedAlarmInfo>(vecAlarms, eNVR, uiKey, strName + HDDsToString(pInfo->byDiskNumber));
        break;
    case 5:
        AddDevice<CHDDReadAndWriteFailedAlarmInfo>(vecAlarms, eNVR, uiKey,
                                                   strName + HDDsToString(pInfo->byDiskNumber));
        break;
    case 7:
        AddDevice<CVideoStandardNotMatchAlarmInfo>(vecAlarms, eNVR, uiKey, strName);
        break;
    case 8:
        AddDevice<CIllegalAccessAlarmInfo>(vecAlarms, eNVR, uiKey, strName);
        break;
    // Known kinds for which an NVR yields no object; listing them keeps them out of the
    // undefined-type log line below.
    case 0: case 2: case 3: case 6: case 9: case 10: case 12: case 13:
        break;
    default:
        CORVANE_LOG(LOG_LEVEL_INF, g_szUndefinedAlarmType, static_cast<int>(pInfo->dwAlarmType));
        break;
    }
}

void CreateSmartAlarms(AlarmVector& vecAlarms, const CHandle<CDevice>& hDevice, int iMsgType, const void* pPayload)
{
    vecAlarms.clear();
    int iKind = -1;
    unsigned char byChannel = 0;
    // The message type alone decides which structure the payload is read as, so the caller must
    // pass the pair as received.
    switch (iMsgType) {
    case ORBNET_COMM_ALARM_RULE: {
        const auto* p = static_cast<const tagNET_VCA_RULE_ALARM*>(pPayload);
        // Only event types 8 and 1 are handled; any other rule leaves -1 and ends without an
        // alarm.
        iKind = p->dwEventType == 8 ? AlarmType::VcaIntrusion
              : p->dwEventType == 1 ? AlarmType::VcaTraversePlane : -1;
        byChannel = p->byChannel;
        break;
    }
    case ORBNET_COMM_UPLOAD_FACESNAP:
        iKind = AlarmType::UploadFaceSnap;
        byChannel = static_cast<const tagNET_VCA_FACESNAP_RESULT*>(pPayload)->byChannel;
        break;
    case ORBNET_COMM_SCENECHANGE:
        iKind = AlarmType::SceneChange;
        byChannel = static_cast<const tagORBNET_SCENECHANGE_DETECTION_RESULT*>(pPayload)->byChannel;
        break;
    case ORBNET_COMM_DEFOCUS:
        iKind = AlarmType::Defocus;
        byChannel = static_cast<const tagORBNET_DEFOCUS_ALARM*>(pPayload)->byChannel;
        break;
    case ORBNET_COMM_AUDIOEXCEPTION: {
        const auto* p = static_cast<const tagORBNET_AUDIOEXCEPTION_ALARM*>(pPayload);
        iKind = p->byKind == 2 ? AlarmType::AudioMutation : p->byKind == 1 ? AlarmType::AudioException : -1;
        byChannel = p->byChannel;
        break;
    }
    default:
        break;
    }
    // Unhandled messages and sub-kinds leave the vector empty and, unlike the undefined types
    // above, are not logged.
    if (iKind < 0)
        return;
    std::vector<std::string> vecNames;
    const std::vector<unsigned int> vecKeys = GetAlarmChannelInfo(vecNames, hDevice, byChannel);
    // A channel number that matches no enabled camera yields no alarm, as there is no device-level
    // form for these kinds.
    if (vecKeys.empty())
        return;
    const std::string strDevice = hDevice->GetName();
    const unsigned int uiKey = hDevice->GetLSH();
    switch (iKind) {
    case AlarmType::VcaIntrusion: AddChannels<CVcaIntrusionAlarmInfo>(vecAlarms, uiKey, strDevice, vecKeys, vecNames); break;
    case AlarmType::VcaTraversePlane:
        AddChannels<CVcaTraversePlaneAlarmInfo>(vecAlarms, uiKey, strDevice, vecKeys, vecNames);
        break;
    case AlarmType::UploadFaceSnap:
        AddChannels<CUploadFaceSnapAlarmInfo>(vecAlarms, uiKey, strDevice, vecKeys, vecNames);
        break;
    case AlarmType::SceneChange: AddChannels<CSceneChangeAlarmInfo>(vecAlarms, uiKey, strDevice, vecKeys, vecNames); break;
    case AlarmType::Defocus: AddChannels<CDefocusAlarmInfo>(vecAlarms, uiKey, strDevice, vecKeys, vecNames); break;
    case AlarmType::AudioMutation:
        AddChannels<CAudioMutationAlarmInfo>(vecAlarms, uiKey, strDevice, vecKeys, vecNames);
        break;
    // Audio exception is the only kind left at this point.
    default: AddChannels<CAudioExceptionAlarmInfo>(vecAlarms, uiKey, strDevice, vecKeys, vecNames); break;
    }
}

} // namespace details
} // namespace Corvane
