// Gateways of the encoding devices (TInfo_Device), their channels
// (TInfo_Channel), the named PTZ presets of a channel (TInfo_Preset) and the
// devices and NVRs armed for alarm upload (TInfo_AlarmGuard).
//
// Records hold their columns in table order. Keys are unsigned 32-bit; -1
// (all bits set) marks a record not stored yet or a reference to nothing.
// Device user names and passwords are plain in the record and stored encoded.
// Deleting a device deletes its channels, their presets and cameras, its
// arming rows and device rights; deleting a channel deletes its presets and
// cameras; all in one transaction.
#pragma once

#include <vector>

namespace Corvane {

namespace LoginType {
// How the client reaches a device or an NVR.
enum Type
{
    IPAddress = 0,   // Address and Port as stored
    DomainName = 1,  // Address resolved at each login
    IPServer = 2,    // asked of the IP server at IPServerAddr:ServerPort
    DDNS = 3,        // asked of the DDNS service
    NoLogin = 4,     // no login method
    CloudAccount = 5 // from the cloud account's device information
};
} // namespace LoginType

struct tagDeviceData
{
    unsigned int LSH;
    char Name[65];
    char Address[65];
    char UserName[65];
    char UserPwd[65];
    unsigned short Port;
    char Identifier[257];
    char IPServerAddr[65];
    char MulticastAddr[41];
    ::Corvane::LoginType::Type LoginType;
    int InputChanNum;
    int InputIpChanNum;
    int RealChanNum;
    int RealIpChanNum;
    int ZeroChanNum;
    int StarChanNo;
    int DVRType;
    char IDForLoginIPServer[257];
    unsigned short ServerPort;

    // A new device: key -1, port 8000, first channel 1, type -1, server
    // port 80, every text empty and every other number 0.
    tagDeviceData();
};

struct tagChannelData
{
    enum ChannelType
    {
        Analog = 0,
        IP = 1,
        Zero = 2
    };

    unsigned int LSH;
    char Name[65];
    unsigned int DeviceLSH;
    int ChannelType;
    int ChannelNo;
    char PicturePath[257];
    unsigned int NVRLSH;

    // Keys -1, type 0, number -1, texts empty.
    tagChannelData();
};

struct tagPresetData
{
    unsigned int LSH;
    char Name[65];
    unsigned int ChannelLSH;
    int PresetNo;

    // Keys -1, number -1, empty name.
    tagPresetData();
};

// One armed device (DeviceLSH set) or NVR (NVRLSH set); no key column.
struct tagAlarmGuardData
{
    int DeviceLSH;
    int NVRLSH;
    int DecoderLSH;

    // All -1.
    tagAlarmGuardData();
};

class CDeviceDataProcess
{
public:
    // Every device row, in key order.
    static void SelectAll(std::vector<tagDeviceData>& vecData);
    // False and a record of zeros when no row has the key.
    static bool SelectByLSH(tagDeviceData& data, unsigned int uiLSH);
    // Key of the first row with this address and port; false and -1 if none.
    static bool SelectLSHByAddressPort(unsigned int& uiLSH, const char* pszAddress, unsigned short usPort);
    // Whether a row other than the one with this key has the value.
    static bool IsNameExistWithoutLSH(const char* pszName, unsigned int uiLSH);
    static bool IsAddressPortExistWithoutLSH(const char* pszAddress, unsigned short usPort, unsigned int uiLSH);
    static bool IsIdentifierExistWithoutLSH(const char* pszIdentifier, unsigned int uiLSH);
    // Stores the new key in data.LSH; -1 when the insert failed (a thrown
    // error leaves the key as it was).
    static void InsertInto(tagDeviceData& data);
    static void Update(const tagDeviceData& data);
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteAll();
};

class CChannelDataProcess
{
public:
    // The device's channels, in the order the database returns them.
    static void SelectByDeviceLSH(std::vector<tagChannelData>& vecData, unsigned int uiDeviceLSH);
    static bool SelectByLSH(tagChannelData& data, unsigned int uiLSH);
    // Channel rows of the device by type: analog, IP, zero.
    static void SelectChannelCount(int& iAnalog, int& iIP, int& iZero, unsigned int uiDeviceLSH);
    static void InsertInto(tagChannelData& data);
    static void Update(const tagChannelData& data);
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteByDeviceLSH(unsigned int uiDeviceLSH);
    static void DeleteAll();
};

class CPresetDataProcess
{
public:
    // The channel's presets by preset number.
    static void SeletByChannelLSH(std::vector<tagPresetData>& vecData, unsigned int uiChannelLSH);
    static void InsertInto(tagPresetData& data);
    static void Update(const tagPresetData& data);
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteAll();
};

class CAlarmGuardDataProcess
{
public:
    static void Select(std::vector<tagAlarmGuardData>& vecData);
    // Duplicates are not tested.
    static void InsertInto(const tagAlarmGuardData& data);
    // Deletes every row equal to the record in all three columns.
    static void Delete(const tagAlarmGuardData& data);
};

} // namespace Corvane
