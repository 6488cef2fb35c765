#pragma once

#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"
#include "module/InfoMgr/DeviceMgr/AlarmIn.h"
#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/Public/Error.h"
#include "module/Public/Handle.h"
#include "module/Public/Observer.h"
#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNet.h"

namespace Corvane {

// The channel rows of every device and the preset rows of every channel, each
// table read in one ordered query at start-up and handed out by key, so that
// no device or channel queries its own rows.
class CDeviceRows
{
public:
    // Reads both tables; a caller that wants them as one snapshot with the
    // device rows holds a read transaction around this and those reads.
    void Read();
    // The device's channel rows, [first, second), in the order
    // CChannelDataProcess::SelectByDeviceLSH gives them; valid while this
    // object lives unchanged.
    std::pair<const tagChannelData*, const tagChannelData*> ChannelsOf(unsigned int uiDeviceLSH) const;
    // The channel's presets by preset number.
    std::vector<tagPresetData> PresetsOf(unsigned int uiChannelLSH) const;

private:
    typedef std::pair<size_t, size_t> Range; // first row, end
    std::vector<tagChannelData> m_vecChannels;
    std::vector<tagPresetData> m_vecPresets;
    std::unordered_map<unsigned int, Range> m_mapChannels;
    std::unordered_map<unsigned int, Range> m_mapPresets;
};

// One encoding device of the client, built from one row of TInfo_Device. It
// owns its channels (analog, then IP, then zero channels) and, while logged
// in, its alarm inputs. State codes: CObservableDevice::StateType.
//
// Lock order (module/LOCKING.md): the device lock before the channel lock.
// Readers of the record and of the login state take a short record mutex of
// their own, so they can run from any thread and from observers. A change of
// the channel set is stored in one transaction that holds no channel's lock
// but its write mutex; notifications follow after it.
class CDevice : public CObservableDevice, public CBaseErrorCode
{
public:
    typedef std::unique_lock<std::shared_mutex> ChannelLock;

    static constexpr unsigned int s_uNPOS = static_cast<unsigned int>(-1);

    // Detail numbers of the device family (module 2, source 0).
    enum
    {
        ERR_DEVICE_LOGGED_IN = 0x10101,
        ERR_DEVICE_DNS = 0x10102,
        ERR_DEVICE_LOGIN = 0x10103,
        ERR_DEVICE_NOT_ENCODER = 0x1010A
    };

    // Reads its channels' rows and their presets itself (a device just
    // added, or one loaded on its own).
    explicit CDevice(const tagDeviceData& data);
    // Takes its channels' rows and their presets from rows read for every
    // device at once; builds the same device as the constructor above.
    CDevice(const tagDeviceData& data, const CDeviceRows& rows);
    ~CDevice();

    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // Login, logout and refresh.
    bool Login();
    void Logout();
    bool RefreshDevice();
    bool CheckTime() const;
    bool GetWorkState(ORBNET_CHANNELSTATE_V30& struState, const CHandle<CChannel>& hChannel) const;
    bool StartVoice() const;
    void StopVoice() const;
    bool IsVoice() const;
    bool SetAlarmInName(const std::string& strName, unsigned int uiNumber);

    bool ModifyInIPMode(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                        const std::string& strUserName, const std::string& strPassword,
                        const std::string& strMulticast);
    bool ModifyInCommonDomainMode(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                                  const std::string& strUserName, const std::string& strPassword,
                                  const std::string& strMulticast);
    bool ModifyInPrivateDomainMode(const std::string& strName, const std::string& strUserName,
                                   const std::string& strPassword, const std::string& strIPServerAddr,
                                   unsigned short usServerPort, const std::string& strIdentifier, int iLoginType,
                                   const std::string& strMulticast);
    bool ModifyInVXMode(const std::string& strName, const std::string& strUserName, const std::string& strPassword,
                        const std::string& strSerial);

    // Operator's channel counts of a device that is not logged in.
    bool SetOfflineChannels(unsigned int uiAnalog, unsigned int uiIP);

    // Lookups.
    CHandle<CChannel> FindChannel(unsigned int uiLSH) const;
    CHandle<CChannel> GetChannel(unsigned long ulIndex) const;
    CHandle<CChannel> GetChannelByChanNo(int iChannelNo) const;
    unsigned int FindChannelIndex(const CHandle<CChannel>& hChannel) const;
    void GetEnableChannels(std::vector<CHandle<CChannel>>& vecChannels) const;
    void GetAllChannels(std::vector<CHandle<CChannel>>& vecChannels) const;
    void GetAlarmIns(std::vector<CHandle<CAlarmIn>>& vecAlarmIns) const;
    void GetAlarmOuts(std::vector<unsigned int>& vecAlarmOuts) const;
    bool HasInputChannels() const;
    int GetChannelStartNo() const { return m_iChannelStartNo.load(); }
    unsigned int GetAnalogCount() const;
    unsigned int GetIPCount() const;

    // Read access for other parts; each takes the record mutex.
    tagDeviceData GetDeviceData() const;
    unsigned int GetLSH() const { return m_uiLSH; }
    std::string GetName() const;
    int GetUserID() const { return m_lUserID.load(); }
    bool IsLogin() const { return m_bLogin.load(); }
    unsigned char GetSupport() const { return m_bySupport.load(); }
    std::string GetLoginAddress() const;
    std::map<unsigned int, ORBNET_SINGLE_NET_DISK_INFO> GetNetDiskInfo() const;

private:
    friend class CChannel;

    // A change of the channel set, planned under the channel lock, stored in
    // one transaction with the device row and only then applied to memory.
    struct ChannelPlan;

    // Channel-set operations; the caller holds the channel lock exclusively
    // through lock. They release and re-take it around notifications.
    void InitChannelsFromDB();
    void InitChannelsFromRows(const CDeviceRows& rows);
    // Builds the channel list from the device's rows and their counts per
    // kind, or repairs a table that disagrees with the record; presets from
    // pPresets, or each channel reads its own when null.
    void InitChannels(const tagChannelData* pRows, const tagChannelData* pEnd, int iAnalog, int iIP, int iZero,
                      const CDeviceRows* pPresets);
    void DestroyChannelsOnFailedBuild();
    void PlanChannels(const tagDeviceData& record, ChannelPlan& plan) const;
    void PlanFirstChannels(unsigned int uiAnalog, unsigned int uiIP, ChannelPlan& plan) const;
    void PlanAdjustedChannels(unsigned int uiAnalog, unsigned int uiIP, ChannelPlan& plan) const;
    bool StoreChannelPlan(ChannelPlan& plan);
    void ApplyChannelPlan(ChannelPlan& plan, ChannelLock& lock);
    bool ChangeChannels(const tagDeviceData& record, ChannelLock& lock);
    void ClearWithoutDB(ChannelLock& lock);
    void DisableChannels(ChannelLock& lock);
    void OnlineChannels(int lUserID, unsigned int uiAnalogNum, unsigned int uiIPNum, unsigned int uiStartChan,
                        ChannelLock& lock);
    void GetDiskInfoFormSDK(int lUserID);

    bool ModifyInIPOrComDomain(const std::string& strName, const std::string& strAddress, unsigned short usPort,
                               const std::string& strUserName, const std::string& strPassword,
                               const std::string& strMulticast, int iLoginType);

    tagChannelData NewChannelRow(int iType, unsigned int uiOrdinal, int iChannelNo) const;
    void RemoveChannels(std::vector<CRelinkableHandle<CChannel>>& vecRemoved, ChannelLock& lock,
                        std::exception_ptr& pError);
    void NotifyUnlocked(StateType eState, ChannelLock& lock);
    bool LoginFailed(ChannelLock& lock);
    void UndoLogin(int lUserID, ChannelLock& lock);
    bool LoginWithSession(int lUserID, const ORBNET_DEVICEINFO_V30& struInfo, const char* pszResolved,
                          unsigned short usResolvedPort, ChannelLock& lock);
    void WriteRecord(const tagDeviceData& data);
    void SetRecord(const tagDeviceData& data);
    CHandle<CAlarmIn> NewAlarmIn(unsigned int uiNumber, const std::string& strName, CAlarmIn::Type eType,
                                 const std::vector<unsigned int>& vecChannels);

    const unsigned int m_uiLSH;
    tagDeviceData m_struDeviceData;
    std::atomic<int> m_lUserID;
    std::atomic<bool> m_bLogin;
    std::vector<CRelinkableHandle<CChannel>> m_vecChannels;
    unsigned int m_uiAnalogCount;
    unsigned int m_uiIPCount;
    std::atomic<int> m_iChannelStartNo;
    std::string m_strLoginAddress;
    std::vector<CRelinkableHandle<CAlarmIn>> m_vecAlarmIns;
    std::map<unsigned int, ORBNET_SINGLE_NET_DISK_INFO> m_mapNetDisk;
    int m_iRefreshCount;
    Kivo_Mutex m_refreshMutex;
    std::atomic<unsigned char> m_bySupport;
    std::shared_mutex m_deviceLock;
    mutable std::shared_mutex m_channelLock;
    // Guards the record and the login address for readers on other threads.
    mutable Kivo_Mutex m_recordMutex;
};

} // namespace Corvane
