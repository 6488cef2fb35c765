#pragma once

#include <string>

namespace Corvane {

// What the login of cloud-account devices needs of the cloud account: the
// token store and the device-information request. The cloud client installs
// its implementation at start; until one is installed no token is held, and
// cloud devices log in at their stored address and port.
class ICloudDeviceLocator
{
public:
    struct tagDeviceAddress
    {
        std::string strAddress;
        int iPort = 0;
    };

    virtual ~ICloudDeviceLocator() = default;

    virtual bool IsTokenValid() = 0;
    virtual void GetToken(std::string& strToken, std::string& strAreaDomain, long& lExpiry) = 0;
    // By the device domain when it is not empty, else by the serial number.
    virtual bool GetDeviceInfo(tagDeviceAddress& struOut, const std::string& strAreaDomain,
                               const std::string& strToken, const std::string& strSerial,
                               const std::string& strDomain) = 0;
};

// Installs the locator (not owned; nullptr removes it). Thread-safe.
void SetCloudDeviceLocator(ICloudDeviceLocator* pLocator);
ICloudDeviceLocator* GetCloudDeviceLocator();

} // namespace Corvane
