/*
 * System settings and the e-mail account are held in memory here and written back to the database
 * only when something changed. CSystemCfgMgr reads the customised row, or the default row if there
 * is none, and creates both objects. Setters compare under the object's mutex and raise change
 * flags; Save copies the data under the lock, writes it unlocked and then lowers the flags.
 * Destroying an object also saves it, so UninitSystemMgr stores pending changes.
 */
#include "module/InfoMgr/UserMgr/SystemCfg.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "module/Log/LogService.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

namespace {

// Copies at most uSize - 1 characters and terminates.
void CopyField(char* pField, size_t uSize, const std::string& strText) {
    // The field must have at least one byte, or uSize - 1 would wrap. An 8-byte field given
    // "recordings" keeps "recordi".
    const size_t n = strText.size() < uSize - 1 ? strText.size() : uSize - 1;
    memcpy(pField, strText.data(), n);
    pField[n] = '\0';
}

// Compares only as many characters as CopyField can store. An 8-byte field holding "recordi"
// therefore equals "recordings", and setting the same long text again does not count as a change.
bool FieldEquals(const char* pField, size_t uSize, const std::string& strText) {
    return strncmp(pField, strText.c_str(), uSize - 1) == 0;
}

// CError carries its text in m_strMessage, so that is preferred over what().
std::string ErrorText(const std::exception& e) {
    if (const auto* pError = dynamic_cast<const CError*>(&e)) return pError->m_strMessage;
    return e.what();
}

}  // namespace

// ---------------------------------------------------------------- CSystemCfg

CSystemCfg::CSystemCfg(const tagSystemParamData& data, bool bFromDefault) : m_data(data) {
    // This must come before the next assignment, because it also resets m_bFromDefault.
    ClearFlags();
    m_bFromDefault = bFromDefault;
    // Only the default row gets folders derived from the program's location; a customised row
    // keeps the ones it stores.
    if (bFromDefault) ApplyDefaultFolders();
    // Older rows may hold one-digit parts; readers compare "HH:MM:SS".
    const std::string strSync = NormaliseTime(std::string(m_data.SyncTime, strnlen(m_data.SyncTime, sizeof(m_data.SyncTime))));
    // A value that cannot be read as a time stays as it was. The rewrite does not raise
    // m_bChanged, so it reaches the table only along with a later change.
    if (!strSync.empty()) CopyField(m_data.SyncTime, sizeof(m_data.SyncTime), strSync);
}

// Last chance to store pending changes. The exception is caught because one leaving a destructor
// would end the process.
CSystemCfg::~CSystemCfg() {
    try {
        Save();
    } catch (const std::exception& e) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CSystemCfg::~CSystemCfg]Saving the settings failed: %s", ErrorText(e).c_str());
    }
}

// Turns a time with one- or two-digit parts into the fixed form, and returns an empty string for
// anything else. "7:5:9" becomes "07:05:09"; "24:00:00", "7:5" and "7:5:9 " are refused.
std::string CSystemCfg::NormaliseTime(const std::string& strTime) {
    int parts[3] = {0, 0, 0};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        size_t digits = 0;
        int value = 0;
        // Up to three digits are read so that a part such as "007" is seen as too long and refused
        // below. The limit also keeps value at 999 or less, whatever the input length.
        while (pos < strTime.size() && isdigit(static_cast<unsigned char>(strTime[pos])) && digits < 3) {
            value = value * 10 + (strTime[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 2) return std::string();
        parts[i] = value;
        // A colon is required after the first two parts only; text after the third is caught by
        // the position check below.
        if (i < 2) {
            if (pos >= strTime.size() || strTime[pos] != ':') return std::string();
            ++pos;
        }
    }
    if (pos != strTime.size() || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::string();
    char szBuf[40];  // room for any int, though the parts are checked above
    snprintf(szBuf, sizeof(szBuf), "%02d:%02d:%02d", parts[0], parts[1], parts[2]);
    return szBuf;
}

// Builds the folder next to the running program: "/opt/app/client" gives "/opt/app/File/". An
// empty string means the path could not be determined.
std::string CSystemCfg::DefaultFileDir() {
    char szPath[260] = {0};
    if (Kivo_GetCurExePath(szPath, sizeof(szPath)) != 0) return std::string();
    std::string strPath(szPath);
    const size_t pos = strPath.find_last_of("/\\");
    if (pos == std::string::npos) return std::string();
    return strPath.substr(0, pos + 1) + "File/";
}

// Takes no lock itself: it runs in the constructor, or in ResetDefault with the lock held. Without
// a known program folder the loaded paths stay in place.
void CSystemCfg::ApplyDefaultFolders() {
    const std::string strDir = DefaultFileDir();
    if (strDir.empty()) return;
    CopyField(m_data.VideoFile, sizeof(m_data.VideoFile), strDir + "video/");
    CopyField(m_data.CaptureFile, sizeof(m_data.CaptureFile), strDir + "capture/");
    CopyField(m_data.DeviceConfigFile, sizeof(m_data.DeviceConfigFile), strDir + "config/");
}

// Apart from the constructor, callers must hold m_mutex, since the flags are shared with the
// getters and setters.
void CSystemCfg::ClearFlags() {
    m_bChanged = false;
    m_bFromDefault = false;
    m_bVideoFileChanged = false;
    m_bPlayPerformanceChanged = false;
    m_bNetworkPerformanceChanged = false;
    m_bHighlightChanged = false;
    m_bAutoStreamChanged = false;
}

// The database is written without the data lock held: the log writer reads
// the settings inside its transaction, so holding both here could deadlock.
void CSystemCfg::Save() {
    tagSystemParamData data;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // With nothing changed there is no write, which is why the destructor can call Save
        // unconditionally. Untouched defaults are thus not turned into a customised row.
        if (!m_bChanged) return;
        data = m_data;
    }
    CSystemParamDataProcess::UpdateCustomize(data);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The origin flag falls too, because the settings now come from a customised row.
    ClearFlags();
}

// The customised row is removed first, so the next start also falls back to the defaults. Both
// database calls finish before the data lock is taken, following the same lock rule as Save.
void CSystemCfg::ResetDefault() {
    CSystemParamDataProcess::DeleteCustomize();
    tagSystemParamData data;
    CSystemParamDataProcess::Select(data, tagSystemParamData::DefaultConfig);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_data = data;
    ApplyDefaultFolders();
    // Pending changes are dropped along with the old data, so a following Save writes nothing
    // until a setter changes a value. The origin flag must be set after this call.
    ClearFlags();
    m_bFromDefault = true;
}

// Returns a copy made under the lock, so the fields belong together even while another thread is
// setting values.
tagSystemParamData CSystemCfg::GetSystemParam() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_data;
}

unsigned int CSystemCfg::GetLogRetentionTime() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_data.LogRetentionTime;
}

bool CSystemCfg::IsAutoSyncTime() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_data.IsAutoSyncTime;
}

std::string CSystemCfg::GetSyncTime() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The length is bounded by the field size, so a value that fills the field without a
    // terminator is not read past its end.
    return std::string(m_data.SyncTime, strnlen(m_data.SyncTime, sizeof(m_data.SyncTime)));
}

bool CSystemCfg::IsAutoLogin() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_data.IsAutoLogin;
}

tagSystemParamData::PicQualityType CSystemCfg::GetNetworkPerformance() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_data.NetworkPerformance;
}

std::string CSystemCfg::GetDeviceConfigFile() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_data.DeviceConfigFile;
}

std::string CSystemCfg::GetVideoFile() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_data.VideoFile;
}

std::string CSystemCfg::GetCaptureFile() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_data.CaptureFile;
}

// Generates one locked reader per flag. The flags stay up until Save or ResetDefault lowers them;
// reading one does not reset it.
#define CORVANE_FLAG_GETTER(name, member)                  \
    bool CSystemCfg::name() const {                        \
        std::lock_guard<std::recursive_mutex> lock(m_mutex); \
        return member;                                     \
    }
CORVANE_FLAG_GETTER(IsChanged, m_bChanged)
CORVANE_FLAG_GETTER(IsFromDefault, m_bFromDefault)
CORVANE_FLAG_GETTER(IsVideoFileChanged, m_bVideoFileChanged)
CORVANE_FLAG_GETTER(IsPlayPerformanceChanged, m_bPlayPerformanceChanged)
CORVANE_FLAG_GETTER(IsNetworkPerformanceChanged, m_bNetworkPerformanceChanged)
CORVANE_FLAG_GETTER(IsHighlightChanged, m_bHighlightChanged)
CORVANE_FLAG_GETTER(IsAutoStreamChanged, m_bAutoStreamChanged)
#undef CORVANE_FLAG_GETTER

template <class T>
void CSystemCfg::SetValue(T& field, const T& value, bool* pExtraFlag) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Setting the present value again raises no flag and so causes no write.
    if (field == value) return;
    field = value;
    m_bChanged = true;
    // The extra flag is a member of the same object and is raised under the same lock, so it
    // cannot be seen without m_bChanged.
    if (pExtraFlag) *pExtraFlag = true;
}

// Returns false only for empty text, which is refused so that a path or time cannot be blanked. An
// unchanged text counts as success but raises no flag.
bool CSystemCfg::SetText(char* pField, size_t uSize, const std::string& strText, bool* pExtraFlag) {
    if (strText.empty()) return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (FieldEquals(pField, uSize, strText)) return true;
    CopyField(pField, uSize, strText);
    m_bChanged = true;
    if (pExtraFlag) *pExtraFlag = true;
    return true;
}

void CSystemCfg::SetTVWallCycleTime(unsigned int uValue) { SetValue(m_data.TVWallCycleTime, uValue); }
void CSystemCfg::SetLogRetentionTime(unsigned int uValue) { SetValue(m_data.LogRetentionTime, uValue); }
void CSystemCfg::SetPicQuality(tagSystemParamData::PicQualityType eValue) { SetValue(m_data.PictureQuality, eValue); }
// Has a flag of its own besides m_bChanged, so a reader can tell that this setting changed and not
// merely some setting.
void CSystemCfg::SetNetworkPerformance(tagSystemParamData::PicQualityType eValue) {
    SetValue(m_data.NetworkPerformance, eValue, &m_bNetworkPerformanceChanged);
}
void CSystemCfg::SetPlayPerformance(tagSystemParamData::PicQualityType eValue) {
    SetValue(m_data.PlayPerformance, eValue, &m_bPlayPerformanceChanged);
}
void CSystemCfg::SetDisplayScale(tagSystemParamData::DisplayScale eValue) { SetValue(m_data.eDisplayScale, eValue); }
void CSystemCfg::SetPlaybackPriority(tagSystemParamData::PlaybackPriority eValue) {
    SetValue(m_data.ePlaybackPriority, eValue);
}
void CSystemCfg::SetIsEnableToolBar(bool bValue) { SetValue(m_data.IsEnableToolBar, bValue); }
void CSystemCfg::SetIsAutoStart(bool bValue) { SetValue(m_data.IsAutoStart, bValue); }
void CSystemCfg::SetIsAutoLogin(bool bValue) { SetValue(m_data.IsAutoLogin, bValue); }
void CSystemCfg::SetIsAutoSyncTime(bool bValue) { SetValue(m_data.IsAutoSyncTime, bValue); }

// The time is normalised before it is compared, so entering "7:5:9" over a stored "07:05:09" is no
// change. An invalid time returns false and leaves the old one in force.
bool CSystemCfg::SetSyncTime(const std::string& strTime) {
    const std::string strNormal = NormaliseTime(strTime);
    if (strNormal.empty()) return false;
    return SetText(m_data.SyncTime, sizeof(m_data.SyncTime), strNormal);
}

void CSystemCfg::SetIsResumePreview(bool bValue) { SetValue(m_data.IsResumePreview, bValue); }
void CSystemCfg::SetInstantPlaybackTime(unsigned int uValue) { SetValue(m_data.InstantPlaybackTime, uValue); }
void CSystemCfg::SetCOMJoystick(tagSystemParamData::COMJoystick eValue) { SetValue(m_data.eCOMJoystick, eValue); }

// The only path setter with an extra flag; IsVideoFileChanged reports it until the next save or
// reset.
bool CSystemCfg::SetVideoFile(const std::string& strPath) {
    return SetText(m_data.VideoFile, sizeof(m_data.VideoFile), strPath, &m_bVideoFileChanged);
}
bool CSystemCfg::SetCaptureFile(const std::string& strPath) {
    return SetText(m_data.CaptureFile, sizeof(m_data.CaptureFile), strPath);
}
bool CSystemCfg::SetDeviceConfigFile(const std::string& strPath) {
    return SetText(m_data.DeviceConfigFile, sizeof(m_data.DeviceConfigFile), strPath);
}
bool CSystemCfg::SetMotionSoundFile(const std::string& strPath) {
    return SetText(m_data.MotionSoundFile, sizeof(m_data.MotionSoundFile), strPath);
}
bool CSystemCfg::SetVideoAbnormalSoundFile(const std::string& strPath) {
    return SetText(m_data.VideoAbnormalSoundFile, sizeof(m_data.VideoAbnormalSoundFile), strPath);
}
bool CSystemCfg::SetAlarmInputSoundFile(const std::string& strPath) {
    return SetText(m_data.AlarmInputSoundFile, sizeof(m_data.AlarmInputSoundFile), strPath);
}
bool CSystemCfg::SetDeviceAbnormalSoundFile(const std::string& strPath) {
    return SetText(m_data.DeviceAbnormalSoundFile, sizeof(m_data.DeviceAbnormalSoundFile), strPath);
}
void CSystemCfg::SetEnableHighlight(bool bValue) { SetValue(m_data.EnableHighlight, bValue, &m_bHighlightChanged); }
void CSystemCfg::SetEnableVCARule(bool bValue) { SetValue(m_data.EnableRuleShow, bValue); }
// The extra flag is what IsAutoStreamChanged reports.
void CSystemCfg::SetEnableAutoStream(bool bValue) {
    SetValue(m_data.EnableAutoChangeStreamType, bValue, &m_bAutoStreamChanged);
}

// ---------------------------------------------------------------- CEmailCfg

CEmailCfg::CEmailCfg(const tagEmailData& data) : m_data(data) {}

// Stores pending account changes, and logs a failure because an exception must not leave the
// destructor.
CEmailCfg::~CEmailCfg() {
    try {
        Save();
    } catch (const std::exception& e) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CEmailCfg::~CEmailCfg]Saving the e-mail account failed: %s",
                    ErrorText(e).c_str());
    }
}

tagEmailData CEmailCfg::GetEmailData() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data;
}

bool CEmailCfg::IsChanged() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bChanged;
}

// Unlike the system settings, empty text is accepted here, so a field of the account can be
// cleared. The result is true in every case, and text too long for the field is cut.
bool CEmailCfg::SetText(char* pField, size_t uSize, const std::string& strText) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (FieldEquals(pField, uSize, strText)) return true;
    CopyField(pField, uSize, strText);
    m_bChanged = true;
    return true;
}

// There is no extra flag here: the account is tracked by m_bChanged alone.
template <class T>
void CEmailCfg::SetValue(T& field, const T& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (field == value) return;
    field = value;
    m_bChanged = true;
}

bool CEmailCfg::SetSMTPAddr(const std::string& strText) { return SetText(m_data.SMTPAddr, sizeof(m_data.SMTPAddr), strText); }
void CEmailCfg::SetSMTPPort(unsigned short usPort) { SetValue(m_data.SMTPPort, usPort); }
bool CEmailCfg::SetSMTPUserName(const std::string& strText) {
    return SetText(m_data.SMTPUserName, sizeof(m_data.SMTPUserName), strText);
}
bool CEmailCfg::SetSMTPPwd(const std::string& strText) { return SetText(m_data.SMTPPwd, sizeof(m_data.SMTPPwd), strText); }
bool CEmailCfg::SetEmailFrom(const std::string& strText) {
    return SetText(m_data.EmailFrom, sizeof(m_data.EmailFrom), strText);
}
bool CEmailCfg::SetEmailTo(const std::string& strText) { return SetText(m_data.EmailTo, sizeof(m_data.EmailTo), strText); }
void CEmailCfg::SetSSL(bool bValue) { SetValue(m_data.IsSSL, bValue); }
void CEmailCfg::SetSTARTTLS(bool bValue) { SetValue(m_data.IsSTARTTLS, bValue); }

void CEmailCfg::Save() {
    tagEmailData data;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bChanged) return;
        // The write works on this copy, so getters and setters are not held up by the database.
        data = m_data;
    }
    CEmailDataProcess::Update(data);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bChanged = false;
}

// Removes the stored account and empties the one in memory. Lowering the flag matters: otherwise
// the next Save, at the latest the one in the destructor, would write to the table again.
void CEmailCfg::Clear() {
    CEmailDataProcess::DeleteAll();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data = tagEmailData();
    m_bChanged = false;
}

// ---------------------------------------------------------------- CSystemCfgMgr

CSystemCfgMgr::CSystemCfgMgr() = default;

CSystemCfgMgr::~CSystemCfgMgr() = default;

void CSystemCfgMgr::InitSystemMgr() {
    // A repeated call keeps the loaded objects and their unsaved changes; after UninitSystemMgr
    // the settings are read afresh.
    if (m_pSystemCfg != nullptr) return;
    tagSystemParamData data;
    bool bFromDefault = false;
    if (!CSystemParamDataProcess::Select(data, tagSystemParamData::CustomizeConfig)) {
        // With neither row present there is nothing to start from, so loading stops with an
        // exception and both pointers remain null.
        if (!CSystemParamDataProcess::Select(data, tagSystemParamData::DefaultConfig)) {
            // "Database data abnormal, ...", GBK.
            throw CError(4,
                         "\xca\xfd\xbe\xdd\xbf\xe2\xca\xfd\xbe\xdd\xd2\xec\xb3\xa3\xa3\xac"
                         "CSystemParamDataProcess::Select(struSysParamData, SYSTEM_PARAM_DATA::Default)",
                         0);
        }
        // Makes the constructor fill in the default folders and lets IsFromDefault report the
        // origin.
        bFromDefault = true;
    }
    tagEmailData email;
    CEmailDataProcess::Select(email);
    // Objects are created only after both reads, so an exception while reading leaves m_pSystemCfg
    // null and the call can be repeated.
    m_pSystemCfg = new CSystemCfg(data, bFromDefault);
    m_pEmailCfg = new CEmailCfg(email);
}

// The members are set to null before anything is deleted, so code that asks the manager during the
// final save finds no object instead of one being destroyed.
void CSystemCfgMgr::UninitSystemMgr() {
    CSystemCfg* pSystem = m_pSystemCfg;
    CEmailCfg* pEmail = m_pEmailCfg;
    m_pSystemCfg = nullptr;
    m_pEmailCfg = nullptr;
    // Deleting runs the destructors, which write unsaved changes, so the database must still be
    // usable at this point.
    delete pSystem;
    delete pEmail;
}

}  // namespace Corvane
