/*
 * Reads and writes fixed-size configuration records of a logged-in device through the ORBNET
 * calls. Most getters and setters are generated by two macros and end in Read or Write, whose
 * flags choose the size word, the working copy and the error result. Calls with a signature of
 * their own go through ReadOwn, single alarm entries through WriteEntry, the combined alarm pages
 * through ReadAlarmBlock, and most device commands through RemoteControl. A negative lUserID gives
 * -1 before the device is asked. Success is usually 0, but RebootDevice and ResetDevice return 1
 * for it, and some methods return the ORBNET error code on failure.
 */
#include "module/InfoMgr/config/DeviceCfgBusiness.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/kivo/Kivo.h"

namespace Corvane {

namespace CfgDetail {

// Puts the record's size into its first four bytes. The copy by memcpy works for any record type
// and alignment, but the record must have at least four bytes.
void PresetSize(void* pRecord, uint32_t dwSize)
{
    std::memcpy(pRecord, &dwSize, sizeof dwSize);
}

// Returns 0 on success. A failure is -1, or the ORBNET error code with kCfgLastError, so callers
// should compare with 0 and not with -1.
int Read(int lUserID, uint32_t dwCommand, int lChannel, void* pRecord, uint32_t dwSize, unsigned uFlags)
{
    if (lUserID < 0)
        return -1;
    // Copying into a null record would crash; nothing is asked then.
    if (pRecord == nullptr)
        return -1;
    uint32_t dwReturned = 0;
    // The direct way is tested first, so the preset and last-error flags have no effect with it.
    // The call fills the caller's record itself, without the protection of a working copy.
    if (uFlags & kCfgDirect)
        return ORBNET_GetDVRConfig(lUserID, dwCommand, lChannel, pRecord, dwSize, &dwReturned) ? 0 : -1;
    // The working copy keeps the caller's record unchanged when the call fails.
    std::vector<uint8_t> vecWork(dwSize, 0);
    if (uFlags & kCfgPresetRead)
        PresetSize(vecWork.data(), dwSize);
    if (!ORBNET_GetDVRConfig(lUserID, dwCommand, lChannel, vecWork.data(), dwSize, &dwReturned))
        return (uFlags & kCfgLastError) ? static_cast<int>(ORBNET_GetLastError()) : -1;
    // The whole record is copied whatever dwReturned says; bytes that the call did not fill arrive
    // as zeros.
    std::memcpy(pRecord, vecWork.data(), dwSize);
    return 0;
}

int Write(int lUserID, uint32_t dwCommand, int lChannel, void* pRecord, uint32_t dwSize, unsigned uFlags)
{
    if (lUserID < 0 || pRecord == nullptr)
        return -1;
    // The size word goes into the caller's own record and stays there after the call, which is why
    // pRecord is not const.
    if (uFlags & kCfgPresetWrite)
        PresetSize(pRecord, dwSize);
    return ORBNET_SetDVRConfig(lUserID, dwCommand, lChannel, pRecord, dwSize) ? 0 : -1;
}

} // namespace CfgDetail

using CfgDetail::Read;
using CfgDetail::Write;

namespace {

const int kDevice = -1;
// Slots per alarm page. The first kLocalPorts belong to local ports and the rest to the IP table:
// 160 inputs are 32 and 128, 96 outputs are 32 and 64.
const int kAlarmInputs = 160;
const int kAlarmOutputs = 96;
const int kLocalPorts = 32;
const int kCustomProtocols = 16;

// Reads through a zeroed working copy for the calls of their own.
template <typename T, typename Call>
int ReadOwn(int lUserID, T* pRecord, bool bPreset, Call call)
{
    if (lUserID < 0 || pRecord == nullptr)
        return -1;
    auto pWork = std::make_unique<T>();
    std::memset(pWork.get(), 0, sizeof(T));
    // The size word has to follow the memset, which would clear it again.
    if (bPreset)
        CfgDetail::PresetSize(pWork.get(), sizeof(T));
    // On failure the caller's record has not been touched yet.
    if (!call(pWork.get()))
        return -1;
    std::memcpy(pRecord, pWork.get(), sizeof(T));
    return 0;
}

// Sends a command together with its record. A negative command is refused because the cast would
// turn -1 into 4294967295.
int RemoteControl(int lUserID, int iCommand, void* pRecord, uint32_t dwSize, bool bPreset)
{
    if (lUserID < 0 || iCommand < 0 || pRecord == nullptr)
        return -1;
    if (bPreset)
        CfgDetail::PresetSize(pRecord, dwSize);
    return ORBNET_RemoteControl(lUserID, static_cast<uint32_t>(iCommand), pRecord, dwSize) ? 0 : -1;
}

// Reads back the word that PresetSize writes, again by memcpy so that the record's type doesn't
// matter.
uint32_t SizeWord(const void* pRecord)
{
    uint32_t dwSize = 0;
    std::memcpy(&dwSize, pRecord, sizeof dwSize);
    return dwSize;
}

// Writes one alarm entry from a private copy; a size word of 0 marks an
// entry that is not to be written.
template <typename T>
int WriteEntry(int lUserID, uint32_t dwCommand, int iNumber, const T* pRecord)
{
    if (lUserID < 0 || pRecord == nullptr)
        return -1;
    // A skipped entry returns 0 like a written one, so the caller can't tell the two apart by the
    // result.
    if (SizeWord(pRecord) == 0)
        return 0;
    // The caller's record is const, while the call gets a buffer of its own.
    auto pCopy = std::make_unique<T>();
    std::memcpy(pCopy.get(), pRecord, sizeof(T));
    return ORBNET_SetDVRConfig(lUserID, dwCommand, iNumber, pCopy.get(), sizeof(T)) ? 0 : -1;
}

// The composite alarm reads: local entries below the local count, IP entries
// whose table entry is in use; single failures leave zeroed slots.
template <typename Entry, typename Table>
int ReadAlarmBlock(int lUserID, int iCount, uint32_t dwTableCmd, uint32_t dwEntryCmd, uint32_t dwHolidayCmd,
                   bool bInputs, Entry* pEntries, Table* pTable, ORBNET_HOLIDAY_HANDLE* pHolidays)
{
    if (lUserID < 0)
        return -1;
    auto pDevice = std::make_unique<ORBNET_DEVICECFG>();
    std::memset(pDevice.get(), 0, sizeof *pDevice);
    uint32_t dwReturned = 0;
    // The local port count comes from this record, so without it no slot can be chosen and the
    // whole read fails. Later failures are ignored.
    if (!ORBNET_GetDVRConfig(lUserID, ORBNET_GET_DEVICECFG, kDevice, pDevice.get(), sizeof *pDevice, &dwReturned))
        return -1;
    const int iLocal = bInputs ? pDevice->byAlarmInPortNum : pDevice->byAlarmOutPortNum;
    auto pIPTable = std::make_unique<Table>();
    std::memset(pIPTable.get(), 0, sizeof(Table));
    // Without IP channels the table stays zeroed, and the loop then finds no IP entry in use.
    if (pDevice->byIPChanNum != 0)
        (void)ORBNET_GetDVRConfig(lUserID, dwTableCmd, 0, pIPTable.get(), sizeof(Table), &dwReturned);
    // Slots that are never asked for stay zeroed, size word included. Handed back to a setter
    // later, such a slot is skipped by WriteEntry and not written to the device.
    std::vector<Entry> vecEntries(static_cast<size_t>(iCount));
    std::vector<ORBNET_HOLIDAY_HANDLE> vecHolidays(static_cast<size_t>(iCount));
    std::memset(vecEntries.data(), 0, sizeof(Entry) * vecEntries.size());
    std::memset(vecHolidays.data(), 0, sizeof(ORBNET_HOLIDAY_HANDLE) * vecHolidays.size());
    // Steps over the four bytes in front of the first table entry.
    const uint8_t* pIPBytes = reinterpret_cast<const uint8_t*>(pIPTable.get()) + 4;
    for (int i = 0; i < iCount; ++i) {
        // With 16 local inputs, slots 0 to 15 are read and 16 to 31 are skipped. From 32 on the
        // table decides: slot 35 is read when the first byte of entry 3 is not 0.
        bool bRead = i < iLocal;
        if (!bRead && i >= kLocalPorts)
            bRead = pIPBytes[static_cast<size_t>(i - kLocalPorts) * sizeof(ORBNET_IPALARMININFO)] != 0;
        if (!bRead)
            continue;
        (void)ORBNET_GetDVRConfig(lUserID, dwEntryCmd, i, &vecEntries[static_cast<size_t>(i)], sizeof(Entry),
                                  &dwReturned);
        (void)ORBNET_GetDVRConfig(lUserID, dwHolidayCmd, i, &vecHolidays[static_cast<size_t>(i)],
                                  sizeof(ORBNET_HOLIDAY_HANDLE), &dwReturned);
    }
    // Each of the three results may be null if the caller doesn't want it. The arrays must have
    // room for iCount entries, because the full block is copied.
    if (pEntries)
        std::memcpy(pEntries, vecEntries.data(), sizeof(Entry) * vecEntries.size());
    if (pHolidays)
        std::memcpy(pHolidays, vecHolidays.data(), sizeof(ORBNET_HOLIDAY_HANDLE) * vecHolidays.size());
    if (pTable)
        std::memcpy(pTable, pIPTable.get(), sizeof(Table));
    return 0;
}

// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pszFormat, ...)
{
    // Longer text would be cut to 63 characters. The version strings below stay under that: the
    // longest, V255.255.65535 build 65535255255, has 32.
    char szText[64];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    va_end(args);
    return szText;
}

void LogAlarmWrite(const char* pszWhat, int iInput)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tmNow{};
    // localtime_r fills the local struct, where localtime would use a buffer shared between
    // threads.
    localtime_r(&t, &tmNow);
    // Only the part below a full second is kept: 12345 ms since the epoch give 345.
    const long lMs =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    Kivo_OutputDebug("%s alarm input %d at %02d:%02d.%03ld", pszWhat, iInput, tmNow.tm_min, tmNow.tm_sec, lMs);
}

} // namespace

// Defines a getter and a setter for one record type. The size comes from the type itself, so the
// record given in the list must match its command numbers; channel and flags are the same in both
// directions.
#define CORVANE_DEFINE_PAIR(name, rec, r, w, ch, fl) \
    int CDeviceCfgBusiness::Get##name(int lUserID, rec* pRecord) \
    { \
        return Read(lUserID, r, ch, pRecord, sizeof(rec), fl); \
    } \
    int CDeviceCfgBusiness::Set##name(int lUserID, rec* pRecord) \
    { \
        return Write(lUserID, w, ch, pRecord, sizeof(rec), fl); \
    }
// The same for records that can only be read.
#define CORVANE_DEFINE_READ(name, rec, r, ch, fl) \
    int CDeviceCfgBusiness::Get##name(int lUserID, rec* pRecord) \
    { \
        return Read(lUserID, r, ch, pRecord, sizeof(rec), fl); \
    }
// Each list applies the macro to its entries, which defines the methods here. The macros are
// dropped afterwards, as nothing else needs them.
CORVANE_DEVICE_CFG_PAIRS(CORVANE_DEFINE_PAIR)
CORVANE_DEVICE_CFG_READS(CORVANE_DEFINE_READ)
#undef CORVANE_DEFINE_PAIR
#undef CORVANE_DEFINE_READ

int CDeviceCfgBusiness::GetVideoOutInfo(int lUserID, ORBNET_VIDEOOUT_V30* pRecord)
{
    // sizeof doesn't evaluate its operand, so a null pRecord is harmless here and is refused
    // inside Read.
    const int iResult = Read(lUserID, 1028, kDevice, pRecord, sizeof *pRecord, 0);
    if (iResult != 0)
        Kivo_OutputDebug("GetVideoOutInfo: command 1028 failed");
    return iResult;
}

int CDeviceCfgBusiness::GetAuxAlarmInfo(int lUserID, NET_IPC_AUX_ALARMCFG* pRecord)
{
    // This record is asked for under channel 1, not under kDevice; SetAuxAlarmInfo uses the same
    // channel.
    const int iResult = Read(lUserID, 3209, 1, pRecord, sizeof *pRecord, 0);
    if (iResult != 0)
        Kivo_OutputDebug("GetAuxAlarmInfo: command 3209 failed");
    return iResult;
}

int CDeviceCfgBusiness::SetAuxAlarmInfo(int lUserID, NET_IPC_AUX_ALARMCFG* pRecord)
{
    const int iResult = Write(lUserID, 3210, 1, pRecord, sizeof *pRecord, 0);
    if (iResult != 0)
        Kivo_OutputDebug("SetAuxAlarmInfo: command 3210 failed");
    return iResult;
}

int CDeviceCfgBusiness::SetIPCNetParameter(int lUserID, int lChannel, ORBNET_IPC_NETCFG* pRecord)
{
    // The channel is passed on as given, without a range check.
    return Write(lUserID, 6012, lChannel, pRecord, sizeof *pRecord, 0);
}

int CDeviceCfgBusiness::SetIPCPassword(int lUserID, int lChannel, ORBNET_IPC_PASSWD* pRecord)
{
    return Write(lUserID, 6008, lChannel, pRecord, sizeof *pRecord, 0);
}

// On failure this returns the ORBNET error code, while the matching setter returns -1.
int CDeviceCfgBusiness::GetRtspParameters(int lUserID, ORBNET_RTSPCFG* pRecord)
{
    if (lUserID < 0 || pRecord == nullptr)
        return -1;
    // Zeroed working copy, assigned to the caller's record only after success.
    ORBNET_RTSPCFG struWork{};
    if (!ORBNET_GetRtspConfig(lUserID, 0, &struWork, sizeof struWork))
        return static_cast<int>(ORBNET_GetLastError());
    *pRecord = struWork;
    return 0;
}

int CDeviceCfgBusiness::SetRtspPatameters(int lUserID, ORBNET_RTSPCFG* pRecord)
{
    if (lUserID < 0 || pRecord == nullptr)
        return -1;
    return ORBNET_SetRtspConfig(lUserID, 0, pRecord, sizeof *pRecord) ? 0 : -1;
}

int CDeviceCfgBusiness::GetWorkStateParameters(int lUserID, ORBNET_WORKSTATE_V30* pRecord)
{
    return ReadOwn(lUserID, pRecord, false,
                   [lUserID](ORBNET_WORKSTATE_V30* p) { return ORBNET_GetDVRWorkState_V30(lUserID, p) != 0; });
}

int CDeviceCfgBusiness::GetScaleParameters(int lUserID, ORBNET_SCALECFG* pRecord)
{
    return ReadOwn(lUserID, pRecord, false,
                   [lUserID](ORBNET_SCALECFG* p) { return ORBNET_GetScaleCFG_V30(lUserID, p) != 0; });
}

int CDeviceCfgBusiness::SetScaleParameters(int lUserID, ORBNET_SCALECFG* pRecord)
{
    if (lUserID < 0 || pRecord == nullptr)
        return -1;
    // Here a failed write gives the error code and not -1, unlike most setters.
    return ORBNET_SetScaleCFG_V30(lUserID, pRecord) ? 0 : static_cast<int>(ORBNET_GetLastError());
}

int CDeviceCfgBusiness::GetIPCProtoList(int lUserID, ORBNET_IPC_PROTO_LIST* pRecord)
{
    return ReadOwn(lUserID, pRecord, false,
                   [lUserID](ORBNET_IPC_PROTO_LIST* p) { return ORBNET_GetIPCProtoList(lUserID, p) != 0; });
}

int CDeviceCfgBusiness::GetIPCProto(int lUserID, ORBNET_IPC_PROTO_LIST* pRecord)
{
    // Both names give the same list and the same result.
    return GetIPCProtoList(lUserID, pRecord);
}

int CDeviceCfgBusiness::GetATMConfig(int lUserID, ORBNET_ATM_FRAMEFORMAT_V30* pRecord)
{
    // The lambda adds the fixed second argument 0, so the call fits the one-parameter form that
    // ReadOwn expects.
    return ReadOwn(lUserID, pRecord, false, [lUserID](ORBNET_ATM_FRAMEFORMAT_V30* p) {
        return ORBNET_GetAtmFrameFormat_V30(lUserID, 0, p) != 0;
    });
}

int CDeviceCfgBusiness::SetATMConfig(int lUserID, ORBNET_ATM_FRAMEFORMAT_V30* pRecord)
{
    if (lUserID < 0 || pRecord == nullptr)
        return -1;
    return ORBNET_SetAtmFrameFormat_V30(lUserID, 0, pRecord) ? 0 : -1;
}

int CDeviceCfgBusiness::GetATMProtocol(int lUserID, ORBNET_ATM_PROTOCOL* pRecord)
{
    return ReadOwn(lUserID, pRecord, false,
                   [lUserID](ORBNET_ATM_PROTOCOL* p) { return ORBNET_GetAtmProtocol(lUserID, p) != 0; });
}

int CDeviceCfgBusiness::GetNATStateParameters(int lUserID, ORBNET_UPNP_NAT_STATE* pRecord)
{
    return ReadOwn(lUserID, pRecord, false,
                   [lUserID](ORBNET_UPNP_NAT_STATE* p) { return ORBNET_GetUpnpNatState(lUserID, p) != 0; });
}

int CDeviceCfgBusiness::GetArrayPhysicalDiskParameters(int lUserID, ORBNET_PHY_DISK_LIST* pRecord)
{
    // The true asks for the size word in the working copy before the call. The array and virtual
    // disk lists below need the same, the allocation record does not.
    return ReadOwn(lUserID, pRecord, true,
                   [lUserID](ORBNET_PHY_DISK_LIST* p) { return ORBNET_GetPDList(lUserID, p) != 0; });
}

int CDeviceCfgBusiness::GetArrayParameters(int lUserID, ORBNET_ARRAY_LIST* pRecord)
{
    return ReadOwn(lUserID, pRecord, true,
                   [lUserID](ORBNET_ARRAY_LIST* p) { return ORBNET_GetArrayList(lUserID, p) != 0; });
}

int CDeviceCfgBusiness::GetVirtualDiskParameters(int lUserID, ORBNET_VD_LIST* pRecord)
{
    return ReadOwn(lUserID, pRecord, true, [lUserID](ORBNET_VD_LIST* p) { return ORBNET_GetVDList(lUserID, p) != 0; });
}

int CDeviceCfgBusiness::GetArrayAllocParameters(int lUserID, uint32_t dwArrayID, ORBNET_ARRAY_SPACE_ALLOC_INFO* pRecord)
{
    // The array number is captured by the lambda, since ReadOwn passes only the record.
    return ReadOwn(lUserID, pRecord, false, [lUserID, dwArrayID](ORBNET_ARRAY_SPACE_ALLOC_INFO* p) {
        return ORBNET_GetArraySpaceAlloc(lUserID, dwArrayID, p) != 0;
    });
}

int CDeviceCfgBusiness::RemoteControlStudy(int lUserID, int iCommand, ORBNET_REMOTECONTROL_STUDY_PARAM* pRecord)
{
    // The caller chooses the command. The size word is written into the caller's record, so it
    // need not be filled in beforehand; the next two methods work the same way.
    return RemoteControl(lUserID, iCommand, pRecord, sizeof *pRecord, true);
}

int CDeviceCfgBusiness::WirelessStudy(int lUserID, int iCommand, ORBNET_WIRELESS_ALARM_STUDY_PARAM* pRecord)
{
    return RemoteControl(lUserID, iCommand, pRecord, sizeof *pRecord, true);
}

int CDeviceCfgBusiness::RemoteControlArm(int lUserID, int iCommand, ORBNET_REMOTECONTROL_ALARM_PARAM* pRecord)
{
    return RemoteControl(lUserID, iCommand, pRecord, sizeof *pRecord, true);
}

int CDeviceCfgBusiness::SetWPSConnectCfg(int lUserID, ORBNET_WPS_CONNECT_PARAM* pRecord)
{
    // The command is fixed and no size word is set, so the record goes out just as the caller
    // filled it. DeleteInvalidDisk does the same.
    return RemoteControl(lUserID, ORBNET_WPS_CONNECT, pRecord, sizeof *pRecord, false);
}

int CDeviceCfgBusiness::DeleteInvalidDisk(int lUserID, ORBNET_INVALID_DISK_PARAM* pRecord)
{
    return RemoteControl(lUserID, ORBNET_DELETE_INVALID_DISK, pRecord, sizeof *pRecord, false);
}

int CDeviceCfgBusiness::UpdateDevicePin(int lUserID)
{
    if (lUserID < 0)
        return -1;
    // Calls ORBNET directly because this command has no record, and RemoteControl refuses a null
    // one.
    return ORBNET_RemoteControl(lUserID, ORBNET_UPDATE_PIN, nullptr, 0) ? 0 : -1;
}

// The result differs from the configuration calls: 1 means accepted, 0 failed and -1 a bad
// lUserID. Code that takes 0 for success would read it the wrong way round.
int CDeviceCfgBusiness::RebootDevice(int lUserID)
{
    if (lUserID < 0)
        return -1;
    return ORBNET_RebootDVR(lUserID) ? 1 : 0;
}

// Uses the same results as RebootDevice: 1, 0 or -1.
int CDeviceCfgBusiness::ResetDevice(int lUserID)
{
    if (lUserID < 0)
        return -1;
    return ORBNET_RestoreConfig(lUserID) ? 1 : 0;
}

// pInputs and pHolidays need room for 160 entries each, pIPTable for one table. A result of 0
// doesn't mean that every slot was read.
int CDeviceCfgBusiness::GetAlarmInputSettings(int lUserID, ORBNET_ALARMINCFG_V30* pInputs,
                                              ORBNET_IPALARMINCFG* pIPTable, ORBNET_HOLIDAY_HANDLE* pHolidays)
{
    return ReadAlarmBlock(lUserID, kAlarmInputs, ORBNET_GET_IPALARMINCFG, ORBNET_GET_ALARMINCFG_V30, 1248, true,
                          pInputs, pIPTable, pHolidays);
}

// The same for outputs, with arrays of 96 entries.
int CDeviceCfgBusiness::GetAlarmOutputSettings(int lUserID, ORBNET_ALARMOUTCFG_V30* pOutputs,
                                               ORBNET_IPALARMOUTCFG* pIPTable, ORBNET_HOLIDAY_HANDLE* pHolidays)
{
    return ReadAlarmBlock(lUserID, kAlarmOutputs, ORBNET_GET_IPALARMOUTCFG, 1026, 1250, false, pOutputs, pIPTable,
                          pHolidays);
}

int CDeviceCfgBusiness::SetAlarmInputSettings(int lUserID, const ORBNET_ALARMINCFG_V30* pInput, int iInput)
{
    if (lUserID < 0 || pInput == nullptr)
        return -1;
    // WriteEntry makes the same test, but here it also keeps the two log lines from appearing for
    // an entry that is not sent.
    if (SizeWord(pInput) == 0)
        return 0;
    LogAlarmWrite("writing", iInput);
    const int iResult = WriteEntry(lUserID, ORBNET_SET_ALARMINCFG_V30, iInput, pInput);
    // Logged after the call, so the two times show how long the device took.
    LogAlarmWrite(iResult == 0 ? "wrote" : "failed to write", iInput);
    return iResult;
}

int CDeviceCfgBusiness::SetAlarmInHolidaySettings(int lUserID, const ORBNET_HOLIDAY_HANDLE* pHoliday, int iInput)
{
    // The number is the slot index of the holiday array from GetAlarmInputSettings, counted from
    // 0.
    return WriteEntry(lUserID, 1249, iInput, pHoliday);
}

int CDeviceCfgBusiness::SetAlarmOutputSettings(int lUserID, const ORBNET_ALARMOUTCFG_V30* pOutput, int iOutput)
{
    // Output numbers also count from 0, as in the array from GetAlarmOutputSettings.
    return WriteEntry(lUserID, 1027, iOutput, pOutput);
}

int CDeviceCfgBusiness::SetAlarmOutHolidaySettings(int lUserID, const ORBNET_HOLIDAY_HANDLE* pHoliday, int iOutput)
{
    return WriteEntry(lUserID, 1251, iOutput, pHoliday);
}

int CDeviceCfgBusiness::GetCustomProCfg(int lUserID, tagCustomProtocols* pProtocols)
{
    if (lUserID < 0 || pProtocols == nullptr)
        return -1;
    auto pBlock = std::make_unique<tagCustomProtocols>();
    std::memset(pBlock.get(), 0, sizeof *pBlock);
    int iAnswered = 0;
    uint32_t dwReturned = 0;
    // The device counts protocols from 1, so index 0 is asked for as 1 and index 15 as 16. One
    // answer is enough for success; the count only tells some from none.
    for (int i = 0; i < kCustomProtocols; ++i)
        if (ORBNET_GetDVRConfig(lUserID, 6116, i + 1, &pBlock->struProtocol[i], sizeof(ORBNET_CUSTOM_PROTOCAL),
                                &dwReturned))
            ++iAnswered;
    // A device that answered nothing must not hand the page 16 empty
    // protocols, which a later save would write back over the real ones.
    if (iAnswered == 0)
        return -1;
    std::memcpy(pProtocols, pBlock.get(), sizeof *pBlock);
    return 0;
}

int CDeviceCfgBusiness::SetCustomProCfg(int lUserID, const tagCustomProtocols* pProtocols)
{
    if (lUserID < 0 || pProtocols == nullptr)
        return -1;
    auto pBlock = std::make_unique<tagCustomProtocols>();
    std::memcpy(pBlock.get(), pProtocols, sizeof *pBlock);
    // Stops at the first failure without undoing anything: if index 5 fails, protocols 1 to 5 are
    // already written and 7 to 16 are not tried.
    for (int i = 0; i < kCustomProtocols; ++i)
        if (!ORBNET_SetDVRConfig(lUserID, 6117, i + 1, &pBlock->struProtocol[i], sizeof(ORBNET_CUSTOM_PROTOCAL)))
            return -1;
    return 0;
}

// The date word holds the year in its upper half, then a byte each for month and day: 0x000C0515
// gives 120521.
std::string CDeviceCfgBusiness::GetDeviceSoftwareVersion(uint32_t dwVersion, uint32_t dwBuildDate)
{
    const unsigned y = dwBuildDate >> 16, m = (dwBuildDate >> 8) & 0xFF, d = dwBuildDate & 0xFF;
    // A used top byte means three parts: 0x04010005 gives V4.1.5. Otherwise the halves are the two
    // parts, so 0x00030002 gives V3.2.
    if ((dwVersion >> 24) != 0)
        return Format("V%u.%u.%u build %02u%02u%02u", dwVersion >> 24, (dwVersion >> 16) & 0xFF, dwVersion & 0xFFFF, y,
                      m, d);
    return Format("V%u.%u build %02u%02u%02u", dwVersion >> 16, dwVersion & 0xFFFF, y, m, d);
}

// Always splits into two halves, with no three-part form: 0x00050001 gives V5.1. The date is
// unpacked as in GetDeviceSoftwareVersion.
std::string CDeviceCfgBusiness::GetDeviceDSPVersion(uint32_t dwVersion, uint32_t dwBuildDate)
{
    return Format("V%u.%u build %02u%02u%02u", dwVersion >> 16, dwVersion & 0xFFFF, dwBuildDate >> 16,
                  (dwBuildDate >> 8) & 0xFF, dwBuildDate & 0xFF);
}

} // namespace Corvane
