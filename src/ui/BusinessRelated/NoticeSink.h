// Where the business helpers send their notices: the UI notification facade
// registers itself here when it is created (and null when it goes), so these
// helpers need not know the dialogs behind it. Without a sink nothing is
// shown. Any thread may read the sink; it is set on the GUI thread.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

class CBusinessNoticeSink
{
public:
    virtual ~CBusinessNoticeSink() = default;
    // An event-list entry and a bottom-right notice.
    virtual void ShowInfoAtRightBottomANDAddEvent(const QString& strText, QWidget* pWidget) = 0;
    // A bottom-right notice only.
    virtual void ShowInformationAtScreenRightBottom(const QString& strText, QWidget* pWidget, bool bOpenLinks) = 0;
    // The catalogue text of the error between the prefix and the suffix, as
    // an event-list entry and a notice.
    virtual void ShowLastErrorInfo(uint32_t uModuleCode, uint32_t uNumber, const QString& strPrefix,
                                   const QString& strSuffix, QWidget* pWidget) = 0;
};

namespace qCorvane {

void SetBusinessNoticeSink(CBusinessNoticeSink* pSink);
CBusinessNoticeSink* GetBusinessNoticeSink();

// The two calls the helpers make; nothing when no sink is set.
void NoticeAndEvent(const QString& strText, QWidget* pWidget);
void NoticeOnly(const QString& strText, QWidget* pWidget);
void NoticeLastError(uint32_t uModuleCode, uint32_t uNumber, const QString& strPrefix, const QString& strSuffix,
                     QWidget* pWidget);

} // namespace qCorvane
