// Processor and network counters of the portable runtime.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "platform/kivo/Kivo.h"

TEST(KivoCpu, OneRecordPerProcessorWithGrowingCounters)
{
    ASSERT_EQ(0, Kivo_Init());
    int count = Kivo_GetCPUNumber();
    ASSERT_GE(count, 1);
    // Eight spare records, so a call that returns more records than the processor count still
    // fits.
    std::vector<KIVO_CPU_PERFORMANCE> first(static_cast<size_t>(count) + 8);
    unsigned int length = static_cast<unsigned int>(first.size() * sizeof(KIVO_CPU_PERFORMANCE));
    ASSERT_EQ(0, Kivo_GetCPUPerformance(first.data(), &length));
    // Ties the record size to 56 bytes; a change to the structure layout fails here.
    ASSERT_EQ(0u, length % 56);
    size_t records = length / 56;
    EXPECT_GE(records, 1u);

    for (size_t i = 0; i < records; ++i)
    {
        const KIVO_CPU_PERFORMANCE& r = first[i];
        // Idle time is left out of the sum because the kernel time already contains it.
        uint64_t total = r.kernelTime + r.userTime + r.niceTime + r.interruptTime;
        EXPECT_LE(r.idleTime, total);       // idle is part of the total
        EXPECT_LE(r.idleTime, r.kernelTime); // and counted in the kernel time
    }

    // Burn a little processor time; no counter goes back.
    volatile uint64_t sink = 0;
    // The volatile sink keeps the compiler from removing the loop.
    for (int i = 0; i < 20000000; ++i)
        sink = sink + static_cast<uint64_t>(i);
    std::vector<KIVO_CPU_PERFORMANCE> second(first.size());
    unsigned int length2 = static_cast<unsigned int>(second.size() * sizeof(KIVO_CPU_PERFORMANCE));
    ASSERT_EQ(0, Kivo_GetCPUPerformance(second.data(), &length2));
    // Equal lengths mean equal record counts, so the records can be compared pairwise by position.
    ASSERT_EQ(length, length2);
    uint64_t before = 0;
    uint64_t after = 0;
    for (size_t i = 0; i < records; ++i)
    {
        EXPECT_GE(second[i].idleTime, first[i].idleTime);
        before += first[i].kernelTime + first[i].userTime + first[i].niceTime + first[i].interruptTime;
        after += second[i].kernelTime + second[i].userTime + second[i].niceTime + second[i].interruptTime;
    }
    // Idle time is compared per processor, the other counters as one sum over all of them.
    EXPECT_GE(after, before);
    EXPECT_EQ(0, Kivo_Fini());
}

TEST(KivoCpu, ShortBufferReportsTheSizeNeeded)
{
    KIVO_CPU_PERFORMANCE one;
    unsigned int length = 10; // not even one record
    // The call fails but replaces the 10 by the number of bytes it needs, so a caller can allocate
    // and try again.
    EXPECT_EQ(-1, Kivo_GetCPUPerformance(&one, &length));
    EXPECT_GE(length, 56u);
    EXPECT_EQ(0u, length % 56);
    EXPECT_EQ(-1, Kivo_GetCPUPerformance(&one, nullptr));
}

TEST(KivoNet, EveryListedAdapterHasFlowDataAndUnknownIndexFails)
{
    KIVO_ADAPTER_INFO* list = nullptr;
    ASSERT_EQ(0, Kivo_GetAdapterInfo(&list));
    // Starting from 0 also rules out an adapter with index 0.
    unsigned int previous = 0;
    for (KIVO_ADAPTER_INFO* a = list; a != nullptr; a = a->next)
    {
        EXPECT_GT(a->index, previous); // index order, no repeats
        previous = a->index;
        EXPECT_STRNE("lo", a->name);   // loopback is not an adapter here
        KIVO_NETWORK_FLOW flow;
        memset(&flow, 0, sizeof flow);
        // The index is the input that selects the adapter; name and counters are filled in by the
        // call.
        flow.index = a->index;
        EXPECT_EQ(0, Kivo_GetNetWorkFlowData(&flow)) << a->name;
        EXPECT_STREQ(a->name, flow.name);
    }
    Kivo_FreeAdapterInfo(list);
    // Releasing a null list is allowed.
    Kivo_FreeAdapterInfo(nullptr);

    KIVO_NETWORK_FLOW flow;
    memset(&flow, 0, sizeof flow);
    // An index that no adapter is expected to have.
    flow.index = 0x7fffffff;
    EXPECT_EQ(-1, Kivo_GetNetWorkFlowData(&flow));
}
