/*
 * Brings up and takes down the module layer in one fixed sequence: the native libraries first,
 * then the managers, which are singletons reached through Mgr, then the settings that depend on
 * the loaded configuration. InitModule sets bIsInit only as its last step, and UninitModule does
 * nothing unless that step was reached. The shut-down walks the managers backwards and releases
 * the libraries last, so a manager added to one list needs its counterpart at the mirrored place
 * in the other. Two small helpers turn stored settings into the values the libraries take.
 */
#include "module/InitModule.h"

#include <sqlite3.h>

#include <QDebug>

#include <cstring>
#include <stdexcept>
#include <string>

#include "module/Alarm/Core/AlarmMgr.h"
#include "module/ExceptionMgr/ExceptionMgr.h"
#include "module/InfoMgr/DataProcess/DebugConfig.h"
#include "module/InfoMgr/DataProcess/PasswordStorageMgr.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/DeviceMgr/EmapMgr.h"
#include "module/InfoMgr/DeviceMgr/GroupMgr.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/InfoMgr/NVRMgr/SMSMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "module/InfoMgr/config/RemoteConfigMgr.h"
#include "module/Log/LogService.h"
#include "module/PreviewEx/WorkStateMgr.h"
#include "module/Public/EncpyLoader.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"
#include "module/Public/Utility.h"
#include "module/SyncTimeMgr/SyncTimeMgr.h"
#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbUtil.h"
#include "platform/stravo/StravoClient.h"

namespace Corvane {

namespace {

// Start-up completed; stays set after the shut-down.
bool bIsInit = false;

template <class T>
T& Mgr()
{
    return *CSingleton<T>::Instance();
}

} // namespace

// A result of 0 means there is no value to apply: InitModule then leaves out the
// ORBNET_SetConnectTime call.
unsigned int ConnectTimeForPerformance(int nPerformance)
{
    switch (nPerformance)
    {
    case 0:
        return 3000;
    case 1:
        return 15000;
    case 2:
        return 30000;
    default:
        return 0;
    }
}

// Subtracts 12 once, with no upper check: 14 becomes 2 and 5 stays 5, so both variants of a
// language reach the library as one type.
int RemoteConfigLanguageType(int nLanguageType)
{
    return nLanguageType >= 12 ? nLanguageType - 12 : nLanguageType;
}

// An exception leaves bIsInit false, so a later call begins again from the first step and
// UninitModule returns 0 without touching what had been started.
void InitModule(int nLogLevel, int nLanguageType)
{
    if (bIsInit)
        return;

    CSingleton<CDebugConfig>::Instance();
    CSingleton<CPasswordStorageMgr>::Instance();

    if (!ORBNET_Init())
        throw std::logic_error("Inital netsdk failed!");
    ORBUTIL_Init();

    // The run-time key must reach the library before any login.
    ORBNET_SDKLOCAL_CFG struLocalCfg;
    // Fields that InitEncpyKey does not fill reach the library as zero instead of stack contents.
    std::memset(&struLocalCfg, 0, sizeof(struLocalCfg));
    const EncpyLoader::EncpyData keyData = EncpyLoader::Instance().GetKeyConfig();
    InitEncpyKey(struLocalCfg, keyData.byteKey, keyData.nMode);
    ORBNET_SetSDKLocalConfig(&struLocalCfg);

    if (InitStreamClientLib() == -1)
        throw std::logic_error("Initial stream clinet failed!");

    // GetCurExeDir has to return its path with a trailing slash, because the folder is appended
    // directly. Both folders are made before the libraries are told to log into them.
    const std::string strSdkLog = GetCurExeDir() + "log/orbnetsdk/";
    const std::string strUtilLog = GetCurExeDir() + "log/orbnetutils/";
    MakeFullPathDir(strSdkLog.c_str());
    MakeFullPathDir(strUtilLog.c_str());
    ORBNET_SetLogToFile(nLogLevel, strSdkLog.c_str(), 1);
    ORBUTIL_SetLogToFile(nLogLevel, strUtilLog.c_str(), 1);

    // The database is shared between threads and needs the serialised mode;
    // the value is reported, not enforced.
    Kivo_OutputDebug("[qz] sqlite3 lib version = %s", sqlite3_libversion());
    CORVANE_LOG(LOG_LEVEL_INF, "[qz] sqlite3 lib version = %s", sqlite3_libversion());
    Kivo_OutputDebug("[qz] sqlite3 lib version number = %d", sqlite3_libversion_number());
    CORVANE_LOG(LOG_LEVEL_INF, "[qz] sqlite3 lib version number = %d", sqlite3_libversion_number());
    Kivo_OutputDebug("[qz] The following information is very important: SQLITE_THREADSAFE = %d, if the value is not "
                     "equal to 1, the client will have disastrous consequences!",
                     sqlite3_threadsafe());
    CORVANE_LOG(
        LOG_LEVEL_INF,
        "[qz] The following information is very important: SQLITE_THREADSAFE = %d, if the value is not equal to "
        "1, the client will have disastrous consequences!",
        sqlite3_threadsafe());

    CSingleton<CErrorImplMgr>::Instance();

    // Every object is loaded before the objects that refer to it.
    Mgr<CNVRMgr>().InitNVRMgr();
    Mgr<CDeviceMgr>().InitDeviceMgr();
    Mgr<CSMSMgr>().InitSMSMgr();
    Mgr<CGroupMgr>().InitGroupMgr();
    Mgr<CEmapMgr>().InitEmapMgr();
    Mgr<CSystemCfgMgr>().InitSystemMgr();
    Mgr<CUserMgr>().InitUserMgr();
    Mgr<CLocalLogMgr>().InitLocalLogMgr();
    Mgr<CAlarmMgr>().InitAlarmMgr();
    Mgr<CExceptionMgr>().InitExceptionMgr();
    Mgr<CWorkStateMgr>().InitWorkStateMgr();
    Mgr<CSyncTimeMgr>().InitSyncTimeMgr();

    std::string strDeviceConfigFolder;
    // Relies on InitSystemMgr having run above. Without a configuration the library keeps its own
    // connect time-out and the folder is passed on as an empty string.
    if (const CSystemCfg* pCfg = Mgr<CSystemCfgMgr>().GetSystemCfg())
    {
        const unsigned int uConnectMs = ConnectTimeForPerformance(static_cast<int>(pCfg->GetNetworkPerformance()));
        if (uConnectMs != 0)
            ORBNET_SetConnectTime(uConnectMs, 0);
        // Keeps at most the first 256 characters; an empty setting is fine, since substr accepts
        // position 0 on an empty string.
        strDeviceConfigFolder = pCfg->GetDeviceConfigFile().substr(0, 256);
    }
    Mgr<CRemoteConfigMgr>().InitRemoteConfig(RemoteConfigLanguageType(nLanguageType), strDeviceConfigFolder);

    bIsInit = true;
}

int UninitModule()
{
    if (!bIsInit)
        return 0;

    Mgr<CRemoteConfigMgr>().UninitRemoteConfig();
    Mgr<CSyncTimeMgr>().UninitSyncTimeMgr();
    Mgr<CWorkStateMgr>().UninitWorkStateMgr();
    Mgr<CExceptionMgr>().UninitExceptionMgr();
    Mgr<CAlarmMgr>().UninitAlarmMgr();
    Mgr<CLocalLogMgr>().UninitLocalLogMgr();
    Mgr<CUserMgr>().UninitUserMgr();
    Mgr<CSystemCfgMgr>().UninitSystemMgr();
    Mgr<CEmapMgr>().UninitEmapMgr();
    Mgr<CGroupMgr>().UninitGroupMgr();
    Mgr<CSMSMgr>().UninitSMSMgr();
    Mgr<CDeviceMgr>().UninitDeviceMgr();
    Mgr<CNVRMgr>().UninitNVRMgr();

    // The libraries go only after the managers above have stopped, and the device network library
    // goes last because its clean-up result is the return value.
    FiniStreamClientLib();
    qDebug() << "pov mark" << "UninitModule" << "call clearn up sdk";
    ORBUTIL_Fini();
    return ORBNET_Cleanup();
}

} // namespace Corvane
