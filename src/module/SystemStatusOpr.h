// System status sampler behind the status bar's gauges: a worker thread that
// measures, every half second, the average CPU usage over all processors, the
// process memory figure and the load of the first eight network adapters
// relative to their link speed. The figures are single atomic values, read
// by the GUI thread without a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "module/Public/BaseThread.h"
#include "module/Public/Observer.h"
#include "platform/kivo/Kivo.h"

class SystemStatusOpr : public Corvane::CObservable, public Corvane::CBaseThread
{
public:
    // What a notification publishes. No part of the client sends one: the
    // status bar polls the figures.
    enum SystemUpdateType : int32_t
    {
        UPDATE_NONE = 0,
        UPDATE_CPU = 1,
        UPDATE_MEMORY = 2,
        UPDATE_NETWORK = 3,
    };

    enum
    {
        MAX_ADAPTERS = 8,
        SAMPLE_PERIOD_MS = 500
    };

    // Where the counters come from; the default reads them through the
    // portable runtime library.
    class CCounterSource
    {
    public:
        virtual ~CCounterSource() = default;
        virtual int GetCPUNumber() = 0;
        virtual int GetCPUPerformance(KIVO_CPU_PERFORMANCE* pBuffer, unsigned int* pLength) = 0;
        virtual int GetAdapterInfo(KIVO_ADAPTER_INFO** ppList) = 0;
        virtual void FreeAdapterInfo(KIVO_ADAPTER_INFO* pList) = 0;
        virtual int GetNetWorkFlowData(KIVO_NETWORK_FLOW* pFlow) = 0;
        virtual unsigned int GetTimeTick() = 0;
    };

    // Created stopped. A null source selects the portable runtime library.
    explicit SystemStatusOpr(std::unique_ptr<CCounterSource> pSource = nullptr);
    ~SystemStatusOpr() override;

    bool BeginWatch() { return BeginThread(); }
    int EndWatch() { return EndThread(); }

    // One measurement each (normally called by the worker).
    void WatchCpuUsage();
    uint64_t WatchMemUsage();
    void WatchNetUsage();

    // The largest positive adapter load, 0 when none is positive.
    int GetNetUsage() const;
    int GetCpuUsage() const { return m_nCpuUsage.load(); }
    uint64_t GetMemUsage() const { return m_ullMemUsage.load(); }
    int GetAdapterUsage(int nSlot) const { return m_nNetUsage[nSlot].load(); }
    SystemUpdateType GetUpdateType() const { return m_eUpdateType.Get(); }

    using CObservable::NotifyObservers;
    void NotifyObservers(SystemUpdateType eType);

    // Average busy percentage of nCount processors between two samples; a
    // processor whose total did not move counts as 0.
    static int ComputeCpuUsage(const KIVO_CPU_PERFORMANCE* pNew, const KIVO_CPU_PERFORMANCE* pOld, int nCount);

    // Figures read directly by the status bar.
    std::atomic<int> m_nCpuUsage;
    std::atomic<uint64_t> m_ullMemUsage;
    std::array<std::atomic<int>, MAX_ADAPTERS> m_nNetUsage;

protected:
    bool Run() override;
    bool InitInstance() override;
    void ExitInstance() override;

private:
    std::unique_ptr<CCounterSource> m_pSource;
    Corvane::Detail::CNotifyValue<SystemUpdateType, UPDATE_NONE> m_eUpdateType;
    int m_nCpuCount;
    // First half: newest sample; second half: previous sample.
    std::vector<KIVO_CPU_PERFORMANCE> m_vecCpuSamples;
    std::array<KIVO_NETWORK_FLOW, MAX_ADAPTERS> m_struPrevFlow;
    unsigned int m_uLastTick;
};
