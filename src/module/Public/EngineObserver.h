// Typed subjects of the live preview and playback engines (the pattern of
// Observer.h): each publishes its state code, and where listed its extra
// values and the notifying thread's id, for the duration of a notification.
// The codes are those of the engine that owns the subject; code 0 is never
// sent. Subjects with a notification lock never notify concurrently.
#pragma once

#include "module/Public/Observer.h"

#include <cstdint>

namespace Corvane {
namespace Detail {

// The state codes of the typed subjects below, one set per subject.
struct StreamVoiceIntercomStates
{
    // Wrapped in a struct so that the whole set can be handed to CStateSubject as one template
    // argument.
    enum StateType : int32_t
    {
        StateNone = 0,
        StateTalkStarted = 1,
        StateTalkStopped = 2,
        StateTalkBroken = 3,
    };
};

// Codes of the local playback subject. Observers compare against these numbers, so the engine that
// sends them and this list have to change together.
struct PlaybackLocalStates
{
    enum StateType : int32_t
    {
        StateNone = 0,
        StatePlayStarted = 1,
        StatePlayStopped = 2,
        StatePaused = 3,
        StateResumed = 4,
        StateFrameStep = 5,
        StateFaster = 6,
        StateSlower = 7,
        StateNormal = 8,
        StateVolumeSet = 9,
        StateSoundOpened = 10,
        StateSoundTaken = 11,
        StateFileEnd = 12,
    };
};

} // namespace Detail

// Adds no members: the codes come from the template argument and the behaviour from CStateSubject.
// Being a separate class keeps it distinct from other subjects.
class CObservableStreamVoiceIntercom : public Detail::CStateSubject<Detail::StreamVoiceIntercomStates>
{
};

// Publishes a state with an optional pointer. Both are cleared when the notification ends, so an
// observer has to read them inside its callback.
class CObservablePreview : public CObservable
{
public:
    // Only the idle value is named. The fixed int32_t type lets the enum carry any other code of
    // the engine through a cast.
    enum StateType : int32_t
    {
        StateNone = 0,
    };
    using CObservable::NotifyObservers;
    // The using-declaration above is needed because this overload would otherwise hide the base
    // class's NotifyObservers.
    virtual void NotifyObservers(StateType eState, void* pData = nullptr);
    StateType GetState() const { return m_state.Get(); }
    void* GetData() const { return m_data.Get(); }

private:
    // Held for the whole notification, observer callbacks included, so a slow observer delays the
    // next notifier of this subject.
    Detail::CNotifyLock m_notifyLock;
    // The second template argument is the idle value, so GetState gives StateNone outside a
    // notification.
    Detail::CNotifyValue<StateType, StateNone> m_state;
    Detail::CNotifyValue<void*> m_data;
};

// Reports the outcome of a connection together with a pointer, a submodule and an error code. No
// argument has a default, so the notifier has to supply all of them, also for StateConnected.
class CObservableCRealStream : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateConnected = 1,
        StateConnectFailed = 2,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState, void* pData, int32_t iSubModule, int32_t iErrorCode);
    StateType GetState() const { return m_state.Get(); }
    void* GetData() const { return m_data.Get(); }
    int32_t GetSubModule() const { return m_subModule.Get(); }
    int32_t GetErrorCode() const { return m_errorCode.Get(); }

private:
    Detail::CNotifyLock m_notifyLock;
    Detail::CNotifyValue<StateType, StateNone> m_state;
    Detail::CNotifyValue<void*> m_data;
    Detail::CNotifyValue<int32_t> m_subModule;
    Detail::CNotifyValue<int32_t> m_errorCode;
};

// Publishes a state and the id of the thread that raised it, both only while the notification
// runs.
class CObservableRecord : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }
    Detail::NotifyThreadId GetNotifyThreadId() const { return m_threadId.Get(); }

private:
    Detail::CNotifyLock m_notifyLock;
    Detail::CNotifyValue<StateType, StateNone> m_state;
    Detail::CNotifyValue<Detail::NotifyThreadId> m_threadId;
};

// Adds no members, like the voice intercom subject; only the set of codes differs.
class CObservablePlaybackLocal : public Detail::CStateSubject<Detail::PlaybackLocalStates>
{
};

// Publishes a state with a pointer and, through the second overload, a number. One lock serves
// both overloads, so they never interleave.
class CObservablePlaybackRemote : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState, void* pData = nullptr);
    // pData has no default here, so a call with two arguments selects the pointer overload.
    // Passing a number takes all three arguments, with nullptr when there is no data.
    virtual void NotifyObservers(StateType eState, uint32_t uValue, void* pData);
    StateType GetState() const { return m_state.Get(); }
    void* GetData() const { return m_data.Get(); }
    uint32_t GetValue() const { return m_value.Get(); }

private:
    Detail::CNotifyLock m_notifyLock;
    Detail::CNotifyValue<StateType, StateNone> m_state;
    Detail::CNotifyValue<void*> m_data;
    // The unset value is 0xFFFFFFFF and not 0, so an observer can tell a published 0 from a
    // notification without a value.
    Detail::CNotifyValue<uint32_t, 0xFFFFFFFFu> m_value;
};

class CObservableStreamDownloader : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
    };
    using CObservable::NotifyObservers;
    // Neither overload is virtual: a function of the same name in a derived class would hide them,
    // and calls through this type would still come here.
    void NotifyObservers(StateType eState);
    void NotifyObservers(StateType eState, uint32_t uValue);
    StateType GetState() const { return m_state.Get(); }
    uint32_t GetValue() const { return m_value.Get(); }
    Detail::NotifyThreadId GetNotifyThreadId() const { return m_threadId.Get(); }

private:
    Detail::CNotifyLock m_notifyLock;
    Detail::CNotifyValue<StateType, StateNone> m_state;
    // Reads 0xFFFFFFFF during a notification sent without a value, so that number cannot serve as
    // a real value.
    Detail::CNotifyValue<uint32_t, 0xFFFFFFFFu> m_value;
    Detail::CNotifyValue<Detail::NotifyThreadId> m_threadId;
};

class CObservableStreamPlayer : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }
    // Meaningful only inside a callback, where it names the thread that called NotifyObservers;
    // the id is cleared before the lock is released.
    Detail::NotifyThreadId GetNotifyThreadId() const { return m_threadId.Get(); }

private:
    Detail::CNotifyLock m_notifyLock;
    Detail::CNotifyValue<StateType, StateNone> m_state;
    Detail::CNotifyValue<Detail::NotifyThreadId> m_threadId;
};

// Publishes the clip and sound events listed below with the notifying thread's id. There is no
// data pointer, so an observer needing details has to get them elsewhere.
class CObservablePlayStream : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
        StateClipFinished = 1,
        StateClipFailed = 2,
        StateSoundOpened = 3,
        StateSoundLost = 4,
        StateVolumeSet = 5,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }
    Detail::NotifyThreadId GetNotifyThreadId() const { return m_threadId.Get(); }

private:
    Detail::CNotifyLock m_notifyLock;
    Detail::CNotifyValue<StateType, StateNone> m_state;
    Detail::CNotifyValue<Detail::NotifyThreadId> m_threadId;
};

// The smallest of the locked subjects: it publishes a state alone, without data or thread id.
class CObservableRemoteStream : public CObservable
{
public:
    enum StateType : int32_t
    {
        StateNone = 0,
    };
    using CObservable::NotifyObservers;
    virtual void NotifyObservers(StateType eState);
    StateType GetState() const { return m_state.Get(); }

private:
    Detail::CNotifyLock m_notifyLock;
    Detail::CNotifyValue<StateType, StateNone> m_state;
};

} // namespace Corvane
