#include "platform/stravo/StravoClient.h"

#include <atomic>

namespace {

std::atomic<int> g_nInitCount{0};

} // namespace

int InitStreamClientLib(void)
{
    ++g_nInitCount;
    return 0;
}

int FiniStreamClientLib(void)
{
    int nCount = g_nInitCount.load();
    while (nCount > 0 && !g_nInitCount.compare_exchange_weak(nCount, nCount - 1))
    {
    }
    return nCount > 0 ? 0 : -1;
}
