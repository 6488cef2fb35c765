/*
 * Keeps observers and subjects linked in both directions, so that whichever is destroyed first
 * removes itself from the other. CObserver's RegisterWith and Unregister update both lists, taking
 * the observer's lock before the subject's; the subject's own register and unregister calls change
 * just its side. NotifyObservers walks the subject's list and calls Update on each entry. The
 * typed subjects at the end attach a value or take a lock around that walk and undo it on every
 * exit.
 */
#include "module/Public/Observer.h"

#include <algorithm>
#include <cxxabi.h>
#include <mutex>

namespace Corvane {

// "An unknown error occurred while the observable was notifying", in GBK.
const char* const g_szObserverNotifyError =
    "\xbf\xc9\xb9\xdb\xb2\xec\xd5\xdf\xcd\xa8\xd6\xaa\xb5\xc4\xca\xb1\xba\xf2"
    "\xb7\xa2\xc9\xfa\xb5\xc4\xce\xb4\xd6\xaa\xb4\xed\xce\xf3";

namespace {

// Removes one entry per call, so an observer registered twice must be unregistered twice. The
// caller holds the lock that guards the list.
template <class T>
bool EraseFirst(std::list<T*>& lst, T* p)
{
    auto it = std::find(lst.begin(), lst.end(), p);
    if (it == lst.end())
        return false;
    lst.erase(it);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// CObservable

CObservable::CObservable() = default;

// Observers are not copied: they registered with the original, and their own subject lists do not
// name the copy.
CObservable::CObservable(const CObservable&) {}

// Keeps this object's own observers and tells them of the assignment; the other object's list is
// not taken over.
CObservable& CObservable::operator=(const CObservable& other)
{
    if (this != &other)
        NotifyObservers();
    return *this;
}

CObservable::~CObservable()
{
    // The observer's unregistration takes the observer's lock and then ours,
    // so our lock is held only to read the front entry.
    for (;;)
    {
        CObserver* pObserver = nullptr;
        {
            std::unique_lock<std::shared_mutex> lock(m_lock);
            if (m_lstObservers.empty())
                break;
            pObserver = m_lstObservers.front();
        }
        // Unregister returns false when the observer has no record of this subject, as after a
        // direct RegisterObserver call. Erasing the entry here then lets the loop move on to the
        // next one.
        if (pObserver == nullptr || !pObserver->Unregister(this))
        {
            std::unique_lock<std::shared_mutex> lock(m_lock);
            EraseFirst(m_lstObservers, pObserver);
        }
    }
}

void CObservable::RegisterObserver(CObserver* pObserver)
{
    if (pObserver == nullptr)
        return;
    std::unique_lock<std::shared_mutex> lock(m_lock);
    // Adding at the front means the latest observer is notified first; duplicates are kept and
    // each gets its own Update.
    m_lstObservers.push_front(pObserver);
}

void CObservable::UnregisterObserver(CObserver* pObserver)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    EraseFirst(m_lstObservers, pObserver);
}

bool CObservable::IsRegisterObserver(CObserver* pObserver) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return std::find(m_lstObservers.begin(), m_lstObservers.end(), pObserver) != m_lstObservers.end();
}

void CObservable::NotifyObservers()
{
    bool bFailed = false;
    {
        // The shared lock is held during the callbacks, so an Update must not register or
        // unregister with this same subject: that needs the exclusive lock and would block.
        std::shared_lock<std::shared_mutex> lock(m_lock);
        for (CObserver* pObserver : m_lstObservers)
        {
            try
            {
                pObserver->Update();
            }
            catch (abi::__forced_unwind&)
            {
                throw; // thread cancellation must not be swallowed
            }
            catch (...)
            {
                // One failure does not stop the round: if the second of three observers throws,
                // the third is still updated and a single CError follows once the lock is
                // released.
                bFailed = true;
            }
        }
    }
    if (bFailed)
        throw CError(1, g_szObserverNotifyError, 0);
}

// ---------------------------------------------------------------------------
// CObserver

CObserver::CObserver() = default;

CObserver::CObserver(const CObserver& other)
{
    {
        std::shared_lock<std::shared_mutex> lock(other.m_lock);
        m_lstSubjects = other.m_lstSubjects;
    }
    std::unique_lock<std::shared_mutex> lock(m_lock);
    for (CObservable* pSubject : m_lstSubjects)
        pSubject->RegisterObserver(this);
}

CObserver& CObserver::operator=(const CObserver& other)
{
    if (this == &other)
        return *this;
    // Copying the other list first means the two observers' locks are never held together, so a =
    // b and b = a on two threads cannot block each other.
    std::list<CObservable*> lstSubjects;
    {
        std::shared_lock<std::shared_mutex> lock(other.m_lock);
        lstSubjects = other.m_lstSubjects;
    }
    std::unique_lock<std::shared_mutex> lock(m_lock);
    for (CObservable* pSubject : m_lstSubjects)
        pSubject->UnregisterObserver(this);
    m_lstSubjects.swap(lstSubjects);
    for (CObservable* pSubject : m_lstSubjects)
        pSubject->RegisterObserver(this);
    return *this;
}

CObserver::~CObserver()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    for (CObservable* pSubject : m_lstSubjects)
        pSubject->UnregisterObserver(this);
    m_lstSubjects.clear();
}

void CObserver::RegisterWith(CObservable* pSubject)
{
    if (pSubject == nullptr)
        return;
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_lstSubjects.push_front(pSubject);
    pSubject->RegisterObserver(this);
}

void CObserver::UnregisterWith(CObservable* pSubject)
{
    if (pSubject == nullptr)
        return;
    Unregister(pSubject);
}

// The list is searched before pSubject is used, so an unrecorded subject is not touched. Both
// sides change under this observer's lock.
bool CObserver::Unregister(CObservable* pSubject)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    auto it = std::find(m_lstSubjects.begin(), m_lstSubjects.end(), pSubject);
    if (it == m_lstSubjects.end())
        return false;
    pSubject->UnregisterObserver(this);
    m_lstSubjects.erase(it);
    return true;
}

// ---------------------------------------------------------------------------
// Typed subjects with attached values or a notification lock.

void CObserableGroup::NotifyObservers(StateType eState, const StreamList& lstStreams)
{
    // The caller's list is attached by address for this notification only; the reset also runs
    // when NotifyWithState throws, so no pointer to it stays behind.
    m_pStreams.Set(&lstStreams);
    Detail::CScopeExit reset([this] { m_pStreams.Reset(); });
    NotifyWithState(eState);
}

void CObserableGroupMgr::NotifyObservers(StateType eState)
{
    m_notifyLock.Lock();
    Detail::CScopeExit unlock([this] {
        // The id is cleared before unlocking; the other order could wipe the id just set by the
        // next notifying thread.
        m_threadId.Reset();
        m_notifyLock.Unlock();
    });
    m_threadId.Set(Kivo_Thread_GetSelfId());
    NotifyWithState(eState);
}

void CObservableEmap::NotifyObservers(StateType eState, const CHandle<CHotSpot>& hHotSpot)
{
    // This overload sets the hot spot pointer and leaves the hot zone pointer alone; the one below
    // does the reverse.
    m_pHotSpot.Set(&hHotSpot);
    Detail::CScopeExit reset([this] { m_pHotSpot.Reset(); });
    NotifyWithState(eState);
}

void CObservableEmap::NotifyObservers(StateType eState, const CHandle<CHotZone>& hHotZone)
{
    m_pHotZone.Set(&hHotZone);
    Detail::CScopeExit reset([this] { m_pHotZone.Reset(); });
    NotifyWithState(eState);
}

} // namespace Corvane
