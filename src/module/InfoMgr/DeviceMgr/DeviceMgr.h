#pragma once

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/Public/Error.h"
#include "module/Public/Handle.h"
#include "module/Public/Singleton.h"

namespace Corvane {

// Owner of every encoding device. Reached through
// CSingleton<CDeviceMgr>::Instance(); loaded after the NVR manager at module
// start. Readers take the list lock shared, changes take it exclusively;
// devices are destroyed after it is released, so that their logout and
// notifications may read the manager.
class CDeviceMgr : public CBaseErrorCode
{
public:
    enum
    {
        ERR_LOGIN_ALL = 0x10103,
        ERR_INVALID_PARAM = 0x10104,
        ERR_NAME_OR_ADDRESS_EXISTS = 0x10105,
        ERR_NAME_OR_IDENTIFIER_EXISTS = 0x10106,
        ERR_INDEX_OUT_OF_RANGE = 0x10108
    };

    CDeviceMgr();
    ~CDeviceMgr();

    CDeviceMgr(const CDeviceMgr&) = delete;
    CDeviceMgr& operator=(const CDeviceMgr&) = delete;

    // Loads every device row. The device, channel and preset tables are
    // read one query each, in one read transaction, and each device is built
    // from its share of the rows afterwards. A row whose device cannot be
    // built (a database inconsistency) is skipped and logged.
    void InitDeviceMgr();
    void UninitDeviceMgr();

    CHandle<CDevice> CreateDeviceByIP(const std::string& strName, const std::string& strAddress,
                                      unsigned short usPort, const std::string& strUserName,
                                      const std::string& strPassword, const std::string& strMulticast);
    CHandle<CDevice> CreateDeviceByCommonDomain(const std::string& strName, const std::string& strAddress,
                                                unsigned short usPort, const std::string& strUserName,
                                                const std::string& strPassword, const std::string& strMulticast);
    CHandle<CDevice> CreateDeviceByPrivateDomain(const std::string& strName, const std::string& strUserName,
                                                 const std::string& strPassword, const std::string& strIPServerAddr,
                                                 unsigned short usServerPort, const std::string& strIdentifier,
                                                 int iLoginType, const std::string& strMulticast);
    CHandle<CDevice> CreateDeviceByVX(const std::string& strName, const std::string& strAddress,
                                      unsigned short usPort, const std::string& strUserName,
                                      const std::string& strPassword, const std::string& strSerial);

    void Delete(unsigned int uiIndex);
    void Delete(const CHandle<CDevice>& hDevice);
    void DeleteAll();
    int FindDeviceIndex(const CHandle<CDevice>& hDevice) const;

    CHandle<CDevice> GetDevice(unsigned int uiIndex) const;
    void GetAllDevices(std::vector<CHandle<CDevice>>& vecDevices) const;
    int GetDeviceNum() const;
    CHandle<CDevice> FindDevice(unsigned int uiLSH) const;
    CHandle<CDevice> FindDevice(const std::string& strName) const;
    CHandle<CDevice> FindDevice(const CHandle<CChannel>& hChannel) const;
    CHandle<CDevice> FindDevice(const std::string& strAddress, unsigned short usPort) const;
    CHandle<CDevice> FindDeviceBySN(const std::string& strSerial) const;
    CHandle<CDevice> FindDeviceByVXSN(const std::string& strSerial) const;
    CHandle<CDevice> FindDeviceByUserID(int lUserID) const;
    bool IsNameExist(const std::string& strName) const;
    bool FindDeviceAndChannel(CHandle<CDevice>& hDevice, CHandle<CChannel>& hChannel, unsigned int uiChannelLSH) const;

    // True when every device logged in (also for an empty list); otherwise
    // the last error is 0x10103 and each device keeps its own error.
    bool LoginAll();
    void LogoutAll();
    bool CheckTimeAll(std::vector<tagDeviceData>& vecSucc, std::vector<tagDeviceData>& vecFail) const;

private:
    CHandle<CDevice> CreateDeviceByIPOrDomain(const std::string& strName, const std::string& strAddress,
                                              unsigned short usPort, const std::string& strUserName,
                                              const std::string& strPassword, const std::string& strMulticast,
                                              bool bIsIP);
    using Conflict = std::function<bool(const tagDeviceData&)>;
    bool HasConflict(const Conflict& conflict) const;
    CHandle<CDevice> CreateDevice(tagDeviceData& data, const Conflict& conflict, unsigned int uiError);
    void ClearWithoutDB();
    void DeleteAt(size_t index, std::unique_lock<std::shared_mutex>& lock);
    template <class Match>
    CHandle<CDevice> FindIf(Match match) const;

    std::vector<CRelinkableHandle<CDevice>> m_vecDevices;
    mutable std::shared_mutex m_lock;
};

} // namespace Corvane
