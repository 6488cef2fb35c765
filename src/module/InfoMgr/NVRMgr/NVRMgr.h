#pragma once

#include <functional>
#include <string>
#include <vector>

#include "module/InfoMgr/NVRMgr/NVR.h"
#include "module/Public/Handle.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

// Owner of every NVR of the client. Reached through
// CSingleton<CNVRMgr>::Instance(); loaded first at module start.
class CNVRMgr
{
public:
    typedef std::function<bool(const tagNVRData&)> Predicate;

    CNVRMgr();
    ~CNVRMgr();

    CNVRMgr(const CNVRMgr&) = delete;
    CNVRMgr& operator=(const CNVRMgr&) = delete;

    void InitNVRMgr();
    void UninitNVRMgr();
    void ClearWithoutDB();

    CHandle<CNVR> CreateNVRByIP(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                                const std::string& strUserName, const std::string& strPassword);
    CHandle<CNVR> CreateNVRByCommonDomain(const std::string& strName, const std::string& strAddress,
                                          unsigned short usPort, const std::string& strUserName,
                                          const std::string& strPassword);
    CHandle<CNVR> CreateNVRByIPOrDomain(const std::string& strName, const std::string& strAddress,
                                        unsigned short usPort, const std::string& strUserName,
                                        const std::string& strPassword, bool bIsIP);
    CHandle<CNVR> CreateNVRByPrivateDomain(const std::string& strName, unsigned short usPort,
                                           const std::string& strUserName, const std::string& strPassword,
                                           const std::string& strIPServerAddr, const std::string& strIdentifier);

    void Delete(unsigned int uiIndex);
    void Delete(const CHandle<CNVR>& hNVR);
    void DeleteAll();

    int FindNVRIndex(const CHandle<CNVR>& hNVR) const;
    CHandle<CNVR> GetNVR(unsigned int uiIndex) const;
    void GetAllNVRs(std::vector<CHandle<CNVR>>& vecNVRs) const;
    int GetNVRNum() const;

    // True when every NVR logged in (also for an empty list); each failure
    // stays in that NVR's last error.
    bool LoginAll();
    void LogoutAll();
    bool CheckTimeAll() const;

    CHandle<CNVR> FindNVR(unsigned int uiLSH) const;
    CHandle<CNVR> FindNVR(const std::string& strName) const;
    CHandle<CNVR> FindNVRBySN(const std::string& strSerial) const;
    CHandle<CNVR> FindNVR(const std::string& strAddress, unsigned short usPort) const;
    CHandle<CNVR> FindNVRByUserID(int lUserID) const;

    // True when the predicate holds for any NVR whose key is not uiSkipLSH.
    // Copies the list under the manager's mutex and tests each record
    // outside it. Callers hold no NVR mutex: the manager's readers take an
    // NVR's mutex while they hold the manager's.
    bool IsCondition(const Predicate& pred, unsigned int uiSkipLSH) const;

private:
    CHandle<CNVR> CreateNVR(tagNVRData& data);
    void DeleteAt(size_t index);
    CHandle<CNVR> FindIf(const std::function<bool(CNVR&)>& match) const;

    std::vector<CRelinkableHandle<CNVR>> m_vecNVRs;
    mutable Kivo_Mutex m_mutex;
};

} // namespace Corvane
