/*
 * Forwards notices to one registered sink and drops them while none is set. The release store
 * pairs with the acquire load, so a thread that sees the pointer also sees the sink as it was set
 * up before registration. The sink is not owned here.
 */
#include "ui/BusinessRelated/NoticeSink.h"

#include <atomic>

namespace qCorvane {

namespace {
std::atomic<CBusinessNoticeSink*> g_pSink{nullptr};
}

void SetBusinessNoticeSink(CBusinessNoticeSink* pSink)
{
    g_pSink.store(pSink, std::memory_order_release);
}

CBusinessNoticeSink* GetBusinessNoticeSink()
{
    return g_pSink.load(std::memory_order_acquire);
}

void NoticeAndEvent(const QString& strText, QWidget* pWidget)
{
    // Loaded once, so the pointer tested is the pointer used.
    if (CBusinessNoticeSink* pSink = GetBusinessNoticeSink())
        pSink->ShowInfoAtRightBottomANDAddEvent(strText, pWidget);
}

void NoticeOnly(const QString& strText, QWidget* pWidget)
{
    if (CBusinessNoticeSink* pSink = GetBusinessNoticeSink())
        pSink->ShowInformationAtScreenRightBottom(strText, pWidget, false);
}

void NoticeLastError(uint32_t uModuleCode, uint32_t uNumber, const QString& strPrefix, const QString& strSuffix,
                     QWidget* pWidget)
{
    if (CBusinessNoticeSink* pSink = GetBusinessNoticeSink())
        pSink->ShowLastErrorInfo(uModuleCode, uNumber, strPrefix, strSuffix, pWidget);
}

} // namespace qCorvane
