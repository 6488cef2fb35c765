// Login, logout, refresh and the other operations of CDevice that talk to
// the device.
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceDetail.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ctime>
#include <iterator>
#include <vector>

#include "module/InfoMgr/DeviceMgr/DeviceTypes.h"
#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/CloudDeviceLocator.h"
#include "module/InfoMgr/NVRMgr/ModelText.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"
#include "module/Public/Utility.h"
#include "module/PreviewEx/VoiceIntercom.h"

namespace Corvane {

namespace {

using namespace DeviceDetail;

// Middle argument 1 marks a number taken from the device library, where OwnError passes 0 for the
// module's own codes, so equal numbers from the two sources stay distinct.
unsigned long long LibraryError(unsigned int number)
{
    return CErrorMgr::CreateErrorCode(2, 1, number);
}

bool IsNumericAddress(const std::string& strAddress)
{
    return Kivo_InetPton(AF_INET, strAddress.c_str(), nullptr) == 0 ||
           Kivo_InetPton(AF_INET6, strAddress.c_str(), nullptr) == 0;
}

// The voice talk of the preview engine may not offer starting a talk yet;
// then a device cannot start one.
template <class V>
auto StartVoiceOf(V* pVoice, int lUserID, int) -> decltype(pVoice->StartVoice(lUserID))
{
    // This overload takes part only when V has a StartVoice that accepts an int. The literal 0
    // passed as the last argument matches int exactly, so this one then wins over the long
    // overload.
    return pVoice->StartVoice(lUserID);
}
// Chosen when the overload above drops out, because 0 must then be converted to long. It lets
// StartVoice compile against either form of the talk class.
template <class V>
bool StartVoiceOf(V*, int, long)
{
    return false;
}

} // namespace

// Common exit for a failed login: it always returns false so that callers can return its result
// directly. The lock must be owned on entry, since unlocking a lock that is not owned throws.
bool CDevice::LoginFailed(ChannelLock& lock)
{
    // Observers may read the channel set, so the channel lock goes first. Login still holds
    // m_deviceLock while they run, so an observer must not log this device in or out on the same
    // thread.
    lock.unlock();
    NotifyObservers(StateLoginFailed);
    return false;
}

// Works out an address for the login type, opens a library session with the channel lock released,
// then lets LoginWithSession bring record and channels in line. A device that is already logged in
// gives true without any notification.
bool CDevice::Login()
{
    // Lock order is m_deviceLock, then m_channelLock, as in Logout and the Modify methods. Taking
    // them the other way round could deadlock. The device lock stays held through the whole login,
    // which keeps logouts and edits out while the channel lock is released.
    std::unique_lock<std::shared_mutex> deviceLock(m_deviceLock);
    ChannelLock lock(m_channelLock);
    if (m_bLogin.load())
        return true;

    // A local copy, so the address and credentials stay the same while the channel lock is
    // released for the library call.
    tagDeviceData data = GetDeviceData();
    ORBNET_DEVICEINFO_V30 struInfo;
    std::memset(&struInfo, 0, sizeof struInfo);
    // Room for 64 characters and a terminator. The buffer is zeroed and strncpy writes at most 64
    // bytes, so the last byte stays 0 even for an address that fills it.
    char szResolved[65];
    std::memset(szResolved, 0, sizeof szResolved);
    unsigned short usResolvedPort = 0;

    std::string strLoginAddr;
    unsigned short usLoginPort = data.Port;
    bool bCallLibrary = true;

    switch (data.LoginType) {
    case LoginType::IPAddress:
        strLoginAddr = data.Address;
        break;
    case LoginType::DomainName: {
        const std::vector<std::string> vecAddr = GetAddressByName(data.Address);
        // The first address found is used. An empty list is reported with the module's own DNS
        // error, since the device library has not been asked yet.
        if (vecAddr.empty()) {
            SetLastErrorCode(OwnError(ERR_DEVICE_DNS));
            return LoginFailed(lock);
        }
        std::strncpy(szResolved, vecAddr.front().c_str(), 64);
        strLoginAddr = szResolved;
        break;
    }
    case LoginType::IPServer:
    case LoginType::DDNS: {
        std::string strServer = data.IPServerAddr;
        // The server may be given as a name. It is resolved here first, and a numeric address
        // skips that lookup.
        if (!IsNumericAddress(strServer)) {
            const std::vector<std::string> vecAddr = GetAddressByName(strServer);
            if (vecAddr.empty()) {
                SetLastErrorCode(OwnError(ERR_DEVICE_DNS));
                return LoginFailed(lock);
            }
            strServer = vecAddr.front();
        }
        const std::string strId = ModelText::FromBytes(data.IDForLoginIPServer, 256);
        const uint16_t usIdLen = static_cast<uint16_t>(strId.size());
        const unsigned char* pId = reinterpret_cast<const unsigned char*>(strId.c_str());
        const unsigned char* pEmpty = reinterpret_cast<const unsigned char*>("");
        uint32_t uiPort = 0;
        // The identifier is tried in the second identification slot with the first one empty, and
        // after a failure in the first slot with the second empty. One stored field thus serves
        // both kinds of lookup.
        bool bFound = ORBNET_GetDVRIPByResolveSvr_EX(strServer.c_str(), data.ServerPort, pEmpty, 0, pId, usIdLen,
                                                     szResolved, &uiPort) != 0;
        if (!bFound) {
            // Clears whatever the first attempt may have left, because LoginWithSession later
            // compares this buffer byte by byte with the stored address.
            std::memset(szResolved, 0, sizeof szResolved);
            bFound = ORBNET_GetDVRIPByResolveSvr_EX(strServer.c_str(), data.ServerPort, pId, usIdLen, pEmpty, 0,
                                                    szResolved, &uiPort) != 0;
        }
        if (!bFound) {
            // Read once, so that the log line and the stored error code carry the same number.
            const int iError = static_cast<int>(ORBNET_GetLastError());
            CORVANE_LOG(1, "[qz][CDevice]Login device failed, device name: '%s', error code: %d, error message: '%s'",
                        data.Name, iError, ErrorText(iError).c_str());
            SetLastErrorCode(LibraryError(static_cast<unsigned int>(iError)));
            return LoginFailed(lock);
        }
        szResolved[64] = '\0';
        // A port has 16 bits, so the upper half is dropped: 73536 (0x11F40) would become 8000
        // (0x1F40).
        usResolvedPort = static_cast<unsigned short>(uiPort & 0xFFFF);
        strLoginAddr = szResolved;
        usLoginPort = usResolvedPort;
        break;
    }
    case LoginType::CloudAccount: {
        // Without the cloud account service no token can be held: the
        // device is reached at its stored (last cloud-reported) address.
        ICloudDeviceLocator* pCloud = GetCloudDeviceLocator();
        // With a valid token the current address comes from the cloud service; otherwise the
        // address and port of the record are used.
        if (pCloud != nullptr && pCloud->IsTokenValid()) {
            std::string strToken, strArea;
            long lExpiry = 0;
            pCloud->GetToken(strToken, strArea, lExpiry);
            const std::string strSerial = ModelText::FromBytes(data.IDForLoginIPServer, 256);
            ICloudDeviceLocator::tagDeviceAddress struCloud;
            // Same pattern as the server lookup: the serial goes into one identification argument,
            // and on failure into the other.
            bool bFound = pCloud->GetDeviceInfo(struCloud, strArea, strToken, strSerial, "");
            if (!bFound)
                bFound = pCloud->GetDeviceInfo(struCloud, strArea, strToken, "", strSerial);
            if (!bFound)
                return LoginFailed(lock);
            std::strncpy(szResolved, struCloud.strAddress.c_str(), 64);
            usResolvedPort = static_cast<unsigned short>(struCloud.iPort & 0xFFFF);
            strLoginAddr = szResolved;
            usLoginPort = usResolvedPort;
        } else {
            strLoginAddr = data.Address;
            // The stored values are also handed on as the resolved ones, so LoginWithSession
            // compares them with themselves and finds no change to write back.
            std::memcpy(szResolved, data.Address, sizeof szResolved);
            usResolvedPort = data.Port;
        }
        break;
    }
    default:
        // An unknown login type has no address to connect to, so the library login is skipped and
        // the attempt ends as failed.
        bCallLibrary = false;
        break;
    }

    int lUserID = -1;
    if (bCallLibrary) {
        // The library login can wait on the network, so readers of the channel set are not held up
        // meanwhile.
        lock.unlock();
        lUserID = ORBNET_Login_V30(strLoginAddr.c_str(), usLoginPort, data.UserName, data.UserPwd, &struInfo);
        // Fetched straight after the call, before waiting for the lock or any further library call
        // can replace the last error.
        const unsigned int uiError = lUserID < 0 ? ORBNET_GetLastError() : 0;
        lock.lock();
        {
            // The record mutex guards the address. It is stored before the result is checked, so
            // after a failed attempt it holds the address that was tried.
            std::lock_guard<Kivo_Mutex> guard(m_recordMutex);
            m_strLoginAddress = strLoginAddr;
        }
        if (lUserID < 0) {
            CORVANE_LOG(1, "[qz][CDevice]Login device failed, device name: '%s', error code: %d, error message: '%s'",
                        data.Name, static_cast<int>(uiError), ErrorText(static_cast<int>(uiError)).c_str());
            SetLastErrorCode(LibraryError(uiError));
            return LoginFailed(lock);
        }
    } else {
        const int iError = static_cast<int>(ORBNET_GetLastError());
        CORVANE_LOG(1, "[qz][CDevice]Login device failed, device name: '%s', error code: %d, error message: '%s'",
                    data.Name, iError, ErrorText(iError).c_str());
        SetLastErrorCode(LibraryError(static_cast<unsigned int>(iError)));
        return LoginFailed(lock);
    }

    // The session is already open at this point but LoginWithSession has not touched the device
    // yet, so closing the session is the whole cleanup.
    if (!DeviceTypes::IsEncodeDevice(struInfo.wDevType)) {
        ORBNET_Logout_V30(lUserID);
        SetLastErrorCode(OwnError(ERR_DEVICE_NOT_ENCODER));
        return LoginFailed(lock);
    }

    // From here on the library session is open: every failure closes it
    // again and reports the failed login, so no retry leaves one behind.
    bool bDone = false;
    try {
        bDone = LoginWithSession(lUserID, struInfo, szResolved, usResolvedPort, lock);
    } catch (...) {
        // The session and any channels already enabled are undone before observers hear of the
        // failure. UndoLogin returns with the lock owned, which the unlock after it relies on.
        UndoLogin(lUserID, lock);
        lock.unlock();
        // A standard exception from an observer is only logged here, so that the rethrow below
        // passes on the error that broke the login.
        try {
            NotifyObservers(StateLoginFailed);
        } catch (const std::exception& e) {
            CORVANE_LOG(1, "[qz][CDevice]An observer of device '%s' failed on its failed login: %s", data.Name,
                        e.what());
        }
        throw;
    }
    // False comes from ChangeChannels refusing the new counts. The error code is set after
    // UndoLogin, so the cleanup cannot replace it.
    if (!bDone) {
        UndoLogin(lUserID, lock);
        SetLastErrorCode(OwnError(ERR_DEVICE_LOGIN));
        return LoginFailed(lock);
    }

    // Observers are told after the login state is complete and the channel lock is free, so they
    // can query the device.
    lock.unlock();
    NotifyObservers(StateLoggedIn);
    CORVANE_LOG(3, "[qz][CDevice]Login Device successful, device name: '%s'", data.Name);
    return true;
}

// Runs with the channel lock owned and the library session open. It brings the record in line with
// what the device reported, then publishes the session. It does not clean up after itself: on
// false or an exception Login calls UndoLogin.
bool CDevice::LoginWithSession(int lUserID, const ORBNET_DEVICEINFO_V30& struInfo, const char* pszResolved,
                               unsigned short usResolvedPort, ChannelLock& lock)
{
    m_bySupport = struInfo.bySupport;
    bool bChanged = false;
    tagDeviceData data = GetDeviceData();
    data.DVRType = struInfo.wDevType;
    // For these types the address and port are results of a lookup and are kept for later use.
    // With DomainName the field holds the name itself, which the next login must resolve again, so
    // it is left alone.
    if (data.LoginType == LoginType::IPServer || data.LoginType == LoginType::DDNS ||
        data.LoginType == LoginType::CloudAccount) {
        // Compares the whole field, not just the text, so different bytes behind the terminator
        // also count as a change.
        if (std::memcmp(data.Address, pszResolved, sizeof data.Address) != 0) {
            std::memcpy(data.Address, pszResolved, sizeof data.Address);
            data.Address[sizeof data.Address - 1] = '\0';
            bChanged = true;
        }
        if (data.Port != usResolvedPort) {
            data.Port = usResolvedPort;
            bChanged = true;
        }
    }
    const std::string strSerial = ModelText::FromBytes(struInfo.sSerialNumber, sizeof struInfo.sSerialNumber);
    if (!ModelText::EqualPrefix(data.Identifier, strSerial, 256)) {
        ModelText::Copy(data.Identifier, strSerial);
        bChanged = true;
    }

    // Equal counts mean the channel objects still fit and only the record needs storing. Any
    // difference goes to ChangeChannels: with 16 analog, 8 IP and 1 zero channel stored, a report
    // of 16, 16 and 1 takes the other branch.
    if (data.RealChanNum == struInfo.byChanNum && data.RealIpChanNum == struInfo.byIPChanNum &&
        data.ZeroChanNum == struInfo.byZeroChanNum) {
        if (bChanged)
            WriteRecord(data);
        else
            SetRecord(data);
    } else {
        data.RealChanNum = struInfo.byChanNum;
        data.RealIpChanNum = struInfo.byIPChanNum;
        data.ZeroChanNum = struInfo.byZeroChanNum;
        // The counts, the channels and the row are stored together; memory
        // follows only once they are.
        if (!ChangeChannels(data, lock))
            return false;
    }

    GetDiskInfoFormSDK(lUserID);
    // The user ID is set before the channels go online and m_bLogin comes last, so code that sees
    // the flag set also finds a usable ID.
    m_lUserID = lUserID;
    OnlineChannels(lUserID, struInfo.byChanNum, struInfo.byIPChanNum, struInfo.byStartChan, lock);
    m_bLogin = true;
    return true;
}

// Takes back whatever LoginWithSession got done, at whichever step it stopped. The lock may arrive
// owned or not, since a failure can come while it is released, but it is owned on return.
void CDevice::UndoLogin(int lUserID, ChannelLock& lock)
{
    if (!lock.owns_lock())
        lock.lock();
    // Cleared before the channels are disabled, because the lock may be released there and a
    // refresh must already see the device as logged out.
    m_bLogin = false;
    // A failing observer must not keep the library session from being closed below, so its
    // exception ends here.
    try {
        DisableChannels(lock);
    } catch (const std::exception& e) {
        // The exception may have left the lock released, and the members below are changed under
        // it.
        if (!lock.owns_lock())
            lock.lock();
        CORVANE_LOG(1, "[qz][CDevice]An observer of device '%s' failed while its failed login was undone: %s",
                    GetName().c_str(), e.what());
    }
    m_mapNetDisk.clear();
    ORBNET_Logout_V30(lUserID);
    m_lUserID = -1;
}

// Rebuilds the network disk map, keyed by position in the device's table. With entries 0 and 3 in
// use the keys are 0 and 3, so gaps are kept.
void CDevice::GetDiskInfoFormSDK(int lUserID)
{
    // Emptied before the read, so a failed query leaves no disks of an earlier session behind.
    m_mapNetDisk.clear();
    std::unique_ptr<ORBNET_NET_DISKCFG> pCfg(new ORBNET_NET_DISKCFG());
    if (!GetRecord(lUserID, ORBNET_GET_NET_DISKCFG, 0, *pCfg))
        return;
    static_assert(sizeof(ORBNET_SINGLE_NET_DISK_INFO) == kNetDiskEntrySize, "network disk entry");
    for (unsigned int i = 0; i < std::size(pCfg->struNetDiskParam); ++i) {
        const ORBNET_SINGLE_NET_DISK_INFO& struDisk = pCfg->struNetDiskParam[i];
        // An entry without a directory is an unused slot.
        if (struDisk.sDirectory[0] == 0)
            continue;
        m_mapNetDisk[i] = struDisk;
    }
}

void CDevice::Logout()
{
    // The talk notifies its observers, who may read this device: it is
    // stopped while none of the device's locks is held, before the logout
    // and once more after it for a talk started meanwhile.
    if (m_bLogin.load())
        CSingleton<CVoiceIntercom>::Instance()->StopVoice(m_lUserID.load(), false);
    std::unique_lock<std::shared_mutex> deviceLock(m_deviceLock);
    // Sent before the login state is checked, so observers get it even when the device turns out
    // to be logged out. The session is still open here if there was one.
    NotifyObservers(StateLoggingOut);
    ChannelLock lock(m_channelLock);
    if (!m_bLogin.load())
        return;
    // Kept in a local because the member becomes -1 below, while the library logout and the second
    // StopVoice still need the old ID.
    const int lUserID = m_lUserID.load();
    // Cleared first: DisableChannels releases the channel lock, and a refresh
    // running meanwhile must not enable channels again.
    m_bLogin = false;
    DisableChannels(lock);
    m_mapNetDisk.clear();
    ORBNET_Logout_V30(lUserID);
    m_lUserID = -1;
    // Comes after the ID and disks are reset, so observers see the final state. The lock is owned
    // again on return, as the unlock below requires.
    NotifyUnlocked(StateLoggedOut, lock);
    lock.unlock();
    // The device lock is given up as well before the talk is stopped, since its observers may call
    // back into this device.
    deviceLock.unlock();
    CSingleton<CVoiceIntercom>::Instance()->StopVoice(lUserID, false);
}

// Compares the device's channel flags with the channel objects and switches those that differ,
// then updates the IP alarm inputs if IP channels changed. It gives up the lock for several steps,
// so m_bLogin is checked again after regaining it. True means the device stayed logged in, even if
// single queries failed.
bool CDevice::RefreshDevice()
{
    ChannelLock lock(m_channelLock);
    if (!m_bLogin.load())
        return false;
    {
        // The count has its own mutex, taken here inside the channel lock. Code holding
        // m_refreshMutex must therefore not wait for the channel lock.
        std::lock_guard<Kivo_Mutex> guard(m_refreshMutex);
        ++m_iRefreshCount;
    }
    struct CountGuard
    {
        CDevice* pDevice;
        // Lowers the count on each way out, including early returns and exceptions.
        ~CountGuard()
        {
            std::lock_guard<Kivo_Mutex> guard(pDevice->m_refreshMutex);
            --pDevice->m_iRefreshCount;
        }
    } countGuard{this};

    const int lUserID = m_lUserID.load();
    const std::string strName = GetName();
    // The record takes 50792 bytes, so it lives on the heap rather than the stack.
    std::unique_ptr<ORBNET_IPPARACFG_V40> pIP(new ORBNET_IPPARACFG_V40());
    lock.unlock();
    const bool bIPOk = GetRecord(lUserID, ORBNET_GET_IPPARACFG_V40, 0, *pIP);
    lock.lock();
    if (!m_bLogin.load())
        return false;

    bool bAnalogChanged = false;
    bool bIPChanged = false;
    bool bZeroChanged = false;
    bool bAlarmChanged = false;
    unsigned int uiCfgIPCount = 0;

    lock.unlock();
    {
        // The switch from exclusive to shared leaves a gap in which a logout can run, hence the
        // new check. Shared ownership keeps the channel vector unchanged during the loops while
        // other readers go on.
        std::shared_lock<std::shared_mutex> shared(m_channelLock);
        if (!m_bLogin.load())
            return false;
        if (bIPOk) {
            const ORBNET_IPPARACFG_V40& struIP = *pIP;
            const unsigned int uiCfgAnalog = struIP.dwAChanNum;
            uiCfgIPCount = struIP.dwDChanNum;
            // The smallest of the known channels, the reported count and the flag array, so
            // neither array is read past its end. With 16 known channels and 32 reported, 16 are
            // checked.
            const unsigned int uiAnalog = std::min(
                {m_uiAnalogCount, uiCfgAnalog, static_cast<unsigned int>(std::size(struIP.byAnalogChanEnable))});
            for (unsigned int i = 0; i < uiAnalog; ++i) {
                CChannel* pChannel = m_vecChannels[i].CurrentLink();
                const bool bOnline = struIP.byAnalogChanEnable[i] == 1;
                // Only a real difference switches the channel and sets the flag, so a refresh that
                // finds nothing new notifies nobody.
                if (bOnline && !pChannel->IsEnabled()) {
                    pChannel->Enable();
                    bAnalogChanged = true;
                } else if (!bOnline && pChannel->IsEnabled()) {
                    pChannel->Disable();
                    bAnalogChanged = true;
                }
            }
            const unsigned int uiIPCount = std::min(
                {m_uiIPCount, uiCfgIPCount, kMaxIPChannels, static_cast<unsigned int>(std::size(struIP.struStreamMode))});
            for (unsigned int i = 0; i < uiIPCount; ++i) {
                // The vector holds analog channels first, then IP, then zero channels. With 16
                // analog and 8 IP channels, IP channel 2 is at index 18 and the zero channels
                // start at 24.
                CChannel* pChannel = m_vecChannels[m_uiAnalogCount + i].CurrentLink();
                const bool bOnline = struIP.struStreamMode[i].byEnable == 1;
                if (bOnline && !pChannel->IsEnabled()) {
                    pChannel->Enable();
                    bIPChanged = true;
                } else if (!bOnline && pChannel->IsEnabled()) {
                    pChannel->Disable();
                    bIPChanged = true;
                }
            }
        }

        ORBNET_ZEROCHANCFG struZero;
        for (size_t i = m_uiAnalogCount + m_uiIPCount; i < m_vecChannels.size(); ++i) {
            CChannel* pChannel = m_vecChannels[i].CurrentLink();
            if (!GetRecord(lUserID, ORBNET_GET_ZEROCHANCFG, pChannel->GetChannelData().ChannelNo, struZero)) {
                // GBK: "[qz][CDevice]设备 %s 获取零通道信息，原因：%s"
                CORVANE_LOG(1,
                            "[qz][CDevice]"
                            "\xc9\xe8\xb1\xb8"
                            " %s "
                            "\xbb\xf1\xc8\xa1\xc1\xe3\xcd\xa8\xb5\xc0\xd0\xc5\xcf\xa2\xa3\xac\xd4\xad\xd2\xf2\xa3\xba"
                            "%s",
                            strName.c_str(), ErrorText(static_cast<int>(ORBNET_GetLastError())).c_str());
                // Without an answer the state is unknown, so the channel stays as it was and the
                // next one is tried.
                continue;
            }
            const bool bOn = struZero.byEnable == 1;
            if (bOn && !pChannel->IsEnabled()) {
                pChannel->Enable();
                bZeroChanged = true;
            } else if (!bOn && pChannel->IsEnabled()) {
                pChannel->Disable();
                bZeroChanged = true;
            }
        }
    }
    lock.lock();

    // The alarm input table is read only when some IP channel was switched on or off, and not when
    // the device reports no IP channels.
    if (uiCfgIPCount != 0 && bIPChanged) {
        std::unique_ptr<ORBNET_IPALARMINCFG> pTable(new ORBNET_IPALARMINCFG());
        lock.unlock();
        const bool bTableOk = GetRecord(lUserID, ORBNET_GET_IPALARMINCFG, 0, *pTable);
        lock.lock();
        if (!bTableOk) {
            // GBK: "[qz][CDevice::RefreshDevice]设备 %s 获取IP报警输入信息失败，：%s"
            CORVANE_LOG(1,
                        "[qz][CDevice::RefreshDevice]"
                        "\xc9\xe8\xb1\xb8"
                        " %s "
                        "\xbb\xf1\xc8\xa1"
                        "IP"
                        "\xb1\xa8\xbe\xaf\xca\xe4\xc8\xeb\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc\xa3\xac\xa3\xba"
                        "%s",
                        strName.c_str(), ErrorText(static_cast<int>(ORBNET_GetLastError())).c_str());
        } else if (m_bLogin.load()) {
            // Finds the position after the last local input, where the IP inputs begin: for LOCAL,
            // LOCAL, IP, IP it ends at 2. Without local inputs it stays 0.
            size_t p = 0;
            for (size_t i = 0; i < m_vecAlarmIns.size(); ++i) {
                if (m_vecAlarmIns[i]->GetType() == CAlarmIn::LOCAL)
                    p = i + 1;
            }
            ORBNET_ALARMINCFG_V30 struCfg;
            unsigned int k = 0;
            bool bCompleted = true;
            for (unsigned int e = 0; e < std::size(pTable->struIPAlarmInInfo); ++e) {
                const ORBNET_IPALARMININFO& entry = pTable->struIPAlarmInInfo[e];
                if (entry.byIPID == 0)
                    continue;
                if (!GetRecord(lUserID, ORBNET_GET_ALARMINCFG_V30, static_cast<int>(kLocalAlarmIns + k), struCfg)) {
                    // GBK: "[qz][CDevice::RefreshDevice]设备 %s 获取IP报警输入信息失败，：%s"
                    CORVANE_LOG(1,
                                "[qz][CDevice::RefreshDevice]"
                                "\xc9\xe8\xb1\xb8"
                                " %s "
                                "\xbb\xf1\xc8\xa1"
                                "IP"
                                "\xb1\xa8\xbe\xaf\xca\xe4\xc8\xeb\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc\xa3\xac\xa3\xba"
                                "%s",
                                strName.c_str(), ErrorText(static_cast<int>(ORBNET_GetLastError())).c_str());
                    // Ends the loop but also blocks the removal below: inputs that were not
                    // reached are unread, not gone.
                    bCompleted = false;
                    break;
                }
                ++k;
                // Flags are offsets from the start channel: with start 1 and flags 0 and 3 set,
                // the result is 1 and 4.
                std::vector<unsigned int> vecLinked = LinkedChannels(struCfg, m_iChannelStartNo.load());
                // Inputs are matched by position. An existing one keeps its object and name and
                // gets the new linked channels; a new one is created once the list runs out.
                if (p < m_vecAlarmIns.size()) {
                    if (m_vecAlarmIns[p]->TrySetChannelNos(vecLinked))
                        bAlarmChanged = true;
                } else {
                    std::string strAlarmName = ConfiguredAlarmInName(struCfg);
                    // Without a configured name, the device name, an underscore and a name derived
                    // from the table entry are used.
                    if (strAlarmName.empty())
                        strAlarmName = strName + "_" + GetIPAlarmInName(pIP.get(), entry);
                    m_vecAlarmIns.push_back(CRelinkableHandle<CAlarmIn>(CHandle<CAlarmIn>(
                        new CAlarmIn(kLocalAlarmIns + e, strAlarmName, CAlarmIn::IP, this, vecLinked), true)));
                    bAlarmChanged = true;
                }
                ++p;
            }
            if (bCompleted && p < m_vecAlarmIns.size()) {
                // What lies beyond the last matched position no longer has a table entry. With p
                // at 4 and six inputs, those at 4 and 5 go. The handles are copied first, because
                // erasing them would lose the way to the objects.
                std::vector<CRelinkableHandle<CAlarmIn>> vecRemoved(
                    m_vecAlarmIns.begin() + static_cast<std::ptrdiff_t>(p), m_vecAlarmIns.end());
                m_vecAlarmIns.erase(m_vecAlarmIns.begin() + static_cast<std::ptrdiff_t>(p), m_vecAlarmIns.end());
                // The inputs have left the list, so the exclusive lock is no longer needed to
                // destroy them. UnlinkAndDestroy can run observers, and other readers may go on
                // meanwhile.
                lock.unlock();
                {
                    std::shared_lock<std::shared_mutex> shared(m_channelLock);
                    for (CRelinkableHandle<CAlarmIn>& hAlarmIn : vecRemoved)
                        UnlinkAndDestroy(hAlarmIn);
                }
                lock.lock();
                bAlarmChanged = true;
            }
        }
    }

    // One notification covers all the changes of this refresh.
    if (bAnalogChanged || bIPChanged || bZeroChanged || bAlarmChanged)
        NotifyUnlocked(StateRefreshed, lock);
    return true;
}

// Sets the device's clock to this computer's local time; nothing is read back or compared.
bool CDevice::CheckTime() const
{
    const int lUserID = m_lUserID.load();
    // The ID is loaded before the flag, so a login finishing in between could show a set flag with
    // an ID of -1. The second test covers that case.
    if (!m_bLogin.load() || lUserID < 0)
        return false;
    ORBNET_TIME struTime;
    std::memset(&struTime, 0, sizeof struTime);
    std::time_t now = std::time(nullptr);
    std::tm tmNow;
    if (localtime_r(&now, &tmNow) != nullptr) {
        // The C library counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
        struTime.dwYear = static_cast<uint32_t>(tmNow.tm_year + 1900);
        struTime.dwMonth = static_cast<uint32_t>(tmNow.tm_mon + 1);
        struTime.dwDay = static_cast<uint32_t>(tmNow.tm_mday);
        struTime.dwHour = static_cast<uint32_t>(tmNow.tm_hour);
        struTime.dwMinute = static_cast<uint32_t>(tmNow.tm_min);
        struTime.dwSecond = static_cast<uint32_t>(tmNow.tm_sec);
    }
    if (ORBNET_SetDVRConfig(lUserID, ORBNET_SET_TIMECFG, 0, &struTime, sizeof struTime) != 0)
        return true;
    SetLastErrorCode(LibraryError(ORBNET_GetLastError()));
    return false;
}

// Copies the state of one channel out of the device's full work state. struState is written only
// on success. The shared lock stays held over the query, so a logout cannot close the session in
// the middle of it.
bool CDevice::GetWorkState(ORBNET_CHANNELSTATE_V30& struState, const CHandle<CChannel>& hChannel) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    if (!m_bLogin.load())
        return false;
    int iChannelNo = 0;
    try {
        bool bFound = false;
        // The handle must link to a channel of this device; otherwise a number from another device
        // would pick an unrelated entry.
        for (const CRelinkableHandle<CChannel>& hOwn : m_vecChannels) {
            if (hOwn == hChannel) {
                bFound = true;
                break;
            }
        }
        if (!bFound)
            return false;
        const tagChannelData data = hChannel->GetChannelData();
        if (data.ChannelType == CChannel::CHANNEL_ZERO)
            return false;
        // Zero channels were turned away above; the number left is turned into a table index
        // below.
        iChannelNo = data.ChannelNo;
    } catch (const CHandleException&) {
        // The channel behind the handle may be removed by another thread; that counts as not
        // found.
        return false;
    }
    // The table starts at the device's first channel: with start number 1, channel 5 is entry 4.
    // Entries run from 0 to 63, so other results are refused.
    const int iEntry = iChannelNo - m_iChannelStartNo.load();
    if (iEntry < 0 || iEntry > 63)
        return false;
    std::unique_ptr<ORBNET_WORKSTATE_V30> pState(new ORBNET_WORKSTATE_V30());
    std::memset(pState.get(), 0, sizeof *pState);
    if (ORBNET_GetDVRWorkState_V30(m_lUserID.load(), pState.get()) == 0)
        return false;
    std::memcpy(&struState, &pState->struChanStatic[iEntry], sizeof struState);
    return true;
}

bool CDevice::StartVoice() const
{
    // The talk notifies its observers, who may come back to this device:
    // no lock of the device is held across the call.
    const int lUserID = m_lUserID.load();
    CVoiceIntercom* pVoice = CSingleton<CVoiceIntercom>::Instance();
    // The int 0 prefers the overload that really starts a talk.
    if (StartVoiceOf(pVoice, lUserID, 0))
        return true;
    // The talk's own error is passed on if it has one. Otherwise the caller gets a "not supported"
    // code, as when the talk class offers no StartVoice.
    SetLastErrorCode(pVoice->GetLastErrorCode() != 0 ? pVoice->GetLastErrorCode()
                                                     : CErrorMgr::CreateErrorCode(10, 1, ORBNET_NOSUPPORT));
    return false;
}

void CDevice::StopVoice() const
{
    CSingleton<CVoiceIntercom>::Instance()->StopVoice(m_lUserID.load(), false);
}

bool CDevice::IsVoice() const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    CVoiceIntercom* pVoice = CSingleton<CVoiceIntercom>::Instance();
    // The talk object is shared by all devices, so an active talk counts only if it belongs to
    // this device's session.
    return pVoice->IsTalking() && pVoice->GetTalkingUserID() == m_lUserID.load();
}

bool CDevice::SetAlarmInName(const std::string& strName, unsigned int uiNumber)
{
    if (strName.empty() || !m_bLogin.load())
        return false;
    bool bFound = false;
    {
        // Exclusive: readers on other threads copy names under the alarm
        // input's own mutex, never while a rename runs.
        ChannelLock lock(m_channelLock);
        for (CRelinkableHandle<CAlarmIn>& hAlarmIn : m_vecAlarmIns) {
            if (hAlarmIn->GetNumber() == uiNumber) {
                hAlarmIn->SetName(strName);
                bFound = true;
                break;
            }
        }
    }
    // Sent after the block has released the channel lock, so observers can read the new name from
    // the device.
    if (bFound)
        NotifyObservers(StateAlarmInNameChanged);
    return bFound;
}

// Shared part of the two address-based edits; the callers hold both locks. Name, address and user
// name are required, while an empty password is accepted. Nothing is written unless all checks
// pass.
bool CDevice::ModifyInIPOrComDomain(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                                    const std::string& strUserName, const std::string& strPassword,
                                    const std::string& strMulticast, int iLoginType)
{
    if (m_bLogin.load() || strName.empty() || strAddress.empty() || strUserName.empty())
        return false;
    if (CDeviceDataProcess::IsNameExistWithoutLSH(strName.c_str(), m_uiLSH) ||
        CDeviceDataProcess::IsAddressPortExistWithoutLSH(strAddress.c_str(), usPort, m_uiLSH))
        return false;
    tagDeviceData data = GetDeviceData();
    // Login by address or domain name does not use a resolving server, so an old server address is
    // not kept.
    std::memset(data.IPServerAddr, 0, sizeof data.IPServerAddr);
    ModelText::Copy(data.Name, strName, 64);
    ModelText::Copy(data.Address, strAddress, 64);
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    data.Port = usPort;
    ModelText::Copy(data.MulticastAddr, strMulticast, 40);
    // The cast is unchecked; the two callers pass IPAddress and DomainName.
    data.LoginType = static_cast<LoginType::Type>(iLoginType);
    WriteRecord(data);
    return true;
}

bool CDevice::ModifyInIPMode(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                             const std::string& strUserName, const std::string& strPassword,
                             const std::string& strMulticast)
{
    std::unique_lock<std::shared_mutex> deviceLock(m_deviceLock);
    ChannelLock lock(m_channelLock);
    return ModifyInIPOrComDomain(strName, strAddress, usPort, strUserName, strPassword, strMulticast,
                                 LoginType::IPAddress);
}

bool CDevice::ModifyInCommonDomainMode(const std::string& strName, const std::string& strAddress,
                                       unsigned short usPort, const std::string& strUserName,
                                       const std::string& strPassword, const std::string& strMulticast)
{
    std::unique_lock<std::shared_mutex> deviceLock(m_deviceLock);
    ChannelLock lock(m_channelLock);
    return ModifyInIPOrComDomain(strName, strAddress, usPort, strUserName, strPassword, strMulticast,
                                 LoginType::DomainName);
}

bool CDevice::ModifyInPrivateDomainMode(const std::string& strName, const std::string& strUserName,
                                        const std::string& strPassword, const std::string& strIPServerAddr,
                                        unsigned short usServerPort, const std::string& strIdentifier,
                                        int iLoginType, const std::string& strMulticast)
{
    std::unique_lock<std::shared_mutex> deviceLock(m_deviceLock);
    ChannelLock lock(m_channelLock);
    if (strName.empty() || strUserName.empty() || strIPServerAddr.empty() || strIdentifier.empty())
        return false;
    // Only the two types that Login resolves through a server are accepted, which also makes the
    // cast below valid.
    if (iLoginType != LoginType::IPServer && iLoginType != LoginType::DDNS)
        return false;
    if (CDeviceDataProcess::IsNameExistWithoutLSH(strName.c_str(), m_uiLSH))
        return false;
    tagDeviceData data = GetDeviceData();
    // The old address does not belong to the new server entry. The next successful login fills in
    // address and port from the lookup.
    std::memset(data.Address, 0, sizeof data.Address);
    ModelText::Copy(data.Name, strName, 64);
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    ModelText::Copy(data.IPServerAddr, strIPServerAddr, 64);
    ModelText::Copy(data.MulticastAddr, strMulticast, 40);
    data.LoginType = static_cast<LoginType::Type>(iLoginType);
    ModelText::Copy(data.IDForLoginIPServer, strIdentifier, 256);
    data.ServerPort = usServerPort;
    WriteRecord(data);
    return true;
}

// Switches the device to login through the cloud account. The identifier field holds the serial
// that Login sends to the cloud service.
bool CDevice::ModifyInVXMode(const std::string& strName, const std::string& strUserName,
                             const std::string& strPassword, const std::string& strSerial)
{
    std::unique_lock<std::shared_mutex> deviceLock(m_deviceLock);
    ChannelLock lock(m_channelLock);
    if (strName.empty() || strUserName.empty() || strSerial.empty())
        return false;
    if (CDeviceDataProcess::IsNameExistWithoutLSH(strName.c_str(), m_uiLSH))
        return false;
    // Address and port are kept on purpose in the copy: Login falls back to them when there is no
    // valid cloud token.
    tagDeviceData data = GetDeviceData();
    ModelText::Copy(data.Name, strName, 64);
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    data.LoginType = LoginType::CloudAccount;
    ModelText::Copy(data.IDForLoginIPServer, strSerial, 256);
    WriteRecord(data);
    return true;
}

} // namespace Corvane
