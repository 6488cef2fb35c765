#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceDetail.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "module/InfoMgr/DeviceMgr/DeviceTypes.h"
#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/CloudDeviceLocator.h"
#include "module/InfoMgr/NVRMgr/ModelText.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"
#include "module/Public/StringResource.h"
#include "module/Public/Utility.h"

#define DEVICE_LOG(level, ...) WriteLog(level, "src/module/InfoMgr/DeviceMgr/Device", __LINE__, __VA_ARGS__)

namespace Corvane {

namespace {

using namespace DeviceDetail;

std::string ConfiguredAlarmInName(const std::vector<unsigned char>& vecCfg)
{
    if (vecCfg[4] == 0)
        return std::string();
    return ModelText::FromBytes(vecCfg.data() + 4, 32);
}

std::string Prefix(int iType)
{
    switch (iType) {
    case CChannel::CHANNEL_ANALOG:
        return g_struStrResource.szCamera;
    case CChannel::CHANNEL_IP:
        return g_struStrResource.szIPCamera;
    default:
        return g_struStrResource.szZeroCamera;
    }
}

std::string ChannelName(int iType, unsigned int uiOrdinal)
{
    char szName[128];
    std::snprintf(szName, sizeof szName, "%s%02u", Prefix(iType).c_str(), uiOrdinal);
    return szName;
}

} // namespace

CDevice::CDevice(const tagDeviceData& data)
    : m_uiLSH(data.LSH),
      m_struDeviceData(data),
      m_lUserID(-1),
      m_bLogin(false),
      m_uiAnalogCount(0),
      m_uiIPCount(0),
      m_iChannelStartNo(1),
      m_iRefreshCount(0),
      m_bySupport(0)
{
    try {
        InitChannelsFromDB();
    } catch (...) {
        ChannelLock lock(m_channelLock);
        std::vector<CRelinkableHandle<CChannel>> vecChannels;
        vecChannels.swap(m_vecChannels);
        lock.unlock();
        for (CRelinkableHandle<CChannel>& hChannel : vecChannels)
            UnlinkAndDestroy(hChannel);
        throw;
    }
}

CDevice::~CDevice()
{
    try {
        Logout();
    } catch (...) {
    }
    for (;;) {
        {
            std::lock_guard<Kivo_Mutex> guard(m_refreshMutex);
            if (m_iRefreshCount == 0)
                break;
        }
        Kivo_Sleep(1);
    }
    try {
        ChannelLock lock(m_channelLock);
        ClearWithoutDB(lock);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// Record

tagDeviceData CDevice::GetDeviceData() const
{
    std::lock_guard<Kivo_Mutex> guard(m_recordMutex);
    return m_struDeviceData;
}

std::string CDevice::GetName() const
{
    std::lock_guard<Kivo_Mutex> guard(m_recordMutex);
    return m_struDeviceData.Name;
}

std::string CDevice::GetLoginAddress() const
{
    std::lock_guard<Kivo_Mutex> guard(m_recordMutex);
    return m_strLoginAddress;
}

void CDevice::SetRecord(const tagDeviceData& data)
{
    std::lock_guard<Kivo_Mutex> guard(m_recordMutex);
    m_struDeviceData = data;
}

void CDevice::WriteRecord(const tagDeviceData& data)
{
    CDeviceDataProcess::Update(data);
    SetRecord(data);
}

std::map<unsigned int, ORBNET_SINGLE_NET_DISK_INFO> CDevice::GetNetDiskInfo() const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    return m_mapNetDisk;
}

// ---------------------------------------------------------------------------
// Channel set

CRelinkableHandle<CChannel> CDevice::NewChannel(int iType, unsigned int uiOrdinal, int iChannelNo)
{
    tagChannelData data;
    ModelText::Copy(data.Name, ChannelName(iType, uiOrdinal), 64);
    data.DeviceLSH = m_uiLSH;
    data.ChannelType = iType;
    data.ChannelNo = iChannelNo;
    data.NVRLSH = static_cast<unsigned int>(-1);
    CChannelDataProcess::InsertInto(data);
    return CRelinkableHandle<CChannel>(CHandle<CChannel>(new CChannel(data, this, false), true));
}

void CDevice::NotifyUnlocked(StateType eState, ChannelLock& lock)
{
    lock.unlock();
    try {
        NotifyObservers(eState);
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
}

void CDevice::InitChannelsFromDB()
{
    ChannelLock lock(m_channelLock);
    tagDeviceData data = GetDeviceData();
    int iAnalog = 0, iIP = 0, iZero = 0;
    CChannelDataProcess::SelectChannelCount(iAnalog, iIP, iZero, m_uiLSH);
    const unsigned int uiAnalog = static_cast<unsigned int>(iAnalog);
    const unsigned int uiIP = static_cast<unsigned int>(iIP);
    const unsigned int uiZero = static_cast<unsigned int>(iZero);

    const bool bAccepted = ((data.InputChanNum == iAnalog && data.InputIpChanNum == iIP) ||
                            (data.RealChanNum == iAnalog && data.RealIpChanNum == iIP)) &&
                           data.ZeroChanNum == iZero;
    if (bAccepted) {
        std::vector<tagChannelData> vecRows;
        CChannelDataProcess::SelectByDeviceLSH(vecRows, m_uiLSH);
        std::vector<tagChannelData> vecOrdered;
        vecOrdered.reserve(vecRows.size());
        for (int iType = CChannel::CHANNEL_ANALOG; iType <= CChannel::CHANNEL_ZERO; ++iType) {
            for (const tagChannelData& row : vecRows) {
                if (row.ChannelType == iType)
                    vecOrdered.push_back(row);
            }
        }
        for (const tagChannelData& row : vecRows) {
            if (row.ChannelType < CChannel::CHANNEL_ANALOG || row.ChannelType > CChannel::CHANNEL_ZERO)
                DEVICE_LOG(1, "[qz][CDevice]Channel %u of device '%s' has the unknown type %d and is skipped", row.LSH,
                           data.Name, row.ChannelType);
        }
        m_vecChannels.reserve(vecOrdered.size());
        for (tagChannelData row : vecOrdered) {
            if (row.NVRLSH != static_cast<unsigned int>(-1) &&
                CSingleton<CNVRMgr>::Instance()->FindNVR(row.NVRLSH).IsEmpty()) {
                // Keep the camera; only its link to a vanished NVR is dropped.
                DEVICE_LOG(1,
                           "[qz][CDevice]Channel %u of device '%s' names NVR %u, which does not exist; the channel "
                           "is loaded without NVR",
                           row.LSH, data.Name, row.NVRLSH);
                row.NVRLSH = static_cast<unsigned int>(-1);
            }
            m_vecChannels.push_back(
                CRelinkableHandle<CChannel>(CHandle<CChannel>(new CChannel(row, this, false), true)));
        }
        m_uiAnalogCount = uiAnalog;
        m_uiIPCount = uiIP;
        return;
    }

    DEVICE_LOG(1,
               "Device exception where reading the database , fault-tolerant database. InputChanNum = %d, "
               "InputIpChanNum = %d, RealChanNum = %d, RealIpChanNum = %d, ZeroChanNum = %d, DBAnalogCount = %d, "
               "DBDigitalCount = %d, DBZeroChanNum = %d, address = %s, port = %d",
               static_cast<int>(data.InputChanNum), static_cast<int>(data.InputIpChanNum),
               static_cast<int>(data.RealChanNum), static_cast<int>(data.RealIpChanNum),
               static_cast<int>(data.ZeroChanNum), static_cast<int>(uiAnalog), static_cast<int>(uiIP),
               static_cast<int>(uiZero), data.Address, static_cast<int>(data.Port));
    data.InputChanNum = 0;
    data.InputIpChanNum = 0;
    data.RealChanNum = 0;
    data.RealIpChanNum = 0;
    data.ZeroChanNum = 0;
    {
        // The dropped channels take their presets, streams and rights with
        // them, together with the reset counts, or nothing changes.
        CTransactionGuard trans;
        CChannelDataProcess::DeleteByDeviceLSH(m_uiLSH);
        CDeviceDataProcess::Update(data);
        trans.Commit();
    }
    SetRecord(data);
    m_uiAnalogCount = 0;
    m_uiIPCount = 0;
}

void CDevice::RecreateChannels(ChannelLock& lock)
{
    const tagDeviceData data = GetDeviceData();
    unsigned int uiAnalog = static_cast<unsigned int>(data.InputChanNum);
    unsigned int uiIP = static_cast<unsigned int>(data.InputIpChanNum);
    if (uiAnalog + uiIP == 0) {
        uiAnalog = static_cast<unsigned int>(data.RealChanNum);
        uiIP = static_cast<unsigned int>(data.RealIpChanNum);
    }
    if (m_uiAnalogCount + m_uiIPCount != 0)
        AdjustChannels(uiAnalog, uiIP, lock);
    else
        CreateChannelsFirstTime(uiAnalog, uiIP, lock);
}

void CDevice::CreateChannelsFirstTime(unsigned int uiAnalog, unsigned int uiIP, ChannelLock& lock)
{
    if (uiAnalog == 0 && uiIP == 0)
        return;
    const tagDeviceData data = GetDeviceData();
    const unsigned int uiZero = static_cast<unsigned int>(std::max(data.ZeroChanNum, 0));
    m_vecChannels.reserve(uiAnalog + uiIP + uiZero);
    const int iStart = data.StarChanNo;
    {
        CTransactionGuard trans;
        for (unsigned int i = 1; i <= uiAnalog; ++i)
            m_vecChannels.push_back(NewChannel(CChannel::CHANNEL_ANALOG, i, iStart + static_cast<int>(i) - 1));
        for (unsigned int j = 1; j <= uiIP; ++j)
            m_vecChannels.push_back(
                NewChannel(CChannel::CHANNEL_IP, j, iStart + kIPChannelBase + static_cast<int>(j) - 1));
        trans.Commit();
    }
    m_uiAnalogCount = uiAnalog;
    m_uiIPCount = uiIP;
    for (unsigned int k = 1; k <= uiZero; ++k)
        m_vecChannels.push_back(NewChannel(CChannel::CHANNEL_ZERO, k, static_cast<int>(k)));
    NotifyUnlocked(StateChannelsCreated, lock);
}

void CDevice::RemoveChannels(size_t first, size_t last, ChannelLock& lock)
{
    std::vector<CRelinkableHandle<CChannel>> vecRemoved(m_vecChannels.begin() + static_cast<std::ptrdiff_t>(first),
                                                        m_vecChannels.begin() + static_cast<std::ptrdiff_t>(last));
    lock.unlock();
    for (CRelinkableHandle<CChannel>& hChannel : vecRemoved) {
        try {
            hChannel->NotifyObservers(CObservableChannel::StatePreDelete);
        } catch (const CHandleException&) {
        }
    }
    lock.lock();
    for (CRelinkableHandle<CChannel>& hChannel : vecRemoved) {
        for (size_t i = 0; i < m_vecChannels.size(); ++i) {
            if (m_vecChannels[i] == hChannel) {
                m_vecChannels.erase(m_vecChannels.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    lock.unlock();
    for (CRelinkableHandle<CChannel>& hChannel : vecRemoved) {
        CChannelDataProcess::DeleteByLSH(hChannel->GetLSH());
        UnlinkAndDestroy(hChannel);
    }
    try {
        NotifyObservers(StateChannelsDeleted);
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
}

void CDevice::AdjustChannels(unsigned int uiAnalog, unsigned int uiIP, ChannelLock& lock)
{
    // 1. Analog channels.
    const unsigned int n = m_uiAnalogCount;
    if (uiAnalog > n) {
        std::vector<CRelinkableHandle<CChannel>> vecNew;
        for (unsigned int ord = n + 1; ord <= uiAnalog; ++ord)
            vecNew.push_back(NewChannel(CChannel::CHANNEL_ANALOG, ord, static_cast<int>(ord)));
        m_vecChannels.insert(m_vecChannels.begin() + static_cast<std::ptrdiff_t>(n), vecNew.begin(), vecNew.end());
        m_uiAnalogCount = uiAnalog;
        NotifyUnlocked(StateChannelsCreated, lock);
    } else if (uiAnalog < n) {
        for (unsigned int pos = uiAnalog; pos < n; ++pos) {
            m_vecChannels[pos]->SetChannelType(CChannel::CHANNEL_IP);
            ++m_uiIPCount;
        }
    }
    m_uiAnalogCount = uiAnalog;

    // 2. IP channels.
    const unsigned int m = m_uiIPCount;
    if (uiIP > m) {
        std::vector<CRelinkableHandle<CChannel>> vecNew;
        for (unsigned int ord = m + 1; ord <= uiIP; ++ord)
            vecNew.push_back(NewChannel(CChannel::CHANNEL_IP, ord, kIPChannelBase + static_cast<int>(ord)));
        m_vecChannels.insert(m_vecChannels.begin() + static_cast<std::ptrdiff_t>(uiAnalog + m), vecNew.begin(),
                             vecNew.end());
        m_uiIPCount = uiIP;
        NotifyUnlocked(StateChannelsCreated, lock);
    } else if (uiIP < m) {
        m_uiIPCount = uiIP;
        RemoveChannels(uiAnalog + uiIP, uiAnalog + m, lock);
    }
    m_uiIPCount = uiIP;

    // 3. Zero channels.
    const unsigned int uiZeroWanted = static_cast<unsigned int>(std::max(GetDeviceData().ZeroChanNum, 0));
    const unsigned int z = static_cast<unsigned int>(m_vecChannels.size()) - m_uiAnalogCount - m_uiIPCount;
    if (z < uiZeroWanted) {
        for (unsigned int ord = z + 1; ord <= uiZeroWanted; ++ord)
            m_vecChannels.push_back(NewChannel(CChannel::CHANNEL_ZERO, ord, static_cast<int>(ord)));
        NotifyUnlocked(StateChannelsCreated, lock);
    } else if (z > uiZeroWanted) {
        const size_t size = m_vecChannels.size();
        RemoveChannels(size - (z - uiZeroWanted), size, lock);
    }
}

void CDevice::ClearWithoutDB(ChannelLock& lock)
{
    std::vector<CRelinkableHandle<CChannel>> vecCopy = m_vecChannels;
    lock.unlock();
    for (CRelinkableHandle<CChannel>& hChannel : vecCopy) {
        try {
            hChannel->NotifyObservers(CObservableChannel::StatePreDelete);
        } catch (const CHandleException&) {
        }
    }
    lock.lock();
    vecCopy = m_vecChannels;
    m_vecChannels.clear();
    m_uiAnalogCount = 0;
    m_uiIPCount = 0;
    lock.unlock();
    for (CRelinkableHandle<CChannel>& hChannel : vecCopy)
        UnlinkAndDestroy(hChannel);
    try {
        NotifyObservers(StateChannelsDeleted);
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
}

void CDevice::DisableChannels(ChannelLock& lock)
{
    std::vector<CRelinkableHandle<CAlarmIn>> vecAlarmIns;
    vecAlarmIns.swap(m_vecAlarmIns);
    lock.unlock();
    for (CRelinkableHandle<CAlarmIn>& hAlarmIn : vecAlarmIns)
        UnlinkAndDestroy(hAlarmIn);
    lock.lock();
    std::vector<CRelinkableHandle<CChannel>> vecChannels = m_vecChannels;
    lock.unlock();
    for (CRelinkableHandle<CChannel>& hChannel : vecChannels) {
        try {
            hChannel->Disable();
        } catch (const CHandleException&) {
        }
    }
    lock.lock();
}

bool CDevice::SetOfflineChannels(unsigned int uiAnalog, unsigned int uiIP)
{
    std::unique_lock<std::shared_mutex> deviceLock(m_deviceLock);
    ChannelLock lock(m_channelLock);
    if (m_bLogin.load()) {
        SetLastErrorCode(OwnError(ERR_DEVICE_LOGGED_IN));
        return false;
    }
    tagDeviceData data = GetDeviceData();
    data.InputChanNum = static_cast<int>(uiAnalog);
    data.InputIpChanNum = static_cast<int>(uiIP);
    WriteRecord(data);
    RecreateChannels(lock);
    return true;
}

CHandle<CAlarmIn> CDevice::NewAlarmIn(unsigned int uiNumber, const std::string& strName, CAlarmIn::Type eType,
                                      const std::vector<unsigned int>& vecChannels)
{
    return CHandle<CAlarmIn>(new CAlarmIn(uiNumber, strName, eType, this, vecChannels), true);
}

void CDevice::OnlineChannels(int lUserID, unsigned int uiAnalogNum, unsigned int uiIPNum, unsigned int uiStartChan,
                             ChannelLock& lock)
{
    const std::string strName = GetName();
    std::vector<unsigned char> vecIP(kIPParamSize);
    lock.unlock();
    const bool bIPOk = GetConfig(lUserID, ORBNET_GET_IPPARACFG_V40, 0, vecIP);
    lock.lock();

    m_vecAlarmIns.reserve(uiAnalogNum + uiIPNum);
    const int iOldStart = m_iChannelStartNo.load();
    const bool bStartChanged = static_cast<int>(uiStartChan) != iOldStart;
    if (bStartChanged)
        m_iChannelStartNo = static_cast<int>(uiStartChan);
    const int iStart = static_cast<int>(uiStartChan);

    // Local alarm inputs.
    std::vector<unsigned char> vecCfg(kAlarmInCfgSize);
    for (unsigned int n = 0; n < kLocalAlarmIns; ++n) {
        lock.unlock();
        const bool bOk = GetConfig(lUserID, ORBNET_GET_ALARMINCFG_V30, static_cast<int>(n), vecCfg);
        lock.lock();
        if (!bOk)
            continue;
        std::string strAlarmName = ConfiguredAlarmInName(vecCfg);
        if (strAlarmName.empty()) {
            char szSuffix[32];
            std::snprintf(szSuffix, sizeof szSuffix, "A<-%u", n + 1);
            strAlarmName = strName + "_" + szSuffix;
        }
        m_vecAlarmIns.push_back(NewAlarmIn(n, strAlarmName, CAlarmIn::LOCAL, LinkedChannels(vecCfg, iStart)));
    }

    // IP alarm inputs.
    if (bIPOk) {
        std::vector<unsigned char> vecTable(kIPAlarmInTableSize);
        lock.unlock();
        const bool bTableOk = GetConfig(lUserID, ORBNET_GET_IPALARMINCFG, 0, vecTable);
        lock.lock();
        if (!bTableOk) {
            // GBK: "[qz][CDevice::OnlineChannels]设备 %s 获取IP报警输入信息失败，：%s"
            DEVICE_LOG(1, "[qz][CDevice::OnlineChannels]" "\xc9\xe8\xb1\xb8" " %s " "\xbb\xf1\xc8\xa1" "IP" "\xb1\xa8\xbe\xaf\xca\xe4\xc8\xeb\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc\xa3\xac\xa3\xba" "%s", strName.c_str(),
                       LastErrorText().c_str());
        } else {
            unsigned int k = 0;
            for (unsigned int e = 0; e < kIPAlarmInEntries; ++e) {
                const unsigned char* pEntry = vecTable.data() + 4 + e * kIPAlarmInEntrySize;
                if (pEntry[0] == 0)
                    continue;
                if (!GetConfig(lUserID, ORBNET_GET_ALARMINCFG_V30, static_cast<int>(kLocalAlarmIns + k), vecCfg)) {
                    // GBK: "[qz][CDevice::OnlineChannels]设备 %s 获取IP报警输入信息失败，：%s"
                    DEVICE_LOG(1, "[qz][CDevice::OnlineChannels]" "\xc9\xe8\xb1\xb8" " %s " "\xbb\xf1\xc8\xa1" "IP" "\xb1\xa8\xbe\xaf\xca\xe4\xc8\xeb\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc\xa3\xac\xa3\xba" "%s",
                               strName.c_str(), LastErrorText().c_str());
                    break;
                }
                ++k;
                std::string strAlarmName = ConfiguredAlarmInName(vecCfg);
                if (strAlarmName.empty())
                    strAlarmName = strName + "_" + GetIPAlarmInName(reinterpret_cast<const tagORBNET_IPPARACFG_V40*>(vecIP.data()),
                                                                    *reinterpret_cast<const tagORBNET_IPALARMININFO*>(pEntry));
                m_vecAlarmIns.push_back(NewAlarmIn(kLocalAlarmIns + e, strAlarmName, CAlarmIn::IP,
                                                   LinkedChannels(vecCfg, m_iChannelStartNo.load())));
            }
        }
    }

    // Channel states.
    lock.unlock();
    {
        std::shared_lock<std::shared_mutex> shared(m_channelLock);
        CTransactionGuard trans;
        const unsigned int uiAnalog = std::min(m_uiAnalogCount, uiAnalogNum);
        if (bIPOk) {
            for (unsigned int i = 0; i < uiAnalog; ++i) {
                CChannel* pChannel = m_vecChannels[i].CurrentLink();
                if (bStartChanged)
                    pChannel->SetChannelNo(uiStartChan + i);
                if (vecIP[20 + i] == 1)
                    pChannel->Enable();
            }
            const unsigned int uiIPStart = ReadU32(vecIP.data() + 16);
            const unsigned int uiIPCount = std::min(std::min(m_uiIPCount, uiIPNum), kMaxIPChannels);
            for (unsigned int i = 0; i < uiIPCount; ++i) {
                CChannel* pChannel = m_vecChannels[m_uiAnalogCount + i].CurrentLink();
                if (static_cast<unsigned int>(pChannel->GetChannelData().ChannelNo) != uiIPStart + i)
                    pChannel->SetChannelNo(uiIPStart + i);
                if (vecIP[kIPStreamEntriesOffset + i * kIPStreamEntrySize + 4] == 1)
                    pChannel->Enable();
            }
        } else {
            for (unsigned int i = 0; i < uiAnalog; ++i) {
                CChannel* pChannel = m_vecChannels[i].CurrentLink();
                if (static_cast<unsigned int>(pChannel->GetChannelData().ChannelNo) != uiStartChan + i)
                    pChannel->SetChannelNo(uiStartChan + i);
                pChannel->Enable();
            }
        }
        trans.Commit();
    }
    lock.lock();

    // Zero channels.
    lock.unlock();
    {
        std::shared_lock<std::shared_mutex> shared(m_channelLock);
        std::vector<unsigned char> vecZero(kZeroChanCfgSize);
        for (size_t i = m_uiAnalogCount + m_uiIPCount; i < m_vecChannels.size(); ++i) {
            CChannel* pChannel = m_vecChannels[i].CurrentLink();
            if (!GetConfig(lUserID, ORBNET_GET_ZEROCHANCFG, pChannel->GetChannelData().ChannelNo, vecZero)) {
                // GBK: "[qz][CDevice]OnlineChannels-零通道[%s]"
                DEVICE_LOG(1, "[qz][CDevice]OnlineChannels-" "\xc1\xe3\xcd\xa8\xb5\xc0" "[%s]", LastErrorText().c_str());
                continue;
            }
            if (vecZero[4] == 1)
                pChannel->Enable();
        }
    }
    lock.lock();
}

// ---------------------------------------------------------------------------
// Lookups

CHandle<CChannel> CDevice::FindChannel(unsigned int uiLSH) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    for (const CRelinkableHandle<CChannel>& hChannel : m_vecChannels) {
        if (hChannel->GetLSH() == uiLSH)
            return hChannel;
    }
    return CHandle<CChannel>();
}

CHandle<CChannel> CDevice::GetChannel(unsigned long ulIndex) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    if (ulIndex < m_vecChannels.size())
        return m_vecChannels[ulIndex];
    return CHandle<CChannel>();
}

CHandle<CChannel> CDevice::GetChannelByChanNo(int iChannelNo) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    for (const CRelinkableHandle<CChannel>& hChannel : m_vecChannels) {
        if (hChannel->GetChannelData().ChannelNo == iChannelNo)
            return hChannel;
    }
    return CHandle<CChannel>();
}

unsigned int CDevice::FindChannelIndex(const CHandle<CChannel>& hChannel) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    for (size_t i = 0; i < m_vecChannels.size(); ++i) {
        if (m_vecChannels[i] == hChannel)
            return static_cast<unsigned int>(i);
    }
    return s_uNPOS;
}

void CDevice::GetEnableChannels(std::vector<CHandle<CChannel>>& vecChannels) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    vecChannels.clear();
    vecChannels.reserve(m_vecChannels.size());
    for (const CRelinkableHandle<CChannel>& hChannel : m_vecChannels) {
        if (hChannel->IsEnabled())
            vecChannels.push_back(hChannel);
    }
}

void CDevice::GetAllChannels(std::vector<CHandle<CChannel>>& vecChannels) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    vecChannels.assign(m_vecChannels.begin(), m_vecChannels.end());
}

void CDevice::GetAlarmIns(std::vector<CHandle<CAlarmIn>>& vecAlarmIns) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    vecAlarmIns.assign(m_vecAlarmIns.begin(), m_vecAlarmIns.end());
}

void CDevice::GetAlarmOuts(std::vector<unsigned int>& vecAlarmOuts) const
{
    vecAlarmOuts.clear();
    vecAlarmOuts.reserve(16);
}

bool CDevice::HasInputChannels() const
{
    const tagDeviceData data = GetDeviceData();
    return data.InputChanNum + data.InputIpChanNum != 0;
}

unsigned int CDevice::GetAnalogCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    return m_uiAnalogCount;
}

unsigned int CDevice::GetIPCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    return m_uiIPCount;
}

} // namespace Corvane
