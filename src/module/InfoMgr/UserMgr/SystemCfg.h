#pragma once

// Client settings (system-settings rows) and the SMTP account (e-mail row).
// The setters run on the user-interface thread while worker threads read, so
// every access takes the object's lock and readers get copies.

#include <mutex>
#include <string>

#include "module/InfoMgr/DataProcess/EmailDataProcess.h"
#include "module/InfoMgr/DataProcess/SystemParamDataProcess.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"

namespace Corvane {

class CSystemCfg : public CBaseErrorCode {
public:
    CSystemCfg(const tagSystemParamData& data, bool bFromDefault);
    // Pending changes are written first, as Save does.
    ~CSystemCfg();

    void Save();
    void ResetDefault();

    // A copy of the whole record.
    tagSystemParamData GetSystemParam() const;
    unsigned int GetLogRetentionTime() const;
    bool IsAutoSyncTime() const;
    std::string GetSyncTime() const;
    bool IsAutoLogin() const;
    tagSystemParamData::PicQualityType GetNetworkPerformance() const;
    std::string GetDeviceConfigFile() const;
    std::string GetVideoFile() const;
    std::string GetCaptureFile() const;

    bool IsChanged() const;
    bool IsFromDefault() const;
    bool IsVideoFileChanged() const;
    bool IsPlayPerformanceChanged() const;
    bool IsNetworkPerformanceChanged() const;
    bool IsHighlightChanged() const;
    bool IsAutoStreamChanged() const;

    void SetTVWallCycleTime(unsigned int uValue);
    void SetLogRetentionTime(unsigned int uValue);
    void SetPicQuality(tagSystemParamData::PicQualityType eValue);
    void SetNetworkPerformance(tagSystemParamData::PicQualityType eValue);
    void SetPlayPerformance(tagSystemParamData::PicQualityType eValue);
    void SetDisplayScale(tagSystemParamData::DisplayScale eValue);
    void SetPlaybackPriority(tagSystemParamData::PlaybackPriority eValue);
    void SetIsEnableToolBar(bool bValue);
    void SetIsAutoStart(bool bValue);
    void SetIsAutoLogin(bool bValue);
    void SetIsAutoSyncTime(bool bValue);
    // Accepts what IsStrTimeValid accepts and stores it as "HH:MM:SS".
    bool SetSyncTime(const std::string& strTime);
    void SetIsResumePreview(bool bValue);
    void SetInstantPlaybackTime(unsigned int uValue);
    void SetCOMJoystick(tagSystemParamData::COMJoystick eValue);
    bool SetVideoFile(const std::string& strPath);
    bool SetCaptureFile(const std::string& strPath);
    bool SetDeviceConfigFile(const std::string& strPath);
    bool SetMotionSoundFile(const std::string& strPath);
    bool SetVideoAbnormalSoundFile(const std::string& strPath);
    bool SetAlarmInputSoundFile(const std::string& strPath);
    bool SetDeviceAbnormalSoundFile(const std::string& strPath);
    void SetEnableHighlight(bool bValue);
    void SetEnableVCARule(bool bValue);
    void SetEnableAutoStream(bool bValue);

    // "H:M:S" with one or two digits each -> "HH:MM:SS"; empty when the text
    // is no valid time of day.
    static std::string NormaliseTime(const std::string& strTime);
    // The program directory followed by "File/"; empty when it is unknown.
    static std::string DefaultFileDir();

private:
    template <class T>
    void SetValue(T& field, const T& value, bool* pExtraFlag = nullptr);
    bool SetText(char* pField, size_t uSize, const std::string& strText, bool* pExtraFlag = nullptr);
    void ApplyDefaultFolders();
    void ClearFlags();

    mutable std::recursive_mutex m_mutex;
    tagSystemParamData m_data;
    bool m_bChanged = false;
    bool m_bFromDefault = false;
    bool m_bVideoFileChanged = false;
    bool m_bPlayPerformanceChanged = false;
    bool m_bNetworkPerformanceChanged = false;
    bool m_bHighlightChanged = false;
    bool m_bAutoStreamChanged = false;
};

class CEmailCfg : public CBaseErrorCode {
public:
    explicit CEmailCfg(const tagEmailData& data);
    ~CEmailCfg();

    tagEmailData GetEmailData() const;
    bool IsChanged() const;

    bool SetSMTPAddr(const std::string& strText);
    void SetSMTPPort(unsigned short usPort);
    bool SetSMTPUserName(const std::string& strText);
    bool SetSMTPPwd(const std::string& strText);
    bool SetEmailFrom(const std::string& strText);
    bool SetEmailTo(const std::string& strText);
    void SetSSL(bool bValue);
    void SetSTARTTLS(bool bValue);

    void Save();
    // Deletes the stored account and resets the record (port 25).
    void Clear();

private:
    bool SetText(char* pField, size_t uSize, const std::string& strText);
    template <class T>
    void SetValue(T& field, const T& value);

    mutable std::mutex m_mutex;
    tagEmailData m_data;
    bool m_bChanged = false;
};

class CSystemCfgMgr : public CSingleton<CSystemCfgMgr> {
public:
    CSystemCfgMgr();
    virtual ~CSystemCfgMgr();

    void InitSystemMgr();
    void UninitSystemMgr();

    // Null before InitSystemMgr and after UninitSystemMgr.
    CSystemCfg* GetSystemCfg() const { return m_pSystemCfg; }
    CEmailCfg* GetEmailCfg() const { return m_pEmailCfg; }

private:
    CSystemCfg* m_pSystemCfg = nullptr;
    CEmailCfg* m_pEmailCfg = nullptr;
};

}  // namespace Corvane
