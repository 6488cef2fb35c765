// Subject and observer bases of the module layer, and the typed subjects that
// publish a state code while they notify.
//
// Registration is kept on both sides, so either side may be destroyed first.
// A notification carries no arguments: the subject publishes what happened in
// its own fields for the duration of NotifyObservers and resets them after it,
// on every path, so that code 0 always means "no notification in progress".
//
// Lock order: an observer's list lock before a subject's list lock. A subject
// holds its list lock shared during a whole notification, so an Update() must
// not register with, unregister from or destroy the subject notifying it.
// An observer that other threads may notify unregisters in its own destructor:
// once that has run, the base destructor is too late to stop a call.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <shared_mutex>
#include <vector>

#include "module/Public/Error.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

class CObserver;
template <class T> class CHandle;
class CStream;
class CHotSpot;
class CHotZone;

class CObservable
{
public:
    CObservable();
    // Observers are not copied.
    CObservable(const CObservable& other);
    // Copies nothing; notifies this subject's observers (unless self-assignment).
    CObservable& operator=(const CObservable& other);
    virtual ~CObservable();

    // Subject half of a registration: front insertion, no duplicate test.
    void RegisterObserver(CObserver* pObserver);
    // Removes the first entry equal to the observer.
    void UnregisterObserver(CObserver* pObserver);
    bool IsRegisterObserver(CObserver* pObserver) const;

    // Calls Update() of every observer, most recently registered first. An
    // exception from one observer does not stop the others; afterwards a
    // CError with first-level code 1 is thrown.
    void NotifyObservers();

private:
    friend class CObserver;
    std::list<CObserver*> m_lstObservers;
    mutable std::shared_mutex m_lock;
};

class CObserver
{
public:
    CObserver();
    // The copy observes what the source observes.
    CObserver(const CObserver& other);
    // Moves this observer's registrations to the source's subjects.
    CObserver& operator=(const CObserver& other);
    virtual ~CObserver();

    virtual void Update() = 0;

    void RegisterWith(CObservable* pSubject);
    void UnregisterWith(CObservable* pSubject);

private:
    friend class CObservable;
    // Both halves of an unregistration; false when the subject is not listed.
    bool Unregister(CObservable* pSubject);

    std::list<CObservable*> m_lstSubjects;
    mutable std::shared_mutex m_lock;
};

// Text of the error thrown when an observer failed during a notification
// (GBK-encoded, as the module layer's other stored texts).
extern const char* const g_szObserverNotifyError;

namespace Detail {

// A value published for the duration of a notification. Copies start idle:
// a copied subject is not notifying.
template <class T, T Idle = T()>
class CNotifyValue
{
public:
    CNotifyValue() : m_value(Idle) {}
    CNotifyValue(const CNotifyValue&) : m_value(Idle) {}
    CNotifyValue& operator=(const CNotifyValue&) { return *this; }

    T Get() const { return m_value.load(); }
    void Set(T value) { m_value.store(value); }
    void Reset() { m_value.store(Idle); }

private:
    std::atomic<T> m_value;
};

// Runs a reset on scope exit, also when the notification throws.
template <class F>
class CScopeExit
{
public:
    explicit CScopeExit(F f) : m_f(f) {}
    ~CScopeExit() { m_f(); }
    CScopeExit(const CScopeExit&) = delete;
    CScopeExit& operator=(const CScopeExit&) = delete;

private:
    F m_f;
};

// Serialises the notifications of one locked typed subject.
class CNotifyLock
{
public:
    CNotifyLock() = default;
    CNotifyLock(const CNotifyLock&) {}
    CNotifyLock& operator=(const CNotifyLock&) { return *this; }
    void Lock() { m_mutex.Lock(); }
    void Unlock() { m_mutex.Unlock(); }

private:
    Kivo_Mutex m_mutex;
};

using NotifyThreadId = decltype(Kivo_Thread_GetSelfId());

} // namespace Detail

// ---------------------------------------------------------------------------
// Typed subjects of the resource model.

class CObservableDevice : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateLoggedIn = 1,
        StateLoginFailed = 2,
        StateLoggingOut = 3,
        StateLoggedOut = 4,
        StateChannelsCreated = 5,
        StateChannelsDeleted = 6,
        StateRefreshed = 7,
        StateAlarmInNameChanged = 8,
    };
    using CObservable::NotifyObservers;
    void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

class CObservableChannel : public CObservable, public CBaseErrorCode
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateEnabled = 1,
        StateDisabled = 2,
        StatePreDelete = 3,
        StateNVRLinked = 4,
        StateNVRUnlinked = 5,
        StateNVRLoggedOut = 6,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

class CObservableAlarmIn : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateChannelsChanged = 1,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

class CObserableGroup : public CObservable, public CBaseErrorCode
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateStreamsAdded = 1,
        StateStreamsRemoved = 2,
        StateNameChanged = 3,
        StateOrderChanged = 4,
    };
    using StreamList = std::vector<CHandle<CStream>>;

    using CObservable::NotifyObservers;
    void NotifyObservers(StateType eState);
    // Code 1 carries the list of added streams.
    void NotifyObservers(StateType eState, const StreamList& lstStreams);
    StateType GetState() const { return m_state.Get(); }
    // The attached list while it is being sent, otherwise null.
    const StreamList* GetStreamList() const { return m_pStreams.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
    Detail::CNotifyValue<const StreamList*> m_pStreams;
};

class CObserableGroupMgr : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateOrderChanged = 1,
    };
    using CObservable::NotifyObservers;
    // Notifications of one manager never overlap; the sending thread's id is
    // published with the code.
    void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }
    Detail::NotifyThreadId GetNotifyThreadId() const { return m_threadId.Get(); }

private:
    Detail::CNotifyLock m_notifyLock;
    Detail::CNotifyValue<StateType, StateNone> m_state;
    Detail::CNotifyValue<Detail::NotifyThreadId> m_threadId;
};

class CObservableStream : public CObservable, public CBaseErrorCode
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateEnabled = 1,
        StateDisabled = 2,
        StatePreDelete = 3,
        StateNameChanged = 4,
        StateNVRLinked = 5,
        StateNVRUnlinked = 6,
        StateNVRLoggedOut = 7,
        StateSMSLinked = 8,
        StateSMSUnlinked = 9,
        StateStreamTypeChanged = 10,
        StateProtocolChanged = 11,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

class CObservableEmap : public CObservable, public CBaseErrorCode
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateNameChanged = 1,
        StateHotSpotAdded = 2,
        StateHotSpotRemoved = 3,
        StateHotZoneAdded = 4,
        StateHotZoneRemoved = 5,
    };
    using CObservable::NotifyObservers;
    void NotifyObservers(StateType eState);
    void NotifyObservers(StateType eState, const CHandle<CHotSpot>& hHotSpot);
    void NotifyObservers(StateType eState, const CHandle<CHotZone>& hHotZone);
    StateType GetState() const { return m_state.Get(); }
    // The attached handles while they are being sent, otherwise null.
    const CHandle<CHotSpot>* GetHotSpot() const { return m_pHotSpot.Get(); }
    const CHandle<CHotZone>* GetHotZone() const { return m_pHotZone.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
    Detail::CNotifyValue<const CHandle<CHotSpot>*> m_pHotSpot;
    Detail::CNotifyValue<const CHandle<CHotZone>*> m_pHotZone;
};

class CObservableNVR : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateLoggedIn = 1,
        StateLoggingOut = 2,
        StateLoggedOut = 3,
    };
    using CObservable::NotifyObservers;
    void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

class CObservableSMS : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateAddressChanged = 1,
        StateProtocolChanged = 2,
    };
    using CObservable::NotifyObservers;
    void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

class CObservableSyncTimeMgr : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateRunFinished = 1,
    };
    using CObservable::NotifyObservers;
    void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

// ---------------------------------------------------------------------------
// Typed subjects of the alarm engine.

class CObservableDeviceGuard : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateAlarmChanOpened = 1,
        StateAlarmChanClosed = 2,
    };
    using CObservable::NotifyObservers;
    void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

class CObservableNVRGuard : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateAlarmChanOpened = 1,
        StateAlarmChanClosed = 2,
    };
    using CObservable::NotifyObservers;
    void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

// ---------------------------------------------------------------------------
// Typed subjects of the foundation and the voice talk.

class CObservableSoundControler : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateVolumeChanged = 1,
        StateSoundOpened = 2,
        StateSoundClosed = 3,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

class CObservableVoiceIntercom : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateTalkStarted = 1,
        StateTalkStopped = 2,
        StateTalkBroken = 3,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

} // namespace Corvane
