#pragma once

// The e-maps of all groups; drops the map of a deleted group. Guarded by one
// lock, as group deletions may arrive from worker threads.

#include <mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/DeviceMgr/Emap.h"
#include "module/Public/Handle.h"
#include "module/Public/Observer.h"
#include "module/Public/Singleton.h"

namespace Corvane {

class CEmapMgr : public CSingleton<CEmapMgr>, public CObserver {
public:
    CEmapMgr();
    virtual ~CEmapMgr();

    void InitEmapMgr();
    void UninitEmapMgr();
    void ClearWithoutDB();

    CHandle<CEmap> CreateEmap(const CHandle<CGroup>& hGroup, const std::string& strPath);
    CHandle<CEmap> FindEmap(const CHandle<CGroup>& hGroup) const;
    CHandle<CEmap> FindEmap(unsigned int uEmapLSH) const;
    void GetAllEmaps(std::vector<CHandle<CEmap>>& vEmaps) const;
    // Deletes the map with its hot spots and hot zones and the hot zones of
    // other maps that lead to it, in one transaction.
    void Delete(const CHandle<CEmap>& hEmap);
    void DeleteAll();

    void Update() override;

private:
    static void Release(CHandle<CEmap> hEmap);
    void DropZonesLeadingTo(unsigned int uEmapLSH);

    mutable std::recursive_mutex m_mutex;
    std::vector<CRelinkableHandle<CEmap>> m_vEmaps;
};

}  // namespace Corvane
