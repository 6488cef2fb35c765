// Shared, non-owning handles to model objects.
//
// All copies of a handle share one link. The owner of an object re-points that
// link to nothing before it deletes the object, so every copy becomes empty at
// once and the link's observers are told. The link also observes its target
// and passes each of its notifications on, so code that holds a handle can
// watch the object through the handle (RegisterWith(handle.GetLink())).
//
// A call through a handle (handle->Call()) pins the target for the length
// of the call: the owner's removal (LinkTo(nullptr, ...)) returns only once
// no other thread is inside a call through that link, so the object it then
// deletes is no longer in use. Pins of the removing thread itself are not
// waited for. CurrentLink() gives the bare pointer without a pin, for owners
// that keep the object alive by other means.
//
// Lock order: a handle's lock before its link's lock. Both are recursive and
// neither is held while observers are called or while a removal waits.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "module/Public/Observer.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

// Base of the exceptions thrown when an empty handle is dereferenced.
class CHandleException : public std::exception
{
public:
    explicit CHandleException(std::string strMsg) : m_strMsg(std::move(strMsg)) {}
    ~CHandleException() override = default;
    const char* what() const noexcept override { return m_strMsg.c_str(); }

private:
    std::string m_strMsg;
};

template <class T>
class CGeneralHandleException : public CHandleException
{
public:
    using CHandleException::CHandleException;
};

template <class T>
class CHandle
{
public:
    class CLink : public CObservable, public CObserver
    {
    public:
        // An empty link: no target, observe flag clear.
        CLink() = default;
        CLink(T* pTarget, bool bObserve) { LinkTo(pTarget, bObserve); }
        // The CObserver base leaves the target's observer list, the
        // CObservable base makes the link's observers forget it.
        ~CLink() override = default;

        CLink(const CLink&) = delete;
        CLink& operator=(const CLink&) = delete;

        // Passes a notification of the target on to the link's observers.
        void Update() override { NotifyObservers(); }

        // Re-points the link and notifies its observers, unless target and
        // flag are unchanged. An observer's failure surfaces as CError code 1
        // after the link has been changed.
        void LinkTo(T* pTarget, bool bObserve)
        {
            T* pOld = nullptr;
            bool bOldObserve = false;
            {
                std::lock_guard<Kivo_Mutex> lock(m_mutex);
                if (pTarget == m_pTarget && bObserve == m_bObserve)
                    return;
                pOld = m_pTarget;
                bOldObserve = m_bObserve;
            }
            if (pOld != nullptr && bOldObserve)
                UnregisterWith(static_cast<CObservable*>(pOld));
            {
                std::lock_guard<Kivo_Mutex> lock(m_mutex);
                m_pTarget = pTarget;
                m_bObserve = bObserve;
                if (pTarget != nullptr)
                    m_bEmpty = false;
            }
            if (pTarget != nullptr && bObserve)
                RegisterWith(static_cast<CObservable*>(pTarget));
            NotifyObservers();
            if (pTarget == nullptr && pOld != nullptr)
                WaitForOtherPins();
        }

        // Pins the target for one call; throws like Target() when empty.
        T* Pin()
        {
            std::lock_guard<Kivo_Mutex> lock(m_mutex);
            if (m_bEmpty || m_pTarget == nullptr)
                throw CGeneralHandleException<T>("empty Handle cannot be dereferenced");
            const std::thread::id self = std::this_thread::get_id();
            auto it = std::find_if(m_vecPins.begin(), m_vecPins.end(),
                                   [&](const std::pair<std::thread::id, int>& pin) { return pin.first == self; });
            if (it == m_vecPins.end())
                m_vecPins.emplace_back(self, 1);
            else
                ++it->second;
            return m_pTarget;
        }

        void Unpin()
        {
            std::lock_guard<Kivo_Mutex> lock(m_mutex);
            const std::thread::id self = std::this_thread::get_id();
            auto it = std::find_if(m_vecPins.begin(), m_vecPins.end(),
                                   [&](const std::pair<std::thread::id, int>& pin) { return pin.first == self; });
            if (it == m_vecPins.end() || --it->second > 0)
                return;
            m_vecPins.erase(it);
            m_cvUnpinned.notify_all();
        }

        void MarkEmpty()
        {
            std::lock_guard<Kivo_Mutex> lock(m_mutex);
            m_bEmpty = true;
        }

        bool IsEmpty() const
        {
            std::lock_guard<Kivo_Mutex> lock(m_mutex);
            return m_bEmpty || m_pTarget == nullptr;
        }

        T* Target() const
        {
            std::lock_guard<Kivo_Mutex> lock(m_mutex);
            if (m_bEmpty || m_pTarget == nullptr)
                throw CGeneralHandleException<T>("empty Handle cannot be dereferenced");
            return m_pTarget;
        }

    private:
        void WaitForOtherPins()
        {
            const std::thread::id self = std::this_thread::get_id();
            std::unique_lock<Kivo_Mutex> lock(m_mutex);
            m_cvUnpinned.wait(lock, [&] {
                return std::all_of(m_vecPins.begin(), m_vecPins.end(),
                                   [&](const std::pair<std::thread::id, int>& pin) { return pin.first == self; });
            });
        }

        mutable Kivo_Mutex m_mutex;
        bool m_bEmpty = true;
        T* m_pTarget = nullptr;
        bool m_bObserve = false;
        // Threads inside a call through this link, with their depth.
        std::vector<std::pair<std::thread::id, int>> m_vecPins;
        std::condition_variable_any m_cvUnpinned;
    };

    // The target of one call through the handle, pinned until the end of
    // the full expression.
    class CPinned
    {
    public:
        explicit CPinned(std::shared_ptr<CLink> pLink) : m_pLink(std::move(pLink)), m_pTarget(m_pLink->Pin()) {}
        ~CPinned() { m_pLink->Unpin(); }
        CPinned(const CPinned&) = delete;
        CPinned& operator=(const CPinned&) = delete;
        T* operator->() const { return m_pTarget; }

    private:
        std::shared_ptr<CLink> m_pLink;
        T* m_pTarget;
    };

    // An empty handle with a link of its own.
    CHandle() : m_pLink(std::make_shared<CLink>()) {}

    // A new link to the target; with bObserve the link observes the target.
    CHandle(T* pTarget, bool bObserve) : m_pLink(std::make_shared<CLink>(pTarget, bObserve)) {}

    CHandle(const CHandle& other) : m_pLink(other.SharedLink()) {}

    CHandle& operator=(const CHandle& other)
    {
        if (this == &other)
            return *this;
        std::shared_ptr<CLink> pLink = other.SharedLink();
        {
            std::lock_guard<Kivo_Mutex> lock(m_mutex);
            m_pLink.swap(pLink);
        }
        // The old link is released here, outside the lock.
        return *this;
    }

    ~CHandle() = default;

    // The current target, pinned for the call; throws
    // CGeneralHandleException<T> when empty.
    CPinned operator->() const { return CPinned(SharedLink()); }

    T* CurrentLink() const
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        return m_pLink->Target();
    }

    bool IsEmpty() const
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        return m_pLink->IsEmpty();
    }

    // The subject to register with to watch the object through the handle.
    // Valid as long as this handle (or a copy) shares the link.
    CObservable* GetLink() const
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        return m_pLink.get();
    }

    friend bool operator==(const CHandle& a, const CHandle& b) { return a.LinkId() == b.LinkId(); }
    friend bool operator!=(const CHandle& a, const CHandle& b) { return !(a == b); }
    // Ordered by link identity, so keys keep their order when targets change.
    friend bool operator<(const CHandle& a, const CHandle& b)
    {
        return std::less<const CLink*>()(a.LinkId(), b.LinkId());
    }

protected:
    std::shared_ptr<CLink> SharedLink() const
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        return m_pLink;
    }

    const CLink* LinkId() const
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        return m_pLink.get();
    }

    std::shared_ptr<CLink> m_pLink;
    mutable Kivo_Mutex m_mutex;
};

// The handle the owners keep: it can re-point the shared link.
template <class T>
class CRelinkableHandle : public CHandle<T>
{
public:
    CRelinkableHandle() = default;
    CRelinkableHandle(const CHandle<T>& handle) : CHandle<T>(handle) {}

    // Re-points the shared link; all copies follow. LinkTo(nullptr, true)
    // unlinks: the handle reads empty while the link's observers are told.
    void LinkTo(T* pTarget, bool bObserve)
    {
        // The handle's lock is not held while the link notifies and waits.
        std::shared_ptr<typename CHandle<T>::CLink> pLink = this->SharedLink();
        if (pTarget == nullptr)
            pLink->MarkEmpty();
        pLink->LinkTo(pTarget, bObserve);
    }
};

} // namespace Corvane
