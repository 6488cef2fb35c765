// Alarm objects: one alarm or exception of a device or NVR in typed form.
//
// Every concrete class takes its storage from a Boost object pool of its own,
// guarded by a mutex of that pool, so that bursts of device alarms cost no
// general heap allocation. Objects are immutable after Construct and are
// released only through Destruct (never with delete): the builders wrap them
// in shared pointers whose deleter is the class's Destruct. Listeners get
// plain pointers valid during their call and keep a Duplicate() beyond it.
#pragma once

#include <boost/pool/pool.hpp>

#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "platform/kivo/Kivo.h"

namespace Corvane {

namespace AlarmType {
enum Type : int32_t
{
    Semaphore = 0,
    HDDFull = 1,
    SignalLoss = 2,
    MotionDetection = 3,
    HDDNotFormatted = 4,
    HDDReadAndWriteFailed = 5,
    MaskAlarm = 6,
    VideoStandardNotMatch = 7,
    IllegalAccess = 8,
    VidoSignalExcepted = 9,
    RecordExcepted = 10,
    RaidExcepted = 12,
    ResolutionNotMatch = 13,
    VcaTraversePlane = 901,
    VcaIntrusion = 904,
    UploadFaceSnap = 1001,
    Defocus = 1101,
    SceneChange = 1102,
    AudioException = 1201,
    AudioMutation = 1202
};
} // namespace AlarmType

// Storage of one pooled type. SafeMalloc hands out uninitialised storage for
// one T (std::bad_alloc when the pool cannot grow); Destruct runs the
// object's destructor and gives the chunk back. The pool keeps its blocks
// until exit; blocks grow from 32 chunks, doubling.
//
// Chunks go back unordered: an ordered release walks the free list, which
// made a burst cost quadratic time in the number of chunks in use.
template <class T>
class CAlarmInfoMemPoolBase
{
public:
    static void* SafeMalloc()
    {
        void* p = nullptr;
        {
            std::lock_guard<Kivo_Mutex> lock(m_mutextPool);
            p = m_AlarmInfoPool.malloc();
        }
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }

    // Builds a T in pooled storage; the chunk goes back if the constructor throws.
    template <class... Args>
    static T* Create(Args&&... args)
    {
        void* p = SafeMalloc();
        try {
            return new (p) T(std::forward<Args>(args)...);
        } catch (...) {
            Free(static_cast<T*>(p));
            throw;
        }
    }

    static bool Destruct(T* p)
    {
        if (p == nullptr)
            return false;
        std::lock_guard<Kivo_Mutex> lock(m_mutextPool);
        p->~T();
        m_AlarmInfoPool.free(p);
        return true;
    }

    // Storage only, for plain records: no destructor to run.
    static bool Free(T* p)
    {
        if (p == nullptr)
            return false;
        std::lock_guard<Kivo_Mutex> lock(m_mutextPool);
        m_AlarmInfoPool.free(p);
        return true;
    }

private:
    static boost::pool<> m_AlarmInfoPool;
    static Kivo_Mutex m_mutextPool;
};

template <class T>
boost::pool<> CAlarmInfoMemPoolBase<T>::m_AlarmInfoPool(sizeof(T), 32);
template <class T>
Kivo_Mutex CAlarmInfoMemPoolBase<T>::m_mutextPool;

class CAlarmInfo
{
public:
    enum Source : int32_t
    {
        SourceDevice = 0,
        SourceNVR = 1,
        SourceDecoder = 2
    };

    virtual AlarmType::Type GetAlarmType() const = 0;
    virtual unsigned int GetDeviceLSH() const { return m_uiDeviceLSH; }
    virtual unsigned int GetChannelLSH() const { return static_cast<unsigned int>(-1); }
    virtual int GetAlarmTime() const { return m_iAlarmTime; }
    // The kind's display text from the string resource; never freed by the caller.
    virtual const char* GetContent() const = 0;
    virtual CAlarmInfo* Duplicate() const = 0;
    virtual ~CAlarmInfo() = default;

    Source GetSource() const { return m_eSource; }
    const std::string& GetDetails() const { return m_strDetails; }

    // Hands the object to its class's pool; false (object untouched) for
    // null or a kind code that no class has.
    static bool Destruct(CAlarmInfo* p);

protected:
    CAlarmInfo(Source eSource, unsigned int uiDeviceLSH, int iTime, const std::string& strDetails)
        : m_eSource(eSource), m_uiDeviceLSH(uiDeviceLSH), m_iAlarmTime(iTime), m_strDetails(strDetails)
    {
    }
    CAlarmInfo(const CAlarmInfo&) = default;
    CAlarmInfo& operator=(const CAlarmInfo&) = delete;

    static int Now();

private:
    const Source m_eSource;
    const unsigned int m_uiDeviceLSH;
    const int m_iAlarmTime;
    const std::string m_strDetails;
};

// A device-level kind: no channel.
template <class Self, AlarmType::Type Code>
class CDeviceAlarmInfoT : public CAlarmInfo, public CAlarmInfoMemPoolBase<Self>
{
public:
    static Self* Construct(Source eSource, unsigned int uiDeviceLSH, const std::string& strDetails)
    {
        return CAlarmInfoMemPoolBase<Self>::Create(eSource, uiDeviceLSH, Now(), strDetails);
    }
    static bool Destruct(Self* p) { return CAlarmInfoMemPoolBase<Self>::Destruct(p); }

    AlarmType::Type GetAlarmType() const override { return Code; }
    const char* GetContent() const override;
    CAlarmInfo* Duplicate() const override
    {
        return CAlarmInfoMemPoolBase<Self>::Create(static_cast<const Self&>(*this));
    }

protected:
    CDeviceAlarmInfoT(Source eSource, unsigned int uiDeviceLSH, int iTime, const std::string& strDetails)
        : CAlarmInfo(eSource, uiDeviceLSH, iTime, strDetails)
    {
    }
};

// A channel-level kind: the channel key follows the common members.
template <class Self, AlarmType::Type Code>
class CChannelAlarmInfoT : public CAlarmInfo, public CAlarmInfoMemPoolBase<Self>
{
public:
    static Self* Construct(Source eSource, unsigned int uiDeviceLSH, unsigned int uiChannelLSH,
                           const std::string& strDetails)
    {
        return CAlarmInfoMemPoolBase<Self>::Create(eSource, uiDeviceLSH, uiChannelLSH, Now(), strDetails);
    }
    static bool Destruct(Self* p) { return CAlarmInfoMemPoolBase<Self>::Destruct(p); }

    AlarmType::Type GetAlarmType() const override { return Code; }
    unsigned int GetChannelLSH() const override { return m_uiChannelLSH; }
    const char* GetContent() const override;
    CAlarmInfo* Duplicate() const override
    {
        return CAlarmInfoMemPoolBase<Self>::Create(static_cast<const Self&>(*this));
    }

protected:
    CChannelAlarmInfoT(Source eSource, unsigned int uiDeviceLSH, unsigned int uiChannelLSH, int iTime,
                       const std::string& strDetails)
        : CAlarmInfo(eSource, uiDeviceLSH, iTime, strDetails), m_uiChannelLSH(uiChannelLSH)
    {
    }

private:
    const unsigned int m_uiChannelLSH;
};

// The display text of a kind, or null for a code without class.
const char* AlarmContentText(int iType);

#define CORVANE_DEVICE_ALARM(Name, Code)                                                                  \
    class Name : public CDeviceAlarmInfoT<Name, Code>                                                     \
    {                                                                                                     \
        friend class CDeviceAlarmInfoT<Name, Code>;                                                       \
        friend class CAlarmInfoMemPoolBase<Name>;                                                         \
        using CDeviceAlarmInfoT<Name, Code>::CDeviceAlarmInfoT;                                           \
        Name(const Name&) = default;                                                                      \
    };

#define CORVANE_CHANNEL_ALARM(Name, Code)                                                                 \
    class Name : public CChannelAlarmInfoT<Name, Code>                                                    \
    {                                                                                                     \
        friend class CChannelAlarmInfoT<Name, Code>;                                                      \
        friend class CAlarmInfoMemPoolBase<Name>;                                                         \
        using CChannelAlarmInfoT<Name, Code>::CChannelAlarmInfoT;                                         \
        Name(const Name&) = default;                                                                      \
    };

CORVANE_CHANNEL_ALARM(CSemaphoreAlarmInfo, AlarmType::Semaphore)
CORVANE_DEVICE_ALARM(CHDDFullAlarmInfo, AlarmType::HDDFull)
CORVANE_CHANNEL_ALARM(CSignalLossAlarmInfo, AlarmType::SignalLoss)
CORVANE_CHANNEL_ALARM(CMotionDetectionAlarmInfo, AlarmType::MotionDetection)
CORVANE_DEVICE_ALARM(CHDDNotFormattedAlarmInfo, AlarmType::HDDNotFormatted)
CORVANE_DEVICE_ALARM(CHDDReadAndWriteFailedAlarmInfo, AlarmType::HDDReadAndWriteFailed)
CORVANE_CHANNEL_ALARM(CMaskAlarmAlarmInfo, AlarmType::MaskAlarm)
CORVANE_DEVICE_ALARM(CVideoStandardNotMatchAlarmInfo, AlarmType::VideoStandardNotMatch)
CORVANE_DEVICE_ALARM(CIllegalAccessAlarmInfo, AlarmType::IllegalAccess)
CORVANE_CHANNEL_ALARM(CVidoSignalExceptedAlarmInfo, AlarmType::VidoSignalExcepted)
CORVANE_CHANNEL_ALARM(CRecordExceptedAlarmInfo, AlarmType::RecordExcepted)
CORVANE_DEVICE_ALARM(CRaidExceptedAlarmInfo, AlarmType::RaidExcepted)
CORVANE_CHANNEL_ALARM(CResolutionNotMatchAlarmInfo, AlarmType::ResolutionNotMatch)
CORVANE_CHANNEL_ALARM(CVcaTraversePlaneAlarmInfo, AlarmType::VcaTraversePlane)
CORVANE_CHANNEL_ALARM(CVcaIntrusionAlarmInfo, AlarmType::VcaIntrusion)
CORVANE_CHANNEL_ALARM(CUploadFaceSnapAlarmInfo, AlarmType::UploadFaceSnap)
CORVANE_CHANNEL_ALARM(CDefocusAlarmInfo, AlarmType::Defocus)
CORVANE_CHANNEL_ALARM(CSceneChangeAlarmInfo, AlarmType::SceneChange)
CORVANE_CHANNEL_ALARM(CAudioExceptionAlarmInfo, AlarmType::AudioException)
CORVANE_CHANNEL_ALARM(CAudioMutationAlarmInfo, AlarmType::AudioMutation)

#undef CORVANE_DEVICE_ALARM
#undef CORVANE_CHANNEL_ALARM

template <class Self, AlarmType::Type Code>
const char* CDeviceAlarmInfoT<Self, Code>::GetContent() const
{
    return AlarmContentText(Code);
}

template <class Self, AlarmType::Type Code>
const char* CChannelAlarmInfoT<Self, Code>::GetContent() const
{
    return AlarmContentText(Code);
}

} // namespace Corvane
