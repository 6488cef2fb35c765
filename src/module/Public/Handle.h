// Shared, non-owning handles to model objects.
//
// All copies of a handle share one link. The owner of an object re-points that
// link to nothing before it deletes the object, so every copy becomes empty at
// once and the link's observers are told. The link also observes its target
// and passes each of its notifications on, so code that holds a handle can
// watch the object through the handle (RegisterWith(handle.GetLink())).
//
// Lock order: a handle's lock before its link's lock. Both are recursive.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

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
        mutable Kivo_Mutex m_mutex;
        bool m_bEmpty = true;
        T* m_pTarget = nullptr;
        bool m_bObserve = false;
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

    // The current target; throws CGeneralHandleException<T> when empty. Use
    // the pointer for the current operation only, never store it.
    T* operator->() const { return CurrentLink(); }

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
        std::lock_guard<Kivo_Mutex> lock(this->m_mutex);
        if (pTarget == nullptr)
            this->m_pLink->MarkEmpty();
        this->m_pLink->LinkTo(pTarget, bObserve);
    }
};

} // namespace Corvane
