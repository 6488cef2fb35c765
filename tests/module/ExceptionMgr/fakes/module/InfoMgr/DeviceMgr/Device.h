// Test double of the device: counts its logouts. Seen by the code under test
// in place of the real header (include path of the test only).
#pragma once

#include <atomic>
#include <string>

#include "module/Public/Error.h"
#include "module/Public/Observer.h"

namespace Corvane {

class CDevice : public CObservableDevice
{
public:
    CDevice(std::string strName, int lUserID) : m_strName(std::move(strName)), m_lUserID(lUserID) {}

    void Logout()
    {
        ++m_nLogouts;
        if (m_bFailLogout)
            throw CError(ERROR_LEVEL1_SQLITE, "logout failed", 1);
        m_lUserID = -1;
        NotifyObservers(StateLoggedOut);
    }
    std::string GetName() const { return m_strName; }
    int GetUserID() const { return m_lUserID; }

    std::string m_strName;
    std::atomic<int> m_lUserID;
    std::atomic<int> m_nLogouts{0};
    std::atomic<bool> m_bFailLogout{false};
};

} // namespace Corvane
