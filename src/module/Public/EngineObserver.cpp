/*
 * Runs the typed notifications of the engine subjects. A call takes the subject's notification
 * lock, arms a scope guard, stores the values to publish and then notifies through CObservable;
 * observers fetch the values with the subject's getters while that call lasts. The guard clears
 * the state and then releases the lock, so notifications of one subject follow one another.
 */
#include "module/Public/EngineObserver.h"

namespace Corvane {

namespace {

// One serialised notification that publishes the state and the notifying
// thread, both reset afterwards (also when an observer throws).
template <class State, class StateValue>
void NotifyWithThread(CObservable& subject, Detail::CNotifyLock& notifyLock, StateValue& state,
                      Detail::CNotifyValue<Detail::NotifyThreadId>& threadId, State eState)
{
    notifyLock.Lock();
    // Armed only once the lock is held, so its unlock has a matching lock. The resets come before
    // the unlock; after it they could wipe the values of the next notifier.
    Detail::CScopeExit reset([&] {
        state.Reset();
        threadId.Reset();
        notifyLock.Unlock();
    });
    threadId.Set(Kivo_Thread_GetSelfId());
    state.Set(eState);
    // The reference has the base type, so this picks the overload without arguments and not the
    // typed one that called this function.
    subject.NotifyObservers();
}

} // namespace

void CObservablePreview::NotifyObservers(StateType eState, void* pData)
{
    m_notifyLock.Lock();
    Detail::CScopeExit reset([this] {
        m_state.Reset();
        m_data.Reset();
        m_notifyLock.Unlock();
    });
    m_data.Set(pData);
    m_state.Set(eState);
    CObservable::NotifyObservers();
}

void CObservableCRealStream::NotifyObservers(StateType eState, void* pData, int32_t iSubModule, int32_t iErrorCode)
{
    m_notifyLock.Lock();
    Detail::CScopeExit reset([this] {
        m_state.Reset();
        m_notifyLock.Unlock();
    });
    // Each call supplies all three values, so observers never see one left over from an earlier
    // notification.
    m_data.Set(pData);
    m_subModule.Set(iSubModule);
    m_errorCode.Set(iErrorCode);
    m_state.Set(eState);
    CObservable::NotifyObservers();
}

void CObservableRecord::NotifyObservers(StateType eState)
{
    NotifyWithThread(*this, m_notifyLock, m_state, m_threadId, eState);
}

void CObservablePlaybackRemote::NotifyObservers(StateType eState, void* pData)
{
    m_notifyLock.Lock();
    Detail::CScopeExit reset([this] {
        m_state.Reset();
        m_data.Reset();
        m_value.Reset();
        m_notifyLock.Unlock();
    });
    // This overload publishes no value, so observers find m_value in its unset state.
    m_data.Set(pData);
    m_state.Set(eState);
    CObservable::NotifyObservers();
}

void CObservablePlaybackRemote::NotifyObservers(StateType eState, uint32_t uValue, void* pData)
{
    m_notifyLock.Lock();
    Detail::CScopeExit reset([this] {
        m_state.Reset();
        m_data.Reset();
        m_value.Reset();
        m_notifyLock.Unlock();
    });
    m_value.Set(uValue);
    m_data.Set(pData);
    m_state.Set(eState);
    CObservable::NotifyObservers();
}

void CObservableStreamDownloader::NotifyObservers(StateType eState)
{
    m_notifyLock.Lock();
    // NotifyWithThread clears only the state and thread id; this subject has m_value to clear as
    // well.
    Detail::CScopeExit reset([this] {
        m_state.Reset();
        m_value.Reset();
        m_threadId.Reset();
        m_notifyLock.Unlock();
    });
    m_threadId.Set(Kivo_Thread_GetSelfId());
    m_state.Set(eState);
    CObservable::NotifyObservers();
}

void CObservableStreamDownloader::NotifyObservers(StateType eState, uint32_t uValue)
{
    m_notifyLock.Lock();
    Detail::CScopeExit reset([this] {
        m_state.Reset();
        m_value.Reset();
        m_threadId.Reset();
        m_notifyLock.Unlock();
    });
    m_value.Set(uValue);
    // Taken on the calling thread, so observers get the id of whoever raised the notification.
    m_threadId.Set(Kivo_Thread_GetSelfId());
    m_state.Set(eState);
    CObservable::NotifyObservers();
}

void CObservableStreamPlayer::NotifyObservers(StateType eState)
{
    NotifyWithThread(*this, m_notifyLock, m_state, m_threadId, eState);
}

void CObservablePlayStream::NotifyObservers(StateType eState)
{
    NotifyWithThread(*this, m_notifyLock, m_state, m_threadId, eState);
}

void CObservableRemoteStream::NotifyObservers(StateType eState)
{
    m_notifyLock.Lock();
    Detail::CScopeExit reset([this] {
        m_state.Reset();
        m_notifyLock.Unlock();
    });
    m_state.Set(eState);
    CObservable::NotifyObservers();
}

} // namespace Corvane
