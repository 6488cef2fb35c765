// Test doubles of every manager and library the module start-up calls. The
// start-up test puts this folder first on its include path, so the headers
// below it stand in for the real ones; each records its calls in one journal.
#pragma once

#include <string>
#include <vector>

#include "module/Public/Error.h"
#include "module/Public/Singleton.h"

namespace FakeModule {

// A function-local static in an inline function is one object across all translation units, so the
// doubles and the test share one list. It is handed out by reference, which lets the test swap it
// empty between phases.
inline std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_journal;
    return s_journal;
}

// A step whose name equals this throws a database-consistency CError.
inline std::string& FailingStep()
{
    static std::string s_step;
    return s_step;
}

inline int& StreamInitResult()
{
    static int s_result = 0;
    return s_result;
}

inline void Step(const std::string& strName)
{
    // Recorded before the failure check, so a step that throws still appears: with FailingStep()
    // set to "Group.Init" the journal ends in "Group.Init".
    Journal().push_back(strName);
    if (strName == FailingStep())
        throw Corvane::CError(Corvane::ERROR_LEVEL1_DATA, "inconsistent data in " + strName, 0);
}

struct Settings
{
    int nNetworkPerformance = 0;
    std::string strDeviceConfigFile;
};

inline Settings& CurrentSettings()
{
    static Settings s_settings;
    return s_settings;
}

} // namespace FakeModule

// Label has to be a string literal, because it is joined to its suffix by literal concatenation:
// "NVR" ".Init" becomes "NVR.Init". The start-up test cuts the last five characters off such names
// to build the expected shut-down list, so the spelling of the suffix matters.
#define FAKE_MANAGER(Class, Init, Uninit, Label)                                                                  \
    class Class                                                                                                    \
    {                                                                                                              \
    public:                                                                                                        \
        void Init() { FakeModule::Step(Label ".Init"); }                                                           \
        void Uninit() { FakeModule::Step(Label ".Uninit"); }                                                       \
    };

namespace Corvane {

class CDebugConfig
{
public:
    // The entry marks the construction of the object, so the journal shows when the start-up
    // creates it and whether it does so again.
    CDebugConfig() { FakeModule::Step("DebugConfig"); }
};

class CPasswordStorageMgr
{
public:
    CPasswordStorageMgr() { FakeModule::Step("PasswordStore"); }
};

FAKE_MANAGER(CNVRMgr, InitNVRMgr, UninitNVRMgr, "NVR")
FAKE_MANAGER(CDeviceMgr, InitDeviceMgr, UninitDeviceMgr, "Device")
FAKE_MANAGER(CSMSMgr, InitSMSMgr, UninitSMSMgr, "SMS")
FAKE_MANAGER(CGroupMgr, InitGroupMgr, UninitGroupMgr, "Group")
FAKE_MANAGER(CEmapMgr, InitEmapMgr, UninitEmapMgr, "Emap")
FAKE_MANAGER(CUserMgr, InitUserMgr, UninitUserMgr, "User")
FAKE_MANAGER(CLocalLogMgr, InitLocalLogMgr, UninitLocalLogMgr, "LocalLog")
FAKE_MANAGER(CAlarmMgr, InitAlarmMgr, UninitAlarmMgr, "Alarm")
FAKE_MANAGER(CWorkStateMgr, InitWorkStateMgr, UninitWorkStateMgr, "WorkState")
FAKE_MANAGER(CSyncTimeMgr, InitSyncTimeMgr, UninitSyncTimeMgr, "SyncTime")

class CExceptionMgr
{
public:
    bool InitExceptionMgr()
    {
        FakeModule::Step("Exception.Init");
        return true;
    }
    bool UninitExceptionMgr()
    {
        FakeModule::Step("Exception.Uninit");
        return true;
    }
};

class CSystemCfg
{
public:
    // Settings are read at call time, so a test can change CurrentSettings() between two starts.
    int GetNetworkPerformance() const { return FakeModule::CurrentSettings().nNetworkPerformance; }
    std::string GetDeviceConfigFile() const { return FakeModule::CurrentSettings().strDeviceConfigFile; }
};

class CSystemCfgMgr
{
public:
    void InitSystemMgr()
    {
        FakeModule::Step("SystemCfg.Init");
        // Set after the step, so a throwing SystemCfg.Init leaves GetSystemCfg() returning null.
        m_bLoaded = true;
    }
    void UninitSystemMgr()
    {
        FakeModule::Step("SystemCfg.Uninit");
        m_bLoaded = false;
    }
    // Non-null between a completed init and the uninit; the pointer refers to a member and lives
    // as long as the manager.
    CSystemCfg* GetSystemCfg() const { return m_bLoaded ? &m_cfg : nullptr; }

private:
    bool m_bLoaded = false;
    mutable CSystemCfg m_cfg;
};

} // namespace Corvane

class CRemoteConfigMgr
{
public:
    bool InitRemoteConfig(int nLanguageType, const std::string& strFolder)
    {
        // The folder is journaled by length, not text: language 2 and a folder of 256 characters
        // give "RemoteConfig.Init(2,256)".
        FakeModule::Step("RemoteConfig.Init(" + std::to_string(nLanguageType) + "," +
                         std::to_string(strFolder.size()) + ")");
        return false; // the start-up ignores the result
    }
    bool UninitRemoteConfig()
    {
        FakeModule::Step("RemoteConfig.Uninit");
        return true;
    }
};

inline int InitStreamClientLib(void)
{
    // Journaled before the result is returned, so a refused start still shows that the call was
    // reached.
    FakeModule::Step("StreamClient.Init");
    return FakeModule::StreamInitResult();
}

inline int FiniStreamClientLib(void)
{
    FakeModule::Step("StreamClient.Fini");
    return 0;
}
