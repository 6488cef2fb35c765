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

namespace Detail
{

// The singleton pattern over the lock type of its users: the module layer
// locks with Kivo_Mutex, the user-interface layer with QMutex. Access makes
// and deletes T, so that a T befriending CSingleton<T> or CUiSingleton<T>
// may keep its constructor and destructor private.
template <class T, class Mutex, class Access>
class CBasicSingleton : private CNoncopyable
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
        static Mutex m_mutex;
        T* p = s_instance.ptr.load(std::memory_order_acquire);
        if (p != nullptr)
            return p;
        std::lock_guard<Mutex> lock(m_mutex);
        p = s_instance.ptr.load(std::memory_order_relaxed);
        if (p == nullptr && !s_gone.load(std::memory_order_acquire))
        {
            p = Access::Create();
            s_instance.ptr.store(p, std::memory_order_release);
        }
        return p;
    }

protected:
    CBasicSingleton() = default;
    ~CBasicSingleton() = default;

private:
    // Owner of the instance: deletes it at exit and marks the type as gone,
    // so that later Instance() calls get null instead of a dead object.
    struct Holder
    {
        std::atomic<T*> ptr{nullptr};
        Holder() = default;
        ~Holder()
        {
            s_gone.store(true, std::memory_order_release);
            Access::Destroy(ptr.exchange(nullptr, std::memory_order_acq_rel));
        }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
    };

    // Constant-initialised and trivially destructible: valid during the
    // whole of the exit-time destructions.
    static std::atomic<bool> s_gone;
};

template <class T, class Mutex, class Access>
std::atomic<bool> CBasicSingleton<T, Mutex, Access>::s_gone{false};

} // namespace Detail

template <class T>
class CSingleton : public Detail::CBasicSingleton<T, Kivo_Mutex, CSingleton<T>>
{
    friend class Detail::CBasicSingleton<T, Kivo_Mutex, CSingleton<T>>;
    static T* Create() { return new T(); }
    static void Destroy(T* p) { delete p; }

protected:
    CSingleton() = default;
    ~CSingleton() = default;
};

#if defined(QT_CORE_LIB)
template <class T>
class CUiSingleton : public Detail::CBasicSingleton<T, QMutex, CUiSingleton<T>>
{
    friend class Detail::CBasicSingleton<T, QMutex, CUiSingleton<T>>;
    static T* Create() { return new T(); }
    static void Destroy(T* p) { delete p; }

protected:
    CUiSingleton() = default;
    ~CUiSingleton() = default;
};
#endif

} // namespace Corvane

#endif
