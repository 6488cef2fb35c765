// External remote-configuration window of the devices.
//
// Placeholder: the configuration access layer builds the start, use and
// release of the remote-configuration library here. For now the start keeps
// the language and the default folder it is given and reports success.
#pragma once

#include <string>

#include "module/Public/Singleton.h"

class CRemoteConfigMgr : public Corvane::CSingleton<CRemoteConfigMgr>
{
public:
    CRemoteConfigMgr();

    bool InitRemoteConfig(int nLanguageType, const std::string& strFolder);
    bool UninitRemoteConfig();

    int GetLanguageType() const { return m_nLanguageType; }
    const std::string& GetFolder() const { return m_strFolder; }

private:
    int m_nLanguageType;
    std::string m_strFolder;
};
