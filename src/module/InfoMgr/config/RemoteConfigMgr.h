// The client's gateway to the remote-configuration library: start and
// release, language, configuration-file folder, window size, and opening
// the configuration window of one logged-in device. GUI thread only; no
// state of its own beyond the notice handler.
#pragma once

#include <functional>
#include <string>

#include "module/Public/Singleton.h"

class QString;
class QWidget;

class CRemoteConfigMgr : public Corvane::CSingleton<CRemoteConfigMgr>
{
public:
    // Library failures reach the operator as a bottom-right notice and an
    // event-list entry; the user interface installs that facade here.
    using NoticeHandler = std::function<void(const QString& strText, QWidget* pParent)>;

    CRemoteConfigMgr() = default;
    ~CRemoteConfigMgr() = default;

    // Language 0 English, 1 Chinese (any other value: 0). False only when
    // the library cannot be started; language, folder and window-size
    // failures are shown and leave it started.
    bool InitRemoteConfig(int nLanguageType, const std::string& strFolder);
    bool UninitRemoteConfig();
    bool SetLanguageType(int nLanguageType);
    bool SetDefaultPath(const std::string& strPath);
    bool ShowEncodeDeviceRemoteConfig(int lLoginID, const std::string& strDeviceName, QWidget* pParent);
    void ShowRemoteConfigLastError(QWidget* pParent);

    void SetNoticeHandler(NoticeHandler handler) { m_noticeHandler = std::move(handler); }

private:
    NoticeHandler m_noticeHandler;
};
