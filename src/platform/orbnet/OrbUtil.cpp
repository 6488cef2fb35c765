/*
 * Counts starts and stops of the utility library and sets up its log. Its last error is kept per
 * thread, apart from the network library's, and must be read on the thread that failed.
 */
#include "platform/orbnet/OrbUtil.h"

#include "platform/orbnet/OrbNetLog.h"

#include <atomic>
#include <mutex>

namespace {

thread_local uint32_t t_utilError = 0;
std::atomic<int> g_utilInit{0};
OrbNetInternal::LogFile g_utilLog("orbutil");

} // namespace

extern "C" {

int ORBUTIL_Init(void)
{
    g_utilInit.fetch_add(1);
    t_utilError = 0;
    return 1;
}

int ORBUTIL_Fini(void)
{
    int count = g_utilInit.load();
    // Never drops below zero; a Fini without a matching Init fails with error 3.
    while (count > 0 && !g_utilInit.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0) {
        t_utilError = 3;
        return 0;
    }
    t_utilError = 0;
    return 1;
}

int ORBUTIL_SetLogToFile(int nLogLevel, const char* strLogDir, int /*bAutoDel*/)
{
    if (!g_utilLog.Configure(nLogLevel, strLogDir ? strLogDir : "")) {
        t_utilError = 17;
        return 0;
    }
    t_utilError = 0;
    return 1;
}

uint32_t ORBUTIL_GetLastError(void)
{
    return t_utilError;
}

} // extern "C"
