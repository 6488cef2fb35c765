#pragma once

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/ChannelDataProcess.h"
#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"
#include "module/InfoMgr/DataProcess/PresetDataProcess.h"
#include "module/InfoMgr/NVRMgr/NVR.h"
#include "module/Public/Handle.h"
#include "module/Public/Observer.h"
#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNet.h"

namespace Corvane {

class CDevice;
class CStream;

// One video channel of an encoding device (analog, IP or zero channel).
// Created, owned and destroyed by its CDevice only. Observes the NVR it is
// linked to. State codes: CObservableChannel::StateType.
//
// Locks (see module/LOCKING.md): the write mutex serialises the changes of
// the channel's rows and is held while they are written; the data, NVR,
// preset and stream mutexes only guard copies and are never held while the
// database, the device library or an observer is called.
class CChannel : public CObservableChannel, public CObserver
{
public:
    enum
    {
        CHANNEL_ANALOG = 0,
        CHANNEL_IP = 1,
        CHANNEL_ZERO = 2
    };
    static constexpr unsigned int s_uPresetCount = 256;

    // Throws CError 4 when the row names an NVR that does not exist.
    CChannel(const tagChannelData& data, const CDevice* pHost, bool bEnabled);
    ~CChannel() override;

    CChannel(const CChannel&) = delete;
    CChannel& operator=(const CChannel&) = delete;

    void Enable();
    void Disable();
    bool IsEnabled() const { return m_bEnabled.load(); }

    // A copy of the record, read under the data lock.
    tagChannelData GetChannelData() const;
    unsigned int GetLSH() const { return m_uiLSH; }

    void SetChannelNo(unsigned int uiChannelNo);
    // Like SetChannelNo, but also turns the channel into another kind; used
    // by the device when it re-ranges its channel list.
    void SetChannelType(int iChannelType);
    bool SetChannelName(const std::string& strName);
    void SetPicturePath(const std::string& strPath);
    bool RefreshChannelName();

    void SetNVR(const CHandle<CNVR>& hNVR);
    CHandle<CNVR> GetNVR() const;
    void Update() override;

    bool SetPTZSpeed(int iSpeed);
    int GetPTZSpeed() const { return m_iPTZSpeed.load(); }

    std::string GetPresetName(unsigned int uiNumber) const;
    bool SetPresetName(const std::string& strName, unsigned int uiNumber);
    void GetPresetName(std::vector<std::string>& vecNames) const;

    bool SetZeroState(float fX, float fY, bool bZoom);
    bool GetZeroState(float& fX, float& fY, bool& bZoom);

    // Host-device accessors.
    tagDeviceData GetHostDeviceData() const;
    int GetHostDeviceUserID() const;
    std::string GetHostDeviceIPAddr() const;
    unsigned char GetHostDeviceSupport() const;
    std::map<unsigned int, ORBNET_SINGLE_NET_DISK_INFO> GetHostDeviceNetDiskInfo() const;
    const CDevice* GetHostDevice() const { return m_pHost; }

    // The streams of groups that show this channel; kept by the streams.
    void AddStream(CStream* pStream);
    void RemoveStream(CStream* pStream);
    std::list<CStream*> GetStreams() const;

    // Flags of the PTZ panel, read and written directly. They belong to the
    // camera, so every panel bound to one of its streams sees the same state.
    std::atomic<int> m_b3DPosition;
    std::atomic<bool> m_bRecordingPattern;
    std::atomic<bool> m_bRunningPattern;
    std::atomic<bool> m_bAutoTurn{false};
    std::atomic<bool> m_bLight{false};
    std::atomic<bool> m_bWiper{false};

private:
    friend class CDevice;
    struct NewRow
    {
    };
    // A channel of a row its device has just inserted: no presets to read.
    CChannel(const tagChannelData& data, const CDevice* pHost, NewRow);
    // A disabled channel of a stored row whose presets were read with every
    // other channel's at start-up. Throws like the public constructor.
    CChannel(const tagChannelData& data, const CDevice* pHost, std::vector<tagPresetData>&& vecPresets);
    // For a change that the device stores in its own transaction: the write
    // lock is taken before the transaction and held until TakeRecord.
    std::unique_lock<Kivo_Mutex> LockWrites() const { return std::unique_lock<Kivo_Mutex>(m_writeMutex); }
    void TakeRecord(const tagChannelData& data);

    // Runs change on a copy of the record under the write mutex; when it
    // reports a change, writes the row and then takes the copy into memory.
    template <class Change>
    bool ChangeRecord(Change change);
    void LoadPresets();
    void LinkStoredNVR();
    const tagPresetData* FindPreset(unsigned int uiNumber) const;

    const unsigned int m_uiLSH;
    tagChannelData m_struChannelData;
    const CDevice* m_pHost;
    std::atomic<bool> m_bEnabled;
    CHandle<CNVR> m_hNVR;
    std::list<CStream*> m_lstStreams;
    std::atomic<int> m_iPTZSpeed;
    std::vector<tagPresetData> m_vecPresets;
    mutable std::shared_mutex m_dataLock;
    mutable Kivo_Mutex m_writeMutex;
    mutable Kivo_Mutex m_nvrMutex;
    mutable Kivo_Mutex m_presetMutex;
    mutable Kivo_Mutex m_streamMutex;
};

} // namespace Corvane
