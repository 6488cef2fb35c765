/*
 * The list of stream media servers is kept in step with its table here. InitSMSMgr builds one
 * object per row, CreateSMS inserts a row before it adds the object, and deletion removes both.
 * The manager owns the objects through relinkable handles, so every removal goes through
 * UnlinkAndDestroy. IsCondition is the shared search for clashes, used by CreateSMS and by the
 * CSMS setters.
 */
#include "module/InfoMgr/NVRMgr/SMSMgr.h"

#include <cstring>

#include "module/InfoMgr/NVRMgr/ModelText.h"

namespace Corvane {

namespace {

void UnlinkAndDestroy(CRelinkableHandle<CSMS>& hSMS)
{
    // The pointer is fetched first because the handle no longer leads to the object once it is
    // linked to null. Unlinking comes before the delete, so the handle does not point at a
    // destroyed server.
    CSMS* pSMS = hSMS.IsEmpty() ? nullptr : hSMS.CurrentLink();
    hSMS.LinkTo(nullptr, true);
    delete pSMS;
}

} // namespace

CSMSMgr::CSMSMgr() {}

CSMSMgr::~CSMSMgr() {}

void CSMSMgr::InitSMSMgr()
{
    std::vector<tagSMSData> vecData;
    CSMSDataProcess::SelectAll(vecData);
    // Rows are appended to the current list, so a second call without ClearWithoutDB in between
    // would hold each server twice.
    m_vecSMSs.reserve(m_vecSMSs.size() + vecData.size());
    for (const tagSMSData& data : vecData)
        m_vecSMSs.push_back(CRelinkableHandle<CSMS>(CHandle<CSMS>(new CSMS(data), true)));
}

void CSMSMgr::UninitSMSMgr()
{
    ClearWithoutDB();
}

void CSMSMgr::ClearWithoutDB()
{
    std::vector<CRelinkableHandle<CSMS>> vecCopy;
    // The swap empties the list before the first server is destroyed, so a call back into the
    // manager meanwhile finds no dying entries.
    vecCopy.swap(m_vecSMSs);
    for (CRelinkableHandle<CSMS>& hSMS : vecCopy)
        UnlinkAndDestroy(hSMS);
}

CHandle<CSMS> CSMSMgr::CreateSMS(const std::string& strName, const std::string& strAddress, unsigned short usPort)
{
    if (strName.empty() || strAddress.empty()) {
        SetLastErrorCode(CErrorMgr::CreateErrorCode(2, 0, CSMS::ERR_SMS_INVALID_PARAM));
        return CHandle<CSMS>();
    }
    // A server not yet stored has no LSH to exclude, so -1 is passed as the one to skip.
    if (IsCondition([&](const tagSMSData& data) { return IsNameAddressPortExist(data, strName, strAddress, usPort); },
                    static_cast<unsigned int>(-1))) {
        SetLastErrorCode(CErrorMgr::CreateErrorCode(2, 0, CSMS::ERR_SMS_EXISTS));
        return CHandle<CSMS>();
    }
    tagSMSData data = tagSMSData();
    data.LSH = static_cast<unsigned int>(-1);
    ModelText::Copy(data.Name, strName, 64);
    ModelText::Copy(data.Address, strAddress, 64);
    data.Port = usPort;
    data.Protocol = static_cast<tagSMSData::ProtocolType>(0);
    CSMSDataProcess::InsertInto(data);
    // LSH was preset to -1 and InsertInto replaces it on success; if it is still -1, no row exists
    // and no object is made.
    if (data.LSH == static_cast<unsigned int>(-1))
        return CHandle<CSMS>();
    CHandle<CSMS> hSMS(new CSMS(data), true);
    m_vecSMSs.push_back(CRelinkableHandle<CSMS>(hSMS));
    return hSMS;
}

bool CSMSMgr::IsCondition(const Predicate& pred, unsigned int uiSkipLSH) const
{
    for (const CRelinkableHandle<CSMS>& hSMS : m_vecSMSs) {
        // The LSH is tested first, so GetSMSData is not called on the skipped server, whose setter
        // is holding its own mutex at that moment.
        if (hSMS->GetLSH() != uiSkipLSH && pred(hSMS->GetSMSData()))
            return true;
    }
    return false;
}

void CSMSMgr::DeleteAt(size_t index)
{
    // The copied handle keeps the server reachable after its list entry is erased.
    CRelinkableHandle<CSMS> hSMS = m_vecSMSs[index];
    CSMSDataProcess::Delete(hSMS->GetLSH());
    m_vecSMSs.erase(m_vecSMSs.begin() + static_cast<std::ptrdiff_t>(index));
    UnlinkAndDestroy(hSMS);
}

void CSMSMgr::Delete(unsigned int uiIndex)
{
    // An index past the end is ignored.
    if (uiIndex < m_vecSMSs.size())
        DeleteAt(uiIndex);
}

void CSMSMgr::Delete(const CHandle<CSMS>& hSMS)
{
    int index = FindSMSIndex(hSMS);
    if (index >= 0)
        DeleteAt(static_cast<size_t>(index));
}

void CSMSMgr::DeleteAll()
{
    ClearWithoutDB();
    CSMSDataProcess::DeleteAll();
}

int CSMSMgr::FindSMSIndex(const CHandle<CSMS>& hSMS) const
{
    for (size_t i = 0; i < m_vecSMSs.size(); ++i) {
        if (m_vecSMSs[i] == hSMS)
            return static_cast<int>(i);
    }
    return -1;
}

void CSMSMgr::GetAllSMSs(std::vector<CHandle<CSMS>>& vecSMSs) const
{
    vecSMSs.assign(m_vecSMSs.begin(), m_vecSMSs.end());
}

CHandle<CSMS> CSMSMgr::FindSMS(unsigned int uiLSH) const
{
    for (const CRelinkableHandle<CSMS>& hSMS : m_vecSMSs) {
        if (hSMS->GetLSH() == uiLSH)
            return hSMS;
    }
    return CHandle<CSMS>();
}

CHandle<CSMS> CSMSMgr::FindSMSByName(const std::string& strName) const
{
    for (const CRelinkableHandle<CSMS>& hSMS : m_vecSMSs) {
        if (strName == hSMS->GetSMSData().Name)
            return hSMS;
    }
    return CHandle<CSMS>();
}

CHandle<CSMS> CSMSMgr::FindSMSByIp(const std::string& strAddress) const
{
    for (const CRelinkableHandle<CSMS>& hSMS : m_vecSMSs) {
        // Ports are not compared, so of several servers at one address the first in the list is
        // returned.
        if (strAddress == hSMS->GetSMSData().Address)
            return hSMS;
    }
    return CHandle<CSMS>();
}

} // namespace Corvane
