// Test double of the device manager: finds devices of a list by login id.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/Public/Handle.h"

namespace Corvane {

// Finds a device by login id in a mutex-guarded list, so the worker can search while a test adds
// or clears entries. A flag makes the search throw a handle exception instead. The devices belong
// to the tests, so Clear has to run before they go out of scope.
class CDeviceMgr
{
public:
    CHandle<CDevice> FindDeviceByUserID(int lUserID) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the throw, so a failed search shows up too.
        ++m_nSearches;
        if (m_bBrokenHandle)
            throw CGeneralHandleException<CDevice>("empty Handle cannot be dereferenced");
        for (const CRelinkableHandle<CDevice>& h : m_vecDevices)
            if (!h.IsEmpty() && h->GetUserID() == lUserID)
                return h;
        return CHandle<CDevice>();
    }

    void Add(CDevice* pDevice)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecDevices.emplace_back(CHandle<CDevice>(pDevice, true));
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Empties the links themselves, which also reaches copies handed out by earlier searches.
        for (CRelinkableHandle<CDevice>& h : m_vecDevices)
            h.LinkTo(nullptr, true);
        m_vecDevices.clear();
        m_bBrokenHandle = false;
        m_nSearches = 0;
    }

    mutable std::mutex m_mutex;
    std::vector<CRelinkableHandle<CDevice>> m_vecDevices;
    std::atomic<bool> m_bBrokenHandle{false};
    mutable std::atomic<int> m_nSearches{0};
};

} // namespace Corvane
