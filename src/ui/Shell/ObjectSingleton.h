// A base whose static pointer names the one object of T that its creator
// made. Nothing is created lazily; the creator assigns and clears it.
#pragma once

template <class T>
class CObjectSingleton
{
public:
    static T* m_sInstance;

protected:
    CObjectSingleton() = default;
    ~CObjectSingleton() = default;
};

template <class T>
T* CObjectSingleton<T>::m_sInstance = nullptr;
