/*
 * Owns the client's NVR objects and keeps their list in step with the database. Rows are loaded
 * into objects at the start; later a creation inserts the row before it builds the object, and a
 * deletion of one NVR removes the row before it destroys the object. Callers receive handles that
 * share a link with the owner's handle, so clearing that link empties their copies too. A
 * recursive mutex guards the list and is the outer lock: an NVR's own mutex may be taken while it
 * is held, not the other way round.
 */
#include "module/InfoMgr/NVRMgr/NVRMgr.h"

#include <cstring>
#include <mutex>

#include "module/InfoMgr/NVRMgr/ModelText.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

// Empties the shared link of an owner's handle, so every copy elsewhere reads
// empty and the link's observers learn it, then destroys the object.
void UnlinkAndDestroy(CRelinkableHandle<CNVR>& hNVR)
{
    // The pointer is fetched first because the link no longer leads to it after LinkTo. For an
    // empty handle it is null, and deleting null does nothing.
    CNVR* pNVR = hNVR.IsEmpty() ? nullptr : hNVR.CurrentLink();
    // Unlinking comes before the delete, so the logout notifications sent by the NVR's destructor
    // run when the shared handles already read empty.
    hNVR.LinkTo(nullptr, true);
    delete pNVR;
}

} // namespace

CNVRMgr::CNVRMgr() {}

CNVRMgr::~CNVRMgr()
{
    try {
        // Finds an empty list if UninitNVRMgr has already run.
        ClearWithoutDB();
    } catch (const std::exception& e) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CNVRMgr]An observer failed while the NVRs were released at exit: %s",
                    e.what());
    }
}

// The rows are read before the mutex is taken, so the query does not hold up readers of the list.
// NVRs are appended to what is there, so call this once, or again only after UninitNVRMgr.
void CNVRMgr::InitNVRMgr()
{
    std::vector<tagNVRData> vecData;
    CNVRDataProcess::SelectAll(vecData);
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_vecNVRs.reserve(m_vecNVRs.size() + vecData.size());
    for (const tagNVRData& data : vecData)
        m_vecNVRs.push_back(CRelinkableHandle<CNVR>(CHandle<CNVR>(new CNVR(data), true)));
}

// The rows stay in the database for the next InitNVRMgr.
void CNVRMgr::UninitNVRMgr()
{
    ClearWithoutDB();
}

// The list is swapped out first, so an observer that calls back during the destruction sees an
// empty list and cannot disturb the loop. The mutex is free by then, unless the caller holds it
// itself, as DeleteAll does.
void CNVRMgr::ClearWithoutDB()
{
    std::vector<CRelinkableHandle<CNVR>> vecCopy;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        vecCopy.swap(m_vecNVRs);
    }
    for (CRelinkableHandle<CNVR>& hNVR : vecCopy)
        UnlinkAndDestroy(hNVR);
}

CHandle<CNVR> CNVRMgr::CreateNVRByIP(const std::string& strName, const std::string& strAddress,
                                     unsigned short usPort, const std::string& strUserName,
                                     const std::string& strPassword)
{
    return CreateNVRByIPOrDomain(strName, strAddress, usPort, strUserName, strPassword, true);
}

CHandle<CNVR> CNVRMgr::CreateNVRByCommonDomain(const std::string& strName, const std::string& strAddress,
                                               unsigned short usPort, const std::string& strUserName,
                                               const std::string& strPassword)
{
    return CreateNVRByIPOrDomain(strName, strAddress, usPort, strUserName, strPassword, false);
}

// Returns an empty handle for a missing text, a clash or a failed insert; an empty password is
// accepted. The mutex is held from the check to the insertion, so two concurrent creations cannot
// both pass with the same name. CreateNVR takes it again, which needs a recursive mutex.
CHandle<CNVR> CNVRMgr::CreateNVRByIPOrDomain(const std::string& strName, const std::string& strAddress,
                                             unsigned short usPort, const std::string& strUserName,
                                             const std::string& strPassword, bool bIsIP)
{
    if (strName.empty() || strAddress.empty() || strUserName.empty())
        return CHandle<CNVR>();
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (const CRelinkableHandle<CNVR>& hNVR : m_vecNVRs) {
        if (IsNameAddressPortExist(hNVR->GetNVRData(), strName, strAddress, usPort))
            return CHandle<CNVR>();
    }
    // Starts from zeroed fields, so the identifier is empty until the first login stores the
    // serial number. The key -1 means that no row exists yet.
    tagNVRData data = tagNVRData();
    data.LSH = static_cast<unsigned int>(-1);
    ModelText::Copy(data.Name, strName, 64);
    ModelText::Copy(data.Address, strAddress, 64);
    data.Port = usPort;
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    data.LoginType = bIsIP ? LoginType::IPAddress : LoginType::DomainName;
    return CreateNVR(data);
}

// Only the name is checked for a clash, because the address stays empty until a login through the
// IP server supplies it.
CHandle<CNVR> CNVRMgr::CreateNVRByPrivateDomain(const std::string& strName, unsigned short usPort,
                                                const std::string& strUserName, const std::string& strPassword,
                                                const std::string& strIPServerAddr,
                                                const std::string& strIdentifier)
{
    if (strName.empty() || strIPServerAddr.empty() || strUserName.empty() || strIdentifier.empty())
        return CHandle<CNVR>();
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (const CRelinkableHandle<CNVR>& hNVR : m_vecNVRs) {
        if (IsNameExist(hNVR->GetNVRData(), strName))
            return CHandle<CNVR>();
    }
    tagNVRData data = tagNVRData();
    data.LSH = static_cast<unsigned int>(-1);
    ModelText::Copy(data.Name, strName, 64);
    data.Port = usPort;
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    ModelText::Copy(data.IPServerAddr, strIPServerAddr, 64);
    data.LoginType = LoginType::IPServer;
    ModelText::Copy(data.IDForLoginIPServer, strIdentifier, 256);
    return CreateNVR(data);
}

// The insert comes first because it supplies the key for the object. A key still at -1 afterwards
// counts as a failed insert, and nothing is added to the list.
CHandle<CNVR> CNVRMgr::CreateNVR(tagNVRData& data)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    CNVRDataProcess::InsertInto(data);
    if (data.LSH == static_cast<unsigned int>(-1))
        return CHandle<CNVR>();
    CHandle<CNVR> hNVR(new CNVR(data), true);
    m_vecNVRs.push_back(CRelinkableHandle<CNVR>(hNVR));
    return hNVR;
}

// The caller holds the mutex and passes a valid index. If deleting the row throws, the list is
// still unchanged.
void CNVRMgr::DeleteAt(size_t index)
{
    // This copy keeps the link reachable after the entry is erased; the NVR is destroyed last,
    // when the list no longer contains it.
    CRelinkableHandle<CNVR> hNVR = m_vecNVRs[index];
    CNVRDataProcess::Delete(hNVR->GetNVRData().LSH);
    m_vecNVRs.erase(m_vecNVRs.begin() + static_cast<std::ptrdiff_t>(index));
    UnlinkAndDestroy(hNVR);
}

// An index past the end is ignored. Later entries move down by one, so an index obtained earlier
// may then name another NVR.
void CNVRMgr::Delete(unsigned int uiIndex)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (uiIndex < m_vecNVRs.size())
        DeleteAt(uiIndex);
}

void CNVRMgr::Delete(const CHandle<CNVR>& hNVR)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (size_t i = 0; i < m_vecNVRs.size(); ++i) {
        if (m_vecNVRs[i] == hNVR) {
            // The loop must end here, as DeleteAt has erased an element of the vector it walks.
            DeleteAt(i);
            return;
        }
    }
}

// Holding the mutex over both steps keeps another thread from creating an NVR in between, whose
// row would then be deleted while its object stayed in the list.
void CNVRMgr::DeleteAll()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    ClearWithoutDB();
    CNVRDataProcess::DeleteAll();
}

int CNVRMgr::FindNVRIndex(const CHandle<CNVR>& hNVR) const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (size_t i = 0; i < m_vecNVRs.size(); ++i) {
        if (m_vecNVRs[i] == hNVR)
            return static_cast<int>(i);
    }
    return -1;
}

CHandle<CNVR> CNVRMgr::GetNVR(unsigned int uiIndex) const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (uiIndex < m_vecNVRs.size())
        return m_vecNVRs[uiIndex];
    return CHandle<CNVR>();
}

// Replaces the vector's content. The copies share the owner's links, so an NVR deleted later reads
// empty in the caller's vector.
void CNVRMgr::GetAllNVRs(std::vector<CHandle<CNVR>>& vecNVRs) const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    vecNVRs.assign(m_vecNVRs.begin(), m_vecNVRs.end());
}

int CNVRMgr::GetNVRNum() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return static_cast<int>(m_vecNVRs.size());
}

// Goes on after a failure, so one unreachable NVR does not keep the others from logging in; an
// empty list gives true. The mutex is held throughout, so other callers of the manager wait for
// slow devices.
bool CNVRMgr::LoginAll()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    bool bAll = true;
    for (CRelinkableHandle<CNVR>& hNVR : m_vecNVRs) {
        if (!hNVR->Login())
            bAll = false;
    }
    return bAll;
}

void CNVRMgr::LogoutAll()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (CRelinkableHandle<CNVR>& hNVR : m_vecNVRs)
        hNVR->Logout();
}

// An NVR without a session makes the result false, but the remaining ones are still set.
bool CNVRMgr::CheckTimeAll() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    bool bAll = true;
    for (const CRelinkableHandle<CNVR>& hNVR : m_vecNVRs) {
        if (!hNVR->CheckTime())
            bAll = false;
    }
    return bAll;
}

// Returns the first match in list order. The function runs with the manager's mutex held and may
// take the NVR's, so do not call this while holding an NVR's mutex.
CHandle<CNVR> CNVRMgr::FindIf(const std::function<bool(CNVR&)>& match) const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (const CRelinkableHandle<CNVR>& hNVR : m_vecNVRs) {
        if (match(*hNVR.CurrentLink()))
            return hNVR;
    }
    return CHandle<CNVR>();
}

CHandle<CNVR> CNVRMgr::FindNVR(unsigned int uiLSH) const
{
    return FindIf([&](CNVR& nvr) { return nvr.GetLSH() == uiLSH; });
}

CHandle<CNVR> CNVRMgr::FindNVR(const std::string& strName) const
{
    return FindIf([&](CNVR& nvr) { return strName == nvr.GetNVRData().Name; });
}

CHandle<CNVR> CNVRMgr::FindNVRBySN(const std::string& strSerial) const
{
    return FindIf([&](CNVR& nvr) { return ModelText::EqualPrefix(nvr.GetNVRData().Identifier, strSerial, 256); });
}

CHandle<CNVR> CNVRMgr::FindNVR(const std::string& strAddress, unsigned short usPort) const
{
    // NVRs of the IP server mode have an empty address until they log in, so an empty search text
    // could match one of them by port alone.
    if (strAddress.empty())
        return CHandle<CNVR>();
    return FindIf([&](CNVR& nvr) {
        // One copy of the record, so that address and port come from the same state.
        const tagNVRData data = nvr.GetNVRData();
        return ModelText::EqualPrefix(data.Address, strAddress, 64) && data.Port == usPort;
    });
}

// Pass the id of an open session: -1 would match the first NVR that is logged out.
CHandle<CNVR> CNVRMgr::FindNVRByUserID(int lUserID) const
{
    return FindIf([&](CNVR& nvr) { return nvr.GetUserID() == lUserID; });
}

// Tests a snapshot of the list with the mutex released, so the predicate may wait for an NVR's
// mutex without blocking the manager. An NVR added after the copy is not seen.
bool CNVRMgr::IsCondition(const Predicate& pred, unsigned int uiSkipLSH) const
{
    std::vector<CHandle<CNVR>> vecCopy;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        vecCopy.assign(m_vecNVRs.begin(), m_vecNVRs.end());
    }
    for (const CHandle<CNVR>& hNVR : vecCopy) {
        // The try block is inside the loop, so an NVR deleted after the copy drops out alone and
        // the rest are still tested.
        try {
            if (hNVR->GetLSH() == uiSkipLSH)
                continue;
            if (pred(hNVR->GetNVRData()))
                return true;
        } catch (const CHandleException& e) {
            // Deleted meanwhile: no longer a competitor.
            CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CNVRMgr]NVR deleted during a duplicate check: %s", e.what());
        }
    }
    return false;
}

} // namespace Corvane
