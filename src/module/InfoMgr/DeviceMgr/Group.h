#pragma once

// A camera group: a named, ordered list of streams. Owned by the group
// manager; owns its streams. Observes the devices of its streams and drops
// the streams of channels a device deleted. State codes:
// CObserableGroup::StateType.
//
// Lock order (module/LOCKING.md): the group manager's list lock before a
// group's lock; under its lock a group only copies from its streams.

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/GroupDataProcess.h"
#include "module/InfoMgr/DataProcess/StreamDataProcess.h"
#include "module/Public/Handle.h"
#include "module/Public/Observer.h"

namespace Corvane {

class CChannel;
class CDevice;
class CStream;

class CGroup : public CObserableGroup, public CObserver {
public:
    using GroupLock = std::unique_lock<std::shared_mutex>;

    // Loads the group's streams; throws CError 4 when a stored stream's
    // channel, device or media server does not exist.
    explicit CGroup(const tagGroupData& data);
    ~CGroup() override;

    CGroup(const CGroup&) = delete;
    CGroup& operator=(const CGroup&) = delete;

    CHandle<CStream> CreateStream(unsigned int uChannelLSH, unsigned long ulPos);
    CHandle<CStream> CreateStream(const CHandle<CChannel>& hChannel, unsigned long ulPos);
    // The caller holds the exclusive group lock; sends nothing. After
    // releasing the lock the caller runs RegisterPendingDevices.
    CHandle<CStream> CreateStreamWithoutNotify(const CHandle<CDevice>& hDevice, const CHandle<CChannel>& hChannel,
                                               unsigned long ulPos);
    bool ChangeOrder(const CHandle<CStream>& hStream, unsigned long ulPos);
    void Delete(unsigned long ulPos);
    void Delete(const CHandle<CStream>& hStream);
    void DeleteDevice(const CHandle<CDevice>& hDevice);
    void DeleteAll();
    void ClearWithoutDB(GroupLock& lock);
    void Update() override;

    CHandle<CStream> GetStream(unsigned long ulPos) const;
    void GetAllStreams(std::vector<CHandle<CStream>>& vStreams) const;
    int FindStreamIndex(const CHandle<CStream>& hStream) const;
    CHandle<CStream> FindStream(unsigned int uStreamLSH) const;
    CHandle<CStream> FindStreamByChannelLSH(unsigned int uChannelLSH) const;
    bool IsDeviceIn(unsigned int uDeviceLSH) const;
    void GetDevicesAndChannels(std::map<unsigned int, std::vector<unsigned int>>& mapDevices) const;
    size_t GetStreamCount() const;

    bool SetGroupName(const std::string& strName);
    bool SetGroupIndex(const std::string& strIndex);
    void OrderIntoDB() const;

    // The record; Name and GroupIndex change only on the user-interface thread.
    const tagGroupData& GetGroupData() const { return m_data; }
    unsigned int GetLSH() const { return m_data.LSH; }
    std::string GetName() const;

    // The lock of the group, for callers of CreateStreamWithoutNotify.
    std::shared_mutex& GetLock() const { return m_lock; }
    // Registers with the devices of entries made since the last call; never
    // with the group lock held.
    void RegisterPendingDevices();

private:
    CHandle<CStream> AnnounceNewStream(const CHandle<CStream>& hStream);
    using StreamHandle = CRelinkableHandle<CStream>;
    using DeviceMap = std::map<CHandle<CDevice>, std::vector<CHandle<CStream>>>;

    void AddToDevice(const CHandle<CDevice>& hDevice, const CHandle<CStream>& hStream);
    // Removes the stream from the list and its device entry; the caller
    // holds the exclusive lock.
    void RemoveFromLists(const CHandle<CStream>& hStream);
    // Deletes the rows of the streams with their hot spots and rights in one
    // transaction.
    static void DeleteStreamRows(const std::vector<CHandle<CStream>>& vStreams);
    // Marks the handle empty, re-points its link to nothing and destroys the
    // stream.
    static void ReleaseStream(CHandle<CStream> hStream);
    // Deletes the noted streams (marked for deletion under the shared lock,
    // which the caller holds): rows, lists and objects, then notifies.
    void RemoveNotedStreams(std::vector<CHandle<CStream>>& vNoted, std::shared_lock<std::shared_mutex>& shared);
    // Ends the registrations with all devices; never with the group lock held.
    void UnregisterAll();

    tagGroupData m_data;
    std::vector<StreamHandle> m_vStreams;
    DeviceMap m_mapDevices;
    mutable std::shared_mutex m_lock;
    std::mutex m_writeMutex;
    mutable std::mutex m_nameMutex;
    std::mutex m_pendingMutex;
    std::vector<CHandle<CDevice>> m_vPendingDevices;
    std::vector<CHandle<CDevice>> m_vRegisteredDevices;
};

}  // namespace Corvane
