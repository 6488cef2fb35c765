#pragma once

#include <functional>
#include <string>
#include <vector>

#include "module/InfoMgr/NVRMgr/SMS.h"
#include "module/Public/Handle.h"
#include "module/Public/Singleton.h"

namespace Corvane {

// Owner of every stream media server. Reached through
// CSingleton<CSMSMgr>::Instance(); used on the user interface thread and
// during module start and stop only, so it keeps no lock.
class CSMSMgr : public CBaseErrorCode
{
public:
    typedef std::function<bool(const tagSMSData&)> Predicate;

    CSMSMgr();
    ~CSMSMgr();

    CSMSMgr(const CSMSMgr&) = delete;
    CSMSMgr& operator=(const CSMSMgr&) = delete;

    void InitSMSMgr();
    void UninitSMSMgr();
    void ClearWithoutDB();

    CHandle<CSMS> CreateSMS(const std::string& strName, const std::string& strAddress, unsigned short usPort);
    bool IsCondition(const Predicate& pred, unsigned int uiSkipLSH) const;

    void Delete(unsigned int uiIndex);
    void Delete(const CHandle<CSMS>& hSMS);
    void DeleteAll();
    int FindSMSIndex(const CHandle<CSMS>& hSMS) const;

    void GetAllSMSs(std::vector<CHandle<CSMS>>& vecSMSs) const;
    CHandle<CSMS> FindSMS(unsigned int uiLSH) const;
    CHandle<CSMS> FindSMSByName(const std::string& strName) const;
    CHandle<CSMS> FindSMSByIp(const std::string& strAddress) const;

private:
    void DeleteAt(size_t index);

    std::vector<CRelinkableHandle<CSMS>> m_vecSMSs;
};

} // namespace Corvane
