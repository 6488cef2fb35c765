// Gateway of the PC-based NVRs (TInfo_NVR). User names and passwords are
// plain in the record and stored encoded. Deleting an NVR deletes its arming
// rows and unlinks the channels recorded by it (NVRLSH -1), in one
// transaction.
#pragma once

#include <vector>

#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"

namespace Corvane {

struct tagNVRData
{
    unsigned int LSH;
    char Name[65];
    char Address[65];
    char UserName[65];
    char UserPwd[65];
    unsigned short Port;
    char Identifier[257];
    char IPServerAddr[65];
    ::Corvane::LoginType::Type LoginType; // 0 address, 1 domain name, 2 IP server (port 7071)
    char IDForLoginIPServer[257];

    // Key -1, port 8000, login by address, texts empty.
    tagNVRData();
};

class CNVRDataProcess
{
public:
    // Every NVR row, in key order.
    static void SelectAll(std::vector<tagNVRData>& vecData);
    // Whether a row other than the one with this key has this identifier.
    static bool IsIdentifierExistWithoutLSH(const char* pszIdentifier, unsigned int uiLSH);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagNVRData& data);
    static void Update(const tagNVRData& data);
    static void Delete(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
