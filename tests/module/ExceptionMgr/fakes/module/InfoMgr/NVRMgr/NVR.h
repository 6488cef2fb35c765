// Test double of the NVR: counts its logouts.
#pragma once

#include <atomic>
#include <cstring>
#include <string>

#include "module/Public/Observer.h"

namespace Corvane {

// Gives the code under test an NVR with a name and a login id, whose logout counts itself, sets
// the id to -1 and then notifies the observers.
struct tagNVRData
{
    char Name[65];
};

class CNVR : public CObservableNVR
{
public:
    CNVR(const std::string& strName, int lUserID) : m_lUserID(lUserID)
    {
        std::memset(&m_struData, 0, sizeof(m_struData));
        // Copies at most 64 characters; the memset above leaves the last byte zero, so a longer
        // name is cut and still terminated.
        std::strncpy(m_struData.Name, strName.c_str(), sizeof(m_struData.Name) - 1);
    }
    void Logout()
    {
        ++m_nLogouts;
        m_lUserID = -1;
        NotifyObservers(StateLoggedOut);
    }
    tagNVRData GetNVRData() const { return m_struData; }
    int GetUserID() const { return m_lUserID; }

    tagNVRData m_struData;
    std::atomic<int> m_lUserID;
    std::atomic<int> m_nLogouts{0};
};

} // namespace Corvane
