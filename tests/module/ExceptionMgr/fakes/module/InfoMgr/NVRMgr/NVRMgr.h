// Test double of the NVR manager.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "module/InfoMgr/NVRMgr/NVR.h"
#include "module/Public/Handle.h"

namespace Corvane {

// Finds an NVR by login id in a mutex-guarded list and counts the searches, so a test can tell
// whether the NVRs were asked at all. The tests own the NVRs and clear the list while they still
// exist.
class CNVRMgr
{
public:
    CHandle<CNVR> FindNVRByUserID(int lUserID) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nSearches;
        for (const CRelinkableHandle<CNVR>& h : m_vecNVRs)
            if (!h.IsEmpty() && h->GetUserID() == lUserID)
                return h;
        // An unknown id gives an empty handle and no exception.
        return CHandle<CNVR>();
    }
    void Add(CNVR* pNVR)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecNVRs.emplace_back(CHandle<CNVR>(pNVR, true));
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (CRelinkableHandle<CNVR>& h : m_vecNVRs)
            h.LinkTo(nullptr, true);
        m_vecNVRs.clear();
        m_nSearches = 0;
    }

    mutable std::mutex m_mutex;
    std::vector<CRelinkableHandle<CNVR>> m_vecNVRs;
    mutable std::atomic<int> m_nSearches{0};
};

} // namespace Corvane
