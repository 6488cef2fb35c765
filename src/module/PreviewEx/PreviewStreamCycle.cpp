/*
 * Shows a list of camera streams page by page: a worker thread fills the windows with consecutive
 * streams and moves on when the dwell time has passed or a step was asked for. SetParams must
 * succeed before StartCycle. The step calls just count under m_stepMutex; Run collects the count
 * and changes the page under m_listMutex, which also guards the lists and the position. Where both
 * locks are held, m_listMutex is taken first.
 */
#include "module/PreviewEx/PreviewStreamCycle.h"

#include "module/Log/LogService.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace Corvane {

CPreviewStreamCycle::~CPreviewStreamCycle()
{
    StopCycle();
}

bool CPreviewStreamCycle::SetParams(const std::vector<void*>& vecWnds, const std::vector<CPreviewStream*>& vecPreviews,
                                    const std::vector<CHandle<CStream>>& vecStreams, int iDwell)
{
    if (IsRunning())
        return false;
    std::lock_guard<Kivo_Mutex> lock(m_listMutex);
    if (vecWnds.empty() || vecWnds.size() != vecPreviews.size() || vecStreams.empty() || iDwell < kMinDwell) {
        m_bValid = false;
        return false;
    }
    m_vecWnds = vecWnds;
    m_vecPreviews = vecPreviews;
    m_vecStreams = vecStreams;
    m_iDwell = iDwell;
    m_bValid = true;
    return true;
}

bool CPreviewStreamCycle::StartCycle()
{
    {
        std::lock_guard<Kivo_Mutex> lock(m_listMutex);
        if (!m_bValid)
            return false;
        // Puts the position at the last stream: the first Cycle(1) advances before it shows, so
        // window 0 gets stream 0.
        m_iPosition = static_cast<int64_t>(m_vecStreams.size()) - 1;
        m_iLastStep = -1;
    }
    {
        std::lock_guard<Kivo_Mutex> lock(m_stepMutex);
        m_iPendingSteps = 0;
    }
    BeginThread();
    return IsRunning();
}

void CPreviewStreamCycle::StopCycle()
{
    if (!IsRunning())
        return;
    // The thread ends before the lock is taken: Run needs m_listMutex to finish its pass, and no
    // new page may start once StopAll has run.
    EndThread();
    std::lock_guard<Kivo_Mutex> lock(m_listMutex);
    StopAll();
}

bool CPreviewStreamCycle::PrevCycle()
{
    if (!IsRunning())
        return false;
    std::lock_guard<Kivo_Mutex> lock(m_stepMutex);
    --m_iPendingSteps;
    return true;
}

bool CPreviewStreamCycle::NextCycle()
{
    if (!IsRunning())
        return false;
    std::lock_guard<Kivo_Mutex> lock(m_stepMutex);
    ++m_iPendingSteps;
    return true;
}

std::vector<CHandle<CStream>> CPreviewStreamCycle::GetAllStreams()
{
    std::lock_guard<Kivo_Mutex> lock(m_listMutex);
    return m_vecStreams;
}

bool CPreviewStreamCycle::IsStreamInCycle(const CHandle<CStream>& hStream)
{
    std::lock_guard<Kivo_Mutex> lock(m_listMutex);
    return std::find(m_vecStreams.begin(), m_vecStreams.end(), hStream) != m_vecStreams.end();
}

bool CPreviewStreamCycle::TemporaryPreview(const CHandle<CStream>& hStream, void* hWnd)
{
    std::lock_guard<Kivo_Mutex> lock(m_listMutex);
    if (!IsRunning() || hStream.IsEmpty())
        return false;
    auto it = std::find(m_vecWnds.begin(), m_vecWnds.end(), hWnd);
    if (it == m_vecWnds.end())
        return false;
    CPreviewStream* p = m_vecPreviews[static_cast<size_t>(it - m_vecWnds.begin())];
    p->StopPreview();
    p->SetParem(hStream);
    p->StartPreview(hWnd);
    return true;
}

bool CPreviewStreamCycle::InsertStream(const CHandle<CStream>& hStream, unsigned int uIndex)
{
    std::lock_guard<Kivo_Mutex> lock(m_listMutex);
    if (!IsRunning())
        return false;
    const size_t n = m_vecStreams.size();
    // Clamped to the last existing index: with 3 streams, uIndex 9 inserts at 2, in front of the
    // last one.
    const size_t index = std::min<size_t>(uIndex, n == 0 ? 0 : n - 1);
    m_vecStreams.insert(m_vecStreams.begin() + static_cast<std::ptrdiff_t>(index), hStream);
    if (static_cast<int64_t>(index) < m_iPosition)
        ++m_iPosition;
    return true;
}

bool CPreviewStreamCycle::RemoveStream(const CHandle<CStream>& hStream)
{
    bool bEmptied = false;
    {
        std::lock_guard<Kivo_Mutex> lock(m_listMutex);
        if (!IsRunning())
            return false;
        auto it = std::find(m_vecStreams.begin(), m_vecStreams.end(), hStream);
        if (it == m_vecStreams.end())
            return true;
        const int64_t n = static_cast<int64_t>(m_vecStreams.size());
        const int64_t index = it - m_vecStreams.begin();
        const int64_t w = static_cast<int64_t>(m_vecWnds.size());
        // Window w - 1 shows the position, the windows before it the streams before.
        for (int64_t k = 0; k < w && k < n; ++k) {
            // Counts back from the position with wrap-around. With 5 streams, 2 windows and
            // position 3, removing index 2 matches at k = 1 and stops window 0.
            if (((m_iPosition - k) % n + n) % n == index) {
                m_vecPreviews[static_cast<size_t>(w - 1 - k)]->StopPreview();
                break;
            }
        }
        m_vecStreams.erase(it);
        // Lets the next page go on with the stream that followed: removing index 3 at position 3
        // gives position 2, so the page starts at index 3, formerly 4.
        if (index <= m_iPosition)
            m_iPosition = m_iPosition == 0 ? static_cast<int64_t>(m_vecStreams.size()) - 1 : m_iPosition - 1;
        bEmptied = m_vecStreams.empty();
    }
    // Called with the lock released, because StopCycle waits for the thread and then locks
    // m_listMutex itself.
    if (bEmptied)
        StopCycle();
    return true;
}

bool CPreviewStreamCycle::InitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CPreviewStreamCycle::InitInstance]Begin Thread");
    return true;
}

void CPreviewStreamCycle::ExitInstance()
{
    CORVANE_LOG(LOG_LEVEL_INF, "[qz][CPreviewStreamCycle::ExitInstance]End Thread");
}

bool CPreviewStreamCycle::Run()
{
    {
        std::lock_guard<Kivo_Mutex> lock(m_listMutex);
        int iSteps = 0;
        {
            std::lock_guard<Kivo_Mutex> step(m_stepMutex);
            iSteps = m_iPendingSteps;
            // Steps gathered between two passes become one page change; one back and one forward
            // cancel out.
            m_iPendingSteps = 0;
        }
        if (m_vecStreams.empty())
            return false;
        // A requested step wins over the timer. Without one, the first pass shows a page at once
        // (m_iLastStep is -1); later changes need more than m_iDwell seconds and more streams than
        // windows.
        if (iSteps != 0) {
            Cycle(iSteps);
        } else if (m_iLastStep == -1 ||
                   (std::time(nullptr) - m_iLastStep > m_iDwell && m_vecWnds.size() < m_vecStreams.size())) {
            Cycle(1);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return true;
}

void CPreviewStreamCycle::StopAll()
{
    for (CPreviewStream* p : m_vecPreviews)
        p->StopPreview();
}

void CPreviewStreamCycle::Cycle(int iSteps)
{
    StopAll();
    const int64_t n = static_cast<int64_t>(m_vecStreams.size());
    const int64_t m = std::min<int64_t>(n, static_cast<int64_t>(m_vecWnds.size()));
    const int64_t s = iSteps;
    // The loop below adds m, hence s - 1 here. With n = 5, m = 2 and position 1 (streams 0 and 1
    // shown), s = -1 gives 5 - 4 + 1 = 2, and the loop shows 3 and 4. The second + n lifts a
    // negative remainder.
    m_iPosition = (((s < 0 ? -s : s) * n + (s - 1) * m + m_iPosition) % n + n) % n;
    for (int64_t i = 0; i < m; ++i) {
        m_iPosition = (m_iPosition + 1) % n;
        CPreviewStream* p = m_vecPreviews[static_cast<size_t>(i)];
        p->SetParem(m_vecStreams[static_cast<size_t>(m_iPosition)]);
        p->StartPreview(m_vecWnds[static_cast<size_t>(i)]);
    }
    m_iLastStep = std::time(nullptr);
}

} // namespace Corvane
