// Costs the model layer pays on every use of a model object: copying and
// dereferencing a shared handle, and notifying a subject's observers (from
// one thread and from several threads at once, which share the list lock).
#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "module/Public/Handle.h"
#include "module/Public/Observer.h"

namespace {

class CThing : public Corvane::CObservable
{
public:
    int m_nValue = 1;
};

class CCounter : public Corvane::CObserver
{
public:
    void Update() override { m_nCalls.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<long> m_nCalls{0};
};

// One subject per observer count, set up once and shared by the threads.
CThing& SubjectWith(int nObservers)
{
    static std::mutex s_mutex;
    static std::map<int, std::unique_ptr<CThing>> s_subjects;
    static std::vector<std::unique_ptr<CCounter>> s_observers;
    std::lock_guard<std::mutex> lock(s_mutex);
    std::unique_ptr<CThing>& pSubject = s_subjects[nObservers];
    if (!pSubject)
    {
        pSubject.reset(new CThing);
        for (int i = 0; i < nObservers; ++i)
        {
            s_observers.emplace_back(new CCounter);
            s_observers.back()->RegisterWith(pSubject.get());
        }
    }
    return *pSubject;
}

void BM_HandleCopy(benchmark::State& state)
{
    CThing thing;
    Corvane::CHandle<CThing> h(&thing, true);
    for (auto _ : state)
    {
        Corvane::CHandle<CThing> copy(h);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_HandleCopy)->ThreadRange(1, 8);

void BM_HandleDereference(benchmark::State& state)
{
    // All threads dereference copies of one handle: they share its link.
    static CThing thing;
    static Corvane::CHandle<CThing> shared(&thing, true);
    Corvane::CHandle<CThing> h(shared);
    int nSum = 0;
    for (auto _ : state)
        nSum += h->m_nValue;
    benchmark::DoNotOptimize(nSum);
}
BENCHMARK(BM_HandleDereference)->ThreadRange(1, 8);

void BM_Notify(benchmark::State& state)
{
    CThing& subject = SubjectWith(static_cast<int>(state.range(0)));
    for (auto _ : state)
        subject.NotifyObservers();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Notify)->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(BM_Notify)->Arg(16)->Threads(4);

} // namespace

BENCHMARK_MAIN();
