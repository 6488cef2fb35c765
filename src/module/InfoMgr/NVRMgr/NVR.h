#pragma once

#include <string>

#include "module/InfoMgr/DataProcess/NVRDataProcess.h"
#include "module/Public/Error.h"
#include "module/Public/Observer.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

// One PC-based NVR of the client, built from one row of TInfo_NVR.
// Observers get CObservableNVR::StateLoggedIn after a login,
// StateLoggingOut first in every Logout and StateLoggedOut after the logout
// of a logged-in NVR.
class CNVR : public CObservableNVR, public CBaseErrorCode
{
public:
    // Own detail numbers of the NVR family (module 2, source 0).
    enum
    {
        ERR_NVR_DNS = 0x50102,
        ERR_NVR_NOT_NVR = 0x50109,
        ERR_NVR_EXISTS = 0x5010A
    };

    // Port of the IP server that NVRs are registered with.
    static constexpr unsigned short s_usIPServerPort = 7071;
    // Device type code a PC-based NVR reports at login.
    static constexpr unsigned short s_usNVRDeviceType = 202;

    explicit CNVR(const tagNVRData& data);
    ~CNVR();

    CNVR(const CNVR&) = delete;
    CNVR& operator=(const CNVR&) = delete;

    bool Login();
    void Logout();

    bool ModifyInIPMode(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                        const std::string& strUserName, const std::string& strPassword);
    bool ModifyInCommonDomainMode(const std::string& strName, const std::string& strAddress,
                                  unsigned short usPort, const std::string& strUserName,
                                  const std::string& strPassword);
    bool ModifyInPrivateDomainMode(const std::string& strName, unsigned short usPort,
                                   const std::string& strUserName, const std::string& strPassword,
                                   const std::string& strIPServerAddr, const std::string& strIdentifier);

    bool CheckTime() const;

    // Readers take the NVR's mutex: the login worker changes these fields.
    tagNVRData GetNVRData() const;
    // The key never changes after construction; no lock needed.
    unsigned int GetLSH() const { return m_uiLSH; }
    int GetUserID() const;
    bool IsLogin() const { return GetUserID() >= 0; }
    int GetStartChan() const;
    int GetFirstIPChan() const;
    int GetIPChanNum() const;
    bool GetDeviceParamFlag() const;

    // The NVR's recursive mutex, for callers that read several fields at once.
    void Lock() const { m_mutex.Lock(); }
    void Unlock() const { m_mutex.Unlock(); }

private:
    bool ModifyInIPOrComDomain(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                               const std::string& strUserName, const std::string& strPassword, int iLoginType);
    void FailLogin(unsigned long long ullCode);

    const unsigned int m_uiLSH;
    tagNVRData m_struNVRData;
    int m_lUserID;
    int m_iStartChan;
    int m_iFirstIPChan;
    int m_iIPChanNum;
    bool m_bDeviceParam;
    mutable Kivo_Mutex m_mutex;
};

// Predicates over an NVR record, used with CNVRMgr::IsCondition.
bool IsNameExist(const tagNVRData& data, const std::string& strName);
bool IsNameAddressPortExist(const tagNVRData& data, const std::string& strName, const std::string& strAddress,
                            unsigned short usPort);

} // namespace Corvane
