/*
 * These functions let one stream media server check, store and announce changes to its settings. A
 * local setter rejects empty text, asks CSMSMgr whether another server already has the value,
 * writes the row through CSMSDataProcess, and only then replaces the copy in memory and notifies
 * observers. Remote calls open a management connection, run one request and close it again.
 * SetRemoteConfig finishes by feeding the accepted listen port through SetAddrAndPort. Failures
 * leave a code in the last error and return false.
 */
#include "module/InfoMgr/NVRMgr/SMS.h"

#include <mutex>

#include "module/InfoMgr/NVRMgr/ModelText.h"
#include "module/InfoMgr/NVRMgr/SMSMgr.h"
#include "platform/orbnet/MediaClient.h"

namespace Corvane {

namespace {

// For failures found by the client's own checks, before any server is contacted.
unsigned long long OwnError(unsigned int detail)
{
    return CErrorMgr::CreateErrorCode(2, 0, detail);
}

// For failures of the management connection, and for the error numbers a server call hands back.
unsigned long long ServerError(unsigned int detail)
{
    return CErrorMgr::CreateErrorCode(3, 3, detail);
}

} // namespace

// The LSH is kept apart as a constant, so GetLSH can read it without the mutex.
CSMS::CSMS(const tagSMSData& data) : m_uiLSH(data.LSH), m_struSMSData(data) {}

CSMS::~CSMS() {}

bool CSMS::SetName(const std::string& strName)
{
    std::unique_lock<Kivo_Mutex> lock(m_mutex);
    if (strName.empty()) {
        SetLastErrorCode(OwnError(ERR_SMS_INVALID_PARAM));
        return false;
    }
    // The server's own LSH is skipped. Without that, setting the name it already has would be
    // refused as a duplicate.
    if (CSingleton<CSMSMgr>::Instance()->IsCondition(
            [&](const tagSMSData& data) { return IsNameExist(data, strName); }, m_uiLSH)) {
        SetLastErrorCode(OwnError(ERR_SMS_EXISTS));
        return false;
    }
    if (!ModelText::EqualPrefix(m_struSMSData.Name, strName, 64)) {
        // The change is made on a copy and written first, so an exception from Update leaves the
        // name in memory as it was.
        tagSMSData data = m_struSMSData;
        ModelText::Copy(data.Name, strName, 64);
        CSMSDataProcess::Update(data);
        m_struSMSData = data;
        // Observers run without this lock, so they can take other locks or read the server from
        // another thread without blocking on it.
        lock.unlock();
        NotifyObservers(StateAddressChanged);
    }
    return true;
}

bool CSMS::SetAddrAndPort(const std::string& strAddress, unsigned short usPort)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (strAddress.empty()) {
        SetLastErrorCode(OwnError(ERR_SMS_INVALID_PARAM));
        return false;
    }
    // Only the pair has to be unique: two servers may share an address when one uses port 554 and
    // the other 8554.
    if (CSingleton<CSMSMgr>::Instance()->IsCondition(
            [&](const tagSMSData& data) { return IsAddressPortExist(data, strAddress, usPort); }, m_uiLSH)) {
        SetLastErrorCode(OwnError(ERR_SMS_EXISTS));
        return false;
    }
    tagSMSData data = m_struSMSData;
    bool bChanged = false;
    if (!ModelText::EqualPrefix(data.Address, strAddress, 64)) {
        ModelText::Copy(data.Address, strAddress, 64);
        bChanged = true;
    }
    if (data.Port != usPort) {
        data.Port = usPort;
        bChanged = true;
    }
    // Address and port are gathered into one write and one notification; with neither changed, the
    // call succeeds without touching the table.
    if (!bChanged)
        return true;
    CSMSDataProcess::Update(data);
    m_struSMSData = data;
    NotifyObservers(StateAddressChanged);
    return true;
}

void CSMS::SetProtocolType(tagSMSData::ProtocolType eType)
{
    std::unique_lock<Kivo_Mutex> lock(m_mutex);
    if (m_struSMSData.Protocol == eType)
        return;
    tagSMSData data = m_struSMSData;
    data.Protocol = eType;
    CSMSDataProcess::Update(data);
    m_struSMSData = data;
    lock.unlock();
    NotifyObservers(StateProtocolChanged);
}

bool CSMS::SetRemoteConfig(unsigned short usListenPort, unsigned short usLowPort, unsigned short usHighPort,
                           unsigned short usManagePort)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    const std::string strAddress = m_struSMSData.Address;
    int hConn = MF_ClientInit(strAddress.c_str(), usManagePort);
    if (hConn == 0) {
        SetLastErrorCode(ServerError(ERR_SMS_INIT));
        return false;
    }
    int iError = 0;
    int iResult = MF_ClientRemoteConfig(hConn, usListenPort, usManagePort, usHighPort, usLowPort, &iError);
    // The connection is closed before the result is examined, so both outcomes release it.
    MF_ClientDestroy(hConn);
    if (iResult != 0) {
        SetLastErrorCode(ServerError(static_cast<unsigned int>(iError)));
        return false;
    }
    // The server now listens on the new port: a failed local update would
    // leave the client fetching streams from the old one, so report it.
    return SetAddrAndPort(strAddress, usListenPort);
}

bool CSMS::GetRemoteConfig(unsigned short& usLowPort, unsigned short& usHighPort, unsigned short& usListenPort)
{
    std::string strAddress;
    {
        // The lock covers only the copy of the address, so a slow server does not block other
        // users of this object during the query.
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        strAddress = m_struSMSData.Address;
    }
    int hConn = MF_ClientInit(strAddress.c_str(), s_usManagePort);
    if (hConn == 0) {
        SetLastErrorCode(ServerError(ERR_SMS_INIT));
        return false;
    }
    int iError = -1;
    int iResult = MF_StateQuery(hConn, -1, -1, &usLowPort, &usHighPort, &usListenPort, &iError);
    MF_ClientDestroy(hConn);
    if (iResult != 0) {
        SetLastErrorCode(ServerError(static_cast<unsigned int>(iError)));
        return false;
    }
    return true;
}

tagSMSData CSMS::GetSMSData() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_struSMSData;
}

bool IsNameExist(const tagSMSData& data, const std::string& strName)
{
    return ModelText::EqualPrefix(data.Name, strName, 64);
}

bool IsAddressPortExist(const tagSMSData& data, const std::string& strAddress, unsigned short usPort)
{
    return ModelText::EqualPrefix(data.Address, strAddress, 64) && data.Port == usPort;
}

// Creation uses this test: a clash of the name alone, or of address and port together, is enough
// to refuse.
bool IsNameAddressPortExist(const tagSMSData& data, const std::string& strName, const std::string& strAddress,
                            unsigned short usPort)
{
    return IsNameExist(data, strName) || IsAddressPortExist(data, strAddress, usPort);
}

} // namespace Corvane
