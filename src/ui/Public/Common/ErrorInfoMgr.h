// Error-text catalogue: a module error (module code, detail number) becomes
// the one translated sentence the operator sees. Stateless; any thread.
#pragma once

#include <QString>

#include <cstdint>

class CErrorInfoMgr
{
public:
    // "Error code is %1." with the detail number, followed by the text of
    // the source's table (nothing when the number is not listed).
    QString GetErrorInfo(uint32_t uModuleCode, uint32_t uNumber) const;
    // The user-interface table that pages use directly; empty when unlisted.
    QString GetUiErrorInfo(uint32_t uCode) const;

    QString GetDatabaseErrorInfo(uint32_t uNumber) const;
    QString GetInfoMgrErrorInfo(uint32_t uNumber) const;
    QString GetPlaybackErrorInfo(uint32_t uNumber) const;
    QString GetPreviewErrorInfo(uint32_t uNumber) const;
    QString GetEmailErrorInfo(uint32_t uNumber) const;
    // The three library tables come in parentheses.
    QString GetOrbnetSDKErrorInfo(uint32_t uNumber) const;
    QString GetFilvaneErrorInfo(uint32_t uNumber) const;
    QString GetSMSErrorInfo(uint32_t uNumber) const;
    QString GetLocalStorage(uint32_t uNumber) const;
    QString GetOpenAPIErrorInfo(uint32_t uNumber) const;
};
