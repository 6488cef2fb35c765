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

// A subject that publishes one code of States::StateType while it notifies.
// States holds the enumeration, so that the codes read as members of the
// subject (CObservableNVR::StateLoggedIn).
template <class States>
class CStateSubject : public CObservable, public States
{
public:
    using StateType = typename States::StateType;
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState) { NotifyWithState(eState); }
    StateType GetState() const { return m_state.Get(); }

protected:
    // Publishes the code, notifies and resets it, also when an observer throws.
    void NotifyWithState(StateType eState)
    {
        m_state.Set(eState);
        CScopeExit reset([this] { m_state.Reset(); });
        CObservable::NotifyObservers();
    }

private:
    CNotifyValue<StateType, States::StateNone> m_state;
};

// The state codes of the typed subjects below, one set per subject.
struct DeviceStates
{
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
};

struct ChannelStates
{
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
};

struct AlarmInStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateChannelsChanged = 1,
    };
};

struct GroupStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateStreamsAdded = 1,
        StateStreamsRemoved = 2,
        StateNameChanged = 3,
        StateOrderChanged = 4,
    };
};

struct GroupMgrStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateOrderChanged = 1,
    };
};

struct StreamStates
{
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
};

struct EmapStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateNameChanged = 1,
        StateHotSpotAdded = 2,
        StateHotSpotRemoved = 3,
        StateHotZoneAdded = 4,
        StateHotZoneRemoved = 5,
    };
};

struct NVRStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateLoggedIn = 1,
        StateLoggingOut = 2,
        StateLoggedOut = 3,
    };
};

struct SMSStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateAddressChanged = 1,
        StateProtocolChanged = 2,
    };
};

struct SyncTimeMgrStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateRunFinished = 1,
    };
};

struct DeviceGuardStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateAlarmChanOpened = 1,
        StateAlarmChanClosed = 2,
    };
};

struct NVRGuardStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateAlarmChanOpened = 1,
        StateAlarmChanClosed = 2,
    };
};

struct SoundControlerStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateVolumeChanged = 1,
        StateSoundOpened = 2,
        StateSoundClosed = 3,
    };
};

struct VoiceIntercomStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StateTalkStarted = 1,
        StateTalkStopped = 2,
        StateTalkBroken = 3,
    };
};

} // namespace Detail

// ---------------------------------------------------------------------------
// Typed subjects of the resource model.

class CObservableDevice : public Detail::CStateSubject<Detail::DeviceStates>
{
};

class CObservableChannel : public Detail::CStateSubject<Detail::ChannelStates>, public CBaseErrorCode
{
};

class CObservableAlarmIn : public Detail::CStateSubject<Detail::AlarmInStates>
{
};

class CObserableGroup : public Detail::CStateSubject<Detail::GroupStates>, public CBaseErrorCode
{
public:
    using StreamList = std::vector<CHandle<CStream>>;

    using CStateSubject::NotifyObservers;
    // Code 1 carries the list of added streams.
    void NotifyObservers(StateType eState, const StreamList& lstStreams);
    // The attached list while it is being sent, otherwise null.
    const StreamList* GetStreamList() const { return m_pStreams.Get(); }

private:
    Detail::CNotifyValue<const StreamList*> m_pStreams;
};

class CObserableGroupMgr : public Detail::CStateSubject<Detail::GroupMgrStates>
{
public:
    using CStateSubject::NotifyObservers;
    // Notifications of one manager never overlap; the sending thread's id is
    // published with the code.
    void NotifyObservers(StateType eState) override;
    Detail::NotifyThreadId GetNotifyThreadId() const { return m_threadId.Get(); }

private:
    Detail::CNotifyLock m_notifyLock;
    Detail::CNotifyValue<Detail::NotifyThreadId> m_threadId;
};

class CObservableStream : public Detail::CStateSubject<Detail::StreamStates>, public CBaseErrorCode
{
};

class CObservableEmap : public Detail::CStateSubject<Detail::EmapStates>, public CBaseErrorCode
{
public:
    using CStateSubject::NotifyObservers;
    void NotifyObservers(StateType eState, const CHandle<CHotSpot>& hHotSpot);
    void NotifyObservers(StateType eState, const CHandle<CHotZone>& hHotZone);
    // The attached handles while they are being sent, otherwise null.
    const CHandle<CHotSpot>* GetHotSpot() const { return m_pHotSpot.Get(); }
    const CHandle<CHotZone>* GetHotZone() const { return m_pHotZone.Get(); }

private:
    Detail::CNotifyValue<const CHandle<CHotSpot>*> m_pHotSpot;
    Detail::CNotifyValue<const CHandle<CHotZone>*> m_pHotZone;
};

class CObservableNVR : public Detail::CStateSubject<Detail::NVRStates>
{
};

class CObservableSMS : public Detail::CStateSubject<Detail::SMSStates>
{
};

class CObservableSyncTimeMgr : public Detail::CStateSubject<Detail::SyncTimeMgrStates>
{
};

// ---------------------------------------------------------------------------
// Typed subjects of the alarm engine.

class CObservableDeviceGuard : public Detail::CStateSubject<Detail::DeviceGuardStates>
{
};

class CObservableNVRGuard : public Detail::CStateSubject<Detail::NVRGuardStates>
{
};

// ---------------------------------------------------------------------------
// Typed subjects of the foundation and the voice talk.

class CObservableSoundControler : public Detail::CStateSubject<Detail::SoundControlerStates>
{
};

class CObservableVoiceIntercom : public Detail::CStateSubject<Detail::VoiceIntercomStates>
{
};

} // namespace Corvane
