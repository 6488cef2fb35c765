#include "module/Public/Error.h"

#include <algorithm>
#include <mutex>

namespace Corvane
{

CErrorImplMgr::CErrorImplMgr() {}

CErrorImplMgr::~CErrorImplMgr() {}

bool CErrorImplMgr::AddErrorImpl(CErrorImpl* sink)
{
    if (sink == nullptr)
        return false;
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end())
        return false;
    m_sinks.push_front(sink);
    return true;
}

void CErrorImplMgr::DelErrorImpl(CErrorImpl* sink)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_sinks.remove(sink);
}

void CErrorImplMgr::DelErrorImplAsyn(CErrorImpl* sink)
{
    std::lock_guard<Kivo_Mutex> lock(m_pendingMutex);
    if (std::find(m_pending.begin(), m_pending.end(), sink) == m_pending.end())
        m_pending.push_back(sink);
}

void CErrorImplMgr::DelErrorImplAsynPrivate()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    std::lock_guard<Kivo_Mutex> pending(m_pendingMutex);
    for (CErrorImpl* sink : m_pending)
        m_sinks.remove(sink);
    m_pending.clear();
}

bool CErrorImplMgr::IsPending(CErrorImpl* sink)
{
    std::lock_guard<Kivo_Mutex> lock(m_pendingMutex);
    return std::find(m_pending.begin(), m_pending.end(), sink) != m_pending.end();
}

bool CErrorImplMgr::Send(const CError* error)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    DelErrorImplAsynPrivate();
    bool taken = false;
    // A sink may offer a further error from inside Receive (the mutex is
    // recursive); that nested Send applies the removals requested so far, so
    // walk a copy and skip what has left the list meanwhile.
    const std::list<CErrorImpl*> sinks = m_sinks;
    for (CErrorImpl* sink : sinks)
    {
        if (IsPending(sink) || std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end())
            continue;
        if (sink->Receive(error))
            taken = true;
    }
    return taken;
}

} // namespace Corvane
