/*
 * Logs one NVR in and out through the OrbNet library, keeps the channel numbers read from it, and
 * writes changed settings to its database record. Login runs in stages under the NVR's mutex: find
 * the address by login type, open the session, check device type and serial number, then read two
 * configuration blocks. m_lUserID holds the session, -1 when there is none, and the getters,
 * CheckTime and the modifications read it under the same mutex. Observers hear of a completed
 * login or logout after Login or Logout has released the mutex.
 */
#include "module/InfoMgr/NVRMgr/NVR.h"

#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "module/InfoMgr/NVRMgr/ModelText.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"
#include "module/Public/Utility.h"
#include "platform/orbnet/OrbNet.h"

namespace Corvane {

namespace {

// Sizes in bytes of the two configuration blocks. Login allocates its buffers with them and passes
// them to the library, and its fixed read offsets must stay inside them.
const size_t kDeviceParamSize = 132;
const size_t kIPParamSize = 50792;
const unsigned int kMainModule = 2;

// Source 0 marks failures found by this class; LibraryError uses source 1 for numbers reported by
// OrbNet, so equal numbers from the two stay distinct.
unsigned long long OwnError(unsigned int detail)
{
    return CErrorMgr::CreateErrorCode(kMainModule, 0, detail);
}

unsigned long long LibraryError(unsigned int number)
{
    return CErrorMgr::CreateErrorCode(kMainModule, 1, number);
}

// Copies the bytes instead of casting the pointer, because an offset into a byte buffer need not
// be aligned for the type. The value is taken in the host's byte order.
uint32_t ReadU32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint16_t ReadU16(const unsigned char* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

CNVR::CNVR(const tagNVRData& data)
    : m_uiLSH(data.LSH), m_struNVRData(data), m_lUserID(-1), m_iStartChan(1), m_iFirstIPChan(1), m_iIPChanNum(0), m_bDeviceParam(false)
{
}

CNVR::~CNVR()
{
    try {
        Logout();
    } catch (const std::exception& e) {
        // An observer failing during the final logout must not escape a destructor.
        CORVANE_LOG(1, "[qz][CNVR]An observer of NVR %u failed during its final logout: %s", m_uiLSH, e.what());
    }
}

// Needs the mutex held and the session id in m_lUserID. The id is reset only after the library's
// logout has used it.
void CNVR::FailLogin(unsigned long long ullCode)
{
    ORBNET_Logout_V30(m_lUserID);
    m_lUserID = -1;
    SetLastErrorCode(ullCode);
}

// With a session already open it returns true at once and sends no notification. The mutex stays
// held through the library calls, so the getters of this NVR wait while a login runs.
bool CNVR::Login()
{
    std::unique_lock<Kivo_Mutex> lock(m_mutex);
    if (m_lUserID >= 0)
        return true;

    ORBNET_DEVICEINFO_V30 struInfo;
    std::memset(&struInfo, 0, sizeof struInfo);
    char szAddress[65];
    std::memset(szAddress, 0, sizeof szAddress);

    int lUserID = -1;
    switch (m_struNVRData.LoginType) {
    case LoginType::IPServer: {
        const std::string strId = ModelText::FromBytes(m_struNVRData.IDForLoginIPServer, 256);
        const unsigned char* pId = reinterpret_cast<const unsigned char*>(strId.c_str());
        const unsigned char* pEmpty = reinterpret_cast<const unsigned char*>("");
        const uint16_t usIdLen = static_cast<uint16_t>(strId.size());
        // The id goes into the second key of the lookup first; if that finds nothing, the call is
        // repeated with the id as the first key.
        bool bFound = ORBNET_GetDVRIPByResolveSvr(m_struNVRData.IPServerAddr, s_usIPServerPort, pEmpty, 0, pId,
                                                  usIdLen, szAddress) != 0;
        if (!bFound) {
            std::memset(szAddress, 0, sizeof szAddress);
            bFound = ORBNET_GetDVRIPByResolveSvr(m_struNVRData.IPServerAddr, s_usIPServerPort, pId, usIdLen,
                                                 pEmpty, 0, szAddress) != 0;
        }
        // If neither lookup finds an address, lUserID stays -1 and the common failure branch below
        // reports the library's last error.
        if (bFound) {
            szAddress[64] = '\0';
            lUserID = ORBNET_Login_V30(szAddress, m_struNVRData.Port, m_struNVRData.UserName,
                                       m_struNVRData.UserPwd, &struInfo);
        }
        break;
    }
    case LoginType::DomainName: {
        std::vector<std::string> vecAddr = GetAddressByName(m_struNVRData.Address);
        // No session was tried at this point, so the failure gets one of the class's own codes and
        // nothing has to be closed.
        if (vecAddr.empty()) {
            SetLastErrorCode(OwnError(ERR_NVR_DNS));
            return false;
        }
        // Copies at most 64 characters into 65 zeroed bytes, so the last byte stays the terminator
        // even for a longer text.
        std::strncpy(szAddress, vecAddr.front().c_str(), 64);
        lUserID = ORBNET_Login_V30(szAddress, m_struNVRData.Port, m_struNVRData.UserName, m_struNVRData.UserPwd,
                                   &struInfo);
        break;
    }
    case LoginType::IPAddress:
        lUserID = ORBNET_Login_V30(m_struNVRData.Address, m_struNVRData.Port, m_struNVRData.UserName,
                                   m_struNVRData.UserPwd, &struInfo);
        break;
    // Leaves by exception instead of returning false; the lock object releases the mutex on the
    // way out.
    default:
        // GBK: "未知的登录类型"
        throw CError(2, "\xce\xb4\xd6\xaa\xb5\xc4\xb5\xc7\xc2\xbc\xc0\xe0\xd0\xcd", 0);
    }

    if (lUserID < 0) {
        int iError = static_cast<int>(ORBNET_GetLastError());
        const char* pMsg = ORBNET_GetErrorMsg(&iError);
        CORVANE_LOG(1, "[qz][CNVR]Login NVR failed, NVR name: '%s', error code: %d, error message: '%s'",
                    m_struNVRData.Name, iError, pMsg ? pMsg : "");
        SetLastErrorCode(LibraryError(static_cast<unsigned int>(iError)));
        return false;
    }
    // Stored before the checks, because FailLogin closes the session through this member. From
    // here on a plain return of false would leave the session open.
    m_lUserID = lUserID;

    if (struInfo.wDevType != s_usNVRDeviceType) {
        FailLogin(OwnError(ERR_NVR_NOT_NVR));
        return false;
    }

    // The serial number may fill its field without a terminator, so the read is bounded by the
    // field's size. The own key goes with the duplicate check so that the serial this NVR stored
    // at an earlier login does not count against it.
    const std::string strSerial = ModelText::FromBytes(struInfo.sSerialNumber, sizeof struInfo.sSerialNumber);
    if (CNVRDataProcess::IsIdentifierExistWithoutLSH(strSerial.c_str(), m_uiLSH)) {
        FailLogin(OwnError(ERR_NVR_EXISTS));
        return false;
    }

    std::vector<unsigned char> vecDevice(kDeviceParamSize, 0);
    // The request block carries its own size, 132, in its first four bytes.
    const uint32_t uiSize = kDeviceParamSize;
    std::memcpy(vecDevice.data(), &uiSize, sizeof uiSize);
    uint32_t uiReturned = 0;
    bool bDeviceOk = ORBNET_GetDVRConfig(m_lUserID, ORBNET_GET_DEVICECFG, 0, vecDevice.data(),
                                         kDeviceParamSize, &uiReturned) != 0;
    unsigned int uiDeviceError = bDeviceOk ? 0 : ORBNET_GetLastError();
    if (bDeviceOk)
        m_bDeviceParam = ReadU16(vecDevice.data() + 92) != 0;

    std::vector<unsigned char> vecIP(kIPParamSize, 0);
    bool bIPOk = false;
    if (bDeviceOk) {
        bIPOk = ORBNET_GetDVRConfig(m_lUserID, ORBNET_GET_IPPARACFG_V40, 0, vecIP.data(), kIPParamSize,
                                    &uiReturned) != 0;
    }
    // Picks the error of the read that failed: the number saved above for the device block,
    // otherwise the library's last error, which then belongs to the IP block. It is evaluated
    // before FailLogin makes its own library call.
    if (!bDeviceOk || !bIPOk) {
        FailLogin(LibraryError(bDeviceOk ? ORBNET_GetLastError() : uiDeviceError));
        return false;
    }
    // Reached only after both reads succeeded, so a failed login leaves the previous channel
    // numbers alone. The count of IP channels is at offset 12 and the first of them at offset 16.
    m_iStartChan = struInfo.byStartChan;
    m_iFirstIPChan = static_cast<int>(ReadU32(vecIP.data() + 16));
    m_iIPChanNum = static_cast<int>(ReadU32(vecIP.data() + 12));

    if (m_struNVRData.LoginType == LoginType::IPServer)
        ModelText::Copy(m_struNVRData.Address, szAddress);

    // Writes the record only when the serial differs from the stored one, as at the first login,
    // so repeated logins of the same device cause no database update.
    if (!ModelText::EqualPrefix(m_struNVRData.Identifier, strSerial, 256)) {
        ModelText::Copy(m_struNVRData.Identifier, strSerial);
        CNVRDataProcess::Update(m_struNVRData);
    }
    // The name is copied under the mutex, as the record may be changed once it is released.
    // Notifying without this lock lets observers take other locks without blocking this NVR's
    // readers.
    const std::string strName = m_struNVRData.Name;
    lock.unlock();

    NotifyObservers(StateLoggedIn);
    CORVANE_LOG(1, "[qz][CNVR]Login NVR successful, NVR name: '%s'", strName.c_str());
    return true;
}

// StateLoggingOut goes out while the session id is still valid, and also when there is no session.
// StateLoggedOut follows only from the call that really closed a session, so two concurrent calls
// send it once.
void CNVR::Logout()
{
    NotifyObservers(StateLoggingOut);
    bool bWasLoggedIn = false;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        if (m_lUserID >= 0) {
            ORBNET_Logout_V30(m_lUserID);
            m_lUserID = -1;
            // Leaves an empty IP channel range; m_iStartChan keeps the value of the last login.
            m_iFirstIPChan = m_iStartChan;
            m_iIPChanNum = 0;
            bWasLoggedIn = true;
        }
    }
    if (bWasLoggedIn)
        NotifyObservers(StateLoggedOut);
}

// The duplicate checks of the modifications run before the NVR's own mutex is
// taken: they take the manager's mutex and the other NVRs' mutexes, and the
// manager's readers (FindNVRByUserID, CheckTimeAll) take an NVR's mutex while
// they hold the manager's. Own key is constant, so the check needs no lock.
bool CNVR::ModifyInIPOrComDomain(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                                 const std::string& strUserName, const std::string& strPassword, int iLoginType)
{
    if (strName.empty() || strAddress.empty() || strUserName.empty() || IsLogin())
        return false;
    // Skipping the own key lets an NVR keep its name while, for example, only its port changes.
    const bool bTaken = CSingleton<CNVRMgr>::Instance()->IsCondition(
        [&](const tagNVRData& data) { return IsNameAddressPortExist(data, strName, strAddress, usPort); }, m_uiLSH);
    if (bTaken)
        return false;

    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // A login may have finished since the first test, so the state is tested again now that it can
    // no longer change.
    if (m_lUserID >= 0)
        return false;
    // The changes go into a copy that replaces the member only after Update returns; if Update
    // throws, the old settings stay in use.
    tagNVRData data = m_struNVRData;
    ModelText::Copy(data.Name, strName, 64);
    ModelText::Copy(data.Address, strAddress, 64);
    data.Port = usPort;
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    data.LoginType = static_cast<LoginType::Type>(iLoginType);
    CNVRDataProcess::Update(data);
    m_struNVRData = data;
    return true;
}

bool CNVR::ModifyInIPMode(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                          const std::string& strUserName, const std::string& strPassword)
{
    return ModifyInIPOrComDomain(strName, strAddress, usPort, strUserName, strPassword, LoginType::IPAddress);
}

bool CNVR::ModifyInCommonDomainMode(const std::string& strName, const std::string& strAddress,
                                    unsigned short usPort, const std::string& strUserName,
                                    const std::string& strPassword)
{
    return ModifyInIPOrComDomain(strName, strAddress, usPort, strUserName, strPassword, LoginType::DomainName);
}

// Only the name must be unique here: the address is not an input of this mode, as Login fills it
// with the answer of the IP server.
bool CNVR::ModifyInPrivateDomainMode(const std::string& strName, unsigned short usPort,
                                     const std::string& strUserName, const std::string& strPassword,
                                     const std::string& strIPServerAddr, const std::string& strIdentifier)
{
    if (strName.empty() || strUserName.empty() || strIPServerAddr.empty() || strIdentifier.empty())
        return false;
    const bool bTaken = CSingleton<CNVRMgr>::Instance()->IsCondition(
        [&](const tagNVRData& data) { return IsNameExist(data, strName); }, m_uiLSH);
    if (bTaken)
        return false;

    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    tagNVRData data = m_struNVRData;
    ModelText::Copy(data.Name, strName, 64);
    data.Port = usPort;
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    ModelText::Copy(data.IPServerAddr, strIPServerAddr, 64);
    data.LoginType = LoginType::IPServer;
    ModelText::Copy(data.IDForLoginIPServer, strIdentifier, 256);
    CNVRDataProcess::Update(data);
    m_struNVRData = data;
    return true;
}

// Sets the device's clock to this computer's local time. The mutex is held during the library
// call, so a concurrent Logout cannot close the session in between.
bool CNVR::CheckTime() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_lUserID < 0)
        return false;
    ORBNET_TIME struTime;
    std::memset(&struTime, 0, sizeof struTime);
    std::time_t now = std::time(nullptr);
    std::tm tmNow;
    if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &tmNow) != nullptr) {
        // The tm structure counts years from 1900 and months from 0, so March 2024 arrives as 124
        // and 2 and is sent as 2024 and 3.
        struTime.dwYear = static_cast<uint32_t>(tmNow.tm_year + 1900);
        struTime.dwMonth = static_cast<uint32_t>(tmNow.tm_mon + 1);
        struTime.dwDay = static_cast<uint32_t>(tmNow.tm_mday);
        struTime.dwHour = static_cast<uint32_t>(tmNow.tm_hour);
        struTime.dwMinute = static_cast<uint32_t>(tmNow.tm_min);
        struTime.dwSecond = static_cast<uint32_t>(tmNow.tm_sec);
    }
    return ORBNET_SetDVRConfig(m_lUserID, ORBNET_SET_TIMECFG, 0, &struTime, sizeof struTime) != 0;
}

tagNVRData CNVR::GetNVRData() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_struNVRData;
}

// The value can be outdated as soon as it is returned. Hold Lock around several getters to read a
// consistent set; the mutex is recursive, so they can still take it.
int CNVR::GetUserID() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_lUserID;
}

int CNVR::GetStartChan() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_iStartChan;
}

int CNVR::GetFirstIPChan() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_iFirstIPChan;
}

int CNVR::GetIPChanNum() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_iIPChanNum;
}

bool CNVR::GetDeviceParamFlag() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_bDeviceParam;
}

// The comparison includes the terminator of names shorter than 64 characters: "Gate" does not
// match "Gate2". Upper and lower case differ.
bool IsNameExist(const tagNVRData& data, const std::string& strName)
{
    return ModelText::EqualPrefix(data.Name, strName, 64);
}

// An equal name alone is a clash, while an equal address needs the same port too: one address with
// ports 8000 and 8001 passes if the names differ.
bool IsNameAddressPortExist(const tagNVRData& data, const std::string& strName, const std::string& strAddress,
                            unsigned short usPort)
{
    return IsNameExist(data, strName) || (ModelText::EqualPrefix(data.Address, strAddress, 64) && data.Port == usPort);
}

} // namespace Corvane
