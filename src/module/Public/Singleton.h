// Process-wide singletons: CSingleton<T>::Instance() creates the one T with
// its default constructor on first use (double-checked under a lock of that
// type, lock-free afterwards) and deletes it at normal process exit, types
// first reached last being deleted first. It never starts the object.
//
// CUiSingleton<T> is the same with a Qt mutex; it is available where QtCore
// is linked.
#ifndef CORVANE_MODULE_PUBLIC_SINGLETON_H
#define CORVANE_MODULE_PUBLIC_SINGLETON_H

#include <atomic>
#include <mutex>

#include "platform/kivo/Kivo.h"

#if defined(QT_CORE_LIB)
#include <QMutex>
#include <QMutexLocker>
#endif

namespace Corvane
{

class CNoncopyable
{
protected:
    CNoncopyable() = default;
    ~CNoncopyable() = default;

public:
    CNoncopyable(const CNoncopyable&) = delete;
    CNoncopyable& operator=(const CNoncopyable&) = delete;
};

template <class T>
class CSingleton : private CNoncopyable
{
public:
    // The only instance of T, created on the first call. Exceptions of T's
    // constructor reach the caller and the next call tries again. After the
    // exit-time deletion of T the result is null.
    static T* Instance()
    {
        if (s_gone.load(std::memory_order_acquire))
            return nullptr;
        static Holder s_instance;
        static Kivo_Mutex m_mutex;
        T* p = s_instance.ptr.load(std::memory_order_acquire);
        if (p != nullptr)
            return p;
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        p = s_instance.ptr.load(std::memory_order_relaxed);
        if (p == nullptr && !s_gone.load(std::memory_order_acquire))
        {
            p = new T();
            s_instance.ptr.store(p, std::memory_order_release);
        }
        return p;
    }

protected:
    CSingleton() = default;
    ~CSingleton() = default;


private:
    // Owner of the instance: deletes it at exit and marks the type as gone,
    // so that later Instance() calls get null instead of a dead object.
    // Nested, so that a T befriending the template may keep its destructor
    // private.
    struct Holder
    {
        std::atomic<T*> ptr{nullptr};
        Holder() = default;
        ~Holder()
        {
            s_gone.store(true, std::memory_order_release);
            delete ptr.exchange(nullptr, std::memory_order_acq_rel);
        }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
    };

    // Constant-initialised and trivially destructible: valid during the
    // whole of the exit-time destructions.
    static std::atomic<bool> s_gone;
};

template <class T>
std::atomic<bool> CSingleton<T>::s_gone{false};

#if defined(QT_CORE_LIB)
template <class T>
class CUiSingleton : private CNoncopyable
{
public:
    static T* Instance()
    {
        if (s_gone.load(std::memory_order_acquire))
            return nullptr;
        static Holder s_instance;
        static QMutex m_mutex;
        T* p = s_instance.ptr.load(std::memory_order_acquire);
        if (p != nullptr)
            return p;
        QMutexLocker lock(&m_mutex);
        p = s_instance.ptr.load(std::memory_order_relaxed);
        if (p == nullptr && !s_gone.load(std::memory_order_acquire))
        {
            p = new T();
            s_instance.ptr.store(p, std::memory_order_release);
        }
        return p;
    }

protected:
    CUiSingleton() = default;
    ~CUiSingleton() = default;


private:
    // Owner of the instance: deletes it at exit and marks the type as gone,
    // so that later Instance() calls get null instead of a dead object.
    // Nested, so that a T befriending the template may keep its destructor
    // private.
    struct Holder
    {
        std::atomic<T*> ptr{nullptr};
        Holder() = default;
        ~Holder()
        {
            s_gone.store(true, std::memory_order_release);
            delete ptr.exchange(nullptr, std::memory_order_acq_rel);
        }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
    };

    static std::atomic<bool> s_gone;
};

template <class T>
std::atomic<bool> CUiSingleton<T>::s_gone{false};
#endif

} // namespace Corvane

#endif
