#include "module/InfoMgr/config/RemoteConfigMgr.h"

CRemoteConfigMgr::CRemoteConfigMgr() : m_nLanguageType(0) {}

bool CRemoteConfigMgr::InitRemoteConfig(int nLanguageType, const std::string& strFolder)
{
    m_nLanguageType = nLanguageType;
    m_strFolder = strFolder;
    return true;
}

bool CRemoteConfigMgr::UninitRemoteConfig()
{
    return true;
}
