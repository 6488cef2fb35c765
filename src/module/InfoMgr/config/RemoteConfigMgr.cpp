/*
 * Starts and releases the remote-configuration library, passes it language, folder and window
 * size, and opens its device window. The calls go straight to the library's global functions, so
 * InitRemoteConfig has to succeed before a window is opened. A failing setting or window call goes
 * through ShowRemoteConfigLastError, which fetches the library's last error text and hands it to
 * the installed handler.
 */
#include "module/InfoMgr/config/RemoteConfigMgr.h"

#include <QString>
#include <QTextCodec>

#include <algorithm>
#include <cstring>

#include "platform/qorm/QORM.h"

namespace {

const uint32_t kWindowWidth = 850;
const uint32_t kWindowHeight = 650;

int LibraryLanguage(int nLanguageType)
{
    return nLanguageType == QORM_LANGUAGE_CHINESE ? QORM_LANGUAGE_CHINESE : QORM_LANGUAGE_ENGLISH;
}

} // namespace

bool CRemoteConfigMgr::InitRemoteConfig(int nLanguageType, const std::string& strFolder)
{
    if (!QORM_Init()) {
        ShowRemoteConfigLastError(nullptr);
        return false;
    }
    if (!QORM_SetLanguageType(LibraryLanguage(nLanguageType)))
        ShowRemoteConfigLastError(nullptr);
    if (!QORM_SetDefaultFilePath(strFolder.c_str(), -1))
        ShowRemoteConfigLastError(nullptr);
    // Language and folder are set before this restart and the window size after it, so keep the
    // order. If the cleanup fails, the second start is not tried.
    if (!QORM_Cleanup() || !QORM_Init()) {
        ShowRemoteConfigLastError(nullptr);
        return false;
    }
    QORM_WND_PROPERTY struProperty;
    std::memset(&struProperty, 0, sizeof struProperty);
    struProperty.dwWidth = kWindowWidth;
    struProperty.dwHeight = kWindowHeight;
    if (!QORM_SetWndProperty(&struProperty))
        ShowRemoteConfigLastError(nullptr);
    return true;
}

bool CRemoteConfigMgr::UninitRemoteConfig()
{
    return QORM_Cleanup() != 0;
}

bool CRemoteConfigMgr::SetLanguageType(int nLanguageType)
{
    if (QORM_SetLanguageType(LibraryLanguage(nLanguageType)))
        return true;
    ShowRemoteConfigLastError(nullptr);
    return false;
}

bool CRemoteConfigMgr::SetDefaultPath(const std::string& strPath)
{
    if (QORM_SetDefaultFilePath(strPath.c_str(), -1))
        return true;
    ShowRemoteConfigLastError(nullptr);
    return false;
}

bool CRemoteConfigMgr::ShowEncodeDeviceRemoteConfig(int lLoginID, const std::string& strDeviceName, QWidget* pParent)
{
    QORM_DEVICE_WND struDevice;
    std::memset(&struDevice, 0, sizeof struDevice);
    // The copy is cut at the field size; a name that fills the field leaves no terminating zero
    // from the memset.
    std::memcpy(struDevice.sDeviceName, strDeviceName.data(),
                std::min(strDeviceName.size(), sizeof struDevice.sDeviceName));
    struDevice.pParentWnd = pParent;
    if (QORM_ShowDeviceConfig(lLoginID, &struDevice))
        return true;
    ShowRemoteConfigLastError(pParent);
    return false;
}

void CRemoteConfigMgr::ShowRemoteConfigLastError(QWidget* pParent)
{
    int iError = 0;
    // A null text becomes an empty string, and then no notice is raised.
    const char* pszText = QORM_GetLastErrorInfo(&iError);
    // The library's texts are in the client's local code page.
    const QString strText = QTextCodec::codecForLocale()->toUnicode(pszText ? pszText : "");
    if (!strText.isEmpty() && m_noticeHandler)
        m_noticeHandler(strText, pParent);
}
