#pragma once

// The camera groups in display order. Loads them at module start, creates,
// reorders and deletes them, answers look-ups across groups and writes the
// order of groups and streams back at module stop.

#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/Public/Handle.h"
#include "module/Public/Observer.h"
#include "module/Public/Singleton.h"

namespace Corvane {

class CDevice;
class CStream;

class CGroupMgr : public CSingleton<CGroupMgr>, public CObserableGroupMgr {
public:
    using ListLock = std::unique_lock<std::shared_mutex>;

    CGroupMgr();
    virtual ~CGroupMgr();

    void InitGroupMgr();
    void UninitGroupMgr();
    void ClearWithoutDB(ListLock& lock);

    CHandle<CGroup> CreateGroup(const std::string& strName);
    bool ChangeOrder(const CHandle<CGroup>& hGroup, unsigned long ulPos);
    // Deletes the group with its streams, their hot spots and rights, and
    // its e-map, in one transaction.
    void Delete(unsigned long ulPos);
    void Delete(const CHandle<CGroup>& hGroup);
    void DeleteAll();

    CHandle<CGroup> GetGroup(unsigned long ulPos) const;
    void GetAllGroups(std::vector<CHandle<CGroup>>& vGroups) const;
    int FindGroupIndex(const CHandle<CGroup>& hGroup) const;
    CHandle<CGroup> FindGroup(const std::string& strName) const;
    CHandle<CGroup> FindGroup(unsigned int uGroupLSH) const;
    // Throws the handle exception for an empty stream handle.
    CHandle<CGroup> FindGroup(const CHandle<CStream>& hStream) const;
    bool FindGroupAndStream(CHandle<CGroup>& hGroup, CHandle<CStream>& hStream, unsigned int uStreamLSH) const;
    bool FindGroupAndStreamByChannelLSH(CHandle<CGroup>& hGroup, CHandle<CStream>& hStream,
                                        unsigned int uChannelLSH) const;
    std::vector<unsigned int> FindGroupsByDeviceLSH(unsigned int uDeviceLSH) const;
    void DelDevice(const CHandle<CDevice>& hDevice);

    // The caller holds the list lock.
    void GroupOrderIntoDB() const;
    void StreamOrderIntoDB() const;

private:
    CHandle<CGroup> FindGroupLocked(const std::string& strName) const;
    void DeleteAt(ListLock& lock, size_t index);
    static void ReleaseGroup(CHandle<CGroup> hGroup);

    std::vector<CRelinkableHandle<CGroup>> m_vGroups;
    mutable std::shared_mutex m_lock;
};

}  // namespace Corvane
