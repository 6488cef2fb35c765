// Test double of the voice talk: records its stops.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace Corvane {

// Keeps each stop request as a pair of login id and exception flag, in order of arrival and under
// a mutex.
class CVoiceIntercom
{
public:
    void StopVoice(int lUserID, bool bException)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecStops.emplace_back(lUserID, bException);
    }
    std::vector<std::pair<int, bool>> Stops()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy made under the lock, so the caller can compare it while further stops
        // arrive.
        return m_vecStops;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecStops.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, bool>> m_vecStops;
};

} // namespace Corvane
