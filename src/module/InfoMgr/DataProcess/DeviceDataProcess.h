// Gateway of the encoding devices (TInfo_Device).
//
// Records hold their columns in table order. Keys are unsigned 32-bit; -1
// (all bits set) marks a record not stored yet or a reference to nothing.
// User names and passwords are plain in the record and stored encoded.
// Deleting a device deletes, in one transaction, its channels with their
// presets and cameras (and what hangs off those), its arming rows and its
// device rights.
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

} // namespace Corvane
